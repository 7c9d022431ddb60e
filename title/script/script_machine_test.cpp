#include <cstdint>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/script_image_test_support.h"
#include "title/script/script_machine.h"

namespace script {
namespace {

using guest::Cdecl;
using namespace testing_script;

class ScriptMachineTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    result = Alloc(4);
  }
  void Load(const ScriptImageSpec& spec) {
    img = BuildScriptImage(*this, spec);
    module = Alloc(sizeof(ScriptModule));
    initStatus = Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptModuleInitAt, module, img.image);
  }
  int32_t Run(int32_t entry, std::vector<uint32_t> args = {}) {
    const uint32_t array = Alloc(uint32_t(4 * args.size() + 4));
    for (size_t i = 0; i < args.size(); ++i) memory::Store32(array + 4 * uint32_t(i), args[i]);
    memory::Store32(result, 0xDEADBEEF);
    return Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(
        kScriptExecuteAt, module, result, entry, int32_t(args.size()), array);
  }
  ScriptModule& M() { return memory::Ref<ScriptModule>(module); }
  int32_t Result() { return int32_t(memory::Load32(result)); }
  int32_t DataCell(uint32_t i) { return int32_t(memory::Load32(img.data + 4 * i)); }
  // A main entry at code offset 8 made of body, behind the HALT 0 that a returning entry
  // reaches at code offset 0.
  static ScriptImageSpec Main(std::vector<uint32_t> body, std::vector<uint32_t> data = {0, 0, 0, 0}) {
    ScriptImageSpec s;
    s.code = {HALT, 0, PROC};
    s.code.insert(s.code.end(), body.begin(), body.end());
    s.code.push_back(RETN);
    s.data = std::move(data);
    s.main = 8;
    return s;
  }

  ScriptImage img;
  uint32_t module = 0;
  int32_t initStatus = -1;
  uint32_t result = 0;
};

TEST_F(ScriptMachineTest, HeaderChecksRefuseVersionsAndASecondInitialisation) {
  struct Case {
    int8_t file, amx;
    int32_t status;
    bool relocated;
  } cases[] = {{5, 7, kScriptVersion, false}, {6, 8, kScriptVersion, false}, {6, 6, kScriptOk, true}};
  for (const Case& k : cases) {
    ScriptImageSpec s = Main({});
    s.fileVersion = k.file;
    s.amxVersion = k.amx;
    Load(s);
    EXPECT_EQ(initStatus, k.status) << int(k.file) << " " << int(k.amx);
    EXPECT_EQ((M().flags & kModuleRelocated) != 0, k.relocated);
  }
  // The last module is relocated: a second initialisation changes nothing.
  const uint32_t jumpless = memory::Load32(img.code);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptModuleInitAt, module, img.image)), kScriptInit);
  EXPECT_EQ(memory::Load32(img.code), jumpless);
}

TEST_F(ScriptMachineTest, LoadingSetsHeapStackAndTheStringSentinel) {
  ScriptImageSpec s = Main({}, {1, 2, 3, 4});
  s.stackBytes = 256;
  Load(s);
  EXPECT_EQ(M().hea, 16);
  EXPECT_EQ(M().hlw, 16);
  EXPECT_EQ(M().stk, 16 + 256 - 4);
  EXPECT_EQ(M().stp, 16 + 256 - 4);
  EXPECT_EQ(M().callback, kScriptCallCommandAt);
  EXPECT_EQ(M().debug, kScriptDebugNoneAt);
  EXPECT_EQ(M().sysreq_d, uint32_t(kOpSysreqD));
  EXPECT_EQ(memory::Load32(img.data + 16 + 256 - 4), 0u);
}

