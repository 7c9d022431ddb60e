// Script commands that compare texts, find objects by name, walk the found-object list,
// read game-state values and random numbers and ask a few global characters; and the
// resource-name builders the object commands share.
#include <cstring>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/main/hero_select.h"
#include "title/state/session.h"
#include "title/script/entries.h"
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/type_name_factory.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B58D8> kLookupPercentScale;

using mainloop::kHeroStageRecord;  // the game-state table: 24 words indexed [3][2][4]
GUEST_GLOBAL(uint32_t, PromptListHead, 0x44FA48);

// Player slots are 184-byte records: word 0 is the number ScriptCmdGetHeroIndex returns, and the
// hero's address is at +108.
constexpr uint32_t kLookupPlayerSlots = state::kPlayerSlots;
constexpr uint32_t kLookupPlayerSlotSize = 184;
constexpr uint32_t kLookupSlotHero = 108;
constexpr uint32_t kPlayerOneAliasA = 0x1C1BE8, kPlayerOneAliasB = 0x1C1BE0, kPlayerTwoAlias = 0x1C1BD8;
constexpr uint32_t kLookupGameObjectType = 0x1DCEC4, kLookupHeroType = 0x1DD738;

// The slot is not range-checked here, so callers must pass 0 or 1.
uint32_t SlotHero(uint32_t slot) {
  return memory::Load32(kLookupPlayerSlots + kLookupPlayerSlotSize * slot + kLookupSlotHero);
}

// The text of the image's suffix appended to a name cut at its first '.'.
uint32_t BuildName(X86Context& c, uint32_t self, uint32_t module, uint32_t text, uint32_t suffix) {
  script::kFixedString256Ctor(c, self, module, text);
  const std::string s = memory::ReadGuestCString(self, kCommandTextSize - 1);
  // The cut is at the first '.', not the last: "levels.old.x" becomes "levels" before the suffix
  // is added. A name with no '.' stays whole.
  const size_t dot = s.find('.');
  if (dot != std::string::npos) memory::Store8(self + uint32_t(dot), 0);
  script::kFixedString256Append(c, self, suffix);
  return self;
}

int32_t Insensitive(X86Context& c, uint32_t a, uint32_t b) { return crt::kStricmp(c, a, b); }

}  // namespace

// The buffer is taken from the caller's frame, so the returned address holds only while that frame
// lives.
uint32_t ResolveCommandText(X86Context& c, guest::StackFrame& frame, uint32_t module, uint32_t text) {
  const uint32_t buffer = frame.Alloc(kCommandTextSize);
  script::kFixedString256Ctor(c, buffer, module, text);
  return buffer;
}

uint32_t MakePackName(X86Context& c, uint32_t self, uint32_t module, uint32_t text) {
  return BuildName(c, self, module, text, 0x1E5260);
}
GUEST_ROUTINE(0xD13D8, MakePackName, Thiscall);
uint32_t MakeModelItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text) {
  return BuildName(c, self, module, text, 0x1E5278);
}
GUEST_ROUTINE(0xD140B, MakeModelItemName, Thiscall);
uint32_t MakeSecondItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text) {
  return BuildName(c, self, module, text, 0x1E5270);
}
GUEST_ROUTINE(0xD143E, MakeSecondItemName, Thiscall);
uint32_t MakeAnimationItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text) {
  return BuildName(c, self, module, text, 0x1E5268);
}
GUEST_ROUTINE(0xD1471, MakeAnimationItemName, Thiscall);
uint32_t MakeScriptName(X86Context& c, uint32_t self, uint32_t module, uint32_t text) {
  return BuildName(c, self, module, text, 0x1E5280);
}
GUEST_ROUTINE(0xD14A4, MakeScriptName, Thiscall);
uint32_t MakeSoundItemName(X86Context& c, uint32_t self, uint32_t module, uint32_t text) {
  return BuildName(c, self, module, text, 0x1E5288);
}
GUEST_ROUTINE(0xD14D7, MakeSoundItemName, Thiscall);

