#include "host/runtime/game_data.h"

// Lock order: the values' state (State), then the values that stand in for want of their
// locators (Unfounds).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/runtime/x86_decoder.h"
#include "host/shell/log.h"

namespace guest {
namespace {

// The notes file: opened anew by each ResolveGameData, appended to by later notes.
struct Notes {
  std::mutex mutex;
  std::ofstream file;
  std::string path;
};
Notes& TheNotes() {
  static auto* n = new Notes;  // never destroyed: a note may come during exit
  return *n;
}

void StartNotes() {
  Notes& n = TheNotes();
  std::lock_guard lock(n.mutex);
  if (n.file.is_open()) n.file.close();
  n.path = GameDataNotesPath();
  if (n.path.empty()) return;
  n.file.open(std::filesystem::u8path(n.path), std::ios::binary | std::ios::trunc);
  if (!n.file) {
    log::Print(log::kError, "game data: cannot write %s; the lines for each value are left out", n.path.c_str());
    n.path.clear();
  }
}

void WriteNote(const std::string& text, bool toSink = true) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%9.3f] ", log::Seconds());
  const std::string line = stamp + ("game data: " + text) + "\n";
  {
    Notes& n = TheNotes();
    std::lock_guard lock(n.mutex);
    if (n.file.is_open()) {
      n.file << line;
      n.file.flush();
    }
  }
  if (toSink)
    if (log::Sink sink = log::CurrentSink()) sink(line);
}

std::vector<LocatorDeclaration>& Locators() {
  static auto* list = new std::vector<LocatorDeclaration>;
  return *list;
}
std::vector<RuleDeclaration>& Rules() {
  static auto* list = new std::vector<RuleDeclaration>;
  return *list;
}

// The values that stand in because their locators found nothing, each with why and the routine
// its locator read (as far as it got); the pages of their storage are watched (memory.h) for the
// run's first read of them.
struct Unfound {
  const DataDeclaration* d;
  uint32_t element;
  uint32_t routine;
  std::string why;
};
struct Unfounds {
  std::mutex mutex;
  std::vector<Unfound> values;
  bool named = false;  // NameStandInsOnTheWay has spoken for this start
};
Unfounds& TheUnfounds() {
  static auto* u = new Unfounds;  // never destroyed: a stop may come during exit
  return *u;
}
// Caller holds the mutex.
void EndUnfounds(Unfounds& u) {
  memory::EndPageWatches();
  u.values.clear();
  u.named = false;
}

// The unlocated values of the image, by address, with where each element stands.
struct ValueSlot {
  const DataDeclaration* d;
  std::vector<ElementSource> sources;
};
struct State {
  std::mutex mutex;
  std::vector<ValueSlot> slots;  // by address; built at first use, once every declaration is in
  size_t builtFrom = 0;     // the number of declarations they were built from
  std::set<std::pair<const DataDeclaration*, uint32_t>> reported;
  // Values found in the player's files whose table entry was said to be used instead.
  std::set<std::pair<const DataDeclaration*, uint32_t>> tableOverFiles;
};
State& TheState() {
  static auto* s = new State;
  return *s;
}

uint32_t ElementCount(const DataDeclaration& d) {
  return d.type == ValueType::kText && d.stride ? d.size / d.stride : 1;
}
uint32_t ElementSize(const DataDeclaration& d) { return d.type == ValueType::kText && d.stride ? d.stride : d.size; }

std::vector<ElementSource> DefaultSources(const DataDeclaration& d) {
  return std::vector<ElementSource>(ElementCount(d),
                                    d.origin == ValueOrigin::kFixed ? ElementSource::kFixed : ElementSource::kStandIn);
}

// Caller holds the mutex. A declaration made later (the registry grows only while static
// objects are built) builds them anew, as the registry's storage may have moved.
void BuildSlots(State& s) {
  if (s.builtFrom == DataDeclarations().size()) return;
  s.slots.clear();
  s.builtFrom = DataDeclarations().size();
  for (const DataDeclaration& d : DataDeclarations())
    if (d.kind == DataKind::kImage && IsUnlocatedData(d.address) && d.size) s.slots.push_back({&d, DefaultSources(d)});
  std::sort(s.slots.begin(), s.slots.end(), [](const ValueSlot& a, const ValueSlot& b) { return a.d->address < b.d->address; });
}

ValueSlot* SlotAt(State& s, uint32_t address) {
  auto it = std::upper_bound(s.slots.begin(), s.slots.end(), address,
                             [](uint32_t a, const ValueSlot& slot) { return a < slot.d->address; });
  if (it == s.slots.begin()) return nullptr;
  --it;
  return address - it->d->address < it->d->size ? &*it : nullptr;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u >= 0x20 && u < 0x7F && ch != '"' && ch != '\\') {
      out.push_back(ch);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", u);
      out += esc;
    }
  }
  return out + "\"";
}

// The stand-in an element holds, as the declaration wrote it.
std::string StandInText(const DataDeclaration& d, uint32_t element) {
  const uint32_t size = ElementSize(d);
  const size_t at = size_t(element) * size;
  if (d.type == ValueType::kText) {
    std::string text;
    for (size_t i = at; i < at + size && i < d.initial.size() && d.initial[i]; ++i) text.push_back(char(d.initial[i]));
    return Quoted(text);
  }
  auto bytes = [&](void* v, size_t n) {
    std::memset(v, 0, n);
    std::memcpy(v, d.initial.data(), std::min(n, d.initial.size()));
  };
  char text[64];
  switch (d.type) {
    case ValueType::kFloat: {
      float f;
      bytes(&f, 4);
      std::snprintf(text, sizeof text, "%.9g", f);
      return text;
    }
    case ValueType::kDouble: {
      double v;
      bytes(&v, 8);
      std::snprintf(text, sizeof text, "%.17g", v);
      return text;
    }
    case ValueType::kSigned:
    case ValueType::kUnsigned: {
      uint64_t raw = 0;
      bytes(&raw, std::min<size_t>(8, d.size));
      if (d.type == ValueType::kSigned && d.size < 8 && (raw >> (8 * d.size - 1) & 1)) raw |= ~uint64_t(0) << (8 * d.size);
      if (d.type == ValueType::kSigned)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(raw));
      else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(raw));
      return text;
    }
    default: std::snprintf(text, sizeof text, "a record of %u bytes", d.size); return text;
  }
}

const ImageSection* SectionAt(const ImageLayout& image, uint32_t address) {
  for (const ImageSection& s : image.sections)
    if (address >= s.begin && address < s.end) return &s;
  return nullptr;
}
bool InImageData(const ImageLayout& image, uint32_t address) {
  const ImageSection* s = SectionAt(image, address);
  return s && !s->executable;
}
// Where the image keeps its constants: the references a locator counts lie here, so that the
// title's own variables (its writable data) and its code never take a constant's place.
bool InReadOnlyData(const ImageLayout& image, uint32_t address) {
  const ImageSection* s = SectionAt(image, address);
  return s && !s->executable && !s->writable;
}

