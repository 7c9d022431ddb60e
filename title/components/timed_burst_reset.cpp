/*
 * Carries out one update of each of several small components on the owner found through the handle
 * in the component's record. GUEST_ROUTINE ties each function to the guest address it is called
 * at, and owners, members and emitters are reached through their virtual slots. Vectors and copies
 * handed to guest routines live in a StackFrame, since those routines take guest addresses, and
 * they are gone when the frame ends. A false result means that the component has deleted itself,
 * after which its record must not be touched; the list pause timer is the exception and returns
 * true even then.
 */
#include "title/components/timed_burst_reset.h"

#include <cstddef>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/beam_chain_component.h"
#include "title/components/model_sample_components.h"
#include "title/components/slot_calls.h"
#include "title/components/state_bit_components.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x22BBD, Thiscall, uint32_t(uint32_t self, uint32_t flags)> kResetDestroyScriptRef;

constexpr uint32_t kBurstsEvenDef = 0x2AF1F8;
constexpr uint32_t kBurstsOddDef = 0x2AF1A0;
constexpr uint32_t kBurstsStill = 0x2AFA3C;
constexpr int32_t kBurstsParticles = 4;
constexpr uint32_t kBurstsPresenceSlot = 36;  // an object whose slot 6 answers whether to go on
constexpr uint32_t kBurstsPresenceTestSlot = 6;
constexpr guest::ImageConstant<float, 0x1B59A4> kBurstsRange;
constexpr guest::ImageConstant<float, 0x1B4944> kBurstsMinimum;

constexpr uint32_t kAxisEmitSlot = 2;  // of the emitter: (point, direction)
// Three rounds over four directions make twelve emitter calls.
constexpr int32_t kAxisRounds = 3;
constexpr int32_t kAxisLife = 50;
constexpr guest::ImageConstant<float, 0x1B5928> kAxisLift;
constexpr guest::ImageConstant<float, 0x1B3D70> kAxisOne;
constexpr guest::ImageConstant<float, 0x1B47FC> kAxisMinusOne;

constexpr int32_t kBeamLinkFromSelector = 4;
constexpr int32_t kBeamLinkToSelector = 5;
constexpr int32_t kBeamLinkRepetitions = 5;
constexpr guest::ImageConstant<float, 0x1B479C> kBeamLinkStep;

constexpr uint32_t kListRateSlot = 12;  // of the component list: one float
constexpr uint32_t kListPauseView = 0x2C2FA4;
constexpr uint32_t kListPauseStillViewState = 4;
constexpr uint32_t kListRateVitalsSlot = 40;  // an object whose slot 5 answers a 64-bit word
constexpr uint32_t kListRateVitalsWordSlot = 5;
// Bit 35 is bit 3 of the high word. The one is widened before the shift, since shifting a 32-bit
// value by 35 is undefined.
constexpr uint64_t kListRateSlowBit = uint64_t(1) << 35;
constexpr uint32_t kListRateOwnerMode = 0x750;
constexpr guest::ImageConstant<float, 0x1B4990> kListRateSlow;

// This bit and the next belong to the low word of the owner's 64-bit state mask.
constexpr uint32_t kTimerDead = 0x800000;
constexpr uint32_t kTimerBit = 0x200000;

