/*
 * Calls the guest factory through Spawn and judges it by the order of the lines its callees log.
 * SetUp plants the text each row compares with and puts logging fakes in place of the allocator,
 * the constructors and the component routines. Spawn records the name address and the heading
 * before the call, because Words turns those values back into letters while the fakes run. Tests
 * clear the log and the list of built objects between cases, then compare the logged steps, the
 * object's fields or the returned address. A test that needs another behaviour changes a fixture
 * flag or installs its own fake over the common one.
 */
#include "title/world/type_name_factory.h"

#include <cstring>
#include <map>

#include "title/components/entries.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/math/random.h"
#include "title/state/session.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Guest addresses of the row texts in the order the factory tries them. Rows count from 1 in the
// tests, so row n reads entry n - 1: row 41 is entry 40. The order matters because the first
// matching row wins.
constexpr uint32_t kRowTexts[85] = {
    0x1C4A60, 0x1C4A50, 0x1C4A28, 0x1C4A18, 0x1C4A08, 0x1C49F8, 0x1C49F0, 0x1C3FE4, 0x1C49E4, 0x1C49DC, 0x1C49CC,
    0x1C49C0, 0x1C49AC, 0x1C499C, 0x1C498C, 0x1C497C, 0x1C496C, 0x1C495C, 0x1C494C, 0x1C493C, 0x1C491C, 0x1C4908,
    0x1C48F8, 0x1C48E8, 0x1C48D8, 0x1C48C8, 0x1C48B8, 0x1C48A8, 0x1C4898, 0x1C4888, 0x1C4878, 0x1C4854, 0x1C4844,
    0x1C4834, 0x1C4824, 0x1C4814, 0x1C4808, 0x1C47F8, 0x1C47E4, 0x1C47D4, 0x1C47C0, 0x1C47B8, 0x1C3FD0, 0x1C3FB8,
    0x1C3FA0, 0x1C3F94, 0x1C3F38, 0x1C47AC, 0x1C47A4, 0x1C4798, 0x1C4790, 0x1C4784, 0x1C3F30, 0x1C3FEC, 0x1C477C,
    0x1C4764, 0x1C3F28, 0x1C4758, 0x1C474C, 0x1C4738, 0x1C471C, 0x1C470C, 0x1C4700, 0x1B4C88, 0x1C46F4, 0x1C46E4,
    0x1C46D8, 0x1C46CC, 0x1C46C4, 0x1C46B4, 0x1C2E58, 0x1C46A4, 0x1C4694, 0x1C4688, 0x1C4680, 0x1C4670, 0x1C4660,
    0x1C4634, 0x1C462C, 0x1C461C, 0x1C460C, 0x1C45F4, 0x1C45E4, 0x1C45D8, 0x1C45D0};
// The dynamic cast routine. SetUp fakes it with a fixed target, and the fallback test replaces
// that with one whose result depends on the object.
constexpr uint32_t kFactoryTestDynamicCastAt = 0x162571;
// Rows that match when their text occurs anywhere in the name. The remaining rows compare the
// whole name, except row 71, which tests a prefix.
bool IsContainsRow(int row) { return row == 10 || row == 12 || row == 23 || row == 24 || row == 74; }
// The text planted for a row, and a name that selects it.
std::string RowText(int row) {
  // Row 71 needs a text of seven letters, since its rule counts the characters that follow the
  // prefix.
  if (row == 71) return "AMBIENT";
  // Row 10 becomes S10S and row 9 becomes R9Q, so each row has a text of its own and a logged
  // constructor can be traced to one row.
  return (IsContainsRow(row) ? "S" : "R") + std::to_string(row) + (IsContainsRow(row) ? "S" : "Q");
}
// Gives a name that matches by the row's own rule but differs from the planted text: xS10Sy for
// row 10, r9q for row 9, Ambient7 for row 71. A factory that compared addresses or exact bytes
// would fail on these.
std::string RowName(int row) {
  if (row == 71) return "Ambient7";
  if (IsContainsRow(row)) return "x" + RowText(row) + "y";
  std::string s = RowText(row);
  for (char& ch : s) ch = char(std::tolower(ch));  // the equality rows ignore the case
  return s;
}

// The constructors of the rows: address, words, and the block size asked for (0: the row
// builds through a routine that allocates itself).
struct Builder {
  uint32_t at;
  uint32_t words;
};
// Stack words each constructor takes besides the object in ecx; a float counts as one word. The
// fake pops this many, so a wrong count leaves esp off and the stack check in Spawn fails. Several
// rows share a constructor, which is why there are fewer entries than rows.
const std::map<uint32_t, uint32_t> kConstructorWords = {
    {0xDA58E, 5},  {0xE345F, 5},  {0xE2DE6, 4},  {0xD7C12, 5},  {0xE2AAB, 4},  {0x1318EF, 6}, {0xFDAE7, 3},
    {0x11091, 6},  {0x108736, 5}, {0xFB015, 5},  {0xDD0A2, 6},  {0x110FAF, 5}, {0xFF92E, 6},  {0x100E2C, 5},
    {0xFB748, 5},  {0xFE72C, 5},  {0x1096E3, 5}, {0xFEC14, 5},  {0x132FF5, 6}, {0xFB3D6, 5},  {0xFB313, 5},
    {0xFEDE1, 5},  {0xFDEE3, 6},  {0x130B6C, 5}, {0xDE2A7, 5},  {0xFD471, 4},  {0xE2848, 3},  {0xE28DB, 3},
    {0xE296E, 3},  {0x3C0ED, 5},  {0x133376, 6}, {0x101D84, 4}, {0xFC641, 4},  {0xFE198, 4},  {0xFBAD4, 6},
    {0xFCDFF, 4},  {0xD8098, 5},  {0xF9238, 5},  {0x10328D, 4}, {0xFE3E7, 6},  {0xF82F1, 5},  {0xE25CF, 5},
    {0xCD5C8, 5},  {0x74871, 5},  {0xFDCA6, 3},  {0x74AC4, 4},  {0x749BD, 4},  {0xD8FFC, 5},  {0x1CA0C, 5},
    {0x1269D2, 6}, {0x125575, 6}, {0x137D43, 5}, {0x13A6D8, 5}, {0x102ACB, 3}, {0x13AB83, 6}, {0x10A4BD, 6},
    {0x10AE7D, 6}, {0x133581, 6}, {0xFE654, 1},  {0xDC2A8, 6},  {0x1087B8, 6}, {0xE5C26, 4},  {0xD9746, 4},
    {0xD71E7, 5},  {0xE5BA2, 4}};

