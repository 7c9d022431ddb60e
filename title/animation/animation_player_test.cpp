/*
 * Checks the player's routines by calling them at their guest addresses on records laid out in
 * guest memory, then reading the fields back. The fixture plants the timing and scale constants
 * first, since the rates and times expected here follow from them. Tests often set counts,
 * samplers and pose links by hand to reach a state directly, and so must keep both ends of such
 * links consistent. Where construction is tested, a fake takes the place of the array constructor
 * and runs the real element constructor.
 */
#include <cstring>

#include "title/animation/animation.h"
#include "title/math/noise.h"
#include "title/math/test_math.h"
#include "title/state/frame.h"

namespace animation {

using math::kNoiseRandomScale;

namespace {

using guest::Cdecl;

// Apart from kSampleAt and kAllocateAt, which reach the clip sampler, these must equal the
// addresses registered with GUEST_ROUTINE in animation_player.cpp.
constexpr uint32_t kPlayAt = 0x14484;
constexpr uint32_t kPushBlendedAt = 0x1455F;
constexpr uint32_t kPushAt = 0x143F9;
constexpr uint32_t kPlayFromCurrentAt = 0x14EDD;
constexpr uint32_t kClearAt = 0x1438A;
constexpr uint32_t kDetachFirstAt = 0x1472D;
constexpr uint32_t kApplyLastAt = 0x1603A;
constexpr uint32_t kResetAt = 0x146F7;
constexpr uint32_t kFadeOutAt = 0x14FFF;
constexpr uint32_t kFindTrackAt = 0x14642;
constexpr uint32_t kRandomizeAt = 0x15FE5;
constexpr uint32_t kSyncAt = 0x15F89;
constexpr uint32_t kRezeroAt = 0x1552D;
constexpr uint32_t kLengthAt = 0x1476A;
constexpr uint32_t kAddMarkerAt = 0x153A3;
constexpr uint32_t kClearMarkerAt = 0x1541D;
constexpr uint32_t kTestMarkerAt = 0x15473;
constexpr uint32_t kCopyAt = 0x152FC;
constexpr uint32_t kSampleAt = 0x149A5;
constexpr uint32_t kAllocateAt = 0x142A1;
using RezeroConv = guest::Conv<guest::kKeepsEax | guest::kKeepsEcx | guest::kKeepsEdx, guest::Reg::Esi>;

// At these rates two ticks make one frame, and a blend in seconds times 30 gives its length in
// frames.
constexpr float kRate = 30.0f;
constexpr float kTick = 1.0f / 60;

// Builds players, clips and samplers in guest memory and wraps the longer calls.
class AnimationPlayerTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // The routines read these constants from guest memory, so they must be in place before any
    // test makes a call.
    PlantF32(kAnimTickPeriod.kAddress, kTick);
    PlantF32(kAnimFrameRate.kAddress, kRate);
    // Maps a 16-bit random value to a fraction from 0 up to but not including 1.
    PlantF32(kNoiseRandomScale.kAddress, 1.0f / 65536);
    PlantF32(kClipPositionScale.kAddress, 1.0f);
    PlantF32(kClipRotationScale.kAddress, 1.0f / 4096);
    Call<Cdecl, void()>(0x151D7);
  }
  // Makes room for the 8-byte header and 32 bytes for each track. A count may be given without
  // filling the tracks, in which case the test sets whatever fields the routine will read.
  uint32_t Player(int8_t capacity, int8_t count = 0) {
    const uint32_t p = Alloc(8 + 32u * uint32_t(capacity));
    memory::Ref<AnimationPlayer>(p).capacity = capacity;
    memory::Ref<AnimationPlayer>(p).count = count;
    return p;
  }
  uint32_t Clip(int32_t frames) {
    Ptr<AnimationClip> clip = New<AnimationClip>();
    clip->frameCount = frames;
    clip->stream = Alloc(64);
    PlantBytes(clip->stream, std::vector<uint8_t>(64, 0xFF));  // no bones; the first record lies beyond
    return clip.address;
  }
  AnimationTrack& Track(uint32_t p, int i) { return memory::Ref<AnimationTrack>(AnimationPlayer::Track(p, i)); }
  AnimationPlayer& P(uint32_t p) { return memory::Ref<AnimationPlayer>(p); }
  // A sampler owned by the track (as the pool hands them out).
  uint32_t GiveSampler(uint32_t track) {
    // Allocation does not tie the sampler to a track, so both directions of the link are set by
    // hand, as the detaching code expects.
    const uint32_t s = Call<guest::Conv<guest::kKeepsEcx | guest::kKeepsEdx>, uint32_t()>(kAllocateAt);
    memory::Ref<ClipSampler>(s).owner = track;
    memory::Ref<AnimationTrack>(track).sampler = s;
    return s;
  }
  uint32_t Play(uint32_t p, uint32_t clip, float in, float out, uint32_t flags = 0) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(kPlayAt, p, clip, in, out, flags);
  }
  // The five float values all differ, so a swapped argument would show in the stored track.
  uint32_t Push(uint32_t p, uint32_t clip) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        kPushAt, p, clip, 0x0008u, 0.25f, 0.5f, 0.75f, -0.5f, 3.0f);
  }
  uint32_t AddMarker(uint32_t clip, float time, int32_t kind) {
    return Call<Cdecl, uint32_t(uint32_t, float, int32_t)>(kAddMarkerAt, clip, time, kind);
  }
  uint32_t TestMarker(uint32_t p, uint32_t clip, uint32_t handle, uint32_t consume) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kTestMarkerAt, p, clip, handle, consume);
  }
};

