// Building a player's hero: the base, the light, the nineteen states, the model and the
// per-hero variations, the start state, the animation timing of the hero's moves, and the
// player's powers, stats and packs.

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hud/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x85FDF, Thiscall, uint32_t(uint32_t self)> kBuildMeleeStateConstruct;
constexpr Entry<0x8A779, Thiscall, uint32_t(uint32_t self)> kBuildJumpStateConstruct;
constexpr Entry<0x7F74D, Thiscall, uint32_t(uint32_t self)> kBuildHandleStateConstruct;
constexpr Entry<0x889DD, Thiscall, uint32_t(uint32_t self)> kBuildDiveStateConstruct;
constexpr Entry<0x8C5CF, Thiscall, uint32_t(uint32_t self)> kBuildLandingStateConstruct;
constexpr Entry<0x88244, Thiscall, uint32_t(uint32_t self)> kBuildPowerUseStateConstruct;
constexpr Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kBuildSetIndexedWord8;
constexpr Entry<0x67441, Thiscall, uint32_t(uint32_t self, int32_t count, float a, uint32_t word, float b, float cc)>
    kBuildPowerBeamConstruct;
constexpr Entry<kInitDefaultPowersAt, Cdecl, void(int32_t i, int32_t hero)> kBuildInitDefaultPowers;
constexpr Entry<0x7C575, Cdecl, void(int32_t i)> kBuildAttachPlayerStats;
constexpr Entry<0x81A51, Cdecl, void(uint32_t slot)> kBuildInitPlayerSlotStats;

constexpr uint32_t kBuildObjectName = 0x1BD18C;
constexpr uint32_t kBuildAnimationTables = 0x1E35B8;
constexpr uint32_t kBuildBaseTable = 0x1E0020;
constexpr uint32_t kBuildAssetNameWord = 0x1E001C;
constexpr uint32_t kBuildFirstSuffix = 0x1B4B10;
constexpr uint32_t kBuildSecondSuffix = 0x1B4B0C;
// The hero choice goes through two tables. This byte table gives a pick for each hero index, and
// the pick then selects one of the words at kBuildCaseAddresses. The four words fill the 16 bytes
// just below these bytes, so a pick runs from 0 to 3.
constexpr uint32_t kBuildCaseBytes = 0x8410E;
constexpr uint32_t kBuildCaseAddresses = 0x840FE;
constexpr uint32_t kBuildLightModeWord = 0x2AFCDE;
constexpr uint32_t kBuildLevelFlags = 0x2AFCDD;
constexpr uint32_t kBuildLevelWord = 0x2AFD54;
constexpr uint32_t kBuildHintFlags = 0x44A804;
constexpr uint32_t kBuildApplyStepsByte = 0x44A7FA;
constexpr uint32_t kBuildHeroRecord = 0x2ADF14;
constexpr uint32_t kBuildPackLists = 0x1E35FC;
constexpr uint32_t kBuildExtraPackMark = 0x1B7E28;
constexpr uint32_t kBuildPowerHintA = 0x1BD15C, kBuildPowerHintB = 0x1BD16C;
constexpr uint32_t kBuildMoveHintA = 0x1BD144, kBuildMoveHintB = 0x1BD154;

