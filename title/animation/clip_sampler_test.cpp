/*
 * Runs the bit readers, the sampler list, the clip decoder, the yaw helpers and the setup routine
 * through their guest addresses, as guest code would reach them. Streams are written bit by bit
 * with BitWriter, planted in guest memory by the fixture and decoded through a track, after which
 * the tests look at the sampler the track was given. The fixture runs the setup routine before
 * each test, so the lists start in a known order, and the planted scales are powers of two, so
 * expected values can be worked out by hand.
 */
#include <cstring>
#include <vector>

#include "title/animation/animation.h"
#include "title/math/test_math.h"
#include "title/math/vector.h"

namespace animation {

using math::Quaternion;

namespace {

using guest::Reg;
using ReadBits = guest::Regs<Reg::Ecx, Reg::Esi, Reg::Edi>;

// These addresses have to equal the ones the routines are registered under, since the calls below
// find their target by address alone.
constexpr uint32_t kReadUnsignedAt = 0x1431D;
constexpr uint32_t kReadSignedAt = 0x14346;
constexpr uint32_t kClipSamplerSampleAt = 0x149A5;
constexpr uint32_t kClipSamplerAllocateAt = 0x142A1;
constexpr uint32_t kTouchAt = 0x14216;
constexpr uint32_t kYawAt = 0x141AF;
constexpr uint32_t kStripYawAt = 0x148A6;
constexpr uint32_t kInitAt = 0x151D7;
constexpr uint32_t kSamplerConstructAt = 0x15507;
using AllocateConv = guest::Conv<guest::kKeepsEcx | guest::kKeepsEdx>;

// After setup a higher index lies nearer the head: 164 is the oldest sampler and 0 is the newest.
uint32_t SamplerAt(uint32_t i) { return kSamplerPool + i * uint32_t(sizeof(ClipSampler)); }

// Builds a bit stream the way the clips store it: most significant bit first in 16-bit words.
struct BitWriter {
  std::vector<bool> bits;
  // Writes the low n bits, highest first, so negative values go out in two's complement: -4 in 6
  // bits becomes 111100.
  void Put(int32_t v, uint32_t n) {
    for (int i = int(n) - 1; i >= 0; --i) bits.push_back((uint32_t(v) >> i) & 1);
  }
  // Start key: every value with n + 1 = `width` bits.
  void Key(uint32_t width, std::initializer_list<int32_t> xyz, std::initializer_list<int32_t> wxyz) {
    // The width travels as width - 1 in four bits, which limits it to 1 to 16. The second list
    // starts with w, the order in which the decoder reads a rotation.
    Put(int32_t(width - 1), 4);
    for (int32_t v : xyz) Put(v, width);
    Put(int32_t(width - 1), 4);
    for (int32_t v : wxyz) Put(v, width);
  }
  // The delta counts frames from the previous record, not from the clip's start. The list needs
  // three values for a translation and four, w first, for a rotation, because the decoder chooses
  // the number to read from the one-bit kind.
  void Record(uint32_t delta, bool translation, uint32_t bone, uint32_t width, std::initializer_list<int32_t> values) {
    Put(int32_t(delta), 8);
    Put(translation, 1);
    Put(int32_t(bone), 6);
    Put(int32_t(width - 1), 4);
    for (int32_t v : values) Put(v, width);
  }
  std::vector<uint8_t> Bytes() const {
    // The spare words leave room for the closing delta and for the reader, which loads two words
    // at a time. Twenty bits give (1 + 4) * 2 + 2 = 12 bytes.
    std::vector<uint8_t> out((bits.size() / 16 + 4) * 2 + 2, 0);
    // A final frame delta of 255 keeps every decode inside the stream.
    std::vector<bool> all = bits;
    // The delta stops the decoder as long as the wanted frame is less than 255 past the last
    // record.
    for (int i = 0; i < 8; ++i) all.push_back(true);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]) {
        const size_t word = i / 16;
        // Bytes are stored low half first, while bits fill a word from 0x8000 downwards, so stream
        // bit 0 ends up in the top bit of byte 1.
        uint16_t w = uint16_t(out[2 * word] | (out[2 * word + 1] << 8));
        w |= uint16_t(0x8000u >> (i % 16));
        out[2 * word] = uint8_t(w), out[2 * word + 1] = uint8_t(w >> 8);
      }
    return out;
  }
};

class ClipSamplerTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // With these scales a raw start position of 2 becomes 1.0 and a raw position slope of 4
    // becomes 1.0 per frame.
    PlantF32(kClipPositionScale.kAddress, 0.5f);
    PlantF32(kClipRotationScale.kAddress, 1.0f / 4096);
    PlantF32(kClipRotationDeltaScale.kAddress, 1.0f / 65536);
    PlantF32(kClipPositionDeltaScale.kAddress, 0.25f);
    PlantF32(kLevelBase.kAddress, 2.0f);
    // Setup has to come after the constants are planted, because it raises kLevelBase to powers to
    // fill the level table.
    Call<guest::Cdecl, void()>(kInitAt);
  }
  uint32_t Clip(int32_t bones, const BitWriter& w) {
    const std::vector<uint8_t> bytes = w.Bytes();
    const uint32_t stream = Alloc(uint32_t(bytes.size()));
    PlantBytes(stream, bytes);
    Ptr<AnimationClip> clip = New<AnimationClip>();
    clip->boneCount = bones;
    clip->frameCount = 30;
    clip->stream = stream;
    return clip.address;
  }
  // The sampler field is not set here; the tests count on it being 0, so that the first Sample
  // call allocates one.
  uint32_t Track(uint32_t clip, float time, uint16_t flags = 0) {
    Ptr<AnimationTrack> t = New<AnimationTrack>();
    t->clip = clip;
    t->time = time;
    t->flags = flags;
    return t.address;
  }
  void Sample(uint32_t track) { Call<guest::Cdecl, void(uint32_t)>(kClipSamplerSampleAt, track); }
  // Goes through the sampler the track holds now, so it can be used only after Sample. A reference
  // taken from it stays good across later calls for the same track as long as that track keeps its
  // sampler.
  BoneChannel& Channel(uint32_t track, int bone) {
    return memory::Ref<ClipSampler>(memory::Ref<AnimationTrack>(track).sampler).bones[bone];
  }
};

TEST_F(ClipSamplerTest, ReadersTakeBitsAcrossWordsAndAdvanceThePosition) {
  const uint32_t stream = Alloc(8);
  PlantBytes(stream, {0x01, 0x00, 0xFE, 0xFF, 0x00, 0x80});  // words 0x0001, 0xFFFE, 0x8000
  const uint32_t pos = Alloc(4);
  struct Case {
    uint32_t at, bits, unsignedValue;
    int32_t signedValue;
  } cases[] = {
      {15, 16, 0xFFFF, -1},   // last bit of word 0 with fifteen of word 1
      {0, 16, 0x0001, 1},
      {16, 15, 0x7FFF, -1},
      {31, 2, 0x1, 1},        // bit 31 is 0, bit 32 is 1
      {14, 3, 0x3, 3},
  };
  // Each case runs both readers from the same position, so the position is planted again before
  // the second call.
  for (const Case& k : cases) {
    memory::Store32(pos, k.at);
    c.ebx = 0x1111, c.ebp = 0x2222;
    EXPECT_EQ((Call<ReadBits, uint32_t(uint32_t, uint32_t, uint32_t)>(kReadUnsignedAt, stream, pos, k.bits)),
              k.unsignedValue) << k.at;
    EXPECT_EQ(memory::Load32(pos), k.at + k.bits);
    // The readers must hand back their argument registers unchanged, because the convention passes
    // them in ecx, esi and edi.
    EXPECT_EQ(c.ecx, stream);
    EXPECT_EQ(c.esi, pos);
    EXPECT_EQ(c.edi, k.bits);
    EXPECT_EQ(c.ebx, 0x1111u);
    memory::Store32(pos, k.at);
    EXPECT_EQ((Call<ReadBits, int32_t(uint32_t, uint32_t, uint32_t)>(kReadSignedAt, stream, pos, k.bits)),
              k.signedValue) << k.at;
    EXPECT_EQ(memory::Load32(pos), k.at + k.bits);
  }
}

