// OriginSettings' routines: plain accessors, with the fractions scaled on the x87 stack at
// the thread's precision and the 16-bit values truncated by the C runtime's 64-bit conversion.

#include "title/members/origin_settings.h"

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/members/member_calls.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// Reading and writing scale by separate constants, and writing also drops the fractional part, so
// a fraction read back need not equal the one that was set.
constexpr guest::ImageConstant<float, 0x1B4994> kOriginFractionRead;
constexpr guest::ImageConstant<float, 0x1B59B0> kOriginFractionWrite;
constexpr guest::ImageConstant<float, 0x1B49E0> kOriginFractionDefault;

// Shared by Construct and Reset. It leaves the vtable and the origin alone, so a Reset keeps the
// current position and Construct has to fill in both itself.
void OriginDefaults(OriginSettings& s) {
  s.value4 = 72;
  s.value6 = 480;
  s.angle8 = 0x4000;
  s.value10 = 480;
  // Zero here means unset: GetFraction24 answers it with the default constant instead of a scaled
  // zero.
  s.fraction24 = 0;
  s.fraction25 = 20;
  s.byte26 = 100;
  s.byte27 = 0;
  s.fraction28 = 0;
}

// fld value; call the 64-bit truncation; the low word of edx:eax.
uint32_t OriginTruncate(X86Context& c, double v) {
  // The conversion takes its operand from the top of the x87 stack, so the push has to come first.
  // Only eax is returned, which is enough because the callers keep just 16 bits.
  c.FpuPush(v);
  dispatch::CallIndirect(c, libs::kFloatToInt64Address);
  return c.eax;
}

// A byte times a float fits a double exactly, so the only rounding is the one to the thread's
// precision.
double OriginFraction(X86Context& c, uint8_t b) { return fpu::Round(c, double(b) * kOriginFractionRead()); }
// The product is rounded before it is truncated, and the order matters: at a lower precision a
// product just under a whole number can round up to it and be stored one higher. The product has
// to lie between 0 and 255 to fit the byte.
uint8_t OriginToFraction(X86Context& c, float v) {
  return uint8_t(fpu::Truncate(fpu::Round(c, double(v) * kOriginFractionWrite())));
}

}  // namespace

// Takes the guest address of a vector and copies its three floats, so later changes to the source
// do not reach this object. It returns self, as thiscall constructors do.
uint32_t OriginSettings::Construct(uint32_t self, uint32_t position) {
  OriginSettings& s = memory::Ref<OriginSettings>(self);
  s.vtable = kOriginSettingsVtable;
  OriginDefaults(s);
  s.origin = memory::Ref<math::Vec3f>(position);
  return self;
}
GUEST_ROUTINE(0x106B98, OriginSettings::Construct, Thiscall);

// Only puts this class's vtable back; the fields own nothing, and the memory itself is released by
// DeletingDestructor.
void OriginSettings::Destroy(uint32_t self) { memory::Ref<OriginSettings>(self).vtable = kOriginSettingsVtable; }
GUEST_ROUTINE(0x1043A1, OriginSettings::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. Destroy writes to the object, so it
// must run before the free; the returned self is then just an address and must not be read
// through.
uint32_t OriginSettings::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x106BDC, OriginSettings::DeletingDestructor, Thiscall);

void OriginSettings::Reset(uint32_t self) { OriginDefaults(memory::Ref<OriginSettings>(self)); }
GUEST_ROUTINE(0x1043A8, OriginSettings::Reset, Thiscall);

// A 16-bit integer converts to double exactly, so no precision setting is needed, unlike in the
// fraction getters.
double OriginSettings::GetValue4(uint32_t self) { return memory::Ref<OriginSettings>(self).value4; }
GUEST_ROUTINE(0x1043D4, OriginSettings::GetValue4, Thiscall);
void OriginSettings::SetValue4(X86Context& c, uint32_t self, float value) {
  memory::Ref<OriginSettings>(self).value4 = uint16_t(OriginTruncate(c, value));
}
GUEST_ROUTINE(0x1043E4, OriginSettings::SetValue4, Thiscall);

double OriginSettings::GetValue6(uint32_t self) { return memory::Ref<OriginSettings>(self).value6; }
GUEST_ROUTINE(0x1043F8, OriginSettings::GetValue6, Thiscall);
void OriginSettings::SetValue6(X86Context& c, uint32_t self, float value) {
  memory::Ref<OriginSettings>(self).value6 = uint16_t(OriginTruncate(c, value));
}
GUEST_ROUTINE(0x104408, OriginSettings::SetValue6, Thiscall);