// A reason, however long the texts it quotes.
template <class... A>
std::string Why(const char* format, A... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return "";
  std::string text(size_t(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(size_t(n));
  return text;
}

// A checked value, as the bytes its storage takes.
struct Checked {
  std::vector<uint8_t> bytes;
  std::string shown;  // for the log
  std::string why;    // empty when it passed
  bool tooLong = false;  // a text longer than its storage holds
};

bool PrintableText(std::string_view text) {
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (!((u >= 0x20 && u < 0x7F) || ch == '\t' || ch == '\n' || ch == '\r')) return false;
  }
  return true;
}

bool StandInIsEmpty(const DataDeclaration& d, uint32_t element) {
  const size_t at = size_t(element) * ElementSize(d);
  return at >= d.initial.size() || d.initial[at] == 0;
}

// The bytes a text of the image may take at an element's storage: a list's stride; for a single
// text (or a list's last), also the bytes after it that no declaration claims, up to the next
// declaration or the end of its block, at most kLongestText characters and its terminator.
constexpr uint32_t kLongestText = 255;
uint32_t TextRoom(const DataDeclaration& d, uint32_t element, const std::vector<uint32_t>& starts) {
  const uint32_t stride = ElementSize(d);
  if (element + 1 < ElementCount(d)) return stride;
  const uint32_t at = d.address + element * stride;
  const uint64_t blockEnd = (uint64_t(at) | (kUnlocatedBlockSize - 1)) + 1;
  const auto next = std::lower_bound(starts.begin(), starts.end(), d.address + d.size);
  const uint64_t end = std::min<uint64_t>(blockEnd, next == starts.end() ? blockEnd : *next);
  return uint32_t(std::clamp<uint64_t>(end - at, stride, std::max(stride, kLongestText + 1)));
}

Checked CheckText(const DataDeclaration& d, uint32_t element, const std::string& text, uint32_t room) {
  Checked c;
  c.shown = Quoted(text);
  if (!PrintableText(text)) c.why = Why("%s is not printable text", c.shown.c_str());
  else if (text.empty() && !StandInIsEmpty(d, element)) c.why = "the text there is empty";
  else if (text.size() + 1 > room) {
    c.why = Why("%s needs %zu bytes and its storage holds %u", c.shown.c_str(), text.size() + 1, room);
    c.tooLong = true;
  }
  if (c.why.empty()) {
    c.bytes.assign(room, 0);
    std::memcpy(c.bytes.data(), text.data(), text.size());
  }
  return c;
}

// The text at an address of the image: up to its NUL, all of it inside one read-only data
// section.
Checked TextAt(const ImageLayout& image, const DataDeclaration& d, uint32_t element, uint32_t address, uint32_t room) {
  Checked c;
  const ImageSection* s = SectionAt(image, address);
  if (!s || s->executable || s->writable) {
    c.why = Why("%08X is not in the image's read-only data", address);
    return c;
  }
  constexpr uint32_t kLongest = 4096;
  const uint32_t available = std::min(s->end - address, kLongest);
  std::vector<char> bytes(available);
  if (!memory::CopyFromGuest(bytes.data(), address, available)) {
    c.why = Why("%08X cannot be read", address);
    return c;
  }
  const auto nul = std::find(bytes.begin(), bytes.end(), '\0');
  if (nul == bytes.end()) {
    c.why = Why("the text at %08X has no end inside its section", address);
    return c;
  }
  c = CheckText(d, element, std::string(bytes.begin(), nul), room);
  if (!c.why.empty()) c.why += Why(" (at %08X)", address);
  return c;
}

std::optional<double> NumberOf(const DataDeclaration& d, const std::vector<uint8_t>& b) {
  switch (d.type) {
    case ValueType::kFloat: {
      float f;
      std::memcpy(&f, b.data(), 4);
      return f;
    }
    case ValueType::kDouble: {
      double v;
      std::memcpy(&v, b.data(), 8);
      return v;
    }
    case ValueType::kSigned:
    case ValueType::kUnsigned: {
      uint64_t raw = 0;
      std::memcpy(&raw, b.data(), std::min<size_t>(8, b.size()));
      if (d.type == ValueType::kSigned && d.size < 8 && (raw >> (8 * d.size - 1) & 1)) raw |= ~uint64_t(0) << (8 * d.size);
      return d.type == ValueType::kSigned ? double(int64_t(raw)) : double(raw);
    }
    default: return std::nullopt;
  }
}

std::string ShowNumber(double v) {
  char text[40];
  // A whole number as the table writes it, however many digits it has.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

void CheckRange(const DataDeclaration& d, const Locator* locator, Checked& c) {
  const std::optional<double> v = NumberOf(d, c.bytes);
  if (!v) return;
  c.shown = ShowNumber(*v);
  if (!std::isfinite(*v)) c.why = c.shown + " is not a finite number";
  else if (locator && locator->ranged && !(*v >= locator->low && *v <= locator->high))
    c.why = Why("%s is outside %s..%s", c.shown.c_str(), ShowNumber(locator->low).c_str(),
                ShowNumber(locator->high).c_str());
}

// A number or record at an address of the image: all its bytes in one data section (a
// read-only one for what a locator found).
Checked ValueAt(const ImageLayout& image, const DataDeclaration& d, const Locator* locator, uint32_t address,
                bool readOnly) {
  Checked c;
  const ImageSection* s = SectionAt(image, address);
  if (!s || s->executable || (readOnly && s->writable) || uint64_t(address) + d.size > s->end) {
    c.why = Why("%08X..%08X is not in the image's %sdata", address, address + d.size - 1, readOnly ? "read-only " : "");
    return c;
  }
  c.bytes.resize(d.size);
  if (!memory::CopyFromGuest(c.bytes.data(), address, d.size)) {
    c.why = Why("%08X cannot be read", address);
    return c;
  }
  CheckRange(d, locator, c);
  if (!c.why.empty()) c.why += Why(" (at %08X)", address);
  return c;
}

// How an image address is written in the table, for an entry that gave a whole number where an
// address is taken.
std::string AddressHint(const GameDataEntry& e) {
  if (!e.whole || e.integer <= 0 || e.integer > int64_t(UINT32_MAX)) return "";
  return Why("; an image address is written { address = 0x%X }", unsigned(e.integer));
}

Checked NumberValue(const DataDeclaration& d, const Locator* locator, const GameDataEntry& e) {
  Checked c;
  const double v = e.number;
  c.shown = e.whole ? std::to_string(e.integer) : ShowNumber(v);
  c.bytes.assign(d.size, 0);
  switch (d.type) {
    case ValueType::kFloat: {
      const float f = float(v);
      std::memcpy(c.bytes.data(), &f, 4);
      break;
    }
    case ValueType::kDouble: std::memcpy(c.bytes.data(), &v, 8); break;
    case ValueType::kSigned:
    case ValueType::kUnsigned: {
      const int bits = int(8 * std::min<uint32_t>(d.size, 8));
      const double low = d.type == ValueType::kSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
      const double high = d.type == ValueType::kSigned ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
      // A whole number is taken as written (a double holds no more than 53 bits of one).
      const bool fits = e.whole ? (d.type == ValueType::kSigned ? double(e.integer) >= low && double(e.integer) <= high
                                                                : e.integer >= 0 && (bits >= 64 || double(e.integer) <= high))
                                : std::isfinite(v) && v == std::floor(v) && v >= low && v <= high;
      if (!fits) {
        c.why = Why("%s is not a whole number that %u bytes hold", c.shown.c_str(), d.size);
        return c;
      }
      const uint64_t raw = e.whole ? uint64_t(e.integer)
                                   : d.type == ValueType::kSigned ? uint64_t(int64_t(v)) : uint64_t(v);
      std::memcpy(c.bytes.data(), &raw, std::min<size_t>(8, d.size));
      break;
    }
    default:
      c.why = "a record takes its image address, not a value" + AddressHint(e);
      return c;
  }
  CheckRange(d, locator, c);
  return c;
}

const Locator* LocatorFor(const DataDeclaration& d, uint32_t element) {
  for (const LocatorDeclaration& l : Locators())
    if (l.address == d.address && l.element == element) return &l.locator;
  return nullptr;
}

// The references of a kind in a routine's code, in code order, that lie in the image's data.
std::optional<uint32_t> ReferenceOf(const x86::Instruction& in, Reference kind) {
  const uint16_t o = in.opcode;
  const bool memory = in.hasModrm && !in.RegisterOperand();
  switch (kind) {
    case Reference::kPushedAddress:
      if (o == 0x68 && !in.operandSize16) return in.immediate;
      break;
    case Reference::kMovedAddress:
      if (o >= 0xB8 && o <= 0xBF && !in.operandSize16) return in.immediate;
      break;
    case Reference::kStoredAddress:
      if (o == 0xC7 && in.Reg() == 0 && memory && !in.operandSize16) return in.immediate;
      break;
    case Reference::kFloatRead:
      if ((o == 0xD8 || (o == 0xD9 && in.Reg() == 0)) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    case Reference::kDoubleRead:
      if ((o == 0xDC || (o == 0xDD && in.Reg() == 0)) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    case Reference::kSseFloatRead: {
      const bool scalar = in.repeat == 0xF3 && !in.operandSize16 &&
                          (o == 0x0F10 || o == 0x0F51 || o == 0x0F58 || o == 0x0F59 || o == 0x0F5A || o == 0x0F5C ||
                           o == 0x0F5D || o == 0x0F5E || o == 0x0F5F);
      const bool compare = in.repeat == 0 && !in.operandSize16 && (o == 0x0F2E || o == 0x0F2F);
      if ((scalar || compare) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    }
    case Reference::kWordRead:
      if (in.operandSize16) break;
      if ((o == 0x8B || o == 0xA1 || (o == 0xFF && in.Reg() == 6)) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    case Reference::kTableAddress:
      if (in.HasTableOperand()) return in.OperandAddress();
      break;
    case Reference::kCallArgument:
    case Reference::kCallArgumentWord:
    case Reference::kComparedNumber:
    case Reference::kStoredNumber:
    case Reference::kCallArgumentNumber: break;
  }
  return std::nullopt;
}

// A word at [esp + disp] of an instruction whose memory operand is relative to esp alone.
bool EspRelative(const x86::Instruction& in) {
  constexpr int kEsp = 4;
  return in.hasModrm && !in.RegisterOperand() && in.hasSib && (in.sib & 7) == kEsp && ((in.sib >> 3) & 7) == 4;
}

// The use of an x87 arithmetic step by its ModRM reg field (D8 and DC: add, mul, com, comp, sub,
// subr, div, divr).
uint8_t ArithmeticUse(uint8_t reg) {
  switch (reg) {
    case 0: return kAdded;
    case 1: return kMultiplied;
    case 2: case 3: return kCompared;
    case 4: case 5: return kSubtracted;
    default: return kDivided;
  }
}

// Whether an instruction names general register r: in its ModRM byte (as the register operand, or
// as the base or index of its memory operand), in its opcode (push, pop, inc, dec, xchg, mov r,
// imm), or as an operand it takes without naming it (eax of the accumulator forms, edx beside
// it, ecx of a count).
bool NamesRegister(const x86::Instruction& in, uint8_t r) {
  const uint16_t o = in.opcode;
  // The opcodes whose ModRM reg field extends the opcode rather than naming a register.
  const bool extended = (o >= 0x80 && o <= 0x83) || o == 0x8F || o == 0xC0 || o == 0xC1 || o == 0xC6 || o == 0xC7 ||
                        (o >= 0xD0 && o <= 0xDF) || o == 0xF6 || o == 0xF7 || o == 0xFE || o == 0xFF ||
                        o == 0x0FBA || (o >= 0x0F90 && o <= 0x0F9F);
  if (in.hasModrm) {
    if (in.Reg() == r && !extended) return true;
    if (in.RegisterOperand() ? in.Rm() == r : in.hasSib ? (in.sib & 7) == r || ((in.sib >> 3) & 7) == r : in.Rm() == r)
      if (!in.HasAbsoluteOperand()) return true;
  }
  if (o < 0x100 && (o & 7) == r &&
      ((o >= 0x40 && o <= 0x5F) || (o >= 0x90 && o <= 0x97) || (o >= 0xB8 && o <= 0xBF)))
    return true;
  const bool multiplies = (o == 0xF6 || o == 0xF7) && in.Reg() >= 4;
  switch (r) {
    case 0:
      return multiplies || (o < 0x40 && (o & 7) >= 4 && (o & 7) <= 5) || o == 0x98 || o == 0x99 ||
             (o >= 0xA0 && o <= 0xA3) || (o >= 0xA8 && o <= 0xAF) || (o >= 0xE4 && o <= 0xE7) ||
             (o >= 0xEC && o <= 0xEF) || (o >= 0x90 && o <= 0x97) || o == 0x0FA2;
    case 1: return o == 0xD2 || o == 0xD3 || in.repeat != 0 || o == 0x0FA5 || o == 0x0FAD;
    case 2: return multiplies || o == 0x99 || (o >= 0xEC && o <= 0xEF);
    default: return false;
  }
}

// ---- The stack pointer along a routine's paths, and a value kept in a word of its frame.

// The index of the instruction at `address` in a walk's code (in address order), if any.
std::optional<size_t> IndexAt(const std::vector<x86::Instruction>& code, uint32_t address) {
  auto it = std::lower_bound(code.begin(), code.end(), address,
                             [](const x86::Instruction& in, uint32_t a) { return in.address < a; });
  if (it == code.end() || it->address != address) return std::nullopt;
  return size_t(it - code.begin());
}

// The instructions control may go to after code[j] within the walk.
template <class Add>
void Successors(const std::vector<x86::Instruction>& code, size_t j, const Add& add) {
  const x86::Instruction& in = code[j];
  const bool falls = in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall || in.flow == x86::Flow::kConditional;
  if (falls && j + 1 < code.size() && code[j + 1].address == in.address + in.length) add(j + 1);
  if (in.flow == x86::Flow::kConditional || in.flow == x86::Flow::kJump)
    if (const std::optional<size_t> t = IndexAt(code, in.target)) add(*t);
}

// The bytes of arguments the callee of the call at code[j] removes from the stack: its binding's,
// for a routine the program binds; else the room the code makes again right after the call (a
// compiler that reserved its calls' arguments does so after a callee that removes its own); else
// none.
uint32_t CalleePops(const std::vector<x86::Instruction>& code, size_t j) {
  static const std::map<uint32_t, uint32_t> pops = [] {
    std::map<uint32_t, uint32_t> m;
    for (const contracts::Binding& b : contracts::Bindings())
      if (b.address && !b.contract.raw) m[b.address] = b.contract.calleePops ? b.contract.stackBytes : 0;
    return m;
  }();
  const x86::Instruction& call = code[j];
  if (call.opcode == 0xE8)
    if (auto it = pops.find(call.target); it != pops.end()) return it->second;
  if (j + 1 < code.size()) {
    const x86::Instruction& next = code[j + 1];
    constexpr uint8_t kEsp = 4;
    if ((next.opcode == 0x83 || next.opcode == 0x81) && next.RegisterOperand() && next.Rm() == kEsp && next.Reg() == 5)
      return next.immediate;
  }
  return 0;
}

// What a value read at code[i] is taken as in its first step (Use bits), what with (Partner
// bits), and whether the code turned it round (fchs) before that step.
struct UseDetail {
  uint8_t use = 0;
  uint8_t partners = 0;
  bool turned = false;
  std::vector<uint32_t> fields;  // the displacements of the records' fields it is stored into as it is
};

// Where a value on the x87 stack came from, for the partner of a step that takes it.
enum class Origin : uint8_t { kUnknown, kWhole, kFixed, kResult, kOther };
uint8_t PartnerOf(Origin o) {
  switch (o) {
    case Origin::kWhole: return kByWholeNumber;
    case Origin::kFixed: return kByFixedWord;
    case Origin::kResult: return kByResult;
    default: return 0;
  }
}

// One register of the x87 stack as the follower sees it: whether it holds the value followed
// (and turned round), and where what it holds came from.
struct StackRegister {
  bool ours = false, negated = false;
  Origin origin = Origin::kUnknown;
};
struct X87Registers {
  StackRegister st[8];
  void Push(StackRegister r) {
    for (int k = 7; k > 0; --k) st[k] = st[k - 1];
    st[0] = r;
  }
  void Pop() {
    for (int k = 0; k < 7; ++k) st[k] = st[k + 1];
    st[7] = {};
  }
  bool Any() const {
    return std::any_of(std::begin(st), std::end(st), [](const StackRegister& r) { return r.ours; });
  }
};

// A memory operand at a fixed address: an absolute one, or a table at one read through an index
// ([table + index * scale], or a register added to a displacement that lies past the image's
// first 64 KiB, a table's address rather than a record's field).
bool FixedWordOperand(const x86::Instruction& in) {
  if (in.HasAbsoluteOperand() || in.HasTableOperand()) return true;
  return in.hasModrm && !in.RegisterOperand() && in.displacementSize == 4 && uint32_t(in.displacement) >= 0x10000 &&
         !EspRelative(in);
}

// Where each register of the x87 stack came from after an instruction, for the steps before a
// read (nothing of them is the value followed).
void StepOrigins(X87Registers& x, const x86::Instruction& in) {
  const uint16_t op = in.opcode;
  if (in.flow == x86::Flow::kCall) {
    x = X87Registers{};
    return;
  }
  if (op < 0xD8 || op > 0xDF) return;
  const uint8_t reg = in.Reg(), st = in.Rm();
  auto result = [&](int k) { x.st[k] = {false, false, Origin::kResult}; };
  if (!in.RegisterOperand()) {
    const bool load = ((op == 0xD9 || op == 0xDD) && reg == 0) || (op == 0xDB && reg == 5);
    const bool integerLoad = (op == 0xDB && reg == 0) || (op == 0xDF && (reg == 0 || reg == 5));
    const bool pops = ((op == 0xD9 || op == 0xDD || op == 0xDB || op == 0xDF) && (reg == 3 || reg == 1)) ||
                      (op == 0xDB && reg == 7) || (op == 0xDF && (reg == 6 || reg == 7));
    if (load) x.Push({false, false, FixedWordOperand(in) ? Origin::kFixed : Origin::kOther});
    else if (integerLoad) x.Push({false, false, Origin::kWhole});
    else if (op == 0xD8 || op == 0xDC || op == 0xDA || op == 0xDE) {
      if (reg == 3) x.Pop();
      else if (reg != 2) result(0);
    } else if (pops) x.Pop();
    return;
  }
  switch (op) {
    case 0xD8:
      if (reg == 3) x.Pop();
      else if (reg != 2) result(0);
      break;
    case 0xDC: result(st); break;
    case 0xDE:
      if (in.modrm == 0xD9) {
        x.Pop();
        x.Pop();
      } else {
        if (reg != 2 && reg != 3) result(st);
        x.Pop();
      }
      break;
    case 0xD9:
      if (reg == 0) x.Push(x.st[st]);
      else if (reg == 1) std::swap(x.st[0], x.st[st]);
      else if (in.modrm >= 0xE8 && in.modrm <= 0xEE) x.Push({false, false, Origin::kOther});
      else if (in.modrm == 0xF1 || in.modrm == 0xF3 || in.modrm == 0xF9) {
        x.Pop();
        result(0);
      } else if (in.modrm == 0xF2 || in.modrm == 0xF4 || in.modrm == 0xFB) {
        result(0);
        x.Push({false, false, Origin::kResult});
      } else if (in.modrm >= 0xF0) result(0);
      break;
    case 0xDD:
      if (reg == 0) x.st[st] = {};
      else if (reg == 2 || reg == 3) {
        x.st[st] = x.st[0];
        if (reg == 3) x.Pop();
      } else if (reg == 5) x.Pop();
      break;
    case 0xDA:
      if (in.modrm == 0xE9) {
        x.Pop();
        x.Pop();
      } else result(0);
      break;
    case 0xDB:
      if (reg <= 3) result(0);
      else if (in.modrm == 0xE3) x = X87Registers{};
      break;
    default:  // DF
      if (reg == 5 || reg == 6) x.Pop();
      break;
  }
}

// The bytes an instruction with a memory operand may write there: 0 for one that only reads it
// (a load, an arithmetic step of the x87 unit, a compare, a test, a push of it).
uint32_t BytesWritten(const x86::Instruction& in) {
  const uint16_t o = in.opcode;
  const uint8_t reg = in.Reg();
  switch (o) {
    case 0xD8: case 0xDA: case 0xDC: case 0xDE: return 0;
    case 0xD9: return reg == 2 || reg == 3 ? 4 : reg == 6 ? 28 : reg == 7 ? 2 : 0;
    case 0xDD: return reg == 1 || reg == 2 || reg == 3 ? 8 : reg == 6 ? 108 : reg == 7 ? 2 : 0;
    case 0xDB: return reg == 1 || reg == 2 || reg == 3 ? 4 : reg == 7 ? 10 : 0;
    case 0xDF: return reg == 1 || reg == 2 || reg == 3 ? 2 : reg == 6 ? 10 : reg == 7 ? 8 : 0;
    case 0x8B: case 0x8A: case 0x3A: case 0x3B: case 0x38: case 0x39: case 0x84: case 0x85: case 0x8D:
    case 0x0FB6: case 0x0FB7: case 0x0FBE: case 0x0FBF: case 0x0F10: case 0x0F2E: case 0x0F2F:
    case 0x0F51: case 0x0F58: case 0x0F59: case 0x0F5A: case 0x0F5C: case 0x0F5D: case 0x0F5E: case 0x0F5F:
    case 0x02: case 0x03: case 0x0A: case 0x0B: case 0x12: case 0x13: case 0x1A: case 0x1B:
    case 0x22: case 0x23: case 0x2A: case 0x2B: case 0x32: case 0x33: case 0x0FAF:
      return 0;
    case 0x80: case 0x81: case 0x83: return reg == 7 ? 0 : o == 0x80 ? 1 : in.operandSize16 ? 2 : 4;
    case 0xF6: case 0xF7: return reg == 0 || reg >= 4 ? 0 : o == 0xF6 ? 1 : in.operandSize16 ? 2 : 4;
    case 0xFF: return reg == 6 || reg == 2 || reg == 4 ? 0 : in.operandSize16 ? 2 : 4;
    case 0x88: case 0xC6: case 0xFE: case 0xC0: case 0xD0: case 0xD2: return 1;
    default: return in.operandSize16 ? 2 : 4;
  }
}

// The bytes a push, a pop or an adjustment moves the stack pointer down by (a negative number
// up), or nothing when the instruction is none of those.
std::optional<int32_t> StackDown(const x86::Instruction& in) {
  const uint16_t o = in.opcode;
  constexpr uint8_t kEsp = 4;
  const int32_t word = in.operandSize16 ? 2 : 4;
  if ((o >= 0x50 && o <= 0x57) || o == 0x68 || o == 0x6A || (o == 0xFF && in.Reg() == 6) || o == 0x9C) return word;
  if ((o >= 0x58 && o <= 0x5F) || (o == 0x8F && in.Reg() == 0) || o == 0x9D) return -word;
  if ((o == 0x83 || o == 0x81) && in.RegisterOperand() && in.Rm() == kEsp && (in.Reg() == 0 || in.Reg() == 5))
    return in.Reg() == 5 ? int32_t(in.immediate) : -int32_t(in.immediate);
  return std::nullopt;
}

// A word of the stack that holds the value followed: whether it was turned round, and the
// instruction that saved it there.
struct SavedWord {
  bool negated = false;
  size_t writer = 0;
};
// What the follower knows on one path from the read: the x87 registers, the stack's words that
// hold the value (by their offset from the stack pointer at the read) and the stack pointer.
struct FollowState {
  X87Registers x;
  std::map<int32_t, SavedWord> saved;
  int32_t esp = 0;
  bool espKnown = true;
};

// What the code does with the value the instruction at code[i] reads (its use, its partner and
// whether it was turned round), or nothing when that cannot be told. A word moved into a register
// is followed through the straight run of code after the read up to the first instruction that
// names the register. A float loaded onto the x87 stack is followed along every path of the
// routine from the read (each instruction once; the calls on the way stepped over, each taking
// the x87 stack empty and removing its callee's arguments): through its copies and exchanges on
// the x87 stack and the stack's own words it is saved in and loaded back from, up to the first
// step that takes it in arithmetic or a compare, so that a constant a compiler reads once before a
// loop, into a register or a word of its frame, is seen where the loop uses it. The result holds
// the steps' uses on every path, and the stores of the value as it is made before them: into a
// record or a variable (kStored), or onto the stack as a call's argument (a word no path loads
// back before something writes over it or the routine returns: kHanded).
UseDetail FollowUse(const std::vector<x86::Instruction>& code, size_t i) {
  const x86::Instruction& read = code[i];
  const uint16_t o = read.opcode;
  const bool memory = read.hasModrm && !read.RegisterOperand();
  auto plain = [](uint8_t use) {
    UseDetail d;
    d.use = use;
    return d;
  };
  // The instruction after code[j] in the same straight run (a call's return included).
  auto follows = [&](size_t j) {
    return j + 1 < code.size() && code[j + 1].address == code[j].address + code[j].length &&
           (code[j].flow == x86::Flow::kNext || code[j].flow == x86::Flow::kCall);
  };
  // Where the x87 registers came from at the read: the run's steps before it.
  auto originsBefore = [&] {
    std::set<uint32_t> targets;
    for (const x86::Instruction& in : code)
      if (in.flow == x86::Flow::kConditional || in.flow == x86::Flow::kJump) targets.insert(in.target);
    size_t start = i;
    while (start > 0 && follows(start - 1) && !targets.count(code[start].address)) --start;
    X87Registers x;
    for (size_t k = start; k < i; ++k) StepOrigins(x, code[k]);
    return x;
  };
  // A use with the value turned round: adding it subtracts, and the other way round.
  auto turn = [](uint8_t use, bool turned) -> uint8_t {
    if (turned && use == kAdded) return kSubtracted;
    if (turned && use == kSubtracted) return kAdded;
    return use;
  };
  if ((o == 0xD8 || o == 0xDC || o == 0xDA || o == 0xDE) && memory) {
    UseDetail d = plain(ArithmeticUse(read.Reg()));
    d.partners = PartnerOf(originsBefore().st[0].origin);
    return d;
  }
  if (o == 0xFF && read.Reg() == 6 && memory) return plain(kHanded);  // push dword [m]
  if (read.repeat == 0xF3 && memory) {
    switch (o) {
      case 0x0F58: return plain(kAdded);
      case 0x0F59: return plain(kMultiplied);
      case 0x0F5C: return plain(kSubtracted);
      case 0x0F5E: return plain(kDivided);
      default: break;
    }
  }
  if (read.repeat == 0 && memory && (o == 0x0F2E || o == 0x0F2F)) return plain(kCompared);
  constexpr size_t kFollowed = 64;
  if ((o == 0x8B && memory) || o == 0xA1) {
    // A word moved into a register: the first instruction that names the register.
    const uint8_t r = o == 0xA1 ? 0 : read.Reg();
    for (size_t j = i, steps = 0; follows(j) && steps < kFollowed; ++steps) {
      const x86::Instruction& in = code[++j];
      if (in.flow == x86::Flow::kCall) return {};
      if (in.opcode == 0x50 + r) return plain(kHanded);
      if (in.opcode == 0x89 && in.Reg() == r && !in.RegisterOperand()) {
        UseDetail d = plain(EspRelative(in) ? kHanded : kStored);
        if (!EspRelative(in) && !in.HasAbsoluteOperand()) d.fields.push_back(uint32_t(in.displacement));
        return d;
      }
      if (NamesRegister(in, r)) return {};
    }
    return {};
  }
  if (!((o == 0xD9 || o == 0xDD) && read.Reg() == 0 && memory)) return {};
  // A float loaded onto the x87 stack: which of its registers hold it (fld st(i) copies it),
  // whether fchs has turned it round (so that adding it subtracts the value read), and where the
  // others came from.
  FollowState start;
  start.x = originsBefore();
  start.x.Push({true, false, Origin::kOther});
  UseDetail out;
  auto add = [&](uint8_t use, uint8_t partners, bool turned) {
    out.use |= use;
    out.partners |= partners;
    out.turned = out.turned || turned;
  };
  // A word the value was saved in that no path loads back before something writes over it (or the
  // stack pointer leaves it behind, or the routine returns) was a call's argument.
  std::set<std::pair<size_t, int32_t>> saved, loaded;  // the words, by their writer and place
  auto forget = [&](FollowState& st, int32_t at) { st.saved.erase(at); };
  auto forgetAll = [&](FollowState& st) {
    while (!st.saved.empty()) forget(st, st.saved.begin()->first);
  };
  // The words an instruction writes over, on the stack: every saved word its operand's bytes touch.
  auto writtenOver = [&](FollowState& st, int32_t at, uint32_t bytes) {
    for (auto it = st.saved.begin(); it != st.saved.end();) {
      const int32_t word = it->first;
      ++it;
      if (at < word + 4 && at + int32_t(bytes) > word) forget(st, word);
    }
  };
  auto lower = [&](FollowState& st) {  // the words the stack pointer has left behind
    while (!st.saved.empty() && st.saved.begin()->first < st.esp) forget(st, st.saved.begin()->first);
  };
  constexpr size_t kFollowedSteps = 8192;
  std::vector<bool> visited(code.size(), false);
  std::vector<std::pair<size_t, FollowState>> work;
  auto onward = [&](size_t j, const FollowState& st) {
    if (!st.x.Any() && st.saved.empty()) return;  // nothing of the value is left on this path
    Successors(code, j, [&](size_t k) { work.push_back({k, st}); });
  };
  onward(i, start);
  for (size_t steps = 0; !work.empty() && steps < kFollowedSteps; ++steps) {
    const size_t j = work.back().first;
    FollowState st = std::move(work.back().second);
    work.pop_back();
    if (visited[j]) continue;
    visited[j] = true;
    const x86::Instruction& in = code[j];
    const uint16_t op = in.opcode;
    // The use of an arithmetic step with the value in register a (or b), taken with the other.
    auto taken = [&](uint8_t reg, int a, int b) {
      const bool first = st.x.st[a].ours;
      const bool turned = first ? st.x.st[a].negated : st.x.st[b].negated;
      const StackRegister& other = first ? st.x.st[b] : st.x.st[a];
      add(turn(ArithmeticUse(reg), turned), other.ours ? 0 : PartnerOf(other.origin), turned);
    };
    auto slot = [&]() -> std::optional<int32_t> {
      if (!st.espKnown || !EspRelative(in)) return std::nullopt;
      return st.esp + in.displacement;
    };
    bool used = false;  // a step took the value: this path ends
    if (in.flow == x86::Flow::kCall) {
      // The callee takes the x87 stack empty and may leave its answer there, and may remove its
      // arguments.
      st.x = X87Registers{};
      st.esp += int32_t(CalleePops(code, j));
      lower(st);
    } else if (op < 0xD8 || op > 0xDF) {
      // Not the x87 unit's: follow the stack pointer, and forget the stack's words written over.
      constexpr int kEsp = 4;
      if (const std::optional<int32_t> down = StackDown(in)) {
        st.esp -= *down;
        if (*down > 0) writtenOver(st, st.esp, uint32_t(*down));
        lower(st);
      } else if ((in.hasModrm && in.RegisterOperand() && in.Rm() == kEsp && in.Reg() != kEsp && op != 0x89 &&
                  op != 0x85 && op != 0x39 && op != 0x3B) ||
                 ((op == 0x89 || op == 0x8B) && in.hasModrm &&
                  ((op == 0x8B && in.Reg() == kEsp) || (op == 0x89 && in.RegisterOperand() && in.Rm() == kEsp)))) {
        forgetAll(st);
        st.espKnown = false;  // the stack pointer moved by an amount not followed
      } else if (const auto at = slot()) {
        if (const uint32_t n = BytesWritten(in)) writtenOver(st, *at, n);
      }
    } else if (!in.RegisterOperand()) {
      const uint8_t reg = in.Reg();
      const std::optional<int32_t> at = slot();
      auto word = at ? st.saved.find(*at) : st.saved.end();
      const bool ourWord = word != st.saved.end();
      if (op == 0xD8 || op == 0xDC || op == 0xDA || op == 0xDE) {  // st(0) with a number in memory
        if (st.x.st[0].ours) {
          const uint8_t partner = op == 0xDA || op == 0xDE ? kByWholeNumber : FixedWordOperand(in) ? kByFixedWord : 0;
          add(turn(ArithmeticUse(reg), st.x.st[0].negated), ourWord ? 0 : partner, st.x.st[0].negated);
          used = true;
        } else if (ourWord && (op == 0xD8 || op == 0xDC)) {
          loaded.insert({word->second.writer, word->first});
          add(turn(ArithmeticUse(reg), word->second.negated), PartnerOf(st.x.st[0].origin), word->second.negated);
          used = true;
        } else if (reg == 3) {
          st.x.Pop();
        } else if (reg != 2) {
          st.x.st[0] = {false, false, Origin::kResult};
        }
      } else if (reg == 0 || (reg == 5 && (op == 0xDB || op == 0xDF)) || (reg == 4 && op == 0xDF)) {
        // A load: the value again when it comes back from a word it was saved in.
        const bool back = ourWord && (op == 0xD9 || op == 0xDD);
        const bool whole = op == 0xDB ? reg == 0 : op == 0xDF && reg != 4;
        if (back) loaded.insert({word->second.writer, word->first});
        st.x.Push({back, back && word->second.negated,
                   back                      ? Origin::kOther
                   : whole                   ? Origin::kWhole
                   : FixedWordOperand(in)    ? Origin::kFixed
                                             : Origin::kOther});
      } else if (reg == 2 || reg == 3 || (reg == 1 && op != 0xD9) || (reg == 7 && (op == 0xDB || op == 0xDF)) ||
                 (reg == 6 && op == 0xDF)) {
        // A store: of the value as it is (fst, fstp), or of something else over a word that held it.
        const bool asItIs = st.x.st[0].ours && (op == 0xD9 || op == 0xDD) && (reg == 2 || reg == 3);
        if (at) writtenOver(st, *at, BytesWritten(in));
        if (asItIs && at) {
          st.saved[*at] = SavedWord{st.x.st[0].negated, j};
          saved.insert({j, *at});
        }
        else if (asItIs && !st.x.st[0].negated && !EspRelative(in)) {
          out.use |= kStored;
          if (!in.HasAbsoluteOperand()) out.fields.push_back(uint32_t(in.displacement));
        }
        if (reg != 2) st.x.Pop();
      } else if (at) {
        if (const uint32_t n = BytesWritten(in)) writtenOver(st, *at, n);  // fnstcw and the like
      }
    } else {
      const uint8_t reg = in.Reg(), r = in.Rm();
      const bool involved = st.x.st[0].ours || st.x.st[r].ours;
      switch (op) {
        case 0xD8:  // st(0) = st(0) op st(i)
          if (involved) {
            taken(reg, 0, r);
            used = true;
          } else if (reg == 3) {
            st.x.Pop();
          } else if (reg != 2) {
            st.x.st[0] = {false, false, Origin::kResult};
          }
          break;
        case 0xDC:  // st(i) = st(i) op st(0), and with DE the pop after it
        case 0xDE:
          if (involved || (op == 0xDE && in.modrm == 0xD9 && st.x.st[1].ours)) {
            taken(reg, r, 0);
            used = true;
            break;
          }
          if (reg != 2 && reg != 3) st.x.st[r] = {false, false, Origin::kResult};
          if (op == 0xDE) {
            st.x.Pop();
            if (in.modrm == 0xD9) st.x.Pop();  // fcompp
          }
          break;
        case 0xD9:
          if (reg == 0) {
            st.x.Push(st.x.st[r]);  // fld st(i)
          } else if (reg == 1) {
            std::swap(st.x.st[0], st.x.st[r]);  // fxch
          } else if (in.modrm == 0xE4) {
            if (st.x.st[0].ours) {
              add(kCompared, 0, st.x.st[0].negated);  // ftst
              used = true;
            }
          } else if (in.modrm >= 0xE8 && in.modrm <= 0xEE) {
            st.x.Push({false, false, Origin::kOther});  // fld1, fldz and the other constants
          } else if (in.modrm == 0xE0) {
            st.x.st[0].negated = !st.x.st[0].negated;  // fchs
          } else if (in.modrm >= 0xF0) {
            // The transcendental steps (fsqrt, fsin, fyl2x, ...) and the stack's own moves: the
            // value is worked on (or lost) when it is among their operands; otherwise their results
            // replace what they took.
            const uint8_t m = in.modrm;
            const bool pops = m == 0xF1 || m == 0xF3 || m == 0xF9, pushes = m == 0xF2 || m == 0xF4 || m == 0xFB;
            const bool two = pops || m == 0xF5 || m == 0xF8 || m == 0xFD;
            if (st.x.st[0].ours || (two && st.x.st[1].ours) || m == 0xF6 || m == 0xF7) {
              used = true;
            } else {
              if (pops) st.x.Pop();
              st.x.st[0] = {false, false, Origin::kResult};
              if (pushes) st.x.Push({false, false, Origin::kResult});
            }
          }  // fabs, fxam and fnop go on
          break;
        case 0xDD:
          if (reg == 0) {
            st.x.st[r] = {};  // ffree
          } else if (reg == 2 || reg == 3) {  // fst, fstp st(i)
            st.x.st[r] = st.x.st[0];
            if (reg == 3) st.x.Pop();
          } else if (reg == 4 || reg == 5) {  // fucom, fucomp
            if (involved) {
              add(kCompared, 0, false);
              used = true;
            } else if (reg == 5) {
              st.x.Pop();
            }
          } else {
            used = true;
          }
          break;
        case 0xDA:
          if (in.modrm == 0xE9) {  // fucompp
            if (st.x.st[0].ours || st.x.st[1].ours) {
              add(kCompared, 0, false);
              used = true;
            } else {
              st.x.Pop();
              st.x.Pop();
            }
          } else if (involved) {
            used = true;  // fcmov
          }
          break;
        default:  // DB, DF
          if (reg == 5 || reg == 6) {  // fucomi, fcomi and their popping forms
            if (involved) {
              add(kCompared, 0, false);
              used = true;
            } else if (op == 0xDF) {
              st.x.Pop();
            }
          } else if (op == 0xDB && reg <= 3) {
            if (involved) used = true;  // fcmov
          } else if (!(op == 0xDF && in.modrm == 0xE0)) {  // fnstsw ax changes nothing
            used = true;
          }
          break;
      }
    }
    if (!used) onward(j, st);
  }
  for (const auto& word : saved)
    if (!loaded.count(word)) out.use |= kHanded;
  return out;
}

UseDetail UseDetailOf(const std::vector<x86::Instruction>& code, size_t i) { return FollowUse(code, i); }

struct Found {
  uint32_t address = 0;  // for a number an instruction holds: the instruction's
  std::optional<uint32_t> number;  // a number an instruction holds, as it holds it
  std::string why;  // empty when found
  uint32_t reached = 0;  // the routine the locator read, or the last it got to; 0 if none
};

// The arguments a direct call finds on the stack, followed from the instructions before it in
// code order: the words the code puts on the stack, by their offset from the stack pointer at
// the routine's entry, whether pushed (an immediate, or a register an immediate was moved
// into) or stored relative to the stack pointer into a frame the code reserved, as a compiler
// does for the floats it hands on (x87 loads and stores, a value kept in a local and loaded
// again). A call's argument n is the word n above the stack pointer at the call. Anything else
// that moves the stack pointer leaves the arguments unknown; any other instruction may change
// every register.
struct CallArguments {
  // What a word holds (an immediate, or what a register held) and, for a word read from an
  // absolute address, that address; for one read from a table of words through an index register
  // ([table + index * 4], a loop's), the table.
  struct Word {
    std::optional<uint32_t> value, from, table;
  };
  struct Slot {
    Word word;
    bool sinceCall = true;  // written since the last call: one of the next call's arguments
  };
  std::map<int32_t, Slot> slots;  // by offset from the entry stack pointer
  int32_t esp = 0;
  std::optional<uint32_t> registers[8];
  std::optional<uint32_t> readFrom[8];  // the absolute address a register was moved from
  std::optional<uint32_t> tableOf[8];   // the table a register was moved from through an index
  // Where each register of the x87 stack was loaded from, a float of the image: ST(i) is
  // x87[(x87Top + i) & 7]. A compiler loads several arguments before it stores them, and swaps
  // them (fxch) into the order it stores them in.
  std::optional<uint32_t> x87[8];
  uint32_t x87Top = 0;
  std::optional<uint32_t>& St(uint32_t i) { return x87[(x87Top + i) & 7]; }
  void X87Push(std::optional<uint32_t> from) {
    x87Top = (x87Top + 7) & 7;
    St(0) = from;
  }
  void X87Pop() {
    St(0).reset();
    x87Top = (x87Top + 1) & 7;
  }
  void X87Forget() {
    for (auto& r : x87) r.reset();
  }
  bool followed = true;

  // After a call: eax, ecx and edx are the callee's; ebx, esi, edi and ebp keep what they held;
  // the words written for it are its arguments no more.
  void AfterCall() {
    for (int r : {0, 1, 2}) {
      registers[r].reset();
      readFrom[r].reset();
      tableOf[r].reset();
    }
    X87Forget();
    for (auto& [at, slot] : slots) slot.sinceCall = false;
  }
  void Forget() {
    for (auto& r : registers) r.reset();
    for (auto& r : readFrom) r.reset();
    for (auto& r : tableOf) r.reset();
  }
  // A table of 4-byte words read through an index register.
  static std::optional<uint32_t> WordTable(const x86::Instruction& in) {
    if (in.HasTableOperand() && (in.sib >> 6) == 2) return in.OperandAddress();
    return std::nullopt;
  }
  // The arguments of a call now, first first: the words from the stack pointer up that were
  // written since the last call (with `sinceCall`; else every word there).
  std::vector<Word> Arguments(bool sinceCall) const {
    std::vector<Word> out;
    for (int32_t at = esp;; at += 4) {
      auto it = slots.find(at);
      if (it == slots.end() || (sinceCall && !it->second.sinceCall)) break;
      out.push_back(it->second.word);
    }
    return out;
  }
  void Put(int32_t at, Word w) { slots[at] = {w, true}; }
  void Drop(int32_t at) {
    for (int32_t k = at - 3; k <= at + 3; ++k) slots.erase(k);
  }
  void Step(const x86::Instruction& in) {
    const uint16_t o = in.opcode;
    constexpr int kEsp = 4;
    const bool writesEsp = in.hasModrm && in.RegisterOperand() && in.Rm() == kEsp;
    const bool espMemory = EspRelative(in);
    const int32_t at = esp + in.displacement;
    if (in.operandSize16 && (o == 0x68 || (o >= 0x50 && o <= 0x5F))) {
      followed = false;
    } else if (o == 0x68 || o == 0x6A) {
      esp -= 4;
      Put(esp, {in.immediate, std::nullopt, std::nullopt});
    } else if (o >= 0x50 && o <= 0x57) {
      const Word w{registers[o - 0x50], readFrom[o - 0x50], tableOf[o - 0x50]};
      esp -= 4;
      Put(esp, w);
    } else if (o == 0xFF && in.Reg() == 6 && !in.operandSize16) {
      Word w;
      if (in.HasAbsoluteOperand()) {
        w.from = in.OperandAddress();
      } else if (espMemory) {
        auto it = slots.find(at);
        if (it != slots.end()) w = it->second.word;
      } else {
        w.table = WordTable(in);
      }
      esp -= 4;
      Put(esp, w);
    } else if (o >= 0x58 && o <= 0x5F) {
      slots.erase(esp);
      esp += 4;
      registers[o - 0x58].reset();
      readFrom[o - 0x58].reset();
      tableOf[o - 0x58].reset();
    } else if (o >= 0xB8 && o <= 0xBF && !in.operandSize16) {
      registers[o - 0xB8] = in.immediate;
      readFrom[o - 0xB8].reset();
      tableOf[o - 0xB8].reset();
    } else if ((o == 0x8B || o == 0xA1) && !in.operandSize16 && in.HasAbsoluteOperand()) {
      const int r = o == 0xA1 ? 0 : in.Reg();
      registers[r].reset();
      readFrom[r] = in.OperandAddress();
      tableOf[r].reset();
    } else if (o == 0x8B && !in.operandSize16 && WordTable(in)) {
      Forget();  // the index register's value is not followed; neither is any other's
      tableOf[in.Reg()] = WordTable(in);
    } else if (o == 0x8B && !in.operandSize16 && espMemory && in.Reg() != kEsp) {
      auto it = slots.find(at);
      registers[in.Reg()] = it != slots.end() ? it->second.word.value : std::nullopt;
      readFrom[in.Reg()] = it != slots.end() ? it->second.word.from : std::nullopt;
      tableOf[in.Reg()] = it != slots.end() ? it->second.word.table : std::nullopt;
    } else if (o == 0xC7 && in.Reg() == 0 && !in.operandSize16 && espMemory) {
      Drop(at);
      Put(at, {in.immediate, std::nullopt, std::nullopt});
    } else if (o == 0x89 && !in.operandSize16 && espMemory) {
      const Word w{registers[in.Reg()], readFrom[in.Reg()], tableOf[in.Reg()]};
      Drop(at);
      Put(at, w);
    } else if (o == 0xD9 && in.Reg() == 0 && !in.RegisterOperand()) {
      // fld dword: from the image, or from a word of the frame that holds one.
      std::optional<uint32_t> from;
      if (in.HasAbsoluteOperand()) {
        from = in.OperandAddress();
      } else if (espMemory) {
        auto it = slots.find(at);
        if (it != slots.end()) from = it->second.word.from;
      }
      X87Push(from);
    } else if (o == 0xD9 && (in.Reg() == 2 || in.Reg() == 3) && !in.RegisterOperand()) {
      // fst / fstp dword: into the frame the float keeps where it came from.
      if (espMemory) {
        Drop(at);
        Put(at, {std::nullopt, St(0), std::nullopt});
      }
      if (in.Reg() == 3) X87Pop();
    } else if (o == 0xD9 && in.RegisterOperand() && in.Reg() == 0) {
      X87Push(St(in.Rm()));  // fld st(i)
    } else if (o == 0xD9 && in.RegisterOperand() && in.Reg() == 1) {
      std::swap(St(0), St(in.Rm()));  // fxch st(i)
    } else if (o == 0xDD && in.RegisterOperand() && (in.Reg() == 2 || in.Reg() == 3)) {
      // fst / fstp st(i)
      St(in.Rm()) = St(0);
      if (in.Reg() == 3) X87Pop();
    } else if ((o == 0x83 || o == 0x81) && writesEsp && (in.Reg() == 0 || in.Reg() == 5)) {
      // add esp, n drops what earlier calls left; sub esp, n makes room the code then fills.
      if (in.immediate % 4 != 0) followed = false;
      if (in.Reg() == 0) {
        esp += int32_t(in.immediate);
        slots.erase(slots.begin(), slots.lower_bound(esp));
      } else {
        esp -= int32_t(in.immediate);
      }
    } else if ((o == 0x83 || o == 0x81) && writesEsp && in.Reg() == 4) {
      // and esp, -n realigns the frame by an amount the code does not know: what it wrote before
      // lies at offsets it no longer names, and the arguments it writes next are counted afresh.
      slots.clear();
    } else if ((o >= 0x38 && o <= 0x3D) || o == 0x84 || o == 0x85 || o == 0xA8 || o == 0xA9 ||
               ((o == 0xF6 || o == 0xF7) && in.Reg() == 0) || o == 0x90 || in.flow == x86::Flow::kConditional ||
               in.flow == x86::Flow::kJump) {
      // compares, tests and branches change no register
    } else {
      Forget();
      if (o >= 0xD8 && o <= 0xDF) X87Forget();
      if (espMemory) Drop(at);
      if (writesEsp || o == 0x60 || o == 0x61 || o == 0x9C || o == 0x9D || o == 0xC8 || o == 0xC9) followed = false;
    }
  }
};

// The known entries of the C runtime and the platform libraries, whose calls a locator's count
// of a routine's calls leaves out.
using LibraryEntries = std::set<uint32_t>;

// A binding's file is one of the libraries' layers: title/libs (system library, C runtime,
// Direct3D 8 library, swizzling), the host's Direct3D 8, sound and peripheral overrides, and
// its overrides of the C runtime's maths. (The other title adaptations of the host stand at
// routines of the title.)
bool InLibraryLayer(std::string file) {
  std::replace(file.begin(), file.end(), '\\', '/');
  file = "/" + file;
  for (const char* folder : {"/title/libs/", "/host/gpu/", "/host/audio/", "/host/input/",
                             "/host/title/runtime_overrides"})
    if (file.find(folder) != std::string::npos) return true;
  return false;
}

LibraryEntries KnownLibraryEntries() {
  LibraryEntries entries;
  for (const contracts::Binding& b : contracts::Bindings())
    if (b.address && b.file && InLibraryLayer(b.file)) entries.insert(b.address);
  return entries;
}

// A call through slot `slot` of an object's table: call [register + 4 * slot] (the table's
// address in a register, read from the object).
bool IsSlotCall(const x86::Instruction& in, uint32_t slot) {
  return in.opcode == 0xFF && in.Reg() == 2 && in.hasModrm && !in.RegisterOperand() && !in.HasAbsoluteOperand() &&
         !in.HasTableOperand() && !EspRelative(in) && (!in.hasSib || ((in.sib >> 3) & 7) == 4) &&
         uint32_t(in.displacement) == 4 * slot && (slot == 0 || in.displacementSize > 0);
}
std::string SlotCalleeText(uint32_t slot) { return Why("the routine in slot %u of an object's table", slot); }

std::string CalleeText(uint32_t callee) {
  return callee == kAnyTitleRoutine ? std::string("a routine of the title") : Why("%08X", callee);
}

// The straight runs of a walk's code: a run ends after a branch, a jump, a return or a stop, and
// before an instruction some branch goes to or one that does not follow the last in address order.
std::vector<uint32_t> StraightRuns(const x86::Walk& walk) {
  std::set<uint32_t> targets;
  for (const x86::Instruction& in : walk.instructions)
    if (in.flow == x86::Flow::kConditional || in.flow == x86::Flow::kJump) targets.insert(in.target);
  std::vector<uint32_t> runs(walk.instructions.size(), 0);
  uint32_t run = 0;
  for (size_t i = 1; i < walk.instructions.size(); ++i) {
    const x86::Instruction& before = walk.instructions[i - 1];
    const x86::Instruction& in = walk.instructions[i];
    const bool ends = before.flow != x86::Flow::kNext && before.flow != x86::Flow::kCall;
    if (ends || targets.count(in.address) || before.address + before.length != in.address) ++run;
    runs[i] = run;
  }
  return runs;
}

// A call of the callee as one path reaches it. A compiler that merges the tails of two branches
// (the same call with a different argument) leaves one call that paths jump to: each path counts
// as a call of its own, in the order of the instruction that leaves it for the shared call (its
// jump, or for the path that runs into the call's code, the call itself), among the routine's
// other calls: a branch's steps keep their order whether its tail was merged or not.
struct CallInstance {
  size_t call;             // the call's index in the walk
  size_t predecessor = 0;  // the path's last instruction before the call's run
  bool jumped = false;     // the path jumps to the call's run
  bool split = false;      // one of the paths of a call they reach with arguments of their own
  // Where the path leaves for the call, for the calls' order.
  size_t Place() const { return jumped ? predecessor : call; }
};

// The arguments as a path leaves them: the code in address order up to the call, or, for a path
// that jumps to the call, up to its jump and then the call's run up to the call.
CallArguments ArgumentsAlong(const std::vector<x86::Instruction>& code, const std::vector<uint32_t>& runs,
                             const CallInstance& path) {
  CallArguments args;
  auto step = [&](size_t i) {
    if (code[i].flow != x86::Flow::kCall)
      args.Step(code[i]);
    else
      args.AfterCall();
  };
  if (!path.jumped) {
    for (size_t i = 0; i < path.call; ++i) step(i);
    return args;
  }
  for (size_t i = 0; i <= path.predecessor; ++i) step(i);
  size_t start = path.call;
  while (start > 0 && runs[start - 1] == runs[path.call]) --start;
  for (size_t i = start; i < path.call; ++i) step(i);
  return args;
}

bool SameArguments(const CallArguments& a, const CallArguments& b) {
  const std::vector<CallArguments::Word> x = a.Arguments(true), y = b.Arguments(true);
  if (x.size() != y.size() || a.followed != b.followed) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].value != y[i].value || x[i].from != y[i].from || x[i].table != y[i].table) return false;
  return true;
}

// The entry of the table a loop's one call of the callee reads its argument from, for a locator
// whose calls would otherwise be counted one by one (OrWalkedTable).
Found WalkedTableEntry(const ImageLayout& image, const Locator& l, uint32_t routine, const CallArguments& args,
                       const std::string& callee) {
  Found f;
  std::optional<uint32_t> table;
  size_t tables = 0;
  const std::vector<CallArguments::Word> words = args.Arguments(true);
  for (size_t i = 0; i < words.size(); ++i)
    if ((l.argument == kTheDataArgument || i == l.argument) && words[i].table && InReadOnlyData(image, *words[i].table)) {
      ++tables;
      table = words[i].table;
    }
  if (!args.followed || tables != 1) {
    f.why = Why("routine %08X calls %s once, with %s read from no table of the image's read-only data", routine,
                callee.c_str(), l.argument == kTheDataArgument ? "no argument" : Why("argument %u", l.argument).c_str());
    return f;
  }
  if (l.nth == 0 || (l.total && l.nth > l.total) || (l.fromLast && !l.total)) {
    f.why = Why("the table at %08X that routine %08X walks has no entry %u%s", *table, routine, l.nth,
                l.fromLast ? " from the last" : "");
    return f;
  }
  const uint32_t index = l.fromLast ? l.total - l.nth : l.nth - 1;
  // With the routine's count given, every entry of the table it walks must be of the kind.
  const uint32_t entries = std::max(l.total, index + 1);
  for (uint32_t k = 0; k < entries; ++k) {
    const uint32_t at = *table + 4 * k;
    uint32_t word = 0;
    if (!InReadOnlyData(image, at) || !InReadOnlyData(image, at + 3) || !memory::CopyFromGuest(&word, at, 4)) {
      f.why = Why("entry %u of the table at %08X that routine %08X walks is not in the image's read-only data", k + 1,
                  *table, routine);
      return f;
    }
    if (l.kind == Reference::kCallArgument && !InReadOnlyData(image, word)) {
      f.why = Why("entry %u of the table at %08X that routine %08X walks, %08X, is no address in the image's "
                  "read-only data", k + 1, *table, routine, word);
      return f;
    }
    if (k == index) f.address = l.kind == Reference::kCallArgument ? word : at;
  }
  return f;
}

// Whether an instruction is the anchor that Beside and Apart name: a call of its routine, a store to
// its address, or its number as an immediate operand.
template <class IsCallOf>
bool IsAnchor(const x86::Instruction& in, const Locator& l, const IsCallOf& isCallOf) {
  const uint16_t o = in.opcode;
  switch (l.anchorKind) {
    case kStoreAnchor:
      return (o == 0x88 || o == 0x89 || o == 0xC6 || o == 0xC7 || o == 0xA2 || o == 0xA3) && in.HasAbsoluteOperand() &&
             in.OperandAddress() == l.anchor;
    case kNumberAnchor: return in.immediateSize > 0 && in.immediate == l.anchor;
    default: return isCallOf(in, l.anchor);
  }
}

// How the names list and the notes show a locator's anchor: "beside its call of 0006B45E".
std::string AnchorText(const Locator& l) {
  const char* side = l.withAnchor ? "beside" : "apart from";
  switch (l.anchorKind) {
    case kStoreAnchor: return Why("%s its store to %08X", side, l.anchor);
    case kNumberAnchor: return Why("%s its use of the number 0x%X", side, l.anchor);
    default: return Why("%s its call of %08X", side, l.anchor);
  }
}

// A call's argument that the code puts there as a number: pushed or stored as an immediate, or
// from a register one was moved into (not a word read from memory).
void NumberArgument(const CallArguments::Word& w, const Locator& l, const std::string& what, Found& f) {
  if (l.argument == kTheDataArgument)
    f.why = "a number handed to a call is named by its argument's place";
  else if (!w.value || w.from || w.table)
    f.why = what + " is not a number the code writes into its instructions";
  else
    f.number = *w.value;
}

Found FindCallArgument(const ImageLayout& image, const Locator& l, uint32_t routine, const x86::Walk& walk,
                       const LibraryEntries& library) {
  Found f;
  const std::vector<x86::Instruction>& code = walk.instructions;
  // A call of the callee, or with kAnyTitleRoutine of any routine but the libraries' known entries,
  // or through the slot of an object's table the locator names.
  auto isCallOf = [&](const x86::Instruction& in, uint32_t callee) {
    if (l.calleeSlot && callee == l.callee) return IsSlotCall(in, l.calleeSlot - 1);
    return in.opcode == 0xE8 && (callee == kAnyTitleRoutine ? !library.count(in.target) : in.target == callee);
  };
  const std::string callee = l.calleeSlot ? SlotCalleeText(l.calleeSlot - 1) : CalleeText(l.callee);
  const std::vector<uint32_t> runs = StraightRuns(walk);
  // Each call of the callee, once for each path that reaches it with arguments of its own.
  std::vector<CallInstance> instances;
  for (size_t i = 0; i < code.size(); ++i) {
    if (!isCallOf(code[i], l.callee)) continue;
    size_t start = i;
    while (start > 0 && runs[start - 1] == runs[i]) --start;
    std::vector<CallInstance> paths;
    const x86::Instruction* before = start > 0 ? &code[start - 1] : nullptr;
    if (!before || (before->flow != x86::Flow::kJump && before->flow != x86::Flow::kReturn &&
                    before->flow != x86::Flow::kIndirectJump && before->flow != x86::Flow::kStop &&
                    before->address + before->length == code[start].address))
      paths.push_back({i, start, false});
    // Runs that end in a jump to this run's start. One that made calls of the callee before it
    // leaves (a branch whose own steps come first) is a path like any other: what it carries
    // to the shared call is what it wrote since its last call.
    for (size_t j = 0; j < code.size(); ++j)
      if (code[j].flow == x86::Flow::kJump && code[j].target == code[start].address && runs[j] != runs[i])
        paths.push_back({i, j, true});
    std::sort(paths.begin(), paths.end(),
              [](const CallInstance& a, const CallInstance& b) { return a.predecessor < b.predecessor; });
    bool differ = false;
    if (paths.size() > 1) {
      const CallArguments first = ArgumentsAlong(code, runs, paths[0]);
      for (size_t k = 1; k < paths.size() && !differ; ++k) differ = !SameArguments(first, ArgumentsAlong(code, runs, paths[k]));
    }
    if (differ) {
      for (CallInstance& p : paths) p.split = true;
      instances.insert(instances.end(), paths.begin(), paths.end());
    } else
      instances.push_back({i, start, false});
  }
  std::stable_sort(instances.begin(), instances.end(), [](const CallInstance& a, const CallInstance& b) {
    return a.Place() != b.Place() ? a.Place() < b.Place() : a.call < b.call;
  });
  // The same steps as a loop over a table: one call, which the loop makes with each entry.
  if (l.walkedTable && instances.size() == 1 && l.total != 1)
    return WalkedTableEntry(image, l, routine, ArgumentsAlong(code, runs, instances[0]), callee);
  if (l.total && instances.size() != l.total) {
    f.why = Why("routine %08X calls %s %zu times, not %u", routine, callee.c_str(), instances.size(), l.total);
    return f;
  }
  // The calls this locator counts, in code order.
  std::vector<CallInstance> counted;
  std::set<uint32_t> anchored;
  if (l.anchor)
    for (size_t i = 0; i < code.size(); ++i)
      if (IsAnchor(code[i], l, isCallOf)) anchored.insert(runs[i]);
  // A path of a shared call is beside the anchor in the run it leaves for the call from, too.
  auto beside = [&](const CallInstance& c) {
    if (anchored.count(runs[c.call])) return true;
    if (!c.split || (!c.jumped && c.predecessor == 0)) return false;
    return anchored.count(runs[c.jumped ? c.predecessor : c.predecessor - 1]) > 0;
  };
  for (const CallInstance& c : instances)
    if (!l.anchor || beside(c) == l.withAnchor) counted.push_back(c);
  const char* which = l.fromLast ? "from the last " : "";
  if (l.nth == 0 || l.nth > counted.size()) {
    f.why = Why("routine %08X calls %s %zu times%s; this locator wants call %u%s", routine, callee.c_str(), counted.size(),
                l.anchor ? (" " + AnchorText(l)).c_str() : "", l.nth, l.fromLast ? " from the last" : "");
    return f;
  }
  const CallArguments args = ArgumentsAlong(code, runs, l.fromLast ? counted[counted.size() - l.nth] : counted[l.nth - 1]);
  if (!args.followed) {
    f.why = Why("the arguments of call %u %sof %s in routine %08X cannot be followed", l.nth, which, callee.c_str(),
                routine);
  } else if (l.argument == kTheDataArgument) {
    size_t found = 0;
    for (const CallArguments::Word& p : args.Arguments(true)) {
      const std::optional<uint32_t>& v = l.kind == Reference::kCallArgumentWord ? p.from : p.value;
      if (v && InReadOnlyData(image, *v)) {
        ++found;
        f.address = *v;
      }
    }
    if (found != 1)
      f.why = Why("call %u %sof %s in routine %08X has %zu arguments in the image's read-only data, not 1", l.nth, which,
                  callee.c_str(), routine, found);
  } else if (const std::vector<CallArguments::Word> words = args.Arguments(true); words.size() <= l.argument) {
    f.why = Why("call %u %sof %s in routine %08X pushes %zu arguments, not %u", l.nth, which, callee.c_str(), routine,
                words.size(), l.argument + 1);
  } else if (l.kind == Reference::kCallArgumentNumber) {
    NumberArgument(words[l.argument], l, Why("argument %u of call %u %sof %s in routine %08X", l.argument, l.nth, which,
                                              callee.c_str(), routine), f);
  } else if (const CallArguments::Word& p = words[l.argument];
             l.kind == Reference::kCallArgumentWord ? (!p.from || !InImageData(image, *p.from))
                                                    : (!p.value || !InReadOnlyData(image, *p.value))) {
    if (l.kind == Reference::kCallArgumentWord)
      f.why = Why("argument %u of call %u %sof %s in routine %08X is not read from the image's data", l.argument, l.nth,
                  which, callee.c_str(), routine);
    else
      f.why = Why("argument %u of call %u %sof %s in routine %08X is no address in the image's read-only data",
                  l.argument, l.nth, which, callee.c_str(), routine);
  } else {
    f.address = l.kind == Reference::kCallArgumentWord ? *p.from : *p.value;
  }
  return f;
}

using WalkCache = std::map<uint32_t, x86::Walk>;

// What the locators read with: the image, the walks made so far (several values are often
// read by one routine) and the libraries' entries.
struct Reading {
  const ImageLayout& image;
  WalkCache walks;
  LibraryEntries library;
  // Where the values found so far lie in the image, by the storage of their element (OtherThan).
  std::map<uint32_t, uint32_t> foundAt;
};

// The name of the declaration whose storage begins at `address`, for the lines about OtherThan.
std::string DeclarationNameAt(uint32_t address) {
  for (const DataDeclaration& d : DataDeclarations())
    if (d.address == address && d.kind == DataKind::kImage) return d.name;
  return Why("the value at %08X", address);
}

x86::WalkLimits LimitsOf(const ImageLayout& image) {
  x86::WalkLimits limits;
  limits.codeBegin = image.codeBegin;
  limits.codeEnd = image.codeEnd;
  limits.otherRoutineAt = [](uint32_t a) { return dispatch::FindFunction(a) != nullptr; };
  return limits;
}

// The walk of a routine's code, or why it cannot be read.
const x86::Walk* WalkOf(Reading& r, uint32_t routine, std::string* why) {
  const x86::WalkLimits limits = LimitsOf(r.image);
  auto cached = r.walks.find(routine);
  if (cached == r.walks.end()) cached = r.walks.emplace(routine, x86::WalkRoutine(routine, limits)).first;
  const x86::Walk& walk = cached->second;
  if (walk.tooLong) {
    *why = Why("the code of routine %08X runs past %zu instructions", routine, limits.maxInstructions);
    return nullptr;
  }
  if (!walk.complete) {
    *why = Why("the code of routine %08X cannot be read at %08X", routine, walk.failedAt);
    return nullptr;
  }
  return &walk;
}

// A routine's calls of the title's own code, in code order, with the index of each call's
// instruction in the walk: direct calls that go to no known entry of the libraries, and a jump
// out of the routine into the code (a tail call).
struct TitleCall {
  uint32_t target;
  size_t at;
};
std::vector<TitleCall> TitleCallsAt(const Reading& r, uint32_t routine, const x86::Walk& walk) {
  const x86::WalkLimits limits = LimitsOf(r.image);
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  auto inRoutine = [&](uint32_t a) {
    return inCode(a) && a - routine < limits.span && !(a != routine && limits.otherRoutineAt(a));
  };
  std::vector<TitleCall> calls;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const x86::Instruction& in = walk.instructions[i];
    const bool call = in.opcode == 0xE8;
    const bool tail = (in.opcode == 0xE9 || in.opcode == 0xEB) && inCode(in.target) && !inRoutine(in.target);
    if ((call || tail) && !r.library.count(in.target)) calls.push_back({in.target, i});
  }
  return calls;
}

// The first call of the title's code on the path a routine takes when the call at walk index
// `call` answers 0: eax tested (test eax, eax; or eax, eax; cmp eax, 0) after at most a release
// of the call's arguments, then a jump on zero (taken) or not zero (not taken), and from there the
// code in order, through jumps, up to a call; a branch, a return or a way out of the walk first
// leaves it undecided.
std::optional<size_t> CallWhenZero(const x86::Walk& walk, size_t call, const std::vector<TitleCall>& calls,
                                   std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  auto next = [&](size_t i) -> std::optional<size_t> {
    if (i + 1 < code.size() && code[i + 1].address == code[i].address + code[i].length) return i + 1;
    return std::nullopt;
  };
  auto at = [&](uint32_t address) -> std::optional<size_t> {
    auto it = std::lower_bound(code.begin(), code.end(), address,
                               [](const x86::Instruction& in, uint32_t a) { return in.address < a; });
    if (it == code.end() || it->address != address) return std::nullopt;
    return size_t(it - code.begin());
  };
  std::optional<size_t> i = next(call);
  if (i && (code[*i].opcode == 0x83 || code[*i].opcode == 0x81) && code[*i].modrm == 0xC4) i = next(*i);
  const bool tested = i && (((code[*i].opcode == 0x85 || code[*i].opcode == 0x09 || code[*i].opcode == 0x0B) &&
                             code[*i].modrm == 0xC0) ||
                            (code[*i].opcode == 0x83 && code[*i].modrm == 0xF8 && code[*i].immediate == 0));
  std::optional<size_t> branch = tested ? next(*i) : std::nullopt;
  const uint16_t op = branch ? code[*branch].opcode : 0;
  const bool onZero = op == 0x74 || op == 0x0F84, onNotZero = op == 0x75 || op == 0x0F85;
  if (!onZero && !onNotZero) {
    *why = Why("the answer of the call at %08X is not tested for 0 right after it", code[call].address);
    return std::nullopt;
  }
  i = onZero ? at(code[*branch].target) : next(*branch);
  for (size_t steps = 0; i && steps < code.size(); ++steps) {
    for (size_t k = 0; k < calls.size(); ++k)
      if (calls[k].at == *i) return k;
    const x86::Instruction& in = code[*i];
    if (in.flow == x86::Flow::kJump) {
      i = at(in.target);
    } else if (in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall) {
      i = next(*i);
    } else {
      break;
    }
  }
  *why = Why("no call of the title's code follows at once when the call at %08X answers 0", code[call].address);
  return std::nullopt;
}

// How many times the code of `target` calls `callee` directly, or nothing when it cannot be read.
std::optional<size_t> DirectCallsOf(Reading& r, uint32_t target, uint32_t callee) {
  std::string why;
  const x86::Walk* walk = target >= r.image.codeBegin && target < r.image.codeEnd ? WalkOf(r, target, &why) : nullptr;
  if (!walk) return std::nullopt;
  size_t n = 0;
  for (const x86::Instruction& in : walk->instructions) n += in.opcode == 0xE8 && in.target == callee;
  return n;
}

// The nth record of the table whose records are a routine's references, each once, in any order.
Found RecordsOf(const Locator& l, uint32_t routine, const std::string& kind, std::vector<uint32_t> references) {
  Found f;
  const uint32_t stride = l.recordStride, count = uint32_t(references.size());
  if (!l.total || count < 2 || l.nth == 0 || l.nth > count) {
    f.why = Why("routine %08X refers to the image's read-only data by %s %u times; this locator wants record %u of %u",
                routine, kind.c_str(), count, l.nth, l.total);
    return f;
  }
  std::sort(references.begin(), references.end());
  for (uint32_t k = 1; k < count; ++k)
    if (uint64_t(references[k]) != uint64_t(references[0]) + uint64_t(k) * stride) {
      f.why = Why("the %u addresses routine %08X refers to by %s are not the %u records of one table %u bytes apart: "
                  "after %08X comes %08X", count, routine, kind.c_str(), count, stride, references[k - 1], references[k]);
      return f;
    }
  f.address = references[0] + (l.nth - 1) * stride;
  return f;
}

Found FindNumber(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk);

// Where the neighbour a locator tells its value from was found (OtherThan), or nothing when it
// names none; false, with why, when the neighbour was not found.
bool NeighbourOf(const Reading& r, const Locator& l, std::optional<uint32_t>* neighbour, std::string* why) {
  if (!l.otherThan) return true;
  auto it = r.foundAt.find(l.otherThan);
  if (it == r.foundAt.end()) {
    *why = Why("%s, which this locator tells its value from, was not found in the image",
               DeclarationNameAt(l.otherThan).c_str());
    return false;
  }
  *neighbour = it->second;
  return true;
}

// The register of a memory operand [register + disp32] (no index), or nothing.
std::optional<uint8_t> SteppedBase(const x86::Instruction& in) {
  if (!in.hasModrm || in.Mod() != 2 || in.displacementSize != 4 || EspRelative(in)) return std::nullopt;
  if (in.hasSib) return ((in.sib >> 3) & 7) == 4 ? std::optional<uint8_t>(in.sib & 7) : std::nullopt;
  return in.Rm();
}

// Where a register a loop steps through a table starts: the one number the routine sets it to
// (mov r, n; or xor r, r), when everything else it does to it is a step by a number (add, sub,
// inc, dec); nothing otherwise.
std::optional<int32_t> StepStart(const std::vector<x86::Instruction>& code, uint8_t r) {
  std::optional<int32_t> start;
  size_t starts = 0;
  for (const x86::Instruction& in : code) {
    const uint16_t o = in.opcode;
    const bool toR = in.hasModrm && in.RegisterOperand() && in.Rm() == r;
    if (o == 0xB8 + r && !in.operandSize16) {
      start = int32_t(in.immediate);
      ++starts;
    } else if ((o == 0x31 || o == 0x33) && toR && in.Reg() == r) {
      start = 0;
      ++starts;
    } else if ((o == 0x83 || o == 0x81) && toR && (in.Reg() == 0 || in.Reg() == 5 || in.Reg() == 7)) {
      // a step, or a compare
    } else if ((o == 0x40 + r || o == 0x48 + r || o == 0x50 + r || o == 0x58 + r) && !in.operandSize16) {
      // inc, dec; and the push and pop that keep a caller's value round the routine
    } else if (NamesRegister(in, r) && in.hasModrm && !in.RegisterOperand() && in.Reg() != r) {
      // the register as a base or index of a memory operand
    } else if (NamesRegister(in, r) && !(in.opcode == 0x85 || in.opcode == 0x39 || in.opcode == 0x3B)) {
      return std::nullopt;  // anything else may change it
    }
  }
  if (starts != 1) return std::nullopt;
  return start;
}

// An instruction of the locator's kind that reads through an index register from a table at a
// fixed address: [table + index * stride], or [register + disp32] with the register stepped from
// a number (a compiler that steps the index itself, from the table's start or from the end less
// its length): the table.
std::optional<uint32_t> WalkedTableOf(const std::vector<x86::Instruction>& code, const x86::Instruction& in,
                                      const Locator& l) {
  const uint16_t o = in.opcode;
  const bool scaled = in.HasTableOperand() && (1u << (in.sib >> 6)) == l.recordStride;
  std::optional<int32_t> step;
  if (!scaled)
    if (const std::optional<uint8_t> base = SteppedBase(in)) step = StepStart(code, *base);
  if (!(scaled || step) || in.operandSize16) return std::nullopt;
  const uint32_t table = in.OperandAddress() + uint32_t(step.value_or(0));
  switch (l.kind) {
    case Reference::kFloatRead:
      if (o == 0xD8 || (o == 0xD9 && in.Reg() == 0)) return table;
      break;
    case Reference::kDoubleRead:
      if (o == 0xDC || (o == 0xDD && in.Reg() == 0)) return table;
      break;
    case Reference::kWordRead:
      if (o == 0x8B || (o == 0xFF && in.Reg() == 6) || (o == 0xD9 && in.Reg() == 0)) return table;
      break;
    default: break;
  }
  return std::nullopt;
}

bool TakenAsAsked(const Locator& l, const UseDetail& d);

// The records a loop reads through an index register from one table instead (Records with
// OrWalkedTable): the table's record nth.
Found WalkedRecords(const Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk, const std::string& kind) {
  Found f;
  std::set<uint32_t> tables;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const std::optional<uint32_t> table = WalkedTableOf(walk.instructions, walk.instructions[i], l);
    if (!table || !InReadOnlyData(r.image, *table)) continue;
    if (l.uses || l.partners || l.turned || l.intoField) {
      const UseDetail d = UseDetailOf(walk.instructions, i);
      if ((l.uses && !(d.use & l.uses)) || !TakenAsAsked(l, d)) continue;
    }
    tables.insert(*table);
  }
  if (tables.size() != 1 || l.nth == 0 || (l.total && l.nth > l.total)) {
    f.why = Why("routine %08X refers to the image's read-only data by %s 0 times, and reads %zu tables of it through "
                "an index register; this locator wants record %u of one",
                routine, kind.c_str(), tables.size(), l.nth);
    return f;
  }
  f.address = *tables.begin() + (l.nth - 1) * l.recordStride;
  f.reached = routine;
  return f;
}

// The straight runs of a routine's code that hold the anchor a locator names (Beside, Apart):
// a call of its routine, a store to its address, its number.
std::set<uint32_t> AnchoredRuns(const x86::Walk& walk, const Locator& l, const LibraryEntries& library) {
  std::set<uint32_t> anchored;
  if (!l.anchor) return anchored;
  auto isCallOf = [&](const x86::Instruction& in, uint32_t callee) {
    return in.opcode == 0xE8 && (callee == kAnyTitleRoutine ? !library.count(in.target) : in.target == callee);
  };
  const std::vector<uint32_t> runs = StraightRuns(walk);
  for (size_t i = 0; i < walk.instructions.size(); ++i)
    if (IsAnchor(walk.instructions[i], l, isCallOf)) anchored.insert(runs[i]);
  return anchored;
}

// The locators in the order they are declared, but each one that tells its value from a
// neighbour's (OtherThan) after the neighbour's own, wherever that is declared.
std::vector<LocatorDeclaration> NeighboursFirst(const std::vector<LocatorDeclaration>& locators) {
  std::map<uint32_t, const LocatorDeclaration*> byStorage;
  for (const LocatorDeclaration& l : locators)
    if (l.element == 0) byStorage.emplace(l.address, &l);
  auto depth = [&](const LocatorDeclaration& l) {
    int n = 0;
    for (const LocatorDeclaration* at = &l; at && at->locator.otherThan && n < 16; ++n) {
      auto it = byStorage.find(at->locator.otherThan);
      at = it == byStorage.end() ? nullptr : it->second;
    }
    return n;
  };
  std::vector<std::pair<int, size_t>> order;
  for (size_t i = 0; i < locators.size(); ++i) order.push_back({depth(locators[i]), i});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<LocatorDeclaration> out;
  for (const auto& [n, i] : order) out.push_back(locators[i]);
  return out;
}

// Whether the program declares data (a record, a table, a variable) that begins at an address.
bool KnownDataStart(uint32_t address) {
  for (const DataDeclaration& d : DataDeclarations())
    if (d.address == address && !IsUnlocatedData(d.address)) return true;
  return false;
}

// Whether an address lies in a value of the image the program declares at its own address.
bool KnownImageValueAt(uint32_t address) {
  for (const DataDeclaration& d : DataDeclarations())
    if (d.kind == DataKind::kImage && !IsUnlocatedData(d.address) && address - d.address < std::max(d.size, 1u)) return true;
  return false;
}

// Whether a value is taken with what a locator asks (By), turned round or not as it asks.
bool TakenAsAsked(const Locator& l, const UseDetail& d) {
  if (l.partners && !(d.partners & l.partners)) return false;
  if (l.intoField && std::none_of(d.fields.begin(), d.fields.end(), [&](uint32_t disp) {
        return disp == l.field || KnownDataStart(disp - l.field);
      }))
    return false;
  if (l.turned == 1 && !d.turned) return false;
  if (l.turned == 2 && d.turned) return false;
  return true;
}

// "taken with a whole number, turned round first"
std::string TakenText(const Locator& l) {
  std::string out;
  if (l.partners) out = "taken with " + PartnerText(l.partners);
  if (l.intoField) out += (out.empty() ? "" : ", ") + Why("put in field +%u of a record", l.field);
  if (l.turned) out += std::string(out.empty() ? "" : ", ") + (l.turned == 1 ? "turned round first" : "not turned round");
  return out;
}

Found FindReference(Reading& r, const Locator& l) {
  const ImageLayout& image = r.image;
  Found f;
  uint32_t routine = l.routine;
  if (!routine) {
    const uint32_t slotAddress = l.vtable + l.slot * l.stride + l.offset;
    if (!InImageData(image, slotAddress) || !memory::CopyFromGuest(&routine, slotAddress, 4)) {
      f.why = l.stride == 4 && l.offset == 0
                  ? Why("the virtual table slot %08X is not in the image's data", slotAddress)
                  : Why("the table entry %08X is not in the image's data", slotAddress);
      return f;
    }
  }
  if (routine < image.codeBegin || routine >= image.codeEnd) {
    f.why = Why("routine %08X is not in the title's code", routine);
    return f;
  }
  f.reached = routine;
  if (l.callSteps > kMaxCallSteps) {
    f.why = Why("the locator follows more than %d calls", kMaxCallSteps);
    return f;
  }
  for (uint8_t step = 0; step < l.callSteps; ++step) {
    f.reached = routine;
    const CallStep& c = l.calls[step];
    const x86::Walk* walk = WalkOf(r, routine, &f.why);
    if (!walk) return f;
    const std::vector<TitleCall> calls = TitleCallsAt(r, routine, *walk);
    std::vector<uint32_t> targets;
    for (const TitleCall& t : calls) targets.push_back(t.target);
    if (c.total && targets.size() != c.total) {
      f.why = Why("routine %08X calls the title's routines %zu times, not %u", routine, targets.size(), c.total);
      return f;
    }
    if (c.calling) {
      std::vector<uint32_t> matching;
      for (uint32_t t : std::set<uint32_t>(targets.begin(), targets.end())) {
        if (c.other && t == c.other) continue;
        const std::optional<size_t> n = DirectCallsOf(r, t, c.calling);
        if (n && *n == c.times) matching.push_back(t);
      }
      if (matching.size() != 1) {
        f.why = Why("routine %08X calls %zu routines that call %08X %u times, not 1", routine, matching.size(),
                    c.calling, c.times);
        return f;
      }
      routine = matching[0];
      continue;
    }
    if (c.nth == 0 || c.nth > targets.size()) {
      f.why = Why("routine %08X calls the title's routines %zu times; this locator follows call %u", routine,
                  targets.size(), c.nth);
      return f;
    }
    if (c.whenZero) {
      const std::optional<size_t> k = CallWhenZero(*walk, calls[c.nth - 1].at, calls, &f.why);
      if (!k) return f;
      routine = targets[*k];
      continue;
    }
    routine = targets[c.nth - 1];
  }
  f.reached = routine;
  const x86::Walk* found = WalkOf(r, routine, &f.why);
  if (!found) return f;
  const x86::Walk& walk = *found;
  if (l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord ||
      l.kind == Reference::kCallArgumentNumber) {
    Found argument = FindCallArgument(image, l, routine, walk, r.library);
    argument.reached = routine;
    return argument;
  }
  if (l.kind == Reference::kComparedNumber || l.kind == Reference::kStoredNumber) return FindNumber(r, l, routine, walk);
  std::optional<uint32_t> neighbour;
  if (!NeighbourOf(r, l, &neighbour, &f.why)) return f;
  const std::set<uint32_t> anchored = AnchoredRuns(walk, l, r.library);
  const std::vector<uint32_t> runs = l.anchor ? StraightRuns(walk) : std::vector<uint32_t>();
  std::vector<uint32_t> references;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const x86::Instruction& in = walk.instructions[i];
    std::optional<uint32_t> target = ReferenceOf(in, l.kind);
    std::optional<UseDetail> use;
    // A compiler copies a float word through the x87 unit: a load of it that the code stores as it
    // is, into a record or a variable or onto the stack as a call's argument, is a read of the word.
    if (!target && l.kind == Reference::kWordRead && in.opcode == 0xD9 && in.Reg() == 0 && in.HasAbsoluteOperand()) {
      use = UseDetailOf(walk.instructions, i);
      if (use->use & (kStored | kHanded)) target = in.OperandAddress();
    }
    if (!target || !InReadOnlyData(image, *target) || target == neighbour) continue;
    if (l.otherThanKnown && KnownImageValueAt(*target)) continue;
    if (l.anchor && (anchored.count(runs[i]) > 0) != l.withAnchor) continue;
    if ((l.uses || l.partners || l.turned || l.intoField) && !use) use = UseDetailOf(walk.instructions, i);
    if (l.uses && !(use->use & l.uses)) continue;
    if (!TakenAsAsked(l, *use)) continue;
    if (l.distinct && std::find(references.begin(), references.end(), *target) != references.end()) continue;
    references.push_back(*target);
  }
  const uint32_t count = uint32_t(references.size());
  std::string kind =
      l.uses ? Why("%s (the values %s)", ReferenceName(l.kind), UseText(l.uses).c_str()) : ReferenceName(l.kind);
  if (l.partners || l.turned || l.intoField) kind += Why(" (%s)", TakenText(l).c_str());
  if (l.anchor) kind += " " + AnchorText(l);
  if (l.otherThanKnown) kind += " (not the values declared at their addresses)";
  if (l.distinct) kind += " at distinct addresses";
  if (l.recordStride && l.walkedTable && count == 0) return WalkedRecords(r, l, routine, walk, kind);
  if (l.total && count != l.total) {
    f.why = Why("routine %08X refers to the image's read-only data by %s %u times, not %u", routine, kind.c_str(), count,
                l.total);
    return f;
  }
  if (l.recordStride) return RecordsOf(l, routine, kind, references);
  std::optional<uint32_t> nth;
  if (l.nth >= 1 && l.nth <= count) nth = l.fromLast ? references[count - l.nth] : references[l.nth - 1];
  if (nth) {
    f.address = *nth;
    return f;
  }
  f.why = Why("routine %08X refers to the image's read-only data by %s %u times; this locator wants number %u%s", routine,
              kind.c_str(), count, l.nth, l.fromLast ? " from the last" : "");
  return f;
}

// The number of an instruction of a locator's role, or nothing when the instruction has none.
std::optional<uint32_t> RoleNumber(const x86::Instruction& in, const Locator& l) {
  const uint16_t o = in.opcode;
  if (in.operandSize16 || in.immediateSize == 0) return std::nullopt;
  constexpr uint8_t kEsp = 4, kEbp = 5;
  switch (l.kind) {
    case Reference::kComparedNumber:
      if (o == 0x3D || ((o == 0x81 || o == 0x83) && in.Reg() == 7)) return in.immediate;
      break;
    case Reference::kStoredNumber: {
      // Into a record through a base register: not the frame (esp, ebp), not an absolute address.
      if (o != 0xC7 || in.Reg() != 0 || !in.hasModrm || in.RegisterOperand() || in.HasAbsoluteOperand()) break;
      const uint8_t mod = in.modrm >> 6, rm = in.Rm();
      const bool hasSib = rm == 4;
      const uint8_t base = hasSib ? (in.sib & 7) : rm;
      const bool indexed = hasSib && ((in.sib >> 3) & 7) != 4;
      if (indexed || base == kEsp || (base == kEbp && mod != 0) || uint32_t(in.displacement) != l.field) break;
      return in.immediate;
    }
    default: break;
  }
  return std::nullopt;
}

// A number the routine's code writes into an instruction of the locator's role.
Found FindNumber(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk) {
  Found f;
  f.reached = routine;
  std::optional<uint32_t> neighbour;
  if (!NeighbourOf(r, l, &neighbour, &f.why)) return f;
  std::vector<std::pair<uint32_t, uint32_t>> numbers;  // instruction, number
  for (const x86::Instruction& in : walk.instructions)
    if (const std::optional<uint32_t> n = RoleNumber(in, l); n && in.address != neighbour) numbers.push_back({in.address, *n});
  const uint32_t count = uint32_t(numbers.size());
  const std::string kind = l.kind == Reference::kStoredNumber ? Why("%s at +%u", ReferenceName(l.kind), l.field)
                                                              : std::string(ReferenceName(l.kind));
  if (l.total && count != l.total) {
    f.why = Why("routine %08X holds %u numbers of the kind (%s), not %u", routine, count, kind.c_str(), l.total);
    return f;
  }
  if (l.nth == 0 || l.nth > count) {
    f.why = Why("routine %08X holds %u numbers of the kind (%s); this locator wants number %u%s", routine, count,
                kind.c_str(), l.nth,
                l.fromLast ? " from the last" : "");
    return f;
  }
  const auto& [at, number] = l.fromLast ? numbers[count - l.nth] : numbers[l.nth - 1];
  f.address = at;
  f.number = number;
  return f;
}

// The value a number of the code gives a declaration: a whole number its storage holds, read as
// the declaration's type reads its bytes (a signed one sign-extended).
Checked NumberFromCode(const DataDeclaration& d, const Locator& l, uint32_t number) {
  if (d.type != ValueType::kSigned && d.type != ValueType::kUnsigned) {
    Checked c;
    c.why = Why("the instruction's number %u is a whole number, and %s holds no integer", number, d.name);
    return c;
  }
  GameDataEntry e;
  e.form = GameDataEntry::Form::kNumber;
  e.whole = true;
  e.integer = d.type == ValueType::kSigned ? int64_t(int32_t(number)) : int64_t(number);
  e.number = double(e.integer);
  return NumberValue(d, &l, e);
}

void Store(const DataDeclaration& d, uint32_t element, const std::vector<uint8_t>& bytes) {
  memory::CopyToGuest(d.address + element * ElementSize(d), bytes.data(), bytes.size());
}

// Where an entry stands, as a syntax error of its file names it: the file and line, then its name.
std::string TableKey(const GameDataEntry& e) {
  if (e.file.empty()) return e.key;
  if (e.line > 0) return e.file + " line " + std::to_string(e.line) + ": " + e.key;
  return e.file + " [game_data] " + e.key;
}

}  // namespace

