// Script commands over an object's flags: a script flag word whose bits stand for bits of the
// state mask, the attachment flags, the value pair's word and the object group; the value
// pair's flags byte; switching an object on and off; and three single virtual operations.
// Every state-mask change is its own read and write through the mask routines, which keep the
// group bits exclusive.
#include "title/world/object_commands.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;

// TestFlag calls this with a holder of 0, so the question is not tied to a particular holder.
constexpr Entry<0xCF3A5, Cdecl, bool(uint32_t candidate, uint32_t holder)> kFlagCmdIsTakeableBy;

// Script flag bits.
constexpr uint32_t kFlagHidden = 0x1, kFlagHangs = 0x4, kFlagPending = 0x8, kFlagAttachment = 0x10,
                   kFlagMarkPending = 0x20, kFlagLocked = 0x40, kFlagLowBit = 0x4000, kFlagGroup2 = 0x8000,
                   kFlagGroup4 = 0x10000, kFlagGroup8 = 0x20000, kFlagGroup10 = 0x40000, kFlagPairBit = 0x80000,
                   kFlagHigh1000 = 0x100000;
// The state-mask bits they stand for.
constexpr uint32_t kFlagHiddenSetBits = 0x1A00, kFlagHiddenTestBit = 0x200, kFlagPendingBit = 0x200000,
                   kFlagLowTestBit = 0x800000, kFlagHangsExcluded = 0x10, kFlagLockedBit = 0x800,
                   kFlagHigh40 = 0x40, kFlagHighTestBit = 0x1000;
// Ties one script bit to one bit in the high half of the state mask.
struct FlagGroup {
  uint32_t flag, high;
};
// The order counts: the set command stops at the first entry that matches, so the lowest script
// bit wins when several are given.
constexpr FlagGroup kFlagGroups[] = {{kFlagGroup2, 2}, {kFlagGroup4, 4}, {kFlagGroup8, 8}, {kFlagGroup10, 0x10}};

// Value-pair member slots: its 64-bit word and its flags byte.
constexpr uint32_t kPairWord = 5, kPairSetWord = 6, kPairFlags = 11, kPairSetFlags = 12;
constexpr uint32_t kFlagCmdSlot6 = 6, kFlagCmdSlot14 = 14, kFlagCmdSlot33 = 33;

uint64_t Mask(X86Context& c, uint32_t object) { return core::kGetStateMask(c, object); }
// One read-modify-write of the state mask.
void ChangeMask(X86Context& c, uint32_t object, uint32_t orLow, uint32_t andLow, uint32_t orHigh, uint32_t andHigh) {
  // The result is (old and andLow) or orLow, and likewise for the high half. A caller that changes
  // one half passes ~0 and 0 for the other to leave it as it was.
  const uint64_t mask = Mask(c, object);
  core::kSetStateMask(c, object, (uint32_t(mask) & andLow) | orLow, (uint32_t(mask >> 32) & andHigh) | orHigh);
}
void OrLow(X86Context& c, uint32_t object, uint32_t bits) { ChangeMask(c, object, bits, ~0u, 0, ~0u); }
void AndNotLow(X86Context& c, uint32_t object, uint32_t bits) { ChangeMask(c, object, 0, ~bits, 0, ~0u); }
void OrHigh(X86Context& c, uint32_t object, uint32_t bits) { ChangeMask(c, object, 0, ~0u, bits, ~0u); }
void AndNotHigh(X86Context& c, uint32_t object, uint32_t bits) { ChangeMask(c, object, 0, ~0u, 0, ~bits); }

uint32_t Attachment(X86Context& c, uint32_t object) { return WorldMember(c, object, kSlotAttachment); }
// The attachment is looked up again for each read and each write; no address is held between
// calls.
uint8_t AttachmentFlags(X86Context& c, uint32_t object) {
  return WorldSlot<uint8_t(uint32_t)>(c, Attachment(c, object), kAttachmentFlags);
}
void SetAttachmentFlags(X86Context& c, uint32_t object, uint8_t flags) {
  WorldSlot<void(uint32_t, uint32_t)>(c, Attachment(c, object), kAttachmentSetFlags, uint32_t(flags));
}

// The value pair is the object's hit points, reached through the same slot that damage code uses.
uint32_t Pair(X86Context& c, uint32_t object) { return WorldMember(c, object, kSlotHitPoints); }
uint64_t PairWord(X86Context& c, uint32_t object) { return WorldSlot<uint64_t(uint32_t)>(c, Pair(c, object), kPairWord); }
void ChangePairHigh(X86Context& c, uint32_t object, bool set) {
  const uint64_t w = PairWord(c, object);
  // Only the lowest bit of the high half changes, which is bit 32 of the whole word. The low half
  // is handed back as it was read, since the setter takes both halves.
  const uint32_t high = set ? uint32_t(w >> 32) | 1 : uint32_t(w >> 32) & ~1u;
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, Pair(c, object), kPairSetWord, uint32_t(w), high);
}
uint8_t PairFlags(X86Context& c, uint32_t object) { return WorldSlot<uint8_t(uint32_t)>(c, Pair(c, object), kPairFlags); }
void SetPairFlags(X86Context& c, uint32_t object, uint8_t flags) {
  WorldSlot<void(uint32_t, uint32_t)>(c, Pair(c, object), kPairSetFlags, uint32_t(flags));
}

