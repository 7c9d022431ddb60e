#pragma once
// BeamSwitch, the four level objects that charge the beam device: an idle switch glows along its
// model and shows a pulsing hint to a nearby hero; activating it advances the device's phase and
// signals its linked level object; after the device fires every switch cools down and signals
// again, and after the device's third character hit the switches stay disabled.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/members/member_a.h"
#include "title/members/owned_object_list.h"

namespace characters {

struct BeamSwitch {
  core::GameObject base;                  // +0
  members::MemberA renderPart;            // +88
  members::OwnedObjectList ownedObjects;  // +136
  uint32_t device;                        // +148 BeamDevice
  uint16_t spawnHeading;                  // +152 Angle16
  uint8_t activated;                      // +154
  uint8_t registered;                     // +155 entered in the device's switches
  uint8_t index;                          // +156 slot in the device's switches
  uint8_t pad157[3];
  int32_t cooldown;                       // +160 ticks left
  uint8_t disabled;                       // +164
  uint8_t pad165[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // BeamSwitch::BeamSwitch
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetRenderPart(uint32_t self);
  static uint32_t GetOwnedObjects(uint32_t self);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Activate(X86Context& c, uint32_t self, int32_t value);
};
static_assert(sizeof(BeamSwitch) == 168);
static_assert(offsetof(BeamSwitch, renderPart) == 88 && offsetof(BeamSwitch, ownedObjects) == 136 &&
              offsetof(BeamSwitch, device) == 148 && offsetof(BeamSwitch, spawnHeading) == 152 &&
              offsetof(BeamSwitch, activated) == 154 && offsetof(BeamSwitch, registered) == 155 &&
              offsetof(BeamSwitch, index) == 156 && offsetof(BeamSwitch, cooldown) == 160 &&
              offsetof(BeamSwitch, disabled) == 164);

uint32_t BeamSwitchVtable();

inline constexpr uint32_t kBeamSwitchConstructAt = 0x132FF5;
inline constexpr uint32_t kBeamSwitchUpdateFrameAt = 0x13393E;
inline constexpr uint32_t kBeamSwitchDestroyAt = dispatch::TitleEntry(24, 0x250);
inline constexpr uint32_t kBeamSwitchDeletingDestructorAt = dispatch::TitleEntry(24, 0x251);
inline constexpr uint32_t kBeamSwitchActivateAt = dispatch::TitleEntry(24, 0x252);
inline constexpr uint32_t kBeamSwitchDrawAt = dispatch::TitleEntry(24, 0x253);
inline constexpr uint32_t kBeamSwitchGetRenderPartAt = dispatch::TitleEntry(24, 0x254);
inline constexpr uint32_t kBeamSwitchGetOwnedObjectsAt = dispatch::TitleEntry(24, 0x255);

// The game object's one-integer operation by which level objects signal each other; the
// switch's activation takes that slot. The slot number is a working choice.
inline constexpr uint32_t kGameObjectSlotSignal = 18;

// The particle templates of the glow, filled by the start-up initialisation.
inline constexpr uint32_t kSwitchActiveDrawable = 0x4560B8;
inline constexpr uint32_t kSwitchIdleDrawable = 0x456110;
inline constexpr uint32_t kSwitchCooldownDrawable = 0x456168;
inline constexpr uint32_t kSwitchGlowDrawable = 0x4561C0;

// Names and values nobody has placed; each stands in with a working choice.
GUEST_STAND_IN_TEXT(kBeamSwitchIndexKey, 24, 0x4A000, "switch_index");
// Found in the image: what BeamSwitch::BeamSwitch hands FindPropertyIntIn.
GUEST_LOCATE(kBeamSwitchIndexKey, 0, guest::CallArgument(0x132FF5, 0x59840, 1, 1).Of(1));
// The linked object's name: its ninth character becomes the switch's digit.
GUEST_STAND_IN_TEXT(kBeamSwitchLinkName, 24, 0x4A010, "beamlink0");
GUEST_STAND_IN_TEXT(kBeamSwitchActivateSound, 24, 0x4A020, "switch_on");
GUEST_STAND_IN_VALUE(float, kBeamSwitchSizeScale, 24, 0x4A030, 1.0f);
// Found in the image: the float BeamSwitch::BeamSwitch scales its size by.
GUEST_LOCATE(kBeamSwitchSizeScale, 0, guest::FloatRead(0x132FF5, 1).Of(1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kBeamSwitchViewFactor, 24, 0x4A034, 0.5f);
// Found in the image: the one float constant BeamSwitch::UpdateFrame multiplies, the probe's lift (the
// 1.0 and 0.0 it hands the node matrices and the emissions, and the frame step's factor, are not).
GUEST_LOCATE(kBeamSwitchViewFactor, 0, guest::FloatRead(0x13393E, 1).For(guest::kMultiplied).OfDistinct(1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kBeamSwitchHintScale, 24, 0x4A038, 0.5f);
GUEST_STAND_IN_VALUE(float, kBeamSwitchHintRadius, 24, 0x4A03C, 30.0f);
GUEST_STAND_IN_VALUE(float, kBeamSwitchHintBase, 24, 0x4A040, 4.0f);
GUEST_STAND_IN_VALUE(float, kBeamSwitchSpriteConstant, 24, 0x4A044, 0.0f);
// Set once a switch has emitted along its nodes this frame.
GUEST_UNLOCATED_GLOBAL(uint8_t, NodeEmissionFlag, 24, 0x4A100, 0);
// The texture record of the hint sprite.
GUEST_UNLOCATED_GLOBAL(uint32_t, BeamSwitchSpriteTexture, 24, 0x4A104, 0);

}  // namespace characters
