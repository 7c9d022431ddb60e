#include "title/components/pieces_sparkle_fade.h"

#include <cstddef>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/attach.h"
#include "title/components/model_scatter.h"
#include "title/components/owner_model_point.h"
#include "title/components/slot_calls.h"
#include "title/components/state_bit_components.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kPiecesModelSlot = 1;     // of the render part: the model record
constexpr uint32_t kPiecesGetColourSlot = 9;
constexpr uint32_t kPiecesSetColourSlot = 10;
constexpr uint32_t kPiecesModelSectionByte = 74;  // of the piece model: its section, a signed byte
constexpr uint32_t kPiecesRemaining = offsetof(ModelScatterComponent, param3);
constexpr uint32_t kPiecesModel = offsetof(ModelScatterComponent, param1);
constexpr uint32_t kPiecesDrawWord = offsetof(ModelScatterComponent, param2);
constexpr guest::ImageConstant<float, 0x1B4790> kPiecesShrinkStep;  // also the z step
constexpr guest::ImageConstant<float, 0x1B59CC> kPiecesStepX;
constexpr guest::ImageConstant<float, 0x1B59C8> kPiecesStepY;
constexpr guest::ImageConstant<float, 0x1B59C4> kPiecesHighX;
constexpr guest::ImageConstant<float, 0x1B5750> kPiecesLowX;
constexpr guest::ImageConstant<float, 0x1B49DC> kPiecesHighY;
constexpr guest::ImageConstant<float, 0x1B59A8> kPiecesLowY;
constexpr guest::ImageConstant<float, 0x1B4F08> kPiecesHighZ;
constexpr guest::ImageConstant<float, 0x1B47B0> kPiecesLowZ;

constexpr uint32_t kSectionSparkleTint = 0x96FF6400;
constexpr uint32_t kSectionSparkleDef = 0x2AF5C0;
constexpr int32_t kSectionSparkleStride = 5;  // a node step is rand() mod this

constexpr guest::ImageConstant<float, 0x1B5920> kModelFadeAlphaScale;

uint32_t PiecesOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

uint32_t PiecesOwnerRender(X86Context& c, uint32_t owner) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
}

uint32_t PiecesOwnerModel(X86Context& c, uint32_t owner) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, PiecesOwnerRender(c, owner), kPiecesModelSlot);
}

// One axis of a growing piece: a step in its direction, and the direction turned at a bound.
void PiecesPulseAxis(X86Context& c, float& v, uint8_t& grows, float step, float high, float low) {
  v = float(fpu::Round(c, grows ? double(v) + step : double(v) - step));
  if (v >= high || v <= low) grows = grows ? 0 : 1;
}

float PiecesShrunk(X86Context& c, float v) {
  const float s = float(fpu::Round(c, double(v) - kPiecesShrinkStep()));
  return s < 0.0f ? 0.0f : s;
}

}  // namespace

bool PulsingPiecesComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const int32_t remaining = int32_t(memory::Load32(self + kPiecesRemaining)) - 1;
  memory::Store32(self + kPiecesRemaining, uint32_t(remaining));
  const bool shrinking = remaining < kPulsingPiecesShrinkUpdates;
  ModelScatterComponent& k = memory::Ref<ModelScatterComponent>(self);
  for (uint32_t i = 0; i < kScatterSamples; ++i) {
    Vec3f& s = k.sampleOffset[i];
    if (shrinking) {
      s.x = PiecesShrunk(c, s.x);
      s.y = PiecesShrunk(c, s.y);
      s.z = PiecesShrunk(c, s.z);
      continue;
    }
    PiecesPulseAxis(c, s.x, k.choiceA[i], kPiecesStepX(), kPiecesHighX(), kPiecesLowX());
    PiecesPulseAxis(c, s.y, k.choiceB[i], kPiecesStepY(), kPiecesHighY(), kPiecesLowY());
    PiecesPulseAxis(c, s.z, k.choiceC[i], kPiecesShrinkStep(), kPiecesHighZ(), kPiecesLowZ());
  }
  if (remaining < 0) {
    DeleteComponent(c, self);
    return false;
  }
  return true;
}
GUEST_ROUTINE(0x2A207, PulsingPiecesComponentUpdate, Thiscall);

