// Character's routines: construction and teardown, the member accessors, the per-frame
// step, the damage entry and the event entry.

#include "title/members/character.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/math/vector.h"
#include "title/members/member_calls.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Runs a game character that lives in guest memory: every routine gets its address as `self`,
// finds the embedded members at fixed offsets and mostly acts by calling slots of their tables.
// Construction builds the base object, then the members, applies the definition and takes one
// neutral motion step; the frame update sends a similar step record to the shared object update.
// Damage passes from the components to health and state bits, then to motion and parts, and may
// turn the character towards its attacker. Saving and loading share one snapshot layout, and
// health at or below zero means defeated throughout.
constexpr guest::ImageConstant<float, 0x1B3D70> kCharacterOne;
// A hit must exceed this amount, not just equal it, before a surviving character gets state bit
// 0x400000.
constexpr guest::ImageConstant<float, 0x1B3D48> kCharacterHurtAmount;
// Lower bound for the radius that UpdateFrame passes to the activation check.
constexpr guest::ImageConstant<float, 0x1B4A94> kCharacterMinimumRadius;
// A value of 0 under this key makes Construct finish by putting the character in list state 0x40.
constexpr uint32_t kCharacterAwakeKey = 0x1BA3C8;
constexpr uint32_t kCharacterBlockerMaskSlot = 19;  // () -> the 16-bit blocker mask
// What the definition its constructor applies hands on: two integers, the impact kind and the scale.
constexpr uint32_t kCharacterDefinitionValueSlot8 = 8, kCharacterImpactKindSlot = 10,
                   kCharacterDefinitionValueSlot12 = 12, kCharacterSetScaleSlot = 14;
// The height setter scripts call, the notice sent around a point and a script's one-word operation.
constexpr uint32_t kCharacterSetHeightSlot = 6, kCharacterAreaNoticeSlot = 30, kCharacterScriptOperationSlot = 33;

// The vertical difference comes first, as in the usual atan2 order; swapping the arguments would
// mirror the heading TakeHit computes.
constexpr guest::Entry<0x38BDE, Cdecl, int32_t(float a, float b)> kCharacterAtan2Angle16;
// This is the address of a word, not the level itself, so LoadState loads the word each time it
// needs the level.
constexpr uint32_t kCharacterLevelWord = 0x2AFD54;
// The members' own construction and teardown.

// The health member's slots.
constexpr uint32_t kHealthFlags = 5;
// The maximum and current values come back as double while the setter takes a float, so every
// write narrows the result.
constexpr uint32_t kHealthMaximum = 7;
constexpr uint32_t kHealthCurrent = 9;
constexpr uint32_t kHealthSetCurrent = 10;

// Pure address arithmetic with no load, valid even before the member is constructed. The parts sit
// at +88, so a character at 0x1000 has them at 0x1058.
uint32_t Member(uint32_t self, size_t offset) { return self + uint32_t(offset); }

// Goes through the health member's table, so that member must already be constructed. Callers ask
// again after a write instead of reusing the number they passed in.
double Health(X86Context& c, uint32_t self) {
  return MemberSlot<double(uint32_t)>(c, Member(self, offsetof(Character, health)), kHealthCurrent);
}

// Fills a neutral step: unit scale, no displacement and no turn, so parts can be stepped without
// being asked to move. The flags must start at 0 because UpdateFrame ORs its transition bits into
// them.
void BuildStepRecord(world::MotionStep& r, uint32_t self) {
  r.object = self;
  r.scale = kCharacterOne();
  r.displacement = {0.0f, 0.0f, 0.0f};
  r.turn = 0;
  r.flags = 0;
}

// SaveState and LoadState both derive their return value from the stored flags here, so they agree
// on the length of a record. Flags 5 give 16 bytes; flags 9 include the position bit and give 28.
uint32_t SnapshotSize(uint32_t flags) {
  return (flags & kSnapshotHasPosition) ? uint32_t(sizeof(CharacterSnapshot)) : 16u;
}

}  // namespace

