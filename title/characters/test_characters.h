#pragma once
// A fixture for the character families: the link-node pool, the state mask as plain words,
// fakes at test entries of this role, and objects whose table slots are chosen fakes.

#include <cstdint>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/core/game_object.h"

namespace characters::characters_testing {

using guest::Cdecl;
using guest::Thiscall;

inline constexpr uint32_t CharactersTestEntry(uint32_t k) { return dispatch::TitleEntry(22, 0xE00 + k); }

inline std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// "script 0x<name's address>", the wording some tests keep for a started script.
inline std::string LowerHexScriptLine(uint32_t name) {
  char b[32];
  std::snprintf(b, sizeof b, "script 0x%x", name);
  return b;
}

class CharactersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
  }

  template <class Conv, class Sig, class F>
  uint32_t Stub(F fn) {
    const uint32_t at = CharactersTestEntry(next_++);
    Fake<Conv, Sig>(at, std::move(fn));
    return at;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  // A routine of one object argument (cdecl) that must be handed `of` and logs `line`.
  void LogAskedOf(uint32_t at, uint32_t of, const std::string& line) {
    Fake<Cdecl, void(uint32_t)>(at, [this, of, line](uint32_t o) {
      EXPECT_EQ(o, of) << line;
      Log(line);
    });
  }

  // The state mask read and written as plain words; every write is logged.
  void FakeStateMask() {
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      Log("mask " + Hex(o) + " " + Hex(low) + " " + Hex(high));
      memory::Ref<core::GameObject>(o).stateMaskLow = low;
      memory::Ref<core::GameObject>(o).stateMaskHigh = high;
    });
  }

  // An object of `size` bytes with a table of 48 slots: slot 1 hands out the position field
  // (+56), the given slots the given entries, the rest 0.
  uint32_t MakeObject(const std::map<uint32_t, uint32_t>& slots, uint32_t size = 96) {
    const uint32_t o = Alloc(size);
    const uint32_t t = Alloc(4 * 48);
    memory::Store32(t + 4, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 56; }));
    for (const auto& s : slots) memory::Store32(t + 4 * s.first, s.second);
    memory::Store32(o, t);
    return o;
  }
  // An entry that returns `value` (no arguments but this). It must be asked of `of`, or where
  // that is 0 of an object whose table holds it, so a slot asked of the wrong object shows (an
  // entry planted in an image table that a class's own table passes its slot on to names `of`).
  uint32_t Returns(uint32_t value, uint32_t of = 0) {
    const uint32_t at = CharactersTestEntry(next_);
    return Stub<Thiscall, uint32_t(uint32_t)>([value, at, of](uint32_t self) {
      if (of != 0) {
        EXPECT_EQ(self, of) << "entry " << Hex(at);
      } else {
        EXPECT_TRUE(TableHolds(self, at)) << "entry " << Hex(at) << " asked of " << Hex(self);
      }
      return value;
    });
  }
  // Whether the table of the object at `self` holds `entry` in one of its first 64 slots.
  static bool TableHolds(uint32_t self, uint32_t entry) {
    const uint32_t table = memory::Load32(self);
    for (uint32_t s = 0; s < 64; ++s) {
      if (memory::Load32(table + 4 * s) == entry) return true;
    }
    return false;
  }
  void SetSlot(uint32_t object, uint32_t slot, uint32_t at) { memory::Store32(memory::Load32(object) + 4 * slot, at); }
  core::GameObject& Game(uint32_t o) { return memory::Ref<core::GameObject>(o); }

  std::vector<std::string> calls;

 protected:
  uint32_t next_ = 0;
};

}  // namespace characters::characters_testing

