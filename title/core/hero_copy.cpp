/*
 * Copies a hero object field by field between guest addresses, together with its base parts,
 * embedded members and nineteen state objects, and provides the matching deleting destructors and
 * small accessors. HeroCharacter::Clone allocates the memory and HeroCharacterCopy fills it,
 * starting with the base copies and then working upward through the offsets. Each level stores its
 * own vtable after its base has stored one, so the most derived table is the one that remains.
 * Fields that hold links or handles go through guest routines, while the rest are moved as bytes.
 */
#include "title/core/hero_copy.h"

#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x52834, Thiscall, uint32_t(uint32_t self, uint32_t from)> kLinkListConstruct;

// Decides how a field is copied: Plain moves its bytes, while List and Handle call a guest routine
// that builds the new field from the source field.
enum class Kind : uint8_t { Plain, List, Handle };
struct Field {
  uint16_t offset;
  uint16_t width;
  Kind kind = Kind::Plain;
};
// The width of 4 given here and in H is informative only, because CopyFields reads the width for
// Plain fields alone.
constexpr Field L(uint16_t offset) { return {offset, 4, Kind::List}; }
constexpr Field H(uint16_t offset) { return {offset, 4, Kind::Handle}; }

// Source and destination share one layout, so a single offset serves both. Bytes that no field
// covers keep what the destination memory held: with {16, 1} followed by {20, 28}, bytes 17 to 19
// are not written.
void CopyFields(X86Context& c, uint32_t self, uint32_t source, std::initializer_list<Field> fields) {
  for (const Field& f : fields) {
    switch (f.kind) {
      case Kind::Plain: memory::MoveInGuest(self + f.offset, source + f.offset, f.width); break;
      case Kind::List: kLinkListConstruct(c, self + f.offset, source + f.offset); break;
      case Kind::Handle: kCopyObjectHandle(c, self + f.offset, source + f.offset); break;
    }
  }
}

// The fields each state class copies after the common part (+0..+15).
void CopyStateFields(X86Context& c, int state, uint32_t self, uint32_t source) {
  // The number is the index into kHeroStates. Offsets start at 16 because HeroState::CopyConstruct
  // has handled everything below.
  switch (state) {
    case 0: case 15: CopyFields(c, self, source, {{16, 1}}); break;
    case 1:
      // The three handles sit at 20, 24 and 28, the same offsets that MeleeStateDestruct releases.
      CopyFields(c, self, source, {{16, 4}, H(20), H(24), H(28), {32, 8}, {40, 16}, {56, 2}, {58, 4}, {64, 8},
                                   {72, 1}, {76, 8}, {84, 1}});
      break;
    case 4: CopyFields(c, self, source, {{16, 1}, {20, 28}}); break;
    case 5: CopyFields(c, self, source, {{16, 4}}); break;
    case 6: CopyFields(c, self, source, {{16, 24}, {40, 2}}); break;
    case 7: CopyFields(c, self, source, {H(16), {20, 1}, {24, 4}}); break;
    case 8: CopyFields(c, self, source, {{16, 2}, {18, 2}, {20, 4}}); break;
    case 10: CopyFields(c, self, source, {{16, 12}, {28, 1}}); break;
    case 11: case 12: CopyFields(c, self, source, {{16, 4}, {20, 1}}); break;
    case 13: CopyFields(c, self, source, {{16, 1}, L(20), {24, 12}, {36, 1}, {40, 16}}); break;
    case 14: CopyFields(c, self, source, {{16, 1}, L(20), {24, 8}, {36, 1}, {40, 4}}); break;
    case 17: CopyFields(c, self, source, {{16, 4}, {20, 1}, {24, 12}}); break;
    default: break;  // states 2, 3, 9, 16 and 18 hold only the common part
  }
}

template <int N>
uint32_t StateCopy(X86Context& c, uint32_t self, uint32_t source) {
  HeroState::CopyConstruct(self, source);
  // This must follow the base copy, which stores the plain HeroState table in the same word.
  memory::Store32(self, kHeroStates[N].vtable);
  CopyStateFields(c, N, self, source);
  return self;
}

