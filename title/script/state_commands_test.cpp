#include "title/script/state_commands.h"

#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/math/random.h"
#include "title/script/named_values.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using namespace testing_script;

class StateCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ScriptImageSpec s;
    s.code = {HALT, 0};
    s.data = std::vector<uint32_t>(64, 0);
    img = BuildScriptImage(*this, s);
    module = InitScriptModule(*this, img);
    args = Alloc(32);
  }
  // Puts an unpacked script text at data address 4 * slot and answers its address.
  uint32_t Text(const std::string& text, uint32_t slot = 0) {
    for (size_t i = 0; i <= text.size(); ++i)
      memory::Store32(img.data + 4 * (slot + uint32_t(i)), i < text.size() ? uint32_t(uint8_t(text[i])) : 0);
    return 4 * slot;
  }
  int32_t Command(uint32_t at, std::vector<uint32_t> words = {}) {
    memory::Store32(args, 4 * uint32_t(words.size()));
    for (size_t i = 0; i < words.size(); ++i) memory::Store32(args + 4 + 4 * uint32_t(i), words[i]);
    return Call<Cdecl, int32_t(uint32_t, uint32_t)>(at, module, args);
  }
  int32_t Get(const std::string& name) { return Call<Cdecl, int32_t(uint32_t)>(kGetNamedValueAt, AllocString(name)); }
  void Set(const std::string& name, int32_t v) {
    Call<Cdecl, void(uint32_t, int32_t)>(kSetNamedValueAt, AllocString(name), v);
  }
  ScriptImage img;
  uint32_t module = 0, args = 0;
};

TEST_F(StateCommandsTest, NamedValuesAreCaseFoldedSignedBytes) {
  EXPECT_EQ(Get("door"), 0);
  EXPECT_EQ(memory::ReadGuestCString(kNamedValueStore, 16), "door");  // added by the read
  struct Case {
    int32_t set, stored;
  } cases[] = {{200, 127}, {-200, -128}, {-5, -5}};
  for (const Case& k : cases) {
    Set("Gate", k.set);
    EXPECT_EQ(Get("GATE"), k.stored);
  }
  EXPECT_EQ(memory::Load8(kNamedValueStore + 5 + 5), 0);  // the store still ends after two entries
  const uint32_t out = Alloc(4);
  EXPECT_EQ(memory::ReadGuestCString(Call<Cdecl, uint32_t(int32_t, uint32_t)>(kNamedValueAtAt, 1, out), 8), "gate");
  EXPECT_EQ(int32_t(memory::Load32(out)), -5);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t)>(kNamedValueAtAt, 2, out)), 0u);
}

TEST_F(StateCommandsTest, TheStoreNeverGrowsPastItsEnd) {
  // Fill the store with 200 entries of 18 bytes and then ask for more.
  for (int i = 0; i < 300; ++i) Set("value_" + std::string(9, char('a' + i % 26)) + std::to_string(i % 10), 1);
  const std::string longName(200, 'x');
  Set(longName, 3);
  EXPECT_EQ(Get(longName), 0);
  uint32_t end = 0;
  while (end < kNamedValueStoreSize && memory::Load8(kNamedValueStore + end) != 0)
    end += uint32_t(memory::ReadGuestCString(kNamedValueStore + end, 4096).size()) + 2;
  EXPECT_LT(end, kNamedValueStoreSize);
}

TEST_F(StateCommandsTest, SavedFormRoundTrips) {
  const uint32_t saved = Alloc(36 * 4);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kSaveNamedValuesAt, saved)), 36u);
  EXPECT_EQ(memory::Load32(saved), 0u);
  Set("a", 1);
  Set("bee", -2);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kSaveNamedValuesAt, saved)), 108u);
  EXPECT_EQ(memory::ReadGuestCString(saved + 36, 32), "bee");
  EXPECT_EQ(int32_t(memory::Load32(saved + 36 + 32)), -2);
  Call<Cdecl, void()>(kClearTextBuffer4KAt);
  EXPECT_EQ(memory::Load8(kNamedValueStore), 0);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kLoadNamedValuesAt, saved)), 108u);
  EXPECT_EQ(memory::ReadGuestCString(kNamedValueStore, 8), "a");
  EXPECT_EQ(Get("bee"), -2);
}

