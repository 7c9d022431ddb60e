#pragma once
// Fake game objects for the scene tests: a virtual table whose slot 1 answers the object's
// position (+56) and slot 5 its radius, a recording object query that answers planted
// lists, and state masks kept per object.

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace scene::testing_scene {

inline constexpr uint32_t SceneTestEntry(uint32_t k) { return dispatch::TitleEntry(17, 0xFC0 + k); }

struct QueryBox {
  float x0, y0, z0, x1, y1, z1;
  uint32_t list;
  int32_t capacity;
};

class SceneObjectsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    table = Alloc(4 * 64);
    for (uint32_t s = 0; s < 64; ++s) memory::Store32(table + 4 * s, SceneTestEntry(s));
    Fake<guest::Thiscall, uint32_t(uint32_t)>(SceneTestEntry(1), [this](uint32_t o) {
      positionCalls.push_back(o);
      return o + 56;
    });
    Fake<guest::Thiscall, double(uint32_t)>(SceneTestEntry(5), [this](uint32_t o) {
      radiusCalls.push_back(o);
      return radius[o];
    });
    Fake<guest::Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) { return masks[o]; });
    Fake<guest::Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t list, int32_t n) {
          boxes.push_back({x0, y0, z0, x1, y1, z1, list, n});
          const std::vector<uint32_t> found = answers.empty() ? std::vector<uint32_t>{} : answers.front();
          if (!answers.empty()) answers.erase(answers.begin());
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(list + 4 * uint32_t(i), found[i]);
          memory::Store32(list + 4 * uint32_t(found.size()), 0);
          return list;
        });
  }

  // A game object at a position, its other bytes filled with 0x33.
  uint32_t MakeObject(math::Vec3f at, double r = 0.0, uint64_t mask = 0) {
    const uint32_t o = Alloc(128);
    memory::FillGuest(o, 0x33, 128);
    memory::Store32(o, table);
    memory::Ref<core::GameObject>(o).position = at;
    radius[o] = r;
    masks[o] = mask;
    return o;
  }

  uint32_t table = 0;
  std::map<uint32_t, double> radius;
  std::map<uint32_t, uint64_t> masks;
  std::vector<std::vector<uint32_t>> answers;  // one list per query, in order
  std::vector<QueryBox> boxes;
  std::vector<uint32_t> positionCalls, radiusCalls;
};

}  // namespace scene::testing_scene
