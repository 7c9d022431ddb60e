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

#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/reasons.h"
#include "host/locators/reference_finding.h"
#include "host/locators/x86_decoder.h"
#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace guest {
namespace {

using locators::Why;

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
  std::vector<LocatorChoice> choices;  // of the locators the last start read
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

// The contracts of the routines the program binds, by entry (for the locators).
Contracts BoundContracts() {
  Contracts out;
  for (const contracts::Binding& b : contracts::Bindings())
    if (b.address && !b.contract.raw)
      out.emplace(b.address, StackContract{b.contract.stackBytes, b.contract.calleePops});
  return out;
}

// The name of the declaration whose storage begins at `address`, for the lines about OtherThan.
std::string DeclarationNameAt(uint32_t address) {
  for (const DataDeclaration& d : DataDeclarations())
    if (d.address == address && d.kind == DataKind::kImage) return d.name;
  return Why("the value at %08X", address);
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

// Whether a routine the program binds starts at an address.
bool BoundRoutineAt(uint32_t address) { return dispatch::FindFunction(address) != nullptr; }

// The image as the locators read it: its bytes in the guest's memory, the routines the program binds
// (the libraries' known entries among them) and their contracts, and the values it declares.
ImageView LocatorImageView(const ImageLayout& image) {
  ImageView view;
  static_cast<ImageLayout&>(view) = image;
  view.read = memory::CopyFromGuest;
  view.routineAt = BoundRoutineAt;
  view.library = KnownLibraryEntries();
  view.contracts = BoundContracts();
  view.knownDataStart = KnownDataStart;
  view.knownImageValueAt = KnownImageValueAt;
  view.declarationNameAt = DeclarationNameAt;
  return view;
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
  return LocatorWalkLimits(image, BoundRoutineAt, memory::CopyFromGuest);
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

std::string LocatorText(const Locator& l) { return LocatorText(l, DeclarationNameAt); }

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
  s.choices.clear();
}

std::vector<LocatorChoice> LocatorChoices() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.choices;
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

  LocatorReading reading(LocatorImageView(image));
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
    if (e.form == GameDataEntry::Form::kAddress) reading.FoundAt(d.address + element * ElementSize(d), e.address);
    taken[{&slot, element}] = {where, c.shown.empty() ? Why("the record at %08X", e.address) : c.shown};
    sourceOf[{&slot, element}] = "from the table (" + where + ")";
    NoteGameData("%s from the table (%s): %s", ElementName(d, element).c_str(), where.c_str(), c.shown.c_str());
  }
  if (refused > kTableRefusalsNamed)
    log::Print(log::kError, "game data: %zu more entries of the game-data table are refused (%zu in all); the first %zu "
               "are named", refused - kTableRefusalsNamed, refused, kTableRefusalsNamed);

  size_t failed = 0;
  std::vector<Unfound> unfound;
  s.choices.clear();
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
    const Found f = reading.Find(l.locator);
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
    s.choices.push_back({l, f.candidates, f.unfollowed, f.chosen, f.callsByPlace, why.empty()});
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
    reading.FoundAt(d.address + l.element * ElementSize(d), f.immediate ? 0 : f.address);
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
