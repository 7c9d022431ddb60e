/*
 * Binds fixed guest addresses to typed constants, so that a call through one passes its arguments
 * by the convention and signature written here. The header keeps no state of its own. Many
 * parameters are plain 32-bit words, so a wrong order can compile and still put values in the
 * wrong place. Points come in two forms, as one guest address or as three floats by value, and a
 * caller has to match the form of the entry it uses.
 */
#pragma once
// The guest entries of effects routines that other files call, each with its owner's contract.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace effects {

// DrawableDef::AcquireParameterSlot
inline constexpr guest::Entry<0x5FE62, guest::Thiscall, uint32_t(uint32_t self)> kAcquireParameterSlot;
// Power16::CarriesEffectComponent
inline constexpr guest::Entry<0xB88C7, guest::Cdecl, uint32_t(uint32_t object)> kCarriesEffectComponent;
// The colour travels as four separate words, red to alpha, not as one packed value.
inline constexpr guest::Entry<0x5EA1D, guest::Cdecl,
                              int32_t(uint32_t drawA, int32_t drawB, float seconds, uint32_t flags,
                                      uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)>
    kCreateTrail;
inline constexpr guest::Entry<0x5E595, guest::Cdecl, void(uint32_t handle)> kDestroyParticleGroup;
// Reaches DrawKeyEquals in emitter_records.cpp, which returns 1 when the first 17 bytes at both
// addresses match and 0 otherwise. The convention here has to stay the same as in that routine's
// GUEST_ROUTINE line.
inline constexpr guest::Entry<0x5FBB2, guest::Thiscall,
                              uint32_t(uint32_t key, uint32_t other)>
    kDrawKeyEquals;
// Both colours go in full, red to alpha, before the two sizes.
inline constexpr guest::Entry<0x601E9, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0,
                                       int32_t r1, int32_t g1, int32_t b1, int32_t a1, float size0,
                                       float size1, float gravity, int32_t lifetimeClass, int32_t kind,
                                       int32_t texture, uint32_t expiry)>
    kDrawableDefConstruct;
// The a1 value stands second, ahead of r0, since self and a1 are the two that travel in registers.
// A list written for kDrawableDefConstruct has the same sixteen types and would compile here, but
// its r0 would land in a1 and its a1 in b1.
inline constexpr guest::Entry<0x5FF4E, guest::Regs<guest::Reg::Eax,guest::Reg::Ecx>,
                              uint32_t(uint32_t self, int32_t a1, int32_t r0, int32_t g0, int32_t b0,
                                       int32_t a0, int32_t r1, int32_t g1, int32_t b1, float size0,
                                       float size1, float gravity, int32_t lifetimeClass, int32_t kind,
                                       int32_t texture, uint32_t expiry)>
    kDrawableDefInit;
// Takes its arguments in the order of kDrawableDefConstruct, but as Cdecl with self on the stack,
// and returns nothing.
inline constexpr guest::Entry<0x60126, guest::Cdecl,
                              void(uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1,
                                   int32_t g1, int32_t b1, int32_t a1, float size0, float size1,
                                   float gravity, int32_t lifetimeClass, int32_t kind, int32_t texture,
                                   uint32_t expiry)>
    kDrawableDefReinit;
inline constexpr guest::Entry<0x41345, guest::Thiscall, void(uint32_t self)> kEffectLightDestroy;
inline constexpr guest::Entry<0xE7010, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t creator, uint32_t position, int32_t indexValue,
                                       uint32_t direction, uint32_t renderA, uint32_t renderB, int32_t kind,
                                       uint32_t name)>
    kEffectObjectConstruct;
inline constexpr guest::Entry<0xE6563, guest::Thiscall,
                              void(uint32_t self, uint32_t target)>
    kEffectSteerTowards;
inline constexpr guest::Entry<0x72A7B, guest::Cdecl, int32_t(uint32_t name)> kFindImpactKindByName;
inline constexpr guest::Entry<0xE63F5, guest::Cdecl,
                              int32_t(uint32_t object, float x, float y, float z)>
    kNearestModelSection;
