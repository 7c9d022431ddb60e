#pragma once
// The small records the powers embed: the trigger that remembers the last event a power was
// told about, the colour cue that makes a target's tint pulse between two levels, the hero's
// own cue with its particle group, and the particle-group reference they share.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace powers {

// The address of slot `slot` of a guest object's virtual table.
inline uint32_t PowerObjectSlot(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}

struct PowerTrigger {
  uint32_t vtable;
  uint8_t code;  // +4, 127: none
  uint8_t pad5[3];
  uint32_t createdTick;  // +8
  uint32_t setTick;      // +12
  uint32_t b;            // +16
  uint32_t a;            // +20

  static uint32_t Construct(uint32_t self);  // PowerTrigger::PowerTrigger
  static void Destroy(uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static bool Set(uint32_t self, uint8_t code, uint32_t a, uint32_t b);
};
static_assert(sizeof(PowerTrigger) == 24 && offsetof(PowerTrigger, setTick) == 12 && offsetof(PowerTrigger, a) == 20);

inline constexpr uint32_t kPowerTriggerVtable = 0x1BDD7C;
inline constexpr uint8_t kPowerTriggerNone = 127;

struct ParticleGroupRef {
  uint8_t created;  // +0
  uint8_t pad1[3];
  uint32_t group;           // +4
  uint8_t transform[48];    // +8

  static void Release(X86Context& c, uint32_t self);
};
static_assert(sizeof(ParticleGroupRef) == 56 && offsetof(ParticleGroupRef, group) == 4);

struct PowerCue {
  uint32_t vtable;
  uint32_t target;       // +4 ObjectHandle
  uint32_t colour;       // +8 0xAARRGGBB
  int32_t low;           // +12
  int32_t high;          // +16
  float rate;            // +20 per update, not negative
  uint8_t bounceAtLow;   // +24
  uint8_t stopEnd;       // +25 in stop mode: 1 stops at the low level, 0 at the high level
  uint8_t pad26[2];
  int32_t mode;          // +28 2: stop mode
  float level;           // +32
  uint8_t rising;        // +36
  uint8_t pad37[3];
  uint32_t word40;       // +40
  uint8_t ended;         // +44
  uint8_t pad45[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, uint32_t colour, int32_t low, int32_t high,
                            float rate, uint8_t bounceAtLow, uint8_t stopEnd);  // PowerCue::PowerCue
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static uint32_t Assign(X86Context& c, uint32_t self, uint32_t other);
  static void SetLevels(uint32_t self, int32_t low, int32_t high);
  static bool SetRate(uint32_t self, float rate);
  static bool SetColour(uint32_t self, uint32_t colour);
  static void SetStopEnd(uint32_t self, uint8_t end);
  static bool Update(X86Context& c, uint32_t self);
  static uint32_t TargetOrNull(X86Context& c, uint32_t self);
};
static_assert(sizeof(PowerCue) == 48 && offsetof(PowerCue, mode) == 28 && offsetof(PowerCue, level) == 32 &&
              offsetof(PowerCue, rising) == 36 && offsetof(PowerCue, ended) == 44);

struct HeroPowerCue {
  PowerCue cue;
  uint8_t draw;       // +48
  uint8_t keptActive; // +49
  uint8_t fade;       // +50
  uint8_t pad51;
  ParticleGroupRef group;  // +52

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero);  // HeroPowerCue::HeroPowerCue
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static uint8_t Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(HeroPowerCue) == 108 && offsetof(HeroPowerCue, group) == 52);

inline constexpr uint32_t kPowerCueVtable = 0x1BDE40;
inline constexpr uint32_t kHeroPowerCueVtable = 0x1BDE4C;
inline constexpr uint32_t kPowerCueUpdateSlot = 1;

inline constexpr uint32_t kPowerCueConstructAt = 0x9C546;
inline constexpr uint32_t kPowerCueDestroyAt = 0x9C5BF;
inline constexpr uint32_t kPowerCueSetColourAt = 0x9B978;
inline constexpr uint32_t kParticleGroupReleaseAt = 0x9B618;
inline constexpr uint32_t kGlobalRandomDirectionAt = 0x936E2;

}  // namespace powers
