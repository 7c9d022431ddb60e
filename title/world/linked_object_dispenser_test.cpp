/*
 * Runs the dispenser's guest routines by address, with nearly everything they call replaced by
 * fakes. The fakes append a line to a shared log, and the tests compare that log with the expected
 * one, so the order of side effects is checked along with the arguments. The fixture builds one
 * object whose virtual tables lead to a fake part, player and holder. Individual tests add the
 * fakes that only they need, then set fields and call the routine.
 */
#include "title/world/linked_object_dispenser.h"

#include "title/world/object_frame.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// Lays out the chain the code walks: the object's slot 35 gives the model at +268, the model's
// slot 7 gives the part, and the part's slot 10 gives the player. Slot 37 gives the separate
// holder object.
class LinkedObjectDispenserTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // These three values appear in the expected results: 0.2 as the blend argument, 1.0 inside the
    // placing distance, and 2.5 as the component's float.
    PlantF32(0x1B4A24, 0.2f);
    PlantF32(0x1B49E0, 1.0f);
    PlantF32(0x1B5924, 2.5f);
    FakeSounds();
    FakeBase();
    player = Alloc(64);
    // The animated part, the MemberD and the holder each check that they are asked of themselves.
    const uint32_t part = Alloc(16);
    // The table indices 1, 10 and 13 must match the slot constants in the dispenser's source.
    memory::Store32(part, Table({{1, Stub<void(uint32_t, uint32_t, float)>([this, part](uint32_t p, uint32_t r, float k) {
                                   EXPECT_EQ(p, part);
                                   // Keeps the record's address so that the update test can check
                                   // that the frame routine gets the same one.
                                   step = r;
                                   const MotionStep& s = memory::Ref<MotionStep>(r);
                                   Log("step " + std::string(s.object == self ? "self " : "other ") + HzNum(s.scale) +
                                       " " + HzNum(k));
                                 })},
                                 {10, Stub<uint32_t(uint32_t)>([this, part](uint32_t p) {
                                    EXPECT_EQ(p, part);
                                    Log("player");
                                    return player;
                                  })},
                                 {13, Stub<double(uint32_t)>([part](uint32_t p) {
                                    EXPECT_EQ(p, part);
                                    // This value is exact in both double and float, so narrowing
                                    // it in Update does not disturb the logged text.
                                    return 0.75;
                                  })}}));
    memberD = Alloc(16);
    memory::Store32(memberD, Table({{5, Stub<uint32_t(uint32_t)>([this](uint32_t m) {
                                       EXPECT_EQ(m, memberD);
                                       // An arbitrary handle that the update test's comparison
                                       // fake recognises, which shows that the value came from
                                       // slot 5.
                                       return 0x5050u;
                                     })},
                                    {8, Stub<uint8_t(uint32_t)>([this](uint32_t m) {
                                       EXPECT_EQ(m, memberD);
                                       // Read when the stub is called, so a test can change the
                                       // answer between two updates.
                                       return holds;
                                     })},
                                    {9, Stub<uint8_t(uint32_t)>([this](uint32_t m) {
                                       EXPECT_EQ(m, memberD);
                                       return attached;
                                     })}}));
    // The size equals that of the whole dispenser, and the position is the starting point for the
    // placements expected below.
    self = MakeObject(720, {10.0f, 20.0f, 0.0f},
                      {{29, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t r) {
                          EXPECT_EQ(o, self);
                          // Reads the value back from +8, where Update stores the stage points.
                          Log("hit " + HzNum(memory::LoadF32(r + 8)));
                        })},
                       {35, Stub<uint32_t(uint32_t)>([](uint32_t o) { return o + 268; })},
                       {37, Stub<uint32_t(uint32_t)>([this](uint32_t o) {
                          EXPECT_EQ(o, self);
                          return memberD;
                        })}});
    // The model is embedded, so its table address is written into the object's own memory at +268.
    memory::Store32(self + 268, Table({{7, Stub<uint32_t(uint32_t)>([this, part](uint32_t h) {
                                          EXPECT_EQ(h, self + 268);
                                          return part;
                                        })}}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      // A side pointing along negative Y makes the outward direction positive Y, so only the Y
      // coordinate of a placed object should change.
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    // Always answers a quarter turn but logs both arguments, so a swapped order would show up in
    // the log.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan2 " + HzNum(y) + " " + HzNum(x));
      return int64_t(0x4000);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t i, float b, uint32_t f) {
      // The word "other" gets into the log only when the player is the wrong one, which makes the
      // comparison fail.
      Log(std::string("blend ") + (p == player ? "" : "other ") + HzHex(i) + " " + HzNum(b) + " " + HzHex(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x14EDD, [this](uint32_t p, uint32_t i, uint32_t f) {
      Log(std::string("from current ") + (p == player ? "" : "other ") + HzHex(i) + " " + HzHex(f));
      return 0u;
    });
    Fake<Cdecl, bool(uint32_t, float, uint32_t)>(0x366B0, [this](uint32_t o, float f, uint32_t v) {
      Log("component " + HzHex(o) + " " + HzNum(f) + " " + HzHex(v));
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5284F, [this](uint32_t n) {
      Log("release pair " + HzHex(n));
      // Imitates the unlinking by moving the list head to the node's first word, its next pointer.
      // Without this a second release would find the same object again.
      memory::Store32(self + 252, memory::Load32(n));
      return 0u;
    });
  }
  // Creates an object that logs its placing and turning, and puts a node for it at the head of the
  // list. The node has its next pointer at +0 and the object at +12. Pass the previous head as the
  // argument to keep older nodes reachable.
  uint32_t Linked(uint32_t next = 0) {
    const uint32_t o = MakeObject(96, {0, 0, 0}, {{0, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
                                                    const math::Vec3f v = memory::Ref<math::Vec3f>(p);
                                                    Log("place " + HzHex(o) + " " + HzNum(v.x) + "," + HzNum(v.y) + "," +
                                                        HzNum(v.z));
                                                  })},
                                                  {2, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t h) {
                                                    Log("turn " + HzHex(o) + " " + HzHex(h));
                                                  })}});
    const uint32_t node = Alloc(16);
    memory::Store32(node, next);
    memory::Store32(node + 12, o);
    D().linked = node;
    return o;
  }
  // Makes a fresh reference from the guest address on each use.
  LinkedObjectDispenser& D() { return memory::Ref<LinkedObjectDispenser>(self); }

  uint32_t self = 0, player = 0, memberD = 0, step = 0;
  uint8_t holds = 0, attached = 0;
};

