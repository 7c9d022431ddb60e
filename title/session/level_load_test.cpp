/*
 * Runs the level load and the hero pack routines against planted tables and fakes of what they
 * call. Many of the fakes append a label to one call list, and the tests compare that list, or
 * look for single labels in it, next to the words the load leaves in guest memory. Some fakes also
 * check state at the moment they are called, which pins the order of stores that the call list
 * cannot show. Plain members of the fixture choose the fakes' answers, so a test sets them before
 * it calls Load.
 */
#include "title/session/level_load.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Makes addresses for fakes that are reached through a vtable and so have no fixed address of
// their own.
constexpr uint32_t LoadTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE40 + k); }

// The fields that the tests plant in a 44-byte level record; the padding is left out. A null name
// makes the end record.
struct LoadTestRecord {
  const char* name;
  int8_t strength, scale;
  uint32_t word8;
  float floatC;
  uint32_t word10;
  float float18;
  uint16_t word28;
};

class LevelLoadTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantTexts();
    // Each record has its own numbers, so a value taken from the wrong record or field shows. "lv"
    // comes first on purpose, because it also lies inside the two longer names. The end record has
    // values too, since a miss reads them.
    PlantRecords({{"lv", 1, 2, 0x11, 1.5f, 0x12, 2.5f, 0x13},
                  {"lvl1b", 3, 4, 0x21, 3.5f, 0x22, 4.5f, 0x23},
                  {"lvl2", -2, 6, 0x31, 5.5f, 0x32, 6.5f, 0x33},
                  {nullptr, 7, 8, 0x41, 7.5f, 0x42, 8.5f, 0x43}});
    scene = Alloc(0x40);
    // Room for two entries of 60 bytes, matching the count of 2 stored in the scene.
    const uint32_t entries = Alloc(120);
    memory::Store32(scene, 2);
    memory::Store32(scene + 0x24, entries);
    sceneEntries = entries;
    memory::Store32(0x2C4B78, hudList = Alloc(64));
    memory::Store32(0x1E0010, 2);
    // Two different words, so that the copy from the second generator state to the first can be
    // seen.
    memory::Store32(0x2AFA2C, 0xDEADBEEF);
    memory::Store32(0x2AFA28, 0x12345678);
    // In mode 2 no player object is made; a test that wants one stores 1.
    memory::Store32(0x2C2F90, 2);
    InstallFakes();
  }

  void PlantTexts() {
    // Short texts at the addresses that the load reads its names, formats and markers from.
    // Expected labels follow from them: "%s_lvl" turns "lvl2" into "lvl2_lvl".
    const std::pair<uint32_t, const char*> texts[] = {
        {0x1B4A98, "menu"},      {0x1B8D9C, "intro"},     {0x1B8D94, "%s_pre"},    {0x1B47CC, "%s_lvl"},
        {0x1B8D8C, "scn"},       {0x1B8D84, "theme"},     {0x1B8D78, "sounds.txt"}, {0x1B8D60, "full"},
        {0x1B8D58, "double"},    {0x1B4EC8, "levels"},    {0x1B8D48, "pool"},      {0x1B8D3C, "display"},
        {0x1B8D2C, "render"},    {0x1B4B0C, "rnd"},       {0x1B4E9C, "saving"},    {0x1B53C8, "hub"},
        {0x1B53C0, "swap"},      {0x1B8D20, "swapA"},     {0x1B8D10, "swapB"},     {0x1B8D04, "swapC"},
        {0x1B8CF8, "swapD"},     {0x1B8CF0, "arena"},     {0x1B8CE4, "arenaA"},    {0x1B53D8, "hubA"},
        {0x1B8CDC, "duoA"},      {0x1B8CD4, "duoB"},      {0x1B8CC4, "duoP"},      {0x1B60B4, "duoQ"},
        {0x1B8CB4, "heroes"},    {0x1B7E28, "@skin"},     {0x1B7E20, "@var"},      {0x1B8A54, "heroasset_"},
    };
    for (const auto& [address, text] : texts) PlantString(address, text);
    // The two fixed strengths, the scale and the four addends for settings 2 to 5. All are exact
    // in binary, so results can be compared for equality.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B49DC, 0.5f);
    PlantF32(0x1B8480, 10.0f);
    PlantF32(0x1B8D74, 20.0f);
    PlantF32(0x1B8D70, 30.0f);
    PlantF32(0x1B8D6C, 40.0f);
  }
  void PlantRecords(const std::vector<LoadTestRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
      // The table has no count: records follow each other every 44 bytes until one has the name 0.
      const uint32_t r = 0x1DE5E8 + 44 * uint32_t(i);
      const LoadTestRecord& k = records[i];
      PlantU32(r, k.name ? AllocString(k.name) : 0);
      PlantU8(r + 4, uint8_t(k.strength));
      PlantU8(r + 5, uint8_t(k.scale));
      PlantU32(r + 8, k.word8);
      PlantF32(r + 12, k.floatC);
      PlantU32(r + 16, k.word10);
      PlantF32(r + 24, k.float18);
      PlantU16(r + 40, k.word28);
    }
  }
  void Log(const std::string& s) { calls.push_back(s); }
  std::string Text(uint32_t a) const { return a ? memory::ReadGuestCString(a, 128) : "(null)"; }

  void InstallFakes() {
    // Calls that matter only for their place in the order. The labels are the fixture's own
    // wording, and the expected lists have to use the same.
    const std::pair<uint32_t, const char*> plain[] = {
        {0x69054, "clear text buffer"}, {0x47DC9, "teardown"},        {0x55648, "trim"},
        {0x206D6, "loading thread"},    {0x687B4, "save status"},     {0x1B6EB, "pending hero selection"},
        {0x7F762, "select heroes"},     {0x461AB, "pack groups"},     {0xE2A22, "reset 44F61C"},
        {0x687BD, "save status and flag"}, {0x4A80F, "merge paths"},  {0x6DBB8, "audio frame"},
        {0x6955F, "save level name"},   {0x54ACE, "callback word"},   {0x4CD93, "hud callbacks"},
        {0xF7738, "refresh handle"},    {0x72C27, "effect pack"},
    };
    for (const auto& [address, name] : plain) {
      std::string n = name;
      // The label is captured by value, because n lives for one pass of the loop only.
      Fake<Cdecl, void()>(address, [this, n] { Log(n); });
    }
    // The measuring calls answer 1 and are not logged, so the expected lists leave them out.
    for (uint32_t a : {0x552F1u, 0x552ECu, 0x55678u, 0x53566u}) Fake<Cdecl, uint32_t()>(a, [] { return 1u; });
    // A nonzero answer makes the load clear the text buffer.
    Fake<Cdecl, uint8_t(uint32_t)>(0x67F23, [this](uint32_t n) {
      Log("progress bit clear " + Text(n));
      return uint8_t(progressClear);
    });
    Fake<Cdecl, void(int32_t)>(0x53580, [this](int32_t l) { Log("unload above " + std::to_string(l)); });
    Fake<Cdecl, int32_t(uint32_t)>(0x467A4, [this](uint32_t f) {
      Log("gauge " + std::to_string(f));
      return 0;
    });
    Fake<Cdecl, void(uint32_t)>(0x53A26, [this](uint32_t n) { Log("preload " + Text(n)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t n) {
      const std::string name = Text(n);
      Log("load " + name);
      // The handle depends on the name: a "_lvl" ending gives the level pack, "render" the render
      // pack, anything else a common handle. The size test comes first because size() - 4 would
      // wrap around for a shorter name.
      return name.size() > 4 && name.substr(name.size() - 4) == "_lvl" ? levelPack
             : name == "render"                                         ? renderPack
                                                                        : 0x6100u;
    });
    // Answers only the two pairs of pack and extension that the load should ask for, with the data
    // address at +4 of the entry. Clearing hasScene turns the first one into a miss.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x52B70, [this](uint32_t pack, uint32_t ext, int32_t n) {
      EXPECT_EQ(n, 0);
      const uint32_t e = Alloc(12);
      if (pack == levelPack && ext == 0x1B8D8C && hasScene) memory::Store32(e + 4, scene);
      else if (pack == renderPack && ext == 0x1B4B0C) memory::Store32(e + 4, 0x7700);
      else return 0u;
      return e;
    });
    Fake<Cdecl, void(int32_t)>(0x6E948, [this](int32_t v) {
      // The generator is reseeded before the countdowns.
      EXPECT_EQ(memory::Load32(0x2AFA28), 0xDEADBEEFu);
      Log("countdown param " + std::to_string(v));
    });
    Fake<Cdecl, void(int32_t)>(0x6E93E, [this](int32_t v) { Log("countdown " + std::to_string(v)); });
    Fake<Cdecl, uint32_t()>(0x6AF56, [this] { return musicList; });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x6DB84, [this](uint32_t e, uint32_t f) {
      Log("music " + Text(e) + " " + std::to_string(f));
    });
    Fake<Cdecl, void(uint32_t)>(0x6AE3C, [this](uint32_t ch) { Log("null music " + std::to_string(ch)); });
    // Checks that the sound text is looked for in the level pack, under its planted name.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t pack, uint32_t name, uint32_t w) {
      EXPECT_EQ(pack, levelPack);
      EXPECT_EQ(Text(name), "sounds.txt");
      EXPECT_EQ(w, 1u);
      return soundEntry;
    });
    Fake<Cdecl, void(uint32_t)>(0x6B21F, [this](uint32_t t) {
      // Reads more than the 5,120 bytes of the load's buffer, so a text that was not cut would
      // show its full length. A null text is kept apart from an empty one as "(null)".
      soundText = t ? memory::ReadGuestCString(t, 8000) : "(null)";
      Log("sound text");
    });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, uint32_t()>(0x1B3F6, [this] { return special; });
    // Says whether the level table has a pool value; poolValue below is the value itself, so
    // "missing" and "zero" can be told apart.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1F040, [this](uint32_t, uint32_t, uint32_t k3) {
      EXPECT_EQ(k3, 0x1B8D48u);
      return poolEntry ? 1u : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      EXPECT_EQ(k1, 0x1B4EC8u);
      EXPECT_EQ(k3, 0x1B8D48u);
      // The middle key must be the level's name, read from whatever buffer the load passes.
      EXPECT_EQ(Text(k2), loadedName);
      return poolValue;
    });
    Fake<Cdecl, void(int32_t)>(0x76A9D, [this](int32_t n) { Log("vertex pool " + std::to_string(n)); });
    Fake<Cdecl, void(uint32_t)>(0x7514B, [this](uint32_t s) {
      EXPECT_EQ(s, scene);
      Log("scene textures");
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [this](uint32_t n) {
      Log("find " + Text(n));
      return Text(n) == "display" ? 0x6600u : findPackAnswer;
    });
    Fake<Cdecl, void(uint32_t)>(0x774E3, [this](uint32_t d) {
      EXPECT_EQ(d, 0x7700u);
      // The display pack must already be stored when the ripple state is initialised.
      EXPECT_EQ(memory::Load32(0x2C2EF8), 0x6600u);
      Log("render params");
    });
    Fake<Cdecl, void(float)>(0x55EF5, [this](float v) {
      Log("model params " + std::to_string(int(v)));
      // Load fills this word with 0x5A bytes beforehand, so the pattern is still there only if the
      // scale is set first.
      EXPECT_EQ(memory::Load32(0x1DE554), 0x5A5A5A5Au);  // the record's words come after
    });
    Fake<Cdecl, void(uint32_t)>(0x45603, [this](uint32_t w) { Log("radar preset " + std::to_string(w)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x37F04, [this](uint32_t b) {
      EXPECT_EQ(b, 0x2C303Cu);
      Log("reset bounds");
      return b;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x37E42, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(b, 0x2C303Cu);
      // Logs the offset from the first entry, which gives the fixed numbers 8 and 68 wherever the
      // entries were allocated.
      Log("extend bounds " + std::to_string(a - sceneEntries));
      return b;
    });
    Fake<Cdecl, bool(uint32_t)>(0x3A144, [this](uint32_t n) {
      EXPECT_EQ(Text(n), "saving");
      return savingCallback;
    });
    // The second of the two conditions that count as a busy save; savingCallback is the first.
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Cdecl, uint8_t(uint32_t)>(0x3AA11, [this](uint32_t n) {
      Log("level mode " + Text(n));
      return levelMode;
    });
    Fake<Cdecl, void(int32_t)>(0x7ED27, [this](int32_t p) { Log("release player " + std::to_string(p)); });
    // The port differs from the player number, so player 1 shows up as "create player 3" and a
    // mix-up of the two would be seen.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t p) { return p + 2; });
    Fake<Cdecl, void(int32_t)>(0x83301, [this](int32_t port) { Log("create player " + std::to_string(port)); });
    Fake<Cdecl, void(uint32_t)>(0x54F98, [this](uint32_t n) { Log("level script " + Text(n)); });
    Fake<Cdecl, void(uint32_t)>(0x7933A, [this](uint32_t s) {
      EXPECT_EQ(s, scene);
      Log("prepare scene");
    });
    Fake<Cdecl, void(float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t)>(
        0x515BD, [this](float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t b0,
                        uint32_t b1, uint32_t b2, uint32_t b3, uint32_t level) {
          // The loading flag must be back at 0 before the draw settings are made.
          EXPECT_EQ(memory::Load32(0x2C3030), 0u);
          drawVector = {x, y, z};
          drawWords = {a0, a1, a2, a3, b0, b1, b2, b3};
          Log("draw settings " + std::to_string(level));
        });
    Fake<Cdecl, void(uint32_t)>(0x68388, [this](uint32_t n) { Log("progress bit " + Text(n)); });
    // Hero packs.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t, uint32_t)>(0x7C681, [this](uint32_t base, int32_t hero,
                                                                              int32_t kind, uint32_t w) {
      EXPECT_EQ(w, 0u);
      // Puts the arguments into the name it returns, so the load that follows shows them:
      // "a@skin", hero 3 and kind 1 become "asset(a@skin,3,1)".
      return AllocString("asset(" + Text(base) + "," + std::to_string(hero) + "," + std::to_string(kind) + ")");
    });
    Fake<Cdecl, void(int32_t)>(0x7C656, [this](int32_t h) { Log("pending record " + std::to_string(h)); });
    Fake<Cdecl, void(uint8_t)>(0x3A9C4, [this](uint8_t f) { Log("hero pack mode " + std::to_string(f)); });
    Fake<Cdecl, void(int8_t)>(0x3A9F5, [this](int8_t p) { Log("current hero player " + std::to_string(p)); });
    Fake<Cdecl, void()>(0x3A9FF, [this] { Log("prepare hero player"); });
    const uint32_t db = Alloc(16), table = Alloc(16);
    memory::Store32(db, table);
    // The filter call goes through slot 3 of the vtable, 12 bytes in.
    memory::Store32(table + 12, LoadTestEntry(0));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(LoadTestEntry(0), [this](uint32_t, uint32_t filter) {
      Log("filter " + std::to_string(filter));
    });
  }

  void Load(const std::string& name) {
    loadedName = name;
    // Refilled before each load, since an earlier load in the same test has overwritten the
    // pattern.
    memory::FillGuest(0x1DE554, 0x5A, 4);
    Call<Cdecl, void(uint32_t)>(0x4817D, AllocString(name));
  }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  // Gives calls.size() when the label is missing.
  size_t IndexOf(const std::string& s) const { return size_t(std::find(calls.begin(), calls.end(), s) - calls.begin()); }
  // Plants one hero's list and its closing 0. The 24 bytes per hero leave room for five names at
  // most.
  void HeroAssets(int32_t hero, std::vector<std::string> names) {
    for (size_t k = 0; k < names.size(); ++k)
      PlantU32(0x1E35FC + 24 * uint32_t(hero) + 4 * uint32_t(k), AllocString(names[k]));
    PlantU32(0x1E35FC + 24 * uint32_t(hero) + 4 * uint32_t(names.size()), 0);
  }

  uint32_t scene = 0, sceneEntries = 0, hudList = 0;
  const uint32_t levelPack = 0x6200, renderPack = 0x6300;
  // With these defaults a load runs through: no front end session, no busy save, a scene in the
  // pack and no entry for the pool.
  uint32_t progressClear = 0, musicList = 0, soundEntry = 0, special = 0, findPackAnswer = 0x6500;
  uint8_t inGame = 0, levelMode = 0, statusFlag = 0;  // inGame: the front end's session runs
  bool hasScene = true, poolEntry = false, savingCallback = false;
  int32_t poolValue = 0;
  std::string loadedName, soundText;
  std::vector<float> drawVector;
  std::vector<uint32_t> drawWords;
  std::vector<std::string> calls;
};