// Returns `self`, as a constructor called by address does. The unnamed word before `properties` is
// not used, but it must stay in the signature to keep the argument layout.
uint32_t Character::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t,
                              uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored after the base constructor has run, so that later calls through the object's table,
  // starting with those made while the definition is applied, reach this class's slots.
  memory::Store32(self, kCharacterVtable);
  // The parts are the one member whose constructor also receives the character's address.
  kCharacterPartsConstruct(c, Member(self, offsetof(Character, parts)), self);
  world::kMemberDConstruct(c, Member(self, offsetof(Character, heldBy)));
  kMemberEConstruct(c, Member(self, offsetof(Character, holding)));
  components::kMemberBConstruct(c, Member(self, offsetof(Character, motion)));
  world::kScriptRefPairConstruct(c, Member(self, offsetof(Character, hooks)));
  world::kMemberGConstruct(c, Member(self, offsetof(Character, health)));
  mainloop::kMemberAConstruct(c, Member(self, offsetof(Character, render)));
  BuildOwnedObjectListInPlace(Member(self, offsetof(Character, components)));
  MembersChangeLowMask(c, self, 0x80000000u, 0);
  const uint32_t d = Member(self, offsetof(Character, heldBy));
  // Clears flag bit 0 of the held-by member and then sets bit 2, the same pair of changes
  // ResetToDormant makes. Flags of 0x03 become 0x02 here and 0x06 after the next call.
  MemberSlot<void(uint32_t, uint32_t)>(c, d, kMemberDSlotSetFlags,
                                       uint32_t(MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotGetFlags) & ~1u));
  // Reads the flags again rather than reusing the earlier value, otherwise this write would bring
  // bit 0 back.
  MemberSlot<void(uint32_t, uint32_t)>(c, d, kMemberDSlotSetFlags,
                                       uint32_t(MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotGetFlags) | 4u));
  // Applying the definition calls setters through the character's own table, so it has to follow
  // the table store and the member constructors.
  mainloop::kApplyDefinition(c, self);
  {
    // The step record is passed on by guest address, so it is allocated in a guest stack frame
    // instead of as a host local. That address must not be kept beyond this block.
    guest::StackFrame frame(c);
    auto record = frame.New<world::MotionStep>();
    BuildStepRecord(*record, self);
    const uint32_t parts = Member(self, offsetof(Character, parts));
    const uint32_t a = MemberOf(c, parts, kPartsSlotController);
    // The request goes in before the controller is stepped, so the first step already sees it.
    MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, a, kControllerSlotRequest, self, 1u);
    const uint32_t a2 = MemberOf(c, parts, kPartsSlotController);
    MemberSlot<void(uint32_t, uint32_t)>(c, a2, 1, record.address);
    // The animated part is stepped after the controller and with the same record, so anything the
    // controller writes into the record reaches the animation.
    const uint32_t b = MemberOf(c, parts, kPartsSlotAnimatedPart);
    MemberSlot<void(uint32_t, uint32_t, float)>(c, b, 1, record.address, kCharacterOne());
  }
  // Comes last, once the members are built and the first step is done, so the character enters the
  // list fully set up.
  if (core::kGetPropertyInt(c, self, kCharacterAwakeKey, 0) == 0) core::kEnterListState40(c, self);
  return self;
}
GUEST_ROUTINE(0x1087B8, Character::Construct, Thiscall);

// Undoes Construct in reverse order: components first, the base object last. Restoring this
// class's table at the start makes calls during teardown resolve to Character's slots, even when a
// derived class's destructor led here.
void Character::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kCharacterVtable);
  effects::kOwnedObjectListDestroy(c, Member(self, offsetof(Character, components)));
  // The render member, like the motion member below, has only its table pointer put back; no
  // destroy routine is called for either.
  memory::Store32(Member(self, offsetof(Character, render)), kMemberAVtable);
  world::kScriptRefPairDestroy(c, Member(self, offsetof(Character, hooks)));
  memory::Store32(Member(self, offsetof(Character, motion)), kMemberBVtable);
  kMemberEDestroy(c, Member(self, offsetof(Character, holding)));
  world::kMemberDDestroy(c, Member(self, offsetof(Character, heldBy)));
  kCharacterPartsDestroy(c, Member(self, offsetof(Character, parts)));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x10894B, Character::Destroy, Thiscall);

// Bit 0 of `flags` decides whether the memory is freed: 1 destroys and frees, 0 only destroys, as
// for an object embedded in another. The address is returned in both cases, but after a free it
// must not be dereferenced.
uint32_t Character::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10959B, Character::DeletingDestructor, Thiscall);

