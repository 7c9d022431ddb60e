/*
 * Parses an i386 COFF object into sections and symbols, then lays its routines and constants into
 * the guest image and patches their references. The constructor copies what it needs out of the
 * input, so the queries and Place can run after the input is gone. Symbol names steer the work:
 * decoration is stripped, then the prefix decides between a guest entry, free code, a data lookup
 * and an outside address. Place settles section addresses before it applies relocations, so
 * references may point forward. An in_ routine of another object must be placed before its caller.
 * The last functions select and name compiler builds.
 */
#include "program/compiled_code.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/runtime/dispatch.h"

namespace disc {
namespace {

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kRelocationDir32 = 0x06, kRelocationRel32 = 0x14;
constexpr uint8_t kStorageExternal = 2, kStorageStatic = 3;
constexpr uint32_t kSectionCode = 0x20, kSectionUninitialised = 0x80, kSectionInfo = 0x200, kSectionRemove = 0x800,
                   kSectionWritable = 0x80000000;
// Where calls of routines the image gives no entry for go: outside the image, one address each.
constexpr uint32_t kOutsideCallsBegin = 0xFFF00000;

// Copies the bytes because the offset may be unaligned: symbol records are 18 bytes long and
// relocation records 10.
uint32_t Read32(std::span<const uint8_t> b, size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("compiled object: read past its end");
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t Read16(std::span<const uint8_t> b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("compiled object: read past its end");
  return uint16_t(b[at] | b[at + 1] << 8);
}

// Reads up to the zero byte or the end of the object, so an offset past the end gives an empty
// string instead of an exception.
std::string StringAt(std::span<const uint8_t> b, size_t stringTable, uint32_t offset) {
  std::string s;
  for (size_t at = stringTable + offset; at < b.size() && b[at]; ++at) s.push_back(char(b[at]));
  return s;
}

// Takes one to eight digits, so the value fits 32 bits without overflow. On failure the output is
// left untouched, which lets callers try one prefix after another.
bool HexNumber(std::string_view text, uint32_t* out) {
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char ch : text) {
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  *out = v;
  return true;
}

bool Prefixed(const std::string& name, std::string_view prefix, uint32_t* hex) {
  return name.rfind(prefix, 0) == 0 && HexNumber(std::string_view(name).substr(prefix.size()), hex);
}

// Splits a name such as vt_1C591C_22 at the first underscore after the prefix: the table is
// hexadecimal, 1C591C, and the slot is decimal, 22. The table may already have been written when a
// bad slot makes it answer false.
bool VirtualName(const std::string& name, uint32_t* table, uint32_t* slot) {
  if (name.rfind("vt_", 0) != 0) return false;
  const size_t bar = name.find('_', 3);
  if (bar == std::string::npos) return false;
  if (!HexNumber(std::string_view(name).substr(3, bar - 3), table)) return false;
  const std::string digits = name.substr(bar + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  *slot = uint32_t(std::stoul(digits));
  return true;
}

}  // namespace

std::string Undecorated(std::string_view symbol) {
  std::string s(symbol);
  // Removes a single leading character, so a C name that itself starts with underscores keeps
  // them: ___security_cookie becomes __security_cookie, the spelling SymbolName compares with.
  if (!s.empty() && (s[0] == '_' || s[0] == '@')) s.erase(0, 1);
  const size_t at = s.find('@');
  if (at != std::string::npos) s.erase(at);
  return s;
}

std::string SymbolName(std::string_view symbol) {
  const std::string name = Undecorated(symbol);
  if (name == "__security_cookie") return kStackCookieVariable;
  if (name == "__security_check_cookie") return kStackCookieCheck;
  if (name == "_chkstk") return kStackProbe;
  return name;
}

// Walks the parts between dots. At least one must be a known clone word and the others must be
// decimal numbers: in_Spawn.constprop.0 passes, in_Spawn.0 has no clone word and fails, and a name
// starting with a dot is refused.
bool CloneName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos) return false;
  bool kind = false;
  while (dot != std::string_view::npos) {
    const size_t next = name.find('.', dot + 1);
    const std::string_view part = name.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1);
    if (part == "constprop" || part == "isra" || part == "part" || part == "cold")
      kind = true;
    else if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    dot = next;
  }
  return kind;
}

