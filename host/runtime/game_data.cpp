#include "host/runtime/game_data.h"

// Lock order: the values' state (State), then the values that stand in for want of their
// locators (Unfounds).

#include <Zydis/Mnemonic.h>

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
#include "host/runtime/known_flow.h"
#include "host/runtime/memory.h"
#include "host/runtime/register_flow.h"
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
  bool refused = false;  // its locator found a record that does not hold its shape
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
  bool refused = false;  // a record that does not hold its declared shape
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

// A number the code hands on as an immediate: its 32 bits as the value's (a float's bits, or a
// whole number), for a value of 4 bytes.
Checked ImmediateValue(const DataDeclaration& d, const Locator* locator, uint32_t bits) {
  Checked c;
  if (d.type == ValueType::kText || d.size != 4) {
    c.why = d.type == ValueType::kText ? Why("the code hands on the number 0x%X, not a text's address", bits)
                                       : Why("the code hands on the number 0x%X, one word for a value of %u bytes", bits, d.size);
    return c;
  }
  c.bytes.resize(4);
  std::memcpy(c.bytes.data(), &bits, 4);
  if (d.type != ValueType::kFloat && d.type != ValueType::kSigned && d.type != ValueType::kUnsigned) {
    c.why = Why("the code hands on the number 0x%X for a record", bits);
    return c;
  }
  CheckRange(d, locator, c);
  if (!c.why.empty()) c.why += " (handed on as a number of the code's own)";
  return c;
}

std::vector<RecordCheckDeclaration>& RecordChecks() {
  static auto* list = new std::vector<RecordCheckDeclaration>;
  return *list;
}

// ValueAt, and for a record of a declared shape, the check of its bytes.
Checked ShapedValueAt(const ImageLayout& image, const DataDeclaration& d, const Locator* locator, uint32_t address,
                      bool readOnly) {
  Checked c = ValueAt(image, d, locator, address, readOnly);
  if (!c.why.empty()) return c;
  for (const RecordCheckDeclaration& r : RecordChecks())
    if (r.address == d.address) {
      const std::string broken = r.check ? r.check(c.bytes) : "it has no check";
      if (broken.empty()) continue;
      c.why = Why("the record at %08X is not %s: %s", address, r.what, broken.c_str());
      c.refused = true;
      return c;
    }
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
  const uint32_t o = in.opcode;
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
    case Reference::kIndexedAddress: {
      // [disp32 + base] or [disp32 + base + index * s], with neither register the stack pointer;
      // or the table form above
      if (in.HasTableOperand()) return in.OperandAddress();
      if (!memory || in.addressSize16 || in.Mod() != 2) break;
      const uint8_t base = in.hasSib ? uint8_t(in.sib & 7) : in.Rm();
      if (base == 4) break;
      return uint32_t(in.displacement);
    }
    case Reference::kCallArgument:
    case Reference::kCallArgumentWord:
    case Reference::kComparedNumber:
    case Reference::kStoredNumber:
    case Reference::kCallArgumentNumber:
    case Reference::kTestedField: break;
    case Reference::kDividedNumber: break;
    case Reference::kTestedWord: break;
  }
  return std::nullopt;
}

// The use an arithmetic step, a compare or a conditional move makes of what it reads (Use bits),
// by its mnemonic (the x87 unit's and the scalar SSE's); 0 for any other instruction.
uint8_t StepUse(const x86::Instruction& in) {
  if (in.conditionalMove) return kCompared;  // a choice made by a compare's outcome
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FADD: case ZYDIS_MNEMONIC_FADDP: case ZYDIS_MNEMONIC_FIADD: case ZYDIS_MNEMONIC_ADDSS:
      return kAdded;
    case ZYDIS_MNEMONIC_FSUB: case ZYDIS_MNEMONIC_FSUBP: case ZYDIS_MNEMONIC_FSUBR: case ZYDIS_MNEMONIC_FSUBRP:
    case ZYDIS_MNEMONIC_FISUB: case ZYDIS_MNEMONIC_FISUBR: case ZYDIS_MNEMONIC_SUBSS:
      return kSubtracted;
    case ZYDIS_MNEMONIC_FMUL: case ZYDIS_MNEMONIC_FMULP: case ZYDIS_MNEMONIC_FIMUL: case ZYDIS_MNEMONIC_MULSS:
      return kMultiplied;
    case ZYDIS_MNEMONIC_FDIV: case ZYDIS_MNEMONIC_FDIVP: case ZYDIS_MNEMONIC_FDIVR: case ZYDIS_MNEMONIC_FDIVRP:
    case ZYDIS_MNEMONIC_FIDIV: case ZYDIS_MNEMONIC_FIDIVR: case ZYDIS_MNEMONIC_DIVSS:
      return kDivided;
    case ZYDIS_MNEMONIC_FCOM: case ZYDIS_MNEMONIC_FCOMP: case ZYDIS_MNEMONIC_FCOMPP: case ZYDIS_MNEMONIC_FUCOM:
    case ZYDIS_MNEMONIC_FUCOMP: case ZYDIS_MNEMONIC_FUCOMPP: case ZYDIS_MNEMONIC_FCOMI: case ZYDIS_MNEMONIC_FCOMIP:
    case ZYDIS_MNEMONIC_FUCOMI: case ZYDIS_MNEMONIC_FUCOMIP: case ZYDIS_MNEMONIC_FICOM: case ZYDIS_MNEMONIC_FICOMP:
    case ZYDIS_MNEMONIC_FTST: case ZYDIS_MNEMONIC_COMISS: case ZYDIS_MNEMONIC_UCOMISS:
      return kCompared;
    default: return 0;
  }
}

// A store of a stack word: where a call takes its arguments (and a local the code may load
// again), as opposed to a record's or a variable's word.
bool OntoTheStack(const x86::Operand& m, const x86::Machine& at) { return at.StackSlot(m).has_value(); }

// A routine's code as the locators read it: its walk, the machine along its paths, and what
// its calls' callees do with the stack.
struct RoutineCode {
  const x86::Walk& walk;
  const x86::RoutineFlow& flow;
  const x86::CalleeOf& callee;
};

std::vector<std::optional<size_t>> WaysOn(const x86::Walk& walk, size_t i);

// What a value read at code[i] is taken as in its first step (Use bits), what with (Partner
// bits), whether the code turned it round (fchs) before that step, and the displacements of the
// records' fields it is stored into as it is; `everyWay` holds the uses every way on from the read
// makes (a way that drops the value unused, or returns it, makes none).
struct UseDetail {
  uint8_t use = 0;
  uint8_t everyWay = 0;
  uint8_t partners = 0;
  bool turned = false;
  std::vector<uint32_t> fields;
  std::vector<size_t> usedAt;  // the x87 steps that take the value (InCase: where a case uses it)
};

// Where what an x87 register holds came from, for the partner of a step that takes the value.
enum class Origin : uint8_t { kUnknown, kWhole, kFixed, kResult, kArgument, kOther };
uint8_t PartnerOf(Origin o) {
  switch (o) {
    case Origin::kWhole: return kByWholeNumber;
    case Origin::kFixed: return kByFixedWord;
    case Origin::kResult: return kByResult;
    case Origin::kArgument: return kByArgument;
    default: return 0;
  }
}

// One register of the x87 stack as the follower sees it: whether it holds the value followed (and
// turned round), and where what it holds came from.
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

// A memory operand at a fixed address: an absolute one, a table at one read through an index
// ([table + index * scale]), or a register added to a displacement past the image's first 64 KiB
// (a table's address rather than a record's field).
bool FixedWordOperand(const x86::Operand& m) {
  if (!m.IsMemory() || m.segmentOverride) return false;
  if (m.Absolute() || (m.base == x86::kNoRegister && m.index != x86::kNoRegister)) return true;
  return m.base != x86::kEsp && m.base != x86::kEbp && uint32_t(m.displacement) >= 0x10000 &&
         uint32_t(m.displacement) < 0x80000000u;
}

// Whether a memory operand is a word of the routine's stack arguments (above its return address),
// by a machine that keeps the stack pointer as an offset from the entry's.
bool ArgumentWord(const x86::Operand& m, const x86::Machine& entryRelative) {
  const std::optional<int32_t> at = entryRelative.StackSlot(m);
  return at && *at >= 4;
}

// What a load of the x87 unit from memory pushes: a whole number it converts, or a float from a
// fixed address, from the routine's arguments (`argument`) or from elsewhere.
StackRegister LoadedFrom(const x86::Operand& m, bool argument = false) {
  if (!m.floating) return {false, false, Origin::kWhole};
  return {false, false, FixedWordOperand(m) ? Origin::kFixed : argument ? Origin::kArgument : Origin::kOther};
}

bool LoadsAConstant(const x86::Instruction& in) {
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FLD1: case ZYDIS_MNEMONIC_FLDZ: case ZYDIS_MNEMONIC_FLDPI: case ZYDIS_MNEMONIC_FLDL2E:
    case ZYDIS_MNEMONIC_FLDL2T: case ZYDIS_MNEMONIC_FLDLG2: case ZYDIS_MNEMONIC_FLDLN2: return true;
    default: return false;
  }
}

// An x87 step that leaves the registers' contents as they were (a test of st(0), its sign made
// plain, a wait).
bool KeepsTheRegisters(const x86::Instruction& in) {
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FABS: case ZYDIS_MNEMONIC_FXAM: case ZYDIS_MNEMONIC_FTST: case ZYDIS_MNEMONIC_FNOP:
    case ZYDIS_MNEMONIC_FNSTSW: case ZYDIS_MNEMONIC_FNSTCW: case ZYDIS_MNEMONIC_FLDCW: case ZYDIS_MNEMONIC_FWAIT:
      return true;
    default: return false;
  }
}

// The x87 registers after an instruction of the unit, by what the decoder says it reads, writes,
// pushes and pops: a load pushes what `loaded` says (or a copy of the register it names), an
// exchange or a register store moves what the registers hold, fchs turns st(0) round, and any
// other step's results replace what it wrote (what it pushes is new; what it pops is gone).
void StepX87(X87Registers& x, const x86::Instruction& in, const StackRegister& loaded) {
  const x86::Operand* a = in.Shown(0);
  const bool onRegister = a && a->kind == x86::Operand::Kind::kX87 && a->reg < 8;
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FLD:
    case ZYDIS_MNEMONIC_FILD:
    case ZYDIS_MNEMONIC_FBLD: x.Push(onRegister ? x.st[a->reg] : loaded); return;
    case ZYDIS_MNEMONIC_FXCH:
      if (onRegister) std::swap(x.st[0], x.st[a->reg]);
      return;
    case ZYDIS_MNEMONIC_FST:
    case ZYDIS_MNEMONIC_FSTP:
      if (onRegister) x.st[a->reg] = x.st[0];
      if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) x.Pop();
      return;
    case ZYDIS_MNEMONIC_FCHS: x.st[0].negated = !x.st[0].negated; return;
    case ZYDIS_MNEMONIC_FFREE:
      if (onRegister) x.st[a->reg] = {};
      return;
    default: break;
  }
  if (KeepsTheRegisters(in)) return;
  for (int k = 0; k < in.x87Pushes; ++k) x.Push({false, false, LoadsAConstant(in) ? Origin::kOther : Origin::kResult});
  for (int k = 0; k < 8; ++k)
    if (in.x87Written >> k & 1) x.st[k] = {false, false, Origin::kResult};
  for (int k = 0; k < in.x87Pops && k < 8; ++k) x.Pop();
}

// Where the x87 registers came from before code[i]: the steps of its straight run before it (a
// call empties the stack).
X87Registers OriginsBefore(const RoutineCode& c, size_t i) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  size_t start = i;
  while (start > 0 && start - 1 < c.flow.runs.size() && c.flow.runs[start - 1] == c.flow.runs[i]) --start;
  X87Registers x;
  x86::Machine machine = c.flow.Before(c.walk, start, c.callee);  // entry-relative, or not followed
  for (size_t k = start; k < i; ++k) {
    const x86::Instruction& in = code[k];
    if (in.flow == x86::Flow::kCall) x = X87Registers{};
    else if (in.x87) {
      const x86::Operand* m = in.Memory();
      StepX87(x, in, m && m->IsMemory() ? LoadedFrom(*m, ArgumentWord(*m, machine)) : StackRegister{});
    }
    machine.Step(code, k, c.callee);
  }
  return x;
}

// A use with the value turned round: adding it subtracts, and the other way round.
uint8_t TurnedUse(uint8_t use, bool turned) {
  if (turned && use == kAdded) return kSubtracted;
  if (turned && use == kSubtracted) return kAdded;
  return use;
}

// A word of the stack that holds the value followed: whether it was turned round, and the
// instruction that saved it there.
struct SavedWord {
  bool negated = false;
  size_t writer = 0;
};
// What the follower knows on one path from the read: the x87 registers, the stack's words that
// hold the value (by their offset from the entry's stack pointer, as the machine keeps it) and the
// machine itself, which follows the stack pointer and the frame.
struct FollowState {
  X87Registers x;
  std::map<int32_t, SavedWord> saved;
  x86::Machine machine;
  uint8_t uses = 0;  // what this way has done with the value so far
  std::vector<std::pair<size_t, int32_t>> savedHere;  // the stack words this way saved it in
};

// The machine before code[i] as the routine's flow has it (its stack pointer an offset from the
// entry's: `entryRelative`), or, where the flow does not know the stack pointer there, one that
// follows it from there on.
x86::Machine MachineAt(const RoutineCode& c, size_t i, bool* entryRelative = nullptr) {
  x86::Machine m = c.flow.Before(c.walk, i, c.callee);
  if (entryRelative) *entryRelative = m.followed;
  if (!m.followed) m = x86::Machine{};
  return m;
}

// What the code does with the value the instruction at code[i] reads (its use, its partner and
// whether it was turned round), or nothing when that cannot be told. A word moved into a register
// is followed through the straight run of code after the read up to the first instruction that
// reads or writes the register (a call writes eax, ecx and edx and keeps the others). A float
// loaded onto the x87 stack is followed along every path of the routine from the read (each
// instruction once; a call takes the x87 stack empty, and the machine removes its callee's
// arguments): through its copies and exchanges on the x87 stack and the stack's own words it is
// saved in and loaded back from (through the stack pointer or the frame), up to the first step
// that takes it in arithmetic, a compare or a conditional move, so that a constant a compiler reads
// once before a loop, into a register or a word of its frame, is seen where the loop uses it. The
// result holds the steps' uses on every path, and the stores of the value as it is made before
// them: into a record or a variable (kStored), or onto the stack as a call's argument (a word no
// path loads back before something writes over it or the routine returns: kHanded).
UseDetail FollowUse(const RoutineCode& c, size_t i) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  const x86::Instruction& read = code[i];
  UseDetail out;
  const x86::Operand* memory = read.Memory();
  if (!memory || !memory->IsMemory()) return out;
  if (const uint8_t use = StepUse(read)) {
    out.use = out.everyWay = use;
    out.usedAt.push_back(i);
    if (read.x87) out.partners = PartnerOf(OriginsBefore(c, i).st[0].origin);
    return out;
  }
  if (read.mnemonic == ZYDIS_MNEMONIC_PUSH) {
    out.use = out.everyWay = kHanded;
    return out;
  }
  // The instruction after code[j] in the same straight run (a call's return included).
  auto follows = [&](size_t j) {
    return j + 1 < code.size() && code[j + 1].address == code[j].address + code[j].length &&
           (code[j].flow == x86::Flow::kNext || code[j].flow == x86::Flow::kCall);
  };
  const x86::Operand* to = read.Shown(0);
  if (read.mnemonic == ZYDIS_MNEMONIC_MOV && to && to->kind == x86::Operand::Kind::kGeneral && to->bits == 32) {
    // A word moved into a register: the first instruction that reads or writes the register, in
    // one straight run of code (so what it does there, it does every way on).
    auto inTheRun = [&]() -> UseDetail& {
      constexpr size_t kFollowed = 64;
      const uint8_t r = to->reg;
      x86::Machine machine = MachineAt(c, i);
      machine.Step(code, i, c.callee);
      for (size_t j = i, steps = 0; follows(j) && steps < kFollowed; ++steps) {
        const x86::Instruction& in = code[++j];
        if (in.flow == x86::Flow::kCall) {
          if (r == x86::kEax || r == x86::kEcx || r == x86::kEdx) return out;
          machine.Step(code, j, c.callee);
          continue;
        }
        const x86::Operand* a = in.Shown(0);
        const x86::Operand* b = in.Shown(1);
        auto isOurs = [&](const x86::Operand* o) {
          return o && o->kind == x86::Operand::Kind::kGeneral && o->reg == r && o->bits == 32;
        };
        if (in.mnemonic == ZYDIS_MNEMONIC_PUSH && isOurs(a)) {
          out.use = kHanded;
          return out;
        }
        if (in.mnemonic == ZYDIS_MNEMONIC_MOV && a && a->IsMemory() && a->bits == 32 && isOurs(b) &&
            !(a->base == r || a->index == r)) {
          const bool handed = OntoTheStack(*a, machine);
          out.use = handed ? kHanded : kStored;
          if (!handed && !a->Absolute()) out.fields.push_back(uint32_t(a->displacement));
          return out;
        }
        if (in.Reads(r) || in.Writes(r)) {
          if (in.conditionalMove) out.use = kCompared;
          return out;
        }
        machine.Step(code, j, c.callee);
      }
      return out;
    };
    inTheRun().everyWay = out.use;
    return out;
  }
  if (read.mnemonic != ZYDIS_MNEMONIC_FLD || !memory->floating) return out;

  auto add = [&](FollowState& st, uint8_t use, uint8_t partners, bool turned) {
    out.use |= use;
    st.uses |= use;
    out.partners |= partners;
    out.turned = out.turned || turned;
  };
  // A word the value was saved in that no path loads back before something writes over it (or
  // the stack pointer leaves it behind, or the routine returns) was a call's argument.
  std::set<std::pair<size_t, int32_t>> savedWords, loadedWords;  // by their writer and place
  auto writtenOver = [](FollowState& st, int32_t at, uint32_t bytes) {
    for (auto it = st.saved.begin(); it != st.saved.end();)
      it = at < it->first + 4 && at + int32_t(bytes) > it->first ? st.saved.erase(it) : std::next(it);
  };
  auto settle = [](FollowState& st) {  // the words the stack pointer has left behind, or all once it is lost
    if (!st.machine.followed) st.saved.clear();
    while (!st.saved.empty() && st.saved.begin()->first < st.machine.esp) st.saved.erase(st.saved.begin());
  };
  FollowState start;
  start.x = OriginsBefore(c, i);
  start.x.Push({true, false, Origin::kOther});
  bool entryRelative = false;  // the machine's offsets are the entry's: a word above 4 is an argument
  start.machine = MachineAt(c, i, &entryRelative);
  start.machine.Step(code, i, c.callee);
  constexpr size_t kFollowedSteps = 8192;
  std::vector<bool> visited(code.size(), false);
  std::vector<std::pair<size_t, FollowState>> work;
  std::vector<FollowState> ends;  // each way's state where it ends: a step took the value, or it is gone
  auto onward = [&](size_t j, const FollowState& st) {
    if (!st.x.Any() && st.saved.empty()) {  // nothing of the value is left on this path
      ends.push_back(st);
      return;
    }
    const std::vector<std::optional<size_t>> ways = WaysOn(c.walk, j);
    if (ways.empty()) ends.push_back(st);  // a return: the value goes back unused
    for (const std::optional<size_t>& k : ways)
      if (k) work.push_back({*k, st});
      else ends.push_back(st);
  };
  onward(i, start);
  for (size_t steps = 0; !work.empty() && steps < kFollowedSteps; ++steps) {
    const size_t j = work.back().first;
    FollowState st = std::move(work.back().second);
    work.pop_back();
    if (visited[j]) continue;
    visited[j] = true;
    const x86::Instruction& in = code[j];
    bool used = false;  // a step took the value: this path ends
    if (in.flow == x86::Flow::kCall) {
      // The callee takes the x87 stack empty and may leave its answer there.
      st.x = X87Registers{};
      st.machine.Step(code, j, c.callee);
      settle(st);
    } else if (!in.x87) {
      // The stack's words it writes are written over, those it pushes too.
      for (int k = 0; k < in.operandCount; ++k)
        if (in.operands[k].IsMemory() && in.operands[k].Writes() && in.operands[k].shown)
          if (const std::optional<int32_t> at = st.machine.StackSlot(in.operands[k]))
            writtenOver(st, *at, std::max<uint32_t>(in.operands[k].bits / 8, 1));
      const int32_t before = st.machine.esp;
      st.machine.Step(code, j, c.callee);
      if (st.machine.followed && st.machine.esp < before) writtenOver(st, st.machine.esp, uint32_t(before - st.machine.esp));
      settle(st);
    } else {
      const x86::Operand* m = in.Memory();
      const bool inMemory = m && m->IsMemory();
      // The stack word the step's memory operand names, when it names one.
      const std::optional<int32_t> slot = inMemory ? st.machine.StackSlot(*m) : std::nullopt;
      const bool onStack = slot.has_value();
      const int32_t at = slot.value_or(0);
      auto word = onStack ? st.saved.find(at) : st.saved.end();
      const bool ourWord = word != st.saved.end() && m->floating;
      int mine = -1;  // an x87 register the step reads (or, a conditional move, writes) that holds the value
      for (int k = 0; k < 8 && mine < 0; ++k)
        if (st.x.st[k].ours && ((in.x87Read >> k & 1) || (in.conditionalMove && (in.x87Written >> k & 1)))) mine = k;
      const uint8_t use = StepUse(in);
      const bool moves = in.mnemonic == ZYDIS_MNEMONIC_FLD || in.mnemonic == ZYDIS_MNEMONIC_FXCH ||
                         in.mnemonic == ZYDIS_MNEMONIC_FST || in.mnemonic == ZYDIS_MNEMONIC_FSTP ||
                         in.mnemonic == ZYDIS_MNEMONIC_FCHS || in.mnemonic == ZYDIS_MNEMONIC_FFREE ||
                         (KeepsTheRegisters(in) && in.mnemonic != ZYDIS_MNEMONIC_FTST);
      if (use && mine >= 0) {
        // Taken with the other operand: the memory word, or the other register the step reads.
        uint8_t partner = 0;
        if (inMemory) {
          partner = ourWord                                        ? 0
                    : !m->floating                                 ? kByWholeNumber
                    : FixedWordOperand(*m)                         ? kByFixedWord
                    : entryRelative && ArgumentWord(*m, st.machine) ? kByArgument
                                                                   : 0;
        } else {
          for (int k = 0; k < 8; ++k)
            if (k != mine && (in.x87Read >> k & 1) && !st.x.st[k].ours) partner |= PartnerOf(st.x.st[k].origin);
        }
        add(st, TurnedUse(use, st.x.st[mine].negated), partner, st.x.st[mine].negated);
        out.usedAt.push_back(j);
        used = true;
      } else if (use && ourWord) {
        loadedWords.insert({word->second.writer, word->first});
        add(st, TurnedUse(use, word->second.negated), PartnerOf(st.x.st[0].origin), word->second.negated);
        out.usedAt.push_back(j);
        used = true;
      } else if (mine >= 0 && !moves && !use) {
        used = true;  // taken in a step of another kind (a conversion, a root, a sine)
      } else {
        StackRegister loaded = inMemory ? LoadedFrom(*m, entryRelative && ArgumentWord(*m, st.machine)) : StackRegister{};
        if (in.mnemonic == ZYDIS_MNEMONIC_FLD && ourWord) {
          // The value again when it comes back from a word it was saved in.
          loadedWords.insert({word->second.writer, word->first});
          loaded = {true, word->second.negated, Origin::kOther};
        }
        const bool store = (in.mnemonic == ZYDIS_MNEMONIC_FST || in.mnemonic == ZYDIS_MNEMONIC_FSTP) && inMemory;
        if (onStack && in.WritesMemory()) writtenOver(st, at, std::max<uint32_t>(m->bits / 8, 1));
        if (store && st.x.st[0].ours && m->floating && m->bits <= 64) {
          // A store of the value as it is: into a word of the stack, or into a record or a variable.
          if (onStack) {
            st.saved[at] = SavedWord{st.x.st[0].negated, j};
            savedWords.insert({j, at});
            st.savedHere.push_back({j, at});
          } else if (!st.x.st[0].negated) {
            out.use |= kStored;
            st.uses |= kStored;
            if (!m->Absolute()) out.fields.push_back(uint32_t(m->displacement));
          }
        }
        StepX87(st.x, in, loaded);
        st.machine.Step(code, j, c.callee);
        settle(st);
      }
    }
    if (used) ends.push_back(std::move(st));
    else onward(j, st);
  }
  for (const auto& w : savedWords)
    if (!loadedWords.count(w)) out.use |= kHanded;
  // A way that met another's path goes on as that one did; the others each end as they end.
  out.everyWay = ends.empty() ? 0 : 0xFF;
  for (const FollowState& st : ends) {
    uint8_t uses = st.uses;
    for (const auto& w : st.savedHere)
      if (!loadedWords.count(w)) uses |= kHanded;
    out.everyWay &= uses;
  }
  return out;
}

