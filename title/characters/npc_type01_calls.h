#pragma once
// The routines of other families that NpcType01 calls, each through its guest entry with its
// owner's contract, and small helpers over its fields shared by its files.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01.h"

namespace characters {

using guest::Cdecl;
using guest::Thiscall;

// Core, math, world objects and the character base.
inline constexpr guest::Entry<0x5588D, Cdecl, uint32_t(uint32_t size)> kN1AllocWithTagA;
inline constexpr guest::Entry<0x558B5, Cdecl, void(uint32_t block)> kN1MemFreeUncounted;
inline constexpr guest::Entry<0x528A8, Cdecl, uint32_t(uint32_t head)> kN1ReleaseLinks;
inline constexpr guest::Entry<0x5D8CE, Thiscall, void(uint32_t self, uint32_t position)> kN1SetPosition;
inline constexpr guest::Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kN1SetIndexedWord8;
inline constexpr guest::Entry<0x5A845, Cdecl, void(uint32_t object)> kN1EnterListState10;
inline constexpr guest::Entry<0x5A07F, Thiscall, double(uint32_t self)> kN1NextRandomFloat;
inline constexpr guest::Entry<0x5A119, Thiscall, uint32_t(uint32_t self, uint32_t result)> kN1RandomPointInUnitSphere;
inline constexpr guest::Entry<0x590FF, Cdecl, void(uint32_t mask)> kN1PushQueryExcludeMask;
inline constexpr guest::Entry<0x59128, Cdecl, void()> kN1PopQueryExcludeMask;
inline constexpr guest::Entry<0x5AC73, Cdecl,
                              uint32_t(float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                                       uint32_t out, int32_t capacity)>
    kN1QueryObjectsInBox;
inline constexpr guest::Entry<0x55F93, Cdecl, int32_t(uint32_t model)> kN1ModelSectionEnd;
inline constexpr guest::Entry<0x560FF, Cdecl,
                              void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                                   int32_t section, uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale)>
    kN1ModelBuildSectionMatrices;
inline constexpr guest::Entry<0x56A71, Cdecl,
                              void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                                   int32_t node, uint32_t outPoint, uint32_t outDir, float scale)>
    kN1ModelNodeMatrixRotated;
inline constexpr guest::Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kN1HandleInit;
inline constexpr guest::Entry<0x13CAC, Thiscall, void(uint32_t handle)> kN1HandleDestroy;
inline constexpr guest::Entry<0x37520, Cdecl, double(int32_t angle)> kN1SinAngle16;
inline constexpr guest::Entry<0x3748B, Cdecl, double(int32_t angle)> kN1CosAngle16;
inline constexpr guest::Entry<0x179A0, Thiscall, uint32_t(uint32_t object, uint32_t out)> kN1DirectionFromAngle16;
inline constexpr guest::Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kN1Normalize;
inline constexpr guest::Entry<0x372FB, Cdecl, uint32_t(uint32_t out, uint32_t matrix, uint32_t vector)>
    kN1TransformVector;
inline constexpr guest::Entry<0x38CF2, Cdecl,
                              uint32_t(uint32_t out, float px, float py, float pz, float dx, float dy, float dz,
                                       float scale)>
    kN1SetFromDirection;
inline constexpr guest::Entry<0x19A9B, Thiscall,
                              void(uint32_t view, uint32_t object, float distance, int32_t height, float duration,
                                   int32_t pitch, int32_t yaw)>
    kN1FocusOnObject;
inline constexpr guest::Entry<0x220FC, Cdecl, void(uint32_t name, uint8_t skippable, uint32_t second, uint32_t buttons)>
    kN1RequestModalScreen;
inline constexpr guest::Entry<0xD0B52, Cdecl, uint8_t(uint32_t object, uint32_t step)> kN1UpdateObjectFrame;
inline constexpr guest::Entry<0xCFBF0, Cdecl, void(uint32_t object, int32_t node, uint32_t out)> kN1NodeWorldPosition;
inline constexpr guest::Entry<0x1087B8, Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                                       uint32_t properties)>
    kN1CharacterConstruct;
inline constexpr guest::Entry<0x10894B, Thiscall, void(uint32_t self)> kN1CharacterDestroy;
inline constexpr guest::Entry<0x108A5F, Thiscall, void(uint32_t self, uint32_t record)> kN1CharacterTakeHit;
inline constexpr guest::Entry<0x1095B7, Thiscall, void(uint32_t self, uint32_t code, uint32_t object)>
    kN1CharacterPostEvent;
inline constexpr guest::Entry<0x10AF1C, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kN1TypedPartsConstruct;
inline constexpr guest::Entry<0x1077A2, Thiscall, void(uint32_t self)> kN1CharacterPartsDestroy;
inline constexpr guest::Entry<0x10AEDD, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kN1PresenceConstruct;

// Components, effects, sounds and damage.
inline constexpr guest::Entry<0x33C84, Cdecl, bool(uint32_t owner)> kN1AttachSlotTableComponent;
inline constexpr guest::Entry<0x337A7, Cdecl, bool(uint32_t owner)> kN1AttachMarkerComponent;
inline constexpr guest::Entry<0x3596E, Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)>
    kN1AttachTypedComponentJ;
inline constexpr guest::Entry<0x33278, Cdecl,
                              void(uint32_t owner, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f)>
    kN1AttachSegmentDamage;
