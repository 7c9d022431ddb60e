/*
 * Calls the automap routines at their guest addresses and checks two things: the state they leave
 * in guest memory and the calls they make to the renderer, the pack lookup and the display. The
 * fixture replaces those callees with fakes that append to lists, so a test sets up cells or
 * markers, makes a call and then reads the lists. Cells hold their explored level in the top four
 * bits of a 16-bit word, and most expectations are about how that level rises, is packed or
 * decides what is drawn. The lists grow across calls within a test, so a test that looks at one
 * call alone clears them first.
 */
#include "title/core/automap.h"

#include <cmath>
#include <numbers>

#include "host/testing/guest_test.h"
#include "title/core/test_routines.h"

namespace core {
namespace {

// The signature is spelled out again at each Call through these addresses, so the compiler cannot
// notice one that disagrees with the routine; its arguments would simply land in the wrong slots.
constexpr uint32_t kLoadGridAt = 0x53B84;
constexpr uint32_t kBuildMeshAt = 0x53C32;
constexpr uint32_t kReleaseMeshAt = 0x53C45;
constexpr uint32_t kRevealAllAt = 0x53C4A;
constexpr uint32_t kIsRevealedAt = 0x53CAD;
constexpr uint32_t kAvailableAt = 0x53CB3;
constexpr uint32_t kPackAt = 0x53CD1;
constexpr uint32_t kUnpackAt = 0x53D12;
constexpr uint32_t kAddMarkerAt = 0x53E6D;
constexpr uint32_t kMapToScreenAt = 0x54076;
constexpr uint32_t kRevealAt = 0x541D7;
constexpr uint32_t kDrawMarkersAt = 0x543F9;
constexpr uint32_t kDrawAt = 0x545A8;
// A guest address with no routine of its own until a test puts a fake there, needed because the
// draw routine takes its callback as a guest address and not as a host function.
constexpr uint32_t kAutomapCallbackAt = testing_core::TestRoutine(0);

using AddSig = void(uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using DrawSig = void(uint32_t, float, float, float, float, float, uint32_t, uint32_t, float, float, uint32_t, uint32_t);
using MarkersSig = void(float, float, float, float, float, float, float, float, float, float, float, float, float);

// Angles are 16-bit words with 65536 to a full turn. The mask brings negative angles into range
// first: -16384 becomes 49152, three quarters of a turn.
float TurnCos(int32_t a) { return float(std::cos((a & 0xFFFF) * 2 * std::numbers::pi / 65536)); }
float TurnSin(int32_t a) { return float(std::sin((a & 0xFFFF) * 2 * std::numbers::pi / 65536)); }

class AutomapTest : public testing_guest::GuestTest {
 protected:
  // The base SetUp has to run first, because the fakes and guest allocations below rely on the
  // guest environment it prepares.
  void SetUp() override {
    GuestTest::SetUp();
    Fake<guest::Cdecl, float(int32_t)>(0x3748B, TurnCos);
    Fake<guest::Cdecl, float(int32_t)>(0x37520, TurnSin);
    // Lock and unlock go into one list, so that a test can check their order as well as their
    // number.
    Fake<guest::Cdecl, void()>(0x13F57A, [this]() { mesh.push_back("lock"); });
    Fake<guest::Cdecl, void()>(0x13F130, [this]() { mesh.push_back("unlock"); });
    Fake<guest::Cdecl, void(int32_t, int32_t, uint32_t)>(0x13F58D, [this](int32_t col, int32_t row, uint32_t a) {
      alphas.push_back({col, row, int32_t(a)});
    });
    // Read through the member at each call rather than fixed here, so a test can change the width
    // after SetUp. The height is fixed at 480.
    Fake<guest::Cdecl, int32_t()>(0x13FCF9, [this]() { return displayWidth; });
    Fake<guest::Cdecl, int32_t()>(0x13FD02, []() { return 480; });
    // Results count up from 0xAB01, since the name is pushed before the size is read. A marker's
    // image word therefore tells which lookup produced it.
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      lookups.push_back(memory::ReadGuestCString(pack, 64) + "/" + memory::ReadGuestCString(item, 64));
      return 0xAB00u + uint32_t(lookups.size());
    });
    Fake<guest::Cdecl, void(uint32_t, float, float, uint32_t, float, uint32_t, uint32_t, float)>(
        0x72F5D, [this](uint32_t image, float x, float y, uint32_t, float size, uint32_t five, uint32_t colour, float) {
          EXPECT_EQ(five, 5u);
          quads.push_back({image, x, y, size, colour});
        });
    Fake<guest::Cdecl, void(uint32_t)>(0x140254, [](uint32_t v) { PlatformDrawWord = v; });
    // Plain truncation in place of the real unit conversions, so that expected positions can be
    // worked out by hand from the map coordinates.
    Fake<guest::Cdecl, int32_t(float)>(0x68AD9, [](float v) { return int32_t(v); });
    Fake<guest::Cdecl, int32_t(float)>(0x68B97, [](float v) { return int32_t(v); });
  }
  struct Quad {
    uint32_t image;
    float x, y, size;
    uint32_t colour;
  };
  // Rows come first here, while cells are addressed column first: SetSize(2, 3) has its last cell
  // at column 2, row 1.
  void SetSize(int32_t rows, int32_t columns) {
    AutomapRows = rows;
    AutomapColumns = columns;
  }
  // Works on the high byte of the little-endian cell word and replaces only its top four bits. A
  // byte of 0x05 given level 15 becomes 0xF5.
  void SetNibble(int col, int row, int n) {
    uint32_t at = AutomapCell(col, row) + 1;
    memory::Store8(at, uint8_t((memory::Load8(at) & 0xF) | (n << 4)));
  }
  void Reveal(float x, float y) { Call<guest::Cdecl, void(float, float)>(kRevealAt, x, y); }
  // Places the position in guest memory as two floats, since the routine takes its address. A null
  // text is passed as address 0, which is how the routine sees an omitted argument.
  void AddMarker(float x, float y, const char* kind, uint32_t heading = 0, const char* offset = nullptr,
                 const char* third = nullptr, uint32_t condition = 0, uint32_t argument = 0) {
    uint32_t pos = Alloc(8);
    memory::StoreF32(pos, x);
    memory::StoreF32(pos + 4, y);
    Call<guest::Cdecl, AddSig>(kAddMarkerAt, pos, 2.5f, kind ? AllocString(kind) : 0u, heading,
                               offset ? AllocString(offset) : 0u, third ? AllocString(third) : 0u, condition, argument);
  }
  // The six leading arguments are always 0 here; with the other defaults a marker at map position
  // (x, y) lands at (x, -y) from the display centre.
  void DrawMarkers(float size = 16, float cx = 0, float cy = 0, float sx = 0, float sy = 0, float zoom = 1,
                   float angle = 0) {
    Call<guest::Cdecl, MarkersSig>(kDrawMarkersAt, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, size, cx, cy, sx, sy, zoom,
                                   angle);
  }
  std::vector<std::string> mesh;
  // Each entry is column, row and the alpha on the 0 to 255 scale, not the four-bit level stored
  // in the cell.
  std::vector<std::array<int32_t, 3>> alphas;
  std::vector<std::string> lookups;
  std::vector<Quad> quads;
  int32_t displayWidth = 640;
};

// Word 108 of the record says whether there is a map, word 112 asks to keep the loaded grid, and
// word 128 is the address of the data: origin x, origin y, columns and rows as 16-bit values, then
// the cells row by row.
TEST_F(AutomapTest, LoadingTheGridCopiesRowsAndCutsSizesToTheGrid) {
  uint32_t record = Alloc(256), data = Alloc(8 + 2 * 3 * 2);
  memory::Store32(record + 108, 1);
  memory::Store32(record + 128, data);
  // A negative origin shows that the value is read as signed; read as unsigned it would come out
  // as 65531.
  memory::Store16(data + 0, uint16_t(-5));
  memory::Store16(data + 2, 7);
  memory::Store16(data + 4, 3);
  memory::Store16(data + 6, 2);
  // Cells get 0x100 to 0x600 in file order. With three columns, the cell at column 2, row 0 is the
  // third value, 0x300, and column 0, row 1 is the fourth, 0x400.
  for (int i = 0; i < 6; ++i) memory::Store16(data + 8 + 2 * i, uint16_t(0x100 * (i + 1)));
  Call<guest::Cdecl, void(uint32_t)>(kLoadGridAt, record);
  EXPECT_EQ(AutomapColumns.Get(), 3);
  EXPECT_EQ(AutomapRows.Get(), 2);
  EXPECT_EQ(AutomapOriginX.Get(), -5.0f);
  EXPECT_EQ(AutomapOriginY.Get(), 7.0f);
  EXPECT_EQ(memory::Load16(AutomapCell(2, 0)), 0x300);
  EXPECT_EQ(memory::Load16(AutomapCell(0, 1)), 0x400);
  // Column 3 lies outside the loaded width but inside the grid's fixed row, so 0 here shows that
  // row 1 did not run on straight after row 0.
  EXPECT_EQ(memory::Load16(AutomapCell(3, 0)), 0);

  memory::Store32(record + 112, 1);  // keep: nothing changes
  memory::Store16(data + 4, 1);
  Call<guest::Cdecl, void(uint32_t)>(kLoadGridAt, record);
  EXPECT_EQ(AutomapColumns.Get(), 3);

  // More rows and columns than the grid has: everything is cut to the grid.
  uint32_t big = Alloc(8 + 600 * 300);
  memory::FillGuest(big, 0xEE, 8 + 600 * 300);
  memory::Store16(big + 4, 300);
  memory::Store16(big + 6, 300);
  // The keep word must go back to 0, or the oversized data would not be loaded at all.
  memory::Store32(record + 112, 0);
  memory::Store32(record + 128, big);
  Call<guest::Cdecl, void(uint32_t)>(kLoadGridAt, record);
  EXPECT_EQ(AutomapColumns.Get(), 216);
  EXPECT_EQ(AutomapRows.Get(), 216);
  EXPECT_EQ(AutomapRevealedAll.Get(), 0);  // the words behind the grid are intact
  EXPECT_EQ(MapMarkerCount.Get(), 0);
  // The last cell of the 216 by 216 grid is filled, so the cut drops only what does not fit.
  EXPECT_EQ(memory::Load16(AutomapCell(215, 215)), 0xEEEE);
  memory::Store32(record + 128, data);

  memory::Store32(record + 108, 0);
  Call<guest::Cdecl, void(uint32_t)>(kLoadGridAt, record);
  EXPECT_EQ(AutomapColumns.Get(), 0);
  EXPECT_EQ(AutomapRows.Get(), 0);
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t, float)>(kAvailableAt, record, 5.0f)));
  // Word 108 is set again without another load, so the grid still has size 0. The answer thus
  // depends on the record and the value, with 2.0 itself being enough.
  memory::Store32(record + 108, 1);
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t, float)>(kAvailableAt, record, 1.9f)));
  EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t, float)>(kAvailableAt, record, 2.0f)));
}

