/*
 * Drives the movie reader through its guest entry points against a made-up file, checking both the
 * bytes delivered and the reader's own ring counters. The fixture replaces the system calls: reads
 * copy from content, move position and log their sizes in reads, so a test can tell ring hits from
 * file reads. A typical test opens the reader, attaches a ring, then mixes read-ahead steps with
 * frame reads. Time moves when a read adds readMs or, with ticking set, when the tick count is
 * asked for.
 */
#include "title/video/file_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/playback_clock.h"

namespace video {
namespace {

using guest::Stdcall;
using U = uint32_t;

constexpr U kReaderTestFile = 0x77;

// A file of distinct bytes behind the system library's file calls; the clock is the tick
// count, which stands still.
class FileReaderTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Stdcall, U(U, U, U, U, U, U, U)>(libs::kCreateFileAt, [this](U name, U access, U share, U, U disposition,
                                                                        U attributes, U) {
      opens.push_back({memory::ReadGuestCString(name, 64), access, share, disposition, attributes});
      // Opening succeeds with share mode 3 alone, which forces the reader past its first attempt
      // with mode 1. 0xFFFFFFFF is the system's invalid handle.
      return share == 3 ? openAnswer : 0xFFFFFFFFu;
    });
    Fake<Stdcall, U(U, int32_t, U, U)>(libs::kSetFilePointerAt, [this](U file, int32_t distance, U, U method) {
      EXPECT_EQ(file, kReaderTestFile);
      // Method 1 moves relative to the current position, so a distance of 0 just reports it; other
      // methods count from the start of the file.
      position = (method == 1 ? position : 0) + U(distance);
      return position;
    });
    Fake<Stdcall, U(U, U, U, U, U)>(libs::kReadFileAt, [this](U file, U destination, U bytes, U countOut, U) {
      EXPECT_EQ(file, kReaderTestFile);
      reads.push_back(bytes);
      // Clips at the end of the content. A read there delivers 0 bytes and still returns success,
      // as the system call does, so the reader has to go by the count.
      U n = position >= content.size() ? 0 : std::min<U>(bytes, U(content.size()) - position);
      for (U i = 0; i < n; ++i) memory::Store8(destination + i, content[position + i]);
      position += n;
      tick += readMs;
      memory::Store32(countOut, n);
      return 1u;
    });
    // A zero answer means there is no performance counter, which leaves the tick count as the
    // clock.
    Fake<Stdcall, U(U)>(libs::kQueryPerformanceFrequencyAt, [](U) { return 0u; });
    Fake<Stdcall, U()>(libs::kGetTickCountAt, [this] { return ticking ? tick++ : tick; });
    PlantU32(0x4ACFB0, 1);
    reader = Alloc(sizeof(VideoKitReader));
    // Filling with 0xEE makes a field that opening has to clear, such as error, show up if it is
    // left alone.
    memory::FillGuest(reader, 0xEE, sizeof(VideoKitReader));
  }
  void Content(U size) {
    content.resize(size);
    // i * 7 alone would repeat after 256 bytes; the i / 251 term shifts each repeat. Byte 0 is 0
    // and byte 256 is 1, so data taken from the wrong offset is noticed.
    for (U i = 0; i < size; ++i) content[i] = uint8_t(i * 7 + i / 251);
  }
  struct Open {
    std::string name;
    U access, share, disposition, attributes;
    bool operator==(const Open&) const = default;
  };
  std::vector<Open> opens;
  std::vector<uint8_t> content;
  std::vector<U> reads;
  U position = 0, openAnswer = kReaderTestFile, reader = 0, tick = 0x5000, readMs = 0;
  bool ticking = false;
};