// ---- A float followed to every use it has (EveryUse, InProducts, HandedAs) ----

// What one x87 register or one saved stack word holds of a float followed to every use: nothing of
// it, the value itself (perhaps turned round), or a product it is a factor of (by the instruction
// that made it).
struct Followed {
  enum class Kind : uint8_t { kNone, kValue, kProduct };
  Kind kind = Kind::kNone;
  bool negated = false;
  size_t product = 0;  // kProduct: the index of the multiplying step
  bool operator==(const Followed&) const = default;
};

// What becomes of a product on the ways that reach it: the arguments of the calls it is handed to
// as it is (the callee, 0 for a call through a register or memory, and the argument's number), and
// whether any way takes it further, stores it elsewhere or drops it.
struct ProductFate {
  std::set<std::pair<uint32_t, uint32_t>> handed;
  bool otherwise = false;
};

// Every use the floats read at some instructions have, on every way on from each read: the uses
// made of the value as it is (Use bits, turned round where the code negated it first) and its
// products, each with its fate.
struct EveryUseDetail {
  uint8_t uses = 0;
  std::map<size_t, ProductFate> products;
};

// One way's state: the x87 registers, the stack words holding the value or a product, the machine
// that follows the stack pointer, and the products this way has made and those it has handed to a
// call (a product copied into several places is handed where any copy is).
struct EveryUseState {
  Followed st[8];
  std::map<int32_t, Followed> saved;
  x86::Machine machine;
  std::set<size_t> made, handed;

  void Push(Followed f) {
    for (int k = 7; k > 0; --k) st[k] = st[k - 1];
    st[0] = f;
  }
  void Pop() {
    for (int k = 0; k < 7; ++k) st[k] = st[k + 1];
    st[7] = {};
  }
  bool Holds() const {
    return !saved.empty() || std::any_of(std::begin(st), std::end(st), [](const Followed& f) {
      return f.kind != Followed::Kind::kNone;
    });
  }
  // What tells two states at one instruction apart for the walk (the machine's words aside).
  std::vector<int64_t> Key() const {
    std::vector<int64_t> k{machine.followed, machine.esp};
    for (const Followed& f : st) k.insert(k.end(), {int64_t(f.kind), f.negated, int64_t(f.product)});
    for (const auto& [at, f] : saved) k.insert(k.end(), {at, int64_t(f.kind), f.negated, int64_t(f.product)});
    k.push_back(-1);
    k.insert(k.end(), made.begin(), made.end());
    k.push_back(-1);
    k.insert(k.end(), handed.begin(), handed.end());
    return k;
  }
};

// Follows the float read at code[i] (loaded, or taken at once by an arithmetic step) along every way
// of the routine from the read, adding what it finds to `out`.
void FollowEveryUse(const RoutineCode& c, size_t i, EveryUseDetail& out) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  using Kind = Followed::Kind;
  // A product is not handed as it is where a step takes it further or a store puts it elsewhere.
  auto lose = [&](const Followed& f) {
    if (f.kind == Kind::kProduct) out.products[f.product].otherwise = true;
  };
  auto writtenOver = [&](EveryUseState& s, int32_t at, uint32_t bytes) {
    for (auto it = s.saved.begin(); it != s.saved.end();)
      it = at < it->first + 4 && at + int32_t(bytes) > it->first ? s.saved.erase(it) : std::next(it);
  };
  auto settle = [&](EveryUseState& s) {  // the words the stack pointer has left behind, or all once it is lost
    for (auto it = s.saved.begin(); it != s.saved.end();)
      it = !s.machine.followed || it->first < s.machine.esp ? s.saved.erase(it) : std::next(it);
  };
  auto ends = [&](const EveryUseState& s) {  // a way's end: a product it made and handed to no call was dropped
    for (size_t p : s.made)
      if (!s.handed.count(p)) out.products[p].otherwise = true;
  };

  // An arithmetic step (or another that is no move) at code[j], the memory word it reads holding
  // `inMemory`: the uses it makes of the value, the products it takes further, and its result, a new
  // product where it multiplies by the value.
  auto arithmetic = [&](EveryUseState& s, size_t j, const Followed& inMemory) {
    const x86::Instruction& in = code[j];
    const uint8_t use = StepUse(in);
    bool takesValue = false, negated = false;
    auto takes = [&](const Followed& f) {
      if (f.kind == Kind::kValue) takesValue = true, negated = negated || f.negated;
      else lose(f);
    };
    takes(inMemory);
    for (int k = 0; k < 8; ++k)
      if ((in.x87Read >> k & 1) || (in.conditionalMove && (in.x87Written >> k & 1))) takes(s.st[k]);
    if (takesValue) out.uses |= TurnedUse(use, negated);
    const Followed result =
        takesValue && use == kMultiplied ? Followed{Kind::kProduct, false, j} : Followed{};
    if (result.kind == Kind::kProduct) out.products[j], s.made.insert(j);
    for (int k = 0; k < in.x87Pushes; ++k) s.Push({});
    for (int k = 0; k < 8; ++k)
      if (in.x87Written >> k & 1) s.st[k] = result;
    for (int k = 0; k < in.x87Pops && k < 8; ++k) s.Pop();
  };

  EveryUseState start;
  start.machine = MachineAt(c, i);
  const x86::Instruction& read = code[i];
  const Followed value{Kind::kValue, false, 0};
  if (read.mnemonic == ZYDIS_MNEMONIC_FLD) start.Push(value);
  else if (StepUse(read)) arithmetic(start, i, value);
  else return;
  start.machine.Step(code, i, c.callee);

  constexpr size_t kFollowedSteps = 16384;
  std::set<std::pair<size_t, std::vector<int64_t>>> visited;
  std::vector<std::pair<size_t, EveryUseState>> work;
  auto onward = [&](size_t j, EveryUseState& s) {
    if (!s.Holds()) return ends(s);  // nothing of the value or its products is left on this way
    const std::vector<std::optional<size_t>> ways = WaysOn(c.walk, j);
    if (ways.empty()) ends(s);  // a return
    for (const std::optional<size_t>& k : ways)
      if (k) work.push_back({*k, s});
      else ends(s);  // out of the walk
  };
  onward(i, start);
  for (size_t steps = 0; !work.empty(); ++steps) {
    const size_t j = work.back().first;
    EveryUseState s = std::move(work.back().second);
    work.pop_back();
    if (steps >= kFollowedSteps) {  // a way followed no further is a way the products may be dropped on
      ends(s);
      continue;
    }
    if (!visited.insert({j, s.Key()}).second) continue;
    const x86::Instruction& in = code[j];
    if (in.flow == x86::Flow::kCall) {
      // The words from the stack pointer up written since the last call are its arguments, as many as
      // a known callee takes; a product saved in one is handed to the call as that argument.
      const x86::Callee callee = c.callee ? c.callee(in) : x86::Callee{};
      const uint32_t most = callee.known ? (callee.arguments ? callee.arguments : callee.pops / 4) : 0;
      const size_t count = s.machine.Arguments(true, most).size();
      const uint32_t target = in.opcode == 0xE8 ? in.target : 0;
      for (const auto& [at, f] : s.saved) {
        const int32_t offset = at - s.machine.esp;
        if (s.machine.followed && offset >= 0 && offset % 4 == 0 && size_t(offset / 4) < count &&
            f.kind == Kind::kProduct) {
          out.products[f.product].handed.insert({target, uint32_t(offset / 4)});
          s.handed.insert(f.product);
        }
      }
      for (Followed& f : s.st) f = {};  // the callee takes the x87 stack empty
      s.machine.Step(code, j, c.callee);
      settle(s);
    } else if (!in.x87) {
      std::optional<Followed> pushed;  // a saved word pushed as it is
      if (in.mnemonic == ZYDIS_MNEMONIC_PUSH)
        if (const x86::Operand* m = in.Memory(); m && m->IsMemory() && m->bits == 32)
          if (const std::optional<int32_t> at = s.machine.StackSlot(*m))
            if (auto it = s.saved.find(*at); it != s.saved.end()) pushed = it->second;
      for (int k = 0; k < in.operandCount; ++k)
        if (in.operands[k].IsMemory() && in.operands[k].Writes() && in.operands[k].shown)
          if (const std::optional<int32_t> at = s.machine.StackSlot(in.operands[k]))
            writtenOver(s, *at, std::max<uint32_t>(in.operands[k].bits / 8, 1));
      const int32_t before = s.machine.esp;
      s.machine.Step(code, j, c.callee);
      if (s.machine.followed && s.machine.esp < before) writtenOver(s, s.machine.esp, uint32_t(before - s.machine.esp));
      if (pushed && s.machine.followed) s.saved[s.machine.esp] = *pushed;
      settle(s);
    } else {
      const x86::Operand* m = in.Memory();
      const bool inMemory = m && m->IsMemory();
      const std::optional<int32_t> slot = inMemory ? s.machine.StackSlot(*m) : std::nullopt;
      auto word = slot ? s.saved.find(*slot) : s.saved.end();
      const Followed inWord = word != s.saved.end() && m->floating && m->bits == 32 ? word->second : Followed{};
      const x86::Operand* a = in.Shown(0);
      const bool onRegister = a && a->kind == x86::Operand::Kind::kX87 && a->reg < 8;
      switch (in.mnemonic) {
        case ZYDIS_MNEMONIC_FLD: s.Push(onRegister ? s.st[a->reg] : inWord); break;
        case ZYDIS_MNEMONIC_FXCH:
          if (onRegister) std::swap(s.st[0], s.st[a->reg]);
          break;
        case ZYDIS_MNEMONIC_FST:
        case ZYDIS_MNEMONIC_FSTP: {
          const Followed top = s.st[0];
          if (onRegister) {
            s.st[a->reg] = top;
          } else if (slot) {
            writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
            if (top.kind != Kind::kNone && m->floating && m->bits == 32) s.saved[*slot] = top;
            else lose(top);  // a double or a wider word of the stack: no longer the float as it is
          } else if (inMemory) {
            if (top.kind == Kind::kValue && !top.negated) out.uses |= kStored;
            lose(top);
          }
          if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) s.Pop();
          break;
        }
        case ZYDIS_MNEMONIC_FCHS:
          if (s.st[0].kind == Kind::kValue) s.st[0].negated = !s.st[0].negated;
          else lose(s.st[0]), s.st[0] = {};
          break;
        case ZYDIS_MNEMONIC_FFREE:
          if (onRegister) s.st[a->reg] = {};
          break;
        default:
          if (!KeepsTheRegisters(in) || in.mnemonic == ZYDIS_MNEMONIC_FTST) arithmetic(s, j, inWord);
          break;
      }
      if (slot && in.WritesMemory() && in.mnemonic != ZYDIS_MNEMONIC_FST && in.mnemonic != ZYDIS_MNEMONIC_FSTP)
        writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
      s.machine.Step(code, j, c.callee);
      settle(s);
    }
    onward(j, s);
  }
}

// What the locator asks of every use a float has, for the read at code[i] of the float at `address`:
// the uses of that read (For, with EveryUse), and of the address's reads together its products
// (InProducts) and where they land (HandedAs). `byAddress` keeps each address's reads followed.
bool EveryUseAsAsked(const Locator& l, const RoutineCode& c, size_t i, uint32_t address,
                     std::map<uint32_t, EveryUseDetail>& byAddress) {
  if (l.uses && l.everyUse) {
    EveryUseDetail one;
    FollowEveryUse(c, i, one);
    if (!(one.uses & l.uses)) return false;
  }
  if (!l.productsAsked && !l.handedTo) return true;
  auto it = byAddress.find(address);
  if (it == byAddress.end()) {
    EveryUseDetail all;
    for (size_t k = 0; k < c.walk.instructions.size(); ++k)
      if (ReferenceOf(c.walk.instructions[k], Reference::kFloatRead) == address) FollowEveryUse(c, k, all);
    it = byAddress.emplace(address, std::move(all)).first;
  }
  const EveryUseDetail& d = it->second;
  if (l.productsAsked && d.products.size() != l.products) return false;
  if (l.handedTo) {
    if (d.products.empty()) return false;
    for (const auto& [at, fate] : d.products) {
      if (fate.otherwise || fate.handed.empty()) return false;
      for (const auto& [callee, argument] : fate.handed)
        if (callee != l.handedTo || argument < l.handedFirst || argument > l.handedLast) return false;
    }
  }
  return true;
}

// ", the factor of 3 products, each product handed as argument 1..3 of 0017D110"
std::string EveryUseText(const Locator& l) {
  std::string out;
  if (l.productsAsked) out += Why(", the factor of %u product%s", l.products, l.products == 1 ? "" : "s");
  if (l.handedTo)
    out += l.handedFirst == l.handedLast
               ? Why(", each product handed as argument %u of %08X", l.handedFirst, l.handedTo)
               : Why(", each product handed as argument %u..%u of %08X", l.handedFirst, l.handedLast, l.handedTo);
  return out;
}

struct Found {
  uint32_t address = 0;  // for a number an instruction holds: the instruction's
  std::optional<uint32_t> number;  // a number an instruction holds, as it holds it
  std::string why;  // empty when found
  uint32_t reached = 0;  // the routine the locator read, or the last it got to; 0 if none
  // A number the code holds itself rather than reads (an immediate handed to a call): the value,
  // with the address of the instruction that holds it.
  std::optional<uint32_t> immediate;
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
  const x86::Operand* m = in.Memory();
  return in.flow == x86::Flow::kCall && in.mnemonic == ZYDIS_MNEMONIC_CALL && m && m->IsMemory() && m->bits == 32 &&
         !m->segmentOverride && m->base != x86::kNoRegister && m->base != x86::kEsp && m->index == x86::kNoRegister &&
         uint32_t(m->displacement) == 4 * slot;
}
std::string SlotCalleeText(uint32_t slot) { return Why("the routine in slot %u of an object's table", slot); }

std::string CalleeText(uint32_t callee) {
  if (callee == kCallThroughPointer) return "a routine called through a pointer";
  return callee == kAnyTitleRoutine ? std::string("a routine of the title") : Why("%08X", callee);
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

// The machine at a call as one path reaches it: for a call that its paths reach alike, what they
// all agree on; for one of the paths of a call they reach with arguments of their own, the
// machine as the path leaves for the call's run (at its jump, or at the instruction that runs
// into the run), then the run up to the call.
x86::Machine ArgumentsAlong(const RoutineCode& c, const CallInstance& path) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  if (!path.split) return c.flow.Before(c.walk, path.call, c.callee);
  const size_t start = c.flow.runStart[c.flow.runs[path.call]];
  x86::Machine m;
  if (path.jumped) m = c.flow.After(c.walk, path.predecessor, c.callee);
  else if (start > 0) m = c.flow.After(c.walk, start - 1, c.callee);
  for (size_t i = start; i < path.call; ++i) m.Step(code, i, c.callee);
  return m;
}

// The number a push or a store of a register hands on, when the register holds one the code wrote
// (an address moved into it first, by a compiler that stores its calls' arguments or moves an
// address into a register to store it in several places, or kept in it across calls).
std::optional<uint32_t> HeldNumber(const x86::RoutineFlow& flow, const RoutineCode& c, size_t i) {
  const x86::Instruction& in = c.walk.instructions[i];
  const x86::Operand* source = in.mnemonic == ZYDIS_MNEMONIC_PUSH ? in.Shown(0)
                               : in.mnemonic == ZYDIS_MNEMONIC_MOV ? in.Shown(1)
                                                                    : nullptr;
  if (!source || source->kind != x86::Operand::Kind::kGeneral || source->bits != 32) return std::nullopt;
  return flow.Before(c.walk, i, c.callee).registers[source->reg].value;
}

// The words of a call's arguments, first first: those written since the call before, as many as
// the callee takes when that is known.
std::vector<x86::Word> ArgumentWords(const RoutineCode& c, const x86::Machine& m, size_t call) {
  std::vector<x86::Word> out;
  for (const x86::StackWord* w : m.Arguments(true, c.callee(c.walk.instructions[call]).arguments))
    out.push_back(w->word);
  return out;
}

// Whether two paths reach a call with arguments of their own: an argument that both hand on as a
// word they know (an immediate, an image word, a table's entry) and that differs. (A loop's first
// round and a later one, one with a count it set and one with a count it changed, do not.)
bool OwnArguments(const RoutineCode& c, size_t call, const x86::Machine& a, const x86::Machine& b) {
  const std::vector<x86::Word> x = ArgumentWords(c, a, call), y = ArgumentWords(c, b, call);
  auto known = [](const x86::Word& w) { return w.value || w.from || w.table; };
  for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (known(x[i]) && known(y[i]) && x[i] != y[i]) return true;
  return false;
}

// The entry of the table a loop's one call of the callee reads its argument from, for a locator
// whose calls would otherwise be counted one by one (OrWalkedTable).
Found WalkedTableEntry(const ImageLayout& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                       const x86::Machine& args, size_t call, const std::string& callee) {
  Found f;
  std::optional<uint32_t> table;
  size_t tables = 0;
  const std::vector<x86::Word> words = ArgumentWords(c, args, call);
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
  const uint32_t o = in.opcode;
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

// The index in a walk's code of the instruction at `address`, or nothing when none begins there.
std::optional<size_t> IndexAt(const std::vector<x86::Instruction>& code, uint32_t address) {
  auto it = std::lower_bound(code.begin(), code.end(), address,
                             [](const x86::Instruction& in, uint32_t a) { return in.address < a; });
  if (it == code.end() || it->address != address) return std::nullopt;
  return size_t(it - code.begin());
}

// Where control goes after code[i] of a walk: the next instruction it falls through to, a branch's or
// jump's target, a jump table's cases; nothing for a way that leaves the walk's code. None at all
// after a return, a stop or an indirect jump through no table the walk read.
std::vector<std::optional<size_t>> WaysOn(const x86::Walk& walk, size_t i) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  const x86::Instruction& in = code[i];
  std::vector<std::optional<size_t>> next;
  const bool falls = in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall || in.flow == x86::Flow::kConditional;
  if (falls)
    next.push_back(i + 1 < code.size() && code[i + 1].address == in.address + in.length ? std::optional<size_t>(i + 1)
                                                                                      : std::nullopt);
  if (in.flow == x86::Flow::kConditional || in.flow == x86::Flow::kJump) next.push_back(IndexAt(code, in.target));
  if (in.flow == x86::Flow::kIndirectJump)
    if (auto cases = walk.cases.find(in.address); cases != walk.cases.end())
      for (uint32_t to : cases->second) next.push_back(IndexAt(code, to));
  return next;
}

// Whether control can go from the routine's entry to code[to] without passing the straight run
// `avoided` (an instruction of it, or an end when `to` is none: a return or a way out of the walk).
bool ReachedGoingRound(const x86::Walk& walk, const std::vector<uint32_t>& runs, uint32_t avoided,
                       std::optional<size_t> to) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  if (code.empty() || runs[0] == avoided) return false;
  std::vector<bool> seen(code.size(), false);
  std::vector<size_t> pending{0};
  seen[0] = true;
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    if (to && i == *to) return true;
    const std::vector<std::optional<size_t>> next = WaysOn(walk, i);
    if (next.empty() && !to) return true;
    for (const std::optional<size_t>& n : next) {
      if (!n) {
        if (!to) return true;
        continue;
      }
      if (runs[*n] == avoided || seen[*n]) continue;
      seen[*n] = true;
      pending.push_back(*n);
    }
  }
  return false;
}

// Whether every way through the walk's code, from its entry to each of its ends (a return, a jump
// out of it, a way the walk cannot follow), passes the straight run of code[at]: no end is reached
// from the entry going round it. A jump table's cases are ways like a branch's.
bool OnEveryPath(const x86::Walk& walk, const std::vector<uint32_t>& runs, size_t at) {
  return !ReachedGoingRound(walk, runs, runs[at], std::nullopt);
}

// The instructions of a walk that control can reach from code[from] by one step or more (itself
// again only through a loop): falling through, by a branch or jump, or to a jump table's cases.
std::vector<bool> ReachedFrom(const x86::Walk& walk, size_t from) {
  std::vector<bool> reached(walk.instructions.size(), false);
  std::vector<size_t> pending{from};
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    for (const std::optional<size_t>& n : WaysOn(walk, i))
      if (n && !reached[*n]) {
        reached[*n] = true;
        pending.push_back(*n);
      }
  }
  return reached;
}