// The value falls from 255 at the centre to 0 at distance 3, and a cell keeps its top four bits:
// 170 is 0xAA, stored as 10.
TEST_F(AutomapTest, RevealingRaisesCellsAroundAPositionOnce) {
  SetSize(40, 40);
  Reveal(10, 10);
  // One lock and one unlock for the whole reveal, not a pair for each cell.
  EXPECT_EQ(mesh, (std::vector<std::string>{"lock", "unlock"}));
  EXPECT_EQ(ExploredNibble(10, 10), 15u);  // the centre: 255
  EXPECT_EQ(ExploredNibble(11, 10), 10u);  // distance 1: round(170) = 170
  EXPECT_EQ(ExploredNibble(13, 10), 0u);   // distance R: 0, left as it was
  EXPECT_EQ(ExploredNibble(14, 10), 0u);
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), std::array<int32_t, 3>{10, 10, 255}), alphas.end());
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), std::array<int32_t, 3>{11, 10, 170}), alphas.end());
  alphas.clear();
  Reveal(10, 10);
  // No corner is sent when no cell rises, so standing still costs no vertex writes.
  EXPECT_TRUE(alphas.empty());
  // From here the old centre is at distance 1 and would get level 10, below the 15 it already has.
  Reveal(11, 10);  // lower values around the old centre never lower a cell
  EXPECT_EQ(ExploredNibble(10, 10), 15u);
  alphas.clear();
  // Positions off the grid, on the high and on the negative side, must change no cell and send no
  // corner.
  Reveal(1000, 1000);  // far from every cell
  EXPECT_TRUE(alphas.empty());
  Reveal(-1000, 5);
  EXPECT_TRUE(alphas.empty());
}

