/*
 * Runs commands by guest address through Command and checks what they return, which calls they
 * make and what state they leave. The fixture plants two tables of stubs, one for the tracker and
 * one for the part that the tracker hands out; the stubs assert their receiver, and the setters
 * write to the shared calls log. Commands within a test run in sequence, so a later expectation
 * often rests on the words or flags an earlier command left. Clearing calls separates one group
 * from the next.
 */
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;

// The stubs read these members when they are called, not when they are made, so a test can change
// hasTarget or trackerFlags at any time after SetUp.
class TrackerCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    PlantF32(0x1B4994, 4.0f);
    // The index is the slot number in the table. Slots without a stub stay zero.
    std::vector<uint32_t> p(20, 0);
    p[3] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      return uint8_t(hasTarget ? 0x40 : 0);
    });
    p[4] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t s, uint32_t o) {
      EXPECT_EQ(s, targetPart);
      Log("part.target " + Hex(o));
    });
    p[5] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      return targetHandle;
    });
    p[7] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      return targetPosition;
    });
    p[9] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t s, uint32_t t) {
      EXPECT_EQ(s, targetPart);
      Log("part.name " + memory::ReadGuestCString(t, 300));
    });
    p[10] = Stub<Thiscall, void(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      Log("part.reset");
    });
    // The top bit of 0xB7 is set, so a command that sign-extended the byte would return 0xFFFFFFB7
    // and fail its check.
    p[11] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      return uint8_t(0xB7);
    });
    p[12] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t s, uint32_t v) {
      EXPECT_EQ(s, targetPart);
      Log("part.value " + Hex(v));
    });
    p[13] = Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      return wordA;
    });
    // The parameter is 16 bits wide, so the value kept and logged is the low half of a wider
    // argument.
    p[14] = Stub<Thiscall, void(uint32_t, uint16_t)>([this](uint32_t s, uint16_t v) {
      EXPECT_EQ(s, targetPart);
      wordA = v;
      Log("part.A " + Hex(v));
    });
    p[15] = Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, targetPart);
      return wordB;
    });
    p[16] = Stub<Thiscall, void(uint32_t, uint16_t)>([this](uint32_t s, uint16_t v) {
      EXPECT_EQ(s, targetPart);
      wordB = v;
      Log("part.B " + Hex(v));
    });
    // The part's first word holds its table address, which is how virtual calls reach the stubs.
    memory::Store32(targetPart, Table(p));
    std::vector<uint32_t> t(8, 0);
    t[5] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, tracker);
      return targetPart;
    });
    t[6] = Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, tracker);
      return trackerFlags;
    });
    t[7] = Stub<Thiscall, void(uint32_t, uint16_t)>([this](uint32_t s, uint16_t v) {
      EXPECT_EQ(s, tracker);
      trackerFlags = v;
      Log("tracker.flags " + Hex(v));
    });
    memory::Store32(tracker, Table(t));
    // Allocated after the p[7] stub is made, which works because that stub reads the member
    // through this. Twelve bytes hold one x, y, z.
    targetPosition = Alloc(12);
    object = Placed(3, 4, 5);
  }
  bool hasTarget = false;
  uint16_t wordA = 0, wordB = 0, trackerFlags = 0;
  uint32_t targetPosition = 0, object = 0, found = 0;
};

TEST_F(TrackerCommandsTest, TargetIsSetAndReadThroughTheHandle) {
  const uint32_t other = Placed(9, 9, 9);
  EXPECT_EQ(Command(0xD215A, object, other), 0u);
  // A zero target is not filtered out: it reaches the part like any other value.
  EXPECT_EQ(Command(0xD215A, object, 0), 0u);
  EXPECT_EQ(Matching("part.target"), (std::vector<std::string>{"part.target " + Hex(other), "part.target 0"}));
  // The part.target stub only logs, so the two commands above leave nothing to read back until
  // SetTarget fills the handle.
  EXPECT_EQ(Command(0xD219A, object), 0u);
  SetTarget(other);
  EXPECT_EQ(Command(0xD219A, object), other);
  EXPECT_EQ(Command(0xD219A, 0), 0u);
}

