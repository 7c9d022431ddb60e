/*
 * Checks the guest's pose routines by calling them at their addresses on players built by hand in
 * guest memory. SetUp plants the constants and fixes the frame counter; Clip, AddTrack and Player
 * then assemble the input, and Bone reads a result back through the guest's own matrix routine.
 * Positions mostly lie along x with no rotation, so each expected value can be worked out from the
 * track weights and bone levels. The later tests turn to the pose cache: which entries may be
 * taken, what becomes of the old owner, and how the list is relinked.
 */
#include <algorithm>
#include <iterator>
#include <vector>

#include "title/animation/animation.h"
#include "title/math/contacts.h"
#include "title/math/handles_and_floats.h"
#include "title/math/matrix.h"
#include "title/math/test_math.h"
#include "title/state/frame.h"

namespace animation {

using math::Matrix43;
using math::kContactEps;
using math::kInvSqrtFactor;
using math::kInvSqrtOffset;
using math::kTwoTo32;

namespace {

using guest::Cdecl;

constexpr uint32_t kComputePoseAt = 0x15585;
constexpr uint32_t kGetPoseAt = 0x1696B;
constexpr uint32_t kGetBoneMatrixAt = 0x16910;
constexpr uint32_t kPoseTouchAt = 0x1424E;
constexpr uint32_t kLengthSquaredAt = 0x1468F;
constexpr uint32_t kPoseAllocateAt = 0x142A1;

class PoseTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kInvSqrtFactor.kAddress, -0.5f);
    PlantF32(kInvSqrtOffset.kAddress, 1597463040.0f);
    PlantF32(kTwoTo32.kAddress, 4294967296.0f);
    PlantF32(kClipPositionScale.kAddress, 1.0f / 16);
    PlantF32(kClipRotationScale.kAddress, 1.0f / 4096);
    PlantF32(kPoseTranslationScale.kAddress, 16.0f);
    PlantF32(kPoseRotationScale.kAddress, 4096.0f);
    PlantF32(kContactEps.kAddress, 0.001f);  // the minimum blend weight
    Call<Cdecl, void()>(0x151D7);
    // Entry ages are measured from this value: a stamp of 997 is three frames old and 996 is four,
    // the two sides of the limit tested below.
    state::FrameCounter = 1000;
    endless = Alloc(16);
    PlantBytes(endless, std::vector<uint8_t>(16, 0xFF));
  }
  // Both per-bone tables have room for 64 bones whatever count is asked for, so a count of 65
  // describes more bones than they hold. The levels are not written here; a test that needs a
  // hierarchy stores them afterwards.
  uint32_t Clip(int32_t bones) {
    Ptr<AnimationClip> clip = New<AnimationClip>();
    clip->boneCount = bones;
    clip->frameCount = 30;
    clip->stream = endless;
    clip->boneOffsets = Alloc(8 * 64);
    clip->boneLevels = Alloc(64);
    return clip.address;
  }
  // A track whose sampler already describes frame 0 with bone 0 at (x, 0, 0) and no rotation.
  uint32_t AddTrack(uint32_t player, uint32_t clip, float x, float w, uint16_t flags = 0) {
    AnimationPlayer& p = memory::Ref<AnimationPlayer>(player);
    // The slot is taken and the count raised together, so tracks stack in call order with the base
    // first.
    const uint32_t track = AnimationPlayer::Track(player, p.count++);
    AnimationTrack& t = memory::Ref<AnimationTrack>(track);
    t.clip = clip, t.wIn = w, t.wOut = 1.0f, t.flags = flags;
    const uint32_t s = Call<guest::Conv<guest::kKeepsEcx | guest::kKeepsEdx>, uint32_t()>(kPoseAllocateAt);
    ClipSampler& r = memory::Ref<ClipSampler>(s);
    r.owner = track, r.frame = 0, r.stream = endless, r.bitPosition = 0;
    // All bones get the same channel, so a difference between bones comes from the clip or from
    // what the test changes.
    for (BoneChannel& ch : r.bones) ch = BoneChannel{0, 0, {x, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    t.sampler = s;
    return track;
  }
  uint32_t Player() {
    // An 8-byte header and four 32-byte tracks, which must agree with the capacity stored next.
    const uint32_t p = Alloc(8 + 32 * 4);
    memory::Ref<AnimationPlayer>(p).capacity = 4;
    return p;
  }
  // The guest computes the pose itself when the player has none yet, so a test may call this
  // without computing one first.
  Matrix43 Bone(uint32_t player, int32_t bone) {
    const uint32_t out = Alloc(sizeof(Matrix43));
    Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kGetBoneMatrixAt, player, bone, out);
    return memory::Ref<Matrix43>(out);
  }
  uint32_t endless = 0;
};