// The comparison is unsigned, so -1 also becomes 15; 14 stays 14 and 20 gives 15.
int32_t ClampIndex15(uint32_t n) { return n <= 14 ? int32_t(n) : 15; }
GUEST_ROUTINE(0xD105D, ClampIndex15, Cdecl);

// Case matters here, unlike in the name searches below. The result is strcmp's signed value
// carried in a uint32_t.
uint32_t ScriptCmdCompareText(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t a = ResolveCommandText(c, frame, module, CommandArg(block, 1));
  const uint32_t b = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  return uint32_t(crt::kStrcmp(c, a, b));
}
GUEST_ROUTINE(0xD0FFC, ScriptCmdCompareText, Cdecl);

uint32_t ScriptCmdGetGameStateValue(X86Context&, uint32_t, uint32_t block) {
  // Highest accepted index of each dimension, inclusive. A negative argument is unsigned here and
  // so over the limit.
  const uint32_t limits[3] = {2, 1, 3};
  uint32_t v[3];
  for (uint32_t i = 0; i < 3; ++i) {
    v[i] = CommandArg(block, i + 1);
    if (v[i] > limits[i]) {
      v[i] = 0;
      // The 0 also replaces the argument in the command block, so whoever reads the block
      // afterwards sees it instead of the script's value.
      memory::Store32(block + 4 * (i + 1), 0);
    }
  }
  // Row-major index: (2, 1, 3) gives (2 * 2 + 1) * 4 + 3 = 23, the last of the 24 words.
  return uint32_t(ClampIndex15(memory::Load32(kHeroStageRecord + 4 * ((v[0] * 2 + v[1]) * 4 + v[2]))));
}
GUEST_ROUTINE(0xD10E8, ScriptCmdGetGameStateValue, Cdecl);

uint32_t ScriptCmdFindObject(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t name = ResolveCommandText(c, frame, module, CommandArg(block, 1));
  uint32_t found;
  // The aliases come first, so an object that bears one of them as its name is not reached through
  // this command.
  if (Insensitive(c, name, kPlayerOneAliasA) == 0 || Insensitive(c, name, kPlayerOneAliasB) == 0)
    found = SlotHero(0);
  else if (Insensitive(c, name, kPlayerTwoAlias) == 0)
    found = SlotHero(1);
  else
    found = core::kFindObjectByName(c, name);
  // The null game object, from a slot or from the search, is turned into 0, so scripts test for
  // one value.
  return NullToZero(found);
}
GUEST_ROUTINE(0xD113A, ScriptCmdFindObject, Cdecl);

uint32_t ScriptCmdGetPlayerHero(X86Context&, uint32_t, uint32_t block) {
  // Unsigned, so a negative number also fails the test and no slot past the second is read.
  const uint32_t n = CommandArg(block, 1);
  return NullToZero(n < 2 ? SlotHero(n) : 0);
}
GUEST_ROUTINE(0xD11F9, ScriptCmdGetPlayerHero, Cdecl);

uint32_t ScriptCmdEnableTeleportPrompt(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t name = ResolveCommandText(c, frame, module, CommandArg(block, 1));
  // A node holds the next node at +0 and its prompt at +12; a prompt holds its name at +88. The
  // walk stops at the first match, so a later prompt of the same name stays as it was.
  for (uint32_t node = PromptListHead; node; node = memory::Load32(node)) {
    const uint32_t prompt = memory::Load32(node + 12);
    if (Insensitive(c, prompt + 88, name) == 0) {
      memory::Store8(prompt + 121, 1);
      return 1;
    }
  }
  return 0;
}
GUEST_ROUTINE(0xD1220, ScriptCmdEnableTeleportPrompt, Cdecl);

uint32_t ScriptCmdFindObjectsByName(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t name = ResolveCommandText(c, frame, module, CommandArg(block, 1));
  core::kFindObjectsByName(c, name, kFoundObjects, kFoundObjectCapacity);
  // Word 0 is returned by this call, so index 0 means it has been read and
  // ScriptCmdNextFoundObject goes on with word 1.
  FoundObjectIndex = 0;
  return memory::Load32(kFoundObjects);
}
GUEST_ROUTINE(0xD128A, ScriptCmdFindObjectsByName, Cdecl);

