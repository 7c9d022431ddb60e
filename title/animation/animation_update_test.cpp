/*
 * These tests run animation routines at fixed guest addresses through Call and check what they
 * leave in guest memory. The fixture plants numeric constants and replaces the play routine with a
 * recorder, so a sound request becomes an entry in a list. A typical test builds a clip and a
 * player, pushes tracks, steps the update, then reads the track slots, flag summary, root motion
 * outputs or recorded sounds. The random tests repeat the generator's recurrence beside the guest
 * code, so both must draw the same number of values in the same order.
 */
#include <array>
#include <string>
#include <vector>

#include "title/animation/animation.h"
#include "title/math/noise.h"
#include "title/math/test_math.h"
#include "title/math/vector.h"
#include "title/state/frame.h"

namespace animation {

using math::Vec3f;
using math::kNoiseRandomScale;

namespace {

using guest::Cdecl;

constexpr uint32_t kUpdateAt = 0x16073;
constexpr uint32_t kNormalSpeedAt = 0x169AA;
constexpr uint32_t kFireAt = 0x15E63;
constexpr uint32_t kSoundEventAt = 0x1506F;
constexpr uint32_t kLevelFactorAt = 0x14F85;
constexpr uint32_t kFixupAt = 0x143B9;
constexpr uint32_t kBindAt = 0x14D64;
constexpr uint32_t kAnimationUpdatePlayAt = 0x14484;
constexpr uint32_t kAnimationUpdatePushAt = 0x143F9;
constexpr uint32_t kPlaySampleBufferAt = 0x6CE7F;
constexpr uint32_t kFindSoundSampleAt = 0x6C269;
constexpr uint32_t kClipSoundEndTimeAt = 0x6AFB9;
// Byte table indexed by a clip's sound group; the throttle test sets the entry for group 5 at
// offset 5.
constexpr uint32_t kVoiceLimits = 0x4340B0;
// Table of signed 16-bit volumes indexed by category, so category 3 lies at byte offset 6. The
// entry is added to the event's own volume before scaling.
constexpr uint32_t kCategoryVolumes = 0x433FE0;
using FireConv = guest::Regs<guest::Reg::Eax>;

// One recorded play request, with fields in the argument order of the faked routine. The delay is
// in seconds: a draw of 3 frames arrives as 3/30.
struct Played {
  uint32_t sample, pos;
  float pitch, volume, delay;
};

class AnimationUpdateTest : public testing_guest::GuestTest {
 protected:
  // The guest routines read these constants from memory, so they are planted before the first
  // guest call. With base 2 and exponent scale 0.125, eight pitch steps double the rate.
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kAnimTickPeriod.kAddress, 1.0f / 30);
    PlantF32(kAnimFrameRate.kAddress, 30.0f);
    PlantF32(kNoiseRandomScale.kAddress, 1.0f / 65536);
    PlantF32(kClipPositionScale.kAddress, 1.0f);
    PlantF32(kClipRotationScale.kAddress, 1.0f / 4096);
    PlantF32(kLevelBase.kAddress, 2.0f);
    PlantF32(kLevelExponentScale.kAddress, 0.125f);
    Call<Cdecl, void()>(0x151D7);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float)>(
        kPlaySampleBufferAt, [this](uint32_t s, uint32_t p, float pitch, float volume, float delay) {
          played.push_back({s, p, pitch, volume, delay});
          return 0;
        });
    // Three different coordinates let a test tell which component reached a handler; z is the 3.0
    // checked later.
    pos = New<Vec3f>().address;
    memory::Ref<Vec3f>(pos) = {1.0f, 2.0f, 3.0f};
  }
  // A clip of `frames` frames with the given events (frame, id, type) and sounds 0x5000 + i.
  uint32_t Clip(int32_t frames, std::vector<std::tuple<int32_t, int16_t, uint8_t>> events = {}, int sounds = 0) {
    // The clip is built with real addresses already in its pointer fields, so it can be used
    // without the fixup routine.
    Ptr<AnimationClip> clip = New<AnimationClip>();
    clip->frameCount = frames;
    clip->stream = Alloc(64);
    PlantBytes(clip->stream, std::vector<uint8_t>(64, 0xFF));  // no bones; the first record lies beyond
    if (!events.empty()) {
      // Event records are 28 bytes, with one extra for the terminator: three events take 112
      // bytes. A clip without events leaves this pointer untouched.
      clip->events = Alloc(28 * uint32_t(events.size() + 1));
      for (size_t i = 0; i < events.size(); ++i) {
        AnimationEvent& e = memory::Ref<AnimationEvent>(clip->events + 28 * uint32_t(i));
        e.frame = std::get<0>(events[i]);
        e.id = std::get<1>(events[i]);
        e.type = std::get<2>(events[i]);
      }
      // The scan is ended by this frame value rather than by a stored count, so it must follow the
      // last event directly.
      memory::Ref<AnimationEvent>(clip->events + 28 * uint32_t(events.size())).frame = kEventEndFrame;
    }
    // A sound entry is two words: the name's address, here just nonzero, then the sample passed to
    // the play routine. One entry more than the sounds is allocated to follow the last, so two
    // sounds take 24 bytes.
    clip->sounds = Alloc(8 * uint32_t(sounds + 1));
    for (int i = 0; i < sounds; ++i) {
      memory::Store32(clip->sounds + 8 * uint32_t(i), 1);
      memory::Store32(clip->sounds + 8 * uint32_t(i) + 4, 0x5000 + uint32_t(i));
    }
    return clip.address;
  }
  // An 8-byte header is followed by 32-byte track records, so capacity 2 needs 72 bytes.
  uint32_t Player(int8_t capacity) {
    const uint32_t p = Alloc(8 + 32u * uint32_t(capacity));
    memory::Ref<AnimationPlayer>(p).capacity = capacity;
    return p;
  }
  uint32_t Play(uint32_t p, uint32_t clip, uint32_t flags = 0) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(kAnimationUpdatePlayAt, p, clip, 0.0f, 0.0f, flags);
  }
  // The fixed 1.0 and 0.0 are a second weight and its rate, held at full so that tracks pushed
  // here do not fade out. A test that needs a fading track calls the routine directly.
  uint32_t Push(uint32_t p, uint32_t clip, uint32_t flags, float wIn, float rateIn, float time = 0.0f) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        kAnimationUpdatePushAt, p, clip, flags, wIn, rateIn, 1.0f, 0.0f, time);
  }
  // Zero for position, trans or yaw means that the caller supplies none. The result is the low
  // half of the handle of a marker reached in this step, or 0.
  uint16_t Update(uint32_t p, float step, uint32_t position, uint32_t trans = 0, uint32_t yaw = 0) {
    return Call<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(kUpdateAt, p, step, position, trans,
                                                                                yaw);
  }
  AnimationPlayer& P(uint32_t p) { return memory::Ref<AnimationPlayer>(p); }
  // The index names a slot, not a particular track: once an update removes a track, the same index
  // can refer to the one that moved down into it.
  AnimationTrack& Track(uint32_t p, int i) { return memory::Ref<AnimationTrack>(AnimationPlayer::Track(p, i)); }

  std::vector<Played> played;
  uint32_t pos = 0;
};