TEST_F(ClipSamplerTest, FirstSampleDecodesStartKeysAndRecordsUpToTheTime) {
  BitWriter w;
  // Six signed bits reach from -32 to 31, which is enough for the 16. The second key uses 3 bits,
  // -4 to 3, to show that the width is read anew for each bone.
  w.Key(6, {2, -4, 6}, {16, 0, 0, 0});
  w.Key(3, {1, 1, 1}, {1, 2, 3, -1});
  w.Record(5, true, 1, 4, {4, -8 + 1, 0});  // translation of bone 1 at frame 5
  const uint32_t clip = Clip(2, w);
  // 4.9 truncates to frame 4, so the record at frame 5 must stay unread on the first call.
  const uint32_t track = Track(clip, 4.9f);
  Sample(track);
  const uint32_t s = memory::Ref<AnimationTrack>(track).sampler;
  ASSERT_NE(s, 0u);
  EXPECT_EQ(memory::Ref<ClipSampler>(s).owner, track);
  // A sampler that has just been used sits at the tail, the end that is reused last.
  EXPECT_EQ(uint32_t(SamplerTail), s);
  EXPECT_EQ(memory::Ref<ClipSampler>(s).frame, 0);
  BoneChannel& b0 = Channel(track, 0);
  EXPECT_FLOAT_EQ(b0.position[0], 1.0f);
  EXPECT_FLOAT_EQ(b0.position[1], -2.0f);
  EXPECT_FLOAT_EQ(b0.position[2], 3.0f);
  EXPECT_FLOAT_EQ(b0.rotation[3], 16.0f / 4096);
  BoneChannel& b1 = Channel(track, 1);
  EXPECT_FLOAT_EQ(b1.rotation[3], 1.0f / 4096);
  EXPECT_FLOAT_EQ(b1.rotation[0], 2.0f / 4096);
  EXPECT_FLOAT_EQ(b1.rotation[2], -1.0f / 4096);
  EXPECT_EQ(b1.t0, 0);
  EXPECT_FLOAT_EQ(b1.positionDelta[0], 0.0f);

  memory::Ref<AnimationTrack>(track).time = 5.0f;
  Sample(track);
  EXPECT_EQ(memory::Ref<ClipSampler>(s).frame, 5);
  EXPECT_EQ(b1.t0, 5);
  // The raw slopes 4 and -7 times 0.25 give 1 and -1.75.
  EXPECT_FLOAT_EQ(b1.positionDelta[0], 1.0f);
  EXPECT_FLOAT_EQ(b1.positionDelta[1], -1.75f);
  EXPECT_FLOAT_EQ(b1.position[0], 0.5f);  // the old slope was 0
}