// The owner's members that the reset empties and fills again, by slot.
constexpr uint32_t kResetNodesSlot = 35;
constexpr uint32_t kResetFlagsHolderSlot = 7;   // of the model node object: slot 10 its flags record
constexpr uint32_t kResetFlagsRecordSlot = 10;
constexpr uint32_t kResetFlagsByte = 6;
constexpr uint8_t kResetReadyFlag = 0x80;
constexpr uint32_t kResetStateHolderSlot = 6;   // of the model node object
constexpr uint32_t kResetStateFlagsSlot = 8;
constexpr uint32_t kResetStateSetSlot = 5;
constexpr uint32_t kResetModelWordSlot = 7;     // of the render part; slot 8 sets it
constexpr uint32_t kResetModelWordSetSlot = 8;
constexpr uint32_t kResetScriptHolderA = 9;     // of the model node object: slot 4 its script,
constexpr uint32_t kResetScriptHolderB = 10;    // slot 3 sets it, slot 5 an inner member
constexpr uint32_t kResetScriptGetSlot = 4;
constexpr uint32_t kResetScriptSetSlot = 3;
constexpr uint32_t kResetInnerSlot = 5;
constexpr uint32_t kResetClearSlot = 0;
constexpr uint32_t kResetOwnerSlot = 21;
constexpr uint32_t kResetSetHeadingSlot = 2;
// Bits 1 to 4 of the mask's high word, the only ones carried over the reset.
constexpr uint32_t kResetKeptHighBits = 0x1E;
constexpr uint32_t kResetLowWord = 0x80000000;
constexpr uint32_t kResetScriptRefSize = 20;

uint32_t BurstsOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

// The 32-bit answer may be the address of a member or a plain word, such as the state flags; the
// caller has to know which.
uint32_t BurstsSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, slot);
}

// Four particles at random distances around the owner's world point for the selector.
void BurstsAroundPoint(X86Context& c, uint32_t owner, int32_t selector) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto u = frame.New<Vec3f>();
  auto q = frame.New<Vec3f>();
  core::kGetNodePoint(c, p.address, owner, selector);
  for (int32_t i = 0; i < kBurstsParticles; ++i) {
    // The distance uses the low 16 bits of the draw. With a range of 1/256 and a minimum of 2, a
    // draw of 0xABCD0100 gives 256/256 + 2 = 3. Each step is rounded on its own, so merging the
    // steps could change the last bits of the result.
    const double d =
        fpu::Round(c, fpu::Round(c, double(math::kRandomNext(c) & 0xFFFF) * kBurstsRange()) + kBurstsMinimum());
    // Below, each component's offset is narrowed to float before the point is added; joining the
    // product and the sum would round differently.
    kRandomUnitVector(c, u.address);
    *q = {float(fpu::Round(c, double(p->x) + float(fpu::Round(c, double(u->x) * d)))),
          float(fpu::Round(c, double(p->y) + float(fpu::Round(c, double(u->y) * d)))),
          float(fpu::Round(c, double(p->z) + float(fpu::Round(c, double(u->z) * d))))};
    // Particles 0 and 2 use the even definition, 1 and 3 the odd one.
    script::kEmit(c, (i & 1) ? kBurstsOddDef : kBurstsEvenDef, q.address, kBurstsStill, 0.0f);
  }
}

// The list is asked from the owner at each call, so no list address is kept between updates.
void BurstsSetListRate(X86Context& c, uint32_t owner, float rate) {
  CallObjectSlot<void(uint32_t, float)>(c, BurstsSlot(c, owner, kGetComponentListSlot), kListRateSlot, rate);
}

// Slot 0 of a member, with or without the owner as its argument.
void ResetClearMember(X86Context& c, uint32_t member) { CallObjectSlot<void(uint32_t)>(c, member, kResetClearSlot); }
void ResetClearMemberOf(X86Context& c, uint32_t member, uint32_t owner) {
  CallObjectSlot<void(uint32_t, uint32_t)>(c, member, kResetClearSlot, owner);
}

}  // namespace

bool PointBurstComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = BurstsOwner(c, self);
  // The presence is tested before anything is emitted, so the update that deletes the component
  // leaves no particles.
  if (!CallObjectSlot<bool(uint32_t)>(c, BurstsSlot(c, owner, kBurstsPresenceSlot), kBurstsPresenceTestSlot)) {
    DeleteComponent(c, self);
    return false;
  }
  // Four particles at each of the two points make eight in every update that passes the test.
  BurstsAroundPoint(c, owner, 0);
  BurstsAroundPoint(c, owner, 1);
  return true;
}
GUEST_ROUTINE(0x2B651, PointBurstComponentUpdate, Thiscall);