// Fixture with the fakes and the values of one spawn. Its defaults let a build succeed, leave the
// heading unturned and give no object a companion, so a test sets just the flag it is about.
class TypeNameFactoryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeTextDatabase();
    // Planting goes by row number from 1, hence the subtraction for the array.
    for (int row = 1; row <= 85; ++row) PlantString(kRowTexts[row - 1], RowText(row));
    PlantString(0x1B4CC8, "objects");
    // Texts that the rows and the definition fallback read besides the row texts: column and table
    // names, class texts, animations, packs and a level name. Two of them, walkerB and row60, are
    // passed to the constructors of rows 59 and 60 in place of the spawned name.
    for (auto [at, text] : {std::pair{0x1C1A90u, "class"}, {0x1BD2CCu, "colA"}, {0x1C45C4u, "colB"},
                            {0x1BD34Cu, "colC"}, {0x1C1B48u, "colD"}, {0x1BD304u, "world"}, {0x1BB8B4u, "floats"},
                            {0x1C45B8u, "character"}, {0x1C1A7Cu, "refill"}, {0x1C1A74u, "coll"},
                            {0x1C45ACu, "dwalker"}, {0x1C459Cu, "dprop"}, {0x1C4594u, "walker"}, {0x1C4588u, "Pending"},
                            {0x1C4744u, "walkerB"}, {0x1C4730u, "row60"}, {0x1C4654u, "packA"}, {0x1C4644u, "packB"},
                            {0x1C4868u, "anim31"}, {0x1C4770u, "anim55"}, {0x1BE8DCu, "flags"}, {0x1BAEB4u, "hits"},
                            {0x1C4934u, "LEVEL9"}, {0x1B4E9Cu, "noturn"}})
      PlantString(at, text);
    // A status of 1 keeps the heading as given for names outside the quarter-turn table, so most
    // tests can expect 1234 unchanged.
    statusFlag = 1;
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Cdecl, bool(uint32_t)>(0x3A144, [this](uint32_t name) {
      EXPECT_EQ(memory::ReadGuestCString(name, 20), "noturn");
      return frameCallback;
    });
    // Logs the size the factory asked for, which the row test compares, but hands out 16 bytes
    // more. With failAllocations set it returns 0, as an exhausted heap would.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return failAllocations ? 0u : AllocFilled(size + 16);
    });
    for (auto [at, words] : kConstructorWords) FakeConstructor(at, words);
    // This routine allocates for itself, so rows 10 to 12 leave one character line and no new or
    // ctor line. NewObject does not go through the faked allocator, which keeps the log free of a
    // size.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x10E3F2, [this](uint32_t n, float fx, float fy, float fz, int32_t h, uint32_t p) {
          Log("character " + Words({n, Bits(fx), Bits(fy), Bits(fz), uint32_t(h), p}));
          return characterResult ? NewObject() : 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0xF756F, [this](uint32_t pos, uint32_t p) {
      Log("slotTable " + Words({pos, p}));
      return NewObject();
    });
    Fake<Cdecl, void(uint32_t)>(0xD6736, [this](uint32_t o) { Log("effects " + Hex(o)); });
    // Companion lookup on a finished object. The map is keyed by the object's address, and an
    // object without an entry gets 0, which ends the spawn without a second one.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t o, uint32_t key, int32_t n) {
      EXPECT_EQ(key, 0x1C4578u);
      EXPECT_EQ(n, 0);
      auto it = companions.find(o);
      return it == companions.end() ? 0u : it->second;
    });
    for (auto [at, what] : {std::pair{0x337A7u, "marker"}, {0x33DC5u, "positionTrack"}})
      Fake<Cdecl, bool(uint32_t)>(at, [this, what = std::string(what)](uint32_t o) {
        Log(what + " " + Hex(o));
        return true;
      });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        components::kAttachTypedComponentFAt, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc, uint32_t d) {
          Log("typedF " + Hex(o) + " " + Words({a, b, cc, d}));
          return true;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, int32_t, int32_t)>(0x33D6D, [this](uint32_t o, uint32_t i, int32_t p, int32_t m) {
      Log("cycle " + Hex(o) + " " + std::to_string(i) + " " + std::to_string(p) + " " + std::to_string(m));
      return true;
    });
    // A block apart from the spawned object, so that a step logged with this address proves the
    // row used the result of the cast and not the object itself.
    castTarget = Alloc(16);
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x33A58, [this](uint32_t o, int32_t w) {
      Log("anchored " + Hex(o) + " " + std::to_string(w));
      return true;
    });
    Fake<Cdecl, bool(uint32_t, float)>(0x34BB8, [this](uint32_t o, float v) {
      Log("oneWord " + Hex(o) + " " + Num(v));
      return true;
    });
    Fake<Cdecl, void(uint32_t)>(0xF992F, [this](uint32_t o) { Log("walkerB " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
        0x33B89, [this](uint32_t o, uint32_t ax, uint32_t ay, uint32_t az, float bx, float by, float bz) {
          Log("twoVector " + Hex(o) + " " + Words({ax, ay, az}) + " " + Num(bx) + " " + Num(by) + " " + Num(bz));
          return true;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, float, uint8_t, uint32_t, uint32_t)>(
        0x33FCD, [this](uint32_t o, uint32_t a, float b, uint8_t cc, uint32_t d, uint32_t e) {
          Log("fiveWord " + Hex(o) + " " + Hex(a) + " " + Num(b) + " " + std::to_string(cc) + " " + Hex(d) + " " + Hex(e));
          return true;
        });
    Fake<Cdecl, bool(uint32_t, float, float, float, float)>(0x33F46, [this](uint32_t o, float a, float b, float cc, float d) {
      Log("fourWord " + Hex(o) + " " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d));
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kFactoryTestDynamicCastAt, [this](uint32_t o, int32_t a, uint32_t from, uint32_t to, uint32_t d) {
          Log("cast " + Hex(o) + " " + Hex(uint32_t(a)) + " " + Hex(from) + " " + Hex(to) + " " + Hex(d));
          return castTarget;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(0xF8637, [this](uint32_t o, uint32_t anim, int32_t w) {
      Log("play " + Hex(o) + " " + memory::ReadGuestCString(anim, 20) + " " + Hex(uint32_t(w)));
    });
    // The value row 48 hands to its component; it shows up as 2.5 in the expected steps.
    PlantF32(0x1B4A20, 2.5f);
    // No sections by default, so row 56 attaches no section components until its own test supplies
    // a count.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t) { return 0; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [](uint32_t) { return 1u; });
    quarterTurns = Alloc(16);
    // The quarter-turn table starts with its terminator: no name is in it until a test plants
    // entries.
    PlantU32(0x1E5770, 0);
  }

  // Copies the bits without converting the number, since a fake constructor sees a float argument
  // as a raw stack word: 1.5 arrives as 3FC00000.
  static uint32_t Bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
  }
  // Words as the test names them: the spawn's own values by letter, the position's address
  // as &, anything else in hex.
  std::string Words(std::initializer_list<uint32_t> words) {
    // The tests of a word run from exact values to the guess about an address. A name or property
    // word of 0 is guarded, so a zero argument prints as 0 and not as N or P.
    std::string s;
    for (uint32_t w : words) {
      if (!s.empty()) s += " ";
      if (w == nameAt && nameAt) s += "N";
      else if (w == props && props) s += "P";
      else if (w == Bits(x)) s += "X";
      else if (w == Bits(y)) s += "Y";
      else if (w == Bits(z)) s += "Z";
      else if (w == uint32_t(expectedHeading)) s += "H";
      else if (w > 0x1000 && w < 0x8000000 && memory::LoadF32(w) == x && memory::LoadF32(w + 4) == y &&
               memory::LoadF32(w + 8) == z)
        s += "&";
      else s += Hex(w);
    }
    return s;
  }
  uint32_t NewObject() { return AdoptObject(Alloc(1300)).address; }
  // Installs a constructor at register level: the object arrives in ecx, the arguments follow the
  // return address on the stack, and the result goes back in eax. One body serves the whole
  // constructor table because the word count is a parameter.
  void FakeConstructor(uint32_t at, uint32_t words) {
    InstallRaw(at, [this, at, words](X86Context& cx) {
      std::string s = "ctor " + Hex(at);
      std::vector<uint32_t> w;
      // The word at esp is the return address, so the first argument is at esp + 4.
      for (uint32_t i = 0; i < words; ++i) w.push_back(memory::Load32(cx.esp + 4 + 4 * i));
      std::string list;
      for (uint32_t v : w) list += " " + Words({v});
      Log(s + list);
      const uint32_t block = cx.ecx;
      AdoptObject(block);
      // A mask the constructor left, for the rows' changes to keep.
      Game(block).stateMaskLow = 0x10000;
      Game(block).stateMaskHigh = 2;
      // Keeps construction order, which lets a test tell a second object, such as the one row 20
      // adds, from the first.
      built.push_back(block);
      // With constructorReturnsZero the block exists but the factory is told there is no object.
      // The callee then removes the return address and its own arguments: 24 bytes for five words.
      cx.eax = constructorReturnsZero ? 0 : block;
      cx.esp += 4 + 4 * words;
    });
  }
  // Runs the factory for one name at the fixture's position. The name's address and the heading
  // are stored before the call because the fakes compare against them during it. H in a log
  // therefore means the heading as passed in, before any quarter turn.
  uint32_t Spawn(const std::string& name, int32_t heading = 0x1234) {
    nameAt = AllocString(name);
    expectedHeading = heading;
    const uint32_t r = Call<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(0xE3934, nameAt, x, y, z,
                                                                                              heading, props);
    // The caller pops the six arguments of this call, so esp must be back at its start; an
    // unbalanced callee anywhere below shows up here.
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }

  // All three are exact in binary, so comparing their bits and printing them involves no rounding.
  // They also differ from each other, which exposes swapped coordinates.
  float x = 1.5f, y = -2.25f, z = 3.75f;
  int32_t expectedHeading = 0x1234;
  // The property word is just a recognisable value: the fakes compare it or pass it on and do not
  // load through it.
  uint32_t nameAt = 0, props = 0x7654320, quarterTurns = 0;
  uint8_t statusFlag = 1;
  bool frameCallback = false, failAllocations = false, characterResult = true, constructorReturnsZero = false;
  std::vector<uint32_t> built;
  std::map<uint32_t, uint32_t> companions;
  uint32_t castTarget = 0;
};

// Every row: the block size and the constructor's words, and the common finish.
TEST_F(TypeNameFactoryTest, EveryRowBuildsItsClass) {
  // Rows 46, 47, 54, 63, 67, 72, 73 and 76 are left out here. They build nothing, pass a
  // conditional heading or finish in their own way, and have separate tests.
  struct Case {
    int row;
    const char* built;  // "size ctor words" or the routine called
  } cases[] = {
      {1, "248 DA58E N X Y Z P"},     {2, "96 E345F 0 0 X Y Z"},       {3, "120 E2DE6 X Y Z P"},
      {4, "704 D7C12 N X Y Z P"},     {5, "152 E2AAB X Y Z P"},        {6, "1304 1318EF N X Y Z H P"},
      {7, "608 FDAE7 N & P"},         {8, "96 11091 N X Y Z H P"},      {9, "152 108736 N X Y Z P"},
      {10, "character N X Y Z H P"},  {11, "character N X Y Z H P"},   {12, "character N X Y Z H P"},
      {13, "152 108736 N X Y Z 0"},   {14, "304 FB015 N X Y Z P"},     {15, "688 DD0A2 N X Y Z H P"},
      {16, "384 110FAF N X Y Z P"},   {17, "344 FF92E N X Y Z P 41"},  {18, "344 FF92E N X Y Z P 42"},
      {19, "344 FF92E N X Y Z P 43"}, {20, "344 FF92E N X Y Z P 44"},  {21, "344 FF92E N X Y Z P 45"},
      {22, "208 100E2C N X Y Z P"},   {23, "248 FB748 N X Y Z P"},     {24, "248 FB748 N X Y Z P"},
      {25, "248 DA58E N X Y Z P"},    {26, "248 DA58E N X Y Z P"},     {27, "256 FE72C N X Y Z P"},
      {28, "200 1096E3 N X Y Z P"},   {29, "248 DA58E N X Y Z P"},     {30, "248 DA58E N X Y Z P"},
      {31, "336 FEC14 N X Y Z P"},    {32, "168 132FF5 N X Y Z H P"},  {33, "288 FB3D6 N X Y Z P"},
      {34, "704 FB313 N X Y Z P"},    {35, "248 DA58E N X Y Z P"},     {36, "400 FEDE1 N X Y Z P"},
      {37, "720 FDEE3 N X Y Z P H"},  {38, "248 DA58E N X Y Z P"},     {39, "704 130B6C N X Y Z P"},
      {40, "248 FB748 N X Y Z P"},    {41, "200 DE2A7 N X Y Z P"},     {42, "168 FD471 N H & P"},
      {43, "88 E2848 X Y Z"},         {44, "88 E28DB X Y Z"},          {45, "88 E296E X Y Z"},
      {48, "248 DA58E N X Y Z P"},    {49, "1208 3C0ED X Y Z H P"},    {50, "336 133376 N H X Y Z P"},
      {51, "176 101D84 N H & P"},     {52, "168 FC641 N H & P"},       {53, "96 FE198 X Y Z P"},
      {55, "336 FEC14 N X Y Z P"},    {56, "336 FEC14 N X Y Z P"},     {57, "104 FBAD4 N H X Y Z P"},
      {58, "184 FCDFF N H & P"},      {59, "816 D8098 1C4744 X Y Z P"}, {60, "208 F9238 1C4730 X Y Z P"},
      {61, "112 10328D P & H 1"},     {62, "96 FE3E7 N X Y Z P H"},    {64, "160 F82F1 N X Y Z P"},
      {65, "88 E25CF X Y Z H P"},     {66, "88 CD5C8 N X Y Z P"},      {68, "168 FDCA6 N & P"},
      {69, "128 74AC4 X Y Z P"},      {70, "96 749BD X Y Z P"},        {71, "704 D8FFC N X Y Z P"},
      {74, "264 1CA0C N X Y Z P"},    {75, "slotTable & P"},           {77, "264 1269D2 N X Y Z H P"},
      {78, "656 125575 N X Y Z H P"}, {79, "968 137D43 N X Y Z P"},    {80, "936 13A6D8 N X Y Z P"},
      {81, "720 102ACB N & P"},       {82, "1152 13AB83 N X Y Z H P"}, {83, "1176 10A4BD N X Y Z H P"},
      {84, "1152 10AE7D N X Y Z H P"}, {85, "368 133581 N X Y Z H P"}};
  for (const Case& k : cases) {
    calls.clear();
    built.clear();
    const uint32_t o = Spawn(RowName(k.row));
    ASSERT_NE(o, 0u) << k.row;
    std::string got;
    // Joins the size and the constructor line: new 248 followed by ctor DA58E N X Y Z P gives 248
    // DA58E N X Y Z P. A trailing space means the constructor is still awaited; once the text is
    // complete the loop stops, so objects built later do not add to it.
    for (const std::string& s : calls) {
      if (s.rfind("new ", 0) == 0) got = s.substr(4) + " ";
      if (s.rfind("ctor ", 0) == 0) got += s.substr(5);
      if (s.rfind("character ", 0) == 0 || s.rfind("slotTable ", 0) == 0) got = s;
      if (!got.empty() && got.back() != ' ') break;
    }
    EXPECT_EQ(got, k.built) << "row " << k.row;
    // The common finish: the type name, the heading, the node effects.
    EXPECT_EQ(Game(o).name, nameAt) << k.row;
    // The next check steps back two entries from the end of the log, which is valid only if there
    // are at least two.
    ASSERT_GE(calls.size(), 2u) << k.row;
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"setHeading " + Hex(o) + " 1234", "effects " + Hex(o)}))
        << k.row;
  }
}

