/*
 * Gives callers typed constants for calling title routines. A guest::Entry ties an address to a
 * calling convention and a signature, so the compiler checks the number and types of the arguments
 * but not their meaning. Objects and buffers travel as 32-bit guest addresses, so a host pointer
 * does not fit. Thiscall views take the object first, usually as self, while Cdecl views have no
 * such object. Three routines use title entries in place of literal addresses, and these are
 * defined first because views further down need them as template arguments.
 */
#pragma once
// Routines of the player services that other families call, whose entries are not known here: each
// stands at an unlocated title entry of subsystem 25, where it is bound and where callers reach it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/bind.h"

namespace hero {

// These three must stay compile-time constants, since guest::Entry takes them as a template
// argument, and their second numbers must stay distinct or two routines would share one entry.
inline constexpr uint32_t kGameSwitchSetAt = dispatch::TitleEntry(25, 0xF42);           // (switch, value)
inline constexpr uint32_t kPlayerSlotEquipPowerAt = dispatch::TitleEntry(25, 0xF43);    // (player slot, entry)
// The result runs from 0 to 4, so a plain non-zero test cannot tell a 1 from a 4; compare it with
// the number that is needed.
inline constexpr uint32_t kHeroUnlockChecksPassedAt = dispatch::TitleEntry(25, 0xF44);  // (hero) -> 0..4

}  // namespace hero

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace hero {

// HoverState::AttachHeroComponent
inline constexpr guest::Entry<0x89280, guest::Thiscall, void(uint32_t self)> kAttachHeroComponent;
// The result is a byte, so in a raw register value just the low eight bits count; the typed view
// narrows it for the caller.
inline constexpr guest::Entry<0x97137, guest::Cdecl, uint8_t(uint32_t hero)> kAttachHeroHighlightCue;
// HeroCharacter::AttachObject
inline constexpr guest::Entry<0x7E6EC, guest::Thiscall, void(uint32_t self, uint32_t object)> kAttachObject;
// The record is the object here, followed by seven stack arguments. The last three are all
// int32_t, so swapping count and angle would compile without complaint.
inline constexpr guest::Entry<0x9CF45, guest::Thiscall,
                              void(uint32_t record, uint32_t hero, uint32_t trail, uint32_t nameA,
                                   uint32_t nameB, int32_t one, int32_t count, int32_t angle)>
    kAttachedEffectAttach;
// Returns nothing; the outputs go through outPosition and outDirection, which are guest addresses,
// so the caller needs room in guest memory for both, for instance from a guest::StackFrame.
inline constexpr guest::Entry<0x9CD66, guest::Thiscall,
                              void(uint32_t self, int32_t index, uint32_t outPosition, uint32_t outDirection)>
    kAttachedEffectTransformA;
inline constexpr guest::Entry<0x9CB9E, guest::Thiscall, void(uint32_t self)> kAttachedEffectTransformB;
inline constexpr guest::Entry<0x6A563, guest::Cdecl, void(uint32_t hero)> kBuildPartnerPowerTable;
// HeroCharacter::CollectTargetsInRange
inline constexpr guest::Entry<0x7E4F0, guest::Thiscall,
                              void(uint32_t self, uint32_t, float distance, uint8_t heightTest, float range,
                                   uint32_t maskA, uint32_t maskB, uint8_t requireBit)>
    kCollectTargetsInRange;
// The velocity is declared as a 32-bit word, not as floats, so a vector cannot be passed here by
// value.
inline constexpr guest::Entry<0x7D7C8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t velocity, uint32_t mask)>
    kConstrainToViewPlanes;
inline constexpr guest::Entry<0x9C784, guest::Cdecl,
                              uint32_t(uint32_t hero, int32_t heroIndex)>
    kCreateHeroCue;
inline constexpr guest::Entry<0x8C2D6, guest::Cdecl, void(uint32_t hero)> kEmitHitDust;
// HeroCharacter::EmitPositionCue
inline constexpr guest::Entry<0x7DD89, guest::Thiscall, void(uint32_t self)> kEmitPositionCue;
// LiftState::FindLiftCandidate
inline constexpr guest::Entry<0x8CA5A, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t heading,
                                       uint32_t contact, uint32_t normal)>
    kFindLiftCandidate;
