// The HUD list, its entry array and the element factories.

#include "title/hud/hud_list.h"

#include <vector>

#include "host/runtime/memory.h"
#include "title/core/model_drawing.h"
#include "title/hud/hud_element.h"
#include "title/hud/hud_services.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"

namespace hud {
namespace {

using guest::Entry;

// Grow calls through this address, which is the one SetCapacity is registered under below.
constexpr Entry<0x437F6, Thiscall, void(uint32_t array, int32_t capacity)> kListSetCapacity;
constexpr Entry<0x4D36A, Thiscall, void(uint32_t element, uint32_t key)> kListSetTitleKey;

constexpr uint32_t kEntryArrayTag = 0x1B59DC;
// Update and Draw compare the display time with this value for exact equality, so a time that has
// run out must be stored as precisely this number.
constexpr guest::ImageConstant<float, 0x1B3D48> kListZero;
constexpr guest::ImageConstant<float, 0x1B9604> kListAlphaGone;
constexpr guest::ImageConstant<float, 0x1B47FC> kListNoTimeLimit;
// Any one of these three bytes being nonzero stops both updating and drawing.
constexpr guest::Global<uint8_t, 0x2C4AA0> kListFrontEndByte;
constexpr guest::Global<uint8_t, 0x2C2EFC> kListHeroViewByte;
constexpr guest::Global<uint8_t, 0x2C2F3E> kListPauseOverlayByte;

// The view states in which the list updates; the list draws in the first three, or in a game.
constexpr uint32_t kUpdateStates[] = {1, 3, 2, 11};
// With no fixed step, a capacity below this doubles and one at or above it gains 500: 999 becomes
// 1998, while 1000 becomes 1500.
constexpr uint32_t kGrowLimit = 1000;
constexpr int32_t kGrowBeyondLimit = 500;
// One counter for each of the styles 0 to 6.
constexpr uint32_t kStackStyles = 7;

// The kinds: allocation size and constructor.
struct KindMaking {
  // The size must cover the whole object that the constructor fills, since Make allocates exactly
  // this many bytes.
  uint32_t size, construct;
};
constexpr KindMaking kMakeA{1988, 0x4E2C3};
constexpr KindMaking kMakeB{2144, 0x4E21B};
constexpr KindMaking kMakeC{3556, 0x4E17F};
constexpr KindMaking kMakeD{1964, 0x4DE55};
constexpr KindMaking kMakeE{1632, 0x4EC70};
constexpr KindMaking kMakings[] = {kMakeA, kMakeB, kMakeC, kMakeD, kMakeE};
GUEST_HANDED_ENTRIES(kMakings, &KindMaking::construct, "HUD element constructor", uint32_t(uint32_t self), Thiscall);
constexpr uint32_t kObjectiveCounter = 0x648;
constexpr uint32_t kTimerColour = 0x654;
constexpr uint32_t kTimerColourRgb = 0x26545F;

HudList& List(uint32_t self) { return memory::Ref<HudList>(self); }
uint32_t ArrayOf(uint32_t self) { return self + offsetof(HudList, array); }
// Does no range check, so the index must be below the count. The reference points into the entry
// storage and must not be kept across an append or a capacity change, which can move that storage.
HudEntry& EntryAt(uint32_t self, int32_t i) {
  return memory::Ref<HudEntry>(List(self).array.entries + uint32_t(sizeof(HudEntry)) * uint32_t(i));
}
int32_t Count(uint32_t self) { return List(self).array.count; }

uint32_t TypeName(X86Context& c, uint32_t e) { return CallElementSlot<uint32_t(uint32_t)>(c, e, kSlotTypeName); }
bool WantsFocus(X86Context& c, uint32_t e) { return CallElementSlot<bool(uint32_t)>(c, e, kSlotWantsFocus); }
// The argument 1 sets the flag that makes the destructor free the block as well.
void Delete(X86Context& c, uint32_t e) { CallElementSlot<uint32_t(uint32_t, uint32_t)>(c, e, kSlotDelete, 1u); }
// Compares the text without regard to case, unlike a comparison of the two name addresses.
bool SameName(X86Context& c, uint32_t a, uint32_t b) { return crt::kStricmp(c, a, b) == 0; }

// States 1, 3 and 2 allow both passes. Beyond those, drawing asks whether a game is running, while
// updating accepts state 11 alone.
bool DrawsOrUpdates(X86Context& c, bool drawing) {
  if (kListFrontEndByte != 0 || kListHeroViewByte != 0 || kListPauseOverlayByte != 0) return false;
  const uint32_t state = script::kGetMember52(c, core::CurrentViewObject);
  for (uint32_t i = 0; i < 3; ++i)
    if (state == kUpdateStates[i]) return true;
  return drawing ? camera::kIsInGame(c) != 0 : state == kUpdateStates[3];
}

// A failed allocation makes no element (the title would go on with a null one).
uint32_t Make(X86Context& c, const KindMaking& kind) {
  const uint32_t e = core::kAllocWithTagA(c, kind.size);
  if (e == 0) return 0;
  guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, kind.construct, e);
  return e;
}

// Passes the element to the list, which deletes it from then on. The global list must already
// exist, as nothing here creates it. The caller gets the element's address and not the key that
// Add returns.
uint32_t Listed(X86Context& c, uint32_t e) {
  HudList::Add(c, HudListPointer, e);
  return e;
}

// The kinds that take a text key and a style (the prompt also a title key first).
uint32_t MakeKeyedAndStyled(X86Context& c, const KindMaking& kind, bool titled, uint32_t title, uint32_t key,
                            int32_t style) {
  // Text and style are set before the element is listed, because Add reads the style to choose
  // what to replace and to number the stack.
  const uint32_t e = Make(c, kind);
  if (e == 0) return 0;
  if (titled) kListSetTitleKey(c, e, title);
  script::kSetTextKey(c, e, key);
  CallElementSlot<bool(uint32_t, int32_t)>(c, e, kSlotSetStyle, style);
  return Listed(c, e);
}

}  // namespace

