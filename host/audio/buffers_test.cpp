// The device, the buffer factory and the buffer methods, called at their guest entries.
#include "host/audio/sound_test.h"

namespace dsound {
namespace {

class BufferTest : public SoundTest {};

// Asking for the device again returns the same object, and neither the second request nor a buffer
// made after the release starts the output or the callback thread again.
TEST_F(BufferTest, DeviceIsMadeOnceAndStartsSoundOnce) {
  uint32_t first = Device();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(Device(), first);
  EXPECT_EQ(outputStarts_, 1);
  EXPECT_EQ(callbackThreadStarts_, 1);
  // The release reports success but tears nothing down, which the unchanged start count below
  // confirms.
  EXPECT_EQ((Call<S, U(U)>(kReleaseDeviceAt, first)), kOk);
  Buffer(0, 0, 0);
  EXPECT_EQ(outputStarts_, 1);
}

// Covers both ends of the factory: a description with every field filled in, then one with none,
// which must leave the voice at its defaults.
TEST_F(BufferTest, FactoryReadsTheDescriptionFormatAndBins) {
  // Channels and block alignment are passed as 0 to show that they are raised to 1. A zero
  // alignment would later be a divisor in SetCurrentPosition.
  uint32_t format = Format(kFormatAdpcm, 0, 22050, 0, 4);
  uint32_t bins = MixBins({{0, -600}, {33, -1200}});
  uint32_t b = Buffer(0x10, 4096, format, bins);
  Voice& v = V(b);
  EXPECT_EQ(v.object, b);
  EXPECT_EQ(v.isStream, 0);
  EXPECT_EQ(v.refCount, 1);
  EXPECT_EQ(v.formatTag, kFormatAdpcm);
  EXPECT_EQ(v.channels, 1);    // 0 taken as 1
  EXPECT_EQ(v.blockAlign, 1);  // 0 taken as 1
  EXPECT_EQ(v.sampleRate, 22050u);
  EXPECT_EQ(v.binCount, 2);
  EXPECT_EQ(v.bins[1], 1);  // bin 33 is bin 1
  EXPECT_EQ(v.binVolumes[0], -600);
  EXPECT_EQ(v.binVolumes[1], -1200);
  EXPECT_EQ(v.is3D, 1);
  // The 3D flag in this description gives full headroom gain. The plain buffer below has no flags
  // and gets 0.501187, which is 10 to the power -600/2000, a cut of 6 dB.
  EXPECT_EQ(v.headroomGain, 1.0f);
  EXPECT_NE(v.data, 0u);
  // The factory allocated the samples, so the voice owns them and must free them on release.
  EXPECT_EQ(v.ownData, v.data);
  EXPECT_EQ(v.dataSize, 4096u);
  EXPECT_EQ(v.playLength, 4096u);
  EXPECT_EQ(v.loopLength, 4096u);
  EXPECT_EQ(v.loopStart | v.playStart, 0u);

  uint32_t plain = Buffer(0, 0, 0);
  EXPECT_NEAR(V(plain).headroomGain, 0.501187f, 1e-6);
  // A size of 0 allocates nothing.
  EXPECT_EQ(V(plain).data, 0u);
  EXPECT_EQ(V(plain).sampleRate, 48000u);
}

// The limit on log lines counts across buffers, not per buffer: ten buffers with the same tag give
// eight lines. The tag is kept in the voice and is logged in hexadecimal.
TEST_F(BufferTest, UnsupportedFormatTagsAreLoggedEightTimesAndMixedAsPcm) {
  for (int i = 0; i < 10; ++i) {
    uint32_t b = Buffer(0, 0, Format(0x55, 1, 8000, 1, 8));
    EXPECT_EQ(V(b).formatTag, 0x55);
  }
  int lines = 0;
  for (const std::string& line : LogLines())
    if (line.find("dsound: format tag 55 not supported") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 8);
}

// Runs the methods on an address without a voice. The other arguments are ones the methods would
// accept, so the failure comes from the lookup and not from argument checks.
TEST_F(BufferTest, MethodsOnAnAddressThatNamesNoVoiceFail) {
  constexpr uint32_t kNone = 0x12340;
  EXPECT_EQ((Call<S, U(U)>(kReleaseBufferAt, kNone)), kFail);
  EXPECT_EQ((Call<S, U(U, U, U, U, U)>(kAcceptBufferCallAt, kNone, 1, 2, 3, 4)), kFail);
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, kNone, 0, 16)), kFail);
  EXPECT_EQ((Call<S, U(U, U, U, U)>(kPlayAt, kNone, 0, 0, 1)), kFail);
  EXPECT_EQ((Call<S, U(U)>(kStopAt, kNone)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kPauseAt, kNone, 1)), kFail);
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetLoopRegionAt, kNone, 0, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kGetStatusAt, kNone, Alloc(4))), kFail);
  EXPECT_EQ((Call<S, U(U, U, U)>(kGetPositionAt, kNone, 0, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kSetPositionAt, kNone, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U, U, U, U, U, U, U)>(kLockAt, kNone, 0, 1, Alloc(4), Alloc(4), 0, 0, 0)),
            kFail);
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetVolumeAt, kNone, 0)), kFail);
  // Pitch 0 is in range, so the call gets through SetPitch's own check and fails in SetFrequency.
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetPitchAt, kNone, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kSetFrequencyAt, kNone, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kSetHeadroomAt, kNone, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kSetMixBinVolumesAt, kNone, 0)), kFail);
  EXPECT_EQ((Call<S, U(U, U)>(kSetMixBinsAt, kNone, 0)), kFail);
  // Stdcall functions pop their own arguments. One check at the end is enough, since a wrong
  // argument count in a call above would leave the stack pointer off.
  EXPECT_EQ(c.esp, kStackTop);
}

