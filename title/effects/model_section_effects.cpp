/*
 * Turns the sections of a model into effects: particles in proportion to section size, sparks from
 * sections that pass a bit test, and debris objects at randomly drawn sections. The spawners ask
 * for the section count, then have a section's placed centre written into a stack-frame slot, and
 * pass the point on to an emission step or a constructor. Choices and offsets come from 16-bit
 * draws, so the number and order of draws are part of the result. Debris kinds come from a seed
 * word of their own.
 */
#include "title/effects/model_section_effects.h"

#include "host/runtime/trap.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/core/missing_items.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using steps::R;

constexpr guest::ImageConstant<float, 0x1B3D48> kSectionZero;
constexpr guest::ImageConstant<float, 0x1B8230> kBreakupVolumePerParticle;
constexpr guest::ImageConstant<float, 0x1B822C> kBreakupSpread;
constexpr guest::ImageConstant<float, 0x1B4954> kBreakupDrawScale;
constexpr guest::ImageConstant<float, 0x1B4990> kBreakupHalf;
constexpr guest::ImageConstant<float, 0x1B8228> kBreakupSpeed;
constexpr guest::ImageConstant<float, 0x1B8224> kBreakupParameter;
constexpr guest::ImageConstant<float, 0x1B4788> kSparkJitter;
constexpr guest::ImageConstant<float, 0x1B7B0C> kSparkSpeed;
constexpr uint32_t kBreakupPending = 0x200000;
constexpr uint32_t kPresetMotionMember = 360;
constexpr uint32_t kPresetRenderMember = 312;

// A 16-bit draw as an offset centred on 0.
double Centred(X86Context& c) {
  // With a scale of 1/65536 and a half of 0.5, a draw of 49152 gives 0.25 and one of 16384 gives
  // -0.25.
  return R(c, R(c, double(steps::Draw16(c)) * kBreakupDrawScale()) - kBreakupHalf());
}

Vec3f SectionSample(X86Context& c) { return steps::DrawVector<0x3EBBC>(c); }

// The count argument's slot is counted down as the pieces are thrown.
void ThrowDebris(X86Context& c, bool second, uint32_t countSlot, uint32_t model, uint32_t pose, float x, float y,
                 float z, int32_t heading, int32_t count, float scale, float pushOut) {
  // The count is kept in the routine's own argument slot, which it fills from its parameter
  // first (a direct call leaves it to the routine).
  memory::Store32(countSlot, uint32_t(count));
  const int32_t sections = core::kModelSectionEnd(c, model);
  // Leaves before any draw, with the slot still holding the whole count: 3 pieces asked of a model
  // without sections leaves 3. It also keeps a zero divisor out of the remainder below.
  if (sections <= 0 || count <= 0) return;
  guest::StackFrame frame(c);
  auto centre = frame.New<Vec3f>();
  while (count > 0) {
    // Counted down before the piece is made, so a piece whose allocation fails still uses up its
    // turn and the loop ends.
    memory::Store32(countSlot, uint32_t(--count));
    const int32_t section = runtime::RemainderSigned(c, int32_t(steps::Draw16(c)), sections);
    *centre = {0.0f, 0.0f, 0.0f};
    core::kModelSectionPointPlaced(c, model, pose, x, y, z, heading, section, centre.address, 0, 0, scale);
    // The product wraps modulo 2^32 and the upper 16 bits are used. Of the ten remainders, 0 gives
    // kind 2, 1 and 2 give kind 3, and 3 to 9 give kind 4. The step comes before the allocation,
    // so a failed piece advances the seed too.
    DebrisSeedState = DebrisSeedState * 1664525u + 1013904223u;
    const uint32_t t = (DebrisSeedState >> 16) % 10;
    const int32_t kind = t == 0 ? 2 : t <= 2 ? 3 : 4;
    Vec3f p = *centre;
    if (pushOut != kSectionZero()) {
      // Cuts the heading to a signed 16-bit angle: 0x14000 becomes 0x4000.
      const int32_t angle = int16_t(heading);
      p.x = float(R(c, double(p.x) + R(c, double(pushOut) * math::kCosAngle16(c, angle))));
      p.y = float(R(c, double(p.y) + R(c, double(pushOut) * math::kSinAngle16(c, angle))));
    }
    const uint32_t block = core::kOperatorNew(c, kDebrisBlockSize);
    if (!block) continue;
    if (second)
      components::kConstructPresetB(c, block, p.x, p.y, p.z, kind);
    else
      components::kConstructPreset(c, block, p.x, p.y, p.z, kind);
  }
}

}  // namespace