TEST_F(AnimationUpdateTest, OneShotClipEndsAtItsLastFrameAndStillReportsItsLastMarker) {
  const uint32_t clip = Clip(30);
  // Places a marker at frame 29.5, between the last two whole steps. After 29 updates the time is
  // 29 and nothing is reported; the 30th crosses the marker and ends the clip at once, so the
  // handle must be returned even though the track is removed.
  const uint32_t handle = Call<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, clip, 29.5f / 30, 0);
  const uint32_t p = Player(2);
  Play(p, clip);
  for (int i = 0; i < 29; ++i) EXPECT_EQ(Update(p, 1.0f, pos), 0) << i;
  EXPECT_EQ(P(p).count, 1);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 29.0f);
  EXPECT_EQ(Update(p, 1.0f, pos), uint16_t(handle & 0xFFFF));
  EXPECT_EQ(P(p).count, 0);
  EXPECT_EQ(memory::Ref<ClipMarker>(MarkerSlot(clip, 0)).reached, 1);
}

TEST_F(AnimationUpdateTest, HoldingClipStaysAtItsEndAndFlagsTheSummary) {
  const uint32_t p = Player(2);
  // Starting at 9.5, a step of one would reach 10.5; the hold clamps the time to the frame count,
  // 10. As the sole track is also the top one, the summary gains both end flags.
  Push(p, Clip(10), kTrackHold, 1.0f, 0.0f, 9.5f);
  Update(p, 1.0f, 0);
  EXPECT_EQ(P(p).count, 1);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 10.0f);
  EXPECT_EQ(P(p).flagSummary, kTrackHold | kTrackHoldsAtEnd | kTrackTopHoldsAtEnd);
}

