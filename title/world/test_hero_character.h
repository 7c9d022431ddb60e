#pragma once
// A fixture for the hero character base: world objects whose table adds the class's own
// slots (reach, notification, the two target filters, aim and the mode request) as logged
// fakes, and a component list whose hit slot hands back the record the test chooses.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "title/core/game_object.h"
#include "title/world/test_world.h"

namespace world::world_testing {

class HeroTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeAngles();
    std::vector<uint32_t> s(64);
    for (uint32_t i = 0; i < 64; ++i) s[i] = memory::Load32(objectTable + 4 * i);
    s[17] = S<double(uint32_t)>([this](uint32_t o) { return reach.count(o) ? reach[o] : 0.0f; });
    s[30] = S<void(uint32_t, uint32_t, float, float, float, float, uint32_t)>(
        [this](uint32_t o, uint32_t a, float r, float x, float y, float z, uint32_t b) {
          Log("notify " + Hex(o) + " " + Hex(a) + " " + Num(r) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
              Hex(b));
        });
    // The two filters are asked by the searching object about another one.
    s[42] = S<uint32_t(uint32_t, uint32_t)>([this](uint32_t self, uint32_t o) {
      EXPECT_NE(self, o);
      return scores.count(o) ? scores[o] : 0u;
    });
    s[44] = S<uint32_t(uint32_t, uint32_t)>([this](uint32_t self, uint32_t o) {
      EXPECT_NE(self, o);
      return areaScores.count(o) ? areaScores[o] : 0u;
    });
    s[47] = S<void(uint32_t, uint32_t, float, float, float)>([this](uint32_t o, uint32_t z0, float x, float y, float z) {
      Log("aim " + Hex(o) + " " + Hex(z0) + " " + Num(x) + " " + Num(y) + " " + Num(z));
    });
    s[48] = S<void(uint32_t, int32_t)>([this](uint32_t o, int32_t m) { Log("mode " + Hex(o) + " " + std::to_string(m)); });
    heroTable = Alloc(64 * 4);
    for (uint32_t i = 0; i < 64; ++i) memory::Store32(heroTable + 4 * i, s[i]);
    // The component list: slot 8 hands back the hit record to use, slot 12 takes a time scale.
    heroComponentsTable = Alloc(16 * 4);
    for (uint32_t i = 0; i < 16; ++i) memory::Store32(heroComponentsTable + 4 * i, memory::Load32(componentsTable + 4 * i));
    memory::Store32(heroComponentsTable + 4 * 8, S<uint32_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t r) {
                      Log("components.hit " + OwnerOf(m) + " " + Hex(r));
                      return hitRecord ? hitRecord : r;
                    }));
    memory::Store32(heroComponentsTable + 4 * 12, S<void(uint32_t, float)>([this](uint32_t m, float v) {
                      Log("components.timeScale " + OwnerOf(m) + " " + Num(v));
                    }));
  }

  // A hero character base at (x, y, z) with its health, the class's table and every member.
  uint32_t MakeHero(float x = 0, float y = 0, float z = 0, float health = 100.0f) {
    const uint32_t o = MakeObject(868).address;
    memory::Store32(o, heroTable);
    Place(o, x, y, z);
    memory::StoreF32(o + 480, health);
    memory::StoreF32(o + 484, health);
    memory::Store16(o + 112, 0xFFFF);
    memory::Store32(Obj(o).components, heroComponentsTable);
    return o;
  }
  // A plain object the searches may find, placed at (x, y, z).
  uint32_t MakeCandidate(float x, float y, float z, float radius = 1.0f) {
    FakeObject& f = MakeObject(96);
    Place(f.address, x, y, z);
    f.radius = radius;
    memory::Store32(f.address, heroTable);
    Game(f.address).stateMaskLow = 0x10010;
    return f.address;
  }

  uint32_t heroTable = 0, heroComponentsTable = 0, hitRecord = 0;
  std::map<uint32_t, float> reach;
  std::map<uint32_t, uint32_t> scores, areaScores;
};

}  // namespace world::world_testing
