/*
 * Runs the HUD script commands against a faked HUD list, faked creation routines and faked element
 * setters, and checks their answers and the calls they make. The fakes write one line per call to
 * a shared log, so comparing the log checks which calls ran, their values and their order.
 * Elements are guest memory blocks with a small table of their own, recorded with their kind in a
 * map that the faked searches read. Tests clear the log between phases, while elements and
 * identifiers carry over within a test.
 */
#include "title/script/hud_commands.h"

#include <map>
#include <string>
#include <vector>

#include "title/script/command_args_test_support.h"
#include "title/math/vector.h"
#include "title/script/keyed_lookup.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using testing_script::MultiArgCommandTest;

// The HUD list and its element kinds faked with their owners' contracts: elements carry their
// identifier at +0x530 and answer their kind's type name from slot 1.
class HudCommandsTest : public MultiArgCommandTest {
 protected:
  // The base set-up comes first, since the allocations and fakes below build on it.
  void SetUp() override {
    MultiArgCommandTest::SetUp();
    // The list's contents are never read; its address lets the fake search check that the commands
    // pass the right pointer.
    HudListPointer = list = Alloc(64);
    typeSlot = dispatch::TitleEntry(12, 0x8F3);
    Fake<Thiscall, uint32_t(uint32_t)>(typeSlot, [this](uint32_t e) { return kinds[e]; });
    // Finds by kind name, as the commands look for panels. With two elements of one kind, the one
    // at the lower address would win, as the map is ordered by address.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4F1F7, [this](uint32_t l, uint32_t name) {
      EXPECT_EQ(l, list);
      for (auto [e, k] : kinds)
        if (k == name) return e;
      return 0u;
    });
    // Finds by the identifier stored in the element itself, and gives 0 for an unknown one.
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, [this](uint32_t, int32_t key) {
      for (auto [e, k] : kinds)
        if (int32_t(memory::Load32(e + kHudElementId)) == key) return e;
      return 0u;
    });
    // Logs before it may refuse, so a refused creation still leaves its line in the log.
    auto create = [this](uint32_t kind, const std::string& what) {
      log.push_back(what);
      if (refuseCreation) return 0u;
      return Element(kind);
    };
    // The letter opening each log line tells which creation routine ran. The kind given here only
    // has to differ from the counter, timer and prompt kinds.
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [=](uint32_t k, int32_t s) {
      return create(0x1B95AC, "A " + Text(k) + " " + std::to_string(s));
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [=](uint32_t k, int32_t s) {
      return create(0x1B95A0, "B " + Text(k) + " " + std::to_string(s));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x50657, [=](uint32_t a, uint32_t b, int32_t s) {
      return create(kHudPromptKindName, "C " + Text(a) + " " + Text(b) + " " + std::to_string(s));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5060A, [=](uint32_t k, uint32_t p, int32_t v) {
      return create(kHudCounterPanelName, "D " + Text(k) + " " + Text(p) + " " + std::to_string(v));
    });
    // Seconds come first here, so a panel of 1 minute 30 logs as "E 90 k 0".
    Fake<Cdecl, uint32_t(int32_t, uint32_t, int32_t)>(0x5072B, [=](int32_t s, uint32_t k, int32_t st) {
      return create(kHudTimerPanelName, "E " + std::to_string(s) + " " + Text(k) + " " + std::to_string(st));
    });
    // The setters ignore which element they are given; the log records only the values.
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t, float v) { Log("param " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x4CFA5, [this](uint32_t, uint8_t v) { Log("enabled " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, [this](uint32_t, uint32_t k) { Log("key " + Text(k)); });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4D08E, [this](uint32_t, int32_t v) { Log("count " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, [this](uint32_t, uint32_t t) { Log("sub " + Text(t)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4D2D0, [this](uint32_t, uint32_t t) { Log("target " + Text(t)); });
    Fake<Thiscall, void(uint32_t, int32_t, uint8_t)>(0x4DB69, [this](uint32_t, int32_t s, uint8_t f) {
      Log("timer " + std::to_string(s) + " " + std::to_string(f));
    });
    // Stores the flag as well as logging it, so that the state command can read it back from the
    // element.
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x4DB96, [this](uint32_t e, uint8_t f) {
      memory::Store8(e + kHudTimerRunning, f);
      Log("running " + std::to_string(f));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4DA6A, [this](uint32_t, int32_t w) { Log("link " + std::to_string(w)); });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4D8E8, [this](uint32_t, int32_t w) { Log("style " + std::to_string(w)); });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x4D8FE, [this](uint32_t, int32_t s, uint32_t t) {
      Log("styled " + std::to_string(s) + " " + Text(t));
    });
    // This entry goes into slot 8 of each element's table, where the commands look for the
    // set-text routine.
    captionSlot = dispatch::TitleEntry(12, 0x8F4);
    Fake<Thiscall, void(uint32_t, uint32_t)>(captionSlot, [this](uint32_t, uint32_t t) { Log("caption " + Text(t)); });
    // Fills only the first word of each button's pair, with 100 to 104, so a logged 102 shows that
    // button 2's binding was read.
    for (uint32_t i = 0; i < 5; ++i) memory::Store32(kPowerButtonBindings + kPowerButtonBindingStride * i, 100 + i);
  }
  // Makes an element with the two table slots the commands call, 1 for the type name and 8 for the
  // caption. The block reaches past the running flag at 0x65D, the highest offset used.
  uint32_t Element(uint32_t kind) {
    const uint32_t e = Alloc(0x700);
    memory::Store32(e, MakeVtable({0, typeSlot, 0, 0, 0, 0, 0, 0, captionSlot}));
    memory::Store32(e + kHudElementId, nextId++);
    kinds[e] = kind;
    return e;
  }
  void Log(const std::string& s) { log.push_back(s); }
  // Identifiers count up from 40, so the first element of a test is 40, a value unlike the answers
  // 0, 1 and -1.
  uint32_t list = 0, typeSlot = 0, captionSlot = 0, nextId = 40;
  // When set, the creation fakes return 0, as a failed creation would.
  bool refuseCreation = false;
  std::map<uint32_t, uint32_t> kinds;
  std::vector<std::string> log;
};

// A timer panel exists from the start, so the timer commands are refused for their arguments and
// not for want of a panel.
TEST_F(HudCommandsTest, ArityAndRangeRefusalsCreateNothing) {
  Element(kHudTimerPanelName);
  const struct {
    uint32_t at;
    std::vector<testing_script::CommandArg> args;
  } refused[] = {
      {kCmdCreateHudLabelAt, {"k", 8}},       {kCmdCreateHudLabelAt, {"k", -1}},
      {kCmdCreateHudLabelAt, {"k"}},          {kCmdCreateHudLinkedLabelAt, {"k", "c", 8}},
      {kCmdCreateHudPanelBAt, {"k", 7}},      {kCmdCreateHudPanelBAt, {"k", 1, "c", 4}},
      {kCmdCreateHudPanelCAt, {"a"}},         {kCmdCreateHudPanelCKindAt, {"a", "b", 5}},
      {kCmdCreateHudPanelCCaptionAt, {"a", "b", "c", 5}},
      {kCmdShowTimerPanelAt, {1, 2, "k"}},    {kCmdSetTimerPanelTimeAt, {1, 2}},
      {kCmdSetTimerPanelRunningAt, {}},       {kCmdGetTimerPanelStateAt, {1}},
      {kCmdShowCounterPanelAt, {}},           {kCmdShowCounterPanelAt, {1, "a", "b", 4}},
      {kCmdSetTextParamNumberAt, {4, 7}},     {kCmdSetTextParamNumberAt, {-1, 7}},
      {kCmdSetTextParamNumberAt, {1}},        {kCmdSetHudButtonPromptAt, {40, "a", "b"}},
  };
  // The address is printed on failure because it tells which command in the table gave the wrong
  // answer.
  for (const auto& r : refused) EXPECT_EQ(Run(r.at, r.args), -1) << std::hex << r.at;
  // No setter and no creation routine was reached, so the checks come before any effect.
  EXPECT_TRUE(log.empty());
}

// Follows one counter panel from missing to created, updated and hidden.
TEST_F(HudCommandsTest, CounterPanel) {
  // With no panel, hiding answers -1 but setting a target answers 0.
  EXPECT_EQ(Run(kCmdHideCounterPanelAt, {}), -1);
  EXPECT_EQ(Run(kCmdSetCounterPanelTargetAt, {"door"}), 0);
  // Created from the defaults when missing, with the new-element parameter.
  EXPECT_EQ(Run(kCmdShowCounterPanelAt, {3}), 40);
  const std::string p = std::to_string(kHudNewElementParam());
  EXPECT_EQ(log, (std::vector<std::string>{"D " + Text(kCounterPanelDefaultKey) + " " +
                                               Text(kCounterPanelDefaultCaption) + " 3",
                                           "param " + p}));
  log.clear();
  // The count of -1 is skipped while both texts are set. The next call gives a count alone and
  // leaves the texts, and both answer 40, the same panel.
  EXPECT_EQ(Run(kCmdShowCounterPanelAt, {-1, "coins", "gold"}), 40);
  EXPECT_EQ(Run(kCmdShowCounterPanelAt, {6}), 40);
  EXPECT_EQ(Run(kCmdSetCounterPanelTargetAt, {"door"}), 1);
  EXPECT_EQ(Run(kCmdHideCounterPanelAt, {}), 0);
  // The explicit 5 replaces the default parameter, which is why the log ends with 5 where the
  // earlier hide has 2.
  EXPECT_EQ(Run(kCmdHideCounterPanelAt, {5}), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"key coins", "sub gold", "count 6", "target door", "param 2.000000",
                                           "enabled 0", "param 5.000000", "enabled 0"}));
}

// Covers creation, then the values that make an existing panel keep its time or texts.
TEST_F(HudCommandsTest, TimerPanel) {
  EXPECT_EQ(Run(kCmdGetTimerPanelStateAt, {}), -1);
  EXPECT_EQ(Run(kCmdSetTimerPanelTimeAt, {1, 2, 0}), -1);
  EXPECT_EQ(Run(kCmdShowTimerPanelAt, {1, 30, "k", "cap"}), 40);
  const std::string p = std::to_string(kHudNewElementParam());
  // On creation the caption is set before the parameter; on an existing panel the parameter comes
  // first.
  EXPECT_EQ(log, (std::vector<std::string>{"E 90 k 0", "caption cap", "param " + p}));
  log.clear();
  // Empty texts change neither key nor caption, so this call logs only the parameter and the time.
  EXPECT_EQ(Run(kCmdShowTimerPanelAt, {1, 30, "", ""}), 40);
  // Both parts are negative, so no timer line follows. In the next call only the minutes are, and
  // the timer starts at -60.
  EXPECT_EQ(Run(kCmdShowTimerPanelAt, {-1, -5, "k2", "c2"}), 40);
  EXPECT_EQ(Run(kCmdShowTimerPanelAt, {-1, 0, "", ""}), 40);
  // Two minutes and five seconds give 125, and the 7 is passed on as 1.
  EXPECT_EQ(Run(kCmdSetTimerPanelTimeAt, {2, 5, 7}), 0);
  EXPECT_EQ(Run(kCmdSetTimerPanelRunningAt, {3}), 0);
  // Reads back the flag that the previous command left in the element, where its 3 had become 1.
  EXPECT_EQ(Run(kCmdGetTimerPanelStateAt, {}), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"param " + p, "timer 90 1", "param " + p, "key k2", "caption c2",
                                           "param " + p, "timer -60 1", "timer 125 1", "running 1"}));
}

