// The program's locators and the effect templates' reader on routines a compiler wrote: each
// C file of compiled/ in each build (guest_build.h), placed at its routines'
// entries in an image laid out as the disc's, its references linked to values this test plants
// (each distinct), and then the game data resolved as start-up resolves it.
#include "program/compiled_code.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/locators/x86_decoder.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/shell/translation_config.h"
#include "host/testing/guest_test.h"
#include "program/synthetic_disc.h"
#include "title/init/effect_templates.h"

namespace {

using disc::CompiledCode;
using disc::DataSymbol;
using disc::GuestBuild;
using disc::GuestCompiler;
using disc::ImageBuilder;

// The builds whose code takes the shapes the tests of CompiledLocatorsOfBuildsFindingAll pick out in
// it (GCC writes the debris burst's two sound calls apart at -O1, and stores the pixel-shader table's
// entries through a register at -O2). Their code gives every value.
constexpr GuestBuild kBuildsOfTheShapesTested[] = {{GuestCompiler::kClang, '1'}, {GuestCompiler::kClang, '2'},
                                                   {GuestCompiler::kClang, 's'}, {GuestCompiler::kClang, '3'},
                                                   {GuestCompiler::kGcc, 's'}};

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
        std::snprintf(text, sizeof text, "c%c%03d", char('a' + serial_ % 26), n);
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
        Shape(d, b, n);
        break;
    }
    return b;
  }

  // A record the program takes only in a shape of its own, given it over its distinct bytes: the
  // register methods (one register's method word each), the dirty masks (of the marked states only),
  // the pixel-shader definitions (a count of stages, four texture modes and output words of 20 bits
  // each), the display modes (a display's width and height each) and the vertex programs (counts
  // that fit, each ending in an instruction marked final).
  static void Shape(const guest::DataDeclaration& d, std::vector<uint8_t>& b, int n) {
    auto word = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const std::string name = d.name;
    if (name.ends_with("kRegisterMethodTable")) {
      for (size_t i = 0; i < 92; ++i) word(4 * i, 0x40000u | ((0x104u + 4u * uint32_t(i + size_t(n))) & 0x1FFCu));
    } else if (name.ends_with("kRenderStateDirtyMasks") || name.ends_with("kTextureStageDirtyMasks")) {
      const bool render = name.ends_with("kRenderStateDirtyMasks");
      const size_t first = render ? 92 : 12, last = render ? 135 : 21;
      for (size_t i = 0; i < b.size() / 4; ++i) word(4 * i, i < first || i > last ? 0 : 1u << ((i + size_t(n)) % 32));
    } else if (name.ends_with("kPixelShaderDefinitions")) {
      for (size_t i = 0; i < 14; ++i) {
        word(240 * i + 212, 1 + uint32_t(i + size_t(n)) % 8);
        word(240 * i + 216, uint32_t(3 * i + size_t(n)) & 0xFFFFF);
        for (size_t s = 0; s < 8; ++s)
          for (size_t at : {104, 180}) b[240 * i + at + 4 * s + 2] &= 0x0F, b[240 * i + at + 4 * s + 3] = 0;
      }
    } else if (name.ends_with("kDisplayModes")) {
      for (size_t i = 0; i < 5; ++i) {
        word(20 * i, 320 + 16 * uint32_t((i + size_t(n)) % 64));
        word(20 * i + 4, 200 + 8 * uint32_t((i + size_t(n)) % 64));
      }
    } else if (name.ends_with("kVertexProgramImages")) {
      size_t at = 0;
      for (size_t k = 0; k < 12; ++k) {
        const size_t count = 1 + (k + size_t(n)) % 5;
        b[at + 2] = uint8_t(count);
        b[at + 3] = 0;
        at += 4 + 16 * count;
        b[at - 4] |= 1;  // the last instruction's final mark
      }
    }
    EXPECT_EQ(guest::RecordShapeBroken(d, b), "") << name;
  }

  // A constant of the compiled code's own (k_): four printable texts of 15 characters, each word of
  // which but the last of each is a float of an everyday size (12 to 16), all distinct; so that a
  // locator taking one in place of its value takes a text or number its checks may well accept, and
  // the value shows as wrong rather than refused.
  std::vector<uint8_t> CodesOwnConstant() {
    std::vector<uint8_t> b(64, 0);
    const int n = ++constants_;
    for (size_t i = 0; i < 64; ++i)
      if (i % 16 != 15) b[i] = i % 4 == 3 ? 'A' : uint8_t('a' + (n * 7 + int(i) * 3) % 26);
    return b;
  }

  // A value at the next boundary of its own size (a word's, a double's, else 16 bytes) up from the
  // free constants' start; the code's own constants down from their end, 16 bytes apart. The two
  // must not meet.
  uint32_t PlaceConstant(const std::vector<uint8_t>& bytes) {
    const uint32_t align = bytes.size() <= 4 ? 4 : bytes.size() <= 8 ? 8 : 16;
    nextConstant_ = (nextConstant_ + align - 1) & ~(align - 1);
    const uint32_t at = nextConstant_;
    memory::CopyToGuest(at, bytes.data(), bytes.size());
    nextConstant_ += uint32_t(bytes.size());
    EXPECT_LE(nextConstant_, lastCodesConstant_) << "the free constants are full";
    return at;
  }
  uint32_t PlaceCodesOwnConstant() {
    const std::vector<uint8_t> bytes = CodesOwnConstant();
    lastCodesConstant_ = (lastCodesConstant_ - uint32_t(bytes.size())) & ~15u;
    memory::CopyToGuest(lastCodesConstant_, bytes.data(), bytes.size());
    EXPECT_LE(nextConstant_, lastCodesConstant_) << "the free constants are full";
    return lastCodesConstant_;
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
        at = PlaceCodesOwnConstant();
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
    site.bodyEntry = [&](const std::string&, uint32_t size) { return FreeCode(size); };
    site.placedEntry = [&](const std::string& name) {
      auto it = routines_.find(name);
      if (it == routines_.end()) ADD_FAILURE() << name << " is called before it is placed";
      return it == routines_.end() ? 0u : it->second;
    };
    return code.Place(site);
  }

  const std::vector<Planted>& planted() const { return planted_; }
  // Whether an in_ routine of that name is placed.
  bool Holds(const std::string& routine) const { return routines_.count(routine) != 0; }
  // Where a data symbol (k_, v_ or L_) was put; 0 when the code named none such.
  uint32_t AddressOf(const std::string& symbol) const {
    auto it = addresses_.find(symbol);
    return it == addresses_.end() ? 0 : it->second;
  }
  // The data symbols put at an address (or, for a number the code holds, of that value), for the lines
  // that show what a locator chose among.
  std::string SymbolsAt(uint32_t address) const {
    std::string out;
    for (const auto& [name, at] : addresses_)
      if (at == address) out += (out.empty() ? "" : "/") + name;
    return out;
  }

 private:
  int serial_;
  int count_ = 0, constants_ = 0;
  uint32_t nextConstant_ = ImageBuilder::kFreeConstantsBegin;
  uint32_t lastCodesConstant_ = ImageBuilder::kConstantsEnd;
  uint32_t nextVariable_ = 0x4A0000;
  uint32_t nextCode_ = 0x100000;  // where the disc puts the routines whose entries are not known
  std::map<std::string, uint32_t> addresses_;
  std::map<std::string, uint32_t> routines_;  // in_ routines, by name
  std::vector<Planted> planted_;
};

