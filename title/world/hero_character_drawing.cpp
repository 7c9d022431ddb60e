// HeroCharacterBase: drawing. The model at the point ahead of the object, the hurt flash or the
// colour tint, glow sprites, the shadow, up to two coloured lights from the object's properties,
// the floor light and an extra model instance; and the one-draw hurt flash is cleared.

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/hero_character_base.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4990> kHeroDrawHalf;
constexpr guest::ImageConstant<float, 0x1B9C6C> kHeroGlowBaseSize;
constexpr guest::ImageConstant<float, 0x1B589C> kHeroGlowPulse;
constexpr guest::ImageConstant<float, 0x1B848C> kHeroGlowDepth;
constexpr guest::ImageConstant<float, 0x1B4E84> kHeroDrawLevelScaleA;
constexpr guest::ImageConstant<float, 0x1B4E60> kHeroDrawLevelScaleB;
constexpr guest::ImageConstant<float, 0x1B3E44> kHeroShadowHeightLimit;
constexpr guest::ImageConstant<float, 0x1B3D48> kHeroLightLift;
constexpr guest::Global<uint32_t, 0x2C2FD8> kHeroGlowTexture;
constexpr uint32_t kHeroLightDirection = 0x2AFD78;
constexpr uint32_t kHeroHurtColours = 0x1E54D8;  // four 16-bit colour offsets
constexpr uint32_t kHeroLightKeys = 0x1E54D0;    // two key pointers
constexpr uint32_t kHeroLightFormat = 0x1C39A8;
constexpr uint32_t kHeroInstanceShadowWord = 944;  // the instance's float that its shadow takes

constexpr uint32_t kHeroDrawPoseSlot = 7, kHeroDrawPoseValueSlot = 10, kHeroMaskSlot = 5;
constexpr uint32_t kHeroDrawHurtFlash = 0x400000;
constexpr uint32_t kHeroLightsBit = 0x80000;  // in the low word of the slot-40 member's mask
constexpr uint8_t kHeroNoShadow = 1;
constexpr int32_t kHeroGlowMisses = 5;
constexpr int32_t kHeroLightPhase = 0x7EFE41;

// The pose is reached by three slot calls in a chain: the object's member, that member's slot 7,
// and slot 10 of the result.
uint32_t HeroDrawPoseValue(X86Context& c, uint32_t object) {
  return WorldMember(c, WorldMember(c, WorldMember(c, object, kSlotMemberE), kHeroDrawPoseSlot),
                     kHeroDrawPoseValueSlot);
}
uint16_t HeroDrawHeading(X86Context& c, uint32_t object) {
  return WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
}
float HeroDrawScale(X86Context& c, uint32_t object) {
  return float(WorldSlot<double(uint32_t)>(c, object, kSlotScale));
}

