// The whole program's bindings: every translated routine, host override, virtual-slot
// binding and owned table, linked together as the program links them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"

namespace {

TEST(ProgramBindings, NoTwoRoutinesClaimOneGuestEntry) {
  EXPECT_THAT(dispatch::RegistrationConflicts(), ::testing::IsEmpty());
}

std::string Where(const contracts::Binding& b) {
  return std::string(b.name) + " at " + b.file + ":" + std::to_string(b.line);
}

std::multimap<uint32_t, contracts::Binding> BindingsByAddress(
    const std::vector<contracts::Binding>& bindings = contracts::Bindings()) {
  std::multimap<uint32_t, contracts::Binding> byAddress;
  for (const contracts::Binding& b : bindings)
    if (b.address) byAddress.emplace(b.address, b);
  return byAddress;
}

// What nothing binds, of the three ways the program reaches a routine: the entries its code
// calls, the addresses it hands on as data, and the slots of the image's tables that a
// declaration gives (bound by a virtual of the slot, or at the entry the declaration names).
std::map<uint32_t, std::vector<contracts::CallerView>> UnboundCalls(const std::vector<contracts::Binding>& bindings,
                                                                    const std::vector<contracts::CallerView>& views) {
  const auto byAddress = BindingsByAddress(bindings);
  std::map<uint32_t, std::vector<contracts::CallerView>> unbound;
  for (const contracts::CallerView& view : views)
    if (!byAddress.count(view.address)) unbound[view.address].push_back(view);
  return unbound;
}
std::map<uint32_t, std::vector<contracts::HandedEntry>> UnboundHanded(
    const std::vector<contracts::Binding>& bindings, const std::vector<contracts::HandedEntry>& handed) {
  const auto byAddress = BindingsByAddress(bindings);
  std::map<uint32_t, std::vector<contracts::HandedEntry>> unbound;
  for (const contracts::HandedEntry& h : handed)
    if (!byAddress.count(h.address)) unbound[h.address].push_back(h);
  return unbound;
}
// The bindings of one slot: its virtuals, and the routines at the entry its declaration names.
std::vector<contracts::Binding> SlotBindings(const contracts::ImageSlot& slot,
                                             const std::vector<contracts::Binding>& bindings) {
  std::vector<contracts::Binding> bound;
  for (const contracts::Binding& b : bindings)
    if ((!b.address && b.vtable == slot.vtable && b.slot == slot.slot) || (slot.entry && b.address == slot.entry))
      bound.push_back(b);
  return bound;
}
std::vector<contracts::ImageSlot> UnboundSlots(const std::vector<contracts::Binding>& bindings,
                                               const std::vector<contracts::ImageSlot>& slots) {
  std::vector<contracts::ImageSlot> unbound;
  for (const contracts::ImageSlot& slot : slots)
    if (SlotBindings(slot, bindings).empty()) unbound.push_back(slot);
  return unbound;
}

// The check finds each kind: a registry of two routines, each reached once in each way, and
// once more through an address or slot that nothing binds.
TEST(ProgramBindings, TheCheckFindsWhatNothingBindsInEachWay) {
  constexpr uint32_t kBoundA = 0x00012340, kBoundB = 0x00023450, kUncalled = 0x00034560, kUnhanded = 0x00045670;
  constexpr uint32_t kTable = 0x001B1230, kBoundSlot = 3, kEntrySlot = 5, kOpenSlot = 7;
  contracts::Contract thiscall;
  thiscall.regCount = 1;
  thiscall.regs[0] = 1;  // ecx
  thiscall.stackBytes = 4;
  thiscall.calleePops = true;
  const std::vector<contracts::Binding> bindings = {
      {kBoundA, 0, 0, thiscall, "RoutineA", "title/a.cpp", 11},
      {kBoundB, 0, 0, thiscall, "RoutineB", "title/b.cpp", 22},
      {0, kTable, kBoundSlot, thiscall, "SlotRoutine", "title/c.cpp", 33},
  };
  const std::vector<contracts::CallerView> calls = {
      {kBoundA, thiscall, "title/x.cpp"}, {kUncalled, thiscall, "title/y.cpp"}, {kBoundB, thiscall, "title/z.cpp"}};
  const std::vector<contracts::HandedEntry> handed = {{kBoundB, thiscall, "initialiser", "title/t.cpp", 44},
                                                      {kUnhanded, thiscall, "exit thunk", "title/t.cpp", 55}};
  const std::vector<contracts::ImageSlot> slots = {
      {kTable, kBoundSlot, 0, thiscall, "Bound", "title/v.cpp", 66, true},
      {kTable, kEntrySlot, kBoundA, thiscall, "AtItsEntry", "title/v.cpp", 66, true},
      {kTable, kOpenSlot, 0, thiscall, "Open", "title/v.cpp", 66, true}};

  const auto calledUnbound = UnboundCalls(bindings, calls);
  ASSERT_EQ(calledUnbound.size(), 1u);
  EXPECT_EQ(calledUnbound.begin()->first, kUncalled);
  EXPECT_STREQ(calledUnbound.begin()->second.front().file, "title/y.cpp");
  const auto handedUnbound = UnboundHanded(bindings, handed);
  ASSERT_EQ(handedUnbound.size(), 1u);
  EXPECT_EQ(handedUnbound.begin()->first, kUnhanded);
  EXPECT_STREQ(handedUnbound.begin()->second.front().use, "exit thunk");
  const auto slotsUnbound = UnboundSlots(bindings, slots);
  ASSERT_EQ(slotsUnbound.size(), 1u);
  EXPECT_EQ(slotsUnbound.front().vtable, kTable);
  EXPECT_EQ(slotsUnbound.front().slot, kOpenSlot);
  // With everything bound, nothing is found.
  std::vector<contracts::Binding> all = bindings;
  all.push_back({kUncalled, 0, 0, thiscall, "RoutineC", "title/d.cpp", 77});
  all.push_back({kUnhanded, 0, 0, thiscall, "RoutineD", "title/e.cpp", 88});
  all.push_back({0, kTable, kOpenSlot, thiscall, "OpenRoutine", "title/f.cpp", 99});
  EXPECT_TRUE(UnboundCalls(all, calls).empty());
  EXPECT_TRUE(UnboundHanded(all, handed).empty());
  EXPECT_TRUE(UnboundSlots(all, slots).empty());
}

// Where the program's callers declare their views of each entry, read from the sources: the
// runtime records a view with the combined file of a unity build and without the view's name,
// so the names and the files of the unbound entries are found in the text. A view is a
// `guest::Entry<address, ...> name` declaration whose address is a number or a constant
// defined as a number, a title entry (`TitleEntry(s, n)`, `ScriptEntry(n)`) or another constant.
class EntrySources {
 public:
  struct View {
    std::string name;  // the address constant when there is one, else the view's own name
    std::string file;  // from the project's top folder
  };