// A deleting destructor: the class's destructor, then the free when flag bit 0 is set.
template <uint32_t Destructor, bool Counted>
uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  guest::CallAt<Thiscall, void(uint32_t)>(c, Destructor, self);
  // With bit 0 clear the object is destroyed but its memory is kept, as suits an object embedded
  // in another one. The address is returned in both cases.
  if (flags & 1) {
    if (Counted)
      kOperatorDelete(c, self);
    else
      kMemFreeUncounted(c, self);
  }
  return self;
}

}  // namespace

uint32_t GameObjectCopy(X86Context& c, uint32_t self, uint32_t source) {
  // Derived copies replace this table with their own once this routine has returned.
  memory::Store32(self, kGameObjectVtable);
  CopyFields(c, self, source,
             {{4, 2}, {8, 4}, {12, 4}, {16, 1}, {17, 1}, {20, 4}, {24, 4}, {28, 4}, L(32), L(36), L(40), {44, 4},
              {48, 4}, {52, 4}, {56, 4}, {60, 4}, {64, 4}, {68, 2}, {70, 1}, {71, 1}, {72, 1}, {80, 4}, {84, 4}});
  return self;
}
GUEST_ROUTINE(0x584A2, GameObjectCopy, Thiscall);

uint32_t PointLightCopy(X86Context& c, uint32_t self, uint32_t source) {
  memory::MoveInGuest(self, source, 60);
  // The first two words belong to the source light's own place in the cell grid. If either is set,
  // the copy clears both and is inserted by itself, since keeping them would tie it to the
  // source's links. A light with both words 0 stays out of the grid.
  if (memory::Load32(self) != 0 || memory::Load32(self + 4) != 0) {
    memory::Store32(self, 0);
    memory::Store32(self + 4, 0);
    kCellGridInsert(c, self);
  }
  return self;
}
GUEST_ROUTINE(0x57EB4, PointLightCopy, Thiscall);

uint32_t AnimationPlayer::CopyConstruct(X86Context& c, uint32_t self, uint32_t source) {
  kAnimationPlayerCopyConstruct(c, self, source);
  // Tracks 1 to 7 are constructed anew and take nothing from the source. They start at 8 + 32 = 40
  // and end at 8 + 32 * 8 = 264, which is where the next field of the hero base begins: 164 + 264
  // = 428.
  for (uint32_t track = 1; track < 8; ++track) kAnimationTrackConstruct(c, self + 8 + 32 * track);
  return self;
}
GUEST_ROUTINE(0x57F91, AnimationPlayer::CopyConstruct, Thiscall);

uint32_t MemberA::CopyConstruct(uint32_t self, uint32_t source) {
  memory::Store32(self, kMemberAVtable);
  // The moves start at +8, so the word at +4 is not written here.
  memory::MoveInGuest(self + 8, source + 8, 28);
  memory::MoveInGuest(self + 36, source + 36, 1);
  memory::MoveInGuest(self + 40, source + 40, 8);
  return self;
}
GUEST_ROUTINE(0x58552, MemberA::CopyConstruct, Thiscall);

uint32_t OwnedObjectList::CopyConstruct(X86Context& c, uint32_t self, uint32_t source) {
  memory::Store32(self, kOwnedObjectListVtable);
  // The list at +4 needs the link routine; the word at +8 is moved as it is.
  CopyFields(c, self, source, {L(4), {8, 4}});
  return self;
}
GUEST_ROUTINE(0x585B9, OwnedObjectList::CopyConstruct, Thiscall);

uint32_t MemberB::CopyConstruct(uint32_t self, uint32_t source) {
  memory::Store32(self, kMemberBVtable);
  memory::MoveInGuest(self + 4, source + 4, 16);
  memory::MoveInGuest(self + 20, source + 20, 1);
  return self;
}
GUEST_ROUTINE(0x585FC, MemberB::CopyConstruct, Thiscall);

