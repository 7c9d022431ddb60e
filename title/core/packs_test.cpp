/*
 * Drives the pack loader through its guest addresses against a fake disc, with the allocator, the
 * memory queries and many of the item kinds' routines replaced by fakes. BuildPack makes the bytes
 * of a pack, AddFile puts them on the disc, and a load then has to relocate the directory, prepare
 * the items, close the gaps and record the result in the PackTable. The tests check that table,
 * the directory in guest memory and the lists of calls kept by the fakes. Table, pending read and
 * log are shared state, so tests that load the same name repeatedly set PackCount back to 0 in
 * between.
 */
#include "title/core/packs.h"

#include <algorithm>

#include "host/runtime/game_data.h"
#include "host/runtime/trap.h"
#include "host/testing/guest_test.h"
#include "title/core/test_routines.h"
#include "title/core/pack_reader.h"
#include "title/core/test_disc.h"
#include "title/core/automap.h"
#include "title/core/model_drawing.h"

namespace core {
namespace {

using testing_disc::FakeDisc;
using testing_disc::ReadErrorScreen;

// Guest addresses of the routines under test. They are reached through Call with a calling
// convention and a signature, so the argument passing is exercised along with the routine, and the
// signature given at each call has to agree with the routine's own.
constexpr uint32_t kLoadPackAt = 0x53835;
constexpr uint32_t kLoadPackByNameAt = 0x53940;
constexpr uint32_t kLoadPackAsyncAt = 0x537B1;
constexpr uint32_t kLoadArchiveAt = 0x53A26;
constexpr uint32_t kFindPackAt = 0x52CC1;
constexpr uint32_t kFindItemAt = 0x53968;
constexpr uint32_t kFindEntryAt = 0x532E7;
constexpr uint32_t kFindByExtAt = 0x52B70;
// CachedPackItem::Get, a thiscall on the 16-byte record.
constexpr uint32_t kCachedGetAt = 0x539FA;
constexpr uint32_t kUnloadPackAt = 0x53225;
constexpr uint32_t kUnloadAtOrBelowAt = 0x53580;
constexpr uint32_t kRaiseLevelsAt = 0x52AFB;
constexpr uint32_t kBumpAt = 0x52B22;
constexpr uint32_t kMemoryUsedAt = 0x53566;
constexpr uint32_t kSetHooksAt = 0x52A57;
constexpr uint32_t kPackAllocAt = 0x52A61;
constexpr uint32_t kPacksWaitAt = 0x5343D;
constexpr uint32_t kStripAt = 0x52B29;
// The constructor of LazyResource. It fills the first 12 bytes of a record (-1, then its two
// arguments), which is also how the first three fields of a CachedPackItem start out.
constexpr uint32_t kLazyAt = 0x52D38;
constexpr uint32_t kSetFlagAt = 0x52D28;
constexpr uint32_t kClearFlagAt = 0x52D30;
constexpr uint32_t kSetSoundFlagAt = 0x52D0B;

// In the order of PackItemKind: index 2 is the texture kind and index 5 the sound samples' kind.
// SetUp compares these with the texts in guest memory, so a changed extension fails there and not
// in some test whose items would silently become another kind.
const char* const kExtensions[12] = {"anm", "mdl", "tex", "trc", "wld", "wav", "sfx", "nam", "k8", "txt", "swf", "k11"};
const char* const kPrefixes[5] = {"x:", "!a", "!b", "!c", "!d"};

// One item to be built into a pack. For an item that shares, the size still goes into its
// directory entry, but no bytes of its own are written.
struct Item {
  std::string name;
  uint32_t size;
  int sharesWith = -1;  // index of an earlier item whose block this one names
};

// A synthetic pack: count, directory, names, then the data blocks in directory order.
// Items must come sorted by name. Byte k of item i's block is (i * 16 + k) & 0xFF.
std::vector<uint8_t> BuildPack(const std::vector<Item>& items, std::vector<uint32_t>* offsets = nullptr) {
  // The count is a 16-bit number in the first two bytes; the other two bytes of the 4-byte head
  // stay zero. Two items with four-letter names give 4 + 24 = 28 bytes of head and directory and
  // 10 bytes of names, so the padding to 16 puts the first block at offset 48.
  const uint32_t n = uint32_t(items.size());
  std::vector<uint8_t> out(4 + 12 * n);
  out[0] = uint8_t(n);
  out[1] = uint8_t(n >> 8);
  // Writes a little-endian word at any offset, aligned or not.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) out[at + b] = uint8_t(v >> (8 * b));
  };
  std::vector<uint32_t> nameAt(n), dataAt(n);
  for (uint32_t i = 0; i < n; ++i) {
    nameAt[i] = uint32_t(out.size());
    out.insert(out.end(), items[i].name.begin(), items[i].name.end());
    out.push_back(0);
  }
  while (out.size() % 16) out.push_back(0);
  // One forward pass: a sharing item copies the offset found for the item it names, which is why
  // that item has to come earlier in the list.
  for (uint32_t i = 0; i < n; ++i) {
    if (items[i].sharesWith >= 0) {
      dataAt[i] = dataAt[items[i].sharesWith];
      continue;
    }
    // Blocks follow each other without padding, so a block's offset is the sum of the sizes before
    // it. Tests that compute how far an item moves rely on this.
    dataAt[i] = uint32_t(out.size());
    for (uint32_t k = 0; k < items[i].size; ++k) out.push_back(uint8_t(i * 16 + k));
  }
  // The directory is filled in last, since the offsets it holds are known only once names and
  // blocks are laid out. They are offsets in the file, which loading turns into addresses.
  for (uint32_t i = 0; i < n; ++i) {
    put32(4 + 12 * i, nameAt[i]);
    put32(8 + 12 * i, dataAt[i]);
    put32(12 + 12 * i, items[i].size);
  }
  if (offsets) *offsets = dataAt;
  return out;
}

// The fixture holds the fake disc and what the fakes record or answer. The fakes capture the
// fixture, so a test can change keepAll or the disc between two loads and the next load sees it.
class PacksTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The item names below are written with the title's extension and prefix texts.
    for (int k = 0; k < 12; ++k) ASSERT_EQ(memory::ReadGuestCString(PackItemExtension(k), 16), kExtensions[k]);
    // The markers are spelled out in the tests' item names, as in "!adropped.txt", so they have to
    // be the texts the loader compares with.
    for (int p = 0; p < 5; ++p) ASSERT_EQ(memory::ReadGuestCString(PackNamePrefix(p), 16), kPrefixes[p]);
    testing_disc::InstallDisc(*this, disc);
    // The routine that shows the read-error screen does not come back here: it throws, carrying
    // the guest address of the name it was given, so a test can catch it and look at that name.
    Fake<guest::Cdecl, void(uint32_t, uint32_t)>(0x1FC62, [](uint32_t, uint32_t name) { throw ReadErrorScreen{name}; });
    Call<guest::Cdecl, void()>(0x53358);  // InitPackReader
    // The allocator, as plain bookkeeping.
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      allocs.push_back({size, tag});
      return Alloc(size, 128);
    });
    // Shrinking leaves the buffer where it is, so a directory address taken from a load stays good
    // for the rest of the test.
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(0x55988, [this](uint32_t a, uint32_t size) {
      reallocs.push_back({a, size});
      return a;
    });
    Fake<guest::Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t a) { frees.push_back(a); });
    Fake<guest::Cdecl, void(uint32_t)>(0x552B3, [this](uint32_t t) { hookCalls.push_back(t); });
    Fake<guest::Cdecl, int32_t()>(0x6AF0E, [this]() { return soundFree; });
    // Offset 12 of the status block is the available physical memory. Each query answers 1000
    // bytes less than the one before, so two queries around a load differ by exactly 1000, which
    // is what the entry's physicalMemory must show.
    Fake<guest::Stdcall, void(uint32_t)>(kGlobalMemoryStatusAt, [this](uint32_t status) {
      memory::Store32(status + 12, physFree);
      physFree -= 1000;
    });
    // Kind routines: prepare records what it saw; results come from the maps.
    auto logCall = [this](const char* what) {
      // Builds a fake for the kinds whose routine takes the data address alone. The address goes
      // into the log, so tests can tell both the order of the calls and where an item lay when its
      // routine ran. The answer is the number of bytes to keep.
      return [this, what](uint32_t data) {
        log.push_back(std::string(what) + " " + std::to_string(data));
        return keep.count(data) ? keep[data] : keepAll;
      };
    };
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x143B9, logCall("anim"));
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x14D64, logCall("finish"));
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x73EE3, logCall("texture"));
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x73DB4, logCall("release-texture"));
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x6C2A8, logCall("release-sound"));
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x72CB6, logCall("names"));
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0x72C64, logCall("release-names"));
    // The model kind's preparation has the data as its second argument, so it cannot use logCall.
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(0x5647C, [this](uint32_t, uint32_t data) {
      log.push_back("model " + std::to_string(data));
      return keep.count(data) ? keep[data] : keepAll;
    });
    // The sample kind's routine answers a result and not a size to keep. The flag is logged
    // because it is the one argument that depends on the current audio set.
    Fake<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x6C318, [this](uint32_t, uint32_t data, uint32_t flag, uint32_t) {
          log.push_back("sound " + std::to_string(data) + " flag " + std::to_string(flag));
          return soundResult;
        });
    Fake<guest::Cdecl, void(uint32_t, uint32_t)>(0x149447, [this](uint32_t, uint32_t data) {
      log.push_back("movie " + std::to_string(data));
    });
    Fake<guest::Cdecl, void(int32_t)>(0x6CA99, [this](int32_t l) { log.push_back("stop " + std::to_string(l)); });
    Fake<guest::Cdecl, void(int32_t)>(0x6AEE9, [this](int32_t l) { log.push_back("raise " + std::to_string(l)); });
  }

  // Files are kept under their full path, while the loader is handed bare names such as "p.pak".
  void AddFile(const std::string& name, const std::vector<uint8_t>& bytes) { disc.files["d:\\" + name] = bytes; }
  uint32_t Load(const std::string& name) { return Call<guest::Cdecl, uint32_t(uint32_t)>(kLoadPackAt, AllocString(name)); }
  uint32_t FindItem(const std::string& pack, const std::string& item) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindItemAt, AllocString(pack),
                                                                      AllocString(item), 1u);
  }
  // The first entry begins after the 4-byte head and entries are 12 bytes apart, so entry 1 is at
  // dir + 16. The index is not checked against the count.
  PackDirectoryEntry& Dir(uint32_t dir, uint32_t i) { return memory::Ref<PackDirectoryEntry>(dir + 4 + 12 * i); }
  std::string DirName(uint32_t dir, uint32_t i) { return memory::ReadGuestCString(Dir(dir, i).name, 64); }

  FakeDisc disc;
  std::vector<std::pair<uint32_t, uint32_t>> allocs, reallocs;
  std::vector<uint32_t> frees, hookCalls;
  std::vector<std::string> log;
  std::map<uint32_t, uint32_t> keep;
  // With 0 an item is given up whole, yet small items still stay in place, because bytes are
  // reclaimed in steps of 128: a 64-byte texture frees nothing.
  uint32_t keepAll = 0;  // what preparation keeps of items without an entry in keep
  int32_t soundFree = 0x200000;
  uint32_t physFree = 50000000;
  int32_t soundResult = 0;
};

