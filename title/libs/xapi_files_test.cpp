#include "title/libs/xapi_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "host/kernel/threads.h"
#include "title/libs/xapi_testing.h"

namespace xapi {
namespace {

using namespace std::chrono_literals;
using namespace xapi_testing;
using files_testing::Bytes;
using files_testing::Pattern;

bool GuestBytesEqual(uint32_t address, const uint8_t* expected, size_t size) {
  std::vector<uint8_t> got(size);
  memory::CopyFromGuest(got.data(), address, size);
  return size == 0 || std::memcmp(got.data(), expected, size) == 0;
}

TEST_F(XapiTest, SynchronousReadsSeeksAndSizes) {
  files::DiscImageWriter w;
  w.AddFile("res/level1.pak", Pattern(10000, 3));
  MountImage(w);
  const uint32_t h = Open("D:\\res\\LEVEL1.pak", kGenericRead, 3, 0x08000080, 1);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  const uint32_t high = Alloc(4);
  memory::Store32(high, 0xFFFF);
  EXPECT_EQ((Call<guest::Stdcall, S2>(kGetFileSize, h, high)), 10000u);
  EXPECT_EQ(memory::Load32(high), 0u);

  const uint32_t buffer = Alloc(4096), count = Alloc(4);
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, 9000u, 0u, 0u)), 9000u);
  EXPECT_EQ((Call<guest::Stdcall, S5>(kReadFile, h, buffer, 4096u, count, 0u)), 1u);
  EXPECT_EQ(memory::Load32(count), 1000u);  // short at the end
  EXPECT_TRUE(GuestBytesEqual(buffer, Pattern(10000, 3).data() + 9000, 1000));
  EXPECT_EQ((Call<guest::Stdcall, S5>(kReadFile, h, buffer, 4096u, count, 0u)), 1u);
  EXPECT_EQ(memory::Load32(count), 0u);  // at the end: success, nothing read
  // Position queries and relative moves, as the video kit uses them.
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, uint32_t(-500), 0u, 1u)), 9500u);
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, 0u, 0u, 1u)), 9500u);
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, uint32_t(-20000), 0u, 1u)), kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, uint32_t(-9500), 0u, 1u)), 0u);  // exactly the start
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, uint32_t(-1), 0u, 1u)), kInvalidHandle);  // one before it
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  memory::Store32(high, 1);  // a 64-bit distance
  EXPECT_EQ((Call<guest::Stdcall, S4>(kSetFilePointer, h, 16u, high, 0u)), 16u);
  EXPECT_EQ(memory::Load32(high), 1u);
  // A buffer that runs past the address space is refused before anything is read.
  EXPECT_EQ((Call<guest::Stdcall, S5>(kReadFile, h, 0xFFFFF000u, 0x2000u, count, 0u)), 0u);
  EXPECT_EQ(GetLastError(), kErrorNoAccess);
  EXPECT_TRUE(objects::CloseHandle(h));
  EXPECT_EQ((Call<guest::Stdcall, S5>(kReadFile, h, buffer, 1u, count, 0u)), 0u);
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);

  struct Case {
    const char* path;
    uint32_t access, disposition, error;
  };
  const Case failures[] = {
      {"D:\\res\\missing.pak", kGenericRead, 3, kErrorFileNotFound},
      {"D:\\..\\..\\etc\\passwd", kGenericRead, 3, kErrorFileNotFound},
      {"D:\\res\\level1.pak", kGenericWrite, 3, kErrorAccessDenied},
      {"U:\\no\\such\\folder.bin", kGenericWrite, 2, kErrorPathNotFound},
  };
  for (const Case& k : failures) {
    EXPECT_EQ(Open(k.path, k.access, k.disposition), kInvalidHandle) << k.path;
    EXPECT_EQ(GetLastError(), k.error) << k.path;
  }
}

