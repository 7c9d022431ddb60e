#include "title/audio/music_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/platform/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr uint32_t kRing = 0x48000;
constexpr uint32_t kEnqueueAt = 0x6CCE4;
constexpr uint32_t kStreamProcessAt = dispatch::TitleEntry(13, 0x9E0);
constexpr uint32_t kStreamFlushAt = dispatch::TitleEntry(13, 0x9E1);

class MusicEngineTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    uint32_t table = MakeVtable({0, 0, 0, 0, kStreamProcessAt, 0, kStreamFlushAt});
    for (uint32_t ch = 0; ch < kMusicChannelCount; ++ch) {
      uint32_t stream = Alloc(16);
      memory::Store32(stream, table);
      MusicChannelState& s = MusicChannel(ch);
      s.stream = stream;
      s.ringSize = kRing;
      s.ringBase = 0x200000 + 0x100000 * ch;
    }
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(kStreamProcessAt, [this](uint32_t stream, uint32_t p,
                                                                                uint32_t out) {
      EXPECT_EQ(out, 0u);
      packets.push_back({StreamChannel(stream), memory::Load32(p), memory::Load32(p + 4), memory::Load32(p + 8),
                         memory::Load32(p + 12)});
      memory::Store32(memory::Load32(p + 8), 0);
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(kStreamFlushAt, [this](uint32_t stream) {
      log.push_back("flush " + std::to_string(StreamChannel(stream)));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x535FC, [this](uint32_t name, uint32_t a, uint32_t b) {
      if (memory::ReadGuestCString(name, 64) == "missing") return 0u;
      memory::Store32(a, 0xFFFFFFFF);
      memory::Store32(b, fileSize);
      return 1u;
    });
    // Its name is not read; a force of 1 would never return.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1FC62, [this](uint32_t force, uint32_t) {
      log.push_back("loading " + std::to_string(force));
    });
    Fake<Cdecl, uint32_t()>(0x52CA3, [this]() { return packReadActive; });
    Fake<Cdecl, uint32_t()>(platform::kReturnsOneAt, []() { return 1u; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x53683, [this](uint32_t name, uint32_t buffer, uint32_t done, uint32_t length, uint32_t offset) {
          reads.push_back({memory::ReadGuestCString(name, 20), buffer, length, offset});
          memory::Store8(done, 0);
        });
  }
  uint32_t StreamChannel(uint32_t stream) {
    for (uint32_t ch = 0; ch < kMusicChannelCount; ++ch)
      if (MusicChannel(ch).stream == stream) return ch;
    return 99;
  }
  void Enqueue(uint32_t channel, const char* name, uint32_t flags, uint32_t start, int32_t length,
               uint32_t loop = 0) {
    Call<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kEnqueueAt, channel, AllocString(name), flags, start, length, 0xAu, 0xBu, loop);
  }
  void Command(uint32_t code, uint32_t channel = 0, uint32_t bytes = 0) {
    uint32_t message = Alloc(8);
    memory::Store32(message, channel);
    memory::Store32(message + 4, bytes);
    Call<Cdecl, void(uint32_t, uint32_t)>(kMusicCommandAt, code, message);
  }
  // The stream plays every submitted packet of a channel to its end.
  void CompleteAll(uint32_t channel) {
    for (MusicPacketSlot& s : MusicChannel(channel).slots)
      if (s.state != 0) s.completedSize = s.size;
  }
  uint32_t Status(uint32_t channel) { return Call<Cdecl, uint32_t(uint32_t)>(kMusicChannelStatusAt, channel); }
  uint32_t Queued(uint32_t channel) { return Call<Cdecl, uint32_t(uint32_t)>(kMusicChannelQueuedFlagsAt, channel); }
  uint32_t Advance() { return Call<Cdecl, uint32_t()>(kAdvanceMusicQueuesAt); }
  void Service() {
    Call<Cdecl, void()>(kServiceMusicStreamsAt);
  }
  // The frame loop's wait: the read has finished.
  void FinishRead() { MusicReadDone = 1; }

  struct Packet {
    uint32_t channel, data, size, completed, status;
  };
  struct Read {
    std::string name;
    uint32_t buffer, length, offset;
  };
  std::vector<Packet> packets;
  std::vector<Read> reads;
  std::vector<std::string> log;
  uint32_t fileSize = 1000;
  uint32_t packReadActive = 0;
};

