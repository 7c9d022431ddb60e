/*
 * Runs ShieldPylon's constructor, hit handler and destructors against fakes that stand at the
 * guest addresses they call. The fakes write to a shared call log, and the tests compare that log
 * with the expected sequence, so the order of calls is checked as well as the arguments. Build
 * runs the real constructor over the faked base and model; the hit test then works on the object
 * it leaves, while the teardown test uses raw memory and sets just the table.
 */
#include "title/characters/shield_pylon.h"

#include <string>
#include <vector>

#include "title/characters/npc_type07.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using namespace characters_testing;

// Holds one pylon in guest memory with its motion and vitals members as separate fake objects. The
// health field stands behind the vitals, so a hit changes what OnHit reads next.
class ShieldPylonTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    pylon = AllocFilled(704);
    // The 0xEE fill makes a field that the constructor skips stand out: dormant would read 0xEE,
    // not 1.
    memory::FillGuest(pylon, 0xEE, 704);
    motion = MakeObject({});
    // Slot 11 answers the flag read and slot 10 logs the write, so the merged value can be
    // checked.
    SetSlot(motion, 11, Returns(0x21));
    SetSlot(motion, 10, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t v) {
      Log("motion flags " + Hex(m) + " " + Hex(v));
    }));
    vitals = MakeObject({});
    // Reads health at the time of the call, so a value lowered by the living-object fake is seen
    // at once.
    SetSlot(vitals, 9, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, vitals);
              return double(health);
            }));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t p) {
          Log("world " + Hex(o) + " " + Hex(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string(z) + " " + Hex(p));
          // Known starting bits replace the fill, so the merged masks come out as exactly 0x1010
          // and 0x91.
          Game(o).stateMaskLow = 0x10;
          Game(o).stateMaskHigh = 0x1;
          return o;
        });
    // The handle is the model's address, 248 bytes into the pylon, so h - 248 is the pylon itself.
    // Its table is swapped for a copy with slots 34 and 40 replaced, which leaves the shared table
    // untouched and still sends slot 29 to OnHit.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t h, uint32_t owner) {
      Log("model " + Hex(h) + " " + Hex(owner));
      // The table has to answer the motion and vitals slots from here on.
      const uint32_t t = Alloc(4 * 48);
      for (uint32_t s = 0; s < 48; ++s) memory::Store32(t + 4 * s, memory::Load32(ShieldPylonVtable() + 4 * s));
      memory::Store32(t + 4 * 34, Returns(motion));
      memory::Store32(t + 4 * 40, Returns(vitals));
      memory::Store32(h - 248, t);
      return h;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t)>(0x337A7, [this](uint32_t o) { Log("marker " + Hex(o)); return true; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("item " + memory::ReadGuestCString(pack, 16) + " " + memory::ReadGuestCString(item, 16) + " " +
          std::to_string(load));
      return 0x7700u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t clip, float b, uint32_t f) {
      Log("blend " + Hex(p) + " " + Hex(clip) + " " + std::to_string(b) + " " + std::to_string(f));
      return 0u;
    });
    // Takes the amount from hit + 8, the same float that OnHit compares with the ignored amount.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) {
      Log("living " + Hex(o) + " " + Hex(r));
      health -= memory::LoadF32(r + 8);
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  }
  void Build() {
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(kShieldPylonConstructAt, pylon, 0x5151u,
                                                                               1.0f, 2.0f, 3.0f, 0x6161u);
  }
  ShieldPylon& P() { return memory::Ref<ShieldPylon>(pylon); }
  uint32_t pylon = 0, motion = 0, vitals = 0;
  float health = 10.0f;
};

// The log pins the order: base, model, mask, motion flags, list, marker, then the lookup and the
// idle clip. The flags show 0x21 merged with 0x100, and the player is at pylon + 260.
TEST_F(ShieldPylonTest, ConstructionStartsDormantOnItsIdleAnimation) {
  Build();
  EXPECT_EQ(P().dormant, 1);
  EXPECT_EQ(P().idleAnimation, 0x7700u);
  EXPECT_EQ(Game(pylon).stateMaskLow, 0x1010u);
  EXPECT_EQ(Game(pylon).stateMaskHigh, 0x91u);
  const std::string o = Hex(pylon);
  EXPECT_EQ(calls, (std::vector<std::string>{"world " + o + " 5151 1.000000 2.000000 3.000000 6161",
                                             "model " + Hex(pylon + 248) + " " + o, "mask " + o + " 1010 91",
                                             "motion flags " + Hex(motion) + " 121", "list10 " + o, "marker " + o,
                                             "item pylon pylon_idle 1",
                                             "blend " + Hex(pylon + 260) + " 7700 0.000000 6"}));
}

TEST_F(ShieldPylonTest, HitsCountOnlyOnceAwakeAndNotAtTheIgnoredAmount) {
  Build();
  const uint32_t hit = Alloc(40);
  memory::StoreF32(hit + 8, 4.0f);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kShieldPylonOnHitAt, pylon, hit);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(health, 10.0f);

  // Waking is done by hand here, so the ignored amount is tested apart from the dormant check.
  P().dormant = 0;
  memory::StoreF32(hit + 8, kShieldPylonIgnoredHit());
  Call<Thiscall, void(uint32_t, uint32_t)>(kShieldPylonOnHitAt, pylon, hit);
  EXPECT_TRUE(calls.empty());

  memory::StoreF32(hit + 8, 4.0f);
  // Goes through slot 29 of the pylon's own table, which also proves that the table leads to
  // OnHit.
  Call<Thiscall, void(uint32_t, uint32_t)>(core::VirtualSlot(pylon, 29), pylon, hit);
  EXPECT_EQ(calls, std::vector<std::string>{"living " + Hex(pylon) + " " + Hex(hit)});
  EXPECT_EQ(health, 6.0f);

  // Exactly 0 is the end.
  calls.clear();
  memory::StoreF32(hit + 8, 6.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(kShieldPylonOnHitAt, pylon, hit);
  EXPECT_EQ(calls.back(), "retire " + Hex(pylon));
}

TEST_F(ShieldPylonTest, EveryPylonDestroyedLowersTheShieldSourcesByOne) {
  Fake<Thiscall, void(uint32_t)>(0x105094, [this](uint32_t h) { Log("~model " + Hex(h)); });
  Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("~world " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  const uint32_t boss = Alloc(2560);
  memory::Ref<NpcType07>(boss).shieldSources = 4;
  memory::Store32(0x453A60, boss);
  // The same memory is torn down twice, so the table is stored again before each round; the count
  // goes from 4 to 2.
  for (int i = 0; i < 2; ++i) {
    memory::Store32(pylon, ShieldPylonVtable());
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(core::VirtualSlot(pylon, 20), pylon, 1u)), pylon);
    EXPECT_EQ(calls, (std::vector<std::string>{"~model " + Hex(pylon + 248), "~world " + Hex(pylon),
                                               "free " + Hex(pylon)}));
  }
  EXPECT_EQ(memory::Ref<NpcType07>(boss).shieldSources, 2);
  // With no NpcType07 nothing else changes.
  memory::Store32(0x453A60, 0);
  // Flags of 0 take the path that does not free, and the cleared pointer leaves the count at 2.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kShieldPylonDeletingDestructorAt, pylon, 0u);
  EXPECT_EQ(memory::Ref<NpcType07>(boss).shieldSources, 2);
}

}  // namespace
}  // namespace characters
