/*
 * Keeps a movie's characters in a linked list, the placed ones in a depth-sorted display list, and
 * does the matrix and colour arithmetic that drawing needs. Objects live in guest memory and are
 * handled by address, and work that depends on a character's class goes through the slots of its
 * table, with base operations for slots a class leaves alone. Display entries come from a pool
 * inside the list, so Init must run before Place. Entries hold bare pointers to characters,
 * matrices and transforms; freeing an entry frees none of these.
 */
#include "title/frontend/swf_characters.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Thiscall;

// A block must be large enough for a SwfDisplayEntry, since Place writes one straight into it.
constexpr uint32_t kSwfEntryBlockSize = 32;
constexpr int32_t kSwfEntriesPerChunk = 4;
constexpr uint32_t kSwfEntryChunkHeader = 1;

// ---- The base class's virtual operations ----
uint32_t BaseDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return SwfCharacterOps::Destruct(c, self, flags);
}
void BaseNothing(uint32_t) {}
// Under thiscall the callee pops the stack arguments, so each do-nothing operation must take the
// same parameters as the class operations that can stand in its slot.
void BaseNothingWithWord(uint32_t, uint32_t) {}
void BaseNothingWithPoint(uint32_t, float, float) {}
uint32_t BaseNone(uint32_t) { return 0; }
uint32_t BaseNoEvent(uint32_t, int32_t) { return 0; }
void BaseNoDraw(uint32_t, uint32_t, uint32_t, uint32_t) {}

const dispatch::OwnedVtable kSwfCharacterBaseTable = SwfCharacterTable("SwfCharacter", {});

SwfDisplayList& List(uint32_t self) { return memory::Ref<SwfDisplayList>(self); }
SwfDisplayEntry& DisplayEntryAt(uint32_t entry) { return memory::Ref<SwfDisplayEntry>(entry); }
// The pool is embedded in the list, so its address is computed from the list's and needs no null
// check of its own.
uint32_t Pool(uint32_t list) { return list + offsetof(SwfDisplayList, pool); }

// Calls slot n of every character of a movie's list, in list order.
template <class Filter, class Call>
void ForEachCharacter(uint32_t movie, Filter filter, Call call) {
  // The movie's first word is read as the list head, so SwfMovie::characters has to stay at offset
  // 0. The next link is read after the call returns, so a callback must not free the node it is
  // called for.
  for (uint32_t node = memory::Load32(movie); node != 0; node = memory::Ref<SwfCharacterNode>(node).next) {
    const uint32_t character = memory::Ref<SwfCharacterNode>(node).character;
    if (character != 0 && filter(memory::Ref<SwfCharacter>(character))) call(character);
  }
}

// Truncates first and then limits to a byte: 254.9 gives 254, 300 gives 255 and -3.7 gives 0.
int32_t Clamped(float v) {
  const int32_t n = fpu::Truncate(double(v));
  return n < 0 ? 0 : n > 255 ? 255 : n;
}

}  // namespace

// Slots are grouped by signature, not by purpose.
HostFunction SwfBaseSlot(uint32_t slot) {
  switch (slot) {
    case kSwfSlotDelete: return &guest::Thunk<&BaseDeletingDestructor, Thiscall>;
    case kSwfSlotMoveTo:
    case kSwfSlotLineTo:
    case kSwfSlotCurveControl:
    case kSwfSlotCurveTo: return &guest::Thunk<&BaseNothingWithPoint, Thiscall>;
    case kSwfSlotGetSize: return &guest::Thunk<&SwfCharacterOps::GetSize, Thiscall>;
    case kSwfSlotApplyAlpha:
    case kSwfSlotPrepare: return &guest::Thunk<&BaseNothingWithWord, Thiscall>;
    case kSwfSlotVariableName:
    case kSwfSlotName:
    case kSwfSlotAcceptsEvents: return &guest::Thunk<&BaseNone, Thiscall>;
    case kSwfSlotHandleEvent: return &guest::Thunk<&BaseNoEvent, Thiscall>;
    case kSwfSlotDraw: return &guest::Thunk<&BaseNoDraw, Thiscall>;
    // Falls to slots that take nothing but the object. A new slot with arguments needs its own
    // case, or the stack would be left unbalanced after the call.
    default: return &guest::Thunk<&BaseNothing, Thiscall>;
  }
}

