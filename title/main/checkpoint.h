#pragma once
// The checkpoint level entity: a game object that lights up when a hero first reaches it and
// keeps one saved byte saying whether it has been reached.

#include <cstdint>

#include "host/runtime/context.h"

namespace mainloop {

inline constexpr uint32_t kCheckpointVtable = 0x1B4CEC;

uint32_t CheckpointSaveState(X86Context& c, uint32_t self, uint32_t out);
uint32_t CheckpointLoadState(X86Context& c, uint32_t self, uint32_t in);
void CheckpointStartAnimation(X86Context& c, uint32_t self);
void CheckpointUpdate(X86Context& c, uint32_t self);
void CheckpointDestroy(X86Context& c, uint32_t self);
uint32_t CheckpointDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
void CheckpointIdle(X86Context& c, uint32_t self);

}  // namespace mainloop
