/*
 * Puts host sound code under test through the same guest entries and guest memory records the
 * title would use. SetUp clears the allocator, sound and object state, then swaps thread start-up
 * for counters, so a test decides when mixing happens by calling MixFrames. The builders write a
 * format, mix-bins or packet record and return its guest address, which Buffer, Stream or Submit
 * then passes to an override. Voices made this way are looked up again by object address through
 * V, letting a test compare host state with what the guest sees.
 */
#pragma once
// The fixture of the sound tests: a fresh sound layer whose start-up records that it ran
// instead of starting threads, and helpers that build the title's sound records in guest
// memory and call the overrides at their guest entries.

#include <initializer_list>
#include <utility>
#include <vector>

#include "host/audio/dsound.h"
#include "host/audio/mixer.h"
#include "host/kernel/allocators.h"
#include "host/kernel/objects.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace dsound {

// Guest entries of the overrides.
inline constexpr uint32_t kDirectSoundCreateAt = 0x192BB5;
inline constexpr uint32_t kReleaseDeviceAt = 0x190A5B;
inline constexpr uint32_t kCreateBufferAt = 0x1929C7;
inline constexpr uint32_t kCreateStreamAt = 0x1929EB;
inline constexpr uint32_t kReleaseBufferAt = 0x190A76;
inline constexpr uint32_t kAcceptBufferCallAt = 0x190A71;
inline constexpr uint32_t kSetBufferDataAt = 0x19243E;
inline constexpr uint32_t kPlayAt = 0x191962;
inline constexpr uint32_t kStopAt = 0x191986;
inline constexpr uint32_t kPauseAt = 0x19199E;
inline constexpr uint32_t kSetLoopRegionAt = 0x1919BA;
inline constexpr uint32_t kGetStatusAt = 0x1919DA;
inline constexpr uint32_t kGetPositionAt = 0x1919F6;
inline constexpr uint32_t kSetPositionAt = 0x191A16;
inline constexpr uint32_t kLockAt = 0x191A32;
inline constexpr uint32_t kSetVolumeAt = 0x1918F2;
inline constexpr uint32_t kSetPitchAt = 0x19190E;
inline constexpr uint32_t kSetFrequencyAt = 0x191EC6;
inline constexpr uint32_t kSetHeadroomAt = 0x19192A;
inline constexpr uint32_t kSetMixBinVolumesAt = 0x191946;
inline constexpr uint32_t kSetMixBinsAt = 0x191EE2;
// The nine stream entries from here must equal the addresses given to GUEST_OVERRIDE in
// streams.cpp, such as 0x1911FB for AddRefStream. If one side changes alone, the tests call an
// address that override does not answer.
inline constexpr uint32_t kAddRefStreamAt = 0x1911FB;
inline constexpr uint32_t kReleaseStreamAt = 0x191242;
inline constexpr uint32_t kGetStreamInfoAt = 0x191290;
inline constexpr uint32_t kGetStreamStatusAt = 0x19138F;
inline constexpr uint32_t kProcessStreamAt = 0x1913E0;
inline constexpr uint32_t kDiscontinuityAt = 0x1912F7;
inline constexpr uint32_t kFlushStreamAt = 0x191344;
inline constexpr uint32_t kSetStreamVolumeAt = 0x1918A0;
inline constexpr uint32_t kSetStreamFrequencyAt = 0x191E74;
inline constexpr uint32_t kDoWorkAt = 0x191A67;

using U = uint32_t;
using S = guest::Stdcall;

class SoundTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    memory::ResetAllocatorsForTests();
    ResetForTesting();
    objects::ResetForTests();
    outputStarts_ = callbackThreadStarts_ = 0;
    // Both lambdas capture this fixture, so TearDown has to remove them before the object goes
    // away. Counting instead of starting threads also leaves queued callbacks in place until a
    // test looks at them.
    SetThreadStarters([this] { ++outputStarts_; }, [this] { ++callbackThreadStarts_; });
    verbose_ = log::Verbose();
    // Tests compare log lines, so verbose logging is switched on and the former setting kept for
    // TearDown.
    log::SetVerbose(true);
  }
  void TearDown() override {
    log::SetVerbose(verbose_);
    SetThreadStarters(nullptr, nullptr);
    ResetForTesting();
    GuestTest::TearDown();
  }

  // A guest WAVEFORMATEX.
  uint32_t Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                  uint16_t bits) {
    // The average byte rate at offset 8 and the extra size at offset 16 are not planted; a test
    // that depends on them must write them itself.
    uint32_t f = Alloc(20, 4);
    PlantU16(f + 0, tag);
    PlantU16(f + 2, channels);
    PlantU32(f + 4, rate);
    PlantU16(f + 12, blockAlign);
    PlantU16(f + 14, bits);
    return f;
  }
  uint32_t Pcm16(uint16_t channels, uint32_t rate) {
    // The block is one 16-bit sample per channel, so stereo gives 4 bytes.
    return Format(kFormatPcm, channels, rate, uint16_t(2 * channels), 16);
  }
  uint32_t Adpcm(uint16_t channels, uint32_t rate) {
    // A block takes 36 bytes per channel, so stereo gives 72.
    return Format(kFormatAdpcm, channels, rate, uint16_t(36 * channels), 4);
  }
  // A guest mix-bins record of (bin, volume) pairs.
  uint32_t MixBins(std::initializer_list<std::pair<uint32_t, int32_t>> pairs) {
    // The 8 spare bytes keep the allocation nonzero for an empty list. For {{2, -300}} the array
    // holds 2 and then 0xFFFFFED4, and the record holds the count 1 and the array's address.
    uint32_t array = Alloc(uint32_t(8 * pairs.size() + 8), 4);
    uint32_t at = array;
    for (auto [bin, volume] : pairs) {
      PlantU32(at, bin);
      PlantU32(at + 4, uint32_t(volume));
      at += 8;
    }
    uint32_t record = Alloc(8, 4);
    PlantU32(record, uint32_t(pairs.size()));
    PlantU32(record + 4, array);
    return record;
  }

  uint32_t Device() {
    uint32_t out = Alloc(4, 4);
    // EXPECT does not stop the test, so after a failed call the caller still receives whatever the
    // out word holds.
    EXPECT_EQ((Call<S, U(U, U, U)>(kDirectSoundCreateAt, 0, out, 0)), kOk);
    return memory::Load32(out);
  }
  uint32_t Buffer(uint32_t flags, uint32_t bytes, uint32_t format, uint32_t mixBins = 0) {
    uint32_t d = Alloc(20, 4);
    // A buffer description begins with its own size, 20; a stream description has no such word and
    // begins with the flags.
    PlantU32(d + 0, 20);
    PlantU32(d + 4, flags);
    PlantU32(d + 8, bytes);
    PlantU32(d + 12, format);
    PlantU32(d + 16, mixBins);
    uint32_t out = Alloc(4, 4);
    EXPECT_EQ((Call<S, U(U, U, U, U)>(kCreateBufferAt, 0, d, out, 0)), kOk);
    return memory::Load32(out);
  }
  uint32_t Stream(uint32_t flags, uint32_t limit, uint32_t format, uint32_t callback = 0,
                  uint32_t context = 0, uint32_t mixBins = 0) {
    // The six words lie at the offsets CreateSoundStream reads, so the two must change together. A
    // zero format or mix-bins address leaves that part of the voice at its defaults.
    uint32_t d = Alloc(24, 4);
    PlantU32(d + 0, flags);
    PlantU32(d + 4, limit);
    PlantU32(d + 8, format);
    PlantU32(d + 12, callback);
    PlantU32(d + 16, context);
    PlantU32(d + 20, mixBins);
    uint32_t out = Alloc(4, 4);
    EXPECT_EQ((Call<S, U(U, U, U, U)>(kCreateStreamAt, 0, d, out, 0)), kOk);
    return memory::Load32(out);
  }
  // A packet record with its own completed-size and status words.
  struct GuestPacket {
    uint32_t record, completedSize, status;
  };
  GuestPacket Packet(uint32_t buffer, uint32_t size, uint32_t context = 0) {
    GuestPacket p{Alloc(24, 4), Alloc(4, 4), Alloc(4, 4)};
    PlantU32(p.record + 0, buffer);
    PlantU32(p.record + 4, size);
    PlantU32(p.record + 8, p.completedSize);
    PlantU32(p.record + 12, p.status);
    PlantU32(p.record + 16, context);
    // The filler differs from the values a submission writes, 0 and kPending, so a test can tell
    // that both words were really overwritten.
    PlantU32(p.completedSize, 0xDDDDDDDD);
    PlantU32(p.status, 0xDDDDDDDD);
    return p;
  }
  uint32_t Submit(uint32_t stream, const GuestPacket& p) {
    return Call<S, U(U, U, U)>(kProcessStreamAt, stream, p.record, 0);
  }
  // Guest 16-bit samples.
  uint32_t Samples16(const std::vector<int16_t>& samples) {
    uint32_t at = Alloc(uint32_t(2 * samples.size() + 16), 4);
    for (size_t i = 0; i < samples.size(); ++i) PlantU16(at + 2 * uint32_t(i), uint16_t(samples[i]));
    return at;
  }

  Voice& V(uint32_t object) {
    Voice* v = FindVoice(object);
    EXPECT_NE(v, nullptr);
    // A missing voice fails the test but still yields a usable reference, to one object shared by
    // later misses. A reference to a real voice ends with the last release of its stream, which
    // erases the map entry.
    static Voice none;
    return v ? *v : none;
  }
  std::vector<float> MixFrames(unsigned frames) {
    // There are two floats per frame, prefilled with 99 so that a sample the mixer leaves
    // unwritten stands out from ordinary output.
    std::vector<float> out(2 * size_t(frames), 99.0f);
    Mix(out.data(), frames);
    return out;
  }

  int outputStarts_ = 0, callbackThreadStarts_ = 0;

 private:
  bool verbose_ = false;
};

}  // namespace dsound