// A routine placed at its entry must not run over another placed one (nor over a routine the
// program binds, which the placement refuses); one placed apart holds the jump at its entry and its
// code where the jump goes.
void ExpectNoOverlap(const std::vector<disc::PlacedRoutine>& all) {
  struct Range {
    const std::string* name;
    uint32_t begin, end;
  };
  std::vector<Range> ranges;
  for (const disc::PlacedRoutine& r : all) {
    if (r.body == r.entry) {
      ranges.push_back({&r.name, r.entry, r.entry + r.size});
    } else {
      ranges.push_back({&r.name, r.entry, r.entry + disc::kEntryJumpBytes});
      ranges.push_back({&r.name, r.body, r.body + r.size});
    }
  }
  for (size_t i = 0; i < ranges.size(); ++i)
    for (size_t j = i + 1; j < ranges.size(); ++j)
      EXPECT_TRUE(ranges[j].begin >= ranges[i].end || ranges[j].end <= ranges[i].begin)
          << *ranges[i].name << " overlaps " << *ranges[j].name;
}

// The code of the routine at `entry`, as the locators walk it (a jump table's cases included).
std::vector<x86::Instruction> CodeOf(uint32_t entry) {
  static const guest::ImageLayout layout = DiscLayout();
  const x86::WalkLimits limits = guest::LocatorWalkLimits(layout);
  const x86::Walk walk = x86::WalkRoutine(x86::RoutineCode(entry, limits), limits);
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

// Every routine the compiled code calls at a guest entry is one the program binds there.
void ExpectBoundCallees(const CompiledCode& code, const std::string& file) {
  for (uint32_t callee : code.Callees())
    EXPECT_NE(dispatch::FindFunction(callee), nullptr) << file << " calls " << std::hex << callee << ", which nothing binds";
}

std::string BuildTestName(const ::testing::TestParamInfo<GuestBuild>& i) {
  std::string name;  // clang_O2_pentium3
  for (char ch : disc::BuildName(i.param))
    if (ch != '-') name.push_back(ch == ' ' ? '_' : ch);
  return name;
}

// The most values each build's code leaves failing safely, the rest found: none at the builds whose
// code the locators read whole; at the others, the values of shapes the locators do not read yet.
// Lower a figure as the locators learn a shape.
struct FailingSafely {
  GuestBuild build;
  size_t most;
};
constexpr FailingSafely kMostFailingSafely[] = {
    {{GuestCompiler::kClang, '1'}, 0},
    {{GuestCompiler::kClang, '2'}, 0},
    {{GuestCompiler::kClang, 's'}, 0},
    {{GuestCompiler::kClang, '3'}, 0},
    {{GuestCompiler::kGcc, '1'}, 0},
    {{GuestCompiler::kGcc, '2'}, 0},
    {{GuestCompiler::kGcc, 's'}, 0},
    {{GuestCompiler::kClang, '2', disc::GuestProcessor::kPentium3}, 0},
    {{GuestCompiler::kGcc, '2', disc::GuestProcessor::kPentium3}, 0},
    {{GuestCompiler::kClang, 's', disc::GuestProcessor::kPentium3}, 0},
    {{GuestCompiler::kClang, '2', disc::GuestProcessor::kI686, true}, 0},
    {{GuestCompiler::kGcc, '2', disc::GuestProcessor::kI686, true}, 0},
    {{GuestCompiler::kGcc, '3'}, 0}};

size_t MostFailingSafely(const GuestBuild& build) {
  for (const FailingSafely& f : kMostFailingSafely)
    if (f.build == build) return f.most;
  ADD_FAILURE() << disc::BuildName(build) << " has no line in kMostFailingSafely";
  return 0;
}

// A distinct number for each build, which the planted texts carry.
int Serial(const GuestBuild& build) {
  for (size_t i = 0; i < std::size(disc::kGuestBuilds); ++i)
    if (disc::kGuestBuilds[i] == build) return int(i) + 1;
  return 0;
}

// The files of a build that hold the routines the program's locators read: those whose code names a
// value the program declares (an L_ symbol), or that hold a routine at the entry a locator starts
// from (its values read in the routines it calls), and the files that hold the in_ routines those
// call. Each goes into the first image that holds none of its routines'
// entries yet (a file that writes routines another one holds in another way goes into a later
// one), once the files whose in_ routines it calls are in that image. The same list for every
// build: a file added to compiled/ is taken without a word here.
std::vector<std::vector<std::string>> LocatorImages(const GuestBuild& build) {
  struct File {
    std::string name;
    std::set<std::string> holds, needs;
  };
  std::vector<File> all;
  std::vector<bool> taken, readsValues;
  for (const disc::CompiledObject& o : disc::CompiledObjects()) {
    if (!(o.build == build)) continue;
    const CompiledCode code({o.bytes, o.size});
    const std::vector<std::string> holds = code.Routines(), needs = code.RoutinesOfOthers();
    bool locators = false;
    for (const DataSymbol& d : code.DataSymbols()) locators = locators || !d.declaration.empty();
    for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations()) {
      char name[16];
      std::snprintf(name, sizeof name, "at_%X", l.locator.routine);
      locators = locators || (l.locator.routine && std::find(holds.begin(), holds.end(), name) != holds.end());
    }
    all.push_back({o.name, {holds.begin(), holds.end()}, {needs.begin(), needs.end()}});
    taken.push_back(locators);
    readsValues.push_back(locators);
  }
  // And the files that hold the in_ routines a taken file calls (their code reaches the values).
  for (bool more = true; more;) {
    more = false;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t k = 0; k < all.size() && !taken[i]; ++k)
        if (taken[k])
          for (const std::string& r : all[k].needs)
            if (r.rfind("in_", 0) == 0 && all[i].holds.count(r)) taken[i] = more = true;
  }
  // A taken file of in_ routines alone that names no value and calls no other file (the C
  // runtime's) goes into every image whose files call it, before the first of them.
  std::vector<File> files, shared;
  for (size_t i = 0; i < all.size(); ++i) {
    if (!taken[i]) continue;
    const bool alone = all[i].needs.empty() && !readsValues[i] &&
                       std::all_of(all[i].holds.begin(), all[i].holds.end(), [](const std::string& r) { return r.rfind("in_", 0) == 0; });
    (alone ? shared : files).push_back(all[i]);
  }
  auto sharedHolder = [&](const std::string& routine) -> const File* {
    for (const File& f : shared)
      if (f.holds.count(routine)) return &f;
    return nullptr;
  };
  std::vector<std::vector<std::string>> images;
  std::vector<std::set<std::string>> held;
  std::vector<bool> done(files.size(), false);
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < files.size(); ++i) {
      if (done[i]) continue;
      for (size_t k = 0; k <= images.size() && !done[i]; ++k) {
        if (k == images.size()) {
          images.emplace_back();
          held.emplace_back();
        }
        bool clash = false, ready = true;
        for (const std::string& r : files[i].holds) clash = clash || (r.rfind("at_", 0) == 0 && held[k].count(r));
        for (const std::string& r : files[i].needs) ready = ready && (held[k].count(r) || sharedHolder(r));
        if (clash) continue;
        if (ready) {
          for (const std::string& r : files[i].needs)
            if (const File* holder = held[k].count(r) ? nullptr : sharedHolder(r)) {
              images[k].push_back(holder->name);
              held[k].insert(holder->holds.begin(), holder->holds.end());
            }
          images[k].push_back(files[i].name);
          held[k].insert(files[i].holds.begin(), files[i].holds.end());
          done[i] = progress = true;
        }
        break;
      }
      if (!images.empty() && images.back().empty()) {
        images.pop_back();
        held.pop_back();
      }
    }
  }
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(done[i]) << files[i].name << " calls an in_ routine no file of its image holds";
  return images;
}

