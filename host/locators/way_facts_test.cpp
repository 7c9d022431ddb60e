// Facts of the way: reads counted where every way to them found a word so (a compare and its branch,
// a chain of compares, a jump table's cases, a lookup table), facts met where ways meet and forgotten
// where the word is written, and the image's word a compare tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "host/locators/locator_testing.h"
#include "host/locators/way_facts.h"
#include "host/runtime/memory.h"

namespace way_facts_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// ---- Facts of the way: reads counted where every way to them found a word in a relation to a number ----

// Routines that test a word (the first argument, moved into eax) and read floats or hand texts on
// behind the tests, each read at an address of its own.
constexpr uint32_t kJneOver = kCode + 0x5000, kJeTo = kCode + 0x5040, kAboveOver = kCode + 0x5080,
                   kBelowOver = kCode + 0x50C0, kSignedOver = kCode + 0x5100, kChain = kCode + 0x5140,
                   kCased = kCode + 0x5200, kTwoFacts = kCode + 0x5300, kThreaded = kCode + 0x5380,
                   kOverwritten = kCode + 0x5400, kLookedUp = kCode + 0x5440, kCasedShared = kCode + 0x5500;
constexpr uint32_t kBehind = kReadOnly + 0x5000;
// A float of each routine behind its fact, one reached both with and without it, and one on the
// other way: (routine, 0x100 apart) + 0, 4, 8.
constexpr uint32_t FloatOf(uint32_t routineIndex, uint32_t which) { return kBehind + 0x100 * routineIndex + 4 * which; }
constexpr uint32_t kLanguageWord = kWritable + 0x400;
constexpr uint32_t kCaseTexts = kReadOnly + 0x5800, kCaseJumps = kReadOnly + 0x5900, kLookupTable = kReadOnly + 0x5A00,
                   kModes = kReadOnly + 0x5B00, kLookupTexts = kReadOnly + 0x6000;
