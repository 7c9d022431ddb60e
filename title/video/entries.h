#pragma once
// Guest entries of the video kit. The public entry points have their image addresses; the
// kit's internal routines, whose addresses no one has located, stand at unlocated entries of
// this role, where they are bound and where other families of the kit reach them.

#include <cstdint>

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

}  // namespace video
