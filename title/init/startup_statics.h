#pragma once
// The statics that start-up builds besides the effect templates, as tables the tests and the
// start-up checks read: the script command registrations and the hero-power descriptors.

#include <cstdint>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/frontend/front_end_buffer_set.h"
#include "title/hero/player_slots.h"
#include "title/platform/entries.h"
#include "title/powers/particle_group_ref_set.h"

namespace init {

// A registration: its initialiser, the registrar object, the command name's text and the
// handler. In initialiser order.
struct ScriptRegistrationStatic {
  uint32_t initialiser, registrar, name, handler;
};
std::vector<ScriptRegistrationStatic> ScriptRegistrationStatics();

// A descriptor: its initialiser, the descriptor and its exit thunk. In initialiser order.
inline constexpr uint32_t kPowerDescriptorBaseVtable = 0x1BA914;
inline constexpr uint32_t kPowerDescriptorStatTable = 780;  // the StatTableRef member
struct PowerDescriptorStatic {
  uint32_t initialiser, descriptor, exitThunk;
};
std::vector<PowerDescriptorStatic> PowerDescriptorStatics();

// The other static objects: the initialisers, in order.
std::vector<uint32_t> StaticObjectInitialisers();
// The exit thunks of those statics and of the statics built on first use, in address order.
std::vector<uint32_t> StaticExitThunks();
inline constexpr uint32_t kAllocatorPoolsAt = 0x316270;
inline constexpr uint32_t kBlockPoolSize = 72;

// Routines of other families that the statics' initialisers and exit thunks call. Where one's
// entry in the image is not known here, it takes an unlocated entry of its own subsystem.
inline constexpr uint32_t kAnimationPlayerConstructAt = 0x14886;  // () -> this
inline constexpr uint32_t kAnimationPlayerResetAt = 0x146F7;      // ()
inline constexpr uint32_t kMemoryGuardConstructAt = 0x552DC;     // () -> this
inline constexpr uint32_t kMemoryGuardDestructAt = 0x552E5;      // ()
inline constexpr uint32_t kWorldIndexPoolConstructAt = 0x55CE6;  // (name, size, per chunk, header) -> this
inline constexpr uint32_t kAnimationRecordConstructAt = 0x15507; // the clip sampler: () -> this
using platform::kVertexProgramRecordConstructAt;  // (program, slot, count) -> this
using hero::kPlayerSlotConstructAt;                // () -> this
inline constexpr uint32_t kSoundVoiceConstructAt = dispatch::TitleEntry(13, 0x90B);      // () -> this
inline constexpr uint32_t kResetParticleBinsAt = 0x5E3D8;  // the particle bins' reset: (), no result
using powers::kParticleGroupRefSetConstructAt;    // () -> this
inline constexpr uint32_t kResourceRefConstructAt = dispatch::TitleEntry(30, 0x200);     // the one-word constructor
inline constexpr uint32_t kResourceRefDestructAt = dispatch::TitleEntry(30, 0x23B);      // releases the held resource
using frontend::kFrontEndBufferSetDestructAt;      // ()

}  // namespace init