TEST_F(AnimationPlayerTest, PlaySetsRatesFromBlendTimesAndReplacesTheTopOfAFullStack) {
  const uint32_t p = Player(8);
  const uint32_t clip = Clip(30);
  const uint32_t t0 = Play(p, clip, 0.0f, 0.0f, 0x0001);
  EXPECT_EQ(t0, AnimationPlayer::Track(p, 0));
  EXPECT_EQ(P(p).count, 1);
  // A blend of zero seconds is shorter than a tick and gives the rate 1.0.
  EXPECT_FLOAT_EQ(Track(p, 0).rateIn, 1.0f);
  EXPECT_FLOAT_EQ(Track(p, 0).rateOut, -1.0f);
  // With rateOut at -1, wOut must start at the clip's 30 frames to reach 0 at its end.
  EXPECT_FLOAT_EQ(Track(p, 0).wOut, 30.0f);
  EXPECT_FLOAT_EQ(Track(p, 0).wIn, 0.0f);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 0.0f);

  Play(p, clip, 0.5f, 0.2f, 0x0100);  // 15 and 6 frames of blend
  EXPECT_FLOAT_EQ(Track(p, 1).rateIn, 1.0f / 15);
  EXPECT_FLOAT_EQ(Track(p, 1).rateOut, -1.0f / 6);
  // 30 frames times 1/6 is 5, compared with a tolerance because the rate has already been rounded
  // to a float.
  EXPECT_NEAR(Track(p, 1).wOut, 5.0f, 1e-5f);
  // The summary gathers the flags of both tracks, 0x0001 and 0x0100.
  EXPECT_EQ(P(p).flagSummary, 0x0101);

  // Fills tracks 2 to 7, so that the next play finds the stack full.
  for (int i = 2; i < 8; ++i) Play(p, clip, 0, 0);
  const uint32_t other = Clip(12);
  // Gives the top track a sampler so that its release can be seen when the track is replaced.
  GiveSampler(AnimationPlayer::Track(p, 7));
  const uint32_t old = Track(p, 7).sampler;
  EXPECT_EQ(Play(p, other, 0, 0), AnimationPlayer::Track(p, 7));
  EXPECT_EQ(P(p).count, 8);
  EXPECT_EQ(Track(p, 7).clip, other);
  EXPECT_EQ(Track(p, 7).sampler, 0u);
  EXPECT_EQ(memory::Ref<ClipSampler>(old).owner, 0u);
  // A full stack makes both of these routines return 0, where a play takes over the top record.
  EXPECT_EQ(Push(p, other), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kPlayFromCurrentAt, p, other, 0u)), 0u);
  // A zero clip is refused before the player is touched.
  EXPECT_EQ(Play(p, 0, 0, 0), 0u);
}

