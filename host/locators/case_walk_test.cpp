// The jump-table (case) walk: the references and calls a jump table's case reaches before the next
// dispatch (InCase), in either of the two tables an interpreter's codes go through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/locator_testing.h"
#include "host/locators/x86_decoder.h"
#include "host/runtime/memory.h"

namespace case_walk_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// ---- A jump table's case (InCase) and a step over one call (ThroughCallThatCallsOneThatCalls) ----
// An interpreter's loop: each pass dispatches its code through one of two jump tables, as a compiler
// splits a sparse switch (codes 0x10..0x12 by the code's byte less 0x10; codes 0x96..0x97 by a copy of
// it plus 0x6A, wrapped within the byte), and each case jumps back to the dispatch. Case 0x10 compares
// the text with word A twice, case 0x11 with word B and then with A; cases 0x12 and 0x96 each push a
// format of their own and jump to one shared print.
constexpr uint32_t kInterpreter = kCode + 0x20000, kCompare = kCode + 0x20800, kPrint = kCode + 0x20880;
constexpr uint32_t kInterpreterTables = kReadOnly + 0x8000;  // 3 entries, then 2
constexpr uint32_t kWordA = kReadOnly + 0x8100, kWordB = kReadOnly + 0x8110, kFormatA = kReadOnly + 0x8120,
                   kFormatB = kReadOnly + 0x8130;
constexpr guest::Locator CaseCompare(uint32_t code) {
  return guest::CallArgument(kInterpreter, kCompare, 1, guest::kTheDataArgument).DataArgumentOnly().InCase(code);
}
GUEST_STAND_IN_TEXT(kRlCaseWordA, kBlock, 0x2000, "standa");
GUEST_LOCATE(kRlCaseWordA, 0, CaseCompare(0x10).OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseWordB, kBlock, 0x2010, "standb");
GUEST_LOCATE(kRlCaseWordB, 0, CaseCompare(0x11).OtherThan(guest::AddressOf(kRlCaseWordA)).OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseFormatA, kBlock, 0x2020, "standfa");
GUEST_LOCATE(kRlCaseFormatA, 0, guest::CallArgument(kInterpreter, kPrint, 1, 0).InCase(0x12).Of(1));
GUEST_STAND_IN_TEXT(kRlCaseFormatB, kBlock, 0x2030, "standfb");
GUEST_LOCATE(kRlCaseFormatB, 0, guest::CallArgument(kInterpreter, kPrint, 1, 0).InCase(0x96).Of(1));
// What finds nothing: the whole routine's compares hand two words, case 0x11's two without the
// neighbour left out, and no table has a case for 0x13.
GUEST_STAND_IN_TEXT(kRlCaseWholeRoutine, kBlock, 0x2040, "standw");
GUEST_LOCATE(kRlCaseWholeRoutine, 0,
             guest::CallArgument(kInterpreter, kCompare, 1, guest::kTheDataArgument).DataArgumentOnly().OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseBothWords, kBlock, 0x2050, "standbw");
GUEST_LOCATE(kRlCaseBothWords, 0, CaseCompare(0x11).OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseNone, kBlock, 0x2060, "standn");
GUEST_LOCATE(kRlCaseNone, 0, guest::CallArgument(kInterpreter, kPrint, 1, 0).InCase(0x13));
// Cases 0x10 and 0x11 each compare with a tolerance of their own: in case 0x10 only its own counts,
// and over the whole routine the two.
constexpr uint32_t kToleranceA = kReadOnly + 0x8180, kToleranceB = kReadOnly + 0x8184;
GUEST_STAND_IN_VALUE(float, kRlCaseTolerance, kBlock, 0x2100, 0.5f);
GUEST_LOCATE(kRlCaseTolerance, 0, guest::FloatRead(kInterpreter, 1).For(guest::kCompared).InCase(0x10).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kRlWholeTolerance, kBlock, 0x2104, 0.5f);
GUEST_LOCATE(kRlWholeTolerance, 0, guest::FloatRead(kInterpreter, 1).For(guest::kCompared).OfDistinct(1));

// ---- A switch through a byte table (a record loop's dispatch) ----
// A loop over records: each code below 10 selects its case through a table of ten bytes and a jump
// table of four cases (code 0 ends the loop; codes 1 and 7 go to handler A; code 4 to handler B; the
// others to a print of a text), as a compiler lays out a switch whose many codes share few cases.
// The word after the jump table is an address inside the routine that is no case of it.
constexpr uint32_t kTagLoop = kCode + 0x22000, kReadTag = kCode + 0x22400, kHandlerA = kCode + 0x22440,
                   kHandlerB = kCode + 0x22480, kTagPrint = kCode + 0x224C0;