TEST_F(MusicEngineTest, EnqueueingFillsTheQueueOfEight) {
  Enqueue(1, "theme.xmu", 0x21, 0x800, -1, 7);
  const MusicQueueEntry& e = MusicChannel(1).queue[0];
  EXPECT_STREQ(e.name, "theme.xmu");
  EXPECT_EQ(e.flags, 0x21u);
  EXPECT_EQ(e.readCursor, 0x800u);
  EXPECT_EQ(e.start, 0x800u);
  // 1,000 bytes rounded up to 16 is 1,008, which is 14 whole blocks of 72.
  EXPECT_EQ(e.length, 1008);
  EXPECT_EQ(e.bytesLeft, 1008u);
  EXPECT_EQ(e.wordA, 0xAu);
  EXPECT_EQ(e.wordB, 0xBu);
  EXPECT_EQ(e.loopOffset, 7u);
  Enqueue(1, "theme.xmu", 0, 0, 1000);
  EXPECT_EQ(MusicChannel(1).queue[1].bytesLeft, 936u);
  for (int i = 0; i < 7; ++i) Enqueue(1, "more.xmu", 0, 0, 144);
  EXPECT_EQ(MusicChannel(1).queued, 8u);
  EXPECT_EQ(MusicChannel(1).queue[7].length, 144);
  // A file that cannot be opened draws a loading frame and queues nothing.
  Enqueue(0, "missing", 0, 0, 144);
  EXPECT_EQ(MusicChannel(0).queued, 0u);
  EXPECT_EQ(log, std::vector<std::string>{"loading 0"});
  // A name longer than the field is cut to 19 characters.
  Enqueue(0, "a-very-long-music-file-name.xmu", 0, 0, 144);
  EXPECT_STREQ(MusicChannel(0).queue[0].name, "a-very-long-music-f");
  Call<Cdecl, void(uint32_t)>(0x6AE3C, 0u);
  EXPECT_EQ(MusicChannel(0).queue[1].flags, 2u);
  EXPECT_EQ(MusicChannel(0).queue[1].name[0], 0);
  EXPECT_EQ(MusicChannel(0).queued, 2u);
}

TEST_F(MusicEngineTest, FeedingCutsPacketsOfAnEighthOfTheRingAndSkipsAShortTail) {
  struct Case {
    uint32_t bytes, packets, writeOffset;
  };
  // 0x36000 leaves 0x12000 before the end and stays; one byte more leaves 0x11FFF and wraps.
  for (Case k : {Case{0x36000, 6, 0x36000}, Case{0x36001, 7, 0}, Case{0x100, 1, 0x100}}) {
    packets.clear();
    MusicChannelState& ch = MusicChannel(2);
    ch.writeOffset = 0;
    for (MusicPacketSlot& s : ch.slots) s = {};
    Command(kMusicFeed, 2, k.bytes);
    ASSERT_EQ(packets.size(), k.packets) << k.bytes;
    EXPECT_EQ(packets[0].data, ch.ringBase);
    EXPECT_EQ(packets[0].size, std::min(k.bytes, kRing / 8));
    EXPECT_EQ(packets.back().data, ch.ringBase + (k.packets - 1) * (kRing / 8));
    EXPECT_EQ(packets[0].completed, kMusicChannelStates + 2 * 840 + 100 + 8);
    EXPECT_EQ(packets[0].status, kMusicChannelStates + 2 * 840 + 100 + 12);
    EXPECT_EQ(ch.slots[0].state, 1u);
    EXPECT_EQ(ch.slots[1].ringOffset, k.packets > 1 ? kRing / 8 : 0u);
    EXPECT_EQ(ch.writeOffset, k.writeOffset) << k.bytes;
  }
  // With all 16 slots taken the rest of a feed is dropped.
  MusicChannelState& ch = MusicChannel(0);
  packets.clear();
  Command(kMusicFeed, 0, 17 * (kRing / 8));
  EXPECT_EQ(packets.size(), 16u);
  for (const MusicPacketSlot& slot : ch.slots) EXPECT_EQ(slot.state, 1u);
  EXPECT_EQ(ch.writeOffset, 0u);
}

TEST_F(MusicEngineTest, ResettingEmptiesEveryChannelsNameAndReadCursor) {
  for (uint32_t ch = 0; ch < kMusicChannelCount; ++ch) {
    std::strcpy(MusicChannel(ch).name, "song.xmu");
    MusicChannel(ch).readCursor = 0x1000 + ch;
    MusicChannel(ch).bytesLeft = 0x2000 + ch;
  }
  Call<Cdecl, void()>(kResetMusicChannelsAt);
  for (uint32_t ch = 0; ch < kMusicChannelCount; ++ch) {
    EXPECT_EQ(MusicChannel(ch).name[0], 0) << ch;
    EXPECT_EQ(MusicChannel(ch).readCursor, 0u) << ch;
    EXPECT_EQ(MusicChannel(ch).bytesLeft, 0x2000u + ch) << ch;  // not the reset's to clear
  }
}