TEST_F(AnimationPlayerTest, PushStoresValuesAndTheOtherStartsSetTheirOwn) {
  const uint32_t p = Player(3);
  const uint32_t clip = Clip(30);
  // The bottom track of PushBlended starts at full weight whatever its blend time.
  Call<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(kPushBlendedAt, p, clip, 2.0f, 0u);
  EXPECT_FLOAT_EQ(Track(p, 0).rateIn, 1.0f);
  EXPECT_FLOAT_EQ(Track(p, 0).wOut, 1.0f);
  EXPECT_FLOAT_EQ(Track(p, 0).rateOut, 0.0f);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(kPushBlendedAt, p, clip, 2.0f, 0u);
  // The second track does use its blend time: 2 seconds are 60 frames.
  EXPECT_FLOAT_EQ(Track(p, 1).rateIn, 1.0f / 60);
  // Gives the top track a time for the next start to be measured from.
  Track(p, 1).time = 10.0f;
  Track(p, 1).eventCursor = 4;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kPlayFromCurrentAt, p, clip, 0u)),
            AnimationPlayer::Track(p, 2));
  EXPECT_FLOAT_EQ(Track(p, 2).time, -18.0f);  // (10 - 30) + 2
  EXPECT_FLOAT_EQ(Track(p, 2).wIn, 1.0f);

  // A new player covers the start from an empty stack, where the earlier time and length count as
  // 0 and only the 2 frames remain.
  const uint32_t q = Player(2);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kPlayFromCurrentAt, q, clip, 0u);
  EXPECT_FLOAT_EQ(Track(q, 0).time, 2.0f);
  EXPECT_EQ(Push(q, clip), AnimationPlayer::Track(q, 1));
  const AnimationTrack& t = Track(q, 1);
  EXPECT_EQ(t.flags, 0x0008);
  EXPECT_EQ(t.eventCursor, 0);
  EXPECT_FLOAT_EQ(t.wIn, 0.25f);
  EXPECT_FLOAT_EQ(t.rateIn, 0.5f);
  EXPECT_FLOAT_EQ(t.wOut, 0.75f);
  EXPECT_FLOAT_EQ(t.rateOut, -0.5f);
  EXPECT_FLOAT_EQ(t.time, 3.0f);
}

TEST_F(AnimationPlayerTest, TrackListClearDetachFirstAndApplyLast) {
  const uint32_t clip = Clip(30);
  // Large enough to hold the word at offset 0x610, the other end of the pose link.
  const uint32_t owner = Alloc(0x620);
  const uint32_t p = Player(8, 2);
  P(p).pose = owner;
  memory::Store32(owner + 0x610, p);
  // Track 5 lies above the count of 2, so its release shows that clearing runs to the capacity.
  const uint32_t s5 = GiveSampler(AnimationPlayer::Track(p, 5));
  Call<Cdecl, void(uint32_t)>(kClearAt, p);
  EXPECT_EQ(P(p).count, 0);
  EXPECT_EQ(Track(p, 5).sampler, 0u);
  EXPECT_EQ(memory::Ref<ClipSampler>(s5).owner, 0u);
  EXPECT_EQ(P(p).pose, owner);  // the pose link stays

  P(p).count = 2;
  const uint32_t s0 = GiveSampler(AnimationPlayer::Track(p, 0));
  // With n at 0 the pose link is broken, but the sampler of track 0 stays.
  Call<Cdecl, void(uint32_t, int32_t)>(kDetachFirstAt, p, 0);
  EXPECT_EQ(P(p).pose, 0u);
  EXPECT_EQ(memory::Load32(owner + 0x610), 0u);
  EXPECT_EQ(Track(p, 0).sampler, s0);
  // A negative n stands for the count, here 2, and so reaches track 0.
  Call<Cdecl, void(uint32_t, int32_t)>(kDetachFirstAt, p, -1);
  EXPECT_EQ(Track(p, 0).sampler, 0u);
  EXPECT_EQ(P(p).count, 2);

  // With nothing in use the link must still be broken, while the time of the unused record stays
  // at 4.
  P(p).count = 0;
  P(p).pose = owner;
  memory::Store32(owner + 0x610, p);
  Track(p, 0).clip = clip;
  Track(p, 0).time = 4.0f;
  Call<Cdecl, void(uint32_t)>(kApplyLastAt, p);
  EXPECT_EQ(P(p).pose, 0u);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 4.0f);
  // The same call now finds a track in use and moves it to the end of its 30 frames.
  P(p).count = 1;
  Call<Cdecl, void(uint32_t)>(kApplyLastAt, p);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 30.0f);

  // Track 7 is above the count of 1, so the reset has to reach it through the capacity.
  GiveSampler(AnimationPlayer::Track(p, 7));
  Call<guest::Thiscall, void(uint32_t)>(kResetAt, p);
  EXPECT_EQ(Track(p, 7).sampler, 0u);
  EXPECT_EQ(P(p).count, 1);
}

