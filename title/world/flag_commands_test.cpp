/*
 * Runs object commands by address and checks which state bits they set, clear, test and read back.
 * The fixture builds one object whose value pair is served by stubs, so a write to the pair lands
 * in pairWord or pairFlags and also in the calls log. The table-driven tests put mask, attachment
 * flags and pair into a known state, issue one command per row and compare its result or the log,
 * where order counts too. Null objects are passed as well and must give zero or leave the log
 * empty.
 */
#include <cstring>

#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;

// The object starts with low 0x10000 and high 0x20 (no group bit), attachment flags 0x6 and a
// value pair whose word is (0x1234, 0x56) and flags byte 0x90; every change is logged.
class FlagCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    object = Placed(1, 2, 3, 0x20, 0x6);
    // The index in this vector is the slot the commands call through, so the stubs must stay at 5,
    // 6, 11 and 12. Slots left at zero have no stub behind them.
    std::vector<uint32_t> p(16, 0);
    p[5] = Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, pair);
      return pairWord;
    });
    p[6] = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t m, uint32_t low, uint32_t high) {
      EXPECT_EQ(m, pair);
      // The two arguments are joined into one 64-bit word with high on top: low 0x1234 and high
      // 0x57 become 0x57'00001234.
      pairWord = uint64_t(high) << 32 | low;
      Log("pair.word " + Hex(low) + " " + Hex(high));
    });
    p[11] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, pair);
      return pairFlags;
    });
    p[12] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t v) {
      EXPECT_EQ(m, pair);
      pairFlags = uint8_t(v);
      Log("pair.flags " + Hex(v & 0xFF));
    });
    pair = Alloc(8);
    // The first word of the pair points at the stub table, which is how a Thiscall through the
    // pair finds the stubs. The object reaches the pair through its hitPoints field.
    memory::Store32(pair, Table(p));
    Obj(object).hitPoints = pair;
    attachment = Obj(object).attachment;
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0xCF3A5, [this](uint32_t o, uint32_t holder) {
      EXPECT_EQ(o, object);
      EXPECT_EQ(holder, 0u);
      return takeable;
    });
    // Set-up itself may log, so the log is emptied last and a test starts with its own entries
    // alone.
    calls.clear();
  }
  std::string MaskLine(uint32_t low, uint32_t high) { return "mask " + Hex(object) + " " + Hex(low) + " " + Hex(high); }
  // Writes the fields directly, so preparing a case adds no mask line to the log.
  void SetMask(uint32_t low, uint32_t high) {
    Game(object).stateMaskLow = low;
    Game(object).stateMaskHigh = high;
  }

  uint32_t object = 0, attachment = 0, pair = 0;
  uint64_t pairWord = 0x56'00001234ull;
  uint8_t pairFlags = 0x90;
  bool takeable = false;
};

