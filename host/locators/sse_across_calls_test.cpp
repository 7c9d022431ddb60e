// Floats kept in SSE registers across calls, as a compiler keeps a constant in a register across the
// calls of its own file's routines whose code writes none: a call keeps the SSE registers its
// callee's code (and that of the routines it calls, a few deep) never writes, and no others: none
// across a call through a register, of a routine the program binds or of a library's entry, or of
// code that is not read whole. Each reading that follows SSE registers across a call is tried with a
// callee that keeps the register and with one that writes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/locators/code_reading.h"
#include "host/locators/locator_testing.h"
#include "host/runtime/contracts.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"

namespace sse_across_calls_test {

using guest::ElementSource;
using locator_testing::Code;
namespace sse = locator_testing::sse;
using sse::kPacked;
using sse::kSingle;

constexpr uint32_t kCode = 0x09000000, kReadOnly = 0x09100000, kWritable = 0x09200000;
constexpr uint32_t kCodeSize = 0x40000, kDataSize = 0x10000;
guest::ImageLayout Image() { return locator_testing::SyntheticImage(kCode, kCodeSize, kReadOnly, kWritable, kDataSize); }
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 5;

// The routines of a table, 0x100 apart; the float each reads and its decoy; a variable of the
// writable data; a float of the read-only data an answer is compared with.
constexpr uint32_t Routine(uint32_t table, uint32_t k) { return kCode + 0x2000 * (table + 1) + 0x100 * k; }
constexpr uint32_t Target(uint32_t table, uint32_t k) { return kReadOnly + 0x200 * table + 8 * k; }
constexpr uint32_t Decoy(uint32_t table, uint32_t k) { return Target(table, k) + 4; }
constexpr uint32_t kVariable = kWritable + 0x100, kCookie = kWritable + 0x200, kIdle = kReadOnly + 0x3000;
float TargetValue(uint32_t table, uint32_t k) { return 2.5f + 0.5f * float(k) + 4.0f * float(table); }
float DecoyValue(uint32_t table, uint32_t k) { return 70.0f + float(k) + 30.0f * float(table); }

// The routines the code calls, 0x40 apart.
constexpr uint32_t Callee(uint32_t n) { return kCode + 0x30000 + 0x40 * n; }
constexpr uint32_t kWritesXmm0 = Callee(0), kWritesXmm1 = Callee(1), kWritesNone = Callee(2),
                   kCallsXmm0Writer = Callee(3), kCallsXmm1Writer = Callee(4), kJumpsToXmm1Writer = Callee(5),
                   kCallsItself = Callee(6), kRestoresAState = Callee(7), kJumpsThroughARegister = Callee(8),
                   kBound = Callee(9), kLibrary = Callee(10), kNotThere = Callee(11), kCallsBound = Callee(12),
                   kCallsThroughARegister = Callee(13), kCookieCheck = Callee(14), kWritesYmm1 = Callee(15),
                   kComparesAndWritesXmm1 = Callee(22);
// A chain of routines each calling the next, the last writing only XMM0: from Chain(1) it is as many
// routines deep as the reading reads, from Chain(0) one more.
constexpr int kDeepest = guest::locators::Reading::kMostRoutinesDeep;
constexpr uint32_t Chain(int k) { return Callee(16 + uint32_t(k)); }

// Where each case's routine stands and whether its locator finds its target (else its stand-in stays).
struct Case {
  const char* what;
  uint32_t storage;
  std::function<void(Code& c, uint32_t at, uint32_t target, uint32_t decoy)> code;  // without its ret
  bool found;
};

class SseAcrossCallsTest : public locator_testing::LocatorTest {
 protected:
  void SetUp() override {
    LocatorTest::SetUp();
    // The routine the program binds and the library's entry (whose contract the binding leaves raw),
    // each of whose code writes no SSE register.
    static const bool bound = [] {
      contracts::Contract raw;
      raw.raw = true;
      contracts::RecordBinding(kBound, contracts::Contract{}, "TestBoundKeeper", "title/test/bound_keeper.cpp", 1);
      contracts::RecordBinding(kLibrary, raw, "TestLibraryKeeper", "title/libs/test_library_keeper.cpp", 1);
      return true;
    }();
    ASSERT_TRUE(bound);
    const auto plant = [&](uint32_t at, const std::function<void(Code&)>& body) {
      Code c;
      body(c);
      ASSERT_LE(c.bytes.size(), 0x40u);
      PlantBytes(at, c.bytes);
    };
    using namespace sse;
    plant(kWritesXmm0, [](Code& c) { c.SseXmm(kSingle, kFromWhole, 0, 0).Ret(); });  // cvtsi2ss xmm0, eax
    plant(kWritesXmm1, [](Code& c) { c.SseXmm(kPacked, kExclusiveOr, 1, 1).Ret(); });  // xorps xmm1, xmm1
    plant(kWritesNone, [](Code& c) { c.Raw({0x8B, 0x44, 0x24, 0x04}).Ret(); });       // mov eax, [esp+4]
    plant(kCallsXmm0Writer, [](Code& c) { c.CallTo(kCallsXmm0Writer, kWritesXmm0).Ret(); });
    plant(kCallsXmm1Writer, [](Code& c) { c.CallTo(kCallsXmm1Writer, kWritesXmm1).Ret(); });
    plant(kJumpsToXmm1Writer, [](Code& c) { c.SseXmm(kSingle, kFromWhole, 0, 0).JumpTo(kJumpsToXmm1Writer, kWritesXmm1); });
    plant(kCallsItself, [](Code& c) {
      c.Raw({0x85, 0xC0, 0x74, 0x05}).CallTo(kCallsItself, kCallsItself);  // test eax, eax; je +5; call itself
      c.SseXmm(kSingle, kFromWhole, 0, 0).Ret();
    });
    plant(kRestoresAState, [](Code& c) { c.Raw({0x0F, 0xAE, 0x08}).Ret(); });  // fxrstor [eax]
    plant(kJumpsThroughARegister, [](Code& c) { c.Raw({0xFF, 0xE0}); });        // jmp eax
    plant(kBound, [](Code& c) { c.Ret(); });
    plant(kCallsBound, [](Code& c) { c.CallTo(kCallsBound, kBound).Ret(); });
    plant(kCallsThroughARegister, [](Code& c) { c.Raw({0xB8}).Word(kWritesNone).Raw({0xFF, 0xD0}).Ret(); });
    plant(kCookieCheck, [](Code& c) { c.Raw({0x3B, 0x0D}).Word(kCookie).Ret(); });  // cmp ecx, [cookie]
    plant(kComparesAndWritesXmm1, [](Code& c) {  // the same, and xorps xmm1, xmm1: no helper
      c.Raw({0x3B, 0x0D}).Word(kCookie).SseXmm(kPacked, kExclusiveOr, 1, 1).Ret();
    });
    plant(kWritesYmm1, [](Code& c) { c.Raw({0xC5, 0xF4, 0x57, 0xC9}).Ret(); });  // vxorps ymm1, ymm1, ymm1
    plant(kLibrary, [](Code& c) { c.Ret(); });
    for (int k = 0; k < kDeepest; ++k) plant(Chain(k), [&](Code& c) { c.CallTo(Chain(k), Chain(k + 1)).Ret(); });
    plant(Chain(kDeepest), [](Code& c) { c.SseXmm(kSingle, kFromWhole, 0, 0).Ret(); });
  }

