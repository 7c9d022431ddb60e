// DamageableWalker: construction, hits that mark the state mask and reach the controller,
// the step that follows the activation and turns the walker, the draw and the saved state
// with the animation being played.

#include "title/world/damageable_walker.h"

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/world/damageable_prop.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The controller's constructor also takes the walker that owns it, so it needs two addresses where
// the other member constructors here take one.
constexpr Entry<0xD6B9F, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kDamWalkerControllerConstruct;
constexpr Entry<0xD6C26, Thiscall, void(uint32_t self)> kDamWalkerControllerDestroy;

// These constants are read from the program image at the moment they are called with (), so their
// values are not found in this source.
constexpr guest::ImageConstant<float, 0x1B3D48> kDamWalkerStrongHit;
constexpr guest::ImageConstant<float, 0x1B3D70> kDamWalkerOne;
// Guest addresses of the two key strings. They are passed on as numbers to a guest call and must
// not be used as host pointers.
constexpr uint32_t kDamWalkerNameKeyA = 0x1C2D0C;
constexpr uint32_t kDamWalkerNameKeyB = 0x1C2D04;

// Slots of the owned-object list, the controller, its animation-state member, the script
// pair and the hit points used here.
constexpr uint32_t kDamWalkerOwnedDraw = 6, kDamWalkerOwnedStep = 7, kDamWalkerOwnedHit = 8;
// Slot 6 of the controller answers the address of the animation-state member; the two slots on the
// next line belong to that member, not to the controller.
constexpr uint32_t kDamWalkerControllerStep = 1, kDamWalkerControllerHit = 2, kDamWalkerAnimState = 6;
constexpr uint32_t kDamWalkerAnimPlay = 5, kDamWalkerAnimKey = 9;
constexpr uint32_t kDamWalkerScriptsDraw = 3;
constexpr uint32_t kDamWalkerPointsFlags = 5;

// The controller is embedded in the walker, so this is plain address arithmetic with no load.
uint32_t DamWalkerController(uint32_t self) { return self + offsetof(DamageableWalker, controller); }
double DamWalkerPoints(X86Context& c, uint32_t self, uint32_t slot) {
  return WorldSlot<double(uint32_t)>(c, DamageableWalker::HitPoints(self), slot);
}
// Reads the 64-bit mask, adds bits to the low half and writes the high half back unchanged. It can
// only set bits: low 0x10000 with 0x1000 added becomes 0x11000.
void DamWalkerOrState(X86Context& c, uint32_t self, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | bits, uint32_t(mask >> 32));
}
// The animation-state member: this object's slot 35, then its slot 6.
uint32_t DamWalkerAnimState(X86Context& c, uint32_t self) {
  return WorldMember(c, WorldMember(c, self, kSlotMemberE), kDamWalkerAnimState);
}
// The guest strstr answers the address of the match or 0, so a key counts anywhere in the name,
// and case matters.
bool DamWalkerNameHas(X86Context& c, uint32_t name, uint32_t key) {
  return guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c, libs::kStrstrAt, name, key) != 0;
}

}  // namespace

uint32_t DamageableWalker::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                     uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored after the base constructor, so whatever that left in word 0 is replaced and later slot
  // calls on the object use the walker's table.
  memory::Store32(self, kDamageableWalkerVtable);
  kDamWalkerControllerConstruct(c, DamWalkerController(self), self);
  mainloop::kMemberAConstruct(c, RenderPart(self));
  kScriptRefPairConstruct(c, self + offsetof(DamageableWalker, scripts));
  kMemberGConstruct(c, HitPoints(self));
  effects::kOwnedObjectListConstruct(c, OwnedObjects(self));
  DamWalkerOrState(c, self, kPropStateBit);
  core::kSetIndexedShort68(c, self, 2);
  // Runs once every member is constructed, because it works on the whole object and the members'
  // tables must be in place.
  mainloop::kApplyDefinition(c, self);
  core::kEnterListState40(c, self);
  const uint32_t objectName = memory::Ref<core::GameObject>(self).name;
  // The second search runs only if the first key is missing, and either match sets the same bit.
  // The name comes from the object, not from the constructor's argument.
  if (DamWalkerNameHas(c, objectName, kDamWalkerNameKeyA) || DamWalkerNameHas(c, objectName, kDamWalkerNameKeyB))
    DamWalkerOrState(c, self, kWalkerNamedBit);
  return self;
}
// Binds the function to its guest address, which is how tables and other guest code reach it.
GUEST_ROUTINE(0xD8098, DamageableWalker::Construct, Thiscall);

