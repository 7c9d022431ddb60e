/*
 * Maps component objects that live in guest memory onto structs with fixed field offsets, so host
 * and guest code can work on the same bytes. The methods are static and take the object's guest
 * address as self, because these objects are not built as C++ instances. An attach fetches the
 * owner's list through the owner's virtual table, offers the built component to it and destroys
 * the component if it is refused. Every record begins with the table address, the registry links
 * and the owner, and only after that do the layouts differ.
 */
#pragma once
// The components the powers leave on game objects: the leveled base that keeps the power's
// identity, the hero's timed boost, the expanding ground ring and the ring mark on a target.
// Each is a component (a registered object in its owner's component list) with the image's
// table and type record.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace powers {

// The component base and list operations, and the pattern every attach routine follows.
inline constexpr uint32_t kPowerComponentDeleteSlot = 20;

// The slot is looked up in the owner's own table, so owner must be a live object: a null address
// would be read as a table pointer before any call is made.
inline uint32_t PowerComponentListOf(X86Context& c, uint32_t owner) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(owner, kPowerComponentListSlot), owner);
}
// The list is fetched afresh on each search, so no list address is kept between calls.
inline uint32_t FindPowerComponent(X86Context& c, uint32_t owner, uint32_t typeId) {
  return components::kFindByType(c, PowerComponentListOf(c, owner), typeId);
}
// Slot 20 with 1: the component is gone afterwards.
inline void DeletePowerComponent(X86Context& c, uint32_t component) {
  // The 1 is the flags argument. In the deleting destructors of power_cues.cpp, bit 0 is what asks
  // for the memory to be freed as well as the object destroyed.
  guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerObjectSlot(component, kPowerComponentDeleteSlot), component, 1);
}
// Adds a built component; a refused one is deleted. True when the list took it.
inline bool AddPowerComponentOrDelete(X86Context& c, uint32_t owner, uint32_t component) {
  // On true the component stays alive in the owner's list. On false its address is already dead
  // when the caller sees the result, so nothing may be read from it or stored into it afterwards.
  if (components::kOwnedObjectListAdd(c, PowerComponentListOf(c, owner), component)) return true;
  DeletePowerComponent(c, component);
  return false;
}

// Pointers and handles are held as 32-bit words, which keeps the offsets the same whatever the
// host's pointer size.
struct LeveledPowerComponent {
  uint32_t vtable;
  uint32_t registryLinks;  // +4
  uint32_t owner;          // +8 ObjectHandle
  uint32_t descriptor;     // +12
  int32_t duration;        // +16 as passed
  uint32_t startTick;      // +20
  uint8_t level;           // +24 1..5
  // Three bytes after the one-byte level bring name to offset 28. Naming them keeps the gap
  // visible to anyone who inserts a field.
  uint8_t pad25[3];
  uint32_t name;           // +28

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t descriptor, uint8_t level,
                            int32_t duration, uint32_t name);  // LeveledPowerComponent::LeveledPowerComponent
  static uint8_t SetLevel(uint32_t self, uint8_t level);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
// A field added, removed or resized stops the build here, before guest code could read the wrong
// bytes at its fixed offsets.
static_assert(sizeof(LeveledPowerComponent) == 32 && offsetof(LeveledPowerComponent, level) == 24 &&
              offsetof(LeveledPowerComponent, name) == 28);

inline constexpr uint32_t kLeveledPowerComponentVtable = 0x1BD77C;
inline constexpr uint32_t kLeveledPowerComponentConstructAt = 0x9388F;
inline constexpr uint32_t kLeveledPowerDefaultName = 0x1BD770;