TEST_F(PoseTest, TracksAboveTheBaseBlendByTheirWeight) {
  // A rotation of the opposite sign (the same turn) is negated before it blends: the shorter way.
  struct Case {
    float w;
    uint16_t flags;
    float x;
    float topRotationW = 1.0f;
  } cases[] = {{0.5f, 0, 3.0f}, {0.5f, kTrackEased, 3.0f}, {0.25f, kTrackEased, 2.3125f}, {0.0f, 0, 2.0f},
               {0.5f, 0, 3.0f, -1.0f}};
  for (const Case& k : cases) {
    const uint32_t p = Player();
    AddTrack(p, Clip(2), 2.0f, 1.0f);
    const uint32_t top = AddTrack(p, Clip(2), 4.0f, k.w, k.flags);
    // Added at half weight without the sign change, (0, 0, 0, -1) and the base's (0, 0, 0, 1)
    // would cancel to a zero quaternion.
    for (BoneChannel& ch : memory::Ref<ClipSampler>(memory::Ref<AnimationTrack>(top).sampler).bones)
      ch.rotation[3] = k.topRotationW;
    Call<Cdecl, void(uint32_t, uint32_t)>(kComputePoseAt, p, 1u);
    const uint32_t entry = memory::Ref<AnimationPlayer>(p).pose;
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(memory::Load32(entry + kPoseOwner), p);
    EXPECT_EQ(memory::Load16(entry + kPoseBoneCount), 2);
    const Matrix43 m = Bone(p, 1);
    EXPECT_FLOAT_EQ(m.m[3][0], k.x) << k.w;
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][0], 0.0f);
  }
}

// A root-translation track above the base takes the root's x and y towards 0 by its weight and
// leaves its z; the other bones blend as any track's do.
TEST_F(PoseTest, ARootTranslationTrackBlendsTheRootsGroundPositionTowardsZero) {
  const uint32_t p = Player();
  const uint32_t base = AddTrack(p, Clip(2), 2.0f, 1.0f);
  const uint32_t top = AddTrack(p, Clip(2), 4.0f, 0.5f, kTrackRootTranslation);
  const auto root = [](uint32_t track) -> float* {
    return memory::Ref<ClipSampler>(memory::Ref<AnimationTrack>(track).sampler).bones[0].position;
  };
  const float basePosition[3] = {2.0f, 6.0f, 10.0f}, topPosition[3] = {4.0f, 8.0f, 12.0f};
  std::copy(std::begin(basePosition), std::end(basePosition), root(base));
  std::copy(std::begin(topPosition), std::end(topPosition), root(top));
  Call<Cdecl, void(uint32_t, uint32_t)>(kComputePoseAt, p, 1u);
  const Matrix43 r = Bone(p, 0);
  // Half of the base's 2 and 6; the track's own 4 and 8 play no part. An ordinary blend would give
  // 3 and 7, and a z of 11.
  EXPECT_FLOAT_EQ(r.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(r.m[3][1], 3.0f);
  EXPECT_FLOAT_EQ(r.m[3][2], 10.0f);
  EXPECT_FLOAT_EQ(Bone(p, 1).m[3][0], 3.0f);
}

TEST_F(PoseTest, PartialClipLeavesTheBonesItExcludesToTheBase) {
  const uint32_t p = Player();
  AddTrack(p, Clip(2), 2.0f, 1.0f);
  const uint32_t partial = Clip(2);
  memory::Ref<AnimationClip>(partial).excludeLow = 1;  // not bone 0
  AddTrack(p, partial, 6.0f, 1.0f);
  // Both tracks have full weight, so bone 1 takes the upper clip's 6 outright.
  EXPECT_FLOAT_EQ(Bone(p, 0).m[3][0], 2.0f);
  EXPECT_FLOAT_EQ(Bone(p, 1).m[3][0], 6.0f);
}

TEST_F(PoseTest, NoFullWeightTrackMeansTheDefaultPose) {
  const uint32_t p = Player();
  AddTrack(p, Clip(2), 2.0f, 0.5f);
  // A lone track at 0.5 gives nothing to blend onto, so the shared default is returned and the
  // player gets no entry of its own.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kGetPoseAt, p)), uint32_t(kDefaultPose));
  EXPECT_EQ(memory::Ref<AnimationPlayer>(p).pose, 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kGetPoseAt, 0u)), uint32_t(kDefaultPose));
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kGetPoseAt, kNullPlayer)), uint32_t(kDefaultPose));
  const Matrix43 m = Bone(kNullPlayer, 3);
  EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
}