constexpr uint32_t kTagCases = kReadOnly + 0x8400, kTagBytes = kReadOnly + 0x8420, kTagDone = kWritable + 0x8400,
                   kWidenedTagCases = kReadOnly + 0x8480;
constexpr uint32_t kHandlerAText = kReadOnly + 0x8440, kHandlerBText = kReadOnly + 0x8450, kTagPrintText = kReadOnly + 0x8460;
constexpr uint8_t kTagCaseOfCode[10] = {0, 1, 3, 3, 2, 3, 3, 1, 3, 3};
GUEST_STAND_IN_TEXTS(kRlTagCases, kBlock, 0x3200, 16, "four", "seven", "one", "printed", "ten");
GUEST_LOCATE(kRlTagCases, 0, guest::PushedAddress(kTagLoop, 1).ThroughCase(4));
GUEST_LOCATE(kRlTagCases, 1, guest::PushedAddress(kTagLoop, 1).ThroughCase(7));
GUEST_LOCATE(kRlTagCases, 2, guest::PushedAddress(kTagLoop, 1).ThroughCase(1));
GUEST_LOCATE(kRlTagCases, 3, guest::CallArgument(kTagLoop, kTagPrint, 1, 0).InCase(5).Of(1));
GUEST_LOCATE(kRlTagCases, 4, guest::PushedAddress(kTagLoop, 1).ThroughCase(10));
// The same loop as a compiler that checks the byte against the cases' bound and widens it into
// another register before the jump (movzx eax, byte [bytes + eax]; cmp al, 3; ja next;
// movzx ecx, al; jmp [cases + ecx * 4]).
constexpr uint32_t kWidenedTagLoop = kCode + 0x22200;
GUEST_STAND_IN_TEXTS(kRlWidenedTagCases, kBlock, 0x3280, 16, "four", "nine", "twosixty");
GUEST_LOCATE(kRlWidenedTagCases, 0, guest::PushedAddress(kWidenedTagLoop, 1).ThroughCase(4));
GUEST_LOCATE(kRlWidenedTagCases, 1, guest::CallArgument(kWidenedTagLoop, kTagPrint, 1, 0).InCase(9).Of(1));
// A code whose low byte is 4, past the codes' bound: no case (the byte widened is the table's, not the code's).
GUEST_LOCATE(kRlWidenedTagCases, 2, guest::PushedAddress(kWidenedTagLoop, 1).ThroughCase(260));

