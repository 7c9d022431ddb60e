/*
 * Runs the front end's entry points by guest address, with the services they call replaced by
 * fakes, and checks both the state they leave and the order of their calls. The fixture's fakes
 * append one line per call to a shared log, and most tests compare that log whole, so a swapped,
 * added or dropped step fails. Each test seeds front-end globals with stale values, makes a call,
 * then reads back port, mode, level list and saved byte. Fields such as width, preset, missingItem
 * and refuseMovies steer what the fakes answer, and they must be set before the call they are
 * meant for. Two tests also read the host's log lines, which are kept apart from the fixture's
 * log.
 */
#include "title/frontend/front_end_entry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "title/core/model_drawing.h"
#include "title/core/packs.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_testing.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The entry points with every service they reach faked; each fake logs its call with its
// arguments in one list, so the order shows.
class FrontEndEntryTest : public swf_testing::SwfTest {
 protected:
  // The base set-up runs first, then the fakes and planted words go in. The fakes capture this and
  // read the fixture's fields when they are called, so a test can change an answer between two
  // calls without installing the fake again.
  void SetUp() override {
    SwfTest::SetUp();
    // The comma operator logs first and then yields the answer, so logging and returning fit in
    // one expression. The number after each log text is the fake's return value.
    Fake<Cdecl, int32_t(uint32_t)>(0x467A4, [this](uint32_t flag) { return L("free kb " + N(flag)), 700; });
    Fake<Cdecl, uint32_t()>(0x552F1, [this] { return L("free bytes"), freeBytes; });
    Fake<Cdecl, uint32_t()>(0x552EC, [this] { return L("largest"), 0x2000u; });
    Fake<Cdecl, void()>(0x55648, [this] { L("trim"); });
    // Not logged, so the expected logs show the width only through the "scale 1" line it leads to:
    // 640 gives none, 1280 gives one.
    Fake<Cdecl, int32_t()>(0x13FCF9, [this] { return width; });
    Fake<Cdecl, void(uint8_t)>(script::kSetScreenScaleModeAt, [this](uint8_t m) { L("scale " + N(m)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t w) {
      L("item " + Text(pack) + " " + Text(item) + " " + N(w));
      // The answer below is built from the log's length after this call's own line was added, so
      // each held item gets a different value that tells its place: an item logged as the third
      // line answers 0x7103.
      const bool held = Text(item) != missingItem;
      // The open menu's movie, which its pack holds, opens into the list being made as the pack's
      // items are prepared (unless the test has it refused); the hero's goes to another list.
      if (held && !refuseMovies && Text(item).rfind("menu_open", 0) == 0 && FrontEndOpenLevels != 0 &&
          memory::Load32(FrontEndOpenLevels) == 0)
        memory::Store32(FrontEndOpenLevels, Alloc(sizeof(SwfLevel)));
      return held ? 0x7100u + uint32_t(log.size()) : 0u;
    });
    Fake<Cdecl, void()>(0x52D28, [this] { L("pack flag"); });
    Fake<Cdecl, void()>(0x52D30, [this] { L("clear pack flag"); });
    // Answers with the address of a 12-byte record: the open sound's at soundEntry, the close
    // sound's 12 bytes on. Another name gives 0, the same answer openSoundMissing forces for the
    // open sound.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t dir, uint32_t name, uint32_t w) {
      EXPECT_EQ(dir, kDirectory);
      EXPECT_EQ(w, 1u);
      if (openSoundMissing && name == kFrontEndOpenSoundName) return 0u;
      return name == kFrontEndOpenSoundName ? soundEntry : name == kFrontEndCloseSoundName ? soundEntry + 12 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float v) {
      L("sound " + N(sound) + " " + N(emitter) + " " + std::to_string(v));
      return 3;
    });
    Fake<Cdecl, void()>(0x5DE52, [this] { L("stop rumble"); });
    Fake<Cdecl, uint8_t()>(kGetSessionPresetByteAt, [this] { return preset; });
    // The object's address is logged in decimal, which is why the expected lines carry 1955104.
    // The same number in "free buffer 1955104" shows that both calls get the same object.
    Fake<Thiscall, void(uint32_t, uint8_t)>(kLoadingDisplayStartAt,
                                            [this](uint32_t self, uint8_t busy) { L("loading " + N(self) + " " + N(busy)); });
    Fake<Thiscall, void(uint32_t)>(kFreeGlobalBufferAt, [this](uint32_t self) { L("free buffer " + N(self)); });
    Fake<Cdecl, void()>(kGameResetSaveMarkerAt, [this] { L("reset marker"); });
    Fake<Cdecl, void()>(kGameCancelStepAt, [this] { L("cancel step"); });
    Fake<Cdecl, void()>(kGameResumeStepAt, [this] { L("resume step"); });
    Fake<Cdecl, void()>(mainloop::kEndGameSessionAt, [this] { L("end session"); });
    Fake<Cdecl, void(int32_t)>(0x45550, [this](int32_t i) { L("text " + std::to_string(i)); });
    Fake<Cdecl, void(uint8_t)>(platform::kSaveProgressAndNotifyAt, [this](uint8_t f) { L("save " + N(f)); });
    Fake<Cdecl, void()>(0x46D1F, [this] { L("reset presentation"); });
    Fake<Cdecl, void(int32_t)>(0x3A06C, [this](int32_t a) { L("gamma " + std::to_string(a)); });
    Fake<Cdecl, void()>(0x6CA36, [this] { L("stop sounds"); });
    Fake<Cdecl, void()>(script::kClearTextBuffer4KAt, [this] { L("clear text"); });
    // The four section fakes log their offset from the start of the loaded save and return a size.
    // The sizes make rounding visible: 4 + 132 = 136 needs none, 136 + 101 = 237 goes up to 240,
    // and 240 + 4 = 244. The last size, 1823, has no section after it to move.
    Fake<Cdecl, uint32_t(uint32_t)>(platform::kLoadTextEntrySectionAt, [this](uint32_t at) {
      L("entries +" + N(at - platform::kLoadedSave));
      return 132u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(platform::kLoadViewSectionAt, [this](uint32_t view, uint32_t at) {
      EXPECT_EQ(view, kView);
      L("view +" + N(at - platform::kLoadedSave));
      return 101u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(platform::kAssignPlayerPortsAt, [this](uint32_t at) {
      L("ports +" + N(at - platform::kLoadedSave));
      return 4u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(platform::kHeroTableLoadAt, [this](uint32_t at) {
      L("heroes +" + N(at - platform::kLoadedSave));
      return 1823u;
    });
    // Lists are logged by role rather than by address, since the addresses come from Alloc and
    // mean nothing in an expected log.
    Fake<Thiscall, void(uint32_t, uint16_t, int32_t)>(kSwfLevelListStartAllAt, [this](uint32_t l, uint16_t f, int32_t g) {
      L("start " + ListName(l) + " " + N(f) + " " + std::to_string(g));
    });
    Fake<Thiscall, void(uint32_t)>(kSwfLevelListResetAllAt, [this](uint32_t l) { L("reset " + ListName(l)); });
    Fake<Thiscall, void(uint32_t)>(kSwfLevelListReleaseDisplayAt, [this](uint32_t l) { L("release " + ListName(l)); });
    Fake<Thiscall, void(uint32_t)>(kSwfLevelListDeleteAllAt, [this](uint32_t l) { L("delete " + ListName(l)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(kUnloadLevelByNameAt, [this](uint32_t l, uint32_t name) {
      L("unload " + ListName(l) + " " + Text(name));
    });
    SoundPackDirectory = kDirectory;
    soundEntry = Alloc(24);
    // The sample number sits 4 bytes into each record: 0x6601 at 4 for the open sound and 0x6602
    // at 12 + 4 = 16 for the close sound. In decimal they are the 26113 and 26114 of the expected
    // logs.
    PlantU32(soundEntry + 4, 0x6601);
    PlantU32(soundEntry + 16, 0x6602);
    core::CurrentViewObject = kView;
  }
  void L(const std::string& s) { log.push_back(s); }
  static std::string N(uint32_t v) { return std::to_string(v); }
  std::string ListName(uint32_t l) {
    // Tested first because a list that has not been made is 0 as well, and a null argument would
    // otherwise be reported as "screen". The comparisons use the globals as they stand at the time
    // of the call, so "delete open" also proves that the global had not been cleared yet.
    if (l == 0) return "null";
    if (l == FrontEndScreenLevels) return "screen";
    if (l == FrontEndEnterLevels) return "enter";
    if (l == FrontEndOpenLevels) return "open";
    return "other";
  }
  // Made lists, as the start-up makes them.
  void Lists() {
    FrontEndScreenLevels = Alloc(4);
    FrontEndEnterLevels = Alloc(4);
    // The loaded flag goes with the two lists. The enter and close test calls both entry points
    // before this helper has run and expects them to do nothing.
    FrontEndLoaded = 1;
  }

  // A mark to compare against. The directory's value must reach the sound lookup unchanged, and in
  // one test it also ties a pack table entry to the sound pack.
  static constexpr uint32_t kDirectory = 0x5A00;
  static constexpr uint32_t kView = 0x5B00;
  uint32_t soundEntry = 0;
  uint32_t freeBytes = 0x3000;
  // The tests use 640 for the normal screen and 1280 for the wide one.
  int32_t width = 640;
  // What the session preset fake answers. With 1, opening kind 0 takes port 0 at once instead of
  // waiting with port -1.
  uint8_t preset = 0;
  std::string missingItem;  // the item the packs do not hold
  bool refuseMovies = false;  // the movies the packs hold do not open
  bool openSoundMissing = false;
  std::vector<std::string> log;
};

// Starts from a wide screen, mode 1 and a stale level list of 0x999, so the checks for 255 and 0
// prove that the start-up writes both and does not merely find them so.
TEST_F(FrontEndEntryTest, InitMakesTheListsAndClosesTheFrontEnd) {
  width = 1280;
  const uint32_t db = Alloc(8);
  std::vector<uint32_t> slots(20, 0);
  // Only slot 19 of the table is filled, so the test also fixes which virtual method the start-up
  // uses to ask for the text source. With 4-byte slots that is byte offset 76.
  slots[19] = swf_testing::SwfTestEntry(1);
  PlantU32(db, MakeVtable({slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7], slots[8],
                           slots[9], slots[10], slots[11], slots[12], slots[13], slots[14], slots[15], slots[16],
                           slots[17], slots[18], slots[19]}));
  Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
  // Checks the object and the key it is given. The answer 0x4D4D must then turn up unchanged in
  // FrontEndTextSource.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(swf_testing::SwfTestEntry(1), [this, db](uint32_t self, uint32_t key) {
    EXPECT_EQ(self, db);
    EXPECT_EQ(key, kFrontEndTextSourceKey());
    L("text source");
    return 0x4D4Du;
  });
  FrontEndMode = 1;
  FrontEndLevelList = 0x999;
  Call<Cdecl, void()>(kFrontEndInitAt);
  EXPECT_EQ(FrontEndWideScreen, 1);
  EXPECT_NE(FrontEndScreenLevels, 0u);
  EXPECT_NE(FrontEndEnterLevels, 0u);
  EXPECT_EQ(memory::Load32(FrontEndScreenLevels), 0u);
  EXPECT_EQ(FrontEndMode, 255);
  EXPECT_EQ(FrontEndLevelList, 0u);
  EXPECT_EQ(FrontEndTextSource, 0x4D4Du);
  // On a wide screen the scale goes to 1 before the two movies are prepared and back to 0 after
  // the text source is found. The enter movie is prepared before the screen movie.
  EXPECT_EQ(log, (std::vector<std::string>{"free kb 1", "free bytes", "largest", "scale 1",
                                           "item frontend menu_enter.swf 1", "item frontend menu_screen.swf 1",
                                           "text source", "scale 0"}));
  // A second start-up keeps the lists it has.
  const uint32_t screen = FrontEndScreenLevels;
  // Going back to the narrow width must clear FrontEndWideScreen, which the first start-up set to
  // 1.
  width = 640;
  log.clear();
  Call<Cdecl, void()>(kFrontEndInitAt);
  EXPECT_EQ(FrontEndScreenLevels, screen);
  EXPECT_EQ(FrontEndWideScreen, 0);
  // Counts only the "scale 1" lines, so the test leaves open what else a narrow second start-up
  // calls.
  EXPECT_EQ(std::count(log.begin(), log.end(), "scale 1"), 0);
}

// With the player's image, the start-up looks up the pack and item names that the image's own
// start-up hands its two item lookups, not the stand-ins.
TEST_F(FrontEndEntryTest, InitLooksUpTheItemsThePlayersImageNames) {
  // Read-only data of a synthetic image, outside the title's range, with the image's names.
  constexpr uint32_t kData = 0x04100000;
  // The order is pack, item, pack, item, the same as the four slots compared after the resolve.
  // Each name gets 0x20 bytes, which puts them at 0, 0x20, 0x40 and 0x60.
  const char* names[] = {"fe_pack", "fe_enter.swf", "fe_pack2", "fe_screen.swf"};
  for (uint32_t i = 0; i < 4; ++i) PlantString(kData + 0x20 * i, names[i]);
  // The start-up's steps: statistics, the wide-screen check and scale, the two lists, the two
  // lookups (pack, item, 1: pushed last to first), the text database's lookup.
  std::vector<uint8_t> code;
  uint32_t at = kFrontEndInitAt;
  auto raw = [&](std::initializer_list<uint8_t> b) { code.insert(code.end(), b); };
  // Appends a 32-bit value low byte first, as x86 stores it: 0x04100020 becomes 20 00 10 04.
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) code.push_back(uint8_t(v >> (8 * i)));
  };
  // Encodes a near call, whose operand counts from the end of the instruction. The opcode is
  // already in the buffer when the size is read, so adding 4 steps over the operand. For the first
  // call the buffer holds 6A 01 E8, three bytes, and the operand is 0x467A4 - (at + 7). Unsigned
  // wrap-around handles targets that lie before the call.
  auto call = [&](uint32_t target) {
    raw({0xE8});
    word(target - (at + uint32_t(code.size()) + 4));
  };
  raw({0x6A, 0x01}), call(0x467A4), call(0x552F1), call(0x552EC), call(0x13FCF9);
  raw({0x83, 0xC4, 0x04});
  // Two requests for 4 bytes, one for each list, with both arguments taken off the stack together
  // by the add of 8.
  raw({0x6A, 0x04}), call(0x5588D), raw({0x6A, 0x04}), call(0x5588D), raw({0x83, 0xC4, 0x08});
  // Arguments are pushed last to first, so the item's address comes before the pack's although the
  // pack is the first parameter. Swapping the two would put the names in the wrong slots.
  raw({0x6A, 0x01, 0x68}), word(kData + 0x20), raw({0x68}), word(kData), call(0x53968);
  raw({0x6A, 0x01, 0x68}), word(kData + 0x60), raw({0x68}), word(kData + 0x40), call(0x53968);
  // Drops the six words pushed for the two lookups, 6 * 4 = 0x18, and returns.
  raw({0x83, 0xC4, 0x18, 0xC3});
  // The code has to be in guest memory before ResolveGameData runs, and at the address the call
  // operands were worked out from.
  PlantBytes(at, code);
  guest::ImageLayout image;
  image.sections = {{0x11000, dispatch::kCodeEnd, false, true}, {kData, kData + 0x1000, false, false}};
  image.codeBegin = dispatch::kCodeBegin;
  image.codeEnd = dispatch::kCodeEnd;
  guest::ResolveGameData(image, {});
  // Checks the resolved table by itself before the start-up uses it, so a failure here points to
  // the resolve and one further down to the lookup.
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(memory::ReadGuestCString(kFrontEndStartupItems + kFrontEndPackNameSize * i, 64), names[i]);

  const uint32_t db = Alloc(8);
  // Unlike the test above, every slot answers, because here only the item names matter.
  std::vector<uint32_t> slots(20, swf_testing::SwfTestEntry(1));
  PlantU32(db, MakeVtable({slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7], slots[8],
                           slots[9], slots[10], slots[11], slots[12], slots[13], slots[14], slots[15], slots[16],
                           slots[17], slots[18], slots[19]}));
  Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(swf_testing::SwfTestEntry(1), [](uint32_t, uint32_t) { return 1u; });
  Call<Cdecl, void()>(kFrontEndInitAt);
  // Searches for the two lines wherever they stand. The full order is covered by the test above.
  EXPECT_NE(std::find(log.begin(), log.end(), "item fe_pack fe_enter.swf 1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "item fe_pack2 fe_screen.swf 1"), log.end());
}

TEST_F(FrontEndEntryTest, OpenKindZeroWaitsForAPlayerUnlessTheGameWasBusy) {
  // Leftovers from an earlier menu. The opening has to save the 7 in FrontEndSavedByte before it
  // writes 1 to GameMenuActive, and to clear the other words, or an old request would act on the
  // new menu.
  GameMenuActive = 7;
  GameMenuPlayer = 1;
  GameMenuResetWord = 5;
  GameTextIndexDisabled = 1;
  FrontEndRequestedScreen = 4;
  FrontEndScreenRequestPending = 1;
  FrontEndLoadingDisplay = 1;
  Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, uint8_t(0));
  EXPECT_EQ(FrontEndActivePort, -1);
  EXPECT_EQ(FrontEndMode, 0);
  EXPECT_NE(FrontEndOpenLevels, 0u);
  EXPECT_EQ(FrontEndLevelList, FrontEndOpenLevels.Get());
  EXPECT_EQ(FrontEndSavedByte, 7);
  EXPECT_EQ(GameMenuActive, 1);
  EXPECT_EQ(state::OverlayState, 1);
  EXPECT_EQ(GameMenuPlayer, 0);
  EXPECT_EQ(GameMenuResetWord, 0);
  EXPECT_EQ(GameTextIndexDisabled, 0);
  EXPECT_EQ(FrontEndRequestedScreen, -1);
  EXPECT_EQ(FrontEndScreenRequestPending, 0);
  EXPECT_EQ(FrontEndLoadingDisplay, 0);
  EXPECT_EQ(FrontEndOpenItem, 0x7100u + 3);  // the first lookup's answer, made with three lines logged
  // The screen is narrow, so no scale line comes first. The item lookups stand between setting and
  // clearing the pack flag, and the list is started only after its movies are in it.
  EXPECT_EQ(log, (std::vector<std::string>{"sound 26113 0 1.000000", "pack flag",
                                           "item frontend_open menu_open_a.swf 1",
                                           "item frontend_open menu_hero.swf 1", "loading 1955104 0",
                                           "clear pack flag", "start open 0 0"}));

  // With the game busy the port is preset and the save marker reset.
  FrontEndOpenLevels = 0;
  // Clearing FrontEndOpenLevels just before makes this a first opening again. With the list still
  // there the item lookups would be skipped and the log positions checked below would shift.
  preset = 1;
  log.clear();
  Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, uint8_t(0));
  EXPECT_EQ(FrontEndActivePort, 0);
  // Position 4 follows the sound, the pack flag and the two items. The preset byte shows up as the
  // loading display's last argument, 1 here and 0 in the first opening.
  EXPECT_EQ(log[4], "loading 1955104 1");
  EXPECT_EQ(log[5], "reset marker");
  // Its movies pushed no text for a Trace: the menu's opening says so, once a start.
  size_t said = 0;
  // Both openings are behind us here, so a count of 1 shows that the second did not repeat the
  // message.
  for (const std::string& line : LogLines())
    said += line.find("error: front end: the menu is up, and no movie read so far pushes a text for a Trace action: "
                      "the command prefix stays \"FEC\"") != std::string::npos;
  EXPECT_EQ(said, 1u) << ::testing::PrintToString(LogLines());
}

// A movie or a sound the packs do not hold leaves the front end dark or quiet, as the title has
// it; the log names each once, with its pack, and nothing that was found.
TEST_F(FrontEndEntryTest, AMovieOrSoundThePacksDoNotHoldIsNamedOnce) {
  // The hero's movie is the one left out because its absence does not stop the menu: the open
  // menu's own movie still fills the list.
  missingItem = "menu_hero.swf";
  openSoundMissing = true;
  core::PackCount = 2;
  memory::WriteGuestCString(core::kPackTable, "fe_start", 16);
  core::PackTableEntry(0).data = 0x5900;
  // Table entries are 44 bytes apart, so this is the second entry's name. Its data equals the
  // sound directory set up by the fixture, and that match lets the message name fe_sounds.
  memory::WriteGuestCString(core::kPackTable + 44, "fe_sounds", 16);
  core::PackTableEntry(1).data = kDirectory;
  // Opens kind 0 and then kind 1, each with no list, so the same hero movie and the same sound are
  // missed twice while one message is expected for each.
  for (int open = 0; open < 2; ++open) {
    FrontEndOpenLevels = 0;
    Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, uint8_t(open));
  }
  // The first opening logs "pack flag" and then its movie, hence 2. The kind 1 movie is the eighth
  // line and was answered with 0x7108, so this also shows that the second opening leaves the word
  // alone.
  EXPECT_EQ(FrontEndOpenItem, 0x7100u + 2) << "the movie found is kept";
  EXPECT_EQ(log, (std::vector<std::string>{"pack flag", "item frontend_open menu_open_a.swf 1",
                                           "item frontend_open menu_hero.swf 1", "loading 1955104 0",
                                           "clear pack flag", "start open 0 0", "pack flag",
                                           "item frontend_open menu_open_b.swf 1",
                                           "item frontend_open menu_hero.swf 1", "clear pack flag",
                                           "start open 0 0"}));
  std::vector<std::string> named;
  // Cutting from "error: " drops whatever the logger puts in front, while the newline at the end
  // stays part of the comparison.
  for (const std::string& line : LogLines())
    if (line.find(" holds no ") != std::string::npos) named.push_back(line.substr(line.find("error: ")));
  EXPECT_EQ(named, (std::vector<std::string>{"error: front end: the pack fe_sounds holds no sample menu_open\n",
                                             "error: front end: the pack frontend_open holds no movie menu_hero.swf\n"}));
}

// A menu that opens with no movie in its list shows nothing and nothing the player presses reaches
// it: the game stops there, telling the player which movie failed, its pack's or its own fault,
// after the menu's own steps.
TEST_F(FrontEndEntryTest, AMenuWithoutAMovieToShowStopsNamingItsMovie) {
  // The first and third cases lack the menu's movie in the pack. In the second the pack holds it,
  // but refuseMovies keeps a level from being added to the list, which calls for the other
  // wording.
  const struct {
    uint8_t kind;
    const char* missing;
    bool refused;
    const char* what;
  } cases[] = {
      {0, "menu_open_a.swf", false, "the pack frontend_open holds no movie menu_open_a.swf"},
      {0, "", true, "the movie menu_open_a.swf of pack frontend_open does not open"},
      {1, "menu_open_b.swf", false, "the pack frontend_open holds no movie menu_open_b.swf"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case needs a new list, since an opening that finds one reuses it and prepares no items.
    FrontEndOpenLevels = 0;
    missingItem = k.missing;
    refuseMovies = k.refused;
    log.clear();
    // Host log lines pile up over the cases, so the count below starts from here and covers this
    // case only.
    const size_t before = LogLines().size();
    try {
      Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, k.kind);
      // Reached only if the call returns normally. Without it a missing stop would pass unnoticed,
      // as the checks on the stop sit in the handler.
      ADD_FAILURE() << "no stop";
    } catch (const runtime::GuestTrapped& stop) {
      EXPECT_EQ(stop.info.cause, runtime::TrapCause::kUnseenStop);
      EXPECT_EQ(stop.info.address, kFrontEndOpenAt);
      EXPECT_EQ(stop.info.message, k.what);
    }
    // An assertion rather than an expectation, because calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(log.empty());
    // The stop comes after the list was started and the mode set, so the menu's own steps are
    // complete by then.
    EXPECT_EQ(log.back(), "start open 0 0");
    EXPECT_EQ(FrontEndMode, k.kind);
    size_t said = 0;
    const std::vector<std::string> lines = LogLines();
    for (size_t i = before; i < lines.size(); ++i)
      said += lines[i].find("error: front end: the menu has no movie to show (" + std::string(k.what) +
                            "), and nothing the player presses reaches it: the game cannot go on\n") != std::string::npos;
    EXPECT_EQ(said, 1u) << ::testing::PrintToString(lines);
  }
  // Opened again with a movie in its list, it goes on.
  missingItem.clear();
  refuseMovies = false;
  // The list left by the last case is still there, so this opening reuses it. Writing a level into
  // its first word is what makes it count as having a movie.
  memory::Store32(FrontEndOpenLevels, Alloc(sizeof(SwfLevel)));
  Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, uint8_t(1));
  EXPECT_EQ(FrontEndLevelList, FrontEndOpenLevels.Get());
}