inline constexpr guest::Entry<0x8F5D3, guest::Cdecl,
                              bool(uint32_t object, uint32_t handle)>
    kObjectHandleRefersTo;
// Works on storage the caller supplies through self; kOwnedObjectListDestroy takes the same
// address.
inline constexpr guest::Entry<0x108702, guest::Thiscall, uint32_t(uint32_t self)> kOwnedObjectListConstruct;
inline constexpr guest::Entry<0x10871C, guest::Thiscall, void(uint32_t self)> kOwnedObjectListDestroy;
inline constexpr guest::Entry<0xB2AB3, guest::Thiscall, void(uint32_t self)> kProjectileBaseDestruct;
// Both end points come before either colour, so the colour of end a starts at the seventh
// argument, after the position of end b.
inline constexpr guest::Entry<0x5E834, guest::Cdecl,
                              void(float ax, float ay, float az, float bx, float by, float bz, uint32_t redA,
                                   uint32_t greenA, uint32_t blueA, uint32_t alphaA, uint32_t redB,
                                   uint32_t greenB, uint32_t blueB, uint32_t alphaB, uint32_t value)>
    kQueueLine;
inline constexpr guest::Entry<0xD7450, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t object, uint32_t flags, uint32_t striker)>
    kRefRecordConstruct;
inline constexpr guest::Entry<0x5ED0D, guest::Cdecl, void()> kResetTrails;
// The fourth float has no name but still fills an argument slot, so callers must pass it.
inline constexpr guest::Entry<0x7863F, guest::Cdecl,
                              double(uint32_t level, float x, float y, float)>
    kSampleLightMap;
inline constexpr guest::Entry<0xE63C8, guest::Thiscall, uint32_t(uint32_t self)> kSectionAttachmentConstruct;
// The quiet argument is eighth here but sixth in kSpawnEffectSpray, where the fifth is a direction
// instead of the smoke word. The two lists can't be exchanged.
inline constexpr guest::Entry<0x40A70, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t smoke, uint32_t trail,
                                   uint32_t shell, uint32_t quiet)>
    kSpawnEffectBurst;
inline constexpr guest::Entry<0x3F247, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t direction, uint32_t quiet,
                                   int32_t shellCount)>
    kSpawnEffectSpray;
// Takes the position as a single word, unlike the neighbouring spawners that take x, y and z as
// floats.
inline constexpr guest::Entry<0x72727, guest::Cdecl,
                              void(uint32_t position, float size, uint32_t a, uint32_t b, uint32_t flags)>
    kSpawnImpactEffectBetween;
inline constexpr guest::Entry<0x3F62C, guest::Cdecl,
                              void(uint32_t object, uint32_t model, uint32_t pose, float x, float y, float z,
                                   int32_t heading, float scale, float pushOut, uint32_t templateFlag)>
    kSpawnModelBreakup;
// The template sits between the size and the velocity, and the velocity goes by value, where
// script::kEmit takes the address of a vector.
inline constexpr guest::Entry<0x4087C, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t def, float vx, float vy,
                                   float vz)>
    kSpawnScaledEffect;
// Models are given as pairs, pack before item. All four are plain words, so a swapped pair would
// still compile.
inline constexpr guest::Entry<0x4021B, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t duration,
                                       int32_t red, int32_t green, int32_t blue, uint32_t extra,
                                       uint32_t modelPack, uint32_t modelItem, uint32_t secondPack,
                                       uint32_t secondItem)>
    kSpinningModelObjectConstruct;
// The 64-bit mask is split into two words, low word first: bit 33 alone is passed as maskLow 0 and
// maskHigh 2.
inline constexpr guest::Entry<0xE69D3, guest::Cdecl,
                              uint32_t(uint32_t object, float vx, float vy, float vz, uint32_t ignore,
                                       uint32_t maskLow, uint32_t maskHigh)>
    kSweepObjectMove;
// All four arguments are 32-bit words, so the types don't catch drawArgument and shadowArgument
// being exchanged.
inline constexpr guest::Entry<0xD04C8, guest::Cdecl,
                              void(uint32_t object, uint32_t matrix, uint32_t drawArgument,
                                   uint32_t shadowArgument)>
    kUpdateRenderPart;

}  // namespace effects
