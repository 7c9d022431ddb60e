// HeroCharacterBase: construction and teardown, the kept state, the small operations, the kind
// tests and music, death and revival, and numbers from the text database for the object's
// definition record.

#include "title/world/hero_character_base.h"

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/main/game_state.h"
#include "title/session/level_load.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/animation_controller.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

// The column keys of the definition numbers, one word per index.
constexpr uint32_t kHeroDefinitionKeys = 0x1E54AC;
constexpr uint32_t kHeroDatabaseNumberSlot = 4;
constexpr uint32_t kHeroDefinitionTextSize = 64;
constexpr uint32_t kHeroDefinitionPrefix = 2;  // "~~"
// The entry kind that holds a number.
constexpr uint32_t kHeroNumberEntry = 1;

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The signature has no parameters, so a call passes nothing by itself. The destructor therefore
// loads ecx by hand before calling it.
constexpr Entry<0xE1B16, guest::Conv<guest::kKeepsEax | guest::kKeepsEcx | guest::kKeepsEdx>, void()> kHeroDoNothing;

constexpr guest::ImageConstant<float, 0x1B59A0> kHeroTurnRate;
constexpr guest::ImageConstant<float, 0x1B4798> kHeroSearchRadius;
// This is the address of a one-byte counter in the image, not a count. All objects built by the
// constructor draw from it.
constexpr uint32_t kHeroStaggerCounter = 0x2C2F07;
constexpr uint32_t kHeroPassiveKey = 0x1C3980, kHeroDisabledKey = 0x1BA3C8, kHeroTextKey = 0x1C3974;
constexpr uint32_t kHeroMarkKeys[3] = {0x1C396C, 0x1C3964, 0x1C395C};

// Field offsets only the constructor and destructor use.
constexpr uint32_t kHeroSecond = 88, kHeroSpawn = 136, kHeroBornTick = 504, kHeroEmptyMember = 544,
                   kHeroRenderPart = 616, kHeroDriver = 664, kHeroOwned = 832, kHeroMotion = 844;

// Writes 12 consecutive bytes from `at`. The spawn point at 136 thus fills 136 to 147, and the
// goal begins directly behind it at 148.
void HeroStorePoint(uint32_t at, float x, float y, float z) {
  memory::StoreF32(at, x);
  memory::StoreF32(at + 4, y);
  memory::StoreF32(at + 8, z);
}

}  // namespace

