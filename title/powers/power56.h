/*
 * Lays out the instance of power 56 and gives the guest addresses that its code is bound to and
 * reads from. Power56 is the descriptor side, whose CreateInstance allocates and builds a
 * Power56Instance; Update then leads that instance through aiming, holding and releasing. The
 * methods are static and receive the object as a guest address in self.
 */
#pragma once
// Power 56 of hero 9: the aimed fan of power 55 whose volley objects also carry a size.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power55.h"

namespace powers {

struct Power56Instance {
  // Sits at offset 0 as the sole member, so the shared FanPower functions can take the address of
  // a Power56Instance directly.
  FanPowerInstance fan;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateAiming(X86Context& c, uint32_t self);
  static void UpdateHolding(X86Context& c, uint32_t self);
  static void UpdateReleasing(X86Context& c, uint32_t self);
};
// CreateInstance allocates exactly this many bytes, so a layout change must not pass unnoticed.
static_assert(sizeof(Power56Instance) == 388);

struct Power56 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower56Vtable = 0x1C05EC;
inline constexpr uint32_t kPower56InstanceVtable = 0x1C0630;
inline constexpr uint32_t kPower56KeyName = 0x1BB384, kPower56NameB = 0x1C0610, kPower56NameC = 0x1C0620;
inline constexpr uint32_t kPower56ModelA = 0x1E4A60, kPower56ModelB = 0x1E4A64;
// Each pair holds the name word for one segment first and the word for several segments second.
inline constexpr FanPowerNamePair kPower56Start{0x1E4A38, 0x1E4A44}, kPower56Hold{0x1E4A3C, 0x1E4A48},
    kPower56Release{0x1E4A40, 0x1E4A4C}, kPower56Channel{0x1E4A50, 0x1E4A54};
inline constexpr uint32_t kPower56StartSound = 0x1E4A58, kPower56ReleaseSound = 0x1E4A5C;
// This address is passed on as the name itself, whereas the model and animation constants above
// are words from which a name is loaded.
inline constexpr uint32_t kPower56VolleyName = 0x1C0648;
inline constexpr guest::ImageConstant<float, 0x1C065C> kPower56RowScale;
inline constexpr guest::ImageConstant<float, 0x1C05B8> kPower56MarkerTime;
inline constexpr guest::ImageConstant<float, 0x1C05BC> kPower56Speed;
inline constexpr guest::ImageConstant<float, 0x1B4994> kPower56SizeFactor;

inline constexpr uint32_t kPower56ConstructAt = 0xBDE96;
inline constexpr uint32_t kPower56CreateInstanceAt = 0xBE648;
inline constexpr uint32_t kPower56InstanceConstructAt = 0xBE4D7;
inline constexpr uint32_t kPower56InstanceUpdateAt = 0xBE610;
inline constexpr uint32_t kPower56InstanceDeletingDestructorAt = 0xBE5F4;
inline constexpr uint32_t kPower56InstanceDestructAt = 0xBE2D6;
inline constexpr uint32_t kPower56UpdateAimingAt = 0xBDEE3;
inline constexpr uint32_t kPower56UpdateHoldingAt = 0xBE20C;
inline constexpr uint32_t kPower56UpdateReleasingAt = 0xBE316;

}  // namespace powers
