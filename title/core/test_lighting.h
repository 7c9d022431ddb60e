#pragma once
// Test support for the lighting families: the math routines they call, faked with the
// plain math they stand for, and a recorder of vertex-program constants.

#include <cmath>
#include <map>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/lighting.h"

namespace core::testing_lighting {

struct Constants {
  // Last value of each register (title numbering), and the order of the calls.
  std::map<int32_t, std::vector<float>> regs;
  std::vector<std::pair<int32_t, uint32_t>> calls;
  std::vector<float> At(int32_t reg) const {
    auto it = regs.find(reg);
    return it == regs.end() ? std::vector<float>{} : it->second;
  }
};

template <class Test>
void InstallMath(Test& t, Constants& k) {
  using guest::Cdecl;
  t.template Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
    math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    p = {p.x / n, p.y / n, p.z / n};
    return double(n);
  });
  // out = vector x the 3x3 part of a 4x3 matrix (rows 12 bytes apart).
  t.template Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t m, uint32_t v) {
    const math::Vec3f in = memory::Ref<math::Vec3f>(v);
    float r[3];
    for (int j = 0; j < 3; ++j)
      r[j] = in.x * memory::LoadF32(m + 4 * j) + in.y * memory::LoadF32(m + 12 + 4 * j) +
             in.z * memory::LoadF32(m + 24 + 4 * j);
    memory::Ref<math::Vec3f>(out) = {r[0], r[1], r[2]};
  });
  t.template Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, [&k](int32_t reg, uint32_t data, uint32_t n) {
    k.calls.push_back({reg, n});
    for (uint32_t i = 0; i < n; ++i) {
      std::vector<float> v(4);
      for (int j = 0; j < 4; ++j) v[j] = memory::LoadF32(data + 16 * i + 4 * j);
      k.regs[reg + int32_t(i)] = v;
    }
  });
}

// An identity 4x3 view matrix and 4x4 camera matrix.
inline void PlantIdentityCamera() {
  for (int i = 0; i < 3; ++i) memory::StoreF32(kSceneViewMatrix + 16 * i, 1.0f);
  for (int i = 0; i < 4; ++i) memory::StoreF32(kSceneCameraMatrix + 20 * i, 1.0f);
}

}  // namespace core::testing_lighting
