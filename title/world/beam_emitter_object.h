#pragma once
// BeamEmitterObject, a world object with a second base through which a slot spawner links the
// objects it spawns to it. Mode 'D' takes those objects one at a time, freezes and charges them
// and draws them into a beam from its first part object; mode 'E' turns and sends twelve beams
// outwards that hurt the heroes they touch. Hurt enough, either mode shakes and bursts.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/world/world_object.h"
#include "title/world/entries.h"

namespace world {

inline constexpr uint32_t kBeamEmitterObjectVtable = 0x1C7424;
inline constexpr uint32_t kBeamEmitterTargetVtable = 0x1C74DC;
inline constexpr uint32_t kBeamEmitterTargetOffset = 248;

struct BeamEmitterObject {
  WorldObject base;          // +0
  uint32_t targetVtable;     // +248 SlotSpawnTarget part
  uint32_t linked;           // +252 LinkList: objects a spawner linked to this target
  uint32_t secondList;       // +256 LinkList
  uint8_t targetByte;        // +260
  uint8_t pad261[3];
  int32_t slot;              // +264 ObjectSlotTable slot, -1 = none
  math::Vec3f basePoint;     // +268
  math::Vec3f topPoint;      // +280
  uint32_t word292;          // +292
  int32_t shakeFrames;       // +296
  uint8_t mode;              // +300 'D' or 'E'
  uint8_t shaking;           // +301
  uint8_t pad302[2];
  uint32_t targetName;       // +304
  uint32_t source;           // +308 ObjectHandle: first part (the beam source)
  uint32_t spinner;          // +312 ObjectHandle: second part
  uint32_t held;             // +316 ObjectHandle: the held object
  uint16_t beamFrames;       // +320
  uint16_t rise;             // +322
  uint16_t sweep;            // +324
  uint16_t charge;           // +326
  uint32_t trail;            // +328
  uint8_t latch[2];          // +332 hit latches of players 0 and 1 (mode 'E')
  uint8_t alwaysActive;      // +334
  uint8_t pad335;
  int32_t loopHandle;        // +336
  uint32_t loopItem;         // +340

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties, int32_t letter);  // BeamEmitterObject::BeamEmitterObject
  static void Destroy(X86Context& c, uint32_t self);  // BeamEmitterObject::~BeamEmitterObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t DeletingDestructorFromTarget(X86Context& c, uint32_t part, uint32_t flags);
  static uint32_t GetSpawnTarget(uint32_t self);
  static uint32_t GetTargetName(uint32_t part);
  static void FreezeLinkedObject(X86Context& c, uint32_t part);
  static uint8_t IsOwnPart(X86Context& c, uint32_t self, uint32_t object);
  static void ReleaseHeldObject(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);

  // beam_emitter_update.cpp
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(BeamEmitterObject) == 344 && offsetof(BeamEmitterObject, targetVtable) == 248 &&
              offsetof(BeamEmitterObject, slot) == 264 && offsetof(BeamEmitterObject, basePoint) == 268 &&
              offsetof(BeamEmitterObject, shakeFrames) == 296 && offsetof(BeamEmitterObject, targetName) == 304 &&
              offsetof(BeamEmitterObject, held) == 316 && offsetof(BeamEmitterObject, charge) == 326 &&
              offsetof(BeamEmitterObject, latch) == 332 && offsetof(BeamEmitterObject, loopItem) == 340);

// The shaking sequence's data, shared by every instance: where the last object to start shaking
// stood, the amount each of its self-hits deals, and a guard word (bit 0: the origin has been
// cleared once).
GUEST_DATA(kBeamShakeOrigin, 0x45379C, 12);
GUEST_GLOBAL(float, BeamShakeDamage, 0x453798);
GUEST_GLOBAL(uint32_t, BeamShakeGuard, 0x4537A8);

// Routines the two families of the class call across.
inline constexpr guest::Entry<0xFAD47, guest::Thiscall, void(uint32_t self)> kBeamReleaseHeldObject;

}  // namespace world