// This and the six accessors below return an address inside the character without reading memory.
// The caller does not own the result, and it stays good only as long as the character does. Code
// holding just an object address reaches them through table slots 34 and 36 to 41.
uint32_t Character::GetMemberB(uint32_t self) { return Member(self, offsetof(Character, motion)); }
GUEST_ROUTINE(0x10891A, Character::GetMemberB, Thiscall);
uint32_t Character::GetMemberE(uint32_t self) { return Member(self, offsetof(Character, holding)); }
GUEST_ROUTINE(0x108921, Character::GetMemberE, Thiscall);
uint32_t Character::GetMemberD(uint32_t self) { return Member(self, offsetof(Character, heldBy)); }
GUEST_ROUTINE(0x108928, Character::GetMemberD, Thiscall);
uint32_t Character::GetScriptRefPair(uint32_t self) { return Member(self, offsetof(Character, hooks)); }
GUEST_ROUTINE(0x10892F, Character::GetScriptRefPair, Thiscall);
uint32_t Character::GetMemberA(uint32_t self) { return Member(self, offsetof(Character, render)); }
GUEST_ROUTINE(0x108936, Character::GetMemberA, Thiscall);
uint32_t Character::GetMemberG(uint32_t self) { return Member(self, offsetof(Character, health)); }
GUEST_ROUTINE(0x10893D, Character::GetMemberG, Thiscall);
uint32_t Character::GetOwnedObjectList(uint32_t self) { return Member(self, offsetof(Character, components)); }
GUEST_ROUTINE(0x108944, Character::GetOwnedObjectList, Thiscall);

// The slots of the class's table whose routines are known, and those its own routines call on
// themselves that live at places of the image nothing names: the move (the game object's own), the
// position (+56), the heading setter (the game object's indexed setter, low 16 bits), the radius
// (+8) and the parts (+88). The per-step update and the attach operation the character classes
// override are the class's own routines; its contact test and the value its damage entry reads
// (slot 9) live at places nothing names, and so do the game object's own queries every object
// answers (heading, radius setter, height, scale, blocker mask), its drawing, and the setters the
// definition its constructor applies calls (two integers, the impact kind and the scale), the
// height setter and one-word operation scripts call and the notice sent around a point.
GUEST_IMAGE_VTABLE(kCharacterVtable, "Character",
                   guest::Slot<Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo,
                                                                               "Character slot 0 (move to)"),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition, "Character slot 1 (position)"),
                   guest::Slot<Thiscall, void(uint32_t self, uint32_t heading)>(kObjSetHeading,
                                                                              "Character slot 2 (set heading)"),
                   guest::Slot<Thiscall, uint16_t(uint32_t self)>(core::kSlotHeading, "Character slot 3 (heading)"),
                   guest::Slot<Thiscall, void(uint32_t self, float radius)>(core::kSlotSetRadius,
                                                                           "Character slot 4 (set radius)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(core::kSlotRadius, "Character slot 5 (radius)"),
                   guest::Slot<Thiscall, void(uint32_t self, float height)>(kCharacterSetHeightSlot,
                                                                           "Character slot 6 (set height)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(core::kSlotHeight, "Character slot 7 (height)"),
                   guest::Slot<Thiscall, void(uint32_t self, int32_t value)>(kCharacterDefinitionValueSlot8,
                                                                            "Character slot 8 (definition value)"),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(kObjSlot9, "Character slot 9 (reaction value)"),
                   guest::Slot<Thiscall, void(uint32_t self, int32_t kind)>(kCharacterImpactKindSlot,
                                                                           "Character slot 10 (set impact kind)"),
                   guest::Slot<Thiscall, void(uint32_t self, int32_t value)>(kCharacterDefinitionValueSlot12,
                                                                            "Character slot 12 (definition value)"),
                   guest::Slot<Thiscall, void(uint32_t self, float scale)>(kCharacterSetScaleSlot,
                                                                          "Character slot 14 (set scale)"),
                   guest::Slot<Thiscall, double(uint32_t self)>(core::kSlotScale, "Character slot 15 (scale)"),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCharacterBlockerMaskSlot,
                                                                  "Character slot 19 (blocker mask)"),
                   guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "Character::UpdateFrame", 0x1089A4),
                   guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "Character slot 23 (draw)"),
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t other)>(core::kSlotNoCollide,
                                                                                  "Character slot 24 (contact test)"),
                   guest::Slot<Thiscall, void(uint32_t self, uint32_t code, uint32_t object)>(
                       core::kSlotContact, "Character::PostEvent", 0x1095B7),
                   guest::Slot<Thiscall, void(uint32_t self, uint32_t a, float radius, float x, float y, float z,
                                              uint32_t b)>(kCharacterAreaNoticeSlot, "Character slot 30 (area notice)"),
                   guest::Slot<Thiscall, void(uint32_t self, uint32_t word)>(kCharacterScriptOperationSlot,
                                                                            "Character slot 33 (script operation)"),
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(20, "Character::DeletingDestructor",
                                                                                0x10959B),
                   guest::Slot<Thiscall, void(uint32_t self, uint32_t hit)>(29, "Character::TakeHit", 0x108A5F),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(34, "Character::GetMemberB", 0x10891A),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(kObjParts, "Character slot 35 (parts)"),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(36, "Character::GetMemberE", 0x108921),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(37, "Character::GetMemberD", 0x108928),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(38, "Character::GetMemberA", 0x108936),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(39, "Character::GetScriptRefPair", 0x10892F),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(40, "Character::GetMemberG", 0x10893D),
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(41, "Character::GetOwnedObjectList", 0x108944));