// Works in a fixed order: the base object, both virtual tables, plain fields, embedded members,
// state bits, and last the properties that adjust those defaults. Returns `self`, which is also
// the address the members are built into; nothing is allocated here.
uint32_t HeroCharacterBaseConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                    uint32_t heading, uint32_t definition, float health, uint32_t properties,
                                    uint32_t itemNames) {
  // The base constructor must come first. Both virtual tables are stored after it so the object
  // ends up with this class's tables, and the property reads near the end depend on the
  // `properties` handed over here.
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kHeroCharacterVtable);
  memory::Store32(self + kHeroSecond, kHeroSecondVtable);
  memory::Store32(self + 92, 0);
  memory::StoreF32(self + kHeroHeightRef, 0.0f);
  memory::Store32(self + 100, 0);
  memory::Store8(self + 104, 0);
  memory::Store32(self + 108, 0);
  memory::Store16(self + kHeroWaypoint, 0xFFFF);
  memory::Store8(self + 114, 255);
  memory::StoreF32(self + kHeroTurnRateAt, kHeroTurnRate());
  memory::Store32(self + 120, 0);
  memory::StoreF32(self + kOwnerDisplacement, 0.0f);
  memory::StoreF32(self + kOwnerDisplacement + 4, 0.0f);
  memory::Store16(self + kOwnerStepWord, 0);
  // Spawn, goal and home all start at the same point, so a new object has no distance between
  // where it stands and its goal.
  HeroStorePoint(self + kHeroSpawn, x, y, z);
  HeroStorePoint(self + kHeroGoal, x, y, z);
  memory::Store16(self + 160, 0);
  kAnimationPlayer8Construct(c, self + kOwnerPlayer);

  memory::Store16(self + kHeroMode, 0);
  math::kObjectHandleInit(c, self + kHeroTarget);
  math::kObjectHandleInit(c, self + kHeroSecondTarget);
  memory::Store32(self + kHeroFlags, 0);
  memory::Store32(self + 468, 0);
  memory::Store8(self + 472, 9);
  memory::Store8(self + 473, 4);
  memory::Store32(self + 476, 0);
  // Current and maximum health start equal, so a save taken at once stores the fraction 1.0. The
  // value must not be zero, because saving divides by the maximum.
  memory::StoreF32(self + kHeroHealth, health);
  memory::StoreF32(self + kHeroMaxHealth, health);
  memory::Store16(self + 488, 1);
  memory::Store16(self + 490, 8);
  memory::Store16(self + 492, 0);
  memory::StoreF32(self + 496, 1.0f);
  memory::Store16(self + 500, 1);
  memory::Store32(self + kHeroBornTick, uint32_t(state::GameTick));
  memory::Store32(self + 508, 0);
  // Takes the counter's present value, then advances it, so objects built one after another get
  // successive numbers. The counter is a byte and wraps: at 255 the object gets 255 and the next
  // one gets 0.
  const uint8_t stagger = memory::Load8(kHeroStaggerCounter);
  memory::Store8(self + kHeroStagger, stagger);
  memory::Store8(kHeroStaggerCounter, uint8_t(stagger + 1));
  // Cleared before the properties are read, because the code below only ORs bits 1 and 8 into this
  // byte.
  memory::Store8(self + kHeroPassive, 0);
  memory::Store16(self + 514, 0);
  math::kObjectHandleInit(c, self + kHeroAttacker);
  memory::Store16(self + kHeroSpawnHeading, uint16_t(heading));
  memory::Store32(self + 524, 0);
  memory::Store32(self + 528, 0);
  memory::Store32(self + 532, 0);
  memory::Store32(self + 536, 0);
  memory::Store32(self + kHeroText, 0);
  memory::Store16(self + 580, 300);
  memory::Store16(self + 582, 500);
  memory::Store16(self + 584, 0x4000);
  HeroStorePoint(self + kHeroHome, x, y, z);
  memory::StoreF32(self + kHeroSearchRadiusAt, kHeroSearchRadius());
  memory::Store16(self + 604, 600);
  memory::Store32(self + kHeroDefinitionRecord, definition);

  // These members live inside the object, at offsets 616, 664, 832 and 844. The slots file returns
  // the addresses of three of them through its own constants (616, 832, 844), so moving a member
  // means changing both places.
  mainloop::kMemberAConstruct(c, self + kHeroRenderPart);
  kAnimationDriverConstruct(c, self + kHeroDriver, self);
  effects::kOwnedObjectListConstruct(c, self + kHeroOwned);
  components::kMemberBConstruct(c, self + kHeroMotion);
  core::kResolveCachedPackItems(c, definition, itemNames);
  animation::kAnimationPlayerClear(c, self + kOwnerPlayer);
  memory::Store16(self + 4, uint16_t(heading));
  // The state mask has 64 bits but is written back as two halves. Only 0x80000 is added to the low
  // half; the high half goes back as read, since it holds the group bits. ClassifyCharacterKind
  // relies on 0x80000 to know that the hero fields exist.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x80000, uint32_t(mask >> 32));
  // Replaces the 0 stored earlier with the height WorldPosition reports now that the object is
  // built.
  memory::StoreF32(self + kHeroHeightRef, WorldPosition(c, self).z);
  memory::Store8(self + 104, 0);

  if (core::kGetPropertyInt(c, self, kHeroPassiveKey, 0) != 0)
    memory::Store8(self + kHeroPassive, memory::Load8(self + kHeroPassive) | 1);
  if (core::kGetPropertyInt(c, self, kHeroDisabledKey, 0) != 0) {
    // Bit 8 is separate from the passive bit, so an object with both properties holds 9. Saved
    // states carry only bit 0; this one comes from the property at construction.
    memory::Store8(self + kHeroPassive, memory::Load8(self + kHeroPassive) | 8);
    core::kSetObjectDisabled(c, self);
  }
  // Stores the address the lookup returned, not a copy of the text, so the property must stay in
  // place as long as the object uses it. Zero means the object has no text.
  if (const uint32_t text = core::kFindProperty(c, self, kHeroTextKey, 0)) {
    memory::Store32(self + kHeroText, text);
    const uint64_t m = core::kGetStateMask(c, self);
    core::kSetStateMask(c, self, uint32_t(m) | 0x8000000, uint32_t(m >> 32));
  }
  // Only the presence of a key counts; its value is not looked at. One of the three is enough, so
  // the loop stops at the first hit.
  for (uint32_t key : kHeroMarkKeys)
    if (core::kFindProperty(c, self, key, 0) != 0) {
      memory::Store32(self + kHeroFlags, memory::Load32(self + kHeroFlags) | 0x80000);
      break;
    }
  return self;
}
GUEST_ROUTINE(0xDF818, HeroCharacterBaseConstruct, guest::Thiscall);

