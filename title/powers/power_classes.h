/*
 * Lays out, byte for byte, the guest records of four running powers and of one swarm member, and
 * declares the static routines that work on them. The instance records open with the same 48-byte
 * base, so the shared fields keep their offsets and each class's own fields start at +48. The
 * routines take the record's guest address as self, mostly with the X86Context beside it, instead
 * of a C++ this. References to other guest data are held as uint32_t, which keeps the layouts the
 * same whatever the host's pointer size; the static_asserts stop the build if a size or a checked
 * offset moves.
 */
#pragma once
// The power classes of hero index 2 built here (timed blow combo, grab and pummel, dazing
// strike, swarm call): their instance records and the base routines they call.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"

namespace powers {

// The fields of a running power's base that these classes use.
struct HeroPowerInstanceBase {
  uint32_t vtable;
  uint32_t link;        // +4
  uint32_t random;      // +8 the instance's own generator
  int32_t level;        // +12
  uint32_t descriptor;  // +16
  uint32_t owner;       // +20 the HeroCharacter
  float one;            // +24
  int32_t kind;         // +28
  int32_t startTick;    // +32
  uint32_t endTick;     // +36
  int32_t returnState;  // +40
  int32_t lastCharge;   // +44
};
// The size matters as much as the offsets: 48 is where the first field of each derived record
// begins, so a field added to the base would shift all of them.
static_assert(sizeof(HeroPowerInstanceBase) == 48 && offsetof(HeroPowerInstanceBase, kind) == 28 &&
              offsetof(HeroPowerInstanceBase, returnState) == 40);

// A descriptor's stat getters (this = the descriptor's stat table, +780).
inline constexpr uint32_t kHeroPowerStatTable = 780;  // in the descriptor
inline constexpr uint32_t kHeroPowerKeyName = 260;    // in the descriptor
// A slot index, unlike the two byte offsets above: slot 1 is at +4 of the table.
inline constexpr uint32_t kHeroPowerEndSlot = 1;      // of the instance's table

// Hero fields the classes read.
inline constexpr uint32_t kPowerHeroAnimPlayer = 164, kPowerHeroPack = 608, kPowerHeroSlot = 872,
                          kPowerHeroVariant = 978, kPowerHeroState = 1872;

struct Power12Blow {
  float time;     // +0
  // Five bits give node numbers from 0 to 31; a word of 0x0023 names node 3, and the bits above
  // have to be masked off before use.
  uint16_t word;  // +4 bits 0..4: the model node
  uint16_t pad6;

  static uint32_t Construct(uint32_t self);  // Power12Blow::Power12Blow
};
static_assert(sizeof(Power12Blow) == 8);

struct Power12Instance {
  HeroPowerInstanceBase base;
  // Separate from the base's endTick at +36, which is reached as base.endTick; the two are easily
  // confused as both are unsigned ticks.
  uint32_t endTick;       // +48
  uint32_t marker;        // +52
  uint32_t animation;     // +56
  // Six blows of 8 bytes fill +60 to +107, so blowCount may be at most 6: a seventh blow would be
  // written over blowCount itself at +108.
  Power12Blow blows[6];   // +60
  int32_t blowCount;      // +108
  int32_t blowIndex;      // +112
  uint32_t handModel;     // +116
  uint32_t handSecond;    // +120

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);  // Power12Instance::Power12Instance
  static void SetBlowNodes(X86Context& c, uint32_t self);
  static void AttachTrails(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self, float x, float y, float z, uint32_t heading);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power12Instance) == 124 && offsetof(Power12Instance, blows) == 60 &&
              offsetof(Power12Instance, blowCount) == 108 && offsetof(Power12Instance, handSecond) == 120);

// The descriptor's table, whose slot 4 creates the instance. The address below it is a different
// table, the instance's, and the two are not interchangeable.
inline constexpr uint32_t kPower12Vtable = 0x1BE964;
inline constexpr uint32_t kPower12InstanceVtable = 0x1BE948;

struct Power13Instance {
  HeroPowerInstanceBase base;
  int32_t state;       // +48 0 grab, 1 pummel, 2 release
  uint32_t deadline;   // +52
  uint32_t marker;     // +56
  uint32_t target;     // +60 ObjectHandle
  uint8_t held;        // +64
  // Fills the three bytes after the held flag so that animation falls on +68, a multiple of four.
  uint8_t pad65[3];
  uint32_t animation;  // +68

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t point, int32_t level,
                            uint32_t owner, uint32_t descriptor);  // Power13Instance::Power13Instance
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t heading);
  static void UpdateGrab(X86Context& c, uint32_t self);
  static void UpdatePummel(X86Context& c, uint32_t self);
  static void UpdateRelease(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power13Instance) == 72 && offsetof(Power13Instance, target) == 60 &&
              offsetof(Power13Instance, animation) == 68);

