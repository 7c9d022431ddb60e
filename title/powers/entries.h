/*
 * Gives callers typed access to guest routines by address. Each constant carries the address, the
 * calling convention and the argument list in its type, so a call site needs no address or cast of
 * its own. Thiscall entries take the guest address of the object first, as self, while the Cdecl
 * ones have no self and take an owner, object or output address as an ordinary argument. Objects,
 * names and output buffers travel as 32-bit guest words, so the signature cannot tell one from
 * another. The constants are sorted by name, not by address.
 */
#pragma once
// The guest entries of powers routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace powers {

// PowerDescriptor::CanActivate
inline constexpr guest::Entry<0x69D94, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t hero, int32_t level)>
    kCanActivate;
// AttachedEffect::ConstructAttached
inline constexpr guest::Entry<0x9D35D, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner, uint32_t pack, uint32_t model,
                                       uint32_t animation, int32_t node, int32_t count, int16_t spread)>
    kConstructAttached;
// PowerInstance::DrainEnergy
inline constexpr guest::Entry<0x6A69A, guest::Thiscall, uint8_t(uint32_t self, uint8_t first)> kDrainEnergy;
// Cdecl, so owner is a plain argument and not a self. Integers and floats are interleaved, and two
// arguments swapped by mistake can still convert silently and compile.
inline constexpr guest::Entry<0x9B82B, guest::Cdecl,
                              uint32_t(uint32_t owner, float a, float b, float cRange, uint32_t d,
                                       uint8_t turn, uint32_t e, uint32_t f, uint32_t g)>
    kFindTargetInRange;
// Shares its signature with kGlobalRandomInUnitSphere and kRandomUnitDirection but not its
// address. Writing one for another compiles, so the choice has to be checked by name.
inline constexpr guest::Entry<0x936E2, guest::Cdecl, uint32_t(uint32_t out)> kGlobalRandomDirection;
inline constexpr guest::Entry<0x9364D, guest::Cdecl, uint32_t(uint32_t out)> kGlobalRandomInUnitSphere;
// level is one byte here, while kPowerInstanceConstruct takes a 32-bit level. Values from 0 to 255
// pass unchanged, but 256 narrowed to uint8_t becomes 0.
inline constexpr guest::Entry<0x9388F, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner, uint32_t descriptor, uint8_t level,
                                       int32_t duration, uint32_t name)>
    kLeveledPowerComponentConstruct;
inline constexpr guest::Entry<0x714D1, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kLookupNamedValue1bd528;
// Returns nothing, so its results can reach the caller only through guest memory.
inline constexpr guest::Entry<0x9B64F, guest::Cdecl,
                              void(float angle, uint32_t direction, uint32_t edgeA, uint32_t edgeB)>
    kMakeFanEdges;
inline constexpr guest::Entry<0x9B618, guest::Thiscall, void(uint32_t self)> kParticleGroupRefRelease;
// altName comes before name and both are plain words, so reversing them compiles.
inline constexpr guest::Entry<0x9B782, guest::Cdecl,
                              int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode,
                                      float blend, uint32_t flags, uint32_t out)>
    kPlayOwnerAnimationByName;
inline constexpr guest::Entry<0xA7BAD, guest::Thiscall, uint32_t(uint32_t self)> kPower12BlowConstruct;
inline constexpr guest::Entry<0xAA8F8, guest::Thiscall, void(uint32_t self)> kPowerAimAlongOwnerFacing;
// Four floats in a row follow count, and type checking cannot catch a change in their order.
inline constexpr guest::Entry<0x67441, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t count, float mass, float length,
                                       float stiffness, float damping)>
    kPowerBeamConstruct;
inline constexpr guest::Entry<0x9C5BF, guest::Thiscall, void(uint32_t self)> kPowerCueDestroy;
inline constexpr guest::Entry<0x69C9B, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName,
                                       uint32_t nameB, uint32_t nameC)>
    kPowerDescriptorConstruct;
// level comes before owner and descriptor here, whereas kLeveledPowerComponentConstruct takes it
// after them. An argument list copied from one to the other would put an address in the place of
// level.
inline constexpr guest::Entry<0x6A792, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor,
                                       uint8_t start)>
    kPowerInstanceConstruct;