TEST_F(FileReaderTest, OpenTriesBothShareModesAndInstallsTheOperations) {
  EXPECT_EQ(FileReaderOpen(c, reader, AllocString("d:\\movie.bik"), 0), 1u);
  EXPECT_EQ(opens, (std::vector<Open>{{"d:\\movie.bik", 0x80000000, 1, 3, 0x08000080},
                                     {"d:\\movie.bik", 0x80000000, 3, 3, 0x08000080}}));
  // Refers to the reader in guest memory, so the later checks on r see what the further opens
  // write.
  const VideoKitReader& r = memory::Ref<VideoKitReader>(reader);
  EXPECT_EQ(r.file, kReaderTestFile);
  EXPECT_EQ(r.error, 0u);
  EXPECT_EQ(r.readAt, kFileReadAtAt);
  EXPECT_EQ(r.controlReadAhead, kFileControlAt);
  openAnswer = 0xFFFFFFFF;
  EXPECT_EQ(FileReaderOpen(c, reader, AllocString("x"), 0), 0u);
  // A caller's handle: the base is where the file stands.
  position = 0x1234;
  EXPECT_EQ(FileReaderOpen(c, reader, kReaderTestFile, kOpenFileHandle), 1u);
  EXPECT_EQ(r.base, 0x1234u);
  EXPECT_EQ(r.callersHandle, 1u);
}

TEST_F(FileReaderTest, BufferSizesAreWholeBlocks) {
  // Sizes round up to the next multiple of 0x4000: an exact multiple stays, and one byte more
  // costs a whole block.
  for (auto [wanted, size] : std::vector<std::pair<U, U>>{{1, 0x4000}, {0x4000, 0x4000}, {0x4001, 0x8000}}) {
    EXPECT_EQ((Call<Stdcall, U(U, U)>(kFileBufferSizeAt, reader, wanted)), size) << wanted;
  }
}

// 20000 bytes: one block read ahead, then nothing more; the last 3616 come straight from
// the file when the frame is read.
TEST_F(FileReaderTest, ReadAheadReadsWholeBlocksAndTheFrameReadTheRest) {
  Content(20000);
  FileReaderOpen(c, reader, AllocString("m"), 0);
  // The 100 bytes beyond two blocks must go unused, so ringSize comes out as 0x8000.
  const U ring = Alloc(0x8000 + 100);
  Call<Stdcall, void(U, U, U, U, U)>(kFileSetBufferAt, reader, ring, 0x8000u + 100, 20000u, 0u);
  const VideoKitReader& r = memory::Ref<VideoKitReader>(reader);
  EXPECT_EQ(r.ringSize, 0x8000u);
  EXPECT_EQ(r.free, 0x8000u);
  EXPECT_EQ((Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader)), 0x4000);
  EXPECT_EQ(r.buffered, 0x4000u);
  EXPECT_EQ(r.free, 0x4000u);
  EXPECT_EQ(r.ringWrite, ring + 0x4000);
  // 20000 - 16384 leaves 3616 bytes, less than a block, so this step reads nothing and the target
  // drops to the amount already buffered.
  EXPECT_EQ((Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader)), 0);
  EXPECT_EQ(r.target, 0x4000u);
  const U frame = Alloc(20000);
  EXPECT_EQ((Call<Stdcall, U(U, U, U, U, U)>(kFileReadFrameAt, reader, 0u, 0u, frame, 20000u)), 20000u);
  EXPECT_EQ(reads, (std::vector<U>{0x4000, 3616}));
  // The stride samples both sides of the seam at 16384 (15952 and 16949); the last byte is not a
  // multiple of 997 and is checked on its own.
  for (U i = 0; i < 20000; i += 997) ASSERT_EQ(memory::Load8(frame + i), content[i]) << i;
  EXPECT_EQ(memory::Load8(frame + 19999), content[19999]);
  EXPECT_EQ(r.buffered, 0u);
  EXPECT_EQ(r.consumerPosition, 20000u);
  EXPECT_EQ(r.error, 0u);
}