constexpr guest::ImageConstant<float, 0x1B4FE4> kBuildInitialHealth;
constexpr guest::ImageConstant<float, 0x1B4794> kBuildLightRadius;
constexpr guest::ImageConstant<float, 0x1B4994> kBuildWord8;
// The two dim radii are declared as words, not floats, because they are copied into the light bit
// for bit.
constexpr guest::ImageConstant<uint32_t, 0x1BD188> kBuildDimRadiusA;
constexpr guest::ImageConstant<uint32_t, 0x1BD184> kBuildDimRadiusB;
constexpr guest::ImageConstant<float, 0x1B4FF8> kBuildBeamA;
constexpr guest::ImageConstant<uint32_t, 0x1B4B3C> kBuildBeamWord;
constexpr guest::ImageConstant<float, 0x1B58D8> kBuildBeamB;
constexpr guest::ImageConstant<float, 0x1B4FD4> kBuildBeamRate;
constexpr guest::ImageConstant<uint32_t, 0x1B3D70> kBuildOneWord;
constexpr guest::ImageConstant<float, 0x1B49FC> kBuildBase116;
constexpr guest::ImageConstant<float, 0x1B4990> kBuildHalf;
constexpr guest::ImageConstant<float, 0x1B49E0> kBuildFloorSearch;
constexpr guest::ImageConstant<float, 0x1B479C> kBuildFrameFactor;
constexpr guest::ImageConstant<float, 0x1BD13C> kBuildHealthParam;
constexpr guest::ImageConstant<float, 0x1BD140> kBuildEnergyParam;
constexpr guest::ImageConstant<float, 0x1B47FC> kBuildParamDuration;

constexpr uint32_t kBuildNameBytes = 32;
constexpr uint32_t kBuildSuffixLength = 3;
// Length of the byte table at kBuildCaseBytes: hero indexes 0 to 14 have a pick. The constructor
// tests against this before the table is read.
constexpr int32_t kBuildCaseHeroes = 15;
constexpr int32_t kBuildBeamHero = 3;
constexpr int32_t kBuildHoverHero = 2;
constexpr int32_t kBuildWideHero = 11;
constexpr uint8_t kBuildDrawRadius = 48;
constexpr uint8_t kBuildWideDrawRadius = 72;
constexpr int16_t kBuildLightColour = 188;
constexpr uint32_t kBuildLightNinth = uint32_t(-64);
// Three bits, 0x2000, 0x400 and 0x80. One of them is enough to keep the light on its list with the
// dim radii; 0x80 also halves its colours.
constexpr uint16_t kBuildLightModeBits = 0x2480;
constexpr uint16_t kBuildLightDimBit = 0x80;
constexpr uint8_t kBuildLevelStartsHovering = 4;
constexpr uint32_t kBuildBeamBytes = 128;
constexpr int32_t kBuildBeamCount = 100;
constexpr uint32_t kBuildBeamKind = 4;
// Six name addresses a hero make the 24-byte stride that LoadExtraPack uses; the two must change
// together.
constexpr uint32_t kBuildPackListLength = 6;

// Offsets in the hero that only the constructor writes.
constexpr uint32_t kBuildLight = 1012;
// These two words lie 28 bytes into the light at 1012, and the four 16-bit colours below lie 10
// bytes into it. If the light moves, all three offsets must move by the same amount.
constexpr uint32_t kBuildLightRadiusWords = 1040;
constexpr uint32_t kBuildLightColours = 1022;
constexpr uint32_t kBuildSecondPlayer = 1148;
constexpr uint32_t kBuildMemberA = 616;
constexpr uint32_t kBuildAnimationPlayer = 164;
constexpr uint32_t kBuildBaseFlag104 = 104;
constexpr uint32_t kBuildBaseValue116 = 116;
constexpr uint32_t kBuildBaseWords = 440;
// Offset of two neighbouring floats, 24 and 28, that both receive a copy of the base's word8.
constexpr uint32_t kBuildCopies24 = 24;

// MemberA's slots that the constructor calls.
constexpr uint32_t kMemberAResourceSlot = 1;
constexpr uint32_t kMemberAFirstItemSlot = 2;
constexpr uint32_t kMemberAWord1868Slot = 3;
constexpr uint32_t kMemberASecondItemSlot = 4;
constexpr uint32_t kMemberARenderFlagSlot = 7;
constexpr uint32_t kMemberASetRenderFlagSlot = 8;
constexpr uint32_t kMemberAFloorSlot = 16;

// The mask bits set on the way.
constexpr uint32_t kBuildMaskFirst = 0x4100000;
// This bit belongs to the upper half of the 64-bit state mask; the masks before and after it
// belong to the lower half.
constexpr uint32_t kBuildMaskHigh = 0x8;
constexpr uint32_t kBuildMaskLast = 0x20001000;

