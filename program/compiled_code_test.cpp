// The program's locators and the effect templates' reader on routines a compiler wrote: each
// C file of compiled/ at -O1 and -O2, placed at its routines' entries in an image laid out as
// the disc's, its references linked to values this test plants (each distinct), and then the
// game data resolved as start-up resolves it.
#include "program/compiled_code.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/runtime/x86_decoder.h"
#include "host/shell/translation_config.h"
#include "host/testing/guest_test.h"
#include "program/synthetic_disc.h"
#include "title/init/effect_templates.h"

namespace {

using disc::CompiledCode;
using disc::DataSymbol;
using disc::ImageBuilder;

// The image as the disc lays it out.
guest::ImageLayout DiscLayout() {
  guest::ImageLayout l;
  l.sections = {{ImageBuilder::kCodeBegin, ImageBuilder::kCodeEnd, false, true},
                {ImageBuilder::kCodeEnd, ImageBuilder::kConstantsEnd, false, false},
                {ImageBuilder::kConstantsEnd, ImageBuilder::kDataEnd, true, false}};
  l.codeBegin = ImageBuilder::kCodeBegin;
  l.codeEnd = ImageBuilder::kCodeEnd;
  return l;
}

const guest::DataDeclaration* Declaration(const std::string& name) {
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
    const std::string n(d.name);
    if (d.kind == guest::DataKind::kImage && guest::IsUnlocatedData(d.address) &&
        (n == name || n.ends_with("::" + name)))
      return &d;
  }
  return nullptr;
}

const guest::Locator* LocatorOf(const guest::DataDeclaration& d, uint32_t element) {
  for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations())
    if (l.address == d.address && l.element == element) return &l.locator;
  return nullptr;
}

uint32_t ElementBytes(const guest::DataDeclaration& d) {
  return d.type == guest::ValueType::kText && d.stride ? d.stride : d.size;
}

// What a planted value is, for the check and for the counts.
struct Planted {
  const guest::DataDeclaration* declaration;
  std::vector<uint32_t> elements;
  std::vector<uint8_t> bytes;  // the value's bytes as its storage holds them (a text without padding)
  std::string kind;            // the locator's kind, for the counts
};

// An image built in guest memory from compiled objects.
class CompiledImage {
 public:
  explicit CompiledImage(int serial) : serial_(serial) {}

  // A distinct value of the declaration's type: a short text, a number inside its locator's
  // range, or a record of distinct bytes.
  std::vector<uint8_t> ValueFor(const guest::DataDeclaration& d, const guest::Locator* l) {
    const int n = ++count_;
    std::vector<uint8_t> b;
    auto number = [&](double lo, double hi, bool whole) {
      double v = lo + (hi - lo) * (0.21 + 0.013 * (n % 50));
      if (whole) v = std::floor(v);
      return v;
    };
    const bool ranged = l && l->ranged;
    switch (d.type) {
      case guest::ValueType::kText: {
        // Five characters, or as many as a small storage holds (still distinct).
        char text[16];
        std::snprintf(text, sizeof text, "c%d%03d", serial_, n);
        const uint32_t room = (d.stride ? d.stride : d.size) - 1;
        if (room < 5) {
          const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
          for (uint32_t i = 0, v = uint32_t(n) * 2 + uint32_t(serial_); i < room; ++i, v /= 36) text[i] = digits[v % 36];
          text[room] = 0;
        }
        b.assign(text, text + std::strlen(text));
        break;
      }
      case guest::ValueType::kFloat: {
        const float f = float(ranged ? number(l->low, l->high, false) : 2.5 + 0.125 * n);
        b.resize(4);
        std::memcpy(b.data(), &f, 4);
        break;
      }
      case guest::ValueType::kDouble: {
        const double v = ranged ? number(l->low, l->high, false) : 7.75 + 0.25 * n;
        b.resize(8);
        std::memcpy(b.data(), &v, 8);
        break;
      }
      case guest::ValueType::kSigned:
      case guest::ValueType::kUnsigned: {
        const int64_t v = int64_t(ranged ? number(l->low, l->high, true) : 40 + n);
        b.resize(d.size);
        std::memcpy(b.data(), &v, std::min<size_t>(8, d.size));
        break;
      }
      default:
        b.resize(d.size);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(0x31 + 7 * n + 3 * i);
        break;
    }
    return b;
  }

