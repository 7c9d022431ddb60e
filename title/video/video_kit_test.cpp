/*
 * These tests call the kit's routines through their guest entry addresses and check the guest
 * memory they leave. The fixture replaces the allocators and release functions with fakes that
 * return a preset address and log their arguments, so block layout and request sizes can be
 * checked as exact numbers. Tests set the answers before a call and read the logs after it.
 * Expected addresses follow from the 64 extra bytes of a kit block and the stagger the plan adds
 * to its regions.
 */
#include "title/video/video_kit.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/frame_buffers.h"
#include "title/video/movie_record.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// Guest addresses that stand for functions. They differ so that a log entry shows which function
// was called.
constexpr uint32_t kKitTestAllocator = 0x12340;
constexpr uint32_t kKitTestRelease = 0x12380;
constexpr uint32_t kKitTestOtherRelease = 0x123C0;
constexpr uint32_t kKitTestAttach = 0x12400;
constexpr uint32_t kKitTestOtherAttach = 0x12440;

// Holds the fakes' answers and logs, and gives the plan its starting arrays. The allocator fakes
// reserve nothing: a test picks an address whose low five bits exercise the alignment it wants.
class VideoKitTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The answer is read at call time through the captured fixture, so a test can change it
    // between calls.
    Fake<Cdecl, uint32_t(uint32_t)>(kKitTestAllocator, [this](uint32_t size) {
      allocSizes.push_back(size);
      return allocatorAnswer;
    });
    Fake<Cdecl, void(uint32_t)>(kKitTestRelease, [this](uint32_t raw) { released.push_back({kKitTestRelease, raw}); });
    Fake<Cdecl, void(uint32_t)>(kKitTestOtherRelease,
                                [this](uint32_t raw) { released.push_back({kKitTestOtherRelease, raw}); });
    Fake<Cdecl, uint32_t(uint32_t)>(libs::kMallocAt, [this](uint32_t size) {
      mallocSizes.push_back(size);
      return mallocAnswer;
    });
    Fake<Cdecl, void(uint32_t)>(libs::kFreeAt, [this](uint32_t raw) { released.push_back({libs::kFreeAt, raw}); });
    // The plan's initial arrays and capacity of the image.
    initialSlots = Alloc(4 * 32);
    // The capacity planted below has to be 32, the initial capacity: growth recognises the
    // starting arrays by that number and would otherwise try to free them as kit blocks.
    initialSizes = Alloc(4 * 32);
    PlantU32(KitPlanSlots.kAddress, initialSlots);
    PlantU32(KitPlanSizes.kAddress, initialSizes);
    PlantU32(KitPlanCapacity.kAddress, 32);
  }
  uint32_t KitAllocCall(uint32_t size) { return Call<Cdecl, uint32_t(uint32_t)>(kKitAllocAt, size); }
  void Reserve(uint32_t slot, uint32_t size) { Call<Cdecl, void(uint32_t, uint32_t)>(kKitPlanReserveAt, slot, size); }
  // Reads through the current array pointer, so it stays right after the plan has grown.
  uint32_t PlanSize(uint32_t i) { return memory::Load32(KitPlanSizes + 4 * i); }

  uint32_t allocatorAnswer = 0;
  uint32_t mallocAnswer = 0;
  std::vector<uint32_t> allocSizes, mallocSizes;
  // Pairs of the release function's address and the raw address it was given, in call order across
  // the three release fakes.
  std::vector<std::pair<uint32_t, uint32_t>> released;
  uint32_t initialSlots = 0, initialSizes = 0;
};

