/*
 * Pins down the accepted spellings of guest paths and device roots. Each path is parsed and
 * compared with the one canonical root and component list it must produce, and roots are checked
 * at the edges of the valid partition range.
 */
#include "host/shell/xbox_paths.h"

#include <gtest/gtest.h>

namespace files {
namespace {

TEST(XboxPathsTest, CanonicalForms) {
  struct Case {
    const char* path;
    const char* root;
    std::vector<std::string> components;
  };
  // The rows show that roots are upper-cased while components keep their case, as in "Level1.PAK",
  // and that a bare drive gives an empty list.
  const Case cases[] = {
      {"D:\\res\\level1.pak", "\\??\\D:", {"res", "level1.pak"}},
      {"d:/res//./Level1.PAK", "\\??\\D:", {"res", "Level1.PAK"}},
      {"U:\\", "\\??\\U:", {}},
      {"T:", "\\??\\T:", {}},
      {"\\??\\z:\\cache\\a.bin", "\\??\\Z:", {"cache", "a.bin"}},
      {"D:\\res\\sub\\..\\font.lmp", "\\??\\D:", {"res", "font.lmp"}},
      {"\\Device\\CdRom0\\default.xbe", "\\DEVICE\\CDROM0", {"default.xbe"}},
      {"\\device\\harddisk0\\partition5\\x", "\\DEVICE\\HARDDISK0\\PARTITION5", {"x"}},
      {"\\Device\\Harddisk0\\Partition1\\UDATA\\..\\TDATA", "\\DEVICE\\HARDDISK0\\PARTITION1", {"TDATA"}},
      {"D:\\.hidden\\a b.txt", "\\??\\D:", {".hidden", "a b.txt"}},
      {"D:\\console.log", "\\??\\D:", {"console.log"}},  // a device name only as a whole base
  };
  for (const Case& k : cases) {
    std::string reason;
    auto p = ParseGuestPath(k.path, &reason);
    // An ASSERT, because the next lines dereference the result; the reason shows why a path was
    // refused.
    ASSERT_TRUE(p.has_value()) << k.path << ": " << reason;
    EXPECT_EQ(p->root, k.root) << k.path;
    EXPECT_EQ(p->components, k.components) << k.path;
  }
}

TEST(XboxPathsTest, DeviceRoots) {
  EXPECT_EQ(ParseDeviceRoot("\\DEVICE\\CDROM0").device, Device::CdRom);
  EXPECT_EQ(ParseDeviceRoot("\\DEVICE\\HARDDISK0\\PARTITION1").partition, 1);
  EXPECT_EQ(ParseDeviceRoot("\\DEVICE\\HARDDISK0\\PARTITION7").partition, 7);
  EXPECT_EQ(ParseDeviceRoot("\\DEVICE\\HARDDISK0\\PARTITION0").device, Device::None);  // the raw disk
  // Partitions 1 and 7 are the outermost valid ones, so 0 and 8 test the first value beyond each
  // end.
  EXPECT_EQ(ParseDeviceRoot("\\DEVICE\\HARDDISK0\\PARTITION8").device, Device::None);
  EXPECT_EQ(ParseDeviceRoot("\\DEVICE\\CDROM1").device, Device::None);
}

}  // namespace
}  // namespace files