// The first matching row decides; the contains rows see the case, the equality rows fold
// A..Z only.
TEST_F(TypeNameFactoryTest, FirstMatchWinsAndCaseRules) {
  PlantString(0x1C47C0, "aS23Sb");  // row 41's text contains row 23's
  // The name equals row 41's whole text and also contains S23S. Row 23 is tried first, so its
  // constructor runs and row 41's does not.
  Spawn("aS23Sb");
  EXPECT_TRUE(Called("ctor FB748 N X Y Z P"));
  EXPECT_EQ(Count("ctor DE2A7"), 0);
  calls.clear();
  // No row takes the name and the fallback finds no definition for it, hence 0.
  EXPECT_EQ(Spawn("xs23sy"), 0u) << "a contains row is case-sensitive";
  EXPECT_EQ(Count("ctor"), 0);
  // The two bytes C9 and E9 differ by 20 hex just as A and a do, so folding by that bit alone, or
  // by a Latin-1 table, would wrongly accept the first spawn. The second spawn repeats the byte
  // exactly and matches.
  PlantBytes(0x1C4A60, {'R', '1', 0xC9, 0});
  EXPECT_EQ(Spawn("r1\xE9"), 0u) << "only A..Z fold";
  EXPECT_NE(Spawn("R1\xC9"), 0u);
}