uint32_t MemberH::CopyConstruct(uint32_t self, uint32_t source) {
  memory::Store32(self, kMemberHVtable);
  memory::MoveInGuest(self + 4, source + 4, 4);
  memory::MoveInGuest(self + 8, source + 8, 128);
  memory::MoveInGuest(self + 136, source + 136, 2);
  memory::MoveInGuest(self + 140, source + 140, 12);
  return self;
}
GUEST_ROUTINE(0x5865C, MemberH::CopyConstruct, Thiscall);

uint32_t MemberECopy(X86Context& c, uint32_t self, uint32_t source) {
  memory::Store32(self, kMemberEVtable);
  // The vector that MemberEGetVector reads at +116 spans two entries: its first two floats end the
  // 48 bytes at +76, and the third is the word at +124.
  CopyFields(c, self, source, {H(4), {8, 1}, {12, 4}, {16, 48}, {64, 4}, {68, 1}, {72, 4}, {76, 48}, {124, 4}});
  return self;
}
GUEST_ROUTINE(0x58400, MemberECopy, Thiscall);

uint32_t MemberCCopy(uint32_t self, uint32_t source) {
  // The word at +4 is the class's second table, stored as the constructor stores it.
  memory::Store32(self, kMemberCVtable);
  memory::Store32(self + 4, kMemberBaseVtable);
  memory::MoveInGuest(self + 8, source + 8, 8);
  // The embedded MemberH takes 152 bytes, so the whole member is 168 bytes long and ends at 664 +
  // 168 = 832, where the hero base places its next member.
  MemberH::CopyConstruct(self + 16, source + 16);
  return self;
}
GUEST_ROUTINE(0x586C3, MemberCCopy, Thiscall);

uint32_t HeroState::CopyConstruct(uint32_t self, uint32_t source) {
  memory::Store32(self, kHeroStateVtable);
  // Covers +4 to +15, the part common to all states.
  memory::MoveInGuest(self + 4, source + 4, 12);
  return self;
}
GUEST_ROUTINE(0x57F55, HeroState::CopyConstruct, Thiscall);

// States with equal field lists, such as 11 and 12, still need separate instances, because each
// one stores its own vtable.
GUEST_ROUTINE(0x58021, StateCopy<0>, Thiscall);
GUEST_ROUTINE(0x58042, StateCopy<1>, Thiscall);
GUEST_ROUTINE(0x58104, StateCopy<2>, Thiscall);
GUEST_ROUTINE(0x5811C, StateCopy<3>, Thiscall);
GUEST_ROUTINE(0x58134, StateCopy<4>, Thiscall);
GUEST_ROUTINE(0x58178, StateCopy<5>, Thiscall);
GUEST_ROUTINE(0x58199, StateCopy<6>, Thiscall);
GUEST_ROUTINE(0x581E4, StateCopy<7>, Thiscall);
GUEST_ROUTINE(0x58217, StateCopy<8>, Thiscall);
GUEST_ROUTINE(0x58248, StateCopy<9>, Thiscall);
GUEST_ROUTINE(0x58260, StateCopy<10>, Thiscall);
GUEST_ROUTINE(0x58293, StateCopy<11>, Thiscall);
GUEST_ROUTINE(0x582BA, StateCopy<12>, Thiscall);
GUEST_ROUTINE(0x58302, StateCopy<13>, Thiscall);
GUEST_ROUTINE(0x58351, StateCopy<14>, Thiscall);
GUEST_ROUTINE(0x582E1, StateCopy<15>, Thiscall);
GUEST_ROUTINE(0x58397, StateCopy<16>, Thiscall);
GUEST_ROUTINE(0x583AF, StateCopy<17>, Thiscall);
GUEST_ROUTINE(0x583E8, StateCopy<18>, Thiscall);