TEST_F(MusicEngineTest, AChannelWithoutARingSubmitsNothing) {
  MusicChannelState& ch = MusicChannel(1);
  ch.ringSize = 0;
  Command(kMusicFeed, 1, 0x100);
  EXPECT_TRUE(packets.empty());
  for (const MusicPacketSlot& slot : ch.slots) EXPECT_EQ(slot.state, 0u);
  EXPECT_EQ(ch.writeOffset, 0u);
}

// Bytes a read counted for the next track are carried only for a channel that has a track or
// a named head entry.
TEST_F(MusicEngineTest, ReadAheadBytesAreCarriedOnlyForATrackOrANamedHead) {
  struct Case {
    const char* track;
    const char* head;
    uint32_t queued, carried;
  } cases[] = {
      {"", "", 1, 0x40},             // an empty head entry: nothing to carry for
      {"", "next.xmu", 1, 0x40 + 0x120},
      {"now.xmu", "", 0, 0x40 + 0x120},
  };
  for (const Case& k : cases) {
    MusicChannelState& ch = MusicChannel(2);
    std::strcpy(ch.name, k.track);
    std::strcpy(ch.queue[0].name, k.head);
    ch.queued = k.queued;
    ch.queue[0].flags = kMusicParked;  // the head waits, so its carried bytes stay counted
    ch.queue[0].bytesLeft = 0;
    ch.carried = 0x40;
    ch.bytesLeft = 0;  // and no further read starts
    MusicReadInFlight = 1;
    MusicReadChannel = 2;
    MusicReadForTrack = 0;
    MusicReadForNext = 0x120;
    FinishRead();
    Service();
    EXPECT_EQ(ch.carried, k.carried) << k.track << "/" << k.head << "/" << k.queued;
    EXPECT_EQ(MusicReadInFlight.Get(), 0u);
  }
}

TEST_F(MusicEngineTest, CompletedPacketsFreeTheirSlotsAndTheStatusFollowsThem) {
  MusicChannelState& ch = MusicChannel(0);
  EXPECT_EQ(Status(0), 0u);
  ch.flags = 0x20;
  Command(kMusicFeed, 0, 0x9000 + 0x1000);
  // Packets remain to be played.
  EXPECT_EQ(Status(0), 0x21u);
  ch.slots[0].completedSize = ch.slots[0].size;
  Command(kMusicPacketUpdate);
  EXPECT_EQ(ch.slots[0].state, 0u);
  EXPECT_EQ(ch.slots[1].state, 1u);
  EXPECT_EQ(ch.lastCompletedEnd, 0x9000u);
  // A flush marks the taken slots flushed, which the update frees once the stream reports them
  // complete, as it does submitted ones.
  Command(kMusicFlush, 0);
  EXPECT_EQ(log, std::vector<std::string>{"flush 0"});
  EXPECT_EQ(ch.slots[0].state, 0u);
  EXPECT_EQ(ch.slots[1].state, 2u);
  CompleteAll(0);
  EXPECT_EQ(Status(0), 0u);
  EXPECT_EQ(ch.slots[1].state, 0u);
  EXPECT_EQ(ch.lastCompletedEnd, 0xA000u);
  // Bytes still to read keep it playing; queued entries report their flags.
  ch.bytesLeft = 72;
  EXPECT_EQ(Status(0), 0x21u);
  EXPECT_EQ(Queued(0), 0x20u);
  ch.bytesLeft = 0;
  EXPECT_EQ(Queued(0), 0u);
  Enqueue(0, "a.xmu", 0x84, 0, 144);
  Enqueue(0, "b.xmu", 0x02, 0, 144);
  EXPECT_EQ(Status(0), 0x85u);
  EXPECT_EQ(Queued(0), 0x86u);
  // A parked head makes an otherwise idle channel report idle.
  ch.queue[0].flags = 0x08;
  EXPECT_EQ(Status(0), 0u);
}