TEST_F(ScriptMachineTest, CompactCodeExpandsInPlaceWithSignedCells) {
  // HALT 0 and one data cell, stored as 80 78 / 00 / 45: the last byte has bit 6 set.
  ScriptImageSpec s;
  s.code = {0, 0};
  s.data = {0};
  Load(s);  // Lays out the sections; the compact image is written over them below.
  auto& h = memory::Ref<ScriptImageHeader>(img.image);
  memory::Ref<ScriptModule>(module) = ScriptModule{};
  h.flags = kScriptCompactFlag;
  h.size = h.cod + 4;
  memory::FillGuest(img.code, 0xAA, 12);
  for (uint32_t i = 0; const uint8_t b : {0x80, 0x78, 0x00, 0x45}) memory::Store8(img.code + i++, b);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptModuleInitAt, module, img.image)), kScriptOk);
  EXPECT_EQ(memory::Load32(img.code), 120u);
  EXPECT_EQ(memory::Load32(img.code + 4), 0u);
  EXPECT_EQ(memory::Load32(img.code + 8), 0xFFFFFFC5u);
  EXPECT_NE(M().flags & kModuleRelocated, 0u);
}

TEST_F(ScriptMachineTest, RelocationMakesTargetsAbsoluteAndWalksCaseTables) {
  // HALT 0; CASETBL count 0 default 0; JUMP 0; HALT 0.
  ScriptImageSpec s;
  s.code = {HALT, 0, CASETBL, 0, 0, JUMP, 0, HALT, 0};
  Load(s);
  ASSERT_NE(M().flags & kModuleRelocated, 0u);
  EXPECT_EQ(memory::Load32(img.code + 16), img.code);  // default address
  EXPECT_EQ(memory::Load32(img.code + 24), img.code);  // the JUMP 12 bytes after the CASETBL
  EXPECT_EQ(memory::Load32(img.code + 32), 0u);

  // A negative count and an invalid instruction leave the module unrelocated.
  for (uint32_t bad : {uint32_t(-1), 0u}) {
    s.code = {HALT, 0, CASETBL, bad, 0, HALT, 0};
    if (bad == 0) s.code = {HALT, 0, 137, HALT, 0};
    Load(s);
    EXPECT_EQ(M().flags & kModuleRelocated, 0u);
    EXPECT_EQ(Run(-1), kScriptInit);
  }
}

TEST_F(ScriptMachineTest, ReturningMainEndsWithItsPriAndRestoresStackAndHeap) {
  Load(Main({CONST_PRI, 42}));
  const int32_t stk = M().stk, hea = M().hea;
  EXPECT_EQ(Run(-1), kScriptOk);
  EXPECT_EQ(Result(), 42);
  EXPECT_EQ(M().stk, stk);
  EXPECT_EQ(M().hea, hea);
}

TEST_F(ScriptMachineTest, SignedDivisionRoundsDownAndGuardsItsDivisor) {
  struct Case {
    uint32_t op;
    int32_t pri, alt, status, quotient, remainder;
  } cases[] = {
      {SDIV, -7, 2, kScriptOk, -4, 1},
      {SDIV, 7, -2, kScriptOk, -4, -1},
      {SDIV_ALT, 2, -7, kScriptOk, -4, 1},
      {SDIV_ALT, 0, 5, kScriptDivide, 0, 0},
      {SDIV, 5, 0, kScriptDivide, 0, 0},
      {SDIV, INT32_MIN, -1, kScriptDivide, 0, 0},
      {SDIV_ALT, -1, INT32_MIN, kScriptDivide, 0, 0},
      {UDIV, -7, 2, kScriptOk, 0x7FFFFFFC, 1},
  };
  for (const Case& k : cases) {
    Load(Main({CONST_PRI, uint32_t(k.pri), CONST_ALT, uint32_t(k.alt), k.op, STOR_ALT, 0}));
    const int32_t stk = M().stk;
    EXPECT_EQ(Run(-1), k.status) << k.pri << " " << k.alt;
    EXPECT_EQ(M().stk, stk);
    if (k.status != kScriptOk) continue;
    EXPECT_EQ(Result(), k.quotient);
    EXPECT_EQ(DataCell(0), k.remainder);
  }
}

TEST_F(ScriptMachineTest, LctrlSixGivesTheOffsetOfTheNextInstruction) {
  // The LCTRL stands at code offset 12 (after HALT 0 and PROC).
  Load(Main({LCTRL, 6}));
  EXPECT_EQ(Run(-1), kScriptOk);
  EXPECT_EQ(Result(), 20);
}

