// A two-track movie played for real: the kit's two workers on guest threads of the system
// library, its sound output over the host's DirectSound layer, whose mixer a test thread
// pulls at the output's pace (the native build has no audio device to do it), and the
// movie's file behind faked file calls (the other handles close in the kernel's table).
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/mixer.h"
#include "host/audio/voice.h"
#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/kit_workers.h"
#include "title/video/movie_record.h"
#include "title/video/movie_tracks.h"
#include "title/video/sound_output.h"
#include "title/video/test_bit_writer.h"
#include "title/video/test_kit_memory.h"
#include "title/video/test_movie_writer.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using U = uint32_t;

constexpr U kThreadsTestFile = 0x5F11E003;  // never a handle of the system library's table
constexpr U kThreadsTestFrames = 24;
constexpr U kThreadsTestBufferStatusAt = 0x1919DA;

class MovieThreadsTest : public video_testing::KitMemoryTest, public video_testing::MovieWriter {
 protected:
  void SetUp() override {
    KitMemoryTest::SetUp();
    objects::ResetForTests();
    dsound::ResetForTesting();
    dsound::SetThreadStarters([this] { StartMixerPump(); }, [] {});
    Fake<Cdecl, U(U)>(libs::kMallocAt, [this](U size) {
      std::lock_guard lock(lock_);
      return Alloc(size);
    });
    Fake<Cdecl, void(U)>(libs::kFreeAt, [this](U raw) {
      std::lock_guard lock(lock_);
      freed.push_back(raw);
    });
    Fake<Stdcall, U(U, U, U, U, U, U, U)>(libs::kCreateFileAt, [this](U name, U, U, U, U, U, U) {
      std::lock_guard lock(lock_);
      names.push_back(memory::ReadGuestCString(name, 64));
      position = 0;
      return kThreadsTestFile;
    });
    Fake<Stdcall, U(U, int32_t, U, U)>(libs::kSetFilePointerAt, [this](U file, int32_t distance, U, U method) {
      std::lock_guard lock(lock_);
      EXPECT_EQ(file, kThreadsTestFile);
      position = (method == 1 ? position : 0) + U(distance);
      return position;
    });
    Fake<Stdcall, U(U, U, U, U, U)>(libs::kReadFileAt, [this](U file, U destination, U bytes, U countOut, U) {
      std::lock_guard lock(lock_);
      EXPECT_EQ(file, kThreadsTestFile);
      readThreads.push_back(std::this_thread::get_id());
      U n = position >= file_.size() ? 0 : std::min<U>(bytes, U(file_.size()) - position);
      for (U i = 0; i < n; ++i) memory::Store8(destination + i, file_[position + i]);
      position += n;
      memory::Store32(countOut, n);
      return 1u;
    });
    Fake<Stdcall, U(U)>(libs::kCloseHandleAt, [this](U h) {
      if (h != kThreadsTestFile) return objects::CloseHandle(h) ? 1u : 0u;  // the system library's own objects
      std::lock_guard lock(lock_);
      ++fileCloses;
      return 1u;
    });
    // The decoders' and the output's image tables.
    PlantPictureTables(*this);
    PlantU32(0x4ACFC8, 10);
    for (U b = 1; b < 25; ++b) PlantU32(0x4ACFC8 + 4 * b, 100 + 1000 * b);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x4AD430 + 4, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B99C0, 1.0f / 32767.0f);
    PlantF32(0x1CD870, 2000.0f);