const char* ReferenceName(Reference kind) {
  switch (kind) {
    case Reference::kPushedAddress: return "pushed address";
    case Reference::kMovedAddress: return "address moved into a register";
    case Reference::kStoredAddress: return "address stored";
    case Reference::kFloatRead: return "x87 float read";
    case Reference::kDoubleRead: return "x87 double read";
    case Reference::kSseFloatRead: return "SSE float read";
    case Reference::kWordRead: return "word read";
    case Reference::kTableAddress: return "indexed table read";
    case Reference::kCallArgument: return "call argument";
    case Reference::kCallArgumentWord: return "word a call argument is read from";
    case Reference::kComparedNumber: return "number compared with";
    case Reference::kStoredNumber: return "number stored into a record's field";
    case Reference::kCallArgumentNumber: return "number a call argument is";
  }
  return "reference";
}

std::string UseText(uint8_t uses) {
  static constexpr std::pair<uint8_t, const char*> kNames[] = {
      {kAdded, "added"},      {kSubtracted, "subtracted"}, {kMultiplied, "multiplied"}, {kDivided, "divided"},
      {kCompared, "compared"}, {kStored, "stored"},        {kHanded, "handed to a call"}};
  std::string out;
  for (const auto& [use, name] : kNames)
    if (uses & use) out += (out.empty() ? "" : " or ") + std::string(name);
  return out.empty() ? "used in no way counted" : out;
}

