#pragma once
// What the hero's state objects share: their owner, the hero's animation entries and tracks,
// the motion member's velocity and vertical step, and the hero routines every state calls.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {

// Each state object: its class table, then its hero (slot 3 binds it).
inline uint32_t StateOwner(uint32_t state) { return memory::Load32(state + 4); }
inline uint32_t StateObjectOf(uint32_t hero, int32_t n) { return hero + core::kHeroStates[n].offset; }
inline int32_t StateTick() { return state::GameTick.Get(); }

// Animation entry n of the hero's table (0 when the hero has no such animation).
inline constexpr uint32_t kHeroAnimationTableField = 608;
inline uint32_t HeroAnimationEntry(uint32_t hero, int32_t n) {
  return memory::Load32(memory::Load32(hero + kHeroAnimationTableField) + 4 + 8 * uint32_t(n));
}

// The hero's eight-track animation player: count byte +168, 32-byte tracks from +172.
inline constexpr uint32_t kHeroAnimationPlayer = 164;
inline constexpr uint32_t kHeroTrackCount = 168;
inline constexpr uint32_t kHeroAnimationFlags = 170;
inline uint32_t HeroTrack(uint32_t hero, int32_t k) { return hero + 172 + 32 * uint32_t(k); }

// Routines of the hero and of the animation player that the states call.
inline constexpr guest::Entry<0x7F45C, guest::Thiscall, void(uint32_t hero)> kStateStopViewEnvelope;

inline constexpr guest::ImageConstant<float, 0x1B4A24> kStateBlend;        // the states' blend time
inline constexpr guest::ImageConstant<float, 0x1BD248> kStateVerticalScale;
inline constexpr guest::Global<float, 0x1DE2A4> kStateGravity;

inline uint32_t StateVirtual(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}

// The motion member (hero slot 34): slot 4 sets the velocity, slot 8 the per-step vertical change.
inline constexpr uint32_t kHeroMotionSlot = 34;
inline uint32_t HeroMotion(X86Context& c, uint32_t hero) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, StateVirtual(hero, kHeroMotionSlot), hero);
}
inline void SetHeroVelocity(X86Context& c, uint32_t hero, float x, float y, float z) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<math::Vec3f>(v) = {x, y, z};
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, StateVirtual(motion, 4), motion, hero, v);
}
inline void SetHeroVerticalStep(X86Context& c, uint32_t hero, float step) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, StateVirtual(motion, 8), motion, step);
}
inline float NormalVerticalStep(const X86Context& c) {
  return float(fpu::Round(c, double(kStateGravity.Get()) * kStateVerticalScale()));
}

}  // namespace hero