TEST_F(AutomapTest, RevealWholeMapAndTheRevealedFlag) {
  SetSize(2, 3);
  Call<guest::Cdecl, void()>(kRevealAllAt);
  // Two rows of three columns give six corners, the last at column 2, row 1. Column 3 is outside
  // the size and stays unexplored.
  EXPECT_EQ(alphas.size(), 6u);
  EXPECT_EQ(alphas.back(), (std::array<int32_t, 3>{2, 1, 255}));
  EXPECT_EQ(ExploredNibble(2, 1), 15u);
  EXPECT_EQ(ExploredNibble(3, 1), 0u);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kIsRevealedAt)), 1);
  std::vector<std::string> calls;
  Fake<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [&](uint32_t h, uint32_t ms) {
    EXPECT_EQ(h, 0x77u);
    EXPECT_EQ(ms, 0xFFFFFFFFu);
    calls.push_back("wait");
    return 0u;
  });
  Fake<guest::Cdecl, void()>(0x13F159, [&]() { calls.push_back("indices"); });
  Fake<guest::Cdecl, void()>(0x13F240, [&]() { calls.push_back("fill"); });
  Fake<guest::Stdcall, uint32_t(uint32_t)>(0x156579, [&](uint32_t h) {
    EXPECT_EQ(h, 0x77u);
    calls.push_back("release");
    return 1u;
  });
  // Set before the build so that the fakes can check that the wait and the release both get this
  // handle.
  DrawMutexHandle = 0x77;
  Call<guest::Cdecl, void()>(kBuildMeshAt);
  // Both buffers are built while the mutex is held, indices before vertices. Building also takes
  // back the fully revealed flag, checked next.
  EXPECT_EQ(calls, (std::vector<std::string>{"wait", "indices", "fill", "release"}));
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kIsRevealedAt)), 0);

  std::vector<uint32_t> released;
  Fake<guest::Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t r) {
    released.push_back(r);
    return 0u;
  });
  // A non-zero word stands for an existing buffer. It must be handed to the release call once and
  // then read 0, so that no stale handle stays behind.
  memory::Store32(kMapMeshIndexBuffer, 0x900);
  Call<guest::Cdecl, void()>(kReleaseMeshAt);
  EXPECT_EQ(released, (std::vector<uint32_t>{0x900}));
  EXPECT_EQ(memory::Load32(kMapMeshIndexBuffer), 0u);
}