TEST_F(StateCommandsTest, PendingTextIsBoundedAndFlushed) {
  Call<Cdecl, void(uint32_t)>(kSetPendingTextAt, AllocString(std::string(300, 'p')));
  EXPECT_EQ(memory::ReadGuestCString(kPendingText, 300).size(), 199u);
  PendingTextFlag = 1;
  Call<Cdecl, void()>(kFlushPendingTextAt);
  EXPECT_EQ(memory::Load8(kPendingText), 0);
  EXPECT_EQ(PendingTextFlag.Get(), 0);
  Call<Cdecl, void(uint32_t)>(kSetPendingTextAt, AllocString("x"));
  Call<Cdecl, void()>(kClearPendingTextAt);
  EXPECT_EQ(memory::Load8(kPendingText), 0);
}

// The level load keeps a copy of the pending text in eight bytes; a longer text is cut to
// seven characters so that the bytes behind the copy stay as they were.
TEST_F(StateCommandsTest, SavingThePendingTextCopiesItWithinItsEightBytes) {
  memory::FillGuest(kSavedPendingText, 0x77, 12);
  Call<Cdecl, void(uint32_t)>(kSetPendingTextAt, AllocString("lv3"));
  Call<Cdecl, void()>(0x6955F);
  EXPECT_EQ(memory::ReadGuestCString(kSavedPendingText, 300), "lv3");
  EXPECT_EQ(memory::Load8(kSavedPendingText + 4), 0x77);
  Call<Cdecl, void(uint32_t)>(kSetPendingTextAt, AllocString("level seven"));
  Call<Cdecl, void()>(0x6955F);
  EXPECT_EQ(memory::ReadGuestCString(kSavedPendingText, 300), "level s");
  EXPECT_EQ(memory::Load32(kSavedPendingText + 8), 0x77777777u);
  EXPECT_EQ(memory::ReadGuestCString(kPendingText, 199), "level seven");
}

TEST_F(StateCommandsTest, NamedValueCommands) {
  const uint32_t name = Text("score");
  EXPECT_EQ(Command(kCmdGetNamedValueAt, {name}), 0);
  Command(kCmdSetNamedValueAt, {name, 127});
  EXPECT_EQ(Command(kCmdAddNamedValueAt, {name, 1}), 128);
  EXPECT_EQ(Get("score"), 127);
  // A text over 255 characters reads as the empty name.
  Text(std::string(256, 'n'));
  Command(kCmdSetNamedValueAt, {0, 9});
  EXPECT_EQ(Get(""), 0);
}

TEST_F(StateCommandsTest, RandomDrawsShareTheTitleGenerator) {
  math::RandomState = 0;
  EXPECT_EQ(Command(kCmdRandomAt), 15470);
  EXPECT_EQ(math::RandomState.Get(), 0x3C6EF35Fu);
}

TEST_F(StateCommandsTest, SmallStateCommands) {
  EXPECT_EQ(Command(kCmdRoundThroughFloatAt, {16777217}), 16777216);
  EXPECT_EQ(Command(kCmdRoundThroughFloatAt, {0x7FFFFFFF}), INT32_MIN);
  Command(kCmdSetFlagBAt, {uint32_t(-5)});
  EXPECT_EQ(StateFlagB.Get(), 1);
  StateFlagD = int8_t(-3);
  EXPECT_EQ(Command(kCmdGetFlagDAt), -3);
  StateShortA = int16_t(-2);
  EXPECT_EQ(Command(kCmdGetStateShortAAt), -2);
  Command(kCmdHoldStepCountdownAt, {40});
  EXPECT_EQ(StepCountdown.Get(), 40);
  EXPECT_EQ(StepCountdownHold.Get(), 1);
  EXPECT_EQ(Command(kCmdReturnMinusOneAt), -1);
  Command(kCmdSetTextBufferAAt, {Text("hello", 5), Text("other", 20)});  // the first argument's text
  EXPECT_EQ(memory::ReadGuestCString(kScriptTextBufferA, 256), "hello");
}

TEST_F(StateCommandsTest, RampMovesToTheTargetOfThePlayerCount) {
  fpu::ScopedControlWord word(0x7F);
  RampValue = 0.0f;
  EXPECT_EQ(Command(kCmdRampFloatStateAt, {100, 200, 0}), 0);
  EXPECT_EQ(RampValue.Get(), 0.0f);
  ActivePlayerCount = 2;
  const float scale = kRampScale();
  const float target = float(200) * scale;
  int steps = 0;
  while (Command(kCmdRampFloatStateAt, {100, 200, 50}) == 0) ASSERT_LT(++steps, 10);
  EXPECT_EQ(RampValue.Get(), target);
  EXPECT_EQ(steps, 3);
}