// What became of a planted value once the game data is resolved.
struct Outcome {
  enum What : uint8_t { kFound, kFailedSafely, kWrong };
  What what = kFound;
  std::string name, kind, locator;
  std::string line;  // the note that says what its locator did
};

// What the last step of a locator of the image's values chose among, when that was more than one
// (guest::LocatorChoices), shown with the symbols planted at its candidates.
struct ChoiceSeen {
  std::string name, locator, candidates;
  guest::Chosen chosen = guest::Chosen::kAlone;
  bool taken = false;
};

class CompiledCodeTest : public testing_guest::GuestTest {
 protected:
  // The log lines that name a value (why its locator found nothing), from line `from` on.
  std::string LinesAbout(const std::string& name, size_t from = 0) const {
    std::string out;
    const std::vector<std::string> lines = LogLines();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(name + " ") != std::string::npos || lines[i].find(name + ":") != std::string::npos)
        out += lines[i] + "\n";
    return out;
  }

  // A fresh image: the image's range cleared and the unlocated data written again.
  static void ClearImage() {
    memory::Reset(ImageBuilder::kCodeBegin, ImageBuilder::kDataEnd - ImageBuilder::kCodeBegin);
    guest::WriteUnlocatedData();
  }

  // Places the files of the build that hold the in_ routines the code calls and the image does not
  // hold yet (the C runtime's among them); their routines added to `placed`.
  static void PlaceWhatItCalls(CompiledImage& image, const CompiledCode& code, const GuestBuild& build,
                               std::vector<disc::PlacedRoutine>* placed = nullptr) {
    for (const std::string& needed : code.RoutinesOfOthers()) {
      if (image.Holds(needed)) continue;
      for (const disc::CompiledObject& o : disc::CompiledObjects()) {
        if (!(o.build == build)) continue;
        const CompiledCode other({o.bytes, o.size});
        const std::vector<std::string> holds = other.Routines();
        if (std::find(holds.begin(), holds.end(), needed) == holds.end()) continue;
        PlaceWhatItCalls(image, other, build, placed);
        for (const disc::PlacedRoutine& r : image.Place(other))
          if (placed) placed->push_back(r);
        break;
      }
    }
  }

  // Places the files' routines in the image, each file's callees bound, after the routines of other
  // files they call that the image does not hold yet.
  static std::vector<disc::PlacedRoutine> PlaceFiles(CompiledImage& image, const std::vector<std::string>& files,
                                                     const GuestBuild& build) {
    std::vector<disc::PlacedRoutine> placed;
    for (const std::string& file : files) {
      const disc::CompiledObject& o = disc::FindCompiledObject(file, build);
      CompiledCode code({o.bytes, o.size});
      ExpectBoundCallees(code, file);
      PlaceWhatItCalls(image, code, build, &placed);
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

  // What became of each value planted for the image's code once the game data is resolved: found
  // (taken from the image, and the planted value), failed safely (its stand-in kept, its note
  // saying why) or wrong (taken, and not the planted value). Log lines before `from` are an
  // earlier image's.
  std::vector<Outcome> Outcomes(const CompiledImage& image, size_t from = 0) const {
    std::vector<Outcome> out;
    for (const Planted& p : image.planted()) {
      for (uint32_t element : p.elements) {
        Outcome o;
        o.name = guest::ElementName(*p.declaration, element);
        o.kind = p.kind;
        const guest::Locator* l = LocatorOf(*p.declaration, element);
        if (!l) {
          ADD_FAILURE() << o.name << " has no locator";
          continue;
        }
        o.locator = guest::LocatorText(*l);
        const uint32_t at = p.declaration->address + element * ElementBytes(*p.declaration);
        guest::ElementAt where;
        EXPECT_TRUE(guest::FindElement(at, &where)) << o.name;
        std::vector<uint8_t> now(p.bytes.size());
        memory::CopyFromGuest(now.data(), at, now.size());
        const bool same = now == p.bytes &&
                          (p.declaration->type != guest::ValueType::kText || memory::Load8(at + uint32_t(now.size())) == 0);
        o.what = where.source != guest::ElementSource::kLocated ? Outcome::kFailedSafely
                 : same                                         ? Outcome::kFound
                                                                : Outcome::kWrong;
        o.line = LinesAbout(o.name, from);
        out.push_back(std::move(o));
      }
    }
    return out;
  }

  // Every value planted for the image's code is the one its locator found; the counts by the
  // locator's kind, found and asked.
  std::map<std::string, std::pair<int, int>> ExpectEveryPlantedValueFound(const CompiledImage& image,
                                                                          const GuestBuild& build) {
    std::map<std::string, std::pair<int, int>> byKind;
    for (const Outcome& o : Outcomes(image)) {
      auto& count = byKind[o.kind];
      ++count.second;
      count.first += o.what == Outcome::kFound;
      EXPECT_EQ(o.what, Outcome::kFound) << o.name << " by " << disc::BuildName(build) << ": " << o.locator << "\n"
                                         << o.line;
    }
    return byKind;
  }

  // Every locator file of the build placed in its images and the game data resolved in each: the
  // files placed, and what became of each value planted.
  struct Tally {
    size_t files = 0, placed = 0;
    std::vector<std::string> unplaced;  // each with why
    std::vector<Outcome> values;
    std::vector<ChoiceSeen> choices;  // the locators whose last step chose among more than one
    size_t callsByPlace = 0;          // locators that took a call of their way by its place among several
    size_t Count(Outcome::What what) const {
      return size_t(std::count_if(values.begin(), values.end(), [&](const Outcome& o) { return o.what == what; }));
    }
  };
  Tally PlaceEveryLocatorFile(const GuestBuild& build) {
    Tally t;
    int image = 0;
    for (const std::vector<std::string>& files : LocatorImages(build)) {
      ClearImage();
      CompiledImage compiled(Serial(build) * 10 + image++);
      std::vector<disc::PlacedRoutine> placed;
      for (const std::string& file : files) {
        ++t.files;
        const disc::CompiledObject& o = disc::FindCompiledObject(file, build);
        try {
          const CompiledCode code({o.bytes, o.size});
          ExpectBoundCallees(code, file);
          for (const disc::PlacedRoutine& r : compiled.Place(code)) placed.push_back(r);
          ++t.placed;
        } catch (const std::exception& e) {
          t.unplaced.push_back(file + ": " + e.what());
        }
      }
      ExpectNoOverlap(placed);
      const size_t from = LogLines().size();
      guest::ResolveGameData(DiscLayout(), {});
      ExpectRoutinesHoldTheirLocatorsValues(compiled, placed);
      for (Outcome& o : Outcomes(compiled, from)) t.values.push_back(std::move(o));
      std::set<std::pair<uint32_t, uint32_t>> planted;  // declaration address, element
      for (const Planted& p : compiled.planted())
        for (uint32_t element : p.elements) planted.insert({p.declaration->address, element});
      for (const guest::LocatorChoice& c : guest::LocatorChoices()) {
        if (!planted.count({c.locator.address, c.locator.element})) continue;
        t.callsByPlace += c.callsByPlace > 0;
        if (c.candidates.size() + c.unfollowed < 2) continue;
        ChoiceSeen seen{c.locator.name + (c.locator.element ? "[" + std::to_string(c.locator.element) + "]" : ""),
                        guest::LocatorText(c.locator.locator), "", c.chosen, c.taken};
        for (uint32_t v : c.candidates) {
          char shown[16];
          std::snprintf(shown, sizeof shown, "%X", v);
          const std::string symbols = compiled.SymbolsAt(v);
          seen.candidates += (seen.candidates.empty() ? "" : ", ") + std::string(shown) +
                             (symbols.empty() ? "" : " " + symbols);
        }
        if (c.unfollowed) seen.candidates += ", and " + std::to_string(c.unfollowed) + " not followed";
        t.choices.push_back(std::move(seen));
      }
    }
    return t;
  }
};

// The tests of one build's code, and those that compare what the builds' code does.
class CompiledLocators : public CompiledCodeTest, public ::testing::WithParamInterface<GuestBuild> {};
class CompiledCodeAcrossBuilds : public CompiledCodeTest {
 protected:
  // A fresh image holding one file of a build.
  // (After the files that hold the in_ routines its code calls.)
  static CompiledImage Alone(const char* file, const GuestBuild& build) {
    ClearImage();
    CompiledImage image(Serial(build));
    const CompiledCode code = ObjectOf(file, build);
    PlaceWhatItCalls(image, code, build);
    image.Place(code);
    return image;
  }
  static CompiledCode ObjectOf(const char* file, const GuestBuild& build) {
    const disc::CompiledObject& o = disc::FindCompiledObject(file, build);
    return CompiledCode({o.bytes, o.size});
  }
};
// The same, for what the builds of the shapes tested show.
class CompiledLocatorsOfBuildsFindingAll : public CompiledLocators {};

// The values every locator file holds, by each build: the files placed (each at its entries, a
// routine too long for its room there placed apart behind a jump), and every value planted found,
// failed safely or wrong: none is ever taken wrong; the builds whose code the locators read whole
// give every one, the others leave no more failing safely (each printed with its locator's line)
// than kMostFailingSafely says. No value is taken by its place in code order among several.
TEST_P(CompiledLocators, EveryLocatorFindsItsValueInTheCompiledCode) {
  const GuestBuild build = GetParam();
  const Tally t = PlaceEveryLocatorFile(build);
  std::printf("%-22s files placed %zu of %zu, values %zu: found %zu, failed safely %zu, wrong %zu\n",
              disc::BuildName(build).c_str(), t.placed, t.files, t.values.size(), t.Count(Outcome::kFound),
              t.Count(Outcome::kFailedSafely), t.Count(Outcome::kWrong));
  for (const Outcome& o : t.values)
    if (o.what != Outcome::kFound)
      std::printf("  %s %s (%s): %s\n%s", o.what == Outcome::kWrong ? "wrong" : "failed safely", o.name.c_str(),
                  o.kind.c_str(), o.locator.c_str(), o.line.c_str());
  EXPECT_GT(t.files, 25u);
  EXPECT_EQ(t.placed, t.files) << ::testing::PrintToString(t.unplaced);
  EXPECT_EQ(t.Count(Outcome::kWrong), 0u);
  EXPECT_LE(t.Count(Outcome::kFailedSafely), MostFailingSafely(build));
  std::map<std::string, std::pair<int, int>> byKind;
  for (const Outcome& o : t.values) {
    ++byKind[o.kind].second;
    byKind[o.kind].first += o.what == Outcome::kFound;
  }
  for (const auto& [kind, count] : byKind)
    std::printf("%-10s %-40s found %d of %d\n", disc::BuildName(build).c_str(), kind.c_str(), count.first, count.second);
  // The locators whose last step chose among more than one, and how.
  std::map<guest::Chosen, size_t> byHow;
  for (const ChoiceSeen& c : t.choices) ++byHow[c.chosen];
  std::printf("%-22s locators choosing among more than one: %zu (by code position %zu, in the order calls run %zu, by "
              "a record's place %zu); locators taking a call of their way by its place among several: %zu\n",
              disc::BuildName(build).c_str(), t.choices.size(), byHow[guest::Chosen::kByCodeOrder],
              byHow[guest::Chosen::kByRunOrder], byHow[guest::Chosen::kByRecord], t.callsByPlace);
  for (const ChoiceSeen& c : t.choices) {
    std::printf("  %s %s (%s), %s: %s\n", c.name.c_str(), guest::ChosenText(c.chosen), c.taken ? "taken" : "not taken",
                c.locator.c_str(), c.candidates.c_str());
    EXPECT_FALSE(c.chosen == guest::Chosen::kByCodeOrder && c.taken)
        << c.name << " takes its value by its place in code order among " << c.candidates;
  }
}

// A routine longer than its room before the program's next bound routine (one bound inside its
// bytes) goes to free code of its own, with a jump there at its entry, and is read there: the debris
// burst's constructor holds its seven names wherever it lies. With no room for the jump, it is refused.
TEST_P(CompiledLocators, ARoutineLongerThanItsRoomIsPlacedApartBehindAJumpAtItsEntry) {
  const GuestBuild build = GetParam();
  constexpr uint32_t kEntry = 0x2E9C8;
  InstallRaw(kEntry + 0x40, [](X86Context&) {});  // a routine bound inside the constructor's bytes
  CompiledImage image(Serial(build));
  const std::vector<disc::PlacedRoutine> placed = PlaceFiles(image, {"debris_burst"}, build);
  const disc::PlacedRoutine* ctor = nullptr;
  for (const disc::PlacedRoutine& r : placed)
    if (r.name == "at_2E9C8") ctor = &r;
  ASSERT_NE(ctor, nullptr);
  ASSERT_GT(ctor->size, 0x40u);
  EXPECT_TRUE(ctor->body < kEntry || ctor->body >= kEntry + 0x40) << std::hex << ctor->body;
  EXPECT_EQ(memory::Load8(kEntry), 0xE9);
  EXPECT_EQ(memory::Load32(kEntry + 1), ctor->body - (kEntry + disc::kEntryJumpBytes));
  for (uint32_t a = kEntry + disc::kEntryJumpBytes; a < kEntry + 0x40; ++a) EXPECT_EQ(memory::Load8(a), 0) << std::hex << a;
  const disc::CompiledObject& o = disc::FindCompiledObject("debris_burst", build);
  const CompiledCode code({o.bytes, o.size});
  EXPECT_EQ(CallsIn(kEntry, 0x53968), CallsIn(ctor->body, 0x53968));
  EXPECT_GT(CallsIn(kEntry, 0x53968), 0u);
  guest::ResolveGameData(DiscLayout(), {});
  const std::vector<Outcome> outcomes = Outcomes(image);
  EXPECT_EQ(outcomes.size(), 7u);
  for (const Outcome& o : outcomes) EXPECT_EQ(o.what, Outcome::kFound) << o.name << "\n" << o.line;

  // No room at the entry for the jump: refused.
  ClearImage();
  InstallRaw(kEntry + 3, [](X86Context&) {});
  CompiledImage tight(Serial(build));
  try {
    tight.Place(code);
    ADD_FAILURE() << "placed with 3 bytes of room";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr(" at 0002E9C8) runs past the routine bound at 0002E9CB"));
  }
}

