/*
 * Runs the script manager's guest routines by address and checks the state they leave in guest
 * memory. The fixture fakes what lies around the manager: the atexit call, the pack lookups and
 * the object that stands for no script. A test puts a built image under a name with AddScript,
 * Load asks the manager for that name, and the faked pack lookup hands the image back. Slot
 * operations then go through the table found in the object's first word, as the game's own callers
 * would reach them. Images and commands have to be in place before Load, because it fetches the
 * image and binds its imports.
 */
#include "title/script/script_manager.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/test_missing_items.h"
#include "title/script/float_commands.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_script;

// Guest addresses of the routines the fixture replaces or counts, so that no real pack or exit
// list is needed.
constexpr uint32_t kFindPackItemAt = 0x53968;
constexpr uint32_t kFindPackAt = 0x52CC1;
constexpr uint32_t kFindPackDirectoryEntryAt = 0x532E7;
constexpr uint32_t kAtexitAt = 0x162DAF;
constexpr uint32_t kReleaseLinksAt = 0x528A8;

// The name hash as the manager defines it, for finding two names that share a slot.
uint32_t Hash(const std::string& name) {
  uint32_t h = 0;
  for (char ch : name) {
    // Bytes are widened unsigned before tolower, which is undefined for negative values. The steps
    // are those of the one-at-a-time hash.
    h += uint8_t(std::tolower(uint8_t(ch)));
    h += h << 10;
    h ^= h >> 6;
  }
  if (!name.empty()) {
    h += h << 3;
    h ^= h >> 11;
  }
  // Nine bits leave 512 keys, so distinct names can collide. The single letter "a" ends as 0xD9442
  // and yields 0x42, and "A" yields the same.
  return h & 0x1FF;
}

class ScriptManagerTest : public testing_guest::GuestTest {
 protected:
  // The fakes go in first, since the manager call on the last line already registers an exit
  // routine.
  void SetUp() override {
    GuestTest::SetUp();
    // Keeps the routine instead of scheduling it, so a test can see whether it was registered and
    // can call it by hand.
    Fake<Cdecl, int32_t(uint32_t)>(kAtexitAt, [this](uint32_t routine) {
      atexitRoutine = routine;
      return 0;
    });
    // Answers 0 for a name no test has added, which is how a missing script is played. The pack
    // and name are remembered so that the two size lookups can be checked against them.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindPackItemAt, [this](uint32_t pack, uint32_t name, uint32_t) {
      itemPack = pack;
      const std::string n = memory::ReadGuestCString(name, 64);
      itemName = n;
      for (auto& [item, image] : items)
        if (item == n) return image;
      return 0u;
    });
    // The item's size is looked up in the directory of the pack it came from, by its name.
    Fake<Cdecl, uint32_t(uint32_t)>(kFindPackAt, [this](uint32_t pack) {
      // The size must be asked of the same pack that gave the item, not of some other open pack.
      EXPECT_EQ(pack, itemPack);
      return directory;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindPackDirectoryEntryAt,
                                                       [this](uint32_t dir, uint32_t name, uint32_t) {
                                                         EXPECT_EQ(dir, directory);
                                                         EXPECT_EQ(memory::ReadGuestCString(name, 64), itemName);
                                                         return entry;
                                                       });
    // The object that stands for no script answers 55 to a run.
    const uint32_t run = ScriptTestRoutine(2), push = ScriptTestRoutine(3);
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(run, [this](uint32_t, int32_t e) {
      emptyRuns.push_back(e);
      return 55;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(push, [this](uint32_t, uint32_t v) { emptyPushes.push_back(v); });
    // The pushed-int and run routines sit at indices 2 and 3 to match kSlotPushInt and
    // kSlotRunEntry. The other entries are 0, so a test may use only these two operations on the
    // empty script.
    PlantU32(kEmptyScript, MakeVtable({0, 0, push, run, 0, 0, 0, 0}));
    manager = Call<Cdecl, uint32_t()>(kScriptManagerInstanceAt);
  }
  uint32_t Load(const std::string& name) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kScriptManagerLoadAt, manager, AllocString(name),
                                                                  AllocString("level"));
  }
  uint32_t Find(const std::string& name) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptManagerFindAt, manager, AllocString(name));
  }
  ScriptSlot& SlotRef(uint32_t slot) { return memory::Ref<ScriptSlot>(slot); }
  // The object's first word points at its table of 4-byte entries, so kSlotRunEntry (3) is read at
  // byte 12 of the table.
  uint32_t Virtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
  int32_t RunEntry(uint32_t slot, int32_t entry) {
    return Call<Thiscall, int32_t(uint32_t, int32_t)>(Virtual(slot, kSlotRunEntry), slot, entry);
  }
  // A script whose public "f" answers its first argument's first cell, or the text length.
  ScriptImage AddScript(const std::string& name, std::vector<std::string> natives = {}, std::vector<uint32_t> body = {}) {
    ScriptImageSpec s;
    // HALT and its operand fill bytes 0 to 7, so the public "f" at 8 begins exactly at PROC. The
    // body comes after the argument load and can therefore replace the result before RETN.
    s.code = {HALT, 0, PROC, 0x3, 12};
    s.code.insert(s.code.end(), body.begin(), body.end());
    s.code.push_back(RETN);
    s.publics = {{"f", 8}};
    s.natives = std::move(natives);
    ScriptImage img = BuildScriptImage(*this, s);
    // The faked lookup takes the first equal name, so adding a name twice would leave the later
    // image unreachable.
    items.push_back({name, img.image});
    return img;
  }

  uint32_t manager = 0;
  uint32_t atexitRoutine = 0;
  // While directory and entry stay 0 the pack gives no size for the item. Only the size test sets
  // them.
  uint32_t directory = 0, entry = 0, itemPack = 0;
  std::string itemName;
  std::vector<std::pair<std::string, uint32_t>> items;
  std::vector<int32_t> emptyRuns;
  std::vector<uint32_t> emptyPushes;
};

