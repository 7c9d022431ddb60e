// Script commands that attach behaviour components to an object or remove them: each turns
// the script's values into one attach operation's arguments, or finds an attached component
// by its type and deletes it. The attach-by-kind command picks its case through the image's
// table of case addresses.
#include "title/components/entries.h"
#include "title/core/game_object.h"
#include "title/world/object_commands.h"
#include "title/world/world_calls.h"

namespace world {
namespace {

using guest::Cdecl;

// Cases that attach mode 0 or 1 read this value; mode 2 reads the wide one and mode 3 the turn
// one.
constexpr guest::ImageConstant<float, 0x1B5930> kCompCmdModeParam;
constexpr guest::ImageConstant<float, 0x1B58D8> kCompCmdModeParamWide;
constexpr guest::ImageConstant<float, 0x1B4948> kCompCmdModeParamTurn;

// The kind command's table: one case address per kind 1..15.
constexpr uint32_t kCompCmdKindTable = 0xD5217;
constexpr uint32_t kCompCmdKinds = 15;
// Component types searched for removal: the mode component and the removable typed one.
constexpr uint32_t kCompCmdModeType = 0x1DDB38;
constexpr uint32_t kCompCmdRemovableType = 0x1DE238;
// Byte offset of the word in a found component that says which mode it was attached with.
constexpr uint32_t kCompCmdModeWord = 16;
constexpr uint32_t kCompCmdListFind = 2;

// Lets a command go on with the null game object when the script passes 0. Commands that don't use
// it for their owner do nothing on 0 instead.
uint32_t CompCmdOrNull(uint32_t object) { return object != 0 ? object : core::kNullGameObject; }

// Gets the component list through the object's own table, then asks the list's slot 2 for the
// type. Callers take 0 to mean that no such component is attached.
uint32_t CompCmdFind(X86Context& c, uint32_t object, uint32_t type) {
  return WorldSlot<uint32_t(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotComponents), kCompCmdListFind, type);
}
// Goes through the component's own table, so the delete that runs belongs to its real type.
// Callers must not touch the component afterwards.
void CompCmdDelete(X86Context& c, uint32_t component) {
  WorldSlot<uint32_t(uint32_t, uint32_t)>(c, component, kSlotDelete, 1u);
}

// A mode component with its three parameter words (those a case leaves stay -1).
void CompCmdAttachMode(X86Context& c, uint32_t object, int32_t mode, float param, int32_t p0, int32_t p1, int32_t p2,
                int32_t a, int32_t b) {
  // The three words live in guest stack memory held by this frame, so their address is good only
  // until this function returns.
  guest::StackFrame frame(c);
  const uint32_t words = frame.Alloc(12);
  memory::Store32(words, uint32_t(p0));
  memory::Store32(words + 4, uint32_t(p1));
  memory::Store32(words + 8, uint32_t(p2));
  components::kAttachKindHolderComponent(c, object, mode, param, words, a, b);
}

}  // namespace

uint32_t ScriptCmdAttachByKind(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CompCmdOrNull(CommandArg(block, 1));
  const uint32_t kind = CommandArg(block, 2);
  // The subtraction is unsigned, so one comparison rejects both ends: kind 0 wraps to 0xFFFFFFFF
  // and kind 16 gives 15, while kind 15 gives 14 and passes. This must come before the table read
  // below.
  if (kind - 1 >= kCompCmdKinds) return 0;
  // The labels are the addresses held in the table, not kinds, so the table's contents decide
  // which case a kind runs. Kind 3, for example, reads the word at 0xD5217 + 8.
  switch (memory::Load32(kCompCmdKindTable + 4 * (kind - 1))) {
    case 0xD512A: CompCmdAttachMode(c, object, 0, kCompCmdModeParam(), 0, 1, -1, 0, 15); break;
    case 0xD51BE: CompCmdAttachMode(c, object, 0, kCompCmdModeParam(), 1, -1, -1, 0, 15); break;
    case 0xD51D9: CompCmdAttachMode(c, object, 0, kCompCmdModeParam(), 18, 19, -1, 0, 15); break;
    case 0xD5139: CompCmdAttachMode(c, object, 1, kCompCmdModeParam(), 1, 2, -1, 30, 15); break;
    case 0xD515E: CompCmdAttachMode(c, object, 2, kCompCmdModeParamWide(), 8, -1, -1, 0, 15); break;
    // The one mode case that fills all three words, so no -1 is left among them.
    case 0xD517A: CompCmdAttachMode(c, object, 3, kCompCmdModeParamTurn(), 1, 2, 3, 0, 360); break;
    case 0xD5195: components::kAttachTypedComponentX(c, object); break;
    case 0xD519D: components::kAttachStateBitComponent(c, object); break;
    case 0xD51A5: components::kAttachStateBitComponentB(c, object, 0); break;
    case 0xD51AE: components::kAttachTypedComponentT(c, object); break;
    case 0xD51B6: components::kAttachTypedComponentQ(c, object); break;
    case 0xD51C7: components::kAttachTypedComponentB(c, object, 0); break;
    case 0xD51D1: components::kAttachTypedComponentK(c, object); break;
    case 0xD5204: components::kAttachTypedComponentR(c, object); break;
    case 0xD520C: components::kAttachDefinitionModeComponent(c, object); break;
    default: break;  // not a case of this switch: nothing
  }
  // The script gets 0 whether or not something was attached.
  return 0;
}
GUEST_ROUTINE(0xD50EB, ScriptCmdAttachByKind, Cdecl);