TEST_F(ScriptMachineTest, StackMayComeNoCloserThanSixtyFourBytesToTheHeap) {
  // Inside main STK is the top less the return address, byte count and frame: stp - 12.
  for (int32_t gap : {63, 64}) {
    ScriptImageSpec s = Main({});
    Load(s);
    const int32_t inside = M().stk - 12;
    const int32_t n = M().hea + gap - inside;
    s = Main({STACK, uint32_t(n), STACK, uint32_t(-n)});
    Load(s);
    EXPECT_EQ(Run(-1), gap == 63 ? kScriptStackCollision : kScriptOk) << gap;
  }
  // HEAP below the heap bottom.
  Load(Main({HEAP, uint32_t(-4)}));
  EXPECT_EQ(Run(-1), kScriptHeapUnderflow);
}

TEST_F(ScriptMachineTest, BlockMovesAreGuardedAgainstTheFreeGap) {
  // Data is four cells, so HEA is 16.
  struct Case {
    int32_t from, to;
    uint32_t n;
    int32_t status;
  } cases[] = {
      {8, 0, 8, kScriptOk},                    // ends exactly at HEA
      {12, 0, 8, kScriptMemoryAccess},         // reaches into the gap
      {0, 12, 8, kScriptMemoryAccess},         // destination reaches into the gap
      {16, 0, 4, kScriptMemoryAccess},         // starts at HEA
      {8, 0, 0xFFFFFFF8u, kScriptMemoryAccess}  // wraps around
  };
  for (const Case& k : cases) {
    Load(Main({CONST_PRI, uint32_t(k.from), CONST_ALT, uint32_t(k.to), MOVS, k.n}, {1, 2, 3, 4}));
    EXPECT_EQ(Run(-1), k.status) << k.from << " " << k.n;
    if (k.status == kScriptOk) {
      EXPECT_EQ(DataCell(0), 3);
      EXPECT_EQ(DataCell(1), 4);
    }
  }
}

TEST_F(ScriptMachineTest, InvalidOpcodesEndTheRunWithSix) {
  // JUMP.PRI to the data section, which follows the code and holds the opcode.
  for (uint32_t op : {0u, 137u}) {
    ScriptImageSpec s = Main({});
    const uint32_t codeSize = uint32_t(4 * (s.code.size() + 4));
    s = Main({CONST_PRI, codeSize, JUMP_PRI}, {op, 0, 0, 0});
    Load(s);
    const int32_t stk = M().stk, hea = M().hea;
    EXPECT_EQ(Run(-1), kScriptInvalidInstruction) << op;
    EXPECT_EQ(M().stk, stk);
    EXPECT_EQ(M().hea, hea);
  }
}

TEST_F(ScriptMachineTest, EntriesOutOfRangeAreRefused) {
  ScriptImageSpec s = Main({});
  s.publics = {{"f", 8}};
  s.main = -1;
  Load(s);
  EXPECT_EQ(Run(-1), kScriptIndex);
  EXPECT_EQ(Run(1), kScriptIndex);
  EXPECT_EQ(Run(-3), kScriptIndex);
  EXPECT_EQ(Run(0), kScriptOk);
}

TEST_F(ScriptMachineTest, PublicFunctionsSeeTheirArgumentsAboveTheFrame) {
  ScriptImageSpec s = Main({0x3 /* LOAD.S.PRI */, 12, STOR_PRI, 0, 0x3, 16, STOR_PRI, 4, 0x3, 8});
  s.publics = {{"two", 8}};
  Load(s);
  EXPECT_EQ(Run(0, {7, 9}), kScriptOk);
  EXPECT_EQ(DataCell(0), 7);
  EXPECT_EQ(DataCell(1), 9);
  EXPECT_EQ(Result(), 8);  // the byte count
}

