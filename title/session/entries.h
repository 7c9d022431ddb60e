/*
 * Gives callers typed constants for routines in the guest's address space: the template arguments
 * fix the address, the calling convention and the signature, and a constant is called like a
 * function with the CPU context first. Objects, names and output slots are passed as uint32_t
 * guest addresses, so the compiler cannot tell one kind from another and the caller must keep the
 * argument order right. A signature here has to agree with the routine bound to its address,
 * because nothing in these declarations compares the two.
 */
#pragma once
// The guest entries of session routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace session {

inline constexpr guest::Entry<0x76A9D, guest::Cdecl, void(int32_t count)> kAllocateRipplePool;
inline constexpr guest::Entry<0x7933A, guest::Cdecl, void(uint32_t level)> kApplyBlockerStartStates;
inline constexpr guest::Entry<0x224B9, guest::Cdecl, void(uint32_t lines)> kApplyWorldSettings;
inline constexpr guest::Entry<0x46508, guest::Cdecl, int32_t(uint32_t mask)> kButtonGlyphCode;
inline constexpr guest::Entry<0x7F762, guest::Cdecl, void()> kChooseHeroIndices;
inline constexpr guest::Entry<0x46837, guest::Cdecl,
                              uint32_t(uint32_t position, uint32_t move, uint32_t mask)>
    kClampMoveToView;
inline constexpr guest::Entry<0xE2A22, guest::Cdecl, void()> kClearAmbientEffectList;
inline constexpr guest::Entry<0x46591, guest::Cdecl, uint32_t()> kClearModeStateIfFlagged;
inline constexpr guest::Entry<0x467A4, guest::Cdecl, int32_t(uint32_t flag)> kComputeFreeMemoryKB;
inline constexpr guest::Entry<0x4A7CC, guest::Cdecl,
                              uint32_t(float x, float y, float z, int32_t heading, uint32_t properties)>
    kCreatePath;
inline constexpr guest::Entry<0x83301, guest::Cdecl, void(int32_t i)> kCreatePlayerSlotObject;
inline constexpr guest::Entry<0xE1B16, guest::Cdecl, void()> kDoNothing;
inline constexpr guest::Entry<0x7ABD5, guest::Cdecl, void(uint32_t level)> kDrawLevel;
// Takes no colour: the routine forwards its arguments to the sprite drawer and adds 0x80808080
// itself.
inline constexpr guest::Entry<0x4A96A, guest::Cdecl,
                              void(uint32_t texture, int32_t x, int32_t y, int32_t layer)>
    kDrawRectDefaultColour;
inline constexpr guest::Entry<0x465CA, guest::Cdecl,
                              void(uint32_t origin, uint32_t heading, uint32_t model, uint32_t pose,
                                   int32_t count, float speed, uint32_t effect, uint32_t direction,
                                   uint32_t offset)>
    kEmitParticlesOverModel;
// Names are compared without regard to case and the lowest matching index wins. outA and outB are
// written only on a match, so after a result of 0 they still hold what the caller put there. A
// count of 0 or less finds nothing.
inline constexpr guest::Entry<0x4A9EE, guest::Cdecl,
                              uint8_t(uint32_t outA, uint32_t outB, int32_t group, int32_t count,
                                      uint32_t name)>
    kFindGroupEntryByName;
