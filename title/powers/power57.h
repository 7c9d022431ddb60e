#pragma once
// Power 57 of hero 9: a steered marker with a fan of volleys. A marker of the start animation
// shows a five-segment fan and a spinning marker object ahead of the hero, which the player
// steers with the stick while the button is held; on release the fan fires a volley of
// kind-46 effect objects at the release and then at every second marker of a looping strike
// animation, from the fifth volley on in a stronger variant. The marker stays until 135 ticks
// after the first volley.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/attached_effect.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power57Instance {
  PowerInstance base;       // +0
  int32_t phase;            // +48: 0 aiming, 1 firing, 2 recovery, 3 linger
  int32_t phaseTick;        // +52, the GameTick at which the phase may advance
  uint32_t marker;          // +56, the pending animation marker (0 none)
  uint8_t flags;            // +60: bit 0 fan shown, bit 2 marker object shown, bits 3..5 volley counter
  uint8_t pad61[3];
  AttachedEffect fan;       // +64
  math::Vec3f position;     // +384, of the marker object (z is its height)
  int16_t spin;             // +396, Angle16
  uint8_t pad398[2];
  uint32_t animation;       // +400, the animation last started on the hero
  uint32_t texture;         // +404, the marker object's texture item
  uint32_t model;           // +408, the marker object's model item
  int32_t heldSound;        // +412, SoundHandle (-1 none)
  int32_t firstVolleyTick;  // +416 (-1 none yet)

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t MoveMarker(X86Context& c, uint32_t self, float dx, float dy, float dz);
  static void FireVolley(X86Context& c, uint32_t self);
  static void UpdateAiming(X86Context& c, uint32_t self);
  static void UpdateFiring(X86Context& c, uint32_t self);
  static void UpdateRecovery(X86Context& c, uint32_t self);
  static void UpdateLinger(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power57Instance) == 420 && offsetof(Power57Instance, flags) == 60 &&
              offsetof(Power57Instance, fan) == 64 && offsetof(Power57Instance, position) == 384 &&
              offsetof(Power57Instance, spin) == 396 && offsetof(Power57Instance, animation) == 400 &&
              offsetof(Power57Instance, heldSound) == 412 && offsetof(Power57Instance, firstVolleyTick) == 416);

inline constexpr uint8_t kPower57FanShown = 1, kPower57MarkerShown = 4, kPower57CounterShift = 3,
                         kPower57CounterMask = 0x38;
inline int32_t Power57VolleyCounter(uint8_t flags) { return (flags & kPower57CounterMask) >> kPower57CounterShift; }

struct Power57 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower57Vtable = 0x1C0778;
inline constexpr uint32_t kPower57InstanceVtable = 0x1C07C0;
inline constexpr uint32_t kPower57KeyName = 0x1BB378, kPower57NameB = 0x1C079C, kPower57NameC = 0x1C07AC;
inline constexpr uint32_t kPower57ModelA = 0x1E4B30, kPower57ModelB = 0x1E4B34;
inline constexpr uint32_t kPower57StartName = 0x1E4B24, kPower57StrikeName = 0x1E4B28, kPower57EndName = 0x1E4B2C;
inline constexpr uint32_t kPower57Sound = 0x1E4B38, kPower57HeldSound = 0x1E4B40, kPower57VolleySoundA = 0x1E4B3C;
inline constexpr uint32_t kPower57VolleySoundB = 0x1C07D8;  // a name string
inline constexpr uint32_t kPower57TimedSoundPack = 0x1BC428, kPower57VolleyTimedSound = 0x1C07EC,
                          kPower57EndTimedSound = 0x1C0800;
inline constexpr uint32_t kPower57MarkerTexture = 0x1BDD0C, kPower57MarkerModel = 0x1BDD18;
inline constexpr uint32_t kPower57StrongModelA = 0x1C05D4, kPower57StrongModelB = 0x1C05C0;
inline constexpr uint32_t kPower57VolleyName = 0x1C05A4;
inline constexpr uint32_t kPower57RowScale = 0x1B5910;  // a float, also copied as a word into each volley object
inline constexpr uint32_t kPower57FloorListWord = 0x2AFD54;
// The view's axes in the scene's view matrix: first axis (x, y), second axis (x, y).
inline constexpr uint32_t kPower57ViewAxisAX = 0x4466B8, kPower57ViewAxisAY = 0x4466C4,
                          kPower57ViewAxisBX = 0x4466BC, kPower57ViewAxisBY = 0x4466C8;

inline constexpr uint32_t kPower57ConstructAt = 0xBEE93;
inline constexpr uint32_t kPower57CreateInstanceAt = 0xBFA5B;
inline constexpr uint32_t kPower57InstanceConstructAt = 0xBF401;
inline constexpr uint32_t kPower57InstanceUpdateAt = 0xBFA8D;
inline constexpr uint32_t kPower57InstanceDrawAt = 0xBEEE0;
inline constexpr uint32_t kPower57InstanceDeletingDestructorAt = 0xBF5D8;
inline constexpr uint32_t kPower57InstanceDestructAt = 0xBF0FB;
inline constexpr uint32_t kPower57MoveMarkerAt = 0xBF05C;
inline constexpr uint32_t kPower57FireVolleyAt = 0xBF17B;
inline constexpr uint32_t kPower57UpdateAimingAt = 0xBF5F4;
inline constexpr uint32_t kPower57UpdateFiringAt = 0xBF8EC;
inline constexpr uint32_t kPower57UpdateRecoveryAt = 0xBF119;
inline constexpr uint32_t kPower57UpdateLingerAt = 0xBF136;

}  // namespace powers
