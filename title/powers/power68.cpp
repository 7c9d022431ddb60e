// Power 68: the strike combo of hero 12.

#include "title/powers/power68.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B3D70> kP68Unit;

constexpr uint32_t kP68AnimationPlayer = 164;
constexpr uint32_t kP68PositionSlot = 1;
constexpr uint32_t kP68ComponentListSlot = 41;
constexpr uint32_t kP68FacePointSlot = 47;
constexpr uint32_t kP68RateSlot = 12;
// Bounds the animation table: levels 0 to 5 have a name.
constexpr int32_t kP68Levels = 6;

struct P68Trail {
  uint32_t a, b, length;
};
// AttachTrails makes one attach call per row, in this order.
constexpr P68Trail kP68Trails[] = {{4, 6, 2500}, {5, 7, 2500}, {6, 2, 1250}, {7, 3, 1250}};

Power68Instance& P68(uint32_t self) { return memory::Ref<Power68Instance>(self); }
// The animation of a level; a level outside the table has none and starts nothing.
uint32_t P68AnimationName(int32_t level) {
  // Names lie 32 bytes apart, so level 3 gives the table address plus 96. Level 6 or -1 gives 0,
  // which Construct takes as a sign not to read strike times.
  return level >= 0 && level < kP68Levels ? kPower68Animations + 32 * uint32_t(level) : 0;
}
// Asks the owner for its component list through one virtual slot, then hands the factor to a
// second slot on that list. Construct sets the capped rate and Destruct puts back 1.0.
void P68SetRate(X86Context& c, uint32_t owner, float factor) {
  const uint32_t list = PowerCallSlot(c, owner, kP68ComponentListSlot);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(list, kP68RateSlot), list, factor);
}
// Replaces only the node bits of the strike's word and keeps the rest. The node must fit in
// kPowerStrikeNodeBits, since it is ORed in unmasked.
void P68SetNode(uint32_t self, uint32_t k, uint32_t node) {
  PowerStrike& s = P68(self).strikes[k];
  s.word = uint16_t((s.word & ~kPowerStrikeNodeBits) | node);
}

const dispatch::OwnedVtable kPower68InstanceTable(
    "Power68Instance", {&guest::Thunk<&Power68Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power68Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// The first hit whose high state word has bit 0x10, else the first hit.
uint32_t P68ChooseTarget(X86Context& c, uint32_t list) {
  // The head and each node hold the next node in their first word, and the object is at +12. An
  // empty list gives 0, which callers read as no target.
  uint32_t first = 0;
  for (uint32_t n = memory::Load32(list); n != 0; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (first == 0) first = o;
    // The high word's 0x10 is bit 36 of the whole mask, so a state of 0x1000000000 wins at once
    // over earlier hits.
    if (uint32_t(core::kGetStateMask(c, o) >> 32) & 0x10) return o;
  }
  return first;
}

// Moves the combo on to its next strike first, then deals the current one. The strike therefore
// counts as used even when there is no target.
void P68Strike(X86Context& c, uint32_t self, uint32_t target) {
  const uint32_t owner = PowerInstanceOwner(self);
  const int32_t next = P68(self).nextStrike + 1;
  P68(self).nextStrike = next;
  // With four strikes, the first three calls arm strikes 1, 2 and 3. The fourth finds next equal
  // to strikeCount and stores 0, which stops Update from testing for more.
  P68(self).strikeMarker =
      next < P68(self).strikeCount ? animation::kAnimationClipAddMarker(c, P68(self).animation, P68(self).strikes[next].time, 3) : 0;
  const double minimum = kScaledValue(c, self);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P68(self).base.level);
  // The upper bound is the minimum times the unit plus the level's stat, rounded after the sum and
  // again after the product. The test's minimum of 10 and stat of 0.5 give 15.
  const double maximum = fpu::Round(
      c, minimum * fpu::Round(c, double(kP68Unit()) + kStatTableGetNamed06(c, PowerInstanceStats(self), level)));
  if (target == 0) return;
  mainloop::kTryHeroPowerProc(c, target, owner, P68(self).base.descriptor + offsetof(PowerDescriptor, keyName));
  effects::kSpawnImpactEffectBetween(c, PowerCallSlot(c, owner, kP68PositionSlot), kPower68ImpactSize(), owner, target, 0);
  // The marker already belongs to the following strike here, so 0 means that the current strike is
  // the final one. Reading it before the update above would give the wrong answer.
  const bool last = P68(self).strikeMarker == 0;
  uint32_t flags = last ? 0x08000001 : 0x04000001;
  const double roll = kRandomFloat(c, self);
  // The comparison is strict: a roll equal to the stat does not add 0x800.
  if (roll < double(kStatTableGetNamed11(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, P68(self).base.level))))
    flags |= 0x800;
  mainloop::kApplyDamage(c, target, owner, float(minimum), float(maximum), flags, 0, 0, 0, 0);
  // nextStrike has already moved on, so the strike being dealt is at next - 1.
  components::kSpawnBurstAtObject(c, owner, P68(self).strikes[next - 1].word & kPowerStrikeNodeBits, last ? 2 : 0, target);
}

}  // namespace