// The four cases of the per-hero table: lifting class and whether the hero keeps its hover bit.
struct BuildCase {
  // The address serves purely as a key to match against the word in the image's table. Nothing
  // here jumps to it.
  uint32_t address;
  uint8_t liftClass;
  // The hover bit is bit 0 of heroFlags, which the constructor sets before the case is applied, so
  // a case has to do something just to take it away.
  bool clearsHover;
};
constexpr BuildCase kBuildCases[] = {
    {0x8376A, 2, false}, {0x83773, 0, true}, {0x8377C, 0, false}, {0x83785, 1, true}};

// The states in the order they lie in the hero; those without a constructor of their own take
// their class table here.
constexpr int32_t kBuildStateOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 13, 14, 16, 17, 18};
// States 13, 14 and 4 appear by number because they need extra fields cleared after their class
// table is stored; 7 and 11 because they have constructors of their own.
constexpr int32_t kBuildKnockbackState = 4;
constexpr int32_t kBuildHandleState = 7;
constexpr int32_t kBuildLandingState = 11;
constexpr int32_t kBuildLiftState = 13;
constexpr int32_t kBuildGrabState = 14;

// The timing of a hero's moves: which animation entries get which values. A value is either a
// float or word of the image, n times an image float, or (n - 6) times the frame factor.
enum class BuildTiming { kNone, kImage, kFramesTimes, kFramesLessSix };
// One row serves up to four animation entries. The offsets in the field names are byte offsets in
// the entry's record: 20 and 28 hold 32-bit values, 24 and 32 hold 16-bit words.
struct BuildTimingRow {
  // Unused places hold -1 and are skipped, so a row may name fewer than four entries.
  int32_t entries[4];
  int16_t word24, word32;  // word32 < 0: left alone
  BuildTiming rule20;
  // Image address that the rule reads from. It is 0 for a rule that reads none, as with kNone and
  // kFramesLessSix.
  uint32_t at20;
  BuildTiming rule28;
  uint32_t at28;
};
// Worked row: entry 34 with n = 26 gets word 16 at 24, word 32 at 32, the image value at 20, and
// (26 - 6) times the frame factor at 28, which is 5.0 when the factor is 0.25.
constexpr BuildTimingRow kBuildTimingRows[] = {
    {{3, 36, 42, 7}, 1, 1, BuildTiming::kImage, 0x1B4A0C, BuildTiming::kImage, 0x1B49DC},
    {{4, 43, -1, -1}, 4, 4, BuildTiming::kImage, 0x1B4ACC, BuildTiming::kImage, 0x1B4A34},
    {{32, -1, -1, -1}, 16, -1, BuildTiming::kImage, 0x1BD180, BuildTiming::kNone, 0},
    {{34, -1, -1, -1}, 16, 32, BuildTiming::kImage, 0x1B4A20, BuildTiming::kFramesLessSix, 0},
    {{33, 39, -1, -1}, 16, -1, BuildTiming::kFramesTimes, 0x1B7F24, BuildTiming::kNone, 0},
    {{37, 86, -1, -1}, 16, 32, BuildTiming::kImage, 0x1BD17C, BuildTiming::kFramesLessSix, 0},
    {{47, 94, -1, -1}, 16, 32, BuildTiming::kImage, 0x1BD178, BuildTiming::kFramesLessSix, 0},
};
constexpr int32_t kBuildFramesLess = 6;

// An object's first word is the address of its class table, and each slot there is a 4-byte
// routine address. Slot 16, for example, is read 64 bytes into the table. The object must
// therefore have its class table before this is called.
uint32_t BuildVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// MemberA is embedded in the hero, not pointed to, so its address is a plain sum. This form suits
// slots that take no argument and return a word; MemberACallWith suits those that take one word.
uint32_t MemberACall(X86Context& c, uint32_t self, uint32_t slot) {
  const uint32_t member = self + kBuildMemberA;
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, BuildVirtual(member, slot), member);
}