std::string PartnerText(uint8_t partners) {
  std::string out;
  for (const auto& [bit, word] : {std::pair{kByWholeNumber, "a whole number"}, {kByFixedWord, "a float at a fixed address"},
                                  {kByResult, "a result worked out"}})
    if (partners & bit) out += (out.empty() ? "" : " or ") + std::string(word);
  return out;
}

void NoteGameData(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? size_t(size) + 1 : 1, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(size > 0 ? size_t(size) : 0);
  WriteNote(text);
}

std::string GameDataNotesPath() {
  std::string path = log::FilePath();
  if (path.empty()) return path;
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".log") == 0) path.resize(path.size() - 4);
  return path + "-game-data.log";
}

void DeclareLocator(const LocatorDeclaration& locator) { Locators().push_back(locator); }

namespace {
std::vector<TableOnlyDeclaration>& TableOnlyValues() {
  static auto* list = new std::vector<TableOnlyDeclaration>;
  return *list;
}
}  // namespace

void DeclareTableOnly(const TableOnlyDeclaration& value) { TableOnlyValues().push_back(value); }
const std::vector<TableOnlyDeclaration>& TableOnlyDeclarations() { return TableOnlyValues(); }
const char* TableOnlyReason(const DataDeclaration& d, uint32_t element) {
  for (const TableOnlyDeclaration& t : TableOnlyValues())
    if (t.address == d.address && t.element == element) return t.why;
  return nullptr;
}

