#pragma once
// The names and texts of a synthetic disc, drawn from a seeded generator: every pack, item, movie,
// level, script, command, sound, screen and format the program reads on its way to the menu and
// into the new game, each within the rules the title has for it (a level name fits its 9-byte
// record, a pack name its 16-byte entry, the trace prefix is 3 characters, a command's first letter
// routes it to its routine). No two drawn names are the same (letter case aside), and none is a
// text the program stands in with, so a name the program finds on the disc came from the disc.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "program/guest_build.h"

namespace disc {

// Which disc a run writes: the seed its names are drawn from and the build (compiler, level,
// processor and frame pointer) of the compiled code it carries.
struct DiscChoice {
  uint64_t seed = 0;
  GuestBuild build;
};
// The disc scripts/test.sh runs the program on, and the build of its code.
inline constexpr uint64_t kFixedSeed = 121;
inline constexpr GuestBuild kDiscCompiledBuild{GuestCompiler::kClang, '2'};
inline constexpr DiscChoice kFixedDisc{kFixedSeed, kDiscCompiledBuild};

// The choice of a test run: HVN_DISC_SEED (a decimal number) when set, else a seed drawn afresh and
// put in this process's environment, so that a program it starts writes the same disc;
// HVN_DISC_COMPILER (clang or gcc, clang when unset), HVN_DISC_LEVEL (1, 2, s or 3, 2 when unset)
// and HVN_DISC_TARGET (the processor and frame pointer: i686, pentium3 or i686-frame-pointer, i686
// when unset), which together name one of the builds of guest_build.h. The first call prints one
// line with all four; a bad value ends the process with one line naming it.
DiscChoice DiscChoiceFromEnvironment();
// The line that names a choice, for logs and failure messages.
std::string DescribeChoice(const DiscChoice& choice);

// A seeded generator of names: each one new (letter case aside) and no text the program stands in
// with.
class NameDraw {
 public:
  explicit NameDraw(uint64_t seed);

  uint32_t Below(uint32_t n);  // 0 .. n - 1
  // A new name of length minLength..maxLength: a first character of `first`, the rest of `rest`.
  std::string Name(size_t minLength, size_t maxLength, const std::string& first = kLower,
                   const std::string& rest = kLowerDigits);
  // A format of the same conversions as `model` ("%s", "%d", ...), in the same order, with drawn
  // text around them (before the first only with `leading`); at most maxLength characters.
  std::string Format(const std::string& model, size_t maxLength, bool leading = true);
  // Marks a text as taken (a name the disc has fixed for itself).
  void Take(const std::string& text);
  bool Taken(const std::string& text) const;

  static const std::string kLower, kUpper, kLowerDigits;
  static const std::string kLetters, kLettersDigits;  // either case (and digits)

 private:
  uint64_t Next();
  std::string Pick(size_t length, const std::string& first, const std::string& rest);

  uint64_t state_;
  std::set<std::string> taken_;  // lower case
};

struct DiscNames {
  // The twelve pack item kinds' extensions, in kind order (animation, model, texture, font, world,
  // sound, sound header, name list, 8, text, movie, 11): three letters each.
  std::array<std::string, 12> kindExtensions;
  const std::string& Extension(int kind) const { return kindExtensions[size_t(kind)]; }
  std::string Item(const std::string& base, int kind) const { return base + "." + Extension(kind); }
  // The pack fix-up's name prefix and its four dropping markers (a character no drawn name has in
  // each, so no item of the disc loses a part of its name).
  std::array<std::string, 5> packNamePrefixes;

  // Start-up: the fonts, the start-up picture, the session's texts and sound, the HUD's pictures,
  // the other session packs, the panel, the platform layer's fonts and fallback texture.
  std::string fontPack, bootPack, logoItem, commonPack, soundsPack, hudPack, panelPack, systemPack;
  std::array<std::string, 3> fontItems;
  std::array<std::string, 7> hudItems, sessionPacks;
  std::array<std::string, 2> panelItems, systemFonts;
  std::string systemTexture;
  std::string menuTextFile, menuTextTable, menuTextColumn;
  std::array<std::string, 2> menuTextRows;
  std::string menuSound;                   // with the sound kind's extension
  std::string sampleExtension;             // "." and the sound kind's extension
  std::string sampleLoopMarker;            // in no sound's name
  std::string requestedLevel, optionName;  // the level asked for at start, the option it queries
  // The HUD's packs and their pictures.
  std::string hudMainPack, hudTwoPack, hudElementsPack;
  std::vector<std::string> hudMainItems, hudTwoItems;

  // The front end: its start-up pack and movies, its opened pack and menus, the hero movie, the
  // sound it plays on opening.
  std::string startupPack, openPack, enterMovie, screenMovie, mainMenuMovie, otherMenuMovie, heroMovie, openSound;
  std::array<std::string, 2> fixedLevelNames;  // the movie levels it unloads
  // The session: its two background movies, start level, time-out and end destinations (the end
  // one the new game's level), its frame callback's name, its three screens and their volume.
  std::string sessionMovieMarked, sessionMovieDefault, frontEndLevel, idleLevel, gameLevel, sessionCallback;
  std::array<std::string, 3> screens;
  // The levels: their archive, pack and item-directory formats, their scene items, the render pack
  // and its texture, the packs of a level without groups, the level-restart callback's name.
  std::string archiveFormat, levelPackFormat, directoryFormat, renderPack, renderTexture, defaultLevelPack,
      restartCallback;
  std::string frontEndScene, gameScene;
  // The levels' scripts: their packs' format, the script, its two entry functions, the object table.
  std::string scriptPackFormat, levelScript, levelEntryFirst, levelEntrySecond, objectTable;
  // The model shadows' pack and items.
  std::string shadowPack, shadowModelItem, shadowTextureItem, shadowPassItem;
  // The menu commands: the trace prefix (3 characters) and the dispatcher's four routing prefixes
  // (3, 3, 5 and 7 characters); each routine's command names (the letter-routed ones begin with a
  // letter of their routine's range), the command that sets up the players among the game-action
  // routine's, the screen-change variable and the set text.
  std::string commandPrefix;
  std::array<std::string, 4> routingPrefixes;
  std::array<std::vector<std::string>, 8> commandNames;  // game state, option, flag, label, early, middle, action, late
  static constexpr int kSetupPlayersCommand = 21;        // its place among the game-action routine's
  const std::string& setupPlayers() const { return commandNames[6][kSetupPlayersCommand]; }
  std::string screenChangeVariable, setText;
  // The new game's level: the loading display's key formats, background pack format, logo pack and
  // items; the pack every hero's load starts with; each hero's model, which names its pack.
  std::string tipKeyFormat, captionKey, backgroundPackFormat, loadLogoPack, backgroundModel, backgroundTexture,
      loadLogoItem;
  std::string heroesPack, titleLevelPack;
  std::array<std::string, 15> heroModels;
  // The pack paths' two formats (the disc's packs lie in `packFolder` of the disc folder) and the
  // movie path's format, folder and ending.
  std::string packFolder, pathFormatDisc, pathFormatPlain, moviePathFormat, moviePathPrefix, moviePathSuffix;
  // The sound the hero's choice of its partner's follow mode plays (a clip of the animation kind),
  // and its sample.
  std::string selectSound, selectSample;

  // Every name of the disc a lookup of the program compares with, for the check that none is
  // drawn twice.
  std::vector<std::string> All() const;
};

// The names of a disc, drawn in order from a seed's generator (which then draws on for the disc's
// other texts).
DiscNames DrawNames(NameDraw& draw);

}  // namespace disc