// Creates one element per call, so the identifiers rise from 40 to 47 and show that no call made
// an extra one.
TEST_F(HudCommandsTest, CreationCommands) {
  EXPECT_EQ(Run(kCmdCreateHudLabelAt, {"hello", 7}), 40);
  EXPECT_EQ(Run(kCmdCreateHudLinkedLabelAt, {"lk", "cap", 0}), 41);
  // Kind 2 takes binding 103 and the filled caption gives mode 2; the next call, of kind 1 with an
  // empty caption, gives 102 and mode 1.
  EXPECT_EQ(Run(kCmdCreateHudPanelBAt, {"b1", 2, "entry"}), 42);
  EXPECT_EQ(Run(kCmdCreateHudPanelBAt, {"b2", 1, ""}), 43);
  // Without a caption argument the log holds the creation line alone, with no style or parameter
  // after it.
  EXPECT_EQ(Run(kCmdCreateHudPanelBAt, {"b3", 6}), 44);
  EXPECT_EQ(Run(kCmdCreateHudPanelCAt, {"t", "x"}), 45);
  EXPECT_EQ(Run(kCmdCreateHudPanelCKindAt, {"t", "x", 4}), 46);
  EXPECT_EQ(Run(kCmdCreateHudPanelCCaptionAt, {"t", "x", "cc", 0}), 47);
  const std::string p = "param " + std::to_string(kHudNewElementParam());
  EXPECT_EQ(log, (std::vector<std::string>{
                     "A hello 7", "A lk 0", "link 102", "caption cap", p, "B b1 2", "style 103", "styled 2 entry", p,
                     "B b2 1", "style 102", "styled 1 ", p, "B b3 6", "C t x 2", "C t x 4", "C t x 0", "caption cc"}));
  log.clear();
  // From here creation fails, and the commands must answer -1 without calling a setter on address
  // 0.
  refuseCreation = true;
  EXPECT_EQ(Run(kCmdCreateHudLabelAt, {"a", 1}), -1);
  EXPECT_EQ(Run(kCmdCreateHudLinkedLabelAt, {"a", "b", 1}), -1);
  EXPECT_EQ(Run(kCmdCreateHudPanelCCaptionAt, {"t", "x", "cc", 0}), -1);
  EXPECT_EQ(Run(kCmdShowTimerPanelAt, {0, 5, "k", "c"}), -1);
  EXPECT_EQ(log.size(), 4u);  // the four creation calls and nothing after them
}

