// ScriptRefPair's routines: construction, clearing, the four run routines and the setters.

#include "title/members/script_ref_pair.h"

#include "title/members/member_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// Byte offsets 8, 20, 36 and 48. The callback word lies between the second and third hooks, so the
// step there is 16 instead of 12 and the hooks cannot be walked with a fixed stride.
constexpr uint32_t kPairHooks[4] = {offsetof(ScriptRefPair, hook1), offsetof(ScriptRefPair, hook2),
                                    offsetof(ScriptRefPair, hook3), offsetof(ScriptRefPair, hook4)};

bool PairHookUnset(uint32_t ref) { return memory::Ref<script::ScriptRef>(ref).entry == kNoScriptEntry; }

// Runs a hook with the object as its one value; 1 when the entry answers non-zero.
uint8_t PairRunOne(X86Context& c, uint32_t ref, uint32_t object) {
  // Tested before anything is pushed, so an unset hook neither collects an argument nor runs.
  if (PairHookUnset(ref)) return 0;
  script::kScriptRefPushArg(c, ref, mainloop::kNullToZero(c, object));
  // Reduced to 0 or 1 before narrowing to a byte: -1 gives 1, and 0x100 also gives 1, where a
  // plain cast would give 0.
  return script::kScriptRefRunEntry(c, ref) != 0 ? 1 : 0;
}

}  // namespace

// Builds in place and frees or reads nothing that was there, so self must be raw storage of 64
// bytes or a pair already destroyed.
uint32_t ScriptRefPair::Construct(X86Context& c, uint32_t self) {
  memory::Ref<ScriptRefPair>(self).vtable = kScriptRefPairVtable;
  memory::Ref<ScriptRefPair>(self).word4 = 0;
  script::kScriptRefCtor(c, self + kPairHooks[0]);
  script::kScriptRefCtor(c, self + kPairHooks[1]);
  memory::Ref<ScriptRefPair>(self).callback = 0;
  script::kScriptRefCtor(c, self + kPairHooks[2]);
  script::kScriptRefCtor(c, self + kPairHooks[3]);
  memory::Ref<ScriptRefPair>(self).word60 = 0;
  return self;
}
GUEST_ROUTINE(0x108517, ScriptRefPair::Construct, Thiscall);

void ScriptRefPair::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<ScriptRefPair>(self).vtable = kScriptRefPairVtable;
  // Reverse of the construction order: 48, 36, 20, 8. The plain words keep their values and the
  // storage stays with the caller.
  for (int i = 3; i >= 0; --i) script::kScriptRefDtor(c, self + kPairHooks[i]);
}
GUEST_ROUTINE(0x108550, ScriptRefPair::Destroy, Thiscall);

void ScriptRefPair::Clear(X86Context& c, uint32_t self) {
  memory::Ref<ScriptRefPair>(self).word4 = 0;
  for (int i = 0; i < 4; ++i) {
    {
      // The empty reference lives in guest stack memory, because the script routines take guest
      // addresses. It must be destroyed before the frame's scope ends. Assigning it over the hook,
      // instead of destroying the hook, leaves the pair constructed and ready for the setters.
      guest::StackFrame frame(c);
      auto empty = frame.New<script::ScriptRef>();
      script::kScriptRefCtor(c, empty.address);
      script::kScriptRefAssign(c, self + kPairHooks[i], empty.address);
      script::kScriptRefDtor(c, empty.address);
    }
    // Without this a cleared pair would still call its native callback, since RunHook2 looks there
    // before it looks at the script.
    if (i == 1) memory::Ref<ScriptRefPair>(self).callback = 0;
  }
  memory::Ref<ScriptRefPair>(self).word60 = 0;
}
GUEST_ROUTINE(0x10857A, ScriptRefPair::Clear, Thiscall);