  uint32_t PlaceConstant(const std::vector<uint8_t>& bytes) {
    nextConstant_ = (nextConstant_ + 15) & ~15u;
    const uint32_t at = nextConstant_;
    memory::CopyToGuest(at, bytes.data(), bytes.size());
    nextConstant_ += uint32_t(bytes.size());
    EXPECT_LT(nextConstant_, ImageBuilder::kConstantsEnd);
    return at;
  }
  uint32_t PlaceVariable(uint32_t size) {
    nextVariable_ = (nextVariable_ + 15) & ~15u;
    const uint32_t at = nextVariable_;
    nextVariable_ += std::max(size, 16u);
    return at;
  }

  // A stretch of the code with no routine of the program's in it.
  uint32_t FreeCode(uint32_t size) {
    for (uint32_t at = (nextCode_ + 15) & ~15u; at + size < ImageBuilder::kCodeEnd; at += 16) {
      bool free = true;
      for (uint32_t a = at; a < at + size + 16 && free; ++a) free = dispatch::FindFunction(a) == nullptr;
      if (free) {
        nextCode_ = at + size + 16;
        return at;
      }
    }
    ADD_FAILURE() << "no free code for " << size << " bytes";
    return 0;
  }

  // Places an object's routines and plants a value for each of its data symbols.
  std::vector<disc::PlacedRoutine> Place(const CompiledCode& code) {
    disc::CodeSite site;
    site.write = [](uint32_t at, const std::vector<uint8_t>& bytes) { memory::CopyToGuest(at, bytes.data(), bytes.size()); };
    site.placeConstant = [&](const std::vector<uint8_t>& bytes) { return PlaceConstant(bytes); };
    site.dataAddress = [&](const DataSymbol& s) -> uint32_t {
      auto known = addresses_.find(s.name);
      if (known != addresses_.end()) return known->second;
      uint32_t at = 0;
      if (s.name.rfind("v_", 0) == 0) {
        at = PlaceVariable(64);
      } else if (s.name.rfind("k_", 0) == 0) {
        at = PlaceConstant(std::vector<uint8_t>(64, 0x11));
      } else {
        const guest::DataDeclaration* d = Declaration(s.declaration);
        if (!d) {
          ADD_FAILURE() << s.name << " names no unlocated value of the program";
          return PlaceConstant({0});
        }
        const guest::Locator* l = LocatorOf(*d, s.elements[0]);
        std::string kind = l ? guest::ReferenceName(l->kind) : "none";
        if (l && l->callSteps) kind = "through a call: " + kind;
        if (l && l->routine == 0) kind = "in a virtual slot: " + kind;
        Planted p{d, s.elements, ValueFor(*d, l), kind};
        std::vector<uint8_t> stored = p.bytes;
        if (d->type == guest::ValueType::kText) stored.push_back(0);
        if (s.number) {
          // A number the code writes into its instructions: the instruction holds it.
          EXPECT_EQ(stored.size(), 4u) << s.name;
          stored.resize(4);
          std::memcpy(&at, stored.data(), 4);
        } else {
          at = PlaceConstant(stored);
        }
        planted_.push_back(std::move(p));
      }
      addresses_[s.name] = at;
      return at;
    };
    site.virtualEntry = [&](uint32_t table, uint32_t slot, uint32_t size) {
      const uint32_t entry = FreeCode(size);
      memory::Store32(table + 4 * slot, entry);
      return entry;
    };
    site.freeEntry = [&](const std::string& name, uint32_t size) { return routines_[name] = FreeCode(size); };
    site.placedEntry = [&](const std::string& name) {
      auto it = routines_.find(name);
      if (it == routines_.end()) ADD_FAILURE() << name << " is called before it is placed";
      return it == routines_.end() ? 0u : it->second;
    };
    return code.Place(site);
  }

  const std::vector<Planted>& planted() const { return planted_; }
  // Where a data symbol (k_, v_ or L_) was put; 0 when the code named none such.
  uint32_t AddressOf(const std::string& symbol) const {
    auto it = addresses_.find(symbol);
    return it == addresses_.end() ? 0 : it->second;
  }

 private:
  int serial_;
  int count_ = 0;
  uint32_t nextConstant_ = ImageBuilder::kFreeConstantsBegin;
  uint32_t nextVariable_ = 0x4A0000;
  uint32_t nextCode_ = ImageBuilder::kCodeBegin;
  std::map<std::string, uint32_t> addresses_;
  std::map<std::string, uint32_t> routines_;  // in_ routines, by name
  std::vector<Planted> planted_;
};

