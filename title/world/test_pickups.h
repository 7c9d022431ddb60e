#pragma once
// A pickup under test: the item class's table planted at its image address with the
// fixture's position and radius slots, a recording collect slot, the base constructor and the
// render part faked, the floor query answering a planted height, and the living players'
// heroes placed in their PlayerSlots.

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "title/core/game_object.h"
#include "title/session/player_roster.h"
#include "title/world/pickup_object.h"
#include "title/world/test_world.h"

namespace world::world_testing {

class PickupTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeAngles();
    PlantF32(0x1B49E0, 2.5f);   // floor radius
    PlantF32(0x1B7EFC, 5.0f);   // snap threshold
    PlantF32(0x1B7F50, 1.5f);   // rest offset
    PlantF32(0x1B3E48, 7.0f);   // raised offset
    PlantF32(0x1C18B4, 2.0f);   // launch speed
    PlantF32(0x1C1A98, 0.5f);   // gravity
    PlantF32(0x1B479C, 1.0f);   // time step
    PlantF32(0x1B4FD4, 0.25f);  // bob amplitude
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(0x2AFD54, 0x7A5E0);  // the level structure word
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          core::GameObject& g = memory::Ref<core::GameObject>(self);
          g.vtable = 0x1B9F3C;
          g.name = name;
          g.properties = props;
          g.position = {x, y, z};
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("dtor.base " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      AdoptPart(m);
      Log("ctor.part " + Hex(m));
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t m) { Log("dtor.part " + Hex(m)); });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { Log("definition " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<math::Vec3f>(p);
      Log("place " + Hex(o) + " " + Num(Game(o).position.z));
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x7571A, [this](uint32_t level, float x, float y, float z, float r) {
          Log("floor " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
          return floor;
        });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      Log("activation " + Hex(o) + " " + std::to_string(r));
      return active;
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const float dx = memory::LoadF32(a) - memory::LoadF32(b), dy = memory::LoadF32(a + 4) - memory::LoadF32(b + 4);
      return std::sqrt(double(dx) * dx + double(dy) * dy);
    });
    collectSlot = Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this](uint32_t self, uint32_t hero) {
      Log("collect " + Hex(self) + " " + Hex(hero));
      return uint8_t(takers.count(hero) ? 1 : 0);
    });
  }

  // The class's table at its image address: the fixture's slots and the recording collect.
  void PlantTable(uint32_t vtable, uint32_t slots = 64) {
    for (uint32_t i = 0; i < slots; ++i) PlantU32(vtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantU32(vtable + 4 * kSlotCollect, collectSlot);
  }
  // A hero of the fixture in PlayerSlot `slot`, at (x, y) with radius r.
  uint32_t Hero(uint32_t slot, float x, float y, float r) {
    FakeObject& f = MakeObject();
    Place(f.address, x, y, 40.0f);
    f.radius = r;
    PlantU32(0x44A88C + 184 * slot, f.address);
    return f.address;
  }
  void Living(const std::vector<uint32_t>& slots) {
    for (size_t i = 0; i < slots.size(); ++i) PlantU32(0x2C2F84 + 4 * uint32_t(i), slots[i]);
    session::LivingPlayerCount = int32_t(slots.size());
  }

  double floor = 0;
  bool active = true;
  uint32_t collectSlot = 0;
  std::set<uint32_t> takers;
};

}  // namespace world::world_testing