// The pack is 198 bytes: 48 of head, directory and names with their padding, then 100 and 50. The
// buffer is first made for the size rounded up to 2048 plus 256 more, then cut down to 198 + 256 =
// 454.
TEST_F(PacksTest, LoadPackRecordsTheLowerCaseNameAndLoadsOnlyOnce) {
  auto bytes = BuildPack({{"a.k8", 100}, {"b.k8", 50}});
  AddFile("level1.pak", bytes);
  uint32_t dir = Load("Level1.PAK");
  ASSERT_NE(dir, 0u);
  EXPECT_EQ(PackCount.Get(), 1);
  const PackEntry& e = PackTableEntry(0);
  EXPECT_EQ(std::string(e.name), "level1.pak");
  EXPECT_EQ(e.data, dir);
  EXPECT_EQ(e.flags, 0u);
  EXPECT_EQ(e.loadLevel, 0);
  EXPECT_EQ(e.ownsBuffer, 1);
  EXPECT_EQ(e.physicalMemory, 1000);
  // Nothing released: the buffer keeps the file and 256 bytes.
  EXPECT_EQ(e.keptSize, bytes.size() + 256);
  ASSERT_EQ(allocs.size(), 1u);
  EXPECT_EQ(allocs[0].first, 2048u + 256);
  EXPECT_EQ(allocs[0].second, kPackTable);  // tagged with the entry's name field
  EXPECT_EQ(reallocs.back(), (std::pair<uint32_t, uint32_t>{dir, uint32_t(bytes.size() + 256)}));
  // Offsets became addresses.
  EXPECT_EQ(DirName(dir, 1), "b.k8");
  // Byte 0 of item 1 is 1 * 16 + 0 = 16, so the entry leads to its own block and not to the one
  // before it.
  EXPECT_EQ(memory::Load8(Dir(dir, 1).data), 16);
  // The pending slot has to be empty again, since it serves one read at a time.
  EXPECT_EQ(PendingPackBuffer.Get(), 0u);

  // A second load under another spelling must answer the recorded directory without opening a
  // file, so the count of opened files is compared.
  size_t creates = disc.creates.size();
  EXPECT_EQ(Load("LEVEL1.pak"), dir);
  EXPECT_EQ(disc.creates.size(), creates);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kFindPackAt, AllocString("level1.pak"))), dir);
  // FindPack compares the name as it is given; the lowering of letters belongs to LoadPack. A pack
  // that is on no disc gives 0 from LoadPack and raises no error screen.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kFindPackAt, AllocString("Level1.pak"))), 0u);
  EXPECT_EQ(Load("missing.pak"), 0u);
}