// The names the compiler gives the title's C runtime stand for the runtime's own; a clone's name is
// its routine's and the compiler's suffix, and nothing else is one.
TEST(CompiledCodeNames, TheRuntimesNamesAndAClonesAreTold) {
  for (const auto& [symbol, name] : std::vector<std::pair<const char*, const char*>>{
           {"___security_cookie", disc::kStackCookieVariable},
           {"@__security_check_cookie@4", disc::kStackCookieCheck},
           {"__chkstk", disc::kStackProbe},
           {"_at_5E193", "at_5E193"},
           {"@in_FilterAxisDeadZone@4", "in_FilterAxisDeadZone"},
           {"___stack_chk_guard", "__stack_chk_guard"}})
    EXPECT_EQ(disc::SymbolName(symbol), name) << symbol;
  for (const auto& [name, clone] : std::vector<std::pair<const char*, bool>>{
           {"in_SpawnDebrisPieces.constprop.0", true},
           {"at_2E9C8.cold", true},
           {"in_ProcessPad.isra.12", true},
           {"in_ProcessPad.part.0.constprop.1", true},
           {"in_ProcessPad", false},
           {".text", false},
           {".text$in_ProcessPad.isra.0", false},
           {"in_ProcessPad.isra", true},
           {"in_ProcessPad.lto.0", false},
           {"in_ProcessPad.isra.x", false},
           {"in_ProcessPad..isra", false}})
    EXPECT_EQ(disc::CloneName(name), clone) << name;
}