TEST_F(ScriptManagerTest, TheManagerIsBuiltOnceWithEmptySlots) {
  EXPECT_EQ(manager, kScriptManager);
  EXPECT_EQ(atexitRoutine, kScriptManagerAtExitAt);
  // Cleared so that a second registration by the next instance call would show.
  atexitRoutine = 0;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kScriptManagerInstanceAt)), manager);
  EXPECT_EQ(atexitRoutine, 0u);
  EXPECT_EQ(memory::Ref<ScriptManager>(manager).count, 0u);
  EXPECT_EQ(Find("anything"), kEmptyScript);
}

TEST_F(ScriptManagerTest, NamesAreKeyedByTheirCaseFoldedHash) {
  AddScript("intro");
  const uint32_t slot = Load("intro");
  EXPECT_NE(slot, kEmptyScript);
  // No image named "INTRO" was added, so an equal slot shows that the loaded one was found by key.
  EXPECT_EQ(Load("INTRO"), slot);
  EXPECT_EQ(Find("Intro"), slot);
  EXPECT_EQ(memory::ReadGuestCString(slot + offsetof(ScriptSlot, name), 65), "intro");
  // A different name with the same hash is the same script to the manager.
  std::string twin;
  // Tries "s0", "s1" and so on until one shares the 9-bit key of "intro". The string comparison
  // keeps the original name from counting as its own twin.
  for (int i = 0; twin.empty(); ++i)
    if (std::string n = "s" + std::to_string(i); Hash(n) == Hash("intro") && n != "intro") twin = n;
  EXPECT_EQ(Load(twin), slot);
  EXPECT_TRUE(LogContains("equal name hash"));
  EXPECT_EQ(memory::Ref<ScriptManager>(manager).count, 1u);
  // A missing item still takes a slot, which never runs.
  const uint32_t missing = Load("missing");
  // Slots are handed out in order inside the manager, so the second lies 224 bytes after the
  // first, even though its item was not found.
  EXPECT_EQ(missing, slot + sizeof(ScriptSlot));
  // Only the low byte of the answer is compared, because a bool result leaves the rest of the
  // register open.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(Virtual(missing, kSlotIsRunnable), missing)) & 0xFF, 0u);
  EXPECT_EQ(RunEntry(missing, 0), 0);
  // It is named, with the pack it was asked of.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: script: the pack level holds no script missing\n"});
}

