// LinkedObjectDispenser: construction, its spawn-target methods, teardown, the release of a
// linked object and the per-frame update.

#include "title/world/linked_object_dispenser.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kDispenserTextKey = 0x1C6DB4;
constexpr uint32_t kDispenserPack = 0x1C6E9C, kDispenserOpenA = 0x1C6EA4, kDispenserOpenB = 0x1C6E88;
constexpr uint32_t kDispenserComponentValue = 0x1B70F8;
constexpr uint32_t kDispenserPartSlot = 7, kDispenserPlayerSlot = 10, kDispenserStepSlot = 1, kDispenserRateSlot = 13;
constexpr uint32_t kDispenserHolds = 8, kDispenserAttached = 9, kDispenserHolderHandle = 5;

constexpr guest::Entry<components::kAttachTypedComponentMAt, Cdecl, bool(uint32_t owner, float f, uint32_t value)>
    kDispenserAttachTypedM;

constexpr guest::ImageConstant<float, 0x1B3D70> kDispenserOne;
constexpr guest::ImageConstant<float, 0x1B4A24> kDispenserBlend;
constexpr guest::ImageConstant<float, 0x1B49E0> kDispenserClearance;
constexpr guest::ImageConstant<float, 0x1B5924> kDispenserComponentFloat;

LinkedObjectDispenser& Dispenser(uint32_t self) { return memory::Ref<LinkedObjectDispenser>(self); }
// Walks from the object to its model, from the model to its animated part, and from the part to
// the part's player. Nothing is cached: Release does the whole walk again for each of its two
// animation calls.
uint32_t DispenserPlayer(X86Context& c, uint32_t self) {
  return WorldMember(c, WorldMember(c, WorldMember(c, self, kSlotMemberE), kDispenserPartSlot), kDispenserPlayerSlot);
}

}  // namespace

// Builds the object from the base outwards: the world object first, then this class's fields and
// tables, then the embedded holder, and last the property and state setup. Destroy undoes the
// parts in the reverse order.
uint32_t LinkedObjectDispenser::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                          uint32_t properties, uint32_t heading) {
  kWorldObjectConstruct(c, self, name, x, y, z, heading);
  LinkedObjectDispenser& d = Dispenser(self);
  d.linked = 0;
  d.secondList = 0;
  // Minus one means no slot. The field must hold a definite value from the start, because both
  // Update and Destroy pass it to the slot table.
  d.slot = -1;
  d.targetByte = 0;
  // Both tables are stored after the base construction, so these are the ones in place when
  // construction ends.
  memory::Store32(self, kLinkedObjectDispenserVtable);
  d.targetVtable = kLinkedObjectDispenserTargetVtable;
  kAnimatedPartHolderConstruct(c, self + offsetof(LinkedObjectDispenser, holder), self + kDispenserTargetOffset);
  Dispenser(self).opened = 0;
  // Only the address returned by the lookup is kept; no text is copied here.
  Dispenser(self).propertyText = core::kFindPropertyIn(c, properties, kDispenserTextKey, 0);
  // Passes a complete mask, low 0 and high 0x10, without reading the old one first. Release, by
  // contrast, merges its bit into the linked object's existing mask.
  core::kSetStateMask(c, self, 0, 0x10);
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xFDEE3, LinkedObjectDispenser::Construct, Thiscall);

// Called through the second base, so the argument is the address at +248 and not the object's own.
// Subtracting 248 gives the object, whose field at +712 is read.
uint32_t LinkedObjectDispenser::GetPropertyText(uint32_t part) {
  return Dispenser(part - kDispenserTargetOffset).propertyText;
}
GUEST_ROUTINE(0xFDF6D, LinkedObjectDispenser::GetPropertyText, Thiscall);

// Takes the object's own address, unlike GetPropertyText. The result points into the object at
// +268, so it is valid only as long as the object is.
uint32_t LinkedObjectDispenser::GetModel(uint32_t self) { return self + offsetof(LinkedObjectDispenser, holder); }
GUEST_ROUTINE(0xFDF74, LinkedObjectDispenser::GetModel, Thiscall);

void LinkedObjectDispenser::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's two tables back first, so virtual calls made during the teardown resolve at
  // this level.
  memory::Store32(self, kLinkedObjectDispenserVtable);
  Dispenser(self).targetVtable = kLinkedObjectDispenserTargetVtable;
  const int32_t slot = Dispenser(self).slot;
  // The occupancy question is asked for slot -1 too; when it answers no, neither the activity
  // check nor the clearing runs.
  if (components::kObjectSlotIsOccupied(c, slot) != 0 && components::kObjectSlotIsActive(c, slot) != 0)
    components::kObjectSlotClearActive(c, slot, 0);
  kAnimatedPartHolderDestroy(c, self + offsetof(LinkedObjectDispenser, holder));
  kSlotSpawnTargetDestroy(c, self + kDispenserTargetOffset);
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFDF7B, LinkedObjectDispenser::Destroy, Thiscall);

