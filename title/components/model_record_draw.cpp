// The model record component's drawing: each entry's model at the owner's current model
// section, turned by the entry's rotation and lifted along its second axis.

#include "host/runtime/fpu.h"
#include "title/components/pack_model_services.h"
#include "title/components/record_array.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kDrawRecordsModelSlot = 1;
constexpr uint32_t kDrawRecordsAnimationSourceSlot = 7;
constexpr uint32_t kDrawRecordsPoseSlot = 10;
constexpr uint32_t kDrawRecordsDrawMode = 1;
constexpr uint32_t kDrawRecordsAllSections = 0xFFFFFFFF;

// Resolves the owner handle afresh at each call, so no object address is kept between uses.
uint32_t DrawRecordsOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

// The slot returns an address; the vector is copied out so that later guest calls cannot change
// the value in use.
math::Vec3f DrawRecordsPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition));
}

}  // namespace

// For each entry the owner's section gives a 3x3 matrix and a point. The matrix is multiplied by
// the entry's rotation, joined with the point into a 4x3 and shifted by the lift, then drawn at
// the owner's position.
void ModelRecordComponent::Draw(X86Context& c, uint32_t self) {
  const uint32_t records = self + offsetof(ModelRecordComponent, records);
  // Count and data are read again on each turn, because the calls in the body run guest code.
  for (int32_t i = 0; i < memory::Ref<RecordArray>(records).count; ++i) {
    const uint32_t e = memory::Ref<RecordArray>(records).data + uint32_t(i) * kRecordSize;
    guest::StackFrame frame(c);
    // Twelve floats: three rotation rows, then the translation row at byte 36.
    const uint32_t w = frame.Alloc(48);  // 4x3, zeroed
    uint32_t owner = DrawRecordsOwner(c, self);
    const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
    const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, render, kDrawRecordsModelSlot);
    if (!model) continue;
    const uint32_t r = frame.Alloc(36);
    auto q = frame.New<math::Vec3f>();
    const uint32_t animation = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotAnimation);
    const uint32_t source = CallObjectSlot<uint32_t(uint32_t)>(c, animation, kDrawRecordsAnimationSourceSlot);
    const math::Vec3f p = DrawRecordsPosition(c, owner);
    const float s = float(CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotScale));
    const uint16_t h = CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading);
    // The heading is widened from 16 unsigned bits, so 0x8000 arrives as 32768 and not as a
    // negative number.
    const uint32_t pose =
        CallObjectSlot<uint32_t(uint32_t, float, float, float, int32_t)>(c, source, kDrawRecordsPoseSlot, p.x, p.y, p.z,
                                                                        int32_t(h));
    const ModelRecord& entry = memory::Ref<ModelRecord>(e);
    core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, int32_t(h), int32_t(memory::Load32(e + offsetof(ModelRecord, poseParam))), q.address,
                                0, r, s);
    // r is both left factor and result, so the multiplication must cope with its output
    // overlapping an input.
    math::kMatrix33Multiply(c, r, r, e + offsetof(ModelRecord, rotation));
    memory::MoveInGuest(w, r, 36);
    memory::Ref<math::Vec3f>(w + 36) = *q;
    // The lift has to follow the rotation, as it runs along the turned second row: with row (-2,
    // 0, 0) and lift 3, x goes from 5 to -1.
    math::kMatrix43TranslateLocal(c, w, 0.0f, entry.lift, 0.0f);
    // Owner, position and entry are fetched again after the matrix calls rather than reused.
    owner = DrawRecordsOwner(c, self);
    const math::Vec3f at = DrawRecordsPosition(c, owner);
    const ModelRecord& drawn = memory::Ref<ModelRecord>(e);
    core::kDrawModel(c, drawn.model, drawn.modelArg, at.x, at.y, at.z, kDrawRecordsDrawMode, w, 0, kDrawRecordsAllSections,
                   kDrawRecordsAllSections);
  }
}
GUEST_ROUTINE(kModelRecordDrawAt, ModelRecordComponent::Draw, Thiscall);

}  // namespace components