// The read-ahead control: bit 0 suspends (with bit 31 it waits out a step in progress through
// the lock hooks), bit 1 resumes (with bit 31 it reads ahead at once); the answer is the word.
TEST_F(FileReaderTest, ControlSuspendsAndResumesTheReadAhead) {
  Content(20000);
  FileReaderOpen(c, reader, AllocString("m"), 0);
  const U ring = Alloc(0x8000 + 100);
  Call<Stdcall, void(U, U, U, U, U)>(kFileSetBufferAt, reader, ring, 0x8000u + 100, 20000u, 0u);
  VideoKitReader& r = memory::Ref<VideoKitReader>(reader);
  std::vector<std::string> hooks;
  // These guest addresses are bound to the fakes below, which record the order in which the hooks
  // are called.
  r.lockHook = 0x0F8100, r.unlockHook = 0x0F8104;
  Fake<Stdcall, void(U)>(0x0F8100, [&](U who) {
    EXPECT_EQ(who, reader);
    hooks.push_back("lock");
  });
  Fake<Stdcall, void(U)>(0x0F8104, [&](U who) {
    EXPECT_EQ(who, reader);
    hooks.push_back("unlock");
  });
  const auto control = [&](U flags) { return Call<Stdcall, U(U, U)>(kFileControlAt, reader, flags); };
  EXPECT_EQ(control(1u), 1u);
  EXPECT_EQ(r.suspended, 1u);
  EXPECT_TRUE(hooks.empty());
  // The reader is already suspended here, yet bit 31 still takes and releases the lock once.
  EXPECT_EQ(control(0x80000001u), 1u);
  EXPECT_EQ(hooks, (std::vector<std::string>{"lock", "unlock"}));
  EXPECT_EQ(control(0u), 1u);  // neither bit: nothing changes
  EXPECT_EQ(control(2u), 0u);
  EXPECT_TRUE(reads.empty());
  // Resuming a reader that is not suspended still performs the read-ahead step when bit 31 is set.
  EXPECT_EQ(control(0x80000002u), 0u);
  EXPECT_EQ(reads, std::vector<U>{0x4000});  // one read-ahead step
  EXPECT_EQ(r.buffered, 0x4000u);
  // a suspended word other than 0 or 1 is left as it is
  r.suspended = 5;
  EXPECT_EQ(control(1u), 5u);
  EXPECT_EQ(control(2u), 5u);
}

TEST_F(FileReaderTest, AShortBlockSetsTheErrorFlag) {
  Content(0x3FFF);
  FileReaderOpen(c, reader, AllocString("m"), 0);
  const U ring = Alloc(0x4000);
  // The end given here, 0x10000, lies past the real content of 0x3FFF bytes, so the reader expects
  // a full block and gets one byte too few.
  Call<Stdcall, void(U, U, U, U, U)>(kFileSetBufferAt, reader, ring, 0x4000u, 0x10000u, 0u);
  EXPECT_EQ((Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader)), 0x3FFF);
  EXPECT_EQ(memory::Ref<VideoKitReader>(reader).error, 1u);
  EXPECT_EQ((Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader)), 0);
  // Once the error flag is set the frame read returns 0 even though 0x3FFF bytes were read before,
  // and no further file read is made.
  EXPECT_EQ((Call<Stdcall, U(U, U, U, U, U)>(kFileReadFrameAt, reader, 0u, 0u, Alloc(16), 16u)), 0u);
  EXPECT_EQ(reads.size(), 1u);
}