TEST_F(AnimationUpdateTest, LoopEventFiresOncePerCycle) {
  struct Case {
    float step;
    // An event at frame 0 fires on the step that leaves frame 0, not on the one that arrives
    // there. Thus 30 updates give one sound, and 61 give three, at updates 1, 31 and 61. At step
    // 0.7, 100 updates cover 70 frames and leave frame 0 at 0, 30 and 60.
    int updates, fires;
  } cases[] = {{1.0f, 30, 1}, {1.0f, 61, 3}, {0.7f, 100, 3}};
  for (const Case& k : cases) {
    played.clear();
    const uint32_t clip = Clip(30, {{0, 0, 0}}, 1);
    const uint32_t p = Player(1);
    Push(p, clip, kTrackLoop | kTrackPersistent, 1.0f, 0.0f);
    for (int i = 0; i < k.updates; ++i) Update(p, k.step, pos);
    EXPECT_EQ(int(played.size()), k.fires) << k.step << " " << k.updates;
  }
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played[0].sample, 0x5000u);
  EXPECT_EQ(played[0].pos, pos);
}

TEST_F(AnimationUpdateTest, StepZeroAndLowerTracksFireNothing) {
  const uint32_t clip = Clip(30, {{0, 0, 0}}, 1);
  const uint32_t p = Player(2);
  Push(p, Clip(30, {{0, 0, 0}}, 1), kTrackPersistent, 1.0f, 0.0f);  // below: never fires
  Push(p, clip, kTrackPersistent, 1.0f, 0.0f);
  // This marker sits at frame 0, where the track already stands. A zero step must report neither
  // it nor the event; the next full step reports both.
  Call<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, clip, 0.0f, 0);
  EXPECT_EQ(Update(p, 0.0f, pos), 0);
  EXPECT_TRUE(played.empty());
  EXPECT_FLOAT_EQ(Track(p, 1).time, 0.0f);
  EXPECT_NE(Update(p, 1.0f, pos), 0);
  EXPECT_EQ(played.size(), 1u);
  Update(p, 1.0f, 0);  // no position: no events
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(AnimationUpdateTest, FixedRateTracksAdvanceByOneEvenAtStepZero) {
  const uint32_t p = Player(1);
  // The weight follows the same fixed step as the time: 0 + 0.25 x 1 gives 0.25 although the
  // caller passed a step of 0.
  Push(p, Clip(30), kTrackFixedRate, 0.0f, 0.25f);
  Update(p, 0.0f, 0);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 1.0f);
  EXPECT_FLOAT_EQ(Track(p, 0).wIn, 0.25f);
}

TEST_F(AnimationUpdateTest, OneOfThreeRandomChoiceEventsFires) {
  // The three type 3 events on one frame form a group from which one is chosen; the type 0 event
  // beside them fires regardless, hence two sounds per call.
  const uint32_t clip = Clip(30, {{0, 0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 3, 0}}, 4);
  for (uint32_t seed : {1u, 77u, 4000u, 123456u, 99999999u}) {
    played.clear();
    AnimationRandomState = seed;
    // The draws: event 0 fires when r <= 1/3, else event 1 when r' <= 1/2, else event 2.
    uint32_t s = seed * 1664525u + 1013904223u;
    int expected = 0;
    // Chances of 1/3, then 1/2 of the rest, give the three events equal odds. The recurrence wraps
    // at 32 bits and its upper half is the draw: seed 1 gives 15496, or about 0.236, so event 0 is
    // chosen.
    if (double(s >> 16) / 65536 > 1.0 / 3) {
      s = s * 1664525u + 1013904223u;
      expected = double(s >> 16) / 65536 <= 0.5 ? 1 : 2;
    }
    Call<FireConv, void(int32_t, uint32_t, int32_t, uint32_t)>(kFireAt, 0, clip, 4, pos);
    ASSERT_EQ(played.size(), 2u) << seed;
    EXPECT_EQ(played[0].sample, 0x5000u + uint32_t(expected)) << seed;
    EXPECT_EQ(played[1].sample, 0x5003u);
  }
}