namespace characters::characters_testing {

// A character whose parts hand out four AI channels and a target record, all of fakes that log
// their calls; two heroes in the player slots; the real handles, distances and angles.
class CharacterRigTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // The direction's angle, to the nearest unit (arguments y, x).
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::lround(std::atan2(double(y), double(x)) * 32768.0 / 3.141592653589793) & 0xFFFF);
    });
    PlantF32(0x1BD134, 0.0054931640625f);     // degrees per angle unit
    PlantF32(0x1B7B58, 99999.0f);             // distance with no hero
    PlantF32(0x1B80A4, 321.0f);               // goal value of an engage
    handle = Alloc(4);
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, handle);
    record = Channel("record", {4, 12, 14, 16}, {{5, handle}});
    SetSlot(record, 7, Returns(recordPoint = Alloc(12)));
    target = Channel("target", {3, 7}, {{5, record}});
    SetSlot(target, 6, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t t) {
      EXPECT_EQ(t, target);
      return flags;
    }));
    SetSlot(target, 7, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t t, uint32_t v) {
      EXPECT_EQ(t, target);
      Log("target 7 " + Hex(v));
      flags = v;
    }));
    SetSlot(target, 8, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t t) {
      EXPECT_EQ(t, target);
      return status;
    }));
    facingRecord = Channel("facing", {}, {{7, facingPoint = Alloc(12)}});
    facing = Channel("facingChannel", {}, {{5, facingRecord}});
    behaviour = Channel("behaviour", {4}, {});
    for (uint32_t s : {5u, 6u, 7u}) {
      SetSlot(behaviour, s, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, s](uint32_t b, uint32_t o, uint32_t v) {
        EXPECT_EQ(b, behaviour);
        Log("behaviour " + std::to_string(s) + " " + Hex(o) + " " + Hex(v));
      }));
    }
    SetSlot(behaviour, 9, Returns(current = Alloc(20)));
    goal = Channel("goal", {10}, {});
    for (uint32_t s : {8u, 12u}) {
      SetSlot(goal, s, Stub<Thiscall, void(uint32_t, float)>([this, s](uint32_t g, float v) {
        EXPECT_EQ(g, goal);
        Log("goal " + std::to_string(s) + " " + std::to_string(v));
      }));
    }
    parts = MakeObject({{6, Returns(behaviour)}, {8, Returns(target)}, {9, Returns(facing)}, {12, Returns(goal)}});
    self = MakeObject({{35, Returns(parts)}});
    // A class's fixture may copy this table into its own object's: the heading slots must be
    // asked of an object whose table holds them.
    const uint32_t headingAt = CharactersTestEntry(next_);
    SetSlot(self, 3, Stub<Thiscall, uint16_t(uint32_t)>([this, headingAt](uint32_t s) {
      EXPECT_TRUE(TableHolds(s, headingAt)) << Hex(s);
      return heading;
    }));
    const uint32_t turnAt = CharactersTestEntry(next_);
    SetSlot(self, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this, turnAt](uint32_t s, int32_t h) {
      EXPECT_TRUE(TableHolds(s, turnAt)) << Hex(s);
      Log("heading " + Hex(uint32_t(h)));
    }));
    Game(self).position = {100.0f, 200.0f, 5.0f};
    Game(self).stateMaskLow = 0x10;
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 1900);
      Game(heroes[i]).stateMaskLow = 0x10;
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
  }
  // An object whose listed slots log their one-word argument and whose `values` slots return words.
  uint32_t Channel(const std::string& name, std::initializer_list<uint32_t> logged,
                   const std::map<uint32_t, uint32_t>& values) {
    const uint32_t o = MakeObject({});
    for (uint32_t s : logged) {
      SetSlot(o, s, Stub<Thiscall, void(uint32_t, uint32_t)>([this, name, s, o](uint32_t self, uint32_t v) {
        EXPECT_EQ(self, o) << name;
        Log(name + " " + std::to_string(s) + " " + Hex(v));
      }));
    }
    for (const auto& v : values) {
      SetSlot(o, v.first, Stub<Thiscall, uint32_t(uint32_t)>([name, o, value = v.second](uint32_t self) {
        EXPECT_EQ(self, o) << name;
        return value;
      }));
    }
    return o;
  }
  // Scripts that `character` starts log "script <name>": the name's address for a name of the
  // image, its text for one built on the stack (the player scripts); `line` words it otherwise.
  void LogStartedScripts(uint32_t character, std::function<std::string(uint32_t name)> line = {}) {
    const uint32_t binding = MakeObject({{1, Returns(0)}});
    SetSlot(character, 39, Returns(binding));
    // The empty script object stands for the character's script; the manager finds the slot of
    // that script's name.
    const uint32_t emptyTable = Alloc(32);
    const uint32_t scriptName = AllocString("none");
    memory::Store32(emptyTable + 20, Returns(scriptName));
    memory::Store32(0x1DF280, emptyTable);
    const uint32_t manager = Alloc(16);
    Fake<Cdecl, uint32_t()>(0x698E2, [manager] { return manager; });
    const uint32_t slotObject = MakeObject({});
    SetSlot(slotObject, 0, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>([slotObject](uint32_t s, uint32_t r, uint32_t name) {
      EXPECT_EQ(s, slotObject);
      memory::Store32(r + 8, name);
      return r;
    }));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69860, [slotObject, manager, scriptName](uint32_t m, uint32_t name) {
      EXPECT_EQ(m, manager);
      EXPECT_EQ(name, scriptName);
      return slotObject;
    });
    SetSlot(behaviour, 4, Stub<Thiscall, void(uint32_t, uint32_t)>([this, line](uint32_t b, uint32_t ref) {
      EXPECT_EQ(b, behaviour);
      const uint32_t name = memory::Load32(ref + 8);
      if (line) {
        Log(line(name));
      } else if (name >= 0x1B0000 && name < 0x1F0000) {
        Log("script " + Hex(name));
      } else {
        std::string s;
        for (uint32_t i = 0; memory::Load8(name + i) != 0 && i < 32; ++i) s += char(memory::Load8(name + i));
        Log("script " + s);
      }
    }));
  }
  void PlaceHero(uint32_t i, float x, float y) { Game(heroes[i]).position = {x, y, 9.0f}; }
  void RemoveHero(uint32_t i) { memory::Store32(0x44A88C + 184 * i, 0); }
  uint32_t Target() { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, handle); }
  void SetTarget(uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, o); }

  uint32_t self = 0, parts = 0, behaviour = 0, target = 0, facing = 0, facingRecord = 0, goal = 0, record = 0;
  uint32_t handle = 0, recordPoint = 0, facingPoint = 0, current = 0;
  uint32_t heroes[2] = {};
  uint32_t flags = 0x101;
  uint16_t status = 0;
  uint16_t heading = 0;
};

}  // namespace characters::characters_testing
