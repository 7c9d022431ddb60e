#include "host/shell/disc_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/shell/disc_image_writer.h"
#include "host/shell/files_testing.h"

namespace files {
namespace {

using files_testing::Pattern;

std::unique_ptr<DiscImage> OpenImage(std::vector<uint8_t> bytes) {
  std::string error;
  auto image = DiscImage::Open(std::make_unique<MemorySource>(std::move(bytes)), &error);
  EXPECT_TRUE(image) << error;
  return image;
}

TEST(DiscImageTest, LooksUpNamesIgnoringCaseAndReadsAtAnyOffset) {
  DiscImageWriter w;
  w.AddFile("default.xbe", Pattern(5000));
  w.AddFile("res/Level1.pak", Pattern(10000, 7));
  w.AddFile("res/empty.bin", {});
  w.AddFolder("res/empty folder");
  // Enough entries that the folder's table spans sectors.
  for (int i = 0; i < 150; ++i) w.AddFile("many/entry_with_a_long_name_" + std::to_string(i) + ".dat", {uint8_t(i)});
  auto image = OpenImage(w.Build());
  ASSERT_TRUE(image);

  auto pak = image->Lookup(std::vector<std::string>{"RES", "level1.PAK"});
  ASSERT_TRUE(pak);
  EXPECT_FALSE(pak->IsDirectory());
  EXPECT_EQ(pak->size, 10000u);
  std::vector<uint8_t> buf(3000);
  ASSERT_EQ(image->Read(*pak, 2047, buf.data(), buf.size()), 3000u);  // across a sector boundary
  EXPECT_EQ(0, std::memcmp(buf.data(), Pattern(10000, 7).data() + 2047, 3000));
  EXPECT_EQ(image->Read(*pak, 9000, buf.data(), buf.size()), 1000u);  // clipped at the end
  EXPECT_EQ(image->Read(*pak, 10000, buf.data(), buf.size()), 0u);

  auto empty = image->Lookup(std::vector<std::string>{"res", "empty.bin"});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size, 0u);
  auto folder = image->Lookup(std::vector<std::string>{"res", "EMPTY FOLDER"});
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->IsDirectory());
  EXPECT_TRUE(image->List(*folder).empty());

  auto many = image->Lookup(std::vector<std::string>{"many"});
  ASSERT_TRUE(many);
  EXPECT_GT(many->size, kDiscSectorSize);
  EXPECT_EQ(image->List(*many).size(), 150u);
  for (int i = 0; i < 150; i += 37) {
    auto e = image->Lookup(std::vector<std::string>{"many", "ENTRY_WITH_A_LONG_NAME_" + std::to_string(i) + ".DAT"});
    ASSERT_TRUE(e) << i;
    uint8_t b = 0xEE;
    EXPECT_EQ(image->Read(*e, 0, &b, 1), 1u);
    EXPECT_EQ(b, uint8_t(i));
  }
  EXPECT_FALSE(image->Lookup(std::vector<std::string>{"res", "missing.pak"}));
  EXPECT_FALSE(image->Lookup(std::vector<std::string>{"default.xbe", "inner"}));  // a file is no folder
  EXPECT_TRUE(image->Lookup(std::vector<std::string>{})->IsDirectory());
}

TEST(DiscImageTest, FindsTheGamePartitionOfAWholeDiscImage) {
  DiscImageWriter w;
  w.AddFile("default.xbe", Pattern(100));
  auto image = OpenImage(w.Build(0x2080000));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->partitionOffset(), 0x2080000u);
  auto xbe = image->Lookup(std::vector<std::string>{"default.xbe"});
  ASSERT_TRUE(xbe);
  uint8_t b[2];
  ASSERT_EQ(image->Read(*xbe, 98, b, 2), 2u);
  EXPECT_EQ(b[0], 98);
  EXPECT_EQ(b[1], 99);
}