// Only L_ and N_ names are split; others come back with just their name. L_kNotFoundPrefixes_3
// gives the declaration kNotFoundPrefixes and the elements {3}, and L_kHitSoundKeyA gives {0}.
// Since each underscore after the prefix starts an element number, a declaration cannot contain
// one itself.
DataSymbol ParseDataSymbol(const std::string& name) {
  DataSymbol d;
  d.name = name;
  d.number = name.rfind("N_", 0) == 0;
  if (name.rfind("L_", 0) != 0 && !d.number) return d;
  std::string rest = name.substr(2);
  size_t bar = rest.find('_');
  d.declaration = rest.substr(0, bar);
  while (bar != std::string::npos) {
    const size_t next = rest.find('_', bar + 1);
    const std::string digits = rest.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
      throw std::runtime_error("compiled object: " + name + " names no element");
    d.elements.push_back(uint32_t(std::stoul(digits)));
    bar = next;
  }
  if (d.elements.empty()) d.elements.push_back(0);
  return d;
}

CompiledCode::CompiledCode(std::span<const uint8_t> b) {
  if (Read16(b, 0) != kMachineI386) throw std::runtime_error("compiled object: not i386 code");
  const uint16_t sectionCount = Read16(b, 2);
  const uint32_t symbolTable = Read32(b, 8), symbolCount = Read32(b, 12);
  const uint16_t optionalHeader = Read16(b, 16);
  // Symbol records take 18 bytes each, and the string table follows the last one directly.
  const size_t stringTable = size_t(symbolTable) + 18 * size_t(symbolCount);
  for (uint16_t i = 0; i < sectionCount; ++i) {
    // Section headers are 40 bytes each and follow the 20-byte file header and the optional
    // header. With no optional header, the second section's is at offset 60.
    const size_t h = 20 + optionalHeader + 40 * size_t(i);
    if (h + 40 > b.size()) throw std::runtime_error("compiled object: section table past its end");
    Section s;
    // A name that fills all eight bytes has no terminator in the file; the ninth byte supplies it.
    // A longer name is stored as a slash and a decimal offset into the string table.
    char name[9] = {};
    std::memcpy(name, b.data() + h, 8);
    s.name = name[0] == '/' ? StringAt(b, stringTable, uint32_t(std::stoul(name + 1))) : std::string(name);
    const uint32_t rawSize = Read32(b, h + 16), rawAt = Read32(b, h + 20), relocationsAt = Read32(b, h + 24);
    const uint16_t relocations = Read16(b, h + 32);
    s.characteristics = Read32(b, h + 36);
    // Uninitialised sections have a size but no bytes in the file, so their raw data offset must
    // not be read.
    if (s.characteristics & kSectionUninitialised) {
      s.bytes.assign(rawSize, 0);
    } else {
      if (size_t(rawAt) + rawSize > b.size()) throw std::runtime_error("compiled object: section past its end");
      s.bytes.assign(b.begin() + rawAt, b.begin() + rawAt + rawSize);
    }
    for (uint16_t r = 0; r < relocations; ++r) {
      const size_t at = relocationsAt + 10 * size_t(r);
      s.relocations.push_back({Read32(b, at), Read32(b, at + 4), Read16(b, at + 8)});
    }
    sections_.push_back(std::move(s));
  }
  // Relocations name symbols by table index, and auxiliary records count in it. Keeping one slot
  // per record preserves those indexes; the slots of auxiliary records stay empty.
  symbols_.resize(symbolCount);
  for (uint32_t i = 0; i < symbolCount; ++i) {
    const size_t at = symbolTable + 18 * size_t(i);
    Symbol sym;
    // Four zero bytes in place of a short name mean that the next four hold an offset into the
    // string table.
    if (Read32(b, at) == 0) {
      sym.name = StringAt(b, stringTable, Read32(b, at + 4));
    } else {
      char name[9] = {};
      std::memcpy(name, b.data() + at, 8);
      sym.name = name;
    }
    sym.value = Read32(b, at + 8);
    // The signed cast matters: the special section numbers are negative and must not look like
    // large section indexes.
    sym.section = int16_t(Read16(b, at + 12));
    sym.storageClass = b[at + 16];
    const uint8_t aux = b[at + 17];
    symbols_[i] = std::move(sym);
    // Steps over the auxiliary records: if symbol 4 has one, the loop continues at symbol 6.
    i += aux;
  }
}