TEST_F(ScriptManagerTest, ImportsBindFloatCommandsThenTheCommandTableThenTheBuiltInTable) {
  const uint32_t registrar = Alloc(4);
  const uint32_t first = ScriptTestRoutine(4), second = ScriptTestRoutine(5), builtIn = ScriptTestRoutine(6);
  // "floatabs" is registered to check that the float commands win over the table, and "cmd" twice
  // to check that the earlier of two equal names wins.
  for (auto [name, handler] : {std::pair<const char*, uint32_t>{"floatabs", first}, {"cmd", first}, {"cmd", second}})
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kScriptCommandRegistrarAt, registrar, AllocString(name),
                                                           handler);
  // The repeated "cmd" is kept as its own pair, hence 3 and not 2. The pair after it must still be
  // (0, 0) to end the list.
  EXPECT_EQ(ScriptCommandCount.Get(), 3u);
  EXPECT_EQ(memory::Load32(kScriptCommandTable + 8 * 3), 0u);
  PlantU32(kBuiltInCommandTable, AllocString("builtin"));
  PlantU32(kBuiltInCommandTable + 4, builtIn);
  // The built-in list also offers "cmd", to show that a name found in the command table is not
  // bound over.
  PlantU32(kBuiltInCommandTable + 8, AllocString("cmd"));
  PlantU32(kBuiltInCommandTable + 12, builtIn);
  PlantU32(kBuiltInCommandTable + 16, 0);
  const ScriptImage img = AddScript("bound", {"floatabs", "cmd", "builtin"});
  const uint32_t slot = Load("bound");
  // Native records here are 24 bytes apart and begin with the bound handler, so the three imports
  // are read at 0, 24 and 48.
  EXPECT_EQ(memory::Load32(img.natives), kFloatAbsAt);
  EXPECT_EQ(memory::Load32(img.natives + 24), first);
  EXPECT_EQ(memory::Load32(img.natives + 48), builtIn);
  EXPECT_EQ(SlotRef(slot).unbound, 0);
}

TEST_F(ScriptManagerTest, TheCommandTableRefusesThe256thRegistration) {
  const uint32_t registrar = Alloc(4);
  const uint32_t name = AllocString("c");
  // Every call uses the same name with a different handler. Repeats are not merged, so the calls
  // fill the table one pair at a time.
  for (uint32_t i = 0; i < 256; ++i)
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kScriptCommandRegistrarAt, registrar, name, 0x100 + i);
  // Pair 255 has to stay (0, 0) as the end mark, so 255 commands fit in the 256 pairs and the last
  // call is refused.
  EXPECT_EQ(ScriptCommandCount.Get(), 255u);
  EXPECT_EQ(memory::Load32(kScriptCommandTable + 8 * 255), 0u);
  EXPECT_TRUE(LogContains("command table full"));
}

TEST_F(ScriptManagerTest, AnImageLargerThanItsPackItemIsNotLoaded) {
  const ScriptImage img = AddScript("big");
  directory = Alloc(16);
  entry = Alloc(12);
  memory::Store32(entry + 4, img.image);
  // The entry holds the item's address at 4 and its size at 8. One cell less than the header's stp
  // is already too small, while the exact stp further down is accepted.
  memory::Store32(entry + 8, uint32_t(memory::Ref<ScriptImageHeader>(img.image).stp - 4));
  const uint32_t slot = Load("big");
  EXPECT_EQ(SlotRef(slot).module.base, 0u);
  EXPECT_TRUE(LogContains("not loaded"));
  memory::Store32(entry + 8, uint32_t(memory::Ref<ScriptImageHeader>(img.image).stp));
  AddScript("fits");
  // The entry must point at the new image. Its stored size still fits, because both scripts are
  // built from the same spec and so have the same stp.
  memory::Store32(entry + 4, items.back().second);
  EXPECT_NE(SlotRef(Load("fits")).module.base, 0u);
}