TEST_F(XapiTest, WritesCopiesAndFreeSpace) {
  files::DiscImageWriter w;
  w.AddFile("media/icon.xbx", Bytes("icon bytes"));
  MountImage(w);
  const uint32_t h = Open("U:\\data.bin", kGenericWrite, 2);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  const uint32_t data = AllocString("0123456789"), count = Alloc(4);
  EXPECT_EQ((Call<guest::Stdcall, S5>(kWriteFile, h, data, 10u, count, 0u)), 1u);
  EXPECT_EQ(memory::Load32(count), 10u);
  EXPECT_EQ((Call<guest::Stdcall, S5>(kWriteFile, h, data, 4u, count, 0u)), 1u);
  EXPECT_FALSE(std::filesystem::exists(userData() / "data.bin"));  // lands at the close
  objects::CloseHandle(h);
  EXPECT_EQ(files_testing::ReadHostFile(userData() / "data.bin"), Bytes("01234567890123"));
  EXPECT_NE(Open("U:\\data.bin", kGenericWrite, 2), kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);  // create-always over an existing file

  EXPECT_EQ((Call<guest::Stdcall, S3>(kCopyFile, AllocString("D:\\media\\icon.xbx"), AllocString("U:\\icon.xbx"), 0u)), 1u);
  EXPECT_EQ(files_testing::ReadHostFile(userData() / "icon.xbx"), Bytes("icon bytes"));
  EXPECT_EQ((Call<guest::Stdcall, S3>(kCopyFile, AllocString("D:\\media\\icon.xbx"), AllocString("U:\\icon.xbx"), 1u)), 0u);
  EXPECT_EQ(GetLastError(), kErrorFileExists);

  const uint32_t available = Alloc(8), total = Alloc(8);
  EXPECT_EQ((Call<guest::Stdcall, S4>(kGetDiskFreeSpaceEx, AllocString("U:\\"), available, total, 0u)), 1u);
  EXPECT_GT(memory::Load64(available), 0u);
  EXPECT_LE(memory::Load64(available), kMaxReportedDiskBytes);
  EXPECT_GE(memory::Load64(total), memory::Load64(available));
  EXPECT_EQ((Call<guest::Stdcall, S4>(kGetDiskFreeSpaceEx, AllocString("Q:\\"), available, 0u, 0u)), 0u);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// A save that cannot replace its file fails the close with the library's error, and its
// contents are kept; a close that lands the file succeeds.
TEST_F(XapiTest, ClosingAFileThatCannotLandFails) {
  MountImage(files::DiscImageWriter());
  const uint32_t data = AllocString("new save"), count = Alloc(4);
  const uint32_t lands = Open("U:\\lands.sav", kGenericWrite, 2);
  const uint32_t blocked = Open("U:\\slot.sav", kGenericWrite, 2);
  ASSERT_NE(lands, kInvalidHandle);
  ASSERT_NE(blocked, kInvalidHandle);
  EXPECT_EQ((Call<guest::Stdcall, S5>(kWriteFile, lands, data, 8u, count, 0u)), 1u);
  EXPECT_EQ((Call<guest::Stdcall, S5>(kWriteFile, blocked, data, 8u, count, 0u)), 1u);
  files_testing::WriteHostFile(userData() / "slot.sav" / "in-the-way.txt", Bytes("x"));

  EXPECT_EQ((Call<guest::Stdcall, S1>(kCloseHandle, lands)), 1u);
  EXPECT_EQ(files_testing::ReadHostFile(userData() / "lands.sav"), Bytes("new save"));
  EXPECT_EQ((Call<guest::Stdcall, S1>(kCloseHandle, blocked)), 0u);
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(files_testing::ReadHostFile(hdd() / "recovered" / "slot.sav"), Bytes("new save"));
  EXPECT_EQ((Call<guest::Stdcall, S1>(kCloseHandle, blocked)), 0u);  // closed all the same
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// The pack reader: one auto-reset event in the OVERLAPPED record, reads rounded up to the
// sector size at 64-bit offsets, an empty completion routine, and a loop that polls the
// event with zero-time-out alertable waits. Each poll that ends a read must find its data
// in place, and each read ends exactly once.
TEST_F(XapiTest, OverlappedReadsCompleteThroughTheEventAndTheCompletionRoutine) {
  files::DiscImageWriter w;
  w.AddFile("res/level1.pak", Pattern(5000, 11));
  w.AddFile("res/stream.bin", Pattern(20000, 17));
  MountImage(w);

  std::atomic<int> completions{0};
  std::atomic<uint32_t> lastError{0xFFFF}, lastBytes{0}, lastRecord{0};
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(kCompletionRoutine, [&](uint32_t e, uint32_t n, uint32_t o) {
    lastError = e, lastBytes = n, lastRecord = o;
    ++completions;
  });
  const uint32_t record = Alloc(sizeof(Overlapped)), buffer = Alloc(8192);
  const uint32_t packName = AllocString("D:\\res\\level1.pak"), streamName = AllocString("D:\\res\\stream.bin");
  auto event = std::make_shared<kernel::Event>(false, false);
  const uint32_t eventHandle = objects::CreateHandle(event);

  std::atomic<bool> finished{false};
  auto thread = kernel::StartHostThread("loader", [&](X86Context& tc) {
    auto call = [&](uint32_t entry, auto... args) {
      return guest::CallAt<guest::Stdcall, uint32_t(decltype(args)...)>(tc, entry, args...);
    };
    // Polls as the title's wait routine does; returns false after five seconds.
    auto pollUntilDone = [&] {
      for (int i = 0; i < 5000; ++i) {
        if (objects::Wait(event, 0ms, true) != kernel::kStatusTimeout) return true;
        std::this_thread::sleep_for(1ms);
      }
      return false;
    };
    auto read = [&](uint32_t handle, uint64_t offset, uint32_t length) {
      Ptr<Overlapped> o(record);
      o->offset = uint32_t(offset), o->offsetHigh = uint32_t(offset >> 32), o->event = eventHandle;
      const int before = completions;
      EXPECT_EQ(call(kReadFileEx, handle, buffer, length, record, uint32_t(kCompletionRoutine)), 1u);
      EXPECT_TRUE(pollUntilDone());
      EXPECT_EQ(completions, before + 1);
      EXPECT_EQ(lastRecord, record);
    };

    const uint32_t pack = call(kCreateFile, packName, kGenericRead, 0u, 0u, 3u, 0x60000000u, 0u);
    ASSERT_NE(pack, kInvalidHandle);
    const uint32_t size = call(kGetFileSize, pack, 0u);
    EXPECT_EQ(size, 5000u);
    memory::FillGuest(buffer, 0xCC, 8192);
    read(pack, 0, (size + 2047) & ~2047u);  // 6144 bytes asked, 5000 there
    EXPECT_EQ(lastError, kErrorSuccess);
    EXPECT_EQ(lastBytes, 5000u);
    EXPECT_EQ(memory::Load32(record + offsetof(Overlapped, internalHigh)), 5000u);
    EXPECT_EQ(memory::Load32(record + offsetof(Overlapped, internal)), 0u);
    EXPECT_TRUE(GuestBytesEqual(buffer, Pattern(5000, 11).data(), 5000));
    EXPECT_EQ(memory::Load8(buffer + 5000), 0xCC);  // nothing past the file

    // Stream reads at moving offsets through a second file.
    const uint32_t stream = call(kCreateFile, streamName, kGenericRead, 3u, 0u, 3u, 0x48000000u, 0u);
    ASSERT_NE(stream, kInvalidHandle);
    for (uint32_t at = 0; at < 20000; at += 3000) {
      read(stream, at, 3000);
      const uint32_t expected = std::min(3000u, 20000 - at);
      EXPECT_EQ(lastBytes, expected) << at;
      EXPECT_TRUE(GuestBytesEqual(buffer, Pattern(20000, 17).data() + at, expected)) << at;
    }
    // A read far longer than the file (the rest of guest memory) moves what is there.
    const uint32_t rest = uint32_t((uint64_t(1) << 32) - buffer);
    read(pack, 0, rest);
    EXPECT_EQ(lastError, kErrorSuccess);
    EXPECT_EQ(lastBytes, 5000u);
    EXPECT_TRUE(GuestBytesEqual(buffer, Pattern(5000, 11).data(), 5000));
    // Past the end, at a 64-bit offset: the read ends with the end-of-file error.
    read(stream, uint64_t(1) << 32, 2048);
    EXPECT_EQ(lastError, kErrorHandleEof);
    EXPECT_EQ(lastBytes, 0u);
    EXPECT_EQ(memory::Load32(record + offsetof(Overlapped, internal)), files::kStatusEndOfFile);
    // Nothing else is left to end a read.
    EXPECT_EQ(objects::Wait(event, 0ms, true), kernel::kStatusTimeout);

    EXPECT_EQ(call(kReadFileEx, 0x7777u, buffer, 16u, record, uint32_t(kCompletionRoutine)), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_EQ(call(kReadFileEx, pack, buffer, 16u, 0u, uint32_t(kCompletionRoutine)), 0u);  // no record
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    objects::CloseHandle(pack);
    objects::CloseHandle(stream);
    finished = true;
  });
  ASSERT_TRUE(thread);
  ASSERT_EQ(objects::Wait(thread, 20s, false), kernel::kStatusSuccess);
  EXPECT_TRUE(finished);  // a trap on the way ends the thread early
}

// A disc image cut short inside a file: a read of bytes the image lacks is refused at once, as a
// damaged disc's, before anything starts (the record and its event as they were); reads of the
// bytes it holds, or at the file's end, start and end as on a whole disc.
TEST_F(XapiTest, AReadOfBytesACutImageLacksIsRefusedAtOnce) {
  files::DiscImageWriter w;
  w.AddFile("res/level1.pak", Pattern(5000, 11));
  w.AddFile("res/stream.bin", Pattern(20000, 17));
  w.PlaceLast("res/stream.bin");
  std::vector<uint8_t> image = w.Build();
  image.resize(image.size() - 10 * files::kDiscSectorSize + 3000);  // 3000 bytes of the stream left
  const auto iso = temp_.path() / "game.iso";
  files_testing::WriteHostFile(iso, image);
  ASSERT_TRUE(files::Mount({iso, hdd(), files_testing::kTitleId}));

  const uint32_t pack = Open("D:\\res\\level1.pak", kGenericRead, 3, 0x60000000u);
  const uint32_t stream = Open("D:\\res\\stream.bin", kGenericRead, 3, 0x60000000u);
  ASSERT_NE(pack, kInvalidHandle);
  ASSERT_NE(stream, kInvalidHandle);
  EXPECT_EQ((Call<guest::Stdcall, S2>(kGetFileSize, stream, 0u)), 20000u);  // the entry's size
  const uint32_t record = Alloc(sizeof(Overlapped)), buffer = Alloc(8192);
  auto event = std::make_shared<kernel::Event>(true, false);
  const uint32_t eventHandle = objects::CreateHandle(event);
  const struct {
    uint32_t file;
    uint64_t offset;
    uint32_t length;
    bool starts;
    uint32_t status, bytes;  // of a read that starts
  } cases[] = {
      {pack, 0, 6144, true, 0, 5000},
      {stream, 0, 3000, true, 0, 3000},  // up to the cut
      {stream, 1000, 2000, true, 0, 2000},
      {stream, 0, 3001, false, 0, 0},  // one byte past it
      {stream, 2999, 2, false, 0, 0},
      {stream, 3000, 2048, false, 0, 0},
      {stream, 16384, 6144, false, 0, 0},
      {stream, 20000, 2048, true, files::kStatusEndOfFile, 0},  // at the file's end, as ever
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.offset) + "+" + std::to_string(k.length));
    Ptr<Overlapped> o(record);
    o->offset = uint32_t(k.offset), o->offsetHigh = 0, o->event = eventHandle;
    o->internal = 0x5A5A0101, o->internalHigh = 0x5A5A0202;
    memory::FillGuest(buffer, 0xCC, 8192);
    event->SetSignalState(1);  // left from before: a started read resets it, a refused one does not
    SetLastError(0x4444);
    const uint32_t started = Call<guest::Stdcall, S5>(kReadFileEx, k.file, buffer, k.length, record, 0u);
    if (!k.starts) {
      EXPECT_EQ(started, 0u);
      EXPECT_EQ(GetLastError(), kErrorCrc);
      EXPECT_EQ(o->internal, 0x5A5A0101u);
      EXPECT_EQ(o->internalHigh, 0x5A5A0202u);
      EXPECT_EQ(objects::Wait(event, 0ms, false), kernel::kStatusSuccess);  // still signalled
      EXPECT_EQ(memory::Load8(buffer), 0xCC);
      continue;
    }
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    ASSERT_EQ(objects::Wait(event, 5s, false), kernel::kStatusSuccess);
    EXPECT_EQ(o->internal, k.status);
    EXPECT_EQ(o->internalHigh, k.bytes);
    const uint32_t from = k.file == pack ? 0 : uint32_t(k.offset);
    EXPECT_TRUE(GuestBytesEqual(buffer, Pattern(k.file == pack ? 5000 : 20000, k.file == pack ? 11 : 17).data() + from,
                                k.bytes));
    EXPECT_EQ(memory::Load8(buffer + k.bytes), 0xCC);
  }
  // Each refusal says so in the log, naming the file and the read's offset.
  for (const char* at : {"+0", "+2999", "+3000", "+16384"})
    EXPECT_TRUE(LogContains(std::string("error: xapi: ReadFileEx of \\DEVICE\\CDROM0\\res\\stream.bin at ") + at +
                            " refused: the disc image is cut short before its bytes\n"))
        << at;
  objects::CloseHandle(pack);
  objects::CloseHandle(stream);
}

}  // namespace
}  // namespace xapi
