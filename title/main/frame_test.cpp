/*
 * Drives the frame routines through their guest addresses, so the bindings and the register
 * results are tested along with the logic. Guest routines that the code calls out to are replaced
 * by fakes that record their calls, and the tests compare the recorded order. The callback tests
 * share the fixture's helpers for registering, running and listing entries. The others set the
 * state words directly, call an entry and read the words back. Several also check that the guest
 * stack pointer returns to its start.
 */
#include "title/main/frame.h"

#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

constexpr uint32_t kRegisterAt = 0x3A8CE;
constexpr uint32_t kUnregisterAt = 0x3A95E;
constexpr uint32_t kRunAt = 0x3A17B;
constexpr uint32_t kFindByNameAt = 0x3A144;
constexpr uint32_t kStepCountAt = 0x3A11F;
constexpr uint32_t kBeginFrameAt = 0x3A790;
constexpr uint32_t kEndFrameAt = 0x3A7B9;
constexpr uint32_t kLatchAt = 0x3A07A;
constexpr uint32_t kLatchSecondAt = 0x3A089;
constexpr uint32_t kSetLatchInputAt = 0x3A0E5;
constexpr uint32_t kLimitFadeAt = 0x3A02A;
constexpr uint32_t kFadeOffsetsAt = 0x3A041;
constexpr uint32_t kIdentityGammaAt = 0x3A06C;
constexpr uint32_t kIsSlowFrameStepAt = 0x140162;
constexpr uint32_t kSlowFrameCounter = 0x4670B8;
constexpr uint32_t kPlatformNotifyAt = 0x13FCC7;
constexpr uint32_t kKeyedLookupInstanceAt = 0x113CA;
constexpr uint32_t kUpdateDrawSettingsAt = 0x516ED;
constexpr uint32_t kBeginSceneAt = 0x142398;
constexpr uint32_t kPresentFrameAt = 0x1427C6;
constexpr uint32_t kSetGammaRampAt = 0x17DC90;

// Handlers the title registers (their guest entries), used here as fakes.
constexpr uint32_t kHandlers[] = {0x5B72C, 0x455EA, 0x5128E, 0x61D4A, 0x47D9B, 0x54CB7, 0x5B1BD, 0x47D8C};

// Wraps the callback table's entries in short calls and supplies recording handlers for them.
class FrameTest : public testing_guest::GuestTest {
 protected:
  // With the default mask of 0 an entry has no skip bit, so Run(1, 0xFFFFFFFF) calls it.
  void Register(uint32_t handler, int32_t order, uint32_t name = 0, uint32_t mask = 0) {
    Call<guest::Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(kRegisterAt, handler, order, name, mask);
  }
  void Run(uint32_t skip, uint32_t match) { Call<guest::Cdecl, void(uint32_t, uint32_t)>(kRunAt, skip, match); }
  // Reads the first word of each 16-byte entry up to the count, which gives the handlers in the
  // order they would run.
  std::vector<uint32_t> Handlers() {
    std::vector<uint32_t> h;
    for (int32_t i = 0; i < FrameCallbackCount; ++i) h.push_back(memory::Load32(kFrameCallbackTable + 16 * i));
    return h;
  }
  // Every handler records its runs (and may do more).
  void Record(std::vector<uint32_t>& runs, std::function<void(uint32_t)> also = {}) {
    // The fakes hold the list by reference, so it must outlive every run; the extra action is
    // copied into each of them.
    for (uint32_t h : kHandlers)
      Fake<guest::Cdecl, void()>(h, [&runs, h, also] {
        runs.push_back(h);
        if (also) also(h);
      });
  }
};

