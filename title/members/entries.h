#pragma once
// Guest entries of routines that the member classes call, whose entries in the image are not
// known here: each stands at an unlocated entry of its owner's subsystem (from 0xF00 of its
// block, the routines known only by their callers), where its owner binds it and the members
// call it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/bind.h"

namespace members {

// Characters (subsystem 22): runs the named script for a character, (character, name) -> byte.
inline constexpr uint32_t kCharacterCallNamedScriptAt = dispatch::TitleEntry(22, 0xF00);

}  // namespace members

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace members {

inline constexpr guest::Entry<0x1040F4, guest::Thiscall,
                              void(uint32_t self, uint32_t record, float rate)>
    kAnimatedPartUpdate;
// CompactWorldObject::BreakApart
inline constexpr guest::Entry<0x109878, guest::Thiscall, void(uint32_t self)> kBreakApart;
inline constexpr guest::Entry<kCharacterCallNamedScriptAt, guest::Cdecl,
                              uint8_t(uint32_t, uint32_t)>
    kCharacterCallNamedScript;
inline constexpr guest::Entry<0x1087B8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t,
                                       uint32_t properties)>
    kCharacterConstruct;
inline constexpr guest::Entry<0x10894B, guest::Thiscall, void(uint32_t self)> kCharacterDestroy;
inline constexpr guest::Entry<0x10772D, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner)>
    kCharacterPartsConstruct;
inline constexpr guest::Entry<0x1077A2, guest::Thiscall, void(uint32_t self)> kCharacterPartsDestroy;
// MemberH::ClearEntry
inline constexpr guest::Entry<0x105703, guest::Thiscall, void(uint32_t self)> kClearEntry;
// AnimatedPartHolder::GetAnimatedPart
inline constexpr guest::Entry<0x1050BD, guest::Thiscall, uint32_t(uint32_t self)> kGetAnimatedPart;
// MemberH::GetCurrentPointVec3
inline constexpr guest::Entry<0x10572E, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t out)>
    kGetCurrentPointVec3;
// MemberB::GetFallAmount
inline constexpr guest::Entry<0x103CA9, guest::Thiscall, double(uint32_t self)> kGetFallAmount;
// MemberA::GetFlag36
inline constexpr guest::Entry<0x1051F2, guest::Thiscall, uint8_t(uint32_t self)> kGetFlag36;
inline constexpr guest::Entry<0x10476F, guest::Thiscall, uint32_t(uint32_t self)> kGetMember28;
// AnimatedPartHolder::GetMemberH
inline constexpr guest::Entry<0x1050D2, guest::Thiscall, uint32_t(uint32_t self)> kGetMemberH;
// AnimatedPart::GetMotion
inline constexpr guest::Entry<0x1042FC, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t out, uint32_t angle)>
    kGetMotion;
// AnimatedPart::GetTurn
inline constexpr guest::Entry<0x104392, guest::Thiscall, uint32_t(uint32_t self)> kGetTurn;
// MemberB::GetVector
inline constexpr guest::Entry<0x103C39, guest::Thiscall, uint32_t(uint32_t self, uint32_t out)> kGetVector;
// MemberH::HasCurrentPoint
inline constexpr guest::Entry<0x105708, guest::Thiscall, uint32_t(uint32_t self)> kHasCurrentPoint;
inline constexpr guest::Entry<0x105F0E, guest::Thiscall, uint32_t(uint32_t self)> kMemberEConstruct;
inline constexpr guest::Entry<0x105F5A, guest::Thiscall, void(uint32_t self)> kMemberEDestroy;
inline constexpr guest::Entry<0x106BF9, guest::Thiscall, uint32_t(uint32_t self)> kMemberFConstruct;
inline constexpr guest::Entry<0x106C3C, guest::Thiscall, void(uint32_t self)> kMemberFDestroy;
inline constexpr guest::Entry<0x10451D, guest::Thiscall, void(uint32_t self)> kMemberFReset;
inline constexpr guest::Entry<0x1056B6, guest::Thiscall, void(uint32_t self)> kMemberHReset;
inline constexpr guest::Entry<0x108F31, guest::Thiscall,
                              void(uint32_t self, uint32_t record, uint32_t target, uint32_t flag)>
    kMemberHUpdate;
inline constexpr guest::Entry<0x858E5, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t other)>
    kObjectHandleDiffersFromHandle;
// Character::PostEvent
inline constexpr guest::Entry<0x1095B7, guest::Thiscall,
                              void(uint32_t self, uint32_t code, uint32_t object)>
    kPostEvent;
inline constexpr guest::Entry<0x10AEDD, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner)>
    kPresenceComponentConstruct;
// MemberA::SetFlag36
inline constexpr guest::Entry<0x1051F6, guest::Thiscall, void(uint32_t self, uint32_t value)> kSetFlag36;
// MemberB::SetFlags
inline constexpr guest::Entry<0x103CBF, guest::Thiscall, void(uint32_t self, uint32_t value)> kSetFlags;
// MemberF::SetTargetObject
inline constexpr guest::Entry<0x104668, guest::Thiscall,
                              void(uint32_t self, uint32_t object)>
    kSetTargetObject;
// MemberF::SetTargetPoint
inline constexpr guest::Entry<0x10468A, guest::Thiscall, void(uint32_t self, uint32_t point)> kSetTargetPoint;
// MemberA::SetVariantBits
inline constexpr guest::Entry<0x1051CA, guest::Thiscall, void(uint32_t self, uint32_t bits)> kSetVariantBits;
// MemberB::SetVector
inline constexpr guest::Entry<0x103C4C, guest::Thiscall,
                              void(uint32_t self, uint32_t owner, uint32_t vector)>
    kSetVector;
// CompactWorldObject::ShatterByHero
inline constexpr guest::Entry<0x10A0B4, guest::Thiscall, void(uint32_t self)> kShatterByHero;
// Character::TakeHit
inline constexpr guest::Entry<0x108A5F, guest::Thiscall, void(uint32_t self, uint32_t h)> kTakeHit;
inline constexpr guest::Entry<0x10AF1C, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner)>
    kTypedCharacterPartsConstruct;
// Character::UpdateFrame
inline constexpr guest::Entry<0x1089A4, guest::Thiscall, void(uint32_t self)> kUpdateFrame;

}  // namespace members
