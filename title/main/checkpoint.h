#pragma once
// The checkpoint level entity: a game object that lights up when a hero first reaches it and
// keeps one saved byte saying whether it has been reached.

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/globals.h"

namespace mainloop {

inline constexpr uint32_t kCheckpointVtable = 0x1B4CEC;

// The glow's model items, shared by every checkpoint and written by each constructor.
GUEST_GLOBAL(uint32_t, CheckpointGlowModel, 0x2ADF40);
GUEST_GLOBAL(uint32_t, CheckpointGlowTexture, 0x2ADF44);

uint32_t CheckpointConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                             uint32_t properties);
uint32_t CheckpointSaveState(X86Context& c, uint32_t self, uint32_t out);
uint32_t CheckpointLoadState(X86Context& c, uint32_t self, uint32_t in);
void CheckpointStartAnimation(X86Context& c, uint32_t self);
void CheckpointUpdate(X86Context& c, uint32_t self);
void CheckpointDestroy(X86Context& c, uint32_t self);
uint32_t CheckpointDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
void CheckpointIdle(X86Context& c, uint32_t self);
void CheckpointDraw(X86Context& c, uint32_t self);
void CheckpointDrawGlow(X86Context& c, uint32_t self);

}  // namespace mainloop