uint32_t HeroCharacterBaseCopy(X86Context& c, uint32_t self, uint32_t source) {
  GameObjectCopy(c, self, source);
  // GameObjectCopy stored its own table in the first word, so this has to come after it. The word
  // at +88 is the table of a second base inside the object.
  memory::Store32(self, kHeroCharacterBaseVtable);
  memory::Store32(self + 88, kHeroCharacterBaseVtable88);
  CopyFields(c, self, source, {{92, 72}});
  AnimationPlayer::CopyConstruct(c, self + 164, source + 164);
  // The player copied above ends at 428, and this run continues from there up to 616, where the
  // first embedded member starts.
  CopyFields(c, self, source, {{428, 4}, L(432), L(436), {440, 20}, {464, 52}, L(516), {520, 96}});
  MemberA::CopyConstruct(self + 616, source + 616);
  MemberCCopy(self + 664, source + 664);
  OwnedObjectList::CopyConstruct(c, self + 832, source + 832);
  MemberB::CopyConstruct(self + 844, source + 844);
  return self;
}
GUEST_ROUTINE(0x58715, HeroCharacterBaseCopy, Thiscall);

uint32_t HeroCharacterCopy(X86Context& c, uint32_t self, uint32_t source) {
  HeroCharacterBaseCopy(c, self, source);
  // Both table words are replaced again, since the base copy has just stored the HeroCharacterBase
  // tables in them.
  memory::Store32(self, kHeroCharacterVtable);
  memory::Store32(self + 88, kHeroCharacterVtable88);
  CopyFields(c, self, source, {{872, 140}});
  // The two lights lie back to back, 60 bytes each, so 1012 + 120 = 1132 is the next plain field.
  PointLightCopy(c, self + 1012, source + 1012);
  PointLightCopy(c, self + 1072, source + 1072);
  CopyFields(c, self, source, {{1132, 16}});
  // Calls the guest routine directly, without the further tracks that
  // AnimationPlayer::CopyConstruct adds. This player has 8 + 32 = 40 bytes before the field at
  // 1188, which is room for one track.
  kAnimationPlayerCopyConstruct(c, self + 1148, source + 1148);
  CopyFields(c, self, source, {{1188, 4}, {1192, 4}});
  using Copy = uint32_t (*)(X86Context&, uint32_t, uint32_t);
  // Position in this table must equal the template argument, since the loop below uses one index
  // for both the copy routine and the offset from kHeroStates.
  static constexpr Copy kStateCopies[19] = {
      StateCopy<0>,  StateCopy<1>,  StateCopy<2>,  StateCopy<3>,  StateCopy<4>,  StateCopy<5>,  StateCopy<6>,
      StateCopy<7>,  StateCopy<8>,  StateCopy<9>,  StateCopy<10>, StateCopy<11>, StateCopy<12>, StateCopy<13>,
      StateCopy<14>, StateCopy<15>, StateCopy<16>, StateCopy<17>, StateCopy<18>};
  for (int s = 0; s < 19; ++s) kStateCopies[s](c, self + kHeroStates[s].offset, source + kHeroStates[s].offset);
  // The state table and each state's owner word come over unchanged: the copy's table names
  // the source's state objects, as the title's copy leaves it.
  CopyFields(c, self, source, {{1784, 76}, {1860, 36}});
  MemberECopy(c, self + 1896, source + 1896);
  CopyFields(c, self, source, {L(2032), {2036, 4}, {2040, 4}, {2044, 4}});
  return self;
}
GUEST_ROUTINE(0x58B1C, HeroCharacterCopy, Thiscall);

uint32_t HeroCharacter::Clone(X86Context& c, uint32_t self) {
  const uint32_t copy = kOperatorNew(c, kHeroCharacterSize);
  // A failed allocation skips the copy and returns 0. Otherwise the caller receives a new object
  // of kHeroCharacterSize bytes.
  if (copy != 0) HeroCharacterCopy(c, copy, self);
  return copy;
}
GUEST_ROUTINE(0x59077, HeroCharacter::Clone, Thiscall);