namespace {
std::vector<NeededDeclaration>& NeededValues() {
  static auto* list = new std::vector<NeededDeclaration>;
  return *list;
}
std::vector<FoundInFilesDeclaration>& FoundInFilesValues() {
  static auto* list = new std::vector<FoundInFilesDeclaration>;
  return *list;
}
std::atomic<uint32_t> g_gameDataStart{0};

const TableOnlyDeclaration* TableOnlyOf(const DataDeclaration& d, uint32_t element) {
  for (const TableOnlyDeclaration& t : TableOnlyValues())
    if (t.address == d.address && t.element == element) return &t;
  return nullptr;
}

// The lines at start for the values that cannot serve as the game's: each value only the table
// gives that it does not, and each value the picture or the start needs that stands in (for a
// list, one line for all of its texts that do). Caller holds the state's mutex.
void NameValuesThatCannotServe(State& s, const std::vector<Unfound>& unfound,
                               const std::set<std::pair<ValueSlot*, uint32_t>>& entered) {
  auto standsIn = [](const ValueSlot* slot, uint32_t address, uint32_t element) {
    return slot && slot->d->address == address && element < ElementCount(*slot->d) &&
           slot->sources[element] == ElementSource::kStandIn;
  };
  for (const TableOnlyDeclaration& t : TableOnlyValues()) {
    ValueSlot* slot = SlotAt(s, t.address);
    if (!standsIn(slot, t.address, t.element)) continue;
    const DataDeclaration& d = *slot->d;
    const char* without = t.affects ? t.affects : NeededWithout(d, t.element);
    log::Print(log::kError, "game data: %s stands in (%s): only the game-data table can give it, and it %s%s%s",
               ElementName(d, t.element).c_str(), StandInText(d, t.element).c_str(),
               entered.count({slot, t.element}) ? "gives none that is taken" : "has no entry for it",
               without ? "; without it, " : "", without ? without : "");
  }
  for (const NeededDeclaration& n : NeededValues()) {
    ValueSlot* slot = SlotAt(s, n.address);
    if (!slot || slot->d->address != n.address) continue;
    const DataDeclaration& d = *slot->d;
    // A value only the table gives has its line above; one found in the player's files, its finder's.
    std::vector<uint32_t> missing;
    for (uint32_t e = 0; e < ElementCount(d); ++e)
      if ((n.element == kEveryElement || n.element == e) && standsIn(slot, n.address, e) && !TableOnlyOf(d, e) &&
          !FoundInFilesWhere(d, e))
        missing.push_back(e);
    if (missing.empty()) continue;
    std::string why = "no locator reads it and the game-data table has no entry for it";
    for (const Unfound& u : unfound)
      if (u.d == &d && u.element == missing[0]) why = "its locator found nothing: " + u.why;
    std::string which = ElementName(d, missing[0]), shown = StandInText(d, missing[0]);
    if (missing.size() > 1) {
      which += Why(" and %zu more of its %u texts", missing.size() - 1, ElementCount(d));
      shown += ", ...";
    }
    log::Print(log::kError, "game data: %s stand%s in (%s): %s; without it, %s", which.c_str(),
               missing.size() > 1 ? "" : "s", shown.c_str(), why.c_str(), n.without);
  }
}
}  // namespace

