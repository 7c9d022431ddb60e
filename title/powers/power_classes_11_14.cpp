// The descriptors of the sixteen powers of heroes 11 to 14, and the activation tests that
// powers 66 and 73 and the flag-4 test that power 71 put in the base's place.

#include "title/powers/power_classes_11_14.h"

#include "host/runtime/memory.h"
#include "title/powers/power_base.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Thiscall;

// Byte offset of a power's end tick. EndPowerAtDeadline reads it as a 32-bit word and compares it
// as signed.
constexpr uint32_t kHpcDeadline = 52;

// Bit 20 of the 64-bit state mask, in its low word. Power 73 tests it together with the variant
// byte.
constexpr uint64_t kHpcPlayerHeroBit = 0x100000;
// Bit 38 of the state mask: 0x40 is bit 6 of the high word, and 6 + 32 = 38. The widening cast has
// to come before the shift, since shifting a 32-bit value by 32 is undefined.
constexpr uint64_t kHpcHighState40 = uint64_t(0x40) << 32;

// Shared body of the sixteen constructors. The id must lie in 64 to 79, because HeroPowerClassOf
// subtracts 64 and indexes the table without a check: 66 takes row 2. Returns the descriptor's own
// address, as each guest constructor entry does.
uint32_t HpcConstruct(X86Context& c, uint32_t self, uint32_t id) {
  const HeroPowerClass& k = HeroPowerClassOf(id);
  kPowerDescriptorConstruct(c, self, k.id, k.heroIndex, k.keyName, k.nameB, k.nameC);
  PowerDescriptor& d = Descriptor(self);
  // Stored after the base constructor has run, so that nothing it writes to the table word or the
  // flags can replace the class's own values.
  d.vtable = k.vtable;
  for (int i = 0; i < 6; ++i) d.flags[i] = k.flags[i];
  return self;
}

// Any nonzero byte counts as the variant form.
bool HpcVariant(uint32_t owner) { return memory::Load8(owner + kHeroVariant) != 0; }

}  // namespace

// The comparison is signed and inclusive: with an end tick of 900, tick 899 does nothing and tick
// 900 calls End. The end tick is not cleared here, so a further call past the deadline calls End
// again unless the word or the power's use has changed meanwhile.
void EndPowerAtDeadline(X86Context& c, uint32_t self) {
  if (state::GameTick >= int32_t(memory::Load32(self + kHpcDeadline))) kPowerInstanceEnd(c, self);
}

// The three slot bodies pass only the context on, so the target finds the registers and stack
// arguments as the caller left them.
void HeroPowerBaseSlot1(X86Context& c) { dispatch::JumpIndirect(c, kInstanceEndAt); }
// The target is read from the base table at each call. Entries are four bytes wide, so slot 2 lies
// at +8 and slot 4 at +16.
void HeroPowerBaseSlot2(X86Context& c) { dispatch::JumpIndirect(c, memory::Load32(kPowerInstanceVtable + 8)); }
void HeroPowerBaseSlot4(X86Context& c) { dispatch::JumpIndirect(c, memory::Load32(kPowerInstanceVtable + 16)); }

// Each constructor only supplies its id. The address bound below it must equal constructAt in that
// id's row of kHeroPowerClasses; for 64 both are 0xC3704.
uint32_t Power64::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 64); }
GUEST_ROUTINE(0xC3704, Power64::Construct, Thiscall);
uint32_t Power65::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 65); }
GUEST_ROUTINE(0xC2FF2, Power65::Construct, Thiscall);
uint32_t Power66::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 66); }
GUEST_ROUTINE(0xC2B6D, Power66::Construct, Thiscall);
uint32_t Power67::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 67); }
GUEST_ROUTINE(0xC21D2, Power67::Construct, Thiscall);
uint32_t Power68::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 68); }
GUEST_ROUTINE(0xC520E, Power68::Construct, Thiscall);
uint32_t Power69::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 69); }
GUEST_ROUTINE(0xC5815, Power69::Construct, Thiscall);
uint32_t Power70::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 70); }
GUEST_ROUTINE(0xC3E7C, Power70::Construct, Thiscall);
uint32_t Power71::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 71); }
GUEST_ROUTINE(0xC4B94, Power71::Construct, Thiscall);
uint32_t Power72::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 72); }
GUEST_ROUTINE(0xC77E8, Power72::Construct, Thiscall);
uint32_t Power73::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 73); }
GUEST_ROUTINE(0xC63B3, Power73::Construct, Thiscall);
uint32_t Power74::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 74); }
GUEST_ROUTINE(0xC6C73, Power74::Construct, Thiscall);
uint32_t Power75::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 75); }
GUEST_ROUTINE(0xC6DBA, Power75::Construct, Thiscall);
uint32_t Power76::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 76); }
GUEST_ROUTINE(0xCAABC, Power76::Construct, Thiscall);
uint32_t Power77::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 77); }
GUEST_ROUTINE(0xCA184, Power77::Construct, Thiscall);
uint32_t Power78::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 78); }
GUEST_ROUTINE(0xC9133, Power78::Construct, Thiscall);
uint32_t Power79::Construct(X86Context& c, uint32_t self) { return HpcConstruct(c, self, 79); }
GUEST_ROUTINE(0xCC9CD, Power79::Construct, Thiscall);

// The variant test comes first, so a variant owner gets 0 without the base being asked. Other
// owners get the base's answer unchanged.
uint8_t Power66::CanActivate(X86Context& c, uint32_t self, uint32_t owner, int32_t level) {
  if (HpcVariant(owner)) return 0;
  return kCanActivate(c, self, owner, level);
}
// The table address is the vtable of row 66, the one HpcConstruct stores in the descriptor; a call
// through the descriptor reaches the override only while the two agree.
GUEST_VIRTUAL(0x1C0C3C, kDescriptorCanActivateSlot, Power66::CanActivate, Thiscall);

// Both the mask bit and the variant byte are needed to skip the base's conditions. With either one
// absent the base decides, so this override can grant an activation but never refuses one itself.
uint8_t Power73::CanActivate(X86Context& c, uint32_t self, uint32_t owner, int32_t level) {
  if ((core::kGetStateMask(c, owner) & kHpcPlayerHeroBit) != 0 && HpcVariant(owner)) return 1;
  return kCanActivate(c, self, owner, level);
}
GUEST_VIRTUAL(0x1C1240, kDescriptorCanActivateSlot, Power73::CanActivate, Thiscall);

// The null test must stay ahead of the mask lookup, so that no state is read for object 0. Object
// 0 goes on to the base test, as does an object without bit 38.
uint8_t Power71::TestFlag4(X86Context& c, uint32_t self, uint32_t object) {
  if (object != 0 && (core::kGetStateMask(c, object) & kHpcHighState40) != 0) return 0;
  return kTestFlag4(c, self, int32_t(object));
}
GUEST_VIRTUAL(0x1C0FF8, kDescriptorTestFlag4Slot, Power71::TestFlag4, Thiscall);

}  // namespace powers