// A new buffer holds one reference, so a single release ends it. Both allocations must go: the
// object that serves as the buffer's address and the sample memory.
TEST_F(BufferTest, ReleaseFreesTheVoiceOnTheLastReference) {
  uint32_t b = Buffer(0, 256, Pcm16(1, 48000));
  uint32_t data = V(b).data;
  EXPECT_EQ(memory::PoolAllocationSize(b), 64u);
  // The 256 bytes asked for occupy a whole 4096-byte page of contiguous memory.
  EXPECT_EQ(memory::ContiguousAllocationSize(data), 4096u);
  EXPECT_EQ((Call<S, U(U)>(kReleaseBufferAt, b)), 0u);
  EXPECT_EQ(FindVoice(b), nullptr);
  EXPECT_EQ(memory::PoolAllocationSize(b), 0u);
  EXPECT_EQ(memory::ContiguousAllocationSize(data), 0u);
  // The voice has left the table, so a second release finds nothing and cannot free twice.
  EXPECT_EQ((Call<S, U(U)>(kReleaseBufferAt, b)), kFail);
}

// The three calls build on each other: own memory kept, then replaced by the title's, then
// replaced by a new allocation.
TEST_F(BufferTest, SetBufferDataReplacesOrKeepsTheSamples) {
  uint32_t b = Buffer(0, 256, Pcm16(1, 48000));
  Voice& v = V(b);
  uint32_t own = v.data;
  // A marker: any reset of the voice would set the position back to 0.
  v.position = 12.0;
  // The same pointer and size: nothing changes, not even the position.
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, b, own, 256)), kOk);
  EXPECT_EQ(v.position, 12.0);
  EXPECT_EQ(v.ownData, own);
  // The title's own memory is played in place; the voice's allocation goes.
  uint32_t title = Alloc(100);
  // Stands for a cached decoded block; -1 afterwards means the cache was emptied along with the
  // change of samples.
  v.decodedBlockKey = 5;
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, b, title, 100)), kOk);
  EXPECT_EQ(v.data, title);
  EXPECT_EQ(v.ownData, 0u);
  // The size lookup gives 0 once the old allocation has been freed.
  EXPECT_EQ(memory::ContiguousAllocationSize(own), 0u);
  EXPECT_EQ(v.dataSize, 100u);
  EXPECT_EQ(v.playLength, 100u);
  EXPECT_EQ(v.loopLength, 100u);
  EXPECT_EQ(v.position, 0.0);
  EXPECT_EQ(v.decodedBlockKey, -1);
  // A null pointer with a size asks for memory of the voice's own.
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, b, 0, 64)), kOk);
  EXPECT_NE(v.data, 0u);
  EXPECT_EQ(v.ownData, v.data);
  EXPECT_EQ(v.dataSize, 64u);
}