// The prefix row: seven characters alone or with one more; two more go on to the next rows.
TEST_F(TypeNameFactoryTest, PrefixRowTakesAtMostOneMoreCharacter) {
  // Lengths 7 and 8 are taken whatever the case; 9 is one too many, and the six letters of Ambien
  // do not complete the prefix. Row 72's text is still its default here, so nothing else claims
  // Ambient99.
  for (auto [name, takes] : {std::pair{"ambient", true}, {"AMBIENT9", true}, {"Ambient99", false}, {"Ambien", false}}) {
    calls.clear();
    Spawn(name);
    EXPECT_EQ(Count("ctor D8FFC"), takes ? 1 : 0) << name;
  }
  PlantString(0x1C46A4, "Ambient99");  // the next row takes what row 71 leaves
  PlantU32(0x2C2FA4, 0x0E5A00);
  Fake<Thiscall, void(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
      0x17390, [this](uint32_t view, uint32_t, float px, float py, float pz, int32_t heading, uint32_t properties) {
        EXPECT_EQ(view, 0x0E5A00u);  // the current view object
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
        EXPECT_EQ(pz, z);
        EXPECT_EQ(heading, expectedHeading);
        EXPECT_EQ(properties, props);
        Log("point");
      });
  Spawn("Ambient99");
  EXPECT_EQ(Count("point"), 1);
}

// The heading turns by a quarter once per call: a companion, built by a second call, ends a
// half turn below its parent.
TEST_F(TypeNameFactoryTest, CompanionEndsHalfATurnBelow) {
  // Status 0 together with the default callback result of false makes each call turn its heading
  // by 4000 hex.
  statusFlag = 0;
  const uint32_t companionName = AllocString(RowName(3));
  int spawned = 0;
  // The companion map needs the parent's address, which is known only once its block exists, so
  // this constructor registers the companion itself. The counter limits that to the first object.
  InstallRaw(0xDA58E, [this, &spawned](X86Context& cx) {
    const uint32_t block = cx.ecx;
    AdoptObject(block);
    if (spawned++ == 0) companions[block] = AllocString(RowName(3));
    cx.eax = block;
    cx.esp += 4 + 20;
  });
  (void)companionName;
  const uint32_t parent = Spawn(RowName(1), 0x9000);
  ASSERT_NE(parent, 0u);
  // 9000 less one quarter, 4000, is 5000. The companion starts from that turned heading and loses
  // another 4000 in its own call, ending at 1000: 8000, half of the full turn of 10000, below the
  // original.
  EXPECT_TRUE(Called("setHeading " + Hex(parent) + " 5000"));
  // The replaced constructor of the parent does not record its block, so the one entry is the
  // companion, made by the common fake.
  ASSERT_EQ(built.size(), 1u);
  const uint32_t companion = built[0];
  EXPECT_TRUE(Called("setHeading " + Hex(companion) + " 1000"));
  EXPECT_EQ(Game(companion).name, companions[parent]);
  // The companion's whole mask is written; it got no property list (the last word).
  EXPECT_EQ(Game(companion).stateMaskLow, 0x4000200u);
  // Merging with the 2 left by the constructor would give 22 here, and 4010200 in the low word.
  // The companion's bits replace the mask, while the rows' own changes keep what was there.
  EXPECT_EQ(Game(companion).stateMaskHigh, 0x20u);
  const std::vector<std::string> ctors = Matching("ctor E2DE6");
  ASSERT_EQ(ctors.size(), 1u);
  // The property word is the constructor's last argument, so the end of the logged line is enough
  // to show it was 0.
  EXPECT_EQ(ctors[0].substr(ctors[0].size() - 2), " 0");
}

