#include "host/shell/release.h"

#include <gtest/gtest.h>

#include "host/shell/xbe_builder.h"

namespace {

// sha1sum of the file XbeBuilder::Minimal().Build() gives.
constexpr const char* kSyntheticXbeSha1 = "d7ff14aaa41c9b63a35539bfbc6a1371f30cea8f";

TEST(ReleaseTest, ComparesTheSha1OfTheWholeFile) {
  // The SHA-1 of "abc" from the published test vectors, in both cases.
  const std::string abc = "abc";
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(abc.data()), abc.size());
  auto same = boot::CheckRelease(bytes, "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(same.check, boot::ReleaseCheck::kSame);
  EXPECT_EQ(same.digest, "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(boot::CheckRelease(bytes, "").check, boot::ReleaseCheck::kUnpinned);

  // A synthetic image; its digest was taken with sha1sum from the file the builder writes.
  std::vector<uint8_t> xbe = boot_test::XbeBuilder::Minimal().Build();
  auto synthetic = boot::CheckRelease(xbe, kSyntheticXbeSha1);
  EXPECT_EQ(synthetic.check, boot::ReleaseCheck::kSame) << synthetic.digest;
  xbe[0x2000] ^= 1;  // one bit of a section changed: another release
  auto changed = boot::CheckRelease(xbe, kSyntheticXbeSha1);
  EXPECT_EQ(changed.check, boot::ReleaseCheck::kDifferent);
  EXPECT_NE(changed.digest, kSyntheticXbeSha1);
}

}  // namespace