// The steps depend on their order, as each one starts from the flags the previous one left on the
// voice.
TEST_F(BufferTest, PlayStopPauseAndStatus) {
  uint32_t b = Buffer(0, 256, Pcm16(1, 48000));
  Voice& v = V(b);
  uint32_t status = Alloc(4);
  auto Status = [&] {
    EXPECT_EQ((Call<S, U(U, U)>(kGetStatusAt, b, status)), kOk);
    return memory::Load32(status);
  };
  EXPECT_EQ(Status(), 0u);
  // A position other than 0 shows that Play without bit 1 resumes instead of rewinding.
  v.position = 7.0;
  EXPECT_EQ((Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, 1)), kOk);
  EXPECT_EQ(v.playing, 1);
  EXPECT_EQ(v.looping, 1);
  EXPECT_EQ(v.position, 7.0);
  // 5 is playing (1) plus looping (4).
  EXPECT_EQ(Status(), 5u);
  EXPECT_EQ((Call<S, U(U, U)>(kPauseAt, b, 1)), kOk);
  EXPECT_EQ(Status(), 5u);  // paused is not reported
  EXPECT_EQ((Call<S, U(U, U)>(kPauseAt, b, 3)), kInvalidArg);
  // The refused mode 3 left the earlier pause in place.
  EXPECT_EQ(v.paused, 1);
  EXPECT_EQ((Call<S, U(U, U)>(kPauseAt, b, 2)), kOk);
  // Mode 2 replaces the pause with a hold; the two are not kept together.
  EXPECT_EQ(v.paused, 0);
  EXPECT_EQ(v.held, 1);
  EXPECT_TRUE(LogContains("HVN: buffer pause"));
  // Flags: bit 1 rewinds, bit 2 holds for a synchronised start.
  EXPECT_EQ((Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, 6)), kOk);
  EXPECT_EQ(v.position, 0.0);
  EXPECT_EQ(v.held, 1);
  EXPECT_EQ(v.looping, 0);
  // A held voice still reports that it is playing, and the looping bit went away because flags 6
  // leave bit 0 clear.
  EXPECT_EQ(Status(), 1u);
  v.position = 3.0;
  EXPECT_EQ((Call<S, U(U)>(kStopAt, b)), kOk);
  EXPECT_EQ(v.playing, 0);
  // Stop keeps the position, so a later Play can go on from there.
  EXPECT_EQ(v.position, 3.0);
  EXPECT_EQ(Status(), 0u);
}

// The line is printed only when tracing is on and the voice is paused at the time of the call, so
// both are set up before Play.
TEST_F(BufferTest, PlayOnAPausedBufferIsTracedWhenAsked) {
  SetTraceForTesting(true);
  uint32_t b = Buffer(0, 256, Pcm16(1, 48000));
  Call<S, U(U, U)>(kPauseAt, b, 1);
  V(b).position = 42.0;
  Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, 1);
  char line[96];
  std::snprintf(line, sizeof line, "HVN effects Play on paused buffer %08X flags 1 position 42", b);
  EXPECT_TRUE(LogContains(line)) << line;
  // Play lifts the pause after tracing it.
  EXPECT_EQ(V(b).paused, 0);
}