uint32_t SwfCharacterBaseVtable() { return kSwfCharacterBaseTable.address(); }

// Two loads: the object's first word is its table, and each slot there is 4 bytes, so slot 3 is
// read at table + 12. The character must be non-null and already constructed.
uint32_t SwfCharacterSlotAddress(uint32_t character, uint32_t slot) {
  return memory::Load32(memory::Load32(character) + 4 * slot);
}

void SwfDeleteCharacter(X86Context& c, uint32_t character) {
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, SwfCharacterSlotAddress(character, kSwfSlotDelete),
                                                       character, 1);
}

// ---- Base class ----
uint32_t SwfCharacterOps::Construct(uint32_t self, int32_t kind, uint16_t id) {
  SwfCharacter& ch = memory::Ref<SwfCharacter>(self);
  ch.vtable = kSwfCharacterBaseTable.address();
  ch.kind = kind;
  ch.id = id;
  ch.definedAtFrame = 0;
  ch.isClipLayer = 0;
  ch.byte17 = 0;
  // clipRect itself is not initialised here; SetClipRect fills it and raises this flag.
  ch.hasClipRect = 0;
  return self;
}
GUEST_ROUTINE(kSwfCharacterConstructAt, SwfCharacterOps::Construct, guest::Thiscall);

uint32_t SwfCharacterOps::Destruct(X86Context& c, uint32_t self, uint32_t flags) {
  // Puts the base table back, as a C++ destructor does, so a derived class must release its own
  // data before calling this.
  memory::Ref<SwfCharacter>(self).vtable = kSwfCharacterBaseTable.address();
  // With bit 0 clear the memory stays with the caller. With it set, the returned address is just a
  // number and must not be read through.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfCharacterDestructAt, SwfCharacterOps::Destruct, guest::Thiscall);

// The arguments come as two corners but are stored as x pair, then y pair: (0, 10, 100, 50)
// becomes {0, 100, 10, 50}.
void SwfCharacterOps::SetClipRect(uint32_t self, float x0, float y0, float x1, float y1) {
  SwfCharacter& ch = memory::Ref<SwfCharacter>(self);
  ch.clipRect[0] = x0;
  ch.clipRect[1] = x1;
  ch.clipRect[2] = y0;
  ch.clipRect[3] = y1;
  ch.hasClipRect = 1;
}
GUEST_ROUTINE(kSwfCharacterSetClipRectAt, SwfCharacterOps::SetClipRect, guest::Thiscall);

uint32_t SwfCharacterOps::GetSize(uint32_t, uint32_t width, uint32_t height) {
  memory::Store32(width, 0);
  memory::Store32(height, 0);
  return height;
}

// ---- Character list ----
void SwfCharacterListOps::AddCharacter(X86Context& c, uint32_t movie, uint32_t character) {
  const uint32_t node = core::kAllocWithTagA(c, sizeof(SwfCharacterNode));
  // When no node can be had the character is simply not listed, and the caller gets no sign of it.
  if (node == 0) return;
  SwfCharacterNode& n = memory::Ref<SwfCharacterNode>(node);
  n.character = character;
  // New nodes go in front, so walks run from the newest character to the oldest.
  n.next = memory::Ref<SwfMovie>(movie).characters;
  memory::Ref<SwfMovie>(movie).characters = node;
}
GUEST_ROUTINE(kSwfAddCharacterAt, SwfCharacterListOps::AddCharacter, guest::Thiscall);

// Returns the first match, which for a repeated id is the character added last. An unknown id
// gives 0.
uint32_t SwfCharacterListOps::FindCharacter(uint32_t movie, uint16_t id) {
  for (uint32_t node = memory::Ref<SwfMovie>(movie).characters; node != 0;
       node = memory::Ref<SwfCharacterNode>(node).next) {
    const uint32_t character = memory::Ref<SwfCharacterNode>(node).character;
    if (character != 0 && memory::Ref<SwfCharacter>(character).id == id) return character;
  }
  return 0;
}
GUEST_ROUTINE(kSwfFindCharacterAt, SwfCharacterListOps::FindCharacter, guest::Thiscall);

void SwfCharacterListOps::PrepareCharacters(X86Context& c, uint32_t movie) {
  // Morph shapes are passed over; every other kind gets its prepare slot called with a zero word.
  ForEachCharacter(
      movie, [](const SwfCharacter& ch) { return ch.kind != kSwfMorphShape; },
      [&c](uint32_t ch) {
        guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotPrepare), ch, 0);
      });
}
GUEST_ROUTINE(kSwfPrepareCharactersAt, SwfCharacterListOps::PrepareCharacters, guest::Thiscall);

