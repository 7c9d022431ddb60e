/*
 * Keeps a fixed array of draw contexts as a stack, with SwfCurrentContext holding the guest
 * address of the top record. Reset starts a drawing pass at the bottom record, Push enters a
 * nested list and Pop returns to the enclosing one, handing back its matrix and colour transform.
 * Each successful move also clears the clip-mask cache.
 */
#include "title/frontend/draw_context.h"

#include <initializer_list>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

constexpr uint32_t kContextBytes = sizeof(SwfDrawContext);
constexpr uint32_t kContextTerms = 8;

SwfDrawContext& Ctx(uint32_t at) { return memory::Ref<SwfDrawContext>(at); }

// Copies the eight float terms as raw words and stops before scaleAdds, so the destination's flag
// survives.
void CopyTerms(uint32_t to, uint32_t from) {
  for (uint32_t i = 0; i < kContextTerms; ++i) memory::Store32(to + 4 * i, memory::Load32(from + 4 * i));
}

void DropMaskCache() {
  SwfMaskDepth = -1;
  SwfMaskContext = 0;
}

// A zero pointer leaves the record's old value, which for a pushed record is whatever its last use
// left there, not the parent's value.
void CopyIn(uint32_t at, uint32_t matrix, uint32_t transform) {
  if (matrix != 0) Ctx(at).matrix = memory::Ref<SwfMatrix>(matrix);
  if (transform != 0) CopyTerms(at + offsetof(SwfDrawContext, colorTransform), transform);
}

}  // namespace

void SwfDrawContextOps::Init() {
  for (uint32_t i = 0; i < kSwfDrawContextCount; ++i) {
    SwfDrawContext& k = Ctx(SwfDisplayRecords + i * kContextBytes);
    k.matrix = SwfMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    k.colorTransform.mulRed = k.colorTransform.mulGreen = k.colorTransform.mulBlue = k.colorTransform.mulAlpha = 1.0f;
    k.colorTransform.addRed = k.colorTransform.addGreen = k.colorTransform.addBlue = k.colorTransform.addAlpha = 0.0f;
  }
}
GUEST_ROUTINE(kSwfDrawContextInitAt, SwfDrawContextOps::Init, guest::Cdecl);
// Start-up runs it from the image's initialiser table, as it runs the static objects' initialisers.
GUEST_HANDED_ENTRIES(std::initializer_list<uint32_t>{kSwfDrawContextInitAt}, [](uint32_t at) { return at; },
                     contracts::kInitialiserUse, void(), guest::Cdecl);

void SwfDrawContextOps::Reset(uint32_t list, uint32_t matrix, uint32_t transform) {
  SwfCurrentContext = SwfDisplayRecords;
  Ctx(SwfDisplayRecords).displayList = list;
  Ctx(SwfDisplayRecords).entry = 0;
  CopyIn(SwfDisplayRecords, matrix, transform);
  DropMaskCache();
}
GUEST_ROUTINE(kSwfDrawContextResetAt, SwfDrawContextOps::Reset, guest::Cdecl);

uint8_t SwfDrawContextOps::Push(uint32_t list, uint32_t entry, uint32_t matrix, uint32_t transform) {
  const uint32_t current = SwfCurrentContext;
  // Movies may nest sprites without limit; past the last record nothing more is drawn.
  if (current < SwfDisplayRecords || current >= SwfDisplayRecords + (kSwfDrawContextCount - 1) * kContextBytes) return 0;
  // The entry goes into the enclosing record, as it is the entry of that list being drawn. The new
  // record's own entry stays as it was until a deeper Push sets it.
  Ctx(current).entry = entry;
  const uint32_t next = current + kContextBytes;
  SwfCurrentContext = next;
  Ctx(next).displayList = list;
  CopyIn(next, matrix, transform);
  DropMaskCache();
  return 1;
}
GUEST_ROUTINE(kSwfDrawContextPushAt, SwfDrawContextOps::Push, guest::Cdecl);

void SwfDrawContextOps::Pop(uint32_t, uint32_t matrix, uint32_t transform) {
  // At the bottom the stack stays put, and the bottom record's values are still handed back.
  if (SwfCurrentContext > SwfDisplayRecords) SwfCurrentContext = SwfCurrentContext - kContextBytes;
  const uint32_t current = SwfCurrentContext;
  if (matrix != 0) memory::Ref<SwfMatrix>(matrix) = Ctx(current).matrix;
  if (transform != 0) CopyTerms(transform, current + offsetof(SwfDrawContext, colorTransform));
  DropMaskCache();
}
GUEST_ROUTINE(kSwfDrawContextPopAt, SwfDrawContextOps::Pop, guest::Cdecl);

}  // namespace frontend