// The test of one script flag bit (bit 0x20 has none and answers false).
bool TestFlag(X86Context& c, uint32_t object, uint32_t flag) {
  // The mask is read only when a case calls one of these, so the attachment and value-pair cases
  // do not fetch it needlessly.
  const auto low = [&] { return uint32_t(Mask(c, object)); };
  const auto high = [&] { return uint32_t(Mask(c, object) >> 32); };
  switch (flag) {
    // One bit is enough for a yes here, while the set and clear commands move three together:
    // 0x1A00 is 0x1000, 0x800 and 0x200. An object with only 0x200 set still counts as hidden.
    case kFlagHidden: return (low() & kFlagHiddenTestBit) != 0;
    // Needs the attachment's bit 0 and also that high bit 0x10 is clear. That is the bit of
    // kFlagGroup10, so an object in that group answers false even with the attachment bit set.
    case kFlagHangs: return (AttachmentFlags(c, object) & 1) != 0 && (high() & kFlagHangsExcluded) == 0;
    case kFlagPending: return (low() & kFlagPendingBit) != 0;
    // The answer comes from this routine, not from the attachment bit that the set and clear
    // commands write.
    case kFlagAttachment: return kFlagCmdIsTakeableBy(c, object, 0);
    case kFlagLowBit: return (low() & kFlagLowTestBit) != 0;
    case kFlagPairBit: return (uint32_t(PairWord(c, object) >> 32) & 1) != 0;
    case kFlagHigh1000: return (high() & kFlagHighTestBit) != 0;
    // The four group bits are looked up in the table; a value not found there, such as
    // kFlagLocked, answers false.
    default:
      for (const FlagGroup& g : kFlagGroups)
        if (flag == g.flag) return (high() & g.high) != 0;
      return false;
  }
}

}  // namespace

uint32_t ScriptCmdSetObjectFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  // A null object is accepted and does nothing. Commands here check this before using the object,
  // since the slot calls would read its table.
  if (object == 0) return 0;
  const uint32_t flags = CommandArg(block, 2);
  // Bits are handled independently, so one call can change several things. The bits 0x4, 0x40 and
  // 0x4000 have no branch in this command and are ignored.
  if (flags & kFlagHidden) OrLow(c, object, kFlagHiddenSetBits);
  if (flags & kFlagPending) OrLow(c, object, kFlagPendingBit);
  // Reads the flags byte and writes it back with bit 0 added, so the other seven bits are kept.
  if (flags & kFlagAttachment) SetAttachmentFlags(c, object, AttachmentFlags(c, object) | 1);
  if (flags & kFlagMarkPending) core::kMarkUnculled(c, object);
  for (const FlagGroup& g : kFlagGroups) {
    if (flags & g.flag) {
      OrHigh(c, object, g.high);
      // At most one group is set per call: flags 0x18000 ask for two, but only high bit 2 is
      // written.
      break;
    }
  }
  if (flags & kFlagPairBit) ChangePairHigh(c, object, true);
  if (flags & kFlagHigh1000) {
    // Bit 0x40 goes in together with 0x1000, though TestFlag looks only at 0x1000. The clear
    // command removes the same two.
    OrHigh(c, object, kFlagHigh40);
    OrHigh(c, object, kFlagHighTestBit);
  }
  return 0;
}
GUEST_ROUTINE(0xD3071, ScriptCmdSetObjectFlags, Cdecl);

// The first of the single bits that is asked decides; the value-pair bit and then bit 0x100000
// override it.
uint32_t ScriptCmdTestObjectFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t flags = CommandArg(block, 2);
  bool r = false;
  // The list order is the priority. With flags 0x9 the hidden bit decides and the pending bit is
  // not examined. Bit 0x20 also ends the search, and with a false answer: 0x4020 gives 0 even when
  // the low bit is set.
  for (uint32_t flag : {kFlagHidden, kFlagHangs, kFlagPending, kFlagAttachment, kFlagMarkPending, kFlagLowBit,
                        kFlagGroup2, kFlagGroup4, kFlagGroup8, kFlagGroup10}) {
    if (flags & flag) {
      r = TestFlag(c, object, flag);
      break;
    }
  }
  // Overriding works in both directions: flags 0x80001 on a hidden object whose pair bit is clear
  // give 0.
  if (flags & kFlagPairBit) r = TestFlag(c, object, kFlagPairBit);
  if (flags & kFlagHigh1000) r = TestFlag(c, object, kFlagHigh1000);
  return r ? 1 : 0;
}
GUEST_ROUTINE(0xD31D1, ScriptCmdTestObjectFlags, Cdecl);

uint32_t ScriptCmdGetObjectFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  uint32_t flags = 0;
  // Each bit is tested separately and added up, so no bit hides another as in the test command.
  // Bits 0x20 and 0x40 are left out because TestFlag has no positive answer for them.
  for (uint32_t flag : {kFlagHidden, kFlagHangs, kFlagPending, kFlagAttachment, kFlagLowBit, kFlagGroup2, kFlagGroup4,
                        kFlagGroup8, kFlagGroup10, kFlagPairBit, kFlagHigh1000})
    if (TestFlag(c, object, flag)) flags |= flag;
  return flags;
}
GUEST_ROUTINE(0xD330E, ScriptCmdGetObjectFlags, Cdecl);

uint32_t ScriptCmdClearObjectFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t flags = CommandArg(block, 2);
  // Removes all three bits that the set command adds. Group bits have no branch here, so passing
  // them to this command leaves the object's group as it is.
  if (flags & kFlagHidden) AndNotLow(c, object, kFlagHiddenSetBits);
  if (flags & kFlagPending) AndNotLow(c, object, kFlagPendingBit);
  if (flags & kFlagAttachment) SetAttachmentFlags(c, object, AttachmentFlags(c, object) & uint8_t(~1));
  // Unlike its neighbours, this branch adds a bit. It lies in the high half of the mask and is
  // separate from the 0x800 of the low half that belongs to the hidden bits.
  if (flags & kFlagLocked) OrHigh(c, object, kFlagLockedBit);
  if (flags & kFlagPairBit) ChangePairHigh(c, object, false);
  if (flags & kFlagHigh1000) {
    AndNotHigh(c, object, kFlagHigh40);
    AndNotHigh(c, object, kFlagHighTestBit);
  }
  return 0;
}
GUEST_ROUTINE(0xD3419, ScriptCmdClearObjectFlags, Cdecl);

uint32_t ScriptCmdSetValuePairFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Only the low byte of the argument counts, so 0x101 acts as 0x01. Bits already set stay set.
  SetPairFlags(c, object, PairFlags(c, object) | uint8_t(CommandArg(block, 2)));
  return 0;
}
GUEST_ROUTINE(0xD2FCC, ScriptCmdSetValuePairFlags, Cdecl);

uint32_t ScriptCmdGetValuePairFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The byte is widened to the result. A null object also gives 0, so a script cannot tell it from
  // a pair with no flags.
  return PairFlags(c, object);
}
GUEST_ROUTINE(0xD300C, ScriptCmdGetValuePairFlags, Cdecl);

uint32_t ScriptCmdClearValuePairFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The argument is inverted at full width, then cut to a byte: 0x05 becomes the mask 0xFA, which
  // turns flags 0x07 into 0x02.
  SetPairFlags(c, object, PairFlags(c, object) & uint8_t(~CommandArg(block, 2)));
  return 0;
}
GUEST_ROUTINE(0xD302D, ScriptCmdClearValuePairFlags, Cdecl);

uint32_t ScriptCmdEnableObject(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object != 0) script::kSetObjectEnabled(c, object);
  return 0;
}
GUEST_ROUTINE(0xD3AD1, ScriptCmdEnableObject, Cdecl);

uint32_t ScriptCmdDisableObject(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object != 0) core::kSetObjectDisabled(c, object);
  return 0;
}
GUEST_ROUTINE(0xD3AE6, ScriptCmdDisableObject, Cdecl);

uint32_t ScriptCmdObjectOperation33(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  WorldSlot<void(uint32_t, uint32_t)>(c, object, kFlagCmdSlot33, CommandArg(block, 2));
  // The result tells the script whether the slot was called: 1 here, 0 for a null object. Whatever
  // the slot itself does is not reported.
  return 1;
}
GUEST_ROUTINE(0xD2B9D, ScriptCmdObjectOperation33, Cdecl);

uint32_t ScriptCmdSetObjectValue6(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The argument is a signed integer converted to a float, so a word of 0xFFFFFFFF arrives as
  // -1.0.
  WorldSlot<void(uint32_t, float)>(c, object, kFlagCmdSlot6, float(int32_t(CommandArg(block, 2))));
  return 0;
}
GUEST_ROUTINE(0xD3A99, ScriptCmdSetObjectValue6, Cdecl);

uint32_t ScriptCmdSetObjectValue14(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Here the word at offset 8 already holds a float and is taken bit for bit: 0x3F800000 arrives
  // as 1.0. An integer written there by a script would not be converted.
  WorldSlot<void(uint32_t, float)>(c, object, kFlagCmdSlot14, memory::LoadF32(block + 8));
  return 0;
}
GUEST_ROUTINE(0xD3AB7, ScriptCmdSetObjectValue14, Cdecl);

}  // namespace world