void MemberACallWith(X86Context& c, uint32_t self, uint32_t slot, uint32_t value) {
  const uint32_t member = self + kBuildMemberA;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, BuildVirtual(member, slot), member, value);
}

// Reads the 64-bit mask, adds bits to each half and writes it back whole, so bits set earlier, by
// the base constructor for instance, survive. Pass 0 for a half that should not change.
void OrStateMask(X86Context& c, uint32_t self, uint32_t low, uint32_t high) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | low, uint32_t(mask >> 32) | high);
}

// The states are embedded in the hero at fixed offsets, so this address is valid even before the
// state is constructed.
uint32_t StateAt(uint32_t self, int32_t n) { return self + core::kHeroStates[n].offset; }

// A shadow item's name: the asset name without its three-character suffix, then the suffix
// given, cut to fit the 32-byte buffer.
void BuildItemName(uint32_t buffer, uint32_t asset, uint32_t suffix) {
  std::string name = memory::ReadGuestCString(asset, kBuildNameBytes * 4);
  // With the suffix added, "herozzabc" becomes "herozz" and then "herozzSHA". A name of three
  // characters or fewer becomes empty, which keeps the subtraction from wrapping below zero.
  name.resize(name.size() > kBuildSuffixLength ? name.size() - kBuildSuffixLength : 0);
  name += memory::ReadGuestCString(suffix, kBuildNameBytes);
  // Cuts to 31 characters to leave room for the terminating zero in the 32-byte buffer.
  if (name.size() >= kBuildNameBytes) name.resize(kBuildNameBytes - 1);
  memory::WriteGuestCString(buffer, name, kBuildNameBytes);
}

// The caller must have checked that index is from 0 to 14, since the byte table is read with no
// test here. heroFlags must already hold its starting value, because a case can clear a bit in it.
void ApplyHeroCase(X86Context& c, uint32_t self, int32_t index) {
  HeroCharacter& h = Hero(self);
  const uint8_t pick = memory::Load8(kBuildCaseBytes + uint32_t(index));
  const uint32_t target = memory::Load32(kBuildCaseAddresses + 4 * uint32_t(pick));
  for (const BuildCase& k : kBuildCases) {
    // Matching is by address and not by pick, so the contents of the image's table decide the
    // case. The order of kBuildCases does not matter.
    if (k.address != target) continue;
    h.liftClass = k.liftClass;
    if (k.clearsHover) h.heroFlags &= uint8_t(~1u);
    return;
  }
  // An address that matches no case stops with a trap instead of leaving liftClass unset without a
  // word.
  runtime::Trap(&c, c.eip, "hero %d: case address %08X is not one of the hero cases", index, target);
}

// Writes into the animation table of the hero index, not into the hero, so two players with the
// same index write the same records. Repeating it gives the same result, because n at offset 4 is
// read but never written.
void SetMoveTiming(uint32_t table) {
  const double frameFactor = kBuildFrameFactor();
  for (const BuildTimingRow& row : kBuildTimingRows) {
    for (const int32_t k : row.entries) {
      if (k < 0) continue;
      // An entry is 8 bytes, with the record's address in its second word. Zero there means this
      // hero has no such animation, and the entry is passed over.
      const uint32_t record = memory::Load32(table + 8 * uint32_t(k) + 4);
      if (record == 0) continue;
      const int32_t n = int32_t(memory::Load32(record + 4));
      memory::Store16(record + 24, uint16_t(row.word24));
      if (row.word32 >= 0) memory::Store16(record + 32, uint16_t(row.word32));
      if (row.rule20 == BuildTiming::kImage) {
        // The value moves as a raw word, so its bits arrive unchanged whether or not they form an
        // ordinary float.
        memory::Store32(record + 20, memory::Load32(row.at20));
      } else if (row.rule20 == BuildTiming::kFramesTimes) {
        // The product is formed in double, passed through fpu::Round and then narrowed to float;
        // nine frames at 0.5 give 4.5.
        memory::StoreF32(record + 20, float(fpu::Round(double(n) * memory::LoadF32(row.at20))));
      }
      if (row.rule28 == BuildTiming::kImage) {
        memory::Store32(record + 28, memory::Load32(row.at28));
      } else if (row.rule28 == BuildTiming::kFramesLessSix) {
        // The subtraction is signed and has no lower limit: n = 2 with a factor of 0.25 gives
        // -1.0.
        memory::StoreF32(record + 28, float(fpu::Round(double(n - kBuildFramesLess) * frameFactor)));
      }
    }
  }
}