// Only even columns and rows are saved, two cells to a byte with the left one in the high half. A
// row of 216 cells becomes 108 levels in 54 bytes, which is why row 2 starts at byte 54.
TEST_F(AutomapTest, PackingKeepsEveryOtherCellAndUnpackingAveragesTheRest) {
  SetSize(216, 216);
  SetNibble(0, 0, 15);
  SetNibble(2, 0, 0);
  SetNibble(4, 0, 9);
  SetNibble(214, 0, 6);
  SetNibble(0, 2, 15);
  SetNibble(1, 0, 3);  // not saved
  memory::Store8(AutomapCell(0, 0) + 1, 0xF5);  // low bits are the mesh builder's
  uint32_t buffer = Alloc(kPackedAutomapBytes);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kPackAt, buffer)), kPackedAutomapBytes);
  EXPECT_EQ(memory::Load8(buffer), 0xF0);       // cells (0,0) and (2,0)
  EXPECT_EQ(memory::Load8(buffer + 1), 0x90);   // (4,0) and (6,0)
  EXPECT_EQ(memory::Load8(buffer + 53), 0x06);  // (212,0) and (214,0)
  EXPECT_EQ(memory::Load8(buffer + 54), 0xF0);  // row 2

  // Clears 216 rows of 432 bytes, two bytes a cell, so that whatever is read afterwards came from
  // the buffer.
  memory::FillGuest(kAutomapGrid, 0, 432 * 216);
  // Low bits set before unpacking have to survive: level 15 is merged with them into 0xF5.
  memory::Store8(AutomapCell(0, 0) + 1, 0x05);
  alphas.clear();
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kUnpackAt, buffer)), kPackedAutomapBytes);
  EXPECT_EQ(memory::Load8(AutomapCell(0, 0) + 1), 0xF5);
  EXPECT_EQ(ExploredNibble(4, 0), 9u);
  EXPECT_EQ(ExploredNibble(1, 0), 8u);    // (15 + 0 + 1) / 2
  EXPECT_EQ(ExploredNibble(3, 0), 5u);    // (0 + 9 + 1) / 2
  EXPECT_EQ(ExploredNibble(215, 0), 6u);  // copies column 214
  EXPECT_EQ(ExploredNibble(0, 1), 15u);   // between rows 0 and 2
  // The cells above and below are themselves averages: in row 0 and in row 2, levels 15 and 0 give
  // 8.
  EXPECT_EQ(ExploredNibble(1, 1), 8u);    // (8 + 8 + 1) / 2
  EXPECT_EQ(ExploredNibble(0, 215), 0u);
  // Corner alphas are rebuilt from the saved level times 16, so a fully explored cell comes back
  // as 240 and not 255.
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), std::array<int32_t, 3>{0, 0, 240}), alphas.end());
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), std::array<int32_t, 3>{1, 0, 128}), alphas.end());
}