// Takes self alone. There is no flags word like the one GroundRingComponent::DeletingDestructor
// tests, so a caller cannot ask through this entry for the memory to be freed.
inline constexpr guest::Entry<0x6A680, guest::Thiscall, void(uint32_t self)> kPowerInstanceDestruct;
inline constexpr guest::Entry<0x69FD4, guest::Thiscall, void(uint32_t self)> kPowerInstanceEnd;
inline constexpr guest::Entry<0x9C349, guest::Cdecl,
                              void(uint32_t object, int32_t mode, uint32_t colour, float size,
                                   uint32_t jitter, uint32_t offset)>
    kQueueSectionSprites;
// PowerInstance::RandomFloat
inline constexpr guest::Entry<0x9D3DE, guest::Thiscall, float(uint32_t self)> kRandomFloat;
// PowerInstance::RandomInUnitSphere
inline constexpr guest::Entry<0x9D407, guest::Thiscall,
                              void(uint32_t self, uint32_t out)>
    kRandomInUnitSphere;
inline constexpr guest::Entry<0x9B5BC, guest::Cdecl, uint32_t(uint32_t out)> kRandomUnitDirection;
// PowerInstance::RefundEnergy
inline constexpr guest::Entry<0x69F07, guest::Thiscall, void(uint32_t self)> kRefundEnergy;
// PowerInstance::ScaledValue
inline constexpr guest::Entry<0x69FDF, guest::Thiscall, float(uint32_t self)> kScaledValue;
// PowerInstance::ScaledValueB
inline constexpr guest::Entry<0x6A034, guest::Thiscall, float(uint32_t self)> kScaledValueB;
// PowerCue::SetColour
inline constexpr guest::Entry<0x9B978, guest::Thiscall, bool(uint32_t self, uint32_t colour)> kSetColour;
// PowerBeam::SetLength
inline constexpr guest::Entry<0x64C58, guest::Thiscall, void(uint32_t self, float v)> kSetLength;
// PowerCue::SetLevels
inline constexpr guest::Entry<0x9B92E, guest::Thiscall,
                              void(uint32_t self, int32_t low, int32_t high)>
    kSetLevels;
// PowerBeam::StartKind0
inline constexpr guest::Entry<0x648D6, guest::Thiscall, void(uint32_t self)> kStartKind0;
// PowerBeam::StartKind1
inline constexpr guest::Entry<0x64F23, guest::Thiscall,
                              void(uint32_t self, float a, float duration)>
    kStartKind1;
// PowerBeam::StartKind3
inline constexpr guest::Entry<0x648DB, guest::Thiscall,
                              void(uint32_t self, float radius, float speed, int32_t angle)>
    kStartKind3;
// PowerBeam::StartKind5
inline constexpr guest::Entry<0x6513B, guest::Thiscall, void(uint32_t self, float slack)> kStartKind5;
// Stands apart from the numbered entries below: their spacing would put number 00 at 0x9329C, not
// at 0x69B92.
inline constexpr guest::Entry<0x69B92, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed00;
// From here to number 14 the addresses follow the number: entry n is at 0x932C4 + (n - 1) * 0x28.
// For 05 that is 0x932C4 + 0xA0 = 0x93364. The listed numbers have gaps, so confirm the address of
// a new entry and do not rely on the sum alone.
inline constexpr guest::Entry<0x932C4, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed01;
inline constexpr guest::Entry<0x932EC, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed02;
inline constexpr guest::Entry<0x93364, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed05;
inline constexpr guest::Entry<0x9338C, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed06;
inline constexpr guest::Entry<0x93454, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed11;
inline constexpr guest::Entry<0x934CC, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed14;
inline constexpr guest::Entry<0x9352D, guest::Thiscall, void(uint32_t self)> kStatTableRefDestruct;
// PowerDescriptor::TestFlag4
inline constexpr guest::Entry<0x69C83, guest::Thiscall, uint8_t(uint32_t self, int32_t force)> kTestFlag4;
// PowerInstance::UpdateSustained
inline constexpr guest::Entry<0x6A750, guest::Thiscall,
                              uint8_t(uint32_t self, int32_t minimumTicks)>
    kUpdateSustained;

}  // namespace powers