uint32_t Power68Instance::Vtable() { return kPower68InstanceTable.address(); }

uint32_t Power68CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power68Instance));
  // A failed allocation returns 0 before anything is constructed, so no animation, sound or rate
  // change happens.
  if (at == 0) return 0;
  return Power68Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower68Vtable, kDescriptorStartSlot, Power68CreateInstance::Call, Thiscall);

uint32_t Power68Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Set after the base constructor, so that virtual calls reach this class's Update and
  // destructor.
  P68(self).base.vtable = Vtable();
  for (uint32_t k = 0; k < kPowerStrikes; ++k)
    kPower12BlowConstruct(c, self + uint32_t(offsetof(Power68Instance, strikes)) + sizeof(PowerStrike) * k);
  P68(self).strikeCount = 0;
  P68(self).nextStrike = 0;
  P68(self).endTick = 0;
  P68(self).animation = 0;
  P68(self).strikeMarker = 0;
  // The effective level picks the animation and the rate, while the base constructor above
  // receives the level as passed in.
  const int32_t effective = mainloop::kEffectivePowerLevel(c, level);
  const uint32_t name = P68AnimationName(effective);
  const int32_t length = kPlayOwnerAnimationByName(c, owner, 0, name, 0, kPower68Blend(), 0x802,
                                                self + uint32_t(offsetof(Power68Instance, animation)));
  // A length of 77 started at tick 1000 ends at 1077. AttachTrails and Update both depend on this
  // value.
  P68(self).endTick = state::GameTick + length;
  // Without a name the count stays 0, no marker is armed and Update never strikes.
  if (name != 0)
    P68(self).strikeCount =
        ReadPowerStrikeTimes(c, owner, kPower68KeyPrefix, kPower68KeyTable, name, kPower68FrameTime(),
                             self + uint32_t(offsetof(Power68Instance, strikes)));
  // Runs after the strikes are constructed and read, and changes only their node bits.
  SetStrikeNodes(c, self);
  if (P68(self).strikeCount != 0)
    P68(self).strikeMarker =
        animation::kAnimationClipAddMarker(c, P68(self).animation, P68(self).strikes[P68(self).nextStrike].time, 3);
  // Needs endTick, from which the trails take their lifetime.
  AttachTrails(c, self);
  P68(self).base.kind = 7;
  script::kPlaySound(c, PowerPackSample(c, owner, kPower68StartSound), owner, 1.0f);
  const float rate = kStatTableGetNamed01(c, PowerInstanceStats(self), effective);
  P68SetRate(c, owner, rate < kPower68RateCap() ? rate : kPower68RateCap());
  return self;
}
GUEST_ROUTINE(kPower68InstanceConstructAt, Power68Instance::Construct, Thiscall);