GUEST_STAND_IN_VALUE(float, kRfJneOver, kBlock, 0x3000, 0.25f);
GUEST_LOCATE(kRfJneOver, 0, guest::FloatRead(kJneOver, 1).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfJeTo, kBlock, 0x3004, 0.25f);
GUEST_LOCATE(kRfJeTo, 0, guest::FloatRead(kJeTo, 1).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfJeToOther, kBlock, 0x3008, 0.25f);
GUEST_LOCATE(kRfJeToOther, 0, guest::FloatRead(kJeTo, 1).WhereAWordIs(guest::kNotEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfBothWays, kBlock, 0x300C, 0.25f);
GUEST_LOCATE(kRfBothWays, 0, guest::FloatRead(kJneOver, 1).WhereAWordIs(guest::kNotEqual, 1280));
GUEST_STAND_IN_VALUE(float, kRfAbove, kBlock, 0x3010, 0.25f);
GUEST_LOCATE(kRfAbove, 0, guest::FloatRead(kAboveOver, 1).WhereAWordIs(guest::kAbove, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfBelowAsAbove, kBlock, 0x3014, 0.25f);
GUEST_LOCATE(kRfBelowAsAbove, 0, guest::FloatRead(kBelowOver, 1).WhereAWordIs(guest::kAbove, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfSigned, kBlock, 0x3018, 0.25f);
GUEST_LOCATE(kRfSigned, 0, guest::FloatRead(kSignedOver, 1).WhereAWordIs(guest::kGreater, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfNotAbove641, kBlock, 0x301C, 0.25f);
GUEST_LOCATE(kRfNotAbove641, 0, guest::FloatRead(kAboveOver, 1).WhereAWordIs(guest::kAbove, 641));
GUEST_STAND_IN_VALUE(float, kRfUnlessAbove, kBlock, 0x3020, 0.25f);
GUEST_LOCATE(kRfUnlessAbove, 0, guest::FloatRead(kAboveOver, 1).UnlessAWordIs(guest::kAbove, 640).Of(1));
GUEST_STAND_IN_TEXTS(kRfChain, kBlock, 0x3040, 16, "chain9", "chain10", "chain11");
GUEST_LOCATE(kRfChain, 0, guest::CallArgument(kChain, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfChain, 1, guest::CallArgument(kChain, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_LOCATE(kRfChain, 2, guest::CallArgument(kChain, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 11));
GUEST_STAND_IN_TEXTS(kRfCases, kBlock, 0x3080, 16, "case7", "case9", "case10", "case12");
GUEST_LOCATE(kRfCases, 0, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 7).Of(1));
GUEST_LOCATE(kRfCases, 1, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfCases, 2, guest::CallArgument(kCased, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_LOCATE(kRfCases, 3, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 12));
GUEST_STAND_IN_TEXT(kRfTwoValuesCase, kBlock, 0x31C0, "either");
GUEST_LOCATE(kRfTwoValuesCase, 0, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 11));
GUEST_STAND_IN_TEXTS(kRfShared, kBlock, 0x3140, 16, "shared9", "shared12");
// Routines that compare a register with 10 (the argument plus one, so the fact is the register's
// alone) and read a float after a call on the way where it was equal: ecx and edx, which a call may
// write, and ebx, which a call keeps.
constexpr uint32_t kAcrossCallEcx = kCode + 0x5E00, kAcrossCallEdx = kCode + 0x5E40, kAcrossCallEbx = kCode + 0x5E80;
constexpr uint32_t kAcrossCallFloats = kReadOnly + 0x7400;
GUEST_STAND_IN_VALUE(float, kRfAcrossCallEcx, kBlock, 0x3340, 0.25f);
GUEST_LOCATE(kRfAcrossCallEcx, 0, guest::FloatRead(kAcrossCallEcx, 1).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_STAND_IN_VALUE(float, kRfAcrossCallEdx, kBlock, 0x3344, 0.25f);
GUEST_LOCATE(kRfAcrossCallEdx, 0, guest::FloatRead(kAcrossCallEdx, 1).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_STAND_IN_VALUE(float, kRfAcrossCallEbx, kBlock, 0x3348, 0.25f);
GUEST_LOCATE(kRfAcrossCallEbx, 0, guest::FloatRead(kAcrossCallEbx, 1).WhereAWordIs(guest::kEqual, 10).Of(1));
// A chain of compares whose ways push a text each and jump to one copy after a stretch of code that
// leaves the word as it is, and the same with a stretch that writes eax and the argument it came from.
constexpr uint32_t kChainShared = kCode + 0x5700, kChainSharedWritten = kCode + 0x5780;
constexpr uint32_t kChainTexts = kReadOnly + 0x6800;
GUEST_STAND_IN_TEXTS(kRfChainShared, kBlock, 0x3300, 16, "kept9", "kept12", "written9", "written12");
GUEST_LOCATE(kRfChainShared, 0, guest::CallArgument(kChainShared, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfChainShared, 1, guest::CallArgument(kChainShared, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 12).Of(1));
GUEST_LOCATE(kRfChainShared, 2, guest::CallArgument(kChainSharedWritten, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9));
GUEST_LOCATE(kRfChainShared, 3, guest::CallArgument(kChainSharedWritten, kCopy, 2, 0));
GUEST_LOCATE(kRfShared, 0, guest::CallArgument(kCasedShared, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfShared, 1, guest::CallArgument(kCasedShared, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 12).Of(1));
GUEST_STAND_IN_VALUE(float, kRfNarrowAnd1280, kBlock, 0x30C0, 0.25f);
GUEST_LOCATE(kRfNarrowAnd1280, 0,
             guest::FloatRead(kTwoFacts, 1).WhereAWordIs(guest::kEqual, 0).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRf1280Only, kBlock, 0x30C4, 0.25f);
GUEST_LOCATE(kRf1280Only, 0, guest::FloatRead(kTwoFacts, 1).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfThreeFacts, kBlock, 0x30C8, 0.25f);
GUEST_LOCATE(kRfThreeFacts, 0,
             guest::FloatRead(kTwoFacts, 1).WhereAWordIs(guest::kEqual, 0).WhereAWordIs(guest::kEqual, 1280).WhereAWordIs(
                 guest::kEqual, 1280));
GUEST_STAND_IN_VALUE(float, kRfThreaded, kBlock, 0x30CC, 0.25f);
GUEST_LOCATE(kRfThreaded, 0, guest::FloatRead(kThreaded, 1).WhereAWordIs(guest::kGreater, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfOverwritten, kBlock, 0x30D0, 0.25f);
GUEST_LOCATE(kRfOverwritten, 0, guest::FloatRead(kOverwritten, 1).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_STAND_IN_TEXTS(kRfLookedUp, kBlock, 0x3100, 16, "looked9", "looked16", "looked5");
GUEST_LOCATE(kRfLookedUp, 0, guest::CallArgument(kLookedUp, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9));
GUEST_LOCATE(kRfLookedUp, 1, guest::CallArgument(kLookedUp, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 16));
GUEST_LOCATE(kRfLookedUp, 2, guest::CallArgument(kLookedUp, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 5));

// The image words compared with a number: a table of modes whose record a register points to (its
// index times 20 plus the table's address), its width moved into edx and compared with 640 and 1280 and
// its flag at +12 compared with 0; and a word moved into edx that the code writes over before the compare.
constexpr uint32_t kPointed = kCode + 0x5600, kMovedOver = kCode + 0x5680;
constexpr uint32_t kModeTable = kReadOnly + 0x5C00, kMovedOverWord = kReadOnly + 0x5C80;
GUEST_STAND_IN_VALUE(Table, kRfWidths, kBlock, 0x3180, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRfWidths, 0, guest::TestedWord(kPointed, 1280, 1).Of(1));
GUEST_STAND_IN_VALUE(Table, kRfFlags, kBlock, 0x3190, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRfFlags, 0, guest::TestedWord(kPointed, 0, 1).Of(1));
GUEST_STAND_IN_VALUE(Table, kRfMovedOver, kBlock, 0x31A0, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRfMovedOver, 0, guest::TestedWord(kMovedOver, 1280, 1));

// A word tested as a signed number from 0 up (jl past the read when below 0, jg when above 9, as a
// compiler checks an index before a table) lies in the same unsigned range: the read is where
// every way found it below 10, not where every way found it below 9.
constexpr uint32_t kSignedIndex = kCode + 0x37000;
constexpr uint32_t kSignedIndexFloat = kReadOnly + 0x9500;
GUEST_STAND_IN_VALUE(float, kRfUnsignedBelow10, kBlock, 0xE240, 0.25f);
GUEST_LOCATE(kRfUnsignedBelow10, 0, guest::FloatRead(kSignedIndex, 1).WhereAWordIs(guest::kBelow, 10).Of(1));
GUEST_STAND_IN_VALUE(float, kRfUnsignedBelow9, kBlock, 0xE244, 0.25f);
GUEST_LOCATE(kRfUnsignedBelow9, 0, guest::FloatRead(kSignedIndex, 1).WhereAWordIs(guest::kBelow, 9));
GUEST_STAND_IN_VALUE(float, kRfUnsignedAtMost9, kBlock, 0xE248, 0.25f);
GUEST_LOCATE(kRfUnsignedAtMost9, 0, guest::FloatRead(kSignedIndex, 1).WhereAWordIs(guest::kBelowOrEqual, 9).Of(1));

class WayFactsTest : public locator_testing::LocatorTest {
 protected:
  static Asm& Fld(Asm& a, uint32_t at) { return a.Raw({0xD9, 0x05}).Word(at); }  // fld dword [at]
  // A float planted at each address, distinct and off the round numbers.
  void PlantFloats(uint32_t routineIndex) {
    for (uint32_t k = 0; k < 3; ++k) PlantFloat(FloatOf(routineIndex, k), 1.375f + 0.5f * float(routineIndex) + 0.125f * float(k));
  }
  void PlantFloat(uint32_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PlantU32(at, bits);
  }
  static float FloatAt(uint32_t at) {
    float v;
    memory::CopyFromGuest(&v, at, 4);
    return v;
  }
  static float Expected(uint32_t routineIndex, uint32_t which) {
    return 1.375f + 0.5f * float(routineIndex) + 0.125f * float(which);
  }

  void PlantRelations() {
    // mov eax, [esp + 4]; cmp eax, 1280; jne over; fld behind; over: fld around; ret
    Asm a(kJneOver);
    a.LoadState().Raw({0x3D}).Word(1280);
    size_t over = a.Branch(0x75);
    Fld(a, FloatOf(0, 0));
    a.Bind(over);
    Fld(a, FloatOf(0, 1)).Raw({0xC3});
    Plant(a);
    // mov eax, [esp + 4]; cmp eax, 1280; je to; fld other; ret; to: fld behind; ret
    Asm b(kJeTo);
    b.LoadState().Raw({0x3D}).Word(1280);
    size_t to = b.Branch(0x74);
    Fld(b, FloatOf(1, 2)).Raw({0xC3});
    b.Bind(to);
    Fld(b, FloatOf(1, 0)).Raw({0xC3});
    Plant(b);
    // cmp eax, 640; jbe over (unsigned), cmp eax, 641; jb over, cmp eax, 640; jle over (signed)
    const std::pair<uint32_t, std::pair<uint32_t, uint8_t>> shapes[] = {
        {kAboveOver, {640, 0x76}}, {kBelowOver, {641, 0x72}}, {kSignedOver, {640, 0x7E}}};
    uint32_t index = 2;
    for (const auto& [at, shape] : shapes) {
      Asm c(at);
      c.LoadState().Raw({0x3D}).Word(shape.first);
      size_t past = c.Branch(shape.second);
      Fld(c, FloatOf(index, 0));
      c.Bind(past);
      Fld(c, FloatOf(index, 1)).Raw({0xC3});
      Plant(c);
      PlantFloats(index++);
    }
    PlantFloats(0);
    PlantFloats(1);
  }

  // A chain of compares of the code with 9 and 10 (je to each case), the case of 10 laid out first.
  void PlantChain() {
    Asm a(kChain);
    a.LoadState().Raw({0x83, 0xF8, 9});
    size_t nine = a.Branch(0x74);
    a.Raw({0x83, 0xF8, 10});
    size_t ten = a.Branch(0x74);
    a.Raw({0xC3});
    a.Bind(ten);
    a.Push(kCaseTexts + 0x10).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
    a.Bind(nine);
    a.Push(kCaseTexts).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
    Plant(a);
    PlantString(kCaseTexts, "ninth");
    PlantString(kCaseTexts + 0x10, "tenth");
  }

  // A switch over 7, 9, 10 and 12: sub eax, 7; cmp eax, 5; ja out; jmp [table + eax * 4], the table's
  // entries for 8 and 11 one case of their own, its cases laid out in the order 12, 9, 7, 10, 8 or 11.
  void PlantCased() {
    Asm a(kCased);
    a.LoadState().Raw({0x83, 0xE8, 7, 0x83, 0xF8, 5});
    size_t out = a.Branch(0x77);
    a.Raw({0xFF, 0x24, 0x85}).Word(kCaseJumps);
    const uint32_t values[] = {12, 9, 7, 10};
    uint32_t at[13] = {};
    for (uint32_t k = 0; k < 4; ++k) {
      at[values[k]] = a.Here();
      a.Push(kCaseTexts + 0x20 + 0x10 * (values[k] - 7)).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
      PlantString(kCaseTexts + 0x20 + 0x10 * (values[k] - 7), ("value" + std::to_string(values[k])).c_str());
    }
    const uint32_t either = a.Here();
    a.Push(kCaseTexts + 0x1C0).Call(kCopy).Raw({0x83, 0xC4, 0x04});
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    PlantString(kCaseTexts + 0x1C0, "eighteleven");
    for (uint32_t v = 7; v <= 12; ++v) PlantU32(kCaseJumps + 4 * (v - 7), at[v] ? at[v] : either);
  }

  // The same switch with one copy its cases jump to, each case pushing its text first.
  void PlantCasedShared() {
    Asm a(kCasedShared);
    a.LoadState().Raw({0x83, 0xE8, 7, 0x83, 0xF8, 5});
    size_t out = a.Branch(0x77);
    a.Raw({0xFF, 0x24, 0x85}).Word(kCaseJumps + 0x40);
    const uint32_t values[] = {9, 12, 10, 7};
    uint32_t at[13] = {};
    std::vector<size_t> toCopy;
    for (uint32_t v : values) {
      at[v] = a.Here();
      a.Push(kCaseTexts + 0x80 + 0x10 * (v - 7));
      toCopy.push_back(a.Branch(0xEB));  // jmp short copy
      PlantString(kCaseTexts + 0x80 + 0x10 * (v - 7), ("shared" + std::to_string(v) + "text").c_str());
    }
    for (size_t b : toCopy) a.Bind(b);
    a.Call(kCopy).Raw({0x83, 0xC4, 0x04});
    a.Bind(out);
    const uint32_t way = a.Here();
    a.Raw({0xC3});
    Plant(a);
    for (uint32_t v = 7; v <= 12; ++v) PlantU32(kCaseJumps + 0x40 + 4 * (v - 7), at[v] ? at[v] : way);
  }

  // mov eax, [esp + 4]; cmp eax, 9; jne; push text 9; jmp shared; cmp eax, 12; jne out; push text 12;
  // jmp shared; out: ret; shared: the stretch (written: xor eax, eax and a store over the argument
  // first), inc ecx 20 times, a read of a variable into edx; call the copy; add esp, 4; ret.
  void PlantChainShared(uint32_t at, bool written) {
    Asm a(at);
    a.LoadState();
    std::vector<size_t> toShared;
    size_t out = 0;
    for (uint32_t v : {9u, 12u}) {
      a.Raw({0x83, 0xF8, uint8_t(v)});
      const size_t next = a.Branch(0x75);
      a.Push(kChainTexts + 0x10 * v + (written ? 0x100 : 0));
      toShared.push_back(a.Branch(0xEB));
      if (v == 9) a.Bind(next);
      else out = next;
      PlantString(kChainTexts + 0x10 * v + (written ? 0x100 : 0),
                  ((written ? "written" : "kept") + std::to_string(v) + "text").c_str());
    }
    a.Bind(out);
    a.Raw({0xC3});
    for (size_t b : toShared) a.Bind(b);
    if (written) a.Raw({0x31, 0xC0, 0xC7, 0x44, 0x24, 0x08, 0, 0, 0, 0});  // xor eax, eax; mov dword [esp + 8], 0
    for (int k = 0; k < 20; ++k) a.Raw({0x41});
    a.Raw({0x8B, 0x15}).Word(kLanguageWord);  // mov edx, [variable]
    a.Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
    Plant(a);
  }

  // A word tested for 0 (the wide flag, the second argument) and the first for 1280: a read behind
  // the flag's other than 0 and 1280, one behind 0 and 1280, one behind neither.
  void PlantTwoFacts() {
    Asm a(kTwoFacts);
    a.LoadState().Raw({0x83, 0x7C, 0x24, 0x08, 0x00});  // cmp dword [esp + 8], 0
    size_t narrow = a.Branch(0x74);
    a.Raw({0x3D}).Word(1280);
    size_t notWide1280 = a.Branch(0x75);
    Fld(a, FloatOf(5, 0)).Raw({0xC3});
    a.Bind(narrow);
    a.Raw({0x3D}).Word(1280);
    size_t six40 = a.Branch(0x75);
    Fld(a, FloatOf(5, 1)).Raw({0xC3});
    a.Bind(six40);
    a.Bind(notWide1280);
    Fld(a, FloatOf(5, 2)).Raw({0xC3});
    Plant(a);
    PlantFloats(5);
  }

  // The width read into edx from a table of modes and compared with 1280 (je to the scale's read), or
  // the table's word compared as it is with 640 (jle past it): either way the width is above 640.
  void PlantThreaded() {
    Asm a(kThreaded);
    a.LoadState().Raw({0x8B, 0x14, 0x85}).Word(kModes);  // mov edx, [modes + eax * 4]
    a.Raw({0x81, 0xFA}).Word(1280);                      // cmp edx, 1280
    size_t wide = a.Branch(0x74);
    a.Raw({0x81, 0x3C, 0x85}).Word(kModes).Word(640);    // cmp dword [modes + eax * 4], 640
    size_t narrow = a.Branch(0x7E);
    a.Bind(wide);
    Fld(a, FloatOf(6, 0));
    a.Bind(narrow);
    Fld(a, FloatOf(6, 1)).Raw({0xC3});
    Plant(a);
    PlantFloats(6);
  }

  // cmp eax, 9; jne out; fld first; then both words that held 9 written (the argument's stack word and
  // eax); fld second: only the first read is behind the fact.
  void PlantOverwritten() {
    Asm a(kOverwritten);
    a.LoadState().Raw({0x83, 0xF8, 9});
    size_t out = a.Branch(0x75);
    Fld(a, FloatOf(7, 0));
    a.Raw({0xC7, 0x44, 0x24, 0x04}).Word(0x3D5).Raw({0x8B, 0x44, 0x24, 0x08});  // mov dword [esp + 4], n; mov eax, [esp + 8]
    Fld(a, FloatOf(7, 1));
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    PlantFloats(7);
  }

  void PlantPointed() {
    Asm a(kPointed);
    a.LoadState().Raw({0x8D, 0x0C, 0x80, 0x81, 0xC1}).Word(kModeTable);  // lea ecx, [eax + eax * 4]; add ecx, table
    a.Raw({0xC1, 0xE0, 0x02});                                           // shl eax, 2 (the index's other use)
    a.Raw({0x83, 0x79, 0x0C, 0x00});                                     // cmp dword [ecx + 12], 0
    size_t narrow = a.Branch(0x74);
    a.Raw({0x8B, 0x11, 0x81, 0xFA}).Word(640);  // mov edx, [ecx]; cmp edx, 640
    size_t six40 = a.Branch(0x74);
    a.Raw({0x81, 0xFA}).Word(1280);  // cmp edx, 1280
    size_t other = a.Branch(0x75);
    a.Bind(narrow);
    a.Bind(six40);
    a.Bind(other);
    a.Raw({0xC3});
    Plant(a);
    for (uint32_t k = 0; k < 8; ++k) PlantU32(kModeTable + 4 * k, 0x500 + 0x11 * k);
    Asm b(kMovedOver);
    b.Raw({0x8B, 0x15}).Word(kMovedOverWord).Raw({0x8B, 0x54, 0x24, 0x08, 0x81, 0xFA}).Word(1280);  // mov edx, [word]; mov edx, [esp + 8]; cmp edx, 1280
    size_t out = b.Branch(0x75);
    b.Bind(out);
    b.Raw({0xC3});
    Plant(b);
    PlantU32(kMovedOverWord, 0x777);
  }

  // The switch as a lookup table: mov eax, [language]; lea ecx, [eax - 7]; cmp ecx, 9; ja out; push
  // dword [table - 28 + eax * 4]; call copy: the entries for 7..16, each text distinct.
  void PlantLookedUp() {
    Asm a(kLookedUp);
    a.Raw({0xA1}).Word(kLanguageWord).Raw({0x8D, 0x48, 0xF9, 0x83, 0xF9, 0x09});
    size_t out = a.Branch(0x77);
    a.Raw({0xFF, 0x34, 0x85}).Word(kLookupTable - 28).Call(kCopy).Raw({0x83, 0xC4, 0x04});
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    for (uint32_t v = 7; v <= 16; ++v) {
      PlantU32(kLookupTable + 4 * (v - 7), kLookupTexts + 0x10 * v);
      PlantString(kLookupTexts + 0x10 * v, ("entry" + std::to_string(v)).c_str());
    }
  }
};

// Each relation, the read behind it whichever way the branch goes (jne over the read, je to it),
// unsigned and signed, a bound written one higher (jb 641 is above 640), the read some way to which
// did not find it; a read reached both with and
// without the fact, and a stricter fact than the compare found, count for nothing.
TEST_F(WayFactsTest, AReadCountsWhereEveryWayToItFoundTheWordSo) {
  PlantRelations();
  guest::ResolveGameData(Image(), {});
  const std::pair<uint32_t, std::pair<uint32_t, uint32_t>> found[] = {
      {guest::AddressOf(kRfJneOver), {0, 0}}, {guest::AddressOf(kRfJeTo), {1, 0}},
      {guest::AddressOf(kRfJeToOther), {1, 2}}, {guest::AddressOf(kRfAbove), {2, 0}},
      {guest::AddressOf(kRfBelowAsAbove), {3, 0}}, {guest::AddressOf(kRfSigned), {4, 0}}};
  for (const auto& [storage, read] : found) {
    EXPECT_EQ(Source(storage), ElementSource::kLocated) << std::hex << storage;
    EXPECT_EQ(FloatAt(storage), Expected(read.first, read.second)) << std::hex << storage;
  }
  EXPECT_EQ(Source(guest::AddressOf(kRfUnlessAbove)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfUnlessAbove)), Expected(2, 1));
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRfBothWays)), uint32_t(guest::AddressOf(kRfNotAbove641))}) {
    EXPECT_EQ(Source(storage), ElementSource::kStandIn) << std::hex << storage;
    EXPECT_EQ(FloatAt(storage), 0.25f);
  }
  EXPECT_THAT(NoteOf("kRfBothWays"), HasSubstr("where every way to it found a word other than 1280 0 times"));
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kJneOver, 1).WhereAWordIs(guest::kEqual, 1280).Of(1)),
              HasSubstr("counting only those where every way to it found a word equal to 1280"));
}

// A chain of compares and a jump table's cases (its index adjusted, cases laid out in their own order,
// the cases' pushes going on to one shared call or to their own): the call whose way found the code
// equal to the value; none for a value no way finds, nor for a case two values select.
TEST_F(WayFactsTest, ACompareChainsAndAJumpTablesCasesFindTheValue) {
  PlantChain();
  PlantCased();
  PlantCasedShared();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRfChain), "ninth");
  EXPECT_EQ(Text(kRfChain + 16), "tenth");
  EXPECT_EQ(Text(kRfChain + 32), "chain11");
  EXPECT_EQ(Source(kRfChain + 32), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRfCases), "value7");
  EXPECT_EQ(Text(kRfCases + 16), "value9");
  EXPECT_EQ(Text(kRfCases + 32), "value10");
  EXPECT_EQ(Text(kRfCases + 48), "value12");
  for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Source(kRfCases + 16 * e), ElementSource::kLocated) << e;
  EXPECT_EQ(Source(guest::AddressOf(kRfTwoValuesCase)), ElementSource::kStandIn);
  EXPECT_EQ(Text(guest::AddressOf(kRfTwoValuesCase)), "either");
  EXPECT_EQ(Text(kRfShared), "shared9text");
  EXPECT_EQ(Text(kRfShared + 16), "shared12text");
}

