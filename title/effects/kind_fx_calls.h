#pragma once
// The steps the kind effect operations and the composite effects share: vector arithmetic on
// the x87 unit (every step rounded to the thread's precision), the title's random samplers
// drawn into guest locals, and one emission, spray, audio::kQueueSprite, sound or script::kEffectLightConstruct at a point.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace effects::kindfx {

using math::Vec3f;

// K(a): a float constant of the title's read-only data.
template <uint32_t A>
inline float K() {
  return memory::LoadF32(A);
}

inline constexpr uint32_t kNoVelocity = 0x2AFA3C;  // the shared zero velocity; nothing writes it
inline constexpr uint32_t kGameTickWord = 0x2AFD58;
inline constexpr uint32_t kGlowSpriteWord = 0x2AFAC8;  // the texture record of the glow audio::kQueueSprite
inline constexpr uint32_t kSoundPackA = 0x1BC428;
inline constexpr uint32_t kSoundPackB = 0x1B72C0;
inline constexpr uint32_t kKindVariant = 20;  // the variant word of a kind object

inline double Rnd(const X86Context& c, double v) { return fpu::Round(c, v); }
inline float RndF(const X86Context& c, double v) { return float(fpu::Round(c, v)); }

inline Vec3f Add(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {RndF(c, double(a.x) + b.x), RndF(c, double(a.y) + b.y), RndF(c, double(a.z) + b.z)};
}
inline Vec3f Sub(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {RndF(c, double(a.x) - b.x), RndF(c, double(a.y) - b.y), RndF(c, double(a.z) - b.z)};
}
inline Vec3f Scale(const X86Context& c, const Vec3f& v, double k) {
  return {RndF(c, v.x * k), RndF(c, v.y * k), RndF(c, v.z * k)};
}
inline Vec3f Load(uint32_t at) { return memory::Ref<Vec3f>(at); }
inline Vec3f NoVelocity() { return Load(kNoVelocity); }
inline uint32_t Owner(uint32_t self) { return memory::Load32(self + 4); }
inline int32_t Variant(uint32_t self) { return int32_t(memory::Load32(self + kKindVariant)); }
inline uint32_t GameTick() { return memory::Load32(kGameTickWord); }

// A copy of v normalised by the title's approximate normaliser (Vec3f::Normalize).
inline Vec3f Normalised(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto copy = frame.New<Vec3f>();
  auto out = frame.New<Vec3f>();
  *copy = v;
  math::kVec3fNormalize(c, copy.address, out.address);
  return *out;
}
inline Vec3f NormalisedAt(X86Context& c, uint32_t v) { return Normalised(c, Load(v)); }

// The samplers: sphere (RandomInUnitSphere), dir (RandomVector3), ball
// (Vec3f::SetRandomInUnitSphere); each draws from RandomState.
inline Vec3f Sphere(X86Context& c) {
  constexpr guest::Entry<0xE7B8F, guest::Cdecl, uint32_t(uint32_t out)> draw;
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  draw(c, v.address);
  return *v;
}
inline Vec3f Dir(X86Context& c) {
  constexpr guest::Entry<0xE7C24, guest::Cdecl, uint32_t(uint32_t out)> draw;
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  draw(c, v.address);
  return *v;
}
inline Vec3f Ball(X86Context& c) {
  constexpr guest::Entry<0xE7B09, guest::Thiscall, void(uint32_t self)> draw;
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  draw(c, v.address);
  return *v;
}
inline Vec3f Sphere(X86Context& c, double r) { return Scale(c, Sphere(c), r); }
inline Vec3f Dir(X86Context& c, double r) { return Scale(c, Dir(c), r); }
inline Vec3f Ball(X86Context& c, double r) { return Scale(c, Ball(c), r); }
// The low 16 bits of one RandomNext draw.
inline uint32_t R16(X86Context& c) {
  return math::kRandomNext(c) & 0xFFFF;
}

// DrawableDef::Emit of template `def` at p with velocity v (guest copies of both).
inline void Emit(X86Context& c, uint32_t def, const Vec3f& p, const Vec3f& v, float preAge = 0.0f) {
  constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
      emit;
  guest::StackFrame frame(c);
  auto pp = frame.New<Vec3f>();
  auto vv = frame.New<Vec3f>();
  *pp = p;
  *vv = v;
  emit(c, def, pp.address, vv.address, preAge);
}
// The same with the shared zero velocity itself.
inline void EmitStill(X86Context& c, uint32_t def, const Vec3f& p) {
  constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
      emit;
  guest::StackFrame frame(c);
  auto pp = frame.New<Vec3f>();
  *pp = p;
  emit(c, def, pp.address, kNoVelocity, 0.0f);
}

// SpawnEffectPoints, SpawnScaledEffect and SpawnEffectBurst, all by value.
inline void Points(X86Context& c, const Vec3f& p, float size, int32_t count, int32_t steps, uint32_t def,
                   const Vec3f& v) {
  components::kSpawnEffectPoints(c, p.x, p.y, p.z, size, count, steps, def, v.x, v.y, v.z);
}
inline void Scaled(X86Context& c, const Vec3f& p, float size, uint32_t def, const Vec3f& v) {
  effects::kSpawnScaledEffect(c, p.x, p.y, p.z, size, def, v.x, v.y, v.z);
}
inline void Burst(X86Context& c, const Vec3f& p, float size, uint32_t smoke = 0, uint32_t trail = 0,
                  uint32_t shell = 0, uint32_t quiet = 0) {
  effects::kSpawnEffectBurst(c, p.x, p.y, p.z, size, smoke, trail, shell, quiet);
}

// QueueSprite with the position by value; the texture record is the one a title word holds.
inline void Sprite(X86Context& c, const Vec3f& p, float bias, float size, int32_t red, int32_t green, int32_t blue,
                   int32_t alpha, uint32_t textureWord, uint32_t rotation, uint32_t flags) {
  audio::kQueueSprite(c, p.x, p.y, p.z, bias, size, red, green, blue, alpha, memory::Load32(textureWord), rotation, flags);
}

// FindPackItem of the item name the title keeps in a word, played at p with volume 1.0.
inline uint32_t FindSound(X86Context& c, uint32_t pack, uint32_t nameWord) {
  return core::FindExpectedSample(c, "effects", pack, memory::Load32(nameWord));
}
inline void PlaySoundAt(X86Context& c, uint32_t item, const Vec3f& p) {
  audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
}
inline void StopSound(X86Context& c, int32_t handle) {
  script::kStopSound(c, handle);
}

// The values of an effect script::kEffectLightConstruct after its position, in its constructor's order.
struct LightFlashSet {
  float red, green, blue, alpha, endRed, endGreen, endBlue, endAlpha, radius, endRadius, nodeValue, duration;
};
// An effect script::kEffectLightConstruct of 200 bytes at p, with no target; a failed allocation builds nothing.
inline void LightFlash(X86Context& c, const Vec3f& p, const LightFlashSet& s) {
  if (const uint32_t block = core::kOperatorNew(c, 200))
    script::kEffectLightConstruct(c, block, p.x, p.y, p.z, s.red, s.green, s.blue, s.alpha, s.endRed, s.endGreen, s.endBlue, s.endAlpha,
          s.radius, s.endRadius, s.nodeValue, s.duration, 0, 0);
}

// The owner's virtual operations.
inline uint32_t CallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
inline Vec3f PositionOf(X86Context& c, uint32_t object) { return Load(CallSlot(c, object, core::kSlotPosition)); }

}  // namespace effects::kindfx
