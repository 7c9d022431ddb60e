#pragma once
// Guest entries of the video kit. The public entry points have their image addresses; the
// kit's internal routines, whose addresses no one has located, stand at unlocated entries of
// this role, where they are bound and where other families of the kit reach them.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace video {

// Public entry points (callee pops, one word back).
inline constexpr uint32_t kVideoKitGetErrorTextAt = 0x199AD0;
inline constexpr uint32_t kVideoKitSetSoundSystemAt = 0x199AE0;
inline constexpr uint32_t kVideoKitSetFrameRateAt = 0x199F90;
inline constexpr uint32_t kVideoKitSetSoundTracksAt = 0x199FB0;
inline constexpr uint32_t kVideoKitGetFrameBufferInfoAt = 0x19A1F0;
inline constexpr uint32_t kVideoKitSetFrameBuffersAt = 0x19A2A0;
inline constexpr uint32_t kVideoKitSetMemoryFunctionsAt = 0x19B800;

// Kit memory: error text, aligned blocks and the allocation plan.
inline constexpr uint32_t kKitSetErrorTextAt = dispatch::TitleEntry(31, 0x10);
inline constexpr uint32_t kKitAllocAt = dispatch::TitleEntry(31, 0x11);
inline constexpr uint32_t kKitFreeAt = dispatch::TitleEntry(31, 0x12);
inline constexpr uint32_t kKitPlanReserveAt = dispatch::TitleEntry(31, 0x13);
inline constexpr uint32_t kKitPlanTotalAt = dispatch::TitleEntry(31, 0x14);
inline constexpr uint32_t kKitPlanAllocateAt = dispatch::TitleEntry(31, 0x15);

// The plane-set decode.
inline constexpr uint32_t kDecodePlaneSetAt = dispatch::TitleEntry(31, 0x90);

// Bit-stream readers of the value lists.
inline constexpr uint32_t kComputeListSizesAt = dispatch::TitleEntry(31, 0x150);
inline constexpr uint32_t kReadCodeTreeAt = dispatch::TitleEntry(31, 0x151);
inline constexpr uint32_t kMergeSymbolListsAt = dispatch::TitleEntry(31, 0x152);
inline constexpr uint32_t kReadColourTreesAt = dispatch::TitleEntry(31, 0x153);
inline constexpr uint32_t kReadBlockTypesAt = dispatch::TitleEntry(31, 0x154);
inline constexpr uint32_t kReadColoursAt = dispatch::TitleEntry(31, 0x155);
inline constexpr uint32_t kReadSignedColoursAt = dispatch::TitleEntry(31, 0x156);
inline constexpr uint32_t kReadPatternBytesAt = dispatch::TitleEntry(31, 0x157);
inline constexpr uint32_t kReadMotionValuesAt = dispatch::TitleEntry(31, 0x158);
inline constexpr uint32_t kReadDcValuesAt = dispatch::TitleEntry(31, 0x159);
inline constexpr uint32_t kReadSymbolsAt = dispatch::TitleEntry(31, 0x15A);

// The plane decoder.
inline constexpr uint32_t kDecodePlaneAt = dispatch::TitleEntry(31, 0x160);

// Block transforms and the coefficient and residue decoders.
inline constexpr uint32_t kBlockIdctPutAt = dispatch::TitleEntry(31, 0x230);
inline constexpr uint32_t kBlockIdctPutDoubledAt = dispatch::TitleEntry(31, 0x231);
inline constexpr uint32_t kBlockIdctAddAt = dispatch::TitleEntry(31, 0x232);
inline constexpr uint32_t kDecodeBlockCoefficientsAt = dispatch::TitleEntry(31, 0x240);
inline constexpr uint32_t kDecodeBlockResidueAt = dispatch::TitleEntry(31, 0x241);
inline constexpr uint32_t kDecodeResidueAddAt = dispatch::TitleEntry(31, 0x242);

// Float transform drivers.
inline constexpr uint32_t kRealDftAt = dispatch::TitleEntry(31, 0x440);
inline constexpr uint32_t kCosineTransformAt = dispatch::TitleEntry(31, 0x441);
inline constexpr uint32_t kRealDftForwardPassAt = dispatch::TitleEntry(31, 0x442);
inline constexpr uint32_t kRealDftInversePassAt = dispatch::TitleEntry(31, 0x443);
inline constexpr uint32_t kCosineTransformPassAt = dispatch::TitleEntry(31, 0x444);
inline constexpr uint32_t kComplexFftForwardAt = dispatch::TitleEntry(31, 0x445);
inline constexpr uint32_t kComplexFftInverseAt = dispatch::TitleEntry(31, 0x446);
inline constexpr uint32_t kFftQuarterSplitAAt = dispatch::TitleEntry(31, 0x447);
inline constexpr uint32_t kFftQuarterSplitBAt = dispatch::TitleEntry(31, 0x448);
inline constexpr uint32_t kFftLastLevelAAt = dispatch::TitleEntry(31, 0x449);
inline constexpr uint32_t kFftLastLevelBAt = dispatch::TitleEntry(31, 0x44A);
inline constexpr uint32_t kFftLeafGroupAt = dispatch::TitleEntry(31, 0x44B);