TEST_F(FrontEndEntryTest, OpenKindOneTakesTheOtherItemsAndASecondOpenReusesTheList) {
  width = 1280;
  FrontEndWideScreen = 1;
  Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, uint8_t(1));
  EXPECT_EQ(FrontEndActivePort, 0);
  EXPECT_EQ(FrontEndMode, 1);
  // Kind 1 takes port 0 without asking for a preset and has no loading line. The wide screen puts
  // "scale 1" in front.
  EXPECT_EQ(log, (std::vector<std::string>{"scale 1", "sound 26113 0 1.000000", "pack flag",
                                           "item frontend_open menu_open_b.swf 1",
                                           "item frontend_open menu_hero.swf 1", "clear pack flag",
                                           "start open 0 0"}));
  const uint32_t list = FrontEndOpenLevels;
  // The allocation count shows that the second opening makes nothing new. The log agrees: only the
  // scale, the sound and the start remain.
  const size_t made = allocatedA.size();
  log.clear();
  Call<Cdecl, void(uint8_t)>(kFrontEndOpenAt, uint8_t(1));
  EXPECT_EQ(FrontEndOpenLevels, list);
  EXPECT_EQ(allocatedA.size(), made);
  EXPECT_EQ(log, (std::vector<std::string>{"scale 1", "sound 26113 0 1.000000", "start open 0 0"}));
}