// The first update drives the emitter three times along both axes both ways; the component
// then only counts to its end.
bool AxisBurstComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  // Counted before the test, so a record starting at 0 sees 1 on its first update and emits. The
  // signed comparison makes a zero or negative count emit as well.
  const uint32_t count = ++memory::Ref<KindObjectComponent>(self).value;
  if (int32_t(count) <= 1) {
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    auto d = frame.New<Vec3f>();
    const Vec3f directions[4] = {
        {kAxisOne(), 0, 0}, {0, kAxisOne(), 0}, {kAxisMinusOne(), 0, 0}, {0, kAxisMinusOne(), 0}};
    for (int32_t round = 0; round < kAxisRounds; ++round) {
      for (const Vec3f& direction : directions) {
        // Owner and position are fetched again for each direction, so a move of the owner during
        // an emitter call shows in the next point.
        const uint32_t owner = BurstsOwner(c, self);
        const Vec3f at = memory::Ref<Vec3f>(BurstsSlot(c, owner, core::kSlotPosition));
        *p = {at.x, at.y, float(fpu::Round(c, double(at.z) + kAxisLift()))};
        *d = direction;
        const uint32_t emitter = memory::Ref<KindObjectComponent>(self).kindObject;
        CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, emitter, kAxisEmitSlot, p.address, d.address);
      }
    }
  }
  // Updates 1 to 50 pass and the one that counts 51 deletes. The count is read from the record
  // again, after the emitter calls.
  if (int32_t(memory::Ref<KindObjectComponent>(self).value) > kAxisLife) {
    DeleteComponent(c, self);
    return false;
  }
  return true;
}
GUEST_ROUTINE(0x2A7AD, AxisBurstComponentUpdate, Thiscall);

// The beam shaped once along 16 points of each linked object, from the stack; the beam then
// keeps no pointer into it.
void BeamLinkComponentUpdateBeam(X86Context& c, uint32_t self) {
  const BeamChainComponent& b = memory::Ref<BeamChainComponent>(self);
  // A negative count leaves here too, so n below is at least 1.
  if (b.beam == 0 || b.count <= 0) return;
  // More links than the array holds can only come from a damaged record: string the first ten.
  const int32_t n = b.count < kBeamLinkMostObjects ? b.count : kBeamLinkMostObjects;
  guest::StackFrame frame(c);
  const uint32_t pointBytes = 12 * kBeamLinkPointsPerObject;
  // Always room for ten objects, 12 x 16 x 10 = 1920 bytes, whatever n is.
  const uint32_t points = frame.Alloc(pointBytes * kBeamLinkMostObjects);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t object =
        core::kObjectHandleGet(c, self + offsetof(BeamChainComponent, chain) + 4 * uint32_t(i));
    // Object i writes its 16 points from byte 192 x i onward. The blocks lie end to end, so three
    // objects form one line of 48 points.
    core::kComputeNodeArc(c, object, kBeamLinkFromSelector, kBeamLinkToSelector, points + pointBytes * uint32_t(i),
                          kBeamLinkPointsPerObject, 0.0f);
  }
  const uint32_t beam = memory::Ref<BeamChainComponent>(self).beam;
  kStartKind6(c, beam, kBeamLinkRepetitions, points, kBeamLinkPointsPerObject * n);
  // Nothing here writes these twelve words, so the beam update sees them as the frame gave them;
  // the test expects zeros.
  const uint32_t matrix = frame.Alloc(48);
  kPowerBeamUpdate(c, beam, matrix, kBeamLinkStep());
  // Has to come after the beam update, which works on the points, and before the frame ends, which
  // takes them away.
  kStartKind6(c, beam, 0, 0, 0);
}
GUEST_ROUTINE(0x2A8F9, BeamLinkComponentUpdateBeam, Thiscall);

