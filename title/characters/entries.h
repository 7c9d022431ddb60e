/*
 * Each constant ties a guest address to a calling convention and a signature, so callers name the
 * routine and take the types from here. The uint32_t parameters for characters, objects, points
 * and outputs are guest addresses, not host pointers. The entries hold no code of their own; a
 * signature has to match the routine at its address, because the arguments are passed according to
 * it.
 */
#pragma once
// The guest entries of characters routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace characters {

inline constexpr guest::Entry<0x10CB9E, guest::Cdecl, bool(uint32_t object)> kAttachTypedMarkerComponent;
inline constexpr guest::Entry<0x10EA4F, guest::Cdecl, void(uint32_t character)> kCharacterAIAddFlag10;
inline constexpr guest::Entry<0x10EAF3, guest::Cdecl, bool(uint32_t character)> kCharacterAIModeBelow2;
inline constexpr guest::Entry<0x10EB0F, guest::Cdecl, bool(uint32_t character)> kCharacterAIModeBelow7;
inline constexpr guest::Entry<0x10F5E6, guest::Cdecl,
                              void(uint32_t character, float range, float strength)>
    kCharacterCheckPlayersInRange;
inline constexpr guest::Entry<0x10EFEB, guest::Cdecl, void(uint32_t character)> kCharacterClearTargetMode;
// Measured to the point kept in the character's target record, not to the target object's own
// position; height adds nothing.
inline constexpr guest::Entry<0x10E91B, guest::Cdecl, double(uint32_t character)> kCharacterDistanceToTarget;
// An absolute angle in degrees, 0 to 180, so it does not tell left from right.
inline constexpr guest::Entry<0x10F10B, guest::Cdecl,
                              int32_t(uint32_t character)>
    kCharacterFacingAngleToTarget;
inline constexpr guest::Entry<0x10E9EC, guest::Cdecl, uint32_t(uint32_t character)> kCharacterGetTarget;
inline constexpr guest::Entry<0x10F9E5, guest::Cdecl,
                              void(uint32_t character, uint32_t point, float valueA)>
    kCharacterGoToPoint;
inline constexpr guest::Entry<0x10F2B0, guest::Cdecl,
                              bool(uint32_t character, uint32_t name)>
    kCharacterIsRunningNamedScript;
// Leaves the target as it is when neither hero exists, but sets the empty target when hero 0 is
// alone and out.
inline constexpr guest::Entry<0x10F6D6, guest::Cdecl, void(uint32_t character)> kCharacterPickNearestPlayer;
inline constexpr guest::Entry<0x10EB22, guest::Cdecl, void(uint32_t character)> kCharacterSetAIFlag400000;
inline constexpr guest::Entry<0x10F00F, guest::Cdecl,
                              void(uint32_t character, uint32_t object)>
    kCharacterSetTargetObject;
// p is 0 or 1 for a hero, 3 for the nearer one and negative to clear the target; 2 and 4 leave the
// target unchanged.
inline constexpr guest::Entry<0x10F938, guest::Cdecl,
                              void(uint32_t character, int32_t p)>
    kCharacterSetTargetPlayer;
inline constexpr guest::Entry<0x10F343, guest::Cdecl,
                              void(uint32_t character, uint32_t name)>
    kCharacterSetTargetScript;
inline constexpr guest::Entry<0x10F20C, guest::Cdecl,
                              void(uint32_t character, uint32_t name)>
    kCharacterStartNamedScript;
inline constexpr guest::Entry<0x10F458, guest::Cdecl,
                              void(uint32_t character, int32_t n)>
    kCharacterStartPlayerScript;
inline constexpr guest::Entry<0x10ECD7, guest::Cdecl, bool(uint32_t character)> kCharacterTargetHasState8;
// Needs the bit that kCharacterTargetHasState8 tests as well as a state from 3 to 5.
inline constexpr guest::Entry<0x10EE78, guest::Cdecl, bool(uint32_t character)> kCharacterTargetInStates3To5;
// Turns towards the facing channel's point, which may differ from the target's.
inline constexpr guest::Entry<0x10EC93, guest::Cdecl, void(uint32_t character)> kCharacterTurnTowardsTarget;
// NpcType05::DrainBeam
inline constexpr guest::Entry<0x11BFFE, guest::Thiscall, void(uint32_t self)> kDrainBeam;
inline constexpr guest::Entry<0x10EBC7, guest::Cdecl, bool(float interval)> kIsClockOnInterval;
inline constexpr guest::Entry<0x10E396, guest::Cdecl, uint32_t(uint32_t out)> kRandomFloatUnitVector;
inline constexpr guest::Entry<0x11B14E, guest::Cdecl, uint32_t(uint32_t out)> kRandomUnitDirection;
inline constexpr guest::Entry<0x10EE4D, guest::Cdecl,
                              void(uint32_t object, uint32_t flag)>
    kSetStateMaskBit39;
inline constexpr guest::Entry<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kVec3fConstruct;

}  // namespace characters