TEST_F(AnimationPlayerTest, FadeOutFindsTheLowestTrackOfTheClip) {
  const uint32_t p = Player(3);
  const uint32_t a = Clip(30), b = Clip(20);
  Play(p, a, 0, 0);
  Play(p, b, 0, 0);
  Play(p, b, 0, 0);
  // With wIn above 1 and wOut below it, the fade has to start from the smaller value, 0.8.
  Track(p, 1).wIn = 1.5f;
  Track(p, 1).wOut = 0.8f;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kFindTrackAt, p, b)), AnimationPlayer::Track(p, 1));
  // A zero player gives no track, which is also what lets the last call of this test pass.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kFindTrackAt, 0u, b)), 0u);
  Call<Cdecl, void(uint32_t, uint32_t, float)>(kFadeOutAt, p, b, 0.1f);  // 3 frames
  EXPECT_FLOAT_EQ(Track(p, 1).wIn, 0.8f);
  EXPECT_FLOAT_EQ(Track(p, 1).rateIn, -1.0f / 3);
  EXPECT_FLOAT_EQ(Track(p, 1).wOut, 1.0f);
  // Still the rate set by the play with no blend; fading out does not write it.
  EXPECT_FLOAT_EQ(Track(p, 1).rateOut, -1.0f);
  Call<Cdecl, void(uint32_t, uint32_t, float)>(kFadeOutAt, 0u, b, 0.1f);  // a null player is accepted
}