// Deleting destructors: the hero classes free with the counted delete, the members with
// the uncounted free.
GUEST_ROUTINE(0x5905B, (DeletingDestructor<0x7F5CA, true>), Thiscall);    // HeroCharacter
// The extra parentheses keep the preprocessor from splitting the macro argument at the comma in
// the template list.
GUEST_ROUTINE(0x58B00, (DeletingDestructor<0xDED2D, true>), Thiscall);    // HeroCharacterBase
GUEST_ROUTINE(0x5859D, (DeletingDestructor<0x10513A, false>), Thiscall);  // MemberA
GUEST_ROUTINE(0x585E0, (DeletingDestructor<0x10871C, false>), Thiscall);  // OwnedObjectList
GUEST_ROUTINE(0x58624, (DeletingDestructor<0x1039B8, false>), Thiscall);  // MemberB
GUEST_ROUTINE(0x586A7, (DeletingDestructor<0x1037ED, false>), Thiscall);  // MemberH
GUEST_ROUTINE(0x58486, (DeletingDestructor<0x105F5A, false>), Thiscall);  // MemberE
GUEST_ROUTINE(0x58640, (DeletingDestructor<0xDEA26, false>), Thiscall);   // MemberBase
GUEST_ROUTINE(0x586F9, (DeletingDestructor<0xDED13, false>), Thiscall);   // MemberC

// State destructors: the states that hold links give them back.
void MeleeStateDestruct(X86Context& c, uint32_t self) {
  // Releases the three fields from the highest offset down, the reverse of the order in which they
  // are copied.
  math::kReleaseLinks(c, self + 28);
  math::kReleaseLinks(c, self + 24);
  math::kReleaseLinks(c, self + 20);
}
GUEST_ROUTINE(0x57FB5, MeleeStateDestruct, Thiscall);

uint32_t MeleeStateDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The links have to be released while the object's memory is still valid, so this comes before
  // the free.
  MeleeStateDestruct(c, self);
  if (flags & 1) kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x57FDE, MeleeStateDeletingDestructor, Thiscall);

template <uint32_t ListOffset>
uint32_t LinkedStateDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  math::kReleaseLinks(c, self + ListOffset);
  if (flags & 1) kMemFreeUncounted(c, self);
  return self;
}
// Offset 16 is where state 7 keeps its handle, and offset 20 is where states 13 and 14 keep their
// lists. One instance serves two guest addresses below.
GUEST_ROUTINE(0x57FFA, LinkedStateDeletingDestructor<16>, Thiscall);
GUEST_ROUTINE(0x57F07, LinkedStateDeletingDestructor<20>, Thiscall);
GUEST_ROUTINE(0x57F2E, LinkedStateDeletingDestructor<20>, Thiscall);

// MemberE's vector: the three floats at +116..+124.
void MemberEGetVector(uint32_t self, uint32_t out) { memory::MoveInGuest(out, self + 116, 12); }
GUEST_ROUTINE(0x58462, MemberEGetVector, Thiscall);
void MemberESetVector(uint32_t self, uint32_t in) { memory::MoveInGuest(self + 116, in, 12); }
GUEST_ROUTINE(0x58475, MemberESetVector, Thiscall);

// HeroCharacterBase accessors.
template <uint32_t Offset>
uint32_t MemberAddress(uint32_t self) {
  return self + Offset;
}
// These offsets must agree with the places where the copy routines put the members: 616, 664, 832
// and 844 in the hero base, 1896 in the full hero, and 16 for the MemberH inside MemberC.
GUEST_ROUTINE(0x58A13, MemberAddress<664>, Thiscall);
GUEST_ROUTINE(0x58A1A, MemberAddress<844>, Thiscall);
GUEST_ROUTINE(0x58A21, MemberAddress<616>, Thiscall);
GUEST_ROUTINE(0x58A28, MemberAddress<832>, Thiscall);
GUEST_ROUTINE(0x59054, MemberAddress<1896>, Thiscall);
GUEST_ROUTINE(0x586F5, MemberAddress<16>, Thiscall);

