// Routines every power class calls: the owner's animations by name, the nearest target in
// reach, a target's two modifier values, the edges of a fan and the objects inside it, and
// the empty answer of operations a class has nothing to say for.

#include <cstring>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/shared_power_routines.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B479C> kSharedStepSeconds;
constexpr guest::ImageConstant<float, 0x1B4990> kSharedHalf;
constexpr guest::ImageConstant<float, 0x1BD1CC> kSharedAngleUnits;
constexpr guest::ImageConstant<float, 0x1B9568> kSharedFullTurn;

// Byte offsets: the first three are into the owner, the last into a node of its target list.
constexpr uint32_t kSharedResourceRecord = 608;
constexpr uint32_t kSharedAnimationPlayer = 164;
constexpr uint32_t kSharedTargetList = 432;
constexpr uint32_t kSharedNodeValue = 12;
constexpr uint32_t kSharedPlayerHeroBit = 0x100000;
// Table slots are indices, not byte offsets; SharedVirtual multiplies by 4, so slot 41 is read at
// byte 164 of the table.
constexpr uint32_t kSharedPositionSlot = 1;
constexpr uint32_t kSharedComponentListSlot = 41;
constexpr uint32_t kSharedFindComponentSlot = 2;
constexpr uint32_t kSharedTuningComponentType = 0x1DDC3C;
// In both pairs the setter sits one slot before its getter.
constexpr uint32_t kSharedSetFirstSlot = 26;
constexpr uint32_t kSharedGetFirstSlot = 27;
constexpr uint32_t kSharedSetSecondSlot = 36;
constexpr uint32_t kSharedGetSecondSlot = 37;

// The object's first word is its table. Nothing tests for 0 here, so callers pass a real object.
uint32_t SharedVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// A player hero's tuning component, or 0 for any other target and for a hero without one.
uint32_t SharedTuningOf(X86Context& c, uint32_t target) {
  // The state bit is tested before any virtual call, so other targets are not asked for a
  // component list. For a player hero the list must exist, because its table is read at once.
  if ((core::kGetStateMask(c, target) & kSharedPlayerHeroBit) == 0) return 0;
  const uint32_t list =
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SharedVirtual(target, kSharedComponentListSlot), target);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, SharedVirtual(list, kSharedFindComponentSlot), list,
                                                              kSharedTuningComponentType);
}
// Widened to double so the callers multiply or divide in double and narrow to float once, when
// storing.
double SharedGet(X86Context& c, uint32_t component, uint32_t slot) {
  return guest::CallAt<Thiscall, float(uint32_t)>(c, SharedVirtual(component, slot), component);
}
void SharedSet(X86Context& c, uint32_t component, uint32_t slot, float v) {
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, SharedVirtual(component, slot), component, v);
}

// One edge: the direction turned about the vertical axis by an angle in the title's units.
void SharedTurned(X86Context& c, uint32_t out, uint32_t direction, double angle) {
  // The matrix lives in guest stack memory that the frame gives back on return, so the transform
  // has to be done inside this scope.
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  // The fraction of a unit is dropped: at a scale of 4, an angle of 10.7 gives 42.8 and turns by
  // 42.
  math::kMatrix33SetRotationZ(c, m, fpu::Truncate(fpu::Round(c, angle * double(kSharedAngleUnits()))));
  math::kTransformVector(c, out, m, direction);
}

}  // namespace

uint32_t PowerReturnZero() { return 0; }
// Binds the function to its guest address, by which guest code and the tests call it.
GUEST_ROUTINE(kPowerReturnZeroAt, PowerReturnZero, guest::Cdecl);

int32_t PlayOwnerAnimationByName(X86Context& c, uint32_t owner, uint32_t altName, uint32_t name, int32_t mode,
                                 float blend, uint32_t flags, uint32_t out) {
  // There is no falling back: with the variant byte set and no alternative name, the ordinary name
  // is not tried.
  const uint32_t chosen = memory::Load8(owner + kHeroVariant) != 0 ? altName : name;
  // Returns before out is touched, so the caller's old value stays there, whereas a failed lookup
  // below stores 0.
  if (chosen == 0) return -1;
  // Two loads: the owner holds a record's address, and the record's first word is the address of
  // the pack's name.
  const uint32_t pack = memory::Load32(memory::Load32(owner + kSharedResourceRecord));
  const uint32_t clip = core::FindExpectedAnimation(c, "powers", pack, chosen);
  if (clip != 0) {
    // Mode 0 uses the one blend value for both in and out. A mode other than 0 or 1 starts nothing
    // but still reports the length.
    if (mode == 0)
      animation::kAnimationPlayerPlay(c, owner + kSharedAnimationPlayer, clip, blend, blend, flags);
    else if (mode == 1)
      animation::kAnimationPlayerPushBlended(c, owner + kSharedAnimationPlayer, clip, blend, flags);
  }
  if (out != 0) memory::Store32(out, clip);
  if (clip == 0) return -1;
  // Cut toward zero, so a length of 37.9 is reported as 37.
  return fpu::Truncate(double(animation::kAnimationLength(c, clip)));
}
GUEST_ROUTINE(kPlayOwnerAnimationByNameAt, PlayOwnerAnimationByName, guest::Cdecl);

