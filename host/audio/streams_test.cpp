// Sound streams: the factory, packets and their status words, flushes and releases.
#include "host/audio/sound_test.h"

namespace dsound {
namespace {

// The test plants a fake guest function at this address, so a stream's callback lands in host
// code.
constexpr uint32_t kStreamCallbackAt = 0x150000;

class StreamTest : public SoundTest {
 protected:
  struct Delivery {
    uint32_t context, packetContext, status;
  };
  // Installs the title's completion callback, recording each delivery.
  void RecordCallbacks() {
    // The three parameters arrive in the order DeliverCallbacks passes them. Deliveries are
    // appended, so their order can be checked too.
    Fake<S, void(U, U, U)>(kStreamCallbackAt, [this](U context, U packetContext, U status) {
      delivered_.push_back({context, packetContext, status});
    });
  }
  uint32_t Status(uint32_t s) {
    // A fresh word per call keeps an earlier status from being mistaken for a new one.
    uint32_t word = Alloc(4);
    EXPECT_EQ((Call<S, U(U, U)>(kGetStreamStatusAt, s, word)), kOk);
    return memory::Load32(word);
  }
  std::vector<Delivery> delivered_;
};

TEST_F(StreamTest, FactoryBuildsTheGuestObjectAndTheVoice) {
  SetTraceForTesting(true);
  // The arguments pick the less usual paths: the 3D flag, a limit of 0, a compressed format and a
  // mix-bins record with a negative volume.
  uint32_t s = Stream(0x10, 0, Adpcm(2, 44100), kStreamCallbackAt, 0x77, MixBins({{2, -300}}));
  ASSERT_NE(s, 0u);
  EXPECT_EQ(memory::PoolAllocationSize(s), 128u);
  EXPECT_EQ(memory::Load32(s + 0), 0x1CD700u);
  EXPECT_EQ(memory::Load32(s + 4), 0x1CD6F0u);
  Voice& v = V(s);
  EXPECT_EQ(v.isStream, 1);
  EXPECT_EQ(v.packetLimit, 1u);  // 0 taken as 1
  EXPECT_EQ(v.callback, kStreamCallbackAt);
  EXPECT_EQ(v.context, 0x77u);
  EXPECT_EQ(v.formatTag, kFormatAdpcm);
  EXPECT_EQ(v.channels, 2);
  EXPECT_EQ(v.binCount, 1);
  EXPECT_EQ(v.binVolumes[2], -300);
  EXPECT_EQ(v.is3D, 1);
  EXPECT_EQ(v.headroomGain, 1.0f);
  // A stream takes its data from packets, so the fields that describe a buffer's memory stay zero;
  // joining them with OR checks the three at once.
  EXPECT_EQ(v.data | v.dataSize | v.playLength, 0u);
  char line[128];
  std::snprintf(line, sizeof line,
                "HVN audio created stream %08X fmt 69 ch 2 rate 44100 flags 10 callback 00150000", s);
  EXPECT_TRUE(LogContains(line)) << line;
  EXPECT_TRUE(LogContains("HVN: device stream factory bridge active"));
  // Without the 3D flag the factory headroom is 6 dB, and 10^(-6/20) is about 0.501187; with it
  // the gain above was 1. A zero format address is accepted.
  EXPECT_NEAR(V(Stream(0, 3, 0)).headroomGain, 0.501187f, 1e-6);
  // Two streams were created, yet the output started once, so repeated calls of Start must not
  // start it again.
  EXPECT_EQ(outputStarts_, 1);

  uint32_t out = Alloc(4);
  // The marker shows that a refused call leaves the out word alone, unlike running out of memory,
  // which writes 0.
  PlantU32(out, 0xAAAA);
  EXPECT_EQ((Call<S, U(U, U, U, U)>(kCreateStreamAt, 0, Alloc(24), out, 1)), kInvalidArg);
  EXPECT_EQ(memory::Load32(out), 0xAAAAu);
}

TEST_F(StreamTest, MethodsOnAnAddressThatNamesNoVoiceFail) {
  constexpr uint32_t kNone = 0x23450;
  EXPECT_EQ((Call<S, U(U)>(kAddRefStreamAt, kNone)), kFail);
  EXPECT_EQ((Call<S, U(U)>(kReleaseStreamAt, kNone)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kGetStreamInfoAt, kNone, Alloc(16))), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kGetStreamStatusAt, kNone, Alloc(4))), kFail);
  EXPECT_EQ((Call<S, U(U, U, U)>(kProcessStreamAt, kNone, 0, 0)), kFail);
  EXPECT_EQ((Call<S, U(U)>(kDiscontinuityAt, kNone)), kFail);
  EXPECT_EQ((Call<S, U(U)>(kFlushStreamAt, kNone)), kFail);
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetStreamVolumeAt, kNone, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kSetStreamFrequencyAt, kNone, 0)), kFail);
  // Stdcall functions remove their own arguments, so a wrong argument count in one of the nine
  // overrides would leave the stack pointer off its starting value.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(StreamTest, InformationGivesTheInputSize) {
  uint32_t info = Alloc(16);
  struct Case {
    uint32_t format, size;
  } cases[] = {{Adpcm(2, 48000), 72}, {Pcm16(2, 48000), 4}, {Format(1, 1, 8000, 1, 8), 1}};
  for (const Case& k : cases) {
    // The word is dirtied on each round, so the zero read back must have been written by that
    // call.
    PlantU32(info + 8, 0xEE);
    EXPECT_EQ((Call<S, U(U, U)>(kGetStreamInfoAt, Stream(0, 1, k.format), info)), kOk);
    EXPECT_EQ(memory::Load32(info + 0), 3u);
    EXPECT_EQ(memory::Load32(info + 4), k.size);
    EXPECT_EQ(memory::Load32(info + 8), 0u);
    EXPECT_EQ(memory::Load32(info + 12), 0u);
  }
}