// With nothing linked there is nothing to dispense: the release does nothing.
void LinkedObjectDispenser::Release(X86Context& c, uint32_t part) {
  // The argument is the second base at +248; everything below works from the whole object.
  const uint32_t o = part - kDispenserTargetOffset;
  const uint32_t head = Dispenser(o).linked;
  if (head == 0) return;
  // The flag is set before the animations start, and no code here resets it, so later releases go
  // straight to placing the object.
  if (Dispenser(o).opened == 0) {
    Dispenser(o).opened = 1;
    const uint32_t a = core::FindExpectedAnimation(c, "objects", kDispenserPack, kDispenserOpenA);
    const uint32_t b = core::FindExpectedAnimation(c, "objects", kDispenserPack, kDispenserOpenB);
    animation::kAnimationPlayerPushBlended(c, DispenserPlayer(c, o), a, kDispenserBlend(), 0x802);
    animation::kAnimationPlayerPlayFromCurrent(c, DispenserPlayer(c, o), b, 0x806);
  }
  const uint32_t linked = LevelLinkedObject(head);
  const core::GameObject& g = memory::Ref<core::GameObject>(o);
  // The distance is the larger half size plus the clearance. Half sizes 2 and 3 with a clearance
  // of 1 give 4.
  const double r = fpu::Round(c, double(std::max(g.rectHalfSize[0], g.rectHalfSize[1])) + kDispenserClearance());
  guest::StackFrame frame(c);
  // The direction and the target live in the guest stack frame because the routines that fill and
  // read them take guest addresses.
  const uint32_t sAt = frame.Alloc(12), target = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s = LevelVec(sAt);
  // The side direction is reversed to give the way the object is put out, and the same vector
  // later gives its heading.
  const math::Vec3f n{-s.x, -s.y, -s.z};
  const math::Vec3f p = WorldPosition(c, o);
  // From (10, 20, 0) with a side of (0, -1, 0) and a distance of 4, the target is (10, 24, 0).
  // Each product and each sum is rounded separately before narrowing to float, so regrouping the
  // arithmetic can change the last bits.
  LevelStoreVec(target, {float(fpu::Round(c, p.x + fpu::Round(c, n.x * r))), float(fpu::Round(c, p.y + fpu::Round(c, n.y * r))),
                         float(fpu::Round(c, p.z + fpu::Round(c, n.z * r)))});
  WorldSlot<void(uint32_t, uint32_t)>(c, linked, kSlotSetPosition, target);
  // Y is passed before X. An outward direction along positive Y is a quarter turn, 0x4000 in
  // 16-bit angle units.
  const int64_t heading = math::kAtan2Angle16(c, n.y, n.x);
  WorldSlot<void(uint32_t, uint32_t)>(c, linked, kSlotSetHeading, uint32_t(heading));
  // Reads the 64-bit mask and adds 0x200 to its low half, so the other bits of the linked object
  // survive.
  const uint64_t mask = core::kGetStateMask(c, linked);
  core::kSetStateMask(c, linked, uint32_t(mask) | 0x200, uint32_t(mask >> 32));
  kDispenserAttachTypedM(c, linked, kDispenserComponentFloat(), kDispenserComponentValue);
  // Dropping the link comes last, once the object is placed and marked. The next release then
  // starts from whatever node heads the list.
  core::kReleaseLinkPair(c, Dispenser(o).linked);
}
GUEST_ROUTINE(0xFDFD4, LinkedObjectDispenser::Release, Thiscall);

void LinkedObjectDispenser::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // One motion record serves the whole update: the animated part steps with it first, and the
  // object's frame update then receives the same address.
  auto step = frame.New<MotionStep>();
  step->object = self;
  step->scale = kDispenserOne();
  {
    const uint32_t part = WorldMember(c, WorldMember(c, self, kSlotMemberE), kDispenserPartSlot);
    const float rate = float(WorldSlot<double(uint32_t)>(c, part, kDispenserRateSlot));
    WorldSlot<void(uint32_t, uint32_t, float)>(c, part, kDispenserStepSlot, step.address, rate);
  }
  const uint32_t holder = WorldMember(c, self, kSlotAttachment);
  // The distance check with 600 runs only while the holder answers zero to this question.
  if (WorldSlot<uint8_t(uint32_t)>(c, holder, kDispenserHolds) == 0) core::kUpdateActivationByDistance(c, self, 600);
  WorldObject& w = Dispenser(self).base;
  if (w.large != 0 && components::kObjectHandleDiffers(c, WorldMember(c, holder, kDispenserHolderHandle), 0) != 0)
    kUpdateAttachCounter(c, self);
  mainloop::kUpdateObjectFrame(c, self, step.address);
  // Turns each pending self hit into a hit record sent through the object's own hit slot. The
  // fields are read again on every pass because the handler may change them. When the stage
  // reaches the stage count the loop stops and leaves the remaining hits uncounted: 3 hits at
  // stage 2 of 2 stay 3.
  while (Dispenser(self).base.selfHits != 0 && Dispenser(self).base.stage != Dispenser(self).base.stageCount) {
    const uint32_t record = frame.Alloc(36);
    math::kHitRecordConstruct(c, record, self);
    // Overwrites the value at +8 after the record is constructed, so the hit carries the object's
    // stage points.
    memory::StoreF32(record + 8, float(Dispenser(self).base.stagePoints));
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, record);
    --Dispenser(self).base.selfHits;
    math::kHitRecordDestroy(c, record);
  }
  // Checked after the hits, so an object destroyed by one of them is retired in the same update.
  if (Dispenser(self).base.destroyed != 0) core::kGameObjectRetire(c, self);
  // The slot is switched off only when the holder is not attached, does hold, and the slot is
  // still active. The tests run in that order and stop at the first that fails.
  if (WorldSlot<uint8_t(uint32_t)>(c, holder, kDispenserAttached) == 0 &&
      WorldSlot<uint8_t(uint32_t)>(c, holder, kDispenserHolds) != 0 &&
      components::kObjectSlotIsActive(c, Dispenser(self).slot) != 0)
    components::kObjectSlotClearActive(c, Dispenser(self).slot, 0);
}
GUEST_ROUTINE(0x102CFF, LinkedObjectDispenser::Update, Thiscall);

}  // namespace world