TEST_F(ClipSamplerTest, SegmentsStayContinuousAndAnEarlierTimeRestartsTheStream) {
  BitWriter w;
  w.Key(4, {0, 0, 0}, {0, 0, 0, 0});
  w.Record(2, true, 0, 5, {4, 0, -4});    // frame 2: slope (1, 0, -1)
  w.Record(3, true, 0, 5, {8, 0, 0});     // frame 5: slope (2, 0, 0)
  w.Record(1, false, 0, 8, {64, 0, 0, 0}); // frame 6: rotation slope w = 64/65536
  const uint32_t clip = Clip(1, w);
  // Frame 10 lies past the last record at frame 6, so one call applies the three of them.
  const uint32_t track = Track(clip, 10.0f);
  Sample(track);
  BoneChannel& ch = Channel(track, 0);
  // Position and rotation keep separate start frames: the last translation came at 5 and the
  // rotation at 6.
  EXPECT_EQ(ch.t0, 5);
  EXPECT_EQ(ch.t1, 6);
  EXPECT_FLOAT_EQ(ch.position[0], 3.0f);  // 1 × (5 - 2)
  EXPECT_FLOAT_EQ(ch.position[2], -3.0f);
  EXPECT_FLOAT_EQ(ch.positionDelta[0], 2.0f);
  EXPECT_FLOAT_EQ(ch.rotationDelta[3], 64.0f / 65536);

  // Frame 3 is before the decoded frame 6, so the stream is read again from its start and stops
  // after the record at frame 2.
  memory::Ref<AnimationTrack>(track).time = 3.0f;
  Sample(track);
  // This is a copy, so decoding the second track cannot alter what is compared.
  const ClipSampler restarted = memory::Ref<ClipSampler>(memory::Ref<AnimationTrack>(track).sampler);
  const uint32_t fresh = Track(clip, 3.0f);
  Sample(fresh);
  const ClipSampler& once = memory::Ref<ClipSampler>(memory::Ref<AnimationTrack>(fresh).sampler);
  EXPECT_EQ(restarted.frame, 2);
  EXPECT_EQ(once.frame, 2);
  EXPECT_EQ(restarted.bitPosition, once.bitPosition);
  // A bytewise comparison also covers the start frames, and it requires the restarted floats to
  // match a first decode to the last bit.
  EXPECT_EQ(std::memcmp(&restarted.bones[0], &once.bones[0], sizeof(BoneChannel)), 0);
}

TEST_F(ClipSamplerTest, RootTranslationTrackKeepsTheRootsStartXAndY) {
  BitWriter w;
  w.Key(5, {2, -4, 6}, {16, 0, 0, 0});
  const uint32_t clip = Clip(1, w);
  const uint32_t track = Track(clip, 0.0f, kTrackRootTranslation);
  Sample(track);
  // The zeros come from Allocate, which clears the root's x and y; the decoder reads the key's 2
  // and -4 and drops them. The z value is still stored, 6 * 0.5 = 3.
  EXPECT_FLOAT_EQ(Channel(track, 0).position[0], 0.0f);
  EXPECT_FLOAT_EQ(Channel(track, 0).position[1], 0.0f);
  EXPECT_FLOAT_EQ(Channel(track, 0).position[2], 3.0f);
}

TEST_F(ClipSamplerTest, ClipWithMoreBonesThanASamplerIsNotDecoded) {
  BitWriter w;
  // One key more than the 64 channels a sampler has.
  for (int b = 0; b < 65; ++b) w.Key(2, {1, 1, 1}, {1, 1, 1, 1});
  const uint32_t track = Track(Clip(65, w), 0.0f);
  Sample(track);
  const uint32_t s = memory::Ref<AnimationTrack>(track).sampler;
  // The sampler is attached to the track before the bone count is checked, so it exists, but its
  // frame still says that nothing was decoded.
  EXPECT_EQ(memory::Ref<ClipSampler>(s).frame, ClipSampler::kNothingDecoded);
  EXPECT_FLOAT_EQ(memory::Ref<ClipSampler>(s).bones[0].rotation[3], 0.0f);
}