uint32_t HudEntryArray::Construct(X86Context& c, uint32_t self, int32_t capacity) {
  HudEntryArray& a = memory::Ref<HudEntryArray>(self);
  a.count = 0;
  // A step of zero makes Grow choose the new capacity from the current one.
  a.step = 0;
  a.capacity = capacity;
  a.vtable = kHudEntryArrayVtable;
  a.entries = core::kAllocWithTag(c, uint32_t(capacity) * uint32_t(sizeof(HudEntry)), kEntryArrayTag);
  return self;
}
GUEST_ROUTINE(0x4DBD9, HudEntryArray::Construct, Thiscall);

// Releases only the storage for the entries. The elements they point to are not touched, so
// HudList::Destroy deletes those first.
void HudEntryArray::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<HudEntryArray>(self).vtable = kHudEntryArrayVtable;
  core::kMemFreeUncounted(c, memory::Ref<HudEntryArray>(self).entries);
}
GUEST_ROUTINE(0x4DC0E, HudEntryArray::Destroy, Thiscall);

uint32_t HudEntryArray::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x4DC60, HudEntryArray::DeletingDestructor, Thiscall);

// An index is compared unsigned, so a negative one is refused.
bool HudEntryArray::RemoveAt(uint32_t self, int32_t index) {
  HudEntryArray& a = memory::Ref<HudEntryArray>(self);
  if (uint32_t(index) >= uint32_t(a.count)) return false;
  const uint32_t at = a.entries + uint32_t(sizeof(HudEntry)) * uint32_t(index);
  // Closes the gap by moving the later entries down one place. With 5 entries and index 1, 5 - 1 -
  // 1 = 3 entries move; removing the last moves none. The element itself is not deleted here.
  memory::MoveInGuest(at, at + sizeof(HudEntry), uint64_t(sizeof(HudEntry)) * uint32_t(a.count - index - 1));
  --a.count;
  return true;
}
GUEST_ROUTINE(0x4DC1E, HudEntryArray::RemoveAt, Thiscall);