// The variadic entry takes its cells as further call arguments for a positive count, or from
// the array that one further argument points at for a negative count.
TEST_F(ScriptMachineTest, TheVariadicEntryTakesCellsFromItsArgumentsOrAnArray) {
  ScriptImageSpec s = Main({0x3 /* LOAD.S.PRI */, 12, STOR_PRI, 0, 0x3, 16, STOR_PRI, 4, 0x3, 8});
  s.publics = {{"two", 8}};
  Load(s);
  memory::Store32(result, 0xDEADBEEF);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t)>(kScriptExecAt, module,
                                                                                              result, 0, 2, 31u, 47u)),
            kScriptOk);
  EXPECT_EQ(DataCell(0), 31);
  EXPECT_EQ(DataCell(1), 47);
  EXPECT_EQ(Result(), 8);
  EXPECT_EQ(c.esp, kStackTop);
  const uint32_t array = Alloc(8);
  memory::Store32(array, 53), memory::Store32(array + 4, 61);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(kScriptExecAt, module, result, 0, -2,
                                                                                    array)),
            kScriptOk);
  EXPECT_EQ(DataCell(0), 53);
  EXPECT_EQ(DataCell(1), 61);
  EXPECT_EQ(Result(), 8);
}

TEST_F(ScriptMachineTest, AnUnboundImportRefusesEveryRun) {
  ScriptImageSpec s = Main({});
  s.natives = {"missing"};
  Load(s);
  EXPECT_EQ(Run(-1), kScriptNotFound);
  EXPECT_EQ(memory::Load32(result), 0xDEADBEEFu);
}

class ScriptCommandCallTest : public ScriptMachineTest {
 protected:
  static constexpr uint32_t kHandler = ScriptTestRoutine(0);
  static constexpr uint32_t kOther = ScriptTestRoutine(1);
  // Binds the image's imports to the test's handlers.
  void Bind(std::vector<std::pair<std::string, uint32_t>> pairs) {
    const uint32_t list = Alloc(uint32_t(8 * pairs.size() + 8));
    for (size_t i = 0; i < pairs.size(); ++i) {
      memory::Store32(list + 8 * uint32_t(i), AllocString(pairs[i].first));
      memory::Store32(list + 8 * uint32_t(i) + 4, pairs[i].second);
    }
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kScriptRegisterAt, module, list, -1)), kScriptOk);
  }
  std::vector<std::vector<int32_t>> seen;
};

TEST_F(ScriptCommandCallTest, ASleepingCommandResumesWithItsResult) {
  // wait(5): push 5, push the byte count, call, drop both.
  ScriptImageSpec s = Main({PUSH_C, 5, PUSH_C, 4, SYSREQ_C, 0, STACK, 8});
  s.natives = {"wait"};
  Load(s);
  Bind({{"wait", kHandler}});
  int calls = 0;
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kHandler, [&](uint32_t mod, uint32_t args) {
    EXPECT_EQ(mod, module);
    seen.push_back({int32_t(memory::Load32(args)), int32_t(memory::Load32(args + 4))});
    if (++calls == 1) memory::Ref<ScriptModule>(mod).error = kScriptSleep;
    return 77 + calls;
  });
  const int32_t stk = M().stk, hea = M().hea;
  EXPECT_EQ(Run(-1), kScriptSleep);
  EXPECT_EQ(memory::Load32(result), 0xDEADBEEFu);
  // The call site now calls the handler directly.
  EXPECT_EQ(memory::Load32(img.code + 28), uint32_t(SYSREQ_D));
  EXPECT_EQ(memory::Load32(img.code + 32), kHandler);
  EXPECT_EQ(Run(-2), kScriptOk);
  EXPECT_EQ(Result(), 78);
  EXPECT_EQ(M().stk, stk);
  EXPECT_EQ(M().hea, hea);
  // A fresh run goes through the direct call; the stale sleep does not end it.
  EXPECT_EQ(Run(-1), kScriptOk);
  EXPECT_EQ(Result(), 79);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<int32_t>{4, 5}));
}

TEST_F(ScriptCommandCallTest, CommandErrorsEndTheRunAndIndicesOutsideTheTableAreRefused) {
  struct Case {
    std::vector<uint32_t> body;
    int32_t status;
  } cases[] = {
      {{PUSH_C, 0, SYSREQ_C, 0, STACK, 4}, kScriptBounds},
      {{PUSH_C, 0, SYSREQ_C, 1, STACK, 4}, kScriptNotFound},
      {{PUSH_C, 0, CONST_PRI, uint32_t(-1), SYSREQ_PRI, STACK, 4}, kScriptNotFound},
  };
  for (const Case& k : cases) {
    ScriptImageSpec s = Main(k.body);
    s.natives = {"fail"};
    Load(s);
    Bind({{"fail", kOther}});
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kOther, [](uint32_t mod, uint32_t) {
      memory::Ref<ScriptModule>(mod).error = kScriptBounds;
      return 0;
    });
    const int32_t stk = M().stk;
    EXPECT_EQ(Run(-1), k.status);
    EXPECT_EQ(M().stk, stk);
  }
}