// Takes the members down in the exact reverse of the order they were built in, the base object
// last. It does not free the block; the deleting slot does that afterwards when its flag bit 0 is
// set.
void HeroCharacterBaseDestroy(X86Context& c, uint32_t self) {
  // Puts this class's tables back first, so virtual calls made during teardown reach this class
  // and not a derived one whose part is already gone.
  memory::Store32(self, kHeroCharacterVtable);
  memory::Store32(self + kHeroSecond, kHeroSecondVtable);
  components::kMemberBDestroy(c, self + kHeroMotion);
  effects::kOwnedObjectListDestroy(c, self + kHeroOwned);
  kAnimationDriverDestroy(c, self + kHeroDriver);
  mainloop::kMemberADestroy(c, self + kHeroRenderPart);
  c.ecx = self + kHeroEmptyMember;  // the member's destructor is the shared empty routine
  kHeroDoNothing(c);
  math::kReleaseLinks(c, self + kHeroAttacker);
  math::kReleaseLinks(c, self + kHeroSecondTarget);
  math::kReleaseLinks(c, self + kHeroTarget);
  animation::kAnimationPlayerReset(c, self + kOwnerPlayer);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xDED2D, HeroCharacterBaseDestroy, guest::Thiscall);

namespace {
// Saved bit, flag bit: the flags a saved state carries.
constexpr uint32_t kHeroSavedFlags[4][2] = {{0x1, 0x8000}, {0x2, 0x200000}, {0x4, 0x2000}, {0x8, 0x4000}};
// Lies outside the bits 0x1 to 0x8 used by the flag table, so both can share one saved word.
constexpr uint32_t kHeroSavedPassive = 0x20;
constexpr uint32_t kHeroStateSize = 12;
}  // namespace

// `out` needs room for 12 bytes, and the return value is that size. The third word is packed bit
// by bit: flags 0xA000 (0x8000 and 0x2000) become 0x1 | 0x4 = 0x5, and a passive object makes it
// 0x25.
uint32_t HeroCharacterBaseSaveState(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  memory::Store32(out, WorldMember(c, part, kPartGroupWord));
  // Health is saved as a fraction of the maximum, so it scales with the object it is restored
  // into: 75 of 150 is stored as 0.5 and comes back as 100 if the maximum is then 200.
  memory::StoreF32(out + 4, float(fpu::Round(c, double(memory::LoadF32(self + kHeroHealth)) /
                                                    memory::LoadF32(self + kHeroMaxHealth))));
  const uint32_t flags = memory::Load32(self + kHeroFlags);
  uint32_t bits = 0;
  for (const auto& f : kHeroSavedFlags)
    if (flags & f[1]) bits |= f[0];
  if (memory::Load8(self + kHeroPassive) & 1) bits |= kHeroSavedPassive;
  memory::Store32(out + 8, bits);
  return kHeroStateSize;
}
GUEST_ROUTINE(0xDF003, HeroCharacterBaseSaveState, guest::Thiscall);

// Saved flags are only added, never cleared; the passive bit is set or cleared.
uint32_t HeroCharacterBaseRestoreState(X86Context& c, uint32_t self, uint32_t in) {
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, memory::Load32(in));
  // Needs the maximum health already in place, so the object must be constructed before its state
  // is restored.
  memory::StoreF32(self + kHeroHealth, float(fpu::Round(c, double(memory::LoadF32(self + kHeroMaxHealth)) *
                                                               memory::LoadF32(in + 4))));
  const uint32_t bits = memory::Load32(in + 8);
  uint32_t flags = memory::Load32(self + kHeroFlags);
  for (const auto& f : kHeroSavedFlags)
    if (bits & f[0]) flags |= f[1];
  memory::Store32(self + kHeroFlags, flags);
  const uint8_t passive = memory::Load8(self + kHeroPassive);
  // Replaces bit 0 alone. A byte of 9 with no saved passive bit becomes 8, which keeps the bit set
  // by the disabled property.
  memory::Store8(self + kHeroPassive, uint8_t((passive & ~1u) | ((bits & kHeroSavedPassive) ? 1 : 0)));
  return kHeroStateSize;
}
GUEST_ROUTINE(0xDF0A9, HeroCharacterBaseRestoreState, guest::Thiscall);

