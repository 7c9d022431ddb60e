#pragma once
// Power 46 of hero 6: a transformation animation whose markers switch the hero's render part,
// swirl particles around it and strike along its facing. Its wait for the animation's end is
// shared with power 49.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power46Instance {
  PowerInstance base;     // +0
  uint32_t met;           // +48, links of the objects the strike met
  int32_t phase;          // +52, 0 animation, 1 wait for the end
  int32_t endTick;        // +56
  uint32_t markerA;       // +60, switch on, then switch off
  uint32_t markerB;       // +64, the strike at the end
  uint32_t markerC;       // +68, the swirl
  uint8_t switchedOn;     // +72
  uint8_t pad73[3];
  uint32_t effect;        // +76, ObjectHandle
  uint32_t animation;     // +80
  uint32_t model;         // +84

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Draw(X86Context& c, uint32_t self);
  static void AnimationPhase(X86Context& c, uint32_t self);
  // Ends the power once the game tick has reached +56 (power 49 keeps its end tick there too).
  static void WaitPhase(X86Context& c, uint32_t self);
  static void StrikeAhead(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power46Instance) == 88 && offsetof(Power46Instance, endTick) == 56 &&
              offsetof(Power46Instance, switchedOn) == 72 && offsetof(Power46Instance, model) == 84);

struct Power46 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower46Vtable = 0x1BFB0C;
inline constexpr uint32_t kPower46InstanceVtable = 0x1BFB54;
inline constexpr uint32_t kPower46Descriptor = 0x421028;
// The replacement model's second item, shared by every instance; each destructor clears it.
GUEST_GLOBAL(uint32_t, Power46SecondItem, 0x44DD40);

inline constexpr uint32_t kPower46ConstructAt = 0xB7456;
inline constexpr uint32_t kPower46CreateInstanceAt = 0xB7E2E;
inline constexpr uint32_t kPower46InstanceConstructAt = 0xB76F7;
inline constexpr uint32_t kPower46InstanceDestructAt = 0xB788A;
inline constexpr uint32_t kPower46InstanceDeletingDestructorAt = 0xB7E5D;
inline constexpr uint32_t kPower46InstanceUpdateAt = 0xB7E0D;
inline constexpr uint32_t kPower46InstanceDrawAt = 0xB763E;
inline constexpr uint32_t kPower46AnimationPhaseAt = 0xB78B6;
inline constexpr uint32_t kPower46WaitPhaseAt = 0xB762E;
inline constexpr uint32_t kPower46StrikeAheadAt = 0xB74A3;
inline constexpr uint32_t kPower46RandomDirectionAt = 0xB73FA;

// Three draws of the title's global generator mapped to -1..1, normalised into out.
uint32_t Power46RandomDirection(X86Context& c, uint32_t out);

}  // namespace powers