// A routine placed at its entry must not run over another placed one (nor over a routine the
// program binds, which the placement refuses).
void ExpectNoOverlap(const std::vector<disc::PlacedRoutine>& all) {
  for (const disc::PlacedRoutine& r : all)
    for (const disc::PlacedRoutine& o : all)
      EXPECT_TRUE(&o == &r || o.entry >= r.entry + r.size || o.entry + o.size <= r.entry) << r.name << " overlaps " << o.name;
}

// The code of the routine at `entry`, as the locators walk it.
std::vector<x86::Instruction> CodeOf(uint32_t entry) {
  x86::WalkLimits limits;
  limits.codeBegin = ImageBuilder::kCodeBegin;
  limits.codeEnd = ImageBuilder::kCodeEnd;
  limits.otherRoutineAt = [](uint32_t a) { return dispatch::FindFunction(a) != nullptr; };
  const x86::Walk walk = x86::WalkRoutine(entry, limits);
  EXPECT_TRUE(walk.complete) << std::hex << entry;
  return walk.instructions;
}

// How many direct calls of `callee` the code of the routine at `entry` makes.
size_t CallsIn(uint32_t entry, uint32_t callee) {
  size_t n = 0;
  for (const x86::Instruction& in : CodeOf(entry)) n += in.opcode == 0xE8 && in.target == callee;
  return n;
}

// In code order, the addresses the routine's code stores as immediates into memory (mov r/m32,
// imm32), and those of the floats its x87 instructions read (fld, fadd, fmul, ...).
std::vector<uint32_t> StoredImmediatesIn(uint32_t entry) {
  std::vector<uint32_t> out;
  for (const x86::Instruction& in : CodeOf(entry))
    if (in.opcode == 0xC7 && in.Reg() == 0 && !in.RegisterOperand()) out.push_back(in.immediate);
  return out;
}
std::vector<uint32_t> FloatReadsIn(uint32_t entry) {
  std::vector<uint32_t> out;
  for (const x86::Instruction& in : CodeOf(entry))
    if ((in.opcode == 0xD8 || (in.opcode == 0xD9 && in.Reg() == 0)) && in.HasAbsoluteOperand())
      out.push_back(in.OperandAddress());
  return out;
}

// The files whose routines hold the program's locators: those on the whole program's path
// (the front end, its command dispatcher and routines, the game session, the model shadows, the
// level's scripts) and a sample of every kind of reference, those reached through a routine's
// calls among them. A file's routines are placed before a later file's calls of them.
const char* const kLocatorFiles[] = {"front_end", "front_end_command_routines", "front_end_commands", "game_session",
                                     "model_shadows", "level_scripts", "packs", "heap", "automap", "platform",
                                     "effect_routines", "virtual_slots", "characters", "hero_stat_names",
                                     "hero_powers", "powers", "components", "audio", "platform_movie",
                                     "sound_samples", "progress", "lighting", "render_device", "block_pools",
                                     "script_manager", "text_database", "hero_table", "save_sequences", "pack_item_kinds",
                                     "model_drawing", "object_sweep",
                                     "light_passes",
                                     "music_volumes",
                                     "sample_play",
};

// Every routine the compiled code calls at a guest entry is one the program binds there.
void ExpectBoundCallees(const CompiledCode& code, const char* file) {
  for (uint32_t callee : code.Callees())
    EXPECT_NE(dispatch::FindFunction(callee), nullptr) << file << " calls " << std::hex << callee << ", which nothing binds";
}

class CompiledLocators : public testing_guest::GuestTest, public ::testing::WithParamInterface<int> {
 protected:
  // The log lines that name a value (why its locator found nothing).
  std::string LinesAbout(const std::string& name) const {
    std::string out;
    for (const std::string& line : LogLines())
      if (line.find(name + " ") != std::string::npos || line.find(name + ":") != std::string::npos) out += line + "\n";
    return out;
  }

  // Places the files' routines in the image, each file's callees bound.
  static std::vector<disc::PlacedRoutine> PlaceFiles(CompiledImage& image, const std::vector<const char*>& files,
                                                     int level) {
    std::vector<disc::PlacedRoutine> placed;
    for (const char* file : files) {
      const disc::CompiledObject& o = disc::FindCompiledObject(file, level);
      CompiledCode code({o.bytes, o.size});
      ExpectBoundCallees(code, file);
      for (const disc::PlacedRoutine& r : image.Place(code)) placed.push_back(r);
    }
    ExpectNoOverlap(placed);
    EXPECT_FALSE(image.planted().empty());
    return placed;
  }

