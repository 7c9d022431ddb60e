#include "title/init/startup_statics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace init::startup_statics_test {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kAtexitAt = 0x162DAF;
constexpr uint32_t kCommandTable = 0x414C08, kCommandCount = 0x415408;
constexpr uint32_t kReturnZero = 0x105137;
constexpr uint32_t kDescriptorSize = 872;

// Every descriptor: power id, hero index, class constructor, descriptor, flags +860..+865,
// initialiser and exit thunk.
struct DescriptorCase {
  int32_t id, hero;
  uint32_t constructor, descriptor;
  const char* flags;
  uint32_t initialiser, exitThunk;
};
constexpr DescriptorCase kDescriptorCases[] = {
    {1, 5, 0xAC699, 0x4176E0, "000000", 0x172CA4, 0x17C4F5},
    {2, 7, 0xAC699, 0x417A48, "000000", 0x172CBE, 0x17C405},
    {3, 8, 0xAC699, 0x417DB0, "000000", 0x172CD8, 0x17C419},
    {4, 0, 0x9EEA6, 0x418118, "110000", 0x172CF2, 0x17C509},
    {5, 0, 0xA0A24, 0x418480, "111000", 0x172D08, 0x17C51D},
    {6, 0, 0xA00B6, 0x4187E8, "110100", 0x172D1E, 0x17C531},
    {7, 0, 0xA2A0E, 0x418B50, "100100", 0x172D34, 0x17C545},
    {8, 0, 0x9E0D7, 0x418EB8, "110000", 0x172D4A, 0x17C559},
    {9, 3, 0xB0DB4, 0x419220, "000000", 0x172D60, 0x17C56D},
    {10, 2, 0xA6226, 0x419588, "011000", 0x172D76, 0x17C581},
    {11, 0, 0xA289A, 0x4198F0, "000010", 0x172D8C, 0x17C595},
    {12, 2, 0xA8299, 0x419C58, "000000", 0x172DA2, 0x17C5A9},
    {13, 2, 0xA8A91, 0x419FC0, "000000", 0x172DB8, 0x17C5BD},
    {14, 2, 0xA34BF, 0x41A328, "011000", 0x172DCE, 0x17C5D1},
    {15, 2, 0xA5783, 0x41A690, "001100", 0x172DE4, 0x17C5E5},
    {16, 1, 0xB8880, 0x41A9F8, "001100", 0x172DFA, 0x17C5F9},
    {17, 3, 0xAD70F, 0x41AD60, "011000", 0x172E10, 0x17C60D},
    {18, 5, 0xAA8AB, 0x41B0C8, "011000", 0x172E26, 0x17C621},
    {19, 7, 0xAA8AB, 0x41B430, "011000", 0x172E40, 0x17C42D},
    {20, 8, 0xAA8AB, 0x41B798, "011000", 0x172E5A, 0x17C441},
    {21, 5, 0xAA684, 0x41BB00, "000110", 0x172E74, 0x17C635},
    {22, 7, 0xAA684, 0x41BE68, "000110", 0x172E8E, 0x17C455},
    {23, 8, 0xAA684, 0x41C1D0, "000110", 0x172EA8, 0x17C469},
    {24, 1, 0xB97DC, 0x41C538, "010000", 0x172EC2, 0x17C649},
    {25, 3, 0xAEA1E, 0x41C8A0, "000000", 0x172ED8, 0x17C65D},
    {26, 3, 0xAF702, 0x41CC08, "000001", 0x172EEE, 0x17C671},
    {27, 1, 0xB9458, 0x41CF70, "100001", 0x172F04, 0x17C685},
    {28, 3, 0xB2A60, 0x41D2D8, "011000", 0x172F1A, 0x17C699},
    {29, 5, 0xACF19, 0x41D640, "011100", 0x172F30, 0x17C6AD},
    {30, 7, 0xACF19, 0x41D9A8, "011100", 0x172F4A, 0x17C47D},
    {31, 8, 0xACF19, 0x41DD10, "011100", 0x172F64, 0x17C491},
    {32, 3, 0xB2634, 0x41E078, "111100", 0x172F7E, 0x17C6C1},
    {33, 5, 0xA8DF2, 0x41E3E0, "001100", 0x172F94, 0x17C6D5},
    {34, 7, 0xA8DF2, 0x41E748, "001100", 0x172FAE, 0x17C4A5},
    {35, 8, 0xA8DF2, 0x41EAB0, "001100", 0x172FC8, 0x17C4B9},
    {36, 5, 0xAA30C, 0x41EE18, "000010", 0x172FE2, 0x17C6E9},
    {37, 7, 0xAA30C, 0x41F180, "000010", 0x172FFC, 0x17C4CD},
    {38, 8, 0xAA30C, 0x41F4E8, "000010", 0x173016, 0x17C4E1},
    {39, 1, 0xB9CF3, 0x41F850, "000011", 0x173030, 0x17C6FD},
    {40, 1, 0xB805A, 0x41FBB8, "011100", 0x173046, 0x17C711},
    {41, 1, 0xB8C62, 0x41FF20, "000000", 0x17305C, 0x17C725},
    {42, 4, 0xBB9D0, 0x420288, "100001", 0x173072, 0x17C739},
    {43, 4, 0xBB106, 0x4205F0, "000000", 0x173088, 0x17C74D},
    {44, 4, 0xBAED5, 0x420958, "000010", 0x17309E, 0x17C761},
    {45, 6, 0xB447A, 0x420CC0, "100000", 0x1730B4, 0x17C775},
    {46, 6, 0xB7456, 0x421028, "000110", 0x1730CA, 0x17C789},
    {47, 4, 0xBBD3F, 0x421390, "101000", 0x1730E0, 0x17C79D},
    {48, 6, 0xB6A7C, 0x4216F8, "100100", 0x1730F6, 0x17C7B1},
    {49, 6, 0xB5A5D, 0x421A60, "010110", 0x17310C, 0x17C7C5},
    {50, 4, 0xBA3AB, 0x421DC8, "000100", 0x173122, 0x17C7D9},
    {51, 6, 0xB7E79, 0x422130, "101000", 0x173138, 0x17C7ED},
    {52, 6, 0xB5E54, 0x422498, "000000", 0x17314E, 0x17C801},
    {53, 4, 0xB9E42, 0x422800, "000000", 0x173164, 0x17C815},
    {54, 2, 0xA4048, 0x422B68, "010100", 0x17317A, 0x17C829},
    {55, 9, 0xBD6CB, 0x422ED0, "011000", 0x173190, 0x17C83D},
    {56, 9, 0xBDE96, 0x423238, "011000", 0x1731A6, 0x17C851},
    {57, 9, 0xBEE93, 0x4235A0, "011000", 0x1731BC, 0x17C865},
    {58, 9, 0xBE67A, 0x423908, "011000", 0x1731D2, 0x17C879},
    {59, 9, 0xBFAC3, 0x423C70, "011000", 0x1731E8, 0x17C88D},
    {60, 10, 0xC0356, 0x423FD8, "001100", 0x1731FE, 0x17C8A1},
    {61, 10, 0xC1D2E, 0x424340, "001100", 0x173214, 0x17C8B5},
    {62, 10, 0xC0DA0, 0x4246A8, "001100", 0x17322A, 0x17C8C9},
    {63, 10, 0xC177C, 0x424A10, "001100", 0x173240, 0x17C8DD},
    {64, 11, 0xC3704, 0x424D78, "111100", 0x173256, 0x17C8F1},
    {65, 11, 0xC2FF2, 0x4250E0, "001000", 0x17326C, 0x17C905},
    {66, 11, 0xC2B6D, 0x425448, "000100", 0x173282, 0x17C919},
    {67, 11, 0xC21D2, 0x4257B0, "011000", 0x173298, 0x17C92D},
    {68, 12, 0xC520E, 0x425B18, "000000", 0x1732AE, 0x17C941},
    {69, 12, 0xC5815, 0x425E80, "000000", 0x1732C4, 0x17C955},
    {70, 12, 0xC3E7C, 0x4261E8, "000000", 0x1732DA, 0x17C969},
    {71, 12, 0xC4B94, 0x426550, "000000", 0x1732F0, 0x17C97D},
    {72, 14, 0xC77E8, 0x4268B8, "011000", 0x173306, 0x17C991},
    {73, 14, 0xC63B3, 0x426C20, "000000", 0x17331C, 0x17C9A5},
    {74, 14, 0xC6C73, 0x426F88, "111100", 0x173332, 0x17C9B9},
    {75, 14, 0xC6DBA, 0x4272F0, "111100", 0x173348, 0x17C9CD},
    {76, 13, 0xCAABC, 0x4279C0, "111000", 0x173374, 0x17C9F5},
    {77, 13, 0xCA184, 0x428090, "110100", 0x1733A0, 0x17CA1D},
    {78, 13, 0xC9133, 0x427D28, "110000", 0x17338A, 0x17CA09},
    {79, 13, 0xCC9CD, 0x427658, "100100", 0x17335E, 0x17C9E1},
};
// The names each class constructor gives the base constructor: slot +260, the word holding its
// address when the class reads it at construction, slot +516 (0: none) and slot +4.
struct DescriptorNames {
  uint32_t constructor, slot260, slot260Pointer, slot516, slot4;
};
constexpr DescriptorNames kDescriptorNames[] = {
    {0xAC699, 0x1BEE9C, 0, 0x1BEF14, 0x1BEF28},  // Power01
    {0x9EEA6, 0x1BDF94, 0, 0x1BE058, 0x1BE06C},  // Power04
    {0xA0A24, 0x1BE28C, 0, 0x1BE294, 0x1BE2A8},  // Power05
    {0xA00B6, 0x1BE0C4, 0, 0x1BE168, 0x1BE17C},  // Power06
    {0xA2A0E, 0x1BE464, 0, 0x1BE470, 0x1BE484},  // Power07
    {0x9E0D7, 0x1BDE9C, 0, 0x1BDF60, 0x1BDF78},  // Power08
    {0xA6226, 0x1BB588, 0, 0x1BE864, 0x1BE878},  // Power10
    {0xA289A, 0x1BE2FC, 0, 0x1BE384, 0x1BE394},  // Power11
    {0xA8299, 0x1BE938, 0, 0x1BE988, 0x1BE9A0},  // Power12
    {0xA8A91, 0x1BEA08, 0, 0x1BEA60, 0x1BEA70},  // Power13
    {0xA34BF, 0, 0x1E3E2C, 0x1BE524, 0x1BE534},  // Power14
    {0xA5783, 0x1BB570, 0, 0x1BE764, 0x1BE774},  // Power15
    {0xAA8AB, 0x1BB434, 0, 0x1BEE0C, 0x1BEE10},  // Power18
    {0xAA684, 0x1BB440, 0, 0x1BED58, 0x1BED64},  // Power21
    {0xACF19, 0x1BB448, 0, 0x1BF01C, 0x1BF030},  // Power29
    {0xA8DF2, 0x1BEA98, 0, 0x1BEC08, 0x1BEC14},  // Power33
    {0xAA30C, 0x1BECC4, 0, 0x1BECD0, 0x1BECE8},  // Power36
    {0xA4048, 0x1BB564, 0, 0x1BE5B0, 0x1BE5C0},  // Power54
    {0xB0DB4, 0x1BB514, 0, 0x1BF328, 0x1BF338},  // Power09
    {0xB8880, 0x1BFDB8, 0, 0x1BFDC4, 0x1BFDD4},  // Power16
    {0xAD70F, 0x1BB500, 0, 0x1BEE0C, 0x1BF0A0},  // Power17
    {0xB97DC, 0x1BB5FC, 0, 0x1BFFC8, 0x1BFFDC},  // Power24
    {0xAEA1E, 0x1BB51C, 0, 0x1BF1A0, 0x1BF1B4},  // Power25
    {0xAF702, 0x1BB50C, 0, 0x1BF25C, 0x1BF26C},  // Power26
    {0xB9458, 0x1BB5E4, 0, 0x1BFF10, 0x1BFF24},  // Power27
    {0xB2A60, 0x1BF4BC, 0, 0x1BF584, 0x1BF598},  // Power28
    {0xB2634, 0x1BF360, 0, 0x1BF4A0, 0x1BF4B0},  // Power32
    {0xB9CF3, 0x1BB5D4, 0, 0x1BEE0C, 0x1C0048},  // Power39
    {0xB805A, 0x1BB5DC, 0, 0, 0x1BFC9C},  // Power40
    {0xB8C62, 0x1BB5F0, 0, 0x1BFE58, 0x1BFE6C},  // Power41
    {0xB447A, 0x1BB3F4, 0, 0x1BF704, 0x1BF714},  // Power45
    {0xB7456, 0x1BB3D4, 0, 0x1BFB30, 0x1BFB40},  // Power46
    {0xB6A7C, 0x1BB3E0, 0, 0x1BFA80, 0x1BFA90},  // Power48
    {0xB5A5D, 0x1BB3EC, 0, 0x1BF8A4, 0x1BF8B0},  // Power49
    {0xB7E79, 0x1BB3CC, 0, 0x1BFC14, 0x1BFC24},  // Power51
    {0xB5E54, 0x1BF984, 0, 0x1BF990, 0x1BF9A4},  // Power52
    {0xBB9D0, 0x1BB498, 0, 0x1C0328, 0x1C0340},  // Power42
    {0xBB106, 0x1BB4C4, 0, 0x1C02C0, 0x1C02CC},  // Power43
    {0xBAED5, 0x1BB4A4, 0, 0x1C0214, 0x1C0228},  // Power44
    {0xBBD3F, 0x1BB4B0, 0, 0x1C0410, 0x1C0420},  // Power47
    {0xBA3AB, 0x1BB4B8, 0, 0x1C01B8, 0x1C01C8},  // Power50
    {0xB9E42, 0x1C00C4, 0, 0x1C00D0, 0x1C00E0},  // Power53
    {0xBD6CB, 0x1BB390, 0, 0x1C056C, 0x1C057C},  // Power55
    {0xBDE96, 0x1BB384, 0, 0x1C0610, 0x1C0620},  // Power56
    {0xBEE93, 0x1BB378, 0, 0x1C079C, 0x1C07AC},  // Power57
    {0xBE67A, 0x1C06B4, 0, 0x1C06C0, 0x1C06D0},  // Power58
    {0xBFAC3, 0x1C0878, 0, 0x1C0884, 0x1C0894},  // Power59
    {0xC0356, 0x1C093C, 0, 0x1C0944, 0x1C0950},  // Power60
    {0xC1D2E, 0x1B59BC, 0, 0x1C0B00, 0x1C0B0C},  // Power61
    {0xC0DA0, 0x1BB310, 0, 0x1C09E8, 0x1C09F8},  // Power62
    {0xC177C, 0x1BB31C, 0, 0x1C0A70, 0x1C0A7C},  // Power63
    {0xC3704, 0x1BB2D4, 0, 0x1B91E0, 0x1C0E30},  // Power64
    {0xC2FF2, 0x1BB2C8, 0, 0x1C0D1C, 0x1C0D28},  // Power65
    {0xC2B6D, 0x1BB2BC, 0, 0x1C0C60, 0x1C0C70},  // Power66
    {0xC21D2, 0x1BB2B0, 0, 0x1C0BB4, 0x1C0BC0},  // Power67
    {0xC520E, 0x1BB274, 0, 0x1C10E8, 0x1C10F4},  // Power68
    {0xC5815, 0x1BB26C, 0, 0x1C11AC, 0x1C11B8},  // Power69
    {0xC3E7C, 0x1BB264, 0, 0x1C0F18, 0x1C0F24},  // Power70
    {0xC4B94, 0x1BB25C, 0, 0x1C101C, 0x1C1028},  // Power71
    {0xC77E8, 0x1BB1A8, 0, 0x1BEE0C, 0x1C14C8},  // Power72
    {0xC63B3, 0x1C1214, 0, 0x1C1264, 0x1C1274},  // Power73
    {0xC6C73, 0x1C127C, 0, 0x1C1398, 0x1C13AC},  // Power74
    {0xC6DBA, 0x1BB1BC, 0, 0x1C1454, 0x1C1468},  // Power75
    {0xCAABC, 0x1BB210, 0, 0x1C17F0, 0x1C1804},  // Power76
    {0xCA184, 0x1C1664, 0, 0x1BE168, 0x1C1764},  // Power77
    {0xC9133, 0x1C153C, 0, 0x1BE058, 0x1BE06C},  // Power78
    {0xCC9CD, 0x1BB21C, 0, 0x1BE470, 0x1BE484},  // Power79
};
bool SharedClass(uint32_t constructor) {
  for (uint32_t shared : {0xAC699u, 0xAA8ABu, 0xAA684u, 0xACF19u, 0xA8DF2u, 0xAA30Cu}) {
    if (constructor == shared) return true;
  }
  return false;
}

class StartupStaticsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, int32_t(uint32_t)>(kAtexitAt, [this](uint32_t thunk) {
      exits.push_back(thunk);
      return exits.size() == failingExit ? -1 : 0;
    });
  }
  // Runs an initialiser as the start-up walk does, with the walk's registers planted: they
  // and the stack pointer come back as they were.
  void RunInitialiser(uint32_t address) {
    c.ebx = 0x11111111;
    c.esi = 0x22222222;
    c.edi = 0x33333333;
    c.ebp = 0x44444444;
    const uint32_t esp = c.esp;
    Call<Cdecl, void()>(address);
    EXPECT_EQ(c.esp, esp) << std::hex << address;
    EXPECT_EQ(c.ebx, 0x11111111u);
    EXPECT_EQ(c.esi, 0x22222222u);
    EXPECT_EQ(c.edi, 0x33333333u);
    EXPECT_EQ(c.ebp, 0x44444444u);
  }
  std::vector<uint32_t> exits;
  size_t failingExit = 0;  // the n-th registration (from 1) answers -1
};

TEST_F(StartupStaticsTest, RegistrationsFillTheCommandTableInOrder) {
  const auto rows = ScriptRegistrationStatics();
  ASSERT_EQ(rows.size(), 153u);
  // The registrar objects lie in four runs of consecutive bytes.
  struct Run {
    uint32_t first, last, base;
  };
  const Run runs[] = {{1, 14, 0x1EA644}, {15, 103, 0x44F520}, {104, 137, 0x44F5D8}, {138, 153, 0x4529B0}};
  for (uint32_t p = 1; p <= 153; ++p) {
    for (const Run& r : runs) {
      if (p >= r.first && p <= r.last) EXPECT_EQ(rows[p - 1].registrar, r.base + p - r.first) << p;
    }
    if (p > 1) EXPECT_GT(rows[p - 1].initialiser, rows[p - 2].initialiser) << p;
  }
  for (uint32_t p = 1; p <= 153; ++p) RunInitialiser(rows[p - 1].initialiser);
  EXPECT_TRUE(exits.empty());  // registrations register no exit thunk
  EXPECT_EQ(memory::Load32(kCommandCount), 153u);
  EXPECT_EQ(memory::Load32(kCommandTable + 8 * 153), 0u);
  EXPECT_EQ(memory::Load32(kCommandTable + 8 * 153 + 4), 0u);
  // First, a middle and the last registration, as their rows give them.
  const std::map<uint32_t, std::pair<uint32_t, uint32_t>> named = {
      {1, {0x1B4854, 0x113DE}}, {14, {0x1B4930, 0x1185E}}, {15, {0x1C1C70, 0xD154E}},
      {139, {0x1C5BD0, 0xF7269}}, {153, {0x1C5CFC, 0xF734A}}};
  for (const auto& [p, pair] : named) {
    EXPECT_EQ(memory::Load32(kCommandTable + 8 * (p - 1)), pair.first) << p;
    EXPECT_EQ(memory::Load32(kCommandTable + 8 * (p - 1) + 4), pair.second) << p;
  }
  std::set<uint32_t> handlers;
  std::set<uint32_t> names;
  for (uint32_t p = 1; p <= 153; ++p) {
    handlers.insert(memory::Load32(kCommandTable + 8 * (p - 1) + 4));
    names.insert(memory::Load32(kCommandTable + 8 * (p - 1)));
    const bool zero = p == 84 || p == 98 || p == 124 || p == 126 || p == 128 || (p >= 133 && p <= 136);
    EXPECT_EQ(memory::Load32(kCommandTable + 8 * (p - 1) + 4) == kReturnZero, zero) << p;
  }
  EXPECT_EQ(handlers.size(), 144u);
  EXPECT_EQ(names.size(), 153u);
  EXPECT_EQ(memory::Load32(kCommandTable + 8 * 93 + 4), memory::Load32(kCommandTable + 8 * 95 + 4));
}