TEST_F(AnimationPlayerTest, MarkersShareSlotsByTimeAndReportThroughTheErrorWord) {
  const uint32_t clip = Clip(30);
  EXPECT_EQ(AddMarker(clip, 1.0f, 0), (0u << 16) | 1);
  EXPECT_EQ(AddMarker(clip, 1.0f, 0), (0u << 16) | 2);
  // Six more fill the eight bits of kind 0 in slot 0, so the ninth marker has to take a new slot.
  for (int i = 0; i < 6; ++i) AddMarker(clip, 1.0f, 0);
  EXPECT_EQ(AddMarker(clip, 1.0f, 0), (1u << 16) | 1);  // the ninth
  // Bit 0x0800 is still free in slot 0, which is searched before slot 1 and has the same time.
  EXPECT_EQ(AddMarker(clip, 1.0f, 1), (0u << 16) | 0x0800);
  // Slots 0 and 1 both hold time 1.0, so another time takes slot 2.
  EXPECT_EQ(AddMarker(clip, 2.0f, 2), (2u << 16) | 0x0100);
  EXPECT_EQ(AddMarker(clip, 3.0f, 3), (3u << 16) | 0x0001);
  // Cleared so that the value read below can only come from the failing call.
  MarkerError = 0;
  // All four slots are in use and none has time 4.0.
  EXPECT_EQ(AddMarker(clip, 4.0f, 0), 0u);
  EXPECT_EQ(int32_t(MarkerError), 1);

  const uint32_t empty = Clip(30);
  EXPECT_EQ(AddMarker(empty, 0.5f, 1), 0x0800u);
  const uint32_t other = Clip(30);
  MarkerError = 0;
  // Kind 7 has no bit range. The time is written, but the bits stay empty, so the slot still
  // counts as free and no error is set.
  EXPECT_EQ(AddMarker(other, 0.5f, 7), 0u);
  const ClipMarker& slot = memory::Ref<ClipMarker>(MarkerSlot(other, 0));
  EXPECT_FLOAT_EQ(slot.time, 0.5f);
  EXPECT_EQ(slot.bits, 0);
  EXPECT_EQ(int32_t(MarkerError), 0);

  // The first three handles name slot 4, two bits and no bit. The last is given twice because
  // clearing an already clear marker also returns 0.
  struct Case {
    uint32_t handle, result;
  } clears[] = {{0x40000, 4}, {0x0003, 4}, {0x0000, 4}, {0x20100, 0}, {0x20100, 0}};
  for (const Case& k : clears)
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kClearMarkerAt, clip, k.handle)), k.result) << k.handle;
  EXPECT_EQ(memory::Ref<ClipMarker>(MarkerSlot(clip, 2)).bits, 0);
  // Left by the malformed handles, since the successful clears after them do not reset the error
  // word.
  EXPECT_EQ(int32_t(MarkerError), 4);
}

TEST_F(AnimationPlayerTest, TestMarkerAnswersPerTrackAndConsumes) {
  const uint32_t clip = Clip(30), other = Clip(30);
  const uint32_t handle = AddMarker(clip, 1.0f, 0);
  const uint32_t p = Player(2);
  // Only the other clip plays at first, so a well-formed handle must give 3 and not 2.
  Play(p, other, 0, 0);
  struct Case {
    uint32_t handle, result;
    int32_t error;
  } before[] = {{0x40000, 4, 4}, {0x0003, 4, 4}, {handle, 3, 3}};
  for (const Case& k : before) {
    EXPECT_EQ(TestMarker(p, clip, k.handle, 0), k.result);
    EXPECT_EQ(int32_t(MarkerError), k.error);
  }
  Play(p, clip, 0, 0);
  EXPECT_EQ(TestMarker(p, clip, handle, 1), 2u);  // not reached yet
  // Set by hand here, in place of an update passing the marker's time.
  memory::Ref<ClipMarker>(MarkerSlot(clip, 0)).reached = 1;
  EXPECT_EQ(TestMarker(p, clip, handle, 0), 0u);
  EXPECT_EQ(TestMarker(p, clip, handle, 1), 0u);
  // The consuming call before this one removed the bit from the clip, so the marker no longer
  // answers although its slot is still flagged as reached.
  EXPECT_EQ(TestMarker(p, clip, handle, 1), 2u);  // consumed
  // An empty player plays no clip at all, which is the other way to get 3.
  EXPECT_EQ(TestMarker(Player(1), clip, handle, 0), 3u);
}