// The first of the hero's extra pack names that carries the mark names the pack whose
// entries the player takes.
void LoadExtraPack(X86Context& c, int32_t player, int32_t index) {
  const std::string mark = memory::ReadGuestCString(kBuildExtraPackMark, 256);
  // Each hero owns 24 bytes, so hero 9's list begins 216 bytes into the table.
  const uint32_t list = kBuildPackLists + 24 * uint32_t(index);
  for (uint32_t k = 0; k < kBuildPackListLength; ++k) {
    const uint32_t name = memory::Load32(list + 4 * k);
    // A zero name ends the list early, so names placed after a gap are never looked at.
    if (name == 0) return;
    // The mark may stand anywhere in the name, not just at its end.
    if (memory::ReadGuestCString(name, 4096).find(mark) == std::string::npos) continue;
    const uint32_t asset = mainloop::kSelectHeroAssetName(c, name, index, 1, 0);
    hud::kLoadPlayerHudTextures(c, core::kFindPack(c, asset), player);
    // Stops at the first marked name; a second one further down is not loaded.
    return;
  }
}

}  // namespace

// Builds the hero in place in guest memory and returns its address. The memory is not cleared
// first, so each field that later code reads has to be written somewhere on the way. The player's
// slot must already hold heroIndex, because the tables, the model and the case are all chosen by
// it.
uint32_t HeroCharacter::Construct(X86Context& c, uint32_t self, float x, float y, float z, int16_t heading,
                                  int32_t player) {
  const int32_t index = PlayerSlotOf(player).heroIndex;
  const uint32_t animations = memory::Load32(kBuildAnimationTables + 4 * uint32_t(index));
  // The base comes first because later steps read what it leaves: the position, the state mask and
  // MemberA's class table. The heading is widened without sign, so -0x4000 is passed as 0xC000.
  world::kHeroCharacterBaseConstruct(c, self, kBuildObjectName, x, y, z, uint32_t(uint16_t(heading)), animations,
                      kBuildInitialHealth(), 0, kBuildBaseTable);
  HeroCharacter& h = Hero(self);
  // Stored after the base constructor has run, so that the hero's own class table is the one that
  // remains.
  memory::Store32(self, kHeroCharacterVtable);
  h.vtable88 = kHeroCharacterVtable88;
  h.previousVelocity[0] = h.previousVelocity[1] = 0.0f;
  h.velocity[0] = h.velocity[1] = 0.0f;

  // The light starts with full radius and colour. Further down, the light mode word decides
  // whether it is dimmed or taken off its list.
  mainloop::kGridNodeSet(c, self + kBuildLight, x, y, z, kBuildLightRadius(), 0.0f, kBuildLightColour, kBuildLightColour,
                    kBuildLightColour, kBuildLightNinth, 0);
  h.listNext = h.listPrevious = 0;
  h.values1120[0] = h.values1120[1] = h.values1120[2] = 0.0f;
  h.flag1080 = h.flag1081 = 0;
  animation::kAnimationPlayerConstruct(c, self + kBuildSecondPlayer);

  // The states, in the order they lie in the hero.
  for (const int32_t n : kBuildStateOrder) {
    const uint32_t state = StateAt(self, n);
    // Six states run their own constructors and the other thirteen just receive their class table.
    // Either way the table must be in place before the bind loop, which calls through it.
    switch (n) {
      case kStateMelee: kBuildMeleeStateConstruct(c, state); break;
      case kStateJump: kBuildJumpStateConstruct(c, state); break;
      case kBuildHandleState: kBuildHandleStateConstruct(c, state); break;
      case kStateDive: kBuildDiveStateConstruct(c, state); break;
      case kBuildLandingState: kBuildLandingStateConstruct(c, state); break;
      case kStatePowerUse: kBuildPowerUseStateConstruct(c, state); break;
      default: memory::Store32(state, core::kHeroStates[n].vtable); break;
    }
    if (n == kStateDefault) memory::Store8(state + 16, 0);
    if (n == kBuildKnockbackState) memory::FillGuest(state + 28, 0, 20);
    // Both states clear bytes 20 to 35. The lift state also clears bytes 44 to 55, and the eight
    // bytes between are left as they were.
    if (n == kBuildLiftState || n == kBuildGrabState) {
      memory::Store32(state + 20, 0);
      memory::FillGuest(state + 24, 0, 12);
      if (n == kBuildLiftState) memory::FillGuest(state + 44, 0, 12);
    }
  }
  h.groundHeight = 0.0f;
  members::kMemberEConstruct(c, self + offsetof(HeroCharacter, memberE));

  h.attachedObjects = 0;
  h.companion = 0;
  h.hideDrawn = h.ignoreDamage = h.holdMovement = h.fixedMovement = h.refuseJump = h.noCandidates = 0;
  h.oneShotHold = h.flag987 = 0;
  h.animationCountdown = 0;
  // The two name buffers and the beam's direction live on the guest stack. The frame gives the
  // space back when the constructor returns, so no address from it may be kept in the hero.
  guest::StackFrame frame(c);
  const uint32_t firstName = frame.Alloc(kBuildNameBytes);
  const uint32_t secondName = frame.Alloc(kBuildNameBytes);

  // Sets the hover bit for all heroes; ApplyHeroCase may clear it again, so this line has to come
  // before that call.
  h.heroFlags = 1;
  // The value set here is read three times later: for the floor search height and for the two
  // copies at offset 24.
  kBuildSetIndexedWord8(c, self, kBuildWord8());
  Hero(self).base.drawRadius = kBuildDrawRadius;
  Hero(self).player = player;

  const uint32_t asset = memory::Load32(animations);
  BuildItemName(firstName, asset, kBuildFirstSuffix);
  BuildItemName(secondName, asset, kBuildSecondSuffix);
  // The asset name is published before the model is created, and has to be there by the time
  // kCreateHeroModelInstance runs.
  memory::Store32(kBuildAssetNameWord, asset);

  // Hero indexes outside the table take no case (a negative one included).
  if (uint32_t(index) < uint32_t(kBuildCaseHeroes)) {
    ApplyHeroCase(c, self, index);
    Hero(self).word952 = -1;
    if (index == kBuildWideHero) Hero(self).base.drawRadius = kBuildWideDrawRadius;
  } else {
    // Outside the table heroFlags stays 1, the draw radius stays 48 and liftClass is not written
    // here.
    Hero(self).word952 = -1;
  }

  const uint16_t lightMode = memory::Load16(kBuildLightModeWord);
  if ((lightMode & kBuildLightModeBits) != 0) {
    memory::Store32(self + kBuildLightRadiusWords, kBuildDimRadiusA());
    memory::Store32(self + kBuildLightRadiusWords + 4, kBuildDimRadiusB());
    if ((lightMode & kBuildLightDimBit) != 0) {
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t at = self + kBuildLightColours + 2 * k;
        // The load is cast to signed so that the shift keeps the sign: -254 becomes -127, and 7
        // becomes 3.
        memory::Store16(at, uint16_t(int16_t(memory::Load16(at)) >> 1));
      }
    }
  } else {
    // With none of the three mode bits set the light leaves its list, though its fields stay as
    // built.
    core::kUnlinkListNode(c, self + kBuildLight);
  }

  Hero(self).previousRootHeight = 0.0f;
  Hero(self).model = mainloop::kCreateHeroModelInstance(c, asset, index, self + offsetof(core::GameObject, position), heading);

  uint32_t beam = 0;
  if (index == kBuildBeamHero) {
    const uint32_t block = core::kAllocWithTagA(c, kBuildBeamBytes);
    // A failed allocation is tolerated: beam stays 0, and powerBeam then reads 0 just as it does
    // for the heroes without a beam.
    if (block != 0) {
      beam = kBuildPowerBeamConstruct(c, block, kBuildBeamCount, kBuildBeamA(), kBuildBeamWord(), kBuildBeamB(), 0.0f);
      const uint32_t direction = frame.Alloc(8);
      memory::Store32(direction, kBuildOneWord());
      memory::StoreF32(direction + 4, 0.0f);
      components::kStartKind4(c, beam, kBuildBeamRate(), kBuildBeamKind, direction);
    }
  }
  Hero(self).powerBeam = beam;

  MemberACallWith(c, self, kMemberAFirstItemSlot, core::FindExpectedModel(c, "hero", asset, firstName));
  MemberACallWith(c, self, kMemberASecondItemSlot, core::FindExpectedPicture(c, "hero", asset, secondName));
  // Both shadow items are handed to MemberA before its results are fetched; keep these two calls
  // after the two above.
  Hero(self).modelResource = MemberACall(c, self, kMemberAResourceSlot);
  Hero(self).word1868 = MemberACall(c, self, kMemberAWord1868Slot);

  OrStateMask(c, self, kBuildMaskFirst, 0);

  PlayerSlot& slot = PlayerSlotOf(player);
  // The slot must point at the hero before the stats calls near the end, which are given the
  // slot's address.
  slot.hero = self;
  memory::StoreF32(self + kBuildBaseValue116, kBuildBase116());
  memory::FillGuest(self + kBuildBaseWords, 0, 20);
  for (const uint32_t at : {876u, 888u, 902u, 903u, 904u, 906u, 924u, 966u, 978u, 990u}) memory::Store8(self + at, 0);
  for (const uint32_t at : {880u, 884u, 928u, 1192u}) memory::Store32(self + at, 0);
  for (const uint32_t at : {956u, 960u, 962u, 964u, 968u, 970u, 972u, 976u}) memory::Store16(self + at, 0);
  // This word starts at -1, while its neighbours at 972 and 976 start at 0, so it cannot join the
  // loop above.
  memory::Store16(self + 974, 0xFFFF);

  // Fills stateTable, which the bind loop and the Enter call read. Binding goes by state number,
  // not by the order in which the states lie in the hero.
  kInitStateTable(c, self);
  for (uint32_t n = 0; n < kHeroStateCount; ++n) {
    const uint32_t state = Hero(self).stateTable[n];
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, BuildVirtual(state, kStateBindSlot), state, self);
  }

  // Half of word8, but never less than the image's minimum: 6 with a factor of 0.5 gives 3, which
  // beats a minimum of 2.
  const double searchHeight = std::max(fpu::Round(double(Hero(self).base.word8) * kBuildHalf()),
                                       double(kBuildFloorSearch()));
  const math::Vec3f at = Hero(self).base.position;
  const float floor = float(core::kFloorHeightAt(c, memory::Load32(kBuildLevelWord), at.x, at.y, at.z,
                                                float(searchHeight)));
  const uint32_t member = self + kBuildMemberA;
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, BuildVirtual(member, kMemberAFloorSlot), member, floor);

  Hero(self).currentState = kStateDefault;
  if (slot.startsHovering != 0) {
    Hero(self).currentState = kStateHover;
    // The request to start hovering is used up here, so the next hero built in this slot starts in
    // the default state unless it is set again.
    slot.startsHovering = 0;
    kAttachHeroComponent(c, StateAt(self, kStateHover));
    if (index == kBuildHoverHero) {
      memory::Store8(self + kBuildBaseFlag104, 1);
      // Bit 0 of the render flag tells whether it was already on. The radius is doubled, from 48
      // to 96, just when it was off.
      if ((MemberACall(c, self, kMemberARenderFlagSlot) & 1) == 0) {
        Hero(self).base.drawRadius = uint8_t(Hero(self).base.drawRadius << 1);
      }
      MemberACallWith(c, self, kMemberASetRenderFlagSlot, 1);
    }
  }
  if ((memory::Load8(kBuildLevelFlags) & kBuildLevelStartsHovering) != 0) {
    Hero(self).currentState = kStateHover;
    kAttachHeroComponent(c, StateAt(self, kStateHover));
    // Only the level's flag clears floorFlag; a start requested through the slot leaves it alone.
    slot.floorFlag = 0;
  }
  {
    // Enter runs on the state chosen above, after all states are bound and after the hover
    // component is attached.
    const uint32_t state = Hero(self).stateTable[Hero(self).currentState];
    guest::CallAt<Thiscall, void(uint32_t)>(c, BuildVirtual(state, kStateEnterSlot), state);
  }

  // Written after Enter, so a previous or pending state number stored during that call does not
  // outlast construction.
  Hero(self).previousState = kNoState;
  Hero(self).pendingState = kNoState;
  Hero(self).carryMode = 0;
  Hero(self).requestedCarryMode = kNoState;
  Hero(self).previousCarryMode = 0;
  Hero(self).stickMagnitude = 0.0f;
  animation::kAnimationPlayerClear(c, self + kBuildAnimationPlayer);

  kResetHeroAnimationTracks(c, player);
  core::kEnterListState10(c, self);

  SetMoveTiming(animations);

  Hero(self).companion = kCreateHeroCue(c, self, index);
  memory::StoreF32(self + kBuildCopies24, Hero(self).base.word8);
  memory::StoreF32(self + kBuildCopies24 + 4, Hero(self).base.word8);
  slot.countdown79 = 0;
  mainloop::kUpdatePlayerCounts(c);

  OrStateMask(c, self, 0, kBuildMaskHigh);

  // Hints are queued for the first player alone. Each has its own bit that holds it back: bit 1
  // for the first call, bit 0 for the second.
  if (player == 0) {
    const uint8_t hints = memory::Load8(kBuildHintFlags);
    if ((hints & 2) == 0) {
      components::kAddSecondary(c, components::kGetSegmentEffectManager(c), 2700, kBuildPowerHintA, kBuildPowerHintB, 0, 0);
    }
    if ((hints & 1) == 0) {
      components::kAddSecondary(c, components::kGetSegmentEffectManager(c), 3600, kBuildMoveHintA, kBuildMoveHintB, 0, 1);
    }
  }

  memory::Store32(self + 908, 0);
  memory::Store32(self + 912, uint32_t(-1));
  memory::Store32(self + 916, uint32_t(-1));
  memory::Store32(self + 920, uint32_t(-10));
  if (memory::Load8(kBuildApplyStepsByte) != 0) mainloop::kSetPowerLevels(c, kBuildHeroRecord, 1);

  script::kSetPlayerEntryState(c, player, 0);
  kBuildInitDefaultPowers(c, player, index);
  kBuildAttachPlayerStats(c, player);
  kBuildInitPlayerSlotStats(c, PlayerSlotAddress(player));
  // Read after the stats calls above, so the component gets the values they leave in the slot.
  // Each stat word is passed twice, and a maxHealth of 200 with a factor of 0.5 is passed as 100.
  const PlayerSlot& s = PlayerSlotOf(player);
  components::kAttachDualParamComponent(c, self, float(fpu::Round(double(s.maxHealth) * kBuildHealthParam())), s.statValueA,
                                 uint16_t(s.statWordA), uint16_t(s.statWordA),
                                 float(fpu::Round(double(s.maxEnergy) * kBuildEnergyParam())), s.statValueB,
                                 uint16_t(s.statWordB), uint16_t(s.statWordB), kBuildParamDuration());
  kBuildPartnerPowerTable(c, self);

  LoadExtraPack(c, player, index);

  OrStateMask(c, self, kBuildMaskLast, 0);
  return self;
}
GUEST_ROUTINE(kHeroConstructAt, HeroCharacter::Construct, guest::Thiscall);

}  // namespace hero