TEST_F(StreamTest, PacketsQueueBeyondTheLimitAndTheStatusShowsIt) {
  uint32_t s = Stream(0, 1, Pcm16(1, 48000));
  // An empty queue is below the limit of 1, so the ready bit is set without a playing bit.
  EXPECT_EQ(Status(s), 1u);  // ready, nothing playing
  auto a = Packet(Alloc(64), 64);
  EXPECT_EQ(Submit(s, a), kOk);
  EXPECT_EQ(memory::Load32(a.status), kPending);
  EXPECT_EQ(memory::Load32(a.completedSize), 0u);
  EXPECT_EQ(V(s).started, 1);
  EXPECT_EQ(Status(s), 0x10000u);
  // Two packets against a limit of 1: submission succeeds, and the limit goes on showing in the
  // status as a missing ready bit.
  EXPECT_EQ(Submit(s, Packet(Alloc(64), 64)), kOk);  // beyond the limit, queued all the same
  EXPECT_EQ(V(s).packets.size(), 2u);
  EXPECT_EQ(V(s).submitted, 2u);
  // A null packet address is accepted and adds nothing, so the queue stays at two.
  EXPECT_EQ((Call<S, U(U, U, U)>(kProcessStreamAt, s, 0, 0)), kOk);
  EXPECT_EQ(V(s).packets.size(), 2u);

  // PauseStream is called as a host function because this title binds no guest entry to it. The
  // queue is still over its limit, so a hold gives 0 and a pause gives just the paused bit.
  EXPECT_EQ(PauseStream(c, s, 2), kOk);  // held: neither ready nor playing
  EXPECT_EQ(Status(s), 0u);
  EXPECT_EQ(PauseStream(c, s, 1), kOk);
  EXPECT_EQ(Status(s), 0x20000u);
}

TEST_F(StreamTest, StatusCallsAreTracedWithTheirCaller) {
  SetTraceForTesting(true);
  uint32_t s = Stream(0, 2, Pcm16(1, 48000));
  Submit(s, Packet(Alloc(64), 64));
  Status(s);
  char line[128];
  // One packet against a limit of 2 is both ready and playing, hence 00010001. The caller is the
  // word on top of the guest stack at entry, the return address.
  std::snprintf(line, sizeof line, "HVN audio GetStatus %08X caller FFFFFFF0 packets 1 status 00010001", s);
  EXPECT_TRUE(LogContains(line)) << line;
  EXPECT_EQ((Call<S, U(U)>(kFlushStreamAt, s)), kOk);
  std::snprintf(line, sizeof line, "HVN audio Flush %08X caller FFFFFFF0 packets 1", s);
  EXPECT_TRUE(LogContains(line)) << line;
}

TEST_F(StreamTest, FlushCompletesEveryPacketAndDeliversOnTheFlushingThread) {
  RecordCallbacks();
  uint32_t s = Stream(0x2000, 4, Pcm16(1, 48000), kStreamCallbackAt, 0x5);
  uint32_t other = Stream(0x2000, 4, Pcm16(1, 48000), kStreamCallbackAt, 0x6);
  auto played = Packet(Alloc(8), 8, 0xA);
  Submit(s, played);
  Submit(other, Packet(Alloc(8), 8, 0xF));
  // Eight bytes of mono 16-bit data are four samples, so eight frames run past the end of both
  // packets. No callback thread was started, which is why both completions are still waiting.
  MixFrames(8);  // both play out; their callbacks wait in the queue
  ASSERT_EQ(PendingCallbacks().size(), 2u);
  auto b = Packet(Alloc(64), 64, 0xB);
  auto d = Packet(Alloc(64), 64, 0xD);
  Submit(s, b);
  Submit(s, d);
  // The pause keeps the new packets unplayed and gives the flush a flag to clear.
  PauseStream(c, s, 1);
  EXPECT_EQ((Call<S, U(U)>(kFlushStreamAt, s)), kOk);
  // The earlier completion first, then the flushed packets front first, all before return.
  ASSERT_EQ(delivered_.size(), 3u);
  EXPECT_EQ(delivered_[0].packetContext, 0xAu);
  EXPECT_EQ(delivered_[0].status, 0u);
  EXPECT_EQ(delivered_[1].packetContext, 0xBu);
  EXPECT_EQ(delivered_[1].status, kAbort);
  EXPECT_EQ(delivered_[2].packetContext, 0xDu);
  // The context is the stream's own 0x5; the 0x6 of the other stream would show that its callback
  // had been taken by mistake.
  EXPECT_EQ(delivered_[2].context, 0x5u);
  EXPECT_EQ(memory::Load32(b.status), kAbort);
  EXPECT_EQ(memory::Load32(b.completedSize), 64u);
  EXPECT_EQ(memory::Load32(d.status), kAbort);
  // The other stream's completion stays queued for its carrier.
  ASSERT_EQ(PendingCallbacks().size(), 1u);
  EXPECT_EQ(PendingCallbacks()[0].source, other);
  Voice& v = V(s);
  EXPECT_TRUE(v.packets.empty());
  EXPECT_EQ(v.position, 0.0);
  EXPECT_EQ(v.paused | v.held | v.started | v.discontinuity, 0);
  // The count covers the packet that played out as well as the two aborted ones.
  EXPECT_EQ(v.completed, 3u);
  EXPECT_TRUE(ThreadCallbacks().empty());
}