TEST(DiscImageTest, RefusesImagesWithoutTheVolumeDescriptor) {
  std::string error;
  EXPECT_FALSE(DiscImage::Open(std::make_unique<MemorySource>(std::vector<uint8_t>(100000)), &error));
  EXPECT_NE(error.find("MICROSOFT*XBOX*MEDIA"), std::string::npos);
  EXPECT_FALSE(DiscImage::Open(std::make_unique<MemorySource>(std::vector<uint8_t>(10)), &error));
}

// Tables a damaged or hostile image can hold: the walk ends and never reads past the table.
TEST(DiscImageTest, DamagedTablesEndTheWalk) {
  auto entry = [](std::vector<uint8_t>& t, size_t at, uint16_t left, uint16_t right, const std::string& name) {
    if (t.size() < at + 14 + name.size()) t.resize(at + 14 + name.size(), 0xFF);
    t[at] = uint8_t(left), t[at + 1] = uint8_t(left >> 8);
    t[at + 2] = uint8_t(right), t[at + 3] = uint8_t(right >> 8);
    std::memset(&t[at + 4], 0, 8);
    t[at + 12] = 0;
    t[at + 13] = uint8_t(name.size());
    std::memcpy(&t[at + 14], name.data(), name.size());
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> table;
    size_t expected;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> t;
    entry(t, 0, 4, 4, "a");  // both children at offset 16
    entry(t, 16, 4, 0, "b");  // b's left is itself
    cases.push_back({"a loop back to itself", t, 2});
  }
  {
    std::vector<uint8_t> t;
    entry(t, 0, 0, 4, "a");
    entry(t, 16, 0, 0, "b");
    t[13] = 200;  // the root's name runs past the table: nothing below it is reached
    cases.push_back({"a name past the table", t, 0});
  }
  {
    std::vector<uint8_t> t;
    entry(t, 0, 0, 0xFFFE, "a");  // right child far outside
    cases.push_back({"a child outside the table", t, 1});
  }
  {
    std::vector<uint8_t> t(2048, 0xFF);
    cases.push_back({"only padding", t, 0});
  }
  cases.push_back({"shorter than an entry", std::vector<uint8_t>(13, 0), 0});
  for (const Case& k : cases) EXPECT_EQ(ParseDirectoryTable(k.table).size(), k.expected) << k.what;
}