class CaseWalkTest : public locator_testing::LocatorTest {
 protected:
  void PlantInterpreter() {
    Asm a(kInterpreter);
    const uint32_t top = a.Here();
    a.LoadState().Raw({0x3C, 0x95});                   // mov eax, [esp + 4]; cmp al, 0x95
    const size_t toLong = a.Branch(0x77);              // ja long
    a.Raw({0x2C, 0x10, 0x3C, 0x02});                   // sub al, 0x10; cmp al, 2
    const size_t toDone = a.Branch(0x77);              // ja done
    a.Raw({0x0F, 0xB6, 0xC0, 0xFF, 0x24, 0x85}).Word(kInterpreterTables);  // movzx eax, al; jmp [t + eax * 4]
    a.Bind(toLong);
    a.Raw({0x89, 0xC1, 0x80, 0xC1, 0x6A, 0x80, 0xF9, 0x01});  // mov ecx, eax; add cl, 0x6A; cmp cl, 1
    const size_t toDoneToo = a.Branch(0x77);                   // ja done
    a.Raw({0x0F, 0xB6, 0xC1, 0xFF, 0x24, 0x85}).Word(kInterpreterTables + 12);  // movzx eax, cl; jmp [t' + eax * 4]
    auto compare = [&](uint32_t word) { a.Push(word).Raw({0x56}).Call(kCompare).Raw({0x83, 0xC4, 0x08}); };
    const uint32_t case10 = a.Here();
    compare(kWordA);
    compare(kWordA);
    a.Raw({0xD8, 0x1D}).Word(kToleranceA);  // fcomp dword [tolerance A]
    a.Jump(top);
    const uint32_t case11 = a.Here();
    compare(kWordB);
    compare(kWordA);
    a.Raw({0xD8, 0x1D}).Word(kToleranceB);  // fcomp dword [tolerance B]
    a.Jump(top);
    const uint32_t case12 = a.Here();
    a.Push(kFormatA);
    const uint32_t shared = case12 + 5 + 5 + 5 + 5 + 5;  // past both pushes and both jumps and case 0x97's jump
    a.Jump(shared);
    const uint32_t case96 = a.Here();
    a.Push(kFormatB).Jump(shared);
    const uint32_t case97 = a.Here();
    a.Jump(top);
    ASSERT_EQ(a.Here(), shared);
    a.Call(kPrint).Raw({0x83, 0xC4, 0x04}).Jump(top);
    a.Bind(toDone);
    a.Bind(toDoneToo);
    a.Raw({0xC3});
    Plant(a);
    const uint32_t entries[] = {case10, case11, case12, case96, case97};
    for (uint32_t k = 0; k < 5; ++k) PlantU32(kInterpreterTables + 4 * k, entries[k]);
    for (uint32_t callee : {kCompare, kPrint}) Plant(Asm(callee).Raw({0xC3}));
    PlantString(kWordA, "worda");
    PlantString(kWordB, "wordb");
    PlantString(kFormatA, "fa%d");
    PlantString(kFormatB, "fb%d");
    PlantU32(kToleranceA, 0x3A83126F);  // 0.001
    PlantU32(kToleranceB, 0x3B03126F);  // 0.002
  }
  // The record loop: top: call read; cmp eax, 9; ja next; movzx ecx, byte [bytes + eax];
  // jmp [cases + ecx * 4]; the four cases; next: cmp byte [done], 0; je top; ret.
  void PlantTagLoop(uint32_t at, bool widened, uint32_t caseTable) {
    Asm a(at);
    const uint32_t top = a.Here();
    a.Call(kReadTag).Raw({0x83, 0xF8, 0x09});
    const size_t toNext = a.Branch(0x77);
    size_t pastCases = 0;
    if (widened) {
      a.Raw({0x0F, 0xB6, 0x80}).Word(kTagBytes).Raw({0x3C, 0x03});  // movzx eax, byte [bytes + eax]; cmp al, 3
      pastCases = a.Branch(0x77);
      a.Raw({0x0F, 0xB6, 0xC8, 0xFF, 0x24, 0x8D}).Word(caseTable);  // movzx ecx, al; jmp [cases + ecx * 4]
    } else {
      a.Raw({0x0F, 0xB6, 0x88}).Word(kTagBytes).Raw({0xFF, 0x24, 0x8D}).Word(caseTable);
    }
    const uint32_t end = a.Here();
    a.Raw({0xC6, 0x05}).Word(kTagDone).Raw({0x01});  // mov byte [done], 1
    const size_t endToNext = a.Branch(0xEB);
    const uint32_t caseA = a.Here();
    a.Call(kHandlerA);
    const size_t aToNext = a.Branch(0xEB);
    const uint32_t caseB = a.Here();
    a.Call(kHandlerB);
    const size_t bToNext = a.Branch(0xEB);
    const uint32_t print = a.Here();
    a.Push(kTagPrintText).Call(kTagPrint).Raw({0x83, 0xC4, 0x04});
    const uint32_t inside = print + 1;  // inside the push: no case
    a.Bind(toNext);
    if (widened) a.Bind(pastCases);
    a.Bind(endToNext);
    a.Bind(aToNext);
    a.Bind(bToNext);
    a.Raw({0x80, 0x3D}).Word(kTagDone).Raw({0x00});  // cmp byte [done], 0
    a.Raw({0x0F, 0x84}).Word(top - (a.Here() + 6));   // je top
    a.Raw({0xC3});
    Plant(a);
    const uint32_t cases[] = {end, caseA, caseB, print, inside};
    for (uint32_t k = 0; k < 5; ++k) PlantU32(caseTable + 4 * k, cases[k]);
  }
  void PlantTagLoops() {
    PlantTagLoop(kTagLoop, false, kTagCases);
    PlantTagLoop(kWidenedTagLoop, true, kWidenedTagCases);
    PlantBytes(kTagBytes, std::vector<uint8_t>(std::begin(kTagCaseOfCode), std::end(kTagCaseOfCode)));
    Plant(Asm(kReadTag).Raw({0x31, 0xC0, 0xC3}));  // xor eax, eax; ret
    Plant(Asm(kHandlerA).Push(kHandlerAText).Raw({0x83, 0xC4, 0x04, 0xC3}));
    Plant(Asm(kHandlerB).Push(kHandlerBText).Raw({0x83, 0xC4, 0x04, 0xC3}));
    Plant(Asm(kTagPrint).Raw({0xC3}));
    PlantString(kHandlerAText, "handlera");
    PlantString(kHandlerBText, "handlerb");
    PlantString(kTagPrintText, "printtext");
  }
};

