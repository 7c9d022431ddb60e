#pragma once
// OriginSettings, the member of a character's parts that keeps where the owner was built and
// a few small numbers stored compactly: 16-bit values handed out as floats, an angle, and
// byte-sized fractions scaled to floats on every access.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace members {

inline constexpr uint32_t kOriginSettingsVtable = 0x1C78CC;

struct OriginSettings {
  uint32_t vtable;     // +0
  uint16_t value4;     // +4   72
  uint16_t value6;     // +6   480
  uint16_t angle8;     // +8   0x4000
  uint16_t value10;    // +10  480 (the wander radius)
  math::Vec3f origin;  // +12  the owner's position when built
  uint8_t fraction24;  // +24  0 reads as the default float
  uint8_t fraction25;  // +25  20
  uint8_t byte26;      // +26  100
  uint8_t byte27;      // +27
  uint8_t fraction28;  // +28
  uint8_t pad29[3];

  static uint32_t Construct(uint32_t self, uint32_t position);  // OriginSettings::OriginSettings
  static void Destroy(uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Reset(uint32_t self);
  static double GetValue4(uint32_t self);
  static void SetValue4(X86Context& c, uint32_t self, float value);
  static double GetValue6(uint32_t self);
  static void SetValue6(X86Context& c, uint32_t self, float value);
  static uint32_t GetAngle8(uint32_t self);
  static void SetAngle8(uint32_t self, uint32_t value);
  static double GetValue10(uint32_t self);
  static void SetValue10(X86Context& c, uint32_t self, float value);
  static uint32_t GetOrigin(uint32_t self);
  static void SetOrigin(uint32_t self, uint32_t position);
  static double GetFraction24(X86Context& c, uint32_t self);
  static void SetFraction24(X86Context& c, uint32_t self, float value);
  static double GetFraction25(X86Context& c, uint32_t self);
  static void SetFraction25(X86Context& c, uint32_t self, float value);
  static double GetFraction28(X86Context& c, uint32_t self);
  static void SetFraction28(X86Context& c, uint32_t self, float value);
  static uint8_t GetByte26(uint32_t self);
  static void SetByte26(uint32_t self, uint32_t value);
  static uint8_t GetByte27(uint32_t self);
  static void SetByte27(uint32_t self, uint32_t value);
};
static_assert(sizeof(OriginSettings) == 32 && offsetof(OriginSettings, value10) == 10 &&
              offsetof(OriginSettings, origin) == 12 && offsetof(OriginSettings, fraction24) == 24 &&
              offsetof(OriginSettings, fraction28) == 28);

}  // namespace members