void DamageableWalker::Destroy(X86Context& c, uint32_t self) {
  // Puts the walker's own table back, so slot calls made during teardown resolve to this class.
  // The members then go in the reverse of their construction order.
  memory::Store32(self, kDamageableWalkerVtable);
  effects::kOwnedObjectListDestroy(c, OwnedObjects(self));
  kScriptRefPairDestroy(c, self + offsetof(DamageableWalker, scripts));
  mainloop::kMemberADestroy(c, RenderPart(self));
  kDamWalkerControllerDestroy(c, DamWalkerController(self));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xD6F87, DamageableWalker::Destroy, Thiscall);

uint32_t DamageableWalker::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 asks for the memory to be freed. The address is returned either way, and after a
  // free it is just a number.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xD8161, DamageableWalker::DeletingDestructor, Thiscall);

uint32_t DamageableWalker::RenderPart(uint32_t self) { return self + offsetof(DamageableWalker, renderPart); }
GUEST_ROUTINE(0xD6FC1, DamageableWalker::RenderPart, Thiscall);
uint32_t DamageableWalker::HitPoints(uint32_t self) { return self + offsetof(DamageableWalker, hitPoints); }
GUEST_ROUTINE(0xD6FC8, DamageableWalker::HitPoints, Thiscall);
uint32_t DamageableWalker::OwnedObjects(uint32_t self) { return self + offsetof(DamageableWalker, ownedObjects); }
GUEST_ROUTINE(0xD6FCF, DamageableWalker::OwnedObjects, Thiscall);

void DamageableWalker::TakeHit(X86Context& c, uint32_t self, uint32_t record) {
  const uint64_t flags = WorldSlot<uint64_t(uint32_t)>(c, HitPoints(self), kDamWalkerPointsFlags);
  // Bit 32 of the flag word stops the hit before the owned objects, the points or the controller
  // learn of it.
  if ((flags >> 32) & 1) return;
  WorldSlot<void(uint32_t, uint32_t)>(c, OwnedObjects(self), kDamWalkerOwnedHit, record);
  // Once the points are at or below zero they are no longer reduced and no mask bit is set, but
  // the controller call at the end still happens.
  if (DamWalkerPoints(c, self, kValueCurrent) > 0.0) {
    const float amount = memory::LoadF32(record + 8);
    const double left = fpu::Round(c, DamWalkerPoints(c, self, kValueCurrent) - amount);
    // The result is not clamped: a hit of 25 on 10 points stores -15.
    WorldSlot<void(uint32_t, float)>(c, HitPoints(self), kValueSetCurrent, float(left));
    // The points are read again after the store. With a threshold of 4, a hit of 4.5 on 6 points
    // leaves 1.5 and marks a strong hit, while 25 on 10 leaves nothing and marks only the used-up
    // group.
    if (amount > kDamWalkerStrongHit() && DamWalkerPoints(c, self, kValueCurrent) > 0.0)
      DamWalkerOrState(c, self, kPropStrongHit);
    else if (DamWalkerPoints(c, self, kValueCurrent) <= 0.0)
      DamWalkerOrState(c, self, kPropUsedUp);
  }
  WorldSlot<void(uint32_t, uint32_t)>(c, DamWalkerController(self), kDamWalkerControllerHit, record);
}
GUEST_ROUTINE(0xD7001, DamageableWalker::TakeHit, Thiscall);

