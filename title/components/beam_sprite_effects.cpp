// The helix or ring-trail beam between two points, and the popup sprite.

#include "title/components/beam_sprite_effects.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/components/attach.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::Entry<0x5EA1D, Cdecl,
                       uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red, int32_t green,
                                int32_t blue, int32_t alpha)>
    kBeamFxCreateTrail;

// The effects code skips emissions outside the view while this byte is set.
constexpr guest::Global<uint8_t, 0x1DEFF8> kBeamFxEmissionCull;
// Same address as kBeamArmSpriteTexture in beam_component.cpp, so both beams draw with one texture
// word.
constexpr guest::Global<uint32_t, 0x2C2FD8> kBeamFxSpriteTexture;

constexpr guest::ImageConstant<float, 0x1B4990> kBeamFxHalf;
constexpr guest::ImageConstant<float, 0x1B58D4> kBeamFxViewMargin;
constexpr guest::ImageConstant<float, 0x1B58C0> kBeamFxPulse;
// Serves as both the spacing and the first fraction, so the sprite line begins one step away from
// the start point.
constexpr guest::ImageConstant<float, 0x1B4A24> kBeamFxSpriteStep;
constexpr guest::ImageConstant<float, 0x1B49D0> kBeamFxSpriteEnd;
constexpr guest::ImageConstant<float, 0x1B4994> kBeamFxSpriteDepth;
constexpr guest::ImageConstant<float, 0x1B58BC> kBeamFxSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4788> kBeamFxHelixRadius;
constexpr guest::ImageConstant<float, 0x1B58D0> kBeamFxHelixStep;
constexpr guest::ImageConstant<float, 0x1B49BC> kBeamFxHelixEnd;
constexpr guest::ImageConstant<float, 0x1B58CC> kBeamFxRingFirst;
constexpr guest::ImageConstant<float, 0x1B58C8> kBeamFxRingStep;
constexpr guest::ImageConstant<float, 0x1B58C4> kBeamFxRingLast;
constexpr guest::ImageConstant<float, 0x1B5214> kBeamFxRingRadius;
constexpr guest::ImageConstant<float, 0x1B4954> kBeamFxFraction16;
// Shares its address with kBeamArmSpriteDepth in beam_component.cpp; a change to the stored value
// affects both uses.
constexpr guest::ImageConstant<float, 0x1B4A68> kBeamFxSparkleReach;
constexpr guest::ImageConstant<float, 0x1B3D48> kBeamFxSparkleHeight;
constexpr guest::ImageConstant<float, 0x1B58E4> kPopupKeyTime;
constexpr guest::ImageConstant<float, 0x1B58E0> kPopupFirstRamp;
constexpr guest::ImageConstant<float, 0x1B58DC> kPopupSecondRamp;
constexpr guest::ImageConstant<float, 0x1B58D8> kPopupDepth;

constexpr uint64_t kBeamFxOwnerGone = 0x800000;

// The beam ends on any of three conditions: the flag at index 9 of the owner's attachment slot, a
// negative float at index 9 of its value slot, or the kBeamFxOwnerGone bit in its mask. A value of
// exactly 0 keeps the beam alive.
bool BeamFxEnds(X86Context& c, uint32_t self) {
  if (FxSlotFlag(c, FxSlot(c, FxOwner(c, self), kFxSlotAttachment), 9)) return true;
  if (FxSlotFloat(c, FxSlot(c, FxOwner(c, self), kFxSlotValue), 9) < 0.0) return true;
  return (FxMask(c, FxOwner(c, self)) & kBeamFxOwnerGone) != 0;
}

// Two strands turning about the line from the start to the end.
void EmitHelix(X86Context& c, const BeamEffectComponent& b) {
  const Vec3f d = FxDifference(c, b.end, b.start);
  const double radius = kBeamFxHelixRadius();
  float t = 0.0f;
  int32_t phase = 0;
  do {
    const Vec3f base = FxAddScaled(c, b.start, d, t);
    // The tick turns the whole helix over time and the phase twists it along the line. At tick 10
    // the third step has the angle 5000 + 2620 = 7620. The product is unsigned so that a large
    // tick wraps instead of overflowing a signed integer.
    const int32_t a = int32_t(uint32_t(state::GameTick.Get()) * 500u) + phase;
    const double s = math::kSinAngle16(c, a), co = math::kCosAngle16(c, a);
    const double ox = fpu::Round(c, co * radius), oy = fpu::Round(c, s * radius);
    EmitParticleStill(c, kBeamHelixTemplate,
                      {float(fpu::Round(c, base.x + ox)), float(fpu::Round(c, base.y + oy)), base.z});
    // The second strand subtracts the same offset, which puts it directly opposite the first.
    // Offsets touch only x and y, whatever direction the beam runs in.
    EmitParticleStill(c, kBeamHelixTemplate,
                      {float(fpu::Round(c, base.x - ox)), float(fpu::Round(c, base.y - oy)), base.z});
    t = float(fpu::Round(c, double(t) + kBeamFxHelixStep()));
    // Fifty steps add 65500, just short of the 65536 values of a 16-bit angle.
    phase += 1310;
  } while (t < kBeamFxHelixEnd());
}