TEST_F(PoseTest, BoneIndexIsClampedToTheEntry) {
  const uint32_t p = Player();
  AddTrack(p, Clip(3), 2.0f, 1.0f);
  const uint32_t levels = memory::Ref<AnimationClip>(memory::Ref<AnimationTrack>(AnimationPlayer::Track(p, 0)).clip).boneLevels;
  memory::Store8(levels + 1, 1);  // bone 1 under bone 0, bone 2 under bone 1
  memory::Store8(levels + 2, 2);
  // Each bone adds its own 2 to its parent's x, giving 2, 4 and 6 down the chain. Index -5 is read
  // as bone 0, and 9 as bone 2, the last of three.
  struct Case {
    int32_t bone;
    float x;
  } cases[] = {{-5, 2.0f}, {0, 2.0f}, {1, 4.0f}, {2, 6.0f}, {9, 6.0f}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(Bone(p, k.bone).m[3][0], k.x) << k.bone;
}

TEST_F(PoseTest, EntriesDrawnInTheLastFourFramesAreNeverTaken) {
  for (uint32_t i = 0; i < kPoseEntryCount; ++i) memory::Store32(kPoseCache + i * kPoseEntrySize + kPoseStamp, 997);
  const uint32_t p = Player();
  AddTrack(p, Clip(1), 2.0f, 1.0f);
  Call<Cdecl, void(uint32_t, uint32_t)>(kComputePoseAt, p, 1u);
  EXPECT_EQ(memory::Ref<AnimationPlayer>(p).pose, 0u);
  // With no entry to take, a second argument of 1 leaves the player without a pose, while 0 falls
  // back on the scratch pose.
  Call<Cdecl, void(uint32_t, uint32_t)>(kComputePoseAt, p, 0u);
  EXPECT_EQ(memory::Ref<AnimationPlayer>(p).pose, uint32_t(kScratchPose));

  // An old entry is taken from its owner.
  const uint32_t old = kPoseCache + 50 * kPoseEntrySize;
  memory::Store32(old + kPoseStamp, 996);
  const uint32_t other = Player();
  memory::Ref<AnimationPlayer>(other).pose = old;
  memory::Store32(old + kPoseOwner, other);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kGetPoseAt, p)), uint32_t(kScratchPose));  // still linked
  memory::Ref<AnimationPlayer>(p).pose = 0;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kGetPoseAt, p)), old);
  // Taking an entry clears the old owner's link, stamps the entry with the current frame and moves
  // it to the tail.
  EXPECT_EQ(memory::Ref<AnimationPlayer>(other).pose, 0u);
  EXPECT_EQ(memory::Load32(old + kPoseStamp), 1000u);
  EXPECT_EQ(uint32_t(PoseCacheTail), old);
}

TEST_F(PoseTest, OversizedSkeletonIsRefused) {
  struct Case {
    int32_t bones;
    uint8_t level;
  } cases[] = {{65, 0}, {2, 64}, {2, 0xFF}};
  for (const Case& k : cases) {
    const uint32_t p = Player();
    const uint32_t clip = Clip(k.bones);
    memory::Store8(memory::Ref<AnimationClip>(clip).boneLevels + 1, k.level);
    AddTrack(p, clip, 2.0f, 1.0f);
    // Argument 0 would permit the scratch pose, so a pose of 0 here means the skeleton itself was
    // turned down.
    Call<Cdecl, void(uint32_t, uint32_t)>(kComputePoseAt, p, 0u);
    EXPECT_EQ(memory::Ref<AnimationPlayer>(p).pose, 0u) << k.bones;
  }
}

TEST_F(PoseTest, TouchAndLengthSquaredKeepTheirRegisterContracts) {
  const uint32_t head = PoseCacheHead;
  // The entry is passed in eax. Its successor, one entry lower in memory, becomes the head and
  // must lose its link to a previous entry.
  Call<guest::Regs<guest::Reg::Eax>, void(uint32_t)>(kPoseTouchAt, head);
  EXPECT_EQ(uint32_t(PoseCacheTail), head);
  EXPECT_EQ(uint32_t(PoseCacheHead), head - kPoseEntrySize);
  EXPECT_EQ(memory::Load32(head - kPoseEntrySize + kPosePrevious), 0u);
  const uint32_t q = Alloc(16);
  for (int i = 0; i < 4; ++i) memory::StoreF32(q + 4 * uint32_t(i), float(i + 1));
  // 1 + 4 + 9 + 16 = 30, with the address passed in ecx.
  EXPECT_DOUBLE_EQ((Call<guest::Regs<guest::Reg::Ecx>, double(uint32_t)>(kLengthSquaredAt, q)), 30.0);
}

}  // namespace
}  // namespace animation