    header = {kSignatureH, 0, kThreadsTestFrames, 0x1000, kThreadsTestFrames, 16, 8, 30, 1, kMovieNoChroma, 0};
    trackSizes = {0x10000, 0x40000, 0x1000};
    trackFormats = {kTrackPlayable | kTrackSixteenBit | 22050, kTrackPlayable | kTrackSixteenBit | kTrackStereo | 44100,
                    kTrackPlayable | 11025};
    trackIds = {0, 5, 9};
    // Every frame: 1470 bytes (1/30 s) of a constant tone for track 0, 5880 bytes of silence
    // for track 1, and 3000 bytes for track 9, which is not asked for (it makes the file
    // larger than the read-ahead, so the reader job reads while the movie plays).
    BitWriter tone;
    tone.Put(1 | 22627u << 5, 29).Put(0, 29);
    std::vector<uint8_t> coded = tone.Bytes();
    coded.resize(8);
    Packet(1470, coded);
    Packet(5880, std::vector<uint8_t>(8, 0));
    Packet(5880, std::vector<uint8_t>(2996, 0x5A));
    for (U f = 0; f < kThreadsTestFrames; ++f) colours.push_back(uint8_t(0x11 + 4 * f));
  }
  void TearDown() override {
    stop_ = true;
    if (pump_.joinable()) pump_.join();
    dsound::SetThreadStarters(nullptr, nullptr);
    dsound::ResetForTesting();
    objects::ResetForTests();
    KitMemoryTest::TearDown();
  }
  void Packet(U bytes, const std::vector<uint8_t>& coded) {
    const U length = 4 + U(coded.size());
    for (U i = 0; i < 4; ++i) audio.push_back(uint8_t(length >> (8 * i)));
    for (U i = 0; i < 4; ++i) audio.push_back(uint8_t(bytes >> (8 * i)));
    audio.insert(audio.end(), coded.begin(), coded.end());
  }
  // The host's output thread pulls 10 ms of mixed frames at a time.
  void StartMixerPump() {
    pump_ = std::thread([this] {
      std::vector<float> out(2 * 480);
      while (!stop_) {
        dsound::Mix(out.data(), 480);
        for (float v : out) {
          if (v != 0.0f) heard = true;
        }
        ++blocksMixed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  U Buffers(U movie) { return CallerBuffers(*this, movie); }
  U Open(U source, U flags) {
    U ids = Alloc(8);
    memory::Store32(ids, 0);
    memory::Store32(ids + 4, 5);
    Call<Stdcall, void(U, U)>(kVideoKitSetSoundTracksAt, 2u, ids);
    return Call<Stdcall, U(U, U)>(kVideoKitOpenAt, source, flags | kOpenCallerBuffers | kOpenTrackList);
  }
  // Twice through and back to frame 1, each frame shown when it is due.
  void PlayTwice(U movie) {
    const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    const U info = Buffers(movie);
    for (U step = 0; step <= 2 * kThreadsTestFrames; ++step) {
      const U frame = step % kThreadsTestFrames + 1;
      ASSERT_EQ(m.currentFrame, frame);
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (Call<Stdcall, U(U)>(kVideoKitShouldWaitAt, movie) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "frame " << frame << " never due";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ((Call<Stdcall, U(U)>(kVideoKitDecodeFrameAt, movie)), 0u);
      ASSERT_EQ(Shown(info), uint8_t(colours[frame - 1] + 0x80)) << frame;
      Call<Stdcall, void(U)>(kVideoKitNextFrameAt, movie);
    }
    EXPECT_EQ(m.currentFrame, 2u);
    EXPECT_EQ(m.stop, 0u);
    EXPECT_EQ(m.resyncCount, 0u);  // no underrun made the sound start over
  }
  // The kernel's thread behind a worker's handle.
  static std::shared_ptr<kernel::Thread> ThreadOf(U worker) {
    return std::dynamic_pointer_cast<kernel::Thread>(objects::LookupHandle(memory::Ref<VideoKitWorker>(worker).thread));
  }
  void ExpectBothTracksPlaying(U movie) {
    const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
    ASSERT_EQ(m.openedTrackCount, 2u);
    for (U j = 0; j < 2; ++j) {
      const U track = m.tracks + U(sizeof(VideoKitTrack)) * j;
      const SoundOutputState& s = memory::Ref<SoundOutputState>(track + kTrackOutputOffset);
      EXPECT_EQ(s.playing, 1u) << j;
      EXPECT_EQ(s.paused, 0u) << j;
      // The host's buffer still plays, looping (DirectSound's status bits 1 and 4).
      const U status = Alloc(4);
      memory::Store32(status, 0xA5A5A5A5);
      EXPECT_EQ((Call<Stdcall, U(U, U)>(kThreadsTestBufferStatusAt, s.buffer, status)), 0u) << j;
      EXPECT_EQ(memory::Load32(status), 5u) << j;
    }
  }

  std::mutex lock_;
  std::thread pump_;
  std::atomic<bool> stop_{false}, heard{false};
  std::atomic<int> blocksMixed{0};
  std::vector<uint8_t> file_, colours;
  std::vector<std::string> names;
  std::vector<std::thread::id> readThreads;
  U position = 0, fileCloses = 0;
};

TEST_F(MovieThreadsTest, ATwoTrackMoviePlaysLoopsAndClosesFromFileAndMemory) {
  // From a file larger than its read-ahead: its frames stream through the reader job.
  file_ = Bytes(colours);
  ReadAheadOverride = 0x4000;
  const U movie = Open(AllocString("d:\\media\\two.bik"), kOpenReadAheadOverride);
  ASSERT_NE(movie, 0u) << memory::ReadGuestCString(ErrorText, 64);
  EXPECT_EQ(names, std::vector<std::string>{"d:\\media\\two.bik"});
  EXPECT_EQ(memory::Ref<VideoKitMovie>(movie).memoryFrames, 0u);
  EXPECT_EQ(memory::Ref<VideoKitMovie>(movie).readAheadSize, 0x4000u);
  const U reader = ReaderWorker, sound = SoundWorker;
  ASSERT_NE(reader, 0u);
  ASSERT_NE(sound, 0u);
  EXPECT_EQ(memory::Ref<VideoKitWorker>(reader).period, 200u);
  EXPECT_EQ(memory::Ref<VideoKitWorker>(sound).period, 76u);
  const std::shared_ptr<kernel::Thread> readerThread = ThreadOf(reader), soundThread = ThreadOf(sound);
  ASSERT_TRUE(readerThread && soundThread);
  PlayTwice(movie);
  ExpectBothTracksPlaying(movie);
  EXPECT_TRUE(heard);  // the tone reached the mixer
  {
    std::lock_guard lock(lock_);
    bool workerRead = false;
    for (std::thread::id id : readThreads) workerRead |= id != std::this_thread::get_id();
    EXPECT_TRUE(workerRead);  // the reader job read ahead on its own thread
  }
  Call<Stdcall, void(U)>(kVideoKitCloseAt, movie);
  EXPECT_EQ(ReaderWorker.Get(), 0u);
  EXPECT_EQ(SoundWorker.Get(), 0u);
  EXPECT_TRUE(readerThread->ended());
  EXPECT_TRUE(soundThread->ended());
  EXPECT_EQ(fileCloses, 1u);

  // The same movie from memory: only the sound worker comes back, and goes again.
  heard = false;
  std::vector<uint8_t> bytes = Bytes(colours);
  const U image = Alloc(U(bytes.size()));
  PlantBytes(image, bytes);
  const U again = Open(image, kOpenMemory);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(ReaderWorker.Get(), 0u);
  ASSERT_NE(SoundWorker.Get(), 0u);
  const std::shared_ptr<kernel::Thread> secondSound = ThreadOf(SoundWorker);
  ASSERT_TRUE(secondSound);
  PlayTwice(again);
  ExpectBothTracksPlaying(again);
  EXPECT_TRUE(heard);
  const std::vector<uint8_t> kept(bytes.begin(), bytes.begin() + 64);
  Call<Stdcall, void(U)>(kVideoKitCloseAt, again);
  EXPECT_EQ(SoundWorker.Get(), 0u);
  EXPECT_TRUE(secondSound->ended());
  for (U i = 0; i < 64; ++i) EXPECT_EQ(memory::Load8(image + i), kept[i]);  // the caller's image stays
  for (U raw : freed) EXPECT_NE(raw, image);
  EXPECT_GT(blocksMixed, 0);
}

}  // namespace
}  // namespace video