  // Plants each case's routine (its code, then ret) and floats, resolves the game data, and checks
  // that each case's stand-in holds its target's value, or stays.
  void ExpectEachFound(uint32_t table, const std::vector<Case>& cases) {
    for (uint32_t k = 0; k < cases.size(); ++k) {
      Code c;
      cases[k].code(c, Routine(table, k), Target(table, k), Decoy(table, k));
      c.Ret();
      ASSERT_LE(c.bytes.size(), 0x80u) << cases[k].what;  // an answering routine may stand at +0x80
      PlantBytes(Routine(table, k), c.bytes);
      PlantF32(Target(table, k), TargetValue(table, k));
      PlantF32(Decoy(table, k), DecoyValue(table, k));
    }
    PlantF32(kVariable, 9.5f);
    PlantF32(kIdle, 0.375f);
    guest::ResolveGameData(Image(), {});
    const std::string log = ::testing::PrintToString(LogLines());
    for (uint32_t k = 0; k < cases.size(); ++k) {
      SCOPED_TRACE(cases[k].what);
      EXPECT_EQ(memory::LoadF32(cases[k].storage), cases[k].found ? TargetValue(table, k) : 1.0f) << log;
      EXPECT_EQ(Source(cases[k].storage), cases[k].found ? ElementSource::kLocated : ElementSource::kStandIn);
    }
  }
};

// ---- A float loaded into XMM1 before a call and multiplied after it (the decoy added before it),
// by the callee: kept where the callee's code and that of what it calls write none but XMM0, within
// the routines deep the reading reads; lost otherwise.
constexpr uint32_t kAcross = 0;
#define HVN_ACROSS(name, k)                       \
  GUEST_STAND_IN_VALUE(float, name, kBlock, 4 * (k), 1.0f); \
  GUEST_LOCATE(name, 0, guest::FloatRead(Routine(kAcross, k), 1).For(guest::kMultiplied).Of(1))
HVN_ACROSS(kSxWritesXmm0, 0);
HVN_ACROSS(kSxWritesNone, 1);
HVN_ACROSS(kSxCallsXmm0Writer, 2);
HVN_ACROSS(kSxCallsItself, 3);
HVN_ACROSS(kSxAsDeepAsRead, 4);
HVN_ACROSS(kSxCookieCheck, 5);
HVN_ACROSS(kSxWritesXmm1, 6);
HVN_ACROSS(kSxCallsXmm1Writer, 7);
HVN_ACROSS(kSxJumpsToXmm1Writer, 8);
HVN_ACROSS(kSxDeeperThanRead, 9);
HVN_ACROSS(kSxThroughARegister, 10);
HVN_ACROSS(kSxBound, 11);
HVN_ACROSS(kSxLibrary, 12);
HVN_ACROSS(kSxJumpsThroughARegister, 13);
HVN_ACROSS(kSxRestoresAState, 14);
HVN_ACROSS(kSxNotThere, 15);
HVN_ACROSS(kSxCallsBound, 16);
HVN_ACROSS(kSxCallsThroughARegister, 17);
HVN_ACROSS(kSxComparesAndWritesXmm1, 18);
HVN_ACROSS(kSxWritesYmm1, 19);
#undef HVN_ACROSS

TEST_F(SseAcrossCallsTest, AFloatInAnSseRegisterIsKeptAcrossACallOfARoutineThatNeverWritesIt) {
  using namespace sse;
  const auto across = [](const std::function<void(Code&, uint32_t at)>& call) {
    return [call](Code& c, uint32_t at, uint32_t t, uint32_t d) {
      c.Sse(kSingle, kAdd, 0, d).Sse(kSingle, kLoad, 1, t);
      call(c, at);
      c.SseXmm(kSingle, kFromWhole, 0, 0).SseXmm(kSingle, kMultiply, 0, 1);  // cvtsi2ss xmm0, eax; mulss xmm0, xmm1
    };
  };
  const auto of = [&](uint32_t callee) { return across([callee](Code& c, uint32_t at) { c.CallTo(at, callee); }); };
  const std::vector<Case> cases = {
      {"a routine that writes only XMM0", guest::AddressOf(kSxWritesXmm0), of(kWritesXmm0), true},
      {"a routine that writes no SSE register", guest::AddressOf(kSxWritesNone), of(kWritesNone), true},
      {"a routine that calls one writing only XMM0", guest::AddressOf(kSxCallsXmm0Writer), of(kCallsXmm0Writer), true},
      {"a routine that calls itself and writes only XMM0", guest::AddressOf(kSxCallsItself), of(kCallsItself), true},
      {"routines as deep as the reading reads", guest::AddressOf(kSxAsDeepAsRead), of(Chain(1)), true},
      {"the compiler's stack cookie check", guest::AddressOf(kSxCookieCheck), of(kCookieCheck), true},
      {"a routine that writes XMM1", guest::AddressOf(kSxWritesXmm1), of(kWritesXmm1), false},
      {"a routine that calls one writing XMM1", guest::AddressOf(kSxCallsXmm1Writer), of(kCallsXmm1Writer), false},
      {"a routine that jumps to one writing XMM1", guest::AddressOf(kSxJumpsToXmm1Writer), of(kJumpsToXmm1Writer),
       false},
      {"routines one deeper than the reading reads", guest::AddressOf(kSxDeeperThanRead), of(Chain(0)), false},
      {"a routine reached through a register", guest::AddressOf(kSxThroughARegister),
       across([](Code& c, uint32_t) { c.Raw({0xB8}).Word(kWritesNone).Raw({0xFF, 0xD0}); }),  // mov eax, r; call eax
       false},
      {"a routine the program binds", guest::AddressOf(kSxBound), of(kBound), false},
      {"a library's entry", guest::AddressOf(kSxLibrary), of(kLibrary), false},
      {"a routine that jumps through a register", guest::AddressOf(kSxJumpsThroughARegister),
       of(kJumpsThroughARegister), false},
      {"a routine that puts a saved state of the units back", guest::AddressOf(kSxRestoresAState),
       of(kRestoresAState), false},
      {"code that is not there", guest::AddressOf(kSxNotThere), of(kNotThere), false},
      {"a routine that calls one the program binds", guest::AddressOf(kSxCallsBound), of(kCallsBound), false},
      {"a routine that calls through a register", guest::AddressOf(kSxCallsThroughARegister),
       of(kCallsThroughARegister), false},
      {"a routine that compares as the cookie check does and writes XMM1", guest::AddressOf(kSxComparesAndWritesXmm1),
       of(kComparesAndWritesXmm1), false},
      {"a routine that writes the wider register holding XMM1", guest::AddressOf(kSxWritesYmm1), of(kWritesYmm1), false},
  };
  ExpectEachFound(kAcross, cases);
}

// ---- The other readings of SSE registers across a call, each with a callee that writes only XMM0
// (kept) and one that writes XMM1 (lost): the partner a step takes a float with (a float at a fixed
// address in XMM1); a float followed to every use (added before the call, multiplied after it); a
// float a selector's evaluation sees written over unread after the call (loaded before it: not read);
// and a call's answer copied into XMM1 and compared after another call.
constexpr uint32_t kOthers = 1;
GUEST_STAND_IN_VALUE(float, kSoPartnerKept, kBlock, 0x100, 1.0f);
GUEST_LOCATE(kSoPartnerKept, 0,
             guest::FloatRead(Routine(kOthers, 0), 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1));
GUEST_STAND_IN_VALUE(float, kSoPartnerLost, kBlock, 0x104, 1.0f);
GUEST_LOCATE(kSoPartnerLost, 0,
             guest::FloatRead(Routine(kOthers, 1), 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1));
GUEST_STAND_IN_VALUE(float, kSoEveryUseKept, kBlock, 0x108, 1.0f);
GUEST_LOCATE(kSoEveryUseKept, 0, guest::FloatRead(Routine(kOthers, 2), 1).For(guest::kMultiplied).EveryUse().Of(1));
GUEST_STAND_IN_VALUE(float, kSoEveryUseLost, kBlock, 0x10C, 1.0f);
GUEST_LOCATE(kSoEveryUseLost, 0, guest::FloatRead(Routine(kOthers, 3), 1).For(guest::kMultiplied).EveryUse().Of(1));
GUEST_STAND_IN_VALUE(float, kSoLoadedOverKept, kBlock, 0x110, 1.0f);
GUEST_LOCATE(kSoLoadedOverKept, 0, guest::FloatRead(Routine(kOthers, 4), 1).WhenArgument(0, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kSoLoadedOverLost, kBlock, 0x114, 1.0f);
GUEST_LOCATE(kSoLoadedOverLost, 0, guest::FloatRead(Routine(kOthers, 5), 1).WhenArgument(0, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kSoAnswerKept, kBlock, 0x118, 1.0f);
GUEST_LOCATE(kSoAnswerKept, 0, guest::FloatRead(Routine(kOthers, 6), 1).ThroughCallWhoseAnswerIsCompared());
GUEST_STAND_IN_VALUE(float, kSoAnswerLost, kBlock, 0x11C, 1.0f);
GUEST_LOCATE(kSoAnswerLost, 0, guest::FloatRead(Routine(kOthers, 7), 1).ThroughCallWhoseAnswerIsCompared());

TEST_F(SseAcrossCallsTest, EachReadingOfSseRegistersKeepsWhatTheCallKeeps) {
  using namespace sse;
  const auto partner = [](uint32_t callee) {
    return [callee](Code& c, uint32_t at, uint32_t t, uint32_t d) {
      c.SseXmm(kSingle, kFromWhole, 0, 0).Sse(kSingle, kMultiply, 0, d);  // the decoy's partner a whole number
      c.Sse(kSingle, kLoad, 1, kVariable).CallTo(at, callee).Sse(kSingle, kMultiply, 1, t);
    };
  };
  const auto everyUse = [](uint32_t callee) {
    return [callee](Code& c, uint32_t at, uint32_t t, uint32_t d) {
      c.Sse(kSingle, kAdd, 0, d).Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kAdd, 2, 1);
      c.CallTo(at, callee).SseXmm(kSingle, kMultiply, 3, 1);
    };
  };
  const auto loadedOver = [](uint32_t callee) {
    return [callee](Code& c, uint32_t at, uint32_t t, uint32_t d) {
      c.Sse(kSingle, kLoad, 1, d).CallTo(at, callee).Sse(kSingle, kLoad, 1, t);
      c.SseXmm(kSingle, kFromWhole, 0, 0).SseXmm(kSingle, kMultiply, 0, 1);
    };
  };
  // The answering routine stands at +0x80 and leaves the target in XMM0.
  const auto answer = [&](uint32_t callee) {
    return [this, callee](Code& c, uint32_t at, uint32_t t, uint32_t) {
      PlantBytes(at + 0x80, Code().Sse(kSingle, kLoad, 0, t).Ret().bytes);
      c.CallTo(at, at + 0x80).SseXmm(kPacked, kAlignedMove, 1, 0).CallTo(at, callee);  // movaps xmm1, xmm0
      c.Sse(kPacked, kCompare, 1, kIdle);                                                // comiss xmm1, [idle]
    };
  };
  const std::vector<Case> cases = {
      {"the partner, kept", guest::AddressOf(kSoPartnerKept), partner(kWritesXmm0), true},
      {"the partner, lost", guest::AddressOf(kSoPartnerLost), partner(kWritesXmm1), false},
      {"every use, kept", guest::AddressOf(kSoEveryUseKept), everyUse(kWritesXmm0), true},
      {"every use, lost", guest::AddressOf(kSoEveryUseLost), everyUse(kWritesXmm1), false},
      {"loaded over after the call, kept", guest::AddressOf(kSoLoadedOverKept), loadedOver(kWritesXmm0), true},
      {"loaded over after the call, lost", guest::AddressOf(kSoLoadedOverLost), loadedOver(kWritesXmm1), false},
      {"an answer compared after another call, kept", guest::AddressOf(kSoAnswerKept), answer(kWritesXmm0), true},
      {"an answer compared after another call, lost", guest::AddressOf(kSoAnswerLost), answer(kWritesXmm1), false},
  };
  ExpectEachFound(kOthers, cases);
}

// ---- A sign mask loaded into XMM1 that turns a float round before a call: taken after the call to
// pick a float's sign (andps), it is a read of the routine's where the callee keeps XMM1; where the
// callee writes XMM1, the mask was taken only to turn a float round, and is none.
constexpr uint32_t kMasks = 2;
GUEST_STAND_IN_VALUE(float, kSmTakenAfterTheCall, kBlock, 0x200, 1.0f);
GUEST_LOCATE(kSmTakenAfterTheCall, 0, guest::FloatRead(Routine(kMasks, 0), 1).Of(1));
GUEST_STAND_IN_VALUE(float, kSmWrittenByTheCallee, kBlock, 0x204, 1.0f);
GUEST_LOCATE(kSmWrittenByTheCallee, 0, guest::FloatRead(Routine(kMasks, 1), 1).Of(1));

TEST_F(SseAcrossCallsTest, ASignMaskKeptAcrossACallIsReadForWhatTheCodeTakesItForAfterIt) {
  using namespace sse;
  const uint32_t callees[] = {kWritesXmm0, kWritesXmm1};
  for (uint32_t k = 0; k < 2; ++k) {
    Code c;
    c.Sse(kSingle, kLoad, 1, Target(kMasks, k)).SseXmm(kPacked, kExclusiveOr, 2, 1);  // xorps xmm2, xmm1
    c.CallTo(Routine(kMasks, k), callees[k]).Raw({0x0F, 0x54, 0xC1}).Ret();          // andps xmm0, xmm1
    PlantBytes(Routine(kMasks, k), c.bytes);
    PlantU32(Target(kMasks, k), 0x80000000u);
  }
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(memory::Load32(guest::AddressOf(kSmTakenAfterTheCall)), 0x80000000u) << log;
  EXPECT_EQ(Source(guest::AddressOf(kSmTakenAfterTheCall)), ElementSource::kLocated);
  EXPECT_EQ(kSmWrittenByTheCallee(), 1.0f) << log;
  EXPECT_EQ(Source(guest::AddressOf(kSmWrittenByTheCallee)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kSmWrittenByTheCallee"), ::testing::HasSubstr("0 times, not 1"));
}

}  // namespace sse_across_calls_test