// The owner's component list stands still while this counts down; the count itself stands
// still while the view is in state 4.
bool ListPauseTimerComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  // Set on each update, whatever the view's state, and also on the update that deletes the
  // component.
  BurstsSetListRate(c, BurstsOwner(c, self), 0.0f);
  if (script::kGetMember52(c, memory::Load32(kListPauseView)) != kListPauseStillViewState)
    memory::Ref<ModelPointSampleComponent>(self).sampleC -= 1;
  // Signed, so that going below zero is seen: a count of 1 becomes 0 and lives on, then becomes -1
  // and ends. A count of n therefore lasts for n counted updates and is deleted on the next.
  if (int32_t(memory::Ref<ModelPointSampleComponent>(self).sampleC) < 0) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x2A9EB, ListPauseTimerComponentUpdate, Thiscall);

bool ListRateComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = BurstsOwner(c, self);
  float rate = 1.0f;
  const uint32_t vitals = BurstsSlot(c, owner, kListRateVitalsSlot);
  const uint64_t word = CallObjectSlot<uint64_t(uint32_t)>(c, vitals, kListRateVitalsWordSlot);
  // An owner with a nonzero mode keeps the full rate even when the bit is set. The rate is written
  // on each update, so it returns to 1 on the first update that finds the bit cleared.
  if ((word & kListRateSlowBit) && memory::Load32(owner + kListRateOwnerMode) == 0) rate = kListRateSlow();
  BurstsSetListRate(c, owner, rate);
  return true;
}
GUEST_ROUTINE(0x2A6C6, ListRateComponentUpdate, Thiscall);

bool StateBitTimerComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = BurstsOwner(c, self);
  const uint64_t mask = core::kGetStateMask(c, owner);
  // Tested before the count, so an owner with this bit set loses the component but keeps its state
  // mask untouched.
  if (uint32_t(mask) & kTimerDead) {
    DeleteComponent(c, self);
    return false;
  }
  const int32_t remaining = int32_t(memory::Load32(self + kStateBitTimerRemaining));
  // Tested before counting down: a count of 3 lives through three updates, storing 2, 1 and 0, and
  // ends on the fourth. A negative count ends at once.
  if (remaining <= 0) {
    // Only the one bit is cleared; the rest of the low word and the whole high word are written
    // back as read above.
    core::kSetStateMask(c, owner, uint32_t(mask) & ~kTimerBit, uint32_t(mask >> 32));
    DeleteComponent(c, self);
    return false;
  }
  memory::Store32(self + kStateBitTimerRemaining, uint32_t(remaining - 1));
  return true;
}
GUEST_ROUTINE(0x2BBE0, StateBitTimerComponentUpdate, Thiscall);