// An image cut short: the files and folders whose bytes run past its end are counted, the one
// the cut goes through (or the first wholly lost) named, and reads of a file past the end come
// back short.
TEST(DiscImageTest, ACutImageTellsWhatLiesPastItsEnd) {
  DiscImageWriter w;
  w.AddFile("default.xbe", Pattern(3000, 1));
  w.AddFile("font", Pattern(5000, 2));
  w.AddFile("media/fe_menus", Pattern(6000, 3));
  w.AddFile("media/empty.bin", {});
  w.AddFile("system", Pattern(7000, 4));
  for (const uint64_t partition : {uint64_t(0), uint64_t(0x2080000)}) {
    const std::vector<uint8_t> whole = w.Build(partition);
    auto probe = OpenImage(whole);
    ASSERT_TRUE(probe);
    // Where each file starts in the image, as its entry says.
    auto start = [&](std::vector<std::string> path) {
      return partition + uint64_t(probe->Lookup(path)->sector) * kDiscSectorSize;
    };
    const uint64_t font = start({"font"}), menus = start({"media", "fe_menus"}), system = start({"system"});
    ASSERT_LT(font, menus);
    ASSERT_LT(menus, system);
    struct Cut {
      const char* what;
      uint64_t size;
      uint64_t count;
      std::string first;
    };
    const Cut cuts[] = {
        {"whole", whole.size(), 0, ""},
        {"1000 bytes into the last file", system + 1000, 1, "system"},
        {"one byte short of the last file's end", system + 6999, 1, "system"},
        {"at the last file's end", system + 7000, 0, ""},
        {"10 bytes into the font", font + 10, 3, "font"},
        {"right after the font", font + 5000, 2, "media\\fe_menus"},
        {"right before the font", font, 3, "font"},
    };
    for (const Cut& k : cuts) {
      SCOPED_TRACE(std::string(k.what) + (partition ? ", whole-disc image" : ""));
      auto image = OpenImage(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(k.size)));
      ASSERT_TRUE(image);
      const DiscImage::PastTheEnd lost = image->EntriesPastTheEnd();
      EXPECT_EQ(lost.count, k.count);
      EXPECT_EQ(lost.first, k.first);
    }
    // The file the cut goes through reads up to the end and no further; its size stays the
    // entry's.
    auto image = OpenImage(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(font + 10)));
    ASSERT_TRUE(image);
    auto entry = image->Lookup(std::vector<std::string>{"font"});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size, 5000u);
    std::vector<uint8_t> buf(5000, 0xEE);
    ASSERT_EQ(image->Read(*entry, 0, buf.data(), buf.size()), 10u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 10), std::vector<uint8_t>(Pattern(10, 2)));
    EXPECT_EQ(buf[10], 0xEE);
    EXPECT_EQ(image->Read(*entry, 4, buf.data(), 100), 6u);
    EXPECT_EQ(image->Read(*entry, 10, buf.data(), 100), 0u);
    EXPECT_EQ(image->Read(*entry, 4000, buf.data(), 100), 0u);
    // Which of its ranges the image holds: those that end by the cut; a range is clipped to the
    // file, and one at the file's end asks for nothing.
    const struct {
      uint64_t offset, size;
      bool held;
    } ranges[] = {
        {0, 10, true}, {0, 11, false}, {9, 1, true},     {10, 1, false},    {4000, 100, false},
        {4999, 2, false}, {5000, 100, true}, {0, 0, true}, {7, 0, true},
    };
    for (const auto& r : ranges) EXPECT_EQ(image->Holds(*entry, r.offset, r.size), r.held) << r.offset << "+" << r.size;
    // A file before the cut is held whole, a read rounded up past its end too.
    auto xbe = image->Lookup(std::vector<std::string>{"default.xbe"});
    ASSERT_TRUE(xbe);
    EXPECT_TRUE(image->Holds(*xbe, 0, 2 * kDiscSectorSize));
    EXPECT_TRUE(image->Holds(*xbe, 2999, 1));
    // So is the last file of an image that ends with its last byte, whose sector's rest is gone.
    auto ends = OpenImage(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(system + 7000)));
    ASSERT_TRUE(ends);
    auto last = ends->Lookup(std::vector<std::string>{"system"});
    ASSERT_TRUE(last);
    EXPECT_TRUE(ends->Holds(*last, 0, 4 * kDiscSectorSize));
    EXPECT_TRUE(ends->Holds(*last, 6999, kDiscSectorSize));
  }
}