TEST_F(ScriptManagerTest, TextArgumentsTakeScriptHeapOnlyForTheRun) {
  // f(text): answers the first cell of its text.
  AddScript("texts", {}, {0x7 /* LREF.S.PRI */, 12});
  const uint32_t slot = Load("texts");
  const int32_t hea = SlotRef(slot).module.hea;
  Call<Thiscall, void(uint32_t, uint32_t)>(Virtual(slot, kSlotPushString), slot, AllocString("abcdefghij"));
  // Ten characters and the terminator take one 4-byte cell each: 11 * 4 = 44 bytes of script heap.
  EXPECT_EQ(SlotRef(slot).module.hea, hea + 44);
  EXPECT_EQ(SlotRef(slot).argumentKinds[0], 1);
  // The body loads through the argument, so the answer is the first character and not the text's
  // address.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(Virtual(slot, kSlotRunByName), slot, AllocString("f"))), 'a');
  EXPECT_EQ(SlotRef(slot).module.hea, hea);
  EXPECT_EQ(SlotRef(slot).argumentCount, 0);
}

TEST_F(ScriptManagerTest, QueuesHoldFourArgumentsAndARunningSlotRefusesReentry) {
  // The body pushes a zero argument size, calls native 0 and drops that cell again, so what the
  // native answers becomes the answer of "f".
  const ScriptImage img = AddScript("again", {"reenter"}, {PUSH_C, 0, SYSREQ_C, 0, STACK, 4});
  const uint32_t handler = ScriptTestRoutine(7);
  const uint32_t registrar = Alloc(4);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kScriptCommandRegistrarAt, registrar, AllocString("reenter"),
                                                         handler);
  const uint32_t slot = Load("again");
  // Starts at -1 so that a final 0 proves the handler ran and its nested run was refused.
  int32_t nested = -1;
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(handler, [&](uint32_t, uint32_t) {
    // The push from inside the run must not survive it either. The queue is expected empty
    // afterwards.
    Call<Thiscall, void(uint32_t, uint32_t)>(Virtual(slot, kSlotPushInt), slot, 9u);
    nested = RunEntry(slot, 0);
    return 31;
  });
  // The fifth value is dropped and does not overwrite an earlier one: the last queued argument is
  // still 4.
  for (uint32_t v : {1u, 2u, 3u, 4u, 5u}) Call<Thiscall, void(uint32_t, uint32_t)>(Virtual(slot, kSlotPushInt), slot, v);
  EXPECT_EQ(SlotRef(slot).argumentCount, 4);
  EXPECT_EQ(SlotRef(slot).arguments[3], 4);
  EXPECT_EQ(RunEntry(slot, 0), 31);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(SlotRef(slot).argumentCount, 0);
  EXPECT_EQ(SlotRef(slot).running, 0);
  (void)img;
}

TEST_F(ScriptManagerTest, ReferencesRunTheirEntryOrTheEmptyScript) {
  AddScript("refs");
  const uint32_t slot = Load("refs");
  // Filled memory makes a field the constructor fails to write show up.
  const uint32_t ref = AllocFilled(12), copy = AllocFilled(12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kScriptRefCtorAt, ref)), ref);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).vtable, kScriptRefVtable);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).target, 0u);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).entry, kNoEntry);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefPushArgAt, ref, 8u);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kScriptRefRunEntryAt, ref)), 55);
  // With no target the push and the run both reach the empty script, and the entry kNoEntry is
  // passed on unchanged.
  EXPECT_EQ(emptyPushes, (std::vector<uint32_t>{8}));
  EXPECT_EQ(emptyRuns, (std::vector<int32_t>{kNoEntry}));
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefCopyAt, copy, ref);
  EXPECT_EQ(memory::Ref<ScriptRef>(copy).target, kEmptyScript);

  // A reference to "f" of the loaded script runs it with the pushed argument.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(Virtual(slot, kSlotGetEntryRef), slot, ref, AllocString("f"));
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).target, slot);
  // "f" is the script's only public, so its index is 0.
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).entry, 0);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefPushArgAt, ref, 77u);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kScriptRefRunEntryAt, ref)), 77);
  // A function the script does not export: INT_MAX, and the queue is released.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(Virtual(slot, kSlotGetEntryRef), slot, ref, AllocString("g"));
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).entry, kNoEntry);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefPushArgAt, ref, 1u);
  // The run fails with 0, yet the pushed argument is gone. Otherwise it would be handed to the
  // next function run on this slot.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kScriptRefRunEntryAt, ref)), 0);
  EXPECT_EQ(SlotRef(slot).argumentCount, 0);
}