  // A routine placed at its entry holds every value a locator reads in it (or from it on).
  static void ExpectRoutinesHoldTheirLocatorsValues(const CompiledImage& image,
                                                    const std::vector<disc::PlacedRoutine>& placed) {
    std::set<std::pair<uint32_t, uint32_t>> planted;  // declaration address, element
    for (const Planted& p : image.planted())
      for (uint32_t element : p.elements) planted.insert({p.declaration->address, element});
    for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations())
      for (const disc::PlacedRoutine& r : placed)
        if (l.locator.routine != 0 && l.locator.routine == r.entry && r.name.rfind("at_", 0) == 0)
          EXPECT_TRUE(planted.count({l.address, l.element}))
              << l.name << "[" << l.element << "]: " << r.name << " has no reference of its locator's, "
              << guest::LocatorText(l.locator);
  }

  // Every value planted for the image's code is the one its locator found, after the game data
  // is resolved; the counts by the locator's kind, found and asked.
  std::map<std::string, std::pair<int, int>> ExpectEveryPlantedValueFound(const CompiledImage& image, int level) {
    std::map<std::string, std::pair<int, int>> byKind;
    for (const Planted& p : image.planted()) {
      for (uint32_t element : p.elements) {
        const std::string name = guest::ElementName(*p.declaration, element);
        auto& count = byKind[p.kind];
        ++count.second;
        const guest::Locator* l = LocatorOf(*p.declaration, element);
        if (!l) {
          ADD_FAILURE() << name << " has no locator";
          continue;
        }
        const uint32_t at = p.declaration->address + element * ElementBytes(*p.declaration);
        guest::ElementAt where;
        EXPECT_TRUE(guest::FindElement(at, &where)) << name;
        std::vector<uint8_t> now(p.bytes.size());
        memory::CopyFromGuest(now.data(), at, now.size());
        const bool found = where.source == guest::ElementSource::kLocated && now == p.bytes &&
                           (p.declaration->type != guest::ValueType::kText || memory::Load8(at + uint32_t(now.size())) == 0);
        EXPECT_TRUE(found) << name << " at -O" << level << ": " << guest::LocatorText(*l) << "\n" << LinesAbout(name);
        count.first += found;
      }
    }
    return byKind;
  }
};

TEST_P(CompiledLocators, EveryLocatorFindsItsValueInTheCompiledCode) {
  const int level = GetParam();
  CompiledImage image(level);
  const std::vector<disc::PlacedRoutine> placed =
      PlaceFiles(image, std::vector<const char*>(std::begin(kLocatorFiles), std::end(kLocatorFiles)), level);
  guest::ResolveGameData(DiscLayout(), {});
  ExpectRoutinesHoldTheirLocatorsValues(image, placed);
  for (const auto& [kind, count] : ExpectEveryPlantedValueFound(image, level))
    std::printf("-O%d %-40s found %d of %d\n", level, kind.c_str(), count.first, count.second);
}

// The program's names list copied whole under [game_data], as its heading invites, takes from the
// table only what no locator finds: every value of the compiled code is still the disc's.
TEST_P(CompiledLocators, TheNamesListCopiedWholeIntoTheTableLeavesTheDiscsValuesInPlace) {
  const int level = GetParam();
  CompiledImage image(level);
  PlaceFiles(image, std::vector<const char*>(std::begin(kLocatorFiles), std::end(kLocatorFiles)), level);
  translation::Config config;
  std::string error;
  ASSERT_TRUE(translation::ParseConfig("[game_data]\n" + guest::GameDataNames(), "names.toml", config, &error)) << error;
  ASSERT_GT(config.gameData.size(), 1000u);
  const guest::GameDataCount n = guest::ResolveGameData(DiscLayout(), config.gameData);
  EXPECT_EQ(n.fromTable, config.gameData.size());
  EXPECT_EQ(n.tableRefused, 0u);
  ExpectEveryPlantedValueFound(image, level);
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("instead of the disc's"), std::string::npos) << line;
}