TEST_F(PacksTest, DroppedItemsLeaveTheDirectoryAndTheirBytesAreReclaimedIn128ByteSteps) {
  std::vector<uint32_t> off;
  auto bytes = BuildPack({{"!adropped.txt", 300}, {"keep.k8", 100}}, &off);
  AddFile("p.pak", bytes);
  uint32_t dir = Load("p.pak");
  EXPECT_EQ(memory::Load16(dir), 1);
  EXPECT_EQ(DirName(dir, 0), "keep.k8");
  // The blocks start at 64 and 364. Of the 300 dropped bytes 256 can be reclaimed, two steps of
  // 128, so the kept item moves from 364 to 108. Forty-four unused bytes stay in front of it, and
  // the 464 bytes of the file come down to 208 plus the extra 256.
  EXPECT_EQ(Dir(dir, 0).data, dir + off[0] + 300 - 256);
  // Byte 5 of item 1, which shows that the contents moved along with the address in the entry.
  EXPECT_EQ(memory::Load8(Dir(dir, 0).data + 5), 16 + 5);
  EXPECT_EQ(PackTableEntry(0).keptSize, bytes.size() - 256 + 256);
  // The 12 bytes past the last entry moved down too.
  EXPECT_EQ(memory::Load32(dir + 16), memory::Load32(dir + 28));
}

// While the kinds' extensions stand in, an item with an extension none of them has may be of a kind
// the title cannot tell: the start stops at the read-error screen with the item's name, once the
// items before it are prepared; an item without an extension goes by as before. With the kinds'
// extensions the game's, such an item is left as it is.
TEST_F(PacksTest, AnItemOfNoKnownKindStopsTheStartWhileTheKindsStandIn) {
  // The middle item is the one that cannot be told. The texture before it must be prepared, and
  // the scan must not reach the one after it.
  std::vector<uint32_t> off;
  AddFile("p.pak", BuildPack({{"a.tex", 64}, {"b.xyz", 48}, {"c.k8", 16}}, &off));
  AddFile("q.pak", BuildPack({{"plain", 16}, {"z.tex", 32}}));
  EXPECT_NE(Load("q.pak"), 0u) << "no extension, no stop";
  try {
    Load("p.pak");
    ADD_FAILURE() << "no read-error screen";
  } catch (const ReadErrorScreen& e) {
    EXPECT_EQ(memory::ReadGuestCString(e.name, 16), "b.xyz");
  }
  EXPECT_EQ(log.size(), 2u) << "z.tex and a.tex, and nothing after the stop";
  EXPECT_EQ(log.back().rfind("texture ", 0), 0u);
  size_t said = 0;
  for (const std::string& line : LogLines())
    said += line.find("error: files: the item b.xyz of pack p.pak has the extension \"xyz\", none of the item kinds' "
                      "(the program's stand-ins \"anm\", \"mdl\", \"tex\", \"trc\", \"wld\", \"wav\", \"sfx\", "
                      "\"nam\", \"k8\", \"txt\", \"swf\", \"k11\" among them, not the game's), so its kind cannot be "
                      "told and it is not prepared; the start stops") != std::string::npos;
  EXPECT_EQ(said, 1u) << ::testing::PrintToString(LogLines());

  // The kinds' extensions given by the table, all but one: the one that still stands in is named.
  std::vector<guest::GameDataEntry> table;
  for (int k = 0; k < 11; ++k) {
    guest::GameDataEntry e;
    e.key = "kPackItemExtensions[" + std::to_string(k) + "]";
    e.form = guest::GameDataEntry::Form::kText;
    e.text = kExtensions[k];
    e.file = "config/test.toml";
    table.push_back(e);
  }
  guest::ResolveGameData(guest::ImageLayout{}, table);
  // With an empty table the next load has to read and prepare the pack again and cannot answer a
  // recorded one.
  PackCount = 0;
  EXPECT_THROW(Load("p.pak"), ReadErrorScreen);
  said = 0;
  for (const std::string& line : LogLines())
    said += line.find("(the program's stand-ins \"k11\" among them, not the game's)") != std::string::npos;
  EXPECT_EQ(said, 1u);
  // All twelve the game's: the title's way.
  guest::GameDataEntry last = table.back();
  // The copied entry gets the key and text of index 11, which completes the set.
  last.key = "kPackItemExtensions[11]";
  last.text = kExtensions[11];
  table.push_back(last);
  guest::ResolveGameData(guest::ImageLayout{}, table);
  PackCount = 0;
  log.clear();
  const uint32_t dir = Load("p.pak");
  ASSERT_NE(dir, 0u);
  // The item of unknown kind keeps its place in the directory: three entries stay, and only the
  // texture is handed to a preparation routine.
  EXPECT_EQ(memory::Load16(dir), 3);
  EXPECT_EQ(log, std::vector<std::string>{"texture " + std::to_string(dir + off[0])});
}