TEST_F(VideoKitTest, ErrorTextIsTheKitBufferAndIsCutBeforeThePlan) {
  EXPECT_EQ((Call<Stdcall, uint32_t()>(kVideoKitGetErrorTextAt)), 0x478150u);
  // 0x478350 is the first word after the 512-byte text buffer and holds the plan's byte total, so
  // an overlong text would damage it.
  PlantU32(0x478350, 0x5A5A5A5A);
  Call<Cdecl, void(uint32_t)>(kKitSetErrorTextAt, AllocString("bad movie"));
  EXPECT_EQ(memory::ReadGuestCString(0x478150, 600), "bad movie");
  // Of the 700 characters 511 fit, which leaves the last byte of the buffer for the terminator.
  // The read limit of 600 is past the buffer, so a missing terminator would show up as a longer
  // string.
  Call<Cdecl, void(uint32_t)>(kKitSetErrorTextAt, AllocString(std::string(700, 'q')));
  EXPECT_EQ(memory::ReadGuestCString(0x478150, 600), std::string(511, 'q'));
  EXPECT_EQ(memory::Load8(0x478150 + 511), 0);
  EXPECT_EQ(memory::Load32(0x478350), 0x5A5A5A5Au);
}

TEST_F(VideoKitTest, AllocOfZeroOrAllOnesCallsNoAllocator) {
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetMemoryFunctionsAt, kKitTestAllocator, kKitTestRelease);
  // Both allocators could answer, so a result of 0 must come from the size check and not from a
  // failed allocation.
  allocatorAnswer = 0x30000;
  mallocAnswer = 0x40000;
  EXPECT_EQ(KitAllocCall(0), 0u);
  EXPECT_EQ(KitAllocCall(0xFFFFFFFF), 0u);
  EXPECT_TRUE(allocSizes.empty());
  EXPECT_TRUE(mallocSizes.empty());
}

TEST_F(VideoKitTest, InstalledBlocksAreAlignedAndRememberTheirRelease) {
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetMemoryFunctionsAt, kKitTestAllocator, kKitTestRelease);
  EXPECT_EQ(KitAllocFunction, kKitTestAllocator);
  EXPECT_EQ(KitReleaseFunction, kKitTestRelease);
  // The low five bits of the raw address are 0, 1, 31 and 0 again, which covers both ends of the
  // offset range. An address that is already aligned still moves up by 64, since the record needs
  // room below the block.
  struct Case {
    uint32_t raw, block, offset;
  } cases[] = {{0x30000, 0x30040, 64}, {0x30101, 0x30140, 63}, {0x3021F, 0x30240, 33}, {0x30320, 0x30360, 64}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.raw);
    // Fills the record's place first, so that the bytes checked below are known to be written by
    // this allocation.
    memory::FillGuest(k.block - 8, 0xEE, 8);
    allocatorAnswer = k.raw;
    allocSizes.clear();
    EXPECT_EQ(KitAllocCall(1000), k.block);
    EXPECT_EQ(allocSizes, std::vector<uint32_t>{1064});
    EXPECT_EQ(k.block % 32, 0u);
    EXPECT_EQ(memory::Load8(k.block - 1), k.offset);
    EXPECT_EQ(memory::Load8(k.block - 2), 3);
    EXPECT_EQ(memory::Load32(k.block - 8), kKitTestRelease);
  }
  EXPECT_TRUE(mallocSizes.empty());
  // Other functions installed since: the block still goes back through its own release.
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetMemoryFunctionsAt, kKitTestAllocator, kKitTestOtherRelease);
  // Block 0x30140 has offset 63, so raw address 0x30101 goes to the release stored in the block,
  // not to the one just installed. Freeing 0 must add nothing to the log.
  Call<Cdecl, void(uint32_t)>(kKitFreeAt, 0x30140u);
  Call<Cdecl, void(uint32_t)>(kKitFreeAt, 0u);
  EXPECT_EQ(released, (std::vector<std::pair<uint32_t, uint32_t>>{{kKitTestRelease, 0x30101}}));
}