TEST_F(FrontEndEntryTest, EnterAndCloseWaitForALoadedMovie) {
  // Nothing has been loaded yet, so both calls must return without a logged step and leave the
  // mode at 255.
  Call<Cdecl, void(int32_t)>(kFrontEndEnterAt, 1);
  Call<Cdecl, void()>(kFrontEndCloseAt);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(FrontEndMode, 255);

  Lists();
  GameMenuActive = 9;
  GameMenuPlayer = 1;
  FrontEndRequestedScreen = 3;
  FrontEndScreenRequestPending = 1;
  width = 1280;
  freeBytes = 0x4400;
  Call<Cdecl, void(int32_t)>(kFrontEndEnterAt, 1);
  EXPECT_EQ(FrontEndActivePort, 1);
  EXPECT_EQ(FrontEndMode, 3);
  EXPECT_EQ(FrontEndLevelList, FrontEndEnterLevels.Get());
  EXPECT_EQ(FrontEndSavedByte, 9);
  EXPECT_EQ(GameMenuActive, 1);
  EXPECT_EQ(GameMenuPlayer, 0);
  EXPECT_EQ(FrontEndRequestedScreen, -1);
  EXPECT_EQ(FrontEndScreenRequestPending, 0);
  EXPECT_EQ(FrontEndWideScreen, 1);
  // The fake gives the same amount each time, so before and after are equal here. The check is
  // that both words are written.
  EXPECT_EQ(FrontEndFreeBytesBefore, 0x4400);
  EXPECT_EQ(FrontEndFreeBytesAfter, 0x4400);
  EXPECT_EQ(log, (std::vector<std::string>{"stop rumble", "free bytes", "free bytes", "largest", "scale 1",
                                           "start enter 0 0", "free bytes", "free bytes", "largest"}));

  // Enter already wrote 1 here and saved the 9, so the 9 expected after the close can only come
  // from the saved byte.
  GameMenuActive = 1;
  FrontEndScreenRequestPending = 1;
  log.clear();
  Call<Cdecl, void()>(kFrontEndCloseAt);
  EXPECT_EQ(GameMenuActive, 9);
  EXPECT_EQ(FrontEndActivePort, -1);
  EXPECT_EQ(FrontEndMode, 255);
  EXPECT_EQ(FrontEndLevelList, 0u);
  EXPECT_EQ(FrontEndScreenRequestPending, 0);
  // The close releases the list's display and does not delete the list, unlike the return from an
  // opened front end.
  EXPECT_EQ(log, (std::vector<std::string>{"release enter", "scale 0", "trim", "free bytes", "largest"}));
}