// Once the owner's animation raises its flag: what the owner must keep is saved, every member
// of the owner is cleared, the definition read again and the saved parts put back.
bool OwnerResetComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = BurstsOwner(c, self);
  // Asks the owner afresh at each use, so that no node address is held across the clearing and the
  // new definition.
  auto nodes = [&] { return BurstsSlot(c, owner, kResetNodesSlot); };
  const uint32_t flagsRecord = BurstsSlot(c, BurstsSlot(c, nodes(), kResetFlagsHolderSlot), kResetFlagsRecordSlot);
  // Until the flag is up, nothing has been read for saving or changed, and the component simply
  // waits for the next update.
  if (!(memory::Load8(flagsRecord + kResetFlagsByte) & kResetReadyFlag)) return true;

  // This is a value, not an address, so it survives the clearing; the same holds for the model
  // word and the heading.
  const uint32_t stateFlags = BurstsSlot(c, BurstsSlot(c, nodes(), kResetStateHolderSlot), kResetStateFlagsSlot);
  const uint32_t modelWord = BurstsSlot(c, BurstsSlot(c, owner, core::kSlotRender), kResetModelWordSlot);
  const uint16_t heading = CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading);
  guest::StackFrame frame(c);
  const uint32_t refA = frame.Alloc(kResetScriptRefSize);
  const uint32_t refB = frame.Alloc(kResetScriptRefSize);
  // The script references are copied into the frame rather than remembered by address, because
  // both holders are cleared below.
  kScriptRefWithWordCopyConstruct(c, refA, BurstsSlot(c, BurstsSlot(c, nodes(), kResetScriptHolderA), kResetScriptGetSlot));
  kScriptRefWithWordCopyConstruct(c, refB, BurstsSlot(c, BurstsSlot(c, nodes(), kResetScriptHolderB), kResetScriptGetSlot));
  const uint32_t kept = uint32_t(core::kGetStateMask(c, owner) >> 32) & kResetKeptHighBits;

  // From here the owner loses its state, so whatever must survive has to be read above this line.
  CallObjectSlot<void(uint32_t)>(c, owner, kResetOwnerSlot);
  ResetClearMember(c, BurstsSlot(c, owner, 34));
  ResetClearMember(c, nodes());
  // This member and the owner's 36 and 37 take the owner as an argument and the others do not. The
  // called routine pops its own arguments, so using the wrong form would unbalance the stack.
  ResetClearMemberOf(c, BurstsSlot(c, nodes(), kResetStateHolderSlot), owner);
  ResetClearMember(c, BurstsSlot(c, nodes(), 11));
  ResetClearMember(c, BurstsSlot(c, nodes(), 12));
  ResetClearMember(c, BurstsSlot(c, nodes(), kResetScriptHolderA));
  ResetClearMember(c, BurstsSlot(c, BurstsSlot(c, nodes(), kResetScriptHolderA), kResetInnerSlot));
  ResetClearMember(c, BurstsSlot(c, nodes(), kResetScriptHolderB));
  ResetClearMember(c, BurstsSlot(c, BurstsSlot(c, nodes(), kResetScriptHolderB), kResetInnerSlot));
  ResetClearMemberOf(c, BurstsSlot(c, owner, 36), owner);
  ResetClearMemberOf(c, BurstsSlot(c, owner, 37), owner);
  for (uint32_t slot = 38; slot <= 41; ++slot) ResetClearMember(c, BurstsSlot(c, owner, slot));

  // Stands between clearing and restoring: run earlier, its results would be cleared; run after
  // the restores, it could overwrite the saved values.
  mainloop::kApplyDefinition(c, owner);

  CallObjectSlot<void(uint32_t, uint32_t)>(c, BurstsSlot(c, owner, core::kSlotRender), kResetModelWordSetSlot,
                                           modelWord);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, owner, kResetSetHeadingSlot, heading);
  // Bit 2 of the saved flags chooses the state: flags 4 give 22, flags 0xFB give 21.
  CallObjectSlot<void(uint32_t, uint32_t, int32_t)>(c, BurstsSlot(c, nodes(), kResetStateHolderSlot),
                                                    kResetStateSetSlot, owner, (stateFlags & 4) ? 22 : 21);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, BurstsSlot(c, nodes(), kResetScriptHolderA), kResetScriptSetSlot, refA);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, BurstsSlot(c, nodes(), kResetScriptHolderB), kResetScriptSetSlot, refB);
  // The low word becomes 0x80000000 whatever it held before; only the four kept bits of the high
  // word return.
  core::kSetStateMask(c, owner, kResetLowWord, kept);

  DeleteComponent(c, self);
  // Destroyed only after both setters have used them, and in reverse order of their making. They
  // lie in the stack frame, so flags 0 is passed and there is no heap block to free.
  kResetDestroyScriptRef(c, refB, 0);
  kResetDestroyScriptRef(c, refA, 0);
  return false;
}
GUEST_ROUTINE(0x2B834, OwnerResetComponentUpdate, Thiscall);

}  // namespace components