// Gives every slot node 3, including those past strikeCount. At effective level 3 the fourth
// strike, index 3, then gets node 2 instead.
void Power68Instance::SetStrikeNodes(X86Context& c, uint32_t self) {
  for (uint32_t k = 0; k < kPowerStrikes; ++k) P68SetNode(self, k, 3);
  if (mainloop::kEffectivePowerLevel(c, P68(self).base.level) == 3) P68SetNode(self, 3, 2);
}
GUEST_ROUTINE(kPower68InstanceSetStrikeNodesAt, Power68Instance::SetStrikeNodes, Thiscall);

// The lifetime is the number of ticks left until endTick, so trails attached during construction
// last as long as the animation.
void Power68Instance::AttachTrails(X86Context& c, uint32_t self) {
  for (const P68Trail& t : kP68Trails)
    components::kAttachTrailComponentMode3(c, PowerInstanceOwner(self), uint32_t(P68(self).endTick - state::GameTick), t.a, t.b, t.length,
                         kPower68TrailWidth(), 24, 8, 48, 200, 1.0f, kPower68TrailScale());
}
GUEST_ROUTINE(kPower68InstanceAttachTrailsAt, Power68Instance::AttachTrails, Thiscall);

void Power68Instance::Destruct(X86Context& c, uint32_t self) {
  P68(self).base.vtable = Vtable();
  // Undoes the rate set by Construct. The owner is read from the instance, so this comes before
  // the base part is torn down.
  P68SetRate(c, PowerInstanceOwner(self), 1.0f);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower68InstanceDestructAt, Power68Instance::Destruct, Thiscall);

uint32_t Power68Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of the flags asks for the memory to be released. After that the returned address is only
  // a value and must not be dereferenced.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower68InstanceDeletingDestructorAt, Power68Instance::DeletingDestructor, Thiscall);

// Each update searches ahead of the anchor, turns the owner to the chosen target, deals at most
// one strike and checks for the end. The facing happens on every update with a target, not just on
// strikes.
void Power68Instance::Update(X86Context& c, uint32_t self, Vec3f anchor, int32_t heading) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  // Builds a widened copy of the current exclude mask in the stack frame. The push and pop must
  // enclose the ray cast, or the extra exclusions would miss this search or leak into later ones.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  // Zeroed so that a search without hits leaves an empty list for P68ChooseTarget.
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  core::kPushQueryExcludeMask(c, mask);
  world::kCastRayAtObjectsDefault(c, anchor.x, anchor.y, anchor.z, uint32_t(heading), kPower68SearchRadius(),
                              kPower68SearchSector(), 0, 0x12, list, 0, 0.0f, 0);
  core::kPopQueryExcludeMask(c);
  const uint32_t target = P68ChooseTarget(c, list);
  if (target != 0) {
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, target, kP68PositionSlot));
    guest::CallAt<Thiscall, void(uint32_t, float, float, float, float)>(c, PowerVirtual(owner, kP68FacePointSlot),
                                                                         owner, 0.0f, at.x, at.y, at.z);
  }
  // A marker of 0 skips the test altogether; otherwise a result of 0 triggers the strike.
  if (P68(self).strikeMarker != 0 &&
      animation::kAnimationPlayerTestMarker(c, owner + kP68AnimationPlayer, P68(self).animation, P68(self).strikeMarker, 1) == 0)
    P68Strike(c, self, target);
  // Compares for equality, so an update at any later tick does not end the power.
  if (state::GameTick == P68(self).endTick) kPowerInstanceEnd(c, self);
  // The list lives in the stack frame and not in the instance, so it can still be released after
  // kPowerInstanceEnd.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower68InstanceUpdateAt, Power68Instance::Update, Thiscall);

}  // namespace powers