template <uint32_t Offset>
void SetFloat(uint32_t self, float v) {
  memory::StoreF32(self + Offset, v);
}
template <uint32_t Offset>
float GetFloat(uint32_t self) {
  return memory::LoadF32(self + Offset);
}
GUEST_ROUTINE(0x58A52, SetFloat<28>, Thiscall);
GUEST_ROUTINE(0x58A60, GetFloat<28>, Thiscall);
GUEST_ROUTINE(0x58A8D, SetFloat<396>, Thiscall);
GUEST_ROUTINE(0x58A9E, GetFloat<396>, Thiscall);
GUEST_ROUTINE(0x58AA5, SetFloat<392>, Thiscall);
GUEST_ROUTINE(0x58AB6, GetFloat<392>, Thiscall);

uint16_t GetWord72(uint32_t self) { return memory::Load16(self + 72); }
GUEST_ROUTINE(0x58A64, GetWord72, Thiscall);

void SetWords376(uint32_t self, uint32_t a, uint32_t b) {
  memory::Store32(self + 376, a);
  memory::Store32(self + 380, b);
}
GUEST_ROUTINE(0x58A69, SetWords376, Thiscall);
// Reads both words in one load: on x86 the word at +376 is the low half and +380 the high half, so
// 1 and 2 come back as 0x0000000200000001.
uint64_t GetWords376(uint32_t self) { return memory::Load64(self + 376); }
GUEST_ROUTINE(0x58A80, GetWords376, Thiscall);

void SetWords444(uint32_t self, uint32_t a, uint32_t b) {
  memory::Store32(self + 444, a);
  memory::Store32(self + 448, b);
}
GUEST_ROUTINE(0x58ABD, SetWords444, Thiscall);
// Unlike GetWords376, this writes the pair to memory that the caller provides, which must have
// room for 8 bytes.
void CopyOutWords444(uint32_t self, uint32_t out) { memory::MoveInGuest(out, self + 444, 8); }
GUEST_ROUTINE(0x58AD4, CopyOutWords444, Thiscall);

void ResetHeroBase(uint32_t self) {
  memory::StoreF32(self + 116, 1.0f);
  memory::Store16(self + 160, 0);
  memory::Store32(self + 464, 0);
  memory::Store32(self + 468, 0);
}
GUEST_ROUTINE(0x58A2F, ResetHeroBase, Thiscall);
// Entered with the address of the part at +88, so it steps back to the start of the object before
// resetting it. This is the inverse of GameObjectSubObject.
void ResetHeroBaseFromSubObject(uint32_t self) { ResetHeroBase(self - 88); }
GUEST_ROUTINE(0x58AF8, ResetHeroBaseFromSubObject, Thiscall);

// A null object has to stay null; adding 88 without the test would turn it into an address that
// looks valid.
uint32_t GameObjectSubObject(uint32_t self) { return self ? self + 88 : 0; }
GUEST_ROUTINE(0x58AEC, GameObjectSubObject, Thiscall);

// Slot 1 of the object that slot 38 gives.
uint32_t ForwardToPartPosition(X86Context& c, uint32_t self) {
  const uint32_t part = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(self, 38), self);
  // The slot is looked up in the part's own vtable, so the part's class decides which routine
  // answers.
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(part, 1), part);
}
GUEST_ROUTINE(0x59045, ForwardToPartPosition, Thiscall);

// Stores the value at +4 and clears the two words behind it; the word at +0 is not written.
uint32_t SmallRecordConstruct(uint32_t self, uint32_t value) {
  memory::Store32(self + 4, value);
  memory::Store32(self + 8, 0);
  memory::Store32(self + 12, 0);
  return self;
}
GUEST_ROUTINE(0x57EF5, SmallRecordConstruct, Thiscall);

}  // namespace core