struct HeroBoostComponent {
  // Being the first member, the base shares its address with the whole record, so one self serves
  // for both views. It fills bytes 0 to 31, which is why steps starts at 32.
  LeveledPowerComponent base;
  int32_t steps;          // +32
  int32_t durationSteps;  // +36
  int32_t loopSound;      // +40 SoundHandle, -1 none
  float boost;            // +44 what the player slot's factor ramps to
  float heroFactor;       // +48
  float valueFactor;      // +52
  // Holds the place between valueFactor at 52 and hero at 60. Without it, hero and the three sound
  // fields after it would each move down four bytes.
  uint32_t word56;
  uint32_t hero;          // +60
  uint32_t startSound;    // +64
  uint32_t loopItem;      // +68
  uint32_t endSound;      // +72

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t descriptor, uint8_t level,
                            int32_t duration, float boost, float heroFactor, float spare, uint32_t name,
                            float valueFactor);  // HeroBoostComponent::HeroBoostComponent
  // The walk passes an argument through this slot. It has to stay in the signature even though it
  // is unused, since a Thiscall callee clears its stack arguments and would otherwise leave four
  // bytes behind.
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static void AttachTrails(X86Context& c, uint32_t self);
  static void UpdateCue(X86Context& c, uint32_t self);
  static float AdjustValue(uint32_t self, uint32_t record);
  static void RestoreHero(uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(HeroBoostComponent) == 76 && offsetof(HeroBoostComponent, valueFactor) == 52 &&
              offsetof(HeroBoostComponent, hero) == 60 && offsetof(HeroBoostComponent, endSound) == 72);

inline constexpr uint32_t kHeroBoostVtable = 0x1BD7D4;
inline constexpr uint32_t kHeroBoostTypeId = 0x1E3770;

// Only the first three words match LeveledPowerComponent. Offset 12 is the centre's x here and the
// descriptor there, so a ring must not be handled through the leveled base.
struct GroundRingComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;
  math::Vec3f centre;    // +12, z vertical
  float growth;          // +24
  uint32_t particle;     // +28 DrawableDef
  uint8_t touchesLevel;  // +32
  uint8_t pad33;
  uint8_t extra;         // +34
  uint8_t pad35;
  int32_t duration;      // +36
  uint32_t startTick;    // +40
  uint32_t lastDebris;   // +44
  uint16_t startAngle;   // +48
  // With startAngle 100 and endAngle 200, 199 belongs to the ring and 200 does not.
  uint16_t endAngle;     // +50 exclusive
  int32_t stepFactor;    // +52

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t centre, float growth,
                            uint32_t particle, int32_t duration, uint8_t extra, uint16_t startAngle, uint16_t endAngle,
                            int32_t stepFactor);  // GroundRingComponent::GroundRingComponent
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(GroundRingComponent) == 56 && offsetof(GroundRingComponent, extra) == 34 &&
              offsetof(GroundRingComponent, startAngle) == 48 && offsetof(GroundRingComponent, stepFactor) == 52);

inline constexpr uint32_t kGroundRingVtable = 0x1BD71C;

// The particle group and the cue are stored inside the record, not pointed to, so their space goes
// when the component is freed. The offsets follow from their sizes: group at 20 plus 56 bytes
// gives points at 76, 36 bytes more gives byte112, and cue at 116 plus 48 bytes gives rate at 164.
struct RingMarkComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;            // +8 the marked target
  float strength;            // +12
  // Holds an end tick although Construct is given a duration, unlike GroundRingComponent, which
  // keeps its duration and start tick apart.
  int32_t endTick;           // +16
  ParticleGroupRef group;    // +20
  math::Vec3f points[3];     // +76 relative to the target
  uint8_t byte112;           // +112
  uint8_t pad113[3];
  PowerCue cue;              // +116
  float rate;                // +164
  int32_t count;             // +168
  uint8_t holderMade;        // +172
  uint8_t pad173[3];
  uint32_t value;            // +176
  uint32_t effect;           // +180 ObjectHandle
  uint32_t holder;           // +184 ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, float strength, int32_t duration,
                            int32_t count, uint32_t value);  // RingMarkComponent::RingMarkComponent
  static uint8_t ReturnTrue(uint32_t self);
  // Takes no walk argument, unlike the updates of the other components here, and its table is not
  // among those the step slot test lists.
  static uint8_t Update(X86Context& c, uint32_t self);
  static void UpdateCue(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
// The group and cue offsets also depend on ParticleGroupRef and PowerCue, so a size change in
// power_cues.h can fail here.
static_assert(sizeof(RingMarkComponent) == 188 && offsetof(RingMarkComponent, group) == 20 &&
              offsetof(RingMarkComponent, points) == 76 && offsetof(RingMarkComponent, cue) == 116 &&
              offsetof(RingMarkComponent, rate) == 164 && offsetof(RingMarkComponent, effect) == 180);

inline constexpr uint32_t kRingMarkVtable = 0x1BDC54;
inline constexpr uint32_t kRingMarkTypeId = 0x1E3B34;

}  // namespace powers