// The constructor's second form takes the object as its ordinary first argument and builds the
// same reference; the deleting destructor puts the table back and frees only when asked.
TEST_F(ScriptManagerTest, TheSecondConstructorAndTheDeletingDestructor) {
  const uint32_t ref = AllocFilled(12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kScriptRefCtorFromAddressAt, ref)), ref);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).vtable, kScriptRefVtable);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).target, 0u);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).entry, kNoEntry);
  // The caller removes the arguments under cdecl, so the stack pointer must be back at its start.
  EXPECT_EQ(c.esp, kStackTop);
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t a) { freed.push_back(a); });
  // Spoils the table pointer, so the check below shows that the destructor writes it back even
  // when it frees nothing.
  memory::Ref<ScriptRef>(ref).vtable = 0x1234;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDeletingDtorAt, ref, 0u)), ref);
  EXPECT_EQ(memory::Ref<ScriptRef>(ref).vtable, kScriptRefVtable);
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDeletingDtorAt, ref, 1u)), ref);
  EXPECT_EQ(freed, std::vector<uint32_t>{ref});
  // A slot's name lies inside the slot.
  const uint32_t slot = Alloc(sizeof(ScriptSlot));
  // The name lies 132 bytes into the slot: its 65 bytes end where unbound begins, at 197.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kScriptSlotNameAt, slot)), slot + uint32_t(offsetof(ScriptSlot, name)));
}

TEST_F(ScriptManagerTest, ClearingEmptiesEverySlot) {
  AddScript("gone");
  const uint32_t slot = Load("gone");
  Call<Thiscall, void(uint32_t)>(kScriptManagerClearAt, manager);
  EXPECT_EQ(memory::Ref<ScriptManager>(manager).count, 0u);
  // The slot address stays usable after clearing, because slots are part of the manager and are
  // not allocated singly.
  EXPECT_EQ(SlotRef(slot).module.base, 0u);
  EXPECT_EQ(SlotRef(slot).unbound, 1);
  EXPECT_EQ(Find("gone"), kEmptyScript);
  // Counting begins after the clear, so only the exit routine's calls are seen. It releases the
  // links of all 32 slots, loaded or not.
  int* released = CountCalls(kReleaseLinksAt);
  Call<Cdecl, void()>(atexitRoutine);
  EXPECT_EQ(*released, 32);
}

// A slot's deleting destructor puts the slot class back, releases the slot's links and frees the
// slot only when asked.
TEST_F(ScriptManagerTest, ASlotsDeletingDestructorReleasesItsLinksAndFreesWhenAsked) {
  std::vector<uint32_t> released, freed;
  Fake<Cdecl, uint32_t(uint32_t)>(kReleaseLinksAt, [&](uint32_t head) {
    released.push_back(head);
    return 0u;
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t a) { freed.push_back(a); });
  for (uint32_t flags : {0u, 1u}) {
    // Both lists are emptied for each flag value, so the second pass cannot pass on the first
    // one's records.
    released.clear(), freed.clear();
    const uint32_t slot = AllocFilled(sizeof(ScriptSlot));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptSlotDeletingDtorAt, slot, flags)), slot);
    EXPECT_EQ(memory::Load32(slot), ScriptSlotVtable());
    // The release routine gets the address of the links field, slot + 4, and not the value stored
    // there.
    EXPECT_EQ(released, std::vector<uint32_t>{slot + uint32_t(offsetof(ScriptSlot, links))});
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{slot} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace script
