/*
 * Checks the commands for vital statistics, values and animation by giving two guest objects a
 * chain of fake operations: object to vitals, and object to model to event target. The name "door"
 * finds both objects in a list search and the first one in a single lookup; other names find
 * nothing. The fakes append to shared vectors, so a test can compare the order of steps as well as
 * the arguments. A derived fixture adds the animation player's routines and the pack lookup for
 * the play command.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/entries.h"
#include "title/script/object_vital_commands.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_script;

// Two named objects with vital statistics, a model whose event target records events, and
// an animation player at +284.
class ObjectVitalCommandsTest : public ScriptCommandTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    SetUpModule(32);
    // Each operation gets a routine number of its own, so a call through the wrong slot cannot
    // land in another operation's fake.
    const uint32_t vitalsSlot = ScriptTestRoutine(0x20), modelSlot = ScriptTestRoutine(0x21),
                   valueSlot = ScriptTestRoutine(0x22), getSlot = ScriptTestRoutine(0x23),
                   setSlot = ScriptTestRoutine(0x24), targetSlot = ScriptTestRoutine(0x25),
                   sendSlot = ScriptTestRoutine(0x26);
    // The slot numbers here must match those the commands use: 35 for the model, 40 for the vitals
    // and 41 for the value. The highest one sets the table size of 42.
    std::vector<uint32_t> slots(42, 0);
    slots[35] = modelSlot;
    slots[40] = vitalsSlot;
    slots[41] = valueSlot;
    const uint32_t objectVtable = Alloc(4 * 42);
    for (uint32_t i = 0; i < 42; ++i) memory::Store32(objectVtable + 4 * i, slots[i]);
    for (uint32_t& o : objects) {
      // The block must reach past the animation player at +284; the furthest field a test touches
      // is the word at player +8, which ends at 296.
      o = Alloc(320);
      memory::Store32(o, objectVtable);
    }
    vitals = Alloc(16);
    // Reading sits in slot 9 and setting in slot 10, so a mix-up of the two would show in the read
    // count or the written values.
    memory::Store32(vitals, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, getSlot, setSlot}));
    model = Alloc(16);
    // The model gives its event target through slot 6, and the target takes the event through slot
    // 5.
    memory::Store32(model, MakeVtable({0, 0, 0, 0, 0, 0, targetSlot}));
    target = Alloc(16);
    memory::Store32(target, MakeVtable({0, 0, 0, 0, 0, sendSlot}));
    Fake<Thiscall, uint32_t(uint32_t)>(vitalsSlot, [this](uint32_t o) {
      // The step is logged when the vitals are fetched, not when the value is set; the setter
      // records only the value.
      steps.push_back("vitals");
      vitalsOf.push_back(o);
      return vitals;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(modelSlot, [this](uint32_t o) {
      EXPECT_TRUE(o == objects[0] || o == objects[1]) << o;
      return model;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(valueSlot, [this](uint32_t o, int32_t v) {
      received.push_back({o, uint32_t(v)});
    });
    Fake<Thiscall, float(uint32_t)>(getSlot, [this](uint32_t v) {
      EXPECT_EQ(v, vitals);
      ++reads;
      return 5.0f;
    });
    Fake<Thiscall, void(uint32_t, float)>(setSlot, [this](uint32_t m, float v) {
      EXPECT_EQ(m, vitals);
      written.push_back(v);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(targetSlot, [this](uint32_t m) {
      EXPECT_EQ(m, model);
      return target;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(sendSlot, [this](uint32_t t, uint32_t o, uint32_t event) {
      EXPECT_EQ(t, target);
      steps.push_back("event");
      events.push_back({o, event});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [this](uint32_t name, uint32_t out, int32_t cap) {
      // The capacity is recorded but not applied, which is harmless with two matches; tests
      // compare it to see how long a list each command asks for.
      capacities.push_back(cap);
      uint32_t n = 0;
      if (memory::ReadGuestCString(name, 16) == "door")
        for (uint32_t o : objects) memory::Store32(out + 4 * n++, o);
      memory::Store32(out + 4 * n, 0);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [this](uint32_t name) {
      return memory::ReadGuestCString(name, 16) == "door" ? objects[0] : 0u;
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) { return masks[o == objects[0] ? 0 : 1]; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      steps.push_back("mask");
      masks[o == objects[0] ? 0 : 1] = (uint64_t(high) << 32) | low;
    });
  }
  uint32_t vitals = 0, model = 0, target = 0;
  uint32_t objects[2] = {};
  // The second object starts with bit 0x800000 set, so it counts as deactivated already, and both
  // high words are 2 to show that the upper half survives a write.
  uint64_t masks[2] = {0x0000000200000010ull, 0x0000000200800000ull};
  int reads = 0;
  std::vector<int32_t> capacities;
  std::vector<uint32_t> vitalsOf;
  std::vector<float> written;
  std::vector<std::string> steps;
  std::vector<std::pair<uint32_t, uint32_t>> received, events;
};

TEST_F(ObjectVitalCommandsTest, DeactivatingSkipsDeactivatedObjectsAndKeepsItsOrder) {
  EXPECT_EQ(Command(kCmdDeactivateObjectsAt, "door"), 0);
  EXPECT_EQ(capacities, (std::vector<int32_t>{512}));
  // The low word 0x10 combined with 0x2800200 gives 0x2800210.
  EXPECT_EQ(masks[0], 0x0000000202800210ull);
  EXPECT_EQ(masks[1], 0x0000000200800000ull);
  // One run of three steps for two objects: the second is skipped before its mask, vitals or model
  // is touched. The mask has to come first because that change may unlink the object.
  EXPECT_EQ(steps, (std::vector<std::string>{"mask", "vitals", "event"}));
  EXPECT_EQ(written, (std::vector<float>{0.0f}));
  EXPECT_EQ(events, (std::vector<std::pair<uint32_t, uint32_t>>{{objects[0], 18}}));
}

TEST_F(ObjectVitalCommandsTest, VitalsAndValues) {
  // The argument travels as an unsigned word and is read back as signed before it becomes a float,
  // so -7 must not turn into a huge positive value.
  EXPECT_EQ(Command(kCmdSetObjectVitalsAt, "door", {uint32_t(-7)}), 1);
  EXPECT_EQ(written, (std::vector<float>{-7.0f}));
  // A missing object gives 0 where a found one gives 1, and the vital value is not written.
  EXPECT_EQ(Command(kCmdSetObjectVitalsAt, "gate", {3}), 0);
  EXPECT_EQ(written.size(), 1u);

  EXPECT_EQ(Command(kCmdReadObjectsVitalsAt, "door"), 0);
  // Each of the two objects is read once, and the command still returns 0 because it drops the 5.0
  // it gets.
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(written.size(), 1u);

  EXPECT_EQ(Command(kCmdSendObjectsValueAt, "door", {42}), 0);
  EXPECT_EQ(received, (std::vector<std::pair<uint32_t, uint32_t>>{{objects[0], 42}, {objects[1], 42}}));
  // Setting the vitals uses the single lookup and adds no entry, so the list holds 512 from the
  // reading command and 100 from the sending one.
  EXPECT_EQ(capacities, (std::vector<int32_t>{512, 100}));
}

TEST_F(ObjectVitalCommandsTest, AnimationStopAndFlag) {
  const uint32_t player = objects[0] + 284;
  memory::Store8(player + 4, 3);
  // This word stands for track data after the count, which must survive: stopping clears only the
  // count byte.
  memory::Store32(player + 8, 0x1234);
  EXPECT_EQ(Command(kCmdStopObjectAnimationAt, "door"), 0);
  EXPECT_EQ(memory::Load8(player + 4), 0);
  EXPECT_EQ(memory::Load32(player + 8), 0x1234u);

  struct Case {
    uint8_t flags;
    const char* name;
    int32_t result;
  } cases[] = {{0x80, "door", 1}, {0x7F, "door", 0}, {0xFF, "gate", 0}};
  // The result is the top bit of the flag byte: 0x80 shifted right by 7 is 1, and 0x7F gives 0. In
  // the last case the byte is 0xFF, yet the unknown name alone makes the result 0.
  for (const Case& k : cases) {
    memory::Store8(player + 6, k.flags);
    EXPECT_EQ(Command(kCmdIsObjectAnimationFlaggedAt, k.name), k.result) << int(k.flags);
  }
}

// The animation player's routines are faked; the item text sits at data cell 8.
class PlayObjectAnimationTest : public ObjectVitalCommandsTest {
 protected:
  void SetUp() override {
    // The base must run first, since it creates the script data and the objects used below.
    ObjectVitalCommandsTest::SetUp();
    const std::string item = "open";
    // The loop runs one past the last letter to store the terminating zero, so "open" fills five
    // 32-bit cells from byte 32 on.
    for (size_t i = 0; i <= item.size(); ++i)
      memory::Store32(img.data + 32 + 4 * uint32_t(i), i < item.size() ? uint32_t(uint8_t(item[i])) : 0);
    pack = Alloc(16);
    clip = Alloc(16);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t o, uint32_t key, int32_t n) {
      calls.push_back("property");
      EXPECT_EQ(o, objects[0]);
      EXPECT_EQ(key, kObjectAnimationPackKey);
      EXPECT_EQ(n, 0);
      return pack;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t name, uint32_t word) {
      calls.push_back("find " + memory::ReadGuestCString(name, 16));
      EXPECT_EQ(p, pack);
      EXPECT_EQ(word, 1u);
      // A miss is switched on by the test through this field, to follow a null item on to the
      // player.
      return itemFound ? clip : 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { calls.push_back(Who("clear", p)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x143F9, [this](uint32_t p, uint32_t c, uint32_t flags, float wIn, float rIn, float wOut, float rOut, float t) {
          calls.push_back(Who("push", p));
          // The item's address is stored as a float to fit one vector. The expected value is
          // converted the same way, so any rounding is equal on both sides.
          pushes.push_back({float(c), float(flags), wIn, rIn, wOut, rOut, t});
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x1603A, [this](uint32_t p) { calls.push_back(Who("last", p)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x1472D, [this](uint32_t p, int32_t n) {
      calls.push_back(Who("detach " + std::to_string(n), p));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t c, float b,
                                                                              uint32_t flags) {
      calls.push_back(Who("blend", p));
      blends.push_back({c, flags});
      blendTimes.push_back(b);
      return 0u;
    });
  }
  // Adds a suffix when the address is not the first object's player, so a plain "clear" or "push"
  // in an expected list also proves that the right player was passed.
  std::string Who(const std::string& what, uint32_t player) {
    return what + (player == objects[0] + 284 ? "" : " elsewhere");
  }
  uint32_t pack = 0, clip = 0;
  bool itemFound = true;
  std::vector<std::string> calls;
  std::vector<std::vector<float>> pushes;
  std::vector<std::pair<uint32_t, uint32_t>> blends;
  std::vector<float> blendTimes;
};

TEST_F(PlayObjectAnimationTest, LastFrameClearsPushesAppliesAndReleases) {
  // The 32 is the byte offset of the item's text and -1 is the mode that shows the last frame.
  EXPECT_EQ(Command(kCmdPlayObjectAnimationAt, "door", {32, uint32_t(-1)}), 0);
  // The order matters: the new track must be pushed onto a cleared player before it can be moved
  // to its end, and it is detached only after that pose has been applied.
  EXPECT_EQ(calls, (std::vector<std::string>{"property", "find open", "clear", "push", "last", "detach -1"}));
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], (std::vector<float>{float(clip), 6.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(blends.empty());
}

TEST_F(PlayObjectAnimationTest, OtherModesBlendInWithModeAsFlags) {
  // A mode other than -1 is passed on unchanged as the flags of the blended push, here 0x800 and
  // then 0.
  EXPECT_EQ(Command(kCmdPlayObjectAnimationAt, "door", {32, 0x800}), 0);
  itemFound = false;
  EXPECT_EQ(Command(kCmdPlayObjectAnimationAt, "door", {32, 0}), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"property", "find open", "blend", "property", "find open", "blend"}));
  // The second pair has a null item, which shows that a failed lookup does not stop the push.
  EXPECT_EQ(blends, (std::vector<std::pair<uint32_t, uint32_t>>{{clip, 0x800}, {0, 0}}));
  EXPECT_EQ(blendTimes, (std::vector<float>{kObjectAnimationBlendTime(), kObjectAnimationBlendTime()}));

  calls.clear();
  // An unknown object ends the command before the pack is looked up, so not even "property" is
  // recorded.
  EXPECT_EQ(Command(kCmdPlayObjectAnimationAt, "gate", {32, uint32_t(-1)}), 0);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace script