uint32_t OriginSettings::GetAngle8(uint32_t self) { return memory::Ref<OriginSettings>(self).angle8; }
GUEST_ROUTINE(0x10441C, OriginSettings::GetAngle8, Thiscall);
// The angle is stored as raw bits without scaling, and the upper half of the argument is ignored:
// 0x14000 is stored as 0x4000.
void OriginSettings::SetAngle8(uint32_t self, uint32_t value) {
  memory::Ref<OriginSettings>(self).angle8 = uint16_t(value);
}
GUEST_ROUTINE(0x104421, OriginSettings::SetAngle8, Thiscall);

double OriginSettings::GetValue10(uint32_t self) { return memory::Ref<OriginSettings>(self).value10; }
GUEST_ROUTINE(0x10442D, OriginSettings::GetValue10, Thiscall);
void OriginSettings::SetValue10(X86Context& c, uint32_t self, float value) {
  memory::Ref<OriginSettings>(self).value10 = uint16_t(OriginTruncate(c, value));
}
GUEST_ROUTINE(0x10443D, OriginSettings::SetValue10, Thiscall);

// Hands out the address of the field inside the object, self + 12, not a copy. The caller sees
// later SetOrigin changes through it and may use it only while the object exists.
uint32_t OriginSettings::GetOrigin(uint32_t self) { return self + offsetof(OriginSettings, origin); }
GUEST_ROUTINE(0x104451, OriginSettings::GetOrigin, Thiscall);
void OriginSettings::SetOrigin(uint32_t self, uint32_t position) {
  memory::Ref<OriginSettings>(self).origin = memory::Ref<math::Vec3f>(position);
}
GUEST_ROUTINE(0x104455, OriginSettings::SetOrigin, Thiscall);

double OriginSettings::GetFraction24(X86Context& c, uint32_t self) {
  const uint8_t b = memory::Ref<OriginSettings>(self).fraction24;
  return b ? OriginFraction(c, b) : double(kOriginFractionDefault());
}
GUEST_ROUTINE(0x104466, OriginSettings::GetFraction24, Thiscall);
// A value whose scaled product truncates to 0 stores the unset marker, so the next read gives the
// default constant and not a small number.
void OriginSettings::SetFraction24(X86Context& c, uint32_t self, float value) {
  memory::Ref<OriginSettings>(self).fraction24 = OriginToFraction(c, value);
}
GUEST_ROUTINE(0x10448A, OriginSettings::SetFraction24, Thiscall);

// Zero has no special meaning here or in GetFraction28; it is scaled like other bytes and reads as
// 0.
double OriginSettings::GetFraction25(X86Context& c, uint32_t self) {
  return OriginFraction(c, memory::Ref<OriginSettings>(self).fraction25);
}
GUEST_ROUTINE(0x1044A3, OriginSettings::GetFraction25, Thiscall);
void OriginSettings::SetFraction25(X86Context& c, uint32_t self, float value) {
  memory::Ref<OriginSettings>(self).fraction25 = OriginToFraction(c, value);
}
GUEST_ROUTINE(0x1044B9, OriginSettings::SetFraction25, Thiscall);

double OriginSettings::GetFraction28(X86Context& c, uint32_t self) {
  return OriginFraction(c, memory::Ref<OriginSettings>(self).fraction28);
}
GUEST_ROUTINE(0x1044D2, OriginSettings::GetFraction28, Thiscall);
void OriginSettings::SetFraction28(X86Context& c, uint32_t self, float value) {
  memory::Ref<OriginSettings>(self).fraction28 = OriginToFraction(c, value);
}
GUEST_ROUTINE(0x1044E8, OriginSettings::SetFraction28, Thiscall);

uint8_t OriginSettings::GetByte26(uint32_t self) { return memory::Ref<OriginSettings>(self).byte26; }
GUEST_ROUTINE(0x104501, OriginSettings::GetByte26, Thiscall);
// Keeps the low 8 bits of the argument, as SetByte27 does: 256 is stored as 0.
void OriginSettings::SetByte26(uint32_t self, uint32_t value) { memory::Ref<OriginSettings>(self).byte26 = uint8_t(value); }
GUEST_ROUTINE(0x104505, OriginSettings::SetByte26, Thiscall);

uint8_t OriginSettings::GetByte27(uint32_t self) { return memory::Ref<OriginSettings>(self).byte27; }
GUEST_ROUTINE(0x10450F, OriginSettings::GetByte27, Thiscall);
void OriginSettings::SetByte27(uint32_t self, uint32_t value) { memory::Ref<OriginSettings>(self).byte27 = uint8_t(value); }
GUEST_ROUTINE(0x104513, OriginSettings::SetByte27, Thiscall);

}  // namespace members