TEST_F(MusicEngineTest, QueuesAdvanceByTheirFlags) {
  MusicChannelState& ch = MusicChannel(1);
  ch.bytesLeft = 720;
  std::strcpy(ch.name, "old.xmu");
  Enqueue(1, "next.xmu", 0x04, 0x40, 144, 3);
  // A chained entry waits for the current track to be read to its end; it starts without a flush.
  EXPECT_EQ(Advance(), 0u);
  ch.bytesLeft = 0;
  EXPECT_EQ(Advance(), 1u);
  EXPECT_STREQ(ch.name, "next.xmu");
  EXPECT_EQ(ch.readCursor, 0x40u);
  EXPECT_EQ(ch.trackStart, 0x40u);
  EXPECT_EQ(ch.bytesLeft, 144u);
  EXPECT_EQ(ch.trackLength, 144);
  EXPECT_EQ(ch.flags, 4u);
  EXPECT_EQ(ch.loopOffset, 3u);
  EXPECT_EQ(ch.wordB, 0xBu);
  EXPECT_EQ(ch.queued, 0u);
  EXPECT_TRUE(log.empty());
  // A parked entry never starts; a cut entry flushes first; bytes read ahead are fed.
  Enqueue(2, "parked.xmu", 0x08, 0, 144);
  Enqueue(0, "cut.xmu", 0x02, 0, 144);
  Enqueue(0, "after.xmu", 0, 0, 144);
  MusicChannel(0).carried = 0x300;
  EXPECT_EQ(Advance(), 1u);
  EXPECT_EQ(MusicChannel(2).queued, 1u);
  EXPECT_EQ(log, std::vector<std::string>{"flush 0"});
  EXPECT_STREQ(MusicChannel(0).name, "cut.xmu");
  EXPECT_STREQ(MusicChannel(0).queue[0].name, "after.xmu");
  EXPECT_EQ(MusicChannel(0).queue[1].name[0], 0);
  EXPECT_EQ(MusicChannel(0).carried, 0u);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].size, 0x300u);
  // A null entry flushes and leaves the channel idle.
  log.clear();
  MusicChannel(0).queued = 0;
  MusicChannel(0).bytesLeft = 0;
  CompleteAll(0);
  Call<Cdecl, void(uint32_t)>(0x6AE3C, 0u);
  EXPECT_EQ(Advance(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"flush 0"});
  EXPECT_EQ(MusicChannel(0).name[0], 0);
  EXPECT_EQ(MusicChannel(0).bytesLeft, 0u);
  EXPECT_EQ(MusicChannel(0).queued, 0u);
}

TEST_F(MusicEngineTest, TheServiceReadsWholeUnitsAndFeedsWhatArrived) {
  fileSize = 0x40000;
  Enqueue(2, "long.xmu", 0, 0x1000, -1);
  MusicChannelState& ch = MusicChannel(2);
  // The first service starts the track; the next starts the read.
  Service();
  EXPECT_STREQ(ch.name, "long.xmu");
  EXPECT_TRUE(reads.empty());
  Service();
  ASSERT_EQ(reads.size(), 1u);
  // Ring free: 0x48000 - 0x12000 = 0x36000, three read units.
  EXPECT_EQ(reads[0].name, "long.xmu");
  EXPECT_EQ(reads[0].buffer, ch.ringBase);
  EXPECT_EQ(reads[0].length, 0x36000u);
  EXPECT_EQ(reads[0].offset, 0x1000u);
  EXPECT_EQ(MusicReadInFlight.Get(), 1u);
  // Nothing happens until the read is done, nor while a title read is running.
  Service();
  FinishRead();
  packReadActive = 1;
  Service();
  EXPECT_EQ(reads.size(), 1u);
  EXPECT_TRUE(packets.empty());
  packReadActive = 0;
  Service();
  EXPECT_EQ(ch.readCursor, 0x37000u);
  EXPECT_EQ(ch.bytesLeft, 0x40000u - 0x40000u % 72 - 0x36000u);
  EXPECT_EQ(packets.size(), 6u);  // 0x36000 in packets of 0x9000
  EXPECT_EQ(ch.writeOffset, 0x36000u);
  EXPECT_EQ(MusicReadInFlight.Get(), 0u);
  // The ring is full of unplayed packets: no further read.
  EXPECT_EQ(reads.size(), 1u);
  CompleteAll(2);
  Service();
  ASSERT_EQ(reads.size(), 2u);
  // The last read of the track, behind the packets: its 0x9FC0 bytes, requested as whole sectors.
  EXPECT_EQ(reads[1].buffer, ch.ringBase + 0x36000);
  EXPECT_EQ(reads[1].length, 0xA000u);
  EXPECT_EQ(reads[1].offset, 0x37000u);
}