// A heading turns if the name is in the table, whatever the two flags say, or if the status and
// the frame callback are both false. The turn subtracts 4000 hex without wrapping: 1000 becomes
// -3000, logged as FFFFD000. The cases pair row 3, which is in the table, with row 5, which is
// not.
TEST_F(TypeNameFactoryTest, HeadingAdjustment) {
  PlantU32(0x1E5770, AllocString("Other"));
  // The wanted name comes second, so the search has to go past an entry that does not match before
  // it reaches the zero that ends the table.
  PlantU32(0x1E5774, AllocString(RowName(3)));
  PlantU32(0x1E5778, 0);
  struct Case {
    uint8_t status;
    bool callback;
    int row;
    int32_t heading;
  } cases[] = {{0, false, 5, -0x3000}, {0, false, 3, -0x3000}, {0, true, 5, 0x1000},
               {0, true, 3, -0x3000},  {1, false, 3, -0x3000}, {1, false, 5, 0x1000}};
  for (const Case& k : cases) {
    calls.clear();
    statusFlag = k.status;
    frameCallback = k.callback;
    const uint32_t o = Spawn(RowName(k.row), 0x1000);
    EXPECT_EQ(Matching("setHeading"), std::vector<std::string>{"setHeading " + Hex(o) + " " + Hex(uint32_t(k.heading))})
        << k.row << " " << int(k.status);
  }
  // Called directly, the lookup ignores case but compares whole names, so Others is not Other. A
  // null name and an empty table both give 0.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xE29E6, AllocString("OTHER"))), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xE29E6, AllocString("Others"))), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xE29E6, 0u)), 0u);
  PlantU32(0x1E5770, 0);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xE29E6, AllocString("Other"))), 0u);
}

TEST_F(TypeNameFactoryTest, NoStorageOrNoObjectEndsWithZero) {
  // Three ways to end without an object: no storage, a constructor that returns 0, and a
  // self-allocating routine that returns 0. In the first the constructor must not run, since it
  // would write to address 0.
  failAllocations = true;
  EXPECT_EQ(Spawn(RowName(1)), 0u);
  EXPECT_EQ(Count("ctor"), 0);
  failAllocations = false;
  constructorReturnsZero = true;
  calls.clear();
  EXPECT_EQ(Spawn(RowName(4)), 0u);
  // Row 4 normally attaches a position track after construction, so the zero sum shows that both
  // the row's own step and the common finish are skipped.
  EXPECT_EQ(Count("positionTrack") + Count("effects") + Count("setHeading"), 0);
  characterResult = false;
  EXPECT_EQ(Spawn(RowName(11)), 0u);
}

// Adds nothing to the fixture; it groups the tests of single rows under another suite name.
class TypeNameFactoryRowsTest : public TypeNameFactoryTest {};

// The mask lines show the resulting low and high words. The common constructor leaves 10000 and 2,
// so row 1 adding 40 to the high word logs 10000 42, and row 28 adding 1000 to the low word logs
// 11000 2. Losing those starting bits would mean the row overwrote the mask.
TEST_F(TypeNameFactoryRowsTest, RowsWithStateBitsAndComponents) {
  struct Case {
    int row;
    std::vector<std::string> steps;  // the logged steps after the constructor, before the finish
  } cases[] = {
      {1, {"mask @ 10000 42", "marker @"}},
      {4, {"positionTrack @"}},
      {9, {"mask @ 10200 2", "typedF @ 0 E 0 1"}},
      {25, {"mask @ 10000 12", "marker @"}},
      {28, {"mask @ 11000 2", "anchored @ 1"}},
      {29, {"mask @ 11000 2", "cycle @ 1 120 2", "cycle @ 2 120 0", "cycle @ 3 120 4", "cycle @ 4 120 0"}},
      {30, {"mask @ 11000 2", "anchored @ 2"}},
      {32, {"cycle @ 0 120 2", "cycle @ 1 120 4"}},
      {34, {"mask @ 10000 12", "marker @"}},
      {37, {"mask @ 12000 12", "marker @"}},
      {48, {"oneWord @ 2.5"}},
      {59, {"walkerB @"}},
  };
  for (const Case& k : cases) {
    calls.clear();
    built.clear();
    const uint32_t o = Spawn(RowName(k.row));
    std::vector<std::string> steps;
    bool after = false;
    for (const std::string& s : calls) {
      if (s.rfind("setHeading", 0) == 0) break;
      if (after) {
        std::string t = s;
        // Object addresses differ between runs of a row, so they become @ before comparing. The
        // loop ends because the replacement holds no hex digits.
        for (size_t p; (p = t.find(Hex(o))) != std::string::npos;) t.replace(p, Hex(o).size(), "@");
        steps.push_back(t);
      }
      // Set after the line has been handled, so the constructor's own line is not counted among
      // the steps.
      if (s.rfind("ctor", 0) == 0) after = true;
    }
    EXPECT_EQ(steps, k.steps) << "row " << k.row;
  }
}

// Row 1 twice: the tracked handle names the second object; the first keeps its bit.
TEST_F(TypeNameFactoryRowsTest, TrackedHandleFollowsTheLatestObject) {
  const uint32_t first = Spawn(RowName(1));
  const uint32_t second = Spawn(RowName(1));
  ASSERT_NE(first, second);
  // Resolves the handle as the guest does. Only the handle moves on to the newer object; nothing
  // clears the high-word bit 40 of the one it named before.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, kFactoryTrackedHandle)), second);
  EXPECT_EQ(Game(first).stateMaskHigh & 0x40, 0x40u);
}