// Each piece: the piece model at its node of the owner's model, scaled by its own vector.
void PulsingPiecesComponentDraw(X86Context& c, uint32_t self) {
  const uint32_t owner = PiecesOwner(c, self);
  const uint32_t model = PiecesOwnerModel(c, owner);
  for (uint32_t i = 0; i < kScatterSamples; ++i) {
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(48);
    math::kMatrix43SetIdentity(c, m);
    auto second = frame.New<Vec3f>();
    const Vec3f o =
        OwnerModelPoint(c, owner, model, memory::Ref<ModelScatterComponent>(self).sampleIndex[i], second.address);
    math::kMatrix43TranslateLocal(c, m, o.x, o.y, o.z);
    const Vec3f s = memory::Ref<ModelScatterComponent>(self).sampleOffset[i];
    math::kScaleRows(c, m, s.x, s.y, s.z);
    const uint32_t piece = memory::Load32(self + kPiecesModel);
    const int32_t section = int8_t(memory::Load8(piece + kPiecesModelSectionByte));
    core::kDrawModel(c, piece, memory::Load32(self + kPiecesDrawWord), 0.0f, 0.0f, 0.0f, 0, m, 0, uint32_t(section),
                     uint32_t(section >> 31));
  }
}
GUEST_ROUTINE(0x2A394, PulsingPiecesComponentDraw, Thiscall);

// The owner's model tinted, then a sparkle with a random direction at node 0 and at every few
// nodes after it: the step is the C runtime's rand() mod 5, so a step of 0 repeats a node.
void SectionSparkleComponentDraw(X86Context& c, uint32_t self) {
  const uint32_t owner = PiecesOwner(c, self);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, PiecesOwnerRender(c, owner), kPiecesSetColourSlot, kSectionSparkleTint);
  const uint32_t model = PiecesOwnerModel(c, owner);
  const int32_t n = core::kModelSectionEnd(c, model);
  if (n <= 0) return;
  guest::StackFrame frame(c);
  auto o = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  auto second = frame.New<Vec3f>();
  int32_t i = 0;
  do {
    *o = OwnerModelPoint(c, owner, model, i, second.address);
    kRandomUnitVector(c, v.address);
    script::kEmit(c, kSectionSparkleDef, o.address, v.address, 0.0f);
    i += runtime::RemainderSigned(c, libs::kRand(c), kSectionSparkleStride);
  } while (i < n);
}
GUEST_ROUTINE(0x2AA37, SectionSparkleComponentDraw, Thiscall);

// The fraction as the model colour's alpha byte: only the low 8 bits of the truncated value
// reach it, and the colour's own 24 bits stay.
void ModelFadeComponentApply(X86Context& c, uint32_t self) {
  const uint32_t render = PiecesOwnerRender(c, PiecesOwner(c, self));
  const uint32_t colour = CallObjectSlot<uint32_t(uint32_t)>(c, render, kPiecesGetColourSlot);
  const int32_t alpha =
      fpu::Truncate(fpu::Round(c, double(kModelFadeAlphaScale()) * memory::Ref<TypedComponentI>(self).scale));
  CallObjectSlot<void(uint32_t, uint32_t)>(c, render, kPiecesSetColourSlot,
                                           (colour & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}
GUEST_ROUTINE(0x2A72E, ModelFadeComponentApply, Thiscall);

// Returns 1 also on the update that deletes the component.
bool ModelFadeComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  TypedComponentI& k = memory::Ref<TypedComponentI>(self);
  k.scale = float(fpu::Round(c, double(k.scale) - k.value));
  if (memory::Ref<TypedComponentI>(self).scale <= 0.0f) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x2A78A, ModelFadeComponentUpdate, Thiscall);

}  // namespace components