// Puts the calls in the order they run: each reaches every one after it and none before it, as the
// paths from where each path leaves for its call go. False, the calls as they were, when two of them
// do not run in one order (both reach each other, or neither does).
bool InTheOrderTheyRun(const x86::Walk& walk, std::vector<CallInstance>& calls) {
  if (calls.size() < 2) return true;
  std::vector<std::vector<bool>> reached;
  for (const CallInstance& p : calls) reached.push_back(ReachedFrom(walk, p.Place()));
  std::vector<size_t> before(calls.size(), 0);  // how many of the others run before each
  for (size_t a = 0; a < calls.size(); ++a)
    for (size_t b = 0; b < calls.size(); ++b) {
      if (a == b) continue;
      const bool ab = reached[a][calls[b].Place()], ba = reached[b][calls[a].Place()];
      if (ab == ba) return false;
      before[b] += ab;
    }
  std::vector<CallInstance> ordered(calls.size(), calls[0]);
  for (size_t k = 0; k < calls.size(); ++k) ordered[before[k]] = calls[k];
  calls = std::move(ordered);
  return true;
}

// The calls that keep a locator's DataArgumentOnly and Handed, in the order given: those whose
// argument is an address of the read-only data (for a word, read from the image's data) or read
// from a table of it, and those handed the number. The rest, and calls whose arguments cannot be
// followed, are left out.
std::vector<CallInstance> CallsByTheirArguments(const ImageLayout& image, const Locator& l, const RoutineCode& c,
                                                const std::vector<CallInstance>& instances) {
  auto ofTheImage = [&](const x86::Word& w) {
    if (w.table && InReadOnlyData(image, *w.table)) return true;
    return l.kind == Reference::kCallArgumentWord ? w.from && InImageData(image, *w.from)
                                                  : w.value && InReadOnlyData(image, *w.value);
  };
  std::vector<CallInstance> kept;
  for (const CallInstance& p : instances) {
    const x86::Machine args = ArgumentsAlong(c, p);
    if (!args.followed) continue;
    const std::vector<x86::Word> words = ArgumentWords(c, args, p.call);
    if (l.handsNumber &&
        std::none_of(words.begin(), words.end(), [&](const x86::Word& w) { return w.value && *w.value == l.handedNumber; }))
      continue;
    if (l.dataArgument && (l.argument == kTheDataArgument ? std::none_of(words.begin(), words.end(), ofTheImage)
                                                          : l.argument >= words.size() || !ofTheImage(words[l.argument])))
      continue;
    kept.push_back(p);
  }
  return kept;
}

// How the names list and the notes show which calls DataArgumentOnly and Handed count: " handed the
// number 0xAF0", " with that argument in the image's read-only data".
std::string ArgumentChoiceText(const Locator& l) {
  std::string out;
  if (l.handsNumber) out += Why(" handed the number %u", l.handedNumber);
  if (l.dataArgument)
    out += (out.empty() ? " " : " and ") +
           std::string(l.kind == Reference::kCallArgumentWord ? "with that argument read from the image's data"
                                                               : "with that argument in the image's read-only data");
  return out;
}

// A call's argument that the code puts there as a number: pushed or stored as an immediate, or
// from a register one was moved into (not a word read from memory).
// ---- Facts of the way: what every way into a point of a routine has found of its words ----

// A jump through a table of words read through an index register (jmp [table + index * 4], or a
// register moved from one just before the jump): the read, its table operand, and the index's own
// adjustment in the steps before the read (add, sub, lea of a displacement, inc, dec: a switch whose
// lowest case is not 0), the table's entry for a switch's value being value + adjustment; `source`, the
// step before those that set the index otherwise (a move of the switch's word into it), when there is one.
struct JumpTableRead {
  size_t read = 0;
  const x86::Operand* table = nullptr;
  int64_t adjustment = 0;
  std::optional<size_t> source;
};
std::optional<JumpTableRead> JumpTableOf(const x86::Walk& walk, uint32_t jumpAddress, std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  std::optional<size_t> i = IndexAt(code, jumpAddress);
  // The instruction before code[k] that falls into it, when there is one.
  auto before = [&](size_t k) -> std::optional<size_t> {
    if (k == 0 || code[k - 1].address + code[k - 1].length != code[k].address ||
        (code[k - 1].flow != x86::Flow::kNext && code[k - 1].flow != x86::Flow::kConditional))
      return std::nullopt;
    return k - 1;
  };
  auto tableOf = [](const x86::Instruction& in) -> const x86::Operand* {
    const x86::Operand* m = in.Memory();
    return m && m->IsMemory() && m->base == x86::kNoRegister && m->index != x86::kNoRegister && m->scale == 4 ? m : nullptr;
  };
  const x86::Operand* table = i ? tableOf(code[*i]) : nullptr;
  if (i && !table) {
    const x86::Operand* to = code[*i].Shown(0);
    std::optional<size_t> k = i;
    for (int steps = 0; to && to->kind == x86::Operand::Kind::kGeneral && steps < 12 && (k = before(*k)); ++steps)
      if (code[*k].Writes(to->reg)) {
        if (code[*k].mnemonic == ZYDIS_MNEMONIC_MOV) {
          table = tableOf(code[*k]);
          i = k;
        }
        break;
      }
  }
  if (!table) {
    *why = Why("the jump at %08X reads no table of words through an index register", jumpAddress);
    return std::nullopt;
  }
  JumpTableRead out{*i, table, 0, std::nullopt};
  std::optional<size_t> k = i;
  for (int steps = 0; steps < 12 && (k = before(*k)); ++steps) {
    const x86::Instruction& in = code[*k];
    if (!in.Writes(table->index)) continue;
    const x86::Operand* to = in.Shown(0);
    const x86::Operand* by = in.Shown(1);
    if (!to || to->kind != x86::Operand::Kind::kGeneral || to->reg != table->index) break;
    if ((in.mnemonic == ZYDIS_MNEMONIC_ADD || in.mnemonic == ZYDIS_MNEMONIC_SUB) && by &&
        by->kind == x86::Operand::Kind::kImmediate) {
      out.adjustment += in.mnemonic == ZYDIS_MNEMONIC_ADD ? int64_t(int32_t(by->immediate)) : -int64_t(int32_t(by->immediate));
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_INC || in.mnemonic == ZYDIS_MNEMONIC_DEC) {
      out.adjustment += in.mnemonic == ZYDIS_MNEMONIC_INC ? 1 : -1;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_LEA && by && by->kind == x86::Operand::Kind::kAddress && by->index == x86::kNoRegister &&
        by->base != x86::kNoRegister) {
      out.adjustment += by->displacement;
      if (by->base == table->index) continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV) out.source = *k;
    break;
  }
  return out;
}

// A word the code tests: a general register (a part of it, by its bits), a word of the stack (by its
// offset from the entry's stack pointer), a word of the image at a fixed address or of a table there
// read through registers (by the address the instruction names, the index left aside), a field of a
// record a register points to (by the register and the field's offset), or the value a jump table's
// index held before its adjustment (by the jump).
struct FactKey {
  enum Kind : uint8_t { kRegister, kStack, kAddress, kField, kSwitch };
  Kind kind = kRegister;
  uint8_t reg = 0;
  uint16_t bits = 32;
  int64_t at = 0;
  auto operator<=>(const FactKey&) const = default;
};

// What the ways found of one word: the unsigned and signed ranges it lies in, and numbers it is not.
struct Bounds {
  uint32_t ulo = 0, uhi = UINT32_MAX;
  int32_t slo = INT32_MIN, shi = INT32_MAX;
  std::set<uint32_t> unequal;
  bool operator==(const Bounds&) const = default;
  bool Empty() const { return ulo > uhi || slo > shi; }
  bool Unbounded() const { return ulo == 0 && uhi == UINT32_MAX && slo == INT32_MIN && shi == INT32_MAX && unequal.empty(); }
  bool Admits(uint32_t v) const {
    return v >= ulo && v <= uhi && int32_t(v) >= slo && int32_t(v) <= shi && !unequal.count(v);
  }
  // Narrowed by a relation the way found; a range that keeps to the non-negative words is both.
  void Narrow(Relation r, uint32_t u) {
    const int32_t s = int32_t(u);
    switch (r) {
      case kEqual: ulo = std::max(ulo, u), uhi = std::min(uhi, u), slo = std::max(slo, s), shi = std::min(shi, s); break;
      case kNotEqual: unequal.insert(u); break;
      case kAbove: if (u == UINT32_MAX) uhi = 0, ulo = 1; else ulo = std::max(ulo, u + 1); break;
      case kBelow: if (u == 0) uhi = 0, ulo = 1; else uhi = std::min(uhi, u - 1); break;
      case kAboveOrEqual: ulo = std::max(ulo, u); break;
      case kBelowOrEqual: uhi = std::min(uhi, u); break;
      case kGreater: if (s == INT32_MAX) shi = 0, slo = 1; else slo = std::max(slo, s + 1); break;
      case kLess: if (s == INT32_MIN) shi = 0, slo = 1; else shi = std::min(shi, s - 1); break;
      case kGreaterOrEqual: slo = std::max(slo, s); break;
      case kLessOrEqual: shi = std::min(shi, s); break;
    }
    if (slo >= 0) ulo = std::max(ulo, uint32_t(slo)), uhi = std::min(uhi, uint32_t(shi));
    if (uhi <= uint32_t(INT32_MAX)) slo = std::max(slo, int32_t(ulo)), shi = std::min(shi, int32_t(uhi));
  }
  bool Holds(Relation r, uint32_t u) const {
    const int32_t s = int32_t(u);
    switch (r) {
      case kEqual: return (ulo == u && uhi == u) || (slo == s && shi == s);
      case kNotEqual: return !Admits(u);
      case kAbove: return ulo > u;
      case kBelow: return uhi < u;
      case kAboveOrEqual: return ulo >= u;
      case kBelowOrEqual: return uhi <= u;
      case kGreater: return slo > s;
      case kLess: return shi < s;
      case kGreaterOrEqual: return slo >= s;
      case kLessOrEqual: return shi <= s;
    }
    return false;
  }
  // What two ways agree on: the ranges that hold both, and the numbers neither admits.
  static Bounds Meet(const Bounds& a, const Bounds& b) {
    Bounds m;
    m.ulo = std::min(a.ulo, b.ulo), m.uhi = std::max(a.uhi, b.uhi);
    m.slo = std::min(a.slo, b.slo), m.shi = std::max(a.shi, b.shi);
    for (uint32_t v : a.unequal)
      if (!b.Admits(v)) m.unequal.insert(v);
    for (uint32_t v : b.unequal)
      if (!a.Admits(v)) m.unequal.insert(v);
    return m;
  }
};

// What a way has found at one point: the bounds of the words tested, and for each register the word
// it was moved from as it is (a test of either is a test of both).
struct WayFacts {
  std::map<FactKey, Bounds> of;
  std::map<uint8_t, FactKey> copies;
  std::map<uint8_t, uint32_t> pointing;  // registers that hold an address of the image plus an index
  bool operator==(const WayFacts&) const = default;
  static WayFacts Meet(const WayFacts& a, const WayFacts& b) {
    WayFacts m;
    for (const auto& [key, bounds] : a.of)
      if (auto it = b.of.find(key); it != b.of.end())
        if (Bounds both = Bounds::Meet(bounds, it->second); !both.Unbounded()) m.of.emplace(key, std::move(both));
    for (const auto& [reg, key] : a.copies)
      if (auto it = b.copies.find(reg); it != b.copies.end() && it->second == key) m.copies.emplace(reg, key);
    for (const auto& [reg, at] : a.pointing)
      if (auto it = b.pointing.find(reg); it != b.pointing.end() && it->second == at) m.pointing.emplace(reg, at);
    return m;
  }
  // A relation found of these words (each narrowed; one the way cannot hold with what it found before
  // is forgotten rather than trusted).
  void Found(const std::vector<FactKey>& keys, Relation r, uint32_t number) {
    for (const FactKey& key : keys) {
      Bounds& b = of[key];
      b.Narrow(r, number);
      if (b.Empty()) of.erase(key);
    }
  }
  bool Holds(const WayFact& fact) const {
    for (const auto& [key, bounds] : of)
      if (bounds.Holds(fact.relation, fact.number)) return true;
    return false;
  }
};

// The word an operand names, with the machine before its instruction: a register, a stack word, or a
// word of the image at an address the instruction names.
std::optional<FactKey> KeyOf(const ImageLayout& image, const x86::Operand* o, const x86::Machine& m,
                             const std::map<uint8_t, uint32_t>* pointing = nullptr) {
  if (!o) return std::nullopt;
  if (o->kind == x86::Operand::Kind::kGeneral && o->reg < 8 && o->reg != x86::kEsp)
    return FactKey{FactKey::kRegister, o->reg, o->bits, 0};
  if (o->kind != x86::Operand::Kind::kMemory || o->segmentOverride) return std::nullopt;
  if (m.followed)
    if (const std::optional<int32_t> at = m.StackSlot(*o)) return FactKey{FactKey::kStack, 0, o->bits, *at};
  if (InImageData(image, uint32_t(o->displacement))) return FactKey{FactKey::kAddress, 0, o->bits, uint32_t(o->displacement)};
  if (o->base < 8 && o->index == x86::kNoRegister) {
    // A field of a record of a table of the image, the register pointing at the record.
    if (pointing)
      if (auto it = pointing->find(o->base); it != pointing->end())
        return FactKey{FactKey::kAddress, 0, o->bits, int64_t(uint32_t(it->second + uint32_t(o->displacement)))};
    return FactKey{FactKey::kField, o->base, o->bits, o->displacement};
  }
  return std::nullopt;
}

// The relation a conditional branch finds when it is taken, of the word its flags' compare tested
// against the number (or when it is not taken, the opposite).
std::optional<Relation> BranchRelation(uint16_t branch, bool taken, bool againstZero) {
  std::optional<Relation> r;
  switch (branch) {
    case ZYDIS_MNEMONIC_JZ: r = kEqual; break;
    case ZYDIS_MNEMONIC_JNZ: r = kNotEqual; break;
    case ZYDIS_MNEMONIC_JNBE: r = kAbove; break;
    case ZYDIS_MNEMONIC_JNB: r = kAboveOrEqual; break;
    case ZYDIS_MNEMONIC_JB: r = kBelow; break;
    case ZYDIS_MNEMONIC_JBE: r = kBelowOrEqual; break;
    case ZYDIS_MNEMONIC_JNLE: r = kGreater; break;
    case ZYDIS_MNEMONIC_JNL: r = kGreaterOrEqual; break;
    case ZYDIS_MNEMONIC_JL: r = kLess; break;
    case ZYDIS_MNEMONIC_JLE: r = kLessOrEqual; break;
    case ZYDIS_MNEMONIC_JS: if (againstZero) r = kLess; break;
    case ZYDIS_MNEMONIC_JNS: if (againstZero) r = kGreaterOrEqual; break;
    default: break;
  }
  if (!r || taken) return r;
  static constexpr Relation kOpposite[] = {kNotEqual, kEqual, kBelowOrEqual, kAboveOrEqual, kBelow, kAbove,
                                           kLessOrEqual, kGreaterOrEqual, kLess, kGreater};
  return kOpposite[*r];
}

// The facts along a routine's paths: before each straight run, what every way into it has found.
class WayFactsFlow {
 public:
  WayFactsFlow(const ImageLayout& image, const RoutineCode& c) : image_(image), c_(c), entry_(c.flow.runStart.size()) {
    const std::vector<x86::Instruction>& code = c.walk.instructions;
    if (code.empty()) return;
    entry_[c.flow.runs[0]] = WayFacts{};
    std::vector<uint32_t> pending{c.flow.runs[0]};
    for (size_t rounds = 0; !pending.empty() && rounds < 64 * entry_.size() + 64; ++rounds) {
      const uint32_t run = pending.back();
      pending.pop_back();
      Pending tested;
      WayFacts facts = *entry_[run];
      x86::Machine m = MachineAt(run);
      size_t i = c.flow.runStart[run];
      for (; i + 1 < code.size() && c.flow.runs[i + 1] == run; ++i) Step(facts, m, tested, i);
      // The last instruction: the ways on from it, each with what it finds.
      const x86::Instruction& last = code[i];
      WayFacts after = facts;
      Step(after, m, tested, i);
      const std::vector<std::optional<size_t>> ways = WaysOn(c.walk, i);
      for (size_t w = 0; w < ways.size(); ++w) {
        if (!ways[w]) continue;
        WayFacts on = after;
        if (last.flow == x86::Flow::kConditional && tested.relation && ways.size() == 2 && ways[0] != ways[1])
          if (const std::optional<Relation> r = BranchRelation(last.mnemonic, w == 1, tested.againstZero))
            on.Found(tested.keys, *r, tested.number);
        if (last.flow == x86::Flow::kIndirectJump) Case(on, i, code[*ways[w]].address);
        const uint32_t to = c.flow.runs[*ways[w]];
        std::optional<WayFacts>& in = entry_[to];
        WayFacts met = in ? WayFacts::Meet(*in, on) : on;
        if (in && *in == met) continue;
        in = std::move(met);
        pending.push_back(to);
      }
    }
    // Ways that still changed what they found when the rounds ran out: nothing is known of any.
    if (!pending.empty())
      for (std::optional<WayFacts>& in : entry_) in.reset();
  }

  // What every way into code[i] has found, before it (none: no way reaches it).
  std::optional<WayFacts> Before(size_t i) const {
    const uint32_t run = c_.flow.runs[i];
    if (!entry_[run]) return std::nullopt;
    WayFacts facts = *entry_[run];
    x86::Machine m = MachineAt(run);
    Pending tested;
    for (size_t k = c_.flow.runStart[run]; k < i; ++k) Step(facts, m, tested, k);
    return facts;
  }
  // What the way that leaves code[from] for the run of code[to] (by its branch or jump when `taken`,
  // else falling through) has found before code[to]: one way of several into a shared call.
  std::optional<WayFacts> Along(size_t from, bool taken, size_t to) const {
    const uint32_t run = c_.flow.runs[from];
    if (!entry_[run]) return std::nullopt;
    WayFacts facts = *entry_[run];
    x86::Machine m = MachineAt(run);
    Pending tested;
    for (size_t k = c_.flow.runStart[run]; k <= from; ++k) Step(facts, m, tested, k);
    const x86::Instruction& leaving = c_.walk.instructions[from];
    if (leaving.flow == x86::Flow::kConditional && tested.relation)
      if (const std::optional<Relation> r = BranchRelation(leaving.mnemonic, taken, tested.againstZero))
        facts.Found(tested.keys, *r, tested.number);
    const uint32_t into = c_.flow.runs[to];
    m = MachineAt(into);
    tested = Pending{};
    for (size_t k = c_.flow.runStart[into]; k < to; ++k) Step(facts, m, tested, k);
    return facts;
  }
  // The machine before code[i].
  x86::Machine MachineBefore(size_t i) const { return c_.flow.Before(c_.walk, i, c_.callee); }
  // The image words code[i] compares with `number` (cmp, in memory or in a register moved from one),
  // when a conditional branch reads its outcome next: their addresses.
  std::vector<uint32_t> WordsTestedAgainst(size_t i, uint32_t number) const {
    std::vector<uint32_t> out;
    const uint32_t run = c_.flow.runs[i];
    if (!entry_[run]) return out;
    WayFacts facts = *entry_[run];
    x86::Machine m = MachineAt(run);
    Pending tested;
    for (size_t k = c_.flow.runStart[run]; k <= i; ++k) Step(facts, m, tested, k);
    const std::vector<x86::Instruction>& code = c_.walk.instructions;
    if (code[i].mnemonic != ZYDIS_MNEMONIC_CMP || !tested.relation || tested.number != number) return out;
    // The branch that reads it: the next instruction that touches the flags.
    size_t k = i + 1;
    while (k < code.size() && c_.flow.runs[k] == run && code[k].flow == x86::Flow::kNext && !code[k].writesFlags) ++k;
    if (k >= code.size() || code[k].flow != x86::Flow::kConditional) return out;
    for (const FactKey& key : tested.keys)
      if (key.kind == FactKey::kAddress) out.push_back(uint32_t(key.at));
    return out;
  }

 private:
  // The compare whose flags a conditional branch further on reads: the words it tested and the number.
  struct Pending {
    std::optional<bool> relation;
    std::vector<FactKey> keys;
    uint32_t number = 0;
    bool againstZero = false;
  };

  x86::Machine MachineAt(uint32_t run) const {
    if (run < c_.flow.entry.size() && c_.flow.entry[run]) return *c_.flow.entry[run];
    x86::Machine m;
    m.followed = false;
    return m;
  }

  // The words a test of an operand tests: the operand's, and the word a register was moved from.
  std::vector<FactKey> Tested(const WayFacts& facts, const x86::Operand* o, const x86::Machine& m) const {
    std::vector<FactKey> keys;
    const std::optional<FactKey> key = KeyOf(image_, o, m, &facts.pointing);
    if (!key) return keys;
    keys.push_back(*key);
    if (key->kind == FactKey::kRegister && key->bits == 32)
      if (auto it = facts.copies.find(key->reg); it != facts.copies.end()) keys.push_back(it->second);
    for (const auto& [reg, from] : facts.copies)
      if (from == *key && key->kind != FactKey::kRegister) keys.push_back(FactKey{FactKey::kRegister, reg, 32, 0});
    return keys;
  }