  explicit EntrySources(const std::filesystem::path& top) {
    std::error_code error;
    for (const char* folder : {"title", "host"}) {
      for (auto it = std::filesystem::recursive_directory_iterator(top / folder, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::path& p = it->path();
        const std::string name = p.filename().string();
        const bool source = p.extension() == ".cpp" || p.extension() == ".h";
        // Tests and their helpers fake routines; their views are not the program's.
        const bool test = name.rfind("test_", 0) == 0 || name.find("_test.") != std::string::npos ||
                          name.find("_test_win32.") != std::string::npos;
        if (!it->is_regular_file() || !source || test) continue;
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files_.push_back({std::filesystem::relative(p, top).generic_string(), text.str()});
      }
    }
    for (const auto& [file, text] : files_) ReadConstants(text);
    for (const auto& [file, text] : files_) {
      ReadViews(file, text, "Entry<", views_);
      ReadViews(file, text, "EntryAddress<", handed_);
    }
  }

  bool Found() const { return !files_.empty(); }
  // The Entry views of an address, or its EntryAddress declarations.
  std::vector<View> ViewsOf(uint32_t address) const { return Of(views_, address); }
  std::vector<View> HandedOf(uint32_t address) const { return Of(handed_, address); }
  // The constants that name an address (for views built inside templates from a constant).
  std::set<std::string> ConstantsOf(uint32_t address) const {
    std::set<std::string> out;
    for (const auto& [name, expr] : constants_)
      if (Evaluate(name) == address) out.insert(name);
    return out;
  }

 private:
  static bool IsNameChar(char ch) { return std::isalnum(uint8_t(ch)) || ch == '_' || ch == ':'; }
  static std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return s.substr(a, b - a);
  }
  static std::string LastPart(const std::string& name) {
    const size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
  }
  static std::optional<uint32_t> Number(std::string s) {
    s = Trim(s);
    while (!s.empty() && (s.back() == 'u' || s.back() == 'U')) s.pop_back();
    if (s.empty() || !std::isdigit(uint8_t(s[0]))) return std::nullopt;
    size_t used = 0;
    unsigned long long v = 0;
    try {
      v = std::stoull(s, &used, 0);
    } catch (...) {
      return std::nullopt;
    }
    if (used != s.size()) return std::nullopt;
    return uint32_t(v);
  }
  // The arguments of a call form `name(a, b)` when the expression is one.
  static std::optional<std::vector<std::string>> CallArguments(const std::string& expr, const std::string& name) {
    const std::string e = Trim(expr);
    if (LastPart(e.substr(0, e.find('('))) != name || e.back() != ')') return std::nullopt;
    std::vector<std::string> args;
    std::stringstream list(e.substr(e.find('(') + 1, e.size() - e.find('(') - 2));
    for (std::string arg; std::getline(list, arg, ',');) args.push_back(arg);
    return args;
  }
  std::optional<uint32_t> Evaluate(const std::string& expr, int depth = 0) const {
    if (depth > 8) return std::nullopt;
    if (auto n = Number(expr)) return n;
    if (auto args = CallArguments(expr, "TitleEntry"); args && args->size() == 2) {
      auto s = Number((*args)[0]), n = Number((*args)[1]);
      if (s && n) return dispatch::TitleEntry(*s, *n);
    }
    if (auto args = CallArguments(expr, "ScriptEntry"); args && args->size() == 1) {
      if (auto n = Number((*args)[0])) return dispatch::TitleEntry(12, *n);
    }
    if (auto args = CallArguments(expr, "UnlocatedEntry"); args && args->size() == 1) {
      if (auto n = Number((*args)[0])) return dispatch::UnlocatedEntry(*n);
    }
    const std::string name = LastPart(Trim(expr));
    auto [first, last] = constants_.equal_range(name);
    std::optional<uint32_t> found;
    for (auto it = first; it != last; ++it)
      if (auto v = Evaluate(it->second, depth + 1)) {
        if (found && *found != *v) return std::nullopt;  // one name for two values: not known
        found = v;
      }
    return found;
  }
  void ReadConstants(const std::string& text) {
    const std::string key = "constexpr uint32_t ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      size_t p = at + key.size();
      const size_t nameStart = p;
      while (p < text.size() && IsNameChar(text[p])) ++p;
      const std::string name = text.substr(nameStart, p - nameStart);
      while (p < text.size() && std::isspace(uint8_t(text[p]))) ++p;
      if (name.empty() || p >= text.size() || text[p] != '=') continue;
      const size_t end = text.find(';', p);
      if (end == std::string::npos) continue;
      constants_.emplace(name, text.substr(p + 1, end - p - 1));
    }
  }
  static std::vector<View> Of(const std::multimap<uint32_t, View>& views, uint32_t address) {
    auto [first, last] = views.equal_range(address);
    std::vector<View> out;
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
  }
  void ReadViews(const std::string& file, const std::string& text, const std::string& key,
                 std::multimap<uint32_t, View>& views) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      if (at > 0 && IsNameChar(text[at - 1]) && text[at - 1] != ':') continue;  // another name ending in Entry
      size_t p = at + key.size();
      const size_t comma = text.find(',', p);
      if (comma == std::string::npos) continue;
      const std::string first = Trim(text.substr(p, comma - p));
      // The closing bracket of the template arguments, then the view's name.
      int depth = 1;
      for (p = at + key.size(); p < text.size() && depth > 0; ++p) {
        if (text[p] == '<') ++depth;
        if (text[p] == '>') --depth;
      }
      while (p < text.size() && std::isspace(uint8_t(text[p]))) ++p;
      const size_t nameStart = p;
      while (p < text.size() && IsNameChar(text[p])) ++p;
      const std::string viewName = text.substr(nameStart, p - nameStart);
      while (p < text.size() && std::isspace(uint8_t(text[p]))) ++p;
      if (viewName.empty() || p >= text.size() || (text[p] != ';' && text[p] != '{')) continue;
      const std::optional<uint32_t> address = Evaluate(first);
      if (!address) continue;
      const bool literal = Number(first).has_value();
      views.emplace(*address, View{literal ? viewName : LastPart(first), file});
    }
  }

  std::vector<std::pair<std::string, std::string>> files_;
  std::multimap<std::string, std::string> constants_;
  std::multimap<uint32_t, View> views_, handed_;
};