void DeclareNeeded(const NeededDeclaration& value) { NeededValues().push_back(value); }
const std::vector<NeededDeclaration>& NeededDeclarations() { return NeededValues(); }
const char* NeededWithout(const DataDeclaration& d, uint32_t element) {
  for (const NeededDeclaration& n : NeededValues())
    if (n.address == d.address && (n.element == element || n.element == kEveryElement)) return n.without;
  return nullptr;
}
void DeclareFoundInFiles(const FoundInFilesDeclaration& value) { FoundInFilesValues().push_back(value); }
const std::vector<FoundInFilesDeclaration>& FoundInFilesDeclarations() { return FoundInFilesValues(); }
const char* FoundInFilesWhere(const DataDeclaration& d, uint32_t element) {
  for (const FoundInFilesDeclaration& f : FoundInFilesValues())
    if (f.address == d.address && f.element == element) return f.where;
  return nullptr;
}
uint32_t GameDataStart() { return g_gameDataStart.load(); }

std::string TakeFoundText(uint32_t address, const std::string& text, const std::string& how) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  BuildSlots(s);
  ValueSlot* slot = SlotAt(s, address);
  if (!slot || slot->d->type != ValueType::kText) return Why("%08X holds no text of the game's data", address);
  const DataDeclaration& d = *slot->d;
  const uint32_t element = (address - d.address) / ElementSize(d);
  const std::string name = ElementName(d, element);
  if (!FoundInFilesWhere(d, element)) return name + " is not declared as found in the player's files";
  if (slot->sources[element] == ElementSource::kTable) {
    const std::string kept = memory::ReadGuestCString(d.address + element * ElementSize(d), kLongestText + 1);
    // The player hears once that the table's entry stands in for what the files give.
    if (kept != text && s.tableOverFiles.insert({&d, element}).second)
      log::Print(log::kInfo, "game data: the table's value %s is used for %s instead of %s, which %s give",
                 Quoted(kept).c_str(), name.c_str(), Quoted(text).c_str(), how.c_str());
    return "the game-data table gives it";
  }
  std::vector<uint32_t> starts;
  for (const DataDeclaration& other : DataDeclarations()) starts.push_back(other.address);
  std::sort(starts.begin(), starts.end());
  Checked c = CheckText(d, element, text, TextRoom(d, element, starts));
  for (const RuleDeclaration& r : Rules())
    if (c.why.empty() && r.address == d.address && (r.element == kEveryElement || r.element == element))
      if (const std::string broken = RuleBroken(r.rule, text); !broken.empty())
        c.why = Why("%s breaks a rule of the title's code: %s, and %s", Quoted(text).c_str(), r.rule.what, broken.c_str());
  if (!c.why.empty()) {
    WriteNote(name + " stays " + StandInText(d, element) + ": " + how + " give " + Quoted(text) + ", which is refused: " +
                  c.why,
              false);
    return c.why;
  }
  Store(d, element, c.bytes);
  slot->sources[element] = ElementSource::kLocated;
  WriteNote(name + " found in " + how + ": " + c.shown, false);
  return "";
}