TEST_F(PacksTest, AMarkedItemWhoseBlockIsNamedTwiceIsKept) {
  // The second item names the block of the first. Dropping the marked item would take away bytes
  // that the other entry still needs, so the marker does not drop it.
  auto bytes = BuildPack({{"!bshared.k8", 200}, {"zalias.k8", 200, 0}});
  AddFile("p.pak", bytes);
  uint32_t dir = Load("p.pak");
  EXPECT_EQ(memory::Load16(dir), 2);
  EXPECT_EQ(DirName(dir, 0), "shared.k8");  // the marker is still taken off
  EXPECT_EQ(Dir(dir, 0).data, Dir(dir, 1).data);
}

TEST_F(PacksTest, ASharedBlockIsPreparedOnceAndBothEntriesFollowItsMove) {
  auto bytes = BuildPack({{"!adrop.k8", 256}, {"a.tex", 64}, {"b.tex", 64, 1}});
  AddFile("p.pak", bytes);
  uint32_t dir = Load("p.pak");
  ASSERT_EQ(memory::Load16(dir), 2);
  uint32_t moved = Dir(dir, 0).data;
  EXPECT_EQ(Dir(dir, 1).data, moved);
  // The logged address is the one after the move by 256, so the block is moved first and prepared
  // at its final place. A preparation that stores addresses of its data depends on this order. The
  // count of 1 shows that the second entry does not start another preparation.
  EXPECT_EQ(std::count(log.begin(), log.end(), "texture " + std::to_string(moved)), 1);
  EXPECT_EQ(memory::Load8(moved + 1), 16 + 1);
}

TEST_F(PacksTest, ItemKindsReleaseWhatTheirPreparationGivesUp) {
  // What is freed is what the preparation gives up, rounded down to 128. For the sound header 1000
  // - 64 = 936 becomes 896; for the texture 1000 - 100 = 900 also becomes 896; the movie's 512 is
  // a multiple already.
  struct Case {
    const char* name;
    uint32_t size;
    uint32_t freed;  // bytes the following item moves down
  } cases[] = {
      {"s.sfx", 1000, (1000 - 64) & ~127u},  // K6: only the first 64 bytes stay
      {"m.swf", 512, 512},                   // K10: none stays
      {"s.wav", 1000, 0},                    // K5 answering 0: all stays
      {"t.tex", 1000, 896},                  // K2 keeping 100 bytes
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PackCount = 0;
    std::vector<uint32_t> off;
    auto bytes = BuildPack({{k.name, k.size}, {"z.k8", 16}}, &off);
    disc.files.clear();
    AddFile("p.pak", bytes);
    keepAll = 100;
    uint32_t dir = Load("p.pak");
    // The item after the one under test shows the amount freed: its address is its file offset
    // less the bytes reclaimed before it.
    EXPECT_EQ(Dir(dir, 1).data, dir + off[1] - k.freed);
    EXPECT_EQ(PackTableEntry(0).keptSize, bytes.size() - k.freed + 256);
  }
}

// A world item's preparation reads a file of its own, so it waits for reads while its pack is
// being completed: the pack is completed once, and its directory relocated once.
TEST_F(PacksTest, AnItemThatReadsAFileWhilePreparedLeavesItsPackCompletedOnce) {
  std::vector<uint32_t> off;
  auto bytes = BuildPack({{"level.wld", 300}, {"z.k8", 16}}, &off);
  AddFile("level.pak", bytes);
  AddFile("level.dir", std::vector<uint8_t>(64, 0x5A));
  std::vector<uint32_t> prepared;
  // The fake reads a second file in the middle of preparing the first pack's item. That read waits
  // too, and the wait must not take the pack for one still to be completed: a second completion
  // would add the directory's address to entries that hold addresses already.
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(0x78DE1, [&](uint32_t data, uint32_t size) {
    prepared.push_back(data);
    const uint32_t buffer = Alloc(2048);
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x53755, AllocString("level.dir"), buffer, 0u, 0u);
    EXPECT_EQ(memory::Load8(buffer + 63), 0x5A);
    // Answering the full size keeps the whole item, so both blocks have to stay at their file
    // offsets.
    return size;
  });
  const uint32_t dir = Load("level.pak");
  ASSERT_NE(dir, 0u);
  EXPECT_EQ(prepared, (std::vector<uint32_t>{dir + off[0]}));
  EXPECT_EQ(PackCount.Get(), 1);
  EXPECT_EQ(DirName(dir, 0), "level.wld");
  EXPECT_EQ(Dir(dir, 0).data, dir + off[0]);
  EXPECT_EQ(Dir(dir, 1).data, dir + off[1]);
}

TEST_F(PacksTest, SoundItemsGetTheSoundItemFlagWhileTheSetMatches) {
  // Read from guest memory and not spelled out, so the test holds whatever text the set name has.
  const std::string soundSet = memory::ReadGuestCString(kSoundSetName, 32);
  PlantString(kCurrentAudioSetName, soundSet);
  AddFile("p.pak", BuildPack({{"a.wav", 100}}));
  uint32_t dir = Load("p.pak");
  EXPECT_EQ(log.back(), "sound " + std::to_string(Dir(dir, 0).data) + " flag 1");
  // The flag is up while the pack's samples are registered and is down again once the load has
  // ended.
  EXPECT_EQ(SoundItemFlag.Get(), 0);
  PlantString(kCurrentAudioSetName, soundSet + "x");
  Call<guest::Cdecl, void()>(kSetSoundFlagAt);
  EXPECT_EQ(SoundItemFlag.Get(), 0);
}

