/*
 * Gives world code typed, compile-time names for routines that live at fixed guest addresses. The
 * first block holds bare entry numbers, some made from a subsystem number and an offset and some
 * plain image addresses. The second wraps an address, a calling convention and a signature into
 * one callable view, so that callers share a single contract. Pointers cross as 32-bit guest
 * addresses, and Thiscall views take the object as `self` first. The views are ordered by name and
 * not by address, apart from one bare address among them.
 */
#pragma once
// Guest entries of later subsystems that the world-object families call and whose image
// entries are not known here; each keeps its owner's subsystem number.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/bind.h"

namespace world {

// World objects, part 3: the sound routine of the effect ids (flag 0 or 1).
inline constexpr uint32_t kPlayGlobalTargetSoundAt = dispatch::TitleEntry(20, 0xF00);
// World objects, part 3: the burst object an arena cell builds (this, x, y, z, four floats).
inline constexpr uint32_t kGridCellBurstConstructAt = dispatch::TitleEntry(20, 0xF80);
// The character factory's area blast around an object.
inline constexpr uint32_t kRingBlastAroundObjectAt = dispatch::TitleEntry(22, 0xF01);
// Operations of the characters the character factory keeps in global words.
inline constexpr uint32_t kCharacterShowHudNoticeAt = 0x11D634;  // NpcType05::BeginSweep
// The same routine as the view kEmitNodeBurst below, which repeats this literal; change both
// together. The word above pairs with kBeginSweep in the same way.
inline constexpr uint32_t kCharacterBurstAtNodeAt = 0x118C89;  // NpcType04::EmitNodeBurst

}  // namespace world

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace world {

// On 32-bit x86 a Thiscall method receives `self` in a register and removes its own stack
// arguments. The parameter list must therefore match the routine exactly: here one word, 4 bytes.
// A missing or extra parameter would leave the guest stack pointer wrong after the call.
inline constexpr guest::Entry<0x107026, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t part)>
    kActionControllerConstruct;
inline constexpr guest::Entry<0x104900, guest::Thiscall, void(uint32_t self)> kActionControllerDestroy;
// Five stack words after `self`: name, x, y, z and properties. Several constructors below share
// this shape, so calling the wrong one still compiles. Check the address against the class, above
// all between this one and kGroupObjectConstruct.
inline constexpr guest::Entry<0xFAB8A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kActiveGroupObjectConstruct;
// ShieldComponent::AddHitMark
inline constexpr guest::Entry<0x94184, guest::Thiscall,
                              void(uint32_t self, float x, float y, float z, int32_t draws)>
    kAddHitMark;
inline constexpr guest::Entry<0xDFBC9, guest::Thiscall, uint32_t(uint32_t self)> kAimAtHandleTarget;
// This constructor takes its model and animation words directly, while kConstructFromDefinition
// builds the same class from a name. Five of the seven stack words could be swapped without a
// compile error, because all addresses and handles are plain uint32_t.
inline constexpr guest::Entry<0xFEADD, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t pack, uint32_t modelItem, uint32_t secondItem,
                                       uint32_t animation, float x, float y, float z)>
    kAnimatedObjectConstruct;
inline constexpr guest::Entry<0xFED07, guest::Thiscall, void(uint32_t self)> kAnimatedObjectDestroy;
// The address is fixed, so a call reaches this routine whatever the object's own method table
// holds. To run the method an object's real class supplies, go through its table instead.
inline constexpr guest::Entry<0xFED30, guest::Thiscall, void(uint32_t self)> kAnimatedObjectUpdate;
inline constexpr guest::Entry<0x106A8C, guest::Thiscall, uint32_t(uint32_t self)> kAnimatedPartConstruct;
inline constexpr guest::Entry<0x1040A3, guest::Thiscall, void(uint32_t self)> kAnimatedPartDestroy;
inline constexpr guest::Entry<0x108459, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner)>
    kAnimatedPartHolderConstruct;