uint32_t FindTargetInRange(X86Context& c, uint32_t owner, float a, float b, float cRange, uint32_t d, uint8_t turn,
                           uint32_t e, uint32_t f, uint32_t g) {
  // The collection takes the height test before the range.
  uint32_t aBits = 0;
  // The collection takes this float as a raw word. A plain conversion would turn 1.5 into 1
  // instead of 0x3FC00000.
  std::memcpy(&aBits, &a, 4);
  // d and g are narrowed to their low byte, so 0x100 would arrive as 0.
  hero::kCollectTargetsInRange(c, owner, aBits, b, uint8_t(d), cRange, e, f, uint8_t(g));
  // Read after the collection, which fills the list. The head is taken without comparing
  // distances, so which target comes back depends on the order the list was built in.
  const uint32_t node = memory::Load32(owner + kSharedTargetList);
  const uint32_t target = node != 0 ? memory::Load32(node + kSharedNodeValue) : 0;
  if (turn != 0 && target != 0) world::kAimAtHandleTarget(c, owner);
  return target;
}
GUEST_ROUTINE(kFindTargetInRangeAt, FindTargetInRange, guest::Cdecl);

// The two kinds of target use different arguments: cTime reaches only the parameter component, b
// only the hero's second value. A hero's change has no time limit here and lasts until
// RemoveTargetModifier is called with the same factors.
void ApplyTargetModifier(X86Context& c, uint32_t target, float a, float cTime, float b) {
  if ((core::kGetStateMask(c, target) & kSharedPlayerHeroBit) == 0) {
    components::kAttachParamComponent(c, target, 1.0f, a, 0, 0,
                                float(fpu::Round(c, double(cTime) * double(kSharedStepSeconds()))));
    return;
  }
  const uint32_t tuning = SharedTuningOf(c, target);
  if (tuning == 0) return;
  SharedSet(c, tuning, kSharedSetFirstSlot, float(fpu::Round(c, SharedGet(c, tuning, kSharedGetFirstSlot) * a)));
  SharedSet(c, tuning, kSharedSetSecondSlot, float(fpu::Round(c, SharedGet(c, tuning, kSharedGetSecondSlot) * b)));
}
GUEST_ROUTINE(kApplyTargetModifierAt, ApplyTargetModifier, guest::Cdecl);

// Undoes the hero branch of ApplyTargetModifier by dividing, so a and b must be the nonzero
// factors used there. For other targets the tuning lookup gives 0 and nothing happens.
void RemoveTargetModifier(X86Context& c, uint32_t target, float a, float b) {
  const uint32_t tuning = SharedTuningOf(c, target);
  if (tuning == 0) return;
  SharedSet(c, tuning, kSharedSetFirstSlot, float(fpu::Round(c, SharedGet(c, tuning, kSharedGetFirstSlot) / a)));
  SharedSet(c, tuning, kSharedSetSecondSlot, float(fpu::Round(c, SharedGet(c, tuning, kSharedGetSecondSlot) / b)));
}
GUEST_ROUTINE(kRemoveTargetModifierAt, RemoveTargetModifier, guest::Cdecl);

// The second edge is a full turn less half the angle, not a negative angle: with a full turn of
// 360, an angle of 90 gives edges at 45 and 315. direction is read again for edgeB, so edgeA must
// not overwrite it.
void MakeFanEdges(X86Context& c, float angle, uint32_t direction, uint32_t edgeA, uint32_t edgeB) {
  const double half = fpu::Round(c, double(angle) * double(kSharedHalf()));
  SharedTurned(c, edgeA, direction, half);
  SharedTurned(c, edgeB, direction, fpu::Round(c, double(kSharedFullTurn()) - half));
}
GUEST_ROUTINE(kMakeFanEdgesAt, MakeFanEdges, guest::Cdecl);

void CollectTargetsInFan(X86Context& c, uint32_t owner, uint32_t facing, uint32_t, uint32_t, uint32_t,
                         float radius, float angle, uint32_t h, uint32_t i, uint32_t out) {
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SharedVirtual(owner, kSharedPositionSlot), owner);
  const math::Vec3f position = memory::Ref<math::Vec3f>(at);
  const math::Vec3f& f = memory::Ref<math::Vec3f>(facing);
  // Adding the position and subtracting it again costs precision far from the origin: at x =
  // 16777216 a facing of 1 is lost in the float and dx becomes 0.
  const float px = float(fpu::Round(c, double(position.x) + double(f.x)));
  const float py = float(fpu::Round(c, double(position.y) + double(f.y)));
  const float dy = float(fpu::Round(c, double(py) - double(position.y)));
  const float dx = float(fpu::Round(c, double(px) - double(position.x)));
  // The arctangent takes y first. The facing's z plays no part, so the fan lies in the ground
  // plane.
  const uint32_t heading = uint32_t(math::kAtan2Angle16(c, dy, dx));
  world::kCastRayAtObjectsDefault(c, position.x, position.y, position.z, heading, radius, angle, h, i, out, 0, 0.0f, 1);
}
GUEST_ROUTINE(kCollectTargetsInFanAt, CollectTargetsInFan, guest::Cdecl);

}  // namespace powers