// The table key is "~~" and the pack name, cut to fit the 64-byte text with its terminator.
int32_t LookupDefinitionNumber(X86Context& c, uint32_t object, int32_t index, uint32_t key) {
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kHeroDefinitionTextSize);
  memory::FillGuest(text, 0, kHeroDefinitionTextSize);
  memory::Store8(text, '~');
  memory::Store8(text + 1, '~');
  // Two loads: the object's field gives the definition record, and the record's first word gives
  // the pack name.
  const uint32_t pack = memory::Load32(memory::Load32(object + kHeroDefinitionRecord));
  // Leaves 64 - 2 - 1 = 61 characters for the name. With the prefix the text ends at byte 62 at
  // the latest, and byte 63 keeps the zero from the fill as terminator.
  const uint32_t room = kHeroDefinitionTextSize - kHeroDefinitionPrefix - 1;
  memory::MoveInGuest(text + kHeroDefinitionPrefix, pack, WorldTextLength(pack, room));
  auto a = frame.New<mainloop::TextLookupRecord>(), b = frame.New<mainloop::TextLookupRecord>(),
       t = frame.New<mainloop::TextLookupRecord>();
  // `index` picks a word from the column table: index 3 reads 0x1E54AC + 12 = 0x1E54B8. No range
  // check is made, so the caller must keep it inside the table.
  script::kKeyedLookupSingletonLookup(c, a.address, memory::Load32(kHeroDefinitionKeys + 4 * uint32_t(index)));
  script::kKeyedLookupSingletonLookup(c, b.address, key);
  script::kKeyedLookupSingletonLookup(c, t.address, text);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint32_t r = WorldSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(c, db, kHeroDatabaseNumberSlot,
                                                                                       t.address, b.address, a.address, 1);
  // Returns -1 both when there is no entry and when the entry is not a number, so a stored -1
  // cannot be told apart from a missing value.
  if (r == 0 || memory::Load32(r) != kHeroNumberEntry) return -1;
  return WorldTruncate32(memory::LoadF32(r + 4));
}
GUEST_ROUTINE(0xDF18C, LookupDefinitionNumber, guest::Cdecl);