// Two facts of two words (the flag found 0 and the width 1280); a fact found two ways that each imply it (1280 on one way, above 640 on the
// other, of a word moved into a register on one and compared in memory on the other); a fact of a
// word forgotten once the code writes over it; a locator asking more facts than it keeps.
TEST_F(WayFactsTest, FactsMeetWhereWaysMeetAndAreForgottenWhenTheWordIsWritten) {
  PlantTwoFacts();
  PlantThreaded();
  PlantOverwritten();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Source(guest::AddressOf(kRfNarrowAnd1280)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfNarrowAnd1280)), Expected(5, 1));
  EXPECT_EQ(Source(guest::AddressOf(kRf1280Only)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRf1280Only"), HasSubstr("2 times, not 1"));
  EXPECT_EQ(Source(guest::AddressOf(kRfThreeFacts)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRfThreeFacts"), HasSubstr("more than 2 facts of the way"));
  EXPECT_EQ(Source(guest::AddressOf(kRfThreaded)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfThreaded)), Expected(6, 0));
  EXPECT_EQ(Source(guest::AddressOf(kRfOverwritten)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfOverwritten)), Expected(7, 0));
}

// The ways into a call they share each carry what they found on to it, along a stretch of code after
// the join that leaves the word and the argument it was moved from as they are; a stretch that writes
// both makes the ways forget it, though each still hands the call its own text (two distinct ones,
// which code order alone does not tell apart).
TEST_F(WayFactsTest, WaysIntoASharedCallKeepWhatTheyFoundUntilTheWordIsWritten) {
  PlantChainShared(kChainShared, false);
  PlantChainShared(kChainSharedWritten, true);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRfChainShared), "kept9text");
  EXPECT_EQ(Text(kRfChainShared + 16), "kept12text");
  EXPECT_EQ(Source(kRfChainShared + 32), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRfChainShared[2]"),
              HasSubstr("routine 06005780 calls 06008200 0 times where every way to it found a word equal to 9"));
  EXPECT_EQ(Source(kRfChainShared + 48), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRfChainShared[3]"), HasSubstr("routine 06005780 calls 06008200 2 times, handing 2 distinct "
                                                     "arguments; which one is meant is told only by their order"));
}