// The play region is 1000 bytes long. Refused rows expect the loop values of the last accepted
// row, so the rows cannot be reordered freely.
TEST_F(BufferTest, LoopRegionMustFitThePlayRegion) {
  uint32_t b = Buffer(0, 1000, Pcm16(1, 48000));
  Voice& v = V(b);
  struct Case {
    uint32_t start, length, result, loopStart, loopLength;
  } cases[] = {
      {100, 200, kOk, 100, 200},
      {100, 0, kOk, 100, 900},    // 0: to the end of the play region
      {1000, 0, kOk, 1000, 0},    // empty loop at the end: the mixer stops there
      {1001, 0, kInvalidCall, 1000, 0},
      {500, 501, kInvalidCall, 1000, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ((Call<S, U(U, U, U)>(kSetLoopRegionAt, b, k.start, k.length)), k.result) << k.start;
    EXPECT_EQ(v.loopStart, k.loopStart);
    EXPECT_EQ(v.loopLength, k.loopLength);
  }
}

// Stereo 16-bit PCM has 4 bytes a frame, so position 100.75 reads as 100 frames or 400 bytes, with
// a lead of 256 frames or 1024 bytes. Stereo ADPCM has 72 bytes for each 64 frames: position 130
// lies in the third block, so the play cursor is 2 blocks or 144 bytes, and the lead is 4 blocks
// or 288 bytes.
TEST_F(BufferTest, CursorsCountWholeFramesOrWholeAdpcmBlocks) {
  uint32_t pcm = Buffer(0, 4096, Pcm16(2, 48000));
  // Ten stereo blocks, 720 bytes, the length at which the write cursor wraps.
  uint32_t adpcm = Buffer(0, 72 * 10, Adpcm(2, 48000));
  uint32_t play = Alloc(4), write = Alloc(4);
  struct Case {
    uint32_t buffer;
    double position;
    uint32_t play, write;
  } cases[] = {
      {pcm, 100.75, 400, 400 + 1024},
      {pcm, 900.0, 3600, (3600 + 1024) % 4096},
      {adpcm, 130.0, 144, (144 + 288) % 720},
      {adpcm, 63.9, 0, 288},
  };
  for (const Case& k : cases) {
    V(k.buffer).position = k.position;
    EXPECT_EQ((Call<S, U(U, U, U)>(kGetPositionAt, k.buffer, play, write)), kOk);
    EXPECT_EQ(memory::Load32(play), k.play) << k.position;
    EXPECT_EQ(memory::Load32(write), k.write) << k.position;
  }
  EXPECT_EQ((Call<S, U(U, U, U)>(kGetPositionAt, pcm, 0, 0)), kOk);  // null cursors are skipped

  // 1001 / 4 is 250 whole frames; the odd byte is dropped.
  EXPECT_EQ((Call<S, U(U, U)>(kSetPositionAt, pcm, 1001)), kOk);
  EXPECT_EQ(V(pcm).position, 250.0);
  V(adpcm).decodedBlockKey = 77;
  // 150 / 72 is 2 whole blocks, and 2 times 64 frames is 128.
  EXPECT_EQ((Call<S, U(U, U)>(kSetPositionAt, adpcm, 150)), kOk);
  EXPECT_EQ(V(adpcm).position, 128.0);
  EXPECT_EQ(V(adpcm).decodedBlockKey, 77);  // the cache is left alone
}

// Covers a range that wraps, one that does not, a whole-buffer lock and an empty buffer. The four
// result words are reused, so each group of checks also shows that stale values were overwritten.
TEST_F(BufferTest, LockHandsOutOneOrTwoPiecesOfTheData) {
  uint32_t b = Buffer(0, 4096, Pcm16(1, 48000));
  uint32_t data = V(b).data;
  uint32_t p1 = Alloc(4), n1 = Alloc(4), p2 = Alloc(4), n2 = Alloc(4);
  using Lock = U(U, U, U, U, U, U, U, U);
  // 4096 - 3800 leaves 296 bytes before the end; the other 704 start again at the beginning of the
  // data.
  EXPECT_EQ((Call<S, Lock>(kLockAt, b, 3800, 1000, p1, n1, p2, n2, 0)), kOk);
  EXPECT_EQ(memory::Load32(p1), data + 3800);
  EXPECT_EQ(memory::Load32(n1), 296u);
  EXPECT_EQ(memory::Load32(p2), data);
  EXPECT_EQ(memory::Load32(n2), 704u);

  // The offset is taken modulo the size and becomes 100. The 50 bytes fit, so the second piece is
  // reported as null and empty.
  EXPECT_EQ((Call<S, Lock>(kLockAt, b, 4096 + 100, 50, p1, n1, p2, n2, 0)), kOk);
  EXPECT_EQ(memory::Load32(p1), data + 100);
  EXPECT_EQ(memory::Load32(n1), 50u);
  EXPECT_EQ(memory::Load32(p2), 0u);
  EXPECT_EQ(memory::Load32(n2), 0u);

  // Flag bit 0: the whole buffer, from the offset round to it.
  EXPECT_EQ((Call<S, Lock>(kLockAt, b, 1000, 1, p1, n1, p2, n2, 1)), kOk);
  // The requested size of 1 is ignored: 4096 - 1000 bytes come first and the remaining 1000
  // second.
  EXPECT_EQ(memory::Load32(n1), 3096u);
  EXPECT_EQ(memory::Load32(p2), data);
  EXPECT_EQ(memory::Load32(n2), 1000u);

  // A zero size must be refused before it is used as a divisor. The second pair of result pointers
  // is optional and is left null here.
  uint32_t empty = Buffer(0, 0, Pcm16(1, 48000));
  EXPECT_EQ((Call<S, Lock>(kLockAt, empty, 0, 16, p1, n1, 0, 0, 0)), kFail);
}

// A failed sample allocation does not fail the factory: the buffer exists with its full size and
// no data, and later calls have to cope with that.
TEST_F(BufferTest, ABufferWithoutGuestMemoryIsSilentAndRefusesLocks) {
  uint32_t b = Buffer(0, 0x40000000, Pcm16(1, 48000));  // more than guest memory can give
  Voice& v = V(b);
  EXPECT_EQ(v.data, 0u);
  EXPECT_EQ(v.dataSize, 0x40000000u);
  EXPECT_TRUE(LogContains("error: dsound: no guest memory for 1073741824 bytes of samples"));
  uint32_t p1 = Alloc(4), n1 = Alloc(4);
  // A marker that shows the failed lock wrote no pointer at all.
  PlantU32(p1, 0xEEEE);
  EXPECT_EQ((Call<S, U(U, U, U, U, U, U, U, U)>(kLockAt, b, 0, 16, p1, n1, 0, 0, 0)), kFail);
  EXPECT_EQ(memory::Load32(p1), 0xEEEEu);  // no pointer near guest address 0
  Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, 0);
  auto out = MixFrames(4);
  EXPECT_EQ(out[0], 0.0f);
  // The mixer gives silence for the voice but does not stop it, so the title sees it as still
  // playing.
  EXPECT_EQ(v.playing, 1);
}