const std::vector<LocatorDeclaration>& LocatorDeclarations() { return Locators(); }
void DeclareRule(const RuleDeclaration& rule) { Rules().push_back(rule); }
const std::vector<RuleDeclaration>& RuleDeclarations() { return Rules(); }

std::string RuleBroken(const ValueRule& rule, const std::string& text) {
  switch (rule.kind) {
    case ValueRule::Kind::kLength: {
      const int64_t n = int64_t(text.size());
      if (n >= rule.low && n <= rule.high) return "";
      return Why("it has %lld character%s", static_cast<long long>(n), n == 1 ? "" : "s");
    }
    case ValueRule::Kind::kFirstCharacter: {
      if (text.empty()) return "it is empty";
      const int32_t first = int8_t(text[0]);
      if (first >= rule.low && first <= rule.high) return "";
      return "it begins with " + Quoted(text.substr(0, 1));
    }
  }
  return "";
}

std::string ElementName(const DataDeclaration& d, uint32_t element) {
  if (ElementCount(d) <= 1) return d.name;
  return std::string(d.name) + "[" + std::to_string(element) + "]";
}

std::string DeclaringFolder(const DataDeclaration& d) {
  if (!d.file) return "";
  std::string file(d.file);
  std::replace(file.begin(), file.end(), '\\', '/');
  const size_t at = file.rfind("/title/");
  const size_t from = at != std::string::npos ? at + 7 : (file.rfind("title/", 0) == 0 ? 6 : std::string::npos);
  if (from == std::string::npos) return "";
  const size_t slash = file.find('/', from);
  return slash == std::string::npos ? "" : file.substr(from, slash - from);
}

namespace {

std::string TypeName(const DataDeclaration& d) {
  switch (d.type) {
    case ValueType::kText: return "text of " + std::to_string(ElementSize(d)) + " bytes";
    case ValueType::kFloat: return "float";
    case ValueType::kDouble: return "double";
    case ValueType::kSigned: return "signed " + std::to_string(8 * d.size) + "-bit";
    case ValueType::kUnsigned: return "unsigned " + std::to_string(8 * d.size) + "-bit";
    default: return "record of " + std::to_string(d.size) + " bytes";
  }
}


struct Listed {
  const DataDeclaration* d;
  std::string folder;
};
std::vector<Listed> ImageValuesByFolder() {
  std::vector<Listed> list;
  for (const DataDeclaration& d : DataDeclarations())
    if (d.kind == DataKind::kImage && IsUnlocatedData(d.address) && d.size) list.push_back({&d, DeclaringFolder(d)});
  std::stable_sort(list.begin(), list.end(), [](const Listed& a, const Listed& b) {
    return a.folder != b.folder ? a.folder < b.folder : std::strcmp(a.d->name, b.d->name) < 0;
  });
  return list;
}

}  // namespace

std::string LocatorText(const Locator& l) {
  // The routine it reads: where the route starts, then each call it follows.
  std::string routine;
  if (l.routine)
    routine = Why("routine %08X", l.routine);
  else if (l.stride == 4 && l.offset == 0)
    routine = Why("the routine in slot %u of table %08X", l.slot, l.vtable);
  else
    routine = Why("the routine in entry %u of table %08X (%u bytes each, at +%u)", l.slot, l.vtable, l.stride,
                  l.offset);
  for (uint8_t step = 0; step < std::min<uint8_t>(l.callSteps, kMaxCallSteps); ++step) {
    const CallStep& c = l.calls[step];
    const std::string of = c.total ? Why(" (of %u)", c.total) : std::string();
    if (c.calling)
      routine = Why("the routine that calls %08X %u times among the calls%s%s of %s", c.calling, c.times, of.c_str(),
                    c.other ? Why(" (but %08X)", c.other).c_str() : "", routine.c_str());
    else if (c.whenZero)
      routine = Why("the target of the first call when call %u%s answers 0 of %s", c.nth, of.c_str(), routine.c_str());
    else
      routine = Why("the target of call %u%s of %s", c.nth, of.c_str(), routine.c_str());
  }
  std::string out;
  const char* word = l.kind == Reference::kCallArgumentWord     ? "the word of "
                     : l.kind == Reference::kCallArgumentNumber ? "the number that is "
                                                                : "";
  const std::string calleeText = l.calleeSlot ? SlotCalleeText(l.calleeSlot - 1) : CalleeText(l.callee);
  if (l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord ||
      l.kind == Reference::kCallArgumentNumber)
    out = l.argument == kTheDataArgument
              ? Why("%sthe argument in the image's read-only data of call %u of %s in %s", word, l.nth,
                    calleeText.c_str(), routine.c_str())
              : Why("%sargument %u of call %u of %s in %s", word, l.argument, l.nth, calleeText.c_str(), routine.c_str());
  else if (l.recordStride)
    out = Why("record %u of the table of %u records %u bytes apart that are, in any order, the references of %s by %s",
              l.nth, l.total, l.recordStride, routine.c_str(), ReferenceName(l.kind));
  else if (l.kind == Reference::kStoredNumber)
    out = Why("%s +%u %u of %s", ReferenceName(l.kind), l.field, l.nth, routine.c_str());
  else
    out = Why("%s %u of %s", ReferenceName(l.kind), l.nth, routine.c_str());
  if (l.fromLast) out += " counted from the last";
  if (l.anchor) out += " " + AnchorText(l);
  if (l.total && !l.recordStride) out += " (of " + std::to_string(l.total) + ")";
  if (l.walkedTable && l.recordStride) out += ", or that record of the one table it reads through an index";
  else if (l.walkedTable) out += ", or that entry of the table its one such call reads in a loop";
  if (l.uses) out += ", counting only the values " + UseText(l.uses);
  if (l.partners || l.turned || l.intoField) out += (l.uses ? " and " : ", counting only the values ") + TakenText(l);
  if (l.otherThan) out += ", not where " + DeclarationNameAt(l.otherThan) + " was found";
  if (l.otherThanKnown) out += ", not the values declared at their image addresses";
  if (l.distinct) out += ", counting distinct addresses";

  if (l.ranged) out += ", in " + ShowNumber(l.low) + ".." + ShowNumber(l.high);
  return out;
}

namespace {

// A text as a TOML basic string.
std::string TomlText(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (u >= 0x20 && u < 0x7F) {
      out.push_back(ch);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", u);
      out += esc;
    }
  }
  return out + "\"";
}

// The stand-in of an element as the value of a table entry: a text, a number, or for a record
// the address form with no address yet.
std::string StandInEntryValue(const DataDeclaration& d, uint32_t element) {
  if (d.type == ValueType::kText) {
    const size_t at = size_t(element) * ElementSize(d);
    std::string text;
    for (size_t i = at; i < at + ElementSize(d) && i < d.initial.size() && d.initial[i]; ++i)
      text.push_back(char(d.initial[i]));
    return TomlText(text);
  }
  if (d.type == ValueType::kFloat || d.type == ValueType::kDouble || d.type == ValueType::kSigned ||
      d.type == ValueType::kUnsigned)
    return StandInText(d, element);
  return "{ address = 0x00000000 }";
}

// Why the table would refuse an element's line as the names list writes it (its stand-in as the
// entry's value), checked as the table checks an entry; "" when it takes it.
std::string RefusalOfStandIn(const DataDeclaration& d, uint32_t element, const std::string& value,
                             const std::vector<uint32_t>& starts) {
  if (d.type == ValueType::kText) {
    const size_t at = size_t(element) * ElementSize(d);
    std::string text;
    for (size_t i = at; i < at + ElementSize(d) && i < d.initial.size() && d.initial[i]; ++i) text.push_back(char(d.initial[i]));
    return CheckText(d, element, text, TextRoom(d, element, starts)).why;
  }
  if (d.type != ValueType::kFloat && d.type != ValueType::kDouble && d.type != ValueType::kSigned &&
      d.type != ValueType::kUnsigned)
    return "a record is taken at its image address only";
  GameDataEntry e;
  e.form = GameDataEntry::Form::kNumber;
  const bool whole = !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos;
  if (whole) {
    errno = 0;
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    if (errno == ERANGE) return value + " is too large for the table's whole numbers";
    e.whole = true;
    e.integer = v;
    e.number = double(v);
  } else {
    e.number = std::strtod(value.c_str(), nullptr);
  }
  return NumberValue(d, LocatorFor(d, element), e).why;
}

}  // namespace