// One command may carry several flags, and the log shows both what each flag writes and in what
// order.
TEST_F(FlagCommandsTest, SettingEachBitChangesWhatItStandsFor) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> calls;
    uint32_t attachmentFlags;
  };
  const std::string pending = "pending " + Hex(object);
  // Worked rows: flag 0x1 ors 0x1A00 into the low word, so 0x10000 becomes 0x11A00. Flags 0x8000
  // to 0x40000 exclude one another and the lowest wins, so 0x8000 with 0x10000 adds just 0x2 to
  // the high word. Flag 0x100000 makes two separate writes, 0x40 first and then 0x1000.
  const Case cases[] = {
      {0x1, {MaskLine(0x11A00, 0x20)}, 6},
      {0x8, {MaskLine(0x210000, 0x20)}, 6},
      {0x10, {}, 7},
      {0x20, {pending}, 6},
      {0x4 | 0x40 | 0x4000, {}, 6},
      {0x8000 | 0x10000, {MaskLine(0x10000, 0x22)}, 6},
      {0x10000 | 0x40000, {MaskLine(0x10000, 0x24)}, 6},
      {0x20000, {MaskLine(0x10000, 0x28)}, 6},
      {0x40000, {MaskLine(0x10000, 0x30)}, 6},
      {0x80000, {"pair.word 1234 57"}, 6},
      {0x100000, {MaskLine(0x10000, 0x60), MaskLine(0x10000, 0x1060)}, 6},
      {0x1 | 0x20 | 0x8000 | 0x100000,
       {MaskLine(0x11A00, 0x20), pending, MaskLine(0x11A00, 0x22), MaskLine(0x11A00, 0x62), MaskLine(0x11A00, 0x1062)},
       6},
  };
  // The state is put back for each row, because the commands change the same object and leftovers
  // would leak into the next expectation.
  for (const Case& k : cases) {
    SetMask(0x10000, 0x20);
    Mem(attachment).attachmentFlags = 6;
    pairWord = 0x56'00001234ull;
    calls.clear();
    EXPECT_EQ(Command(0xD3071, object, k.flags), 0u);
    EXPECT_EQ(calls, k.calls) << Hex(k.flags);
    EXPECT_EQ(Mem(attachment).attachmentFlags, k.attachmentFlags) << Hex(k.flags);
  }
  calls.clear();
  Command(0xD3071, 0, 0x1FFFFF);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FlagCommandsTest, ClearingEachBitChangesWhatItStandsFor) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> calls;
    uint32_t attachmentFlags;
  };
  // The rows start from full masks, so a cleared bit shows as a gap: 0xFFFFFFFF without 0x1A00 is
  // 0xFFFFE5FF. Flag 0x100000 again takes two writes, 0xFFBF and then 0xEFBF. Flags 0x20, 0x4,
  // 0x4000, 0x8000 and 0x40000 have no effect here.
  const Case cases[] = {
      {0x1, {MaskLine(0xFFFFE5FF, 0xFFFF)}, 7},
      {0x8, {MaskLine(0xFFDFFFFF, 0xFFFF)}, 7},
      {0x10, {}, 6},
      {0x40, {MaskLine(0xFFFFFFFF, 0xFFFF)}, 7},
      {0x20 | 0x4 | 0x4000 | 0x8000 | 0x40000, {}, 7},
      {0x80000, {"pair.word 1234 56"}, 7},
      {0x100000, {MaskLine(0xFFFFFFFF, 0xFFBF), MaskLine(0xFFFFFFFF, 0xEFBF)}, 7},
  };
  for (const Case& k : cases) {
    SetMask(0xFFFFFFFF, 0xFFFF);
    Mem(attachment).attachmentFlags = 7;
    pairWord = 0x57'00001234ull;
    calls.clear();
    EXPECT_EQ(Command(0xD3419, object, k.flags), 0u);
    EXPECT_EQ(calls, k.calls) << Hex(k.flags);
    EXPECT_EQ(Mem(attachment).attachmentFlags, k.attachmentFlags) << Hex(k.flags);
  }
  // With full masks flag 0x40 seems to write back what it read. Starting from high 0xF7FF shows
  // that it turns bit 0x800 on, giving 0xFFFF, and leaves the low word alone.
  SetMask(0xFFFF07FF, 0xF7FF);
  calls.clear();
  Command(0xD3419, object, 0x40);
  EXPECT_EQ(calls, (std::vector<std::string>{MaskLine(0xFFFF07FF, 0xFFFF)}));
}

// The command answers one question even when several flags are asked, so the rows with two flags
// fix the precedence between them.
TEST_F(FlagCommandsTest, TestsAnswerTheFirstAskedBitThenThePairAndHighBits) {
  struct Case {
    uint32_t low, high, attachmentFlags;
    uint64_t pair;
    bool takeable;
    uint32_t flags, result;
  };
  // Flag 0x4 needs attachment bit 0 set and high bit 0x10 clear, hence 1 for high 0x20 and 0 for
  // high 0x30. Flag 0x20 answers 0 even with everything set, and so does asking for no flag at
  // all.
  const Case cases[] = {
      {0x200, 0x20, 0, 0, false, 0x1, 1},         // 0x200 alone is enough
      {0x1800, 0x20, 0, 0, false, 0x1, 0},
      {0x200, 0x20, 0, 0, false, 0x1 | 0x8, 1},   // only the first asked bit decides
      {0x200000, 0x20, 0, 0, false, 0x1 | 0x8, 0},
      {0x200000, 0x20, 0, 0, false, 0x8, 1},
      {0, 0x20, 1, 0, false, 0x4, 1},
      {0, 0x30, 1, 0, false, 0x4, 0},
      {0, 0x20, 6, 0, false, 0x4, 0},
      {0, 0x20, 0, 0, true, 0x10, 1},
      {0, 0x20, 0, 0, false, 0x10, 0},
      {0xFFFFFFFF, 0xFFFF, 0xFF, ~0ull, true, 0x20, 0},
      {0x800000, 0x20, 0, 0, false, 0x4000, 1},
      {0, 0x2, 0, 0, false, 0x8000, 1},
      {0, 0x4, 0, 0, false, 0x8000, 0},
      {0, 0x4, 0, 0, false, 0x10000, 1},
      {0, 0x8, 0, 0, false, 0x20000, 1},
      {0, 0x10, 0, 0, false, 0x40000, 1},
      {0x200, 0x20, 0, 0, false, 0x80000 | 0x1, 0},  // the pair bit overrides
      {0, 0x20, 0, 1ull << 32, false, 0x80000 | 0x1, 1},
      {0, 0x20, 0, 1ull << 32, false, 0x100000 | 0x80000, 0},  // and bit 0x100000 overrides it
      {0, 0x1020, 0, 0, false, 0x100000, 1},
      {0xFFFFFFFF, 0xFFFF, 0xFF, ~0ull, true, 0, 0},
  };
  for (const Case& k : cases) {
    SetMask(k.low, k.high);
    Mem(attachment).attachmentFlags = k.attachmentFlags;
    pairWord = k.pair;
    takeable = k.takeable;
    EXPECT_EQ(Command(0xD31D1, object, k.flags), k.result) << Hex(k.flags) << " " << Hex(k.low) << " " << Hex(k.high);
  }
  EXPECT_EQ(Command(0xD31D1, 0, 0x20), 0u);
}