void SwfCharacterListOps::FinishCharacters(X86Context& c, uint32_t movie) {
  ForEachCharacter(
      movie, [](const SwfCharacter&) { return true; },
      [&c](uint32_t ch) { guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotFinish), ch); });
}
GUEST_ROUTINE(kSwfFinishCharactersAt, SwfCharacterListOps::FinishCharacters, guest::Thiscall);

// Asks sprites alone, through a different slot from ReleaseCharacters. Neither walk unlinks a
// node.
void SwfCharacterListOps::ReleaseSpriteCharacters(X86Context& c, uint32_t movie) {
  ForEachCharacter(
      movie, [](const SwfCharacter& ch) { return ch.kind == kSwfSprite; },
      [&c](uint32_t ch) {
        guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotReleaseDisplay), ch);
      });
}
GUEST_ROUTINE(kSwfReleaseSpriteCharactersAt, SwfCharacterListOps::ReleaseSpriteCharacters, guest::Thiscall);

void SwfCharacterListOps::ReleaseCharacters(X86Context& c, uint32_t movie) {
  ForEachCharacter(
      movie, [](const SwfCharacter&) { return true; },
      [&c](uint32_t ch) {
        guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotReleaseDrawing), ch);
      });
}
GUEST_ROUTINE(kSwfReleaseCharactersAt, SwfCharacterListOps::ReleaseCharacters, guest::Thiscall);

// ---- Display list ----
void SwfDisplayListOps::Init(X86Context& c, uint32_t self) {
  List(self).head = 0;
  core::kBlockPoolConstruct(c, Pool(self), kSwfDisplayPoolName, kSwfEntryBlockSize, kSwfEntriesPerChunk,
                           kSwfEntryChunkHeader);
}