TEST_F(AnimationPlayerTest, RezeroKeepsRegistersAndZeroesTheRootAtTheCurrentTime) {
  const uint32_t clip = Clip(30);
  const uint32_t p = Player(1, 1);
  Track(p, 0).clip = clip;
  Track(p, 0).flags = kTrackRootTranslation;
  Track(p, 0).time = 7.0f;
  const uint32_t track = AnimationPlayer::Track(p, 0);
  // Sampling gives the track its sampler, whose root channel is then filled by hand. Those values
  // have to survive the sampling that the routine does itself.
  Call<Cdecl, void(uint32_t)>(kSampleAt, track);  // the empty clip: a key of zeros
  BoneChannel& root = memory::Ref<ClipSampler>(Track(p, 0).sampler).bones[0];
  root.t0 = 3;
  root.position[0] = 5.0f, root.position[1] = -1.0f, root.position[2] = 2.0f;
  root.positionDelta[0] = 2.0f, root.positionDelta[1] = 0.5f;
  // Three different values, so that a register that is lost or swapped shows up.
  c.eax = 0x11, c.ecx = 0x22, c.edx = 0x33;
  Call<RezeroConv, void(uint32_t)>(kRezeroAt, track);
  EXPECT_EQ(c.eax, 0x11u);
  EXPECT_EQ(c.ecx, 0x22u);
  EXPECT_EQ(c.edx, 0x33u);
  EXPECT_EQ(c.esi, track);
  EXPECT_FLOAT_EQ(root.position[0], -8.0f);  // -2 × (7 - 3)
  // 0.5 × (7 - 3) is 2, which is taken away whatever the base was before.
  EXPECT_FLOAT_EQ(root.position[1], -2.0f);
  // Only the first two components are rebased.
  EXPECT_FLOAT_EQ(root.position[2], 2.0f);
  // Without the root-translation flag nothing is sampled.
  Track(p, 0).flags = kTrackRootYaw;
  root.position[0] = 5.0f;
  Call<RezeroConv, void(uint32_t)>(kRezeroAt, track);
  EXPECT_FLOAT_EQ(root.position[0], 5.0f);
}

TEST_F(AnimationPlayerTest, TimeJumpsFromTheRandomStateAndTheGameTick) {
  const uint32_t p = Player(2);
  Play(p, Clip(30), 0, 0);
  Play(p, Clip(20), 0, 0);
  AnimationRandomState = 12345;
  Call<Cdecl, void(uint32_t)>(kRandomizeAt, p);
  // Repeats the generator's step in 32-bit unsigned arithmetic, where overflow wraps as it does in
  // the routine.
  const uint32_t state = 12345u * 1664525u + 1013904223u;
  EXPECT_EQ(uint32_t(AnimationRandomState), state);
  EXPECT_FLOAT_EQ(Track(p, 1).time, float(state >> 16) * 20.0f / 65536.0f);
  // Only the top track jumps; the one below keeps its time.
  EXPECT_FLOAT_EQ(Track(p, 0).time, 0.0f);

  state::GameTick = 130;  // 130 ticks of 1/60 s at 30 frames a second: 65 frames
  Call<Cdecl, void(uint32_t)>(kSyncAt, p);
  // The remainder of 65 is 5 for 30 frames and for 20 frames alike, so both tracks show the same
  // time.
  EXPECT_FLOAT_EQ(Track(p, 0).time, 5.0f);
  EXPECT_FLOAT_EQ(Track(p, 1).time, 5.0f);
}

TEST_F(AnimationPlayerTest, LengthComesInXmm0AndTruncatedInEax) {
  const uint32_t clip = Clip(45);
  EXPECT_FLOAT_EQ((Call<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(kLengthAt, clip)), 45.0f);
  // The integer form of the length is a second result of the same call.
  EXPECT_EQ(c.eax, 45u);
}

TEST_F(AnimationPlayerTest, CopyGivesARootMotionTrackASamplerOfItsOwn) {
  // Stands in for the array constructor at its address and runs the given element constructor for
  // each record.
  Fake<guest::Stdcall, void(X86Context&, uint32_t, uint32_t, int32_t, uint32_t)>(
      0x1480A, [](X86Context& cx, uint32_t first, uint32_t size, int32_t count, uint32_t construct) {
        for (int32_t i = 0; i < count; ++i)
          guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(cx, construct, first + uint32_t(i) * size);
      });
  const uint32_t src = Player(1, 1);
  Track(src, 0).clip = Clip(30);
  Track(src, 0).flags = kTrackRootYaw;
  // A nonzero link that leads to no real object. The copy must end with 0 without following it.
  P(src).pose = 0x1234;
  const uint32_t s = GiveSampler(AnimationPlayer::Track(src, 0));
  // The frame belongs to the sampler's head and the rotation to a late bone, so the two values
  // check both of the moves that copy a sampler.
  memory::Ref<ClipSampler>(s).frame = 9;
  memory::Ref<ClipSampler>(s).bones[63].rotation[3] = 0.5f;
  const uint32_t dst = Player(1);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kCopyAt, dst, src)), dst);
  EXPECT_EQ(P(dst).pose, 0u);
  EXPECT_EQ(P(dst).count, 1);
  const uint32_t mine = Track(dst, 0).sampler;
  ASSERT_NE(mine, 0u);
  EXPECT_NE(mine, s);
  EXPECT_EQ(memory::Ref<ClipSampler>(mine).owner, AnimationPlayer::Track(dst, 0));
  EXPECT_EQ(memory::Ref<ClipSampler>(mine).frame, 9);
  EXPECT_FLOAT_EQ(memory::Ref<ClipSampler>(mine).bones[63].rotation[3], 0.5f);
  // The source keeps its own sampler, still tied to its own track.
  EXPECT_EQ(memory::Ref<ClipSampler>(s).owner, AnimationPlayer::Track(src, 0));

  // Without a root-motion flag the copy must start with no sampler and not share the source's.
  Track(src, 0).flags = kTrackLoop;
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kCopyAt, dst, src);
  EXPECT_EQ(Track(dst, 0).sampler, 0u);
}