std::vector<DataSymbol> CompiledCode::DataSymbols() const {
  std::vector<DataSymbol> out;
  for (const Symbol& s : symbols_) {
    // Empty slots of auxiliary records also have section 0, so the name test is what keeps them
    // out.
    if (s.section != 0 || s.name.empty()) continue;
    const std::string name = SymbolName(s.name);
    if (name.rfind("v_", 0) == 0 || name.rfind("k_", 0) == 0 || name.rfind("L_", 0) == 0 || name.rfind("N_", 0) == 0)
      out.push_back(ParseDataSymbol(name));
  }
  return out;
}

// Answers the hexadecimal part of each undefined call_ name as a number, in symbol table order;
// call_6C759 gives 6C759.
std::vector<uint32_t> CompiledCode::Callees() const {
  std::vector<uint32_t> out;
  for (const Symbol& s : symbols_) {
    uint32_t hex = 0;
    if (s.section == 0 && !s.name.empty() && Prefixed(Undecorated(s.name), "call_", &hex)) out.push_back(hex);
  }
  return out;
}

std::vector<std::string> CompiledCode::Routines() const {
  std::vector<std::string> out;
  for (const Symbol& s : symbols_)
    if (s.section > 0 && size_t(s.section) <= sections_.size() && s.storageClass == kStorageExternal &&
        (sections_[size_t(s.section) - 1].characteristics & kSectionCode))
      out.push_back(Undecorated(s.name));
  return out;
}

// Differs from Routines by storage class: clones are local symbols, and the name test separates
// them from other local symbols in code sections, such as the section's own.
std::vector<std::string> CompiledCode::Clones() const {
  std::vector<std::string> out;
  for (const Symbol& s : symbols_)
    if (s.section > 0 && size_t(s.section) <= sections_.size() && s.storageClass == kStorageStatic &&
        (sections_[size_t(s.section) - 1].characteristics & kSectionCode) && CloneName(Undecorated(s.name)))
      out.push_back(Undecorated(s.name));
  return out;
}

std::vector<std::string> CompiledCode::RoutinesOfOthers() const {
  std::vector<std::string> out;
  // Goes through SymbolName so that the stack probe and the cookie check are listed under their
  // in_ names, telling the caller to place them first.
  for (const Symbol& s : symbols_)
    if (s.section == 0 && !s.name.empty() && SymbolName(s.name).rfind("in_", 0) == 0) out.push_back(SymbolName(s.name));
  return out;
}