// Glow sprites on shown sections chosen by the fixed-seed draw, with the global generator
// borrowed and given back; five misses in a row count as one sprite. A model with a single
// section leaves no modulus to draw with (the title would divide by zero): it gets no glow.
void HeroQueueGlow(X86Context& c, uint32_t object, uint32_t part, uint32_t model, uint64_t mask, const Vec3f& p) {
  core::kBuildModelSectionBits(c, model, uint32_t(mask), uint32_t(mask >> 32));
  const int32_t n = core::kModelSectionEnd(c, model);
  const int32_t target = std::min(n, kGlowSpriteLimit);
  if (target < 1 || n == 1) return;
  const uint32_t saved = math::RandomState;
  math::RandomState = kGlowSeed;
  // The first draw uses the seed as it stands, and the generator steps only at the end of a round.
  // A fixed seed gives the same run of indices each time for a given section count, so the glow
  // doesn't jump between sections from frame to frame.
  uint32_t k = kGlowSeed >> 16;
  int32_t emitted = 0, misses = 0;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), extent = frame.Alloc(4);
  // Counting five misses as a sprite guarantees an end: a target of 3 with nothing shown stops
  // after 15 draws.
  for (;;) {
    // The modulus is n - 1, so the last section is never chosen; with two sections the index is
    // always 0.
    const uint32_t index = k % uint32_t(n - 1);
    if (core::kTestModelSectionBit(c, model, index)) {
      misses = 0;
      const uint32_t pose = HeroDrawPoseValue(c, object);
      const uint16_t heading = HeroDrawHeading(c, object);
      const float scale = HeroDrawScale(c, object);
      core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, int32_t(index), point, extent, 0, scale);
      const double base = fpu::Round(c, double(kHeroGlowBaseSize()) + memory::LoadF32(extent));
      // A 16-bit angle of tick * 1024 comes round every 64 ticks, so the glow swells and shrinks
      // with that period. The sums are rounded step by step, and joining steps could change the
      // last bit.
      const double pulse =
          fpu::Round(c, kHeroGlowPulse() * math::kSinAngle16(c, int32_t(uint32_t(state::GameTick) * 1024)));
      const float size = float(fpu::Round(c, base + pulse));
      const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourB);
      const Vec3f at = memory::Ref<Vec3f>(point);
      audio::kQueueSprite(c, at.x, at.y, at.z, kHeroGlowDepth(), size, int32_t(colour & 0xFF),
                           int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF), int32_t(colour >> 24),
                           kHeroGlowTexture, int32_t(uint32_t(state::GameTick) * 64), 7);
      ++emitted;
    } else if (++misses == kHeroGlowMisses) {
      ++emitted;
      misses = 0;
    }
    if (emitted >= target) break;
    // The step wraps modulo 2^32 and the draw takes the upper half, because the low bits of such a
    // generator repeat quickly.
    math::RandomState = math::RandomState * 1664525u + 1013904223u;
    k = math::RandomState >> 16;
  }
  math::RandomState = saved;
}

// The two coloured lights named by the object's properties, each "yaw pitch red green blue
// flicker"; values the text leaves out stay 0.
void HeroSetLights(X86Context& c, uint32_t object) {
  const uint32_t properties = memory::Ref<core::GameObject>(object).properties;
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t text = core::kFindPropertyIn(c, properties, memory::Load32(kHeroLightKeys + 4 * k), 0);
    if (text == 0) continue;
    guest::StackFrame frame(c);
    const uint32_t values = frame.Alloc(24);
    // sscanf leaves a value it doesn't reach untouched, so the zeros have to be in place before
    // the call.
    memory::FillGuest(values, 0, 24);
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, libs::kSscanfAt, text, kHeroLightFormat, values, values + 4, values + 8, values + 12, values + 16,
        values + 20);
    const int32_t a = int32_t(memory::Load32(values)), b = int32_t(memory::Load32(values + 4));
    const int32_t heading = int16_t(memory::Load16(object + kHeroSpawnHeading));
    // Yaw and pitch are in 256ths of a turn. Yaw 64 becomes 0x4000, a quarter turn, and is added
    // to the object's heading; pitch is cut to a byte, so -1 becomes 0xFF00. The first key feeds
    // the fill light and the second the main light.
    SetupLight(c, int32_t(uint32_t(a) << 8) + heading, (b & 0xFF) << 8, int32_t(memory::Load32(values + 8)),
               int32_t(memory::Load32(values + 12)), int32_t(memory::Load32(values + 16)),
               memory::LoadF32(values + 20), k == 0 ? 1 : 0);
  }
}

}  // namespace