inline constexpr uint32_t kPower13Vtable = 0x1BEA3C;
inline constexpr uint32_t kPower13InstanceVtable = 0x1BEA80;

struct Power15Instance {
  HeroPowerInstanceBase base;
  uint32_t model;         // +48 the strike model
  uint32_t animation;     // +52
  // The two markers are stored in the reverse of their numbering: the second comes first in the
  // record.
  uint32_t strikeMarker;  // +56 the second marker
  uint32_t soundMarker;   // +60 the first marker
  uint32_t strikeTick;    // +64 when the second marker fired

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);  // Power15Instance::Power15Instance
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t heading);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t StrikePoint(X86Context& c, uint32_t self, uint32_t out);
  static void DazeTargets(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power15Instance) == 68 && offsetof(Power15Instance, strikeTick) == 64);

inline constexpr uint32_t kPower15Vtable = 0x1BE740;
inline constexpr uint32_t kPower15InstanceVtable = 0x1BE798;

struct Power54Instance {
  HeroPowerInstanceBase base;
  int32_t state;          // +48 0 marker, 1 flight, 2 swarm
  int32_t updates;        // +52 in the current state
  int32_t limit;          // +56 of the swarm state
  int32_t pulses;         // +60
  float pulseSize;        // +64
  float range;            // +68
  uint8_t struck;         // +72 the projectile struck an object
  uint8_t pad73[3];
  uint32_t swarm;         // +76 ObjectHandle
  uint32_t target;        // +80 ObjectHandle
  uint32_t projectile;    // +84 ObjectHandle
  // The three 12-byte groups run on without gaps: 88 + 12 = 100 for words100, 112 for strike and
  // 124 for animation.
  math::Vec3f view;       // +88
  uint32_t words100[3];   // +100
  math::Vec3f strike;     // +112
  uint32_t animation;     // +124
  uint32_t marker;        // +128

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);  // Power54Instance::Power54Instance
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t heading);
  static void UpdateLaunch(X86Context& c, uint32_t self);
  static void UpdateFlight(X86Context& c, uint32_t self);
  static void UpdateSwarm(X86Context& c, uint32_t self);
  static uint32_t FindTarget(X86Context& c, uint32_t self);
  static void ImpactPulse(X86Context& c, uint32_t self, uint32_t point, float size);
};
static_assert(sizeof(Power54Instance) == 132 && offsetof(Power54Instance, swarm) == 76 &&
              offsetof(Power54Instance, view) == 88 && offsetof(Power54Instance, strike) == 112 &&
              offsetof(Power54Instance, marker) == 128);

inline constexpr uint32_t kPower54Vtable = 0x1BE58C;
inline constexpr uint32_t kPower54InstanceVtable = 0x1BE6D4;

// The swarm's fields the instance and the members read (the object is 544 bytes).
inline constexpr uint32_t kSwarmMaxSpeed = 88, kSwarmUnitLength = 92, kSwarmUpperClamp = 96, kSwarmMaxSteer = 100,
                          kSwarmCruiseSpeed = 104, kSwarmSpacing = 108, kSwarmNeighbourRadius = 112,
                          kSwarmChainLength = 116, kSwarmTarget = 288, kSwarmMembers = 292, kSwarmMaxCount = 492,
                          kSwarmCount = 496, kSwarmStart = 500, kSwarmAttackTime = 512, kSwarmGoal = 516,
                          kSwarmDirection = 528, kSwarmSize = 544, kSwarmSlots = 50;

// These records are not stored inside the swarm object. Its member area runs from 292 to 492,
// which is 200 bytes, or one 32-bit word for each of the 50 slots, while 50 records of 44 bytes
// would need 2200.
struct Power54SwarmMember {
  math::Vec3f position;  // +0
  math::Vec3f velocity;  // +12
  float speed;           // +24
  float nearest;         // +28
  int32_t state;         // +32 0 approach, 1 attack, 2 leave
  int32_t timer;         // +36
  uint32_t neighbour;    // +40
};
static_assert(sizeof(Power54SwarmMember) == 44 && offsetof(Power54SwarmMember, neighbour) == 40);

}  // namespace powers