  void Step(WayFacts& facts, x86::Machine& m, Pending& tested, size_t i) const {
    const x86::Instruction& in = c_.walk.instructions[i];
    // A compare of a word with a number (or a register tested against itself, a compare with 0).
    if (in.writesFlags) {
      tested = Pending{};
      const x86::Operand* a = in.Shown(0);
      const x86::Operand* b = in.Shown(1);
      if (in.mnemonic == ZYDIS_MNEMONIC_CMP && b && b->kind == x86::Operand::Kind::kImmediate) {
        const uint32_t mask = a && a->bits < 32 ? (1u << a->bits) - 1 : UINT32_MAX;
        tested = Pending{true, Tested(facts, a, m), b->immediate & mask, (b->immediate & mask) == 0};
      } else if (in.mnemonic == ZYDIS_MNEMONIC_TEST && a && b && a->kind == x86::Operand::Kind::kGeneral &&
                 b->kind == x86::Operand::Kind::kGeneral && a->reg == b->reg && a->bits == b->bits) {
        tested = Pending{true, Tested(facts, a, m), 0, true};
      }
    }
    // A word moved as it is into a register: a test of either is a test of both (taken before the
    // move's own writes are forgotten).
    std::optional<std::pair<uint8_t, FactKey>> copy;
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV) {
      const x86::Operand* to = in.Shown(0);
      const x86::Operand* from = in.Shown(1);
      if (to && from && to->kind == x86::Operand::Kind::kGeneral && to->bits == 32 && from->bits == 32) {
        if (from->kind == x86::Operand::Kind::kGeneral && from->reg != to->reg) {
          if (auto it = facts.copies.find(from->reg); it != facts.copies.end()) copy.emplace(to->reg, it->second);
        } else if (const std::optional<FactKey> key = KeyOf(image_, from, m, &facts.pointing);
                   key && key->kind != FactKey::kRegister && !(key->kind == FactKey::kField && key->reg == to->reg)) {
          copy.emplace(to->reg, *key);
        }
      }
    }
    // What the instruction writes is forgotten: its registers (a call's eax, ecx and edx), the stack
    // words and the image's words it stores to (through a pointer, any of the image's; a call, any).
    const bool call = in.flow == x86::Flow::kCall;
    uint8_t registers = in.generalWritten;
    if (call) registers |= 1 << x86::kEax | 1 << x86::kEcx | 1 << x86::kEdx;
    bool anyStack = false, anyAddress = call;
    std::vector<std::pair<int64_t, int64_t>> stores;  // stack words written: from, to
    for (int k = 0; k < in.operandCount; ++k) {
      const x86::Operand& o = in.operands[k];
      if (!o.IsMemory() || !o.Writes()) continue;
      if (const std::optional<int32_t> at = m.followed ? m.StackSlot(o) : std::nullopt)
        stores.emplace_back(*at, *at + std::max(1, o.bits / 8));
      else if (o.base == x86::kEsp || o.base == x86::kEbp)
        anyStack = true;
      else
        anyAddress = true;
    }
    auto lost = [&](const FactKey& key) {
      switch (key.kind) {
        case FactKey::kRegister: return (registers >> key.reg & 1) != 0;
        case FactKey::kStack:
          return anyStack || std::any_of(stores.begin(), stores.end(), [&](const auto& s) {
                   return key.at < s.second && s.first < key.at + std::max(1, key.bits / 8);
                 });
        case FactKey::kAddress: return anyAddress;
        case FactKey::kField: return anyAddress || (registers >> key.reg & 1) != 0;
        case FactKey::kSwitch: return false;
      }
      return true;
    };
    for (auto it = facts.of.begin(); it != facts.of.end();) it = lost(it->first) ? facts.of.erase(it) : std::next(it);
    for (auto it = facts.copies.begin(); it != facts.copies.end();)
      it = (registers >> it->first & 1) || lost(it->second) ? facts.copies.erase(it) : std::next(it);
    // A register set to point into a table of the image (its address added to an index, moved in, or
    // taken by lea): what it held before is gone, but where it points is known.
    std::optional<uint32_t> points;
    if (const x86::Operand* to = in.Shown(0); to && to->kind == x86::Operand::Kind::kGeneral && to->bits == 32) {
      const x86::Operand* by = in.Shown(1);
      if ((in.mnemonic == ZYDIS_MNEMONIC_ADD || in.mnemonic == ZYDIS_MNEMONIC_MOV) && by &&
          by->kind == x86::Operand::Kind::kImmediate && InImageData(image_, by->immediate) && !facts.pointing.count(to->reg))
        points = by->immediate;
      else if (in.mnemonic == ZYDIS_MNEMONIC_LEA && by && by->kind == x86::Operand::Kind::kAddress &&
               InImageData(image_, uint32_t(by->displacement)))
        points = uint32_t(by->displacement);
      for (auto it = facts.pointing.begin(); it != facts.pointing.end();)
        it = registers >> it->first & 1 ? facts.pointing.erase(it) : std::next(it);
      if (points) facts.pointing[to->reg] = *points;
    } else {
      for (auto it = facts.pointing.begin(); it != facts.pointing.end();)
        it = registers >> it->first & 1 ? facts.pointing.erase(it) : std::next(it);
    }
    tested.keys.erase(std::remove_if(tested.keys.begin(), tested.keys.end(), lost), tested.keys.end());
    if (copy) facts.copies[copy->first] = copy->second;
    m.Step(c_.walk.instructions, i, c_.callee);
  }

  // The case of a jump table that control reaches at `target`: when one entry of the table lists it,
  // the switch's word is that entry's number less the index's adjustment.
  void Case(WayFacts& facts, size_t jump, uint32_t target) const {
    std::string why;
    const std::optional<JumpTableRead> read = JumpTableOf(c_.walk, c_.walk.instructions[jump].address, &why);
    auto cases = c_.walk.cases.find(c_.walk.instructions[jump].address);
    if (!read || cases == c_.walk.cases.end()) return;
    std::optional<uint32_t> entry;
    int selecting = 0;
    for (uint32_t k = 0; k < x86::kMaxCases; ++k) {
      const uint32_t at = uint32_t(read->table->displacement) + 4 * k;
      uint32_t word = 0;
      if (!InReadOnlyData(image_, at) || !memory::CopyFromGuest(&word, at, 4) ||
          std::find(cases->second.begin(), cases->second.end(), word) == cases->second.end())
        break;
      if (word == target) entry = k, ++selecting;
    }
    if (selecting != 1) return;
    // (The index register itself holds the adjusted number, no word of the code's: no fact of it.)
    const uint32_t value = uint32_t(int64_t(*entry) - read->adjustment);
    std::vector<FactKey> word{FactKey{FactKey::kSwitch, 0, 32, int64_t(c_.walk.instructions[jump].address)}};
    if (read->source)
      if (const std::optional<FactKey> key =
              KeyOf(image_, c_.walk.instructions[*read->source].Shown(1), MachineBefore(*read->source));
          key && key->kind != FactKey::kRegister)
        word.push_back(*key);
    facts.Found(word, kEqual, value);
  }

  const ImageLayout& image_;
  RoutineCode c_;
  std::vector<std::optional<WayFacts>> entry_;
};

// Whether what the ways into a point have found holds the locator's facts of the way (each found, or
// with UnlessAWordIs not found).
bool HoldsFacts(const std::optional<WayFacts>& facts, const Locator& l) {
  if (!facts) return false;
  for (uint8_t k = 0; k < l.factCount && k < kMaxWayFacts; ++k)
    if (facts->Holds(l.facts[k]) != l.facts[k].found) return false;
  return true;
}
// The same of every way into code[i].
bool WayHoldsFacts(const WayFactsFlow& flow, const Locator& l, size_t i) { return HoldsFacts(flow.Before(i), l); }

// The facts of the way in words, for the names list and the notes.
std::string WayFactsText(const Locator& l) {
  std::string out;
  for (uint8_t k = 0; k < l.factCount && k < kMaxWayFacts; ++k)
    out += Why("%s %s %s %u", k ? " and" : " where", l.facts[k].found ? "every way to it found a word" : "some way to it found no word",
               RelationText(l.facts[k].relation), l.facts[k].number);
  return out;
}

// For a call whose argument is read from a table through an index register that holds a word the
// code read as it is (a switch's values turned into a lookup table): the entry the word's value
// `number` selects, when no way the code found excludes that value. The entry's address, or nothing.
std::optional<uint32_t> EntryTheWordSelects(const ImageLayout& image, const WayFactsFlow& flow, const RoutineCode& c,
                                            const x86::Machine& args, size_t call, uint32_t argument, uint32_t number) {
  const std::vector<const x86::StackWord*> words = args.Arguments(true, c.callee(c.walk.instructions[call]).arguments);
  if (argument >= words.size() || !words[argument]->word.table || words[argument]->writers.size() != 1) return std::nullopt;
  const std::optional<size_t> writer = IndexAt(c.walk.instructions, words[argument]->writers[0]);
  if (!writer) return std::nullopt;
  const x86::Operand* m = c.walk.instructions[*writer].Memory();
  if (!m || m->index >= 8 || m->base != x86::kNoRegister || m->scale != 4) return std::nullopt;
  const x86::Word index = flow.MachineBefore(*writer).registers[m->index];
  if (!index.from) return std::nullopt;
  if (const std::optional<WayFacts> facts = flow.Before(*writer)) {
    for (const FactKey& key : {FactKey{FactKey::kRegister, m->index, 32, 0}, FactKey{FactKey::kAddress, 0, 32, *index.from}})
      if (auto it = facts->of.find(key); it != facts->of.end() && !it->second.Admits(number)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  const uint32_t entry = uint32_t(m->displacement) + 4 * number;
  uint32_t word = 0;
  if (!InReadOnlyData(image, entry) || !memory::CopyFromGuest(&word, entry, 4) || !InReadOnlyData(image, word))
    return std::nullopt;
  return word;
}

void NumberArgument(const x86::Word& w, const Locator& l, const std::string& what, Found& f) {
  if (l.argument == kTheDataArgument)
    f.why = "a number handed to a call is named by its argument's place";
  else if (!w.value || w.from || w.table)
    f.why = what + " is not a number the code writes into its instructions";
  else
    f.number = *w.value;
}

// -- The calls a jump table's case alone reaches (InCase), and calls told from a neighbour's (OtherThan) --
struct CallScope {
  const std::vector<bool>* region = nullptr;  // not null: counts only the calls whose instruction is in it
  std::optional<uint32_t> leftOut, leftOutToo;  // leaves out the calls whose taken argument is there
};

// The calls of `instances` in the scope: in its region, and with the argument the locator takes (the
// one of the image's read-only data for kTheDataArgument) at neither address it leaves out; with
// OfDistinct, one call for each address handed.
std::vector<CallInstance> CallsInScope(const ImageLayout& image, const Locator& l, const RoutineCode& c,
                                       const std::vector<CallInstance>& instances, const CallScope& scope) {
  std::vector<CallInstance> kept;
  std::vector<uint32_t> handed;
  for (const CallInstance& p : instances) {
    // A path of a call that paths reach with arguments of their own is in the region where it leaves
    // for the call too (a tail of two cases, each handing its own).
    const size_t leaves = !p.split ? p.call : p.jumped ? p.predecessor : p.predecessor > 0 ? p.predecessor - 1 : p.call;
    if (scope.region && !((*scope.region)[p.call] && (*scope.region)[leaves])) continue;
    if (scope.leftOut || scope.leftOutToo || l.distinct) {
      const x86::Machine args = ArgumentsAlong(c, p);
      std::optional<uint32_t> taken;
      if (args.followed) {
        const std::vector<x86::Word> words = ArgumentWords(c, args, p.call);
        if (l.argument == kTheDataArgument) {
          for (const x86::Word& w : words)
            if (w.value && InReadOnlyData(image, *w.value)) taken = w.value;
        } else if (l.argument < words.size()) {
          taken = l.kind == Reference::kCallArgumentWord ? words[l.argument].from : words[l.argument].value;
        }
      }
      if (taken && (taken == scope.leftOut || taken == scope.leftOutToo)) continue;
      // OfDistinct: a call that hands an address an earlier one handed counts with it (a compiler's
      // copy of one compare into two branches).
      if (l.distinct && taken && std::find(handed.begin(), handed.end(), *taken) != handed.end()) continue;
      if (taken) handed.push_back(*taken);
    }
    kept.push_back(p);
  }
  return kept;
}
// -- end of the calls a case alone reaches --

Found FindCallArgument(const ImageLayout& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                       const LibraryEntries& library, const CallScope& scope = {}) {
  Found f;
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  // A call of the callee, or with kAnyTitleRoutine of any routine but the libraries' known entries,
  // or with kCallThroughPointer any call through a register or a word of memory.
  auto isCallOf = [&](const x86::Instruction& in, uint32_t callee) {
    if (l.calleeSlot && callee == l.callee) return IsSlotCall(in, l.calleeSlot - 1);
    if (callee == kCallThroughPointer) return in.flow == x86::Flow::kCall && in.opcode != 0xE8;
    return in.opcode == 0xE8 && (callee == kAnyTitleRoutine ? !library.count(in.target) : in.target == callee);
  };
  const std::string callee = l.calleeSlot ? SlotCalleeText(l.calleeSlot - 1) : CalleeText(l.callee);
  const std::vector<uint32_t>& runs = c.flow.runs;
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
    for (CallInstance& p : paths) p.split = true;
    bool differ = false;
    std::vector<x86::Machine> along;
    for (const CallInstance& p : paths) along.push_back(ArgumentsAlong(c, p));
    for (size_t k = 0; k < along.size() && !differ; ++k)
      for (size_t m = k + 1; m < along.size() && !differ; ++m) differ = OwnArguments(c, i, along[k], along[m]);
    if (differ)
      instances.insert(instances.end(), paths.begin(), paths.end());
    else
      instances.push_back({i, start, false});
  }
  std::stable_sort(instances.begin(), instances.end(), [](const CallInstance& a, const CallInstance& b) {
    return a.Place() != b.Place() ? a.Place() < b.Place() : a.call < b.call;
  });
  std::string choice;  // how the calls are chosen, for the reasons below
  if (l.dataArgument || l.handsNumber) {
    instances = CallsByTheirArguments(image, l, c, instances);
    choice = ArgumentChoiceText(l);
  }
  if (scope.region || scope.leftOut || scope.leftOutToo || l.distinct)
    instances = CallsInScope(image, l, c, instances, scope);
  // The same steps as a loop over a table: one call, which the loop makes with each entry.
  if (l.walkedTable && instances.size() == 1 && l.total != 1)
    return WalkedTableEntry(image, l, routine, c, ArgumentsAlong(c, instances[0]), instances[0].call, callee);
  if (l.total && !l.factCount && instances.size() != l.total) {
    f.why = Why("routine %08X calls %s %zu times%s, not %u", routine, callee.c_str(), instances.size(), choice.c_str(),
                l.total);
    return f;
  }
  // The calls this locator counts, in code order.
  std::vector<CallInstance> counted;
  std::set<uint32_t> anchored;
  if (l.anchor)
    for (size_t i = 0; i < code.size(); ++i)
      if (IsAnchor(code[i], l, isCallOf)) anchored.insert(runs[i]);
  // A path of a shared call is beside the anchor in the run it leaves for the call from, too.
  auto beside = [&](const CallInstance& p) {
    if (anchored.count(runs[p.call])) return true;
    if (!p.split || (!p.jumped && p.predecessor == 0)) return false;
    return anchored.count(runs[p.jumped ? p.predecessor : p.predecessor - 1]) > 0;
  };
  for (const CallInstance& p : instances)
    if ((!l.anchor || beside(p) == l.withAnchor) && (!l.everyPath || OnEveryPath(c.walk, runs, p.call)))
      counted.push_back(p);
  // Facts of the way: the calls every way to which found them, or the entry of a lookup table that the
  // word's value selects.
  if (l.factCount) {
    if (l.factCount > kMaxWayFacts) {
      f.why = Why("the locator asks more than %d facts of the way", kMaxWayFacts);
      return f;
    }
    const WayFactsFlow facts(image, c);
    std::vector<CallInstance> holding;
    for (const CallInstance& p : counted) {
      // One way of several into a shared call: what that way found.
      const bool holds = p.split && (p.jumped || p.predecessor > 0)
                             ? HoldsFacts(facts.Along(p.jumped ? p.predecessor : p.predecessor - 1, p.jumped, p.call), l)
                             : WayHoldsFacts(facts, l, p.call);
      if (holds) holding.push_back(p);
    }
    if (holding.empty() && counted.size() == 1 && l.factCount == 1 && l.facts[0].relation == kEqual &&
        l.kind == Reference::kCallArgument && l.argument != kTheDataArgument) {
      if (const std::optional<uint32_t> entry = EntryTheWordSelects(image, facts, c, ArgumentsAlong(c, counted[0]),
                                                                    counted[0].call, l.argument, l.facts[0].number)) {
        f.address = *entry;
        return f;
      }
    }
    counted = std::move(holding);
    choice += WayFactsText(l);
    if (l.total && counted.size() != l.total) {
      f.why = Why("routine %08X calls %s %zu times%s, not %u", routine, callee.c_str(), counted.size(), choice.c_str(),
                  l.total);
      return f;
    }
  }
  if (l.runOrder && !InTheOrderTheyRun(c.walk, counted)) {
    f.why = Why("the %zu calls of %s in routine %08X%s run in no one order", counted.size(), callee.c_str(), routine,
                choice.c_str());
    return f;
  }
  const char* which = l.fromLast ? "from the last " : "";
  if (l.nth == 0 || l.nth > counted.size()) {
    f.why = Why("routine %08X calls %s %zu times%s%s; this locator wants call %u%s", routine, callee.c_str(),
                counted.size(), choice.c_str(), l.anchor ? (" " + AnchorText(l)).c_str() : "", l.nth,
                l.fromLast ? " from the last" : "");
    return f;
  }
  const CallInstance& chosen = l.fromLast ? counted[counted.size() - l.nth] : counted[l.nth - 1];
  const x86::Machine args = ArgumentsAlong(c, chosen);
  const std::vector<x86::Word> words = ArgumentWords(c, args, chosen.call);
  if (!args.followed) {
    f.why = Why("the arguments of call %u %sof %s in routine %08X cannot be followed", l.nth, which, callee.c_str(),
                routine);
  } else if (l.argument == kTheDataArgument) {
    size_t found = 0;
    for (const x86::Word& p : words) {
      const std::optional<uint32_t>& v = l.kind == Reference::kCallArgumentWord ? p.from : p.value;
      if (v && InReadOnlyData(image, *v)) {
        ++found;
        f.address = *v;
      }
    }
    if (found != 1)
      f.why = Why("call %u %sof %s in routine %08X has %zu arguments in the image's read-only data, not 1", l.nth, which,
                  callee.c_str(), routine, found);
  } else if (words.size() <= l.argument) {
    f.why = Why("call %u %sof %s in routine %08X pushes %zu arguments, not %u", l.nth, which, callee.c_str(), routine,
                words.size(), l.argument + 1);
  } else if (l.kind == Reference::kCallArgumentNumber) {
    NumberArgument(words[l.argument], l, Why("argument %u of call %u %sof %s in routine %08X", l.argument, l.nth, which,
                                              callee.c_str(), routine), f);
  } else if (const x86::Word& p = words[l.argument]; l.kind == Reference::kCallArgumentWord && !p.from && p.value) {
    // A number handed as an immediate (a float's bits pushed or stored as they are): the value is
    // the code's own.
    f.immediate = *p.value;
  } else if (l.kind == Reference::kCallArgumentWord ? (!p.from || !InImageData(image, *p.from))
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

// A general register as a whole (its 32 bits), of an instruction's shown operand.
bool WholeRegister(const x86::Operand* o, uint8_t r) {
  return o && o->kind == x86::Operand::Kind::kGeneral && o->bits == 32 && (r == x86::kNoRegister || o->reg == r);
}
// A word of memory at an absolute address, of an instruction's shown operand.
bool AbsoluteWord(const x86::Operand* o) { return o && o->IsMemory() && o->bits == 32 && o->Absolute(); }

// The table entry the instruction at code[i] reads, when the code ors it into a word at an absolute
// address: read into a register (mov r, [table + index * 4]) that the code ors into the word (or
// [abs], r) or into another register that it then stores there, or or-ed into a register (or r,
// [table + index * 4]) that it stores there; followed through the straight run after the read, up
// to the first other instruction that reads or writes the register. kOred, or 0.
uint8_t OredIntoAWord(const std::vector<x86::Instruction>& code, size_t i) {
  const x86::Instruction& read = code[i];
  const x86::Operand* to = read.Shown(0);
  const x86::Operand* from = read.Shown(1);
  if ((read.mnemonic != ZYDIS_MNEMONIC_MOV && read.mnemonic != ZYDIS_MNEMONIC_OR) || !WholeRegister(to, x86::kNoRegister) ||
      !from || !from->IsMemory() || from->bits != 32)
    return 0;
  uint8_t r = to->reg;
  bool ored = read.mnemonic == ZYDIS_MNEMONIC_OR;
  constexpr size_t kFollowed = 32;
  for (size_t j = i, steps = 0; j + 1 < code.size() && steps < kFollowed; ++steps) {
    const x86::Instruction& before = code[j];
    if (before.flow != x86::Flow::kNext || code[j + 1].address != before.address + before.length) return 0;
    const x86::Instruction& in = code[++j];
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.mnemonic == ZYDIS_MNEMONIC_OR && !ored && AbsoluteWord(a) && WholeRegister(b, r)) return kOred;  // or [abs], r
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV && ored && AbsoluteWord(a) && WholeRegister(b, r)) return kOred;
    if (in.mnemonic == ZYDIS_MNEMONIC_OR && !ored && WholeRegister(b, r) && WholeRegister(a, x86::kNoRegister) &&
        a->reg != r) {
      r = a->reg;  // or r2, r: the entry is or-ed into r2
      ored = true;
      continue;
    }
    if (in.Reads(r) || in.Writes(r)) return 0;
  }
  return 0;
}

// The way into code[k] of a walk, when there is one only: the instruction before it falling
// through, or one branch or jump to it, or one indirect jump whose cases include it (taken: control
// goes there by the branch, not by falling through).
struct WayIn {
  size_t from;
  bool taken;
};
std::optional<WayIn> OneWayInto(const x86::Walk& walk, size_t k) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  std::optional<WayIn> way;
  int ways = 0;
  if (k > 0 && code[k - 1].address + code[k - 1].length == code[k].address &&
      (code[k - 1].flow == x86::Flow::kNext || code[k - 1].flow == x86::Flow::kCall ||
       code[k - 1].flow == x86::Flow::kConditional)) {
    way = WayIn{k - 1, false};
    ++ways;
  }
  for (size_t j = 0; j < code.size(); ++j)
    if ((code[j].flow == x86::Flow::kJump || code[j].flow == x86::Flow::kConditional) &&
        code[j].target == code[k].address && !(way && j == way->from)) {
      way = WayIn{j, true};
      ++ways;
    }
  for (const auto& [jump, cases] : walk.cases)
    if (std::find(cases.begin(), cases.end(), code[k].address) != cases.end()) {
      const std::optional<size_t> from = IndexAt(code, jump);
      if (!from) return std::nullopt;
      way = WayIn{*from, true};
      ++ways;
    }
  if (ways != 1) return std::nullopt;
  return way;
}

// The greatest number a conditional branch lets through on its way (taken or not) after a compare
// of a register with that number, unsigned or signed: not above it (ja not taken, jbe taken; jg, jle
// likewise) or below it (jb taken, jae not taken; jl, jge likewise). Nothing for the other branches.
std::optional<int64_t> MostLetThrough(uint16_t branch, bool taken, int64_t number) {
  switch (branch) {
    case ZYDIS_MNEMONIC_JNBE: case ZYDIS_MNEMONIC_JNLE:
      return taken ? std::nullopt : std::optional<int64_t>(number);
    case ZYDIS_MNEMONIC_JBE: case ZYDIS_MNEMONIC_JLE:
      return taken ? std::optional<int64_t>(number) : std::nullopt;
    case ZYDIS_MNEMONIC_JB: case ZYDIS_MNEMONIC_JL:
      return taken ? std::optional<int64_t>(number - 1) : std::nullopt;
    case ZYDIS_MNEMONIC_JNB: case ZYDIS_MNEMONIC_JNL:
      return taken ? std::nullopt : std::optional<int64_t>(number - 1);
    default: return std::nullopt;
  }
}