// Checks the two ways an accepted prompt is set, then one refusal each for the button name, the
// element's kind and the identifier.
TEST_F(HudCommandsTest, ButtonPromptOnlyOnThePromptKind) {
  const uint32_t prompt = Element(kHudPromptKindName);
  const uint32_t label = Element(0x1B95AC);
  // What the fake reports as option 0's action; the test changes it between runs.
  int32_t promptA = 0;
  // Only "A" is a known button, giving 4; any other name gives -1, which the command must refuse.
  Fake<Cdecl, int32_t(uint32_t)>(kHudButtonPromptCodeAt, [&](uint32_t n) { return Text(n) == "A" ? 4 : -1; });
  Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4D518, [&](uint32_t, int32_t i) {
    Log("promptA " + std::to_string(i));
    return promptA;
  });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4D493, [&](uint32_t, int32_t i) {
    Log("promptB " + std::to_string(i));
    return 1u;
  });
  Fake<Thiscall, int32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x4D3DB, [&](uint32_t e, int32_t bit, uint32_t k, uint32_t code, uint32_t cap) {
        EXPECT_EQ(e, prompt);
        Log("text " + std::to_string(bit) + " " + Text(k) + " " + std::to_string(code) + " " + Text(cap));
        return 1;
      });
  const int32_t id = int32_t(memory::Load32(prompt + kHudElementId));
  EXPECT_EQ(Run(kCmdSetHudButtonPromptAt, {id, "A", "key", "cap"}), id);
  // The action now equals the constant, so the second run adds its option without the removal
  // logged as "promptB 0".
  promptA = 630169;
  EXPECT_EQ(Run(kCmdSetHudButtonPromptAt, {id, "A", "key", "cap"}), id);
  // This refusal and the two after it add nothing to the log, which ends with the second accepted
  // run.
  EXPECT_EQ(Run(kCmdSetHudButtonPromptAt, {id, "B", "key", "cap"}), -1);
  EXPECT_EQ(Run(kCmdSetHudButtonPromptAt, {int32_t(memory::Load32(label + kHudElementId)), "A", "k", "c"}), -1);
  EXPECT_EQ(Run(kCmdSetHudButtonPromptAt, {999, "A", "k", "c"}), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"promptA 0", "promptB 0", "text 4 key 630169 cap", "promptA 0",
                                           "text 4 key 630169 cap"}));
}