std::filesystem::path SourceTop() {
  if (const char* top = std::getenv("HVN_SOURCE_DIR")) return top;
#ifdef HVN_SOURCE_DIR
  return HVN_SOURCE_DIR;
#else
  return {};
#endif
}

// The folder of a combined unity file ("title/core/CMakeFiles/...") or the file itself.
std::string FolderOf(const std::string& file) {
  const size_t at = file.find("/CMakeFiles/");
  return at == std::string::npos ? file : file.substr(0, at);
}

std::string Joined(const std::set<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Every caller's view of a routine (each guest::Entry called anywhere in the program) fits
// the routine's binding, and every called entry is bound. The entries that nothing binds fail,
// each listed with the names the callers give it and the files that call it.
TEST(ProgramBindings, CallersSeeTheContractOfTheBinding) {
  const auto byAddress = BindingsByAddress();
  const auto unbound = UnboundCalls(contracts::Bindings(), contracts::CallerViews());
  for (const contracts::CallerView& view : contracts::CallerViews()) {
    auto [first, last] = byAddress.equal_range(view.address);
    for (auto it = first; it != last; ++it) {
      const std::string why = contracts::Mismatch(view.contract, it->second.contract);
      if (!why.empty())
        ADD_FAILURE() << std::hex << std::uppercase << view.address << ": " << why << "\n  caller "
                      << view.file << ": " << contracts::Describe(view.contract) << "\n  callee "
                      << Where(it->second) << ": " << contracts::Describe(it->second.contract);
    }
  }
  if (unbound.empty()) return;
  const EntrySources sources(SourceTop());
  std::printf("Called entries that nothing binds yet:\n");
  for (const auto& [address, views] : unbound) {
    std::set<std::string> names, files;
    for (const EntrySources::View& v : sources.ViewsOf(address)) {
      names.insert(v.name);
      files.insert(v.file);
    }
    if (names.empty()) names = sources.ConstantsOf(address);
    if (files.empty())
      for (const contracts::CallerView& v : views) files.insert(FolderOf(v.file));
    std::printf("  %08X %s (%s)\n      called from %s\n", address, names.empty() ? "?" : Joined(names).c_str(),
                contracts::Describe(views.front().contract).c_str(), Joined(files).c_str());
  }
  if (!sources.Found()) std::printf("  (the sources were not found: names unknown, folders given)\n");
  std::printf("%zu called entries that nothing binds yet.\n", unbound.size());
  EXPECT_EQ(unbound.size(), 0u) << "called entries that nothing binds (listed above)";
}

// Where an address is handed on: the file and line of a table's registration, or the folder of an
// EntryAddress (its view is recorded under the combined file of a unity build).
std::string Place(const contracts::HandedEntry& h) {
  return h.line ? std::string(h.file) + ":" + std::to_string(h.line) : FolderOf(h.file);
}

// Every routine address the program hands on as data (the initialisers of the image's table,
// exit thunks, constructors given to array iterators, callbacks registered by address) fits the
// binding at that address, as a caller's view does, and is bound; the addresses that nothing
// binds fail, listed with what holds them and where they are handed on.
TEST(ProgramBindings, HandedOnEntriesSeeTheContractOfTheBinding) {
  const auto byAddress = BindingsByAddress();
  const auto unbound = UnboundHanded(contracts::Bindings(), contracts::HandedEntries());
  for (const contracts::HandedEntry& handed : contracts::HandedEntries()) {
    auto [first, last] = byAddress.equal_range(handed.address);
    for (auto it = first; it != last; ++it) {
      const std::string why = contracts::Mismatch(handed.contract, it->second.contract);
      if (!why.empty())
        ADD_FAILURE() << std::hex << std::uppercase << handed.address << ": " << why << "\n  handed on"
                      << (*handed.use ? std::string(" as ") + handed.use : std::string()) << " in " << Place(handed)
                      << ": " << contracts::Describe(handed.contract) << "\n  callee " << Where(it->second) << ": "
                      << contracts::Describe(it->second.contract);
    }
  }
  if (unbound.empty()) return;
  const EntrySources sources(SourceTop());
  std::printf("Entries handed on as data that nothing binds yet:\n");
  for (const auto& [address, handed] : unbound) {
    std::set<std::string> names, places;
    for (const EntrySources::View& v : sources.HandedOf(address)) {
      names.insert(v.name);
      places.insert(v.file);
    }
    for (const contracts::HandedEntry& h : handed) {
      if (*h.use) names.insert(h.use);
      if (h.line) places.insert(Place(h));
    }
    if (places.empty())
      for (const contracts::HandedEntry& h : handed) places.insert(Place(h));
    std::printf("  %08X %s (%s)\n      handed on in %s\n", address, names.empty() ? "?" : Joined(names).c_str(),
                contracts::Describe(handed.front().contract).c_str(), Joined(places).c_str());
  }
  std::printf("%zu entries handed on as data that nothing binds yet.\n", unbound.size());
  EXPECT_EQ(unbound.size(), 0u) << "entries handed on as data that nothing binds (listed above)";
}

// Every slot that a declaration of the image's virtual tables gives is bound: by a GUEST_VIRTUAL
// of the slot, or, where the declaration gives the routine's entry, by the binding there. Its
// contract fits what is bound. The slots that nothing binds fail, listed with their declaration.
TEST(ProgramBindings, ImageVtableSlotsAreBound) {
  const std::vector<contracts::Binding> bindings = contracts::Bindings();
  const std::vector<contracts::ImageSlot> unbound = UnboundSlots(bindings, contracts::ImageSlots());
  for (const contracts::ImageSlot& slot : contracts::ImageSlots()) {
    for (const contracts::Binding& b : SlotBindings(slot, bindings)) {
      const std::string why = contracts::Mismatch(slot.contract, b.contract);
      if (!why.empty())
        ADD_FAILURE() << std::hex << std::uppercase << "slot " << std::dec << slot.slot << " of " << std::hex
                      << slot.vtable << " (" << slot.name << "): " << why << "\n  declared at " << slot.file << ":"
                      << std::dec << slot.line << ": " << contracts::Describe(slot.contract) << "\n  bound "
                      << Where(b) << ": " << contracts::Describe(b.contract);
    }
  }
  if (unbound.empty()) return;
  std::map<uint32_t, std::string> classes;
  for (const contracts::ImageVtable& t : contracts::ImageVtables()) classes[t.address] = t.name;
  std::printf("Slots of the image's virtual tables that nothing binds yet:\n");
  for (const contracts::ImageSlot& s : unbound) {
    std::printf("  %08X slot %u: %s%s%s", s.vtable, s.slot, classes[s.vtable].c_str(),
                classes[s.vtable].empty() ? "" : " ", s.name);
    if (s.entry) std::printf(" (entry %08X)", s.entry);
    std::printf(" (%s)\n      declared at %s:%d\n", contracts::Describe(s.contract).c_str(), s.file, s.line);
  }
  std::printf("%zu slots of the image's virtual tables that nothing binds yet.\n", unbound.size());
  EXPECT_EQ(unbound.size(), 0u) << "slots of the image's tables that nothing binds (listed above)";
}

// One table is declared once, and each of its slots once.
TEST(ProgramBindings, ImageVtablesAreDeclaredOnce) {
  std::map<uint32_t, contracts::ImageVtable> tables;
  for (const contracts::ImageVtable& t : contracts::ImageVtables()) {
    auto [it, added] = tables.emplace(t.address, t);
    EXPECT_TRUE(added) << std::hex << std::uppercase << t.address << " declared at " << it->second.file << ":"
                       << std::dec << it->second.line << " and at " << t.file << ":" << t.line;
  }
  std::set<std::pair<uint32_t, uint32_t>> slots;
  for (const contracts::ImageSlot& s : contracts::ImageSlots()) {
    if (!s.declared) continue;
    EXPECT_TRUE(slots.insert({s.vtable, s.slot}).second)
        << "slot " << s.slot << " of " << std::hex << std::uppercase << s.vtable << " declared twice, at " << s.file
        << ":" << std::dec << s.line;
  }
}

// Until a routine is bound, its callers (and those who hand its address on) at least agree with
// each other: two views that could not both be right about one routine fail here already.
TEST(ProgramBindings, CallersOfOneEntryAgree) {
  const auto bindings = BindingsByAddress();
  std::multimap<uint32_t, contracts::CallerView> byAddress;
  for (const contracts::CallerView& view : contracts::CallerViews()) byAddress.emplace(view.address, view);
  for (const contracts::HandedEntry& h : contracts::HandedEntries())
    byAddress.emplace(h.address, contracts::CallerView{h.address, h.contract, h.file});
  for (auto it = byAddress.begin(); it != byAddress.end(); ++it) {
    if (bindings.count(it->first)) continue;  // judged against the binding above
    for (auto other = std::next(it); other != byAddress.end() && other->first == it->first; ++other) {
      const contracts::Contract &a = it->second.contract, &b = other->second.contract;
      const bool compatible = contracts::Mismatch(a, b).empty() || contracts::Mismatch(b, a).empty();
      EXPECT_TRUE(compatible) << std::hex << std::uppercase << it->first << ": "
                              << contracts::Mismatch(a, b) << "\n  " << it->second.file << ": "
                              << contracts::Describe(a) << "\n  " << other->second.file << ": "
                              << contracts::Describe(b);
    }
  }
}

// A host override and the translated routine it stands in for are reached by the same
// callers, so both declare one contract (a raw override states none).
TEST(ProgramBindings, AnOverrideKeepsTheContractOfTheRoutine) {
  const auto byAddress = BindingsByAddress();
  for (auto it = byAddress.begin(); it != byAddress.end(); ++it) {
    for (auto other = std::next(it); other != byAddress.end() && other->first == it->first; ++other) {
      const std::string why = contracts::Mismatch(it->second.contract, other->second.contract) +
                              contracts::Mismatch(other->second.contract, it->second.contract);
      EXPECT_EQ(why, "") << std::hex << std::uppercase << it->first << "\n  " << Where(it->second) << ": "
                         << contracts::Describe(it->second.contract) << "\n  " << Where(other->second)
                         << ": " << contracts::Describe(other->second.contract);
    }
  }
}

}  // namespace