// Detects a change of state bit 0x10 across the activation check and reports it to the frame
// update through the record's flags.
void Character::UpdateFrame(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto record = frame.New<world::MotionStep>();
  BuildStepRecord(*record, self);
  // Must be sampled before the activation call, which may change the bit; sampled later, both
  // readings would match and no transition would be seen.
  const uint32_t before = uint32_t(core::kGetStateMask(c, self)) & 0x10;
  const uint32_t origin = MemberOf(c, MemberOf(c, self, kObjParts), kPartsSlotOrigin);
  double radius = MemberSlot<double(uint32_t)>(c, origin, 9);
  const float minimum = kCharacterMinimumRadius();
  if (!(radius > minimum)) radius = minimum;  // a tie or a NaN takes the constant
  // The fraction is dropped after the lower bound is applied, so a radius of 300.7 that exceeds
  // the minimum is passed as 300.
  core::kUpdateActivationByDistance(c, self, fpu::Truncate(radius));
  const uint32_t after = uint32_t(core::kGetStateMask(c, self)) & 0x10;
  // Flag 1 means bit 0x10 has just been set and flag 2 that it has just been cleared. The two
  // conditions exclude each other, and an unchanged bit leaves the flags at 0.
  if (before == 0 && after != 0) record->flags |= 1;
  if (before != 0 && after == 0) record->flags |= 2;
  mainloop::kUpdateObjectFrame(c, self, record.address);
}
GUEST_ROUTINE(0x1089A4, Character::UpdateFrame, Thiscall);