TEST_F(MusicEngineTest, ALoopingTrackRestartsReadingAtItsLoopOffset) {
  MusicChannelState& ch = MusicChannel(0);
  std::strcpy(ch.name, "loop.xmu");
  ch.flags = kMusicLoop;
  ch.trackStart = 0x10000;
  ch.trackLength = 0x9000;
  ch.loopOffset = 0xA00;  // 0x1400 bytes, 0x1000 of them whole sectors
  ch.readCursor = 0x18700;
  ch.bytesLeft = 0x900;
  MusicReadChannel = 0;
  MusicReadForTrack = 0x900;
  MusicReadInFlight = 1;
  Service();
  EXPECT_EQ(packets.size(), 1u);
  EXPECT_EQ(ch.readCursor, 0x11000u);
  EXPECT_EQ(ch.bytesLeft, 0x8000u - 0x8000u % 72);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].name, "loop.xmu");
  EXPECT_EQ(reads[0].offset, 0x11000u);
}

TEST_F(MusicEngineTest, AParkedHeadIsReadAheadUnlessTheTrackLoops) {
  MusicChannelState& ch = MusicChannel(0);
  std::strcpy(ch.name, "now.xmu");
  ch.flags = kMusicLoop;
  Enqueue(0, "next.xmu", kMusicParked, 0x200, 0x1000);
  Service();
  EXPECT_TRUE(reads.empty());
  ch.flags = 0;
  Service();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].name, "next.xmu");
  EXPECT_EQ(reads[0].offset, 0x200u);
  EXPECT_EQ(reads[0].length, 0x1000u);
  EXPECT_EQ(ch.queue[0].bytesLeft, 0u);
  EXPECT_EQ(ch.queue[0].readCursor, 0x200u + 0xFC0u);
  // The bytes count as carried for the next track and are fed when it starts.
  FinishRead();
  Service();
  EXPECT_EQ(ch.carried, 0xFC0u);
  EXPECT_TRUE(packets.empty());
  ch.queue[0].flags = 0;
  Service();
  EXPECT_STREQ(ch.name, "next.xmu");
  EXPECT_EQ(ch.carried, 0u);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].size, 0xFC0u);
}

TEST_F(MusicEngineTest, StoppingEmptiesTheChannelAndAReadInFlightIsNotFed) {
  MusicChannelState& ch = MusicChannel(1);
  fileSize = 0x40000;
  Enqueue(1, "song.xmu", 0, 0, -1);
  Service();
  Service();
  ASSERT_EQ(reads.size(), 1u);
  Enqueue(1, "later.xmu", 0, 0, 144);
  Call<Stdcall, void(uint32_t)>(0x6BA4B, 1u);
  EXPECT_EQ(ch.name[0], 0);
  EXPECT_EQ(ch.queued, 0u);
  EXPECT_EQ(ch.bytesLeft, 0u);
  EXPECT_EQ(ch.queue[0].name[0], 0);
  EXPECT_EQ(log, std::vector<std::string>{"flush 1"});
  FinishRead();
  Service();
  EXPECT_TRUE(packets.empty());
  EXPECT_EQ(ch.bytesLeft, 0u);
  EXPECT_EQ(Status(1), 0u);
}

TEST_F(MusicEngineTest, VolumesAreFactorTimesGainInHundredthsOfADecibel) {
  std::vector<int32_t> levels(3, 1);
  Fake<Stdcall, uint32_t(uint32_t, int32_t)>(0x1918A0, [&](uint32_t stream, int32_t level) {
    levels[StreamChannel(stream)] = level;
    return 0u;
  });
  memory::StoreF32(kMusicChannelVolume + 4, 0.25f);
  memory::StoreF32(kMusicChannelVolume + 8, 2.0f);
  Call<Cdecl, void(uint32_t, float)>(0x6C1ED, 0u, 0.5f);
  EXPECT_EQ(memory::LoadF32(kMusicChannelVolume), 0.5f);
  // With unit gains: 2000 log10(0.5) = -602.06, 2000 log10(0.25) = -1204.12; above unity 0.
  ASSERT_EQ(kMusicGainTable()[0], 1.0f);
  ASSERT_EQ(kMusicGainTable()[1], 1.0f);
  EXPECT_EQ(levels[0], -602);
  EXPECT_EQ(levels[1], -1204);
  EXPECT_EQ(levels[2], 0);
  // A zero factor is raised to the floor.
  Call<Cdecl, void(uint32_t, float)>(0x6C1ED, 2u, 0.0f);
  EXPECT_EQ(levels[2], std::max(-10000, int32_t(2000.0 * std::log10(double(kMusicVolumeFloor())))));
}

}  // namespace
}  // namespace audio