TEST_F(PacksTest, TextItemsGoThroughTheTextDatabaseSlots) {
  uint32_t db = Alloc(16);
  uint32_t vt = MakeVtable({testing_core::TestRoutine(0x10), testing_core::TestRoutine(0x11)});
  memory::Store32(db, vt);
  Fake<guest::Cdecl, uint32_t()>(0x1C90F, [db]() { return db; });
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      testing_core::TestRoutine(0x10), [&](uint32_t self, uint32_t, uint32_t, uint32_t size) {
        EXPECT_EQ(self, db);
        return size / 4;  // uses a quarter
      });
  // Unloading the file's tables takes its name alone.
  std::vector<std::string> released;
  Fake<guest::Thiscall, uint8_t(uint32_t, uint32_t)>(testing_core::TestRoutine(0x11), [&](uint32_t self, uint32_t name) {
    EXPECT_EQ(self, db);
    released.push_back(memory::ReadGuestCString(name, 16));
    return uint8_t(1);
  });
  std::vector<uint32_t> off;
  auto bytes = BuildPack({{"a.txt", 1024}, {"b.k8", 8}}, &off);
  AddFile("p.pak", bytes);
  uint32_t dir = Load("p.pak");
  // A quarter of 1024 bytes is used, so 768 are given up, exactly six steps of 128, and the next
  // item moves down by all of them.
  EXPECT_EQ(Dir(dir, 1).data, dir + off[1] - 768);
  Call<guest::Cdecl, void(uint32_t)>(kUnloadPackAt, dir);
  EXPECT_EQ(released, (std::vector<std::string>{"a.txt"}));
}

TEST_F(PacksTest, DirectoryBinarySearch) {
  std::vector<Item> items;
  // The names are in sorted order, as the search needs. Five entries let it end at the first, the
  // middle and the last one, at offsets 0, 24 and 48 past the head.
  for (const char* n : {"b.k8", "d.k8", "f.k8", "h.k8", "j.k8"}) items.push_back({n, 4});
  AddFile("p.pak", BuildPack(items));
  uint32_t dir = Load("p.pak");
  auto find = [&](uint32_t d, const char* name) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindEntryAt, d, AllocString(name), 0u);
  };
  EXPECT_EQ(find(dir, "b.k8"), dir + 4);
  EXPECT_EQ(find(dir, "f.k8"), dir + 4 + 24);
  EXPECT_EQ(find(dir, "j.k8"), dir + 4 + 48);
  // The misses lie before the first name, between two names and after the last, so the search has
  // to end from either side.
  for (const char* miss : {"a.k8", "c.k8", "i.k8", "z.k8"}) EXPECT_EQ(find(dir, miss), 0u) << miss;
  uint32_t empty = Alloc(4);
  // A directory without entries and a null directory both answer 0 and are not searched.
  EXPECT_EQ(find(empty, "b.k8"), 0u);
  EXPECT_EQ(find(0, "b.k8"), 0u);
}

TEST_F(PacksTest, EntryByExtensionCountsMatchesAndIgnoresNamesWithoutADot) {
  AddFile("p.pak", BuildPack({{"a.tex", 4}, {"b", 4}, {"c.mdl", 4}, {"d.tex", 4}, {"tex", 4}}));
  uint32_t dir = Load("p.pak");
  uint32_t ext = AllocString("tex");
  // The last argument counts matches from 0. The second match is entry 3, at 4 + 3 * 12, and a
  // third does not exist. The item named just "tex" has no dot and must not be taken for one.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kFindByExtAt, dir, ext, 0)), dir + 4);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kFindByExtAt, dir, ext, 1)), dir + 4 + 36);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kFindByExtAt, dir, ext, 2)), 0u);
}

TEST_F(PacksTest, FindPackItemLoadsOnAMissAndAnswersZeroForAMissingItem) {
  AddFile("p.pak", BuildPack({{"a.k8", 4}, {"b.k8", 4}}));
  // The third argument is 1 here. The pack is not in the table yet, so the lookup itself loads it.
  uint32_t b = FindItem("p.pak", "b.k8");
  ASSERT_NE(b, 0u);
  EXPECT_EQ(memory::Load8(b), 16);
  EXPECT_EQ(PackCount.Get(), 1);
  // A missing item answers 0, but a missing pack ends at the read-error screen, as the last lookup
  // of this test shows.
  EXPECT_EQ(FindItem("p.pak", "c.k8"), 0u);
  EXPECT_EQ(FindItem("P.PAK", "a.k8"), Dir(PackTableEntry(0).data, 0).data);  // found under its lowered name
  EXPECT_EQ(PackCount.Get(), 1);
  try {
    FindItem("gone.pak", "a.k8");
    ADD_FAILURE() << "no error screen";
  } catch (const ReadErrorScreen&) {
  }
}

TEST_F(PacksTest, AStandInNameThatIsNotFoundIsReportedOnce) {
  // The pack the stand-in names is there; the items its other stand-ins name are not.
  AddFile("shadow.pak", BuildPack({{"a.k8", 4}}));
  const auto find = [&](uint32_t pack, uint32_t item) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindItemAt, pack, item, 1u);
  };
  const auto reports = [&](const std::string& text) {
    const std::vector<std::string> lines = LogLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  const std::string item = "the stand-in kShadowModelItemName \"shadow.mdl\" is not found in pack \"shadow.pak\"";
  EXPECT_EQ(find(kShadowPackName, kShadowModelItemName), 0u);
  EXPECT_EQ(reports(item), 1);
  EXPECT_EQ(find(kShadowPackName, kShadowModelItemName), 0u);
  EXPECT_EQ(reports(item), 1) << "once";
  const uint32_t dir = PackTableEntry(0).data;
  // This routine is handed a directory and no pack name, so its report can only say "a pack
  // directory".
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindEntryAt, dir, kShadowTextureItemName, 0u)),
            0u);
  EXPECT_EQ(reports("the stand-in kShadowTextureItemName \"shadow.tex\" is not found in a pack directory"), 1);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kLoadPackAt, kMarkerImagePack)), 0u);
  EXPECT_EQ(reports("the stand-in kMarkerImagePack \"hud.pak\" is not found in the game's packs"), 1);
  // Names of the game's own (here: of the test) are not reported, found or not.
  EXPECT_EQ(FindItem("shadow.pak", "missing.k8"), 0u);
  EXPECT_NE(find(kShadowPackName, AllocString("a.k8")), 0u);
  // Three reports in all: the model item, the texture item and the pack. The lookups with the
  // test's own names have added none.
  EXPECT_EQ(reports("is not found in"), 3);
}

