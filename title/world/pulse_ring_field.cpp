// PulseRingField: construction, the pulse with its sound, sprites and ring, the heroes' factor,
// and switching it off and on.

#include "title/world/pulse_ring_field.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/state/frame.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The keys are guest addresses of the property names, which Construct hands to the property
// lookup.
constexpr uint32_t kPulseRadiusKey = 0x1B3D88, kPulseFactorKey = 0x1C6CF0;
constexpr uint32_t kPulseModelPack = 0x1C6CD8, kPulseModelItem = 0x1C6CE4, kPulseSecondItem = 0x1C6CCC;
constexpr uint32_t kPulseSoundPack = 0x1B47DC, kPulseSoundItem = 0x1B5BD8;
constexpr uint32_t kPulseRingTemplate = 0x4536E8;
constexpr uint32_t kPulseSpriteTexture = 0x2C2FD8;
constexpr int32_t kPulseTicks = 150;
constexpr uint32_t kPulseHeroFactorSlot = 12;

// Update and its helpers read these floats from the guest image when called, so the thresholds,
// sizes and ring density have no literal values here.
constexpr guest::ImageConstant<float, 0x1B4994> kPulseRadiusScale;
constexpr guest::ImageConstant<float, 0x1B83D0> kPulseSoundEnd;
constexpr guest::ImageConstant<float, 0x1B4FB4> kPulseSpritesEnd;
constexpr guest::ImageConstant<float, 0x1B80A4> kPulseSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4984> kPulseRingDensity;
constexpr guest::ImageConstant<float, 0x1B4990> kPulseRingRounding;

PulseRingField& Pulse(uint32_t self) { return memory::Ref<PulseRingField>(self); }
uint32_t PulseRenderPart(uint32_t self) { return self + offsetof(PulseRingField, renderPart); }

// Hands both heroes a factor through slot 12 of their component list. A hero that isn't inside
// gets 1.0 rather than being skipped, so one that walks out loses the field's factor on the next
// Update. A zero hero word is passed over.
void PulseHandHeroes(X86Context& c, uint32_t self, bool inside, float factor, float radius) {
  for (int i = 0; i < 2; ++i) {
    const uint32_t hero = LevelHero(i);
    if (hero == 0) continue;
    float v = 1.0f;
    if (inside) {
      const math::Vec3f h = WorldPosition(c, hero), p = WorldPosition(c, self);
      // Only x and y count, so height makes no difference. Each intermediate is rounded on its
      // own; merging steps could change the last bits and with them the result at the edge.
      const double dx = fpu::Round(c, double(h.x) - p.x), dy = fpu::Round(c, double(h.y) - p.y);
      const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
      // The comparison is strict: a hero exactly on the radius gets 1.0, and with radius 0 nobody
      // gets the factor.
      if (d2 < fpu::Round(c, double(radius) * radius)) v = factor;
    }
    WorldSlot<void(uint32_t, float)>(c, WorldMember(c, hero, kSlotComponents), kPulseHeroFactorSlot, v);
  }
}

// Queues one sprite at each of the model's nodes 0 to 3, placed by the field's current position
// and heading. The node call writes its point into a 12-byte block of the guest stack frame, which
// is reused on each pass.
void PulseSprites(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t model = WorldMember(c, PulseRenderPart(self), kPartModel);
    const math::Vec3f p = WorldPosition(c, self);
    const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
    core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, 0, i, point, 0, 1.0f);
    const math::Vec3f l = LevelVec(point);
    audio::kQueueSprite(c, l.x, l.y, l.z, 0.0f, kPulseSpriteSize(), 255, 0, 255, 64,
                      memory::Load32(kPulseSpriteTexture), 0, 2);
  }
}

void PulseRing(X86Context& c, uint32_t self, float f) {
  const PulseRingField& o = Pulse(self);
  // The reach grows from 0 at f = 1 to radius + 1 at f = 0; radius 3 at f = 0.5 gives 2.
  const double s = fpu::Round(c, fpu::Round(c, 1.0 - f) * fpu::Round(c, double(o.radius) + 1.0));
  const int32_t n = LevelTruncate(
      fpu::Round(c, fpu::Round(c, double(o.radius) * kPulseRingDensity()) + double(kPulseRingRounding())));
  // A small radius can give n = 0, so the divisor is held at 1 or more to avoid dividing by zero.
  const int32_t divisor = n >= 2 ? n : 1;
  const int32_t q = 0xFFFE / divisor;
  // The step is never below 100, which caps the ring at 656 points. For n = 3, q is 21844 and the
  // step 43688, giving angles 0 and 43688. For n = 2 the step is 65534, just past the loop's
  // bound, so only angle 0 remains.
  const int32_t step = q <= 50 ? 100 : 2 * q;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), direction = frame.Alloc(12);
  const math::Vec3f p = WorldPosition(c, self);
  for (int32_t a = 0; a <= 0xFFFD; a += step) {
    const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
    LevelStoreVec(point, {float(fpu::Round(c, p.x + fpu::Round(c, s * cs))),
                           float(fpu::Round(c, p.y + fpu::Round(c, s * sn))), p.z});
    // The direction is the unit vector pointing outward from the centre, level in z.
    LevelStoreVec(direction, {float(cs), float(sn), 0.0f});
    script::kEmit(c, kPulseRingTemplate, point, direction, 0.0f);
  }
}

}  // namespace