TEST_F(AutomapTest, MarkerImagesAndTheMarkerLimit) {
  // The offset text moves the marker from (1, 2) to (1.5, 0.5), and the third text is added to 1
  // to give 3. A kind without the dir_ prefix is looked up with icon_ before it.
  AddMarker(1, 2, "chest", 0, "0.5,-1.5", "2");
  ASSERT_EQ(MapMarkerCount.Get(), 1);
  MapMarker m = memory::Ref<MapMarker>(kMapMarkers);
  EXPECT_EQ(lookups.back(), "hud.pak/icon_chest");
  EXPECT_EQ(m.x, 1.5f);
  EXPECT_EQ(m.y, 0.5f);
  EXPECT_EQ(m.value12, 2.5f);
  EXPECT_EQ(m.value16, 3.0f);
  EXPECT_EQ(m.image, 0xAB01u);

  // The arrow number fits the quarter turns from the heading to the direction, with north at 0,
  // east at 0x4000 and west at 0xC000: dir_e at heading 0 gives 1, dir_w at heading 0x4000 gives
  // 2.
  struct Case {
    const char* kind;
    uint32_t heading;
    const char* image;
  } cases[] = {{"dir_e", 0x4000, "arrow0"}, {"dir_e", 0, "arrow1"}, {"dir_w", 0x4000, "arrow2"},
               {"dir_xx", 0, "arrow3"},     {"dir_n", 0x8000, "arrow2"}};
  for (const Case& k : cases) {
    AddMarker(0, 0, k.kind, k.heading);
    EXPECT_EQ(lookups.back(), std::string("hud.pak/") + k.image) << k.kind << " " << k.heading;
  }
  AddMarker(0, 0, nullptr);  // no kind: nothing
  // One chest and five arrows; the call with a null kind added nothing.
  EXPECT_EQ(MapMarkerCount.Get(), 6);
  EXPECT_EQ(memory::Ref<MapMarker>(kMapMarkers + 28 * 5).value16, 1.0f);

  for (int i = 6; i < 13; ++i) AddMarker(float(i), 0, "chest");
  EXPECT_EQ(MapMarkerCount.Get(), 13);
  // Markers are 28 bytes each, so 13 of them end here. The pattern stored at this address shows
  // whether a fourteenth is written past the array.
  const uint32_t pastTheArray = kMapMarkers + 13 * 28;
  memory::Store32(pastTheArray, 0x5A5A5A5A);
  AddMarker(99, 99, "chest");  // the fourteenth
  EXPECT_EQ(MapMarkerCount.Get(), 13);
  EXPECT_EQ(memory::Load32(pastTheArray), 0x5A5A5A5Au);
}

