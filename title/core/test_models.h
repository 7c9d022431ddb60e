/*
 * Fakes the matrix and angle routines and lays out synthetic model records in guest memory, so
 * that model code runs on plain, predictable math. InstallMath puts the fakes in at the routines'
 * guest addresses; the matrix fakes load, compute on the host and store back. Separately, a test
 * fills a ModelBuilder and hands it to BuildModel, which places the tables by the part count and
 * returns the base it was given.
 */
#pragma once
// Test support for the model families: synthetic model records and the math routines they
// call, faked with the plain math they stand for (row vectors, p' = p * M).

#include <cmath>
#include <numbers>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/models.h"
#include "title/math/vector.h"

namespace core::testing_models {

// Angles count 65536 to the full turn and the mask wraps them, negative ones included: 0x4000 is a
// quarter turn, and -0x4000 becomes 0xC000, three quarters.
inline float Cos16(int32_t a) { return float(std::cos((a & 0xFFFF) * 2 * std::numbers::pi / 65536)); }
inline float Sin16(int32_t a) { return float(std::sin((a & 0xFFFF) * 2 * std::numbers::pi / 65536)); }

// 4x3 matrices as twelve floats: three axis rows, then the translation.
using M43 = std::array<float, 12>;
inline M43 Load43(uint32_t a) {
  M43 m;
  for (int i = 0; i < 12; ++i) m[i] = memory::LoadF32(a + 4 * i);
  return m;
}
inline void Store43(uint32_t a, const M43& m) {
  for (int i = 0; i < 12; ++i) memory::StoreF32(a + 4 * i, m[i]);
}
inline M43 Identity43() { return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; }
// Applies a first, then b. The absent fourth column counts as 0, 0, 0, 1, so the translation row
// alone picks up b's translation: a moving by (1, 0, 0) and b scaling by 2 and moving by (5, 0, 0)
// give 1 * 2 + 5 = 7 in x.
inline M43 Multiply43(const M43& a, const M43& b) {
  M43 r{};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      float v = row == 3 ? b[9 + col] : 0.0f;
      for (int k = 0; k < 3; ++k) v += a[3 * row + k] * b[3 * k + col];
      r[3 * row + col] = v;
    }
  return r;
}

// The math routines, and a pose whose bone b is a translation by (100 b, 0, 0).
template <class Test>
void InstallMath(Test& t, std::vector<int32_t>* bonesAsked = nullptr) {
  using guest::Cdecl;
  t.template Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t v) {
    // Point and matrix are copied before the result is written, so out may be the same address as
    // v or lie inside m.
    const math::Vec3f p = memory::Ref<math::Vec3f>(v);
    const M43 a = Load43(m);
    memory::Ref<math::Vec3f>(out) = {p.x * a[0] + p.y * a[3] + p.z * a[6] + a[9],
                                     p.x * a[1] + p.y * a[4] + p.z * a[7] + a[10],
                                     p.x * a[2] + p.y * a[5] + p.z * a[8] + a[11]};
    return out;
  });
  t.template Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t m, uint32_t v) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(v);
    const M43 a = Load43(m);
    memory::Ref<math::Vec3f>(out) = {p.x * a[0] + p.y * a[3] + p.z * a[6], p.x * a[1] + p.y * a[4] + p.z * a[7],
                                     p.x * a[2] + p.y * a[5] + p.z * a[8]};
    return out;
  });
  t.template Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t out) {
    Store43(out, Identity43());
    return out;
  });
  // Writes the nine axis floats and leaves a translation at +36 as it was, unlike the full
  // identity above.
  t.template Fake<Cdecl, uint32_t(uint32_t)>(0x36CC4, [](uint32_t out) {
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memory::CopyToGuest(out, id, 36);
    return out;
  });
  t.template Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t out, uint32_t a, uint32_t b) {
    Store43(out, Multiply43(Load43(a), Load43(b)));
    return out;
  });
  t.template Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [](uint32_t out, float x, float y, float z, int32_t angle, float k) {
        const float c = Cos16(angle), s = Sin16(angle);
        // The scale k goes on the axes and not on the translation: a quarter turn with k = 2 makes
        // the first row (0, 2, 0) and leaves x, y, z as passed.
        Store43(out, {c * k, s * k, 0, -s * k, c * k, 0, 0, 0, k, x, y, z});
        return out;
      });
  t.template Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [](uint32_t m, float s) {
    for (int i = 0; i < 9; ++i) memory::StoreF32(m + 4 * i, memory::LoadF32(m + 4 * i) * s);
    return m;
  });
  // m = m * Rz(angle) on rows 0..2 (axis 2 only here).
  t.template Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x385A1, [](uint32_t m, int32_t axis, int32_t angle) {
    EXPECT_EQ(axis, 2);
    const float c = Cos16(angle), s = Sin16(angle);
    for (int row = 0; row < 3; ++row) {
      // Both are read first, since the second store still needs the old x.
      const float x = memory::LoadF32(m + 12 * row), y = memory::LoadF32(m + 12 * row + 4);
      memory::StoreF32(m + 12 * row, x * c - y * s);
      memory::StoreF32(m + 12 * row + 4, x * s + y * c);
    }
    return m;
  });
  // The pose address is ignored: bone 2 stands at (200, 0, 0) in any pose. A bonesAsked list has
  // to outlive the fake, which keeps its pointer.
  t.template Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x16910, [bonesAsked](uint32_t pose, int32_t b, uint32_t out) {
    if (bonesAsked) bonesAsked->push_back(b);
    M43 m = Identity43();
    m[9] = 100.0f * float(b);
    Store43(out, m);
  });
  t.template Fake<Cdecl, float(int32_t)>(0x37520, Sin16);
  t.template Fake<Cdecl, float(int32_t)>(0x3748B, Cos16);
}