void HudEntryArray::Append(X86Context& c, uint32_t self, uint32_t entry) {
  // Growth comes before the copy, so that the slot at index count lies inside the storage.
  if (memory::Ref<HudEntryArray>(self).count >= memory::Ref<HudEntryArray>(self).capacity) Grow(c, self);
  HudEntryArray& a = memory::Ref<HudEntryArray>(self);
  // The entry is copied from its guest address, so the caller's own copy may go away afterwards.
  memory::MoveInGuest(a.entries + uint32_t(sizeof(HudEntry)) * uint32_t(a.count), entry, sizeof(HudEntry));
  ++a.count;
}
GUEST_ROUTINE(0x5045F, HudEntryArray::Append, Thiscall);

// A nonzero step is simply added. Otherwise the limit decides between doubling and a fixed
// increase, so 20 becomes 40 and 1500 becomes 2000.
void HudEntryArray::Grow(X86Context& c, uint32_t self) {
  const HudEntryArray& a = memory::Ref<HudEntryArray>(self);
  int32_t capacity = a.capacity;
  if (a.step != 0)
    capacity += a.step;
  else if (uint32_t(capacity) < kGrowLimit)
    capacity *= 2;
  else
    capacity += kGrowBeyondLimit;
  kListSetCapacity(c, self, capacity);
}
GUEST_ROUTINE(0x4F2C7, HudEntryArray::Grow, Thiscall);

// The entries move to storage for the new capacity; a smaller one cuts the count down to it.
void HudEntryArray::SetCapacity(X86Context& c, uint32_t self, int32_t capacity) {
  memory::Ref<HudEntryArray>(self).capacity = capacity;
  // The reallocation may move the block, so the new address must be stored before any entry is
  // read again.
  const uint32_t entries =
      core::kMemRealloc(c, memory::Ref<HudEntryArray>(self).entries, uint32_t(capacity) * uint32_t(sizeof(HudEntry)));
  HudEntryArray& a = memory::Ref<HudEntryArray>(self);
  a.entries = entries;
  if (a.count > capacity) a.count = capacity;
}
GUEST_ROUTINE(0x437F6, HudEntryArray::SetCapacity, Thiscall);

// Creates the list on the first call and does nothing once it exists. Callers read the global
// afterwards, as no value is returned. If the allocation fails the global stays 0, and a later
// call tries again.
void GetHudList(X86Context& c) {
  if (HudListPointer != 0) return;
  const uint32_t block = core::kAllocWithTagA(c, sizeof(HudList));
  HudListPointer = block != 0 ? HudList::Construct(c, block) : 0;
}
GUEST_ROUTINE(0x50419, GetHudList, Cdecl);

uint32_t HudList::Construct(X86Context& c, uint32_t self) {
  List(self).vtable = kHudListVtable;
  HudEntryArray::Construct(c, ArrayOf(self), kHudListCapacity);
  List(self).focused = 0;
  // Keys start at 1 and count up with each element added; removing an element does not give its
  // key back.
  List(self).nextKey = 1;
  List(self).closeFlag = 0;
  return self;
}
GUEST_ROUTINE(0x4ED9C, HudList::Construct, Thiscall);

void HudList::Destroy(X86Context& c, uint32_t self) {
  List(self).vtable = kHudListVtable;
  // The elements go before the array, whose entries hold their addresses. Nothing is renumbered
  // and no focus is chosen, since the list itself is ending.
  for (int32_t i = 0; i < Count(self); ++i) Delete(c, EntryAt(self, i).element);
  HudEntryArray::Destroy(c, ArrayOf(self));
}
GUEST_ROUTINE(0x4EDC2, HudList::Destroy, Thiscall);

uint32_t HudList::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x50443, HudList::DeletingDestructor, Thiscall);

