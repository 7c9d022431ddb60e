/*
 * Drives the saved-game and data-signature calls through their guest entries against a real folder
 * tree on a temporary hard disk. The fixture mounts an image holding the icon and sets a signature
 * key; WriteSave then creates a saved game and writes the data with its signature behind it, and
 * ReadSave recomputes that signature and compares. Both helpers sign through the same begin,
 * update and end calls, so the key in force must be the same at writing and at reading. The tests
 * check the digests against known HMAC-SHA1 results, then listing, overwriting, tampering,
 * deletion and the mapping from display names to host folders.
 */
#include "title/libs/xapi_saves.h"

#include <gtest/gtest.h>

#include "host/kernel/crypto.h"
#include "host/shell/saves.h"
#include "host/shell/settings.h"
#include "title/libs/xapi_testing.h"

namespace xapi {
namespace {

using namespace xapi_testing;
using files_testing::Pattern;

// Length of the data part of savedata.dat; the signature starts at this offset. WriteSave sizes
// its guest buffer and its write by this constant, so a vector handed to it must have exactly this
// length.
constexpr uint32_t kSaveDataSize = 53248;

class XapiSavesTest : public XapiTest {
 protected:
  void SetUp() override {
    XapiTest::SetUp();
    files::DiscImageWriter w;
    w.AddFile("media/saveimage.xbx", files_testing::Bytes("icon"));
    MountImage(w);
    // A fixed 16-byte key keeps Sign independent of the settings. Tests that need another key
    // replace or clear this one after SetUp.
    const std::vector<uint8_t> key(16, 0x5A);
    SetDataSignatureKey(key);
  }
  // Copies the text into guest memory as 16-bit units and returns its address. Space is taken for
  // one unit more than the text, so "Halvern 1" with 9 units takes 20 bytes. The loop stores only
  // the text, so the terminator relies on that last unit being zero already.
  uint32_t WideString(const std::u16string& text) {
    const uint32_t at = Alloc(uint32_t(2 * (text.size() + 1)), 4);
    for (size_t i = 0; i < text.size(); ++i) memory::Store16(at + 2 * uint32_t(i), text[i]);
    return at;
  }
  std::string FolderPath(uint32_t buffer) { return memory::ReadGuestCString(buffer, 256); }
  // Signs the guest bytes [data, data + size) through the signature calls.
  std::vector<uint8_t> Sign(uint32_t data, uint32_t size) {
    // A signature handle serves for one digest: the end call writes the result and retires the
    // handle, so each use of Sign begins a new one.
    const uint32_t h = Call<guest::Stdcall, S1>(kBeginDataSignature, 0u);
    EXPECT_NE(h, kInvalidHandle);
    EXPECT_EQ((Call<guest::Stdcall, S3>(kUpdateDataSignature, h, data, size)), kErrorSuccess);
    const uint32_t digest = Alloc(kSignatureSize);
    EXPECT_EQ((Call<guest::Stdcall, S2>(kEndDataSignature, h, digest)), kErrorSuccess);
    std::vector<uint8_t> out(kSignatureSize);
    memory::CopyFromGuest(out.data(), digest, kSignatureSize);
    return out;
  }
  // The worker's save: create the saved game, write the data and its signature, copy the icon.
  std::string WriteSave(const std::u16string& name, const std::vector<uint8_t>& bytes) {
    const uint32_t folder = Alloc(256);
    // Disposition 4 is open-always: a new name creates a folder and a known name gives back the
    // existing one, which is what lets a second save under the same name return the same path. The
    // last argument is the size of the folder buffer.
    EXPECT_EQ((Call<guest::Stdcall, S6>(kCreateSaveGame, AllocString("U:\\"), WideString(name), 4u, 0u, folder, 256u)),
              kErrorSuccess);
    const std::string path = FolderPath(folder);
    // The folder path ends in a backslash, so file names are appended directly. Disposition 2 is
    // create-always, which empties an existing file; old data cannot remain behind a new save.
    const uint32_t h = Open(path + "savedata.dat", kGenericWrite, 2);
    EXPECT_NE(h, kInvalidHandle);
    const uint32_t data = Alloc(kSaveDataSize), count = Alloc(4);
    memory::CopyToGuest(data, bytes.data(), bytes.size());
    EXPECT_EQ((Call<guest::Stdcall, S5>(kWriteFile, h, data, kSaveDataSize, count, 0u)), 1u);
    EXPECT_EQ(memory::Load32(count), kSaveDataSize);
    const std::vector<uint8_t> signature = Sign(data, kSaveDataSize);
    const uint32_t sig = Alloc(kSignatureSize);
    memory::CopyToGuest(sig, signature.data(), kSignatureSize);
    // This write carries on at the file position the data write left, so the signature lands
    // directly behind the 53248 data bytes, where ReadSave looks for it.
    EXPECT_EQ((Call<guest::Stdcall, S5>(kWriteFile, h, sig, kSignatureSize, count, 0u)), 1u);
    // The handle is closed before the path is returned, so the file is finished and no longer held
    // when ReadSave opens it.
    objects::CloseHandle(h);
    Call<guest::Stdcall, S3>(kCopyFile, AllocString("D:\\media\\saveimage.xbx"), AllocString(path + "saveimage.xbx"), 0u);
    return path;
  }
  // The worker's read: data, signature check, nothing after the signature.
  bool ReadSave(const std::string& path, std::vector<uint8_t>& bytes) {
    // Disposition 3 opens only an existing file. When there is none, the result is false and the
    // caller's vector keeps its old contents.
    const uint32_t h = Open(path + "savedata.dat", kGenericRead, 3);
    if (h == kInvalidHandle) return false;
    const uint32_t data = Alloc(kSaveDataSize), stored = Alloc(kSignatureSize), extra = Alloc(20), count = Alloc(4);
    // Success alone is not enough: a read that meets the end of the file also returns 1 but with a
    // smaller count, so a truncated save is caught by the count.
    bool good = Call<guest::Stdcall, S5>(kReadFile, h, data, kSaveDataSize, count, 0u) == 1 &&
                memory::Load32(count) == kSaveDataSize;
    const std::vector<uint8_t> computed = Sign(data, kSaveDataSize);
    // From here a failure skips the remaining reads through the short circuit, yet the function
    // runs on to the end so that the handle is closed.
    good = good && Call<guest::Stdcall, S5>(kReadFile, h, stored, kSignatureSize, count, 0u) == 1 &&
           memory::Load32(count) == kSignatureSize;
    std::vector<uint8_t> storedBytes(kSignatureSize);
    memory::CopyFromGuest(storedBytes.data(), stored, kSignatureSize);
    good = good && storedBytes == computed;
    // At the exact end of the file this read may succeed with a count of zero, which is accepted.
    // Even one byte delivered after the signature makes the save bad.
    good = good && !(Call<guest::Stdcall, S5>(kReadFile, h, extra, 20u, count, 0u) == 1 && memory::Load32(count) > 0);
    objects::CloseHandle(h);
    // The data is handed out even when the check failed, so callers must look at the result before
    // they use it.
    bytes.resize(kSaveDataSize);
    memory::CopyFromGuest(bytes.data(), data, kSaveDataSize);
    return good;
  }
};

// RFC 2202, HMAC-SHA1 test cases 1 and 2.
TEST_F(XapiSavesTest, DataSignaturesAreHmacSha1WithTheKeyFromTheSettings) {
  struct Case {
    std::vector<uint8_t> key;
    std::string data;
    const char* digest;
  };
  const Case cases[] = {
      {std::vector<uint8_t>(20, 0x0B), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
  };
  for (const Case& k : cases) {
    // The key is set before the begin call, so each case signs under its own key instead of the
    // one from SetUp.
    SetDataSignatureKey(k.key);
    const uint32_t data = AllocString(k.data);
    const uint32_t h = Call<guest::Stdcall, S1>(kBeginDataSignature, 0u);
    ASSERT_NE(h, kInvalidHandle);
    // Fed in two calls, as the title may feed it.
    EXPECT_EQ((Call<guest::Stdcall, S3>(kUpdateDataSignature, h, data, 3u)), kErrorSuccess);
    // "Hi There" goes in as 3 bytes and then 5. The digest still has to equal that of the whole
    // text, so the state must carry over between updates.
    EXPECT_EQ((Call<guest::Stdcall, S3>(kUpdateDataSignature, h, data + 3, uint32_t(k.data.size() - 3))), kErrorSuccess);
    const uint32_t digest = Alloc(kSignatureSize);
    EXPECT_EQ((Call<guest::Stdcall, S2>(kEndDataSignature, h, digest)), kErrorSuccess);
    std::vector<uint8_t> got(kSignatureSize);
    memory::CopyFromGuest(got.data(), digest, kSignatureSize);
    EXPECT_EQ(crypto::ToHex(got), k.digest);
    EXPECT_EQ((Call<guest::Stdcall, S3>(kUpdateDataSignature, h, data, 1u)), kErrorInvalidHandle);  // ended
  }
  // An argument other than the accepted 0, here 7, yields no handle.
  EXPECT_EQ((Call<guest::Stdcall, S1>(kBeginDataSignature, 7u)), kInvalidHandle);
}

TEST_F(XapiSavesTest, WithoutAKeyGivenTheSignatureTakesTheOneInTheSettings) {
  // SetUp gave a key explicitly, and that would hide the one in the settings; it has to be cleared
  // first.
  ClearDataSignatureKey();
  // Forty hex digits spell twenty bytes of 0x0B, the key of the first case above, so the same
  // digest is expected for "Hi There".
  settings::Get().save_signature_key = "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b";
  const uint32_t data = AllocString("Hi There");
  const uint32_t h = Call<guest::Stdcall, S1>(kBeginDataSignature, 0u);
  Call<guest::Stdcall, S3>(kUpdateDataSignature, h, data, 8u);
  const uint32_t digest = Alloc(kSignatureSize);
  Call<guest::Stdcall, S2>(kEndDataSignature, h, digest);
  std::vector<uint8_t> got(kSignatureSize);
  memory::CopyFromGuest(got.data(), digest, kSignatureSize);
  EXPECT_EQ(crypto::ToHex(got), "b617318655057264e28bc0b6fb378c8ef146be00");
  // The settings are shared by the whole process, so the key is emptied again for the tests that
  // follow.
  settings::Get().save_signature_key.clear();
  ClearDataSignatureKey();
}

TEST_F(XapiSavesTest, SavesRoundTripAndList) {
  // On a disk without saves the search fails at its first call and reports the same error that
  // later marks the end of a listing.
  EXPECT_EQ((Call<guest::Stdcall, S2>(kFindFirstSaveGame, AllocString("U:\\"), Alloc(sizeof(GameFindData)))), kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);

  const std::string first = WriteSave(u"Halvern 1", Pattern(kSaveDataSize, 1));
  const std::string second = WriteSave(u"Halvern 4", Pattern(kSaveDataSize, 2));
  EXPECT_EQ(first.substr(0, 3), "U:\\");
  // Three characters for the root, twelve for the folder name and one for the closing backslash
  // make 16.
  EXPECT_EQ(first.size(), 3u + 12u + 1u);
  EXPECT_EQ(first.back(), '\\');
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadSave(first, bytes));
  EXPECT_EQ(bytes, Pattern(kSaveDataSize, 1));
  EXPECT_TRUE(ReadSave(second, bytes));
  EXPECT_EQ(bytes, Pattern(kSaveDataSize, 2));

  // Saving again into the same saved game (open-always) replaces the data in place.
  EXPECT_EQ(WriteSave(u"Halvern 1", Pattern(kSaveDataSize, 3)), first);
  EXPECT_TRUE(ReadSave(first, bytes));
  EXPECT_EQ(bytes, Pattern(kSaveDataSize, 3));

  const Ptr<GameFindData> find = Alloc(sizeof(GameFindData));
  const uint32_t h = Call<guest::Stdcall, S2>(kFindFirstSaveGame, AllocString("U:\\"), find);
  ASSERT_NE(h, kInvalidHandle);
  std::vector<std::pair<std::string, std::u16string>> listed;
  // The first call has already filled the record, so the body runs before the next entry is asked
  // for.
  do {
    std::u16string name;
    // The name is a fixed array of 16-bit units; reading stops at the first zero or, with a full
    // array, at its end.
    for (uint16_t ch : find->saveGameName) {
      if (!ch) break;
      name.push_back(char16_t(ch));
    }
    listed.emplace_back(memory::ReadGuestCString(memory::AddressOfField(find->saveGameDirectory), 260), name);
    EXPECT_EQ(find->fileAttributes, kFileAttributeDirectory);
    // A write time this century: 100 ns units since 1601.
    const uint64_t t = (uint64_t(find->lastWriteTime[1]) << 32) | find->lastWriteTime[0];
    EXPECT_GT(t, 125911584000000000ull);  // 2000-01-01
  } while (Call<guest::Stdcall, S2>(kFindNextSaveGame, h, find) == 1);
  // Read before the handle is closed, so that the close call cannot replace the error left by the
  // search.
  EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
  EXPECT_EQ((Call<guest::Stdcall, S1>(kCloseFindHandle, h)), 1u);
  // The order of the listing is not part of the test; sorting by display name puts "Halvern 1"
  // ahead of "Halvern 4".
  std::sort(listed.begin(), listed.end(), [](auto& a, auto& b) { return a.second < b.second; });
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], std::make_pair(first, std::u16string(u"Halvern 1")));
  EXPECT_EQ(listed[1], std::make_pair(second, std::u16string(u"Halvern 4")));