TEST_F(StateCommandsTest, StoredValuesGoToTheGameState) {
  std::vector<std::pair<std::string, int32_t>> sets;
  Fake<Cdecl, void(uint32_t, int32_t, int32_t)>(kSetStoredValueAt, [&](uint32_t n, int32_t v, int32_t commit) {
    EXPECT_EQ(commit, 1);
    sets.push_back({memory::ReadGuestCString(n, 64), v});
  });
  Fake<Cdecl, int32_t(uint32_t)>(kGetStoredValueAt, [](uint32_t n) {
    EXPECT_EQ(memory::ReadGuestCString(n, 64), "key");
    return -7;
  });
  Command(kCmdSetStoredValueAt, {Text("key"), 5});
  EXPECT_EQ(sets, (std::vector<std::pair<std::string, int32_t>>{{"key", 5}}));
  EXPECT_EQ(Command(kCmdGetStoredValueAt, {Text("key")}), -7);
}

TEST_F(StateCommandsTest, FlagsBytesAndWordsOfTheStateCommands) {
  StateFlagA = 0x40;
  EXPECT_EQ(Command(kCmdGetFlagAAt), 1);
  StateFlagA = 0;
  EXPECT_EQ(Command(kCmdGetFlagAAt), 0);
  StateFlagC = 0;
  EXPECT_EQ(Command(kCmdSetFlagCAt), 0);
  EXPECT_EQ(StateFlagC.Get(), 1);
  EXPECT_EQ(Command(kCmdSetStateByteFAt, {0x1A3}), 0);
  EXPECT_EQ(StateByteF.Get(), 0xA3);
  StateWordC = -123456;
  EXPECT_EQ(Command(kCmdGetStateWordCAt), -123456);
  EXPECT_EQ(Command(kCmdSetStateWordGAt, {0x7654321}), 0);
  EXPECT_EQ(StateWordG.Get(), 0x7654321);
  StateWordG = -99;
  EXPECT_EQ(Command(kCmdGetStateWordGAt), -99);
  StateShortB = int16_t(-300);
  EXPECT_EQ(Command(kCmdGetStateShortBAt), -300);
  state::PauseByte = 0xFE;
  EXPECT_EQ(Command(kCmdIsPausedAt), -2);
  EXPECT_EQ(Command(kCmdReturnZeroAt), 0);
  EXPECT_EQ(Command(kCmdSetPendingTextAt, {Text("note")}), 0);
  EXPECT_EQ(memory::ReadGuestCString(kPendingText, 16), "note");
  EXPECT_EQ(Command(kCmdFormatDiscardedAt, {Text("gone")}), 0);
  EXPECT_EQ(c.esp, kStackTop);
  std::vector<std::vector<int32_t>> nothing;
  Fake<Cdecl, void(int32_t, int32_t, int32_t)>(kDoNothingAt, [&](int32_t a, int32_t b, int32_t d) {
    nothing.push_back({a, b, d});
  });
  EXPECT_EQ(Command(kCmdNoOperationAt), 0);
  EXPECT_EQ(nothing, (std::vector<std::vector<int32_t>>{{0, 0, 1}}));
}

// Word U is unsigned before its scale; sine and cosine are scaled and truncated toward zero.
TEST_F(StateCommandsTest, ScaledWordAndTrigonometryTruncateTowardZero) {
  memory::StoreF32(kScaledWordUScale.kAddress, 0.5f);
  StateWordU = 0x80000001u;
  EXPECT_EQ(Command(kCmdGetScaledWordUAt), 0x40000000);
  std::vector<std::pair<char, int32_t>> asked;
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    asked.emplace_back('s', a);
    return 0.3;
  });
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    asked.emplace_back('c', a);
    return -0.7;
  });
  EXPECT_EQ(Command(kCmdSinAt, {0x1234}), 19660);   // 0.3 × 65536 = 19660.8
  EXPECT_EQ(Command(kCmdCosAt, {0x4321}), -45875);  // -0.7 × 65536 = -45875.2
  EXPECT_EQ(asked, (std::vector<std::pair<char, int32_t>>{{'s', 0x1234}, {'c', 0x4321}}));
  EXPECT_EQ(c.fpuTop, 0u);
}

}  // namespace
}  // namespace script