TEST_F(VideoKitTest, AllocatorZeroFallsBackToMallocAndMinusOneGivesUp) {
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetMemoryFunctionsAt, kKitTestAllocator, kKitTestRelease);
  allocatorAnswer = 0;
  // The low five bits are 7, so the offset is 64 - 7 = 57 and the block is 0x50040.
  mallocAnswer = 0x50007;
  memory::FillGuest(0x50040 - 8, 0xEE, 8);
  EXPECT_EQ(KitAllocCall(200), 0x50040u);
  EXPECT_EQ(mallocSizes, std::vector<uint32_t>{264});
  EXPECT_EQ(memory::Load8(0x50040 - 1), 57);
  EXPECT_EQ(memory::Load8(0x50040 - 2), 0);
  EXPECT_EQ(memory::Load32(0x50040 - 8), 0xEEEEEEEEu);  // no release word for malloc blocks
  Call<Cdecl, void(uint32_t)>(kKitFreeAt, 0x50040u);
  EXPECT_EQ(released, (std::vector<std::pair<uint32_t, uint32_t>>{{libs::kFreeAt, 0x50007}}));

  // All ones is a refusal: malloc must not be tried, although its fake would still answer.
  allocatorAnswer = 0xFFFFFFFF;
  mallocSizes.clear();
  EXPECT_EQ(KitAllocCall(200), 0u);
  EXPECT_TRUE(mallocSizes.empty());
  // No allocator installed and malloc has nothing.
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetMemoryFunctionsAt, 0u, 0u);
  mallocAnswer = 0;
  EXPECT_EQ(KitAllocCall(200), 0u);
  // The log was cleared above, so this single entry is the call made with no allocator installed.
  EXPECT_EQ(mallocSizes, std::vector<uint32_t>{264});
}

TEST_F(VideoKitTest, PlanSizesCarryTheirStagger) {
  struct Case {
    std::vector<uint32_t> sizes, padded;
    // In the first case 1 and 33 round to 32 and 64 and need no stagger. In the last, the first 64
    // gains 992 and makes the total 1056; the second gains 0, because 1056 - 64 + 32 = 1024 has
    // none of the masked bits. The same size can therefore be padded differently depending on what
    // was reserved before it.
    uint32_t total;
  } cases[] = {{{1, 33}, {32, 64}, 96}, {{100}, {1056}, 1056}, {{64, 64}, {1056, 64}, 1120}};
  for (const Case& k : cases) {
    // The stagger depends on the running total, so each case has to start from an empty plan.
    // Nothing is allocated here, so slot 0x6000 is never written.
    PlantU32(KitPlanTotalBytes.kAddress, 0);
    PlantU32(KitPlanCount.kAddress, 0);
    for (uint32_t s : k.sizes) Reserve(0x6000, s);
    for (size_t i = 0; i < k.padded.size(); ++i) EXPECT_EQ(PlanSize(uint32_t(i)), k.padded[i]);
    EXPECT_EQ((Call<Cdecl, uint32_t()>(kKitPlanTotalAt)), k.total);
    EXPECT_EQ(KitPlanCount, k.sizes.size());
  }
}

TEST_F(VideoKitTest, PlanAllocationWritesEverySlotBehindTheHeader) {
  mallocAnswer = 0x70000;
  uint32_t slots = Alloc(16);
  memory::FillGuest(slots, 0xAB, 16);
  Reserve(slots + 0, 1);
  Reserve(slots + 4, 33);
  Reserve(slots + 8, 100);
  // Read before the allocation, which sets the total back to 0. It is 32 + 64 + 128 = 224 here.
  uint32_t total = KitPlanTotalBytes;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kKitPlanAllocateAt, 904)), 0x70040u);
  // The header of 904 bytes rounds up to 928, and the kit block adds its 64.
  EXPECT_EQ(mallocSizes, std::vector<uint32_t>{928 + total + 64});
  EXPECT_EQ(memory::Load32(slots + 0), 0x70040u + 928);
  EXPECT_EQ(memory::Load32(slots + 4), 0x70040u + 928 + 32);
  EXPECT_EQ(memory::Load32(slots + 8), 0x70040u + 928 + 96);
  // This slot was never reserved, so it keeps its fill.
  EXPECT_EQ(memory::Load32(slots + 12), 0xABABABABu);
  EXPECT_EQ(KitPlanCount, 0u);
  EXPECT_EQ(KitPlanTotalBytes, 0u);

  // A failed allocation leaves the reserved slot unwritten, yet still empties the plan.
  mallocAnswer = 0;
  Reserve(slots + 12, 40);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kKitPlanAllocateAt, 32)), 0u);
  EXPECT_EQ(memory::Load32(slots + 12), 0xABABABABu);
  EXPECT_EQ(KitPlanCount, 0u);
  EXPECT_EQ(KitPlanTotalBytes, 0u);
}