// The stack cookie of the builds that carry one: a word of the title's variables (put where the
// image's variables go), its check a routine of the title's C runtime in free code that compares
// ecx with that word, which each routine with a cookie calls after reading the word; the builds
// without cookies name neither.
TEST_P(CompiledLocators, TheStackCookieIsAWordOfTheTitlesVariablesAndItsCheckARoutineOfItsRuntime) {
  const GuestBuild build = GetParam();
  CompiledImage image(Serial(build));
  const std::vector<disc::PlacedRoutine> placed = PlaceFiles(image, {"front_end_actions"}, build);
  const uint32_t cookie = image.AddressOf(disc::kStackCookieVariable);
  if (!disc::CarriesStackCookies(build)) {
    EXPECT_EQ(cookie, 0u);
    EXPECT_FALSE(image.Holds(disc::kStackCookieCheck));
    return;
  }
  ASSERT_TRUE(image.Holds(disc::kStackCookieCheck));
  EXPECT_GE(cookie, 0x4A0000u) << "among the variables";
  EXPECT_LT(cookie, ImageBuilder::kDataEnd);
  uint32_t check = 0;
  for (const disc::PlacedRoutine& r : placed)
    if (r.name == disc::kStackCookieCheck) check = r.entry;
  ASSERT_NE(check, 0u);
  EXPECT_EQ(dispatch::FindFunction(check), nullptr) << "in free code, where nothing of the program is bound";
  EXPECT_EQ(memory::Load16(check), 0x0D3B) << "cmp ecx, [the cookie]";
  EXPECT_EQ(memory::Load32(check + 2), cookie);
  size_t checked = 0;
  for (const disc::PlacedRoutine& r : placed) {
    if (r.name.rfind("in_", 0) != 0 || r.name == disc::kStackCookieCheck || CallsIn(r.body, check) == 0) continue;
    ++checked;
    size_t reads = 0;
    for (const x86::Instruction& in : CodeOf(r.body)) reads += in.HasAbsoluteOperand() && in.OperandAddress() == cookie;
    EXPECT_GE(reads, 1u) << r.name << " reads the cookie";
  }
  EXPECT_GT(checked, 0u) << "no routine of the file checks its cookie";
}