// Covers the commands that need no HUD element: messages, the two captions and the numbered text
// parameters.
TEST_F(HudCommandsTest, MessagesParametersAndCaptions) {
  // Stands for the looked-up text. Only its address matters, as the message fakes check that they
  // receive it.
  const uint32_t entry = Alloc(8);
  Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [&](uint32_t key) {
    Log("lookup " + Text(key));
    return entry;
  });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(0x4B20C, [&](uint32_t t, int32_t f, int32_t p, int32_t g) {
    EXPECT_EQ(t, entry);
    Log("timed " + std::to_string(f) + " " + std::to_string(p) + " " + std::to_string(g));
  });
  // The position routine reuses the entry that the set-up gave to the caption setter, which is
  // harmless because no command in this test captions an element.
  const uint32_t statue = Alloc(64), pos = Alloc(12), posSlot = dispatch::TitleEntry(12, 0x8F4);
  // The position routine has to be in slot 1, the one the command calls.
  memory::Store32(statue, MakeVtable({0, posSlot}));
  memory::Ref<math::Vec3f>(pos) = {1.0f, 2.0f, 3.0f};
  Fake<Thiscall, uint32_t(uint32_t)>(posSlot, [&](uint32_t o) {
    EXPECT_EQ(o, statue);
    return pos;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [&](uint32_t n) { return Text(n) == "statue" ? statue : 0u; });
  // The three coordinates are joined as digits, so 1, 2 and 3 in the right order log as "world
  // 123".
  Fake<Cdecl, void(float, float, float, uint32_t)>(kShowWorldMessageAt, [&](float x, float y, float z, uint32_t t) {
    EXPECT_EQ(t, entry);
    Log("world " + std::to_string(int(x)) + std::to_string(int(y)) + std::to_string(int(z)));
  });
  EXPECT_EQ(Run(kCmdShowMessageAt, {"hi"}), 0);
  EXPECT_EQ(Run(kCmdShowMessageAtObjectAt, {"nobody", "k"}), 0);
  EXPECT_EQ(Run(kCmdShowMessageAtObjectAt, {"statue", "k"}), 0);
  // The unknown object left no line at all: its text key was not even looked up.
  EXPECT_EQ(log, (std::vector<std::string>{"lookup hi", "timed 180 -1 0", "lookup k", "world 123"}));

  // The formatter writes as many units as the value says; the captions keep at most 127.
  Fake<Cdecl, void(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x3A37E, [&](uint32_t dst, uint32_t, float v, uint32_t a, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t h) {
        // Checks that the first and last of the seven unused words are 0.
        EXPECT_EQ(a | h, 0u);
        const uint32_t n = uint32_t(v);
        // A value of 300 writes 300 units and a terminator, too long for a caption but within the
        // 512-unit scratch buffer.
        for (uint32_t i = 0; i < n; ++i) memory::Store16(dst + 2 * i, 'x');
        memory::Store16(dst + 2 * n, 0);
      });
  // Copies at most n units and then adds the terminator, so a limit of 127 fills the 128-unit
  // caption exactly.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x3A221, [&](uint32_t d, uint32_t s, int32_t n) {
    int32_t i = 0;
    for (; i < n && memory::Load16(s + 2 * uint32_t(i)); ++i) memory::Store16(d + 2 * uint32_t(i), memory::Load16(s + 2 * uint32_t(i)));
    memory::Store16(d + 2 * uint32_t(i), 0);
  });
  EXPECT_EQ(Run(kCmdFormatTwoCaptionsAt, {"k1", 3, "k2", 300}), 0);
  // Counts the units before the terminator.
  auto length = [](uint32_t b) {
    uint32_t n = 0;
    while (memory::Load16(b + 2 * n)) ++n;
    return n;
  };
  // The short text is kept whole, and the one of 300 units is cut to 127.
  EXPECT_EQ(length(kCaptionBuffer1), 3u);
  EXPECT_EQ(length(kCaptionBuffer2), 127u);

  const uint32_t lookup = Alloc(16), setSlot = dispatch::TitleEntry(12, 0x8F5);
  // The other slots stay 0, as the command calls just the one that stores a text parameter.
  std::vector<uint32_t> slots(6, 0);
  slots[kSlotSetTextParam] = setSlot;
  const uint32_t table = Alloc(24);
  for (uint32_t i = 0; i < 6; ++i) memory::Store32(table + 4 * i, slots[i]);
  memory::Store32(lookup, table);
  Fake<Cdecl, uint32_t()>(kKeyedLookupInstanceAt, [&] { return lookup; });
  std::vector<float> formatted;
  Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x3A7DC, [&](uint32_t, uint32_t f, float v) {
    EXPECT_EQ(f, kTextParamNumberFormat);
    formatted.push_back(v);
  });
  // Refuses index 3, which is within the command's own range, so the -1 below comes from the
  // setter's answer and not from the range check.
  Fake<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(setSlot, [&](uint32_t, int32_t i, uint32_t) {
    return uint8_t(i == 3 ? 0 : 1);
  });
  EXPECT_EQ(Run(kCmdSetTextParamNumberAt, {2, 75}), 0);
  EXPECT_EQ(Run(kCmdSetTextParamNumberAt, {3, 75}), -1);
  // Both runs formatted their number, the refused one included, as formatting comes before the
  // store.
  EXPECT_EQ(formatted, (std::vector<float>{75.0f, 75.0f}));
}

}  // namespace
}  // namespace script