TEST_F(AnimationUpdateTest, NegativeIdsGoToTheGlobalHandlerOnlyWhenOneIsSet) {
  const uint32_t clip = Clip(30, {{0, -1, 0}, {0, -7, 0}}, 0);
  Call<FireConv, void(int32_t, uint32_t, int32_t, uint32_t)>(kFireAt, 0, clip, 2, pos);  // handler 0
  constexpr uint32_t kHandler = dispatch::TitleEntry(9, 0x3FF);  // the test's own routine
  std::vector<std::pair<int32_t, Vec3f>> calls;
  Fake<Cdecl, void(int32_t, Vec3f)>(kHandler, [&](int32_t id, Vec3f at) { calls.push_back({id, at}); });
  PlantU32(kAnimationEventHandler.kAddress, kHandler);
  // Under the x86 calling convention a callee must preserve ebx, so a known value is set here and
  // checked after the handler has been called through the fire routine.
  c.ebx = 0x77;
  Call<FireConv, void(int32_t, uint32_t, int32_t, uint32_t)>(kFireAt, 0, clip, 2, pos);
  // Id -1 means no event, so of the two negative ids just -7 reaches the handler.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, -7);
  EXPECT_FLOAT_EQ(calls[0].second.z, 3.0f);
  EXPECT_EQ(c.ebx, 0x77u);
  EXPECT_TRUE(played.empty());
}

TEST_F(AnimationUpdateTest, SoundEventDrawsVolumePitchAndDelayInOrder) {
  // The stored -2 lowers the event's volume of 1 to -1, which the scaling below turns into -2
  // powers of two.
  PlantU16(kCategoryVolumes + 2 * 3, uint16_t(-2));
  const uint32_t event = New<AnimationEvent>().address;
  AnimationEvent& e = memory::Ref<AnimationEvent>(event);
  e.volume = 1, e.volumeSpread = 2, e.pitch = 3, e.pitchSpread = 1, e.maxDelay = 4;
  AnimationRandomState = 5;
  uint32_t s = 5;
  auto next = [&] { return (s = s * 1664525u + 1013904223u) >> 16; };
  // A volume unit is two powers of two, and a spread of 2 allows -4 to 4 around the base. From
  // state 5 the first draw is 15597, whose remainder by 9 is 0, so v is -2 + 0 - 4 = -6 and the
  // volume 1/64.
  const int32_t v = (1 - 2) * 2 + int32_t(next() % 9) - 4;
  // Pitch varies in eighths of an octave: a spread of 1 gives 16 values from -8 to 7. The second
  // draw is 47977, remainder 9, so k is 1 and the pitch is 8 x 2^(1/8).
  const int32_t k = int32_t(next() % 16) - 8;
  // The maximum delay is inclusive, so 4 gives five outcomes, 0 to 4 frames. Separate statements
  // keep the three draws in the order volume, pitch, delay.
  const uint32_t d = next() % 5;
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kSoundEventAt, 0x5000u, pos, event, 3u);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_FLOAT_EQ(played[0].volume, std::ldexp(1.0f, v));
  EXPECT_FLOAT_EQ(played[0].pitch, 8.0f * float(std::pow(2.0, k * 0.125)));
  EXPECT_FLOAT_EQ(played[0].delay, float(d) / 30);
  // Matching states prove that exactly three values were drawn; an extra draw would shift later
  // random choices.
  EXPECT_EQ(uint32_t(AnimationRandomState), s);

  // No sample plays nothing and draws nothing; steps beyond the table clamp to its ends.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kSoundEventAt, 0u, pos, event, 3u);
  EXPECT_EQ(played.size(), 1u);
  // Clearing the event removes both spreads and the delay, so this call must leave the generator
  // state alone. Volume 100 and pitch -100 lie far outside the table, whose ends are 2^63 and
  // 2^-64.
  e = AnimationEvent{};
  e.volume = 100, e.pitch = -100;
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kSoundEventAt, 0x5000u, pos, event, 0u);
  EXPECT_FLOAT_EQ(played[1].volume, std::ldexp(1.0f, 63));
  EXPECT_FLOAT_EQ(played[1].pitch, std::ldexp(1.0f, -64));
  EXPECT_FLOAT_EQ(played[1].delay, 0.0f);
  EXPECT_EQ(uint32_t(AnimationRandomState), s);
}