// The new entry is taken and filled first, completed from the entry it replaces, and then linked
// in depth order. The old entry is freed last because its fields are still needed for the
// completion.
void SwfDisplayListOps::Place(X86Context& c, uint32_t self, uint32_t character, uint16_t depth, uint32_t matrix,
                              uint32_t colorTransform, int32_t ratio, uint16_t clipDepth) {
  const uint32_t entry = core::kBlockPoolAlloc(c, Pool(self));
  // With the pool exhausted the list stays exactly as it was.
  if (entry == 0) return;
  SwfDisplayEntry& e = DisplayEntryAt(entry);
  e.character = character;
  e.depth = depth;
  e.ratio = ratio;
  e.clipDepth = clipDepth;
  e.matrix = matrix;
  e.colorTransform = colorTransform;
  e.word24 = 0;
  e.next = 0;
  SwfDisplayList& list = List(self);
  // An empty list takes the entry as it is, even without a character, which is why FindSprite and
  // HitTest check for null.
  if (list.head == 0) {
    list.head = entry;
    return;
  }
  if (character == 0 || matrix == 0 || colorTransform == 0) {
    // A move: what the new entry lacks comes from the entry already at its depth.
    uint32_t found = 0;
    // If a character was given, the first entry at this depth will do. Otherwise the search goes
    // on until one at this depth has a character. Example: a move at depth 5 with just a new
    // matrix takes the old character and colour transform and keeps the new matrix.
    for (uint32_t at = list.head; at != 0; at = DisplayEntryAt(at).next) {
      if (DisplayEntryAt(at).depth != depth) continue;
      if (character != 0) {
        found = at;
        break;
      }
      // May copy a null here; the loop then carries on, and the test after the merge catches the
      // case where none was found.
      e.character = DisplayEntryAt(at).character;
      if (e.character != 0) {
        found = at;
        break;
      }
    }
    if (found != 0) {
      if (e.matrix == 0) e.matrix = DisplayEntryAt(found).matrix;
      if (e.colorTransform == 0) e.colorTransform = DisplayEntryAt(found).colorTransform;
      // A clip depth of 0 counts as not given. The ratio is not carried over; the new entry keeps
      // the one passed in.
      if (e.clipDepth == 0) e.clipDepth = DisplayEntryAt(found).clipDepth;
    }
  }
  // A move to a depth that holds no character has nothing to show, so the unused entry goes back
  // to the pool.
  if (e.character == 0) {
    core::kBlockPoolFree(c, Pool(self), entry);
    return;
  }
  // Walks by the address of the link rather than of the entry, so unlinking or inserting at the
  // head needs no special case.
  uint32_t linkAddress = self + offsetof(SwfDisplayList, head);
  for (uint32_t at = memory::Load32(linkAddress); at != 0; at = memory::Load32(linkAddress)) {
    if (DisplayEntryAt(at).depth == depth) {
      // linkAddress stays put after an unlink, so the next pass looks at the successor. Placing
      // depth 3 into 1, 3, 7 frees the old 3 and leaves 1, new 3, 7.
      memory::Store32(linkAddress, DisplayEntryAt(at).next);
      core::kBlockPoolFree(c, Pool(self), at);
      continue;
    }
    // Depths ascend along the list, so the first larger one marks the insertion point.
    if (DisplayEntryAt(at).depth > depth) break;
    linkAddress = at + offsetof(SwfDisplayEntry, next);
  }
  e.next = memory::Load32(linkAddress);
  memory::Store32(linkAddress, entry);
}
GUEST_ROUTINE(kSwfDisplayListPlaceAt, SwfDisplayListOps::Place, guest::Thiscall);

// Takes out the first entry at the depth. The character argument is not compared with the entry;
// it just overrides the return value.
uint32_t SwfDisplayListOps::Remove(X86Context& c, uint32_t self, uint32_t character, uint16_t depth) {
  uint32_t linkAddress = self + offsetof(SwfDisplayList, head);
  for (uint32_t at = memory::Load32(linkAddress); at != 0; at = memory::Load32(linkAddress)) {
    if (DisplayEntryAt(at).depth == depth) {
      memory::Store32(linkAddress, DisplayEntryAt(at).next);
      // Read before the free, since the block belongs to the pool afterwards.
      const uint32_t removed = DisplayEntryAt(at).character;
      core::kBlockPoolFree(c, Pool(self), at);
      return character != 0 ? character : removed;
    }
    linkAddress = at + offsetof(SwfDisplayEntry, next);
  }
  // An unoccupied depth gives 0 even when a character was passed.
  return 0;
}
GUEST_ROUTINE(kSwfDisplayListRemoveAt, SwfDisplayListOps::Remove, guest::Thiscall);

void SwfDisplayListOps::RemoveDepth(X86Context& c, uint32_t self, uint16_t depth) { Remove(c, self, 0, depth); }
GUEST_ROUTINE(kSwfDisplayListRemoveDepthAt, SwfDisplayListOps::RemoveDepth, guest::Thiscall);