// A file placed last: its bytes follow every other file's, so a cut where they begin loses it
// alone; a path that names a folder or nothing changes no place.
TEST(DiscImageTest, AFilePlacedLastIsTheOneACutThereLoses) {
  auto writer = [](const char* last) {
    DiscImageWriter w;
    w.AddFile("default.xbe", Pattern(3000, 1));
    w.AddFile("font", Pattern(5000, 2));
    w.AddFile("media/fe_menus", Pattern(6000, 3));
    w.AddFile("system", Pattern(7000, 4));
    if (last) w.PlaceLast(last);
    return w;
  };
  const std::vector<uint8_t> walked = writer(nullptr).Build();
  EXPECT_EQ(writer("media").Build(), walked);
  EXPECT_EQ(writer("media/none").Build(), walked);
  const std::vector<uint8_t> whole = writer("font").Build();
  EXPECT_EQ(whole.size(), walked.size());
  auto probe = OpenImage(whole);
  ASSERT_TRUE(probe);
  const uint64_t font = uint64_t(probe->Lookup(std::vector<std::string>{"font"})->sector) * kDiscSectorSize;
  EXPECT_EQ(font + 3 * kDiscSectorSize, whole.size());  // its 5000 bytes take three sectors
  auto image = OpenImage(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(font)));
  ASSERT_TRUE(image);
  const DiscImage::PastTheEnd lost = image->EntriesPastTheEnd();
  EXPECT_EQ(lost.count, 1u);
  EXPECT_EQ(lost.first, "font");
  const struct {
    std::vector<std::string> path;
    std::vector<uint8_t> bytes;
  } kept[] = {{{"default.xbe"}, Pattern(3000, 1)}, {{"media", "fe_menus"}, Pattern(6000, 3)}, {{"system"}, Pattern(7000, 4)}};
  for (const auto& k : kept) {
    auto e = image->Lookup(k.path);
    ASSERT_TRUE(e) << k.path.back();
    std::vector<uint8_t> buf(k.bytes.size() + 1, 0xEE);
    EXPECT_EQ(image->Read(*e, 0, buf.data(), buf.size()), k.bytes.size()) << k.path.back();
    buf.pop_back();
    EXPECT_EQ(buf, k.bytes) << k.path.back();
  }
}

// A folder whose table lies past the end counts once, what it held unknown; a table that names
// a folder seen before adds nothing.
TEST(DiscImageTest, FoldersPastTheEndCountOnceAndLoopsEndTheWalk) {
  DiscImageWriter w;
  w.AddFile("default.xbe", Pattern(3000, 1));
  w.AddFile("media/fe_menus", Pattern(6000, 3));
  w.AddFile("media/fe_start", Pattern(6000, 5));
  std::vector<uint8_t> bytes = w.Build();
  auto probe = OpenImage(bytes);
  ASSERT_TRUE(probe);
  const uint32_t rootTable = probe->root().sector * kDiscSectorSize;
  // The root's entry for "media": its sector word sits 10 bytes before the name.
  const std::string name = "media";
  auto at = std::search(bytes.begin() + rootTable, bytes.begin() + rootTable + kDiscSectorSize, name.begin(), name.end());
  ASSERT_NE(at, bytes.begin() + rootTable + kDiscSectorSize);
  const size_t sectorWord = size_t(at - bytes.begin()) - 10;
  auto setSector = [&](uint32_t sector) {
    for (int i = 0; i < 4; ++i) bytes[sectorWord + i] = uint8_t(sector >> (8 * i));
  };
  setSector(uint32_t(bytes.size() / kDiscSectorSize) + 5);
  auto past = OpenImage(bytes);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->EntriesPastTheEnd().count, 1u);
  EXPECT_EQ(past->EntriesPastTheEnd().first, "media");
  // "media" is the root itself again: the walk ends, and nothing lies past the end.
  setSector(probe->root().sector);
  for (int i = 0; i < 4; ++i) bytes[sectorWord + 4 + i] = uint8_t(probe->root().size >> (8 * i));
  auto loop = OpenImage(bytes);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->EntriesPastTheEnd().count, 0u);
}

TEST(DiscImageTest, RootOutsideTheImageReadsAsEmpty) {
  DiscImageWriter w;
  w.AddFile("a.bin", Pattern(10));
  std::vector<uint8_t> bytes = w.Build();
  const size_t descriptor = kVolumeDescriptorSector * kDiscSectorSize;
  bytes[descriptor + 20] = 0xFF, bytes[descriptor + 21] = 0xFF, bytes[descriptor + 22] = 0xFF;  // root sector
  auto image = OpenImage(bytes);
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->Lookup(std::vector<std::string>{"a.bin"}));
  DiscEntry bogus{0xFFFFFFFF, 0xFFFFFFFF, 0, "x"};
  uint8_t b[16];
  EXPECT_EQ(image->Read(bogus, 0xFFFFFF00, b, sizeof b), 0u);
}

}  // namespace
}  // namespace files