// The arguments are the switch and then the value. Both are int32_t, so the order is not checked
// by the compiler.
inline constexpr guest::Entry<kGameSwitchSetAt, guest::Cdecl, void(int32_t, int32_t)> kGameSwitchSet;
// Takes the same (i, e) pair as kGetPowerButton but answers an unsigned word, where that one
// answers a signed number.
inline constexpr guest::Entry<0x7F104, guest::Cdecl,
                              uint32_t(int32_t i, int32_t e)>
    kGetEquippedPowerDescriptor;
inline constexpr guest::Entry<0x7C349, guest::Cdecl, int32_t(int32_t b)> kGetGlobalIntStat;
// The hero is a signed number here, unlike the uint32_t hero of kAttachHeroHighlightCue; the two
// convert silently, so check which kind of value the call site holds.
inline constexpr guest::Entry<0x7C5D8, guest::Cdecl, int32_t(int32_t hero)> kGetHeroVariant;
// PlayerStats::GetLevelIntStat
inline constexpr guest::Entry<0x7C416, guest::Thiscall,
                              int32_t(uint32_t self, int32_t k, int32_t slot)>
    kGetLevelIntStat;
// PlayerStats::GetLevelStats
inline constexpr guest::Entry<0x7C53B, guest::Thiscall,
                              void(uint32_t self, uint32_t out, uint32_t inOut, int32_t k, int32_t slot)>
    kGetLevelStats;
inline constexpr guest::Entry<0x7F241, guest::Cdecl, uint8_t(int32_t i)> kGetPlayerFloorFlag;
inline constexpr guest::Entry<0x7F163, guest::Cdecl, int32_t(int32_t i, int32_t e)> kGetPowerButton;
// HeroCharacter::GetReach
inline constexpr guest::Entry<0x7EA21, guest::Thiscall, double(uint32_t self)> kGetReach;
// HeroCharacter::GetSubState
inline constexpr guest::Entry<0x7E7A9, guest::Thiscall, int32_t(uint32_t self)> kGetSubState;
// PlayerStats::GetValueList
inline constexpr guest::Entry<0x7BC23, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t out, int32_t s)>
    kGetValueList;
// Has the same signature as kLiftStateFindReachableCandidate but belongs to a different state
// object, so handing it the wrong state's address is not caught at compile time.
inline constexpr guest::Entry<0x8E0D8, guest::Thiscall,
                              uint32_t(uint32_t self)>
    kGrabStateFindReachableCandidate;
inline constexpr guest::Entry<0x8FCC9, guest::Thiscall,
                              void(uint32_t self, uint32_t object)>
    kHeroAiControllerSetTarget;
// The amount is 16 bits wide and signed, from -32768 to 32767. A larger number is cut on the way
// in: 40000 would arrive as -25536.
inline constexpr guest::Entry<0x8003A, guest::Thiscall,
                              void(uint32_t self, int16_t amount)>
    kHeroCharacterAddMeter;
// There is no result and no output address, so a caller gets nothing back directly, unlike with
// kHeroCharacterFindTargetInReach, which answers a word.
inline constexpr guest::Entry<0x826A7, guest::Thiscall,
                              void(uint32_t self, float extra)>
    kHeroCharacterCollectMeleeTargets;
inline constexpr guest::Entry<0x84DCB, guest::Thiscall, void(uint32_t self)> kHeroCharacterDropCarriedObject;
inline constexpr guest::Entry<0x7D667, guest::Thiscall, void(uint32_t self)> kHeroCharacterDropMeterTier;
inline constexpr guest::Entry<0x82540, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t k)>
    kHeroCharacterFindTargetInReach;
inline constexpr guest::Entry<0x82374, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t pad)>
    kHeroCharacterHandlePowerInput;
inline constexpr guest::Entry<0x7F496, guest::Thiscall,
                              void(uint32_t self, int32_t kind)>
    kHeroCharacterPlayActionSound;
