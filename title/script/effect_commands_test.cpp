/*
 * Runs the two effect commands against fakes of the routines they reach and checks what arrives
 * there. SetUp fills two template entries and puts one object named torch behind a faked lookup.
 * Command then writes the argument block and runs a handler, and the fakes append to emissions or
 * reinits, which the tests compare.
 */
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/effect_commands.h"
#include "title/script/entries.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_script;

constexpr uint32_t kEmitAt = 0x60571;
constexpr uint32_t kReinitAt = 0x60126;

struct Emission {
  uint32_t def;
  float point[3], velocity[3], preAge;
};

class EffectCommandsTest : public ScriptCommandTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    SetUpModule(80);
    // Entries other than 0 and 5 stay zero, so number 1 is inside the table yet refused.
    for (uint32_t i = 0; i < kEffectTemplateCount; ++i) memory::Store32(kEffectTemplateTable + 4 * i, 0);
    memory::Store32(kEffectTemplateTable, kFirst);
    memory::Store32(kEffectTemplateTable + 4 * 5, kFifth);
    object = Alloc(88);
    position = Alloc(12);
    memory::StoreF32(position, 100.0f);
    memory::StoreF32(position + 4, -20.5f);
    memory::StoreF32(position + 8, 3.0f);
    const uint32_t positionSlot = ScriptTestRoutine(0x30);
    // The position routine sits in slot 1 of the object's table, where the command's virtual call
    // must find it.
    memory::Store32(object, MakeVtable({0, positionSlot}));
    Fake<Thiscall, uint32_t(uint32_t)>(positionSlot, [this](uint32_t o) {
      EXPECT_EQ(o, object);  // the named object's own position
      return position;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [this](uint32_t name) {
      return memory::ReadGuestCString(name, 16) == "torch" ? object : 0u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(kEmitAt, [this](uint32_t def, uint32_t p, uint32_t v, float a) {
      Emission e{def, {}, {}, a};
      for (uint32_t i = 0; i < 3; ++i) {
        e.point[i] = memory::LoadF32(p + 4 * i);
        e.velocity[i] = memory::LoadF32(v + 4 * i);
      }
      emissions.push_back(e);
    });
    // A raw hook sees the stack as the callee does: the return address at esp and 16 argument
    // words from esp + 4.
    InstallRaw(kReinitAt, [this](X86Context& c) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 16; ++i) words.push_back(memory::Load32(c.esp + 4 + 4 * i));
      reinits.push_back(words);
      // Pops the return address alone; under cdecl the caller removes the arguments, so the words
      // must be read before this.
      c.esp += 4;
    });
  }
  // args[1] is the template number; the name "torch" lives in the image's data.
  int32_t Command(uint32_t at, std::vector<uint32_t> values) {
    PutText("torch");
    // The size word counts bytes: eight values give 32, and value i lands in cell i + 1.
    memory::Store32(args, 4 * uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) memory::Store32(args + 4 + 4 * uint32_t(i), values[i]);
    return RunCommand(at);
  }
  static constexpr uint32_t kFirst = 0x7000, kFifth = 0x7100;
  uint32_t object = 0, position = 0;
  std::vector<Emission> emissions;
  std::vector<std::vector<uint32_t>> reinits;
};

TEST_F(EffectCommandsTest, EmitsAtTheObjectWithOffsetAndScaledVelocity) {
  struct Case {
    int32_t number;
    uint32_t def;
  } cases[] = {{-1, kFirst}, {0, kFirst}, {5, kFifth}};
  for (const Case& k : cases) {
    emissions.clear();
    // Offsets 1, 2, -3 on the position 100, -20.5, 3 give 101, -18.5, 0.
    EXPECT_EQ(Command(kCmdEmitEffectAtObjectAt, {uint32_t(k.number), 0, 1, 2, uint32_t(-3), 4, 0, uint32_t(-8)}), 0);
    ASSERT_EQ(emissions.size(), 1u);
    const Emission& e = emissions[0];
    EXPECT_EQ(e.def, k.def);
    EXPECT_EQ(e.point[0], 101.0f);
    EXPECT_EQ(e.point[1], -18.5f);
    EXPECT_EQ(e.point[2], 0.0f);
    EXPECT_EQ(e.velocity[0], 4.0f * kEffectVelocityScale());
    EXPECT_EQ(e.velocity[1], 0.0f);
    EXPECT_EQ(e.velocity[2], -8.0f * kEffectVelocityScale());
    EXPECT_EQ(e.preAge, 0.0f);
  }
}

TEST_F(EffectCommandsTest, NumbersOutsideTheTableAreRefused) {
  // A negative, an empty entry, the first number past the end, and one whose byte offset wraps to
  // 0. -1 is left out because the emission takes it as template 0.
  for (int32_t number : {-2, 1, int32_t(kEffectTemplateCount), 0x40000000}) {
    EXPECT_EQ(Command(kCmdEmitEffectAtObjectAt, {uint32_t(number), 0, 0, 0, 0, 0, 0, 0}), -1) << number;
    EXPECT_EQ(Command(kCmdReinitEffectAt, std::vector<uint32_t>(15, uint32_t(number))), -1) << number;
  }
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(reinits.empty());
  EXPECT_EQ(memory::Load32(kEffectTemplateTable + 4), 0u);
}

TEST_F(EffectCommandsTest, ReinitConvertsOnlyTheSizesAndGravity) {
  // The first value is argument 1, so 10, -6 and 7 are arguments 10 to 12, the converted ones.
  // 0x3F800000 must arrive unchanged, and the command adds the closing 0 itself.
  std::vector<uint32_t> values = {5, 255, 128, 64, 0x3F800000, 1, 2, 3, 4, 10, uint32_t(-6), 7, 2, 1, 9};
  EXPECT_EQ(Command(kCmdReinitEffectAt, values), 0);
  ASSERT_EQ(reinits.size(), 1u);
  auto f = [](float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
  };
  EXPECT_EQ(reinits[0], (std::vector<uint32_t>{kFifth, 255, 128, 64, 0x3F800000, 1, 2, 3, 4, f(10.0f), f(-6.0f), f(7.0f),
                                               2, 1, 9, 0}));
}

}  // namespace
}  // namespace script
