/*
 * Gives tests a character record filled in by hand instead of by its constructor, so state code
 * can run on it alone. Slot fakes read and write the fixture's `health` and `heading`, so a value
 * the code sets is what it reads back later. Actions go to `calls` in the order they happen, and
 * random draws come from the `draws` queue. TearDown empties the player slots that SetUp filled.
 */
#pragma once
// A bare NpcType09 record for the families that act on one already built: its table answers
// the position, heading, model, health and owned-object slots with fakes; two heroes stand in
// the player slots; animations, items, draws, retirements and the state mask are logged.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "title/characters/npc_type09.h"
#include "title/characters/test_characters.h"

namespace characters::characters_testing {

// The format attribute makes the compiler check arguments against the format string; it sits on a
// separate declaration because GCC refuses it after the parameter list of a definition.
inline std::string N9TestFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string N9TestFormat(const char* format, ...) {
  // vsnprintf cuts longer lines to 159 characters and always terminates them.
  char b[160];
  va_list a;
  va_start(a, format);
  std::vsnprintf(b, sizeof b, format, a);
  va_end(a);
  return b;
}

class NpcType09RecordTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    npc = Alloc(1288);
    vitals = MakeObject({});
    SetSlot(vitals, 9, Stub<Thiscall, float(uint32_t)>([this](uint32_t v) {
      EXPECT_EQ(v, vitals);
      return health;
    }));
    SetSlot(vitals, 7, Stub<Thiscall, float(uint32_t)>([this](uint32_t v) {
      EXPECT_EQ(v, vitals);
      return 100.0f;
    }));
    // Stores the value as well as logging it, so slot 9 returns the new health on the next query.
    SetSlot(vitals, 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t o, float v) {
      EXPECT_EQ(o, vitals);
      Log(N9TestFormat("health %g", v));
      health = v;
    }));
    owned = MakeObject({});
    SetSlot(owned, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t h) {
      EXPECT_EQ(o, owned);
      Log(N9TestFormat("owned hit 0x%X", h));
    }));
    model = Alloc(64);
    // Borrows the table of a throwaway object; its slot 1 already answers with the position at
    // +56, so the record needs no stub for it.
    const uint32_t t = memory::Load32(MakeObject({}));
    memory::Store32(npc, t);
    SetSlot(npc, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<math::Vec3f>(p);
      Log(N9TestFormat("moveto %g %g %g", Game(o).position.x, Game(o).position.y, Game(o).position.z));
    }));
    SetSlot(npc, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, npc);
      heading = uint16_t(h);
      Log(N9TestFormat("heading 0x%X", uint32_t(h)));
    }));
    SetSlot(npc, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return heading;
    }));
    SetSlot(npc, 35, Returns(model));
    SetSlot(npc, 40, Returns(vitals));
    SetSlot(npc, 41, Returns(owned));
    // These three members go through the same routine that CharacterRigTest runs on its own
    // handle.
    for (uint32_t at : {offsetof(NpcType09, target), offsetof(NpcType09, summonedA), offsetof(NpcType09, summonedB)}) {
      Call<Thiscall, uint32_t(uint32_t)>(0x13C80, npc + uint32_t(at));
    }
    // No constructor runs on the record, so the states' links back to their owner must be set
    // here.
    N().stateMachine.requested = kNoStateRequest;
    N().idleState.base.owner = npc;
    N().summonState.base.owner = npc;
    N().hiddenState.base.owner = npc;
    N().approachState.base.owner = npc;
    N().attackState.currentAttack = -1;
    // The play fake depends on this offset: it expects its player at model + 8 + 4.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1050BD, [](uint32_t m) { return m + 8; });
    // The item returned is the name's address plus 0x10000000, which lets ItemName recover the
    // text: a name at 0x2000 gives item 0x10002000.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t name, uint32_t load) {
      EXPECT_EQ(load, 1u);
      return name + 0x10000000u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t item, float in, float out, uint32_t f) {
          EXPECT_EQ(player, model + 8 + 4);
          Log(N9TestFormat("play %s %g %g 0x%X", ItemName(item).c_str(), in, out, f));
          return 0u;
        });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      // Draws are used up front first, and an empty queue yields 0.99: with {0.1} the first draw
      // is 0.1 and the following ones 0.99.
      const double r = draws.empty() ? 0.99 : draws.front();
      if (!draws.empty()) draws.erase(draws.begin());
      Log(N9TestFormat("draw %g", r));
      return r;
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log(N9TestFormat("retire 0x%X", o)); });
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 1900);
      Game(heroes[i]).stateMaskLow = 0x100010;
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
  }
  void TearDown() override {
    // The slots lie at fixed addresses outside the fixture, so they are cleared before the base
    // teardown to leave no pointer to this test's heroes.
    for (uint32_t i = 0; i < 2; ++i) memory::Store32(0x44A88C + 184 * i, 0);
    CharactersTest::TearDown();
  }
  NpcType09& N() { return memory::Ref<NpcType09>(npc); }
  // The name behind an item of the fake pack.
  std::string ItemName(uint32_t item) {
    return item >= 0x10000000u ? memory::ReadGuestCString(item - 0x10000000u, 63) : N9TestFormat("0x%X", item);
  }
  // rfind with position 0 matches at the start of a line alone, so this keeps the lines beginning
  // with `p`, in call order.
  std::vector<std::string> Starting(const std::string& p) const {
    std::vector<std::string> out;
    for (const std::string& s : calls) {
      if (s.rfind(p, 0) == 0) out.push_back(s);
    }
    return out;
  }

  uint32_t npc = 0, vitals = 0, owned = 0, model = 0;
  uint32_t heroes[2] = {};
  float health = 100.0f;
  uint16_t heading = 0;
  std::vector<double> draws;
};

}  // namespace characters::characters_testing