uint8_t ScriptRefPair::RunHook1(X86Context& c, uint32_t self, uint32_t object) {
  return PairRunOne(c, self + kPairHooks[0], object);
}
GUEST_ROUTINE(0x1085F6, ScriptRefPair::RunHook1, Thiscall);

// A native callback takes the place of the script and its answer is dropped.
uint8_t ScriptRefPair::RunHook2(X86Context& c, uint32_t self, uint32_t object, uint32_t record) {
  // Read before the hook is tested, so a callback runs even when hook 2 has no script entry.
  const uint32_t callback = memory::Ref<ScriptRefPair>(self).callback;
  if (callback != 0) {
    guest::CallAt<guest::Cdecl, void(uint32_t, uint32_t)>(c, callback, object, record);
    return 0;
  }
  const uint32_t ref = self + kPairHooks[1];
  if (PairHookUnset(ref)) return 0;
  script::kScriptRefPushArg(c, ref, mainloop::kNullToZero(c, object));
  // The arguments go in a fixed order: the object, the object that the handle at record +8
  // resolves to, then the word at record +12 unchanged. An empty handle is passed as 0. The
  // callback path hands over the record's address instead.
  script::kScriptRefPushArg(c, ref, mainloop::kNullToZero(c, core::kObjectHandleGet(c, record + 8)));
  script::kScriptRefPushArg(c, ref, memory::Load32(record + 12));
  return script::kScriptRefRunEntry(c, ref) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x10862A, ScriptRefPair::RunHook2, Thiscall);

// The last argument is not read but has to stay in the signature, because a thiscall routine pops
// its own stack arguments and the caller has pushed two.
uint8_t ScriptRefPair::RunHook3(X86Context& c, uint32_t self, uint32_t object, uint32_t) {
  return PairRunOne(c, self + kPairHooks[2], object);
}
GUEST_ROUTINE(0x10869A, ScriptRefPair::RunHook3, Thiscall);

uint8_t ScriptRefPair::RunHook4(X86Context& c, uint32_t self, uint32_t object, uint32_t) {
  return PairRunOne(c, self + kPairHooks[3], object);
}
GUEST_ROUTINE(0x1086CE, ScriptRefPair::RunHook4, Thiscall);

// The assignment's result is handed back as it comes. The source is not destroyed here, so its
// teardown remains with the caller.
uint32_t ScriptRefPair::SetHook1(X86Context& c, uint32_t self, uint32_t source) {
  return script::kScriptRefAssign(c, self + kPairHooks[0], source);
}
GUEST_ROUTINE(0x105224, ScriptRefPair::SetHook1, Thiscall);
uint32_t ScriptRefPair::SetHook2(X86Context& c, uint32_t self, uint32_t source) {
  return script::kScriptRefAssign(c, self + kPairHooks[1], source);
}
GUEST_ROUTINE(0x10522C, ScriptRefPair::SetHook2, Thiscall);
uint32_t ScriptRefPair::SetHook3(X86Context& c, uint32_t self, uint32_t source) {
  return script::kScriptRefAssign(c, self + kPairHooks[2], source);
}
GUEST_ROUTINE(0x10523E, ScriptRefPair::SetHook3, Thiscall);
uint32_t ScriptRefPair::SetHook4(X86Context& c, uint32_t self, uint32_t source) {
  return script::kScriptRefAssign(c, self + kPairHooks[3], source);
}
GUEST_ROUTINE(0x105246, ScriptRefPair::SetHook4, Thiscall);

// A plain store that takes and releases no reference; Destroy does not look at this word either.
void ScriptRefPair::SetWord60(uint32_t self, uint32_t value) { memory::Ref<ScriptRefPair>(self).word60 = value; }
GUEST_ROUTINE(0x10524E, ScriptRefPair::SetWord60, Thiscall);
uint32_t ScriptRefPair::GetWord60(uint32_t self) { return memory::Ref<ScriptRefPair>(self).word60; }
GUEST_ROUTINE(0x105258, ScriptRefPair::GetWord60, Thiscall);

}  // namespace members