uint32_t PulseRingField::Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t position,
                                   uint32_t properties) {
  const math::Vec3f p = LevelVec(position);
  core::kGameObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  // Stored after the base construction, so this class's table is the one that stays.
  memory::Store32(self, kPulseRingFieldVtable);
  PulseRingField& o = Pulse(self);
  o.factor = 0.0f;
  o.enabled = 1;
  o.soundItem = 0;
  // The render part must be constructed before its model and second item are set through its own
  // table below.
  mainloop::kMemberAConstruct(c, PulseRenderPart(self));
  o.radius = float(fpu::Round(c, core::kFindPropertyFloatIn(c, properties, kPulseRadiusKey, 0) *
                                     double(kPulseRadiusScale())));
  o.factor = float(core::kFindPropertyFloatIn(c, properties, kPulseFactorKey, 0));
  const uint32_t model = core::FindExpectedModel(c, "objects", kPulseModelPack, kPulseModelItem);
  const uint32_t second = core::FindExpectedPicture(c, "objects", kPulseModelPack, kPulseSecondItem);
  // -1 marks that no sound is held; Update tests for it before stopping one.
  o.soundHandle = -1;
  o.soundItem = core::FindExpectedSample(c, "objects", kPulseSoundPack, kPulseSoundItem);
  WorldSlot<void(uint32_t, uint32_t)>(c, PulseRenderPart(self), kPartSetModel, model);
  WorldSlot<void(uint32_t, uint32_t)>(c, PulseRenderPart(self), kPartSetSecondItem, second);
  // The 64-bit mask is updated as two words, and bits already set are kept: low 0x11 becomes
  // 0x4211, high 0x4 becomes 0x24.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x4200, uint32_t(mask >> 32) | 0x20);
  core::kEnterListState10(c, self);
  // The first pulse starts silently here; Update plays a sound only once a pulse has run out.
  o.pulseStart = state::GameTick.Get();
  o.pulseLength = kPulseTicks;
  return self;
}
GUEST_ROUTINE(0xFDCA6, PulseRingField::Construct, Thiscall);

void PulseRingField::UpdateRender(X86Context& c, uint32_t self) { effects::kUpdateRenderPart(c, self, 0, 1, 1); }
GUEST_ROUTINE(0xFDD95, PulseRingField::UpdateRender, Thiscall);

// Any nonzero flag enables. Enabling leaves pulseStart alone, so after a pause longer than the
// pulse the next Update starts a new one.
void PulseRingField::SetEnabled(X86Context& c, uint32_t self, uint32_t flag) {
  PulseRingField& o = Pulse(self);
  if (flag != 0) {
    o.enabled = 1;
    return;
  }
  script::kStopSound(c, o.soundHandle);
  o.soundHandle = -1;
  o.enabled = 0;
  // Update returns at once while disabled, so the heroes must get 1.0 here or they would keep the
  // last factor handed to them.
  PulseHandHeroes(c, self, false, 0.0f, 0.0f);
}
GUEST_ROUTINE(0xFDDA5, PulseRingField::SetEnabled, Thiscall);

void PulseRingField::Update(X86Context& c, uint32_t self) {
  PulseRingField& o = Pulse(self);
  if (o.enabled == 0) return;
  core::kUpdateActivationByDistance(c, self, 600);
  PulseHandHeroes(c, self, true, o.factor, o.radius);
  // The pulse's remaining fraction, in single precision.
  const float f = 1.0f - float(state::GameTick.Get() - o.pulseStart) / float(o.pulseLength);
  // Reached once elapsed ticks equal pulseLength. f is not computed again after the restart, so
  // this frame's ring is still drawn at full reach.
  if (f <= 0.0f) {
    o.soundHandle = script::kPlaySound(c, o.soundItem, self, 1.0f);
    script::kHoldSound(c, o.soundHandle);
    o.pulseStart = state::GameTick.Get();
  }
  if (f < kPulseSoundEnd() && o.soundHandle != -1) {
    script::kStopSound(c, o.soundHandle);
    o.soundHandle = -1;
  }
  if (f > kPulseSpritesEnd()) PulseSprites(c, self);
  PulseRing(c, self, f);
}
GUEST_ROUTINE(0x1027F7, PulseRingField::Update, Thiscall);

}  // namespace world