  // A changed byte no longer matches its signature.
  {
    // Dropping the three root characters and the closing backslash leaves the twelve-character
    // name of the host folder.
    auto path = userData() / first.substr(3, 12) / "savedata.dat";
    auto raw = files_testing::ReadHostFile(path);
    // Flipping one bit inside the data keeps the file length, so the reads succeed and only the
    // comparison of signatures can fail.
    raw[100] ^= 1;
    files_testing::WriteHostFile(path, raw);
    EXPECT_FALSE(ReadSave(first, bytes));
  }

  // Deletion goes by display name, not by folder name, and takes the host folder with it. A second
  // attempt finds nothing, and the other save must stay readable.
  EXPECT_EQ((Call<guest::Stdcall, S2>(kDeleteSaveGame, AllocString("U:\\"), WideString(u"Halvern 1"))), kErrorSuccess);
  EXPECT_FALSE(std::filesystem::exists(userData() / first.substr(3, 12)));
  EXPECT_EQ((Call<guest::Stdcall, S2>(kDeleteSaveGame, AllocString("U:\\"), WideString(u"Halvern 1"))),
            kErrorFileNotFound);
  EXPECT_TRUE(ReadSave(second, bytes));
}

TEST_F(XapiSavesTest, DisplayNamesNeverBecomePaths) {
  const uint32_t folder = Alloc(256);
  // Separators, parent steps, a colon and a star are all accepted in a display name, because the
  // folder gets a twelve-character name of its own. Disposition 1 is create-new.
  EXPECT_EQ((Call<guest::Stdcall, S6>(kCreateSaveGame, AllocString("U:\\"), WideString(u"..\\..\\..\\x:y*"), 1u, 0u,
                                       folder, 256u)),
            kErrorSuccess);
  const std::string path = FolderPath(folder);
  EXPECT_EQ(path.size(), 16u);
  EXPECT_EQ(path.find(".."), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(userData() / path.substr(3, 12)));
  // With create-new the same display name is refused the second time, where disposition 4 would
  // have opened the folder.
  EXPECT_EQ((Call<guest::Stdcall, S6>(kCreateSaveGame, AllocString("U:\\"), WideString(u"..\\..\\..\\x:y*"), 1u, 0u,
                                       folder, 256u)),
            kErrorAlreadyExists);
  // A buffer too small for the folder path, and roots that are not on the hard disk.
  EXPECT_EQ((Call<guest::Stdcall, S6>(kCreateSaveGame, AllocString("U:\\"), WideString(u"Halvern 2"), 4u, 0u, folder, 8u)),
            kErrorInsufficientBuffer);
  EXPECT_NE((Call<guest::Stdcall, S6>(kCreateSaveGame, AllocString("D:\\"), WideString(u"Halvern 2"), 4u, 0u, folder, 256u)),
            kErrorSuccess);
  // Parent steps in the root give a path error, not the "no more files" of a valid but empty root.
  EXPECT_EQ((Call<guest::Stdcall, S2>(kFindFirstSaveGame, AllocString("U:\\..\\..\\"), Alloc(sizeof(GameFindData)))),
            kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

}  // namespace
}  // namespace xapi