// Rows whose extra steps pass values of the image and of the object.
TEST_F(TypeNameFactoryRowsTest, RowsWithImageValues) {
  // Distinct numbers at the image addresses the rows read, so each can be recognised in a step.
  // Row 13 passes 1.25 as raw bits, 3FA00000; row 31 passes 0.75, 1.5 and 2.75 as floats; row 26
  // uses 6.5 when no definition gives a value.
  PlantF32(0x1B3D70, 1.25f);
  PlantF32(0x1B58D8, 6.5f);
  PlantU32(0x1B478C, 0x3E99999A);
  PlantF32(0x1C4864, 0.75f);
  PlantF32(0x1B49F4, 1.5f);
  PlantF32(0x1B4FF8, 2.75f);
  struct Case {
    int row;
    std::vector<std::string> steps;
  } cases[] = {
      {13, {"mask @ 31A00 2", "setHeading @ 1234", "twoVector @ 0 0 3FA00000 0 0 0"}},
      {26, {"fiveWord @ 3E99999A 6.5 0 0 8"}},
      {31, {"cast @ 0 1DCEC4 1E58B0 0", "play " + Hex(castTarget) + " anim31 1001", "fourWord @ 0.75 1.5 0 2.75"}},
      {55, {"cast @ 0 1DCEC4 1E58B0 0", "play " + Hex(castTarget) + " anim55 1001", "mask @ 10200 2"}},
  };
  for (const Case& k : cases) {
    calls.clear();
    const uint32_t o = Spawn(RowName(k.row));
    ASSERT_NE(o, 0u);
    std::vector<std::string> steps;
    bool after = false;
    for (const std::string& s : calls) {
      // Stops at the node effects rather than at the first heading, because row 13 sets the
      // heading itself before its last component and that step must be seen.
      if (s.rfind("effects", 0) == 0) break;
      if (after) {
        std::string t = s;
        for (size_t p; (p = t.find(Hex(o))) != std::string::npos;) t.replace(p, Hex(o).size(), "@");
        steps.push_back(t);
      }
      if (s.rfind("ctor", 0) == 0) after = true;
    }
    steps.pop_back();  // the finish's heading
    EXPECT_EQ(steps, k.steps) << "row " << k.row;
  }
  // Row 26 takes the definition's value for the object's own name when the cell exists.
  PlantString(0x7000000, "crate");
  // Gives the object a name of its own, crate, unlike the type name r26q. Only a lookup by the
  // object's name finds the cell planted below, and it has to happen before the common finish
  // stores the type name over it.
  InstallRaw(0xDA58E, [this](X86Context& cx) {
    AdoptObject(cx.ecx);
    Game(cx.ecx).name = 0x7000000;
    cx.eax = cx.ecx;
    cx.esp += 24;
  });
  SetCell(0x1BE8DC, 0x7000000, 0x1BAEB4, "9.25");
  calls.clear();
  const uint32_t o = Spawn(RowName(26));
  EXPECT_TRUE(Called("fiveWord " + Hex(o) + " 3E99999A 9.25 0 0 8"));
}

// Row 56: three section components spread over a model's sections.
TEST_F(TypeNameFactoryRowsTest, SectionComponentsOverTheModel) {
  int32_t sections = 0;
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this, &sections](uint32_t model) {
    Log("sections " + Hex(model));
    return sections;
  });
  // The components start at multiples of a third of the count, rounded down: 10 sections give 0, 3
  // and 6, while 2 sections give 0 three times. A count of zero or less attaches none, though the
  // state bits are still set.
  for (auto [n, expected] : {std::pair<int32_t, std::vector<std::string>>{10, {"6 A 0 0", "6 A 3 0", "6 A 6 0"}},
                             {2, {"6 2 0 0", "6 2 0 0", "6 2 0 0"}},
                             {0, {}},
                             {-4, {}}}) {
    sections = n;
    calls.clear();
    const uint32_t o = Spawn(RowName(56));
    ASSERT_NE(o, 0u);
    EXPECT_TRUE(Called("sections " + Hex(Part(Obj(o).part).model))) << n;
    EXPECT_TRUE(Called("mask " + Hex(o) + " 10200 2"));
    std::vector<std::string> got;
    // Cuts off the word typedF, the object's address and the two spaces around it: seven
    // characters, the address, and one more.
    for (const std::string& s : Matching("typedF ")) got.push_back(s.substr(8 + Hex(o).size()));
    EXPECT_EQ(got, expected) << n;
  }
}

// Rows 35 and 38 draw from the title's generator, stepped inline.
TEST_F(TypeNameFactoryRowsTest, RandomCycles) {
  // One step of the generator in 32-bit wrapping arithmetic. Only the upper 16 bits are used as
  // the draw, while the whole word is carried on as the state.
  auto step = [](uint32_t& st) {
    st = st * 1664525u + 1013904223u;
    return st >> 16;
  };
  for (int row : {35, 38}) {
    const uint32_t seed = 0x2468ACE1u + uint32_t(row);
    math::RandomState = seed;
    calls.clear();
    const uint32_t o = Spawn(RowName(row));
    uint32_t st = seed;
    std::vector<std::string> expected;
    // Row 35 makes one draw for each of six cycles. The draw modulo 3 picks the index, and the
    // last argument alternates 1, 0, so the same index may be attached more than once.
    if (row == 35) {
      for (int i = 0; i < 6; ++i)
        expected.push_back("cycle " + Hex(o) + " " + std::to_string(step(st) % 3) + " 120 " + (i % 2 == 0 ? "1" : "0"));
    } else {
      for (int i = 2; i <= 7; ++i) {
        // Row 38 draws twice per cycle, and the order matters: the first draw gives a period from
        // 60 to 237 in steps of 3, the second gives 1 if it is even. Swapping them would keep the
        // final state but change the arguments.
        const uint32_t r1 = step(st), r2 = step(st);
        expected.push_back("cycle " + Hex(o) + " " + std::to_string(i) + " " + std::to_string(60 + 3 * (r1 % 60)) + " " +
                           ((r2 & 1) == 0 ? "1" : "0"));
      }
    }
    EXPECT_EQ(Matching("cycle "), expected) << row;
    // Comparing the end state shows that the row draws exactly as often as expected, 6 times for
    // row 35 and 12 for row 38; an extra draw would shift later random results.
    EXPECT_EQ(uint32_t(math::RandomState), st) << row;
  }
}