// The debris burst's constructor, whose two branches' last calls of FindPackItem the compiler
// merges into one that the first branch jumps to: each of the seven names (the two packs, the
// four models, the burst's sound) is the one its call hands on in that branch's order, the burst
// sound third although its call lies after the falling branch's.
TEST_P(CompiledLocators, TheCallsOfAMergedTailCountWhereEachBranchLeavesForIt) {
  const int level = GetParam();
  CompiledImage image(level);
  PlaceFiles(image, {"debris_burst"}, level);
  EXPECT_EQ(CallsIn(0x2E9C8, 0x53968), 5u) << "the two branches' sounds share one call";
  guest::ResolveGameData(DiscLayout(), {});
  std::set<std::string> names;
  for (const Planted& p : image.planted()) names.insert(p.declaration->name);
  EXPECT_EQ(names, (std::set<std::string>{"kBurstModelPack", "kBurstModelA",
                                          "kBurstModelB", "kBurstSound",
                                          "kDebrisModelPack", "kDebrisModelA",
                                          "kDebrisModelB"}));
  const auto counts = ExpectEveryPlantedValueFound(image, level);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->second, std::make_pair(7, 7));
}

// A routine longer than the room before the program's next bound routine is refused: its bytes
// would lie over that routine's code.
TEST_P(CompiledLocators, APlacedRoutineMayNotRunPastTheNextBoundRoutine) {
  const int level = GetParam();
  CompiledImage image(level);
  InstallRaw(0x2E9C8 + 0x40, [](X86Context&) {});  // a routine bound inside the constructor's bytes
  EXPECT_THROW(
      {
        try {
          PlaceFiles(image, {"debris_burst"}, level);
        } catch (const std::runtime_error& e) {
          EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr("routine at_2E9C8 ("));
          EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr(" at 0002E9C8) runs past the routine bound at 0002EA08"));
          throw;
        }
      },
      std::runtime_error);
}

// The pixel-shader table's fourteen entries stored entry by entry or definition by definition: the
// definitions are found where they begin either way, although the table's entry 7 (which points at
// the first definition) is the eighth store in one order only.
TEST_P(CompiledLocators, ThePixelShaderDefinitionsAreFoundWhateverTheOrderOfTheTablesStores) {
  const int level = GetParam();
  for (const auto& [file, eighth] : std::vector<std::pair<const char*, uint32_t>>{{"render_device", 0},
                                                                                 {"render_device_in_definition_order", 7}}) {
    SCOPED_TRACE(file);
    memory::Reset(ImageBuilder::kCodeBegin, ImageBuilder::kDataEnd - ImageBuilder::kCodeBegin);
    guest::WriteUnlocatedData();
    CompiledImage image(level);
    PlaceFiles(image, {file}, level);
    const uint32_t definitions = image.AddressOf("L_kPixelShaderDefinitions");
    ASSERT_NE(definitions, 0u);
    std::vector<uint32_t> stores;
    for (uint32_t a : StoredImmediatesIn(0x141D5D))
      if (a >= definitions && a < definitions + 14 * 240) stores.push_back(a);
    ASSERT_EQ(stores.size(), 14u);
    EXPECT_EQ(stores[7], definitions + 240 * eighth);
    guest::ResolveGameData(DiscLayout(), {});
    ExpectEveryPlantedValueFound(image, level);
    const guest::DataDeclaration* d = Declaration("kPixelShaderDefinitions");
    ASSERT_NE(d, nullptr);
    guest::ElementAt at;
    ASSERT_TRUE(guest::FindElement(d->address, &at));
    EXPECT_EQ(at.source, guest::ElementSource::kLocated);
  }
}

// Same-shaped reads a compiler orders or hands on as it likes: the ring burst reads the centre's
// height offset before the forward offset that scales the heading's cosine and sine; NpcType09 and
// the timed bomb hand their size factors to the base's setter as floats loaded onto the x87 stack,
// and the bomb its radius to SetIndexedWord8 the same way before it. Each value is the one its
// locator finds.
TEST_P(CompiledLocators, ValuesReadInTheSameWayAsANeighbourAreToldFromIt) {
  const int level = GetParam();
  CompiledImage image(level);
  PlaceFiles(image, {"characters"}, level);
  const std::vector<uint32_t> ringReads = FloatReadsIn(0x137186);
  ASSERT_FALSE(ringReads.empty());
  EXPECT_EQ(ringReads[0], image.AddressOf("k_ringHeightOffset"));
  EXPECT_NE(image.AddressOf("L_kNpc08RingForwardOffset"), 0u);
  guest::ResolveGameData(DiscLayout(), {});
  std::set<const guest::DataDeclaration*> planted;
  for (const Planted& p : image.planted()) planted.insert(p.declaration);
  for (const char* name : {"kNpc08RingForwardOffset", "kN9SizeFactor", "kBombSizeFactor", "kBombRadius"})
    EXPECT_TRUE(planted.count(Declaration(name))) << name;
  ExpectEveryPlantedValueFound(image, level);
}

