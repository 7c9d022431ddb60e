// World-object update, the attachment counter and fade, and the two-pass draw.

#include "title/world/world_object_update.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Compared with object 0, this tells whether the handle points at anything.
constexpr Entry<0x22BFB, Cdecl, uint8_t(uint32_t handle, uint32_t object)> kUpdateHandleDiffers;

constexpr guest::ImageConstant<float, 0x1B3D70> kUpdateStepScale;
// The fade sets time against angle: counter * step time * rate, less the larger of |d * angle
// scale| * weight and the floor.
constexpr guest::ImageConstant<float, 0x1B5894> kFadeAngleScale;
constexpr guest::ImageConstant<float, 0x1B4E10> kFadeAngleWeight;
constexpr guest::ImageConstant<float, 0x1B4960> kFadeFloor;
constexpr guest::ImageConstant<float, 0x1B479C> kFadeStepTime;
constexpr guest::ImageConstant<float, 0x1B49E8> kFadeRate;

bool AttachmentAnswers(X86Context& c, uint32_t self, uint32_t slot) {
  return WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, self, kSlotAttachment), slot) != 0;
}
// Gives the handle inside the attachment, not the parent; it still has to be resolved.
uint32_t ParentHandle(X86Context& c, uint32_t self) {
  return WorldMember(c, WorldMember(c, self, kSlotAttachment), kAttachmentParentHandle);
}

}  // namespace

// Runs one frame: activation, attachment counter, movement, then the placement's own hits.
// Retirement comes last, so an object destroyed by those hits goes in the same update.
void WorldObject::Update(X86Context& c, uint32_t self) {
  if (!AttachmentAnswers(c, self, kAttachmentHangs))
    core::kUpdateActivationByDistance(c, self, kWorldObjectActiveRadius);
  if (WorldObjectAt(self).large && kUpdateHandleDiffers(c, ParentHandle(c, self), 0)) UpdateAttachCounter(c, self);
  uint8_t changed;
  {
    // The step lives on the guest stack and is released at the end of this block, so only the
    // result is carried out.
    guest::StackFrame frame(c);
    auto step = frame.New<MotionStep>();
    step->object = self;
    step->scale = kUpdateStepScale();
    changed = mainloop::kUpdateObjectFrame(c, self, step.address);
  }
  if (!changed && !AttachmentAnswers(c, self, kAttachmentAttached)) core::kEnterListState80(c, self);
  // Both fields are read again on each round because a hit may advance the stage. With 3 hits and
  // 2 stages that each fall to one hit, the third stays in selfHits. A negative count moves away
  // from 0, which leaves it to the stage test to stop.
  while (WorldObjectAt(self).selfHits != 0 && WorldObjectAt(self).stage != WorldObjectAt(self).stageCount) {
    guest::StackFrame frame(c);
    const uint32_t record = frame.Alloc(sizeof(math::HitRecord));
    math::kHitRecordConstruct(c, record, self);
    // Set after construction, so that the record carries one stage's worth of points.
    memory::StoreF32(record + offsetof(math::HitRecord, strength), float(WorldObjectAt(self).stagePoints));
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, record);
    --WorldObjectAt(self).selfHits;
    math::kHitRecordDestroy(c, record);
  }
  if (WorldObjectAt(self).destroyed) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xDB4D8, WorldObject::Update, Thiscall);

// Climbs by one to the limit while the object does not hang; while it hangs the count falls with
// no lower bound and can go negative.
void WorldObject::UpdateAttachCounter(X86Context& c, uint32_t self) {
  if (AttachmentAnswers(c, self, kAttachmentHangs))
    --WorldObjectAt(self).attachCounter;
  else
    WorldObjectAt(self).attachCounter = std::min(WorldObjectAt(self).attachCounter + 1, kAttachCounterLimit);
}
GUEST_ROUTINE(0xD9FD1, WorldObject::UpdateAttachCounter, Thiscall);

// Raises the render part's alpha as the counter grows, less so the further the view turns from the
// parent's heading. Returns the computed level even when it is not applied.
int32_t WorldObject::FadeWhileAttached(X86Context& c, uint32_t self) {
  if (WorldObjectAt(self).attachCounter == 0) return 0;
  const uint32_t parent = core::kObjectHandleGet(c, ParentHandle(c, self));
  const int32_t a = -0x4000 - int32_t(WorldSlot<uint16_t(uint32_t)>(c, parent, kSlotHeading));
  // Narrowing to 16 bits wraps the angle, so the short way round is measured: view 0x5400 and
  // heading 0x1000 give 0x400. The absolute value is taken in 32 bits, where -0x8000 still fits.
  const int32_t d = std::abs(int32_t(int16_t(uint16_t(core::kGetViewWord100(c)) + a)));
  // Each product is rounded separately; merging steps could shift a result across a whole number
  // and change the truncated level.
  const double bend = fpu::Round(c, std::fabs(fpu::Round(c, double(kFadeAngleScale()) * d)) * kFadeAngleWeight());
  const double floor = std::max(bend, double(kFadeFloor()));
  const double time = fpu::Round(c, fpu::Round(c, double(WorldObjectAt(self).attachCounter) * kFadeStepTime()) * kFadeRate());
  const int32_t g = fpu::Truncate(fpu::Round(c, time - floor));
  if (g > 0) {
    const uint32_t part = WorldMember(c, self, kSlotRenderPart);
    const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourA);
    // The alpha is only ever raised; the lower 24 colour bits pass through.
    const uint32_t alpha = std::max<int32_t>(int32_t(colour >> 24), g);
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourA, (alpha << 24) | (colour & 0xFFFFFF));
  }
  return g;
}
GUEST_ROUTINE(0xDAAAB, WorldObject::FadeWhileAttached, Thiscall);

// Fades first, so the new alpha is already in the first pass. An unbroken layer gets a second pass
// with the chosen parts selected.
void WorldObject::Draw(X86Context& c, uint32_t self) {
  if (WorldObjectAt(self).large && AttachmentAnswers(c, self, kAttachmentAttached)) FadeWhileAttached(c, self);
  kWorldPrepareObjectRender(c, self, 3, 3);
  if (!WorldObjectAt(self).hasBreakableLayer || WorldObjectAt(self).layerBroken) return;
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  // Kept from before bit 0 is added, and put back after the second pass together with the group
  // word, so the next draw starts from the same part state.
  const uint8_t flags = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags,
                                      uint32_t(WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags) | 1));
  const uint32_t saved = kWorldObjectApplyPartsMask(c, self);
  kWorldPrepareObjectRender(c, self, 4, 4);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, saved);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags, uint32_t(flags));
}
GUEST_ROUTINE(0xDABA7, WorldObject::Draw, Thiscall);

}  // namespace world
