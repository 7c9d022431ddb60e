#pragma once
// The power-use state (17): it picks the held power button, starts that power, keeps the hero
// moving as the running power asks, and is the interface every running power talks to.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct PowerUseState {
  static uint32_t Construct(uint32_t self);  // PowerUseState::PowerUseState
  static void Enter(X86Context& c, uint32_t self);
  static uint32_t Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static uint8_t AllowsChangeTo(X86Context& c, uint32_t self, int32_t state);
  static uint8_t IsInputReleased(X86Context& c, uint32_t self);
  static void SetActivePower(uint32_t self, uint32_t instance);
  static uint8_t CanStartPower(uint32_t self, uint32_t pad);
  static void SignalPowerRefused(X86Context& c, uint32_t self);
  static uint8_t TrySelectPowerButton(X86Context& c, uint32_t self, uint32_t pad);
  static void ResetUpperTracks(uint32_t self);
};

struct PowerUseRecord {
  uint32_t vtable;         // +0
  uint32_t owner;          // +4
  uint8_t pad8[8];
  int32_t entry;           // +16: equipped-power entry whose button started the power, -1 none
  uint8_t locked;          // +20: no further power is selected while set
  uint8_t pad21[3];
  float savedVertical;     // +24
  uint32_t power;          // +28: the running PowerInstance, 0 none
  uint32_t word32;         // +32
};
static_assert(sizeof(PowerUseRecord) == 36);

inline constexpr uint32_t kPowerUseConstructAt = 0x88244;
inline constexpr uint32_t kPowerUseEnterAt = 0x8825C;
inline constexpr uint32_t kPowerUseExitAt = 0x8841F;
inline constexpr uint32_t kPowerUseUpdateAt = 0x884DF;
inline constexpr uint32_t kPowerUseAllowsAt = 0x88445;
inline constexpr uint32_t kPowerUseIsInputReleasedAt = 0x88347;
inline constexpr uint32_t kPowerUseSetActivePowerAt = 0x883AA;
inline constexpr uint32_t kPowerUseCanStartPowerAt = 0x883B4;
inline constexpr uint32_t kPowerUseSignalRefusedAt = 0x883D6;
inline constexpr uint32_t kPowerUseTrySelectAt = 0x88473;
inline constexpr uint32_t kPowerUseResetUpperTracksAt = 0x882E6;
inline constexpr uint32_t kPowerUseStateVtable = 0x1B9ECC;

}  // namespace hero