TEST_F(LevelLoadTest, ALevelIsLoadedInItsOrder) {
  // Mode 1, so that the player object is made again and shows in the tail.
  memory::Store32(0x2C2F90, 1);
  // The start's words and bytes, planted distinct so that each store of 0 shows.
  memory::Store32(0x2C2F00, 0x5A5A5A5A);
  memory::Store8(0x2C2EFD, 0xA5);
  memory::Store8(0x2C2F66, 0x3C);
  // Brings in the "clear text buffer" step, which is skipped otherwise.
  progressClear = 1;
  Load("lvl2");
  EXPECT_EQ(memory::Load32(0x2C2F00), 0u);
  EXPECT_EQ(memory::Load8(0x2C2EFD), 0);
  EXPECT_EQ(memory::Load8(0x2C2F66), 0);
  // The level pack is loaded twice, once for its scene and once by the sound text step. The list
  // is compared as far as the first hero pack.
  const std::vector<std::string> expected = {
      "progress bit clear lvl2", "clear text buffer", "teardown", "unload above 9", "trim", "gauge 1",
      "loading thread", "preload lvl2_pre", "load lvl2_lvl", "countdown param 60", "countdown 60", "null music 2",
      "load lvl2_lvl", "sound text", "vertex pool 30", "scene textures", "find display", "load render",
      "render params", "model params 6", "radar preset 0", "reset bounds", "extend bounds 8", "extend bounds 68",
      "level mode lvl2", "gauge 1", "select heroes", "load asset((null),0,0)"};
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(expected.size())), expected);
  // The tail starts after the hero packs. Between the two lists only the rest of the hero pack
  // loading is left unchecked.
  const std::vector<std::string> tail = {
      "pack groups", "gauge 1", "reset 44F61C", "release player 0", "release player 1", "create player 3",
      "level script lvl2", "prepare scene", "merge paths", "audio frame", "audio frame", "save level name",
      "draw settings 128", "callback word", "hud callbacks", "refresh handle", "effect pack", "progress bit lvl2",
      "gauge 1", "gauge 0"};
  ASSERT_GE(calls.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - long(tail.size()), calls.end()), tail);
  // The first generator state now holds the second one's word.
  EXPECT_EQ(memory::Load32(0x2AFA28), 0xDEADBEEFu);
  EXPECT_EQ(memory::Load32(0x2AFD54), scene);
  EXPECT_EQ(memory::Load32(0x2C3030), 0u);
  EXPECT_EQ(memory::Load8(hudList + 0x1D), 1);
  // The record's fields.
  EXPECT_EQ(memory::LoadF32(0x1DFFB8), 6.5f);
  EXPECT_EQ(memory::Load32(0x1DE554), 0x31u);
  EXPECT_EQ(memory::LoadF32(0x1DE558), 5.5f);
  EXPECT_EQ(memory::Load32(0x1DE55C), 0x32u);
  EXPECT_EQ(memory::Load16(0x1DE548), 0x33);
  EXPECT_EQ(memory::LoadF32(0x1DE544), 0.0f);  // -2 + 2
  // Two player slots, 184 bytes apart, each with its start byte at +0x88.
  for (uint32_t p = 0; p < 2; ++p) EXPECT_EQ(memory::Load8(0x44A820 + 184 * p + 0x88), 30);
  // The hero pack load ran and answered 1, and that is what arms the countdown of 30 checked next.
  EXPECT_EQ(memory::Load32(0x2C2F70), 1u);
  EXPECT_EQ(int8_t(memory::Load8(0x2C2F3F)), 30);
}

