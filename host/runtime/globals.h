#pragma once
// Named views of the title's global words and of the constants in its image.
//
//     inline constexpr guest::Global<uint32_t, 0x2AFA28> RandomState;
//     RandomState = RandomState * 1664525u + 1013904223u;
//
//     inline constexpr guest::ImageConstant<float, 0x1B5894> kDrawScale;
//     float s = kDrawScale();

#include <cstdint>

#include "host/runtime/memory.h"

namespace guest {

template <class T, uint32_t Address>
struct Global {
  static constexpr uint32_t kAddress = Address;
  using Type = T;

  T Get() const { return memory::Load<T>(Address); }
  void Set(T v) const { memory::Store<T>(Address, v); }
  operator T() const { return Get(); }  // NOLINT: reads like the word it names
  const Global& operator=(T v) const {
    Set(v);
    return *this;
  }
  T& operator*() const { return memory::Ref<T>(Address); }
  T* operator->() const { return &memory::Ref<T>(Address); }
};

// A constant the title keeps in its read-only data, read where the routine reads it.
template <class T, uint32_t Address>
struct ImageConstant {
  static constexpr uint32_t kAddress = Address;
  T operator()() const { return memory::Load<T>(Address); }
};

}  // namespace guest
