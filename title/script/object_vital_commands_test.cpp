#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/entries.h"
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
    const uint32_t vitalsSlot = ScriptTestRoutine(0x20), modelSlot = ScriptTestRoutine(0x21),
                   valueSlot = ScriptTestRoutine(0x22), getSlot = ScriptTestRoutine(0x23),
                   setSlot = ScriptTestRoutine(0x24), targetSlot = ScriptTestRoutine(0x25),
                   sendSlot = ScriptTestRoutine(0x26);
    std::vector<uint32_t> slots(42, 0);
    slots[35] = modelSlot;
    slots[40] = vitalsSlot;
    slots[41] = valueSlot;
    const uint32_t objectVtable = Alloc(4 * 42);
    for (uint32_t i = 0; i < 42; ++i) memory::Store32(objectVtable + 4 * i, slots[i]);
    for (uint32_t& o : objects) {
      o = Alloc(320);
      memory::Store32(o, objectVtable);
    }
    vitals = Alloc(16);
    memory::Store32(vitals, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, getSlot, setSlot}));
    model = Alloc(16);
    memory::Store32(model, MakeVtable({0, 0, 0, 0, 0, 0, targetSlot}));
    target = Alloc(16);
    memory::Store32(target, MakeVtable({0, 0, 0, 0, 0, sendSlot}));
    Fake<Thiscall, uint32_t(uint32_t)>(vitalsSlot, [this](uint32_t o) {
      steps.push_back("vitals");
      vitalsOf.push_back(o);
      return vitals;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(modelSlot, [this](uint32_t) { return model; });
    Fake<Thiscall, void(uint32_t, int32_t)>(valueSlot, [this](uint32_t o, int32_t v) {
      received.push_back({o, uint32_t(v)});
    });
    Fake<Thiscall, float(uint32_t)>(getSlot, [this](uint32_t) {
      ++reads;
      return 5.0f;
    });
    Fake<Thiscall, void(uint32_t, float)>(setSlot, [this](uint32_t, float v) { written.push_back(v); });
    Fake<Thiscall, uint32_t(uint32_t)>(targetSlot, [this](uint32_t) { return target; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(sendSlot, [this](uint32_t, uint32_t o, uint32_t event) {
      steps.push_back("event");
      events.push_back({o, event});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [this](uint32_t name, uint32_t out, int32_t cap) {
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
  EXPECT_EQ(masks[0], 0x0000000202800210ull);
  EXPECT_EQ(masks[1], 0x0000000200800000ull);
  EXPECT_EQ(steps, (std::vector<std::string>{"mask", "vitals", "event"}));
  EXPECT_EQ(written, (std::vector<float>{0.0f}));
  EXPECT_EQ(events, (std::vector<std::pair<uint32_t, uint32_t>>{{objects[0], 18}}));
}

TEST_F(ObjectVitalCommandsTest, VitalsAndValues) {
  EXPECT_EQ(Command(kCmdSetObjectVitalsAt, "door", {uint32_t(-7)}), 1);
  EXPECT_EQ(written, (std::vector<float>{-7.0f}));
  EXPECT_EQ(Command(kCmdSetObjectVitalsAt, "gate", {3}), 0);
  EXPECT_EQ(written.size(), 1u);

  EXPECT_EQ(Command(kCmdReadObjectsVitalsAt, "door"), 0);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(written.size(), 1u);

  EXPECT_EQ(Command(kCmdSendObjectsValueAt, "door", {42}), 0);
  EXPECT_EQ(received, (std::vector<std::pair<uint32_t, uint32_t>>{{objects[0], 42}, {objects[1], 42}}));
  EXPECT_EQ(capacities, (std::vector<int32_t>{512, 100}));
}

TEST_F(ObjectVitalCommandsTest, AnimationStopAndFlag) {
  const uint32_t player = objects[0] + 284;
  memory::Store8(player + 4, 3);
  memory::Store32(player + 8, 0x1234);
  EXPECT_EQ(Command(kCmdStopObjectAnimationAt, "door"), 0);
  EXPECT_EQ(memory::Load8(player + 4), 0);
  EXPECT_EQ(memory::Load32(player + 8), 0x1234u);

  struct Case {
    uint8_t flags;
    const char* name;
    int32_t result;
  } cases[] = {{0x80, "door", 1}, {0x7F, "door", 0}, {0xFF, "gate", 0}};
  for (const Case& k : cases) {
    memory::Store8(player + 6, k.flags);
    EXPECT_EQ(Command(kCmdIsObjectAnimationFlaggedAt, k.name), k.result) << int(k.flags);
  }
}

}  // namespace
}  // namespace script