void SwfDisplayListOps::Clear(X86Context& c, uint32_t self) {
  for (uint32_t at = List(self).head; at != 0;) {
    // The link is saved first because the entry is gone once freed.
    const uint32_t next = DisplayEntryAt(at).next;
    core::kBlockPoolFree(c, Pool(self), at);
    at = next;
  }
  List(self).head = 0;
  // Trimming comes after all the entries have been handed back.
  core::kBlockPoolTrim(c, Pool(self));
}
GUEST_ROUTINE(kSwfDisplayListClearAt, SwfDisplayListOps::Clear, guest::Thiscall);

// Works on the pool alone; unlike Clear, it leaves the list head untouched.
void SwfDisplayListOps::ResetPool(X86Context& c, uint32_t self) { core::kBlockPoolReset(c, Pool(self)); }
GUEST_ROUTINE(kSwfDisplayListResetPoolAt, SwfDisplayListOps::ResetPool, guest::Thiscall);

uint32_t SwfDisplayListOps::FindSprite(X86Context& c, uint32_t self, uint32_t name) {
  // A null name matches nothing, not even a sprite without a name.
  if (name == 0) return 0;
  for (uint32_t at = List(self).head; at != 0; at = DisplayEntryAt(at).next) {
    // A character-less entry (the only entry an empty list may take) has nothing to ask.
    const uint32_t ch = DisplayEntryAt(at).character;
    if (ch == 0 || memory::Ref<SwfCharacter>(ch).kind != kSwfSprite) continue;
    const uint32_t own = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotName), ch);
    // Case is ignored, and with equal names the sprite at the lowest depth wins. Sprites that
    // report no name are skipped.
    if (own != 0 && SwfCompareNoCase(own, name) == 0) return ch;
  }
  return 0;
}
GUEST_ROUTINE(kSwfDisplayListFindSpriteAt, SwfDisplayListOps::FindSprite, guest::Thiscall);

// Offers the event to each accepting character from the lowest depth up. An answer is a holder
// record whose next is the first action found.
uint32_t SwfDisplayListOps::HitTest(X86Context& c, uint32_t self, int32_t event) {
  uint32_t last = 0;
  for (uint32_t at = List(self).head; at != 0; at = DisplayEntryAt(at).next) {
    const uint32_t ch = DisplayEntryAt(at).character;
    if (ch == 0) continue;
    if (!guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotAcceptsEvents), ch))
      continue;
    last = guest::CallAt<Thiscall, uint32_t(uint32_t, int32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotHandleEvent),
                                                                ch, event);
    // Stops at the first holder that carries actions. Buttons share one holder record, so asking
    // another button would overwrite the list just found.
    if (last != 0 && memory::Ref<SwfAction>(last).next != 0) return last;
  }
  // Nothing carried actions: the result is the last answer received, either null or a holder with
  // an empty list.
  return last;
}
GUEST_ROUTINE(kSwfDisplayListHitTestAt, SwfDisplayListOps::HitTest, guest::Thiscall);

// ---- Matrix ----
void SwfMatrixOps::SetIdentity(uint32_t self) {
  SwfMatrix& m = memory::Ref<SwfMatrix>(self);
  // The unit is read from guest memory at each call, so it has to be in place beforehand, as the
  // button test's setup does.
  m.a = kSwfUnit();
  m.b = 0.0f;
  m.c = 0.0f;
  m.d = kSwfUnit();
  m.tx = 0.0f;
  m.ty = 0.0f;
}
GUEST_ROUTINE(kSwfMatrixSetIdentityAt, SwfMatrixOps::SetIdentity, guest::Thiscall);

void SwfMatrixOps::Copy(uint32_t self, uint32_t source) {
  memory::Ref<SwfMatrix>(self) = memory::Ref<SwfMatrix>(source);
}
GUEST_ROUTINE(kSwfMatrixCopyAt, SwfMatrixOps::Copy, guest::Thiscall);