// Works in three passes: routines get their addresses, then the remaining data sections do, and
// only then are bytes relocated and written. An exception can leave earlier writes in the image,
// since nothing is rolled back.
std::vector<PlacedRoutine> CompiledCode::Place(const CodeSite& site) const {
  // Where each section goes: routines at their entries, the compiler's data among constants.
  std::vector<uint32_t> base(sections_.size(), 0);
  std::vector<bool> placed(sections_.size(), false);
  std::vector<PlacedRoutine> routines;
  for (const Symbol& s : symbols_) {
    // Undefined symbols have section 0 and special ones a negative number; neither has bytes to
    // place.
    if (s.section <= 0 || size_t(s.section) > sections_.size()) continue;
    const Section& section = sections_[size_t(s.section) - 1];
    if (!(section.characteristics & kSectionCode)) continue;
    const std::string name = Undecorated(s.name);
    // A routine of the object's own that its compiler cloned (a local symbol) lies in free code.
    const bool clone = s.storageClass == kStorageStatic && CloneName(name);
    if (s.storageClass != kStorageExternal && !clone) continue;
    uint32_t entry = 0, table = 0, slot = 0;
    if (clone) {
      if (!site.freeEntry) throw std::runtime_error("compiled object: no free code for routine " + name);
      entry = site.freeEntry(name, uint32_t(section.bytes.size()));
    } else if (Prefixed(name, "at_", &entry)) {
    } else if (VirtualName(name, &table, &slot)) {
      entry = site.virtualEntry(table, slot, uint32_t(section.bytes.size()));
    } else if (name.rfind("in_", 0) == 0 && name.size() > 3) {
      if (!site.freeEntry) throw std::runtime_error("compiled object: no free code for routine " + name);
      entry = site.freeEntry(name, uint32_t(section.bytes.size()));
    } else {
      throw std::runtime_error("compiled object: routine " + name + " is named after no entry");
    }
    // A section has one base address, so a second routine in it could not have an entry of its
    // own. The object must be compiled with each routine in its own section.
    if (placed[size_t(s.section) - 1]) throw std::runtime_error("compiled object: two routines share a section: " + name);
    const uint32_t size = uint32_t(section.bytes.size()) - s.value;
    // Its bytes would lie over the code of the program's next routine, whose own walk would then
    // read this one's tail, and this one's walk stop short of its end: it goes apart, behind a jump.
    uint32_t bound = 0;
    // Starts one byte after the entry, since a function bound at the entry is the one being
    // replaced. The first other function found below the routine's end is the bound.
    for (uint32_t a = entry + 1; a < entry + size && !bound; ++a)
      if (dispatch::FindFunction(a) != nullptr) bound = a;
    uint32_t body = entry;
    // Even with free code available, the jump itself needs five bytes before the next routine.
    if (bound && (!site.bodyEntry || bound - entry < kEntryJumpBytes)) {
      char where[96];
      std::snprintf(where, sizeof where, " (%u bytes at %08X) runs past the routine bound at %08X", size, entry, bound);
      throw std::runtime_error("compiled object: routine " + name + where);
    }
    if (bound) {
      // The whole section goes to the free code, so the routine's offset within it is added to get
      // the address to jump to.
      body = site.bodyEntry(name, uint32_t(section.bytes.size())) + s.value;
      std::vector<uint8_t> jump(kEntryJumpBytes, 0xE9);
      // The displacement counts from the end of the jump. From entry 1000 to body 5000, in
      // hexadecimal, it is 5000 - 1005 = 3FFB; a backward jump relies on unsigned wraparound.
      const uint32_t displacement = body - (entry + kEntryJumpBytes);
      std::memcpy(jump.data() + 1, &displacement, 4);
      site.write(entry, jump);
    }
    // Subtracting the symbol's offset gives the section's start, which relocations and the final
    // write are measured from.
    base[size_t(s.section) - 1] = body - s.value;
    placed[size_t(s.section) - 1] = true;
    routines.push_back({name, entry, size, body});
  }
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (placed[i] || s.bytes.empty() || (s.characteristics & (kSectionInfo | kSectionRemove)) ||
        s.name.rfind(".debug", 0) == 0)
      continue;
    // A code section still without a place holds a routine that is neither external nor a clone,
    // typically a static function the compiler did not inline.
    if (s.characteristics & kSectionCode)
      throw std::runtime_error("compiled object: a routine of section " + s.name + " has no entry (inline it)");
    if (s.characteristics & kSectionWritable)
      throw std::runtime_error("compiled object: section " + s.name + " holds variables of its own");
    base[i] = site.placeConstant(s.bytes);  // filled in below with its relocations, if any
    placed[i] = true;
  }
  std::map<std::string, uint32_t> outside;
  auto symbolAddress = [&](const Symbol& sym) -> uint32_t {
    if (sym.section > 0) {
      if (size_t(sym.section) > sections_.size() || !placed[size_t(sym.section) - 1])
        throw std::runtime_error("compiled object: " + sym.name + " lies in a section that is not placed");
      return base[size_t(sym.section) - 1] + sym.value;
    }
    const std::string name = SymbolName(sym.name);
    uint32_t hex = 0;
    if (Prefixed(name, "call_", &hex) || Prefixed(name, "w_", &hex)) return hex;
    if (name.rfind("in_", 0) == 0) {
      if (!site.placedEntry) throw std::runtime_error("compiled object: no placed routine " + name);
      return site.placedEntry(name);
    }
    if (name.rfind("x_", 0) == 0) {
      auto it = outside.find(name);
      // Outside addresses are 16 bytes apart in order of first use: FFF00000, then FFF00010. The
      // map lives for one call, so a name keeps its address within an object, but numbering
      // restarts with the next.
      if (it == outside.end()) it = outside.emplace(name, kOutsideCallsBegin + 16 * uint32_t(outside.size())).first;
      return it->second;
    }
    if (name.rfind("v_", 0) == 0 || name.rfind("k_", 0) == 0 || name.rfind("L_", 0) == 0 || name.rfind("N_", 0) == 0)
      return site.dataAddress(ParseDataSymbol(name));
    throw std::runtime_error("compiled object: no place for symbol " + sym.name);
  };
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (!placed[i]) continue;
    const Section& s = sections_[i];
    std::vector<uint8_t> bytes = s.bytes;
    for (const Section::Relocation& r : s.relocations) {
      if (r.symbol >= symbols_.size() || size_t(r.offset) + 4 > bytes.size())
        throw std::runtime_error("compiled object: a relocation out of its section");
      const uint32_t target = symbolAddress(symbols_[r.symbol]);
      uint32_t v;
      // The field already holds an addend, such as an offset into a structure or array, so the
      // target is added to it rather than stored over it.
      std::memcpy(&v, bytes.data() + r.offset, 4);
      if (r.type == kRelocationDir32)
        v += target;
      else if (r.type == kRelocationRel32)
        v += target - (base[i] + r.offset + 4);
      else
        throw std::runtime_error("compiled object: relocation type " + std::to_string(r.type) + " in " + s.name);
      std::memcpy(bytes.data() + r.offset, &v, 4);
    }
    site.write(base[i], bytes);
  }
  return routines;
}

