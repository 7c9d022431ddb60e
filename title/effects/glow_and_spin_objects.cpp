/*
 * Runs two short-lived effect objects held in guest memory. The glow sprite queues a sprite and
 * emits one particle on each update, while the spinning model only counts down in its update and
 * does its showing in a separate draw. Both constructors run the base constructor first and then
 * fill in their own fields. Fades follow each object's own count, and the update that brings it to
 * zero asks for retirement. Pulse and spin follow the shared game tick instead, so objects alive
 * together pulse and turn in step.
 */
#include "title/effects/glow_and_spin_objects.h"

#include "host/runtime/fpu.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using steps::R;

// Each constant names a float by its address. The tests plant values at the same addresses, so an
// address changed here has to change there too.
constexpr guest::ImageConstant<float, 0x1B8164> kGlowBaseSize;
constexpr guest::ImageConstant<float, 0x1B589C> kGlowPulse;
constexpr guest::ImageConstant<float, 0x1B4FD4> kGlowDepthBias;
constexpr guest::ImageConstant<float, 0x1B4944> kGlowSpread;
constexpr guest::ImageConstant<float, 0x1B58FC> kGlowDrift;
constexpr guest::ImageConstant<float, 0x1B58B4> kSpinFade;
constexpr guest::ImageConstant<float, 0x1B840C> kSpinOffset;
constexpr guest::ImageConstant<float, 0x1B8408> kSpinLift;
constexpr guest::ImageConstant<float, 0x1B49C0> kSpinSecondZ;
constexpr guest::ImageConstant<float, 0x1B83D0> kSpinThirdZ;

// The model draw: model, second item, position, a mode word, the placement matrix, the pose
// and the two section-mask words.

// The object generator's point of the unit sphere, scaled.
Vec3f GlowPoint(X86Context& c, uint32_t self) {
  // The guest routine writes its result through an address, so the vector has to live in a guest
  // stack frame; the scaled result is returned by value.
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  core::kRandomPointInUnitSphereInPlace(c, self, v.address);
  return steps::Scale(c, *v, kGlowSpread());
}

struct SpinCopy {
  float xScale, yScale;
  int32_t angle;
  double zScale;
};

}  // namespace

uint32_t GlowSpriteObject::Construct(X86Context& c, uint32_t self, float x, float y, float z) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  Ptr<GlowSpriteObject> o = self;
  // Written after the base constructor, so nothing stored there can replace it.
  o->base.vtable = kGlowSpriteVtable;
  steps::AddLowStateBits(c, self, 0x4000200u);
  o->base.drawRadius = 240;
  core::kEnterListState10(c, self);
  o->countdown = 100;
  return self;
}
GUEST_ROUTINE(0x3ECD7, GlowSpriteObject::Construct, guest::Thiscall);

void GlowSpriteObject::Update(X86Context& c, uint32_t self) {
  Ptr<GlowSpriteObject> o = self;
  const int16_t countdown = o->countdown;
  int32_t alpha;
  // The count runs down, so the last branch is the fade-in: 100 gives 0 and 81 gives 57. Counts 80
  // to 20 hold at 60, then 19 down to 1 fade from 57 to 3.
  if (countdown <= 19)
    alpha = 3 * countdown;
  else if (uint16_t(countdown) < 81)
    alpha = 60;
  else
    alpha = 300 - 3 * countdown;
  // A shift by 10 takes the 16-bit angle through a full turn every 64 ticks.
  const double size =
      R(c, double(kGlowBaseSize()) + R(c, double(kGlowPulse()) * math::kSinAngle16(c, int32_t(uint32_t(state::GameTick) << 10))));
  const Vec3f at = o->base.position;
  audio::kQueueSprite(c, at.x, at.y, at.z, kGlowDepthBias(), float(size), 255, 150, 0, alpha,
                   memory::Load32(kGlowSpriteTextureWord), 0, 0);
  // Velocity takes the first random point and the start offset the second; swapping the calls
  // would swap the draws.
  Vec3f velocity = GlowPoint(c, self);
  velocity.z = float(R(c, double(velocity.z) + kGlowDrift()));
  Vec3f offset = GlowPoint(c, self);
  if (offset.z < 0.0f) offset.z = -offset.z;
  steps::Emit(c, kGlowParticleTemplate, steps::Add(c, o->base.position, offset), velocity);
  o->countdown = int16_t(countdown - 1);
  if (o->countdown <= 0) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0x3ED25, GlowSpriteObject::Update, guest::Thiscall);