TEST_F(FrontEndEntryTest, ShowScreenWithoutAPortKeepsPortAndMode) {
  Lists();
  FrontEndActivePort = 3;
  FrontEndMode = 1;
  GameMenuActive = 6;
  FrontEndSavedByte = 2;
  FrontEndLoadGameRequested = 1;
  // Port -1 means no port is given: port, mode, saved byte and GameMenuActive stay as seeded,
  // while the option, the list and the load request are still updated.
  Call<Cdecl, void(int32_t, int32_t)>(kFrontEndShowScreenAt, -1, 44);
  EXPECT_EQ(FrontEndActivePort, 3);
  EXPECT_EQ(FrontEndMode, 1);
  EXPECT_EQ(FrontEndSavedByte, 2);
  EXPECT_EQ(GameMenuActive, 6);
  EXPECT_EQ(FrontEndScreenOption, 44);
  EXPECT_EQ(FrontEndLoadGameRequested, 0);
  EXPECT_EQ(FrontEndLevelList, FrontEndScreenLevels.Get());
  EXPECT_EQ(log, (std::vector<std::string>{"stop rumble", "free bytes", "start screen 0 0", "sound 26113 0 1.000000",
                                           "free bytes"}));

  // With a real port the menu state is taken over. GameMenuActive still holds 6 after the first
  // call, so 6 is saved over the old 2 and replaced by 1.
  Call<Cdecl, void(int32_t, int32_t)>(kFrontEndShowScreenAt, 2, 5);
  EXPECT_EQ(FrontEndActivePort, 2);
  EXPECT_EQ(FrontEndMode, 2);
  EXPECT_EQ(FrontEndSavedByte, 6);
  EXPECT_EQ(GameMenuActive, 1);
}