TEST_F(FrameTest, EqualKeysKeepTheirOrderOfRegistrationAndAHandlerIsListedOnce) {
  // Keys 5, 1, 5, 3 sort to 1, 3, 5, 5, which is handlers 1, 3, 0, 2. The two fives stay in the
  // order they came.
  const int32_t keys[] = {5, 1, 5, 3};
  for (int i = 0; i < 4; ++i) Register(kHandlers[i], keys[i], 0x1B5000 + i, 0);
  Register(kHandlers[0], -7, 0, 1);  // ignored, key and mask stay
  EXPECT_EQ(Handlers(), (std::vector<uint32_t>{kHandlers[1], kHandlers[3], kHandlers[0], kHandlers[2]}));
  // Handler 0 sits in slot 2, and the word at +4 is its order key: still 5, not the -7 of the
  // repeated registration.
  EXPECT_EQ(memory::Load32(kFrameCallbackTable + 2 * 16 + 4), 5u);
  std::vector<uint32_t> runs;
  Record(runs);
  Run(1, 0xFFFFFFFF);
  EXPECT_EQ(runs, Handlers());
}

TEST_F(FrameTest, TheTwoRunsSelectByMask) {
  // Bit 0 is the one both runs look at: skipping it leaves masks 0 and 2, asking for it leaves 1
  // and 3.
  const uint32_t masks[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) Register(kHandlers[i], i, 0, masks[i]);
  std::vector<uint32_t> runs;
  Record(runs);
  Run(1, 0xFFFFFFFF);
  EXPECT_EQ(runs, (std::vector<uint32_t>{kHandlers[0], kHandlers[2]}));
  runs.clear();
  Run(0, 1);
  EXPECT_EQ(runs, (std::vector<uint32_t>{kHandlers[1], kHandlers[3]}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FrameTest, HandlersMayChangeTheTableWhileItRuns) {
  for (int i = 0; i < 3; ++i) Register(kHandlers[i], 10 * (i + 1));
  std::vector<uint32_t> runs;
  // The second handler unregisters itself and registers a new entry with a lower key.
  Record(runs, [this](uint32_t h) {
    if (h != kHandlers[1]) return;
    Call<guest::Cdecl, void(uint32_t)>(kUnregisterAt, h);
    Register(kHandlers[4], 5);
  });
  Run(1, 0xFFFFFFFF);
  // The new entry landed behind the walk, so it does not run until the next pass.
  EXPECT_EQ(runs, (std::vector<uint32_t>{kHandlers[0], kHandlers[1], kHandlers[2]}));
  runs.clear();
  Run(1, 0xFFFFFFFF);
  EXPECT_EQ(runs, (std::vector<uint32_t>{kHandlers[4], kHandlers[0], kHandlers[2]}));
}

TEST_F(FrameTest, AThirtyThirdEntryIsRefusedAndLogged) {
  // Handler words that are never called.
  for (int32_t i = 0; i < 32; ++i) Register(0xFD100000u + 4 * uint32_t(i), i);
  // A marker in the word right behind the table shows whether a refused entry was written there
  // after all.
  PlantU32(kFrameCallbackTable + 32 * 16, 0x5A5A5A5A);
  Register(kHandlers[0], 0);
  EXPECT_EQ(FrameCallbackCount.Get(), 32);
  EXPECT_EQ(memory::Load32(kFrameCallbackTable + 32 * 16), 0x5A5A5A5Au);
  // The key of 0 would have sorted near the front, so an unchanged first slot also shows that
  // nothing was shifted.
  EXPECT_EQ(memory::Load32(kFrameCallbackTable), 0xFD100000u);
  // The refusal names the handler as eight hex digits.
  EXPECT_TRUE(LogContains("0005B72C"));
}

TEST_F(FrameTest, FindByNameAnswersInAl) {
  // The answer is a byte: the upper three bytes of eax must come through unchanged, and only 0x77
  // becomes 0.
  c.eax = 0xABCDEF77;
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t)>(kFindByNameAt, AllocString("step"))));
  EXPECT_EQ(c.eax, 0xABCDEF00u);
  Register(kHandlers[0], 1, AllocString("draw"));
  Register(kHandlers[1], 2, AllocString("step"));
  EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t)>(kFindByNameAt, AllocString("step"))));
  // A prefix of a registered name is no match.
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t)>(kFindByNameAt, AllocString("ste"))));
  // The walk covers the first and the last entry in use, and nothing after the count.
  Register(kHandlers[2], 3, AllocString("fade"));
  for (const char* name : {"draw", "step", "fade"})
    EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t)>(kFindByNameAt, AllocString(name)))) << name;
  Call<guest::Cdecl, void(uint32_t)>(kUnregisterAt, kHandlers[2]);  // its entry stays behind the count
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t)>(kFindByNameAt, AllocString("fade"))));
  EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t)>(kFindByNameAt, AllocString("draw"))));
}