// A ring of point pairs around the line, put into the trail once; the points of the lower
// half of the ring go in twice. Then now and then a sparkle near the start.
void EmitRingTrail(X86Context& c, uint32_t self) {
  BeamEffectComponent& b = memory::Ref<BeamEffectComponent>(self);
  // A trail without room is replaced, and the flag is cleared along with the handle so that the
  // new trail receives its ring. Clearing one without the other would leave the new trail empty.
  if (!kTrailHasRoom(c, b.trail)) {
    b.trail = kBeamFxCreateTrail(c, 6, 10, 1.0f, 18, 128, 128, 200, 32);
    b.ringAdded = 0;
  }
  if (b.ringAdded == 0) {
    b.ringAdded = 1;
    const double radius = kBeamFxRingRadius();
    // Angles here are radians for std::cos and std::sin, unlike the 16-bit angles elsewhere. The
    // last angle is included if the rounded sum does not pass it.
    for (float angle = kBeamFxRingFirst(); angle <= kBeamFxRingLast();
         angle = float(fpu::Round(c, double(angle) + kBeamFxRingStep()))) {
      const double x = fpu::Round(c, std::cos(double(angle)) * radius);
      const double y = fpu::Round(c, std::sin(double(angle)) * radius);
      const float ax = float(fpu::Round(c, b.start.x + x)), ay = float(fpu::Round(c, b.start.y + y));
      const float bx = float(fpu::Round(c, b.end.x + x)), by = float(fpu::Round(c, b.end.y + y));
      // Each entry pairs a point around the end with the matching point around the start, both
      // shifted by the same x and y.
      kAddTrailPoint(c, b.trail, bx, by, b.end.z, ax, ay, b.start.z, 1.0f);
      if (angle < 0.0f) kAddTrailPoint(c, b.trail, bx, by, b.end.z, ax, ay, b.start.z, 1.0f);
    }
  }
  // The ring work above happens regardless of this roll. The angle and distance are drawn only
  // when it succeeds, so a failed roll consumes neither.
  if (!kRandomPercentChance(c, 20)) return;
  int32_t a = int32_t(FxRandom16(c));
  if (a >= 0xFFFE) a -= 0xFFFE;
  // One fraction scales both the sideways distance and the height, so the sparkles lie on a cone
  // with its tip at the start point, not throughout a volume.
  const double u = fpu::Round(c, double(FxRandom16(c)) * kBeamFxFraction16());
  const double reach = kBeamFxSparkleReach();
  const Vec3f s = memory::Ref<BeamEffectComponent>(self).start;
  const double x = fpu::Round(c, fpu::Round(c, math::kCosAngle16(c, a) * u) * reach);
  const double y = fpu::Round(c, fpu::Round(c, math::kSinAngle16(c, a) * u) * reach);
  const double z = fpu::Round(c, fpu::Round(c, u * kBeamFxSparkleHeight()) * reach);
  EmitParticleStill(c, kBeamSparkleTemplate,
                    {float(fpu::Round(c, s.x + x)), float(fpu::Round(c, s.y + y)), float(fpu::Round(c, s.z + z))});
}

// Interpolates with a rounding after every operation and drops the fraction at the end: from 10 to
// 20 at 0.25 gives 12.5, returned as 12.
int32_t PopupLerp(X86Context& c, double from, double to, double a) {
  return fpu::Truncate(fpu::Round(c, from + fpu::Round(c, fpu::Round(c, to - from) * a)));
}

}  // namespace

