/*
 * Lays out the character in guest memory and declares the routines that work on it. The routines
 * are static and take the guest address as self, so an instance is never a host object with its
 * own methods: state lives only in the fields behind that address. States come as pairs of enter
 * and run routines, and the fields carry targets, sounds and effect data between them and the
 * renderer. Field offsets are fixed, and the asserts stop the build when one moves.
 */
#pragma once
// NpcType03, the lightning golem: a character with strikes, a close attack, a lightning attack
// of two jittered bolts, a collapse that throws out a ring of particles and a crackling
// discharge; three looping sounds of which at most one plays, and glows at three model nodes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace characters {

inline constexpr uint32_t kNpcType03Vtable = 0x1C87D4;
// Sizes all five bolt arrays, so changing it moves every field after boltStart and breaks the
// offset asserts.
inline constexpr uint32_t kNpcType03BoltSegments = 100;  // two bolts of 50

// Overlaid on guest memory through a reference, so order, width and padding are part of the
// contract. Addresses are held as uint32_t, which keeps the layout the same whatever the host's
// pointer size.
struct NpcType03 {
  members::Character base;        // +0
  int32_t state;                  // +1144 0..7
  int32_t gestureKind;            // +1148 0 none, 1 idle gesture, 2 strike A, 3 strike B
  int32_t stateFrames;            // +1152
  // Set by the first Render, which marks the object unculled only while this is 0.
  uint8_t pendingMarked;          // +1156
  uint8_t gestureVariant;         // +1157
  // Raised by HandleMessage when its nearby query succeeds.
  uint8_t zoneAlert;              // +1158
  // Raised by ReceiveDamage for the kinds that count as a hit.
  uint8_t hitFlag;                // +1159
  // Guest address, 0 for none after construction.
  uint32_t boltTarget;            // +1160
  math::Vec3f lungeVelocity;      // +1164
  math::Vec3f strikeFrom;         // +1176
  math::Vec3f strikeTo;           // +1188
  float boltLength0;              // +1200
  float boltLength1;              // +1204
  // Switches the sprites at nodes 2 and 3, both drawn with glow23Value.
  uint8_t glow23On;               // +1208
  // Explicit padding: the flag takes byte 1208 and the next int starts at 1212.
  uint8_t pad1209[3];
  int32_t glow23Value;            // +1212
  // Switches the single sprite at node 13.
  uint8_t glow13On;               // +1216
  uint8_t pad1217[3];
  int32_t glow13Value;            // +1220
  // Gates the drawing of the whole bolt arrays; there is no count of used segments.
  uint8_t boltLinesOn;            // +1224
  uint8_t pad1225[3];
  // Start and end of segment i share an index with its colours. A vector takes 12 bytes, so 100 of
  // them take 1200 and boltEnd begins at 1228 + 1200 = 2428.
  math::Vec3f boltStart[kNpcType03BoltSegments];  // +1228
  math::Vec3f boltEnd[kNpcType03BoltSegments];    // +2428
  // Colours are kept as one array per channel, 400 bytes each; Render passes them on as unsigned
  // values.
  int32_t boltRed[kNpcType03BoltSegments];        // +3628
  int32_t boltGreen[kNpcType03BoltSegments];      // +4028
  int32_t boltBlue[kNpcType03BoltSegments];       // +4428
  int32_t boltSound;              // +4828 -1: none
  // At most one of the three differs from -1 after a PlayLoop call, since it stops the other two
  // first. boltSound is independent of them.
  int32_t loopSoundA;             // +4832
  int32_t loopSoundB;             // +4836
  int32_t loopSoundC;             // +4840
  // Still needed for the size: it fills the last four bytes up to 4848.
  uint32_t unused4844;            // +4844

  // Construction, sounds and the overrides.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // NpcType03::NpcType03
  static void Destroy(X86Context& c, uint32_t self);
  // Calls Destroy, then frees the memory if bit 0 of flags is set.
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void PlayLoopA(X86Context& c, uint32_t self);
  static void PlayLoopB(X86Context& c, uint32_t self);
  static void PlayLoopC(X86Context& c, uint32_t self);
  static void StopLoops(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void HandleMessage(X86Context& c, uint32_t self, uint32_t code, uint32_t object);
  static void Render(X86Context& c, uint32_t self);
  static uint32_t RandomUnitVector(X86Context& c, uint32_t out);
  // The update and the states.
  static void Update(X86Context& c, uint32_t self);
  static void EnterState0(X86Context& c, uint32_t self);
  static void EnterState1(X86Context& c, uint32_t self);
  static void EnterState2(X86Context& c, uint32_t self);
  static void EnterState3(X86Context& c, uint32_t self);
  static void EnterState4(X86Context& c, uint32_t self);
  static void EnterState5(X86Context& c, uint32_t self);
  static void EnterState6(X86Context& c, uint32_t self);
  static void EnterState7(X86Context& c, uint32_t self);
  static void RunState0(X86Context& c, uint32_t self);
  static void RunState1(X86Context& c, uint32_t self);
  static void RunState2(X86Context& c, uint32_t self);
  static void RunState3(X86Context& c, uint32_t self);
  static void RunState4(X86Context& c, uint32_t self);
  static void RunState5(X86Context& c, uint32_t self);
  static void RunState6(X86Context& c, uint32_t self);
  static void RunState7(X86Context& c, uint32_t self);
  static void BeginStrikeA(X86Context& c, uint32_t self);
  static void BeginStrikeB(X86Context& c, uint32_t self);
  static void LungeStep(X86Context& c, uint32_t self);
  static void StartGesture(X86Context& c, uint32_t self);
  static void UpdateGesture(X86Context& c, uint32_t self);
  static void EndGesture(X86Context& c, uint32_t self);
};
// Fails the build if a field is added or resized, including changes in the base that shift the
// end.
static_assert(sizeof(NpcType03) == 4848);
static_assert(offsetof(NpcType03, state) == 1144 && offsetof(NpcType03, stateFrames) == 1152 &&
              offsetof(NpcType03, pendingMarked) == 1156 && offsetof(NpcType03, hitFlag) == 1159 &&
              offsetof(NpcType03, boltTarget) == 1160 && offsetof(NpcType03, lungeVelocity) == 1164 &&
              offsetof(NpcType03, strikeFrom) == 1176 && offsetof(NpcType03, strikeTo) == 1188 &&
              offsetof(NpcType03, boltLength0) == 1200 && offsetof(NpcType03, glow23On) == 1208 &&
              offsetof(NpcType03, glow23Value) == 1212 && offsetof(NpcType03, glow13On) == 1216 &&
              offsetof(NpcType03, glow13Value) == 1220 && offsetof(NpcType03, boltLinesOn) == 1224 &&
              offsetof(NpcType03, boltStart) == 1228 && offsetof(NpcType03, boltEnd) == 2428 &&
              offsetof(NpcType03, boltRed) == 3628 && offsetof(NpcType03, boltGreen) == 4028 &&
              offsetof(NpcType03, boltBlue) == 4428 && offsetof(NpcType03, boltSound) == 4828 &&
              offsetof(NpcType03, loopSoundC) == 4840);

// The ring radius of a collapse, shared by every instance.
GUEST_GLOBAL(float, NpcType03CollapseRadius, 0x454098);

}  // namespace characters