// The rows that build nothing: the level colour, the world settings, a pool record, a placed
// item and the named points.
TEST_F(TypeNameFactoryRowsTest, RowsThatBuildNothing) {
  // The expected colours fit this rule: cut each coordinate to an integer, double it, add 100,
  // subtract a quarter of the sum of the three integers and clamp to 0..255. The low byte comes
  // from x, the next from y, the third from z, and the top byte is 80.
  PlantF32(0x1B9CA8, 0.25f);
  PlantF32(0x1C3F24, 2.0f);
  PlantF32(0x1B4990, 100.0f);
  struct Colour {
    float x, y, z;
    uint32_t word;
  } colours[] = {{10.5f, 20.0f, -30.9f, 0x80288C78}, {100.7f, 20.0f, -80.0f, 0x800082FF},
                 {-3e9f, 20.0f, 0.0f, 0x80FFFF00}, {0.0f, 0.0f, 0.0f, 0x80646464}};
  // In the first case the integers 10, 20 and -30 sum to 0 and give 120, 140 and 40, or 78, 8C and
  // 28. In the second the sum 40 takes off 10, so y gives 130 while x and z are clamped to FF and
  // 0. The third x lies beyond 32 bits and still ends in clamped bytes.
  for (const Colour& k : colours) {
    // A different colour beforehand, so a row that wrote nothing would be caught.
    state::PlayClearColour = 0x11223344;
    x = k.x, y = k.y, z = k.z;
    calls.clear();
    EXPECT_EQ(Spawn(RowName(46)), 0u);
    EXPECT_EQ(uint32_t(state::PlayClearColour), k.word) << k.x;
    EXPECT_EQ(Count("new"), 0);
  }
  // The last colour case left the position at zero, where X, Y and Z could no longer be told apart
  // or from a plain 0.
  x = 1.5f, y = -2.25f, z = 3.75f;
  Fake<Cdecl, void(uint32_t)>(0x224B9, [this](uint32_t p) { Log("settings " + Words({p})); });
  // Returns a nonzero record, while the spawn is still expected to return 0: the factory does not
  // hand the pool's result on as an object.
  Fake<Cdecl, uint32_t(float, float, float, int32_t, uint32_t)>(
      0x4A7CC, [this](float fx, float fy, float fz, int32_t h, uint32_t p) {
        Log("pool " + Words({Bits(fx), Bits(fy), Bits(fz), uint32_t(h), p}));
        return 0x5150u;
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCD74D, [this](uint32_t p, uint32_t pos) { Log("item " + Words({p, pos})); });
  const uint32_t table = Alloc(32);
  core::CurrentViewObject = table;
  const uint32_t pointName = AllocString("gate");
  // Rows 72 and 73 name the point by this property, so the log must show gate and not the type
  // name that was spawned.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x599D4, [this, pointName](uint32_t list, uint32_t key, int32_t n) {
    Log("property " + Words({list}) + " " + Hex(key) + " " + std::to_string(n));
    return pointName;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
      0x17390, [this](uint32_t self, uint32_t n, float fx, float fy, float fz, int32_t h, uint32_t p) {
        Log("point " + Hex(self) + " " + memory::ReadGuestCString(n, 8) + " " +
            Words({Bits(fx), Bits(fy), Bits(fz), uint32_t(h), p}));
      });
  struct Case {
    int row;
    std::vector<std::string> logged;
  } cases[] = {{47, {"settings P"}},
               {54, {"pool X Y Z H P"}},
               {63, {"item P &"}},
               {72, {"property P 1BA3C0 0", "point " + Hex(table) + " gate X Y Z H P"}},
               {73, {"property P 1BA3C0 0", "point " + Hex(table) + " gate X Y Z H P"}}};
  PlantString(0x1BA3C0, "name");
  for (const Case& k : cases) {
    calls.clear();
    EXPECT_EQ(Spawn(RowName(k.row)), 0u) << k.row;
    // The whole log is compared, so an allocation, a heading or node effects from the common
    // finish would fail the case.
    EXPECT_EQ(calls, k.logged) << k.row;
  }
}

// Row 67 passes a heading only when the level asks for one; its low half, sign-extended.
TEST_F(TypeNameFactoryRowsTest, LevelRowHeading) {
  const uint32_t level = Alloc(0x80);
  PlantU32(core::kCurrentLevel, level);
  // A zero word in the level gives heading 0, and 5 lets the heading through. For 18000 the low
  // half is 8000, whose top bit is set, so it arrives as FFFF8000.
  for (auto [word, heading, passed] : {std::tuple{0u, 0x1234, "0"}, {5u, 0x1234, "H"}, {5u, 0x18000, "FFFF8000"}}) {
    memory::Store32(level + 0x70, word);
    calls.clear();
    Spawn(RowName(67), heading);
    EXPECT_EQ(Matching("ctor 74871"), std::vector<std::string>{std::string("ctor 74871 X Y Z ") + passed + " P"})
        << word << " " << heading;
  }
}

// Row 76 finishes by itself: hit points, a word of the object, the heading, two packs and the
// node effects, with no name stored and no companion.
TEST_F(TypeNameFactoryRowsTest, RowWithItsOwnFinish) {
  PlantF32(0x1B4A54, 40.0f);
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t pack) {
    Log("pack " + memory::ReadGuestCString(pack, 10));
    return 1u;
  });
  // Leaves a state that every later step has to change or respect: mask bits, a word at +232 and a
  // companion entry. The row should ignore the companion, and the exact log below would show a
  // second allocation if it did not.
  InstallRaw(0x1269D2, [this](X86Context& cx) {
    auto& f = AdoptObject(cx.ecx);
    Log("ctor " + Words({memory::Load32(cx.esp + 4), memory::Load32(cx.esp + 8), memory::Load32(cx.esp + 12),
                         memory::Load32(cx.esp + 16), memory::Load32(cx.esp + 20), memory::Load32(cx.esp + 24)}));
    // The row clears bit 200 from the low word and keeps the rest, so 1201 is expected back as
    // 1001 and the high word stays 8.
    Game(cx.ecx).stateMaskLow = 0x1201;
    Game(cx.ecx).stateMaskHigh = 0x8;
    Game(cx.ecx).name = memory::Load32(cx.esp + 4);  // the class's own name, as its base stores it
    memory::Store32(cx.ecx + 232, 0x77);
    companions[f.address] = AllocString(RowName(3));
    cx.eax = cx.ecx;
    cx.esp += 28;
  });
  const uint32_t o = Spawn(RowName(76));
  ASSERT_NE(o, 0u);
  const std::string h = Hex(o);
  // The name given to the constructor is the text of row 77, not row 76's own and not the spawned
  // name. Both hit point values are set before the heading, and the packs come before the node
  // effects.
  EXPECT_EQ(calls, (std::vector<std::string>{"new 264", "ctor 1C4660 X Y Z H P", "mask " + h + " 1001 8",
                                             "hitPoints.current " + h + " 40", "hitPoints.max " + h + " 40",
                                             "setHeading " + h + " 1234",
                                             "pack packA", "pack packB", "effects " + h}));
  EXPECT_EQ(memory::Load32(o + 232), 4u);
  EXPECT_EQ(Game(o).name, 0x1C4660u);  // no name of the factory's stored over it
}

