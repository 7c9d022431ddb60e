/*
 * Lays out the live power and its descriptor as structs over guest memory and names the guest
 * addresses they work with. CreateInstance on the descriptor allocates and constructs an instance.
 * Update then takes that instance from aiming through holding to releasing, and the deleting
 * destructor ends it. The heldSound handle is shared between those phases, because the sound
 * begins in one and stops in another or at destruction.
 */
#pragma once
// Power 58 of hero 9: a one-segment aimed shot. It aims and arms like power 55; while held
// the segment emits particles at its tip under a held sound, and the release launches one
// kind-47 effect object that carries a further stat and the segment's particle group.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power55.h"

namespace powers {

// Overlaid on raw guest bytes through memory::Ref, so the field order and sizes are a binary
// layout and not a free choice.
struct Power58Instance {
  FanPowerInstance fan;
  int32_t heldSound;  // +388, SoundHandle (-1 none)

  // Takes heading before position, the reverse of CreateInstance. Both are uint32_t, so the
  // compiler won't catch a swap.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateAiming(X86Context& c, uint32_t self);
  static void UpdateHolding(X86Context& c, uint32_t self);
  static void UpdateReleasing(X86Context& c, uint32_t self);
};
// The fan part fills bytes 0 to 387, and the handle takes the last four of the 392 that are
// allocated.
static_assert(sizeof(Power58Instance) == 392 && offsetof(Power58Instance, heldSound) == 388);

struct Power58 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower58Vtable = 0x1C0690;
inline constexpr uint32_t kPower58InstanceVtable = 0x1C06E0;
inline constexpr uint32_t kPower58KeyName = 0x1C06B4, kPower58NameB = 0x1C06C0, kPower58NameC = 0x1C06D0;
inline constexpr uint32_t kPower58ModelA = 0x1E4ACC, kPower58ModelB = 0x1E4AD0;
inline constexpr uint32_t kPower58Start = 0x1E4AB0;
// The first word of each pair serves a fan of one segment, which is why this power plays the
// first.
inline constexpr FanPowerNamePair kPower58Hold{0x1E4AB4, 0x1E4AC0}, kPower58Release{0x1E4AB8, 0x1E4AC4};
inline constexpr uint32_t kPower58Channel = 0x1E4AC8;
inline constexpr uint32_t kPower58StartSound = 0x1E4AD4, kPower58HoldStartSound = 0x1E4ADC,
                          kPower58HeldSound = 0x1E4AE0, kPower58ReleaseSound = 0x1E4AD8;
// Passed on as the address itself, unlike the animation words above, whose contents are the name.
inline constexpr uint32_t kPower58VolleyName = 0x1C06F8;
inline constexpr guest::ImageConstant<float, 0x1B5910> kPower58RowScale;
inline constexpr guest::ImageConstant<float, 0x1C0660> kPower58MarkerTime;
inline constexpr guest::ImageConstant<float, 0x1C0664> kPower58Speed;

inline constexpr uint32_t kPower58ConstructAt = 0xBE67A;
inline constexpr uint32_t kPower58CreateInstanceAt = 0xBEE61;
inline constexpr uint32_t kPower58InstanceConstructAt = 0xBED07;
inline constexpr uint32_t kPower58InstanceUpdateAt = 0xBEE29;
inline constexpr uint32_t kPower58InstanceDeletingDestructorAt = 0xBEE0D;
inline constexpr uint32_t kPower58InstanceDestructAt = 0xBEB22;
inline constexpr uint32_t kPower58UpdateAimingAt = 0xBE6C7;
inline constexpr uint32_t kPower58UpdateHoldingAt = 0xBEA3F;
inline constexpr uint32_t kPower58UpdateReleasingAt = 0xBEB62;

}  // namespace powers
