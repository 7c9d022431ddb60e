#include "host/shell/disc_image.h"

#include <gtest/gtest.h>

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