// Whether the index register of code[i]'s table operand holds, before it, a word the code read as it
// is from an absolute address (a variable's), by what the routine's flow knows.
bool IndexIsAVariable(const RoutineCode& c, size_t i) {
  const x86::Operand* m = c.walk.instructions[i].Memory();
  if (!m || m->index >= 8) return false;
  return c.flow.Before(c.walk, i, c.callee).registers[m->index].from.has_value();
}

// Whether the code keeps the index register of the table read at code[i] below `entries` on the way
// to it: back along the one way into each straight run (its fall-through, the one branch to its
// start, or the one jump table that lists it; a run reached two ways ends the search), the first
// compare of that register with a number (cmp r, imm) followed by a conditional branch whose way
// towards the read lets only an index up to a bound through. A compare that bounds it from below is
// passed over; an instruction that writes the register (a call, eax, ecx or edx) ends the search.
bool IndexKeptBelow(const x86::Walk& walk, size_t i, uint32_t entries) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  const x86::Instruction& read = code[i];
  const x86::Operand* table = read.Memory();
  if (!read.HasTableOperand() || !table) return false;
  const uint8_t index = table->index;
  auto writes = [&](const x86::Instruction& in) {
    if (in.flow == x86::Flow::kCall) return index == x86::kEax || index == x86::kEcx || index == x86::kEdx;
    return in.Writes(index);
  };
  size_t k = i;
  constexpr size_t kMostSteps = 256;
  for (size_t steps = 0; steps < kMostSteps; ++steps) {
    const std::optional<WayIn> way = OneWayInto(walk, k);
    if (!way) return false;
    const x86::Instruction& in = code[way->from];
    if (in.flow == x86::Flow::kConditional && way->from > 0) {
      const x86::Instruction& test = code[way->from - 1];
      const x86::Operand* a = test.Shown(0);
      const x86::Operand* b = test.Shown(1);
      if (test.mnemonic == ZYDIS_MNEMONIC_CMP && WholeRegister(a, index) && b &&
          b->kind == x86::Operand::Kind::kImmediate && test.address + test.length == in.address)
        if (const std::optional<int64_t> most = MostLetThrough(in.mnemonic, way->taken, int32_t(b->immediate)))
          return *most >= 0 && *most < int64_t(entries);
    }
    if (writes(in)) return false;
    k = way->from;
  }
  return false;
}

// The address a call of the callee finds in ecx or edx (l.argument kEcxArgument or kEdxArgument):
// the nth such direct call in code order (counted back from the last with FromLast; Of(n): exactly n
// calls), and what the register holds there along every way to it, which must be an address of the
// image's read-only data the code moved there.
Found FindRegisterArgument(const ImageLayout& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                           const LibraryEntries& library) {
  Found f;
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  const uint8_t r = l.argument == kEcxArgument ? x86::kEcx : x86::kEdx;
  const char* name = r == x86::kEcx ? "ecx" : "edx";
  const std::string callee = CalleeText(l.callee);
  std::vector<size_t> calls;
  for (size_t i = 0; i < code.size(); ++i)
    if (code[i].opcode == 0xE8 &&
        (l.callee == kAnyTitleRoutine ? !library.count(code[i].target) : code[i].target == l.callee))
      calls.push_back(i);
  if (l.total && calls.size() != l.total) {
    f.why = Why("routine %08X calls %s %zu times, not %u", routine, callee.c_str(), calls.size(), l.total);
    return f;
  }
  if (l.nth == 0 || l.nth > calls.size()) {
    f.why = Why("routine %08X calls %s %zu times; this locator wants call %u%s", routine, callee.c_str(), calls.size(),
                l.nth, l.fromLast ? " from the last" : "");
    return f;
  }
  const size_t call = l.fromLast ? calls[calls.size() - l.nth] : calls[l.nth - 1];
  const x86::Word held = c.flow.Before(c.walk, call, c.callee).registers[r];
  if (held.value && InReadOnlyData(image, *held.value)) {
    f.address = *held.value;
    return f;
  }
  f.why = held.value ? Why("%s, as call %u%s of %s in routine %08X finds it, holds 0x%X, no address of the image's "
                           "read-only data", name, l.nth, l.fromLast ? " from the last" : "", callee.c_str(), routine,
                           *held.value)
                     : Why("call %u%s of %s in routine %08X finds in %s no address the code moved there on every way to it",
                           l.nth, l.fromLast ? " from the last" : "", callee.c_str(), routine, name);
  return f;
}

using WalkCache = std::map<uint32_t, x86::Walk>;

// The contracts of the routines the program binds, by entry: what a call of one does with the
// stack (the arguments a routine that removes its own takes, and how many bytes it removes).
using Contracts = std::map<uint32_t, contracts::Contract>;
Contracts BoundContracts() {
  Contracts out;
  for (const contracts::Binding& b : contracts::Bindings())
    if (b.address && !b.contract.raw) out.emplace(b.address, b.contract);
  return out;
}

// What the locators read with: the image, the walks made so far and the machine along their
// paths (several values are often read by one routine), the libraries' entries and the bound
// routines' contracts.
struct Reading {
  explicit Reading(const ImageLayout& layout)
      : image(layout), library(KnownLibraryEntries()), contracts(BoundContracts()) {
    // A call of a bound routine that removes its own arguments takes as many as it removes; one of
    // another bound routine leaves them to its caller.
    callee = [this](const x86::Instruction& call) -> x86::Callee {
      if (call.flow != x86::Flow::kCall || call.opcode != 0xE8) return {};
      auto it = contracts.find(call.target);
      if (it == contracts.end()) return RemovesItsArguments(call.target);
      if (!it->second.calleePops) return {true, 0, 0};
      return {true, it->second.stackBytes, it->second.stackBytes / 4};
    };
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  const ImageLayout& image;
  WalkCache walks;
  LibraryEntries library;
  // Where the values found so far lie in the image, by the storage of their element (OtherThan);
  // 0 for one the code holds as an immediate.
  std::map<uint32_t, uint32_t> foundAt;
  Contracts contracts;
  // The machine along the paths of each walk read, by the walk.
  std::map<const x86::Walk*, x86::RoutineFlow> flows;
  x86::CalleeOf callee;
  // Whether a routine whose entry is a jump is read where the jump goes (EntryJumpsFollowed), and
  // whether a locator's way met such an entry; the walks made while they are followed.
  bool followEntryJumps = false, entryJumpMet = false;
  WalkCache followedWalks;

  // -- A routine of the image's code the program does not bind, that removes its own arguments --
  // Its every return removes the same number of bytes (ret n): a call of it takes as many. One that
  // leaves them to its caller, or whose code cannot be read, is not known.
  x86::Callee RemovesItsArguments(uint32_t target) {
    if (target < image.codeBegin || target >= image.codeEnd) return {};
    auto known = removing.find(target);
    if (known != removing.end()) return known->second;
    x86::Callee c;
    removing[target] = c;  // a routine that calls itself reads as not known on the way
    const x86::Walk walk = x86::WalkRoutine(x86::RoutineCode(target, LocatorWalkLimits(image)), LocatorWalkLimits(image));
    std::optional<uint32_t> pops;
    bool alike = walk.complete;
    for (const x86::Instruction& in : walk.instructions) {
      if (in.flow != x86::Flow::kReturn) continue;
      const uint32_t n = in.opcode == 0xC2 ? in.immediate & 0xFFFF : 0;
      alike = alike && (!pops || *pops == n);
      pops = n;
    }
    if (alike && pops && *pops > 0 && *pops % 4 == 0) c = {true, *pops, *pops / 4};
    return removing[target] = c;
  }
  std::map<uint32_t, x86::Callee> removing;
  // -- end of a routine that removes its own arguments --
};

// The name of the declaration whose storage begins at `address`, for the lines about OtherThan.
std::string DeclarationNameAt(uint32_t address) {
  for (const DataDeclaration& d : DataDeclarations())
    if (d.address == address && d.kind == DataKind::kImage) return d.name;
  return Why("the value at %08X", address);
}

// The machine along the paths of a walk read.
const x86::RoutineFlow& FlowOf(Reading& r, const x86::Walk& walk) {
  auto cached = r.flows.find(&walk);
  if (cached == r.flows.end()) cached = r.flows.emplace(&walk, x86::FollowRoutine(walk, r.callee)).first;
  return cached->second;
}

// Where the code of the routine at an entry lies: the entry, or, while entry jumps are followed, where
// the jump at the entry goes (a routine placed apart); it notes that a locator's way met such a jump.
uint32_t CodeAt(Reading& r, uint32_t routine) {
  const uint32_t code = x86::RoutineCode(routine, LocatorWalkLimits(r.image));
  if (code != routine) r.entryJumpMet = true;
  return r.followEntryJumps ? code : routine;
}

// The walk of a routine's code, or why it cannot be read.
const x86::Walk* WalkOf(Reading& r, uint32_t routine, std::string* why) {
  const x86::WalkLimits limits = LocatorWalkLimits(r.image);
  WalkCache& walks = r.followEntryJumps ? r.followedWalks : r.walks;
  const uint32_t code = CodeAt(r, routine);
  auto cached = walks.find(routine);
  if (cached == walks.end()) cached = walks.emplace(routine, x86::WalkRoutine(code, limits)).first;
  const x86::Walk& walk = cached->second;
  if (walk.tooLong) {
    *why = Why("the code of routine %08X runs past %zu instructions", routine, limits.maxInstructions);
    return nullptr;
  }
  if (!walk.complete) {
    *why = walk.zeroFilled ? Why("the code of routine %08X meets zero bytes at %08X, which are no code", routine,
                                 walk.failedAt)
                           : Why("the code of routine %08X cannot be read at %08X", routine, walk.failedAt);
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
std::vector<TitleCall> TitleCallsAt(Reading& r, uint32_t routine, const x86::Walk& walk) {
  const x86::WalkLimits limits = LocatorWalkLimits(r.image);
  const uint32_t code = CodeAt(r, routine);
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  auto inRoutine = [&](uint32_t a) {
    return inCode(a) && a - code < limits.span && !(a != code && limits.otherRoutineAt(a));
  };
  std::vector<TitleCall> calls;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const x86::Instruction& in = walk.instructions[i];
    const bool call = in.opcode == 0xE8;
    // A conditional jump out of the routine is a tail call taken on one path.
    const bool tail = (in.opcode == 0xE9 || in.opcode == 0xEB || in.flow == x86::Flow::kConditional) &&
                      inCode(in.target) && !inRoutine(in.target);
    if ((call || tail) && !r.library.count(in.target)) calls.push_back({in.target, i});
  }
  return calls;
}

// ---- A call every way through the routine makes ----
// The target of call c.nth of the calls of the title's code that every way through a routine makes,
// in the order they run (ThroughCallOnEveryPath): one runs before another when no way from the entry
// reaches the other without passing it. Calls in one straight run keep their order there.
std::optional<uint32_t> CallOnEveryPathOf(Reading& r, uint32_t routine, const x86::Walk& walk,
                                          const std::vector<TitleCall>& calls, const CallStep& c, std::string* why) {
  const std::vector<uint32_t>& runs = FlowOf(r, walk).runs;
  std::vector<TitleCall> every;
  for (const TitleCall& t : calls)
    if (OnEveryPath(walk, runs, t.at)) every.push_back(t);
  // Before each call, the others every way to it passes (those of its own run that precede it too).
  auto before = [&](const TitleCall& a, const TitleCall& b) {
    return runs[a.at] == runs[b.at] ? a.at < b.at : !ReachedGoingRound(walk, runs, runs[a.at], b.at);
  };
  std::vector<std::pair<size_t, TitleCall>> ordered;
  for (const TitleCall& t : every) {
    size_t preceding = 0;
    for (const TitleCall& o : every) preceding += &o != &t && before(o, t);
    ordered.push_back({preceding, t});
  }
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < ordered.size(); ++k)
    if (ordered[k].first != k) {
      *why = Why("the %zu calls every way through routine %08X makes run in no one order", ordered.size(), routine);
      return std::nullopt;
    }
  if ((c.total && ordered.size() != c.total) || c.nth == 0 || c.nth > ordered.size()) {
    *why = Why("every way through routine %08X makes %zu calls of the title's routines; this locator follows call %u%s",
               routine, ordered.size(), c.nth, c.total ? Why(" of %u", c.total).c_str() : "");
    return std::nullopt;
  }
  return ordered[c.nth - 1].second.target;
}

// The call of the title's code that every path from instruction `from` of a walk reaches first, in
// order through jumps and both ways of a branch (a step that two paths share, such as a countdown
// kept above 0, before the call they both make): the index in `calls` of the first such call, or
// nothing when a path returns, leaves the walk or reaches another routine's call first.
std::optional<size_t> FirstCallOnEveryPath(const std::vector<x86::Instruction>& code, std::optional<size_t> from,
                                           const std::vector<TitleCall>& calls) {
  auto at = [&](uint32_t address) { return IndexAt(code, address); };
  std::optional<size_t> found;
  std::set<size_t> seen;
  std::vector<std::optional<size_t>> pending{from};
  while (!pending.empty()) {
    std::optional<size_t> i = pending.back();
    pending.pop_back();
    for (size_t steps = 0;; ++steps) {
      if (!i || steps > code.size()) return std::nullopt;
      if (!seen.insert(*i).second) break;  // a path already followed from here
      std::optional<size_t> reached;
      for (size_t k = 0; k < calls.size() && !reached; ++k)
        if (calls[k].at == *i) reached = k;
      if (reached) {
        if (found && calls[*found].target != calls[*reached].target) return std::nullopt;
        if (!found || *reached < *found) found = reached;
        break;
      }
      const x86::Instruction& in = code[*i];
      const std::optional<size_t> following =
          *i + 1 < code.size() && code[*i + 1].address == in.address + in.length ? std::optional<size_t>(*i + 1)
                                                                               : std::nullopt;
      if (in.flow == x86::Flow::kJump) {
        i = at(in.target);
      } else if (in.flow == x86::Flow::kConditional) {
        pending.push_back(at(in.target));
        i = following;
      } else if (in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall) {
        i = following;
      } else {
        return std::nullopt;
      }
    }
  }
  return found;
}

// The first call of the title's code on the path a routine takes when the call at walk index
// `call` answers 0: eax tested (test eax, eax; test al, al for a byte answer; or eax, eax; cmp eax,
// 0) after what leaves eax alone (a release of the call's arguments, a register set from others:
// at most four steps that write no part of eax), then a jump on zero (taken) or not zero (not
// taken) with only steps that set no flags between, and from there the call every path reaches
// first (FirstCallOnEveryPath); a return or a way out of the walk first leaves it undecided.
std::optional<size_t> CallWhenZero(const x86::Walk& walk, size_t call, const std::vector<TitleCall>& calls,
                                   std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  auto next = [&](size_t i) -> std::optional<size_t> {
    if (i + 1 < code.size() && code[i + 1].address == code[i].address + code[i].length) return i + 1;
    return std::nullopt;
  };
  auto at = [&](uint32_t address) { return IndexAt(code, address); };
  auto isTest = [&](size_t k) {
    const x86::Instruction& in = code[k];
    return ((in.opcode == 0x85 || in.opcode == 0x84 || in.opcode == 0x09 || in.opcode == 0x0B) && in.modrm == 0xC0) ||
           (in.opcode == 0x83 && in.modrm == 0xF8 && in.immediate == 0);
  };
  // The steps a compiler schedules between: before the test, those that leave eax as the call left
  // it; between the test and the branch, those that leave the flags as the test set them.
  auto past = [&](std::optional<size_t> k, bool beforeTest) {
    for (int n = 0; k && n < 4 && code[*k].flow == x86::Flow::kNext &&
                    (beforeTest ? !isTest(*k) && !code[*k].Writes(x86::kEax) : !code[*k].writesFlags);
         ++n)
      k = next(*k);
    return k;
  };
  std::optional<size_t> i = past(next(call), true);
  const bool tested = i && isTest(*i);
  std::optional<size_t> branch = tested ? past(next(*i), false) : std::nullopt;
  const uint32_t op = branch ? code[*branch].opcode : 0;
  const bool onZero = op == 0x74 || op == 0x0F84, onNotZero = op == 0x75 || op == 0x0F85;
  if (!onZero && !onNotZero) {
    *why = Why("the answer of the call at %08X is not tested for 0 right after it", code[call].address);
    return std::nullopt;
  }
  const std::optional<size_t> first = FirstCallOnEveryPath(code, onZero ? at(code[*branch].target) : next(*branch), calls);
  if (first) return first;
  *why = Why("the ways the routine takes when the call at %08X answers 0 reach no one call of the title's code first",
             code[call].address);
  return std::nullopt;
}

// The first call of the title's code on the way the routine's one jump table takes for the index
// `value`: the table read (jmp [table + index * 4], or a register moved from one just before the
// jump), the index's adjustment in the steps before it (add, sub, lea of a displacement, inc, dec:
// a switch whose lowest case is not 0), the table's entry for the adjusted index, which must be one
// of the cases the walk followed, and from there the call every way reaches first
// (FirstCallOnEveryPath). The index in `calls`, or nothing with why.
std::optional<uint32_t> CaseTarget(Reading& r, const x86::Walk& walk, uint32_t jumpAddress,
                                   const std::vector<uint32_t>& cases, uint32_t value, std::string* why);
std::optional<size_t> CaseCall(Reading& r, const x86::Walk& walk, const std::vector<TitleCall>& calls, uint32_t value,
                               std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  if (walk.cases.size() != 1) {
    *why = Why("the routine goes through %zu jump tables, not 1", walk.cases.size());
    return std::nullopt;
  }
  const auto& [jumpAddress, cases] = *walk.cases.begin();
  const std::optional<uint32_t> target = CaseTarget(r, walk, jumpAddress, cases, value, why);
  if (!target) return std::nullopt;
  const std::optional<size_t> first = FirstCallOnEveryPath(code, IndexAt(code, *target), calls);
  if (!first) *why = Why("the ways from the case for %u at %08X reach no one call of the title's code first", value, *target);
  return first;
}

// The case the jump at `jumpAddress` takes for the index `value`: the table read (jmp [table + index
// * 4], or a register moved from one just before the jump), the index's adjustment in the steps
// before it, and the table's entry for the adjusted index, which must be one of `cases`.
std::optional<uint32_t> CaseTarget(Reading& r, const x86::Walk& walk, uint32_t jumpAddress,
                                   const std::vector<uint32_t>& cases, uint32_t value, std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  const std::optional<JumpTableRead> read = JumpTableOf(walk, jumpAddress, why);
  if (!read) return std::nullopt;
  const x86::Operand* table = read->table;
  const std::optional<size_t> i = read->read;
  // The instruction before code[k] that falls into it, when there is one.
  auto before = [&](size_t k) -> std::optional<size_t> {
    if (k == 0 || code[k - 1].address + code[k - 1].length != code[k].address ||
        (code[k - 1].flow != x86::Flow::kNext && code[k - 1].flow != x86::Flow::kConditional))
      return std::nullopt;
    return k - 1;
  };
  // The index as the switch's value leaves it: the steps before the table read that change it by a
  // number, up to the step that sets it otherwise; through a copy from another register, and through
  // a widening of its low byte (a switch on a byte, whose adjustment wraps within the byte). A compare
  // of it with a number on the way (the switch's bound) leaves out an index above that number.
  int64_t index = value;
  uint8_t reg = table->index;
  bool byte = false;
  std::optional<uint32_t> bound;
  std::optional<size_t> k = i;
  for (int steps = 0; steps < 12 && (k = before(*k)); ++steps) {
    const x86::Instruction& in = code[*k];
    const x86::Operand* to = in.Shown(0);
    const x86::Operand* by = in.Shown(1);
    if (in.mnemonic == ZYDIS_MNEMONIC_CMP && to && to->kind == x86::Operand::Kind::kGeneral && to->reg == reg && by &&
        by->kind == x86::Operand::Kind::kImmediate && !bound)
      bound = to->bits == 8 ? by->immediate & 0xFF : by->immediate;
    if (!in.Writes(reg)) continue;
    if (!to || to->kind != x86::Operand::Kind::kGeneral || to->reg != reg) break;
    if ((in.mnemonic == ZYDIS_MNEMONIC_ADD || in.mnemonic == ZYDIS_MNEMONIC_SUB) && by &&
        by->kind == x86::Operand::Kind::kImmediate) {
      index += in.mnemonic == ZYDIS_MNEMONIC_ADD ? int64_t(int32_t(by->immediate)) : -int64_t(int32_t(by->immediate));
      byte = byte || to->bits == 8;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_INC || in.mnemonic == ZYDIS_MNEMONIC_DEC) {
      index += in.mnemonic == ZYDIS_MNEMONIC_INC ? 1 : -1;
      byte = byte || to->bits == 8;
      continue;
    }
    if ((in.mnemonic == ZYDIS_MNEMONIC_MOVZX && by && by->kind == x86::Operand::Kind::kGeneral && by->bits == 8) ||
        (in.mnemonic == ZYDIS_MNEMONIC_MOV && to->bits == 32 && by && by->kind == x86::Operand::Kind::kGeneral &&
         by->bits == 32)) {
      byte = byte || in.mnemonic == ZYDIS_MNEMONIC_MOVZX;
      reg = by->reg;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_LEA && by && by->kind == x86::Operand::Kind::kAddress && by->index == x86::kNoRegister &&
        by->base != x86::kNoRegister) {
      index += by->displacement;
      if (by->base == reg) continue;
    }
    break;
  }
  if (byte) index &= 0xFF;
  if (bound && index > int64_t(*bound)) {
    *why = Why("the jump table at %08X holds no case of the routine for %u", uint32_t(table->displacement), value);
    return std::nullopt;
  }
  uint32_t target = 0;
  const uint32_t entry = uint32_t(table->displacement) + uint32_t(index) * 4;
  if (index < 0 || index >= int64_t(x86::kMaxCases) || !InReadOnlyData(r.image, entry) ||
      !memory::CopyFromGuest(&target, entry, 4) || std::find(cases.begin(), cases.end(), target) == cases.end()) {
    *why = Why("the jump table at %08X holds no case of the routine for %u", uint32_t(table->displacement), value);
    return std::nullopt;
  }
  return target;
}

// -- The code a jump table's case reaches (InCase) --
// The instructions of a walk that control reaches from code[from] (itself among them) before it
// comes to a jump through one of the routine's jump tables again: a case's own steps and the tails
// it shares with other cases, up to the routine's dispatch of the next one.
std::vector<bool> ReachedBeforeTheDispatch(const x86::Walk& walk, size_t from) {
  std::vector<bool> reached(walk.instructions.size(), false);
  if (from >= reached.size()) return reached;
  std::vector<size_t> pending{from};
  reached[from] = true;
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    for (const std::optional<size_t>& k : WaysOn(walk, i))
      if (k && !reached[*k] && !walk.cases.count(walk.instructions[*k].address)) {
        reached[*k] = true;
        pending.push_back(*k);
      }
  }
  return reached;
}