inline constexpr guest::Entry<0x105094, guest::Thiscall, void(uint32_t self)> kAnimatedPartHolderDestroy;
inline constexpr guest::Entry<0xDF6DA, guest::Thiscall, uint32_t(uint32_t self)> kAnimationPlayer8Construct;
// Cdecl leaves the stack arguments for the caller to remove, the reverse of Thiscall. Declaring a
// view with the wrong convention would unbalance the guest stack even when the arguments
// themselves are right.
inline constexpr guest::Entry<0x7D5EE, guest::Cdecl, void(int32_t i, int32_t amount)> kAwardExperience;
// NpcType05::BeginSweep
inline constexpr guest::Entry<0x11D634, guest::Thiscall, void(uint32_t self, int32_t side)> kBeginSweep;
// Declared bool because x86 code returns one in the low byte of the result register, and the upper
// three bytes may hold leftovers. Reading the result as a full word could turn false into a
// non-zero value.
inline constexpr guest::Entry<0xCE894, guest::Cdecl, bool(uint32_t a, uint32_t b)> kBodyOverlapTest;
inline constexpr guest::Entry<0xCE49E, guest::Cdecl,
                              void(uint32_t object, uint32_t record)>
    kBroadcastToMembers;
inline constexpr guest::Entry<0xCED74, guest::Cdecl, bool(uint32_t a, uint32_t b)> kCanReachBody;
// The 64-bit object mask is passed as two words, low half first: 0x500000003 goes in as maskLow 3
// and maskHigh 5. Swapping the halves compiles and selects other objects.
inline constexpr guest::Entry<0xE5AB8, guest::Cdecl,
                              void(float x, float y, float z, uint32_t heading, float radius, float wedge,
                                   uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter,
                                   float corridor, uint32_t frontOnly)>
    kCastRayAtObjectsDefault;
inline constexpr guest::Entry<0x10F7B8, guest::Cdecl,
                              void(uint32_t character, int32_t p, uint32_t flag)>
    kCharacterEngagePlayer;
// The stack shape is the same as for kWorldObjectConstruct, but the class has its own destroy,
// draw, update and damage entries. Keep to this family for such an object and do not mix in the
// WorldObject views.
inline constexpr guest::Entry<0x1096E3, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kCompactWorldObjectConstruct;
inline constexpr guest::Entry<0x1095F9, guest::Thiscall, void(uint32_t self)> kCompactWorldObjectDestroy;
inline constexpr guest::Entry<0x109633, guest::Thiscall, void(uint32_t self)> kCompactWorldObjectDraw;
inline constexpr guest::Entry<0x10981E, guest::Thiscall, void(uint32_t self)> kCompactWorldObjectUpdate;
// The first word is the address for the result, so the caller must have room for it in guest
// memory before the call. A host pointer will not do, since only a 32-bit guest address fits.
inline constexpr guest::Entry<0xCEDF7, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t m, uint32_t t)>
    kComputeApproachPoint;
// AnimatedObject::ConstructFromDefinition
inline constexpr guest::Entry<0xFEC14, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t word5)>
    kConstructFromDefinition;
// TargetingAnimatedObject::CountLiveHeldObjects
inline constexpr guest::Entry<0xF88C1, guest::Thiscall, int32_t(uint32_t self)> kCountLiveHeldObjects;
// Unlike the constructors, this takes no `self`, so the caller supplies no storage and works with
// the returned word. It also has a heading between the position and the properties, which makes
// six words instead of five.
inline constexpr guest::Entry<0x10E3F2, guest::Cdecl,
                              uint32_t(uint32_t name, float x, float y, float z, uint32_t heading,
                                       uint32_t properties)>
    kCreateCharacter;
inline constexpr guest::Entry<0xD0ADB, guest::Cdecl, void(uint32_t object)> kDimRenderPartColors;
// Declared double because x86 code hands floating-point results back in an x87 register and not in
// an integer one. The two Thiscall getters below, kGetCurrent and kGetValue, follow the same rule,
// while floats passed as arguments still take one 4-byte word each.
inline constexpr guest::Entry<0x10F035, guest::Cdecl,
                              double(uint32_t object, int32_t p)>
    kDistanceToPlayerHero;