TEST_F(AnimationUpdateTest, RandomLevelFactorDrawsOnlyForASpread) {
  AnimationRandomState = 9;
  EXPECT_DOUBLE_EQ((Call<Cdecl, double(uint32_t, int32_t)>(kLevelFactorAt, 0u, 0)), 1.0);
  EXPECT_EQ(uint32_t(AnimationRandomState), 9u);
  const uint32_t s = 9u * 1664525u + 1013904223u;
  // Index 64 stands for a factor of 1. A spread of 3 gives seven outcomes from -6 to 0, so the
  // factor can lower the level but not raise it. State 9 draws 15699, remainder 5, which makes
  // index 63 and a factor of 0.5.
  const int32_t index = 64 + int32_t((s >> 16) % 7) - 6;
  EXPECT_DOUBLE_EQ((Call<Cdecl, double(uint32_t, int32_t)>(kLevelFactorAt, 0u, 3)), std::ldexp(1.0, index - 64));
  EXPECT_EQ(uint32_t(AnimationRandomState), s);
}

TEST_F(AnimationUpdateTest, ThrottleAdmitsLimitLessOnePlayersAFrame) {
  PlantU8(kVoiceLimits + 5, 3);
  state::FrameCounter = 0x1207;
  std::vector<uint32_t> players;
  for (int i = 0; i < 4; ++i) {
    const uint32_t clip = Clip(30, {{0, 0, 0}}, 1);
    // The four clips are distinct but share group 5, so the limit has to be counted by group
    // rather than by clip.
    memory::Ref<AnimationClip>(clip).soundGroup = 5;
    players.push_back(Player(1));
    Push(players.back(), clip, kTrackPersistent, 1.0f, 0.0f);
  }
  for (uint32_t p : players) Update(p, 1.0f, pos);
  EXPECT_EQ(played.size(), 2u);
  // A group's throttle record is two bytes, at offset 10 for group 5: the low byte of the frame
  // counter, 0x07 from 0x1207, then the count for that frame.
  EXPECT_EQ(memory::Load8(kEventThrottle + 10), 0x07);
  state::FrameCounter = 0x1208;
  Update(players[0], 1.0f, pos);  // a new frame restarts the count
  // This player's track is already past its frame 0 event, yet the count is 1: the throttle counts
  // players updated, not sounds played.
  EXPECT_EQ(memory::Load8(kEventThrottle + 11), 1);
}

TEST_F(AnimationUpdateTest, ReplaceTrackAtFullWeightDropsAllButKeptTracksBelow) {
  const uint32_t p = Player(4);
  const uint32_t a = Clip(30), b = Clip(30), r = Clip(30);
  Push(p, a, kTrackKept | kTrackPersistent, 1.0f, 0.0f);
  Push(p, b, kTrackPersistent, 1.0f, 0.0f);
  // The weight starts at 0.5 and gains 0.5 in one step, so the replacement reaches full weight
  // during the first update and the tracks below are dropped then.
  Push(p, r, kTrackReplace | kTrackPersistent, 0.5f, 0.5f);
  Call<Cdecl, void(uint32_t)>(0x149A5, AnimationPlayer::Track(p, 1));  // b holds a sampler
  Call<Cdecl, void(uint32_t)>(0x149A5, AnimationPlayer::Track(p, 2));
  const uint32_t rs = Track(p, 2).sampler;
  Update(p, 1.0f, 0);
  EXPECT_EQ(P(p).count, 2);
  EXPECT_EQ(Track(p, 0).clip, a);
  EXPECT_EQ(Track(p, 1).clip, r);
  EXPECT_EQ(Track(p, 1).sampler, rs);
  // A sampler holds its track's address, so when the track moves from slot 2 to slot 1 the owner
  // must be rewritten and the old slot cleared; otherwise two slots would claim one sampler.
  EXPECT_EQ(memory::Ref<ClipSampler>(rs).owner, AnimationPlayer::Track(p, 1));
  EXPECT_EQ(Track(p, 2).sampler, 0u);
  Update(p, 1.0f, 0);  // the vacated record's stale sampler is not taken from the moved track
  EXPECT_EQ(memory::Ref<ClipSampler>(rs).owner, AnimationPlayer::Track(p, 1));
}