TEST_F(PacksTest, SingleItemEntriesAreSkippedByPackLookups) {
  // The layout of a single-item pack: the item's name at the start of the data and the item itself
  // 256 bytes in. There is no directory, so FindPack must not answer it as one, while FindPackItem
  // still finds the item.
  uint32_t data = Alloc(512);
  PlantString(data, "solo.nam");
  PackEntry& e = PackTableEntry(0);
  memory::WriteGuestCString(kPackTable, "one", 16);
  e.data = data;
  e.flags = 1;
  PackCount = 1;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kFindPackAt, AllocString("one"))), 0u);
  EXPECT_EQ(FindItem("one", "solo.nam"), data + 256);
  // Unloading releases its one item, named by the text at the start of its data.
  Call<guest::Cdecl, void(uint32_t)>(kUnloadPackAt, data);
  EXPECT_EQ(log, (std::vector<std::string>{"release-names " + std::to_string(data + 256)}));
}

// Each kind's preparation and release are its own routines, both handed the item's data.
TEST_F(PacksTest, EachKindIsPreparedAndReleasedByItsOwnRoutines) {
  auto logged = [this](const char* what) {
    return [this, what](uint32_t data) {
      log.push_back(std::string(what) + " " + std::to_string(data));
      return 0u;
    };
  };
  // These replace or add to the fakes of SetUp. Each answers 0, so the whole 200-byte item is
  // given up and 128 bytes of it are reclaimed; the item itself keeps its address, being the
  // first.
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x3D44A, logged("font"));
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x3D461, logged("release-font"));
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x752B2, logged("release-world"));
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x565FA, logged("release-model"));
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(0x78DE1, [this](uint32_t data, uint32_t size) {
    log.push_back("world " + std::to_string(data) + " " + std::to_string(size));
    return 0u;
  });
  struct Case {
    const char* name;
    const char* prepare;  // with the data (and, for a world, its size)
    const char* release;
  } cases[] = {{"f.trc", "font", "release-font"},
               {"n.nam", "names", "release-names"},
               {"w.wld", "world", "release-world"},
               {"m.mdl", "model", "release-model"},
               {"x.k11", nullptr, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PackCount = 0;
    log.clear();
    disc.files.clear();
    std::vector<uint32_t> off;
    AddFile("p.pak", BuildPack({{k.name, 200}, {"z.k8", 16}}, &off));
    const uint32_t dir = Load("p.pak");
    // Taken before the unload, while the directory is still there to be read.
    const std::string data = std::to_string(Dir(dir, 0).data);
    Call<guest::Cdecl, void(uint32_t)>(kUnloadPackAt, dir);
    std::vector<std::string> expected;
    // The last kind has no routine on either side, so its expected log stays empty.
    if (k.prepare)
      expected = {std::string(k.prepare) + " " + data + (std::string(k.prepare) == "world" ? " 200" : ""),
                  std::string(k.release) + " " + data};
    EXPECT_EQ(log, expected);
  }
}

TEST_F(PacksTest, UnloadingBelowALevelKeepsRaisedPacksAndBumpsTheGeneration) {
  for (const char* n : {"a.pak", "b.pak", "c.pak", "d.pak"}) AddFile(n, BuildPack({{"x.tex", 16}}));
  uint32_t a = Load("a.pak"), b = Load("b.pak");
  log.clear();
  // Raising affects the packs already in the table: a and b go to level 2, while c and d are
  // loaded afterwards and start at 0.
  Call<guest::Cdecl, void(int32_t)>(kRaiseLevelsAt, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"raise 2"}));  // the samples are raised with the packs
  uint32_t cdir = Load("c.pak"), d = Load("d.pak");
  EXPECT_EQ(PackTableEntry(0).loadLevel, 2);
  EXPECT_EQ(PackTableEntry(2).loadLevel, 0);
  const uint32_t gen = PackGeneration;
  // The addresses have to be noted now, because the entries they are read from belong to packs
  // that are about to go.
  const std::string cTexture = std::to_string(Dir(cdir, 0).data), dTexture = std::to_string(Dir(d, 0).data);
  log.clear();
  // Level 1 takes c and d, which are at 0, and leaves a and b at 2. Going from the end means that
  // removing an entry does not shift those still to be looked at.
  Call<guest::Cdecl, void(int32_t)>(kUnloadAtOrBelowAt, 1);
  EXPECT_EQ(PackCount.Get(), 2);
  EXPECT_EQ(frees, (std::vector<uint32_t>{d, cdir}));
  // The level's sounds stop first; then the packs from the end, each releasing its texture.
  EXPECT_EQ(log, (std::vector<std::string>{"stop 1", "release-texture " + dTexture, "release-texture " + cTexture}));
  EXPECT_EQ(PackGeneration.Get(), gen + 1);
  Call<guest::Cdecl, void(int32_t)>(kUnloadAtOrBelowAt, 1);
  EXPECT_EQ(PackCount.Get(), 2);
  // The generation moves on even when nothing was unloaded, so cached items are looked up again
  // after every such call.
  EXPECT_EQ(PackGeneration.Get(), gen + 2);
  EXPECT_EQ(PackTableEntry(0).data, a);
  EXPECT_EQ(PackTableEntry(1).data, b);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kMemoryUsedAt)), PackTableEntry(0).keptSize + PackTableEntry(1).keptSize);
  // Removing the first entry moves the later one down.
  Call<guest::Cdecl, void(uint32_t)>(kUnloadPackAt, a);
  EXPECT_EQ(PackCount.Get(), 1);
  EXPECT_EQ(std::string(PackTableEntry(0).name), "b.pak");
  Call<guest::Cdecl, void(uint32_t)>(kUnloadPackAt, 0x1234u);  // not loaded: nothing
  EXPECT_EQ(PackCount.Get(), 1);
}

TEST_F(PacksTest, CachedItemsAreLookedUpAgainAfterAnyGenerationChange) {
  AddFile("p.pak", BuildPack({{"a.k8", 4}}));
  uint32_t rec = Alloc(sizeof(CachedPackItem));
  c.ecx = rec;
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kLazyAt, rec, AllocString("p.pak"), AllocString("a.k8"));
  // The stamp starts as -1, which does not match the current generation, so the first Get makes a
  // real lookup.
  EXPECT_EQ(memory::Load32(rec), 0xFFFFFFFFu);
  auto get = [&] {
    c.ecx = rec;
    return Call<guest::Thiscall, uint32_t(uint32_t)>(kCachedGetAt, rec);
  };
  uint32_t item = get();
  EXPECT_NE(item, 0u);
  // A planted value that no lookup would give: getting it back proves that the cached word was
  // used, and getting the item's address back proves a new lookup.
  memory::Store32(rec + 12, 0x4444);  // a cached value is returned as it is
  EXPECT_EQ(get(), 0x4444u);
  Call<guest::Cdecl, void()>(kBumpAt);
  EXPECT_EQ(get(), item);
  Call<guest::Cdecl, void(int32_t)>(kUnloadAtOrBelowAt, -5);  // unloads nothing, still a new generation
  memory::Store32(rec + 12, 0x4444);
  EXPECT_EQ(get(), item);
}