TEST_F(StartupStaticsTest, DescriptorInitialisersCallTheirClassConstructorsAndRegisterTheirThunks) {
  // Fakes of the 67 class constructors record the object and the arguments they are given.
  struct Seen {
    uint32_t constructor, self;
    int64_t id, hero;  // -1: no stack arguments
  };
  std::vector<Seen> seen;
  std::set<uint32_t> faked;
  for (const DescriptorCase& k : kDescriptorCases) {
    if (!faked.insert(k.constructor).second) continue;
    const uint32_t at = k.constructor;
    if (SharedClass(at)) {
      Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(at, [&seen, at](uint32_t self, uint32_t id, int32_t hero) {
        seen.push_back({at, self, id, hero});
        return self;
      });
    } else {
      Fake<Thiscall, uint32_t(uint32_t)>(at, [&seen, at](uint32_t self) {
        seen.push_back({at, self, -1, -1});
        return self;
      });
    }
  }
  EXPECT_EQ(faked.size(), 67u);
  const auto statics = PowerDescriptorStatics();
  ASSERT_EQ(statics.size(), 79u);
  failingExit = 5;  // an exit list that cannot grow changes nothing else
  for (const PowerDescriptorStatic& s : statics) RunInitialiser(s.initialiser);
  ASSERT_EQ(seen.size(), 79u);
  ASSERT_EQ(exits.size(), 79u);
  // In initialiser order: powers 1 to 75, then 79, 76, 78, 77.
  std::vector<DescriptorCase> order(std::begin(kDescriptorCases), std::end(kDescriptorCases));
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.initialiser < b.initialiser; });
  for (size_t i = 0; i < order.size(); ++i) {
    const DescriptorCase& k = order[i];
    const int32_t expectedId = i < 75 ? int32_t(i) + 1 : std::array<int32_t, 4>{79, 76, 78, 77}[i - 75];
    EXPECT_EQ(k.id, expectedId);
    // The descriptor of slot k, powers 1 to 75 by their id.
    EXPECT_EQ(k.descriptor, 0x4176E0 + kDescriptorSize * uint32_t(i)) << k.id;
    EXPECT_EQ(statics[i].initialiser, k.initialiser);
    EXPECT_EQ(statics[i].descriptor, k.descriptor);
    EXPECT_EQ(statics[i].exitThunk, k.exitThunk);
    EXPECT_EQ(seen[i].constructor, k.constructor) << k.id;
    EXPECT_EQ(seen[i].self, k.descriptor) << k.id;
    if (SharedClass(k.constructor)) {
      EXPECT_EQ(seen[i].id, k.id);
      EXPECT_EQ(seen[i].hero, k.hero);
    } else {
      EXPECT_EQ(seen[i].id, -1) << k.id;
    }
    EXPECT_EQ(exits[i], k.exitThunk) << k.id;
  }
  EXPECT_EQ(statics[78].descriptor, 0x428090u);  // power 77
}