TEST_F(ClipSamplerTest, InitLinksThePoolsAndBuildsTheDefaultPoseAndLevels) {
  // Index 164 at the head and 0 at the tail match a pool of 165 linked in descending order.
  EXPECT_EQ(uint32_t(SamplerHead), SamplerAt(164));
  EXPECT_EQ(uint32_t(SamplerTail), SamplerAt(0));
  EXPECT_EQ(memory::Ref<ClipSampler>(SamplerAt(3)).next, SamplerAt(2));
  EXPECT_EQ(memory::Ref<ClipSampler>(SamplerAt(3)).previous, SamplerAt(4));
  EXPECT_EQ(memory::Ref<ClipSampler>(SamplerAt(164)).previous, 0u);
  EXPECT_EQ(uint32_t(PoseCacheHead), kPoseCache + 99 * kPoseEntrySize);
  EXPECT_EQ(uint32_t(PoseCacheTail), uint32_t(kPoseCache));
  EXPECT_EQ(memory::Load32(kPoseCache + 0x618 + kPoseEntrySize), uint32_t(kPoseCache));
  EXPECT_EQ(memory::Load16(kDefaultPose + 8), 64);
  EXPECT_EQ(memory::Load32(kDefaultPose + 4), 0x6DC18000u);
  // A bone takes 24 bytes, twelve halves in three groups of four, so the diagonal lies at 0, 5 and
  // 10.
  const uint32_t bone5 = kDefaultPose + 0x10 + 24 * 5;
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(memory::Load16(bone5 + 2 * i), (i == 0 || i == 5 || i == 10) ? 0x1000 : 0) << i;
  EXPECT_FLOAT_EQ(memory::LoadF32(kLevelTable), 1.0f / 18446744073709551616.0f);  // 2^-64
  EXPECT_FLOAT_EQ(memory::LoadF32(kLevelTable + 4 * 64), 1.0f);
  EXPECT_FLOAT_EQ(memory::LoadF32(kLevelTable + 4 * 127), 9223372036854775808.0f);  // 2^63
}

TEST_F(ClipSamplerTest, AllocatePassesOverRootMotionOwnersAndTakesFromOthers) {
  // A clip address of 0 will do here, because Allocate looks at the owner's flags and does not
  // read the clip.
  const uint32_t rooted = Track(0, 0, kTrackRootYaw);
  const uint32_t plain = Track(0, 0, kTrackLoop);
  memory::Ref<ClipSampler>(SamplerAt(164)).owner = rooted;
  memory::Ref<AnimationTrack>(rooted).sampler = SamplerAt(164);
  memory::Ref<ClipSampler>(SamplerAt(163)).owner = plain;
  memory::Ref<AnimationTrack>(plain).sampler = SamplerAt(163);
  memory::Ref<ClipSampler>(SamplerAt(163)).frame = 7;
  memory::Ref<ClipSampler>(SamplerAt(163)).bones[0].position[0] = 9.0f;
  // The allocator's convention promises to keep ecx and edx, so both get marker values to check
  // afterwards.
  c.ecx = 0x1234, c.edx = 0x5678;
  const uint32_t s = Call<AllocateConv, uint32_t()>(kClipSamplerAllocateAt);
  EXPECT_EQ(s, SamplerAt(163));
  EXPECT_EQ(c.ecx, 0x1234u);
  EXPECT_EQ(c.edx, 0x5678u);
  EXPECT_EQ(memory::Ref<AnimationTrack>(plain).sampler, 0u);
  EXPECT_EQ(memory::Ref<AnimationTrack>(rooted).sampler, SamplerAt(164));
  const ClipSampler& r = memory::Ref<ClipSampler>(s);
  EXPECT_EQ(r.owner, 0u);
  EXPECT_EQ(r.frame, ClipSampler::kNothingDecoded);
  EXPECT_FLOAT_EQ(r.bones[0].position[0], 0.0f);
  EXPECT_EQ(uint32_t(SamplerTail), s);
  // The root-motion sampler was moved to the tail first and the chosen one was appended after it.
  EXPECT_EQ(memory::Ref<ClipSampler>(SamplerAt(164)).next, s);  // touched before it
  EXPECT_EQ(uint32_t(SamplerHead), SamplerAt(162));
  EXPECT_EQ(memory::Ref<ClipSampler>(SamplerAt(162)).previous, 0u);
}

TEST_F(ClipSamplerTest, AllocateTakesTheOldestWhenEveryOwnerHasRootMotion) {
  const uint32_t rooted = Track(0, 0, kTrackRootTranslation);
  // One track stands in as the owner of the whole pool, since its flags are what the search tests.
  for (uint32_t i = 0; i < kSamplerCount; ++i) memory::Ref<ClipSampler>(SamplerAt(i)).owner = rooted;
  const uint32_t s = Call<AllocateConv, uint32_t()>(kClipSamplerAllocateAt);
  EXPECT_EQ(memory::Ref<ClipSampler>(s).owner, 0u);
  EXPECT_EQ(uint32_t(SamplerTail), s);
  EXPECT_TRUE(LogContains("clip samplers"));
}