TEST_F(ScriptMachineTest, SwitchTakesTheFirstMatchingCaseElseTheDefault) {
  // HALT 0 | PROC; LOAD.S.PRI 12; SWITCH table | table: CASETBL 2, default, (1, a), (1, b)
  // a: CONST.PRI 100; RETN   b: CONST.PRI 200; RETN   default: CONST.PRI 300; RETN
  ScriptImageSpec s;
  s.code = {HALT, 0, PROC, 0x3, 12, SWITCH, 36,
            CASETBL, 2, 92, 1, 72, 1, 82,
            CONST_PRI, 100, RETN, NOP, NOP,
            CONST_PRI, 200, RETN, NOP, NOP,
            CONST_PRI, 300, RETN};
  s.publics = {{"f", 8}};
  // Offsets: table at 28; a at 56; b at 76; default at 96.
  s.code[9] = 96;
  s.code[11] = 56;
  s.code[13] = 76;
  s.code[6] = 28;
  Load(s);
  ASSERT_NE(M().flags & kModuleRelocated, 0u);
  EXPECT_EQ(Run(0, {1}), kScriptOk);
  EXPECT_EQ(Result(), 100);
  EXPECT_EQ(Run(0, {2}), kScriptOk);
  EXPECT_EQ(Result(), 300);
}

// With a debug hook that answers 0 at the start, relocation reports each file, line and symbol
// record with the module's words set: a symbol's name follows its address and parameter.
TEST_F(ScriptMachineTest, RelocationReportsFileLineAndSymbolRecordsToTheDebugHook) {
  ScriptImageSpec s;
  // FILE (size 8: file 3, name "a.p"), LINE (line 17, file 3), SYMBOL (size 16: address 0x40,
  // parameter 5, name "hp_max"), a SYMBOL of parameter 256 (not reported), SRANGE (level 2,
  // size 300, no opcode), SYMTAG (tag 11), then HALT 0.
  s.code = {124, 8, 3, 0x00702E61, 125, 17, 3, 126, 16, 0x40, 5, 0x6D5F7068, 0x00007861,
            126, 12, 0x44, 256, 0x00007A7A, 127, 2, 300, 136, 11, HALT, 0};
  Load(s);
  ASSERT_EQ(initStatus, kScriptOk);
  std::vector<std::string> reports;
  Fake<Cdecl, int32_t(uint32_t)>(kScriptDebugNoneAt, [&](uint32_t m) {
    const ScriptModule& k = memory::Ref<ScriptModule>(m);
    std::string line = std::to_string(k.dbgcode);
    if (k.dbgcode == 1) line += " file " + std::to_string(k.curfile) + " " + memory::ReadGuestCString(k.dbgname, 16);
    if (k.dbgcode == 2) line += " line " + std::to_string(k.curline) + " " + std::to_string(k.curfile);
    if (k.dbgcode == 3)
      line += " symbol " + std::to_string(k.dbgaddr) + " " + std::to_string(k.dbgparam) + " " +
              memory::ReadGuestCString(k.dbgname, 16);
    if (k.dbgcode == 8) line += " range " + std::to_string(k.dbgaddr) + " " + std::to_string(k.dbgparam);
    if (k.dbgcode == 9) line += " tag " + std::to_string(k.dbgparam);
    reports.push_back(line);
    return 0;
  });
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kScriptRelocateAt, module)), kScriptOk);
  EXPECT_EQ(reports, (std::vector<std::string>{"0", "1 file 3 a.p", "2 line 17 3", "3 symbol 64 5 hp_max",
                                               "8 range 2 300", "9 tag 11"}));
}

}  // namespace
}  // namespace script