TEST_F(StreamTest, FlushWithoutCallbackSignalsEachPacketsEvent) {
  auto event = std::make_shared<kernel::Event>(true, false);
  uint32_t handle = objects::CreateHandle(event);
  uint32_t s = Stream(0, 4, Pcm16(1, 48000));
  Submit(s, Packet(Alloc(64), 64, handle));
  // The second packet also completes, and its useless handle must neither stop the flush nor
  // disturb the first packet's event.
  Submit(s, Packet(Alloc(64), 64, 0x7FFC));  // names no object: ignored
  EXPECT_EQ((Call<S, U(U)>(kFlushStreamAt, s)), kOk);
  EXPECT_EQ(event->signalState(), 1);
}

TEST_F(StreamTest, DiscontinuityMarksTheEndOrFlushesAnIdleStartedStream) {
  uint32_t s = Stream(0, 4, Pcm16(1, 48000));
  // The pause is there to be kept: a stream without packets so far has nothing to flush, and a
  // flush on this path would be a mistake.
  PauseStream(c, s, 1);
  EXPECT_EQ((Call<S, U(U)>(kDiscontinuityAt, s)), kOk);  // never started: nothing
  EXPECT_EQ(V(s).paused, 1);
  EXPECT_EQ(V(s).discontinuity, 0);

  Submit(s, Packet(Alloc(64), 64));
  EXPECT_EQ((Call<S, U(U)>(kDiscontinuityAt, s)), kOk);
  EXPECT_EQ(V(s).discontinuity, 1);
  Submit(s, Packet(Alloc(64), 64));  // a new packet cancels the announcement
  EXPECT_EQ(V(s).discontinuity, 0);

  V(s).packets.clear();  // as if played out without the announcement
  PauseStream(c, s, 2);
  // PauseStream sets one flag and clears the other, so mode 2 alone leaves the pause off. Setting
  // it by hand has both flags up, and the check then shows that the flush clears both.
  V(s).paused = 1;
  EXPECT_EQ((Call<S, U(U)>(kDiscontinuityAt, s)), kOk);
  EXPECT_EQ(V(s).started | V(s).paused | V(s).held, 0);
}

TEST_F(StreamTest, LastReleaseFlushesAndFreesTheStream) {
  RecordCallbacks();
  uint32_t s = Stream(0, 4, Pcm16(1, 48000), kStreamCallbackAt, 1);
  // A new stream holds one reference, so the first AddRef returns 2 and two releases are needed to
  // end it.
  EXPECT_EQ((Call<S, U(U)>(kAddRefStreamAt, s)), 2u);
  auto p = Packet(Alloc(64), 64, 9);
  Submit(s, p);
  EXPECT_EQ((Call<S, U(U)>(kReleaseStreamAt, s)), 1u);
  // A release that leaves a reference must not disturb the queue, so the packet is still pending.
  EXPECT_EQ(memory::Load32(p.status), kPending);
  EXPECT_EQ((Call<S, U(U)>(kReleaseStreamAt, s)), 0u);
  EXPECT_EQ(memory::Load32(p.status), kAbort);
  EXPECT_EQ(FindVoice(s), nullptr);
  EXPECT_EQ(memory::PoolAllocationSize(s), 0u);
  // The callback arrives although the voice and its guest object are already gone.
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].status, kAbort);
}

TEST_F(StreamTest, VolumeAndFrequencyAsForBuffers) {
  uint32_t s = Stream(0, 4, Pcm16(1, 48000));
  // -10000 is the volume that gives exact silence, so the gain can be compared with 0 without a
  // tolerance.
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetStreamVolumeAt, s, -10000)), kOk);
  EXPECT_EQ(V(s).volumeGain, 0.0f);
  EXPECT_EQ((Call<S, U(U, U)>(kSetStreamFrequencyAt, s, 32000)), kOk);
  EXPECT_EQ(V(s).frequency, 32000u);
}

}  // namespace
}  // namespace dsound