TEST_F(FlagCommandsTest, SetThenTestAndGet) {
  SetMask(0, 0x20);
  EXPECT_EQ(Command(0xD31D1, object, 0x1), 0u);
  // Starting from an empty low word, the set command stores 0x1A00, which contains the 0x200 that
  // the test command looks at.
  Command(0xD3071, object, 0x1);
  EXPECT_EQ(Command(0xD31D1, object, 0x1), 1u);
  struct Case {
    uint32_t low, high, attachmentFlags;
    uint64_t pair;
    bool takeable;
    uint32_t flags;
  };
  // The get command gathers its answer from all the sources at once. The second row has low
  // 0xA00000, high 0x2, attachment bit 0 and takeable, which together give 0x4, 0x8, 0x10, 0x4000
  // and 0x8000. The last row sets the other bits and leaves out just those that are read, so it
  // must give 0.
  for (const Case& k : {Case{0x200, 0x20, 0, 0, false, 0x1}, Case{0x200000 | 0x800000, 0x2, 1, 0, true, 0x4 | 0x8 | 0x10 | 0x4000 | 0x8000},
                        Case{0, 0x1004, 0, 1ull << 32, false, 0x10000 | 0x80000 | 0x100000},
                        Case{0, 0x8, 0, 0, false, 0x20000}, Case{0, 0x10, 1, 0, false, 0x40000},
                        Case{0xFFFFFFFF & ~0x200u & ~0x200000u & ~0x800000u, 0xFFFFEFE1, 0xFE, ~(1ull << 32), false, 0}}) {
    SetMask(k.low, k.high);
    Mem(attachment).attachmentFlags = k.attachmentFlags;
    pairWord = k.pair;
    takeable = k.takeable;
    EXPECT_EQ(Command(0xD330E, object), k.flags) << Hex(k.flags);
  }
  EXPECT_EQ(Command(0xD330E, 0), 0u);
}

// Arguments are cut to a byte: 0x10F acts as 0x0F, and 0x90 or 0x0F is 0x9F. Clearing 0x181 acts
// as 0x81, which leaves 0x1E.
TEST_F(FlagCommandsTest, ValuePairFlagsByte) {
  EXPECT_EQ(Command(0xD300C, object), 0x90u);
  Command(0xD2FCC, object, 0x10F);
  EXPECT_EQ(pairFlags, 0x9F);
  Command(0xD302D, object, 0x181);
  EXPECT_EQ(pairFlags, 0x1E);
  EXPECT_EQ(Command(0xD300C, object), 0x1Eu);
  calls.clear();
  Command(0xD2FCC, 0, 1);
  Command(0xD302D, 0, 1);
  EXPECT_EQ(Command(0xD300C, 0), 0u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FlagCommandsTest, SwitchesAndSingleOperations) {
  Fake<Cdecl, void(uint32_t)>(0xCE50B, [this](uint32_t o) { Log("enable " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0xCE528, [this](uint32_t o) { Log("disable " + Hex(o)); });
  // The object's table is patched in place, so the stubs must be in before the commands run.
  const uint32_t table = memory::Load32(object);
  memory::Store32(table + 4 * 33, Stub<Thiscall, void(uint32_t, uint32_t)>(
                                      [this](uint32_t o, uint32_t v) { Log("op33 " + Hex(o) + " " + Hex(v)); }));
  memory::Store32(table + 4 * 6, Stub<Thiscall, void(uint32_t, float)>(
                                     [this](uint32_t o, float v) { Log("slot6 " + Hex(o) + " " + world_testing::Num(v)); }));
  uint32_t bits = 0;
  const float quarter = -2.25f;
  // This command takes its float as raw bits in an integer argument, so the bits are copied and
  // not converted. The command at 0xD3A99 differs: it receives the integer -7 and passes on the
  // float -7.
  std::memcpy(&bits, &quarter, 4);
  EXPECT_EQ(Command(0xD3AD1, object), 0u);
  EXPECT_EQ(Command(0xD3AE6, object), 0u);
  EXPECT_EQ(Command(0xD2B9D, object, 0xBEEF), 1u);
  EXPECT_EQ(Command(0xD3A99, object, uint32_t(-7)), 0u);
  EXPECT_EQ(Command(0xD3AB7, object, bits), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable " + Hex(object), "disable " + Hex(object),
                                             "op33 " + Hex(object) + " BEEF", "slot6 " + Hex(object) + " -7",
                                             "slot14 " + Hex(object) + " -2.25"}));
  calls.clear();
  EXPECT_EQ(Command(0xD2B9D, 0, 1), 0u);
  // The extra argument 1 is harmless for commands that take just the object, which lets one loop
  // cover the four.
  for (uint32_t at : {0xD3AD1u, 0xD3AE6u, 0xD3A99u, 0xD3AB7u}) EXPECT_EQ(Command(at, 0, 1), 0u);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