TEST_F(ClipSamplerTest, TouchMovesToTheTailAndKeepsTheListWhole) {
  Call<guest::Regs<Reg::Eax>, void(uint32_t)>(kTouchAt, SamplerAt(164));  // the head
  EXPECT_EQ(uint32_t(SamplerHead), SamplerAt(163));
  EXPECT_EQ(uint32_t(SamplerTail), SamplerAt(164));
  // The second call hits the early return for the tail; relinking there would break the chain.
  Call<guest::Regs<Reg::Eax>, void(uint32_t)>(kTouchAt, SamplerAt(50));  // the middle
  Call<guest::Regs<Reg::Eax>, void(uint32_t)>(kTouchAt, SamplerAt(50));  // already the tail
  EXPECT_EQ(uint32_t(SamplerTail), SamplerAt(50));
  uint32_t n = 0, prev = 0;
  // Walking from the head checks the back links, and the count shows that no sampler was lost or
  // linked twice.
  for (uint32_t s = uint32_t(SamplerHead); s; prev = s, s = memory::Ref<ClipSampler>(s).next, ++n)
    ASSERT_EQ(memory::Ref<ClipSampler>(s).previous, prev);
  EXPECT_EQ(n, kSamplerCount);
  EXPECT_EQ(memory::Ref<ClipSampler>(SamplerAt(51)).next, SamplerAt(49));
}

TEST_F(ClipSamplerTest, YawOfIdentityAndQuarterTurnAndStrippingIt) {
  Ptr<Quaternion> q = New<Quaternion>();
  *q = {0, 0, 0, 1};
  EXPECT_EQ((Call<guest::Regs<Reg::Eax>, uint32_t(uint32_t)>(kYawAt, q.address) & 0xFFFF), 0u);
  const float h = 0.70710678f;
  *q = {0, 0, h, h};
  const uint32_t quarter = Call<guest::Regs<Reg::Eax>, uint32_t(uint32_t)>(kYawAt, q.address) & 0xFFFF;
  // A quarter of 65536 is 16384; the tolerance of 1 allows for rounding in the arctangent.
  EXPECT_NEAR(double(quarter), 16384.0, 1.0);
  EXPECT_EQ((Call<guest::Cdecl, uint16_t(uint32_t)>(kStripYawAt, q.address)), uint16_t(quarter));
  EXPECT_NEAR(q->z, 0.0f, 1e-4f);
  // The sign is ignored because q and -q are the same rotation.
  EXPECT_NEAR(std::fabs(q->w), 1.0f, 1e-4f);
}

TEST_F(ClipSamplerTest, ConstructorClearsTheWordsAndEveryChannel) {
  // Stands in for the array constructor and calls the element constructor through its guest
  // address, so BoneChannel::Construct itself runs for the 64 channels.
  Fake<guest::Stdcall, void(X86Context&, uint32_t, uint32_t, int32_t, uint32_t)>(
      0x1480A, [](X86Context& cx, uint32_t first, uint32_t size, int32_t count, uint32_t construct) {
        for (int32_t i = 0; i < count; ++i)
          guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(cx, construct, first + uint32_t(i) * size);
      });
  const uint32_t s = AllocFilled(sizeof(ClipSampler));
  // Filling with 0xFF shows which fields the constructor leaves alone: an untouched 16-bit frame
  // reads as -1.
  std::memset(memory::GuestBase + s, 0xFF, sizeof(ClipSampler));
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kSamplerConstructAt, s)), s);
  const ClipSampler& r = memory::Ref<ClipSampler>(s);
  EXPECT_EQ(r.stream | r.previous | r.next | r.owner, 0u);
  EXPECT_EQ(r.bones[63].t0, -1);  // frames are not written
  EXPECT_FLOAT_EQ(r.bones[63].rotationDelta[3], 0.0f);
  EXPECT_FLOAT_EQ(r.bones[0].position[0], 0.0f);
}

}  // namespace
}  // namespace animation