TEST_F(AnimationUpdateTest, DeadTrackBelowIsRemovedAndTheTracksAboveMoveDown) {
  const uint32_t p = Player(3);
  const uint32_t a = Clip(30), b = Clip(30);
  // Called directly to choose the second weight and its rate: 0.5 - 1 x 1 falls below zero in one
  // step, so the track dies although its time is far from the clip's end.
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
      kAnimationUpdatePushAt, p, a, 0u, 1.0f, 0.0f, 0.5f, -1.0f, 0.0f);
  Push(p, b, kTrackPersistent, 1.0f, 0.0f);
  Call<Cdecl, void(uint32_t)>(0x149A5, AnimationPlayer::Track(p, 1));
  const uint32_t bs = Track(p, 1).sampler;
  Update(p, 1.0f, 0);
  EXPECT_EQ(P(p).count, 1);
  EXPECT_EQ(Track(p, 0).clip, b);
  EXPECT_EQ(memory::Ref<ClipSampler>(bs).owner, AnimationPlayer::Track(p, 0));
  EXPECT_EQ(Track(p, 1).sampler, 0u);
}

TEST_F(AnimationUpdateTest, RootTranslationMovesTheAccumulatorNotTheBone) {
  const uint32_t p = Player(1);
  Push(p, Clip(30), kTrackRootTranslation | kTrackPersistent, 1.0f, 0.0f);
  Call<Cdecl, void(uint32_t)>(0x149A5, AnimationPlayer::Track(p, 0));
  BoneChannel& root = memory::Ref<ClipSampler>(Track(p, 0).sampler).bones[0];
  // Set after the sampler is attached, so that attaching cannot overwrite them. They are movement
  // per frame and are scaled by the step.
  root.positionDelta[0] = 2.0f, root.positionDelta[1] = -1.0f;
  const uint32_t trans = Alloc(8);
  const uint32_t yaw = Alloc(4);
  memory::Store16(yaw, 0x1234);
  Update(p, 1.0f, 0, trans, yaw);
  EXPECT_FLOAT_EQ(memory::LoadF32(trans), 2.0f);
  EXPECT_FLOAT_EQ(memory::LoadF32(trans + 4), -1.0f);
  // No track extracts yaw, so the old 0x1234 must be cleared rather than left for the caller to
  // apply.
  EXPECT_EQ(memory::Load16(yaw), 0);
  Update(p, 0.5f, 0, trans, yaw);
  // The output starts from zero on each update: half a step gives 1.0, not the earlier 2.0 plus
  // 1.0.
  EXPECT_FLOAT_EQ(memory::LoadF32(trans), 1.0f);
  EXPECT_FLOAT_EQ(memory::LoadF32(trans + 4), -0.5f);
  EXPECT_EQ(P(p).flagSummary, kTrackRootTranslation | kTrackPersistent);
}