TEST_F(StartupStaticsTest, DescriptorsBuiltByTheirClassesCarryIdsHeroesFlagsAndNames) {
  // Power 14's key name is read through the image's pointer word when its initialiser runs.
  const std::string longName(300, 'q');
  PlantU32(0x1E3E2C, AllocString(longName));
  // Classes whose powers are still being translated are left out (and named).
  std::set<uint32_t> unbuilt;
  for (const DescriptorCase& k : kDescriptorCases) {
    if (dispatch::FindTranslated(k.constructor) == nullptr) unbuilt.insert(k.constructor);
  }
  for (uint32_t at : unbuilt) {
    std::printf("class constructor %06X not translated yet\n", at);
    Fake<Thiscall, uint32_t(uint32_t)>(at, [](uint32_t self) { return self; });
  }
  for (const PowerDescriptorStatic& s : PowerDescriptorStatics()) RunInitialiser(s.initialiser);
  for (const DescriptorCase& k : kDescriptorCases) {
    if (unbuilt.count(k.constructor) != 0) continue;
    EXPECT_EQ(memory::Load32(k.descriptor + 772), uint32_t(k.id)) << k.id;
    EXPECT_EQ(memory::Load32(k.descriptor + 776), uint32_t(k.hero)) << k.id;
    EXPECT_NE(memory::Load32(k.descriptor), kPowerDescriptorBaseVtable) << k.id;
    EXPECT_EQ(memory::Load32(k.descriptor + kPowerDescriptorStatTable), 0x1BD590u) << k.id;
    for (uint32_t f = 0; f < 6; ++f) {
      EXPECT_EQ(memory::Load8(k.descriptor + 860 + f), k.flags[f] - '0') << k.id << " flag " << f;
    }
  }
  ASSERT_EQ(unbuilt.count(0xA34BF), 0u);
  const uint32_t power14 = 0x41A328;
  EXPECT_EQ(memory::ReadGuestCString(power14 + 260, 300), longName.substr(0, 255));
  EXPECT_EQ(memory::Load8(power14 + 515), 0);
  // Power 40 gives no third name: its slot stays all zero.
  const uint32_t power40 = 0x41FBB8;
  for (uint32_t b = 0; b < 256; ++b) ASSERT_EQ(memory::Load8(power40 + 516 + b), 0) << b;
  // The image's name texts are zero here, so every name slot reads empty; the shared
  // classes' other bytes are compared below.
  // The three descriptors of a shared class differ only in their id and hero index.
  for (const auto& [first, others] : std::vector<std::pair<uint32_t, std::vector<uint32_t>>>{
           {0x4176E0, {0x417A48, 0x417DB0}}, {0x41B0C8, {0x41B430, 0x41B798}}, {0x41BB00, {0x41BE68, 0x41C1D0}},
           {0x41D640, {0x41D9A8, 0x41DD10}}, {0x41E3E0, {0x41E748, 0x41EAB0}}, {0x41EE18, {0x41F180, 0x41F4E8}}}) {
    for (uint32_t other : others) {
      for (uint32_t b = 0; b < kDescriptorSize; ++b) {
        if (b >= 772 && b < 780) continue;
        ASSERT_EQ(memory::Load8(first + b), memory::Load8(other + b)) << std::hex << other << " +" << std::dec << b;
      }
    }
  }
}

