/*
 * Describes the instance and descriptor layouts and the guest addresses behind them. The
 * descriptor's CreateInstance makes an instance with a fan sized by a stat, and Update passes it
 * on to the routine for its current phase. The routine that starts the hold stores the sound's
 * handle in the instance, and the one that sees the release stops it.
 */
#pragma once
// Power 59 of hero 9: an aimed fan that is held with beams and particles at its segment tips
// under a held sound, and on release launches one kind-48 effect object per segment.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power55.h"

namespace powers {

// Has the same size and field offsets as Power58Instance, but the two classes have separate tables
// and routines.
struct Power59Instance {
  FanPowerInstance fan;
  int32_t heldSound;  // +388, SoundHandle, set when holding starts

  // The descriptor address comes last; CreateInstance passes its own self there.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateAiming(X86Context& c, uint32_t self);
  static void UpdateHolding(X86Context& c, uint32_t self);
  static void UpdateReleasing(X86Context& c, uint32_t self);
};
// Guards the layout that guest code and memory::Ref both rely on; a larger fan part would move the
// handle.
static_assert(sizeof(Power59Instance) == 392 && offsetof(Power59Instance, heldSound) == 388);

struct Power59 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower59Vtable = 0x1C0854;
inline constexpr uint32_t kPower59InstanceVtable = 0x1C08A4;
inline constexpr uint32_t kPower59KeyName = 0x1C0878, kPower59NameB = 0x1C0884, kPower59NameC = 0x1C0894;
inline constexpr uint32_t kPower59ModelA = 0x1E4BA8, kPower59ModelB = 0x1E4BAC;
// Each pair holds the word for one segment and then the word for a wider fan. A count of 1 starts
// with 0x1E4B8C and a count of 7 with 0x1E4B98.
inline constexpr FanPowerNamePair kPower59Start{0x1E4B8C, 0x1E4B98}, kPower59Hold{0x1E4B90, 0x1E4B9C},
    kPower59Release{0x1E4B94, 0x1E4BA0};
inline constexpr uint32_t kPower59Channel = 0x1E4BA4;
inline constexpr uint32_t kPower59StartSound = 0x1E4BB0, kPower59HeldSound = 0x1E4BB8,
                          kPower59ReleaseSound = 0x1E4BB4;
inline constexpr uint32_t kPower59VolleyName = 0x1C05A4;
// Reads the same guest address as kPower58RowScale, so a change to that value reaches both powers.
inline constexpr guest::ImageConstant<float, 0x1B5910> kPower59RowScale;
inline constexpr guest::ImageConstant<float, 0x1C0818> kPower59MarkerTime;
inline constexpr guest::ImageConstant<float, 0x1C081C> kPower59Speed;

// The addresses under which the routines are bound; tests and guest code call them through these.
inline constexpr uint32_t kPower59ConstructAt = 0xBFAC3;
inline constexpr uint32_t kPower59CreateInstanceAt = 0xC02C8;
inline constexpr uint32_t kPower59InstanceConstructAt = 0xC0153;
inline constexpr uint32_t kPower59InstanceUpdateAt = 0xC0290;
inline constexpr uint32_t kPower59InstanceDeletingDestructorAt = 0xC0274;
inline constexpr uint32_t kPower59InstanceDestructAt = 0xBFF43;
inline constexpr uint32_t kPower59UpdateAimingAt = 0xBFB10;
inline constexpr uint32_t kPower59UpdateHoldingAt = 0xBFE60;
inline constexpr uint32_t kPower59UpdateReleasingAt = 0xBFF83;

}  // namespace powers
