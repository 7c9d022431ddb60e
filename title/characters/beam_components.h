#pragma once
// The beam device's strike: the burst component fires once along the device's heading and
// tethers every object the ray meets; the tether holds an NpcType11 in its tethered state,
// draws its beam segment and damages the held object every 10 ticks and once at the end.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/pack_model.h"
#include "title/components/registered_object.h"

namespace characters {

struct BeamBurstComponent {
  components::RegisteredObject base;  // +0 owner: the device
  int32_t startTick;                  // +12
  int32_t endTick;                    // +16
  uint8_t started;                    // +20
  uint8_t pad21[3];
  uint32_t device;                    // +24 plain pointer

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float duration);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(BeamBurstComponent) == 28 && offsetof(BeamBurstComponent, device) == 24);

struct BeamTetherComponent {
  components::RegisteredObject base;  // +0 owner: the struck object
  int32_t startTick;                  // +12
  int32_t endTick;                    // +16
  uint8_t active;                     // +20
  uint8_t pad21[3];
  uint32_t source;                    // +24 ObjectHandle: the device
  uint32_t held;                      // +28 ObjectHandle: the struck object

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t source, uint32_t target, float duration);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(BeamTetherComponent) == 32 && offsetof(BeamTetherComponent, held) == 28);

bool AttachBeamBurst(X86Context& c, uint32_t object, float duration);
bool AttachBeamTether(X86Context& c, uint32_t source, uint32_t target, float duration);
uint32_t BeamBurstComponentType();
uint32_t BeamTetherComponentType();

inline constexpr uint32_t kBeamBurstUpdateAt = 0x133BB5;
inline constexpr uint32_t kAttachBeamBurstAt = dispatch::TitleEntry(24, 0x230);
inline constexpr uint32_t kAttachBeamTetherAt = dispatch::TitleEntry(24, 0x231);
inline constexpr uint32_t kBeamTetherUpdateAt = dispatch::TitleEntry(24, 0x232);
inline constexpr uint32_t kBeamTetherDeletingDestructorAt = dispatch::TitleEntry(24, 0x233);
inline constexpr uint32_t kBeamBurstDeletingDestructorAt = dispatch::TitleEntry(24, 0x234);
inline constexpr uint32_t kBeamBurstConstructAt = dispatch::TitleEntry(24, 0x235);
inline constexpr uint32_t kBeamTetherConstructAt = dispatch::TitleEntry(24, 0x236);
inline constexpr uint32_t kBeamTetherDestroyAt = dispatch::TitleEntry(24, 0x237);
// The device's operations the strike calls (the device's own block).
inline constexpr uint32_t kBeamDevicePlayHitSoundAt = dispatch::TitleEntry(24, 0x241);
inline constexpr uint32_t kBeamDeviceOnTetheredCharacterAt = dispatch::TitleEntry(24, 0x242);
// The power layer's emitter attachment, whose entry its own folder has not placed.
inline constexpr uint32_t kAttachEmitterComponentAt = dispatch::TitleEntry(26, 0xF80);
// The particle template of the beam (filled by the start-up initialisation).
inline constexpr uint32_t kBeamDrawable = 0x456060;

// The title's seconds-to-ticks factor (negative, so that a duration gives a tick ahead).
using components::kNegTicksPerSecond;
// Values of the image nobody has placed; each stands in with a working choice.
GUEST_STAND_IN_VALUE(float, kBeamEmitterValue, 24, 0x46004, 1.0f);
GUEST_STAND_IN_VALUE(float, kBeamLength, 24, 0x46008, 200.0f);
// Found in the image: the length BeamBurstComponent::Update hands CastRayAtObjects.
GUEST_LOCATE(kBeamLength, 0, guest::CallArgumentWord(0x133BB5, 0xE3573, 1, 4).Of(1).Within(0.0, 100000.0));
GUEST_STAND_IN_VALUE(float, kBeamTetherDuration, 24, 0x4600C, 3.0f);
GUEST_STAND_IN_VALUE(float, kBeamTickDamage, 24, 0x46010, 5.0f);

}  // namespace characters

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace characters {

inline constexpr guest::Entry<kAttachEmitterComponentAt, guest::Cdecl,
                              uint8_t(uint32_t, uint32_t, float, uint32_t, int32_t, float, float, uint32_t,
                                      int32_t)>
    kAttachEmitterComponent;

}  // namespace characters