// A one-track player: no pose link, capacity 1, its track built by the array constructor; the
// count and the flag summary are not written.
TEST_F(AnimationPlayerTest, ConstructionMakesAOneTrackPlayer) {
  std::vector<uint32_t> built;
  Fake<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
      0x1480A, [&](uint32_t first, uint32_t size, int32_t count, uint32_t constructor) {
        // Records the arguments and then runs the element constructor once, which is enough for a
        // single track.
        built.insert(built.end(), {first, size, uint32_t(count), constructor});
        Call<guest::Thiscall, uint32_t(uint32_t)>(constructor, first);
      });
  // The fill pattern makes fields that the constructor leaves alone recognisable.
  const uint32_t p = AllocFilled(40, 0x5A);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(0x14886, p)), p);
  EXPECT_EQ(built, (std::vector<uint32_t>{p + 8, 32, 1, 0x1482C}));
  EXPECT_EQ(P(p).pose, 0u);
  EXPECT_EQ(P(p).capacity, 1);
  EXPECT_EQ(uint8_t(P(p).count), 0x5A);
  EXPECT_EQ(P(p).flagSummary, 0x5A5A);
  EXPECT_EQ(Track(p, 0).clip, 0u);
  EXPECT_EQ(Track(p, 0).sampler, 0u);
  EXPECT_EQ(Track(p, 0).flags, 0);
  EXPECT_EQ(memory::Load32(p + 8 + 24), 0x5A5A5A5Au);  // the time is left
  // The stack pointer has to be back where it started after the nested calls.
  EXPECT_EQ(c.esp, kStackTop);
}

// Every track up to the capacity lets go of its sampler; the count and the pose link stay; no
// player, nothing done.
TEST_F(AnimationPlayerTest, DetachAllFreesEveryTracksSamplerAndKeepsTheLinks) {
  const uint32_t owner = Alloc(0x620);
  // Track 2 lies above the count, so both a track in use and an unused one hold samplers.
  const uint32_t p = Player(3, 2);
  P(p).pose = owner;
  memory::Store32(owner + 0x610, p);
  const uint32_t s0 = GiveSampler(AnimationPlayer::Track(p, 0));
  const uint32_t s2 = GiveSampler(AnimationPlayer::Track(p, 2));
  Call<Cdecl, void(uint32_t)>(0x14778, p);
  EXPECT_EQ(Track(p, 0).sampler, 0u);
  EXPECT_EQ(Track(p, 2).sampler, 0u);
  EXPECT_EQ(memory::Ref<ClipSampler>(s0).owner, 0u);
  EXPECT_EQ(memory::Ref<ClipSampler>(s2).owner, 0u);
  EXPECT_EQ(P(p).count, 2);
  EXPECT_EQ(P(p).pose, owner);
  EXPECT_EQ(memory::Load32(owner + 0x610), p);
  Call<Cdecl, void(uint32_t)>(0x14778, 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace animation
