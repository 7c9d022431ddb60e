/*
 * Drives the streaming states one call at a time against a small made-up level whose view point
 * starts in cell 5050. The pack reader, the texture release and the relocation are replaced by
 * fakes, most of which add a line to a log, so the tests can check the order of outside calls as
 * well as the guest globals. A fake read clears the ready byte and nothing sets it again, so a
 * test must set ChunkReady itself before the next chunk can go out. Several tests also force
 * StreamingState back to 0 to make a new choice without finishing the load before it.
 */
#include "title/scene/cell_streaming.h"

#include "host/testing/guest_test.h"
#include "title/core/object_system.h"
#include "title/scene/test_textures.h"
#include "title/scene/texture_cache.h"
#include "title/scene/texture_decoding.h"

namespace scene::streaming_test {
namespace {

using guest::Cdecl;
using testing_textures::Hex;

// These must match the addresses that GUEST_ROUTINE registers, since the tests call through them
// and not through the C++ names.
constexpr uint32_t kUpdateAt = 0x7415E;
constexpr uint32_t kBusyAt = 0x735AD;
constexpr uint32_t kBusy2At = 0x735A5;
constexpr uint32_t kPageCountAt = 0x75116;
// 4700 is row 47, column 0 and 5300 is row 53, column 0, so the windows used here lie well inside
// the range.
constexpr int32_t kFirstCell = 4700, kLastCell = 5300, kAreaPages = 16;

// Builds the level, its item table and its streaming area in guest memory, with every slot empty
// and every item-slot entry absent.
class CellStreamingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    // This is the address of kStreamFarthest; a huge value means no candidate here is turned down
    // for its distance.
    PlantF32(0x1BB9B4, 1e30f);
    PlantString(0x2AFA48, "lvl7");
    PlantString(0x1B9A64, "%s.str");
    // The two state fakes read the fixture's members when called, so a test can change the answer
    // between passes.
    Fake<Cdecl, uint32_t()>(0x52CA3, [this]() { return packActive; });
    Fake<Cdecl, int32_t()>(0x52CB9, [this]() { return readState; });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x53631, [this](uint32_t name, int32_t offset) {
      // Zero-filled and copied one byte short, so the text always ends.
      char text[32] = {};
      memory::CopyFromGuest(text, name, sizeof text - 1);
      log.push_back(std::string("open ") + text + Hex(" 0x%x", uint32_t(offset)));
      return 0u;
    });
    // The destination is logged as a page number, and the ready byte is cleared as a starting read
    // would do.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x53371, [this](uint32_t dest, uint32_t done, uint32_t length) {
      log.push_back(Hex("read page %u 0x%x %u", (dest - area) / 0x20000, done, length));
      memory::Store8(done, 0);
    });
    Fake<Cdecl, uint32_t()>(0x52C84, [this]() {
      log.push_back("close");
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x73DB4, [this](uint32_t record) { log.push_back(Hex("release 0x%x", record)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x72D24, [this](uint32_t l, uint32_t record, uint32_t pages, uint32_t a) {
          EXPECT_EQ(l, level);
          EXPECT_EQ(a, area);
          // Page lists are 64 bytes apart, which turns the address back into a slot number. The
          // flags are read during the call, so the line shows what was set before relocation.
          log.push_back(Hex("relocate 0x%x slot %u flags 0x%x", record, (pages - kSlotPageLists) / 64,
                            memory::Ref<TextureRecord>(record).flags));
        });
    level = Alloc(256);
    table = Alloc(8 * (kLastCell - kFirstCell + 1));
    area = Alloc(kAreaPages * 0x20000);
    LevelItemRange& r = LevelItems(level);
    r = {kFirstCell, kLastCell, kAreaPages, table, 64.0f};
    memory::Store32(level + kLevelStreamingArea, area);
    CurrentLevelGeometry = level;
    // All-ones bytes read as -1 in the map and the ids, and as the end mark in the page lists.
    // Zeros would look like slot 0, cell 0 and page 0.
    memory::FillGuest(kItemSlotMap, 0xFF, kItemSlotMapSize);
    memory::FillGuest(kSlotCellIds, 0xFF, kStreamSlotCount * 4);
    memory::FillGuest(kSlotPageLists, 0xFF, kStreamSlotCount * 64);
    View(10, 10);
  }
  void View(float x, float y) { memory::Ref<math::Vec3f>(core::kViewPoint) = {x, y, 5}; }
  // A size of 0 takes the cell's item away; an offset of 0 with a size gives an item without file
  // data.
  void Item(int32_t cell, uint32_t offset, uint32_t size) {
    memory::Ref<ItemTableEntry>(table + 8 * uint32_t(cell - kFirstCell)) = {offset, size};
  }
  // One call stands for one frame; -1 is kWantAroundView.
  void Pass(int32_t cell = -1) { Call<Cdecl, void(int32_t)>(kUpdateAt, cell); }
  // Makes a slot look published by id and map entry only. Its block, pages and page-map bytes are
  // left to the test.
  void Hold(int32_t slot, int32_t cell) {
    memory::Store32(SlotCellIdAt(slot), uint32_t(cell));
    SetItemSlot(cell, int8_t(slot));
  }

  std::vector<std::string> log;
  uint32_t packActive = 0, level = 0, table = 0, area = 0;
  int32_t readState = 0;
};

// View (10, 10) with edge 64 lies in column 50, row 50: the wanted cells are 4949..4951,
// 5049..5051 and 5149..5151. Only a wanted cell with an item is ever chosen.
TEST_F(CellStreamingTest, TheWantedCellsAreTheThreeByThreeAroundTheView) {
  struct Case {
    float x, y;
    int32_t cell;
    bool wanted;
  };
  // At -1 the floor gives coordinate 49, so the window becomes 4848 to 5050. Truncating toward
  // zero would give 50 and fail the 4848 row.
  const Case cases[] = {{10, 10, 4949, true},  {10, 10, 5151, true},  {10, 10, 4951, true},  {10, 10, 5149, true},
                        {10, 10, 4948, false}, {10, 10, 5152, false}, {10, 10, 4849, false}, {10, 10, 5251, false},
                        {-1, -1, 4848, true},  {-1, -1, 5050, true},  {-1, -1, 5051, false}, {-1, -1, 4847, false}};
  for (const Case& k : cases) {
    // Clears the previous case's item, so the cell under test is the only candidate.
    for (int32_t c = kFirstCell; c <= kLastCell; ++c) Item(c, 0, 0);
    Item(k.cell, 0x800, 1000);
    View(k.x, k.y);
    StreamingState = 0;
    StreamingIdle = 0;
    // 7 is a value the code does not store, so either expected result proves that the byte was
    // written.
    StreamingBusy = 7;
    Pass();
    EXPECT_EQ(StreamingState.Get(), k.wanted ? 3 : 0) << k.cell;
    EXPECT_EQ(StreamingBusy.Get(), k.wanted ? 1 : 0) << k.cell;
    EXPECT_EQ(StreamingIdle.Get(), k.wanted ? 0 : 1) << k.cell;
    if (k.wanted) EXPECT_EQ(CellBeingLoaded.Get(), k.cell);
  }
}

TEST_F(CellStreamingTest, EveryWantedCellInPlaceLeavesTheStreamingIdle) {
  for (int32_t i = 0; i < 9; ++i) {
    // Walks the window row by row: i = 5 gives row 50, column 51, which is cell 5051.
    const int32_t cell = (49 + i / 3) * 100 + 49 + i % 3;
    Item(cell, 0x800, 1000);
    Hold(i, cell);
  }
  Pass();
  EXPECT_EQ(StreamingBusy.Get(), 0);
  EXPECT_EQ(StreamingIdle.Get(), 1);
  EXPECT_EQ(StreamingState.Get(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(CellStreamingTest, TheNearestMissingCellGoesFirstAndTiesKeepTheEarlierOne) {
  Item(4949, 0x800, 1000);
  Item(5050, 0x900, 1000);
  Item(5151, 0xA00, 1000);
  // The centres are (-32, -32) and (32, 32), both at squared distance 2048, so only the order of
  // the list decides.
  View(0, 0);  // exactly between the centres of 4949 and 5050
  Pass();
  EXPECT_EQ(CellBeingLoaded.Get(), 4949);
  // The earlier choice put no id in a slot, as that happens on publishing, so every cell is still
  // missing.
  StreamingState = 0;
  // Cell 5050 is now at squared distance 128 and 5151 at 6272.
  View(40, 40);
  Pass();
  EXPECT_EQ(CellBeingLoaded.Get(), 5050);
  // Row by row: 4951 (row 49, column 51) comes before 5149 (row 51, column 49).
  Item(4949, 0, 0);
  Item(5050, 0, 0);
  Item(5151, 0, 0);
  Item(4951, 0x800, 1000);
  Item(5149, 0x900, 1000);
  StreamingState = 0;
  View(0, 0);
  Pass();
  EXPECT_EQ(CellBeingLoaded.Get(), 4951);
}

TEST_F(CellStreamingTest, NoNewCellStartsWhileAPackReadRuns) {
  Item(5050, 0x800, 1000);
  packActive = 1;
  Pass();
  // Busy reports the missing cell although its load has not begun.
  EXPECT_EQ(StreamingBusy.Get(), 1);
  EXPECT_EQ(StreamingState.Get(), 0);
  EXPECT_TRUE(log.empty());
}

// 300,000 bytes are 301,056 rounded to 2 KB: three pages, read in passes of 131,072, 131,072
// and 38,912 bytes; the fourth pass relocates the records and publishes the cell.
TEST_F(CellStreamingTest, ACellIsReadInChunksAndPublished) {
  Item(5050, 0x4000, 300000);
  memory::Store8(kStreamPageMap + 0, 1);  // page 0 is another cell's
  RecordBeingDecoded = 0;
  // The queue must be emptied even though no record is being decoded.
  DecodeQueueRead = 4, DecodeQueueWrite = 9;
  Pass();
  EXPECT_EQ(log, (std::vector<std::string>{"open lvl7.str 0x4000"}));
  EXPECT_EQ(CellReading.Get(), 1);
  EXPECT_EQ(ChosenStreamSlot.Get(), 0);
  EXPECT_EQ(DecodeQueueRead.Get(), 0);
  EXPECT_EQ(DecodeQueueWrite.Get(), 0);
  Pass();
  EXPECT_EQ(StreamingState.Get(), 2);
  // Nothing is listed for release, so this pass only resets the chunk count, sets the ready byte
  // and moves on.
  Pass();
  EXPECT_EQ(StreamingState.Get(), 1);
  EXPECT_EQ(ChunkReady.Get(), 1);
  // The count word and the records lie in the first page the cell gets (page 1).
  memory::Store32(area + 0x20000, 2);
  const uint32_t chunk[3] = {131072, 131072, 38912};
  for (int i = 0; i < 3; ++i) {
    Pass();
    EXPECT_EQ(log.back(), Hex("read page %u 0x43f3ce %u", uint32_t(i + 1), chunk[i]));
    EXPECT_EQ(ChunkReady.Get(), 0);
    // With the ready byte still clear, this pass must neither claim a page nor count a chunk.
    Pass();  // nothing while the read runs
    EXPECT_EQ(ChunksRequested.Get(), i + 1);
    ChunkReady = 1;
  }
  // The ready byte is 1 here, so only the reader's nonzero state can hold back the final pass.
  readState = 2;
  Pass();
  EXPECT_EQ(log.back(), Hex("read page 3 0x43f3ce %u", 38912));
  readState = 0;
  Pass();
  const uint32_t block = area + 0x20000;
  // One open, three reads, one close and two relocations.
  EXPECT_EQ(log.size(), 7u);
  EXPECT_EQ(log[4], "close");
  EXPECT_EQ(log[5], Hex("relocate 0x%x slot 0 flags 0x4000", block + 64));
  // Records are 64 bytes each and start 64 bytes into the block.
  EXPECT_EQ(log[6], Hex("relocate 0x%x slot 0 flags 0x4000", block + 128));
  EXPECT_EQ(SlotBlock(0), block);
  EXPECT_EQ(ItemSlot(5050), 0);
  EXPECT_EQ(SlotCellId(0), 5050);
  EXPECT_EQ(memory::Load8(SlotPageListAt(0)), 1);
  EXPECT_EQ(memory::Load8(SlotPageListAt(0) + 2), 3);
  // Three pages are listed, and everything after them up to the last byte is the end mark.
  EXPECT_EQ(memory::Load8(SlotPageListAt(0) + 3), 0xFF);
  EXPECT_EQ(memory::Load8(SlotPageListAt(0) + 63), 0xFF);
  EXPECT_EQ(memory::Load8(kStreamPageMap + 3), 1);
  EXPECT_EQ(memory::Load8(kStreamPageMap + 4), 0);
  EXPECT_EQ(StreamingState.Get(), 0);
  EXPECT_EQ(ChunkReady.Get(), 0);
}

TEST_F(CellStreamingTest, ACellWithoutDataInTheFileIsPublishedEmpty) {
  // 4096 bytes need one page. The five passes choose, wait, free, claim the page and publish; with
  // no read to wait for, none is spent idle.
  Item(5050, 0, 4096);
  Pass();
  Pass();
  Pass();
  Pass();
  Pass();
  EXPECT_TRUE(log.empty());
  const uint32_t block = area;
  EXPECT_EQ(SlotBlock(0), block);
  // The count word is written as zero, so the published cell has no records.
  EXPECT_EQ(memory::Load32(block), 0u);
  EXPECT_EQ(ItemSlot(5050), 0);
  EXPECT_EQ(memory::Load8(kStreamPageMap), 1);
}

// Unwanted cells are freed, lowest slot first, until the new one fits; the last slot chosen
// receives it, and the freed slots' records and pages go back.
TEST_F(CellStreamingTest, UnwantedCellsMakeRoom) {
  // The four pages are all taken below, so free goes from 0 to 2 to 4 and both slots are needed
  // for 3 pages.
  LevelItems(level).pageCount = 4;
  Item(4700, 0x10, 2 * 0x20000);
  Item(4701, 0x20, 2 * 0x20000);
  Item(5050, 0x30, 3 * 0x20000);
  Hold(0, 4700);
  Hold(1, 4701);
  const uint8_t lists[2][2] = {{0, 1}, {2, 3}};
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t j = 0; j < 2; ++j) {
      memory::Store8(SlotPageListAt(s) + uint32_t(j), lists[s][j]);
      memory::Store8(kStreamPageMap + lists[s][j], 1);
    }
    const uint32_t block = area + uint32_t(lists[s][0]) * 0x20000;
    memory::Store32(SlotBlockAt(s), block);
    // Slot 0's block gets one record and slot 1's gets two, which makes the three releases
    // expected later.
    memory::Store32(block, uint32_t(s + 1));
  }
  const uint32_t decoding = Alloc(64);
  memory::Ref<TextureRecord>(decoding).ringIndex = 44;
  // The ring entry costs 256, so the total must fall from 1000 to 744.
  Ring(44) = {decoding, 256};
  RingByteTotal = 1000;
  RecordBeingDecoded = decoding;
  Pass();
  EXPECT_EQ(ChosenStreamSlot.Get(), 1);
  EXPECT_EQ(StreamingReleaseCount.Get(), 2);
  EXPECT_EQ(memory::Load8(kStreamingReleaseList), 0);
  EXPECT_EQ(memory::Load8(kStreamingReleaseList + 1), 1);
  EXPECT_EQ(ItemSlot(4700), -1);
  EXPECT_EQ(ItemSlot(4701), -1);
  EXPECT_EQ(Ring(44).record, 0u);
  EXPECT_EQ(RingByteTotal.Get(), 744u);
  EXPECT_EQ(RecordBeingDecoded.Get(), 0u);
  // Drops the line for the opened file, leaving only the releases to compare.
  log.clear();
  Pass();
  // The first of these two passes only waits; the second does the freeing.
  Pass();
  EXPECT_EQ(log, (std::vector<std::string>{Hex("release 0x%x", area + 64), Hex("release 0x%x", area + 2 * 0x20000 + 64),
                                           Hex("release 0x%x", area + 2 * 0x20000 + 128)}));
  for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(memory::Load8(kStreamPageMap + p), 0) << p;
  EXPECT_EQ(SlotCellId(0), -1);
  EXPECT_EQ(SlotBlock(1), 0u);
  EXPECT_EQ(StreamingReleaseCount.Get(), 0);
  Pass();
  // Page 0 has just been given back, and as the lowest free page it is the first to be reused.
  EXPECT_EQ(log.back(), Hex("read page 0 0x43f3ce %u", 0x20000));
  EXPECT_EQ(memory::Load8(SlotPageListAt(1)), 0);
}

TEST_F(CellStreamingTest, ASlotHoldingALeftOutCellIsTakenWithoutFreeingAnything) {
  // Slot 0 holds a left-out cell (no item-slot entry, no pages); slot 1 a published one on
  // pages 2 and 3. The new cell needs 3 of the 4 pages: slot 0 gives none, so slot 1 goes too.
  LevelItems(level).pageCount = 4;
  Item(4700, 0x10, 2 * 0x20000);
  Item(4701, 0x20, 2 * 0x20000);
  Item(5050, 0x30, 3 * 0x20000);
  // Only the id is set, which is the state LeaveCellOut leaves behind.
  memory::Store32(SlotCellIdAt(0), 4700);
  Hold(1, 4701);
  memory::Store8(SlotPageListAt(1), 2);
  memory::Store8(SlotPageListAt(1) + 1, 3);
  memory::Store8(kStreamPageMap + 2, 1);
  memory::Store8(kStreamPageMap + 3, 1);
  Pass();
  EXPECT_EQ(ChosenStreamSlot.Get(), 1);
  EXPECT_EQ(StreamingReleaseCount.Get(), 1);
  EXPECT_EQ(memory::Load8(kStreamingReleaseList), 1);
  EXPECT_EQ(ItemSlot(4701), -1);
  EXPECT_EQ(ItemSlot(4700), -1);
  // With slot 1 holding a cell that lost its entry as well, nothing frees enough: the last
  // open slot is still the one that receives the cell.
  StreamingState = 0;
  StreamingReleaseCount = 0;
  memory::Store32(SlotCellIdAt(1), 4701);
  SetItemSlot(4701, -1);
  Pass();
  EXPECT_EQ(StreamingReleaseCount.Get(), 0);
  EXPECT_EQ(ChosenStreamSlot.Get(), 8);
}

TEST_F(CellStreamingTest, CellsTheSlotTablesCannotDescribeAreLeftOut) {
  // 65 pages do not fit a slot's page list: never wanted-and-missing.
  Item(5050, 0x800, 64 * 0x20000 + 1);
  Pass();
  EXPECT_EQ(StreamingState.Get(), 0);
  EXPECT_EQ(StreamingIdle.Get(), 1);
  // 64 pages fit a slot: wanted and missing (though the area is too small to start it).
  Item(5050, 0x800, 64 * 0x20000);
  Pass();
  // Busy is set before room is looked for, so it reads 1 although no load starts.
  EXPECT_EQ(StreamingBusy.Get(), 1);
  EXPECT_EQ(StreamingIdle.Get(), 0);

  // Records past the first 128 KB: the pages go back and the cell is not published, but the
  // slot keeps its id so it is not read again while wanted.
  StreamingState = 0;
  Item(5050, 0x800, 1000);
  Pass();
  Pass();
  Pass();
  // One more than the 2047 records that fit after the first 64 bytes.
  memory::Store32(area, (0x20000 - 64) / 64 + 1);
  Pass();
  // Stands in for the read completing, so the next pass reaches the count check.
  ChunkReady = 1;
  Pass();
  EXPECT_EQ(ItemSlot(5050), -1);
  EXPECT_EQ(SlotCellId(0), 5050);
  EXPECT_EQ(SlotBlock(0), 0u);
  EXPECT_EQ(memory::Load8(kStreamPageMap), 0);
  EXPECT_EQ(StreamingState.Get(), 0);
  // The count is checked before the loop, so not even the records that would fit are relocated.
  for (const std::string& s : log) EXPECT_EQ(s.rfind("relocate", 0), std::string::npos) << s;
  log.clear();
  // Slot 0 still carries the id, so the cell is not missing and no file is opened.
  Pass();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(StreamingIdle.Get(), 1);
}

TEST_F(CellStreamingTest, WithoutALevelOnlyTheIdleByteIsSet) {
  CurrentLevelGeometry = 0;
  StreamingIdle = 0;
  // A pass with a level would move this state on, so its staying at 2 shows that the early return
  // came first.
  StreamingState = 2;
  Pass();
  EXPECT_EQ(StreamingIdle.Get(), 1);
  EXPECT_EQ(StreamingState.Get(), 2);
}

TEST_F(CellStreamingTest, AnyOtherArgumentAsksForThatCellOnly) {
  // Row 47, column 20, outside the window around 5050.
  Item(4720, 0x800, 1000);  // far from the view
  Pass(4720);
  EXPECT_EQ(CellBeingLoaded.Get(), 4720);
}

TEST_F(CellStreamingTest, TheBusyQueriesAndThePageCount) {
  struct Case {
    uint8_t busy, busy2;
    uint32_t result;
    int32_t second;
  };
  // The last row tells the two queries apart: 0xFF is simply busy for one and -1 for the other.
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 1}, {0, 0xFF, 1, -1}};
  for (const Case& k : cases) {
    StreamingBusy = k.busy;
    StreamingBusy2 = k.busy2;
    EXPECT_EQ((Call<Cdecl, uint32_t()>(kBusyAt)), k.result);
    EXPECT_EQ((Call<Cdecl, int32_t()>(kBusy2At)), k.second);
  }
  Item(5050, 0x800, 300000);
  // The first and last ids check that both ends are inside; exactly one page of bytes counts as 1
  // and a single byte more as 2.
  Item(kFirstCell, 0x800, 0x20000);
  Item(kLastCell, 0x800, 0x20001);
  using PageCount = uint32_t(uint32_t, int32_t, int32_t);
  EXPECT_EQ((Call<Cdecl, PageCount>(kPageCountAt, level, 50, 50)), 3u);
  EXPECT_EQ((Call<Cdecl, PageCount>(kPageCountAt, level, 0, 47)), 1u);
  EXPECT_EQ((Call<Cdecl, PageCount>(kPageCountAt, level, 0, 53)), 2u);
  // This is cell 4699 and the next is 5301, one past each end of the range.
  EXPECT_EQ((Call<Cdecl, PageCount>(kPageCountAt, level, 99, 46)), 0u);
  EXPECT_EQ((Call<Cdecl, PageCount>(kPageCountAt, level, 1, 53)), 0u);
}

}  // namespace
}  // namespace scene::streaming_test