inline constexpr guest::Entry<0xE11DD, guest::Cdecl,
                              uint32_t(uint32_t object, uint32_t model, uint32_t drawWord, uint32_t instance,
                                       uint32_t shadowModel)>
    kDrawHeroCharacter;
// Stores one word at +8 of the behaviour record reached through the effect, replacing the previous
// one. A second call with 0x2222 after 0x1111 leaves 0x2222, and the steering float beside it is
// untouched.
inline constexpr guest::Entry<0xE654F, guest::Thiscall,
                              void(uint32_t self, uint32_t word)>
    kEffectSetLinkedWord;
// NpcType04::EmitNodeBurst
inline constexpr guest::Entry<0x118C89, guest::Thiscall, void(uint32_t self)> kEmitNodeBurst;
inline constexpr guest::Entry<0xD91F8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kExpendableObjectConstruct;
// MemberG::GetCurrent
inline constexpr guest::Entry<0xD7504, guest::Thiscall, double(uint32_t self)> kGetCurrent;
inline constexpr guest::Entry<0xE1B62, guest::Thiscall, uint32_t(uint32_t self)> kGetGlobalService;
// TargetingAnimatedObject::GetValue
inline constexpr guest::Entry<0xF8862, guest::Thiscall, double(uint32_t self)> kGetValue;
// Uses the named entry from the first block as a template argument, which works only because that
// constant is constexpr. The seven unnamed floats are x, y, z and then four more, 28 bytes of
// stack in all.
inline constexpr guest::Entry<kGridCellBurstConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, float, float, float, float, float, float, float)>
    kGridCellBurstConstruct;
inline constexpr guest::Entry<0x108736, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kGroupObjectConstruct;
inline constexpr guest::Entry<0x108795, guest::Thiscall, void(uint32_t self)> kGroupObjectDestroy;
// Starts with the coordinates and has no name word, so it cannot stand in for the constructors
// that begin with one. The two floats after the position come before the two address words.
inline constexpr guest::Entry<0x102E9A, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, float reach, float value,
                                       uint32_t properties, uint32_t target)>
    kHandleValueObjectConstruct;
// The longest constructor here, with nine stack words or 36 bytes. The health float sits between
// integer words. Because integers and floats convert implicitly, a shifted argument list may still
// compile and would pass a converted number in place of an address.
inline constexpr guest::Entry<0xDF818, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t heading, uint32_t definition, float health,
                                       uint32_t properties, uint32_t itemNames)>
    kHeroCharacterBaseConstruct;
inline constexpr guest::Entry<0xDED2D, guest::Thiscall, void(uint32_t self)> kHeroCharacterBaseDestroy;
// Returns a word, whereas kWorldObjectUpdate and kAnimatedObjectUpdate return nothing. Code that
// swaps one for another has to account for that result.
inline constexpr guest::Entry<0xE0363, guest::Thiscall, uint32_t(uint32_t self)> kHeroCharacterBaseUpdateStep;
inline constexpr guest::Entry<0xD150A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t other)>
    kKeyTripleEquals;
// Here the position is a single word, the guest address of the coordinates, and not three floats.
// The heading is signed, unlike in kCreateCharacter, but the bits passed are the same: -1 and
// 0xFFFFFFFF are one word.
inline constexpr guest::Entry<0x1031A8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t properties, uint32_t position, int32_t heading,
                                       float height, float first, float second, int32_t companionMode,
                                       uint32_t sounds)>
    kListedWorldObjectConstruct;
// WorldObject::LivingObjectStep
inline constexpr guest::Entry<0xDBD5E, guest::Thiscall,
                              void(uint32_t self, uint32_t record)>
    kLivingObjectStep;
inline constexpr guest::Entry<0x105EDC, guest::Thiscall, uint32_t(uint32_t self)> kMemberDConstruct;
inline constexpr guest::Entry<0x105EFD, guest::Thiscall, void(uint32_t self)> kMemberDDestroy;
inline constexpr guest::Entry<0xD747A, guest::Thiscall, uint32_t(uint32_t self)> kMemberGConstruct;
// Takes an owner word, which kMemberDConstruct and kMemberGConstruct do not, so the member
// constructors are not interchangeable.
inline constexpr guest::Entry<0x10566A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner)>
    kMemberHConstruct;