TEST_F(LevelLoadTest, TheRecordIsFoundByEqualityThenPrefixThenContainment) {
  struct Case {
    std::string name;
    uint32_t word8;
  };
  // "lvl1" begins "lvl1b" (the second pass) although "lv" lies inside it (the third);
  // "lv" itself is equal to the first; "zzz" matches nothing and takes the end record.
  for (const Case& k : {Case{"lvl1", 0x21}, Case{"lv", 0x11}, Case{"xlvl2y", 0x11}, Case{"lvl2", 0x31},
                        Case{"zzz", 0x41}}) {
    // "xlvl2y" contains both "lv" and "lvl2" and gets "lv", because that record comes first in the
    // table.
    Load(k.name);
    // word8 differs in each record, so it tells which one was used.
    EXPECT_EQ(memory::Load32(0x1DE554), k.word8) << k.name;
  }
  EXPECT_EQ(memory::LoadF32(0x1DE544), 9.0f);  // the end record's strength 7 + 2
}

TEST_F(LevelLoadTest, PlayLevelSettingsTwoToFiveScaleTheStrength) {
  struct Case {
    int32_t setting;
    std::string name;
    float strength;
  };
  // lvl1b has strength 3: plain 3 + 2 = 5; scaled (3 + 2) x 0.5 + the setting's addend.
  for (const Case& k : {Case{0, "lvl1b", 5.0f}, Case{1, "lvl1b", 5.0f}, Case{6, "lvl1b", 5.0f},
                        Case{2, "lvl1b", 12.5f}, Case{3, "lvl1b", 22.5f}, Case{4, "lvl1b", 32.5f},
                        Case{5, "lvl1b", 42.5f}, Case{3, "full", 1.0f}, Case{0, "double", 2.0f}}) {
    // The word that the load reads its setting from. 1 and 6 lie just outside the range that
    // scales.
    memory::Store32(0x1DE564, uint32_t(k.setting));
    Load(k.name);
    // "full" is in no record and takes the end record's strength 7, which setting 3 would turn
    // into 9 x 0.5 + 20 = 24.5. The level name puts 1 in its place, as "double" puts 2 in place of
    // 9.
    EXPECT_EQ(memory::LoadF32(0x1DE544), k.strength) << k.setting << " " << k.name;
  }
}