TEST_F(FrontEndEntryTest, StartGameQuietlyPlaysNoSoundAndRestoresNothing) {
  Lists();
  FrontEndMode = 2;
  FrontEndActivePort = 1;
  FrontEndSavedByte = 4;
  FrontEndLevelList = FrontEndScreenLevels.Get();
  FrontEndScreenOption = 2;
  FrontEndSaveSlot = 3;
  FrontEndLoadGameRequested = 1;
  GamePadMissing = 1;
  // The argument -2 is the quiet start: no sound or text line follows, and the load request is
  // dropped with no section read.
  Call<Cdecl, void(int32_t)>(kFrontEndStartGameAt, -2);
  EXPECT_EQ(FrontEndScreenOption, 0);
  EXPECT_EQ(FrontEndLoadGameRequested, 0);
  EXPECT_EQ(FrontEndActivePort, -1);
  EXPECT_EQ(FrontEndScreenRequestPending, 1);
  EXPECT_EQ(FrontEndLevelList, 0u);
  EXPECT_EQ(GameMenuActive, 4);
  EXPECT_EQ(FrontEndMode, 255);
  EXPECT_EQ(GamePadMissing, 0);
  // The save comes before the list is reset and released.
  EXPECT_EQ(log, (std::vector<std::string>{"save 1", "reset screen", "release screen", "trim"}));
}