inline constexpr guest::Entry<0x1037ED, guest::Thiscall, void(uint32_t self)> kMemberHDestroy;
inline constexpr guest::Entry<0x138C40, guest::Thiscall,
                              void(uint32_t self, int32_t command)>
    kNpcType08ArenaCommand;
inline constexpr guest::Entry<0xF78CE, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kNpcType12Construct;
inline constexpr guest::Entry<0xCF9FC, guest::Cdecl,
                              uint32_t(uint32_t object, uint32_t point)>
    kObjectTurnTowards;
// Takes the address of a position, as kParticleColumnConstruct does. The coordinates must already
// be in guest memory when the call is made.
inline constexpr guest::Entry<0x106B98, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t position)>
    kOriginSettingsConstruct;
inline constexpr guest::Entry<0x1043A1, guest::Thiscall, void(uint32_t self)> kOriginSettingsDestroy;
// Takes x, y and z by value and then the owner, four stack words or 16 bytes. Putting the owner
// first would shift each coordinate by one word.
inline constexpr guest::Entry<0xE6DAE, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t owner)>
    kOwnedMotionObjectConstruct;
inline constexpr guest::Entry<0xFA460, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t position)>
    kParticleColumnConstruct;
inline constexpr guest::Entry<0xCD618, guest::Thiscall, void(uint32_t self)> kPickupObjectLaunch;
// AnimatedObject::PlayAnimation
inline constexpr guest::Entry<0xF8637, guest::Thiscall,
                              void(uint32_t self, uint32_t animation, uint32_t flags)>
    kPlayAnimation;
inline constexpr guest::Entry<0xD9277, guest::Thiscall, void(uint32_t self)> kPrepareObjectRenderNow;
// FloatingBody::PushFrom
inline constexpr guest::Entry<0xDC793, guest::Thiscall,
                              void(uint32_t self, uint32_t other, float strength)>
    kPushFrom;
inline constexpr guest::Entry<0xF7922, guest::Cdecl, uint32_t(uint32_t out)> kRandomDirection;
// Object first, then name; kReadDefinitionValuePair has the same order. Both are uint32_t, so the
// compiler does not notice a swap.
inline constexpr guest::Entry<0xCF6E2, guest::Cdecl,
                              void(uint32_t object, uint32_t name)>
    kReadDefinitionBehaviour;
inline constexpr guest::Entry<0xCE281, guest::Cdecl,
                              void(uint32_t object, uint32_t name)>
    kReadDefinitionValuePair;
// HeroCharacter::ResetFromPowerState
inline constexpr guest::Entry<0x7F3E8, guest::Thiscall,
                              void(uint32_t self, float x, float y, float z)>
    kResetFromPowerState;
// Built from a subsystem number and an offset rather than an image address, like
// kGridCellBurstConstruct. To move the routine, change the constant in the first block and this
// view follows.
inline constexpr guest::Entry<kRingBlastAroundObjectAt, guest::Cdecl, void(uint32_t)> kRingBlastAroundObject;
// The accessor every class whose member lies at +4 shares: the member's address.
inline constexpr uint32_t kGetMember4AddressAt = 0x104686;
inline constexpr guest::Entry<0x108517, guest::Thiscall, uint32_t(uint32_t self)> kScriptRefPairConstruct;
inline constexpr guest::Entry<0x108550, guest::Thiscall, void(uint32_t self)> kScriptRefPairDestroy;
// Both words are guest addresses of objects: `self` receives and `source` is read from. The
// constructor for the receiving side is the next view.
inline constexpr guest::Entry<0xD6773, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source)>
    kScriptRefWithByteAssign;
inline constexpr guest::Entry<0xD0D37, guest::Thiscall, uint32_t(uint32_t self)> kScriptRefWithByteConstruct;
// MemberG::SetCurrent
inline constexpr guest::Entry<0xD74F6, guest::Thiscall, void(uint32_t self, float value)> kSetCurrent;
// TargetingAnimatedObject::SetDestination
inline constexpr guest::Entry<0xF89F7, guest::Thiscall,
                              void(uint32_t self, uint32_t point, uint32_t flag)>
    kSetDestination;