TEST_F(FrameTest, EveryThirdSlowFrameRunsTwoSteps) {
  // Stands in for the platform's answer: true on nonzero multiples of 3. The zero guard matters,
  // as 0 % 3 is 0 as well.
  Fake<guest::Cdecl, uint32_t()>(kIsSlowFrameStepAt, [] {
    const int32_t n = int32_t(memory::Load32(kSlowFrameCounter));
    return n != 0 && n % 3 == 0 ? 1u : 0u;
  });
  // Counters 3 and 6 give two steps, the other five give one.
  const int32_t expected[] = {1, 1, 1, 2, 1, 1, 2};
  for (int32_t n = 0; n < 7; ++n) {
    PlantU32(kSlowFrameCounter, uint32_t(n));
    EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kStepCountAt)), expected[n]) << n;
  }
}

TEST_F(FrameTest, TheFrameBracket) {
  std::vector<std::string> calls;
  Fake<guest::Cdecl, void(uint32_t)>(kPlatformNotifyAt, [&](uint32_t code) { calls.push_back("notify " + std::to_string(code)); });
  // The lookup object's slot 18 (its frame step) at a test entry outside the image.
  const uint32_t lookup = Alloc(4);
  const uint32_t frameStep = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 1);
  // Eighteen empty slots put the frame step at index 18, the one BeginFrame calls.
  PlantU32(lookup, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, frameStep}));
  Fake<guest::Cdecl, uint32_t()>(kKeyedLookupInstanceAt, [&] { return lookup; });
  Fake<guest::Thiscall, void(uint32_t)>(frameStep, [&](uint32_t self) {
    EXPECT_EQ(self, lookup);
    calls.push_back("lookup step");
  });
  Fake<guest::Cdecl, void()>(kUpdateDrawSettingsAt, [&] { calls.push_back("draw settings"); });
  Fake<guest::Cdecl, void(uint32_t)>(kBeginSceneAt, [&](uint32_t colour) {
    // The inputs are latched before the scene begins, so the frame already counts as open here.
    EXPECT_EQ(FrameOpen.Get(), 1);
    calls.push_back("scene " + std::to_string(colour));
  });
  Fake<guest::Cdecl, void(uint32_t)>(kPresentFrameAt, [&](uint32_t zero) {
    // EndFrame clears the flag before it presents.
    EXPECT_EQ(FrameOpen.Get(), 0);
    calls.push_back("present " + std::to_string(zero));
  });
  FrameCounter = 41;
  // The colour shows up below in decimal, 2147483648; the second argument, 7, has no effect.
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kBeginFrameAt, 0x80000000u, 7);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kEndFrameAt, 0, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"notify 5", "lookup step", "draw settings", "scene 2147483648",
                                             "notify 6", "present 0"}));
  EXPECT_EQ(FrameCounter.Get(), 42);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FrameTest, TheLatchKeepsThePreviousFramesPair) {
  DisplayLatchInput = 0;
  // As a signed byte 0xFE is -2, hence the word 0xFFFFFFFE below.
  DisplayLatchSource = 0xFE;
  EXPECT_EQ((Call<guest::Cdecl, uint8_t()>(kLatchAt)), 0);
  EXPECT_EQ(TheFrameLatch->word, 0xFFFFFFFEu);
  // Nothing was latched before this call, so the previous word is 0.
  EXPECT_EQ(TheFrameLatch->previousWord, 0u);
  DisplayLatchInput = 3;
  // The second entry must put 3 into the low byte and keep the 0x123456 above it.
  c.eax = 0x12345600;
  EXPECT_EQ((Call<guest::Cdecl, uint8_t()>(kLatchSecondAt)), 3);
  EXPECT_EQ(c.eax, 0x12345603u);
  EXPECT_EQ(TheFrameLatch->previousWord, 0xFFFFFFFEu);
  // A nonzero input forces the word to 0, whatever the source byte holds.
  EXPECT_EQ(TheFrameLatch->word, 0u);
  EXPECT_EQ(TheFrameLatch->previousInput, 0);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FrameTest, DisplayWords) {
  // The steps build on each other: the latch input is accepted only at a level of 128 or more, so
  // it has to be set before the fade is lowered.
  FadeLevel = 128;
  Call<guest::Cdecl, void(uint8_t)>(kSetLatchInputAt, 2);
  EXPECT_EQ(DisplayLatchInput.Get(), 2);
  EXPECT_EQ(DisplayLatchIsZero.Get(), 0);
  EXPECT_EQ(DisplayLatchWide.Get(), 2u);
  // 128 - 64 is 64, below the current 128, so the level drops to it.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(int32_t)>(kLimitFadeAt, 64)), 64);
  EXPECT_EQ(FadeLevel.Get(), 64);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(int32_t)>(kLimitFadeAt, 32)), 96);
  EXPECT_EQ(FadeLevel.Get(), 64);  // only lowered
  Call<guest::Cdecl, void(uint8_t)>(kSetLatchInputAt, 0);  // the fade is below 128: no change
  EXPECT_EQ(DisplayLatchInput.Get(), 2);
  // The result is the third word, 5 + 128; the fourth argument is ignored.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(int32_t, int32_t, int32_t, uint32_t)>(kFadeOffsetsAt, -128, 0, 5, 9)), 133);
  EXPECT_EQ(memory::Load32(kFadeColourWords), 0u);
  EXPECT_EQ(memory::Load32(kFadeColourWords + 4), 128u);
}

