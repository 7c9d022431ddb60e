/*
 * Sets up what tests of the file, save and signature calls share: guest entries bound to the host
 * functions, and a temporary folder that holds the disc image and the hard disk. SetUp clears the
 * object table and installs the calls, but mounts nothing; a test or derived fixture builds an
 * image and passes it to MountImage before it opens files. Tests then go through Call with an
 * entry and a signature alias, or through Open for files. TearDown unmounts and clears the objects
 * again, since both are state outside the fixture.
 */
#pragma once
// Fixture for the system-library file calls: a mounted disc image and hard disk, and the
// calls bound at scratch guest entries so that tests reach them as the title would.

#include "host/kernel/objects.h"
#include "host/shell/files.h"
#include "host/shell/files_testing.h"
#include "host/testing/guest_test.h"
#include "title/libs/xapi_files.h"
#include "title/libs/xapi_saves.h"
#include "title/libs/test_routines.h"
#include "title/libs/xapi_sync.h"

namespace xapi_testing {

// Scratch entries of the tests' own, in the library tests' unlocated block.
enum : uint32_t {
  // The numbers must differ from one another, as each becomes an address that holds one routine.
  // The fixed 32-bit type lets the names be passed directly as guest addresses.
  kCreateFile = testing_libs::TestRoutine(0x200),
  kReadFile = testing_libs::TestRoutine(0x201),
  kWriteFile = testing_libs::TestRoutine(0x202),
  kSetFilePointer = testing_libs::TestRoutine(0x203),
  kGetFileSize = testing_libs::TestRoutine(0x204),
  kReadFileEx = testing_libs::TestRoutine(0x205),
  kCopyFile = testing_libs::TestRoutine(0x206),
  kGetDiskFreeSpaceEx = testing_libs::TestRoutine(0x207),
  kFindFirstSaveGame = testing_libs::TestRoutine(0x208),
  kFindNextSaveGame = testing_libs::TestRoutine(0x209),
  kCloseFindHandle = testing_libs::TestRoutine(0x20A),
  kCreateSaveGame = testing_libs::TestRoutine(0x20B),
  kDeleteSaveGame = testing_libs::TestRoutine(0x20C),
  kBeginDataSignature = testing_libs::TestRoutine(0x20D),
  kUpdateDataSignature = testing_libs::TestRoutine(0x20E),
  kEndDataSignature = testing_libs::TestRoutine(0x20F),
  // Not installed by SetUp: a test that needs a completion routine puts its own at this entry.
  kCompletionRoutine = testing_libs::TestRoutine(0x210),
  kCloseHandle = testing_libs::TestRoutine(0x211),
};

using S1 = uint32_t(uint32_t);
using S2 = uint32_t(uint32_t, uint32_t);
using S3 = uint32_t(uint32_t, uint32_t, uint32_t);
using S4 = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t);
using S5 = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using S6 = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using S7 = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

class XapiTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Handles left by an earlier test are dropped before anything new is opened.
    objects::ResetForTests();
    // The thunk takes the arguments from the guest stack and puts the result where the guest
    // expects it, so the tests cover the binding as well as the function.
    InstallRaw(kCreateFile, &guest::Thunk<&xapi::CreateFile, guest::Stdcall>);
    InstallRaw(kReadFile, &guest::Thunk<&xapi::ReadFile, guest::Stdcall>);
    InstallRaw(kWriteFile, &guest::Thunk<&xapi::WriteFile, guest::Stdcall>);
    InstallRaw(kSetFilePointer, &guest::Thunk<&xapi::SetFilePointer, guest::Stdcall>);
    InstallRaw(kGetFileSize, &guest::Thunk<&xapi::GetFileSize, guest::Stdcall>);
    InstallRaw(kReadFileEx, &guest::Thunk<&xapi::ReadFileEx, guest::Stdcall>);
    InstallRaw(kCopyFile, &guest::Thunk<&xapi::CopyFile, guest::Stdcall>);
    InstallRaw(kGetDiskFreeSpaceEx, &guest::Thunk<&xapi::GetDiskFreeSpaceEx, guest::Stdcall>);
    InstallRaw(kFindFirstSaveGame, &guest::Thunk<&xapi::FindFirstSaveGame, guest::Stdcall>);
    InstallRaw(kFindNextSaveGame, &guest::Thunk<&xapi::FindNextSaveGame, guest::Stdcall>);
    InstallRaw(kCloseFindHandle, &guest::Thunk<&xapi::CloseFindHandle, guest::Stdcall>);
    InstallRaw(kCreateSaveGame, &guest::Thunk<&xapi::CreateSaveGame, guest::Stdcall>);
    InstallRaw(kDeleteSaveGame, &guest::Thunk<&xapi::DeleteSaveGame, guest::Stdcall>);
    InstallRaw(kBeginDataSignature, &guest::Thunk<&xapi::BeginDataSignature, guest::Stdcall>);
    InstallRaw(kUpdateDataSignature, &guest::Thunk<&xapi::UpdateDataSignature, guest::Stdcall>);
    InstallRaw(kEndDataSignature, &guest::Thunk<&xapi::EndDataSignature, guest::Stdcall>);
    InstallRaw(kCloseHandle, &guest::Thunk<&xapi::CloseHandle, guest::Stdcall>);
  }
  void TearDown() override {
    // Unmounting comes first, while the temporary folder still exists: temp_ is a member and is
    // destroyed only after TearDown.
    files::Unmount();
    objects::ResetForTests();
    GuestTest::TearDown();
  }
  // Writes the built image to a host file and mounts it together with the hard-disk folder.
  // ASSERT_TRUE needs a function that returns void.
  void MountImage(const files::DiscImageWriter& w) {
    const auto iso = temp_.path() / "game.iso";
    files_testing::WriteHostFile(iso, w.Build());
    ASSERT_TRUE(files::Mount({iso, hdd(), files_testing::kTitleId}));
  }
  std::filesystem::path hdd() const { return temp_.path() / "hdd"; }
  // Host folder behind the U: drive, where tests look for saved games without going through the
  // guest calls. The last part must agree with the title ID given to Mount.
  std::filesystem::path userData() const { return hdd() / "Partition1" / "UDATA" / "4D530004"; }

  // Takes the arguments in a different order from the guest call: sharing comes last because most
  // callers leave it at 0. The two remaining guest arguments are passed as 0.
  uint32_t Open(const std::string& path, uint32_t access, uint32_t disposition, uint32_t flags = xapi::kAttributeNormal,
                uint32_t share = 0) {
    return Call<guest::Stdcall, S7>(kCreateFile, AllocString(path), access, share, 0u, disposition, flags, 0u);
  }

  files_testing::TempFolder temp_;
};

}  // namespace xapi_testing