inline constexpr guest::Entry<0xEED94, Cdecl, uint32_t()> kN1GetSegmentEffectManager;
inline constexpr guest::Entry<0x2C04D, Thiscall,
                              void(uint32_t manager, uint32_t a, uint32_t b, uint32_t lifetime, uint32_t width,
                                   float paramA, float paramB, uint32_t blue, uint32_t green, uint32_t red,
                                   uint32_t target)>
    kN1AddSegment;
inline constexpr guest::Entry<0xEF83F, Cdecl, void(uint32_t point, float size)> kN1EmitRandomEffectPair;
inline constexpr guest::Entry<0x22E7E, Cdecl, int32_t(int32_t low, int32_t high)> kN1RandomIntInRange;
inline constexpr guest::Entry<0x48E4A, Cdecl,
                              void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                   uint32_t a, uint32_t b, uint32_t cc, uint32_t d)>
    kN1ApplyDamage;
inline constexpr guest::Entry<0x60571, Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kN1Emit;
inline constexpr guest::Entry<0x606D9, Cdecl,
                              void(float x, float y, float z, float a, float size, uint32_t r, uint32_t g, uint32_t b,
                                   uint32_t alpha, uint32_t word, uint32_t angle, uint32_t last)>
    kN1QueueSprite;
inline constexpr guest::Entry<0x5EA1D, Cdecl,
                              uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red,
                                       int32_t green, int32_t blue, int32_t alpha)>
    kN1CreateTrail;
inline constexpr guest::Entry<0x5EBF1, Cdecl, uint8_t(uint32_t trail)> kN1TrailHasRoom;
inline constexpr guest::Entry<0x610A2, Cdecl,
                              void(uint32_t trail, float ax, float ay, float az, float bx, float by, float bz,
                                   float width)>
    kN1AddTrailPoint;
inline constexpr guest::Entry<0x6C5E6, Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)> kN1PlaySound;
inline constexpr guest::Entry<0x6B03D, Cdecl, void(int32_t handle)> kN1HoldSound;
inline constexpr guest::Entry<0x6C560, Cdecl, void(int32_t handle)> kN1StopSound;
inline constexpr guest::Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kN1FindPackItem;
inline constexpr guest::Entry<0xA39A7, guest::Conv<guest::kResultXmm0>, float()> kN1RandomFloat;

// The world objects the class builds and drives.
inline constexpr guest::Entry<0xFEADD, Thiscall,
                              uint32_t(uint32_t self, uint32_t pack, uint32_t modelItem, uint32_t secondItem,
                                       uint32_t animation, float x, float y, float z)>
    kN1AnimatedObjectConstruct;
inline constexpr guest::Entry<0x1031A8, Thiscall,
                              uint32_t(uint32_t self, uint32_t zero, uint32_t position, uint32_t word, float a,
                                       float b, float cc, int32_t d, uint32_t e)>
    kN1ListedWorldObjectConstruct;
inline constexpr guest::Entry<0xFA3DE, Thiscall, void(uint32_t self, int32_t mode)> kN1SetObjectMode;
inline constexpr guest::Entry<0xF88C1, Thiscall, int32_t(uint32_t self)> kN1PointTargetCountLinks;
inline constexpr guest::Entry<0xF8887, Thiscall, void(uint32_t self, uint32_t object, uint32_t flag)> kN1PointTargetBind;
inline constexpr guest::Entry<0xF893F, Thiscall, void(uint32_t self, uint32_t object, uint32_t flag)> kN1PointTargetStart;
inline constexpr guest::Entry<0xF8983, Thiscall, void(uint32_t self, uint32_t object, uint32_t flag)> kN1PointTargetSeize;
inline constexpr guest::Entry<0xF89F7, Thiscall, void(uint32_t self, uint32_t point, uint32_t flag)>
    kN1PointTargetPoint;
inline constexpr guest::Entry<0x69B33, Thiscall, uint32_t(uint32_t hero, int32_t state)> kN1HeroRequestState;
inline constexpr guest::Entry<0x7F3E8, Thiscall, void(uint32_t hero, float x, float y, float z)>
    kN1HeroResetFromPowerState;

// The class's own routines that its other files call and the factory's neighbours reach.
inline NpcType01& N1(uint32_t self) { return memory::Ref<NpcType01>(self); }
inline uint32_t N1Position(X86Context& c, uint32_t object) { return CharMember(c, object, kCharSlotPosition); }
inline math::Vec3f& N1Vec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline uint32_t N1Field(uint32_t self, const void* field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&N1(self)));
}
// The address of target point k (two per slot).
inline uint32_t N1Point(uint32_t self, uint32_t k) { return self + 1296 + 12 * k; }
inline bool N1IsOut(X86Context& c, uint32_t object) {
  return (uint32_t(kWorldGetStateMask(c, object)) & kStateOut) != 0;
}
// Float constants of the image.
template <uint32_t A>
inline float N1F() {
  return guest::ImageConstant<float, A>{}();
}

}  // namespace characters

namespace characters {

inline constexpr guest::Entry<0x402CD, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3,
                                       float a4, float a5, float a6, float a7, float a8, float a9, float a10, float a11,
                                       float a12, float a13)>
    kN1SpawnEffectAt;

}  // namespace characters