TEST_F(TrackerCommandsTest, ValuesStoreTwoForZeroWords) {
  struct Case {
    uint32_t a, b;
    uint16_t storedA, storedB;
  };
  // The second case shows the cut to 16 bits, 0x10005 becoming 5, beside a zero that becomes 2.
  // The third swaps which word is zero, so each word must get its default on its own.
  for (const Case& k : {Case{0, 0, 2, 2}, Case{0x10005, 0, 5, 2}, Case{0, 0x77, 2, 0x77}}) {
    calls.clear();
    EXPECT_EQ(Command(0xD221A, object, 0xABCD, k.a, k.b), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"part.value ABCD", "part.A " + Hex(k.storedA),
                                                 "part.B " + Hex(k.storedB)}));
  }
  calls.clear();
  EXPECT_EQ(Command(0xD21D3, object, 0x9876), 0u);
  // The short form takes no words and stores 2 in both. Comparing the whole log also fixes the
  // order: value, then A, then B.
  EXPECT_EQ(calls, (std::vector<std::string>{"part.value 9876", "part.A 2", "part.B 2"}));
}

TEST_F(TrackerCommandsTest, WordCommandsSetClearAndRead) {
  // Bits above 15 are dropped: 0x1F00F sets 0xF00F, and clearing 0x000F from that leaves 0xF000
  // for the read below.
  EXPECT_EQ(Command(0xD2277, object, 0x1F00F), 0u);
  EXPECT_EQ(wordA, 0xF00F);
  EXPECT_EQ(Command(0xD22AB, object, 0x000F), 0u);
  EXPECT_EQ(wordA, 0xF000);
  EXPECT_EQ(Command(0xD230B, object), 0xF000u);
  EXPECT_EQ(Command(0xD2340, object, 0x2A5A5), 0u);
  EXPECT_EQ(wordB, 0xA5A5);
  // 0xA5A5 without the bits of 0xA000 is 0x05A5.
  EXPECT_EQ(Command(0xD2374, object, 0xA000), 0u);
  EXPECT_EQ(wordB, 0x05A5);
  EXPECT_EQ(Command(0xD23D4, object), 0x05A5u);
  EXPECT_EQ(Command(0xD2409, object), 0xB7u);
  calls.clear();
  // With a null object these writing commands return 0 and make no logged call.
  for (uint32_t at : {0xD2277u, 0xD22ABu, 0xD2340u, 0xD2374u, 0xD215Au, 0xD21D3u, 0xD221Au, 0xD24A1u, 0xD2534u})
    EXPECT_EQ(Command(at, 0, 1), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Command(0xD230B, 0), 0u);
  EXPECT_EQ(Command(0xD2409, 0), 0u);
}

TEST_F(TrackerCommandsTest, NamesComeFromTextsAndNumberedProperties) {
  calls.clear();
  EXPECT_EQ(Command(0xD2438, object, AllocString("door")), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"part.name door"});
  PlantString(0x1C1C38, "tgt");
  PlantString(0x1B3D40, "obj");
  std::vector<std::string> keys;
  // Stands in for the property lookup and records each key, so the test can tell a lookup that
  // found nothing from one that was never made.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [&](uint32_t o, uint32_t key, int32_t n) {
    EXPECT_EQ(o, object);
    EXPECT_EQ(n, 0);
    keys.push_back(memory::ReadGuestCString(key, 16));
    if (keys.back() == "tgt7") return AllocString("gate");
    if (keys.back() == "obj99" || keys.back() == "obj0") return AllocString(keys.back() == "obj0" ? "lamp" : "none");
    return 0u;
  });
  const uint32_t lamp = Placed(1, 1, 1);
  // Resolves a name to an object; a name other than "lamp" gives 0.
  Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [&](uint32_t n) {
    return memory::ReadGuestCString(n, 16) == "lamp" ? lamp : 0u;
  });
  calls.clear();
  // 7 finds a text, 8 is looked up without success, and 100 is refused before any lookup.
  EXPECT_EQ(Command(0xD24A1, object, 7), 0u);
  EXPECT_EQ(Command(0xD24A1, object, 8), 0u);
  EXPECT_EQ(Command(0xD24A1, object, 100), 0u);
  EXPECT_EQ(Matching("part.name"), (std::vector<std::string>{"part.name gate"}));
  // 99 is the highest number looked up. Its text "none" resolves to no object, so the part gets no
  // target; 0 leads to "lamp" and does set one.
  EXPECT_EQ(Command(0xD2534, object, 99), 0u);
  EXPECT_EQ(Command(0xD2534, object, 0), 0u);
  EXPECT_EQ(Command(0xD2534, object, 100), 0u);
  EXPECT_EQ(Matching("part.target"), (std::vector<std::string>{"part.target " + Hex(lamp)}));
  EXPECT_EQ(keys, (std::vector<std::string>{"tgt7", "tgt8", "obj99", "obj0"}));
}