// The second parameter has no name but is still part of the signature. A thiscall routine removes
// its own stack arguments, so leaving one out would unbalance the guest stack.
inline constexpr guest::Entry<0x82769, guest::Thiscall,
                              void(uint32_t self, uint32_t)>
    kHeroCharacterReleaseGrabbedCharacter;
// Works on the hero character; kPowerUseStateResetUpperTracks is the separate routine whose self
// is the power-use state. Both take a single address, so the types do not tell them apart.
inline constexpr guest::Entry<0x7E972, guest::Thiscall, void(uint32_t self)> kHeroCharacterResetUpperTracks;
// Takes one float, the scale, and then two words. Changing a call to
// kHeroCharacterStrikeWithDamage means rebuilding the argument list, because that one has a
// minimum and a maximum in place of the scale.
inline constexpr guest::Entry<0x81C17, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t target, float scale, uint32_t kindWord,
                                      uint32_t last)>
    kHeroCharacterStrikeTarget;
// The minimum comes before the maximum; both are floats, so a swapped pair would compile.
inline constexpr guest::Entry<0x8217F, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t target, float minimum, float maximum,
                                      uint32_t flags, uint32_t last)>
    kHeroCharacterStrikeWithDamage;
// Two floats are needed and the speed is the second. The unnamed first one must be supplied so
// that the speed lands in its own stack slot.
inline constexpr guest::Entry<0x82C75, guest::Thiscall,
                              void(uint32_t self, float, float speed)>
    kHeroCharacterThrowCarriedObject;
// Unlike kHeroCharacterReleaseGrabbedCharacter, this takes no further argument, so the two are not
// interchangeable at a call site.
inline constexpr guest::Entry<0x8295F, guest::Thiscall,
                              void(uint32_t self)>
    kHeroCharacterThrowGrabbedCharacter;
inline constexpr guest::Entry<0x7F9A8, guest::Thiscall,
                              void(uint32_t self, uint32_t pad, int32_t mode)>
    kHeroCharacterUpdateInteractPrompt;
// The answer is the number from 0 to 4 noted at the entry's definition, not a yes or no.
inline constexpr guest::Entry<kHeroUnlockChecksPassedAt, guest::Cdecl,
                              int32_t(int32_t)>
    kHeroUnlockChecksPassed;
// HeroCharacter::InitStateTable
inline constexpr guest::Entry<0x7F303, guest::Thiscall, uint32_t(uint32_t self)> kInitStateTable;
// HeroCharacter::IsAnimationPlaying
inline constexpr guest::Entry<0x7DEAA, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t animation)>
    kIsAnimationPlaying;
// HeroCharacter::IsCarrying
inline constexpr guest::Entry<0x81A3B, guest::Thiscall, bool(uint32_t self)> kIsCarrying;
// PowerUseState::IsInputReleased
inline constexpr guest::Entry<0x88347, guest::Thiscall, uint8_t(uint32_t self)> kIsInputReleased;
inline constexpr guest::Entry<0x7CD38, guest::Cdecl, uint32_t(uint32_t pad, uint32_t mask)> kIsPadButtonDown;
inline constexpr guest::Entry<0x81BB8, guest::Cdecl, bool(int32_t i, int32_t action)> kIsPlayerActionAllowed;
inline constexpr guest::Entry<0xB2AA7, guest::Cdecl, uint32_t()> kIsPower28ProjectileActive;
inline constexpr guest::Entry<0x8CF59, guest::Thiscall,
                              uint32_t(uint32_t self)>
    kLiftStateFindReachableCandidate;
// The request is a byte but still takes up a full 4-byte stack slot, as x86 calls pass it; the
// view's type keeps that layout right.
inline constexpr guest::Entry<0x86053, guest::Thiscall,
                              void(uint32_t self, int32_t kind, uint8_t request)>
    kMeleeAttackStateBegin;
// HeroCharacter::MoveStep
inline constexpr guest::Entry<0x80178, guest::Thiscall,
                              uint16_t(uint32_t self, int32_t mode, uint32_t pad, uint32_t external)>
    kMoveStep;