TEST_F(FrontEndEntryTest, StartGameRestoresTheLoadedGameSectionBySection) {
  Lists();
  // With slot -1 the expected log has no save line, unlike the quiet start above with slot 3.
  FrontEndSaveSlot = -1;
  FrontEndLoadGameRequested = 1;
  FrontEndPendingReset = 1;
  memory::Store8(platform::kLoadedSave, 1);
  Call<Cdecl, void(int32_t)>(kFrontEndStartGameAt, 6);
  // Sections from the third byte on, each rounded up to a word: 4, 136, 240, 244.
  EXPECT_EQ(log, (std::vector<std::string>{"reset screen", "release screen", "trim", "sound 26114 0 1.000000",
                                           "text 6", "gamma 8", "stop sounds", "clear text", "entries +4",
                                           "view +136", "ports +240", "heroes +244"}));
  EXPECT_EQ(memory::ReadGuestCString(kGameStartText, 64), "1_1");
  EXPECT_EQ(GameStartFlag, 1);
  EXPECT_EQ(FrontEndPendingReset, 1);  // a restore leaves the reset for later

  // Without a restore the pending reset runs; a first byte other than 1 takes no suffix.
  log.clear();
  // The first start used up the load request, so this one restores nothing and gets to the reset
  // that was left pending.
  Call<Cdecl, void(int32_t)>(kFrontEndStartGameAt, 0);
  EXPECT_EQ(log.back(), "reset presentation");
  EXPECT_EQ(FrontEndPendingReset, 0);
  // The byte is read as signed: 0xFE is 254 - 256 = -2, and the text is "-2". The request has to
  // be raised again because each start clears it.
  memory::Store8(platform::kLoadedSave, 0xFE);
  FrontEndLoadGameRequested = 1;
  Call<Cdecl, void(int32_t)>(kFrontEndStartGameAt, 0);
  EXPECT_EQ(memory::ReadGuestCString(kGameStartText, 64), "-2");
}