// An element that wants the focus replaces nothing and is never replaced.
int32_t HudList::Add(X86Context& c, uint32_t self, uint32_t element) {
  if (!WantsFocus(c, element)) {
    // Collects keys and not indices, because each removal shifts the entries behind it and would
    // make stored indices wrong.
    std::vector<int32_t> marked;
    const uint32_t name = TypeName(c, element);
    if (CallElementSlot<bool(uint32_t)>(c, element, kSlotReplacesOwnType)) {
      const int32_t style = ElementStyle(c, element);
      // If the element answers yes here, the search is skipped and elements of the same type and
      // style stay side by side.
      if (!CallElementSlot<bool(uint32_t, int32_t)>(c, element, kSlotKeepsStyle, style)) {
        for (int32_t i = 0; i < Count(self); ++i) {
          const HudEntry entry = EntryAt(self, i);
          // This branch compares the addresses of the type names and also needs an equal style.
          // The other branch compares the text without regard to case and ignores the style.
          if (WantsFocus(c, entry.element) || TypeName(c, entry.element) != name) continue;
          if (ElementStyle(c, entry.element) == style) marked.push_back(entry.key);
        }
      }
    } else {
      for (int32_t i = 0; i < Count(self); ++i) {
        const HudEntry entry = EntryAt(self, i);
        if (SameName(c, TypeName(c, entry.element), name) && !WantsFocus(c, entry.element))
          marked.push_back(entry.key);
      }
    }
    // Removes the latest match first. Each removal also renumbers and refocuses, so the list is
    // consistent before the new entry goes in.
    for (auto k = marked.rbegin(); k != marked.rend(); ++k) RemoveByKey(c, self, *k);
  }
  const int32_t key = List(self).nextKey;
  {
    // Append takes a guest address, so the entry is built in guest stack memory. The inner block
    // ends the frame once the entry has been copied.
    guest::StackFrame frame(c);
    const auto entry = frame.New<HudEntry>();
    entry->key = key;
    entry->element = element;
    entry->focusChanged = 0;
    HudEntryArray::Append(c, ArrayOf(self), entry.address);
  }
  List(self).nextKey = key + 1;
  // The id and the stack place come after the append, because AssignStackIndices and UpdateFocus
  // find elements by walking the array. The new entry is last there, so it takes the focus if it
  // wants it.
  CallElementSlot<void(uint32_t, int32_t)>(c, element, kSlotSetId, key);
  AssignStackIndices(c, self, TypeName(c, element));
  UpdateFocus(c, self);
  return key;
}
GUEST_ROUTINE(0x5048D, HudList::Add, Thiscall);

bool HudList::RemoveByKey(X86Context& c, uint32_t self, int32_t key) {
  bool removed = false;
  uint32_t name = 0;
  for (int32_t i = 0; i < Count(self); ++i) {
    if (EntryAt(self, i).key != key) continue;
    const uint32_t element = EntryAt(self, i).element;
    // The name must be fetched while the element still exists, since it is asked through the
    // element's own table; the renumbering after the loop needs it.
    name = TypeName(c, element);
    Delete(c, element);
    HudEntryArray::RemoveAt(ArrayOf(self), i);
    removed = true;
  }
  if (removed) AssignStackIndices(c, self, name);
  // Runs even if the key was not found, whereas renumbering happens only after a removal.
  UpdateFocus(c, self);
  return removed;
}
GUEST_ROUTINE(0x4EF37, HudList::RemoveByKey, Thiscall);

void HudList::Clear(X86Context& c, uint32_t self) {
  // Going from the end keeps the remaining indices valid and leaves RemoveAt nothing to move. An
  // entry with a null element is dropped without a delete.
  for (int32_t i = Count(self) - 1; i >= 0; --i) {
    const uint32_t element = EntryAt(self, i).element;
    if (element != 0) Delete(c, element);
    HudEntryArray::RemoveAt(ArrayOf(self), i);
  }
}
GUEST_ROUTINE(0x4EFB0, HudList::Clear, Thiscall);

void HudList::RemoveMatching(X86Context& c, uint32_t self, uint32_t word) {
  // The index advances only if the entry stays. If entry 1 of three is removed, the third slides
  // into place 1 and is tested next.
  for (int32_t i = 0; i < Count(self);) {
    const HudEntry entry = EntryAt(self, i);
    // The removal test must answer exactly 1; any other value keeps the element. Each element
    // interprets the word for itself.
    if (CallElementSlot<uint8_t(uint32_t, uint32_t)>(c, entry.element, kSlotRemovalTest, word) == 1)
      RemoveByKey(c, self, entry.key);
    else
      ++i;
  }
}
GUEST_ROUTINE(0x4EFEC, HudList::RemoveMatching, Thiscall);