TEST_F(LevelLoadTest, InTheFrontEndsSessionNoPresetNoVertexPoolNoHeroPacksAndNoAutosave) {
  // Only this answer differs from a normal load, so each missing call comes from it.
  inGame = 1;
  Load("lvl2");
  EXPECT_FALSE(Called("radar preset 0"));
  EXPECT_FALSE(Called("vertex pool 30"));
  EXPECT_FALSE(Called("select heroes"));
  EXPECT_FALSE(Called("load heroes"));
  // The hero pack result stays 0, and the countdown depends on it.
  EXPECT_EQ(memory::Load32(0x2C2F70), 0u);
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);
}

TEST_F(LevelLoadTest, TheVertexPoolTakesTheLevelsValueAndNoneForZero) {
  poolEntry = true;
  poolValue = 12;
  Load("lvl2");
  EXPECT_TRUE(Called("vertex pool 12"));
  calls.clear();
  // The entry still exists but says 0, which must not fall back to the default of 30.
  poolValue = 0;
  Load("lvl2");
  // Looks for the label with any number behind it, so a pool of the default size would be caught
  // too.
  for (const std::string& s : calls) EXPECT_EQ(s.find("vertex pool"), std::string::npos);
}

TEST_F(LevelLoadTest, TheFirstMusicEntryNamingTheThemePlaysOnChannelTwo) {
  const uint32_t list = Alloc(4 * 80);
  memory::WriteGuestCString(list, "ambient", 80);
  // Two entries contain the marker. The first of them must win even though it is not the first of
  // the list.
  memory::WriteGuestCString(list + 80, "theme_a", 80);
  memory::WriteGuestCString(list + 160, "theme_b", 80);
  musicList = list;
  Load("lvl2");
  EXPECT_TRUE(Called("music theme_a 2"));
  EXPECT_FALSE(Called("null music 2"));
  calls.clear();
  // A first byte of 0 ends the list at once, whatever the entries behind it hold.
  memory::WriteGuestCString(list, "", 80);  // empty list
  Load("lvl2");
  EXPECT_TRUE(Called("null music 2"));
}