// Writes self times other: a point goes through other first, then self. With self a move by (10,
// 20) and other a scale of 2 with offset (3, 4), the result scales by 2 and moves by (13, 24).
// Note that result comes before other here, the reverse of Concat.
void SwfMatrixOps::Multiply(X86Context& c, uint32_t self, uint32_t result, uint32_t other) {
  // Both inputs are copied out first, so result may be the same address as either of them.
  const SwfMatrix t = memory::Ref<SwfMatrix>(self);
  const SwfMatrix o = memory::Ref<SwfMatrix>(other);
  auto sum2 = [&c](float p, float q, float r, float s) {
    // Each product and each sum is rounded separately; merging or reordering the steps can change
    // the low bits of the result.
    return fpu::Round(c, fpu::Round(c, double(p) * q) + fpu::Round(c, double(r) * s));
  };
  SwfMatrix r;
  r.a = float(sum2(t.a, o.a, t.c, o.b));
  r.b = float(sum2(t.b, o.a, t.d, o.b));
  r.c = float(sum2(t.a, o.c, t.c, o.d));
  r.d = float(sum2(t.b, o.c, t.d, o.d));
  r.tx = float(fpu::Round(c, sum2(t.a, o.tx, t.c, o.ty) + t.tx));
  r.ty = float(fpu::Round(c, sum2(t.b, o.tx, t.d, o.ty) + t.ty));
  memory::Ref<SwfMatrix>(result) = r;
}
GUEST_ROUTINE(kSwfMatrixMultiplyAt, SwfMatrixOps::Multiply, guest::Thiscall);

// ---- Colour transform ----
void SwfColorTransformOps::SetIdentityKeepFlag(uint32_t self) {
  SwfColorTransform& t = memory::Ref<SwfColorTransform>(self);
  t.mulRed = t.mulGreen = t.mulBlue = t.mulAlpha = kSwfUnit();
  t.addRed = t.addGreen = t.addBlue = t.addAlpha = 0.0f;
}
GUEST_ROUTINE(kSwfColorTransformSetIdentityKeepFlagAt, SwfColorTransformOps::SetIdentityKeepFlag, guest::Thiscall);

void SwfColorTransformOps::SetIdentity(uint32_t self) {
  SetIdentityKeepFlag(self);
  memory::Ref<SwfColorTransform>(self).scaleAdds = 0;
}
GUEST_ROUTINE(kSwfColorTransformSetIdentityAt, SwfColorTransformOps::SetIdentity, guest::Thiscall);

void SwfColorTransformOps::Copy(uint32_t self, uint32_t source) {
  // Copies the bytes in front of scaleAdds, so the destination keeps its own flag. A field added
  // behind the flag would not be copied.
  memory::MoveInGuest(self, source, offsetof(SwfColorTransform, scaleAdds));
}
GUEST_ROUTINE(kSwfColorTransformCopyAt, SwfColorTransformOps::Copy, guest::Thiscall);

// Multipliers are multiplied and adds are summed, term by term: 0.5 and +10 with 0.5 and +20 give
// 0.25 and +30. The inputs are copied, so result may overlap either one.
void SwfColorTransformOps::Concat(X86Context& c, uint32_t self, uint32_t other, uint32_t result) {
  const SwfColorTransform t = memory::Ref<SwfColorTransform>(self);
  const SwfColorTransform o = memory::Ref<SwfColorTransform>(other);
  SwfColorTransform r = t;
  auto mul = [&c](float a, float b) { return float(fpu::Round(c, double(a) * b)); };
  auto add = [&c](float a, float b) { return float(fpu::Round(c, double(a) + b)); };
  r.mulRed = mul(t.mulRed, o.mulRed);
  r.mulGreen = mul(t.mulGreen, o.mulGreen);
  r.mulBlue = mul(t.mulBlue, o.mulBlue);
  r.mulAlpha = mul(t.mulAlpha, o.mulAlpha);
  r.addRed = add(t.addRed, o.addRed);
  r.addGreen = add(t.addGreen, o.addGreen);
  r.addBlue = add(t.addBlue, o.addBlue);
  r.addAlpha = add(t.addAlpha, o.addAlpha);
  // The combined transform has the flag cleared, so its adds are used as stored.
  r.scaleAdds = 0;
  memory::Ref<SwfColorTransform>(result) = r;
}
GUEST_ROUTINE(kSwfColorTransformConcatAt, SwfColorTransformOps::Concat, guest::Thiscall);