TEST_F(LinkedObjectDispenserTest, ReleasePlacesLinkedObjectsInFront) {
  // Nothing linked: nothing happens.
  Call<Thiscall, void(uint32_t)>(0xFDFD4, self + 248);
  // An empty log shows that the early return comes before any call, and the next check shows that
  // the opening animations are not used up by an empty release.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(D().opened, 0);
  // The two half sizes differ so that the test can tell the larger one is used.
  memory::Ref<core::GameObject>(self).rectHalfSize[0] = 2.0f;
  memory::Ref<core::GameObject>(self).rectHalfSize[1] = 3.0f;
  const uint32_t first = Linked();
  const uint32_t firstNode = D().linked;
  // The second node points to the first, so releases take the second object and then the first.
  const uint32_t second = Linked(firstNode);
  const uint32_t secondNode = D().linked;
  // The negative zero in the expected arctangent arguments comes from negating a side X of 0.
  Call<Thiscall, void(uint32_t)>(0xFDFD4, self + 248);
  // Placed 3 + 1 along -side (0, 1, 0), facing it.
  EXPECT_EQ(calls, (std::vector<std::string>{"find item 1C6E9C 1C6EA4 1", "find item 1C6E9C 1C6E88 1", "player",
                                             "blend 76EA4 0.2 802", "player", "from current 76E88 806",
                                             "place " + HzHex(second) + " 10,24,0", "atan2 1 -0",
                                             "turn " + HzHex(second) + " 4000", "mask " + HzHex(second) + " 200 0",
                                             "component " + HzHex(second) + " 2.5 1B70F8",
                                             "release pair " + HzHex(secondNode)}));
  EXPECT_EQ(D().opened, 1);
  // The next release places the next object without the animations.
  memory::Ref<core::GameObject>(self).rectHalfSize[0] = 5.0f;
  // Empties the log so that the checks below see only the second release.
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFDFD4, self + 248);
  EXPECT_EQ(Count("blend") + Count("from current"), 0);
  // The larger half size is now 5, so the distance is 5 + 1 = 6 and Y goes from 20 to 26.
  EXPECT_EQ(Matching("place"), (std::vector<std::string>{"place " + HzHex(first) + " 10,26,0"}));
}

TEST_F(LinkedObjectDispenserTest, ConstructsAndAnswers) {
  // This fake writes no fields, so the values checked below must come from the dispenser's own
  // construction.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0xDA58E, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t w) {
        Log("world object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(w));
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t h, uint32_t o) {
    Log(std::string("holder") + (h == self + 268 && o == self + 248 ? "" : " wrong"));
    return h;
  });
  // Plants the property name at the address the constructor uses as its key, so that the lookup
  // can match the entry passed in below.
  PlantString(0x1C6DB4, "text");
  // Fills everything after the world object part, 720 - 248 = 472 bytes, with a non-zero pattern.
  // A field the constructor forgot would keep the pattern and fail the checks for zero.
  memory::FillGuest(self + 248, 0x6B, 472);
  // Old bits are planted here, while the expected log has a mask of 0 and 10: the constructor must
  // not merge them in.
  memory::Ref<core::GameObject>(self).stateMaskLow = 0xFF;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
                0xFDEE3, self, 0x4E4E, 1.0f, 2.0f, 3.0f, Properties({"text=hello"}), 0x2222)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C6DD4u);
  EXPECT_EQ(D().targetVtable, 0x1C6DC4u);
  // The combined value is zero only if both list heads are.
  EXPECT_EQ(D().linked | D().secondList, 0u);
  EXPECT_EQ(D().slot, -1);
  EXPECT_EQ(D().targetByte, 0);
  EXPECT_EQ(D().opened, 0);
  EXPECT_EQ(memory::ReadGuestCString(D().propertyText, 8), "hello");
  EXPECT_EQ(calls, (std::vector<std::string>{"world object 4E4E 1,2,3 2222", "holder", "mask " + HzHex(self) + " 0 10",
                                             "list 10 " + HzHex(self)}));
  // The text is asked for through the second base and the model through the object itself,
  // matching the two calling addresses.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xFDF6D, self + 248)), D().propertyText);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xFDF74, self)), self + 268);
}