TEST_F(LevelLoadTest, TheSoundTextIsCopiedEndedAndCutToItsBuffer) {
  const std::string text(6000, 's');
  const uint32_t data = AllocString(text);
  soundEntry = Alloc(12);
  memory::Store32(soundEntry + 4, data);
  // The data has 6,000 characters, so a result of 40 shows that the entry's length counts and that
  // the load adds the zero itself.
  memory::Store32(soundEntry + 8, 40);
  Load("lvl2");
  EXPECT_EQ(soundText, std::string(40, 's'));
  // The longest text that is read whole.
  memory::Store32(soundEntry + 8, 5119);
  Load("lvl2");
  EXPECT_EQ(soundText.size(), 5119u);
  // 5,120 is the first length that is cut: it would fill the buffer and leave no byte for the
  // zero.
  for (uint32_t length : {5120u, 6000u}) {
    memory::Store32(soundEntry + 8, length);
    Load("lvl2");
    EXPECT_EQ(soundText.size(), 5119u) << length;
  }
  // Without the entry the parser is called with null, not with an empty text.
  soundEntry = 0;
  Load("lvl2");
  EXPECT_EQ(soundText, "(null)");
}

TEST_F(LevelLoadTest, ALevelPackWithoutItsSceneOrANameTooLongStopsTheLoad) {
  // Only a stopped load calls the read-error display here, so the fake belongs to this test and
  // not to the fixture.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x1FC62, [this](uint32_t force, uint32_t n) {
    Log("read error " + std::to_string(force) + " " + Text(n));
  });
  hasScene = false;
  Load("lvl2");
  // The name shown is the level pack's, taken from the load's own buffer.
  EXPECT_EQ(calls.back(), "read error 1 lvl2_lvl");
  calls.clear();
  hasScene = true;
  // 78 characters and the four of "_pre" make 82, and the buffer holds 79 and the zero.
  Load(std::string(78, 'q'));  // the name fits, "<name>_pre" does not
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().substr(0, 13), "read error 1 ");
  // The load stops at the first pack name, so the level pack is never asked for.
  EXPECT_FALSE(Called("load " + std::string(78, 'q') + "_lvl"));
  calls.clear();
  // Fails on the level name itself, before any pack name is made, and logs its own message.
  Load(std::string(85, 'q'));
  EXPECT_EQ(calls.back().substr(0, 13), "read error 1 ");
  EXPECT_TRUE(LogContains("longer than 79"));
}