TEST_F(VideoKitTest, PlanGrowsAtThe33rdAndThe65thReservation) {
  mallocAnswer = 0x80000;
  // Exactly fills the initial arrays; growth waits for the reservation after that.
  for (uint32_t i = 0; i < 32; ++i) Reserve(0x9000 + 4 * i, 32);
  EXPECT_TRUE(mallocSizes.empty());
  EXPECT_EQ(KitPlanSlots, initialSlots);
  Reserve(0x9080, 32);
  // 16 bytes per old entry pay for a slot word and a size word at double the capacity.
  EXPECT_EQ(mallocSizes, std::vector<uint32_t>{32 * 16 + 64});
  EXPECT_EQ(KitPlanCapacity, 64u);
  EXPECT_EQ(KitPlanSlots, 0x80040u);
  EXPECT_EQ(KitPlanSizes, 0x80040u + 4 * 64);
  EXPECT_TRUE(released.empty());  // the image's arrays stay
  EXPECT_EQ(memory::Load32(KitPlanSlots + 4 * 0), 0x9000u);
  EXPECT_EQ(memory::Load32(KitPlanSlots + 4 * 31), 0x9000u + 4 * 31);
  EXPECT_EQ(memory::Load32(KitPlanSlots + 4 * 32), 0x9080u);
  // The starting arrays are not freed, so they can still be compared with the copy.
  EXPECT_EQ(PlanSize(31), memory::Load32(initialSizes + 4 * 31));
  for (uint32_t i = 33; i < 64; ++i) Reserve(0x9000 + 4 * i, 32);
  // A new address keeps the second pair of arrays apart from the first, which is still being
  // copied from.
  mallocAnswer = 0x90000;
  Reserve(0x9100, 32);
  EXPECT_EQ(KitPlanCapacity, 128u);
  EXPECT_EQ(KitPlanSlots, 0x90040u);
  EXPECT_EQ(mallocSizes.back(), 64u * 16 + 64);
  // Only now is a kit block given up. Block 0x80040 lies 64 above its raw address, so free
  // receives 0x80000.
  EXPECT_EQ(released, (std::vector<std::pair<uint32_t, uint32_t>>{{libs::kFreeAt, 0x80000}}));
  EXPECT_EQ(memory::Load32(KitPlanSlots + 4 * 63), 0x9000u + 4 * 63);
  EXPECT_EQ(memory::Load32(KitPlanSlots + 4 * 64), 0x9100u);
  EXPECT_EQ(KitPlanCount, 65u);
}