// Only the focused element (or every one, with none focused) updates; one whose time ran out
// leaves the list.
void HudList::Update(X86Context& c, uint32_t self) {
  if (!DrawsOrUpdates(c, false)) return;
  for (int32_t i = 0; i < Count(self);) {
    const uint32_t element = EntryAt(self, i).element;
    // Read again for each entry, because an earlier element's update may have changed the focus.
    const uint32_t focused = List(self).focused;
    // Delivers the change that UpdateFocus only marked. The flag is cleared before the call, so
    // each mark is reported once, and it reaches elements that are not allowed to update as well.
    if (EntryAt(self, i).focusChanged == 1) {
      EntryAt(self, i).focusChanged = 0;
      if (focused == 0)
        CallElementSlot<void(uint32_t)>(c, element, kSlotFocusGained);
      else
        CallElementSlot<void(uint32_t, uint32_t)>(c, element, kSlotFocusMoved, focused);
    }
    if (focused == 0 || focused == element) {
      CallElementSlot<void(uint32_t)>(c, element, kSlotUpdate);
      // Tested after the element's own update, so a time that reaches zero there removes it in the
      // same pass. The index then stays, because the next entry has moved into its place.
      if (Element(element).displayTime == kListZero()) {
        RemoveByKey(c, self, EntryAt(self, i).key);
        continue;
      }
    }
    ++i;
  }
}
GUEST_ROUTINE(0x4F02C, HudList::Update, Thiscall);

void HudList::Draw(X86Context& c, uint32_t self) {
  if (!DrawsOrUpdates(c, true)) return;
  // Draws from the newest entry to the oldest. An element whose time has run out is skipped here
  // and stays listed until an update removes it.
  for (int32_t i = Count(self) - 1; i >= 0; --i) {
    const uint32_t element = EntryAt(self, i).element;
    const uint32_t focused = List(self).focused;
    if ((focused == 0 || focused == element) && Element(element).displayTime != kListZero())
      CallElementSlot<void(uint32_t)>(c, element, kSlotDraw);
  }
}
GUEST_ROUTINE(0x4F12E, HudList::Draw, Thiscall);

uint32_t HudList::ElementAt(uint32_t self, int32_t index) {
  // The unsigned comparison turns a negative index into a large number, so it answers 0 like one
  // past the end.
  return uint32_t(index) < uint32_t(Count(self)) ? EntryAt(self, index).element : 0;
}
GUEST_ROUTINE(0x4F1DD, HudList::ElementAt, Thiscall);

uint32_t HudList::FindByKey(uint32_t self, int32_t key) {
  for (int32_t i = 0; i < Count(self); ++i)
    if (EntryAt(self, i).key == key) return EntryAt(self, i).element;
  return 0;
}
GUEST_ROUTINE(0x4F23E, HudList::FindByKey, Thiscall);

// Gives the first match in list order, which is the earliest added, or 0 if none has the name.
uint32_t HudList::FindByName(X86Context& c, uint32_t self, uint32_t name) {
  for (int32_t i = 0; i < Count(self); ++i) {
    const uint32_t element = EntryAt(self, i).element;
    if (SameName(c, TypeName(c, element), name)) return element;
  }
  return 0;
}
GUEST_ROUTINE(0x4F1F7, HudList::FindByName, Thiscall);

uint32_t HudList::FindByNameAndStyle(X86Context& c, uint32_t self, uint32_t name, int32_t style) {
  for (int32_t i = 0; i < Count(self); ++i) {
    const uint32_t element = EntryAt(self, i).element;
    // The style is checked first, and the name is asked only for elements whose style fits.
    if (ElementStyle(c, element) == style && SameName(c, TypeName(c, element), name)) return element;
  }
  return 0;
}
GUEST_ROUTINE(0x4F26E, HudList::FindByNameAndStyle, Thiscall);