TEST_F(LevelLoadTest, PlayerObjectsAreRemadeOnlyInSinglePlayerMode) {
  memory::Store32(0x2C2F90, 2);
  Load("lvl2");
  // The release does not depend on the mode; only the making of a new object does.
  EXPECT_TRUE(Called("release player 0"));
  EXPECT_TRUE(Called("release player 1"));
  for (const std::string& s : calls) EXPECT_EQ(s.find("create player"), std::string::npos);
  calls.clear();
  // An unchosen hero selection skips even the releases, and with no hero packs loaded the autosave
  // stays off.
  special = 1;
  Load("lvl2");
  EXPECT_FALSE(Called("release player 0"));
  EXPECT_FALSE(Called("select heroes"));
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);
}

TEST_F(LevelLoadTest, ASaveInProgressRefreshesTheSaveStatusInsteadOfStartingTheScript) {
  savingCallback = true;
  Load("lvl2");
  // Two labels, because the load checks for a busy save twice: before the hero packs and again
  // where the script would start.
  EXPECT_TRUE(Called("save status"));
  EXPECT_TRUE(Called("save status and flag"));
  EXPECT_FALSE(Called("level script lvl2"));
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);
}

TEST_F(LevelLoadTest, ABusySaveDeviceActsAsASaveInProgress) {
  // The callback stays unregistered, so the device alone has to bring about the same result as in
  // the test above.
  statusFlag = 1;
  Load("lvl2");
  EXPECT_TRUE(Called("save status"));
  EXPECT_TRUE(Called("save status and flag"));
  EXPECT_FALSE(Called("level script lvl2"));
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);
  // Idle again, the same load starts the script and arms the autosave.
  statusFlag = 0;
  calls.clear();
  Load("lvl2");
  EXPECT_FALSE(Called("save status"));
  EXPECT_TRUE(Called("level script lvl2"));
  EXPECT_EQ(memory::Load8(0x2C2F3F), 30);
}