// A frame a little ahead of the consumer is taken from the ring past the skipped bytes; one
// behind it makes the reader seek and empty its ring.
TEST_F(FileReaderTest, FrameReadsSkipInTheRingOrSeek) {
  Content(0x9000);
  FileReaderOpen(c, reader, AllocString("m"), 0);
  const U ring = Alloc(0x8000);
  Call<Stdcall, void(U, U, U, U, U)>(kFileSetBufferAt, reader, ring, 0x8000u, 0x9000u, 0u);
  Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader);
  Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader);
  const VideoKitReader& r = memory::Ref<VideoKitReader>(reader);
  ASSERT_EQ(r.buffered, 0x8000u);
  const U frame = Alloc(0x200);
  // Skips 0x100 bytes and takes 0x200, so 0x300 leave the ring and both counters move by that
  // much; no file read is needed.
  EXPECT_EQ((Call<Stdcall, U(U, U, U, U, U)>(kFileReadFrameAt, reader, 0u, 0x100u, frame, 0x200u)), 0x200u);
  EXPECT_EQ(memory::Load8(frame), content[0x100]);
  EXPECT_EQ(memory::Load8(frame + 0x1FF), content[0x2FF]);
  EXPECT_EQ(r.buffered, 0x8000u - 0x300);
  EXPECT_EQ(r.free, 0x300u);
  EXPECT_EQ(r.ringRead, ring + 0x300);
  EXPECT_EQ(reads.size(), 2u);
  // The consumer stands at 0x300, so offset 0x80 lies behind it. The ring is emptied, its pointers
  // return to the start, and the 0x10 bytes come from the file, leaving both positions at 0x90.
  EXPECT_EQ((Call<Stdcall, U(U, U, U, U, U)>(kFileReadFrameAt, reader, 0u, 0x80u, frame, 0x10u)), 0x10u);
  EXPECT_EQ(memory::Load8(frame), content[0x80]);
  EXPECT_EQ(reads.back(), 0x10u);
  EXPECT_EQ(r.buffered, 0u);
  EXPECT_EQ(r.free, 0x8000u);
  EXPECT_EQ(r.ringRead, ring);
  EXPECT_EQ(r.consumerPosition, 0x90u);
  EXPECT_EQ(r.readPosition, 0x90u);
  // At the read position itself: everything buffered is skipped, and the frame comes from the
  // file where it stands.
  Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader);
  ASSERT_EQ(r.buffered, 0x4000u);
  EXPECT_EQ((Call<Stdcall, U(U, U, U, U, U)>(kFileReadFrameAt, reader, 0u, 0x4090u, frame, 0x10u)), 0x10u);
  EXPECT_EQ(memory::Load8(frame), content[0x4090]);
  EXPECT_EQ(r.buffered, 0u);
  // Skipping moves the read pointer up to the write pointer; unlike the seek above, it does not
  // return them to the ring's start.
  EXPECT_EQ(r.ringRead, ring + 0x4000);
  EXPECT_EQ(r.ringWrite, ring + 0x4000);
}

// 16384 bytes a second: a 16 KB block that took 100 ms is followed by about 900 ms of waiting.
TEST_F(FileReaderTest, SimulatedReadSpeedWaitsOutTheBlock) {
  Content(0x8000);
  FileReaderOpen(c, reader, AllocString("m"), 0);
  const U ring = Alloc(0x4000);
  Call<Stdcall, void(U, U, U, U, U)>(kFileSetBufferAt, reader, ring, 0x4000u, 0x8000u, 16384u);
  // Calls the clock once before the measurement starts, so whatever its first call does is not
  // counted in the time spent.
  PlaybackClock(c);
  readMs = 100;
  // From here each look at the tick count advances it by 1 ms, which lets a loop that waits on the
  // clock finish.
  ticking = true;
  const U before = tick;
  EXPECT_EQ((Call<Stdcall, int32_t(U)>(kFileReadAheadAt, reader)), 0x4000);
  const U spent = tick - before;
  // 16384 bytes at 16384 bytes a second are worth 1000 ms. The read itself took 100, the wait
  // supplies the rest, and the 10 ms margin covers the clock calls around it.
  EXPECT_GE(spent, 1000u);
  EXPECT_LE(spent, 1010u);
  EXPECT_LE(memory::Ref<VideoKitReader>(reader).timeDebt, 0);
  EXPECT_GE(memory::Ref<VideoKitReader>(reader).readTime, 1000u);
}

}  // namespace
}  // namespace video