// Colour, shadow and light state are set first, then the model and the extra instance are drawn,
// and the draw state is reset only after both. The return value comes from the main model's draw
// alone.
uint32_t DrawHeroCharacter(X86Context& c, uint32_t object, uint32_t model, uint32_t drawWord, uint32_t instance,
                           uint32_t shadowModel) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), ahead = frame.Alloc(12), p0 = frame.Alloc(12), offsets = frame.Alloc(8);
  memory::FillGuest(m, 0, 48);
  HeroCharacterBasePointAhead(c, object, ahead);
  const Vec3f p = memory::Ref<Vec3f>(ahead);
  // 0x4000 is a quarter turn in 16-bit angles. The matrix takes the unlifted point, while the
  // model is drawn at p0, raised by kHeroDrawHalf times the height.
  math::kSetRotationZScale(c, m, p.x, p.y, p.z, int32_t(HeroDrawHeading(c, object)) + 0x4000,
                             HeroDrawScale(c, object));
  const double lift = fpu::Round(c, double(kHeroDrawHalf()) * WorldSlot<double(uint32_t)>(c, object, kSlotHeight));
  memory::Ref<Vec3f>(p0) = {p.x, p.y, float(fpu::Round(c, p.z + lift))};
  int32_t level = 0;

  const uint32_t part = WorldMember(c, object, kSlotRenderPart);
  // The flash takes the place of the part's tint: colour A isn't read and level stays 0.
  if (uint32_t(core::kGetStateMask(c, object)) & kHeroDrawHurtFlash) {
    core::kCopyDrawColourOffsets(c, kHeroHurtColours);
  } else {
    // The low three bytes become 16-bit offsets and the top byte the draw level. For 0x80102030
    // the offsets are 0x30, 0x20, 0x10 and 0, and 0x80 is scaled to the level.
    const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourA);
    memory::Store16(offsets, uint16_t(colour & 0xFF));
    memory::Store16(offsets + 2, uint16_t((colour >> 8) & 0xFF));
    memory::Store16(offsets + 4, uint16_t((colour >> 16) & 0xFF));
    memory::Store16(offsets + 6, 0);
    core::kSetDrawColourOffsets(c, offsets);
    level = WorldTruncate32(
        fpu::Round(c, fpu::Round(c, double(colour >> 24) * kHeroDrawLevelScaleA()) * kHeroDrawLevelScaleB()));
  }

  const uint64_t mask = WorldSlot<uint64_t(uint32_t)>(c, part, kPartSelectedMask);
  if (WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourB) != 0) HeroQueueGlow(c, object, part, model, mask, p);

  const uint8_t byte16 = memory::Ref<core::GameObject>(object).drawRadius;
  // Settled once, because both the choice of shadow and the later draw depend on it.
  const bool drawsInstance = instance != 0 && memory::Load8(object + kHeroSkipInstance) == 0;
  const uint32_t pose = HeroDrawPoseValue(c, object);
  const uint8_t shadowFlags = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
  const float floor = float(WorldSlot<double(uint32_t)>(c, part, kPartFloorHeight));
  const double above = fpu::Round(c, double(WorldPosition(c, object).z) - floor);
  // A shadow needs the object less than the limit above its floor and its top not below the floor.
  // With height 2, standing 1 under the floor still passes (-1 + 2 = 1), while 3 under fails.
  if (!(shadowFlags & kHeroNoShadow) && above < kHeroShadowHeightLimit() &&
      fpu::Round(c, above + WorldSlot<double(uint32_t)>(c, object, kSlotHeight)) >= 0.0) {
    // An instance casts its shadow together with the model in one pass. A given shadow model takes
    // the other branch, even when an instance is drawn.
    if (shadowModel == 0 && drawsInstance) {
      core::kSetModelShadowScale(c, float(byte16));
      core::kQueueModelShadow(c, model, pose, uint32_t(mask), uint32_t(mask >> 32));
      core::kQueueModelShadow(c, memory::Load32(instance + kHeroInstanceShadowWord), 0, 0xFFFFFFFF, 0xFFFFFFFF);
      core::kDrawShadowPass(c, floor, 1, m, 0);
    } else {
      core::kPrepareModel(c, shadowModel != 0 ? shadowModel : model, floor, float(byte16), 1, m, uint32_t(mask),
                            uint32_t(mask >> 32), pose, 0);
    }
  }

  const uint64_t lights = WorldSlot<uint64_t(uint32_t)>(c, WorldMember(c, object, kSlotHitPoints), kHeroMaskSlot);
  if (uint32_t(lights) & kHeroLightsBit) HeroSetLights(c, object);

  // The floor light where the line from the object's centre along the light meets its floor.
  const double ground = WorldSlot<double(uint32_t)>(c, part, kPartFloorHeight);
  const Vec3f q = WorldPosition(c, object);
  const Vec3f& light = memory::Ref<Vec3f>(kHeroLightDirection);
  const double rise = fpu::Round(
      c, fpu::Round(c, q.z - ground) +
             fpu::Round(c, double(kHeroDrawHalf()) * WorldSlot<double(uint32_t)>(c, object, kSlotHeight)));
  // d is the multiple of the light vector that covers the rise. A rise of 10 and a light z of -0.5
  // give 20, so a light x of 0.3 puts the sample at q.x - 6.
  const double d = fpu::Round(c, std::fabs(rise) / std::fabs(double(light.z)));
  const float sx = float(fpu::Round(c, q.x - fpu::Round(c, light.x * d)));
  const float sy = float(fpu::Round(c, q.y - fpu::Round(c, light.y * d)));
  core::kSetDrawSettingsWord(c, float(effects::kSampleLightMap(c, memory::Load32(core::kCurrentLevel), sx, sy, float(ground))));

  if (level != 0) core::kSetModelDrawLevel(c, level);
  const Vec3f& at = memory::Ref<Vec3f>(p0);
  const uint32_t result =
      core::kDrawModel(c, model, drawWord, at.x, at.y, at.z, 1, m, pose, uint32_t(mask), uint32_t(mask >> 32));
  if (drawsInstance) {
    if (level != 0) core::kSetModelDrawLevel(c, level);
    mainloop::kClothModelDraw(c, instance, p0, float(byte16), floor, 3);
  }
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
  // The mask is read again here, so state changes made during the draw are kept and only 0x400000
  // is taken out.
  const uint64_t state = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(state) & ~kHeroDrawHurtFlash, uint32_t(state >> 32));
  return result;
}
GUEST_ROUTINE(0xE11DD, DrawHeroCharacter, guest::Cdecl);