// The root's rotation at the track's time, base + delta x (time - t1), gives the heading; the
// accumulator gets its change since the last extraction, unweighted. A loop first extracts at
// the clip's end, then again at the wrapped time.
TEST_F(AnimationUpdateTest, RootYawAddsTheHeadingsChangeToTheAccumulator) {
  std::vector<std::array<float, 4>> asked;
  const std::vector<int16_t> headings = {77, 1000, 2500, -3000, 400};  // the first for the sampler's own decode
  size_t given = 0;
  // The scripted headings make the result independent of the real conversion, and the recorded
  // arguments show which rotations were asked for. A heading travels in the low 16 bits, so -3000
  // is returned as 0xF448; a call beyond the script throws.
  Fake<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t)>(0x141AF, [&](uint32_t q) {
    asked.push_back({memory::LoadF32(q), memory::LoadF32(q + 4), memory::LoadF32(q + 8), memory::LoadF32(q + 12)});
    return uint32_t(uint16_t(headings.at(given++)));
  });
  const uint32_t p = Player(1);
  Push(p, Clip(3), kTrackRootYaw | kTrackLoop | kTrackPersistent, 0.25f, 0.0f);
  Call<Cdecl, void(uint32_t)>(0x149A5, AnimationPlayer::Track(p, 0));
  ClipSampler& sampler = memory::Ref<ClipSampler>(Track(p, 0).sampler);
  sampler.rootHeading = 100;
  // Attaching the sampler has already used the first heading, 77. Its record is dropped so that
  // the final comparison covers just the updates.
  asked.clear();
  BoneChannel& root = sampler.bones[0];
  root.t1 = 1;
  // These values are binary fractions, so the interpolated rotations are exact and can be compared
  // without a tolerance. At time 2 the first component is 0.5 + 0.25 = 0.75.
  const float base[4] = {0.5f, -0.25f, 0.125f, 2.0f}, delta[4] = {0.25f, 0.5f, -1.0f, 0.0625f};
  for (int i = 0; i < 4; ++i) root.rotation[i] = base[i], root.rotationDelta[i] = delta[i];
  auto at = [&](float t) {
    std::array<float, 4> q;
    for (int i = 0; i < 4; ++i) q[i] = base[i] + delta[i] * (t - 1);
    return q;
  };
  const uint32_t yaw = Alloc(4);
  memory::Store16(yaw, 0x1234);
  Update(p, 1.0f, 0, 0, yaw);  // time 1
  EXPECT_EQ(int16_t(memory::Load16(yaw)), 1000 - 100);
  Update(p, 1.0f, 0, 0, yaw);  // time 2
  EXPECT_EQ(int16_t(memory::Load16(yaw)), 2500 - 1000);
  Update(p, 1.0f, 0, 0, yaw);  // time 3: at the end (-3000), then wrapped to 0 (400)
  // The part before the wrap is -3000 - 2500 = -5500 and the part after it 400 + 3000 = 3400, so
  // the total is -2100. The track's weight of 0.25 plays no part.
  EXPECT_EQ(int16_t(memory::Load16(yaw)), -3000 - 2500 + 400 + 3000);
  EXPECT_EQ(sampler.rootHeading, 400);
  EXPECT_EQ(asked, (std::vector<std::array<float, 4>>{at(1), at(2), at(3), at(0)}));
}

TEST_F(AnimationUpdateTest, NormalSpeedIsAStepOfOne) {
  const uint32_t p = Player(2);
  Push(p, Clip(30), kTrackPersistent, 1.0f, 0.0f, 3.0f);
  // The update first breaks the pose link and detaches the sampler of a record not in use.
  const uint32_t entry = Alloc(0x620), stale = Alloc(sizeof(ClipSampler));
  // The link runs both ways: the entry holds the player's address at 0x610 and the player holds
  // the entry. Both ends must be cleared, or one would keep pointing at the other.
  memory::Store32(entry + 0x610, p);
  P(p).pose = entry;
  // Slot 1 lies above the single track in use, yet its leftover sampler still names it as owner.
  // The update must clear the slot and the sampler's owner together.
  Track(p, 1).sampler = stale;
  Track(p, 1).flags = kTrackLoop;
  memory::Ref<ClipSampler>(stale).owner = AnimationPlayer::Track(p, 1);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kNormalSpeedAt, p, 0u, 0u, 0u);
  EXPECT_FLOAT_EQ(Track(p, 0).time, 4.0f);
  EXPECT_EQ(P(p).pose, 0u);
  EXPECT_EQ(memory::Load32(entry + 0x610), 0u);
  EXPECT_EQ(Track(p, 1).sampler, 0u);
  EXPECT_EQ(Track(p, 1).flags, 0);
  EXPECT_EQ(memory::Ref<ClipSampler>(stale).owner, 0u);
}