const CompiledObject& FindCompiledObject(std::string_view name, const GuestBuild& build) {
  for (const CompiledObject& o : CompiledObjects())
    if (name == o.name && o.build == build) return o;
  throw std::runtime_error("no compiled object " + std::string(name) + " by " + BuildName(build));
}

const char* CompilerName(GuestCompiler compiler) { return compiler == GuestCompiler::kGcc ? "gcc" : "clang"; }

std::string TargetName(const GuestBuild& build) {
  return std::string(build.processor == GuestProcessor::kPentium3 ? "pentium3" : "i686") +
         (build.framePointer ? "-frame-pointer" : "");
}

std::string BuildName(const GuestBuild& build) {
  return std::string(CompilerName(build.compiler)) + " -O" + build.level +
         (build.processor == GuestProcessor::kPentium3 ? " pentium3" : "") + (build.framePointer ? " frame pointer" : "");
}

// Compares the three texts with the listed builds instead of parsing them, so a combination that
// is not listed is refused and the output stays unchanged.
bool ParseBuild(const std::string& compiler, const std::string& level, const std::string& target, GuestBuild* out) {
  for (const GuestBuild& known : kGuestBuilds)
    if (compiler == CompilerName(known.compiler) && level == std::string(1, known.level) && target == TargetName(known)) {
      *out = known;
      return true;
    }
  return false;
}

std::string BuildsOf(GuestCompiler compiler) {
  // The levels of each target, in the order the builds list them.
  std::vector<std::pair<std::string, std::string>> targets;
  for (const GuestBuild& b : kGuestBuilds) {
    if (b.compiler != compiler) continue;
    const std::string target = TargetName(b);
    auto it = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.first == target; });
    // Uses the iterator insert returns, because growing the vector can invalidate the old one.
    if (it == targets.end()) it = targets.insert(targets.end(), {target, ""});
    it->second.push_back(b.level);
  }
  std::string out;
  for (const auto& [target, levels] : targets) {
    if (!out.empty()) out += "; ";
    // Joins the levels with commas and a final "or": levels 1, 2 and 3 for i686 read "1, 2 or 3 at
    // i686".
    for (size_t i = 0; i < levels.size(); ++i)
      out += (i == 0 ? "" : i + 1 == levels.size() ? " or " : ", ") + std::string(1, levels[i]);
    out += " at " + target;
  }
  return out;
}

}  // namespace disc