void SpawnModelBreakup(X86Context& c, uint32_t object, uint32_t model, uint32_t pose, float x, float y, float z,
                       int32_t heading, float scale, float pushOut, uint32_t templateFlag) {
  if (!model) return;
  // The state bit and the sound come once, ahead of the section count, so a model with no sections
  // still gets both.
  steps::AddLowStateBits(c, object, kBreakupPending);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "effects", 0x1B47DC, kBreakupSoundItem), x, y, z, 1.0f);
  guest::StackFrame frame(c);
  auto centre = frame.New<Vec3f>();
  auto radius = frame.New<float>();
  const int32_t sections = core::kModelSectionEnd(c, model);
  // Carried from section to section. With 10 per particle, radii 3, 1 and 2 add 27, 1 and 8: the
  // first section emits three and leaves -3, the second reaches -2 and emits none, the third
  // reaches 6 and emits one. Resetting it per section would change the totals.
  float acc = 0.0f;
  for (int32_t s = 0; s < sections; ++s) {
    core::kModelSectionPointPlaced(c, model, pose, x, y, z, heading, s, centre.address, radius.address, 0, scale);
    const double r = *radius;
    acc = float(R(c, double(acc) + R(c, R(c, r * r) * r)));
    while (acc > kSectionZero()) {
      acc = float(R(c, double(acc) - kBreakupVolumePerParticle()));
      const double spread = R(c, r * kBreakupSpread());
      // The draw order is fixed here: y takes the first, x the second and z the third. Drawing
      // inside the braces below would run left to right and give x the first.
      const double e1 = Centred(c), e2 = Centred(c), e3 = Centred(c);
      Vec3f position{float(R(c, double(centre->x) + R(c, e2 * spread))),
                     float(R(c, double(centre->y) + R(c, e1 * spread))),
                     float(R(c, double(centre->z) + R(c, e3 * spread)))};
      const double e4 = Centred(c), e5 = Centred(c), e6 = Centred(c);
      const double speed = kBreakupSpeed();
      const Vec3f velocity{float(R(c, e5 * speed)), float(R(c, e4 * speed)), float(R(c, e6 * speed))};
      if (pushOut != kSectionZero()) {
        const double sine = math::kSinAngle16(c, heading);
        const double cosine = math::kCosAngle16(c, heading);
        position.x = float(R(c, double(position.x) + R(c, double(pushOut) * cosine)));
        position.y = float(R(c, double(position.y) + R(c, double(pushOut) * sine)));
      }
      // The seventh and last draw of a particle, taken after the six offsets.
      const float parameter = float(R(c, double(steps::Draw16(c)) * kBreakupParameter()));
      steps::Emit(c, templateFlag ? kBreakupTemplateB : kBreakupTemplate, position, velocity, parameter);
    }
  }
}
GUEST_ROUTINE(0x3F62C, SpawnModelBreakup, guest::Cdecl);

void SpawnModelSectionSparks(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z,
                             int32_t heading, float scale, uint32_t matrix, uint32_t maskA, uint32_t maskB) {
  // The point is handed on from the routine's own argument slots, which it fills from its
  // parameters first (a direct call leaves them to the routine).
  const uint32_t at = c.esp + 4 + 8;
  // Past the return address and the words for model and pose, x, y and z lie side by side, so
  // their slots can be read as one Vec3f.
  memory::Ref<Vec3f>(at) = {x, y, z};
  if (!session::kIsNearViewCentre(c, at) || !model) return;
  const int32_t sections = core::kModelSectionEnd(c, model);
  if (!sections) return;
  // Must come before the bit tests below, which read what the two masks select.
  core::kBuildModelSectionBits(c, model, maskA, maskB);
  guest::StackFrame frame(c);
  auto centre = frame.New<Vec3f>();
  for (int pass = 0; pass < 10; ++pass) {
    int32_t candidate = runtime::RemainderSigned(c, int32_t(steps::Draw16(c)), sections);
    bool enabled = false;
    // A failed test draws again, even the fifth, so a pass that finds nothing costs six draws and
    // its last candidate goes untested.
    for (int test = 0; test < 5 && !enabled; ++test) {
      enabled = core::kTestModelSectionBit(c, model, candidate) != 0;
      if (!enabled) candidate = runtime::RemainderSigned(c, int32_t(steps::Draw16(c)), sections);
    }
    if (!enabled) continue;
    core::kModelSectionPointPlaced(c, model, pose, x, y, z, heading, candidate, centre.address, 0, 0, scale);
    // The transform gets the centre relative to the placement point. That point is not added back,
    // so the matrix has to supply the translation.
    if (matrix) {
      *centre = steps::Sub(c, *centre, Vec3f{x, y, z});
      math::kTransformPoint(c, centre.address, matrix, centre.address);
    }
    // The centre is moved in place, so the second round starts where the first ended.
    for (int twice = 0; twice < 2; ++twice) {
      *centre = steps::AddScaled(c, *centre, SectionSample(c), kSparkJitter());
      steps::EmitStill(c, kSparkTemplate, *centre);
      if (state::GameTick % 4 == 0)
        steps::Emit(c, kSparkFlyTemplate, *centre, steps::Scale(c, SectionSample(c), kSparkSpeed()));
    }
  }
}
GUEST_ROUTINE(0x3F8AA, SpawnModelSectionSparks, guest::Cdecl);

void SpawnModelDebris(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                      uint32_t, int32_t count, float scale, float pushOut) {
  // 4 steps over the return address and 28 over the seven argument words ahead of count, the
  // unnamed one included.
  ThrowDebris(c, false, c.esp + 4 + 28, model, pose, x, y, z, heading, count, scale, pushOut);
}
GUEST_ROUTINE(0x3FA8E, SpawnModelDebris, guest::Cdecl);

void SpawnModelDebrisB(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                       uint32_t, int32_t count, float scale, float pushOut) {
  ThrowDebris(c, true, c.esp + 4 + 28, model, pose, x, y, z, heading, count, scale, pushOut);
}
GUEST_ROUTINE(0x3FBAD, SpawnModelDebrisB, guest::Cdecl);

// Takes the members from the higher offset to the lower and the base last, the order in which C++
// destroys an object.
void PresetRigidBodyObjectDestroy(X86Context& c, uint32_t self) {
  components::kMemberBDestroy(c, self + kPresetMotionMember);
  mainloop::kMemberADestroy(c, self + kPresetRenderMember);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x3FCCC, PresetRigidBodyObjectDestroy, guest::Thiscall);

}  // namespace effects