TEST_F(AnimationUpdateTest, FixupAndBindPrepareTheClipsPointersSoundsAndIds) {
  const uint32_t clip = Alloc(1024);
  AnimationClip& k = memory::Ref<AnimationClip>(clip);
  // Before the fixup these fields are offsets from the clip's start: 100 becomes clip + 100. The
  // name fields inside the sound table are offsets too and are converted in the same pass.
  k.stream = 100, k.boneOffsets = 104, k.boneLevels = 108;
  k.sounds = 200;
  memory::Store32(clip + 200, 300);
  memory::Store32(clip + 208, 340);
  k.events = 600;
  PlantString(clip + 300, "step");
  // Longer than the name buffer: 127 characters survive, which leaves no room for the suffix, as
  // the check on the second name shows.
  PlantString(clip + 340, std::string(140, 'n'));
  struct Ev {
    int16_t id;
    int8_t pitch;
  } events[] = {{0, 5}, {1, 5}, {2, 5}, {-1, 5}, {-3, 5}};
  for (int i = 0; i < 5; ++i) {
    AnimationEvent& e = memory::Ref<AnimationEvent>(clip + 600 + 28 * uint32_t(i));
    e.id = events[i].id, e.pitch = events[i].pitch;
    e.frame = i;
  }
  memory::Ref<AnimationEvent>(clip + 600 + 28 * 5).frame = kEventEndFrame;
  k.version = 1;
  PlantString(kAnimationSoundSuffix, ".snd");
  std::vector<std::string> names;
  Fake<Cdecl, uint32_t(uint32_t)>(kFindSoundSampleAt, [&](uint32_t name) {
    // The read limit is far above 127, so a name that was not cut short would show its full length
    // here.
    names.push_back(memory::ReadGuestCString(name, 1000));
    return names.size() == 1 ? 0x7000u : 0u;
  });
  std::vector<uint32_t> timed;
  Fake<Cdecl, double(uint32_t)>(kClipSoundEndTimeAt, [&](uint32_t asked) {
    timed.push_back(asked);
    return 1.5;
  });

  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kFixupAt, clip)), clip);
  EXPECT_EQ(k.stream, clip + 100);
  EXPECT_EQ(k.boneLevels, clip + 108);
  EXPECT_EQ(k.sounds, clip + 200);
  EXPECT_EQ(memory::Load32(clip + 208), clip + 340);
  EXPECT_EQ(k.events, clip + 600);
  // Binding reads the names through the sound table, so it has to run after the fixup has turned
  // offsets into addresses.
  Call<Cdecl, void(uint32_t)>(kBindAt, clip);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "step.snd");
  EXPECT_EQ(names[1], std::string(127, 'n'));
  EXPECT_EQ(memory::Load32(clip + 204), 0x7000u);
  // A failed lookup stores 0, and a sound event with sample 0 plays nothing and draws nothing.
  EXPECT_EQ(memory::Load32(clip + 212), 0u);
  // Two sounds: id 2 is out of range (-4, then 0 below version 2), -3 becomes 0, -1 stays.
  const int16_t ids[] = {0, 1, 0, -1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(memory::Ref<AnimationEvent>(clip + 600 + 28 * uint32_t(i)).id, ids[i]) << i;
  EXPECT_EQ(memory::Ref<AnimationEvent>(clip + 600).pitch, 5);  // kept from version 1 on
  // The end time of 1.5 seconds is stored in frames: 1.5 x 30 = 45.
  EXPECT_EQ(k.soundEndFrame, 45);
  EXPECT_EQ(timed, std::vector<uint32_t>{clip});
}

TEST_F(AnimationUpdateTest, VersionZeroClipLosesItsVariationAndAnEmptyTableMakesIdsNothing) {
  const uint32_t clip = Clip(30, {{0, 0, 0}, {1, -5, 0}});
  memory::Ref<AnimationEvent>(memory::Ref<AnimationClip>(clip).events).volumeSpread = 7;
  Fake<Cdecl, uint32_t(uint32_t)>(kFindSoundSampleAt, [](uint32_t) { return 0u; });
  std::vector<uint32_t> timed;
  Fake<Cdecl, double(uint32_t)>(kClipSoundEndTimeAt, [&](uint32_t asked) {
    timed.push_back(asked);
    return 0.0;
  });
  // The version field was not set, so the clip counts as version 0. The end time is still
  // requested although the sound table is empty.
  Call<Cdecl, void(uint32_t)>(kBindAt, clip);
  EXPECT_EQ(timed, std::vector<uint32_t>{clip});
  const uint32_t events = memory::Ref<AnimationClip>(clip).events;
  EXPECT_EQ(memory::Ref<AnimationEvent>(events).volumeSpread, 0);
  // With no sounds, even id 0 is out of range. Both ids become -1, which fires nothing, unlike the
  // nonempty table above, where a bad id falls back to sound 0.
  EXPECT_EQ(memory::Ref<AnimationEvent>(events).id, -1);
  EXPECT_EQ(memory::Ref<AnimationEvent>(events + 28).id, -1);
}

}  // namespace
}  // namespace animation
