#pragma once
// Test support for the level hazards, emitters, dispensers and linked objects: fake game
// objects whose virtual slots record their calls, fakes of the shared services at their guest
// addresses, and property lists keyed by the image's key texts.

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace world::test_hazards {

using guest::Cdecl;
using guest::Thiscall;

inline std::string HzNum(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
inline std::string HzHex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

class HazardTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
  }

  template <class Sig, class F>
  uint32_t Stub(F fn) {
    const uint32_t at = dispatch::TitleEntry(20, 0xEC0 + next_++);
    Fake<Thiscall, Sig>(at, std::move(fn));
    return at;
  }
  uint32_t Table(const std::map<uint32_t, uint32_t>& slots, uint32_t count = 48) {
    const uint32_t t = Alloc(4 * count);
    for (const auto& [k, v] : slots) memory::Store32(t + 4 * k, v);
    return t;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& s : calls) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& s : calls)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  // A game object of `size` bytes at a position, whose slot 1 returns its position and whose
  // other slots are the given ones; the table has room for 48 slots.
  uint32_t MakeObject(uint32_t size, math::Vec3f at, std::map<uint32_t, uint32_t> slots = {}) {
    const uint32_t o = Alloc(size);
    memory::Ref<core::GameObject>(o).position = at;
    if (!slots.count(1)) slots[1] = PositionSlot();
    memory::Store32(o, Table(slots));
    return o;
  }
  uint32_t PositionSlot() {
    if (positionSlot_ == 0) positionSlot_ = Stub<uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    return positionSlot_;
  }
  // A component list whose slot 2 finds a type when `has` says so.
  uint32_t MakeComponents(std::function<bool(uint32_t)> has) {
    const uint32_t l = Alloc(16);
    memory::Store32(l, Table({{2, Stub<uint32_t(uint32_t, uint32_t)>([this, has](uint32_t self, uint32_t type) {
                                 Log("find " + HzHex(type));
                                 return has(type) ? self : 0u;
                               })}}));
    return l;
  }

  // A property list of "key=value" texts.
  uint32_t Properties(const std::vector<std::string>& entries) {
    const uint32_t list = Alloc(4 * uint32_t(entries.size() + 1));
    for (size_t i = 0; i < entries.size(); ++i) memory::Store32(list + 4 * uint32_t(i), AllocString(entries[i]));
    return list;
  }

  // Sounds: items are looked up as "item <address>"; PlaySoundAt returns handles from 0x50.
  void FakeSounds() {
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("find item " + HzHex(pack) + " " + HzHex(item) + " " + std::to_string(load));
      return missingItems.count(item) ? 0u : 0x70000 + (item & 0xFFFF);
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          Log("play " + HzHex(item) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzNum(volume));
          return nextHandle++;
        });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t pack) {
      Log("load pack " + HzHex(pack));
      return 0x7700u;
    });
  }
  // The base constructor, the list state and the state mask.
  void FakeBase() {
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x108736, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("group " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
          memory::Store32(self, 0x1C7B8C);
          return self;
        });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list 10 " + HzHex(o)); });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      Log("mask " + HzHex(o) + " " + HzHex(low) + " " + HzHex(high));
      memory::Ref<core::GameObject>(o).stateMaskLow = low;
      memory::Ref<core::GameObject>(o).stateMaskHigh = high;
    });
  }
  // Emissions: template, point and velocity.
  void FakeEmit() {
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(p), b = memory::Ref<math::Vec3f>(v);
      Log("emit " + HzHex(def) + " " + HzNum(a.x) + "," + HzNum(a.y) + "," + HzNum(a.z) + " " + HzNum(b.x) + "," +
          HzNum(b.y) + "," + HzNum(b.z) + " " + HzNum(age));
    });
  }
  // RandomDirection writes the next vector of `directions` (cycling) and counts draws.
  void FakeRandomDirection() {
    Fake<Cdecl, uint32_t(uint32_t)>(0xF7922, [this](uint32_t out) {
      const math::Vec3f v = directions.empty() ? math::Vec3f{0.0f, 0.0f, 1.0f}
                                               : directions[size_t(directionDraws) % directions.size()];
      ++directionDraws;
      memory::Ref<math::Vec3f>(out) = v;
      return out;
    });
  }

  std::vector<std::string> calls;
  std::map<uint32_t, bool> missingItems;
  std::vector<math::Vec3f> directions;
  int directionDraws = 0;
  int32_t nextHandle = 0x50;

 private:
  uint32_t next_ = 0;
  uint32_t positionSlot_ = 0;
};

}  // namespace world::test_hazards
