#pragma once
// Power 45: hero 6's charged bolt and the embers it leaves where it strikes.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power45 {
  static uint32_t Construct(X86Context& c, uint32_t self);
};

// Five small virtual methods of the ember, each answering one word of the title's data.
struct Power45Ember {
  static uint32_t DataWord0(uint32_t self);
  static uint32_t DataWord1(uint32_t self);
  static uint32_t DataWord2(uint32_t self);
  static uint32_t DataWord3(uint32_t self);
  static uint32_t DataWord4(uint32_t self);
};

inline constexpr uint32_t kPower45Vtable = 0x1BF6E0;
inline constexpr uint32_t kPower45Descriptor = 0x420CC0;
inline constexpr uint32_t kPower45ConstructAt = 0xB447A;
inline constexpr uint32_t kPower45EmberDataWordAt[5] = {0xB4CFE, 0xB4D08, 0xB4D12, 0xB4D1C, 0xB4D26};
inline constexpr uint32_t kPower45EmberDataWords = 0x1E5714;

}  // namespace powers