// The frames buffer needs room for eight 16-bit values, 16 bytes, because the parser takes no
// capacity and may store that many. The result is the number stored, and slots behind it keep
// their old contents. An empty text gives 0 and writes nothing.
inline constexpr guest::Entry<0x85915, guest::Cdecl, uint8_t(uint32_t frames, uint32_t text)> kParseFrameList;
inline constexpr guest::Entry<0x69ECF, guest::Thiscall, float(uint32_t self)> kPartnerTableValue;
// HeroCharacter::PickNearerTarget
inline constexpr guest::Entry<0x7EBCD, guest::Thiscall, int32_t(uint32_t self)> kPickNearerTarget;
// The arguments are the player slot and then the entry, as noted at kPlayerSlotEquipPowerAt.
inline constexpr guest::Entry<kPlayerSlotEquipPowerAt, guest::Cdecl,
                              void(uint32_t, int32_t)>
    kPlayerSlotEquipPower;
inline constexpr guest::Entry<0x66318, guest::Thiscall,
                              void(uint32_t self, uint32_t word, int32_t one, float value)>
    kPowerBeamDraw;
inline constexpr guest::Entry<0x882E6, guest::Thiscall, void(uint32_t self)> kPowerUseStateResetUpperTracks;
inline constexpr guest::Entry<0x7C5A9, guest::Cdecl, int32_t(int32_t i)> kRecomputePlayerStats;
// PowerBeam::ReleaseBuffer
inline constexpr guest::Entry<0x64C0A, guest::Thiscall, void(uint32_t self)> kReleaseBuffer;
// HeroCharacter::RequestSubState
inline constexpr guest::Entry<0x7E79C, guest::Thiscall, void(uint32_t self, int32_t mode)> kRequestSubState;
// Takes a number i, not a character's address as kSetBaseTracks, kSetMoveTracks and kSetTurnTracks
// do.
inline constexpr guest::Entry<0x7D149, guest::Cdecl, void(int32_t i)> kResetHeroAnimationTracks;
// PlayerStats::ResetValueLists
inline constexpr guest::Entry<0x7BC09, guest::Thiscall, void(uint32_t self)> kResetValueLists;
// PlayerStats::RollChance
inline constexpr guest::Entry<0x7C135, guest::Thiscall, uint32_t(uint32_t self)> kRollChance;
inline constexpr guest::Entry<0x7CD58, guest::Thiscall,
                              void(uint32_t self, int32_t key)>
    kSegmentEffectManagerRemoveEntriesWithKey;
// PowerUseState::SetActivePower
inline constexpr guest::Entry<0x883AA, guest::Thiscall,
                              void(uint32_t self, uint32_t instance)>
    kSetActivePower;
// HeroCharacter::SetBaseTracks
inline constexpr guest::Entry<0x7E8A7, guest::Thiscall, void(uint32_t self)> kSetBaseTracks;
// HeroCharacter::SetMoveTracks
inline constexpr guest::Entry<0x7E910, guest::Thiscall, void(uint32_t self)> kSetMoveTracks;
// PowerCue::SetStopEnd
inline constexpr guest::Entry<0x9B99C, guest::Thiscall, void(uint32_t companion, int32_t on)> kSetStopEnd;
// HeroCharacter::SetTurnTracks
inline constexpr guest::Entry<0x7E7D5, guest::Thiscall, void(uint32_t self)> kSetTurnTracks;
// HeroCharacter::StartViewEnvelope
inline constexpr guest::Entry<0x7F419, guest::Thiscall, void(uint32_t self)> kStartViewEnvelope;
inline constexpr guest::Entry<0x7ED81, guest::Cdecl, int32_t()> kSwapPlayerPorts;
// A separate routine from kSwapPlayerPorts: this one takes a number and answers nothing, while
// that one takes nothing and answers a number.
inline constexpr guest::Entry<0x83340, guest::Cdecl, void(int32_t i)> kSwapPlayerPortsToPlayer;
// HeroCharacter::UpdateGroundHeight
inline constexpr guest::Entry<0x7F2A8, guest::Thiscall, void(uint32_t self)> kUpdateGroundHeight;

}  // namespace hero