// Volumes are hundredths of a decibel and the gain is 10 to the power volume/2000. 300 therefore
// amplifies to 1.412538, while -10000 is exactly 0 and not merely very small.
TEST_F(BufferTest, VolumeHeadroomAndFrequency) {
  uint32_t b = Buffer(0, 0, Pcm16(1, 48000));
  Voice& v = V(b);
  struct Case {
    int32_t volume;
    float gain;
  } volumes[] = {{-10000, 0.0f}, {-9999, 0.0000100f}, {0, 1.0f}, {-600, 0.501187f}, {300, 1.412538f}};
  for (const Case& k : volumes) {
    EXPECT_EQ((Call<S, U(U, int32_t)>(kSetVolumeAt, b, k.volume)), kOk);
    // The tolerance grows with gains above 1, where a float has less absolute precision.
    EXPECT_NEAR(v.volumeGain, k.gain, 1e-6 * std::max(1.0f, k.gain)) << k.volume;
  }
  // Headroom counts downwards, so 10000 here is the silent end that volume reaches at -10000.
  EXPECT_EQ((Call<S, U(U, U)>(kSetHeadroomAt, b, 10000)), kOk);
  EXPECT_EQ(v.headroomGain, 0.0f);
  EXPECT_EQ((Call<S, U(U, U)>(kSetHeadroomAt, b, 600)), kOk);
  EXPECT_NEAR(v.headroomGain, 0.501187f, 1e-6);
  EXPECT_EQ((Call<S, U(U, U)>(kSetFrequencyAt, b, 44100)), kOk);
  EXPECT_EQ(v.frequency, 44100u);
}