uint32_t SpinningModelObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t duration,
                                        int32_t red, int32_t green, int32_t blue, uint32_t extra, uint32_t modelPack,
                                        uint32_t modelItem, uint32_t secondPack, uint32_t secondItem) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  Ptr<SpinningModelObject> o = self;
  o->left = duration;
  o->total = duration;
  o->red = int16_t(red);
  o->green = int16_t(green);
  o->blue = int16_t(blue);
  o->extra = int16_t(uint8_t(extra));
  o->base.vtable = kSpinningModelVtable;
  steps::AddLowStateBits(c, self, 0x24800200u);
  core::kEnterListState10(c, self);
  o->model = core::FindExpectedModel(c, "effects", modelPack, modelItem);
  // An item of 0 falls back to the model's item, still looked up in the second pack.
  o->secondItem = core::FindExpectedPicture(c, "effects", secondPack, secondItem ? secondItem : modelItem);
  o->base.drawRadius = 48;
  return self;
}
GUEST_ROUTINE(0x4021B, SpinningModelObject::Construct, guest::Thiscall);

void SpinningModelObject::Update(X86Context& c, uint32_t self) {
  Ptr<SpinningModelObject> o = self;
  o->left = o->left - 1;
  if (o->left <= 0) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0x402BC, SpinningModelObject::Update, guest::Thiscall);

void SpinningModelObject::Draw(X86Context& c, uint32_t self) {
  Ptr<SpinningModelObject> o = self;
  double t;
  // Ramp-in wins while fewer than 30 updates have passed, so a total under 60 never reaches full
  // tint. With a total of 40, 11 left still uses the 29 elapsed, and 10 left drops straight to 10.
  if (o->total - 30 < o->left)
    t = R(c, double(o->total - o->left) * kSpinFade());
  else if (o->left >= 30)
    t = 1.0;
  else
    t = R(c, double(o->left) * kSpinFade());
  guest::StackFrame frame(c);
  const uint32_t tint = frame.Alloc(8);
  memory::Store16(tint, uint16_t(fpu::Truncate(R(c, double(o->red) * t))));
  memory::Store16(tint + 2, uint16_t(fpu::Truncate(R(c, double(o->green) * t))));
  memory::Store16(tint + 4, uint16_t(fpu::Truncate(R(c, double(o->blue) * t))));
  core::kCopyDrawColourOffsets(c, tint);

  const double s = -R(c, t + kSpinOffset());
  const double lift = R(c, double(kSpinLift()) + s);
  const Vec3f at = o->base.position;
  const float liftedZ = float(R(c, double(at.z) + lift));

  core::kSetModelDrawLevel(c, 99);
  core::kSetModelDrawFlag(c);
  core::kSetModelDrawFlag2(c);
  const uint8_t kept = memory::Load8(kSpinDrawByte);
  memory::Store8(kSpinDrawByte, 1);

  const int32_t tick = state::GameTick;
  // Products are formed unsigned so that they wrap. Per tick the copies turn 128, -145 and 157.5
  // angle units. The third divides where the others shift, which matters below zero: tick -7 gives
  // -1102, where a shift would give -1103.
  const SpinCopy copies[3] = {
      {guest::ImageConstant<float, 0x1B8400>()(), guest::ImageConstant<float, 0x1B8404>()(),
       int32_t(uint32_t(tick) * 512u) >> 2, s},
      {guest::ImageConstant<float, 0x1B83F8>()(), guest::ImageConstant<float, 0x1B83FC>()(),
       int32_t(uint32_t(tick) * uint32_t(-580)) >> 2, R(c, s + kSpinSecondZ())},
      {guest::ImageConstant<float, 0x1B83F0>()(), guest::ImageConstant<float, 0x1B83F4>()(),
       int32_t(uint32_t(tick) * 630u) / 4, R(c, s + kSpinThirdZ())},
  };
  const uint32_t m = frame.Alloc(48);
  for (const SpinCopy& copy : copies) {
    // Each copy rebuilds its placement in the same buffer, so no turn or scale carries over from
    // the copy before.
    memory::FillGuest(m, 0, 48);
    math::kSetTranslation(c, m, at.x, at.y, liftedZ);
    math::kRotateAboutAxis(c, m, 2, copy.angle);
    math::kScaleRows(c, m, copy.xScale, copy.yScale, float(copy.zScale));
    // The position argument keeps the object's own z; the lifted height is only in the matrix.
    core::kDrawModel(c, o->model, o->secondItem, at.x, at.y, at.z, 3, m, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  memory::Store8(kSpinDrawByte, kept);
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(0x41038, SpinningModelObject::Draw, guest::Thiscall);

}  // namespace effects