TEST_F(FrameTest, IdentityGammaRamp) {
  std::vector<uint8_t> ramp;
  uint32_t flags = 0;
  // The ramp lies on the guest stack only during the call, so the fake copies it out for the
  // checks that follow.
  Fake<guest::Stdcall, void(uint32_t, uint32_t)>(kSetGammaRampAt, [&](uint32_t f, uint32_t r) {
    flags = f;
    ramp.resize(768);
    memory::CopyFromGuest(ramp.data(), r, 768);
  });
  Call<guest::Cdecl, void(int32_t)>(kIdentityGammaAt, 10);
  EXPECT_EQ(GammaLevel.Get(), 10);
  EXPECT_EQ(flags, 2u);
  ASSERT_EQ(ramp.size(), 768u);
  // Each of the three channels restarts at 0, hence the modulo.
  for (uint32_t i = 0; i < 768; ++i) EXPECT_EQ(ramp[i], uint8_t(i % 256)) << i;
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(FrameTest, TheStepIndexAndTheOpenFrameAreReadBack) {
  for (int32_t index : {3, -2}) {
    guest::CallAt<guest::Cdecl, void(int32_t)>(c, 0x3A12F, index);
    EXPECT_EQ((guest::CallAt<guest::Cdecl, int32_t()>(c, 0x3A139)), index);
  }
  // Only the exact value 1 counts as open; 2 is nonzero and still answers 0.
  for (auto [open, answer] : {std::pair{1, 1}, {0, 0}, {2, 0}}) {
    FrameOpen = open;
    EXPECT_EQ((guest::CallAt<guest::Cdecl, int32_t()>(c, 0x3A547)), answer) << open;
  }
  FrameOpen = 0;
}

}  // namespace
}  // namespace mainloop