// The two extremes check rounding and range: -32768 is 8 octaves down, 187.5 Hz, rounded to 188,
// and 32767 is just under 8 octaves up.
TEST_F(BufferTest, PitchBecomesAFrequency) {
  uint32_t b = Buffer(0, 0, Pcm16(1, 48000));
  struct Case {
    int32_t pitch;
    uint32_t hz;
  } cases[] = {{0, 48000}, {4096, 96000}, {-4096, 24000}, {-32768, 188}, {32767, 12285921}};
  for (const Case& k : cases) {
    EXPECT_EQ((Call<S, U(U, int32_t)>(kSetPitchAt, b, k.pitch)), kOk);
    EXPECT_EQ(V(b).frequency, k.hz) << k.pitch;
  }
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetPitchAt, b, 32768)), kInvalidArg);
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetPitchAt, b, -32769)), kInvalidArg);
  // The refused pitches left the frequency of the last accepted case.
  EXPECT_EQ(V(b).frequency, 12285921u);
  // Only the first conversion prints the line, so it carries that call's values, pitch 0 and 48000
  // Hz.
  int bridgeLines = 0;
  for (const std::string& line : LogLines())
    if (line.find("HVN: buffer pitch bridge active (0 -> 48000 Hz)") != std::string::npos) ++bridgeLines;
  EXPECT_EQ(bridgeLines, 1);
  // SetPitch also takes the CPU context, which is not on the guest stack and must not be counted
  // among the arguments popped.
  EXPECT_EQ(c.esp, kStackTop);
}

// The bin list and the bin volumes are separate state: SetMixBins changes both, SetMixBinVolumes
// only the volumes.
TEST_F(BufferTest, MixBinsAndTheirVolumes) {
  uint32_t b = Buffer(0, 0, Pcm16(1, 48000), MixBins({{4, -100}}));
  Voice& v = V(b);
  EXPECT_EQ((Call<S, U(U, U)>(kSetMixBinsAt, b, 0)), kOk);
  EXPECT_EQ(v.binCount, 0);  // the mixer then uses bins 0 and 1
  // Clearing the list keeps the volume that bin 4 got at creation.
  EXPECT_EQ(v.binVolumes[4], -100);
  // Ten pairs are more than the 8 bins a voice takes. The last one names bin 33, which is bin 1
  // again, so it shows whether the end of the list was read.
  uint32_t ten = MixBins({{0, -1}, {1, -2}, {2, -3}, {3, -4}, {4, -5}, {5, -6}, {6, -7}, {7, -8},
                          {8, -9}, {33, -10}});
  EXPECT_EQ((Call<S, U(U, U)>(kSetMixBinsAt, b, ten)), kOk);
  EXPECT_EQ(v.binCount, 8);
  EXPECT_EQ(v.bins[7], 7);
  EXPECT_EQ(v.binVolumes[8], 0);  // the ninth pair is not read
  // Still the second pair's value, because the tenth pair lies past the limit of 8.
  EXPECT_EQ(v.binVolumes[1], -2);

  // Volumes only: up to 32 pairs, the bin list unchanged; a later pair for a bin wins.
  EXPECT_EQ((Call<S, U(U, U)>(kSetMixBinVolumesAt, b, ten)), kOk);
  EXPECT_EQ(v.binVolumes[8], -9);
  // Now all ten pairs are read and the tenth overwrites the -2 that the second had just stored.
  EXPECT_EQ(v.binVolumes[1], -10);
  EXPECT_EQ(v.binCount, 8);
  EXPECT_EQ((Call<S, U(U, U)>(kSetMixBinVolumesAt, b, 0)), kOk);
}