namespace {
// Computes v * mul + add and limits it to a byte: 200 with 0.5 and +30 gives 130. With scaleAdds
// set the add is scaled up first, so an add of 32 held as 0.125 counts as 32 again.
uint8_t ApplyChannel(const SwfColorTransform& t, uint8_t v, float mul, float add) {
  if (t.scaleAdds) add = add * kSwfAddScale();
  return uint8_t(Clamped(float(v) * mul + add));
}
}  // namespace

uint8_t SwfColorTransformOps::ApplyRed(uint32_t self, uint8_t v) {
  const SwfColorTransform& t = memory::Ref<SwfColorTransform>(self);
  return ApplyChannel(t, v, t.mulRed, t.addRed);
}
GUEST_ROUTINE(kSwfColorTransformApplyRedAt, SwfColorTransformOps::ApplyRed, guest::Thiscall);

uint8_t SwfColorTransformOps::ApplyGreen(uint32_t self, uint8_t v) {
  const SwfColorTransform& t = memory::Ref<SwfColorTransform>(self);
  return ApplyChannel(t, v, t.mulGreen, t.addGreen);
}
GUEST_ROUTINE(kSwfColorTransformApplyGreenAt, SwfColorTransformOps::ApplyGreen, guest::Thiscall);

uint8_t SwfColorTransformOps::ApplyBlue(uint32_t self, uint8_t v) {
  const SwfColorTransform& t = memory::Ref<SwfColorTransform>(self);
  return ApplyChannel(t, v, t.mulBlue, t.addBlue);
}
GUEST_ROUTINE(kSwfColorTransformApplyBlueAt, SwfColorTransformOps::ApplyBlue, guest::Thiscall);

uint8_t SwfColorTransformOps::ApplyAlpha(uint32_t self, uint8_t v) {
  const SwfColorTransform& t = memory::Ref<SwfColorTransform>(self);
  // Alpha does not go through ApplyChannel: its add is used as stored, whatever scaleAdds says.
  return uint8_t(Clamped(float(v) * t.mulAlpha + t.addAlpha));
}
GUEST_ROUTINE(kSwfColorTransformApplyAlphaAt, SwfColorTransformOps::ApplyAlpha, guest::Thiscall);

uint32_t SwfColorTransformOps::Apply(uint32_t self, uint32_t colour) {
  // The channels are split as the shape drawing splits a packed colour, then computed
  // alpha first.
  const uint8_t a = ApplyAlpha(self, uint8_t(colour >> 24));
  // Alpha is the top byte, then red, green and blue: 0x80FF4020 splits into 0x80, 0xFF, 0x40 and
  // 0x20. The narrowing casts drop the higher channels.
  const uint8_t r = ApplyRed(self, uint8_t(colour >> 16));
  const uint8_t g = ApplyGreen(self, uint8_t(colour >> 8));
  const uint8_t b = ApplyBlue(self, uint8_t(colour));
  // Each byte is widened to unsigned before shifting, so an alpha of 0x80 or more does not shift
  // into the sign bit of an int.
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
GUEST_ROUTINE(kSwfColorTransformApplyAt, SwfColorTransformOps::Apply, guest::Thiscall);

// Shows the transform's effect on mid grey at half alpha. The identity returns 0x80808080;
// multipliers of 2 give 256 in each channel, limited to 0xFFFFFFFF.
uint32_t SwfColorTransformOps::ApplyToGrey(uint32_t self) { return Apply(self, 0x80808080u); }
GUEST_ROUTINE(kSwfColorTransformApplyToGreyAt, SwfColorTransformOps::ApplyToGrey, guest::Thiscall);

}  // namespace frontend