namespace {

constexpr guest::ImageConstant<float, 0x1B47B0> kHeroStrengthScale;
// Set: two objects that both carry state bit 0x100000 are never allies.
constexpr guest::Global<uint8_t, 0x2C3018> kHeroSeparateMarked;
constexpr uint32_t kHeroEmptyScript = 0x1DF280;
constexpr uint32_t kHeroScriptRunSlot = 4;
constexpr uint32_t kHeroDeathScriptKey = 0x1C39BC, kHeroReviveScriptKey = 0x1C39C8;
constexpr uint32_t kHeroSoundPack = 0x1B47DC, kHeroReviveSound = 0x1C39D8;
constexpr uint32_t kHeroReviveColourA = 0x32FF8000, kHeroReviveColourB = 0x96FF8000;
constexpr uint32_t kHeroMusicChannel = 2;

// State bits of other objects that the kind tests read.
constexpr uint32_t kHeroCharacterBit = 0x80000;
// The first constant joins the character bit 0x80000 with the marked bit 0x100000, and either one
// passes the test. Likewise, either of the two gone bits is enough to exclude an object.
constexpr uint32_t kHeroLivingBits = 0x180000, kHeroGoneBits = 0x800008;
// Applies to the high half of the state mask, so these are bits 33 to 36 of the full 64.
constexpr uint32_t kHeroGroupBits = 0x1E;
constexpr uint32_t kHeroPendingBit = 0x200000, kHeroDyingBits = 0x4000000;

// The fourteen names that always classify as kind 2, in the order they are tried.
constexpr uint32_t kHeroKindTwoNames[14] = {0x1C3814, 0x1C3808, 0x1C37F8, 0x1C37EC, 0x1C37E4, 0x1C37D8, 0x1C37CC,
                                            0x1C37BC, 0x1C37B0, 0x1C37A0, 0x1C3794, 0x1C3788, 0x1C377C, 0x1C3770};
// Names whose kind depends on the value of their name property.
constexpr uint32_t kHeroPairName = 0x1C3764, kHeroPairValueA = 0x1C375C, kHeroPairValueB = 0x1C3754;
constexpr uint32_t kHeroOtherPairName = 0x1C374C, kHeroOtherPairValue = 0x1C3744;
constexpr uint32_t kHeroKindTwoTail[2] = {0x1C3738, 0x1C372C};

// The music of a kind: (name, name-property value or 0, music).
struct HeroKindMusic {
  uint32_t name, value, music;
};
constexpr HeroKindMusic kHeroKindMusic[11] = {
    {0x1C3770, 0, 0x1C3940},        {0x1C3764, 0x1C375C, 0x1C392C}, {0x1C3764, 0x1C3754, 0x1C3918},
    {0x1C374C, 0x1C3744, 0x1C3904}, {0x1C3738, 0, 0x1C38EC},        {0x1C38E0, 0, 0x1C38CC},
    {0x1C38BC, 0, 0x1C38A0},        {0x1C3894, 0, 0x1C3878},        {0x1C3788, 0, 0x1C3860},
    {0x1C3854, 0, 0x1C383C},        {0x1C372C, 0, 0x1C3820}};

uint32_t HeroStateLow(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object)); }
uint32_t HeroStateHigh(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object) >> 32); }
// Clears before it sets, so a bit named in both arguments ends up set. The high half is written
// back as read.
void HeroChangeStateLow(X86Context& c, uint32_t object, uint32_t set, uint32_t clear) {
  const uint64_t m = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, (uint32_t(m) & ~clear) | set, uint32_t(m >> 32));
}

// Ignores case. A null `a` compares as different, which lets callers pass a property lookup's
// result directly; `b` is not tested.
bool HeroNamesEqual(X86Context& c, uint32_t a, uint32_t b) { return a != 0 && crt::kStricmp(c, a, b) == 0; }

// The script the session shares, or the empty one, run with a property's text for `object`.
void HeroRunObjectScript(X86Context& c, uint32_t object, uint32_t text) {
  // The script learns which object it runs for through this global, so it must be set before the
  // call. Afterwards it becomes 0, not whatever it held before.
  core::CurrentScriptObject = object;
  uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  if (script == 0) script = kHeroEmptyScript;
  WorldSlot<uint32_t(uint32_t, uint32_t)>(c, script, kHeroScriptRunSlot, text);
  core::CurrentScriptObject = 0;
}

}  // namespace

// Writes the mode directly, keeping the low 16 bits. Revive instead goes through the virtual mode
// request.
void HeroCharacterBaseSetMode(uint32_t self, int32_t mode) { memory::Store16(self + kHeroMode, uint16_t(mode)); }
GUEST_ROUTINE(0xDEDAE, HeroCharacterBaseSetMode, guest::Thiscall);

// Hostile means a living object that shares no group bit with this one. Groups 0x2 and 0x4 give 1,
// while 0x2 and 0x6 share 0x2 and give 0. An object with no group bits is hostile to anyone who
// asks.
uint8_t HeroCharacterBaseIsHostile(X86Context& c, uint32_t self, uint32_t object) {
  if (object == 0 || object == self) return 0;
  const uint32_t low = HeroStateLow(c, object);
  if (!(low & kHeroLivingBits) || (low & kHeroGoneBits)) return 0;
  return (HeroStateHigh(c, self) & HeroStateHigh(c, object) & kHeroGroupBits) == 0 ? 1 : 0;
}
GUEST_ROUTINE(0xDEED8, HeroCharacterBaseIsHostile, guest::Thiscall);

// Returns the shared group bits, not 1: groups 0x6 and 0x4 give 4, so test for non-zero. It is not
// the opposite of IsHostile. Both give 0 for null, self and gone objects, and two marked objects
// of the same group can be neither while kHeroSeparateMarked is set.
uint32_t HeroCharacterBaseIsAlly(X86Context& c, uint32_t self, uint32_t object) {
  if (object == 0 || object == self) return 0;
  const uint32_t low = HeroStateLow(c, object);
  if (!(low & kHeroLivingBits)) return 0;
  if (kHeroSeparateMarked != 0 && (HeroStateLow(c, self) & kHeroMarkedBit) && (low & kHeroMarkedBit)) return 0;
  if (low & kHeroGoneBits) return 0;
  return HeroStateHigh(c, self) & HeroStateHigh(c, object) & kHeroGroupBits;
}
GUEST_ROUTINE(0xDEF42, HeroCharacterBaseIsAlly, guest::Thiscall);

