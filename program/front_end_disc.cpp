// The synthetic disc that boots to the front end's menu: what start-up reads, item by item.
#include <algorithm>
#include <array>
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
#include "program/sound_disc.h"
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
// program binds when it reads the table. The free addresses lie at the end of the code range,
// away from the entries where the disc places compiled routines and from the stretches it gives
// those whose entries are not known (a routine bound inside one would end the walk of its code).
void WriteVirtualTables(ImageBuilder& image) {
  std::map<std::string, uint32_t> byName;
  uint32_t next = ImageBuilder::kCodeEnd - 0x2000;
  auto freeAddress = [&] {
    while (dispatch::FindFunction(next) != nullptr) next += 4;
    if (next >= ImageBuilder::kCodeEnd) throw std::logic_error("the code range has no free address for a slot's routine");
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

// A pack of small pictures whose item names the image holds at the given addresses (each with
// its room there), named as the disc draws them.
struct NameAt {
  uint32_t address, room;
};
void Pictures(SyntheticDisc& d, NameAt packAt, const std::string& pack, std::initializer_list<NameAt> items,
              const std::vector<std::string>& names, uint32_t colour = 0xFF808080) {
  d.image.Text(packAt.address, pack, packAt.room);
  PackBuilder& p = d.packs[pack];
  size_t i = 0;
  for (const NameAt& at : items) {
    d.image.Text(at.address, names.at(i), at.room);
    p.Add(names.at(i++), PictureItem(QuadrantPicture(8, 8, {colour, colour, colour, colour})));
  }
}

// The HUD's packs: its bars and panels, the save indicator and the element pack.
void WriteHud(SyntheticDisc& d) {
  const DiscNames& n = d.names;
  Pictures(d, {0x1B9108, 16}, n.hudMainPack,
           {{0x1B90F8, 16}, {0x1B90E0, 24}, {0x1B90C8, 24}, {0x1B90A4, 36}, {0x1B908C, 24}, {0x1B9078, 20},
            {0x1B9060, 24}, {0x1B9050, 16}, {0x1B9040, 16}, {0x1B9030, 16}, {0x1B901C, 20}, {0x1B9008, 20},
            {0x1B8FF4, 20}, {0x1B8FE0, 20}, {0x1B8FD0, 16}, {0x1B8FBC, 20}, {0x1B8FA8, 20}, {0x1B8F90, 24},
            {0x1B8F78, 24}, {0x1B8EEC, 16}, {0x1B8ED8, 20}},
           n.hudMainItems);
  Pictures(d, {0x1B8F68, 16}, n.hudTwoPack,
           {{0x1B8F5C, 12}, {0x1B8F50, 12}, {0x1B8F44, 12}, {0x1B8F34, 16}, {0x1B8F24, 16}, {0x1B8F10, 20},
            {0x1B8EFC, 16}},
           n.hudTwoItems);
  d.image.Text(0x1B8E94, n.hudElementsPack, 12);
  d.packs[n.hudElementsPack];
}

// The texts the main menu traces that are no commands, as a movie's debug prints are: one of the
// form of a command, with a prefix of its own, and one that is not.
const char* const kMenuDebugTraces[2] = {"dbg: second entry", "main menu shown"};

// The debug prints of the start-up movie, of the form of a command with a prefix of their own: read
// before the menu, they are all the traced texts there are until the menu's movie is read.
const char* const kStartUpDebugTraces[2] = {"dbg: boot a", "dbg: boot b"};

// The main menu: two entries and a cursor; frame k of the root timeline has entry k
// selected. A button that draws nothing takes the pad's keys: down selects the second entry,
// up the first, and the select key on the first entry starts a new game (on the second it
// traces a debug print). A sprite the menu never places holds four more of the disc's commands
// in its frame's actions, as a menu's clips do, one for each routing prefix of the dispatcher; the
// first frame's actions trace the other debug print. The program finds the disc's command prefix
// in these texts: the five commands begin with it, the debug prints of the form of a command (this
// one's and the start-up movie's) with another.
std::vector<uint8_t> MainMenuMovie(const DiscNames& names) {
  using namespace swf;
  SwfWriter m(640, 480, 30, 2);
  std::vector<std::vector<uint8_t>> clip;
  for (size_t routine = 0; routine < 4; ++routine) {
    clip.push_back(Push(names.commandPrefix + ":" + names.routingPrefixes[routine] + "_" +
                        names.commandNames[routine].at(0)));
    clip.push_back(Trace());
  }
  m.Tag(39, Sprite(20, {Actions(clip)}));
  std::vector<std::vector<uint8_t>> select = OnFrame(0, {Push(NewGameCommand(names)), Trace()});
  for (std::vector<uint8_t>& a : OnFrame(1, {Push(kMenuDebugTraces[0]), Trace()})) select.push_back(std::move(a));
  m.Tag(2, Rectangle(1, kMenuEntryLeft, kMenuEntryTop[0], kMenuEntryRight, kMenuEntryTop[0] + kMenuEntryHeight, 0x2040C0));
  m.Tag(2, Rectangle(2, kMenuEntryLeft, kMenuEntryTop[1], kMenuEntryRight, kMenuEntryTop[1] + kMenuEntryHeight, 0x2040C0));
  // The cursor, placed beside an entry (its outline starts off the origin, where a shape's
  // first move would drop its fill).
  m.Tag(2, Rectangle(3, 2, 0, 18, kMenuEntryHeight, 0xF0D020));
  m.Tag(2, Rectangle(4, 0, 0, 640, 480, 0));
  m.Tag(34, KeyButton(10, 4, {{KeyPress(15), Actions({GotoFrame(1)})}, {KeyPress(14), Actions({GotoFrame(0)})},
                              {KeyPress(97), Actions(select)}}));
  m.Tag(26, Place(1, 1, 0, 0));
  m.Tag(26, Place(2, 2, 0, 0));
  m.Tag(26, Place(3, 3, kMenuEntryLeft - 24, kMenuEntryTop[0]));
  m.Tag(26, Place(4, 10, 0, 0));
  m.Tag(12, Actions({Push(kMenuDebugTraces[1]), Trace(), Stop()}));
  m.ShowFrame();
  m.Tag(26, Place(3, 0, kMenuEntryLeft - 24, kMenuEntryTop[1], true));
  m.Tag(12, Actions({Stop()}));
  m.ShowFrame();
  return m.Finish();
}

// The front end's packs and movies.
void WriteFrontEnd(SyntheticDisc& d) {
  const DiscNames& n = d.names;
  SwfWriter screen(640, 480, 30, 1);
  screen.ShowFrame();
  d.packs[n.startupPack].Add(n.screenMovie, screen.Finish());
  SwfWriter enter(640, 480, 30, 1);
  enter.Tag(12, swf::Actions({swf::Push(kStartUpDebugTraces[0]), swf::Trace(), swf::Push(kStartUpDebugTraces[1]),
                              swf::Trace(), swf::Stop()}));
  enter.ShowFrame();
  d.packs[n.startupPack].Add(n.enterMovie, enter.Finish());
  // The opened front end: the main menu.
  d.packs[n.openPack].Add(n.mainMenuMovie, MainMenuMovie(n));
}

// What every level load reads: its archive, its pack with the scene, its item directory and
// the render pack.
void WriteLevelFormats(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  const DiscNames& n = d.names;
  constexpr int kTexture = 2, kWorld = 4;
  image.Text(0x1B8D94, n.archiveFormat, 8);      // the level's pack archive
  image.Text(0x1B47CC, n.levelPackFormat, 16);   // the level's pack
  image.Text(0x1B8D8C, n.Extension(kWorld), 8);  // the scene's extension: the world item kind's
  image.Text(0x1B9A64, n.directoryFormat, 16);   // the level's item directory
  image.Text(0x1B4B0C, n.Extension(kTexture), 4);  // the render pack's texture extension
  image.Text(0x1B8D2C, n.renderPack, 16);
  image.Text(0x1B4E9C, n.restartCallback, 12);  // the level-restart sequence's frame callback
  image.Text(0x1B8A98, n.defaultLevelPack, 12);  // the packs of a level the text tables give no groups
  d.packs[n.defaultLevelPack];
  d.packs[n.renderPack].Add(n.renderTexture,
                            PictureItem(QuadrantPicture(8, 8, {0xFF2040A0, 0xFF2040A0, 0xFF2040A0, 0xFF2040A0})));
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
  const DiscNames& n = d.names;
  // The fonts: three of the font pack, kept for ever.
  image.Text(0x1B5204, n.fontPack, 12);
  const NameAt fonts[3] = {{0x1B51F0, 20}, {0x1B51E0, 16}, {0x1B51CC, 20}};
  const int16_t glyphs[3][2] = {{8, 12}, {12, 16}, {16, 24}};
  for (size_t i = 0; i < 3; ++i) {
    image.Text(fonts[i].address, n.fontItems[i], fonts[i].room);
    d.packs[n.fontPack].Add(n.fontItems[i], FontItem(glyphs[i][0], glyphs[i][1]));
  }
  // The start-up picture, centred on the first frame.
  image.Text(0x1B51BC, n.bootPack, 16);
  image.Text(0x1B51AC, n.logoItem, 16);
  d.packs[n.bootPack].Add(n.logoItem, PictureItem(QuadrantPicture(64, 32, kLogoColours)));
  // Packs of every session: a text table and a sound.
  image.Text(0x1B519C, n.commonPack, 16);
  image.Text(0x1B518C, n.soundsPack, 16);
  TextTable labels{n.menuTextTable, {n.menuTextColumn}, {n.menuTextRows[0], n.menuTextRows[1]},
                   {TableCell::Text(n.menuTextRows[0] + " text"), TableCell::Wide(u"wide text")}};
  d.packs[n.commonPack].Add(n.menuTextFile, TextTableItem(n.menuTextFile, {labels}));
  d.packs[n.soundsPack].Add(n.menuSound, SoundSampleItem(22050, 1, 2));
  image.Text(0x1B47DC, n.hudPack, 16);
  const NameAt hudPictures[7] = {{0x1B50FC, 12}, {0x1B50F0, 12}, {0x1B50E4, 12}, {0x1B50D4, 16},
                                 {0x1B50C8, 12}, {0x1B50BC, 12}, {0x1B50B0, 12}};
  for (size_t i = 0; i < 7; ++i) {
    image.Text(hudPictures[i].address, n.hudItems[i], hudPictures[i].room);
    d.packs[n.hudPack].Add(n.hudItems[i], PictureItem(QuadrantPicture(8, 8, {0xFF202020, 0xFF404040, 0xFF606060, 0xFF808080})));
  }
  const NameAt sessionPacks[7] = {{0x1B5180, 12}, {0x1B5170, 16}, {0x1B5164, 12}, {0x1B5158, 12},
                                  {0x1B514C, 12}, {0x1B513C, 16}, {0x1B5130, 12}};
  for (size_t i = 0; i < 7; ++i) {
    image.Text(sessionPacks[i].address, n.sessionPacks[i], sessionPacks[i].room);
    d.packs[n.sessionPacks[i]];
  }
  image.Text(0x1B5114, n.panelPack, 12);
  image.Text(0x1B5120, n.panelItems[0], 16);
  image.Text(0x1B5108, n.panelItems[1], 12);
  d.packs[n.panelPack].Add(n.panelItems[0], PictureItem(QuadrantPicture(16, 16, {0xFF101010, 0xFF303030, 0xFF505050, 0xFF707070})));
  d.packs[n.panelPack].Add(n.panelItems[1], PictureItem(QuadrantPicture(16, 4, {0xFF111111, 0xFF333333, 0xFF555555, 0xFF777777})));
  // The platform layer's two fonts and its fallback texture.
  image.Text(0x1B7DFC, n.systemPack, 12);
  image.Text(0x1B7E08, n.systemFonts[0], 12);
  image.Text(0x1B7DF0, n.systemFonts[1], 12);
  image.Text(0x1B7DE4, n.systemTexture, 12);
  d.packs[n.systemPack].Add(n.systemFonts[0], FontItem(8, 12));
  d.packs[n.systemPack].Add(n.systemFonts[1], FontItem(8, 12));
  d.packs[n.systemPack].Add(n.systemTexture, PictureItem(QuadrantPicture(4, 4, {0xFFFF00FF, 0xFF000000, 0xFF000000, 0xFFFF00FF})));
  // The model shadows' texture, and the shadow model with its own texture: one triangle.
  d.packs[n.shadowPack].Add(n.shadowPassItem, PictureItem(QuadrantPicture(8, 8, {0x80000000, 0x80000000, 0x80000000, 0x80000000})));
  constexpr std::array<float, 4> kShadowGrey = {0.25f, 0.25f, 0.25f, 1.0f};
  d.packs[n.shadowPack].Add(n.shadowModelItem,
                            ModelItem(ModelVertices({{-4, -4, 0, 0.0f, 0.0f, kShadowGrey}, {4, -4, 0, 1.0f, 0.0f, kShadowGrey},
                                                     {0, 4, 0, 0.5f, 1.0f, kShadowGrey}}),
                                      {0, 1, 2}));
  d.packs[n.shadowPack].Add(n.shadowTextureItem,
                            PictureItem(QuadrantPicture(4, 4, {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040})));
  // The level start-up asks for first, and the option it queries.
  image.Text(0x1B4A98, n.requestedLevel, 8);
  image.Text(0x1B50A8, n.optionName, 8);
}

}  // namespace


SyntheticDisc FrontEndDisc(const DiscChoice& choice) {
  SyntheticDisc d;
  d.choice = choice;
  NameDraw draw(choice.seed);
  d.names = DrawNames(draw);
  ImageBuilder& image = d.image;
  image.thunkAddress = ImageBuilder::kDataEnd - 0x100;
  image.imports = {1};
  WriteInitialisers(image);
  WriteVirtualTables(image);
  image.F32(0x1B3D70, 1.0f);
  WriteInitialisedData(image);
  WriteKnownVirtualTables(image);
  WriteGameData(d, draw, choice.build);
  WriteStartUp(d);
  WriteSounds(d);
  WriteHud(d);
  WriteFrontEnd(d);
  WriteLevelFormats(d);
  WriteLevel(d, d.names.frontEndLevel, d.names.frontEndScene, EmptyLevelItem(), EmptyItemDirectory());
  WriteHeroLevel(d);
  return d;
}

}  // namespace disc