// A compiler's clone of a routine (GCC's constant-propagated one among them) is a routine of its own:
// placed in free code, where the routine of its object that uses it calls it, and read there.
TEST_F(CompiledCodeAcrossBuilds, ACompilersCloneIsPlacedInFreeCodeWhereItsCallerCallsIt) {
  size_t clones = 0;
  for (const disc::CompiledObject& o : disc::CompiledObjects()) {
    const CompiledCode code({o.bytes, o.size});
    const std::vector<std::string> names = code.Clones();
    if (names.empty()) continue;
    SCOPED_TRACE(std::string(o.name) + " by " + disc::BuildName(o.build));
    ClearImage();
    CompiledImage image(Serial(o.build));
    PlaceWhatItCalls(image, code, o.build);
    const std::vector<disc::PlacedRoutine> placed = image.Place(code);
    for (const disc::PlacedRoutine& clone : placed) {
      if (std::find(names.begin(), names.end(), clone.name) == names.end()) continue;
      ++clones;
      EXPECT_TRUE(image.Holds(clone.name)) << "placed as an in_ routine is";
      EXPECT_EQ(clone.body, clone.entry);
      EXPECT_GE(clone.entry, 0x100000u);
      EXPECT_EQ(dispatch::FindFunction(clone.entry), nullptr);
      size_t calls = 0;
      for (const disc::PlacedRoutine& r : placed)
        if (&r != &clone) calls += CallsIn(r.body, clone.entry);
      EXPECT_GT(calls, 0u) << clone.name << " is called by no routine of its object";
    }
    guest::ResolveGameData(DiscLayout(), {});
    ExpectEveryPlantedValueFound(image, o.build);
  }
  EXPECT_GT(clones, 0u) << "no build clones a routine";
}

// SetRenderStateCached's two tables, each the one whose entry the code hands to the register write
// or ors into the dirty word, read by a state it keeps below the table's count: found by every
// compiler at every level, those that lay the dirty masks' branch out first among them.
TEST_F(CompiledCodeAcrossBuilds, TheRenderStateTablesAreToldApartWhicheverBranchComesFirst) {
  std::set<bool> masksFirst;
  for (const GuestBuild& build : disc::kGuestBuilds) {
    SCOPED_TRACE(disc::BuildName(build));
    CompiledImage image = Alone("platform", build);
    const uint32_t methods = image.AddressOf("L_kRegisterMethodTable"), masks = image.AddressOf("L_kRenderStateDirtyMasks");
    ASSERT_NE(methods, 0u);
    ASSERT_NE(masks, 0u);
    std::vector<uint32_t> order;
    for (const x86::Instruction& in : CodeOf(0x1409DE))
      if (in.HasTableOperand() && (in.OperandAddress() == methods || in.OperandAddress() == masks))
        order.push_back(in.OperandAddress());
    ASSERT_EQ(order.size(), 2u);
    masksFirst.insert(order[0] == masks);
    guest::ResolveGameData(DiscLayout(), {});
    for (const char* name : {"kRegisterMethodTable", "kRenderStateDirtyMasks", "kTextureStageDirtyMasks"}) {
      const Outcome* o = nullptr;
      const std::vector<Outcome> all = Outcomes(image);
      for (const Outcome& x : all)
        if (x.name == name) o = &x;
      ASSERT_NE(o, nullptr) << name;
      EXPECT_EQ(o->what, Outcome::kFound) << name << "\n" << o->line;
    }
  }
  EXPECT_EQ(masksFirst, (std::set<bool>{false, true})) << "every build lays the two branches out alike";
}