// Three markers stand on cells of level 0, 14 and 15, and only the last two are drawn, in the
// order they were added.
TEST_F(AutomapTest, MarkersAreDrawnOnlyOnExploredCells) {
  SetSize(40, 40);
  AddMarker(3, 4, "chest");
  AddMarker(5, 4, "chest");
  AddMarker(7, 4, "chest");
  SetNibble(3, 4, 0);
  SetNibble(5, 4, 14);
  SetNibble(7, 4, 15);
  PlatformDrawWord = 0x33;
  DrawMarkers(16);
  ASSERT_EQ(quads.size(), 2u);
  // The level shows up as the marker's alpha. Both results fit (level + 1) * 16 held to 255: level
  // 14 gives 240, or 0xF0, and level 15 gives 256, cut to 0xFF.
  EXPECT_EQ(quads[0].colour, 0xF0FFFFFFu);
  EXPECT_EQ(quads[1].colour, 0xFFFFFFFFu);
  EXPECT_EQ(quads[0].size, 16.0f);
  // Drawing has to leave this word as it found it, even where it sets it on the way.
  EXPECT_EQ(PlatformDrawWord.Get(), 0x33u);
  // Screen position: MapToScreen relative to the display centre.
  EXPECT_FLOAT_EQ(quads[0].x, 5 + 320);
  EXPECT_FLOAT_EQ(quads[0].y, -4 + 240);
}

// One marker is tied to a script variable and the other to an argument for the shared script. Each
// is drawn only when its own source answers non-zero.
TEST_F(AutomapTest, MarkerConditionsAskTheScriptVariablesAndTheSharedScript) {
  SetSize(40, 40);
  SetNibble(3, 4, 15);
  uint32_t variable = AllocString("door_open");
  AddMarker(3, 4, "chest", 0, nullptr, nullptr, variable, 0);
  AddMarker(3, 4, "chest", 0, nullptr, nullptr, 0, 0x44);
  int8_t variableValue = 0;
  std::vector<uint32_t> asked;
  // Records the address and not the text, so the test shows that the marker keeps the caller's
  // guest pointer.
  Fake<guest::Cdecl, int8_t(uint32_t)>(0x69069, [&](uint32_t name) {
    asked.push_back(name);
    return variableValue;
  });
  uint32_t slotWord = Alloc(4);
  Fake<guest::Cdecl, uint32_t()>(0x50AAD, [&]() { return slotWord; });
  // No shared script: the empty script object answers.
  uint32_t answer = 0;
  // The routine is the fifth entry of the table, so the call has to go through the object's first
  // word and index 4.
  memory::Store32(kEmptyScriptObject, MakeVtable({0, 0, 0, 0, testing_core::TestRoutine(0x10)}));
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(testing_core::TestRoutine(0x10), [&](uint32_t self, uint32_t arg) {
    EXPECT_EQ(self, kEmptyScriptObject);
    EXPECT_EQ(arg, 0x44u);
    return answer;
  });
  DrawMarkers();
  EXPECT_TRUE(quads.empty());
  // The fakes read these locals by reference, so changing them here changes the answers of the
  // next drawing.
  variableValue = 1;
  answer = 1;
  DrawMarkers();
  EXPECT_EQ(quads.size(), 2u);
  // Two drawings ask twice, so the answer is not kept between them, and the marker without a
  // variable asks nothing here.
  EXPECT_EQ(asked, (std::vector<uint32_t>{variable, variable}));  // the marker's variable name, each drawing
}