std::string GameDataNames() {
  std::vector<uint32_t> starts;  // of every declaration, for the room a text may take
  for (const DataDeclaration& d : DataDeclarations()) starts.push_back(d.address);
  std::sort(starts.begin(), starts.end());
  std::string out;
  std::string folder = "\x01";
  for (const Listed& l : ImageValuesByFolder()) {
    const DataDeclaration& d = *l.d;
    if (d.origin == ValueOrigin::kFixed) continue;
    if (l.folder != folder) {
      folder = l.folder;
      out += "\n# title/" + (folder.empty() ? std::string("(other)") : folder) + "\n";
    }
    for (uint32_t e = 0; e < ElementCount(d); ++e) {
      // A line the table would refuse as it stands is written as a comment, to be filled in; so is
      // the line of a value the disc's code or the player's files give, which an entry would
      // displace.
      const std::string value = StandInEntryValue(d, e);
      const std::string refused = RefusalOfStandIn(d, e, value, starts);
      const Locator* locator = LocatorFor(d, e);
      const char* foundIn = FoundInFilesWhere(d, e);
      if (!refused.empty() || locator || foundIn) out += "# ";
      out += "\"" + ElementName(d, e) + "\" = " + value + "  # " + TypeName(d);
      if (d.type != ValueType::kText && d.type != ValueType::kFloat && d.type != ValueType::kDouble &&
          d.type != ValueType::kSigned && d.type != ValueType::kUnsigned)
        out += ", taken at its image address only";
      else if (!refused.empty())
        out += ", the stand-in not as the table takes it: " + refused;
      if (locator) out += ", found on the disc by its locator (an entry here takes its place)";
      if (foundIn) out += ", found in the player's files (an entry here takes its place)";
      if (d.origin == ValueOrigin::kUnmarked) out += "  (not yet marked)";
      if (locator) out += "  <- " + LocatorText(*locator);
      if (const char* why = TableOnlyReason(d, e)) out += std::string("  <- only from this table: ") + why;
      if (foundIn) out += std::string("  <- found in the player's files: ") + foundIn;
      out += "\n";
    }
  }
  return out;
}

std::vector<FolderCount> GameDataByFolder() {
  std::vector<FolderCount> counts;
  for (const Listed& l : ImageValuesByFolder()) {
    if (counts.empty() || counts.back().folder != l.folder) counts.push_back({l.folder});
    FolderCount& c = counts.back();
    for (uint32_t e = 0; e < ElementCount(*l.d); ++e) {
      if (l.d->origin == ValueOrigin::kFixed) ++c.fixed;
      else if (LocatorFor(*l.d, e)) ++c.located;
      else ++c.standIn;
    }
  }
  return counts;
}

void ForgetResolvedGameData() {
  ++g_gameDataStart;
  {
    Notes& n = TheNotes();
    std::lock_guard lock(n.mutex);
    if (n.file.is_open()) n.file.close();
    n.path.clear();
  }
  {
    Unfounds& u = TheUnfounds();
    std::lock_guard lock(u.mutex);
    EndUnfounds(u);
  }
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  for (ValueSlot& slot : s.slots) slot.sources = DefaultSources(*slot.d);
  s.reported.clear();
  s.tableOverFiles.clear();
}

void NameStandInsOnTheWay() {
  constexpr size_t kMostNamed = 40;
  Unfounds& u = TheUnfounds();
  std::unique_lock lock(u.mutex, std::try_to_lock);
  if (!lock.owns_lock() || u.named) return;
  std::vector<const Unfound*> read;
  for (const Unfound& v : u.values) {
    const uint32_t at = v.d->address + v.element * ElementSize(*v.d);
    bool touched = false;
    for (uint32_t page = at & ~(memory::kPageSize - 1); page < at + ElementSize(*v.d) && !touched; page += memory::kPageSize)
      touched = memory::PageTouched(page);
    if (touched) read.push_back(&v);
  }
  if (read.empty()) return;
  u.named = true;
  std::sort(read.begin(), read.end(), [](const Unfound* a, const Unfound* b) {
    return a->d->address + a->element * ElementSize(*a->d) < b->d->address + b->element * ElementSize(*b->d);
  });
  if (read.size() == 1)
    log::Print(log::kError, "game data: the game has read a stand-in of the program's (or data beside it) whose locator "
               "found nothing:");
  else
    log::Print(log::kError, "game data: the game has read %zu stand-ins of the program's (or data beside them) whose "
               "locators found nothing:", read.size());
  for (size_t i = 0; i < read.size() && i < kMostNamed; ++i) {
    const Unfound& v = *read[i];
    const std::string where = v.routine ? Why("in routine %08X", v.routine) : std::string("in the image");
    log::Print(log::kError, "game data:   %s %s, not found %s: %s", ElementName(*v.d, v.element).c_str(),
               StandInText(*v.d, v.element).c_str(), where.c_str(), v.why.c_str());
  }
  if (read.size() > kMostNamed)
    log::Print(log::kError, "game data:   and %zu more (%s names every value that stands in)", read.size() - kMostNamed,
               GameDataNotesPath().empty() ? "the game-data notes" : GameDataNotesPath().c_str());
  log::Flush();
}

bool FindElement(uint32_t address, ElementAt* out) {
  if (!IsUnlocatedData(address)) return false;
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  BuildSlots(s);
  const ValueSlot* slot = SlotAt(s, address);
  if (!slot) return false;
  out->declaration = slot->d;
  out->element = (address - slot->d->address) / ElementSize(*slot->d);
  out->source = slot->sources[out->element];
  return true;
}

void NoteStandInNotFound(uint32_t name, const char* what) {
  if (!IsUnlocatedData(name)) return;
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  BuildSlots(s);
  const ValueSlot* slot = SlotAt(s, name);
  if (!slot || slot->d->type != ValueType::kText) return;
  const uint32_t element = (name - slot->d->address) / ElementSize(*slot->d);
  if (slot->sources[element] != ElementSource::kStandIn) return;
  if (!s.reported.insert({slot->d, element}).second) return;
  log::Print(log::kError, "game data: the stand-in %s %s is not found in %s; the game's own name belongs in the game-data table",
             ElementName(*slot->d, element).c_str(), StandInText(*slot->d, element).c_str(), what);
  WriteNote("the stand-in " + ElementName(*slot->d, element) + " " + StandInText(*slot->d, element) +
                " is not found in " + what,
            false);
}

GameDataCount ResolveGameData(const ImageLayout& image, const std::vector<GameDataEntry>& table) {
  ++g_gameDataStart;
  StartNotes();
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  BuildSlots(s);
  // Where each value taken came from, for the lines that name a value breaking a rule.
  std::map<std::pair<const ValueSlot*, uint32_t>, std::string> sourceOf;
  std::map<std::string_view, ValueSlot*> byName;
  for (ValueSlot& slot : s.slots) byName[slot.d->name] = &slot;
  std::vector<uint32_t> starts;  // of every declaration, for the room a text may take
  for (const DataDeclaration& d : DataDeclarations()) starts.push_back(d.address);
  std::sort(starts.begin(), starts.end());

  Reading reading{image, {}, KnownLibraryEntries(), {}};
  // The table first: an entry wins over a locator.
  std::set<std::pair<ValueSlot*, uint32_t>> fromTable;
  // The entries taken, by element: where each stands and the value it gave.
  std::map<std::pair<ValueSlot*, uint32_t>, std::pair<std::string, std::string>> taken;
  size_t refused = 0;
  for (const GameDataEntry& e : table) {
    const std::string where = TableKey(e);
    std::string name = e.key;
    uint32_t element = 0;
    bool indexed = false;
    if (const size_t open = name.find('['); open != std::string::npos && name.back() == ']') {
      const std::string index = name.substr(open + 1, name.size() - open - 2);
      if (index.empty() || index.size() > 4 || index.find_first_not_of("0123456789") != std::string::npos) {
        log::Print(log::kError, "game data: %s: the index is not a number; ignored", where.c_str());
        ++refused;
        continue;
      }
      element = uint32_t(std::stoul(index));
      name.resize(open);
      indexed = true;
    }
    auto it = byName.find(name);
    if (it == byName.end()) {
      log::Print(log::kError, "game data: %s: no value of the game's data has that name; ignored", where.c_str());
      ++refused;
      continue;
    }
    ValueSlot& slot = *it->second;
    const DataDeclaration& d = *slot.d;
    const uint32_t count = ElementCount(d);
    if (element >= count || (!indexed && count > 1)) {
      log::Print(log::kError, "game data: %s: %s holds %u texts; name one as %s[0] to %s[%u]; ignored", where.c_str(),
                 d.name, count, d.name, d.name, count - 1);
      ++refused;
      continue;
    }
    if (d.origin == ValueOrigin::kFixed) {
      log::Print(log::kError, "game data: %s: this program fixes this value; ignored", where.c_str());
      ++refused;
      continue;
    }
    const Locator* locator = LocatorFor(d, element);
    Checked c;
    if (e.form == GameDataEntry::Form::kBad)
      c.why = e.problem;
    else if (e.form == GameDataEntry::Form::kAddress)
      c = d.type == ValueType::kText ? TextAt(image, d, element, e.address, TextRoom(d, element, starts))
                                     : ValueAt(image, d, locator, e.address, false);
    else if (e.form == GameDataEntry::Form::kText)
      c = d.type == ValueType::kText ? CheckText(d, element, e.text, TextRoom(d, element, starts))
                                     : Checked{{}, "", "a number or record takes no text"};
    else
      c = d.type == ValueType::kText ? Checked{{}, "", "a text takes no number" + AddressHint(e)}
                                     : NumberValue(d, locator, e);
    if (!c.why.empty()) {
      // The table's writer needs to see this one, as any fault of a file of theirs.
      if (slot.sources[element] == ElementSource::kTable)
        log::Print(log::kError, "game data: %s: %s; the value of an earlier entry stays", where.c_str(), c.why.c_str());
      else
        log::Print(log::kError, "game data: %s: %s; the stand-in %s stays", where.c_str(), c.why.c_str(),
                   StandInText(d, element).c_str());
      ++refused;
      fromTable.insert({&slot, element});  // a bad entry still keeps its locator from guessing
      continue;
    }
    Store(d, element, c.bytes);
    slot.sources[element] = ElementSource::kTable;
    fromTable.insert({&slot, element});
    if (e.form == GameDataEntry::Form::kAddress) reading.foundAt[d.address + element * ElementSize(d)] = e.address;
    taken[{&slot, element}] = {where, c.shown.empty() ? Why("the record at %08X", e.address) : c.shown};
    sourceOf[{&slot, element}] = "from the table (" + where + ")";
    NoteGameData("%s from the table (%s): %s", ElementName(d, element).c_str(), where.c_str(), c.shown.c_str());
  }

  size_t failed = 0;
  std::vector<Unfound> unfound;
  for (const LocatorDeclaration& l : NeighboursFirst(Locators())) {
    ValueSlot* slot = SlotAt(s, l.address);
    if (!slot || slot->d->address != l.address || l.element >= ElementCount(*slot->d)) {
      log::Print(log::kError, "game data: the locator of %s (%s:%d) names no value of the game's data", l.name, l.file,
                 l.line);
      continue;
    }
    const DataDeclaration& d = *slot->d;
    const auto entry = taken.find({slot, l.element});
    if ((fromTable.count({slot, l.element}) && entry == taken.end()) ||
        (slot->sources[l.element] != ElementSource::kStandIn && slot->sources[l.element] != ElementSource::kTable))
      continue;
    const Found f = FindReference(reading, l.locator);
    Checked c;
    if (f.why.empty() && f.number)
      c = NumberFromCode(d, l.locator, *f.number);
    else if (f.why.empty())
      // A word a call's argument is read from may be a variable's first value; every other
      // number a locator finds is a constant.
      c = d.type == ValueType::kText
              ? TextAt(image, d, l.element, f.address, TextRoom(d, l.element, starts))
              : ValueAt(image, d, &l.locator, f.address, l.locator.kind != Reference::kCallArgumentWord);
    if (c.shown.empty()) c.shown = Why("the record at %08X", f.address);
    if (entry != taken.end()) {
      // The table's entry is taken; the player hears once that it stands in for what the disc gives.
      if (f.why.empty() && c.why.empty())
        log::Print(log::kInfo, "game data: %s: the table's value %s is used for %s instead of the disc's %s, which its "
                   "locator finds in routine %08X", entry->second.first.c_str(), entry->second.second.c_str(),
                   ElementName(d, l.element).c_str(), c.shown.c_str(), f.reached);
      continue;
    }
    const std::string why = f.why.empty() ? c.why : f.why;
    if (!why.empty()) {
      NoteGameData("%s stays a stand-in (%s): %s", ElementName(d, l.element).c_str(),
                   StandInText(d, l.element).c_str(), why.c_str());
      // The game's own text found, longer than the program keeps for it: said in the log, as a
      // value that cannot work.
      if (f.why.empty() && c.tooLong)
        log::Print(log::kError, "game data: %s, found by its locator in routine %08X, does not fit its storage: %s; the "
                   "stand-in %s stays", ElementName(d, l.element).c_str(), f.reached, c.why.c_str(),
                   StandInText(d, l.element).c_str());
      unfound.push_back({&d, l.element, f.reached, why});
      ++failed;
      continue;
    }
    Store(d, l.element, c.bytes);
    slot->sources[l.element] = ElementSource::kLocated;
    reading.foundAt[d.address + l.element * ElementSize(d)] = f.address;
    sourceOf[{slot, l.element}] = Why("found by its locator in routine %08X", f.reached);
    if (f.number && !f.address)
      NoteGameData("%s read from a call's arguments in routine %08X: %s", ElementName(d, l.element).c_str(), f.reached,
                   c.shown.c_str());
    else
      NoteGameData(f.number ? "%s read from the instruction at %08X: %s" : "%s read from the image at %08X: %s",
                   ElementName(d, l.element).c_str(), f.address, c.shown.c_str());
  }

  GameDataCount n;
  // The rules of the title's code, on the values taken.
  for (const RuleDeclaration& r : Rules()) {
    ValueSlot* slot = SlotAt(s, r.address);
    if (!slot || slot->d->address != r.address || slot->d->type != ValueType::kText) {
      log::Print(log::kError, "game data: the rule of %s (%s:%d) names no text of the game's data", r.name, r.file, r.line);
      continue;
    }
    const DataDeclaration& d = *slot->d;
    for (uint32_t e = 0; e < ElementCount(d); ++e) {
      if (r.element != kEveryElement && r.element != e) continue;
      auto source = sourceOf.find({slot, e});
      if (source == sourceOf.end()) continue;
      const std::string text = memory::ReadGuestCString(d.address + e * ElementSize(d), kLongestText + 1);
      const std::string broken = RuleBroken(r.rule, text);
      if (broken.empty()) continue;
      ++n.rulesBroken;
      log::Print(log::kError, "game data: %s %s, %s, breaks a rule of the title's code: %s, and %s",
                 ElementName(d, e).c_str(), Quoted(text).c_str(), source->second.c_str(), r.rule.what, broken.c_str());
    }
  }
  NameValuesThatCannotServe(s, unfound, fromTable);
  // The storage of the values that stand in for want of their locators, watched for the run.
  {
    Unfounds& u = TheUnfounds();
    std::lock_guard unfoundLock(u.mutex);
    EndUnfounds(u);
    for (const Unfound& v : unfound) {
      const uint32_t at = v.d->address + v.element * ElementSize(*v.d);
      const uint32_t first = at & ~(memory::kPageSize - 1);
      const uint32_t last = (at + ElementSize(*v.d) - 1) & ~(memory::kPageSize - 1);
      memory::WatchPages(first, last - first + memory::kPageSize);
    }
    u.values = std::move(unfound);
  }
  for (const DataDeclaration& d : DataDeclarations())
    if (d.kind == DataKind::kImage && !IsUnlocatedData(d.address)) ++n.atImageAddresses;
  for (const ValueSlot& slot : s.slots)
    for (ElementSource source : slot.sources) switch (source) {
        case ElementSource::kFixed: ++n.fixed; break;
        case ElementSource::kStandIn: ++n.standIn; break;
        case ElementSource::kLocated: ++n.located; break;
        case ElementSource::kTable: ++n.fromTable; break;
      }
  n.locatorsFailed = failed;
  n.tableRefused = refused;
  const std::string notes = TheNotes().path.empty() ? std::string("the game-data notes") : TheNotes().path;
  log::Print(log::kInfo, "game data: %zu of the game's values read from the image (%zu at their addresses, %zu found by "
             "their locators in the routines' code)", n.atImageAddresses + n.located, n.atImageAddresses, n.located);
  log::Print(log::kInfo, "game data: %zu from the game-data table (%zu of its entries refused)", n.fromTable, refused);
  log::Print(log::kInfo, "game data: %zu standing in", n.standIn);
  log::Print(log::kInfo, "game data: %zu locators found nothing (each says why in %s)", failed, notes.c_str());
  log::Print(log::kInfo, "game data: %zu fixed by this program", n.fixed);
  return n;
}

}  // namespace guest