// A call makes the ways forget what they found of the registers it may write (ecx, edx), and keeps
// what they found of one it keeps (ebx).
TEST_F(WayFactsTest, ACallMakesTheWaysForgetTheRegistersItMayWrite) {
  const struct {
    uint32_t routine;
    uint8_t reg;  // the register's number in the instructions' encoding
  } routines[] = {{kAcrossCallEcx, 1}, {kAcrossCallEdx, 2}, {kAcrossCallEbx, 3}};
  for (size_t k = 0; k < 3; ++k) {
    const uint8_t r = routines[k].reg;
    Asm a(routines[k].routine);
    a.Raw({0x8B, uint8_t(0x44 | r << 3), 0x24, 0x04});  // mov r, [esp + 4]
    a.Raw({uint8_t(0x40 | r), 0x83, uint8_t(0xF8 | r), 10});  // inc r; cmp r, 10
    const size_t out = a.Branch(0x75);
    a.Call(kFinder);
    Fld(a, kAcrossCallFloats + 4 * uint32_t(k)).Raw({0xDD, 0xD8});  // fld [float k]; fstp st0
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    PlantFloat(kAcrossCallFloats + 4 * uint32_t(k), 6.625f + float(k));
  }
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Source(guest::AddressOf(kRfAcrossCallEcx)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRfAcrossCallEcx"), HasSubstr("where every way to it found a word equal to 10 0 times"));
  EXPECT_EQ(Source(guest::AddressOf(kRfAcrossCallEdx)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRfAcrossCallEdx"), HasSubstr("where every way to it found a word equal to 10 0 times"));
  EXPECT_EQ(Source(guest::AddressOf(kRfAcrossCallEbx)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfAcrossCallEbx)), 8.625f);
}

// The word a compare tests against a number is the image's word the register was moved from, through a
// register pointing into a table (the record's field at its offset): the width compared with 1280 is
// the table's first word, the flag compared with 0 the word at +12; a register written over before the
// compare holds no word of the image.
TEST_F(WayFactsTest, TheWordAComparesTestsIsTheImagesWordItWasMovedFrom) {
  PlantPointed();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(TableAt(guest::AddressOf(kRfWidths)), (Table{0x500, 0x511, 0x522, 0x533}));
  EXPECT_EQ(TableAt(guest::AddressOf(kRfFlags)), (Table{0x533, 0x544, 0x555, 0x566}));
  EXPECT_EQ(Source(guest::AddressOf(kRfMovedOver)), ElementSource::kStandIn);
  EXPECT_EQ(TableAt(guest::AddressOf(kRfMovedOver)), (Table{9, 9, 9, 9}));
  EXPECT_THAT(NoteOf("kRfMovedOver"), HasSubstr("holds 0 words of the image compared with 1280"));
  EXPECT_THAT(guest::LocatorText(guest::TestedWord(kPointed, 1280, 1).Of(1)),
              HasSubstr("word 1 of the image's words routine 06005600 compares with 1280"));
}

// A switch a compiler turned into a lookup table read by the word itself: the entry its value selects,
// and nothing for a value the code's bound lets through no entry for.
TEST_F(WayFactsTest, ALookupTableReadByTheWordGivesTheEntryItsValueSelects) {
  PlantLookedUp();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRfLookedUp), "entry9");
  EXPECT_EQ(Text(kRfLookedUp + 16), "entry16");
  EXPECT_EQ(Source(kRfLookedUp + 32), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRfLookedUp + 32), "looked5");
}