class ExportsReportTest : public SoundTest {};

// Each entry in the table below is there to be dropped by a different rule of ExportsReport,
// except the first, which must be listed.
TEST_F(ExportsReportTest, ListsTranslatedDirectSoundFunctionsThatStillRun) {
  // Translated stand-ins at two addresses inside the text section; one of them only jumps
  // to an overridden entry.
  constexpr uint32_t kStillRuns = 0x192000;
  constexpr uint32_t kJumpsToOverride = 0x192100;
  constexpr uint32_t kNoFunction = 0x192200;
  // Gives both addresses a function that dispatch can find; the empty bodies are never meant to
  // matter.
  InstallRaw(kStillRuns, [](X86Context&) {});
  InstallRaw(kJumpsToOverride, [](X86Context&) {});
  PlantU8(kJumpsToOverride, 0xE9);
  // The displacement counts from the end of the 5-byte jump. The target, SetVolume's entry, lies
  // below it, so the value wraps to 0xFFFFF7ED and the reader must add it modulo 2^32.
  PlantU32(kJumpsToOverride + 1, 0x1918F2 - (kJumpsToOverride + 5));

  auto image = std::make_shared<boot::XbeImage>();
  // Covers 0x11000 up to 0x1B4000, which includes the device entry and leaves 0x300000 outside.
  image->sections.push_back({".text", 0, 0x11000, 0x1A3000, 0x1000, 0x1A3000});
  std::vector<std::pair<uint32_t, uint32_t>> entries = {
      {0x000B0012, kStillRuns},
      {0x000B0013, kJumpsToOverride},
      {0x000B0014, kNoFunction},
      {0x000B0015, 0x192BB5},    // overridden itself
      {0x000C0016, kStillRuns},  // another library
      {0x000B0017, 0x300000},    // outside the section of the device entry
  };
  uint32_t raw = 0x200;
  // The 8 spare bytes keep the table clear of the end of the file, so the scan is ended by the
  // section size.
  image->bytes.assign(raw + 8 * entries.size() + 8, 0);
  for (size_t i = 0; i < entries.size(); ++i)
    for (int b = 0; b < 4; ++b) {
      // Entries are two little-endian words, the id and then the address.
      image->bytes[raw + 8 * i + b] = uint8_t(entries[i].first >> (8 * b));
      image->bytes[raw + 8 * i + 4 + b] = uint8_t(entries[i].second >> (8 * b));
    }
  image->sections.push_back({".XTLID", 0, 0x400000, uint32_t(8 * entries.size()), raw, 0x1000});
  EXPECT_EQ(ExportsReport(*image), " B0012 at 00192000");

  // Must be set before Device, since the report is logged only while the device is first being
  // made.
  SetTitleImageForTesting(image.get());
  Device();
  EXPECT_TRUE(LogContains("dsound: exports running their original code: B0012 at 00192000"));
  // The image belongs to this test, so the pointer is withdrawn before the image goes away.
  SetTitleImageForTesting(nullptr);
  EXPECT_EQ(OverriddenEntryPoints().size(), 31u);
}

}  // namespace
}  // namespace dsound
