#pragma once
// The level's beam device: the registered instance, its target filter and the switching of
// the three slot objects of the level that its shot and NpcType11's death turn off.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/characters/beam_components.h"
#include "title/characters/npc_type11.h"

namespace characters {

// The device's own fields, after its 160-byte base (the group object of 152 bytes and the
// random-effect part's 8).
struct BeamDeviceFields {
  uint8_t vitals[32];        // +160 MemberG
  uint8_t renderPart[48];    // +192 MemberA
  uint8_t ownedObjects[12];  // +240 OwnedObjectList
  uint32_t switches[4];      // +252
  float pulseRate;           // +268
  float pulseAmplitude;      // +272
  int32_t phase;             // +276
  int32_t phaseStartTick;    // +280
  int32_t slotsOffTimer;     // +284
  int32_t zapCount;          // +288
  int32_t humSound;          // +292
  uint8_t hitSound[68];      // +296 SoundRef
  int32_t hitSoundTimer;     // +364
};
static_assert(sizeof(BeamDeviceFields) == 208);
inline constexpr uint32_t kBeamDeviceFieldsAt = 160;
static_assert(kBeamDeviceFieldsAt + sizeof(BeamDeviceFields) == 368);
inline BeamDeviceFields& BeamDeviceOf(uint32_t device) {
  return memory::Ref<BeamDeviceFields>(device + kBeamDeviceFieldsAt);
}

uint32_t GetBeamDevice();
void BeamDeviceAdvancePhase(uint32_t self);
void BeamDevicePlayHitSound(X86Context& c, uint32_t self);
void BeamDeviceOnTetheredCharacter(X86Context& c, uint32_t self);
uint8_t BeamDeviceIsBeamTarget(X86Context& c, uint32_t self, uint32_t object);
void SwitchNamedSlotObjects(X86Context& c, uint8_t on);

inline constexpr uint32_t kGetBeamDeviceAt = kNpc11GetBeamDeviceAt;
inline constexpr uint32_t kBeamDeviceIsBeamTargetAt = dispatch::TitleEntry(24, 0x243);
inline constexpr uint32_t kSwitchNamedSlotObjectsAt = dispatch::TitleEntry(24, 0x244);
inline constexpr uint32_t kBeamDeviceAdvancePhaseAt = dispatch::TitleEntry(24, 0x245);

GUEST_UNLOCATED_TEXT(kBeamCharacterHitSound, 24, 0x48040, "beam_zap");

// The device and the rig the level registered last.
GUEST_UNLOCATED_GLOBAL(uint32_t, RegisteredBeamDevice, 24, 0x48100, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, RegisteredBeamDeviceRig, 24, 0x48104, 0);

}  // namespace characters