void HeroCharacterBaseNoteContact(X86Context& c, uint32_t self, uint32_t, uint32_t object) {
  if (HeroStateLow(c, object) & kHeroMarkedBit)
    memory::Store32(self + kHeroStatus, memory::Load32(self + kHeroStatus) | kHeroTouched);
}
GUEST_ROUTINE(0xDEFD6, HeroCharacterBaseNoteContact, guest::Thiscall);

float HeroCharacterBaseGetSearchRadius(uint32_t self) { return memory::LoadF32(self + kHeroSearchRadiusAt); }
GUEST_ROUTINE(0xDF15C, HeroCharacterBaseGetSearchRadius, guest::Thiscall);

// Only the low 16 bits count, read as unsigned, so the radius is a whole number from 0 to 65535:
// 0x10014 is stored as 20.0.
void HeroCharacterBaseSetSearchRadius(uint32_t self, uint32_t value) {
  memory::StoreF32(self + kHeroSearchRadiusAt, float(uint16_t(value)));
}
GUEST_ROUTINE(0xDF163, HeroCharacterBaseSetSearchRadius, guest::Thiscall);

int32_t HeroCharacterBaseScaledGlobalInt(const X86Context& c, uint32_t) {
  return WorldTruncate32(fpu::Round(c, double(session::LevelStrength) * kHeroStrengthScale()));
}
GUEST_ROUTINE(0xDF177, HeroCharacterBaseScaledGlobalInt, guest::Thiscall);

int32_t HeroCharacterBaseKindValue(X86Context& c, uint32_t self) {
  switch (ClassifyCharacterKind(c, self)) {
    case 1: return 4;
    case 2: return 10;
    default: return 0;
  }
}
GUEST_ROUTINE(0xE11C1, HeroCharacterBaseKindValue, guest::Thiscall);

// The answer is the 16-bit word at `out`, not the return value, which is 0 in either case. The
// word is zeroed only if the object has a text, the player slot holds a hero and neither keep flag
// is set; otherwise it stays as the caller left it.
uint32_t HeroCharacterBaseClearWordForHero(uint32_t self, uint32_t out, int32_t player) {
  if (memory::Load32(self + kHeroText) != 0 &&
      HeroOfPlayerSlot(uint32_t(player)) != 0 &&
      !(memory::Load32(self + kHeroFlags) & (kHeroKeepA | kHeroKeepB)))
    memory::Store16(out, 0);
  return 0;
}
GUEST_ROUTINE(0xE1136, HeroCharacterBaseClearWordForHero, guest::Thiscall);

// The keep and waypoint flags go before the death script runs, so the script already sees them
// cleared.
void HeroCharacterBaseOnDeath(X86Context& c, uint32_t self) {
  memory::Store32(self + kHeroFlags,
                  memory::Load32(self + kHeroFlags) & ~(kHeroKeepA | kHeroKeepB | kHeroFollowsWaypoints));
  if (const uint32_t text = core::kFindProperty(c, self, kHeroDeathScriptKey, 0)) HeroRunObjectScript(c, self, text);
  // Read after the script, so a change the script makes to this bit decides whether the object is
  // retired.
  if (HeroStateLow(c, self) & kHeroPendingBit) {
    HeroChangeStateLow(c, self, kHeroDyingBits, 0);
    animation::kAnimationPlayerApplyLast(c, self + kOwnerPlayer);
    core::kGameObjectRetire(c, self);
  }
  // Runs whether or not the object was retired, and still reads the object's name, so the object
  // must remain readable after the retire call.
  QueueKindMusicEnd(c, self);
}
GUEST_ROUTINE(0xE1925, HeroCharacterBaseOnDeath, guest::Thiscall);

