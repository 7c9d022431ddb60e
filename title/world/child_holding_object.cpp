// ChildHoldingObject: construction with its child, teardown, killing the child, the per-frame
// hero marks and the damage entry.

#include "title/world/child_holding_object.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Addresses of the words holding the two players' heroes, 184 bytes apart. A word may be 0, so
// each use checks it first.
constexpr uint32_t kHolderHeroWords[2] = {0x44A88C, 0x44A944};
// Byte offsets within a hero: the first is the mark set while he is near a living child, the
// second prevents that mark when it is not zero.
constexpr uint32_t kHolderHeroMark = 983, kHolderHeroNoMark = 978;
constexpr uint32_t kHolderDead = 0x800000;
constexpr uint32_t kHolderHeldSlot = 9;
constexpr uint32_t kHolderBodySize = 568, kHolderBodyFlags = 0x802A;

// These values are read from the image at their addresses when called, not fixed at compile time.
constexpr guest::ImageConstant<float, 0x1B3D70> kHolderOne;
constexpr guest::ImageConstant<float, 0x1B4A38> kHolderChildScale;
constexpr guest::ImageConstant<float, 0x1C70E4> kHolderNear;
constexpr guest::ImageConstant<float, 0x1B4A70> kHolderFar;

ChildHoldingObject& Holder(uint32_t self) { return memory::Ref<ChildHoldingObject>(self); }
uint32_t HolderHandle(uint32_t self) { return self + offsetof(ChildHoldingObject, child); }
// Returns the object behind the handle. It is resolved anew at each use, while code that needs the
// child across a kill keeps a local copy.
uint32_t HolderChild(X86Context& c, uint32_t self) { return core::kObjectHandleGet(c, HolderHandle(self)); }

// Clears before it sets, so a bit named in both ends up set. The high half of the mask is written
// back unchanged.
void HolderChangeLow(X86Context& c, uint32_t object, uint32_t clear, uint32_t set) {
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, (uint32_t(mask) & ~clear) | set, uint32_t(mask >> 32));
}

// With onlyLiving, a hero whose dead bit is set keeps his mark; otherwise both heroes are cleared.
void HolderClearMarks(bool onlyLiving) {
  for (const uint32_t word : kHolderHeroWords) {
    const uint32_t hero = memory::Load32(word);
    if (hero == 0) continue;
    if (onlyLiving && (memory::Ref<core::GameObject>(hero).stateMaskLow & kHolderDead) != 0) continue;
    memory::Store8(hero + kHolderHeroMark, 0);
  }
}

}  // namespace

// Builds the base, then a second world object at the same place, and keeps it through the handle.
// The child is then scaled and raised, and the holder's own size and list state are set last.
uint32_t ChildHoldingObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t word5) {
  kWorldObjectConstruct(c, self, name, x, y, z, word5);
  // Has to follow the base constructor so that the holder's own table is the one left in the
  // object.
  memory::Store32(self, kChildHoldingObjectVtable);
  // The handle must be initialised before kObjectHandleSet below, which works on its existing
  // contents.
  math::kObjectHandleInit(c, HolderHandle(self));
  Holder(self).replaced = 0;
  Holder(self).marksAllowed = 1;
  uint32_t child = core::kOperatorNew(c, kWorldObjectSize);
  if (child != 0) child = kWorldObjectConstruct(c, child, kChildHoldingChildName, x, y, z, word5);
  math::kObjectHandleSet(c, HolderHandle(self), child);
  HolderChangeLow(c, HolderChild(c, self), 0x2000, 0);
  HolderChangeLow(c, HolderChild(c, self), 0, 0x4001800);
  {
    const uint32_t part = WorldMember(c, HolderChild(c, self), kSlotRenderPart);
    const uint32_t flags = WorldSlot<uint32_t(uint32_t)>(c, part, kPartShadowFlags);
    // Adds bit 0 and keeps the other flags, which is why the current value is fetched first.
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags, flags | 1);
  }
  {
    const uint32_t o = HolderChild(c, self);
    const double radius = WorldSlot<double(uint32_t)>(c, o, kSlotRadius);
    // The product is formed in double and passed through the emulated rounding before it is
    // narrowed, so the stored float follows the guest's FPU control.
    WorldSlot<void(uint32_t, float)>(c, o, kSlotSetRadius, float(fpu::Round(c, radius * kHolderChildScale())));
  }
  {
    guest::StackFrame frame(c);
    const uint32_t at = frame.Alloc(12);
    math::Vec3f p = memory::Ref<core::GameObject>(self).position;
    // The child sits above the holder by the same constant that Update uses as its near distance.
    p.z = float(fpu::Round(c, double(p.z) + kHolderNear()));
    LevelStoreVec(at, p);
    WorldSlot<void(uint32_t, uint32_t)>(c, HolderChild(c, self), kSlotSetPosition, at);
  }
  const float size = float(fpu::Round(c, double(memory::Ref<core::GameObject>(self).word8) * kHolderChildScale()));
  core::kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(size));
  core::kEnterListState40(c, self);
  return self;
}
GUEST_ROUTINE(0xFE72C, ChildHoldingObject::Construct, Thiscall);

void ChildHoldingObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kChildHoldingObjectVtable);
  // The handle is released while the holder is still whole, before the base teardown. The child is
  // not retired here.
  math::kReleaseLinks(c, HolderHandle(self));
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFE8B7, ChildHoldingObject::Destroy, Thiscall);

// Removes the child in one of two ways: a non-zero low byte of `kill` deals it a fatal hit, and
// zero replaces it with a rigid body. Both end by clearing the marks of living heroes.
void ChildHoldingObject::KillChild(X86Context& c, uint32_t self, uint32_t kill) {
  if (Holder(self).child == 0) return;
  const uint32_t child = HolderChild(c, self);
  guest::StackFrame frame(c);
  if ((kill & 0xFF) != 0) {
    const uint32_t record = frame.Alloc(36);
    math::kHitRecordConstruct(c, record, child);
    const double value = WorldSlot<double(uint32_t)>(c, WorldMember(c, child, kSlotHitPoints), kValueCurrent);
    // The damage is the child's current hit points, so a child with 35 left receives a hit of 35.
    memory::StoreF32(record + 8, float(value));
    WorldSlot<void(uint32_t, uint32_t)>(c, child, kSlotHit, record);
    math::kHitRecordDestroy(c, record);
  } else {
    const uint32_t m = frame.Alloc(48);
    // Matrix, position and model are all read from the child, so this must come before it is
    // retired below.
    components::kGetAttachedWorldMatrix(c, child, m);
    const uint32_t body = core::kOperatorNew(c, kHolderBodySize);
    // If the allocation fails there is no body, but the child is still retired and the replacement
    // still recorded.
    if (body != 0) {
      const math::Vec3f p = WorldPosition(c, child);
      const uint32_t part = WorldMember(c, child, kSlotRenderPart);
      const uint32_t value = WorldMember(c, part, kPartDrawWord);
      const uint32_t model = WorldMember(c, part, kPartModel);
      components::kRigidBodyObjectReinitialise(c, body, p.x, p.y, p.z, m, model, value, 1, 0, kHolderBodyFlags, 1.0f);
      pack_slots::kPackModelObjectActivate(c, body, 0);
      pack_slots::kActivateWithByte(c, body, 60);
    }
    core::kGameObjectRetire(c, child);
    // Keeps Update from calling KillChild again for an attachment that is still reported as held.
    Holder(self).replaced = 1;
  }
  HolderClearMarks(true);
}
GUEST_ROUTINE(0x102FE6, ChildHoldingObject::KillChild, Thiscall);

void ChildHoldingObject::Update(X86Context& c, uint32_t self) {
  // An inactive holder skips everything below, so hero marks stay as they were.
  if (!core::kUpdateActivationByDistance(c, self, 600)) return;
  {
    guest::StackFrame frame(c);
    auto step = frame.New<MotionStep>();
    step->object = self;
    step->scale = kHolderOne();
    mainloop::kUpdateObjectFrame(c, self, step.address);
  }
  const uint8_t held = WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, self, kSlotAttachment), kHolderHeldSlot);
  if (held != 0 && Holder(self).replaced == 0) {
    KillChild(c, self, 1);
    return;
  }
  if (Holder(self).child == 0) {
    // Works once: the first update without a child clears both heroes' marks, dead or not, and
    // later ones leave them alone.
    if (Holder(self).marksAllowed != 0) {
      Holder(self).marksAllowed = 0;
      HolderClearMarks(false);
    }
    return;
  }
  const double d[2] = {kDistanceToPlayerHero(c, self, 0), kDistanceToPlayerHero(c, self, 1)};
  const double nearer = kHolderNear(), farther = kHolderFar();
  for (int i = 0; i < 2; ++i) {
    const uint32_t hero = memory::Load32(kHolderHeroWords[i]);
    if (hero == 0) continue;
    // Between the limits the mark is cleared, and at or beyond the far limit it is left as it is,
    // so a distant holder does not wipe a mark set by another. A near hero who is dead or exempt
    // also keeps his present mark.
    if (d[i] < nearer && (memory::Ref<core::GameObject>(hero).stateMaskLow & kHolderDead) == 0 &&
        memory::Load8(hero + kHolderHeroNoMark) == 0)
      memory::Store8(hero + kHolderHeroMark, 1);
    else if (d[i] > nearer && d[i] < farther)
      memory::Store8(hero + kHolderHeroMark, 0);
  }
}
GUEST_ROUTINE(0x10358C, ChildHoldingObject::Update, Thiscall);

void ChildHoldingObject::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  kLivingObjectStep(c, self, record);
  // The base step has already applied the damage, so this judges the result: both a clear dead bit
  // and hit points above 0 are needed to survive.
  if ((memory::Ref<core::GameObject>(self).stateMaskLow & kHolderDead) == 0 &&
      WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueCurrent) > 0.0)
    return;
  // Comes before the holder is retired, because the child is reached through the holder's handle.
  // Without a child the call returns at once.
  KillChild(c, self, 1);
  core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0x103713, ChildHoldingObject::ReceiveDamage, Thiscall);

}  // namespace world