// Float FFT building blocks.
inline constexpr uint32_t kBuildTwiddleTableAt = dispatch::TitleEntry(31, 0x510);
inline constexpr uint32_t kBuildCosineTableAt = dispatch::TitleEntry(31, 0x511);
inline constexpr uint32_t kFftBitReverseAt = dispatch::TitleEntry(31, 0x512);
inline constexpr uint32_t kFftBitReverseConjugateAt = dispatch::TitleEntry(31, 0x513);
inline constexpr uint32_t kFftFirstStageAt = dispatch::TitleEntry(31, 0x514);
inline constexpr uint32_t kFftFirstStageConjugateAt = dispatch::TitleEntry(31, 0x515);
inline constexpr uint32_t kFftStageAAt = dispatch::TitleEntry(31, 0x516);
inline constexpr uint32_t kFftStageBAt = dispatch::TitleEntry(31, 0x517);
inline constexpr uint32_t kFftLeaf16AAt = dispatch::TitleEntry(31, 0x518);
inline constexpr uint32_t kFftLeaf16BAt = dispatch::TitleEntry(31, 0x519);
inline constexpr uint32_t kFftLeaf8AAt = dispatch::TitleEntry(31, 0x51A);
inline constexpr uint32_t kFftLeaf8BAt = dispatch::TitleEntry(31, 0x51B);

// Movie playback: entry points that take a movie, and the routines that records hold as
// function words (job callbacks, reader hooks and operations, the worker's thread routine,
// the sound driver's track-open routine and operations).
inline constexpr uint32_t kVideoKitOpenAt = 0x19A2C0;
inline constexpr uint32_t kVideoKitShouldWaitAt = 0x19B2F0;
inline constexpr uint32_t kVideoKitPauseAt = 0x19B4F0;
inline constexpr uint32_t kVideoKitSetTrackLevelAt = 0x19B620;
inline constexpr uint32_t kVideoKitSetTrackMixBinsAt = 0x19B670;
inline constexpr uint32_t kVideoKitDecodeFrameAt = 0x19B810;
inline constexpr uint32_t kVideoKitNextFrameAt = 0x19BDD0;
inline constexpr uint32_t kVideoKitCloseAt = 0x19BF70;
inline constexpr uint32_t kVideoKitLoadCodeSectionAt = 0x19CD20;
inline constexpr guest::EntryAddress<0x19CC80, guest::Cdecl, uint32_t(uint32_t argument)> kDirectSoundAttachAt;
inline constexpr guest::EntryAddress<0x1A2370, guest::Stdcall,
                                     uint32_t(uint32_t reader, uint32_t source, uint32_t flags)>
    kFileReaderOpenAt;

// Job callbacks and reader hooks of a movie.
inline constexpr uint32_t kSoundJobUrgencyAt = dispatch::TitleEntry(31, 0x40);
inline constexpr uint32_t kSoundJobRunAt = dispatch::TitleEntry(31, 0x41);
inline constexpr uint32_t kReaderJobUrgencyAt = dispatch::TitleEntry(31, 0x42);
inline constexpr uint32_t kReaderJobRunAt = dispatch::TitleEntry(31, 0x43);
inline constexpr uint32_t kReaderHookLockAt = dispatch::TitleEntry(31, 0x44);
inline constexpr uint32_t kReaderHookTryLockAt = dispatch::TitleEntry(31, 0x45);
inline constexpr uint32_t kReaderHookUnlockAt = dispatch::TitleEntry(31, 0x46);
inline constexpr uint32_t kReaderHookYieldAt = dispatch::TitleEntry(31, 0x47);

// The workers' thread routine.
inline constexpr uint32_t kWorkerMainAt = dispatch::TitleEntry(31, 0x80);

// The file reader's operations.
inline constexpr uint32_t kFileReadAtAt = dispatch::TitleEntry(31, 0xC0);
inline constexpr uint32_t kFileReadFrameAt = dispatch::TitleEntry(31, 0xC1);
inline constexpr uint32_t kFileBufferSizeAt = dispatch::TitleEntry(31, 0xC2);
inline constexpr uint32_t kFileSetBufferAt = dispatch::TitleEntry(31, 0xC3);
inline constexpr uint32_t kFileReadAheadAt = dispatch::TitleEntry(31, 0xC4);
inline constexpr uint32_t kFileCloseAt = dispatch::TitleEntry(31, 0xC5);
inline constexpr uint32_t kFileControlAt = dispatch::TitleEntry(31, 0xC6);

// The DirectSound driver's track-open routine and its ten operations.
inline constexpr uint32_t kDirectSoundTrackOpenAt = dispatch::TitleEntry(31, 0x2D0);
inline constexpr uint32_t kOutputCanTakeDataAt = dispatch::TitleEntry(31, 0x2D1);
inline constexpr uint32_t kOutputBeginWriteAt = dispatch::TitleEntry(31, 0x2D2);
inline constexpr uint32_t kOutputEndWriteAt = dispatch::TitleEntry(31, 0x2D3);
inline constexpr uint32_t kSetOutputVolumeAt = dispatch::TitleEntry(31, 0x2D4);
inline constexpr uint32_t kStoreOutputFactorAt = dispatch::TitleEntry(31, 0x2D5);
inline constexpr uint32_t kPauseOutputAt = dispatch::TitleEntry(31, 0x2D6);
inline constexpr uint32_t kStartStopOutputAt = dispatch::TitleEntry(31, 0x2D7);
inline constexpr uint32_t kCloseOutputAt = dispatch::TitleEntry(31, 0x2D8);
inline constexpr uint32_t kSetOutputMixBinsAt = dispatch::TitleEntry(31, 0x2D9);
inline constexpr uint32_t kSetOutputMixBinLevelsAt = dispatch::TitleEntry(31, 0x2DA);

}  // namespace video