void HeroCharacterBaseRevive(X86Context& c, uint32_t self, uint8_t withEffect) {
  // 0x800000 is one of the two gone bits, so clearing it lets the hostile and ally tests accept
  // the object again. The other gone bit, 0x8, is left as it is.
  HeroChangeStateLow(c, self, 0, 0x800200);
  core::kEnterListState10(c, self);
  memory::Store32(self + kHeroFlags, memory::Load32(self + kHeroFlags) | kHeroRevived);
  memory::StoreF32(self + kHeroHealth, memory::LoadF32(self + kHeroMaxHealth));
  // Governs only the two colours and the sound; state, health, mode and script are handled either
  // way.
  if (withEffect) {
    const uint32_t part = WorldMember(c, self, kSlotRenderPart);
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourA, kHeroReviveColourA);
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourB, kHeroReviveColourB);
    script::kPlaySound(c, core::FindExpectedSample(c, "objects", kHeroSoundPack, kHeroReviveSound), self, 1.0f);
  }
  // Asks through the virtual slot so a derived class can handle the change. The revive script
  // follows last, so nothing here overwrites what it does.
  WorldSlot<void(uint32_t, int32_t)>(c, self, kHeroSlotModeRequest, 0);
  if (const uint32_t text = core::kFindProperty(c, self, kHeroReviveScriptKey, 0)) HeroRunObjectScript(c, self, text);
}
GUEST_ROUTINE(0xE19BB, HeroCharacterBaseRevive, guest::Thiscall);

int32_t ClassifyCharacterKind(X86Context& c, uint32_t object) {
  // Must precede the flags read below: only objects with this state bit are known to have the hero
  // fields at +464.
  if (!(HeroStateLow(c, object) & kHeroCharacterBit)) return 0;
  const uint32_t name = memory::Ref<core::GameObject>(object).name;
  // The flag is bit 0, so the masked value is already 0 or 1 and serves directly as the kind when
  // no name matches.
  const int32_t ownBit = int32_t(memory::Load32(object + kHeroFlags) & kHeroShowsHealth);
  if (name == 0) return ownBit;
  for (uint32_t listed : kHeroKindTwoNames)
    if (crt::kStricmp(c, name, listed) == 0) return 2;
  const bool pair = crt::kStricmp(c, name, kHeroPairName) == 0;
  const bool otherPair = !pair && crt::kStricmp(c, name, kHeroOtherPairName) == 0;
  // These names give kind 2 only together with a listed name property. With another value, or
  // none, the search goes on to the tail names and then to the object's own flag.
  if (pair || otherPair) {
    const uint32_t value = core::kFindProperty(c, object, core::kObjectNameKey, 0);
    if (pair && (HeroNamesEqual(c, value, kHeroPairValueA) || HeroNamesEqual(c, value, kHeroPairValueB))) return 2;
    if (otherPair && HeroNamesEqual(c, value, kHeroOtherPairValue)) return 2;
  }
  for (uint32_t listed : kHeroKindTwoTail)
    if (crt::kStricmp(c, name, listed) == 0) return 2;
  return ownBit;
}
GUEST_ROUTINE(0xDF22C, ClassifyCharacterKind, guest::Cdecl);

// Returns the address of the music's name, or 0 for none, rather than a plain yes or no. It
// accepts null and unnamed objects, and does not require the character bit.
uint32_t HasKindMusic(X86Context& c, uint32_t object) {
  if (object == 0) return 0;
  const uint32_t name = memory::Ref<core::GameObject>(object).name;
  if (name == 0) return 0;
  for (const HeroKindMusic& k : kHeroKindMusic) {
    if (crt::kStricmp(c, name, k.name) != 0) continue;
    if (k.value == 0) return k.music;
    // A wrong value moves on to the next row instead of ending the search, because one name can
    // own several rows. For name 0x1C3764 with the value at 0x1C3754, the first such row fails and
    // the next yields 0x1C3918.
    if (HeroNamesEqual(c, core::kFindProperty(c, object, core::kObjectNameKey, 0), k.value)) return k.music;
  }
  return 0;
}
GUEST_ROUTINE(0xDF460, HasKindMusic, guest::Cdecl);

// A null object does nothing here, since HasKindMusic answers 0 for it.
void QueueKindMusicEnd(X86Context& c, uint32_t object) {
  if (HasKindMusic(c, object) != 0) script::kQueueMusicNullEntry(c, kHeroMusicChannel);
}
GUEST_ROUTINE(0xDF5FF, QueueKindMusicEnd, guest::Cdecl);

}  // namespace world