TEST_F(VideoKitTest, AFailedGrowthLeavesThePlanAndItsAllocationFails) {
  for (uint32_t i = 0; i < 32; ++i) Reserve(0x9000 + 4 * i, 32);
  uint32_t total = KitPlanTotalBytes;
  mallocAnswer = 0;
  Reserve(0x9080, 32);
  EXPECT_EQ(KitPlanCapacity, 32u);
  EXPECT_EQ(KitPlanSlots, initialSlots);
  EXPECT_EQ(KitPlanCount, 32u);
  EXPECT_EQ(KitPlanTotalBytes, total);
  // Malloc can answer again, so the failure below comes from the remembered failed growth; the
  // empty log shows that no memory was asked for.
  mallocAnswer = 0xA0000;
  mallocSizes.clear();
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kKitPlanAllocateAt, 32)), 0u);
  EXPECT_TRUE(mallocSizes.empty());
  EXPECT_EQ(KitPlanCount, 0u);
  // The next plan works again.
  uint32_t slot = Alloc(4);
  Reserve(slot, 8);
  // The failed plan cleared its flag, so this one succeeds. Its region starts 32 bytes into the
  // block, right after the header.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kKitPlanAllocateAt, 32)), 0xA0040u);
  EXPECT_EQ(memory::Load32(slot), 0xA0060u);
}

TEST_F(VideoKitTest, TrackListKeepsAtMostEightIds) {
  uint32_t ids = Alloc(48);
  for (uint32_t i = 0; i < 12; ++i) memory::Store32(ids + 4 * i, 0x101 * (i + 1));
  // Fills two words past the 32-byte id array to catch a copy that does not stop at eight.
  memory::FillGuest(RequestedTrackIds, 0xCD, 40);
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetSoundTracksAt, 12u, ids);
  EXPECT_EQ(RequestedTrackCount, 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(memory::Load32(RequestedTrackIds + 4 * i), 0x101 * (i + 1));
  EXPECT_EQ(memory::Load32(RequestedTrackIds + 32), 0xCDCDCDCDu);
  // A count of 0 changes only the count; the stored ids stay.
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetSoundTracksAt, 0u, ids + 8);
  EXPECT_EQ(RequestedTrackCount, 0u);
  EXPECT_EQ(memory::Load32(RequestedTrackIds), 0x101u);
  // The list now starts at the third id, 0x303. Entry 2 also reads 0x303, but that is left from
  // the first call, as only two entries were written.
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetSoundTracksAt, 2u, ids + 8);
  EXPECT_EQ(RequestedTrackCount, 2u);
  EXPECT_EQ(memory::Load32(RequestedTrackIds), 0x303u);
  EXPECT_EQ(memory::Load32(RequestedTrackIds + 4), 0x404u);
  EXPECT_EQ(memory::Load32(RequestedTrackIds + 8), 0x303u);
}

TEST_F(VideoKitTest, FrameRateOverrideStoresBothWords) {
  Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetFrameRateAt, 30000u, 1001u);
  EXPECT_EQ(FrameRateOverrideNumerator, 30000u);
  EXPECT_EQ(FrameRateOverrideDivisor, 1001u);
}

// Walks one kit state through a series of attaches, so the order of the steps matters: later
// results depend on the routine and opener kept from earlier ones.
TEST_F(VideoKitTest, SoundSystemAttachesUnlessTracksUseAnotherOne) {
  std::vector<std::pair<uint32_t, uint32_t>> attached;
  uint32_t answer = 0x19DD00;
  Fake<Cdecl, uint32_t(uint32_t)>(kKitTestAttach, [&](uint32_t a) {
    attached.push_back({kKitTestAttach, a});
    return answer;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(kKitTestOtherAttach, [&](uint32_t a) {
    attached.push_back({kKitTestOtherAttach, a});
    return 0u;
  });
  auto set = [&](uint32_t attach, uint32_t arg) {
    return Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitSetSoundSystemAt, attach, arg);
  };
  EXPECT_EQ(set(0, 0x77), 0u);
  EXPECT_TRUE(attached.empty());
  EXPECT_EQ(SoundOpenFunction, 0u);
  EXPECT_EQ(set(kKitTestAttach, 0x2A5), 1u);
  EXPECT_EQ(SoundOpenFunction, kKitTestAttach);
  EXPECT_EQ(TrackOpenFunction, 0x19DD00u);
  // Another attach routine whose result is 0 keeps the previous track opener.
  EXPECT_EQ(set(kKitTestOtherAttach, 0x2B6), 1u);
  EXPECT_EQ(SoundOpenFunction, kKitTestOtherAttach);
  EXPECT_EQ(TrackOpenFunction, 0x19DD00u);
  // Once a track is open, a different routine is refused; the installed one is called again.
  OpenSoundTrackCount = 1;
  EXPECT_EQ(set(kKitTestAttach, 0x2C7), 0u);
  EXPECT_EQ(SoundOpenFunction, kKitTestOtherAttach);
  EXPECT_EQ(set(kKitTestOtherAttach, 0x2D8), 1u);
  // The null attach and the refused call with 0x2C7 are absent, so neither reached an attach
  // routine.
  EXPECT_EQ(attached, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {kKitTestAttach, 0x2A5}, {kKitTestOtherAttach, 0x2B6}, {kKitTestOtherAttach, 0x2D8}}));
  // No opener ever: 0.
  TrackOpenFunction = 0;
  OpenSoundTrackCount = 0;
  EXPECT_EQ(set(kKitTestOtherAttach, 0x2E9), 0u);
}