// ParticleColumn::SetMode
inline constexpr guest::Entry<0xFA51A, guest::Thiscall, void(uint32_t self, int32_t mode)> kSetMode;
// ListedWorldObject::SetObjectMode
inline constexpr guest::Entry<0xFA3DE, guest::Thiscall, void(uint32_t self, int32_t mode)> kSetObjectMode;
// TargetingAnimatedObject::SetTargetFading
inline constexpr guest::Entry<0xF893F, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t object, uint32_t flag)>
    kSetTargetFading;
// TargetingAnimatedObject::SetTargetRising
inline constexpr guest::Entry<0xF8887, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t object, uint32_t flag)>
    kSetTargetRising;
// TargetingAnimatedObject::SetValue
inline constexpr guest::Entry<0xF8848, guest::Thiscall, void(uint32_t self, float value)> kSetValue;
inline constexpr guest::Entry<0x10849B, guest::Thiscall, uint32_t(uint32_t self)> kSimplePartsConstruct;
inline constexpr guest::Entry<0x1050EA, guest::Thiscall, void(uint32_t self)> kSimplePartsDestroy;
inline constexpr guest::Entry<0xF799A, guest::Thiscall, void(uint32_t self)> kSlotSpawnTargetDestroy;
// Takes only the source and returns nothing, so the caller gets no handle to whatever results.
// kSpawnHoveringObject has the same parameter but does return a word.
inline constexpr guest::Entry<0xCE506, guest::Cdecl, void(uint32_t source)> kSpawnDestructionDrop;
inline constexpr guest::Entry<0xF85A5, guest::Cdecl, uint32_t(uint32_t source)> kSpawnHoveringObject;
inline constexpr guest::Entry<0x1011AE, guest::Thiscall, void(uint32_t self)> kSpinningObjectExpire;
// TargetingAnimatedObject::StartTargetSequence
inline constexpr guest::Entry<0xF8983, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t object, uint32_t flag)>
    kStartTargetSequence;
// CompactWorldObject::TakeDamage
inline constexpr guest::Entry<0x109FF9, guest::Thiscall, void(uint32_t self, uint32_t record)> kTakeDamage;
inline constexpr guest::Entry<0x1074C9, guest::Thiscall, uint32_t(uint32_t self)> kTargetScriptSlotConstruct;
inline constexpr guest::Entry<0x107502, guest::Thiscall, void(uint32_t self)> kTargetScriptSlotDestroy;
// WorldObject::UpdateAttachCounter
inline constexpr guest::Entry<0xD9FD1, guest::Thiscall, void(uint32_t self)> kUpdateAttachCounter;
// Takes the addresses of two vectors, not their components, so both must lie in guest memory. It
// is a method, so the first goes in as `self` and the second on the stack.
inline constexpr guest::Entry<0xCDB91, guest::Thiscall, uint32_t(uint32_t self, uint32_t other)> kVec3Equal;
// `self` is an address the caller provides, so storage has to exist before the call. The name and
// properties words surround the three coordinates, 20 bytes of stack in total.
inline constexpr guest::Entry<0xDA58E, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kWorldObjectConstruct;
inline constexpr guest::Entry<0xD9E96, guest::Thiscall, void(uint32_t self)> kWorldObjectDestroy;
inline constexpr guest::Entry<0xDABA7, guest::Thiscall, void(uint32_t self)> kWorldObjectDraw;
// Takes one extra word besides the object, unlike the destroy, draw and update views beside it.
// Leaving that word out would make the routine remove 4 bytes that were never pushed.
inline constexpr guest::Entry<0xDB7C1, guest::Thiscall,
                              void(uint32_t self, uint32_t word)>
    kWorldObjectShatter;
inline constexpr guest::Entry<0xDB4D8, guest::Thiscall, void(uint32_t self)> kWorldObjectUpdate;

}  // namespace world