// A signed range from 0 up is an unsigned one: the compares jl and jg bound the word both ways.
TEST_F(WayFactsTest, ASignedRangeFromZeroIsTheUnsignedOne) {
  Asm a(kSignedIndex);
  a.LoadState().Raw({0x83, 0xF8, 0x00});  // mov eax, [esp + 4]; cmp eax, 0
  const size_t below = a.Branch(0x7C);    // jl out
  a.Raw({0x83, 0xF8, 0x09});              // cmp eax, 9
  const size_t above = a.Branch(0x7F);    // jg out
  a.Raw({0xD9, 0x05}).Word(kSignedIndexFloat).Raw({0xDD, 0xD8});  // fld dword [float]; fstp st0
  a.Bind(below);
  a.Bind(above);
  a.Raw({0xC3});
  Plant(a);
  PlantFloat(kSignedIndexFloat, 8.75f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kRfUnsignedBelow10(), 8.75f);
  EXPECT_EQ(Source(guest::AddressOf(kRfUnsignedBelow10)), ElementSource::kLocated);
  EXPECT_EQ(kRfUnsignedAtMost9(), 8.75f);
  EXPECT_EQ(Source(guest::AddressOf(kRfUnsignedAtMost9)), ElementSource::kLocated);
  EXPECT_EQ(kRfUnsignedBelow9(), 0.25f);
  EXPECT_EQ(Source(guest::AddressOf(kRfUnsignedBelow9)), ElementSource::kStandIn);
}