TEST_F(TrackerCommandsTest, FindTargetInViewPassesClearedMasksByValue) {
  Game(object).stateMaskHigh = 4;
  std::vector<uint32_t> seen;
  Fake<Cdecl, uint32_t(uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD0282, [&](uint32_t o, uint8_t flags, uint32_t rl, uint32_t rh, uint32_t el, uint32_t eh) {
        seen = {o, flags, rl, rh, el, eh};
        return found;
      });
  found = Placed(2, 2, 2);
  // Both arguments carry extra high bits: 0x302 acts as relation 2, and 0x1005 arrives as the flag
  // byte 0x05.
  EXPECT_EQ(Command(0xD25D2, object, 0x302, 0x1005), found);
  // Relation 2 with side 4 excludes side bits 22; flag 4 requires takeable objects.
  EXPECT_EQ(seen, (std::vector<uint32_t>{object, 0x05, 0x80000000u, 0, 0x40800200u, 0x20 + 22}));
  // The search reports a miss as kNullGameObject, which the command turns into 0.
  found = kNullGameObject;
  EXPECT_EQ(Command(0xD25D2, object, 2, 0), 0u);
  EXPECT_EQ(Command(0xD25D2, 0, 2, 0), 0u);
}

TEST_F(TrackerCommandsTest, DistanceIsLessTheRadiusAndNeverNegative) {
  // Without a target the answer is 10000, and a null object gives the same.
  EXPECT_EQ(Command(0xD2664, object), 10000u);
  EXPECT_EQ(Command(0xD2664, 0), 10000u);
  hasTarget = true;
  Obj(object).radius = 1.5f;
  // The offsets 6 and 8 make a distance of 10, although the heights differ by 45: height is left
  // out.
  memory::Ref<math::Vec3f>(targetPosition) = {3 + 6, 4 + 8, 50};
  EXPECT_EQ(Command(0xD2664, object), 8u);  // 10 - 1.5, truncated
  // The distance of 0.5 less the radius of 1.5 would be -1, so the result is held at 0.
  memory::Ref<math::Vec3f>(targetPosition) = {3.5f, 4, 5};
  EXPECT_EQ(Command(0xD2664, object), 0u);
}

TEST_F(TrackerCommandsTest, TrackerFlagsAndReset) {
  trackerFlags = 0x0F0F;
  // 0x0F0F with the low 16 bits of 0x1F000 gives 0xFF0F; clearing 0x000F then leaves 0xFF00.
  EXPECT_EQ(Command(0xD2B26, object, 0x1F000), 0u);
  EXPECT_EQ(trackerFlags, 0xFF0F);
  EXPECT_EQ(Command(0xD2BBA, object, 0x000F), 0u);
  EXPECT_EQ(trackerFlags, 0xFF00);
  EXPECT_EQ(Command(0xD2B75, object), 0xFF00u);
  calls.clear();
  EXPECT_EQ(Command(0xD2B02, object), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"part.reset"});
  calls.clear();
  EXPECT_EQ(Command(0xD2B26, 0, 1), 0u);
  EXPECT_EQ(Command(0xD2BBA, 0, 1), 0u);
  EXPECT_EQ(Command(0xD2B02, 0), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Command(0xD2B75, 0), 0u);
}

TEST_F(TrackerCommandsTest, ControllerParametersAreScaledAndClamped) {
  calls.clear();
  // The first value is multiplied by four, 3 giving 12, while the -7 passes through with its sign.
  EXPECT_EQ(Command(0xD2C10, object, 3), 0u);
  EXPECT_EQ(Command(0xD2C85, object, -7), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"params.8 12", "params.16 -7"}));
  struct Case {
    int32_t in, out;
  };
  // The range is 0 to 100 inclusive; 101 and -1 test the first values outside it.
  for (const Case& k : {Case{150, 100}, Case{101, 100}, Case{-5, 0}, Case{-1, 0}, Case{100, 100}, Case{0, 0}, Case{37, 37}}) {
    calls.clear();
    EXPECT_EQ(Command(0xD2C49, object, k.in), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"params.20 " + std::to_string(k.out)}));
  }
  calls.clear();
  EXPECT_EQ(Command(0xD2C10, 0, 3), 0u);
  EXPECT_EQ(Command(0xD2C49, 0, 3), 0u);
  EXPECT_EQ(Command(0xD2C85, 0, 3), 0u);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