TEST_F(LevelLoadTest, TheDrawSettingsTakeTheThreeVectorsAndTheLevelOfTheSceneFlags) {
  // The numbers 1 to 9 in a row, so each argument shows which word it came from.
  for (uint32_t i = 0; i < 9; ++i) memory::StoreF32(0x2AFD60 + 4 * i, float(i + 1));
  struct Case {
    uint32_t flags;
    std::string level;
  };
  // 0x24000000 has both flags set and must give 64, the level of the flag that is tested first.
  for (const Case& k : {Case{0x04000000, "64"}, Case{0x24000000, "64"}, Case{0x20000000, "32"}, Case{0, "128"}}) {
    memory::Store32(0x2AFCDC, k.flags);
    calls.clear();
    Load("lvl2");
    EXPECT_TRUE(Called("draw settings " + k.level)) << k.flags;
  }
  // The vector at 0x2AFD78 by value, then the words of 0x2AFD6C, 0, those of 0x2AFD60, 0.
  EXPECT_EQ(drawVector, (std::vector<float>{7, 8, 9}));
  // The last two vectors arrive as raw words, so the bit patterns of the floats are compared and
  // not their values.
  const auto word = [](float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
  };
  EXPECT_EQ(drawWords, (std::vector<uint32_t>{word(4), word(5), word(6), 0, word(1), word(2), word(3), 0}));
}

TEST_F(LevelLoadTest, TheHudListsCloseFlagFollowsTheLevelName) {
  struct Case {
    std::string name;
    uint8_t allowed, flag;
  };
  // The planted names are lower case, so "MENU" and "Intro" show that case does not matter. An
  // allowed byte of 7 becomes 1, and "lvl2" gets 1 although the byte is 0.
  for (const Case& k : {Case{"MENU", 0, 0}, Case{"menu", 7, 1}, Case{"Intro", 0, 0}, Case{"lvl2", 0, 1}}) {
    memory::Store8(0x2C4AA8, k.allowed);
    // Neither 0 nor 1, so a flag that was never stored would fail the check.
    memory::Store8(hudList + 0x1D, 0x55);
    Load(k.name);
    EXPECT_EQ(memory::Load8(hudList + 0x1D), k.flag) << k.name;
  }
}

TEST_F(LevelLoadTest, FixedPacksFollowTheCurrentLevel) {
  struct Case {
    std::string current;
    std::vector<std::string> packs;
  };
  // "SWAP" and "Arena" match in another letter case, while "HUB" and "duob" do not and load
  // nothing.
  for (const Case& k : {Case{"SWAP", {"swapA", "swapB", "swapC", "swapD"}}, Case{"Arena", {"arenaA"}},
                        Case{"hub", {"hubA"}}, Case{"HUB", {}}, Case{"duoA", {"duoP", "duoQ"}}, Case{"duoB", {"duoP", "duoQ"}}, Case{"duob", {}}}) {
    // The current level name is planted on its own while the level loaded stays "lvl2", which
    // shows which of the two names the fixed packs follow.
    memory::WriteGuestCString(0x2C44D9, k.current, 9);
    calls.clear();
    Load("lvl2");
    const size_t groups = IndexOf("pack groups");
    std::vector<std::string> loaded;
    // Two steps past "pack groups" skip that label and the gauge after it. The run of load labels
    // ends at the first other call, and substr(5) cuts off "load ".
    for (size_t i = groups + 2; i < calls.size() && calls[i].rfind("load ", 0) == 0; ++i) loaded.push_back(calls[i].substr(5));
    EXPECT_EQ(loaded, k.packs) << k.current;
  }
}

TEST_F(LevelLoadTest, TheHubLevelLoadsNoHeroPacksAndAPendingSelectionIsAppliedInstead) {
  Load("hub");
  // Special and front end are both off, so the level name alone keeps the hero packs out.
  EXPECT_FALSE(Called("select heroes"));
  EXPECT_FALSE(Called("pending hero selection"));
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);  // no hero packs, no autosave
  // The request flag now sends a level that would load hero packs into the hero selection.
  memory::Store8(0x2AE0D0, 1);
  Load("lvl2");
  EXPECT_TRUE(Called("pending hero selection"));
  EXPECT_FALSE(Called("select heroes"));
  EXPECT_EQ(memory::Load32(0x2C2F70), 0u);
  EXPECT_EQ(memory::Load8(0x2C2F3F), 0);
}