void BeamEffectComponent::Draw(X86Context& c, uint32_t self) {
  BeamEffectComponent& b = memory::Ref<BeamEffectComponent>(self);
  if (b.mode != 1) return;
  const double pulse = math::kSinAngle16(c, int32_t(uint32_t(state::GameTick.Get()) * 750u));
  // Alpha swings around 24 by up to kBeamFxPulse as the sine turns with the tick. It is stored in
  // the component, so drawing changes its state.
  b.alpha = 24 - fpu::Truncate(fpu::Round(c, pulse * kBeamFxPulse()));
  const Vec3f d = FxDifference(c, b.end, b.start);
  float t = kBeamFxSpriteStep();
  do {
    const Vec3f p = FxAddScaled(c, b.start, d, t);
    audio::kQueueSprite(c, p.x, p.y, p.z, kBeamFxSpriteDepth(), kBeamFxSpriteSize(), 0, 128, 200, b.alpha,
                   kBeamFxSpriteTexture, 0, 6);
    t = float(fpu::Round(c, double(t) + kBeamFxSpriteStep()));
  } while (t < kBeamFxSpriteEnd());
}
GUEST_ROUTINE(0x24391, BeamEffectComponent::Draw, Thiscall);

bool BeamEffectComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // Checked before anything else, because the component must not be touched once it has been
  // deleted.
  if (BeamFxEnds(c, self)) {
    DeleteComponent(c, self);
    return false;
  }
  const BeamEffectComponent& b = memory::Ref<BeamEffectComponent>(self);
  guest::StackFrame frame(c);
  // The view test takes a guest address, so the midpoint has to live in a guest stack frame
  // instead of a host local.
  auto middle = frame.New<Vec3f>();
  const double half = kBeamFxHalf();
  *middle = {float(fpu::Round(c, fpu::Round(c, double(b.start.x) + b.end.x) * half)),
             float(fpu::Round(c, fpu::Round(c, double(b.start.y) + b.end.y) * half)),
             float(fpu::Round(c, fpu::Round(c, double(b.start.z) + b.end.z) * half))};
  // Only the midpoint is tested. A beam judged outside emits nothing this time but stays alive, so
  // it can resume later.
  if (kIsOutsideViewPlanes(c, middle.address, kBeamFxViewMargin())) return true;
  // The midpoint has already decided visibility for the whole beam, so culling of single emissions
  // is turned off until the effect is done. A return added between here and the line that sets the
  // byte again would leave it off for other effects.
  kBeamFxEmissionCull = 0;
  if (b.mode == 1)
    EmitHelix(c, b);
  else if (b.mode == 2)
    EmitRingTrail(c, self);
  kBeamFxEmissionCull = 1;
  return true;
}
GUEST_ROUTINE(0x244B8, BeamEffectComponent::Update, Thiscall);

bool SpritePopupComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const SpritePopupComponent& s = memory::Ref<SpritePopupComponent>(self);
  // The share of life that has passed; it drives size, word, colour and alpha below. The duration
  // must not be 0.
  const double a = fpu::Round(c, double(s.elapsed) / double(s.duration));
  double size;
  // Size moves in two legs, from size[0] to size[1] and then to size[2]. For the first leg to
  // arrive at size[1], kPopupFirstRamp has to be the reciprocal of kPopupKeyTime; the second leg
  // starts there with a ramp of 0.
  if (a < kPopupKeyTime()) {
    const double ramp = fpu::Round(c, a * kPopupFirstRamp());
    size = fpu::Round(c, s.size[0] + fpu::Round(c, fpu::Round(c, double(s.size[1]) - s.size[0]) * ramp));
  } else {
    const double ramp = fpu::Round(c, fpu::Round(c, a - kPopupKeyTime()) * kPopupSecondRamp());
    size = fpu::Round(c, s.size[1] + fpu::Round(c, fpu::Round(c, double(s.size[2]) - s.size[1]) * ramp));
  }
  const int32_t word = PopupLerp(c, s.word[0], s.word[1], a);
  int32_t colour[4];
  for (int k = 0; k < 4; ++k) colour[k] = PopupLerp(c, s.colour[0][k], s.colour[1][k], a);
  // Alpha follows the distance from mid-life. With a half of 0.5 and colour[3] at 200, it is 200
  // at the start, 100 at a quarter, 0 in the middle and 200 again at the end.
  const double away = std::fabs(fpu::Round(c, a - kBeamFxHalf()));
  const int32_t alpha = fpu::Truncate(fpu::Round(c, fpu::Round(c, colour[3] * away) * 2.0));
  audio::kQueueSprite(c, s.position.x, s.position.y, s.position.z, kPopupDepth(), float(size), colour[0], colour[1],
                 colour[2], alpha, s.spriteWord, word, 0);
  SpritePopupComponent& w = memory::Ref<SpritePopupComponent>(self);
  w.elapsed = int32_t(uint32_t(w.elapsed) + 1);
  // The sprite is queued before the count goes up, and the test is strict. From elapsed 0 with a
  // duration of 3, it is drawn four times, at 0, 1/3, 2/3 and 1.
  if (w.elapsed > w.duration) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x24936, SpritePopupComponent::Update, Thiscall);

}  // namespace components
