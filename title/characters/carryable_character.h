#pragma once
// CarryableCharacter, a character the heroes can pick up and carry: it keeps one of two sound
// loops running while one of two level scripts runs it, calls out when first carried and now
// and then while carried, cannot be hurt while carried, is killed outright by the beam device and
// follows the last created character into defeat.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/audio/sound_refs.h"
#include "title/members/character.h"
#include "title/members/member_d.h"

namespace characters {

struct CarryableCharacter {
  members::Character base;    // +0
  members::MemberD carry;     // +1144 its attachment member
  uint8_t carrySoundStarted;  // +1156
  uint8_t pad1157[3];
  int32_t carrySoundTimer;    // +1160 frames carried since the last call
  audio::SoundRef loopA;      // +1164
  audio::SoundRef loopB;      // +1232
  uint8_t useLoopA;           // +1300
  uint8_t pad1301[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // CarryableCharacter::CarryableCharacter
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetCarry(uint32_t self);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void OnHit(X86Context& c, uint32_t self, uint32_t record);
  static void AttachTo(X86Context& c, uint32_t self, uint32_t a, uint32_t b);
};
static_assert(sizeof(CarryableCharacter) == 1304);
static_assert(offsetof(CarryableCharacter, carry) == 1144 && offsetof(CarryableCharacter, carrySoundStarted) == 1156 &&
              offsetof(CarryableCharacter, carrySoundTimer) == 1160 && offsetof(CarryableCharacter, loopA) == 1164 &&
              offsetof(CarryableCharacter, loopB) == 1232 && offsetof(CarryableCharacter, useLoopA) == 1300);

uint32_t CarryableCharacterVtable();

inline constexpr uint32_t kCarryableConstructAt = 0x1318EF;
inline constexpr uint32_t kCarryableEntry(uint32_t k) { return dispatch::TitleEntry(24, 0x160 + k); }
inline constexpr uint32_t kCarryableDestroyAt = kCarryableEntry(0);
inline constexpr uint32_t kCarryableDeletingDestructorAt = kCarryableEntry(1);
inline constexpr uint32_t kCarryableGetCarryAt = kCarryableEntry(2);
inline constexpr uint32_t kCarryableUpdateFrameAt = kCarryableEntry(3);
inline constexpr uint32_t kCarryableOnHitAt = kCarryableEntry(4);
inline constexpr uint32_t kCarryableAttachToAt = kCarryableEntry(5);

// Title constants and names of the class (working values).
GUEST_STAND_IN_TEXT(kCarryableSoundBank, 24, 0x2C000, "carryable_sfx");
// Found in the image: what CarryableCharacter::CarryableCharacter hands SoundRef::SoundRef.
GUEST_LOCATE(kCarryableSoundBank, 0, guest::CallArgument(0x1318EF, 0x6B45E, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXTS(kCarryableLoops, 24, 0x2C020, 32, "carryable_loop_a", "carryable_loop_b");
// Found in the image: what CarryableCharacter::CarryableCharacter hands SoundRef::SoundRef.
GUEST_LOCATE(kCarryableLoops, 0, guest::CallArgument(0x1318EF, 0x6B45E, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kCarryableLoops, 1, guest::CallArgument(0x1318EF, 0x6B45E, 2, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kCarryableCallSound, 24, 0x2C060, "carryable_call");
GUEST_STAND_IN_TEXTS(kCarryableScripts, 24, 0x2C080, 32, "carryable_follow", "carryable_wait");
GUEST_STAND_IN_VALUE(float, kCarryableKillMargin, 24, 0x2C0C0, 10.0f);

}  // namespace characters
