#include "program/disc_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/runtime/globals.h"

namespace disc {
namespace {

std::string Lower(std::string s) {
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Every text the program stands in with (or states), lower case: no drawn name may be one.
const std::set<std::string>& ProgramTexts() {
  static const std::set<std::string> texts = [] {
    std::set<std::string> out;
    for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
      if (d.kind != guest::DataKind::kImage || !guest::IsUnlocatedData(d.address) || d.type != guest::ValueType::kText)
        continue;
      const size_t stride = d.stride ? d.stride : d.size;
      for (size_t at = 0; at < d.initial.size(); at += stride) {
        std::string text;
        for (size_t i = at; i < at + stride && i < d.initial.size() && d.initial[i]; ++i) text.push_back(char(d.initial[i]));
        if (!text.empty()) out.insert(Lower(text));
      }
    }
    return out;
  }();
  return texts;
}

std::string EnvironmentValue(const char* name) {
#ifdef _WIN32
  char value[64];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
#else
  const char* value = std::getenv(name);
  return value ? value : "";
#endif
}

void SetEnvironmentValue(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
  SetEnvironmentVariableA(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

[[noreturn]] void BadChoice(const char* name, const std::string& value, const char* rule) {
  std::fprintf(stderr, "synthetic disc: %s=\"%s\" is not %s\n", name, value.c_str(), rule);
  std::exit(2);
}

}  // namespace

const std::string NameDraw::kLower = "abcdefghijklmnopqrstuvwxyz";
const std::string NameDraw::kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string NameDraw::kLowerDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
const std::string NameDraw::kLetters = kLower + kUpper;
const std::string NameDraw::kLettersDigits = kLowerDigits + kUpper;

namespace {
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

// splitmix64, from a state the seed is mixed into (neighbouring seeds start far apart): the same
// draws on every platform and standard library.
NameDraw::NameDraw(uint64_t seed) : state_(Mix(seed ^ 0x632BE59BD9B4E019ull)) {}

uint64_t NameDraw::Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }

uint32_t NameDraw::Below(uint32_t n) { return n ? uint32_t(Next() % n) : 0; }

std::string NameDraw::Pick(size_t length, const std::string& first, const std::string& rest) {
  std::string s;
  for (size_t i = 0; i < length; ++i) {
    const std::string& from = i == 0 ? first : rest;
    s.push_back(from[Below(uint32_t(from.size()))]);
  }
  return s;
}

bool NameDraw::Taken(const std::string& text) const {
  const std::string lower = Lower(text);
  return taken_.count(lower) || ProgramTexts().count(lower);
}

void NameDraw::Take(const std::string& text) {
  if (!taken_.insert(Lower(text)).second) throw std::logic_error("the disc names two things " + text);
}

std::string NameDraw::Name(size_t minLength, size_t maxLength, const std::string& first, const std::string& rest) {
  if (minLength == 0 || maxLength < minLength) throw std::logic_error("a name of no length");
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string s = Pick(minLength + Below(uint32_t(maxLength - minLength + 1)), first, rest);
    if (Taken(s)) continue;
    Take(s);
    return s;
  }
  throw std::logic_error("no new name of " + std::to_string(minLength) + ".." + std::to_string(maxLength) + " characters");
}

std::string NameDraw::Format(const std::string& model, size_t maxLength, bool leading) {
  // The conversions in order, and how much drawn text each gap between them may take.
  std::vector<std::string> conversions;
  for (size_t i = 0; i < model.size(); ++i)
    if (model[i] == '%') {
      size_t end = i + 1;
      while (end < model.size() && !std::isalpha(static_cast<unsigned char>(model[end])) && model[end] != '%') ++end;
      conversions.push_back(model.substr(i, end + 1 - i));
      i = end;
    }
  size_t fixed = 0;
  for (const std::string& c : conversions) fixed += c.size();
  if (fixed + conversions.size() + 1 > maxLength) throw std::logic_error("no room for a format like " + model);
  for (int tries = 0; tries < 1000; ++tries) {
    std::string s;
    size_t left = maxLength - fixed;
    for (size_t k = 0; k <= conversions.size(); ++k) {
      // A gap of 0..3 characters; the first, when there is one, of 1 at least (the format's own
      // text; without a first, the last).
      const size_t most = std::min<size_t>(3, left - (conversions.size() - k));
      const bool own = leading ? k == 0 : k == conversions.size();
      const size_t n = !leading && k == 0 ? 0 : (own ? 1 : 0) + Below(uint32_t(most + (own ? 0 : 1)));
      s += Pick(n, kLower, kLowerDigits);
      left -= n;
      if (k < conversions.size()) s += conversions[k];
    }
    if (s.size() > maxLength || Taken(s)) continue;
    Take(s);
    return s;
  }
  throw std::logic_error("no new format like " + model);
}

DiscChoice DiscChoiceFromEnvironment() {
  static const DiscChoice choice = [] {
    DiscChoice c;
    const std::string seed = EnvironmentValue("HVN_DISC_SEED"), level = EnvironmentValue("HVN_DISC_LEVEL"),
                      compiler = EnvironmentValue("HVN_DISC_COMPILER"), target = EnvironmentValue("HVN_DISC_TARGET");
    if (!seed.empty()) {
      if (seed.size() > 19 || seed.find_first_not_of("0123456789") != std::string::npos)
        BadChoice("HVN_DISC_SEED", seed, "a decimal number");
      c.seed = std::stoull(seed);
    } else {
      std::random_device device;
      c.seed = (uint64_t(device()) << 20 ^ device()) % 1000000000;
      SetEnvironmentValue("HVN_DISC_SEED", std::to_string(c.seed));
    }
    if (!compiler.empty() && compiler != "clang" && compiler != "gcc")
      BadChoice("HVN_DISC_COMPILER", compiler, "clang or gcc");
    std::vector<std::string> targets;  // every build's target, once each
    for (const GuestBuild& b : kGuestBuilds)
      if (std::find(targets.begin(), targets.end(), TargetName(b)) == targets.end()) targets.push_back(TargetName(b));
    if (!target.empty() && std::find(targets.begin(), targets.end(), target) == targets.end()) {
      std::string rule = "one of";
      for (size_t i = 0; i < targets.size(); ++i) rule += (i == 0 ? " " : i + 1 == targets.size() ? " or " : ", ") + targets[i];
      BadChoice("HVN_DISC_TARGET", target, rule.c_str());
    }
    const std::string compilerName = compiler.empty() ? CompilerName(c.build.compiler) : compiler;
    const std::string levelName = level.empty() ? std::string(1, c.build.level) : level;
    const std::string targetName = target.empty() ? TargetName(c.build) : target;
    if (!ParseBuild(compilerName, levelName, targetName, &c.build)) {
      const std::string rule = "a level of " + compilerName + " at " + targetName + " (" + compilerName + " builds " +
                               BuildsOf(compilerName == "gcc" ? GuestCompiler::kGcc : GuestCompiler::kClang) + ")";
      BadChoice("HVN_DISC_LEVEL", levelName, rule.c_str());
    }
    std::printf("%s\n", DescribeChoice(c).c_str());
    std::fflush(stdout);
    return c;
  }();
  return choice;
}

std::string DescribeChoice(const DiscChoice& choice) {
  const std::string seed = std::to_string(choice.seed), level(1, choice.build.level);
  const std::string compiler = CompilerName(choice.build.compiler);
  return "synthetic disc: seed " + seed + ", its code compiled by " + BuildName(choice.build) + " (HVN_DISC_SEED=" +
         seed + " HVN_DISC_COMPILER=" + compiler + " HVN_DISC_LEVEL=" + level + " HVN_DISC_TARGET=" +
         TargetName(choice.build) + " runs the tests on it again)";
}

DiscNames DrawNames(NameDraw& draw) {
  DiscNames n;
  // Names: lower-case letters and digits, a letter first; pack names fit a pack entry's 16 bytes
  // and take letters of either case (the title lowers a pack's name as it loads it), item names
  // their room in the image (12 bytes for the shortest), levels their 9-byte record (the two the
  // image holds at a fixed address have 8 bytes there).
  auto pack = [&] { return draw.Name(3, 8, NameDraw::kLetters, NameDraw::kLettersDigits); };
  auto base = [&] { return draw.Name(2, 7); };
  for (std::string& e : n.kindExtensions) e = draw.Name(3, 3, NameDraw::kLower, NameDraw::kLower);
  auto item = [&](int kind) {
    const std::string name = n.Item(base(), kind);
    draw.Take(name);
    return name;
  };
  // The prefix and markers hold a character no drawn name has.
  const std::string marks = "!#$&+:;=@^~";
  for (std::string& p : n.packNamePrefixes) p = draw.Name(2, 3, marks, NameDraw::kLower);
  constexpr int kTexture = 2, kFont = 3, kWorld = 4, kSound = 5, kModel = 1, kText = 9, kMovie = 10;

  n.fontPack = pack();
  for (std::string& f : n.fontItems) f = item(kFont);
  n.bootPack = draw.Name(3, 8);  // lower case: the title drops it by its name as the image holds it
  n.logoItem = item(kTexture);
  n.commonPack = pack();
  n.soundsPack = pack();
  n.menuTextFile = item(kText);
  n.menuTextTable = draw.Name(4, 10);
  n.menuTextColumn = draw.Name(4, 10);
  for (std::string& r : n.menuTextRows) r = draw.Name(4, 10);
  n.sampleLoopMarker = draw.Name(4, 5);
  do n.menuSound = item(kSound);
  while (n.menuSound.find(n.sampleLoopMarker) != std::string::npos);
  n.sampleExtension = "." + n.Extension(kSound);
  n.hudPack = pack();
  for (std::string& h : n.hudItems) h = item(kTexture);
  for (std::string& p : n.sessionPacks) p = draw.Name(2, 7);
  n.panelPack = draw.Name(3, 7);
  for (std::string& p : n.panelItems) p = item(kTexture);
  n.systemPack = pack();
  for (std::string& f : n.systemFonts) f = item(kFont);
  n.systemTexture = item(kTexture);
  n.requestedLevel = draw.Name(3, 7);
  n.optionName = draw.Name(3, 7);
  n.hudMainPack = pack();
  n.hudTwoPack = pack();
  n.hudElementsPack = pack();
  for (int i = 0; i < 21; ++i) n.hudMainItems.push_back(item(kTexture));
  for (int i = 0; i < 7; ++i) n.hudTwoItems.push_back(item(kTexture));

  n.startupPack = pack();
  n.openPack = pack();
  n.enterMovie = item(kMovie);
  n.screenMovie = item(kMovie);
  n.mainMenuMovie = item(kMovie);
  n.otherMenuMovie = item(kMovie);
  n.heroMovie = item(kMovie);
  n.openSound = draw.Name(4, 12);
  // A movie level's name is a 6-character prefix and the level's number.
  const std::string levelPrefix = draw.Name(6, 6, NameDraw::kLower, NameDraw::kLower);
  const uint32_t firstLevel = 1 + draw.Below(8);
  for (size_t i = 0; i < 2; ++i) draw.Take(n.fixedLevelNames[i] = levelPrefix + std::to_string(firstLevel + i));
  n.sessionMovieMarked = draw.Name(4, 12);
  n.sessionMovieDefault = draw.Name(4, 12);
  n.frontEndLevel = draw.Name(3, 7);
  n.idleLevel = draw.Name(3, 8);
  n.gameLevel = draw.Name(3, 8);
  n.sessionCallback = draw.Name(4, 12);
  for (std::string& s : n.screens) s = draw.Name(4, 12);

  // A level's packs are the level's name in a format: at most 15 characters with an 8-character
  // level, so a format adds at most 7 (the archive's has 8 bytes in the image).
  n.archiveFormat = draw.Format("%s", 7);
  n.levelPackFormat = draw.Format("%s", 9);
  n.directoryFormat = draw.Format("%s", 9);
  n.renderPack = pack();
  n.renderTexture = item(kTexture);
  n.defaultLevelPack = draw.Name(3, 8);
  n.restartCallback = draw.Name(4, 7);
  n.frontEndScene = item(kWorld);
  n.gameScene = item(kWorld);
  n.scriptPackFormat = draw.Format("%s", 9);
  n.levelScript = draw.Name(3, 9);
  n.levelEntryFirst = draw.Name(4, 12);
  n.levelEntrySecond = draw.Name(4, 12);
  n.objectTable = draw.Name(4, 12);
  n.shadowPack = pack();
  n.shadowModelItem = item(kModel);
  n.shadowTextureItem = item(kTexture);
  n.shadowPassItem = item(kTexture);  // a texture the shadow pass prepares with its kind

  // Commands: upper-case prefixes; a letter-routed name starts with an upper-case letter of its
  // routine's range and goes on in lower case, so it never begins with a prefix (nor with the
  // program's own "PC_" and "CMD_").
  n.commandPrefix = draw.Name(3, 3, NameDraw::kUpper, NameDraw::kUpper);
  const size_t prefixLengths[4] = {3, 3, 5, 7};
  for (size_t i = 0; i < 4; ++i) n.routingPrefixes[i] = draw.Name(prefixLengths[i], prefixLengths[i], NameDraw::kUpper, NameDraw::kUpper);
  const size_t counts[8] = {12, 11, 9, 4, 35, 14, 34, 3};
  const std::string firsts[8] = {NameDraw::kUpper, NameDraw::kUpper, NameDraw::kUpper, NameDraw::kUpper,
                                 "ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZ"};
  for (size_t f = 0; f < 8; ++f)
    for (size_t i = 0; i < counts[f]; ++i) n.commandNames[f].push_back(draw.Name(4, 12, firsts[f], NameDraw::kLowerDigits));
  n.screenChangeVariable = draw.Name(4, 12);
  n.setText = draw.Name(2, 4);

  n.tipKeyFormat = draw.Format("%d", 11);
  n.captionKey = draw.Name(4, 12);
  // The loading screen takes the level's own background pack only when its name has 12
  // characters at most (else one of its numbered ones): 4 more than an 8-character level.
  n.backgroundPackFormat = draw.Format("%s", 6);
  n.loadLogoPack = pack();
  n.backgroundModel = item(kModel);
  n.backgroundTexture = item(kTexture);
  n.loadLogoItem = item(kTexture);
  n.heroesPack = pack();
  n.titleLevelPack = pack();
  for (std::string& m : n.heroModels) m = n.Item(draw.Name(2, 6), kModel);

  n.packFolder = draw.Name(3, 8);
  n.pathFormatDisc = "d:\\" + n.packFolder + "\\%s";
  n.pathFormatPlain = "d:\\" + n.packFolder + "\\%s";
  n.moviePathFormat = draw.Format("%s%s%s", 15, false);  // the path begins with its folder
  n.moviePathPrefix = "D:\\" + draw.Name(3, 8) + "\\";
  n.moviePathSuffix = "." + draw.Name(3, 3, NameDraw::kLower, NameDraw::kLower);
  constexpr int kAnimation = 0;
  n.selectSound = item(kAnimation);
  do n.selectSample = item(kSound);
  while (n.selectSample.find(n.sampleLoopMarker) != std::string::npos);
  return n;
}

std::vector<std::string> DiscNames::All() const {
  std::vector<std::string> all(kindExtensions.begin(), kindExtensions.end());
  auto add = [&](const auto& list) { all.insert(all.end(), std::begin(list), std::end(list)); };
  add(packNamePrefixes);
  for (const std::string* s : {&fontPack, &bootPack, &logoItem, &commonPack, &soundsPack, &hudPack, &panelPack, &systemPack,
                               &systemTexture, &menuTextFile, &menuTextTable, &menuTextColumn, &menuSound, &sampleLoopMarker,
                               &requestedLevel, &optionName, &hudMainPack, &hudTwoPack, &hudElementsPack, &startupPack,
                               &openPack, &enterMovie, &screenMovie, &mainMenuMovie, &otherMenuMovie, &heroMovie, &openSound,
                               &sessionMovieMarked, &sessionMovieDefault, &frontEndLevel, &idleLevel, &gameLevel,
                               &sessionCallback, &archiveFormat, &levelPackFormat, &directoryFormat, &renderPack,
                               &renderTexture, &defaultLevelPack, &restartCallback, &frontEndScene, &gameScene,
                               &scriptPackFormat, &levelScript, &levelEntryFirst, &levelEntrySecond, &objectTable,
                               &shadowPack, &shadowModelItem, &shadowTextureItem, &shadowPassItem, &commandPrefix,
                               &screenChangeVariable, &setText, &tipKeyFormat, &captionKey, &backgroundPackFormat,
                               &loadLogoPack, &backgroundModel, &backgroundTexture, &loadLogoItem, &heroesPack,
                               &titleLevelPack, &packFolder, &moviePathFormat})
    all.push_back(*s);
  all.insert(all.end(), {selectSound, selectSample});
  add(fontItems), add(hudItems), add(sessionPacks), add(panelItems), add(systemFonts), add(menuTextRows), add(hudMainItems),
      add(hudTwoItems), add(fixedLevelNames), add(screens), add(routingPrefixes), add(heroModels);
  for (const auto& family : commandNames) add(family);
  return all;
}

}  // namespace disc