// The hit sound's format and the first contact's, handed to sprintf in two branches a compiler lays
// out in either order: neither ever takes the other's text; where found, each is its own.
TEST_F(CompiledCodeAcrossBuilds, TheHitSoundsFormatIsNeverItsNeighboursText) {
  std::set<bool> hitFirst;
  for (const GuestBuild& build : disc::kGuestBuilds) {
    SCOPED_TRACE(disc::BuildName(build));
    CompiledImage image = Alone("virtual_slots", build);
    const uint32_t first = image.AddressOf("L_kFirstContactFormat"), hit = image.AddressOf("L_kHitSoundFormat");
    std::vector<uint32_t> order;
    for (const x86::Instruction& in : CodeOf(memory::Load32(0x1C591C + 4 * 22)))
      if (in.immediateSize == 4 && (in.immediate == first || in.immediate == hit)) order.push_back(in.immediate);
    ASSERT_EQ(order.size(), 2u);
    hitFirst.insert(order[0] == hit);
    guest::ResolveGameData(DiscLayout(), {});
    for (const Outcome& x : Outcomes(image))
      if (x.name == "kFirstContactFormat" || x.name == "kHitSoundFormat")
        EXPECT_NE(x.what, Outcome::kWrong) << x.name << "\n" << x.line;
  }
  EXPECT_EQ(hitFirst, (std::set<bool>{false, true})) << "every build lays the two branches out alike";
}

// A register-method table of the wrong shape (masks where the methods belong) is refused, and the
// log names it with what goes without it; the dirty masks beside it are found.
TEST_P(CompiledLocatorsOfBuildsFindingAll, ARecordOfTheWrongShapeIsRefusedAndNamed) {
  const GuestBuild build = GetParam();
  CompiledImage image(Serial(build));
  PlaceFiles(image, {"draw_layers", "platform"}, build);
  const uint32_t methods = image.AddressOf("L_kRegisterMethodTable");
  ASSERT_NE(methods, 0u);
  for (uint32_t i = 0; i < 92; ++i) memory::Store32(methods + 4 * i, 1u << (i % 32));
  guest::ResolveGameData(DiscLayout(), {});
  for (const Outcome& o : Outcomes(image)) {
    if (o.name == "kRegisterMethodTable")
      EXPECT_EQ(o.what, Outcome::kFailedSafely);
    else
      EXPECT_EQ(o.what, Outcome::kFound) << o.name;
  }
  char line[256];
  std::snprintf(line, sizeof line,
                "error: game data: kRegisterMethodTable stands in (a record of 368 bytes): what its locator found is "
                "refused: the record at %08X is not a table of the register methods of 92 render states: the entry "
                "of state 0, 0x00000001, is no register's method word; without it, render states 0 to 91 are written "
                "to the wrong registers of the device",
                methods);
  EXPECT_TRUE(LogContains(line)) << line;
}

// The program's names list copied whole under [game_data], as its heading invites, takes from the
// table only what no locator finds: every value of the compiled code is still the disc's.
TEST_P(CompiledLocatorsOfBuildsFindingAll, TheNamesListCopiedWholeIntoTheTableLeavesTheDiscsValuesInPlace) {
  const GuestBuild build = GetParam();
  const std::vector<std::vector<std::string>> images = LocatorImages(build);
  ASSERT_FALSE(images.empty());
  CompiledImage image(Serial(build));
  PlaceFiles(image, images[0], build);
  translation::Config config;
  std::string error;
  ASSERT_TRUE(translation::ParseConfig("[game_data]\n" + guest::GameDataNames(), "names.toml", config, &error)) << error;
  ASSERT_GT(config.gameData.size(), 1000u);
  const guest::GameDataCount n = guest::ResolveGameData(DiscLayout(), config.gameData);
  EXPECT_EQ(n.fromTable, config.gameData.size());
  EXPECT_EQ(n.tableRefused, 0u);
  ExpectEveryPlantedValueFound(image, build);
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("instead of the disc's"), std::string::npos) << line;
}

// The debris burst's constructor, whose two branches' last calls of FindPackItem the compiler
// merges into one that the first branch jumps to: each of the seven names (the two packs, the
// four models, the burst's sound) is the one its call hands on in that branch's order, the burst
// sound third although its call lies after the falling branch's.
TEST_P(CompiledLocatorsOfBuildsFindingAll, TheCallsOfAMergedTailCountWhereEachBranchLeavesForIt) {
  const GuestBuild build = GetParam();
  CompiledImage image(Serial(build));
  PlaceFiles(image, {"debris_burst"}, build);
  EXPECT_EQ(CallsIn(0x2E9C8, 0x53968), 5u) << "the two branches' sounds share one call";
  guest::ResolveGameData(DiscLayout(), {});
  std::set<std::string> names;
  for (const Planted& p : image.planted()) names.insert(p.declaration->name);
  EXPECT_EQ(names, (std::set<std::string>{"kBurstModelPack", "kBurstModelA",
                                          "kBurstModelB", "kBurstSound",
                                          "kDebrisModelPack", "kDebrisModelA",
                                          "kDebrisModelB"}));
  const auto counts = ExpectEveryPlantedValueFound(image, build);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->second, std::make_pair(7, 7));
}