TEST_F(LevelLoadTest, HeroPacksAreLoadedPerPlayerWithTheirVariants) {
  // Player 0 has hero 3 and player 1 hero 5, so an index mixed up with a player number would show.
  memory::Store32(0x44A820, 3);
  memory::Store32(0x44A820 + 184, 5);
  HeroAssets(3, {"a@skin", "b@var", "plain"});
  HeroAssets(5, {"c"});
  // Marks the start-up packs as loaded, which brings in the filter and the "heroes" pack at the
  // front of the list.
  memory::Store8(0x2AE0C1, 1);
  memory::Store8(0x2C3024, 1);
  memory::Store32(0x46A3A4, 9);
  // Takes the place of the variant search, so that only the moment of the call is seen: after the
  // player's own packs.
  Fake<Cdecl, void(int32_t)>(0x45950, [this](int32_t p) { Log("variant pack " + std::to_string(p)); });
  calls.clear();
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x48015)), 1u);
  // The pending record appears for both players, although its byte is 0 by the end: it is cleared
  // only after the last one.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "filter " + std::to_string(0x458C8), "load heroes", "pending record 3", "load asset((null),3,0)",
                       "load asset(a@skin,3,1)", "load asset(b@var,3,2)", "load plain", "variant pack 0",
                       "pending record 5", "load asset((null),5,0)", "load c", "variant pack 1", "filter 0"}));
  EXPECT_EQ(memory::Load32(0x46A3A4), 0u);
  EXPECT_EQ(memory::Load8(0x2C3024), 0);
  // In the level mode the filter stays off and each player is prepared first.
  memory::Store8(0x2C301C, 1);
  memory::Store8(0x2AE0C1, 0);
  calls.clear();
  Call<Cdecl, uint32_t()>(0x48015);
  EXPECT_EQ(calls[0], "hero pack mode 1");
  EXPECT_EQ(calls[1], "current hero player 0");
  EXPECT_EQ(calls[2], "prepare hero player");
  // The allocator goes off before the filter is cleared, and the filter is cleared although none
  // was set.
  EXPECT_EQ(calls[calls.size() - 2], "hero pack mode 0");
  EXPECT_EQ(calls.back(), "filter 0");
  // The start-up packs in the level mode: the hero pack without the filter.
  memory::Store8(0x2AE0C1, 1);
  calls.clear();
  Call<Cdecl, uint32_t()>(0x48015);
  // The start pack is loaded before the allocator for hero packs is switched on.
  EXPECT_EQ(calls[0], "load heroes");
  EXPECT_EQ(calls[1], "hero pack mode 1");
  EXPECT_FALSE(Called("filter " + std::to_string(0x458C8)));
}

TEST_F(LevelLoadTest, TheVariantPackIsTheLastVariantNameOfTheHero) {
  memory::Store32(0x44A820 + 184, 4);
  HeroAssets(4, {"x@var1", "y", "z@var2"});
  // Fills both players' entries, so that a write to player 0's shows up as well.
  memory::FillGuest(0x46A3BC, 0xCC, 8);
  Call<Cdecl, void(int32_t)>(0x45950, 1);
  // Two names carry the marker, and only the later one is searched for.
  EXPECT_TRUE(Called("find z@var2"));
  EXPECT_EQ(memory::Load32(0x46A3C0), 0x6500u);
  EXPECT_EQ(memory::Load32(0x46A3BC), 0xCCCCCCCCu);
  HeroAssets(4, {"y"});
  Call<Cdecl, void(int32_t)>(0x45950, 1);
  // The entry held 0x6500 from the call before, so the 0 proves that it is cleared when the hero
  // has no variant.
  EXPECT_EQ(memory::Load32(0x46A3C0), 0u);
}

TEST_F(LevelLoadTest, AHeroAssetIsInPlayUnlessItNamesAHeroOfAPlayer) {
  memory::Store32(0x44A820, 3);
  memory::Store32(0x44A820 + 184, 12);
  struct Case {
    const char* name;
    uint32_t answer;
  };
  // "heroasset_12x" is read as 12 because parsing stops at the x. "heroasset" is one character
  // short of the prefix, so it counts as a name without it and gets 1.
  for (const Case& k : {Case{"heroasset_3", 0}, Case{"heroasset_12x", 0}, Case{"heroasset_4", 1}, Case{"other_3", 1},
                        Case{"heroasset", 1}})
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x458C8, AllocString(k.name))), k.answer) << k.name;
}

}  // namespace
}  // namespace session
