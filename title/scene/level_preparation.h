#pragma once
// A level's geometry block as it arrives from its pack item becomes the live record: offsets
// turn into addresses, the blockers' samples are raised, the item directory is read, every
// plain mesh's vertices and indices move into Direct3D buffers (and out of the block, which
// is squeezed), and up to sixteen particle templates are made for the level's emitters. The
// resets put a level back into its starting state.

#include <cstdint>
#include <string>

#include "host/runtime/bind.h"

namespace scene {

// The item directory is read into a buffer of this size on the stack.
inline constexpr uint32_t kItemDirectoryBytes = 20480;
// Room for the directory's file name.
inline constexpr uint32_t kItemDirectoryNameBytes = 64;
// A blocker's marked samples stand this high until it is switched off.
inline constexpr int16_t kBlockerSampleHeight = 2000;

// Why a block cannot be prepared safely (a table, record or offset outside the block, or a
// layout the squeezing would tear), empty when it can. `block` is in its file form.
std::string LevelBlockProblem(uint32_t block, uint32_t size);

uint32_t PrepareLevelGeometry(X86Context& c, uint32_t block, uint32_t size);
void ResetLevelGeometry(X86Context& c, uint32_t level);
void ResetLevelDrawState(X86Context& c);
void ApplyBlockerStartStates(X86Context& c, uint32_t level);

}  // namespace scene