// `h` is the address of the hit record; this routine reads the attacker's handle at +4, the damage
// as a float at +8 and the reaction bits in the byte at +19.
void Character::TakeHit(X86Context& c, uint32_t self, uint32_t h) {
  const uint32_t health = Member(self, offsetof(Character, health));
  // Taken before any member sees the hit, so the comparison further down covers everything the hit
  // caused.
  const double old = Health(c, self);
  // A held character ignores the hit entirely: no damage, no forwarding to its members and no
  // turn.
  if (MemberSlot<uint8_t(uint32_t)>(c, Member(self, offsetof(Character, heldBy)), kMemberDSlotIsHeld) != 0) return;
  // The components get the record before the damage is loaded from it, so an amount they change
  // there is the one subtracted.
  MemberSlot<void(uint32_t, uint32_t)>(c, Member(self, offsetof(Character, components)), 8, h);
  const float amount = memory::LoadF32(h + 8);
  // A character already at zero, or one with bit 32 of the 64-bit health flags set, loses no
  // health. The hit still goes on to motion and parts below.
  if (Health(c, self) > 0.0 &&
      ((MemberSlot<uint64_t(uint32_t)>(c, health, kHealthFlags) >> 32) & 1) == 0) {
    // Nothing is clamped here: 3 health and a hit of 5 hand -2 to the setter, which is why the
    // defeat tests use <= 0 and not equality.
    const double v = fpu::Round(c, Health(c, self) - amount);
    MemberSlot<void(uint32_t, float)>(c, health, kHealthSetCurrent, float(v));
    // A survivor of a strong hit gets 0x400000, and a character brought to zero or below gets
    // 0x2800200 instead, however strong the hit. A weaker hit that leaves some health raises
    // neither.
    if (amount > kCharacterHurtAmount() && Health(c, self) > 0.0)
      MembersChangeLowMask(c, self, 0x400000, 0);
    else if (Health(c, self) <= 0.0)
      MembersChangeLowMask(c, self, 0x2800200, 0);
  }
  MemberSlot<void(uint32_t, uint32_t)>(c, Member(self, offsetof(Character, motion)), kMemberBSlotAddHit, h);
  MemberSlot<void(uint32_t, uint32_t)>(c, Member(self, offsetof(Character, parts)), kPartsSlotHit, h);
  // Health must have fallen during this call and ended at or below zero, so the drop appears once:
  // going from 4 to 0 spawns it, while another hit at 0 finds nothing lost. Reading health again
  // also counts changes made by the motion and parts calls.
  const double now = Health(c, self);
  if (old > now && now <= 0.0) world::kSpawnDestructionDrop(c, self);
  const uint32_t g = MemberOf(c, self, kObjMemberG);
  // Only a character still alive goes on to turn; written this way, the test also returns for a
  // NaN.
  if (!(MemberSlot<double(uint32_t)>(c, g, kHealthCurrent) > 0.0)) return;
  const uint8_t reaction = memory::Load8(h + 19);
  // Bits 2 to 6 of the reaction byte ask for a reaction, so 0x83 stops here and 0x08 continues. A
  // handle equal to 0 names no attacker, and there is nothing to face.
  if ((reaction & 0x7C) == 0 || kMembersHandleDiffers(c, h + 4, 0) == 0) return;
  // Only a slot 9 value of 2 or more together with bit 0x04 keeps the heading. With a value of 2,
  // reaction 0x04 does not turn the character but 0x08 does; with a value of 1 both do.
  if (MemberSlot<int32_t(uint32_t)>(c, self, kObjSlot9) < 2 || (reaction & 0x04) == 0) {
    // The difference is attacker minus self, so the angle points at the attacker: from (2, 3)
    // towards (5, 3) gives dx 3, dy 0 and angle 0. The third coordinate is not read, so a height
    // difference has no effect.
    const float ax = memory::LoadF32(MemberOf(c, core::kObjectHandleGet(c, h + 4), kObjPosition));
    const float sx = memory::LoadF32(MemberOf(c, self, kObjPosition));
    const float dx = float(fpu::Round(c, double(ax) - sx));
    const float ay = memory::LoadF32(MemberOf(c, core::kObjectHandleGet(c, h + 4), kObjPosition) + 4);
    const float sy = memory::LoadF32(MemberOf(c, self, kObjPosition) + 4);
    const float dy = float(fpu::Round(c, double(ay) - sy));
    const int32_t angle = kCharacterAtan2Angle16(c, dy, dx);
    // The setter uses the low 16 bits, so a negative angle wraps into range: -0x4000 is passed as
    // 0xFFFFC000 and becomes heading 0xC000.
    MemberSlot<void(uint32_t, uint32_t)>(c, self, kObjSetHeading, uint32_t(angle));
  }
}
GUEST_ROUTINE(0x108A5F, Character::TakeHit, Thiscall);

// Wraps the event in a temporary record naming this character, the code and the other object, then
// broadcasts it to the members.
void Character::PostEvent(X86Context& c, uint32_t self, uint32_t code, uint32_t object) {
  // Called for its effect alone, before any member hears of the event; the returned byte is
  // dropped.
  MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, self, kObjMemberD), kMemberDSlotReleasePending);
  guest::StackFrame frame(c);
  auto record = frame.New<world::RefRecord>();
  effects::kRefRecordConstruct(c, record.address, self, code, object);
  world::kBroadcastToMembers(c, self, record.address);
  // The links are released while the record's memory is still valid, since the frame gives that
  // memory up on return.
  math::kReleaseLinks(c, record.address + offsetof(world::RefRecord, striker));
}
GUEST_ROUTINE(0x1095B7, Character::PostEvent, Thiscall);

