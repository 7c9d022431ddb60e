// The synthetic disc that boots to the front end's menu: what start-up reads, item by item.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <stdexcept>
#include <set>
#include <string>

#include "host/runtime/contracts.h"
#include "host/runtime/globals.h"
#include "host/runtime/dispatch.h"
#include "program/disc_formats.h"
#include "program/disc_items.h"
#include "program/game_data_disc.h"
#include "program/hero_level_disc.h"
#include "program/synthetic_disc.h"

namespace disc {

const std::array<uint32_t, 4> kLogoColours = {0xFFC02010, 0xFF20C010, 0xFF1020C0, 0xFFC0C0C0};

namespace {

// The title's initialiser table and the start-up hook.
constexpr uint32_t kInitialiserTable = 0x1DBF10, kInitialiserTableEnd = 0x1DCE68;

// The initialiser table holds every initialiser the program binds, in address order (the
// order within each family is its address order).
void WriteInitialisers(ImageBuilder& image) {
  std::vector<uint32_t> initialisers;
  for (const contracts::HandedEntry& h : contracts::HandedEntries())
    if (std::strcmp(h.use, contracts::kInitialiserUse) == 0) initialisers.push_back(h.address);
  std::sort(initialisers.begin(), initialisers.end());
  initialisers.erase(std::unique(initialisers.begin(), initialisers.end()), initialisers.end());
  if (kInitialiserTable + 4 * initialisers.size() > kInitialiserTableEnd)
    throw std::logic_error("more initialisers than the image's table holds");
  uint32_t slot = kInitialiserTable;
  for (uint32_t a : initialisers) {
    image.U32(slot, a);
    slot += 4;
  }
}

// Each virtual-table slot the program knows holds a code address: the routine's own entry
// where one is given, else a free address of the code range, one per routine, which the
// program binds when it reads the table.
void WriteVirtualTables(ImageBuilder& image) {
  std::map<std::string, uint32_t> byName;
  uint32_t next = ImageBuilder::kCodeBegin + 0x10;
  auto freeAddress = [&] {
    while (dispatch::FindFunction(next) != nullptr) next += 4;
    uint32_t a = next;
    next += 4;
    return a;
  };
  for (const contracts::ImageSlot& s : contracts::ImageSlots()) {
    uint32_t routine = s.entry;
    if (!routine) {
      auto it = byName.find(s.name);
      if (it == byName.end()) it = byName.emplace(s.name, freeAddress()).first;
      routine = it->second;
    }
    image.U32(s.vtable + 4 * s.slot, routine);
  }
}

// Virtual tables of the image whose slots the program binds at their routines' own addresses.
void WriteKnownVirtualTables(ImageBuilder& image) {
  const std::pair<uint32_t, std::vector<uint32_t>> tables[] = {
      // The sound stream's methods: reference counts, information, status, process,
      // discontinuity, flush.
      {0x1CD700, {0x1911FB, 0x191242, 0x191290, 0x19138F, 0x1913E0, 0x1912F7, 0x191344}},
      {0x1BD404, {0x9170B, 0x92384, 0x8F7EA, 0, 0x90716, 0x8F76E, 0, 0x8FCB3}},  // HeroAiController
      // MemberF: its reset, its per-step update, then its operations in address order, which
      // puts the slots its callers name (2 offer, 3 has a target, 4 target object, 6 point, 9
      // pool) where they say.
      {0x1C7A8C, {0x10451D, 0x108FCD, 0x104572, 0x10464A, 0x104668, 0x104686, 0x10468A, 0x1046B4, 0x104702,
                  0x10471D, 0x10476F, 0x104773, 0x10479C, 0x1047A0, 0x1047AC, 0x1047B1, 0x1047D7, 0x1047DC,
                  0x1048CF}},
  };
  for (const auto& [table, slots] : tables)
    for (size_t i = 0; i < slots.size(); ++i) {
      const uint32_t at = table + 4 * uint32_t(i);
      if (!slots[i] || image.ReadU32(at) == slots[i]) continue;
      image.U32(at, slots[i]);
    }
}

// A pack of small pictures whose item names the image holds at the given addresses; each item
// is named after its name's address.
void Pictures(SyntheticDisc& d, uint32_t packAt, const std::string& pack, std::initializer_list<uint32_t> items,
              uint32_t colour = 0xFF808080) {
  d.image.Text(packAt, pack);
  PackBuilder& p = d.packs[pack];
  for (uint32_t at : items) {
    char name[16];
    std::snprintf(name, sizeof name, "%05x.tex", at & 0xFFFFF);
    d.image.Text(at, name);
    p.Add(name, PictureItem(QuadrantPicture(8, 8, {colour, colour, colour, colour})));
  }
}

// The HUD's packs: its bars and panels, the save indicator and the element pack.
void WriteHud(SyntheticDisc& d) {
  Pictures(d, 0x1B9108, "hudmain",
           {0x1B90F8, 0x1B90E0, 0x1B90C8, 0x1B90A4, 0x1B908C, 0x1B9078, 0x1B9060, 0x1B9050, 0x1B9040, 0x1B9030,
            0x1B901C, 0x1B9008, 0x1B8FF4, 0x1B8FE0, 0x1B8FD0, 0x1B8FBC, 0x1B8FA8, 0x1B8F90, 0x1B8F78, 0x1B8EEC, 0x1B8ED8});
  Pictures(d, 0x1B8F68, "hudtwo", {0x1B8F5C, 0x1B8F50, 0x1B8F44, 0x1B8F34, 0x1B8F24, 0x1B8F10, 0x1B8EFC});
  d.image.Text(0x1B8E94, "hudelems");
  d.packs["hudelems"];
}

// The main menu: two entries and a cursor; frame k of the root timeline has entry k
// selected. A button that draws nothing takes the pad's keys: down selects the second entry,
// up the first, and the select key on the first entry starts a new game.
std::vector<uint8_t> MainMenuMovie() {
  using namespace swf;
  SwfWriter m(640, 480, 30, 2);
  m.Tag(2, Rectangle(1, kMenuEntryLeft, kMenuEntryTop[0], kMenuEntryRight, kMenuEntryTop[0] + kMenuEntryHeight, 0x2040C0));
  m.Tag(2, Rectangle(2, kMenuEntryLeft, kMenuEntryTop[1], kMenuEntryRight, kMenuEntryTop[1] + kMenuEntryHeight, 0x2040C0));
  // The cursor, placed beside an entry (its outline starts off the origin, where a shape's
  // first move would drop its fill).
  m.Tag(2, Rectangle(3, 2, 0, 18, kMenuEntryHeight, 0xF0D020));
  m.Tag(2, Rectangle(4, 0, 0, 640, 480, 0));
  m.Tag(34, KeyButton(10, 4, {{KeyPress(15), Actions({GotoFrame(1)})}, {KeyPress(14), Actions({GotoFrame(0)})},
                              {KeyPress(97), Actions(OnFrame(0, {Push(NewGameCommand()), Trace()}))}}));
  m.Tag(26, Place(1, 1, 0, 0));
  m.Tag(26, Place(2, 2, 0, 0));
  m.Tag(26, Place(3, 3, kMenuEntryLeft - 24, kMenuEntryTop[0]));
  m.Tag(26, Place(4, 10, 0, 0));
  m.Tag(12, Actions({Stop()}));
  m.ShowFrame();
  m.Tag(26, Place(3, 0, kMenuEntryLeft - 24, kMenuEntryTop[1], true));
  m.Tag(12, Actions({Stop()}));
  m.ShowFrame();
  return m.Finish();
}

// The front end's packs and movies.
void WriteFrontEnd(SyntheticDisc& d) {
  SwfWriter screen(640, 480, 30, 1);
  screen.ShowFrame();
  d.packs[kStartupPack].Add(kScreenMovie, screen.Finish());
  SwfWriter enter(640, 480, 30, 1);
  enter.ShowFrame();
  d.packs[kStartupPack].Add(kEnterMovie, enter.Finish());
  // The opened front end: the main menu.
  d.packs[kOpenPack].Add(kMainMenuMovie, MainMenuMovie());
}

// What every level load reads: its archive, its pack with the scene, its item directory and
// the render pack.
void WriteLevelFormats(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  image.Text(0x1B8D94, "%s.arc");  // the level's pack archive
  image.Text(0x1B47CC, "%s.lvl");  // the level's pack
  image.Text(0x1B8D8C, "wld");     // the scene's extension: the world item kind
  image.Text(0x1B9A64, "%s.dir");  // the level's item directory
  image.Text(0x1B4B0C, kTextureExtension);  // the render pack's texture extension
  image.Text(0x1B8D2C, "render");
  image.Text(0x1B4E9C, "restart");  // the level-restart sequence's frame callback
  image.Text(0x1B8A98, "common2");  // the packs of a level the text tables give no groups
  d.packs["common2"];
  d.packs["render"].Add("water.tex", PictureItem(QuadrantPicture(8, 8, {0xFF2040A0, 0xFF2040A0, 0xFF2040A0, 0xFF2040A0})));
}

// One level: an empty archive, the level pack with its scene, an item directory.
void WriteLevel(SyntheticDisc& d, const std::string& name, std::vector<uint8_t> scene) {
  d.files[name + ".arc"] = std::vector<uint8_t>(2048, 0);
  std::vector<uint8_t> directory(16, 0);
  directory[4] = directory[5] = directory[6] = directory[7] = 0xFF;  // no items: the first id is -1
  d.files[name + ".dir"] = directory;
  d.packs[name + ".lvl"].Add(name + ".wld", std::move(scene));
  // The level's script: the functions the level load runs, each doing nothing.
  char scripts[64];
  std::snprintf(scripts, sizeof scripts, kLevelScriptPackFormat, name.c_str());
  Script script;
  script.publics = {ConstantFunction(kLevelEntryFirst, 0), ConstantFunction(kLevelEntrySecond, 0)};
  d.packs[scripts].Add(kLevelScript, ScriptItem(script));
}

// Words of the image's initialised data that start-up reads before anything writes them.
void WriteInitialisedData(ImageBuilder& image) {
  image.U32(0x1DEAE4, 11);          // the allocator's pool count
  image.U32(0x1DFF74, 1);           // the palette pool's block is still to be allocated
  image.U32(0x1DD4CC, 0xFFFFFFFF);  // no language override
  image.U32(0x1DD4E0, 0xFFFFFFFF);  // no loading background shown yet
  image.U32(0x1DE288, 128);         // the fade level
  image.F32(0x1DD4D8, 1.0f);        // the two rising scale values
  image.F32(0x1DD4DC, 1.0f);
  image.U32(0x1DF280, 0x1BA880);    // the empty script object carries the script base class's table
}

// Start-up: the packs and items the title's main function and its systems' start-up load.
void WriteStartUp(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  // The fonts: three of the font pack, kept for ever.
  image.Text(0x1B5204, "font");
  image.Text(0x1B51F0, "small.trc");
  image.Text(0x1B51E0, "main.trc");
  image.Text(0x1B51CC, "big.trc");
  d.packs["font"].Add("small.trc", FontItem(8, 12));
  d.packs["font"].Add("main.trc", FontItem(12, 16));
  d.packs["font"].Add("big.trc", FontItem(16, 24));
  // The start-up picture, centred on the first frame.
  image.Text(0x1B51BC, "boot");
  image.Text(0x1B51AC, "logo.tex");
  d.packs["boot"].Add("logo.tex", PictureItem(QuadrantPicture(64, 32, kLogoColours)));
  // Packs of every session: a text table and a sound.
  image.Text(0x1B519C, "common");
  image.Text(0x1B518C, "sounds");
  TextTable labels{kMenuTextTable, {"Label"}, {"NewGame", "Options"}, {TableCell::Text("New game"), TableCell::Wide(u"Options")}};
  d.packs["common"].Add(kMenuTextFile, TextTableItem(kMenuTextFile, {labels}));
  d.packs["sounds"].Add(kMenuSound, SoundSampleItem(22050, 1, 2));
  image.Text(0x1B47DC, "hud");
  const std::pair<uint32_t, const char*> hudPictures[] = {{0x1B50FC, "h0.tex"}, {0x1B50F0, "h1.tex"},
                                                         {0x1B50E4, "h2.tex"}, {0x1B50D4, "h3.tex"},
                                                         {0x1B50C8, "h4.tex"}, {0x1B50BC, "h5.tex"},
                                                         {0x1B50B0, "h6.tex"}};
  for (const auto& [at, name] : hudPictures) {
    image.Text(at, name);
    d.packs["hud"].Add(name, PictureItem(QuadrantPicture(8, 8, {0xFF202020, 0xFF404040, 0xFF606060, 0xFF808080})));
  }
  const std::pair<uint32_t, const char*> sessionPacks[] = {{0x1B5180, "p1"}, {0x1B5170, "p2"}, {0x1B5164, "p3"},
                                                          {0x1B5158, "p4"}, {0x1B514C, "p5"}, {0x1B513C, "p6"},
                                                          {0x1B5130, "p7"}};
  for (const auto& [at, name] : sessionPacks) image.Text(at, name);
  image.Text(0x1B5114, "panel");
  image.Text(0x1B5120, "frame.tex");
  image.Text(0x1B5108, "bar.tex");
  d.packs["panel"].Add("frame.tex", PictureItem(QuadrantPicture(16, 16, {0xFF101010, 0xFF303030, 0xFF505050, 0xFF707070})));
  d.packs["panel"].Add("bar.tex", PictureItem(QuadrantPicture(16, 4, {0xFF111111, 0xFF333333, 0xFF555555, 0xFF777777})));
  // The platform layer's two fonts and its fallback texture.
  image.Text(0x1B7DFC, "system");
  image.Text(0x1B7E08, "a.trc");
  image.Text(0x1B7DF0, "b.trc");
  image.Text(0x1B7DE4, "none.tex");
  d.packs["system"].Add("a.trc", FontItem(8, 12));
  d.packs["system"].Add("b.trc", FontItem(8, 12));
  d.packs["system"].Add("none.tex", PictureItem(QuadrantPicture(4, 4, {0xFFFF00FF, 0xFF000000, 0xFF000000, 0xFFFF00FF})));
  // The model shadows' texture.
  d.packs[kShadowPack].Add(kShadowPassItem, PictureItem(QuadrantPicture(8, 8, {0x80000000, 0x80000000, 0x80000000, 0x80000000})));
  // The first level: the front end.
  image.Text(0x1B4A98, "menu");
  image.Text(0x1B50A8, "hold");
}

}  // namespace


SyntheticDisc FrontEndDisc() {
  SyntheticDisc d;
  ImageBuilder& image = d.image;
  image.thunkAddress = ImageBuilder::kDataEnd - 0x100;
  image.imports = {1};
  WriteInitialisers(image);
  WriteVirtualTables(image);
  image.F32(0x1B3D70, 1.0f);
  WriteInitialisedData(image);
  WriteKnownVirtualTables(image);
  WriteStartUp(d);
  WriteHud(d);
  WriteFrontEnd(d);
  WriteFrontEndNames(d);
  WriteRenderPrograms(d);
  WriteLevelFormats(d);
  WriteLevel(d, kFrontEndLevel, EmptyLevelItem());
  WriteHeroLevel(d);
  for (const char* empty : {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}) d.packs[empty];
  return d;
}

}  // namespace disc