TEST_F(AutomapTest, MapToScreenTurnsAroundTheCentre) {
  uint32_t out = Alloc(8);
  Call<guest::Cdecl, void(float, float, float, float, float, float, float, float, uint32_t, uint32_t)>(
      kMapToScreenAt, 0.0f, 1.0f, 1.0f, 3.0f, 2.0f, 2.0f, 10.0f, 20.0f, out, out + 4);
  // The centre (10, 20) is added last: -16 + 10 is -6 and -2 + 20 is 18.
  EXPECT_FLOAT_EQ(memory::LoadF32(out), -6.0f);
  EXPECT_FLOAT_EQ(memory::LoadF32(out + 4), 18.0f);
  // A quarter turn (the angle is negated): (dx, dy) = (-16, -2) -> (dy, -dx).
  Call<guest::Cdecl, void(float, float, float, float, float, float, float, float, uint32_t, uint32_t)>(
      kMapToScreenAt, -16384.0f, 1.0f, 1.0f, 3.0f, 2.0f, 2.0f, 10.0f, 20.0f, out, out + 4);
  // The offset (-16, -2) has become (2, -16) before the centre is added. A tolerance is needed
  // because the cosine of a quarter turn comes out tiny but not exactly 0.
  EXPECT_NEAR(memory::LoadF32(out), 2 + 10, 1e-4);
  EXPECT_NEAR(memory::LoadF32(out + 4), -16 + 20, 1e-4);
}

TEST_F(AutomapTest, DrawingAsksForItemsOnlyAboveTheArrowThreshold) {
  SetSize(40, 40);
  uint32_t record = Alloc(256);
  memory::Store32(record + 108, 1);
  int meshDraws = 0;
  Fake<guest::Cdecl, void(uint32_t, float, float, float, float, float, uint32_t, float, float, uint32_t)>(
      0x13F993, [&](uint32_t r, float, float, float, float, float, uint32_t value, float cx, float cy, uint32_t angle) {
        // The record, the mesh value, the centre and the angle word pass through as they came.
        EXPECT_EQ(r, record);
        EXPECT_EQ(value, 0x3Cu);
        EXPECT_EQ(cx, 10.0f);
        EXPECT_EQ(cy, 12.0f);
        EXPECT_EQ(angle, 0x2000u);
        ++meshDraws;
      });
  std::vector<uint32_t> arrows;
  Fake<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(
      0x13F609, [&](uint32_t a, uint32_t, uint32_t, uint32_t heading, float, float) {
        EXPECT_EQ(a, 11u);
        arrows.push_back(heading);
      });
  int asked = 0;
  // The callback's result steers the loop: a positive value draws an arrow, 0 skips the item and a
  // negative value ends the items.
  int32_t first = 1;
  Fake<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAutomapCallbackAt, [&](uint32_t index, uint32_t pos, uint32_t heading, uint32_t v1, uint32_t, uint32_t, uint32_t) {
        ++asked;
        memory::StoreF32(pos, 10);
        memory::StoreF32(pos + 4, 10);
        memory::Store32(heading, 0x100);
        memory::Store32(v1, 11);
        return index == 0 ? first : (index == 1 ? 0 : -1);
      });
  auto draw = [&](float zoom) {
    Call<guest::Cdecl, DrawSig>(kDrawAt, record, 100.0f, 100.0f, zoom, 200.0f, 200.0f, 0x3Cu, 0u, 10.0f, 12.0f,
                                kAutomapCallbackAt, 0x2000u);
  };
  // The mesh is drawn at any zoom with a map, but items need a zoom above 1.0.
  draw(1.0f);  // at the threshold: no arrows, no callback
  EXPECT_EQ(meshDraws, 1);
  EXPECT_EQ(asked, 0);
  draw(2.0f);
  EXPECT_EQ(asked, 3);
  // Item heading plus map angle less 0x3FFF, wrapped to 16 bits: 0x2100 - 0x3FFF is -0x1EFF, which
  // becomes 0xE101.
  EXPECT_EQ(arrows, (std::vector<uint32_t>{(0x100 + 0x2000 - 0x3FFF) & 0xFFFF}));
  first = -1;
  arrows.clear();
  draw(2.0f);
  EXPECT_TRUE(arrows.empty());
  // Without a map nothing is drawn.
  memory::Store32(record + 108, 0);
  draw(2.0f);
  // Three draws had a map; the fourth added nothing to the count.
  EXPECT_EQ(meshDraws, 3);
}

}  // namespace
}  // namespace core