TEST_F(PacksTest, AsyncLoadsCompleteInTheFrameLoopsWait) {
  auto bytes = BuildPack({{"a.k8", 4}});
  AddFile("bg.pak", bytes);
  uint32_t name = AllocString("bg.pak");
  // The read is reported unfinished once. The first wait with argument 0 therefore returns without
  // completing the pack, and the second completes it.
  disc.pollsBeforeDone = 1;
  EXPECT_NE((Call<guest::Cdecl, uint32_t(uint32_t)>(kLoadPackAsyncAt, name)), 0u);
  // The pack has no table entry yet while its read is in flight, so the buffer carries a fixed tag
  // where LoadPack uses the entry's name.
  EXPECT_EQ(allocs.back().second, kAsyncPackTag);
  EXPECT_EQ(PackCount.Get(), 0);
  Call<guest::Cdecl, void(uint32_t)>(kPacksWaitAt, 0u);
  EXPECT_EQ(PackCount.Get(), 0);
  Call<guest::Cdecl, void(uint32_t)>(kPacksWaitAt, 0u);
  ASSERT_EQ(PackCount.Get(), 1);
  EXPECT_EQ(std::string(PackTableEntry(0).name), "bg.pak");
  EXPECT_EQ(PendingPackByte.Get(), 0);
  // Once the pack is recorded, the same call answers its directory. A file that does not exist
  // stops the title here, where LoadPack would answer 0.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kLoadPackAsyncAt, name)), PackTableEntry(0).data);
  EXPECT_GUEST_TRAP((Call<guest::Cdecl, uint32_t(uint32_t)>(kLoadPackAsyncAt, AllocString("none.pak"))),
                    "fatal-error marker");
}

TEST_F(PacksTest, ArchivesRecordEachPackUnderItsOwnName) {
  auto p1 = BuildPack({{"a.k8", 10}});
  auto p2 = BuildPack({{"b.k8", 3000}});
  std::vector<uint8_t> archive(2048);
  // A record is 40 bytes: the name from its start and the pack's size, little-endian, at +36. The
  // first record with an empty name ends the list.
  auto record = [&](int i, const std::string& name, uint32_t size) {
    std::copy(name.begin(), name.end(), archive.begin() + 40 * i);
    for (int b = 0; b < 4; ++b) archive[40 * i + 36 + b] = uint8_t(size >> (8 * b));
  };
  record(0, "first", uint32_t(p1.size()));
  record(1, "second", uint32_t(p2.size()));
  archive.insert(archive.end(), p1.begin(), p1.end());
  // Each pack starts at a multiple of 2048. The first is 42 bytes long and lies at 2048, so the
  // second goes to 4096.
  archive.resize(4096);
  archive.insert(archive.end(), p2.begin(), p2.end());
  AddFile("all.arc", archive);
  Call<guest::Cdecl, void(uint32_t)>(kLoadArchiveAt, AllocString("all.arc"));
  ASSERT_EQ(PackCount.Get(), 2);
  EXPECT_EQ(std::string(PackTableEntry(0).name), "first");
  EXPECT_EQ(std::string(PackTableEntry(1).name), "second");
  EXPECT_EQ(disc.reads[1].offset, 2048u);
  // Read 0 is the header. The second pack is 32 + 3000 = 3032 bytes long, so its read is rounded
  // up to 4096, while the size kept in the table is the exact one plus 256.
  EXPECT_EQ(disc.reads[2].offset, 4096u);
  EXPECT_EQ(disc.reads[2].length, 4096u);
  EXPECT_EQ(PackTableEntry(1).keptSize, p2.size() + 256);
  EXPECT_EQ(memory::Load8(Dir(PackTableEntry(1).data, 0).data + 2999), uint8_t(2999));
  EXPECT_EQ(FindItem("second", "b.k8"), Dir(PackTableEntry(1).data, 0).data);
}

TEST_F(PacksTest, AnArchiveHeaderHoldsAtMost51Records) {
  auto pack = BuildPack({{"a.k8", 4}});
  std::vector<uint8_t> archive(2048, 0);
  for (int i = 0; i < 51; ++i) {
    std::string name = "p" + std::to_string(i);
    std::copy(name.begin(), name.end(), archive.begin() + 40 * i);
    for (int b = 0; b < 4; ++b) archive[40 * i + 36 + b] = uint8_t(pack.size() >> (8 * b));
  }
  // 51 records of 40 bytes fill 2040 of the 2048. A letter here looks like the start of a further
  // name, so a loop bounded by empty names alone would go on to a 52nd record reaching past the
  // header.
  archive[2040] = 'x';  // the eight bytes after the last record are not a record
  for (int i = 0; i < 51; ++i) {
    // Pads up to the start of pack i at 2048 * (i + 1); for the first one the header has that
    // length already.
    archive.resize(2048 * (i + 1));
    archive.insert(archive.end(), pack.begin(), pack.end());
  }
  AddFile("big.arc", archive);
  Call<guest::Cdecl, void(uint32_t)>(kLoadArchiveAt, AllocString("big.arc"));
  EXPECT_EQ(PackCount.Get(), 51);
  EXPECT_EQ(std::string(PackTableEntry(50).name), "p50");
}

TEST_F(PacksTest, TheTableAndItsNamesHaveBoundsThatStopWithAClearMessage) {
  AddFile("p.pak", BuildPack({{"a.k8", 4}}));
  // The table is only said to be full; its entries are not filled in. The load must stop before it
  // would write an entry past the last of the 64.
  PackCount = kPackTableSize;
  EXPECT_GUEST_TRAP(Load("p.pak"), "pack table full");
  PackCount = 0;
  // The text has 16 characters and the name field holds 15 and the NUL. No such file is on the
  // disc, so the stop also shows that the length is checked before a missing pack would answer 0.
  EXPECT_GUEST_TRAP(Load("a-name-of-16-chr"), "longer than 15");
  EXPECT_EQ(Load("p.pak") != 0, true);
}