TEST_F(LinkedObjectDispenserTest, UpdateStepsAndAppliesItsSelfHits) {
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
    EXPECT_EQ(o, self);
    Log("activation " + std::to_string(r));
    return true;
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, self);
    EXPECT_EQ(r, step) << "the record the part stepped with";
    Log("frame");
    return uint8_t(0);
  });
  // Holds the address seen at construction so that the destroying fake can check that each record
  // is destroyed before the next one is made.
  uint32_t record = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [this, &record](uint32_t r, uint32_t o) {
    EXPECT_EQ(o, self);
    record = r;
    return r;
  });
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [&record](uint32_t r) { EXPECT_EQ(r, record); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t other) {
    EXPECT_EQ(other, 0u);
    // Only the handle supplied by the holder's slot 5 counts as different, so the counter runs
    // only if Update asked for that handle.
    return h == 0x5050 ? 1u : 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0xD9FD1, [this](uint32_t o) { Log(o == self ? "hold counter" : "hold counter other"); });
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log(o == self ? "retire" : "retire other"); });
  Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC13), [this](int32_t s) {
    Log("active? " + std::to_string(s));
    // The slot is always reported active, which leaves the holder's two answers to decide whether
    // it is switched off.
    return 1u;
  });
  Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t s, uint8_t r) {
    Log("slot off " + std::to_string(s) + " " + std::to_string(r));
  });
  WorldObject& w = D().base;
  // The hit stub leaves the stage alone, so here the loop ends because the two hits run out and
  // not because the stage limit is reached.
  w.selfHits = 2;
  w.stage = 0;
  w.stageCount = 2;
  // A negative value checks that the sign survives the conversion to float.
  w.stagePoints = -7;
  w.large = 1;
  w.destroyed = 1;
  D().slot = 4;
  // While the holder holds, the distance check must be missing from the log and the slot must be
  // switched off at the end.
  holds = 1;
  Call<Thiscall, void(uint32_t)>(0x102CFF, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"step self 1 0.75", "hold counter", "frame", "hit -7", "hit -7", "retire",
                                             "active? 4", "slot off 4 0"}));
  EXPECT_EQ(w.selfHits, 0);
  // Not held: the activation runs; attached: the slot stays.
  holds = 0;
  // This question comes first, so the log has no activity query at all. The cleared hold answer
  // would prevent the switching off as well.
  attached = 1;
  w.destroyed = 0;
  // The stage already equals the count, so no hit is sent and all three stay pending.
  w.selfHits = 3;
  w.stage = 2;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x102CFF, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"step self 1 0.75", "activation 600", "hold counter", "frame"}));
  EXPECT_EQ(w.selfHits, 3);
}

TEST_F(LinkedObjectDispenserTest, Teardown) {
  Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC10), [this](int32_t s) {
    Log("occupied? " + std::to_string(s));
    // Mirrors the rule that -1 stands for no slot.
    return s >= 0 ? 1u : 0u;
  });
  Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC13), [this](int32_t s) {
    Log("active? " + std::to_string(s));
    return 1u;
  });
  Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t s, uint8_t r) {
    Log("slot off " + std::to_string(s) + " " + std::to_string(r));
  });
  Fake<Thiscall, void(uint32_t)>(0x105094, [this](uint32_t h) { Log(h == self + 268 ? "~holder" : "~holder wrong"); });
  Fake<Thiscall, void(uint32_t)>(0xF799A, [this](uint32_t p) { Log(p == self + 248 ? "~target" : "~target wrong"); });
  // Logs the object's table word when the base teardown begins, which shows that Destroy has
  // already written its own table.
  Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("~world object " + HzHex(memory::Load32(o))); });
  // The same object can be torn down twice because the fakes release nothing. The first round has
  // a live slot and the second has none.
  for (int32_t slot : {5, -1}) {
    D().slot = slot;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFDF7B, self);
    std::vector<std::string> want = {"occupied? " + std::to_string(slot)};
    // The activity query and the switching off are expected only when the slot counts as occupied.
    if (slot >= 0) want.insert(want.end(), {"active? 5", "slot off 5 0"});
    want.insert(want.end(), {"~holder", "~target", "~world object 1C6DD4"});
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