uint32_t ScriptCmdNextFoundObject(X86Context&, uint32_t, uint32_t) {
  const uint32_t i = FoundObjectIndex;
  // The walk ends at a 0 word or at the last index of a list filled to capacity, which has no 0.
  // The index then stays where it is, so further calls also give 0.
  if (i < uint32_t(kFoundObjectCapacity - 1) && memory::Load32(kFoundObjects + 4 * i) != 0) {
    FoundObjectIndex = i + 1;
    return memory::Load32(kFoundObjects + 4 * (i + 1));
  }
  return 0;
}
GUEST_ROUTINE(0xD12E0, ScriptCmdNextFoundObject, Cdecl);

uint32_t ScriptCmdCollectObjectsByName(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t name = ResolveCommandText(c, frame, module, CommandArg(block, 1));
  // The list and index are shared with the name search, so starting either one drops the results
  // of the other.
  core::kCollectObjectsByName(c, name, kFoundObjects, kFoundObjectCapacity);
  FoundObjectIndex = 0;
  return memory::Load32(kFoundObjects);
}
GUEST_ROUTINE(0xD1305, ScriptCmdCollectObjectsByName, Cdecl);

uint32_t ScriptCmdRandomInteger(X86Context& c, uint32_t, uint32_t) {
  const float r = camera::kRandomFloat(c);
  // The fraction is dropped: with a scale of 100, a draw of 0.999 gives 99, not 100.
  return uint32_t(WorldTruncate32(fpu::Round(c, double(r) * kLookupPercentScale())));
}
GUEST_ROUTINE(0xD135B, ScriptCmdRandomInteger, Cdecl);

// A character the factory did not make leaves its word 0: the operation is then skipped.
uint32_t ScriptCmdGlobalCharacterQuery(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t selector = CommandArg(block, 1);
  switch (selector) {
    case 2:
    case 3:
    case 4:
    case 5:
      // Selectors 2 to 5 are passed on as -1 to 2.
      if (CharacterOperatorWord != 0) kNpcType08ArenaCommand(c, CharacterOperatorWord, int32_t(selector) - 3);
      return 0;
    case 6:
      return memory::Load8(CharacterQueryWord + 1256) == 0 ? 1 : 0;
    case 7:
      return components::kIsCountdownExpired(c, components::kGetSegmentEffectManager(c)) ? 1 : 0;
    case 8:
      components::kStopCountdown(c, components::kGetSegmentEffectManager(c));
      return 0;
    default:
      return 0;
  }
}
GUEST_ROUTINE(0xD136D, ScriptCmdGlobalCharacterQuery, Cdecl);

uint32_t ScriptCmdHasDefinitionName(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t text = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const uint32_t object = CommandArg(block, 1);
  // 0 is checked for the object before its name is read, and for the name before the compare.
  if (object == 0) return 0;
  const uint32_t name = memory::Ref<core::GameObject>(object).name;
  if (name == 0) return 0;
  return Insensitive(c, name, text) == 0 ? 1 : 0;
}
GUEST_ROUTINE(0xD39DA, ScriptCmdHasDefinitionName, Cdecl);

// A failed cast, or a player index other than 0 or 1, is no hero: 15.
uint32_t ScriptCmdGetHeroIndex(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 15;
  // The state bit is tested first, so an object without it never reaches the cast.
  if ((uint32_t(core::kGetStateMask(c, object)) & 0x100000) == 0) return 15;
  const uint32_t hero = crt::kDynamicCast(c, object, 0, kLookupGameObjectType, kLookupHeroType, 0);
  if (hero == 0) return 15;
  // This offset belongs to the hero type, so it is read from the cast's result only.
  const uint32_t index = memory::Load32(hero + 872);
  if (index > 1) return 15;
  // What comes back is the slot's first word, not the player index: player 1 with 6 there gives 6,
  // and 20 becomes 15.
  return uint32_t(ClampIndex15(memory::Load32(kLookupPlayerSlots + kLookupPlayerSlotSize * index)));
}
GUEST_ROUTINE(0xD3A3D, ScriptCmdGetHeroIndex, Cdecl);

}  // namespace world