// The twelve item-kind extensions, found whether the code compares with each in turn or runs
// one compare in a loop over a table of them.
TEST_P(CompiledLocators, TheItemKindsExtensionsAreFoundInTwelveComparesOrInTheTableALoopWalks) {
  const int level = GetParam();
  for (const auto& [file, compares] : std::vector<std::pair<const char*, size_t>>{{"pack_item_kinds", 12}, {"pack_item_kinds_loop", 1}}) {
    SCOPED_TRACE(file);
    memory::Reset(ImageBuilder::kCodeBegin, ImageBuilder::kDataEnd - ImageBuilder::kCodeBegin);
    guest::WriteUnlocatedData();
    CompiledImage image(level);
    PlaceFiles(image, {file}, level);
    EXPECT_EQ(CallsIn(0x52D4E, 0x1630B0), compares);
    guest::ResolveGameData(DiscLayout(), {});
    int extensions = 0;
    for (const Planted& p : image.planted()) extensions += std::string(p.declaration->name) == "kPackItemExtensions";
    EXPECT_EQ(extensions, 12);
    ExpectEveryPlantedValueFound(image, level);
  }
}

// The template initialisers: each read from its compiled code gives its template, the row's
// lifetime class, kind, draw group and known colours, no expiry routine, and each size either
// the image's float the code reads or the 0 (sizes) and 1 (acceleration) it writes itself.
TEST_P(CompiledLocators, EveryTemplateInitialiserIsReadFromTheCompiledCode) {
  const int level = GetParam();
  CompiledImage image(level);
  const disc::CompiledObject& o = disc::FindCompiledObject("effect_templates", level);
  CompiledCode code({o.bytes, o.size});
  ExpectBoundCallees(code, "effect_templates");
  std::map<std::string, uint32_t> floats;  // the sizes' image floats, planted distinct
  std::vector<disc::PlacedRoutine> routines;
  {
    disc::CodeSite site;
    site.write = [](uint32_t at, const std::vector<uint8_t>& bytes) { memory::CopyToGuest(at, bytes.data(), bytes.size()); };
    site.placeConstant = [&](const std::vector<uint8_t>& bytes) { return image.PlaceConstant(bytes); };
    site.dataAddress = [&](const DataSymbol& s) {
      const float f = 0.375f + 0.5f * float(floats.size());
      std::vector<uint8_t> bytes(4);
      std::memcpy(bytes.data(), &f, 4);
      return floats[s.name] = image.PlaceConstant(bytes);
    };
    site.virtualEntry = [](uint32_t, uint32_t, uint32_t) { return 0u; };
    routines = code.Place(site);
  }
  ASSERT_GE(routines.size(), 40u);
  for (const disc::PlacedRoutine& r : routines)
    for (const disc::PlacedRoutine& other : routines)
      EXPECT_TRUE(&other == &r || other.entry >= r.entry + r.size || other.entry + other.size <= r.entry)
          << r.name << " overlaps " << other.name;
  int found = 0;
  for (size_t i = 0; i < routines.size(); ++i) {
    const disc::PlacedRoutine& r = routines[i];
    SCOPED_TRACE(r.name);
    const init::EffectTemplateRow* row = init::FindEffectTemplateRow(r.entry);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->form, init::TemplateForm::kDecoded);
    const init::DecodedTemplateCall d = init::DecodeTemplateCall(r.entry);
    EXPECT_TRUE(d.recognised) << "stopped at +" << d.stopOffset << " (byte " << std::hex << int(d.stopByte) << ")";
    if (!d.recognised) continue;
    bool right = d.object == row->target && int32_t(d.values[11]) == row->lifetimeClass &&
                 int32_t(d.values[12]) == row->kind && int32_t(d.values[13]) == row->group && d.values[14] == 0;
    for (int k = 0; k < init::kTemplateColourValues; ++k)
      if (row->knownColours >> k & 1) right = right && int32_t(d.values[k]) == row->colour[k];
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "k_s%X_", r.entry);
    for (int a = 8; a <= 10; ++a) {
      auto it = floats.find(prefix + std::to_string(a));
      const uint32_t expected = it != floats.end() ? memory::Load32(it->second) : (a == 10 ? 0x3F800000u : 0u);
      EXPECT_EQ(d.values[a], expected) << "value " << a;
      right = right && d.values[a] == expected;
    }
    EXPECT_TRUE(right);
    found += right;
  }
  std::printf("-O%d template initialisers read: %d of %zu\n", level, found, routines.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, CompiledLocators, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "O" + std::to_string(i.param); });

}  // namespace