TEST_F(FrontEndEntryTest, ReturnLeavesTheOpenedFrontEndByItsMode) {
  Call<Cdecl, void(int32_t)>(kFrontEndReturnAt, 5);
  EXPECT_TRUE(log.empty());  // nothing opened

  for (uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    log.clear();
    const uint32_t list = Alloc(4);
    FrontEndOpenLevels = list;
    FrontEndLevelList = list;
    FrontEndMode = mode;
    FrontEndSavedByte = 8;
    // Forgets what the earlier round freed, so the check below sees exactly one freed block, the
    // list itself.
    freed.clear();
    Call<Cdecl, void(int32_t)>(kFrontEndReturnAt, 5);
    EXPECT_EQ(FrontEndOpenLevels, 0u);
    EXPECT_EQ(FrontEndLevelList, 0u);
    EXPECT_EQ(GameMenuActive, 8);
    EXPECT_EQ(FrontEndMode, 255);
    EXPECT_EQ(freed, std::vector<uint32_t>{list});
    // Mode 0 ends the session and frees the global buffer with no sound. Mode 1 plays the close
    // sound and resumes the game step. Both delete the list first and send the text last.
    if (mode == 0) {
      EXPECT_EQ(log, (std::vector<std::string>{"gamma 4", "delete open", "free bytes", "largest", "end session",
                                               "free buffer 1955104", "trim", "text 5"}));
    } else {
      EXPECT_EQ(log, (std::vector<std::string>{"delete open", "free bytes", "largest", "sound 26114 0 1.000000",
                                               "resume step", "trim", "text 5"}));
    }
  }
}