// Button hints stack by style, each later one a place further back; other types count up. An
// element that has faded out and is not coming back takes no place. A hint style without a
// counter of its own (above 6) keeps its number.
int32_t HudList::AssignStackIndices(X86Context& c, uint32_t self, uint32_t name) {
  int32_t byStyle[kStackStyles] = {};
  int32_t ordinary = 0;
  const bool hints = SameName(c, name, kButtonHintTypeName);
  for (int32_t i = 0; i < Count(self); ++i) {
    const uint32_t element = EntryAt(self, i).element;
    HudElement& e = Element(element);
    // Both conditions must hold: an element still fading out keeps its place, and a new one at
    // alpha 0 with its shown flag set already takes one.
    if (e.alpha < kListAlphaGone() && e.shown == 0) continue;
    if (!SameName(c, TypeName(c, element), name)) continue;
    if (hints) {
      // As an unsigned number, a negative style is also above 6 and gets no counter.
      const uint32_t style = uint32_t(ElementStyle(c, element));
      if (style >= kStackStyles) continue;
      Element(element).stackIndex = byStyle[style]--;
    } else {
      Element(element).stackIndex = ordinary++;
    }
  }
  return ordinary;
}
GUEST_ROUTINE(0x4EDFB, HudList::AssignStackIndices, Thiscall);

// Only a change between no focus and some focus tells the elements.
void HudList::UpdateFocus(X86Context& c, uint32_t self) {
  const uint32_t before = List(self).focused;
  List(self).focused = 0;
  for (int32_t i = Count(self) - 1; i >= 0; --i) {
    const uint32_t element = EntryAt(self, i).element;
    if (WantsFocus(c, element)) {
      List(self).focused = element;
      break;
    }
  }
  if ((before == 0) != (List(self).focused == 0) && Count(self) > 0)
    for (int32_t i = 0; i < Count(self); ++i) EntryAt(self, i).focusChanged = 1;
}
GUEST_ROUTINE(0x4EEC8, HudList::UpdateFocus, Thiscall);

// Returns the listed element, or 0 if the allocation failed, in which case nothing is added to the
// list.
uint32_t CreateHudElementA(X86Context& c, uint32_t key, int32_t style) {
  return MakeKeyedAndStyled(c, kMakeA, false, 0, key, style);
}
GUEST_ROUTINE(0x506E8, CreateHudElementA, Cdecl);

uint32_t CreateHudElementB(X86Context& c, uint32_t key, int32_t style) {
  return MakeKeyedAndStyled(c, kMakeB, false, 0, key, style);
}
GUEST_ROUTINE(0x506A5, CreateHudElementB, Cdecl);

// The only creator here that passes a title key, which is set before the text key.
uint32_t CreateHudElementC(X86Context& c, uint32_t title, uint32_t key, int32_t style) {
  return MakeKeyedAndStyled(c, kMakeC, true, title, key, style);
}
GUEST_ROUTINE(0x50657, CreateHudElementC, Cdecl);

uint32_t CreateHudElementD(X86Context& c, uint32_t key, uint32_t panel, int32_t counter) {
  const uint32_t e = Make(c, kMakeD);
  if (e == 0) return 0;
  script::kSetTextKey(c, e, key);
  script::kSetPanelTexture(c, e, panel);
  // The counter goes straight into the element at its raw offset. This kind takes no style
  // argument, so its style slot is not called here.
  memory::Store32(e + kObjectiveCounter, uint32_t(counter));
  return Listed(c, e);
}
GUEST_ROUTINE(0x5060A, CreateHudElementD, Cdecl);

// The timer starts at once, counting down; its display time is the unset value, so it does not
// run out on its own.
uint32_t CreateHudElementE(X86Context& c, int32_t seconds, uint32_t key, int32_t style) {
  const uint32_t e = Make(c, kMakeE);
  if (e == 0) return 0;
  // The constructor has to run first, because the fade target it leaves becomes the top byte of
  // the colour. A target of 100 = 0x64 gives 0x6426545F.
  memory::Store32(e + kTimerColour, uint32_t(Element(e).fadeTarget) << 24 | kTimerColourRgb);
  script::kHudElementEStart(c, e, seconds, 1);
  script::kSetTextKey(c, e, key);
  CallElementSlot<bool(uint32_t, int32_t)>(c, e, kSlotSetStyle, style);
  // Replaces the display time that construction left, before the list can update the element.
  Element(e).displayTime = kListNoTimeLimit();
  return Listed(c, e);
}
GUEST_ROUTINE(0x5072B, CreateHudElementE, Cdecl);

}  // namespace hud