// The code the case for `value` reaches, of the one jump table of the routine whose entry for it is
// one of its cases; nothing, with why, when no table or more than one has such a case.
std::optional<std::vector<bool>> CaseRegion(Reading& r, const x86::Walk& walk, uint32_t value, std::string* why) {
  std::vector<uint32_t> targets;
  std::string last;
  for (const auto& [jump, cases] : walk.cases)
    if (const std::optional<uint32_t> t = CaseTarget(r, walk, jump, cases, value, &last)) targets.push_back(*t);
  if (targets.size() != 1) {
    *why = targets.empty() && walk.cases.size() == 1
               ? last
               : Why("%zu of the routine's %zu jump tables hold a case for %u, not 1", targets.size(), walk.cases.size(),
                     value);
    return std::nullopt;
  }
  const std::optional<size_t> at = IndexAt(walk.instructions, targets[0]);
  if (!at) {
    *why = Why("the case for %u at %08X is not in the routine's code", value, targets[0]);
    return std::nullopt;
  }
  return ReachedBeforeTheDispatch(walk, *at);
}
// -- end of the code a case reaches --

// The address code[i] moves into a register (mov r32, imm32) when the code on the straight way on
// from it (through plain jumps, at most 8 steps) loads a float through that register or one a
// conditional move copied it into (fld dword [reg]): a float read through a register
// (OrLoadedThroughARegister). Nothing when another step writes each register that held it first.
std::optional<uint32_t> FloatLoadedThroughARegister(const std::vector<x86::Instruction>& code, size_t i) {
  const x86::Instruction& move = code[i];
  const x86::Operand* to = move.Shown(0);
  const x86::Operand* from = move.Shown(1);
  if (move.mnemonic != ZYDIS_MNEMONIC_MOV || !to || !from || to->kind != x86::Operand::Kind::kGeneral ||
      to->bits != 32 || from->kind != x86::Operand::Kind::kImmediate)
    return std::nullopt;
  uint8_t holding = uint8_t(1u << to->reg);
  std::optional<size_t> k = i;
  for (int steps = 0; steps < 8 && holding; ++steps) {
    const x86::Instruction& in = code[*k];
    if (in.flow == x86::Flow::kJump) {
      k = IndexAt(code, in.target);
    } else if (in.flow == x86::Flow::kNext && *k + 1 < code.size() && code[*k + 1].address == in.address + in.length) {
      k = *k + 1;
    } else {
      return std::nullopt;
    }
    if (!k) return std::nullopt;
    const x86::Instruction& next = code[*k];
    const x86::Operand* m = next.Memory();
    if (next.opcode == 0xD9 && next.Reg() == 0 && !next.RegisterOperand() && m && m->base != x86::kNoRegister &&
        m->index == x86::kNoRegister && m->displacement == 0 && (holding >> m->base & 1))
      return from->immediate;
    const x86::Operand* dst = next.Shown(0);
    const x86::Operand* src = next.Shown(1);
    const bool choice = next.mnemonic >= ZYDIS_MNEMONIC_CMOVB && next.mnemonic <= ZYDIS_MNEMONIC_CMOVZ && dst && src &&
                        dst->kind == x86::Operand::Kind::kGeneral && src->kind == x86::Operand::Kind::kGeneral;
    for (uint8_t r = 0; r < 8; ++r) {
      if (!next.Writes(r)) continue;
      // A conditional move keeps what its destination held, or takes what its source holds.
      if (choice && r == dst->reg) {
        if (holding >> src->reg & 1) holding |= uint8_t(1u << r);
        continue;
      }
      holding &= uint8_t(~(1u << r));
    }
  }
  return std::nullopt;
}

// How many times the code of `target` calls `callee` directly (a jump to it, a tail call, counts as
// a call), or nothing when it cannot be read.
std::optional<size_t> DirectCallsOf(Reading& r, uint32_t target, uint32_t callee) {
  std::string why;
  const x86::Walk* walk = target >= r.image.codeBegin && target < r.image.codeEnd ? WalkOf(r, target, &why) : nullptr;
  if (!walk) return std::nullopt;
  size_t n = 0;
  for (const x86::Instruction& in : walk->instructions)
    n += (in.opcode == 0xE8 || in.flow == x86::Flow::kJump || in.flow == x86::Flow::kConditional) && in.target == callee &&
         callee != target;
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

// Whether the float or double a read of the locator's kind takes at `address` lies in the
// locator's range (Among); a reference of another kind never does.
bool ValueAmong(const ImageLayout& image, const Locator& l, uint32_t address) {
  double v = 0;
  if (l.kind == Reference::kFloatRead || l.kind == Reference::kSseFloatRead) {
    float f = 0;
    if (!InReadOnlyData(image, address + 3) || !memory::CopyFromGuest(&f, address, 4)) return false;
    v = f;
  } else if (l.kind == Reference::kDoubleRead) {
    if (!InReadOnlyData(image, address + 7) || !memory::CopyFromGuest(&v, address, 8)) return false;
  } else {
    return false;
  }
  return v >= l.low && v <= l.high;
}

// The virtual table a constructor stores into its object (InConstructedTable): the last address of
// the image's read-only data that it stores into the object's first word, through a register that
// points into the object: ecx at the entry, or a register the code copies from one or sets to an
// address in it (`lea ecx, [ecx + 4]` then `mov [ecx - 4], table`, as GCC writes it). A call leaves
// eax, ecx and edx the callee's; any other write ends a register's pointing into the object.
std::optional<uint32_t> ConstructedTable(Reading& r, uint32_t constructor, std::string* why) {
  if (constructor < r.image.codeBegin || constructor >= r.image.codeEnd) {
    *why = Why("the constructor %08X is not in the title's code", constructor);
    return std::nullopt;
  }
  const x86::Walk* walk = WalkOf(r, constructor, why);
  if (!walk) return std::nullopt;
  std::optional<int64_t> into[8];  // how far into the object each register points
  into[x86::kEcx] = 0;
  std::optional<uint32_t> table;
  for (const x86::Instruction& in : walk->instructions) {
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.flow == x86::Flow::kCall) {
      into[x86::kEax] = into[x86::kEcx] = into[x86::kEdx] = std::nullopt;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV && a && a->IsMemory() && a->bits == 32 && !a->segmentOverride &&
        a->base != x86::kNoRegister && a->index == x86::kNoRegister && b &&
        b->kind == x86::Operand::Kind::kImmediate) {
      if (into[a->base] && *into[a->base] + a->displacement == 0 && InReadOnlyData(r.image, b->immediate))
        table = b->immediate;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV && WholeRegister(a, x86::kNoRegister) && WholeRegister(b, x86::kNoRegister)) {
      into[a->reg] = into[b->reg];
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_LEA && WholeRegister(a, x86::kNoRegister) && b && b->kind == x86::Operand::Kind::kAddress &&
        b->base != x86::kNoRegister && b->index == x86::kNoRegister && !b->segmentOverride) {
      const std::optional<int64_t> base = into[b->base];
      into[a->reg] = base ? std::optional<int64_t>(*base + b->displacement) : std::nullopt;
      continue;
    }
    for (uint8_t reg = 0; reg < 8; ++reg)
      if (in.Writes(reg)) into[reg] = std::nullopt;
  }
  if (!table)
    *why = Why("the constructor %08X stores no address of the image's read-only data into its object's first word",
               constructor);
  return table;
}

// The arguments of each call a routine's code makes (its direct calls and those through a pointer),
// as the machine along its paths has them at the call: the words written since the call before, as
// many as a bound callee takes. Calls whose arguments cannot be followed are left out.
std::vector<std::vector<x86::Word>> ArgumentsOfEachCall(Reading& r, const x86::Walk& walk) {
  const x86::RoutineFlow& flow = FlowOf(r, walk);
  std::vector<std::vector<x86::Word>> out;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    if (walk.instructions[i].flow != x86::Flow::kCall) continue;
    const x86::Machine m = flow.Before(walk, i, r.callee);
    if (!m.followed) continue;
    out.push_back(ArgumentWords(RoutineCode{walk, flow, r.callee}, m, i));
  }
  return out;
}

// The routine whose entry a routine hands to a call (ThroughHandedEntry): the one address of the
// title's code among the arguments of its calls, of the calls handed `number` when it is not 0.
std::optional<uint32_t> HandedEntryOf(Reading& r, uint32_t routine, const x86::Walk& walk, uint32_t number,
                                      std::string* why) {
  std::set<uint32_t> entries;
  for (const std::vector<x86::Word>& words : ArgumentsOfEachCall(r, walk)) {
    const bool handed = number == 0 || std::any_of(words.begin(), words.end(), [&](const x86::Word& w) {
                          return w.value && *w.value == number;
                        });
    if (handed)
      for (const x86::Word& w : words)
        if (w.value && *w.value >= r.image.codeBegin && *w.value < r.image.codeEnd) entries.insert(*w.value);
  }
  if (entries.size() == 1) return *entries.begin();
  const std::string of = number ? Why(" handed %u", number) : std::string();
  *why = Why("routine %08X hands %zu addresses of the title's code to its calls%s, not 1", routine, entries.size(),
             of.c_str());
  return std::nullopt;
}

// Whether a routine's code hands the number to one of its calls, or nothing when its code cannot be
// read.
std::optional<bool> HandsNumber(Reading& r, uint32_t routine, uint32_t number) {
  std::string why;
  const x86::Walk* walk = routine >= r.image.codeBegin && routine < r.image.codeEnd ? WalkOf(r, routine, &why) : nullptr;
  if (!walk) return std::nullopt;
  for (const std::vector<x86::Word>& words : ArgumentsOfEachCall(r, *walk))
    for (const x86::Word& w : words)
      if (w.value && *w.value == number) return true;
  return false;
}

// The one target of a routine's calls that hands the number to a call of its own (ThroughCallThatHands).
std::optional<uint32_t> TargetThatHands(Reading& r, uint32_t routine, const std::vector<uint32_t>& targets,
                                        uint32_t number, std::string* why) {
  std::vector<uint32_t> matching;
  for (uint32_t t : std::set<uint32_t>(targets.begin(), targets.end()))
    if (HandsNumber(r, t, number).value_or(false)) matching.push_back(t);
  if (matching.size() == 1) return matching[0];
  *why = Why("routine %08X calls %zu routines that hand the number %u to a call, not 1", routine, matching.size(), number);
  return std::nullopt;
}

Found FindNumber(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk);
Found FindTestedField(const Locator& l, uint32_t routine, const x86::Walk& walk);

// Where the neighbour `value` a locator tells its value from was found (OtherThan), or nothing when
// it names none; false, with why, when the neighbour was not found.
bool NeighbourAt(const Reading& r, uint32_t value, std::optional<uint32_t>* neighbour, std::string* why) {
  if (!value) return true;
  auto it = r.foundAt.find(value);
  if (it == r.foundAt.end()) {
    *why = Why("%s, which this locator tells its value from, was not found in the image", DeclarationNameAt(value).c_str());
    return false;
  }
  if (it->second) *neighbour = it->second;  // not when it was found as a number a call is handed
  return true;
}
bool NeighbourOf(const Reading& r, const Locator& l, std::optional<uint32_t>* neighbour, std::string* why) {
  return NeighbourAt(r, l.otherThan, neighbour, why);
}

// The calls told by what becomes of their answer.

// Whether an x87 step is a compare (not a conditional move, which takes its operands as values).
bool X87Compare(const x86::Instruction& in) {
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FCOM: case ZYDIS_MNEMONIC_FCOMP: case ZYDIS_MNEMONIC_FCOMPP: case ZYDIS_MNEMONIC_FUCOM:
    case ZYDIS_MNEMONIC_FUCOMP: case ZYDIS_MNEMONIC_FUCOMPP: case ZYDIS_MNEMONIC_FCOMI: case ZYDIS_MNEMONIC_FCOMIP:
    case ZYDIS_MNEMONIC_FUCOMI: case ZYDIS_MNEMONIC_FUCOMIP: return true;
    default: return false;
  }
}

// The floats of the image the answer of the call at code[call] is compared with, along every way on
// from the call (each instruction once): where it lies on the x87 stack is followed through loads,
// exchanges and register copies, up to a step that takes it; a compare gives the address its other
// operand was read from, directly or by way of a stack word or x87 register the flow knows holds a
// float read from there (nothing where the flow does not know).
std::vector<std::optional<uint32_t>> AnswerComparedWith(const RoutineCode& c, size_t call) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  std::vector<std::optional<uint32_t>> partners;
  std::vector<bool> visited(code.size(), false);
  std::vector<std::pair<size_t, int>> work;  // an instruction, and the answer's place st(i) before it
  auto onward = [&](size_t j, int at) {
    for (const std::optional<size_t>& k : WaysOn(c.walk, j))
      if (k) work.push_back({*k, at});
  };
  onward(call, 0);
  while (!work.empty()) {
    const auto [j, at] = work.back();
    work.pop_back();
    if (visited[j]) continue;
    visited[j] = true;
    const x86::Instruction& in = code[j];
    if (in.flow == x86::Flow::kCall) continue;  // the callee takes the x87 stack empty
    if (!in.x87) {
      onward(j, at);
      continue;
    }
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* m = in.Memory();
    const bool onRegister = a && a->kind == x86::Operand::Kind::kX87 && a->reg < 8;
    if (X87Compare(in) && (in.x87Read >> at & 1)) {
      const x86::Machine machine = c.flow.Before(c.walk, j, c.callee);
      if (m && m->IsMemory()) {
        if (m->Absolute()) partners.push_back(uint32_t(m->displacement));
        else if (const std::optional<int32_t> slot = machine.StackSlot(*m); slot && machine.stack.count(*slot))
          partners.push_back(machine.stack.at(*slot).word.from);
        else partners.push_back(std::nullopt);
      } else {
        for (int k = 0; k < 8; ++k)
          if (k != at && (in.x87Read >> k & 1)) partners.push_back(machine.st[k]);
      }
      continue;
    }
    int next = at;
    switch (in.mnemonic) {
      case ZYDIS_MNEMONIC_FLD:
      case ZYDIS_MNEMONIC_FILD: next = at + 1; break;
      case ZYDIS_MNEMONIC_FXCH:
        if (onRegister) next = at == 0 ? a->reg : at == a->reg ? 0 : at;
        break;
      case ZYDIS_MNEMONIC_FST:
      case ZYDIS_MNEMONIC_FSTP: {
        const bool pops = in.mnemonic == ZYDIS_MNEMONIC_FSTP;
        if (onRegister && at == a->reg && a->reg != 0) next = -1;  // written over
        else if (onRegister && at == 0 && pops) next = a->reg - 1;  // moved into st(i)
        else if (at == 0 && pops) next = -1;                        // stored and gone
        else next = pops ? at - 1 : at;
        break;
      }
      default:
        // Taken in a step of another kind, or written over: this way makes no compare of it.
        if ((in.x87Read >> at & 1) || (in.x87Written >> at & 1) || in.x87Pops > at) next = -1;
        else next = at + in.x87Pushes - in.x87Pops;
        break;
    }
    if (next >= 0 && next < 8) onward(j, next);
  }
  return partners;
}

// The one target of the routine's calls whose answer it compares with the float at `with` (or any
// float of the image's read-only data).
std::optional<uint32_t> TargetWhoseAnswerIsCompared(Reading& r, uint32_t routine, const x86::Walk& walk,
                                                    const std::vector<TitleCall>& calls,
                                                    std::optional<uint32_t> with, std::string* why) {
  const RoutineCode c{walk, FlowOf(r, walk), r.callee};
  std::set<uint32_t> matching;
  for (const TitleCall& t : calls)
    for (const std::optional<uint32_t>& p : AnswerComparedWith(c, t.at))
      if (p && (with ? *p == *with : InReadOnlyData(r.image, *p))) matching.insert(t.target);
  if (matching.size() == 1) return *matching.begin();
  *why = with ? Why("routine %08X compares the answers of %zu routines it calls with the float at %08X, not 1", routine,
                    matching.size(), *with)
              : Why("routine %08X compares the answers of %zu routines it calls with a float of the image, not 1",
                    routine, matching.size());
  return std::nullopt;
}

// The register of a memory operand [register + disp32] (no index), or nothing.
std::optional<uint8_t> SteppedBase(const x86::Instruction& in) {
  const x86::Operand* m = in.Memory();
  if (!m || !m->IsMemory() || m->segmentOverride || in.displacementSize != 4 || m->index != x86::kNoRegister ||
      m->base == x86::kNoRegister || m->base == x86::kEsp)
    return std::nullopt;
  return m->base;
}

// Where a register a loop steps through a table starts, for the read at code[read]: the one number
// the routine sets it to (mov r, n; or xor r, r) on the ways into the read, when everything else it
// does to it is a step by a number (add, sub, inc, dec) or the pop that gives a caller's value back;
// nothing otherwise. A start from which every way to the read passes another start (a loop of its
// own before this one, stepping the same register) is that loop's, not this one's.
std::optional<int32_t> StepStart(const x86::Walk& walk, uint8_t r, size_t read) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  std::vector<std::pair<size_t, int32_t>> starts;
  for (size_t k = 0; k < code.size(); ++k) {
    const x86::Instruction& in = code[k];
    if (!in.Writes(r)) continue;  // read as it is, or as a base or index of a memory operand
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    const bool toR = a && a->kind == x86::Operand::Kind::kGeneral && a->reg == r && a->bits == 32;
    const bool byNumber = b && b->kind == x86::Operand::Kind::kImmediate;
    if (toR && in.mnemonic == ZYDIS_MNEMONIC_MOV && byNumber) {
      starts.push_back({k, int32_t(b->immediate)});
    } else if (toR && in.mnemonic == ZYDIS_MNEMONIC_XOR && b && b->kind == x86::Operand::Kind::kGeneral && b->reg == r) {
      starts.push_back({k, 0});
    } else if (toR && (((in.mnemonic == ZYDIS_MNEMONIC_ADD || in.mnemonic == ZYDIS_MNEMONIC_SUB) && byNumber) ||
                       in.mnemonic == ZYDIS_MNEMONIC_INC || in.mnemonic == ZYDIS_MNEMONIC_DEC)) {
      // a step
    } else if (toR && in.mnemonic == ZYDIS_MNEMONIC_POP) {
      // the pop that gives a caller's value back at the end
    } else {
      return std::nullopt;  // anything else may change it
    }
  }
  // The starts from which the read is reached without passing another start.
  std::vector<bool> isStart(code.size(), false);
  for (const auto& s : starts) isStart[s.first] = true;
  std::optional<int32_t> start;
  size_t reaching = 0;
  for (const auto& [from, number] : starts) {
    std::vector<bool> seen(code.size(), false);
    std::vector<size_t> work{from};
    bool reaches = false;
    while (!work.empty() && !reaches) {
      const size_t k = work.back();
      work.pop_back();
      for (const std::optional<size_t>& next : WaysOn(walk, k)) {
        if (!next || seen[*next] || isStart[*next]) continue;
        if (*next == read) reaches = true;
        seen[*next] = true;
        work.push_back(*next);
      }
    }
    if (reaches) {
      start = number;
      ++reaching;
    }
  }
  if (reaching != 1) return std::nullopt;
  return start;
}