// PathFollower::FindNearestPoint
inline constexpr guest::Entry<0x4A1E4, guest::Cdecl, void(uint32_t self)> kFindNearestPoint;
inline constexpr guest::Entry<0x49CEE, guest::Cdecl, int32_t(uint32_t name)> kFindPathByName;
inline constexpr guest::Entry<0x148B31, guest::Cdecl, void()> kFrontEndInit;
inline constexpr guest::Entry<0x148E2D, guest::Cdecl, void(int32_t port, int32_t option)> kFrontEndShowScreen;
inline constexpr guest::Entry<0x148EEC, guest::Cdecl, void(int32_t screen)> kFrontEndStartGame;
inline constexpr guest::Entry<0x149695, guest::Cdecl, void()> kFrontEndUnloadFixedLevels;
// Answers the unit default for a zero object, for anything that is not a hero character, and for a
// hero without a row under the fixed keys, so the result can be used without checking the object
// first.
inline constexpr guest::Entry<0x46C4E, guest::Cdecl, double(uint32_t object)> kGetCharacterStatByFixedKeys;
inline constexpr guest::Entry<0x46FD2, guest::Cdecl, float()> kGetMusicVolumeSetting;
inline constexpr guest::Entry<0x49D68, guest::Cdecl, uint32_t(int32_t index)> kGetPath;
// The one Thiscall entry here; the others are Cdecl, including those whose first argument is also
// named self. Changing the convention would make the routine look for its object in the wrong
// place.
inline constexpr guest::Entry<0x4EFB0, guest::Thiscall, void(uint32_t self)> kHudListClear;
inline constexpr guest::Entry<0x774E3, guest::Cdecl, void(uint32_t data)> kInitRippleState;
inline constexpr guest::Entry<0x45FFB, guest::Cdecl, uint32_t(uint32_t position)> kIsNearViewCentre;
inline constexpr guest::Entry<0x4547A, guest::Cdecl, uint32_t()> kIsPauseBlocked;
// The player is unsigned, so -1 turns into a huge number and fails the same test as 2: any index
// outside 0 and 1 answers 0.
inline constexpr guest::Entry<0x4A988, guest::Cdecl, uint32_t(uint32_t player)> kIsPlayerViewShown;
inline constexpr guest::Entry<0x4AD3B, guest::Cdecl, void()> kLoadHudTextures;
inline constexpr guest::Entry<0x72C27, guest::Cdecl, void()> kLoadImpactSounds;
inline constexpr guest::Entry<0x7514B, guest::Cdecl, void(uint32_t level)> kLoadLevelResources;
// Skips the first character of the current level's name and reads the digits after it, so L12
// gives 12. An empty name gives -1, which keeps it apart from a real 0.
inline constexpr guest::Entry<0x4A93B, guest::Cdecl, int32_t()> kParseGlobalNumberOption;
inline constexpr guest::Entry<0x49D23, guest::Cdecl,
                              void(uint32_t self, uint32_t name, uint32_t position)>
    kPathFollowerInit;
inline constexpr guest::Entry<0x49D4C, guest::Cdecl, uint32_t(int32_t path, int32_t n)> kPathPointAt;
inline constexpr guest::Entry<0x462D4, guest::Cdecl,
                              void(int32_t player, float x, float y, float z, uint32_t fixed)>
    kPlayPlayerGroupSound;
inline constexpr guest::Entry<0x45C9D, guest::Cdecl,
                              void(uint32_t position, float margin)>
    kProjectViewPlanesToHeight;
inline constexpr guest::Entry<0x50C74, guest::Cdecl, void()> kRaiseDrawNesting;
inline constexpr guest::Entry<0x4CD93, guest::Cdecl, void()> kRegisterHudCallbacks;
inline constexpr guest::Entry<0x7ED27, guest::Cdecl, void(int32_t i)> kReleasePlayerSlotObject;
inline constexpr guest::Entry<0x6DC8C, guest::Cdecl, uint32_t()> kRequestHeroViewScreen;
inline constexpr guest::Entry<0x10E804, guest::Cdecl, void()> kResetCharacterRegistry;
inline constexpr guest::Entry<0x4C1E7, guest::Cdecl, void()> kResetHitDisplay;
inline constexpr guest::Entry<0x4101F, guest::Cdecl, void()> kResetImpactParticleColours;
inline constexpr guest::Entry<0x7884C, guest::Cdecl, void()> kResetLevelDrawState;
inline constexpr guest::Entry<0x788B5, guest::Cdecl, void(uint32_t level)> kResetLevelGeometry;
inline constexpr guest::Entry<0x7ED6D, guest::Cdecl, int32_t()> kResetPlayerPorts;
inline constexpr guest::Entry<0x8446B, guest::Cdecl, void()> kResetPlayerSlots;
inline constexpr guest::Entry<0x453C2, guest::Cdecl,
                              void(float strength, uint8_t recordOnly)>
    kRumbleAllPlayers;
// The unnamed fourth and eighth arguments still take up their places: the end colour starts at the
// fifth argument, not the fourth.
inline constexpr guest::Entry<0x3FCED, guest::Cdecl,
                              void(int32_t red, int32_t green, int32_t blue, int32_t, int32_t endRed,
                                   int32_t endGreen, int32_t endBlue, int32_t)>
    kSetImpactParticleColours;
inline constexpr guest::Entry<0x78B1C, guest::Cdecl, void(uint32_t texture)> kSetLightGlowTexture;
// One call moves the level by 16, so a full fade between 0 and 128 takes eight calls. The player
// is used as an index without a range test and must be 0 or 1.
inline constexpr guest::Entry<0x4AA3A, guest::Cdecl, void(int32_t player)> kStepPlayerViewFade;
inline constexpr guest::Entry<0x45340, guest::Cdecl,
                              double(uint32_t key1, uint32_t key2, uint32_t key3)>
    kTextDatabaseGetFloatByKeys;
inline constexpr guest::Entry<0x7801B, guest::Cdecl, void()> kUpdateViewFocusPoint;

}  // namespace session
