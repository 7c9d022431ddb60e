/*
 * Declares the guest memory layout of two sound components, the addresses of their tables and
 * routines, and the calls that attach them to an owner. The offsets are part of the contract with
 * guest code, so the static_asserts pin them and members must not be moved or resized.
 */
#pragma once
// Components that name a sound by pack and sound name and hold its handle once it plays;
// their constructors only record what to play, their destructors stop it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct PositionalSoundComponent {
  RegisteredObject base;
  uint8_t soundFlagA;    // +12
  // 1 when a point was given; tells a real point at the origin from none at all.
  uint8_t hasPosition;   // +13
  uint8_t soundFlagB;    // +14
  uint8_t pad15;
  // This and packName are guest addresses that must stay valid as long as the component uses them.
  uint32_t soundName;    // +16 text, not copied
  uint32_t packName;     // +20 text, not copied
  // Both tick counts come from seconds, truncated toward zero.
  int32_t soundTicksA;   // +24
  int32_t soundTicksB;   // +28
  // -1 while no sound is held; the destructor then skips the stop.
  int32_t sound;         // +32 SoundHandle
  math::Vec3f position;  // +36

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t packName, uint32_t soundName,
                            float secondsA, uint32_t position, uint8_t flagA, float secondsB, uint8_t flagB);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(PositionalSoundComponent) == 48 && offsetof(PositionalSoundComponent, hasPosition) == 13 &&
              offsetof(PositionalSoundComponent, sound) == 32 && offsetof(PositionalSoundComponent, position) == 36);

// Includes the terminating zero, so a name has at most 31 characters.
inline constexpr uint32_t kSoundNameCapacity = 32;

struct NamedSoundComponent {
  RegisteredObject base;
  // Nonzero asks the constructor to copy the owner's position; it is stored as passed.
  uint8_t atOwner;                      // +12
  uint8_t pad13[3];
  int32_t sound;                        // +16 SoundHandle
  char packName[kSoundNameCapacity];    // +20
  char soundName[kSoundNameCapacity];   // +52
  math::Vec3f position;                 // +84

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t packName, uint32_t soundName,
                            uint8_t atOwner);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
// The two names fill 20 to 51 and 52 to 83, which puts position at 84 and the end at 96. Changing
// the name capacity would break this.
static_assert(sizeof(NamedSoundComponent) == 96 && offsetof(NamedSoundComponent, packName) == 20 &&
              offsetof(NamedSoundComponent, position) == 84);

inline constexpr uint32_t kPositionalSoundVtable = 0x1B792C;
inline constexpr uint32_t kPositionalSoundConstructAt = 0x32B85;
inline constexpr uint32_t kAttachPositionalSoundComponentAt = 0x35F35;
inline constexpr uint32_t kNamedSoundVtable = 0x1B7A34;
inline constexpr uint32_t kNamedSoundConstructAt = 0x32D1B;

// position is the guest address of three floats, or 0 for none. False is returned only when no
// storage could be allocated.
bool AttachPositionalSoundComponent(X86Context& c, uint32_t owner, uint32_t packName, uint32_t soundName,
                                    float secondsA, uint32_t position, uint8_t flagA, float secondsB, uint8_t flagB);
bool AttachNamedSoundComponent(X86Context& c, uint32_t owner, uint32_t packName, uint32_t soundName, uint8_t atOwner);

}  // namespace components
