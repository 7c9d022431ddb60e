#pragma once
// SWF characters: the base class every character derives from, the movie's character list,
// the display list of placed characters, and the matrix and colour-transform value types.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_stream.h"

namespace frontend {

// The add scale: red, green and blue adds of a transform whose scaleAdds is set take it when
// the transform is applied on the processor. Stands in for the image's value: it undoes the
// 8.8 scale the reader gave the add terms, which are whole colour steps in the file.
GUEST_STAND_IN_VALUE(float, kSwfAddScale, 30, 0x16000, 256.0f);
// The display list's entry pool's name.
GUEST_STAND_IN_TEXT(kSwfDisplayPoolName, 30, 0x16010, "SwfDisplayEntry");
// Found in the image: what the root timeline's constructor (the one routine SwfMovie::Open calls
// that calls BlockPool::BlockPool) hands that constructor as the pool's name.
GUEST_LOCATE(kSwfDisplayPoolName, 0,
             SwfMovieOpenLocator(guest::CallArgument(kOpenFrontEndMovieEntry, core::kBlockPoolConstruct.kAddress, 1, 0).Of(1))
                 .ThroughCallThatCalls(core::kBlockPoolConstruct.kAddress, 1));

// ---- Virtual tables ----
// The base class's operation of a slot: nothing, or null / zero answers.
HostFunction SwfBaseSlot(uint32_t slot);

using SwfOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;

template <uint32_t Slot>
HostFunction SwfOwnOrBaseSlot(SwfOwnSlots own) {
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  return SwfBaseSlot(Slot);
}
template <uint32_t... Slots>
dispatch::OwnedVtable MakeSwfCharacterTable(const char* name, SwfOwnSlots own,
                                            std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable(name, {SwfOwnOrBaseSlot<Slots>(own)...});
}
// A character class's table: the base's slots with the class's own ones replaced.
inline dispatch::OwnedVtable SwfCharacterTable(const char* name, SwfOwnSlots own) {
  return MakeSwfCharacterTable(name, own, std::make_integer_sequence<uint32_t, kSwfSlotCount>());
}
// The base class's own table.
uint32_t SwfCharacterBaseVtable();

// Virtual calls on a character.
uint32_t SwfCharacterSlotAddress(uint32_t character, uint32_t slot);
void SwfDeleteCharacter(X86Context& c, uint32_t character);  // slot 0 with 1

struct SwfCharacterOps {
  // SwfCharacter::SwfCharacter
  static uint32_t Construct(uint32_t self, int32_t kind, uint16_t id);
  // SwfCharacter::~SwfCharacter (deleting form): frees the object when bit 0 of flags is set.
  static uint32_t Destruct(X86Context& c, uint32_t self, uint32_t flags);
  static void SetClipRect(uint32_t self, float x0, float y0, float x1, float y1);
  // The base's size query: both out-words 0; returns the second pointer.
  static uint32_t GetSize(uint32_t self, uint32_t width, uint32_t height);
};

struct SwfCharacterListOps {
  static void AddCharacter(X86Context& c, uint32_t movie, uint32_t character);
  static uint32_t FindCharacter(uint32_t movie, uint16_t id);
  static void PrepareCharacters(X86Context& c, uint32_t movie);
  static void FinishCharacters(X86Context& c, uint32_t movie);
  static void ReleaseSpriteCharacters(X86Context& c, uint32_t movie);
  static void ReleaseCharacters(X86Context& c, uint32_t movie);
};

struct SwfDisplayListOps {
  static void Place(X86Context& c, uint32_t self, uint32_t character, uint16_t depth, uint32_t matrix,
                    uint32_t colorTransform, int32_t ratio, uint16_t clipDepth);
  static uint32_t Remove(X86Context& c, uint32_t self, uint32_t character, uint16_t depth);
  static void RemoveDepth(X86Context& c, uint32_t self, uint16_t depth);
  static void Clear(X86Context& c, uint32_t self);
  static void ResetPool(X86Context& c, uint32_t self);
  static uint32_t FindSprite(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t HitTest(X86Context& c, uint32_t self, int32_t event);
  // Sets up an empty list with its entry pool (part of the timeline's constructor).
  static void Init(X86Context& c, uint32_t self);
};

struct SwfMatrixOps {
  static void SetIdentity(uint32_t self);
  static void Copy(uint32_t self, uint32_t source);
  static void Multiply(X86Context& c, uint32_t self, uint32_t result, uint32_t other);
};

struct SwfColorTransformOps {
  static void SetIdentity(uint32_t self);
  static void SetIdentityKeepFlag(uint32_t self);
  static void Copy(uint32_t self, uint32_t source);
  static void Concat(X86Context& c, uint32_t self, uint32_t other, uint32_t result);
  static uint8_t ApplyRed(uint32_t self, uint8_t v);
  static uint8_t ApplyGreen(uint32_t self, uint8_t v);
  static uint8_t ApplyBlue(uint32_t self, uint8_t v);
  static uint8_t ApplyAlpha(uint32_t self, uint8_t v);
  static uint32_t Apply(uint32_t self, uint32_t colour);
  static uint32_t ApplyToGrey(uint32_t self);
};

}  // namespace frontend