TEST_F(PacksTest, PackAllocationsBracketTheHooksOnlyWhileSet) {
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kPackAllocAt, 100u, 5u);
  EXPECT_TRUE(hookCalls.empty());
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kSetHooksAt, 0x1DE2B0u)), 0x1DE2B0u);
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kPackAllocAt, 100u, 5u);
  // The hook table is put in place before the allocation and 0 after it, so other allocations are
  // not affected. Size and tag go through unchanged: the extra 256 bytes of a pack are added by
  // LoadPack, not here.
  EXPECT_EQ(hookCalls, (std::vector<uint32_t>{0x1DE2B0, 0}));
  EXPECT_EQ(allocs.back(), (std::pair<uint32_t, uint32_t>{100, 5}));
}

TEST_F(PacksTest, NamePrefixesAndTheFlagByte) {
  uint32_t text = AllocString("!bname.tex"), prefix = AllocString("!b");
  c.esi = text;
  c.edi = prefix;
  // The text comes in esi and the prefix in edi. A match answers 1 and moves the rest of the text
  // down in place, so a second call finds no prefix, answers 0 and leaves the text as it is.
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Esi, guest::Reg::Edi>, uint32_t(uint32_t, uint32_t)>(kStripAt, text, prefix)),
            1u);
  EXPECT_EQ(memory::ReadGuestCString(text, 32), "name.tex");
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Esi, guest::Reg::Edi>, uint32_t(uint32_t, uint32_t)>(kStripAt, text, prefix)),
            0u);
  Call<guest::Cdecl, void()>(kSetFlagAt);
  EXPECT_EQ(PackFlag.Get(), 1);
  Call<guest::Cdecl, void()>(kClearFlagAt);
  EXPECT_EQ(PackFlag.Get(), 0);
  uint32_t missing = AllocString("nope.pak");
  try {
    Call<guest::Cdecl, uint32_t(uint32_t)>(kLoadPackByNameAt, missing);
    ADD_FAILURE();
  } catch (const ReadErrorScreen& e) {
    // LoadPackByName gives the error screen the very address it was called with, where LoadPack
    // would answer 0.
    EXPECT_EQ(e.name, missing);
  }
}

// A pack whose directory's count does not fit it is read in as the title has it, and named in
// the log with what is wrong, once.
TEST_F(PacksTest, ADirectoryWhoseCountDoesNotFitThePackIsNamedOnce) {
  // Changes the count alone, so directory, names and blocks still are those of the pack as built.
  auto withCount = [](std::vector<uint8_t> b, uint16_t n) {
    b[0] = uint8_t(n), b[1] = uint8_t(n >> 8);
    return b;
  };
  const std::vector<uint8_t> three = BuildPack({{"a.k8", 40}, {"b.k8", 50}, {"c.k8", 60}});
  std::vector<uint8_t> outside = three;
  // The third item's bytes far past the pack's end.
  for (int b = 0; b < 4; ++b) outside[4 + 12 * 2 + 4 + b] = uint8_t(0x7FFF0000u >> (8 * b));
  const std::vector<uint8_t> two = BuildPack({{"a.k8", 40}, {"b.k8", 50}});
  const struct {
    const char* pack;
    std::vector<uint8_t> file;
    std::string says;
  } cases[] = {
      {"dmg_huge.pak", withCount(two, 0x0FFF), "its directory gives 4095 items, more than its " +
                                                   std::to_string(two.size()) + " bytes hold"},
      {"dmg_outside.pak", outside, "its directory gives 3 items, but item 3 lies outside its " +
                                       std::to_string(three.size()) + " bytes"},
      {"dmg_more.pak", withCount(two, 3), "its directory gives 3 items, but item 3 lies outside its " +
                                              std::to_string(two.size()) + " bytes"},
      {"dmg_fewer.pak", withCount(three, 2), "its directory gives 2 items, but item c.k8 follows them"},
  };
  // The record of damaged files outlasts a load, and the check below expects the first pack of
  // this test to be the first in it. It is emptied again at the end so that nothing is left for
  // later tests.
  runtime::ForgetDamagedFiles();
  for (const auto& k : cases) {
    AddFile(k.pack, k.file);
    // The title goes on with the count as it is, where it may stop itself.
    uint32_t dir = 0;
    // The report has to be there whether or not the title gets through the load, so a stop is
    // caught and the log is checked either way.
    try {
      dir = Load(k.pack);
    } catch (const runtime::GuestTrapped&) {
    }
    if (std::string(k.pack) == "dmg_fewer.pak") {
      ASSERT_NE(dir, 0u);
      // With the count lowered to 2 the third entry is outside the directory, so its item cannot
      // be found although its bytes are in the file.
      EXPECT_EQ(memory::Load16(dir), 2);
      EXPECT_EQ(FindItem("dmg_fewer.pak", "c.k8"), 0u);
      // Read in again, it is not named again.
      Call<guest::Cdecl, void(uint32_t)>(kUnloadPackAt, dir);
      EXPECT_NE(Load(k.pack), 0u);
    }
    if (std::string(k.pack) == "dmg_outside.pak") EXPECT_NE(dir, 0u);
    // Lines are matched to their end, so the whole verdict counts. Item numbers in it start from
    // 1: the third entry is "item 3".
    int found = 0;
    for (const std::string& l : LogLines())
      found += l.ends_with(std::string("error: files: the pack ") + k.pack + " is damaged: " + k.says + "\n");
    EXPECT_EQ(found, 1) << k.pack;
    // The first is what a later stop tells the player of.
    EXPECT_EQ(runtime::DamagedFiles(), "the pack dmg_huge.pak is damaged") << k.pack;
  }
  runtime::ForgetDamagedFiles();
  // A pack whose count fits says nothing.
  AddFile("sound.pak", three);
  EXPECT_NE(Load("sound.pak"), 0u);
  for (const std::string& l : LogLines()) EXPECT_EQ(l.find("sound.pak"), std::string::npos) << l;
}

}  // namespace
}  // namespace core