// An instruction of the locator's kind that reads through an index register from a table at a
// fixed address: [table + index * stride], or [register + disp32] with the register stepped from
// a number (a compiler that steps the index itself, from the table's start or from the end less
// its length): the table.
std::optional<uint32_t> WalkedTableOf(const x86::Walk& walk, size_t i, const Locator& l) {
  const x86::Instruction& in = walk.instructions[i];
  const uint16_t o = in.opcode;
  const bool scaled = in.HasTableOperand() && (1u << (in.sib >> 6)) == l.recordStride;
  std::optional<int32_t> step;
  if (!scaled)
    if (const std::optional<uint8_t> base = SteppedBase(in)) step = StepStart(walk, *base, i);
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
// OrWalkedTable): the table's record nth. The records the code reads directly as well (`direct`:
// the loop's first steps a compiler peeled off) must be records of that table.
Found WalkedRecords(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk, const std::string& kind,
                    const std::vector<uint32_t>& direct, bool* oneTable = nullptr) {
  Found f;
  std::set<uint32_t> tables;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const std::optional<uint32_t> table = WalkedTableOf(walk, i, l);
    if (!table || !InReadOnlyData(r.image, *table)) continue;
    if (l.uses || l.partners || l.turned || l.intoField) {
      const UseDetail d = FollowUse(RoutineCode{walk, FlowOf(r, walk), r.callee}, i);
      if ((l.uses && !(d.use & l.uses)) || !TakenAsAsked(l, d)) continue;
    }
    tables.insert(*table);
  }
  if (tables.size() != 1 || l.nth == 0 || (l.total && l.nth > l.total)) {
    f.why = Why("routine %08X refers to the image's read-only data by %s %zu times, and reads %zu tables of it through "
                "an index register; this locator wants record %u of one",
                routine, kind.c_str(), direct.size(), tables.size(), l.nth);
    return f;
  }
  const uint32_t table = *tables.begin();
  if (oneTable) *oneTable = true;
  for (uint32_t a : direct)
    if (a < table || (a - table) % l.recordStride || (l.total && (a - table) / l.recordStride >= l.total)) {
      f.why = Why("routine %08X reads the table %08X through an index register, and reads %08X as well, which is no "
                  "record of it", routine, table, a);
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
    // The longest way through the neighbours' neighbours (each a locator's one or two).
    std::function<int(const LocatorDeclaration*, int)> deepest = [&](const LocatorDeclaration* at, int d) {
      if (!at || d >= 16) return d;
      int most = d;
      std::vector<uint32_t> neighbours = {at->locator.otherThan, at->locator.otherThanToo};
      for (const CallStep& c : at->locator.calls) neighbours.push_back(c.answerWith);  // the calls told by their answer
      for (uint32_t v : neighbours)
        if (v) {
          auto it = byStorage.find(v);
          most = std::max(most, deepest(it == byStorage.end() ? nullptr : it->second, d + 1));
        }
      return most;
    };
    n = deepest(&l, 0);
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

// --- Read with a selector held at a value.
// What the routine is known to start with when the locator's selector is held at `value`: its
// argument area's field, or the one variable of the image's writable data the routine tests.
std::optional<x86::Seed> SelectorSeed(const Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk,
                                      uint32_t value, std::string* why) {
  x86::Seed seed;
  if (l.selector == Locator::kArgumentSelector) {
    seed.OnStack(4 + int32_t(l.selectorAt), value, l.selectorBytes);
    return seed;
  }
  const ImageLayout& image = r.image;
  const std::vector<x86::TestedVariable> tested = x86::TestedVariables(walk, [&](uint32_t a) {
    const ImageSection* s = SectionAt(image, a);
    return s && s->writable;
  });
  if (tested.size() != 1) {
    *why = Why("routine %08X tests %zu variables of the image's writable data, not 1", routine, tested.size());
    return std::nullopt;
  }
  seed.InMemory(tested[0].address, value, tested[0].bytes);
  return seed;
}

// The address an instruction reads through a register by the evaluation with a selector known: a
// float of the kind loaded or taken through [reg], or (kPushedAddress) a register pushed or stored
// into a word a call takes as its argument (or a stack word it was kept in, pushed).
std::optional<uint32_t> KnownReference(const x86::KnownFlow& known, const x86::RoutineFlow* flow, const x86::Walk& walk,
                                       size_t i, Reference kind) {
  const x86::Instruction& in = walk.instructions[i];
  const x86::Operand* m = in.Memory();
  if ((kind == Reference::kFloatRead || kind == Reference::kDoubleRead) && in.x87 && m && m->Reads() && !m->Absolute() &&
      m->bits == (kind == Reference::kFloatRead ? 32 : 64) && in.opcode != 0xDB && in.opcode != 0xDF &&
      in.opcode != 0xDA && in.opcode != 0xDE)  // not the integer loads and operations
    return known.AddressBefore(i, *m);
  if (kind == Reference::kPushedAddress) {
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.mnemonic == ZYDIS_MNEMONIC_PUSH && a && !in.operandSize16 &&
        (a->kind == x86::Operand::Kind::kGeneral || (a->IsMemory() && !a->Absolute())) && a->bits == 32)
      return known.ValueBefore(i, *a);  // a register, or a stack word it was kept in
    if (flow && flow->argumentStore[i] && in.mnemonic == ZYDIS_MNEMONIC_MOV && b &&
        b->kind == x86::Operand::Kind::kGeneral && b->bits == 32)
      return known.RegisterBefore(i, b->reg);
  }
  return std::nullopt;
}

std::string SelectorText(const Locator& l) {
  std::string out = l.selector == Locator::kArgumentSelector
                        ? (l.selectorBytes == 4 && l.selectorAt % 4 == 0
                               ? Why(", read with argument word %u at %u", l.selectorAt / 4, l.selectorValue)
                               : Why(", read with the %u-byte field at +%u of the arguments at %u", l.selectorBytes,
                                     l.selectorAt, l.selectorValue))
                        : Why(", read with the variable the routine tests at %u", l.selectorValue);
  if (l.notWhen) out += Why(" and not at %u", l.otherValue);
  return out;
}
// --- end of the selector's helpers.

Found FindTestedWord(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk);

// -- A step over one call (ThroughCallThatCallsOneThatCalls) --
// The one target among `targets` (the calls of `routine`) with a call of its own of the title's code
// to a routine that calls c.calling directly exactly c.times times.
std::optional<uint32_t> TargetOverOne(Reading& r, uint32_t routine, const std::vector<uint32_t>& targets,
                                      const CallStep& c, std::string* why) {
  std::vector<uint32_t> matching;
  for (uint32_t t : std::set<uint32_t>(targets.begin(), targets.end())) {
    std::string unread;
    const x86::Walk* walk = t >= r.image.codeBegin && t < r.image.codeEnd ? WalkOf(r, t, &unread) : nullptr;
    if (!walk) continue;
    bool leads = false;
    for (const TitleCall& u : TitleCallsAt(r, t, *walk)) {
      if (u.target == t) continue;
      const std::optional<size_t> n = DirectCallsOf(r, u.target, c.calling);
      leads = leads || (n && *n == c.times);
    }
    if (leads) matching.push_back(t);
  }
  if (matching.size() != 1) {
    *why = Why("routine %08X calls %zu routines that call one that calls %08X %u times, not 1", routine,
               matching.size(), c.calling, c.times);
    return std::nullopt;
  }
  return matching[0];
}
// -- end of the step over one call --

Found FindReferenceIn(Reading& r, const Locator& l) {
  const ImageLayout& image = r.image;
  Found f;
  uint32_t routine = l.routine;
  if (!routine && l.constructor) {
    const std::optional<uint32_t> table = ConstructedTable(r, l.constructor, &f.why);
    f.reached = l.constructor;
    if (!table) return f;
    const uint32_t slotAddress = *table + 4 * l.slot;
    if (!InImageData(image, slotAddress) || !memory::CopyFromGuest(&routine, slotAddress, 4)) {
      f.why = Why("slot %u of the table %08X that constructor %08X stores is not in the image's data", l.slot, *table,
                  l.constructor);
      return f;
    }
  } else if (!routine) {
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
    if (c.handedEntry) {
      const std::optional<uint32_t> entry = HandedEntryOf(r, routine, *walk, c.number, &f.why);
      if (!entry) return f;
      routine = *entry;
      continue;
    }
    const std::vector<TitleCall> calls = TitleCallsAt(r, routine, *walk);
    std::vector<uint32_t> targets;
    for (const TitleCall& t : calls) targets.push_back(t.target);
    if (c.onEveryPath) {
      const std::optional<uint32_t> target = CallOnEveryPathOf(r, routine, *walk, calls, c, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    if (c.total && targets.size() != c.total) {
      f.why = Why("routine %08X calls the title's routines %zu times, not %u", routine, targets.size(), c.total);
      return f;
    }
    if (c.handing) {
      const std::optional<uint32_t> target = TargetThatHands(r, routine, targets, c.number, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    // -- A step over one call (ThroughCallThatCallsOneThatCalls) --
    if (c.calling && c.overOne) {
      const std::optional<uint32_t> target = TargetOverOne(r, routine, targets, c, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    // -- end of the step over one call --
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
    if (c.comparedAnswer) {
      std::optional<uint32_t> with;
      if (!NeighbourAt(r, c.answerWith, &with, &f.why)) return f;
      const std::optional<uint32_t> target = TargetWhoseAnswerIsCompared(r, routine, *walk, calls, with, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    if (c.inCase) {
      const std::optional<size_t> k = CaseCall(r, *walk, calls, c.caseValue, &f.why);
      if (!k) return f;
      routine = targets[*k];
      continue;
    }
    if (c.whenZero && c.answering) {
      std::vector<size_t> tested;
      for (size_t i = 0; i < walk->instructions.size(); ++i)
        if (walk->instructions[i].opcode == 0xE8 && walk->instructions[i].target == c.answering) tested.push_back(i);
      if (tested.size() != 1) {
        f.why = Why("routine %08X calls %08X %zu times, not once", routine, c.answering, tested.size());
        return f;
      }
      const std::optional<size_t> k = CallWhenZero(*walk, tested[0], calls, &f.why);
      if (!k) return f;
      routine = targets[*k];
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
  if (l.selector && l.kind != Reference::kFloatRead && l.kind != Reference::kDoubleRead &&
      l.kind != Reference::kPushedAddress) {
    f.why = Why("a selector held at a value is read only for float, double and pushed references, not %s",
                ReferenceName(l.kind));
    return f;
  }
  if (l.kind == Reference::kCallArgument && (l.argument == kEcxArgument || l.argument == kEdxArgument)) {
    Found argument = FindRegisterArgument(image, l, routine, RoutineCode{walk, FlowOf(r, walk), r.callee}, r.library);
    argument.reached = routine;
    return argument;
  }
  // -- A jump table's case (InCase), and a call's argument told from a neighbour's (OtherThan) --
  std::optional<std::vector<bool>> caseRegion;
  if (l.inCaseOnly && !(caseRegion = CaseRegion(r, walk, l.caseOnly, &f.why))) return f;
  CallScope scope;
  if (caseRegion) scope.region = &*caseRegion;
  if ((l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord) &&
      (!NeighbourOf(r, l, &scope.leftOut, &f.why) || !NeighbourAt(r, l.otherThanToo, &scope.leftOutToo, &f.why)))
    return f;
  // -- end of InCase and OtherThan --
  if (l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord ||
      l.kind == Reference::kCallArgumentNumber) {
    Found argument = FindCallArgument(image, l, routine, RoutineCode{walk, FlowOf(r, walk), r.callee}, r.library, scope);
    argument.reached = routine;
    return argument;
  }
  if (l.kind == Reference::kComparedNumber || l.kind == Reference::kStoredNumber || l.kind == Reference::kDividedNumber)
    return FindNumber(r, l, routine, walk);
  if (l.kind == Reference::kTestedField) return FindTestedField(l, routine, walk);
  if (l.kind == Reference::kTestedWord) {
    Found tested = FindTestedWord(r, l, routine, walk);
    tested.reached = routine;
    return tested;
  }
  std::optional<uint32_t> neighbour, secondNeighbour;
  if (!NeighbourOf(r, l, &neighbour, &f.why) || !NeighbourAt(r, l.otherThanToo, &secondNeighbour, &f.why)) return f;
  const std::set<uint32_t> anchored = AnchoredRuns(walk, l, r.library);
  const std::vector<uint32_t> runs = l.anchor ? StraightRuns(walk) : std::vector<uint32_t>();
  // An address stored into the stack's words that a call then takes as its argument is pushed
  // there, not stored: a compiler that reserves its calls' argument words stores what another pushes.
  const x86::RoutineFlow* flow =
      l.kind == Reference::kPushedAddress || l.kind == Reference::kStoredAddress ? &FlowOf(r, walk) : nullptr;
  if (l.factCount > kMaxWayFacts) {
    f.why = Why("the locator asks more than %d facts of the way", kMaxWayFacts);
    return f;
  }
  std::optional<WayFactsFlow> facts;  // made when a reference is first asked of them
  // With a selector, the code as it runs with the selector at its value (and at the other).
  std::optional<x86::KnownFlow> known, otherKnown;
  if (l.selector) {
    for (const auto& [value, into] : {std::pair{l.selectorValue, &known}, {l.otherValue, &otherKnown}}) {
      if (into == &otherKnown && !l.notWhen) continue;
      const std::optional<x86::Seed> seed = SelectorSeed(r, l, routine, walk, value, &f.why);
      if (!seed) return f;
      *into = x86::FollowKnown(walk, *seed, r.callee);
      if (!(*into)->settled) {
        f.why = Why("the code of routine %08X, its selector at %u, does not settle", routine, value);
        return f;
      }
    }
  }
  auto collect = [&](const x86::KnownFlow* seeded) {
    std::vector<uint32_t> references;
    std::map<uint32_t, EveryUseDetail> everyUse;  // each float's reads followed to every use (EveryUseAsAsked)
    for (size_t i = 0; i < walk.instructions.size(); ++i) {
      const x86::Instruction& in = walk.instructions[i];
      if (seeded && (!seeded->Reached(i) || seeded->unchosen[i])) continue;
      std::optional<uint32_t> target = ReferenceOf(in, l.kind);
      if (flow && flow->argumentStore[i]) {
        if (const std::optional<uint32_t> stored = ReferenceOf(in, Reference::kStoredAddress))
          target = l.kind == Reference::kPushedAddress ? stored : std::nullopt;
        else if (l.kind == Reference::kPushedAddress && !target)
          target = HeldNumber(*flow, RoutineCode{walk, *flow, r.callee}, i);
      } else if (flow && l.kind == Reference::kStoredAddress && !target && in.mnemonic == ZYDIS_MNEMONIC_MOV &&
                 in.Shown(0) && in.Shown(0)->IsMemory()) {
        // An address stored through a register that holds it, as a compiler stores one it moved there.
        target = HeldNumber(*flow, RoutineCode{walk, *flow, r.callee}, i);
      }
      std::optional<UseDetail> use;
      auto useAt = [&](size_t k) { return FollowUse(RoutineCode{walk, FlowOf(r, walk), r.callee}, k); };
      // A compiler copies a float word through the x87 unit: a load of it that the code stores as it
      // is, into a record or a variable or onto the stack as a call's argument, is a read of the word.
      if (!target && l.kind == Reference::kWordRead && in.opcode == 0xD9 && in.Reg() == 0 && in.HasAbsoluteOperand()) {
        use = useAt(i);
        if (use->use & (kStored | kHanded)) target = in.OperandAddress();
      }
      if (!target && l.kind == Reference::kFloatRead && l.throughRegister) target = FloatLoadedThroughARegister(walk.instructions, i);
      if (!target && seeded) target = KnownReference(*seeded, flow, walk, i, l.kind);
      if (!target || !InReadOnlyData(image, *target) || target == neighbour || target == secondNeighbour) continue;
      if (caseRegion && !(*caseRegion)[i]) {  // InCase: read in the case, or read before and taken there
        if (!use) use = useAt(i);
        if (std::none_of(use->usedAt.begin(), use->usedAt.end(), [&](size_t k) { return bool((*caseRegion)[k]); })) continue;
      }
      if (l.otherThanKnown && KnownImageValueAt(*target)) continue;
      if (l.anchor && (anchored.count(runs[i]) > 0) != l.withAnchor) continue;
      if ((l.uses || l.partners || l.turned || l.intoField) && !use) use = useAt(i);
      // A read every way through the routine makes counts for the use only where every way on from
      // it makes that use: not a value a compiler loads before a test and drops on one side of it.
      const uint8_t made = use ? (l.everyPath ? use->everyWay : use->use) : 0;
      if (l.uses && !l.everyUse && !((made | (l.uses & kOred ? OredIntoAWord(walk.instructions, i) : 0)) & l.uses)) continue;
      if (use && !TakenAsAsked(l, *use)) continue;
      if ((l.everyUse || l.productsAsked || l.handedTo) &&
          !EveryUseAsAsked(l, RoutineCode{walk, FlowOf(r, walk), r.callee}, i, *target, everyUse))
        continue;
      if (l.among && !ValueAmong(image, l, *target)) continue;
      if (l.indexEntries && !IndexKeptBelow(walk, i, l.indexEntries)) continue;
      if (l.indexRead && !IndexIsAVariable(RoutineCode{walk, FlowOf(r, walk), r.callee}, i)) continue;
      if (l.everyPath && !OnEveryPath(walk, FlowOf(r, walk).runs, i)) continue;
      if (l.factCount) {
        if (!facts) facts.emplace(image, RoutineCode{walk, FlowOf(r, walk), r.callee});
        if (!WayHoldsFacts(*facts, l, i)) continue;
      }
      if (l.distinct && std::find(references.begin(), references.end(), *target) != references.end()) continue;
      references.push_back(*target);
    }
    return references;
  };
  std::vector<uint32_t> references = collect(known ? &*known : nullptr);
  if (otherKnown) {
    const std::vector<uint32_t> others = collect(&*otherKnown);
    std::erase_if(references, [&](uint32_t a) { return std::find(others.begin(), others.end(), a) != others.end(); });
  }
  // A compiler that copies a block into two branches reads one word in each: reads of one address
  // are one reference when only so the count is the one the code is known to make.
  if (l.total && references.size() != l.total) {
    std::vector<uint32_t> distinct;
    for (uint32_t a : references)
      if (std::find(distinct.begin(), distinct.end(), a) == distinct.end()) distinct.push_back(a);
    if (distinct.size() == l.total) references = std::move(distinct);
  }
  const uint32_t count = uint32_t(references.size());
  std::string kind =
      l.uses ? Why("%s (the values %s%s)", ReferenceName(l.kind), UseText(l.uses).c_str(), l.everyUse ? " at any use" : "")
             : ReferenceName(l.kind);
  if (l.partners || l.turned || l.intoField) kind += Why(" (%s)", TakenText(l).c_str());
  if (l.anchor) kind += " " + AnchorText(l);
  if (l.otherThanKnown) kind += " (not the values declared at their addresses)";
  if (l.distinct) kind += " at distinct addresses";
  kind += EveryUseText(l);
  if (l.selector) kind += SelectorText(l);
  if (l.factCount) kind += WayFactsText(l);
  // A loop over the table, its first steps perhaps peeled off and read directly.
  if (l.recordStride && l.walkedTable && (count == 0 || (l.total && count < l.total))) {
    bool oneTable = false;
    Found walked = WalkedRecords(r, l, routine, walk, kind, references, &oneTable);
    if (walked.why.empty() || count == 0 || oneTable) return walked;
  }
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

// Facts of the way: the nth distinct image word the routine compares with the locator's number.
Found FindTestedWord(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk) {
  Found f;
  const WayFactsFlow facts(r.image, RoutineCode{walk, FlowOf(r, walk), r.callee});
  std::vector<uint32_t> words;
  for (size_t i = 0; i < walk.instructions.size(); ++i)
    for (uint32_t at : facts.WordsTestedAgainst(i, l.field))
      if (std::find(words.begin(), words.end(), at) == words.end()) words.push_back(at);
  const std::string what = Why("words of the image compared with %u", l.field);
  if (l.total && words.size() != l.total) {
    f.why = Why("routine %08X holds %zu %s, not %u", routine, words.size(), what.c_str(), l.total);
    return f;
  }
  if (l.nth == 0 || l.nth > words.size()) {
    f.why = Why("routine %08X holds %zu %s; this locator wants number %u", routine, words.size(), what.c_str(), l.nth);
    return f;
  }
  f.address = l.fromLast ? words[words.size() - l.nth] : words[l.nth - 1];
  return f;
}

// A routine whose entry is a plain jump to code no routine of the program starts at is either a
// routine that only tail-calls another (the jump its one call) or one placed apart, the jump an
// incremental linker's thunk. A locator reads it the first way, as a compiler writes it; when that
// finds nothing and its way met such an entry, the second: the routine's code where the jump goes.
Found FindReference(Reading& r, const Locator& l) {
  r.followEntryJumps = r.entryJumpMet = false;
  const Found asWritten = FindReferenceIn(r, l);
  if (asWritten.why.empty() || !r.entryJumpMet) return asWritten;
  r.followEntryJumps = true;
  Found followed = FindReferenceIn(r, l);
  r.followEntryJumps = false;
  if (!followed.why.empty())
    followed.why += " (read where the jump at a routine's entry goes; read as the jump, " + asWritten.why + ")";
  return followed;
}

// The number of an instruction of a locator's role, or nothing when the instruction has none.
std::optional<uint32_t> RoleNumber(const x86::Instruction& in, const Locator& l) {
  const x86::Operand* a = in.Shown(0);
  const x86::Operand* b = in.Shown(1);
  if (!a || !b || b->kind != x86::Operand::Kind::kImmediate || a->bits != 32) return std::nullopt;
  switch (l.kind) {
    case Reference::kComparedNumber:
      if (in.mnemonic == ZYDIS_MNEMONIC_CMP) return b->immediate;
      break;
    case Reference::kStoredNumber:
      // Into a record through a base register: not the frame (esp, ebp), not an absolute address.
      if (in.mnemonic == ZYDIS_MNEMONIC_MOV && a->IsMemory() && !a->segmentOverride && a->index == x86::kNoRegister &&
          a->base != x86::kNoRegister && a->base != x86::kEsp && a->base != x86::kEbp &&
          uint32_t(a->displacement) == l.field)
        return b->immediate;
      break;
    default: break;
  }
  return std::nullopt;
}

// ---- A number the code divides ----
// The divisions of a routine whose dividend eax holds, on every way to them, as a number the code
// wrote into an instruction: each division's address and that number (DividedNumber).
std::vector<std::pair<uint32_t, uint32_t>> DividedNumbers(Reading& r, const x86::Walk& walk) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  const x86::RoutineFlow* flow = nullptr;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const x86::Instruction& in = walk.instructions[i];
    const x86::Operand* divisor = in.Shown(0);
    if ((in.mnemonic != ZYDIS_MNEMONIC_DIV && in.mnemonic != ZYDIS_MNEMONIC_IDIV) || !divisor || divisor->bits != 32)
      continue;
    if (!flow) flow = &FlowOf(r, walk);
    const x86::Word& dividend = flow->Before(walk, i, r.callee).registers[x86::kEax];
    if (dividend.value && !dividend.from && !dividend.table) out.push_back({in.address, *dividend.value});
  }
  return out;
}

// A number the routine's code writes into an instruction of the locator's role.
Found FindNumber(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk) {
  Found f;
  f.reached = routine;
  std::optional<uint32_t> neighbour;
  if (!NeighbourOf(r, l, &neighbour, &f.why)) return f;
  std::vector<std::pair<uint32_t, uint32_t>> numbers;  // instruction, number
  if (l.kind == Reference::kDividedNumber) {
    for (const auto& [at, n] : DividedNumbers(r, walk))
      if (at != neighbour) numbers.push_back({at, n});
  }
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

// Numbers of a record's layout in the instructions that reach its fields.

// The offset of a record's field an operand names: [register + offset], the register no stack pointer.
std::optional<int32_t> RecordFieldOf(const x86::Operand* m) {
  if (!m || !m->IsMemory() || m->segmentOverride || m->index != x86::kNoRegister || m->base == x86::kNoRegister ||
      m->base == x86::kEsp)
    return std::nullopt;
  return m->displacement;
}

// Which byte of a word of `bytes` bytes the test of `immediate` looks at for exactly the bits `mask`.
std::optional<uint32_t> MaskLane(uint32_t immediate, uint32_t bytes, uint8_t mask) {
  const uint32_t word = bytes >= 4 ? immediate : immediate & ((1u << (8 * bytes)) - 1);
  for (uint32_t k = 0; k < bytes; ++k)
    if (word == uint32_t(mask) << (8 * k)) return k;
  return std::nullopt;
}

// The offset of the record's byte that instruction i tests for `mask` (test or and with an immediate),
// whether it tests the record's word itself or a register the straight run before it loaded from one.
std::optional<uint32_t> TestedOffset(const x86::Walk& walk, const std::vector<uint32_t>& runs, size_t i, uint8_t mask) {
  const x86::Instruction& in = walk.instructions[i];
  if (in.mnemonic != ZYDIS_MNEMONIC_TEST && in.mnemonic != ZYDIS_MNEMONIC_AND) return std::nullopt;
  const x86::Operand* a = in.Shown(0);
  const x86::Operand* b = in.Shown(1);
  if (!a || !b || b->kind != x86::Operand::Kind::kImmediate || a->bits % 8 || a->bits == 0 || a->bits > 32)
    return std::nullopt;
  const std::optional<uint32_t> lane = MaskLane(b->immediate, a->bits / 8u, mask);
  if (!lane) return std::nullopt;
  if (const std::optional<int32_t> field = RecordFieldOf(a)) return uint32_t(*field) + *lane;
  if (a->kind != x86::Operand::Kind::kGeneral || a->reg >= 8) return std::nullopt;
  // ah, ch, dh, bh: the second byte of the register.
  const uint32_t at = *lane + (a->bits == 8 && in.RegisterOperand() && in.Rm() >= 4 ? 1 : 0);
  for (size_t j = i; j-- > 0 && runs[j] == runs[i];) {
    const x86::Instruction& load = walk.instructions[j];
    if (!load.Writes(a->reg)) continue;
    const x86::Operand* to = load.Shown(0);
    const x86::Operand* from = load.Shown(1);
    const bool moved = load.mnemonic == ZYDIS_MNEMONIC_MOVZX ||
                       (load.mnemonic == ZYDIS_MNEMONIC_MOV && to && !(to->bits == 8 && load.Reg() >= 4));
    const std::optional<int32_t> field = moved ? RecordFieldOf(from) : std::nullopt;
    if (!field || !to || to->kind != x86::Operand::Kind::kGeneral || to->reg != a->reg || at >= from->bits / 8u)
      return std::nullopt;
    return uint32_t(*field) + at;
  }
  return std::nullopt;
}

// The offset of the record's byte the routine tests for the locator's mask: the nth distinct one.
Found FindTestedField(const Locator& l, uint32_t routine, const x86::Walk& walk) {
  Found f;
  f.reached = routine;
  const std::vector<uint32_t> runs = x86::StraightRuns(walk);
  std::vector<std::pair<uint32_t, uint32_t>> offsets;  // the first instruction testing it, the offset
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const std::optional<uint32_t> offset = TestedOffset(walk, runs, i, l.testMask);
    if (offset && std::none_of(offsets.begin(), offsets.end(), [&](const auto& o) { return o.second == *offset; }))
      offsets.push_back({walk.instructions[i].address, *offset});
  }
  const uint32_t count = uint32_t(offsets.size());
  if (l.total && count != l.total) {
    f.why = Why("routine %08X tests %u fields of a record for %02X, not %u", routine, count, l.testMask, l.total);
    return f;
  }
  if (l.nth == 0 || l.nth > count) {
    f.why = Why("routine %08X tests %u fields of a record for %02X; this locator wants number %u%s", routine, count,
                l.testMask, l.nth, l.fromLast ? " from the last" : "");
    return f;
  }
  const auto& [at, offset] = l.fromLast ? offsets[count - l.nth] : offsets[l.nth - 1];
  f.address = at;
  f.number = offset;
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

x86::WalkLimits LocatorWalkLimits(const ImageLayout& image) {
  x86::WalkLimits limits;
  limits.codeBegin = image.codeBegin;
  limits.codeEnd = image.codeEnd;
  limits.otherRoutineAt = [](uint32_t a) { return dispatch::FindFunction(a) != nullptr; };
  // A jump table lies among the image's constants: its read-only data, or its code.
  limits.constantAt = [&image](uint32_t a) {
    const ImageSection* s = SectionAt(image, a);
    return s && !s->writable;
  };
  return limits;
}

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
    case Reference::kIndexedAddress: return "read of a table through registers";
    case Reference::kCallArgument: return "call argument";
    case Reference::kCallArgumentWord: return "word a call argument is read from";
    case Reference::kComparedNumber: return "number compared with";
    case Reference::kStoredNumber: return "number stored into a record's field";
    case Reference::kCallArgumentNumber: return "number a call argument is";
    case Reference::kTestedField: return "offset of a record's byte tested";
    case Reference::kDividedNumber: return "number divided";
    case Reference::kTestedWord: return "word of the image compared with a number";
  }
  return "reference";
}

std::string UseText(uint8_t uses) {
  static constexpr std::pair<uint8_t, const char*> kNames[] = {
      {kAdded, "added"},      {kSubtracted, "subtracted"}, {kMultiplied, "multiplied"}, {kDivided, "divided"},
      {kCompared, "compared"}, {kStored, "stored"},        {kHanded, "handed to a call"},
      {kOred, "or-ed into a word"}};
  std::string out;
  for (const auto& [use, name] : kNames)
    if (uses & use) out += (out.empty() ? "" : " or ") + std::string(name);
  return out.empty() ? "used in no way counted" : out;
}

const char* RelationText(Relation r) {
  static constexpr const char* kTexts[] = {"equal to",      "other than",       "above",     "below",
                                           "at least",      "at most",          "greater than (signed)",
                                           "less than (signed)", "at least (signed)", "at most (signed)"};
  return r <= kLessOrEqual ? kTexts[r] : "?";
}

std::string PartnerText(uint8_t partners) {
  std::string out;
  for (const auto& [bit, word] : {std::pair{kByWholeNumber, "a whole number"}, {kByFixedWord, "a float at a fixed address"},
                                  {kByResult, "a result worked out"}, {kByArgument, "an argument the routine is handed"}})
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
std::vector<UnreachedDeclaration>& UnreachedValues() {
  static auto* list = new std::vector<UnreachedDeclaration>;
  return *list;
}
std::atomic<uint32_t> g_gameDataStart{0};

bool NeededCovers(const NeededDeclaration& n, uint32_t element) {
  return n.element == kEveryElement || (element >= n.element && element - n.element < n.count);
}
uint32_t NeededSpan(const NeededDeclaration& n) { return n.element == kEveryElement ? 0xFFFFFFFF : n.count; }
// Of the needed declarations of the value at `address` that cover an element, the one that
// covers the fewest elements (the first of those), or null.
const NeededDeclaration* NarrowestNeeded(uint32_t address, uint32_t element) {
  const NeededDeclaration* narrowest = nullptr;
  for (const NeededDeclaration& n : NeededValues())
    if (n.address == address && NeededCovers(n, element) && (!narrowest || NeededSpan(n) < NeededSpan(*narrowest)))
      narrowest = &n;
  return narrowest;
}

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
    // A value only the table gives has its line above; one found in the player's files, its finder's;
    // an element that a narrower declaration names, that one's.
    std::vector<uint32_t> missing;
    for (uint32_t e = 0; e < ElementCount(d); ++e)
      if (NeededCovers(n, e) && NarrowestNeeded(n.address, e) == &n && standsIn(slot, n.address, e) &&
          !TableOnlyOf(d, e) && !FoundInFilesWhere(d, e))
        missing.push_back(e);
    if (missing.empty()) continue;
    std::string why = "no locator reads it and the game-data table has no entry for it";
    if (const UnreachedDeclaration* r = UnreachedOf(d, missing[0]))
      why = Why("no locator reaches it in %s (%s) and the game-data table has no entry for it", r->reader, r->why);
    for (const Unfound& u : unfound)
      if (u.d == &d && u.element == missing[0])
        why = (u.refused ? "what its locator found is refused: " : "its locator found nothing: ") + u.why;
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
void DeclareRecordCheck(const RecordCheckDeclaration& check) { RecordChecks().push_back(check); }
const std::vector<RecordCheckDeclaration>& RecordCheckDeclarations() { return RecordChecks(); }
std::string RecordShapeBroken(const DataDeclaration& d, const std::vector<uint8_t>& bytes) {
  for (const RecordCheckDeclaration& r : RecordChecks())
    if (r.address == d.address && r.check)
      if (std::string broken = r.check(bytes); !broken.empty()) return broken;
  return "";
}
const std::vector<NeededDeclaration>& NeededDeclarations() { return NeededValues(); }
const char* NeededWithout(const DataDeclaration& d, uint32_t element) {
  const NeededDeclaration* n = NarrowestNeeded(d.address, element);
  return n ? n->without : nullptr;
}
void DeclareFoundInFiles(const FoundInFilesDeclaration& value) { FoundInFilesValues().push_back(value); }
const std::vector<FoundInFilesDeclaration>& FoundInFilesDeclarations() { return FoundInFilesValues(); }
const char* FoundInFilesWhere(const DataDeclaration& d, uint32_t element) {
  for (const FoundInFilesDeclaration& f : FoundInFilesValues())
    if (f.address == d.address && f.element == element) return f.where;
  return nullptr;
}
void DeclareUnreached(const UnreachedDeclaration& value) { UnreachedValues().push_back(value); }
const std::vector<UnreachedDeclaration>& UnreachedDeclarations() { return UnreachedValues(); }
const UnreachedDeclaration* UnreachedOf(const DataDeclaration& d, uint32_t element) {
  for (const UnreachedDeclaration& u : UnreachedValues())
    if (u.address == d.address && (u.element == element || u.element == kEveryElement)) return &u;
  return nullptr;
}
uint32_t GameDataStart() { return g_gameDataStart.load(); }

namespace {
// The text element found in the player's files at `address`, or why there is none. Caller holds
// the state's mutex.
struct FoundInFilesElement {
  ValueSlot* slot = nullptr;
  uint32_t element = 0;
  std::string name, why;
};
FoundInFilesElement FoundInFilesAt(State& s, uint32_t address) {
  FoundInFilesElement out;
  BuildSlots(s);
  out.slot = SlotAt(s, address);
  if (!out.slot || out.slot->d->type != ValueType::kText) {
    out.why = Why("%08X holds no text of the game's data", address);
    return out;
  }
  out.element = (address - out.slot->d->address) / ElementSize(*out.slot->d);
  out.name = ElementName(*out.slot->d, out.element);
  if (!FoundInFilesWhere(*out.slot->d, out.element)) out.why = out.name + " is not declared as found in the player's files";
  return out;
}
}  // namespace

std::string TakeFoundText(uint32_t address, const std::string& text, const std::string& how) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  const FoundInFilesElement found = FoundInFilesAt(s, address);
  if (!found.why.empty()) return found.why;
  ValueSlot* slot = found.slot;
  const DataDeclaration& d = *slot->d;
  const uint32_t element = found.element;
  const std::string& name = found.name;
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

std::string WithdrawFoundText(uint32_t address, const std::string& how) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  const FoundInFilesElement found = FoundInFilesAt(s, address);
  if (!found.why.empty()) return found.why;
  ValueSlot* slot = found.slot;
  const DataDeclaration& d = *slot->d;
  const uint32_t element = found.element;
  const std::string& name = found.name;
  if (slot->sources[element] == ElementSource::kTable) return "the game-data table gives it";
  if (slot->sources[element] != ElementSource::kLocated) return name + " stands in already";
  // The text taken may have run on past its element into bytes no declaration claims: those go
  // back to zero with it.
  const uint32_t at = d.address + element * ElementSize(d);
  const uint32_t taken = uint32_t(memory::ReadGuestCString(at, kLongestText + 1).size()) + 1;
  memory::FillGuest(at, 0, std::max(taken, ElementSize(d)));
  const size_t from = size_t(element) * ElementSize(d);
  if (from < d.initial.size())
    memory::CopyToGuest(at, d.initial.data() + from, std::min<size_t>(ElementSize(d), d.initial.size() - from));
  slot->sources[element] = ElementSource::kStandIn;
  WriteNote(name + " stands in again (" + StandInText(d, element) + "): " + how, false);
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
  else if (l.constructor)
    routine = Why("the routine in slot %u of the table constructor %08X stores", l.slot, l.constructor);
  else if (l.stride == 4 && l.offset == 0)
    routine = Why("the routine in slot %u of table %08X", l.slot, l.vtable);
  else
    routine = Why("the routine in entry %u of table %08X (%u bytes each, at +%u)", l.slot, l.vtable, l.stride,
                  l.offset);
  for (uint8_t step = 0; step < std::min<uint8_t>(l.callSteps, kMaxCallSteps); ++step) {
    const CallStep& c = l.calls[step];
    const std::string of = c.total ? Why(" (of %u)", c.total) : std::string();
    if (c.handedEntry)
      routine = Why("the routine whose entry %s hands to a call%s", routine.c_str(),
                    c.number ? Why(" handed %u", c.number).c_str() : "");
    else if (c.handing)
      routine = Why("the routine that hands the number %u to a call among the calls%s of %s", c.number, of.c_str(),
                    routine.c_str());
    else if (c.calling && c.overOne)
      routine = Why("the routine that calls one that calls %08X %u times among the calls%s of %s", c.calling, c.times,
                    of.c_str(), routine.c_str());
    else if (c.calling)
      routine = Why("the routine that calls %08X %u times among the calls%s%s of %s", c.calling, c.times, of.c_str(),
                    c.other ? Why(" (but %08X)", c.other).c_str() : "", routine.c_str());
    else if (c.onEveryPath)
      routine = Why("the target of call %u%s of the calls every way through %s makes, in the order they run", c.nth,
                    of.c_str(), routine.c_str());
    else if (c.inCase)
      routine = Why("the target of the first call in the case for %u of the jump table of %s", c.caseValue, routine.c_str());
    else if (c.comparedAnswer)
      routine = Why("the routine whose answer is compared with %s among the calls%s of %s",
                    c.answerWith ? ("the float where " + DeclarationNameAt(c.answerWith) + " was found").c_str()
                                 : "a float of the image",
                    of.c_str(), routine.c_str());
    else if (c.whenZero && c.answering)
      routine = Why("the target of the first call when its call of %08X answers 0%s of %s", c.answering, of.c_str(),
                    routine.c_str());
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
  if (l.kind == Reference::kCallArgument && (l.argument == kEcxArgument || l.argument == kEdxArgument))
    out = Why("the address in %s at call %u of %s in %s", l.argument == kEcxArgument ? "ecx" : "edx", l.nth,
              calleeText.c_str(), routine.c_str());
  else if (l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord ||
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
  else if (l.kind == Reference::kTestedField)
    out = Why("%s for %02X %u of %s", ReferenceName(l.kind), l.testMask, l.nth, routine.c_str());
  else if (l.kind == Reference::kTestedWord)
    out = Why("word %u of the image's words %s compares with %u", l.nth, routine.c_str(), l.field);
  else
    out = Why("%s %u of %s", ReferenceName(l.kind), l.nth, routine.c_str());
  if (l.dataArgument || l.handsNumber) out += ", counting only the calls" + ArgumentChoiceText(l);
  if (l.fromLast) out += " counted from the last";
  if (l.anchor) out += " " + AnchorText(l);
  if (l.total && !l.recordStride) out += " (of " + std::to_string(l.total) + ")";
  if (l.everyPath)
    out += l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord
               ? ", counting only the calls every way through the routine makes"
               : ", counting only the reads every way through the routine makes";
  if (l.runOrder) out += ", the calls counted in the order they run";
  if (l.walkedTable && l.recordStride) out += ", or that record of the one table it reads through an index";
  else if (l.walkedTable) out += ", or that entry of the table its one such call reads in a loop";
  if (l.throughRegister) out += ", or loaded through a register that holds its address";
  if (l.uses) out += ", counting only the values " + UseText(l.uses) + (l.everyUse ? " at any use" : "");
  if (l.partners || l.turned || l.intoField) out += (l.uses ? " and " : ", counting only the values ") + TakenText(l);
  if (l.otherThan) out += ", not where " + DeclarationNameAt(l.otherThan) + " was found";
  if (l.otherThanToo) out += " nor where " + DeclarationNameAt(l.otherThanToo) + " was found";
  if (l.indexEntries) out += Why(", read by an index the code keeps below %u", l.indexEntries);
  if (l.indexRead) out += ", read by an index the code read from a variable";
  if (l.otherThanKnown) out += ", not the values declared at their image addresses";
  if (l.distinct) out += ", counting distinct addresses";
  if (l.inCaseOnly) out += Why(", counting only those the case for %u of its jump tables reaches before the next dispatch", l.caseOnly);
  out += EveryUseText(l);
  if (l.selector) out += SelectorText(l);
  // Facts of the way.
  if (l.factCount) {
    out += ", counting only those" + WayFactsText(l);
    if (l.kind == Reference::kCallArgument && l.factCount == 1 && l.facts[0].relation == kEqual && l.facts[0].found)
      out += ", or the entry that number selects in a table the one such call's argument is read from by that word";
  }

  if (l.among)
    out += ", counting only the values in " + ShowNumber(l.low) + ".." + ShowNumber(l.high);
  else if (l.ranged)
    out += ", in " + ShowNumber(l.low) + ".." + ShowNumber(l.high);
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
      for (const RecordCheckDeclaration& r : RecordChecks())
        if (r.address == d.address) out += std::string("  <- taken only as ") + r.what;
      if (const char* why = TableOnlyReason(d, e)) out += std::string("  <- only from this table: ") + why;
      if (foundIn) out += std::string("  <- found in the player's files: ") + foundIn;
      if (const UnreachedDeclaration* u = UnreachedOf(d, e))
        out += std::string("  <- no locator reaches it in ") + u->reader + ": " + u->why;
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

namespace {
// The last names the game built from texts that stood in, for a stop on one of them.
struct BuiltName {
  std::string name, built, parts;
};
struct BuiltNames {
  std::mutex mutex;
  uint32_t start = 0xFFFFFFFF;
  std::vector<BuiltName> notes;  // oldest first
};
BuiltNames& TheBuiltNames() {
  static auto* b = new BuiltNames;  // never destroyed: a guest thread may note one during exit
  return *b;
}
constexpr size_t kBuiltNamesKept = 16;
}  // namespace

void NoteNameBuilt(const std::string& name, const std::string& built, std::initializer_list<uint32_t> parts) {
  std::string words;
  for (const uint32_t part : parts) {
    ElementAt at;
    if (!FindElement(part, &at) || at.source != ElementSource::kStandIn) continue;
    words += (words.empty() ? "" : " and ") + ElementName(*at.declaration, at.element) + " " +
             Quoted(memory::ReadGuestCString(part, kLongestText + 1));
  }
  if (words.empty()) return;
  BuiltNames& b = TheBuiltNames();
  std::lock_guard lock(b.mutex);
  if (b.start != GameDataStart()) b.notes.clear(), b.start = GameDataStart();
  if (b.notes.size() == kBuiltNamesKept) b.notes.erase(b.notes.begin());
  b.notes.push_back({name, built, words});
}

std::string StandInsBehindName(const std::string& name) {
  BuiltNames& b = TheBuiltNames();
  std::lock_guard lock(b.mutex);
  if (b.start != GameDataStart()) return "";
  std::vector<std::string> said;
  for (const BuiltName& n : b.notes) {
    const std::string words = Quoted(n.built) + " from " + n.parts;
    if (n.name == name && std::find(said.begin(), said.end(), words) == said.end()) said.push_back(words);
  }
  std::string out;
  for (const std::string& words : said) out += (out.empty() ? "" : "; ") + words;
  return out.empty() ? out : "a name it built from the program's stand-ins, not from the game's own texts: " + out;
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

  Reading reading(image);
  // The table first: an entry wins over a locator.
  std::set<std::pair<ValueSlot*, uint32_t>> fromTable;
  // The entries taken, by element: where each stands and the value it gave.
  std::map<std::pair<ValueSlot*, uint32_t>, std::pair<std::string, std::string>> taken;
  size_t refused = 0;
  // Each refused entry is named, up to a bound: a table of many that this program does not know (a
  // list written for another release) ends in one line that counts the rest.
  const auto refuse = [&refused](const std::string& line) {
    if (refused++ < kTableRefusalsNamed) log::Print(log::kError, "game data: %s", line.c_str());
  };
  for (const GameDataEntry& e : table) {
    const std::string where = TableKey(e);
    std::string name = e.key;
    uint32_t element = 0;
    bool indexed = false;
    if (const size_t open = name.find('['); open != std::string::npos && name.back() == ']') {
      const std::string index = name.substr(open + 1, name.size() - open - 2);
      if (index.empty() || index.size() > 4 || index.find_first_not_of("0123456789") != std::string::npos) {
        refuse(where + ": the index is not a number; ignored");
        continue;
      }
      element = uint32_t(std::stoul(index));
      name.resize(open);
      indexed = true;
    }
    auto it = byName.find(name);
    if (it == byName.end()) {
      refuse(where + ": no value of the game's data has that name; ignored");
      continue;
    }
    ValueSlot& slot = *it->second;
    const DataDeclaration& d = *slot.d;
    const uint32_t count = ElementCount(d);
    if (element >= count || (!indexed && count > 1)) {
      refuse(Why("%s: %s holds %u texts; name one as %s[0] to %s[%u]; ignored", where.c_str(), d.name, count, d.name,
                 d.name, count - 1));
      continue;
    }
    if (d.origin == ValueOrigin::kFixed) {
      refuse(where + ": this program fixes this value; ignored");
      continue;
    }
    const Locator* locator = LocatorFor(d, element);
    Checked c;
    if (e.form == GameDataEntry::Form::kBad)
      c.why = e.problem;
    else if (e.form == GameDataEntry::Form::kAddress)
      c = d.type == ValueType::kText ? TextAt(image, d, element, e.address, TextRoom(d, element, starts))
                                     : ShapedValueAt(image, d, locator, e.address, false);
    else if (e.form == GameDataEntry::Form::kText)
      c = d.type == ValueType::kText ? CheckText(d, element, e.text, TextRoom(d, element, starts))
                                     : Checked{{}, "", "a number or record takes no text"};
    else
      c = d.type == ValueType::kText ? Checked{{}, "", "a text takes no number" + AddressHint(e)}
                                     : NumberValue(d, locator, e);
    if (!c.why.empty()) {
      // The table's writer needs to see this one, as any fault of a file of theirs.
      refuse(where + ": " + c.why +
             (slot.sources[element] == ElementSource::kTable ? "; the value of an earlier entry stays"
                                                             : "; the stand-in " + StandInText(d, element) + " stays"));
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
  if (refused > kTableRefusalsNamed)
    log::Print(log::kError, "game data: %zu more entries of the game-data table are refused (%zu in all); the first %zu "
               "are named", refused - kTableRefusalsNamed, refused, kTableRefusalsNamed);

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
    else if (f.why.empty() && f.immediate)
      c = ImmediateValue(d, &l.locator, *f.immediate);
    else if (f.why.empty())
      // A word a call's argument is read from may be a variable's first value; every other
      // number a locator finds is a constant.
      c = d.type == ValueType::kText
              ? TextAt(image, d, l.element, f.address, TextRoom(d, l.element, starts))
              : ShapedValueAt(image, d, &l.locator, f.address, l.locator.kind != Reference::kCallArgumentWord);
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
      // A record of the wrong shape: said in the log, as a value that cannot work (a needed one with
      // what goes without it, among the values that cannot serve).
      if (f.why.empty() && c.refused && !NeededWithout(d, l.element))
        log::Print(log::kError, "game data: %s, found by its locator in routine %08X, is refused: %s; the stand-in stays",
                   ElementName(d, l.element).c_str(), f.reached, c.why.c_str());
      unfound.push_back({&d, l.element, f.reached, why, f.why.empty() && c.refused});
      ++failed;
      continue;
    }
    Store(d, l.element, c.bytes);
    slot->sources[l.element] = ElementSource::kLocated;
    reading.foundAt[d.address + l.element * ElementSize(d)] = f.immediate ? 0 : f.address;
    sourceOf[{slot, l.element}] = Why("found by its locator in routine %08X", f.reached);
    if (f.immediate)
      NoteGameData("%s read from the code of routine %08X, which hands it on as a number of its own: %s",
                   ElementName(d, l.element).c_str(), f.reached, c.shown.c_str());
    else if (f.number && !f.address)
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