void DamageableWalker::Draw(X86Context& c, uint32_t self) {
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(DamageableWalker, scripts), kDamWalkerScriptsDraw, self);
  WorldSlot<void(uint32_t)>(c, OwnedObjects(self), kDamWalkerOwnedDraw);
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
}
GUEST_ROUTINE(0xD6FD6, DamageableWalker::Draw, Thiscall);

void DamageableWalker::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // The record lives in a guest stack frame because the receivers take a guest address. It is
  // valid only until this function returns.
  auto step = frame.New<MotionStep>();
  step->object = self;
  step->scale = kDamWalkerOne();
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->flags = 0;
  step->flags |= UpdateActivationFlags(c, self);
  // Both receivers get the same record, owned objects first. The turn is read back from it below,
  // so the controller's step has to run before the heading is set.
  WorldSlot<void(uint32_t, uint32_t)>(c, OwnedObjects(self), kDamWalkerOwnedStep, step.address);
  WorldSlot<void(uint32_t, uint32_t)>(c, DamWalkerController(self), kDamWalkerControllerStep, step.address);
  kDimRenderPartColors(c, self);
  // The walker turns by the controller's heading change; its displacement is not applied.
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  // The sum is cut to 16 bits, so headings wrap: 0xF000 + 0x1234 becomes 0x0234. A negative turn
  // works too: 0x1000 with a turn of -0x100 gives 0x0F00.
  WorldSlot<void(uint32_t, int32_t)>(c, self, kSlotSetHeading, int32_t(uint16_t(heading + uint16_t(step->turn))));
}
GUEST_ROUTINE(0xD817D, DamageableWalker::Update, Thiscall);

// Writes three 32-bit words (group, fraction of the maximum points, animation number) and returns
// the 12 bytes used. ReadState must keep the same layout.
uint32_t DamageableWalker::WriteState(X86Context& c, uint32_t self, uint32_t buffer) {
  memory::Store32(buffer, WorldSlot<uint32_t(uint32_t)>(c, RenderPart(self), kPartGroupWord));
  const double current = DamWalkerPoints(c, self, kValueCurrent);
  memory::StoreF32(buffer + 4, float(fpu::Round(c, current / DamWalkerPoints(c, self, kValueMaximum))));
  const uint32_t key = WorldMember(c, DamWalkerAnimState(c, self), kDamWalkerAnimKey);
  // The animation number is a single byte at +16 of the key, widened to fill the word.
  memory::Store32(buffer + 8, memory::Load8(key + 16));
  return 12;
}
GUEST_ROUTINE(0xD70C3, DamageableWalker::WriteState, Thiscall);

uint32_t DamageableWalker::ReadState(X86Context& c, uint32_t self, uint32_t buffer) {
  WorldSlot<void(uint32_t, uint32_t)>(c, RenderPart(self), kPartSetGroupWord, memory::Load32(buffer));
  // The saved fraction is applied to the present maximum, which must be set beforehand: 0.25 of 40
  // gives 10 points.
  const double points = fpu::Round(c, memory::LoadF32(buffer + 4) * DamWalkerPoints(c, self, kValueMaximum));
  WorldSlot<void(uint32_t, float)>(c, HitPoints(self), kValueSetCurrent, float(points));
  // Only the final animation is acted on. Any other saved number is skipped, and the walker keeps
  // the animation state it already has.
  if (memory::Load32(buffer + 8) == kWalkerFinalAnimation) {
    WorldSlot<uint32_t(uint32_t, uint32_t, int32_t)>(c, DamWalkerAnimState(c, self), kDamWalkerAnimPlay, self,
                                                     int32_t(kWalkerFinalAnimation));
    DamWalkerOrState(c, self, kWalkerRestoredFinished);
    core::kEnterListState80(c, self);
  }
  return 12;
}
GUEST_ROUTINE(0xD7147, DamageableWalker::ReadState, Thiscall);

}  // namespace world