// The numbers a word is not, kept as runs of consecutive numbers: added one by one or a stretch at a
// time in any order, they are the numbers added, in runs that neither meet nor touch; and two ways'
// bounds meet into the numbers one of them is not and the other does not admit.
TEST(WayFactBounds, NumbersAWordIsNotAreRunsAndMeetIntoThoseNeitherAdmits) {
  // Numbers near the ends of the unsigned and the signed ranges and near 0.
  std::vector<uint32_t> pool;
  for (uint32_t v = 0; v < 40; ++v) pool.insert(pool.end(), {v, 0x7FFFFFEC + v, 0xFFFFFFD8 + v});
  std::mt19937 random(0x0B0A7D5);
  const guest::Relation relations[] = {
      guest::kEqual, guest::kNotEqual, guest::kAbove, guest::kBelow, guest::kAboveOrEqual, guest::kBelowOrEqual,
      guest::kGreater, guest::kLess, guest::kGreaterOrEqual, guest::kLessOrEqual};
  auto some = [&] { return pool[random() % pool.size()]; };
  auto bounds = [&] {
    guest::locators::Bounds b;
    for (int k = int(random() % 6); k-- > 0;) {
      const guest::Relation r = random() % 2 ? guest::kNotEqual : relations[random() % 10];
      guest::locators::Bounds narrowed = b;
      narrowed.Narrow(r, some());
      if (!narrowed.Empty()) b = narrowed;
    }
    return b;
  };
  for (int round = 0; round < 3000; ++round) {
    guest::locators::NumberRuns runs;
    std::set<uint32_t> numbers;
    for (int k = int(random() % 12); k-- > 0;) {
      // Widened before the sum: the generator's words are 32 bits wide on some hosts.
      const uint32_t first = some();
      const uint32_t last = random() % 3 ? first : uint32_t(std::min<uint64_t>(uint64_t(first) + random() % 5, UINT32_MAX));
      runs.Add(first, last);
      for (uint64_t v = first; v <= last; ++v) numbers.insert(uint32_t(v));
    }
    for (uint32_t v : pool)
      for (uint32_t near : {v - 1, v, v + 1}) ASSERT_EQ(runs.Has(near), numbers.count(near) > 0) << near;
    std::optional<uint32_t> lastOfBefore;
    for (const auto& [first, last] : runs.Runs()) {
      ASSERT_LE(first, last);
      if (lastOfBefore) {
        ASSERT_GT(uint64_t(first), uint64_t(*lastOfBefore) + 1);
      }
      lastOfBefore = last;
    }
    const guest::locators::Bounds a = bounds(), b = bounds();
    const guest::locators::Bounds m = guest::locators::Bounds::Meet(a, b);
    for (uint32_t v : pool)
      ASSERT_EQ(m.unequal.Has(v), (a.unequal.Has(v) && !b.Admits(v)) || (b.unequal.Has(v) && !a.Admits(v)))
          << "round " << round << " number " << v;
  }
}

}  // namespace way_facts_test
