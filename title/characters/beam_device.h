#pragma once
// The level's beam device: the registered instance, its target filter and the switching of
// the three slot objects of the level that its shot and NpcType11's death turn off. Its values
// and names of the title's data are working values standing in for the game's own.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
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

// BeamDevice: the class's construction, teardown and operations over the record above.
uint32_t BeamDeviceConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                             uint32_t heading, uint32_t properties);  // BeamDevice::BeamDevice
void BeamDeviceDestroy(X86Context& c, uint32_t self);
uint32_t BeamDeviceDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
void BeamDeviceUpdateFrame(X86Context& c, uint32_t self);
void BeamDeviceDraw(X86Context& c, uint32_t self);
uint32_t BeamDeviceGetRenderPart(uint32_t self);
uint32_t BeamDeviceGetOwnedObjects(uint32_t self);
uint32_t BeamDeviceVtable();

// BeamDeviceRig: an animated object with no fields of its own, whose animations the device plays.
uint32_t BeamDeviceRigConstruct(X86Context& c, uint32_t self, uint32_t name, int32_t heading, float x, float y,
                                float z, uint32_t properties);  // BeamDeviceRig::BeamDeviceRig
uint32_t BeamDeviceRigDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t BeamDeviceRigVtable();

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
inline constexpr uint32_t kBeamDeviceConstructAt = 0x133581;
inline constexpr uint32_t kBeamDeviceDestroyAt = dispatch::TitleEntry(24, 0x246);
inline constexpr uint32_t kBeamDeviceDeletingDestructorAt = dispatch::TitleEntry(24, 0x247);
inline constexpr uint32_t kBeamDeviceUpdateFrameAt = dispatch::TitleEntry(24, 0x248);
inline constexpr uint32_t kBeamDeviceDrawAt = dispatch::TitleEntry(24, 0x249);
inline constexpr uint32_t kBeamDeviceGetRenderPartAt = dispatch::TitleEntry(24, 0x24A);
inline constexpr uint32_t kBeamDeviceGetOwnedObjectsAt = dispatch::TitleEntry(24, 0x24B);
inline constexpr uint32_t kBeamDeviceRigConstructAt = 0x133376;
inline constexpr uint32_t kBeamDeviceRigDeletingDestructorAt = dispatch::TitleEntry(24, 0x24C);

// The phase-4 timeline: the shot at tick 121, the reset from tick 151.
inline constexpr int32_t kBeamDeviceFireTick = 121;
inline constexpr int32_t kBeamDeviceResetTick = 151;

GUEST_STAND_IN_TEXT(kBeamCharacterHitSound, 24, 0x48040, "beam_zap");
GUEST_STAND_IN_TEXT(kBeamDeviceHumSound, 24, 0x48050, "beam_hum");
GUEST_STAND_IN_TEXT(kBeamDeviceHitSound, 24, 0x48060, "beam_hit");
// Found in the image: what BeamDevice::BeamDevice hands SoundRef::SoundRef.
GUEST_LOCATE(kBeamDeviceHitSound, 0, guest::CallArgument(0x133581, 0x6B45E, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kBeamDeviceFireSound, 24, 0x48070, "beam_fire");
GUEST_STAND_IN_TEXT(kBeamDeviceFireStartAnimation, 24, 0x48080, "rig_fire");
GUEST_STAND_IN_TEXT(kBeamDeviceFireEndAnimation, 24, 0x48090, "rig_fire_end");
GUEST_STAND_IN_TEXT(kBeamDeviceRigPack, 24, 0x480A0, "beam_rig");
// Found in the image: what BeamDeviceRig::BeamDeviceRig hands AnimatedObject::AnimatedObject.
GUEST_LOCATE(kBeamDeviceRigPack, 0, guest::CallArgument(0x133376, 0xFEADD, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kBeamDeviceRigModel, 24, 0x480B0, "rig_model");
// Found in the image: what BeamDeviceRig::BeamDeviceRig hands AnimatedObject::AnimatedObject.
GUEST_LOCATE(kBeamDeviceRigModel, 0, guest::CallArgument(0x133376, 0xFEADD, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kBeamDeviceRigItem, 24, 0x480C0, "rig_item");
// Found in the image: what BeamDeviceRig::BeamDeviceRig hands AnimatedObject::AnimatedObject.
GUEST_LOCATE(kBeamDeviceRigItem, 0, guest::CallArgument(0x133376, 0xFEADD, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kBeamDeviceRigIdleAnimation, 24, 0x480D0, "rig_idle");
// Found in the image: what BeamDeviceRig::BeamDeviceRig hands AnimatedObject::AnimatedObject.
GUEST_LOCATE(kBeamDeviceRigIdleAnimation, 0, guest::CallArgument(0x133376, 0xFEADD, 1, 3).Of(1));
// The drawing pulse of phases 1 to 4 (rate per tick in radians, amplitude).
GUEST_STAND_IN_VALUE(float, kBeamPulseRate1, 24, 0x48200, 0.05f);
GUEST_STAND_IN_VALUE(float, kBeamPulseRate2, 24, 0x48204, 0.1f);
GUEST_STAND_IN_VALUE(float, kBeamPulseRate3, 24, 0x48208, 0.2f);
GUEST_STAND_IN_VALUE(float, kBeamPulseRate4, 24, 0x4820C, 0.4f);
GUEST_STAND_IN_VALUE(float, kBeamPulseAmplitude1, 24, 0x48210, 1.25f);
GUEST_STAND_IN_VALUE(float, kBeamPulseAmplitude2, 24, 0x48214, 1.5f);
GUEST_STAND_IN_VALUE(float, kBeamPulseAmplitude3, 24, 0x48218, 1.75f);
GUEST_STAND_IN_VALUE(float, kBeamPulseAmplitude4, 24, 0x4821C, 2.0f);
GUEST_STAND_IN_VALUE(float, kBeamPulseThreshold, 24, 0x48220, 0.001f);
GUEST_STAND_IN_VALUE(float, kBeamDeviceDrawScale, 24, 0x48224, 0.5f);
GUEST_STAND_IN_VALUE(float, kBeamDeviceBaseSize, 24, 0x48228, 6.0f);
GUEST_STAND_IN_VALUE(float, kBeamDeviceSpriteConstant, 24, 0x4822C, 0.0f);
GUEST_STAND_IN_VALUE(float, kBeamBurstDuration, 24, 0x48230, 0.5f);
GUEST_STAND_IN_VALUE(int32_t, kBeamSlotsOffTime, 24, 0x48234, 600);
GUEST_STAND_IN_VALUE(int32_t, kBeamSwitchCooldown, 24, 0x48238, 300);

// The device and the rig the level registered last.
GUEST_UNLOCATED_GLOBAL(uint32_t, RegisteredBeamDevice, 24, 0x48100, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, RegisteredBeamDeviceRig, 24, 0x48104, 0);

}  // namespace characters