// The open's own frame buffers for a 32 x 16 movie of key frames: one set of three planes
// planned behind the 120-byte description (luma 512 bytes with stagger 544, chroma 128 with
// 960, then 128 with 0), the second set's planes zero.
TEST_F(VideoKitTest, KitFrameBuffersFollowTheirDescription) {
  uint32_t movie = Alloc(904);
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  m.pictureWidth = 32;
  m.pictureHeight = 16;
  m.allKeyFrames = 1;
  m.memoryTaken = 1000;
  mallocAnswer = 0x60000;
  ASSERT_TRUE(AllocateKitFrameBuffers(c, movie));
  // The 120-byte description rounds up to 128, the planes take 512 + 544, 128 + 960 and 128 + 0,
  // and the kit block adds 64.
  EXPECT_EQ(mallocSizes, std::vector<uint32_t>{128 + 1056 + 1088 + 128 + 64});
  const uint32_t block = 0x60040;
  EXPECT_EQ(m.kitFrameBuffers, block);
  EXPECT_EQ(m.frameBufferInfo, block);
  // The movie is charged the planned 2272 bytes and the unrounded 120, without the rounding of the
  // header or the block's extra bytes.
  EXPECT_EQ(m.memoryTaken, 1000u + 2272 + 120);
  const VideoKitFrameBufferInfo& d = memory::Ref<VideoKitFrameBufferInfo>(block);
  EXPECT_EQ(d.setCount, 1u);
  EXPECT_EQ(d.lumaWidth, 32u);
  EXPECT_EQ(d.chromaHeight, 8u);
  // Each plane starts after the padded size of the one before it, so the stagger lies behind a
  // plane's data and not in its pitch.
  const uint32_t address[3] = {block + 128, block + 128 + 1056, block + 128 + 1056 + 1088};
  const uint32_t pitch[3] = {32, 16, 16};
  for (uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(d.planes[0][p].allocate, 1u) << p;
    EXPECT_EQ(d.planes[0][p].buffer, address[p]) << p;
    EXPECT_EQ(d.planes[0][p].pitch, pitch[p]) << p;
    EXPECT_EQ(d.planes[1][p].buffer, 0u) << p;
  }
  EXPECT_EQ(d.planes[0][kPlaneAlpha].allocate, 0u);
  EXPECT_EQ(d.planes[0][kPlaneAlpha].buffer, 0u);
  EXPECT_EQ(KitPlanCount, 0u);

  // No block: the open fails and the movie keeps its description.
  m.frameBufferInfo = 0x1234;
  m.kitFrameBuffers = 0;
  mallocAnswer = 0;
  EXPECT_FALSE(AllocateKitFrameBuffers(c, movie));
  EXPECT_EQ(m.frameBufferInfo, 0x1234u);
  EXPECT_EQ(m.kitFrameBuffers, 0u);
}

}  // namespace
}  // namespace video