TEST_F(StartupStaticsTest, DescriptorExitThunkRestoresOnlyTheTwoVtables) {
  const DescriptorCase& power5 = kDescriptorCases[4];
  ASSERT_EQ(power5.id, 5);
  std::vector<uint8_t> before(kDescriptorSize);
  for (uint32_t b = 0; b < kDescriptorSize; ++b) {
    before[b] = uint8_t(0x30 + b * 7);
    PlantU8(power5.descriptor + b, before[b]);
  }
  Call<Cdecl, void()>(power5.exitThunk);
  EXPECT_EQ(memory::Load32(power5.descriptor), kPowerDescriptorBaseVtable);
  EXPECT_EQ(memory::Load32(power5.descriptor + 780), 0x1BD590u);
  for (uint32_t b = 0; b < kDescriptorSize; ++b) {
    if (b < 4 || (b >= 780 && b < 784)) continue;
    ASSERT_EQ(memory::Load8(power5.descriptor + b), before[b]) << b;
  }
  EXPECT_TRUE(exits.empty());
}


// Every descriptor's class constructor puts its three names into their slots: planted texts at
// the names' addresses come back from +260, +516 and +4; a missing name leaves its slot as it was.
TEST_F(StartupStaticsTest, DescriptorConstructorsFillTheirNameSlots) {
  std::map<uint32_t, std::string> texts;
  const auto name = [&](uint32_t at) {
    if (at == 0) return std::string();
    if (!texts.count(at)) {
      char b[4];
      std::snprintf(b, sizeof b, "%03zu", texts.size());
      texts[at] = b;
      PlantString(at, b);
    }
    return texts[at];
  };
  for (const DescriptorNames& n : kDescriptorNames) {
    name(n.slot516), name(n.slot4);
    if (n.slot260Pointer != 0) {
      const uint32_t text = AllocString("ptr");
      PlantU32(n.slot260Pointer, text);
      texts[n.slot260Pointer] = "ptr";
    } else {
      name(n.slot260);
    }
  }
  size_t checked = 0;
  for (const DescriptorCase& k : kDescriptorCases) {
    const DescriptorNames* n = nullptr;
    for (const DescriptorNames& r : kDescriptorNames) {
      if (r.constructor == k.constructor) n = &r;
    }
    ASSERT_NE(n, nullptr) << k.id;
    memory::FillGuest(k.descriptor, 'Z', 1024 - 128);
    memory::Store8(k.descriptor + 516 + 255, 0);
    RunInitialiser(k.initialiser);
    SCOPED_TRACE(testing::Message() << "power " << k.id);
    EXPECT_EQ(memory::ReadGuestCString(k.descriptor + 260, 256),
              n->slot260Pointer != 0 ? std::string("ptr") : texts[n->slot260]);
    EXPECT_EQ(memory::ReadGuestCString(k.descriptor + 4, 256), texts[n->slot4]);
    if (n->slot516 != 0) {
      EXPECT_EQ(memory::ReadGuestCString(k.descriptor + 516, 256), texts[n->slot516]);
    } else {
      EXPECT_EQ(memory::ReadGuestCString(k.descriptor + 516, 256), std::string(255, 'Z'));
    }
    ++checked;
  }
  EXPECT_EQ(checked, std::size(kDescriptorCases));
}

}  // namespace
}  // namespace init::startup_statics_test