// A switch through a byte table: the case for a code is the jump table's entry its byte names,
// whichever code shares it, and the walk reads the jump table's entries up to the greatest byte (not
// the word after them); a code past the codes' bound selects nothing.
TEST_F(CaseWalkTest, ASwitchThroughAByteTableTakesTheCaseItsByteNames) {
  PlantTagLoops();
  const guest::ImageLayout image = Image();
  const x86::WalkLimits limits = guest::LocatorWalkLimits(image, nullptr, memory::CopyFromGuest);
  for (const auto& [loop, table] : {std::pair{kTagLoop, kTagCases}, std::pair{kWidenedTagLoop, kWidenedTagCases}}) {
    const x86::Walk walk = x86::WalkRoutine(loop, limits);
    EXPECT_TRUE(walk.complete) << std::hex << loop;
    ASSERT_EQ(walk.cases.size(), 1u) << std::hex << loop;
    std::vector<uint32_t> cases;
    for (uint32_t k = 0; k < 4; ++k) cases.push_back(memory::Load32(table + 4 * k));
    EXPECT_EQ(walk.cases.begin()->second, cases) << std::hex << loop;
  }
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kRlTagCases), "handlerb") << log;
  EXPECT_EQ(Text(kRlTagCases + 16), "handlera") << log;
  EXPECT_EQ(Text(kRlTagCases + 32), "handlera") << log;
  EXPECT_EQ(Text(kRlTagCases + 48), "printtext") << log;
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Source(kRlTagCases + 16 * k), ElementSource::kLocated) << k;
  EXPECT_EQ(Source(kRlTagCases + 64), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlTagCases[4]"), HasSubstr("holds no case of the routine for 10")) << log;
  EXPECT_EQ(Text(kRlWidenedTagCases), "handlerb") << log;
  EXPECT_EQ(Text(kRlWidenedTagCases + 16), "printtext") << log;
  EXPECT_EQ(Source(kRlWidenedTagCases), ElementSource::kLocated);
  EXPECT_EQ(Source(kRlWidenedTagCases + 16), ElementSource::kLocated);
  EXPECT_EQ(Source(kRlWidenedTagCases + 32), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlWidenedTagCases[2]"), HasSubstr("holds no case of the routine for 260")) << log;
}

// Each case's own compares and the path of the shared print it leaves from, in either of the two
// tables a byte code goes through; the routine as a whole, or case 0x11 without its neighbour left
// out, hands two words, and a code no table holds finds nothing.
TEST_F(CaseWalkTest, AJumpTablesCaseCountsTheReferencesItReachesBeforeTheNextDispatch) {
  PlantInterpreter();
  guest::ResolveGameData(Image(), {});
  const std::pair<uint32_t, const char*> found[] = {{guest::AddressOf(kRlCaseWordA), "worda"},
                                                    {guest::AddressOf(kRlCaseWordB), "wordb"},
                                                    {guest::AddressOf(kRlCaseFormatA), "fa%d"},
                                                    {guest::AddressOf(kRlCaseFormatB), "fb%d"}};
  for (const auto& [at, text] : found) {
    EXPECT_EQ(Text(at), text);
    EXPECT_EQ(Source(at), ElementSource::kLocated) << text;
  }
  const std::pair<uint32_t, const char*> kept[] = {{guest::AddressOf(kRlCaseWholeRoutine), "standw"},
                                                   {guest::AddressOf(kRlCaseBothWords), "standbw"},
                                                   {guest::AddressOf(kRlCaseNone), "standn"}};
  for (const auto& [at, text] : kept) {
    EXPECT_EQ(Text(at), text);
    EXPECT_EQ(Source(at), ElementSource::kStandIn) << text;
  }
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlCaseTolerance)), 0.001f);
  EXPECT_EQ(Source(guest::AddressOf(kRlCaseTolerance)), ElementSource::kLocated);
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlWholeTolerance)), 0.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlWholeTolerance)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlCaseBothWords"), HasSubstr("calls 06020800 2 times"));
  EXPECT_THAT(NoteOf("kRlCaseNone"), HasSubstr("0 of the routine's 2 jump tables hold a case for 19"));
  EXPECT_THAT(guest::LocatorText(CaseCompare(0x11)),
              HasSubstr("counting only those the case for 17 of its jump tables reaches before the next dispatch"));
}

}  // namespace case_walk_test
