// The default construction, assignment and equality of the script reference records.

#include "title/world/script_ref_records.h"

#include "title/script/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

}  // namespace

uint32_t ScriptRefWithByteConstruct(X86Context& c, uint32_t self) {
  script::kScriptRefCtor(c, self);
  ScriptRefWithByte& r = memory::Ref<ScriptRefWithByte>(self);
  r.wordA = 0;
  r.wordB = 0;
  r.mode = 0;
  // Set after the base constructor has run, so that the record ends up with its own table and not
  // the plain reference's.
  r.ref.vtable = kScriptRefWithByteVtable;
  return self;
}
GUEST_ROUTINE(0xD0D37, ScriptRefWithByteConstruct, Thiscall);

uint32_t ScriptRefWithByteAssign(X86Context& c, uint32_t self, uint32_t source) {
  // The plain reference is copied by its own routine, the remaining fields below. The table word
  // is not written here, so self must already be constructed.
  script::kScriptRefAssign(c, self, source);
  const ScriptRefWithByte& s = memory::Ref<ScriptRefWithByte>(source);
  ScriptRefWithByte& r = memory::Ref<ScriptRefWithByte>(self);
  r.wordA = s.wordA;
  r.wordB = s.wordB;
  r.mode = s.mode;
  return self;
}
GUEST_ROUTINE(0xD6773, ScriptRefWithByteAssign, Thiscall);

uint32_t ScriptRefEquals(uint32_t self, uint32_t other) {
  const script::ScriptRef& a = memory::Ref<script::ScriptRef>(self);
  const script::ScriptRef& b = memory::Ref<script::ScriptRef>(other);
  // Only these two fields count; the table word and whatever follows the reference are ignored.
  return a.entry == b.entry && a.target == b.target ? 1 : 0;
}
GUEST_ROUTINE(0xD0DDC, ScriptRefEquals, Thiscall);

// The word at +12 is compared whole: for a ScriptRefWithByte both 16-bit words at once.
uint32_t KeyTripleEquals(uint32_t self, uint32_t other) {
  // The mode byte at +16 stays outside, so records that differ only there are equal.
  return ScriptRefEquals(self, other) && memory::Load32(self + 12) == memory::Load32(other + 12) ? 1 : 0;
}
GUEST_ROUTINE(0xD150A, KeyTripleEquals, Thiscall);

// The first argument is an address to read, the second the value itself.
uint32_t WordDiffers(uint32_t word, uint32_t value) { return memory::Load32(word) != value ? 1 : 0; }
GUEST_ROUTINE(0xD0DFA, WordDiffers, Cdecl);

}  // namespace world