TEST_F(FrontEndEntryTest, RequestsCancelsAndUnloads) {
  Lists();
  Call<Cdecl, void(int32_t)>(kRequestFrontEndScreenAt, 7);
  EXPECT_EQ(FrontEndRequestedScreen, 7);
  EXPECT_EQ(FrontEndScreenRequestPending, 1);

  // Mode 0 runs the cancel step and mode 2 does not. The rest of the result is the same for both:
  // the chosen slot is taken over, and a request for screen -1 is left pending.
  for (uint8_t mode : {uint8_t(0), uint8_t(2)}) {
    log.clear();
    FrontEndMode = mode;
    FrontEndScreenRequestPending = 0;
    FrontEndSaveSlotChoice = 4;
    Call<Cdecl, void()>(kFrontEndCancelScreenAt);
    EXPECT_EQ(GameMenuInputWord, 256);
    EXPECT_EQ(FrontEndSaveSlot, 4);
    EXPECT_EQ(FrontEndRequestedScreen, -1);
    EXPECT_EQ(FrontEndScreenRequestPending, 1);
    EXPECT_EQ(log, mode == 0 ? std::vector<std::string>{"cancel step"} : std::vector<std::string>{});
  }

  log.clear();
  // The name table holds 4-byte string pointers, so index 1 reads the word at +4 and unloads
  // "_level8". The toggle ends up equal to the index passed.
  PlantU32(kFrontEndLevelNames, AllocString("_level7"));
  PlantU32(kFrontEndLevelNames + 4, AllocString("_level8"));
  Call<Cdecl, void(int32_t)>(kFrontEndUnloadLevelByIndexAt, 1);
  EXPECT_EQ(FrontEndLevelToggle, 1);
  Call<Cdecl, void(int32_t)>(kFrontEndUnloadLevelByIndexAt, 0);
  EXPECT_EQ(FrontEndLevelToggle, 0);
  Call<Cdecl, void()>(kFrontEndUnloadFixedLevelsAt);
  EXPECT_EQ(log, (std::vector<std::string>{"unload enter _level8", "unload enter _level7", "unload enter _level5",
                                           "unload enter _level6"}));
}

TEST_F(FrontEndEntryTest, FixedTextPrefixComparesSixCharacters) {
  // Covers the exact six characters, a longer text, one character too few, the wrong case, and the
  // prefix starting one character late.
  const std::vector<std::pair<std::string, uint8_t>> cases = {
      {"DEMO__", 1}, {"DEMO__level", 1}, {"DEMO_", 0}, {"demo__x", 0}, {"", 0}, {"XDEMO__", 0}};
  for (const auto& [text, expected] : cases) {
    memory::WriteGuestCString(kGameNameText, text, 32);
    EXPECT_EQ((Call<Cdecl, uint8_t()>(kHasFixedTextPrefixAt)), expected) << text;
  }
}

}  // namespace
}  // namespace frontend