// A model record laid out as the title's routines read it. Parts: bounds and index starts;
// the tables that follow are placed at 16-byte units behind the part bounds.
struct ModelBuilder {
  int32_t parts = 3;
  std::vector<uint32_t> list1, list2;                   // N + 1 words each (defaults: 0, 10, 20, ...)
  std::vector<std::array<int16_t, 7>> bounds;           // min x, y, z, max x, y, z, value
  std::vector<std::pair<uint64_t, uint64_t>> variants;  // show, hide
  std::vector<std::pair<int32_t, M43>> nodes;
  std::vector<std::array<int16_t, 4>> points;           // x, y, z, w
  int32_t part1Points = 0;
  std::vector<std::pair<uint8_t, uint16_t>> runs1, runs2;  // slot, first point
  uint8_t flags = 0;
  uint64_t hidden = 0;
  bool matrixTable = false;
};

// Lays the record out in freshly allocated guest memory.
inline uint32_t BuildModel(uint32_t base, const ModelBuilder& b) {
  const int32_t n = b.parts;
  auto word = [&](const std::vector<uint32_t>& l, int32_t i, uint32_t step) {
    return i < int32_t(l.size()) ? l[i] : step * uint32_t(i);
  };
  for (int32_t i = 0; i <= n; ++i) {
    memory::Store32(base + 240 + 4 * i, word(b.list1, i, 10));
    memory::Store32(base + 244 + 4 * n + 4 * i, word(b.list2, i, 10));
  }
  for (int32_t i = 0; i < n && i < int32_t(b.bounds.size()); ++i)
    for (int k = 0; k < 7; ++k) memory::Store16(base + 248 + 8 * n + 16 * i + 2 * k, uint16_t(b.bounds[i][k]));
  // The first free unit after the bounds, rounded up: with three parts the bounds end at byte 320,
  // so the tables start at unit 20.
  uint32_t unit = (248 + 8 * n + 16 * n + 15) / 16;
  // Hands out whole 16-byte units in call order, so 17 bytes take two. No limit is checked: the
  // caller's block has to be large enough for all the tables.
  auto place = [&](uint32_t bytes) {
    uint32_t at = unit;
    unit += (bytes + 15) / 16;
    return at;
  };
  ModelRecord& m = Model(base);
  memory::FillGuest(base + offsetof(ModelRecord, slots1), 0xFF, 128);  // every matrix slot unused
  m.partCount = int8_t(n);
  m.flags = b.flags;
  m.hiddenLow = uint32_t(b.hidden);
  m.hiddenHigh = uint32_t(b.hidden >> 32);
  if (!b.variants.empty()) {
    m.variantTable = uint16_t(place(16 * uint32_t(b.variants.size())));
    for (size_t i = 0; i < b.variants.size(); ++i) {
      memory::Store64(base + 16 * m.variantTable + 16 * i, b.variants[i].first);
      memory::Store64(base + 16 * m.variantTable + 16 * i + 8, b.variants[i].second);
    }
  }
  if (!b.nodes.empty()) {
    m.nodeTable = uint16_t(place(52 * uint32_t(b.nodes.size())));
    for (size_t i = 0; i < b.nodes.size(); ++i) {
      const uint32_t node = base + 16 * m.nodeTable + 52 * i;
      memory::Store32(node, uint32_t(b.nodes[i].first));
      Store43(node + 4, b.nodes[i].second);
    }
  }
  if (!b.points.empty()) {
    m.section = uint16_t(place(12 + 10 * uint32_t(b.points.size())));
    const uint32_t h = base + 16 * m.section;
    memory::Store32(h, uint32_t(b.part1Points));
    // part1Points must not exceed the point count, or this unsigned difference wraps.
    memory::Store32(h + 4, uint32_t(b.points.size()) - uint32_t(b.part1Points));
    // Points are 10 bytes apart but the four halfwords fill 8; the last two bytes are not written.
    for (size_t i = 0; i < b.points.size(); ++i)
      for (int k = 0; k < 4; ++k) memory::Store16(h + 12 + 10 * i + 2 * k, uint16_t(b.points[i][k]));
  }
  // Entries start right behind the count byte, so their halfwords sit at odd addresses: run 1 has
  // its slot at +5 and its first point at +7. The one-byte count limits a list to 255 runs, and an
  // empty list gives unit 0.
  auto runList = [&](const std::vector<std::pair<uint8_t, uint16_t>>& runs) -> uint16_t {
    if (runs.empty()) return 0;
    const uint16_t at = uint16_t(place(1 + 4 * uint32_t(runs.size())));
    const uint32_t l = base + 16 * at;
    memory::Store8(l, uint8_t(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i) {
      memory::Store8(l + 1 + 4 * i, runs[i].first);
      memory::Store16(l + 3 + 4 * i, runs[i].second);
    }
    return at;
  };
  m.runList1 = runList(b.runs1);
  m.runList2 = runList(b.runs2);
  // Room for four 48-byte matrices is reserved; their contents are not set here.
  if (b.matrixTable) m.matrixTable = uint16_t(place(48 * 4));
  return base;
}

}  // namespace core::testing_models