void SetupLight(X86Context& c, int32_t yaw, int32_t pitch, int32_t red, int32_t green, int32_t blue, float amplitude,
                uint8_t first) {
  const double t = math::kInterpolateShortTable(c, int32_t(uint32_t(state::GameTick) * 16 + kHeroLightPhase));
  // Amplitude 0 gives factor 1, a steady light. With amplitude 0.5 and a table value of 0.5 the
  // factor is 0.75, so red 200 becomes 150.
  const double factor = fpu::Round(c, 1.0 - fpu::Round(c, double(amplitude) * t));
  guest::StackFrame frame(c);
  const uint32_t colour = frame.Alloc(8);
  memory::Store16(colour, uint16_t(WorldTruncate32(fpu::Round(c, double(int16_t(red)) * factor))));
  memory::Store16(colour + 2, uint16_t(WorldTruncate32(fpu::Round(c, double(int16_t(green)) * factor))));
  memory::Store16(colour + 4, uint16_t(WorldTruncate32(fpu::Round(c, double(int16_t(blue)) * factor))));
  memory::Store16(colour + 6, 0);
  // The casts wrap the angles to 16 bits, so a yaw sum beyond a full turn still names the same
  // direction.
  const double cy = math::kCosAngle16(c, int16_t(yaw)), cp = math::kCosAngle16(c, int16_t(pitch));
  const double sy = math::kSinAngle16(c, int16_t(yaw)), sp = math::kSinAngle16(c, int16_t(pitch));
  const float x = float(fpu::Round(c, cy * cp)), y = float(fpu::Round(c, sy * cp));
  // At yaw 0 and pitch 0 the direction is (1, 0, lift). The lift is weighted by the cosine of the
  // pitch, so it fades out as the light turns vertical, where the direction is (0, 0, 1).
  const float z = float(fpu::Round(c, sp + fpu::Round(c, cp * kHeroLightLift())));
  if (first)
    core::kSetFillLight(c, x, y, z, colour);
  else
    core::kSetMainLight(c, x, y, z, colour);
}
GUEST_ROUTINE(0xDEDBD, SetupLight, guest::Cdecl);

}  // namespace world
