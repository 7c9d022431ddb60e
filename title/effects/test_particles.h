#pragma once
// Test support for the particle families: the title's float draw faked with its contract
// (it steps the shared state and returns the upper 16 bits times the unit scale in XMM0), the
// next power of two of the platform layer, a recorder of calls, and template and bin builders.

#include <cstdint>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/effects/particle_emission.h"
#include "title/effects/particle_templates.h"
#include "title/math/random.h"

namespace effects::testing_particles {

inline constexpr uint32_t kRandomFloatAt = 0xA39A7;
inline constexpr uint32_t kNextPowerOfTwoAt = 0x140435;
inline constexpr uint32_t kDrawScaleUnitAt = 0x1B4954;
// The unit the tests plant for the float draw: draw / 65536, exact in a float.
inline constexpr float kDrawUnit = 1.0f / 65536.0f;

inline uint32_t Step(uint32_t s) { return s * 1664525u + 1013904223u; }
// The state whose next step has the given upper 16 bits (and zero below them).
inline uint32_t SeedFor(uint16_t draw) {
  uint32_t inverse = 1664525u;  // Newton's iteration for the multiplier's inverse mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
  return ((uint32_t(draw) << 16) - 1013904223u) * inverse;
}
// The float draw that follows a state.
inline float DrawAfter(uint32_t s) { return float(Step(s) >> 16) * kDrawUnit; }

inline void InstallRandomFloat(testing_guest::GuestTest& t, int* calls = nullptr) {
  t.PlantF32(kDrawScaleUnitAt, kDrawUnit);
  t.Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [calls]() {
    const uint32_t s = Step(math::RandomState);
    math::RandomState = s;
    if (calls) ++*calls;
    return float(s >> 16) * kDrawUnit;
  });
}

inline void InstallNextPowerOfTwo(testing_guest::GuestTest& t) {
  t.Fake<guest::Cdecl, int32_t(int32_t)>(kNextPowerOfTwoAt, [](int32_t n) {
    int32_t p = 1;
    while (p < n) p *= 2;
    return p;
  });
}

// Builds a template in place with the fifteen values through the title's constructor.
struct TemplateValues {
  int32_t r0 = 10, g0 = 20, b0 = 30, a0 = 40, r1 = 50, g1 = 60, b1 = 70, a1 = 80;
  float size0 = 2.0f, size1 = 6.0f, gravity = 1.5f;
  int32_t lifetimeClass = 1, kind = 1, texture = 2;
  uint32_t expiry = 0;
};
inline void Construct(testing_guest::GuestTest& t, uint32_t def, const TemplateValues& v) {
  t.c.ecx = def;
  t.Call<guest::Thiscall, uint32_t(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   float, float, float, int32_t, int32_t, int32_t, uint32_t)>(
      0x601E9, def, v.r0, v.g0, v.b0, v.a0, v.r1, v.g1, v.b1, v.a1, v.size0, v.size1, v.gravity, v.lifetimeClass,
      v.kind, v.texture, v.expiry);
}

inline ParticleBin& BinAt(uint32_t table, uint32_t index) {
  return memory::Ref<ParticleBin>(table + index * uint32_t(sizeof(ParticleBin)));
}
inline ParticleVertex& VertexAt(uint32_t link, uint32_t index) {
  return memory::Ref<ParticleVertex>(PageVertices(link) + index * 16);
}
// Every page free, in order, as the reset leaves them.
inline void FreeAllPages() {
  ParticlePageFreeList = PageLinkAt(0);
  for (uint32_t p = 0; p + 1 < kParticlePageCount; ++p) memory::Store32(PageLinkAt(p), PageLinkAt(p + 1));
  memory::Store32(PageLinkAt(kParticlePageCount - 1), 0);
}
inline void ResetBins(uint32_t table) {
  for (uint32_t i = 0; i < uint32_t(kBinCount); ++i) BinAt(table, i) = {0, 0, 0, int32_t(kPageVertexCount)};
}
inline void FreeAllSlots() {
  for (int32_t s = 0; s < kParameterSlotCount; ++s) memory::Store32(SlotInUseAt(s), uint32_t(kSlotFree));
}

// A log of calls to faked routines, each written as a line of text.
struct CallLog {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const std::string& s : lines)
      if (s.rfind(prefix, 0) == 0) r.push_back(s);
    return r;
  }
  size_t Index(const std::string& s) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == s) return i;
    return lines.size();
  }
};

inline std::string Line(const char* name, std::initializer_list<long long> args) {
  std::string s = name;
  for (long long a : args) s += " " + std::to_string(a);
  return s;
}

// Records the platform layer's render-state, stage-state, stage-texture, vertex-program and
// shading calls as "rs s v", "stage s t v", "texture s t p", "program n" and "shader n".
inline void RecordDrawStates(testing_guest::GuestTest& t, CallLog& log) {
  using guest::Cdecl;
  t.Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [&log](uint32_t s, uint32_t v) { log.Add(Line("rs", {s, v})); });
  t.Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [&log](uint32_t s, uint32_t k, uint32_t v) {
    log.Add(Line("stage", {s, k, v}));
  });
  t.Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [&log](uint32_t s, uint32_t x, uint32_t p) {
    log.Add(Line("texture", {s, x, p}));
  });
  t.Fake<Cdecl, void(int32_t)>(0x1407A4, [&log](int32_t p) { log.Add(Line("program", {p})); });
  t.Fake<Cdecl, void(int32_t)>(0x14082E, [&log](int32_t m) { log.Add(Line("shader", {m})); });
}

}  // namespace effects::testing_particles