// Row 20: a second object near a fixed point, for one level option only, within reach.
TEST_F(TypeNameFactoryRowsTest, DistanceGatedCompanion) {
  // The fixed point is 11.5, 4.75, 0 and the reach is 30. Less the spawn position 1.5, -2.25, 3.75
  // that leaves 10, 7, -3.75, the vector the norm routine must receive.
  PlantF32(0x1C4930, 11.5f);
  PlantF32(0x1C492C, 4.75f);
  PlantF32(0x1B4948, 30.0f);
  double norm = 0;
  Fake<Thiscall, double(uint32_t)>(0x49D83, [this, &norm](uint32_t v) {
    Log("norm " + Num(memory::LoadF32(v)) + " " + Num(memory::LoadF32(v + 4)) + " " + Num(memory::LoadF32(v + 8)));
    return norm;
  });
  Fake<Cdecl, bool(uint32_t, uint32_t)>(0x33ED9, [this](uint32_t o, uint32_t at) {
    Log("namedSlots " + Hex(o) + " " + Words({at}));
    return true;
  });
  struct Case {
    const char* level;
    double norm;
    bool spawns;
  } cases[] = {{"level9", 29.5, true}, {"LEVEL9", 30.0, false}, {"LEVEL9", std::nan(""), false}, {"LEVEL8", 1.0, false}};
  // The reach is strict: 29.5 spawns and 30 does not, nor does a NaN, for which the comparison
  // fails. The level name matches without regard to case, and on another level the distance is not
  // even computed.
  for (const Case& k : cases) {
    memory::WriteGuestCString(state::kCurrentLevelName, k.level, 9);
    norm = k.norm;
    calls.clear();
    built.clear();
    const uint32_t o = Spawn(RowName(20));
    ASSERT_NE(o, 0u);
    EXPECT_EQ(Count("norm 10 7 -3.75"), std::string(k.level) == "LEVEL8" ? 0 : 1) << k.level << k.norm;
    EXPECT_EQ(Count("ctor FE654 &"), k.spawns ? 1 : 0) << k.level << k.norm;
    if (k.spawns) {
      ASSERT_EQ(built.size(), 2u);
      // The second object takes the position by address and gets its slots directly. It does not
      // go through the factory again, so it has no heading, name or node effects step.
      EXPECT_TRUE(Called("namedSlots " + Hex(built[1]) + " &"));
      EXPECT_EQ(Count("setHeading " + Hex(built[1])), 0) << "the second object has no finish";
    }
    EXPECT_EQ(calls.back(), "effects " + Hex(o));
  }
}

// Names no row knows: the definition's class text and flags choose the class.
TEST_F(TypeNameFactoryRowsTest, DefinitionFallback) {
  // Returns the object's address plus 8, so launch @+8 in a case proves that the launch received
  // the cast pointer and not the object.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      kFactoryTestDynamicCastAt, [this](uint32_t o, int32_t, uint32_t, uint32_t to, uint32_t) {
        Log("cast " + Hex(to));
        return o + 8;
      });
  Fake<Thiscall, void(uint32_t)>(0xCD618, [this](uint32_t p) { Log("launch " + Hex(p)); });
  Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o)); });
  struct Case {
    const char* name;
    // The cases fix an order: colB comes before colC, colC before the class text, and colA before
    // colD. The first three columns and colA need a nonzero number, while colD counts by being
    // present, even as 0. Class texts ignore case, but the name Pending must match exactly.
    std::map<std::string, std::string> columns;  // of the "objects" table
    bool floats;
    const char* built;  // "size ctor"
    std::vector<std::string> extra;
  } cases[] = {
      {"thing", {{"colB", "1"}}, true, "504 DC2A8 N X Y Z H P", {}},
      {"thing", {{"colB", "1"}, {"colC", "1"}}, false, "248 DA58E N X Y Z P", {}},
      {"thing", {{"colC", "7"}, {"class", "character"}}, false, "200 1096E3 N X Y Z P", {}},
      {"thing", {{"class", "CHARACTER"}, {"colA", "1"}}, false, "1144 1087B8 N X Y Z H P", {}},
      {"thing", {{"class", "refill"}, {"colA", "1"}}, false, "184 E5C26 N X Y Z", {"cast 1E5894", "launch @+8"}},
      {"thing", {{"class", "coll"}, {"colA", "1"}}, false, "248 D9746 N X Y Z", {"cast 1E5448", "launch @+8"}},
      {"thing", {{"class", "dwalker"}, {"colA", "1"}}, false, "816 D8098 N X Y Z P", {}},
      {"thing", {{"class", "dprop"}, {"colA", "1"}}, false, "456 D71E7 N X Y Z P", {}},
      {"thing", {{"class", "walker"}, {"colA", "1"}}, false, "704 D7C12 N X Y Z P", {}},
      {"thing", {{"class", "other"}, {"colA", "2"}, {"colD", "0"}}, false, "176 E5BA2 N X Y Z", {}},
      {"thing", {{"class", "other"}, {"colA", "0"}, {"colD", "0"}}, false, "152 108736 N X Y Z P", {"mask @ 10200 2"}},
      {"Pending", {{"colD", "0"}}, false, "152 108736 N X Y Z P", {"mask @ 10200 2", "pending @"}},
      {"PENDING", {{"colD", "0"}}, false, "152 108736 N X Y Z P", {"mask @ 10200 2"}},
      {"thing", {{"colB", "0"}, {"colC", "0"}, {"colA", "0"}, {"class", "other"}}, false, "", {}},
  };
  for (const Case& k : cases) {
    // Cells from the previous case would otherwise satisfy a column this one leaves out.
    cells.clear();
    for (const auto& [column, value] : k.columns) cells[{"objects", k.name, column}] = value;
    if (k.floats) cells[{"world", k.name, "floats"}] = "3";
    calls.clear();
    built.clear();
    const uint32_t o = Spawn(k.name);
    std::string got;
    std::vector<std::string> extra;
    bool after = false;
    for (const std::string& s : calls) {
      if (s.rfind("new ", 0) == 0) got = s.substr(4) + " ";
      if (s.rfind("setHeading", 0) == 0) break;
      if (after) {
        std::string t = s;
        // The check of o matters when nothing was built: a null object prints as 0, and replacing
        // it would alter any zero digit in the line.
        for (size_t p; o && (p = t.find(Hex(o + 8))) != std::string::npos;) t.replace(p, Hex(o + 8).size(), "@+8");
        for (size_t p; o && (p = t.find(Hex(o))) != std::string::npos;) t.replace(p, Hex(o).size(), "@");
        extra.push_back(t);
      }
      if (s.rfind("ctor ", 0) == 0) {
        got += s.substr(5);
        after = true;
      }
    }
    EXPECT_EQ(got, k.built) << k.built;
    EXPECT_EQ(extra, k.extra) << k.built;
    // An empty expectation stands for the name that fits no class, for which nothing is allocated
    // and the result is 0.
    EXPECT_EQ(o != 0, *k.built != 0) << k.built;
    if (o) EXPECT_EQ(calls.back(), "effects " + Hex(o));
  }
}

}  // namespace
}  // namespace world