uint32_t ScriptCmdAttachFlaggedComponent(X86Context& c, uint32_t, uint32_t block) {
  // Each value is compared with 0 before it is passed on, so 0x100 or -1 counts as true even if
  // the receiver keeps only a byte.
  components::kAttachTypedComponentJ(c, CompCmdOrNull(CommandArg(block, 1)), CommandArg(block, 2) != 0, CommandArg(block, 3) != 0,
                  CommandArg(block, 4) != 0);
  return 1;
}
GUEST_ROUTINE(0xD5253, ScriptCmdAttachFlaggedComponent, Cdecl);

uint32_t ScriptCmdRemoveModeComponent(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CompCmdOrNull(CommandArg(block, 1));
  uint32_t mode;
  // Translates the script's number into the stored mode: 1, 10 and 13 all mean mode 0. A number
  // outside this list returns before any lookup.
  switch (CommandArg(block, 2)) {
    case 1:
    case 10:
    case 13: mode = 0; break;
    case 4: mode = 1; break;
    case 5: mode = 2; break;
    case 6: mode = 3; break;
    default: return 0;
  }
  const uint32_t found = CompCmdFind(c, object, kCompCmdModeType);
  // Finding the type is not enough, the stored mode must match too. With a mode 2 component
  // attached, script value 4 asks for mode 1 and leaves it alone, while 5 deletes it. The zero
  // test must stay first, as it guards the load.
  if (found != 0 && memory::Load32(found + kCompCmdModeWord) == mode) CompCmdDelete(c, found);
  return 0;
}
GUEST_ROUTINE(0xD528F, ScriptCmdRemoveModeComponent, Cdecl);

uint32_t ScriptCmdAttachLinkComponent(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  // The two objects are treated differently: a zero owner stops the command, but a zero partner
  // becomes the null game object and is still linked.
  if (object != 0 && CommandArg(block, 2) == 1) components::kAttachTypedComponentV(c, object, CompCmdOrNull(CommandArg(block, 3)));
  return 0;
}
GUEST_ROUTINE(0xD5342, ScriptCmdAttachLinkComponent, Cdecl);

uint32_t ScriptCmdAttachPairComponent(X86Context& c, uint32_t, uint32_t block) {
  // The fourth value is also a condition: 0 there means no attach. The third is passed on whatever
  // it is, including 0.
  const uint32_t object = CommandArg(block, 1), b = CommandArg(block, 4);
  if (object != 0 && b != 0 && CommandArg(block, 2) == 1)
    components::kAttachTypedComponentW(c, object, int32_t(CommandArg(block, 3)), int32_t(b));
  return 0;
}
GUEST_ROUTINE(0xD5374, ScriptCmdAttachPairComponent, Cdecl);

uint32_t ScriptCmdAttachValueComponent(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  // The cast keeps the sign, so a script value of -9 arrives as -9.
  if (object != 0 && CommandArg(block, 2) == 1) components::kAttachTypedComponentA(c, object, int32_t(CommandArg(block, 3)));
  return 0;
}
GUEST_ROUTINE(0xD53AC, ScriptCmdAttachValueComponent, Cdecl);

uint32_t ScriptCmdAttachNamedSound(X86Context& c, uint32_t module, uint32_t block) {
  const uint32_t object = CommandArg(block, 1), mode = CommandArg(block, 2);
  // Leaves before any stack memory is taken or any name is built.
  if (object == 0 || (mode != 1 && mode != 2)) return 0;
  guest::StackFrame frame(c);
  // Two separate buffers, because both names must exist at once when the attach call reads them.
  const uint32_t pack = frame.Alloc(kCommandTextSize), sound = frame.Alloc(kCommandTextSize);
  MakePackName(c, pack, module, CommandArg(block, 3));
  MakeSoundItemName(c, sound, module, CommandArg(block, 4));
  // The mode becomes a flag: 1 passes 0 and 2 passes 1.
  components::kAttachNamedSoundComponent(c, object, pack, sound, mode == 2 ? 1 : 0);
  return 0;
}
GUEST_ROUTINE(0xD53CB, ScriptCmdAttachNamedSound, Cdecl);

uint32_t ScriptCmdRemoveTypedComponent(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1), mode = CommandArg(block, 2);
  // Modes 1 and 2 do the same here; the mode only decides whether the removal runs.
  if (object == 0 || (mode != 1 && mode != 2)) return 0;
  if (const uint32_t found = CompCmdFind(c, object, kCompCmdRemovableType)) CompCmdDelete(c, found);
  return 0;
}
GUEST_ROUTINE(0xD547F, ScriptCmdRemoveTypedComponent, Cdecl);

uint32_t ScriptCmdAttachComponentP(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  // There is no mode check in this command: a nonzero object is enough, and the value is passed on
  // unchanged.
  if (object != 0) components::kAttachIntValueComponent(c, object, CommandArg(block, 2));
  return 0;
}
GUEST_ROUTINE(0xD54BA, ScriptCmdAttachComponentP, Cdecl);

}  // namespace world