// Whether a position follows is decided only while writing, so the caller must provide room for
// all 28 bytes and advance by the returned size.
uint32_t Character::SaveState(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t parts = Member(self, offsetof(Character, parts));
  const uint32_t health = Member(self, offsetof(Character, health));
  memory::Store32(out + offsetof(CharacterSnapshot, variantBits),
                  MemberSlot<uint32_t(uint32_t)>(c, MemberOf(c, self, kObjMemberA), 7));
  const double current = Health(c, self);
  const double maximum = MemberSlot<double(uint32_t)>(c, health, kHealthMaximum);
  // Health is kept as a share of the maximum, so it scales with the maximum in force at load: 30
  // of 120 is saved as 0.25 and comes back as 50 if the maximum is then 200.
  memory::StoreF32(out + offsetof(CharacterSnapshot, healthFraction), float(fpu::Round(c, current / maximum)));
  // The two low bits are left out of the snapshot: 0xB7 is stored as 0x2D.
  memory::Store32(out + offsetof(CharacterSnapshot, flags70), uint32_t(memory::Ref<core::GameObject>(self).flags70 >> 2));
  uint32_t flags = 0;
  // All three bits of 0x208200 are needed for the disabled flag. A state of 0x200200 falls to the
  // second case, and 0x8200 sets neither flag, so the two are never saved together.
  if ((uint32_t(core::kGetStateMask(c, self)) & 0x208200) == 0x208200)
    flags = kSnapshotDisabled;
  else if (uint32_t(core::kGetStateMask(c, self)) & 0x200000)
    flags = kSnapshotState200000;
  // The controller's bit 0x4 matters only for a defeated character, because LoadState uses it to
  // choose the pose state.
  if (Health(c, self) <= 0.0) {
    const uint32_t a = MemberOf(c, parts, kPartsSlotController);
    if (MemberSlot<uint8_t(uint32_t)>(c, a, 8) & 0x4) flags |= kSnapshotFellSoft;
  }
  // A position is saved only while the character is held; otherwise the record ends after the
  // flags and loading leaves the position alone.
  if (MemberSlot<uint8_t(uint32_t)>(c, Member(self, offsetof(Character, heldBy)), kMemberDSlotIsHeld) != 0)
    flags |= kSnapshotHasPosition;
  memory::Store32(out + offsetof(CharacterSnapshot, flags), flags);
  if (flags & kSnapshotHasPosition) {
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t p = MemberOf(c, MemberOf(c, parts, kPartsSlotOrigin), 11);
      // Copied as raw words, so the coordinates keep their exact bit patterns.
      memory::Store32(out + offsetof(CharacterSnapshot, position) + 4 * i, memory::Load32(p + 4 * i));
    }
  }
  return SnapshotSize(flags);
}
GUEST_ROUTINE(0x108C22, Character::SaveState, Thiscall);