// The pixel-shader table's fourteen entries stored entry by entry or definition by definition: the
// definitions are found where they begin either way, although the table's entry 7 (which points at
// the first definition) is the eighth store in one order only.
TEST_P(CompiledLocatorsOfBuildsFindingAll, ThePixelShaderDefinitionsAreFoundWhateverTheOrderOfTheTablesStores) {
  const GuestBuild build = GetParam();
  for (const auto& [file, eighth] : std::vector<std::pair<const char*, uint32_t>>{{"render_device", 0},
                                                                                 {"render_device_in_definition_order", 7}}) {
    SCOPED_TRACE(file);
    ClearImage();
    CompiledImage image(Serial(build));
    PlaceFiles(image, {file}, build);
    const uint32_t definitions = image.AddressOf("L_kPixelShaderDefinitions");
    ASSERT_NE(definitions, 0u);
    std::vector<uint32_t> stores;
    for (uint32_t a : StoredImmediatesIn(0x141D5D))
      if (a >= definitions && a < definitions + 14 * 240) stores.push_back(a);
    ASSERT_EQ(stores.size(), 14u);
    EXPECT_EQ(stores[7], definitions + 240 * eighth);
    guest::ResolveGameData(DiscLayout(), {});
    ExpectEveryPlantedValueFound(image, build);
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
TEST_P(CompiledLocatorsOfBuildsFindingAll, ValuesReadInTheSameWayAsANeighbourAreToldFromIt) {
  const GuestBuild build = GetParam();
  CompiledImage image(Serial(build));
  PlaceFiles(image, {"characters"}, build);
  const std::vector<uint32_t> ringReads = FloatReadsIn(0x137186);
  ASSERT_FALSE(ringReads.empty());
  EXPECT_EQ(ringReads[0], image.AddressOf("k_ringHeightOffset"));
  EXPECT_NE(image.AddressOf("L_kNpc08RingForwardOffset"), 0u);
  guest::ResolveGameData(DiscLayout(), {});
  std::set<const guest::DataDeclaration*> planted;
  for (const Planted& p : image.planted()) planted.insert(p.declaration);
  for (const char* name : {"kNpc08RingForwardOffset", "kN9SizeFactor", "kBombSizeFactor", "kBombRadius"})
    EXPECT_TRUE(planted.count(Declaration(name))) << name;
  ExpectEveryPlantedValueFound(image, build);
}

// Neighbours of the game's own kind of values: the present reads the brightness multiplier (0.01) and
// limit (0.5) in the ranges of the ramp's input step and rounding term, and the map mesh its tile's
// size and far offset (16, 15.5) and the 1.0 of its depth beside the near offset, all of them loaded
// before the loops that use them. Each value is the one its locator finds, at its own address.
TEST_P(CompiledLocatorsOfBuildsFindingAll, NeighboursInTheRangeOfAValueAreToldFromIt) {
  const GuestBuild build = GetParam();
  CompiledImage image(Serial(build));
  PlaceFiles(image, {"draw_layers", "platform", "map_mesh"}, build);
  const std::pair<const char*, float> values[] = {
      {"L_kBrightnessMultiplier", 0.01f}, {"L_kBrightnessLimit", 0.5f},    {"L_kGammaBase", 1.5f},
      {"L_kRampInputStep", 1.0f / 255.0f}, {"L_kRampOutputScale", 255.0f}, {"L_kRampRounding", 0.5f},
      {"L_kMapTileTexels", 16.0f},         {"L_kMapTexFarOffset", 15.5f},  {"k_mapOne", 1.0f},
      {"L_kMapTexNearOffset", 0.5f}};
  for (const auto& [symbol, value] : values) {
    const uint32_t at = image.AddressOf(symbol);
    ASSERT_NE(at, 0u) << symbol;
    memory::StoreF32(at, value);
  }
  guest::ResolveGameData(DiscLayout(), {});
  for (const auto& [symbol, value] : values) {
    const std::string name(symbol);
    if (name.rfind("L_", 0) != 0) continue;
    const guest::DataDeclaration* d = Declaration(name.substr(2));
    ASSERT_NE(d, nullptr) << name;
    guest::ElementAt where;
    ASSERT_TRUE(guest::FindElement(d->address, &where)) << name;
    EXPECT_EQ(where.source, guest::ElementSource::kLocated) << name << "\n" << LinesAbout(name.substr(2));
    EXPECT_EQ(memory::LoadF32(d->address), value) << name;
  }
}

// The twelve item-kind extensions, found whether the code compares with each in turn or runs
// one compare in a loop over a table of them.
TEST_P(CompiledLocatorsOfBuildsFindingAll, TheItemKindsExtensionsAreFoundInTwelveComparesOrInTheTableALoopWalks) {
  const GuestBuild build = GetParam();
  for (const auto& [file, compares] : std::vector<std::pair<const char*, size_t>>{{"pack_item_kinds", 12}, {"pack_item_kinds_loop", 1}}) {
    SCOPED_TRACE(file);
    ClearImage();
    CompiledImage image(Serial(build));
    PlaceFiles(image, {file}, build);
    EXPECT_EQ(CallsIn(0x52D4E, 0x1630B0), compares);
    guest::ResolveGameData(DiscLayout(), {});
    int extensions = 0;
    for (const Planted& p : image.planted()) extensions += std::string(p.declaration->name) == "kPackItemExtensions";
    EXPECT_EQ(extensions, 12);
    ExpectEveryPlantedValueFound(image, build);
  }
}

// The template initialisers: each read from its compiled code gives its template, the row's
// lifetime class, kind, draw group and known colours, no expiry routine, and each size either
// the image's float the code reads or the 0 (sizes) and 1 (acceleration) it writes itself.
TEST_P(CompiledLocators, EveryTemplateInitialiserIsReadFromTheCompiledCode) {
  const GuestBuild build = GetParam();
  CompiledImage image(Serial(build));
  const disc::CompiledObject& o = disc::FindCompiledObject("effect_templates", build);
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
    site.bodyEntry = [&](const std::string&, uint32_t size) { return image.FreeCode(size); };
    routines = code.Place(site);
  }
  ASSERT_GE(routines.size(), 40u);
  ExpectNoOverlap(routines);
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
  size_t apart = 0;
  for (const disc::PlacedRoutine& r : routines) apart += r.body != r.entry;
  std::printf("%s template initialisers read: %d of %zu (%zu placed apart behind a jump)\n",
              disc::BuildName(build).c_str(), found, routines.size(), apart);
}

INSTANTIATE_TEST_SUITE_P(Builds, CompiledLocators, ::testing::ValuesIn(disc::kGuestBuilds), BuildTestName);
INSTANTIATE_TEST_SUITE_P(Builds, CompiledLocatorsOfBuildsFindingAll, ::testing::ValuesIn(kBuildsOfTheShapesTested),
                         BuildTestName);

}  // namespace