// Applies the fields in an order that matters: health is restored before the defeat test reads it.
// The character must already be constructed, since its members are called from the first step.
uint32_t Character::LoadState(X86Context& c, uint32_t self, uint32_t in) {
  const uint32_t parts = Member(self, offsetof(Character, parts));
  const uint32_t health = Member(self, offsetof(Character, health));
  MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjMemberA), 8,
                                       memory::Load32(in + offsetof(CharacterSnapshot, variantBits)));
  const double maximum = MemberSlot<double(uint32_t)>(c, MemberOf(c, self, kObjMemberG), kHealthMaximum);
  const float fraction = memory::LoadF32(in + offsetof(CharacterSnapshot, healthFraction));
  MemberSlot<void(uint32_t, float)>(c, health, kHealthSetCurrent, float(fpu::Round(c, maximum * fraction)));
  uint8_t& flags70 = memory::Ref<core::GameObject>(self).flags70;
  // The saved bits go back above the two low bits, which keep their live values: 0x2D loaded over
  // a byte ending in 01 gives 0xB5.
  flags70 = uint8_t((flags70 & 3) | (memory::Load8(in + offsetof(CharacterSnapshot, flags70)) << 2));
  const uint32_t flags = memory::Load32(in + offsetof(CharacterSnapshot, flags));
  if (flags & kSnapshotDisabled)
    core::kSetObjectDisabled(c, self);
  else if (flags & kSnapshotState200000)
    MembersChangeLowMask(c, self, 0x200000, 0);
  if (Health(c, self) <= 0.0) {
    // The saved flag picks controller state 4 or 512, and that state is set before request 18 is
    // made.
    MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, parts, kPartsSlotController),
                                                      kControllerSlotSetState, self,
                                                      (flags & kSnapshotFellSoft) ? 4u : 512u);
    MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, parts, kPartsSlotController),
                                                      kControllerSlotRequest, self, 18u);
    // Raises the same bits as a defeating hit but does not go through TakeHit, so loading a
    // defeated character spawns no second drop.
    MembersChangeLowMask(c, self, 0x2800200, 0);
    core::kEnterListState80(c, self);
    guest::StackFrame frame(c);
    auto record = frame.New<world::MotionStep>();
    // A neutral step, run through the controller and then the animated part as in Construct,
    // carries the new state into the pose without asking for movement.
    BuildStepRecord(*record, self);
    MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, parts, kPartsSlotController), 1, record.address);
    MemberSlot<void(uint32_t, uint32_t, float)>(c, MemberOf(c, parts, kPartsSlotAnimatedPart), 1, record.address,
                                                kCharacterOne());
    const uint32_t p = MemberOf(c, self, kObjPosition);
    const float r = float(MemberSlot<double(uint32_t)>(c, self, kObjSize));
    // Needs the level word to be filled in already; the floor height found under the character is
    // handed to the render member.
    const double h = core::kFloorHeightAt(c, memory::Load32(kCharacterLevelWord), memory::LoadF32(p),
                                             memory::LoadF32(p + 4), memory::LoadF32(p + 8), r);
    MemberSlot<void(uint32_t, float)>(c, Member(self, offsetof(Character, render)), 16, float(h));
  }
  if (flags & kSnapshotHasPosition) {
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    for (uint32_t i = 0; i < 3; ++i)
      memory::Store32(v.address + 4 * i, memory::Load32(in + offsetof(CharacterSnapshot, position) + 4 * i));
    // The same vector goes to the character and then to the origin part, which is where SaveState
    // read it from.
    MemberSlot<void(uint32_t, uint32_t)>(c, self, kObjSetPosition, v.address);
    MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, parts, kPartsSlotOrigin), 10, v.address);
  }
  return SnapshotSize(flags);
}
GUEST_ROUTINE(0x108D42, Character::LoadState, Thiscall);

namespace {
constexpr uint32_t kCharacterTable = kCharacterVtable;
// Gives the same address as the offset arithmetic used elsewhere, so UpdateFrame, which asks
// through the slot, and Construct, which does not, work on the same parts.
uint32_t CharacterPartsStandIn(uint32_t self) { return self + uint32_t(offsetof(Character, parts)); }
// The value the damage entry compares with 2 before it turns the character towards its attacker:
// 0, the plain one, so a reaction hit turns it (the whole word, as the entry reads it).
uint32_t CharacterReactionValueStandIn(uint32_t) { return 0; }
// Character's own contact test: 0, the pair may collide, as every game object's.
uint32_t CharacterContactTestStandIn(uint32_t, uint32_t) { return 0; }
}  // namespace

// These entries cover the slots that the table above lists without an image address; those listed
// with one are served by the routines bound beside their definitions. The slot index, signature
// and calling convention must agree with the table's declaration, or a call would pass its
// arguments wrongly. The templates take the table as an argument, so each table gets its own
// instance.
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotMoveTo, core::SlotMoveTo<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotRadius, core::SlotRadius<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotPosition, core::SlotPosition<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kObjSetHeading, core::SlotSetHeading<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kObjParts, CharacterPartsStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotHeading, core::SlotHeading<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotSetRadius, core::SlotSetRadius<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotHeight, core::SlotHeight<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kObjSlot9, CharacterReactionValueStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotScale, core::SlotScale<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterBlockerMaskSlot, core::SlotBlockerMask<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotDraw, core::SlotDraw<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, core::kSlotNoCollide, CharacterContactTestStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterDefinitionValueSlot8, core::SlotDefinitionValue8<kCharacterTable>,
                       Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterImpactKindSlot, core::SlotSetImpactKind<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterDefinitionValueSlot12, core::SlotDefinitionValue12<kCharacterTable>,
                       Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterSetScaleSlot, core::SlotSetScale<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterSetHeightSlot, core::SlotSetHeight<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterAreaNoticeSlot, core::SlotAreaNotice<kCharacterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCharacterTable, kCharacterScriptOperationSlot, core::SlotScriptOperation<kCharacterTable>,
                       Thiscall);

}  // namespace members
