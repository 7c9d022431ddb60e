// What the locators' kinds cost over long routines of an image of crafted code: one straight run
// of 1,000 to 8,000 instructions (float reads, products, stores and calls among them), a routine of
// 100 to 800 sequential tests (a compare and a branch past a body, then a call every way makes), a
// routine of 100 to 800 tests whose ways each hand a text of their own to one call they share after
// a long stretch of code, and a routine of 1,500 or 3,000 calls into long branching routines,
// resolved as the start resolves the game's data: one reading of the image for all of its locators.
// Each timed pass reads the image afresh (a new reading, so nothing of an earlier pass is kept).
//
// build/bench/bench/locators_bench [--benchmark_filter=...]; it ends with the ratio of each
// kind's time at the largest size to its time at half of it.
//
// build/bench/bench/locators_bench --one-pass [REGEX] resolves each case whose name
// (shape/kind/size) the regular expression finds, once, in a routine of its own (OnePass), and
// prints its name and what it found; --list prints the names. Under callgrind with
// --collect-atstart=no --toggle-collect='*OnePass*' that counts the instructions of the passes
// alone, which no load of the machine changes (scripts/locator-instructions.sh counts each case so
// and prints the ratios).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"

namespace {

constexpr uint32_t kCode = 0x00400000, kCodeSize = 0x00100000;
constexpr uint32_t kReadOnly = 0x00600000, kWritable = 0x00700000, kDataSize = 0x00040000;
// The routines: the long one read, a callee that hands on an address and a leaf it calls.
constexpr uint32_t kRoutine = kCode, kCallee = kCode + 0xF0000, kLeaf = kCode + 0xF0100;
// The floats read (one per step), a factor, the texts handed to the calls, and the variables
// the code stores to and tests.
constexpr uint32_t kFloats = kReadOnly, kFactor = kReadOnly + 0x10000, kTexts = kReadOnly + 0x20000;
constexpr uint32_t kStores = kWritable, kTested = kWritable + 0x30000;
// The crafted disc's routine: its calls go into a chain of branching code, each to an entry of
// its own, each entry's routine running on to the chain's next return (kChainLength tests on).
constexpr uint32_t kChain = kCode + 0x10000;
constexpr uint32_t kChainLength = 2000;

// Code assembled at a guest address.
struct Assembler {
  uint32_t at;
  std::vector<uint8_t> b;
  uint32_t Here() const { return at + uint32_t(b.size()); }
  Assembler& Raw(std::initializer_list<uint8_t> x) {
    b.insert(b.end(), x);
    return *this;
  }
  Assembler& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Assembler& Call(uint32_t target) {
    const uint32_t next = Here() + 5;
    return Raw({0xE8}).Word(target - next);
  }
  Assembler& Jump(uint32_t target) {
    const uint32_t next = Here() + 5;
    return Raw({0xE9}).Word(target - next);
  }
};

// An image of crafted code and data in host buffers, with the view the engine reads it through.
class CraftedImage {
 public:
  CraftedImage() : code_(kCodeSize, 0xCC), readOnly_(kDataSize, 0), writable_(kDataSize, 0) {
    view_.sections = {{kCode, kCode + kCodeSize, false, true},
                      {kReadOnly, kReadOnly + kDataSize, false, false},
                      {kWritable, kWritable + kDataSize, true, false}};
    view_.codeBegin = kCode;
    view_.codeEnd = kCode + kCodeSize;
    view_.read = [this](void* to, uint32_t address, uint64_t bytes) { return Read(to, address, bytes); };
    view_.routineAt = [](uint32_t) { return false; };
    view_.knownDataStart = [](uint32_t) { return false; };
    view_.knownImageValueAt = [](uint32_t) { return false; };
    view_.declarationNameAt = [](uint32_t) { return std::string("a neighbour"); };
    // The callee hands on the first text and calls the leaf; the leaf returns.
    Assembler callee{kCallee, {}};
    callee.Raw({0x68}).Word(kTexts).Call(kLeaf).Raw({0x83, 0xC4, 0x04, 0xC3});
    Plant(callee);
    Plant(Assembler{kLeaf, {0xC3}});
    for (uint32_t k = 0; k < kDataSize / 4; ++k) {
      const float f = 1.0f + float(k);
      std::memcpy(&readOnly_[4 * k], &f, 4);
    }
  }
  void Plant(const Assembler& a) { std::memcpy(&code_[a.at - kCode], a.b.data(), a.b.size()); }
  const guest::ImageView& View() const { return view_; }

 private:
  bool Read(void* to, uint32_t address, uint64_t bytes) const {
    for (const auto& [begin, data] : {std::pair{kCode, &code_}, {kReadOnly, &readOnly_}, {kWritable, &writable_}})
      if (address >= begin && address + bytes <= begin + data->size()) {
        std::memcpy(to, data->data() + (address - begin), bytes);
        return true;
      }
    return false;
  }
  std::vector<uint8_t> code_, readOnly_, writable_;
  guest::ImageView view_;
};

// A straight run of about `instructions` instructions: steps of six, each reading a float of its
// own, multiplying it by the factor, storing the product into a variable and handing a text of its
// own to the callee.
constexpr uint32_t kStepLength = 6;
std::unique_ptr<CraftedImage> StraightRun(uint32_t instructions) {
  auto image = std::make_unique<CraftedImage>();
  Assembler a{kRoutine, {}};
  for (uint32_t k = 0; k < instructions / kStepLength; ++k) {
    a.Raw({0xD9, 0x05}).Word(kFloats + 4 * k);             // fld dword [float k]
    a.Raw({0xD8, 0x0D}).Word(kFactor);                     // fmul dword [factor]
    a.Raw({0xD9, 0x1D}).Word(kStores + 4 * k);             // fstp dword [variable k]
    a.Raw({0x68}).Word(kTexts + 16 * k).Call(kCallee);     // push text k; call the callee
    a.Raw({0x83, 0xC4, 0x04});                             // add esp, 4
  }
  a.Raw({0xC3});
  image->Plant(a);
  return image;
}

// A routine of `tests` sequential tests of a variable: cmp [variable], k + 1; jne past a body
// that reads float k, stores it and hands text k to the callee; then a call of the callee, handed
// a text of its own, that every way makes.
std::unique_ptr<CraftedImage> SequentialTests(uint32_t tests) {
  auto image = std::make_unique<CraftedImage>();
  Assembler a{kRoutine, {}};
  for (uint32_t k = 0; k < tests; ++k) {
    a.Raw({0x81, 0x3D}).Word(kTested).Word(k + 1);  // cmp dword [tested], k + 1
    a.Raw({0x75, 0x19});                            // jne past the body (25 bytes)
    a.Raw({0xD9, 0x05}).Word(kFloats + 4 * k);      // fld dword [float k]
    a.Raw({0xD9, 0x1D}).Word(kStores + 4 * k);      // fstp dword [variable k]
    a.Raw({0x68}).Word(kTexts + 16 * k).Call(kCallee);
    a.Raw({0x83, 0xC4, 0x04});                      // add esp, 4
    a.Raw({0x68}).Word(kTexts + 16 * (k + 1024)).Call(kCallee);  // every way makes this call
    a.Raw({0x83, 0xC4, 0x04});
  }
  a.Raw({0xC3});
  image->Plant(a);
  return image;
}

// A routine of `tests` tests of a variable whose ways share one call: cmp [variable], k + 1; jne
// past a push of text k and a jump to the shared call; after the last test a text of its own, then
// the shared stretch (a float read and dropped, `tests` times) and the call, so that each way hands
// its own text to the call a long way after it leaves for it.
std::unique_ptr<CraftedImage> SharedCall(uint32_t tests) {
  auto image = std::make_unique<CraftedImage>();
  constexpr uint32_t kTestLength = 22;  // cmp (10), jne (2), push (5), jmp (5)
  const uint32_t shared = kRoutine + kTestLength * tests + 5;
  Assembler a{kRoutine, {}};
  for (uint32_t k = 0; k < tests; ++k) {
    a.Raw({0x81, 0x3D}).Word(kTested).Word(k + 1);  // cmp dword [tested], k + 1
    a.Raw({0x75, 0x0A});                            // jne past the push and the jump
    a.Raw({0x68}).Word(kTexts + 16 * k);            // push text k
    a.Jump(shared);                                 // jmp to the shared stretch
  }
  a.Raw({0x68}).Word(kTexts + 16 * tests);  // the last way's own text
  for (uint32_t k = 0; k < tests; ++k) {
    a.Raw({0xD9, 0x05}).Word(kFloats + 4 * k);  // fld dword [float k]
    a.Raw({0xDD, 0xD8});                        // fstp st(0)
  }
  a.Call(kCallee).Raw({0x83, 0xC4, 0x04, 0xC3});
  image->Plant(a);
  return image;
}

// A routine of `calls` calls, each into a routine of its own of the chain of branching code (test
// eax against a number, return when equal), whose routines run on to the chain's next return; the
// first call is handed a text.
std::unique_ptr<CraftedImage> CallsIntoLongRoutines(uint32_t calls) {
  auto image = std::make_unique<CraftedImage>();
  Assembler chain{kChain, {}};
  std::vector<uint32_t> entries;
  for (uint32_t k = 0; k < calls; ++k) {
    if (k % kChainLength == 0 && k) chain.Raw({0xC3});
    entries.push_back(chain.Here());
    chain.Raw({0x3D}).Word(0x1000 + k);  // cmp eax, number
    chain.Raw({0x74, 0x01});             // je past the next step
    chain.Raw({0x90});                   // nop
  }
  chain.Raw({0xC3});
  image->Plant(chain);
  // push a text; call entry 0; add esp, 4; then call entry k for each other k; ret.
  Assembler a{kRoutine, {}};
  a.Raw({0x68}).Word(kTexts).Call(entries[0]).Raw({0x83, 0xC4, 0x04});
  for (uint32_t k = 1; k < calls; ++k) a.Call(entries[k]);
  a.Raw({0xC3});
  image->Plant(a);
  return image;
}

using Shape = std::unique_ptr<CraftedImage> (*)(uint32_t);

// A locator of each kind, for a routine of `steps` steps: they look for the step in the middle.
struct Kind {
  const char* name;
  guest::Locator (*make)(uint32_t steps);
};

const Kind kStraightKinds[] = {
    {"FloatRead", [](uint32_t n) { return guest::FloatRead(kRoutine, n); }},
    {"FloatRead.For", [](uint32_t n) { return guest::FloatRead(kRoutine, n).For(guest::kMultiplied); }},
    {"FloatRead.For.EveryUse", [](uint32_t n) { return guest::FloatRead(kRoutine, n).For(guest::kMultiplied).EveryUse(); }},
    {"FloatRead.UnlessAWordIs", [](uint32_t n) { return guest::FloatRead(kRoutine, n).UnlessAWordIs(guest::kEqual, 5); }},
    {"FloatRead.OnEveryPath", [](uint32_t n) { return guest::FloatRead(kRoutine, n).For(guest::kMultiplied).OnEveryPath(); }},
    {"FloatRead.WhenArgument", [](uint32_t n) { return guest::FloatRead(kRoutine, n).WhenArgument(0, 1); }},
    {"CallArgument", [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0); }},
    {"CallArgument.UnlessAWordIs",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).UnlessAWordIs(guest::kEqual, 5); }},
    {"CallArgument.OnEveryPath", [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).OnEveryPath(); }},
    {"PushedAddress.ThroughCallOnEveryPath",
     [](uint32_t n) { return guest::PushedAddress(kRoutine, 1).ThroughCallOnEveryPath(n / 2); }},
    {"PushedAddress", [](uint32_t n) { return guest::PushedAddress(kRoutine, n / 2); }},
    {"CallArgument.InTheOrderTheyRun",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).InTheOrderTheyRun(); }},
};

const Kind kTestKinds[] = {
    {"FloatRead", [](uint32_t n) { return guest::FloatRead(kRoutine, n / 2); }},
    {"FloatRead.For", [](uint32_t n) { return guest::FloatRead(kRoutine, n / 2).For(guest::kStored); }},
    {"FloatRead.For.EveryUse", [](uint32_t n) { return guest::FloatRead(kRoutine, n / 2).For(guest::kStored).EveryUse(); }},
    {"FloatRead.WhereAWordIs", [](uint32_t n) { return guest::FloatRead(kRoutine, 1).WhereAWordIs(guest::kEqual, n / 2); }},
    {"FloatRead.OnEveryPath", [](uint32_t) { return guest::FloatRead(kRoutine, 1).OnEveryPath(); }},
    {"FloatRead.WhenTheVariableIs", [](uint32_t n) { return guest::FloatRead(kRoutine, 1).WhenTheVariableIs(n / 2); }},
    {"CallArgument", [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0); }},
    {"CallArgument.WhereAWordIs",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, 1, 0).WhereAWordIs(guest::kEqual, n / 2); }},
    {"CallArgument.OnEveryPath", [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).OnEveryPath(); }},
    {"PushedAddress.ThroughCallOnEveryPath",
     [](uint32_t n) { return guest::PushedAddress(kRoutine, 1).ThroughCallOnEveryPath(n / 2); }},
    {"TestedWord", [](uint32_t n) { return guest::TestedWord(kRoutine, n / 2, 1); }},
    {"CallArgument.InTheOrderTheyRun",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).InTheOrderTheyRun(); }},
    {"CallArgument.OnEveryPath.InTheOrderTheyRun",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).OnEveryPath().InTheOrderTheyRun(); }},
};

// Over the ways into a shared call: each way's own argument, those of the image's read-only data,
// those where a word was found equal to a number, and the ways in the order they run.
const Kind kSharedKinds[] = {
    {"CallArgument", [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0); }},
    {"CallArgument.DataArgumentOnly",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).DataArgumentOnly(); }},
    {"CallArgument.WhereAWordIs",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, 1, 0).WhereAWordIs(guest::kEqual, n / 2); }},
    {"CallArgument.InTheOrderTheyRun",
     [](uint32_t n) { return guest::CallArgument(kRoutine, kCallee, n / 2, 0).InTheOrderTheyRun(); }},
};

// The locators the start would resolve over the crafted disc's routine: one that walks every
// routine it calls, one that follows its floats' uses and one that reads its calls' arguments.
const Kind kCallKinds[] = {
    {"PushedAddress.ThroughCallThatCalls", [](uint32_t) { return guest::PushedAddress(kRoutine, 1).ThroughCallThatCalls(kLeaf, 1); }},
    {"PushedAddress", [](uint32_t) { return guest::PushedAddress(kRoutine, 1); }},
    {"CallArgument", [](uint32_t) { return guest::CallArgument(kRoutine, guest::kAnyTitleRoutine, 1, 0); }},
};

const CraftedImage& ImageOf(Shape shape, uint32_t size) {
  static std::map<std::pair<Shape, uint32_t>, std::unique_ptr<CraftedImage>> images;
  auto& image = images[{shape, size}];
  if (!image) image = shape(size);
  return *image;
}

// One case: the locators resolved over a shape of one size, in one reading (as the start reads
// them); a case of the crafted disc runs once for each figure.
struct Case {
  std::string name;  // shape/kind
  Shape shape;
  uint32_t size;
  std::vector<guest::Locator> locators;
  bool once = false;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Kind& k : kStraightKinds)
    for (uint32_t size : {1000u, 2000u, 4000u, 8000u})
      cases.push_back({std::string("StraightRun/") + k.name, StraightRun, size, {k.make(size / kStepLength)}});
  for (const Kind& k : kTestKinds)
    for (uint32_t size : {100u, 200u, 400u, 800u})
      cases.push_back({std::string("SequentialTests/") + k.name, SequentialTests, size, {k.make(size)}});
  for (const Kind& k : kSharedKinds)
    for (uint32_t size : {100u, 200u, 400u, 800u})
      cases.push_back({std::string("SharedCall/") + k.name, SharedCall, size, {k.make(size)}});
  for (uint32_t size : {1500u, 3000u}) {
    std::vector<guest::Locator> all;
    for (const Kind& k : kCallKinds) {
      cases.push_back({std::string("CallsIntoLongRoutines/") + k.name, CallsIntoLongRoutines, size, {k.make(size)}, true});
      all.push_back(k.make(size));
    }
    // The three together in one reading, as the start reads them.
    cases.push_back({"CallsIntoLongRoutines/TheStart", CallsIntoLongRoutines, size, all, true});
  }
  return cases;
}

// A pass: a fresh reading of the image resolving the case's locators; what the last found.
[[gnu::noinline]] guest::Found OnePass(const CraftedImage& image, const std::vector<guest::Locator>& locators) {
  guest::LocatorReading reading(image.View());
  guest::Found found;
  for (const guest::Locator& l : locators) found = reading.Find(l);
  return found;
}

// Each pass resolves the case over a fresh reading of the image; what it found is kept in the
// benchmark's label (the why of a locator that found nothing).
void Resolve(benchmark::State& state, const Case& c) {
  const CraftedImage& image = ImageOf(c.shape, c.size);
  guest::Found found;
  for (auto _ : state) {
    found = OnePass(image, c.locators);
    benchmark::DoNotOptimize(found.address);
  }
  state.SetLabel(found.why.empty() ? "found" : found.why.substr(0, 120));
}

void Register(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto* b = benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& s) { Resolve(s, c); });
    b->Arg(c.size)->Unit(benchmark::kMillisecond);
    if (c.once) b->Iterations(1);
  }
}

// --one-pass: each case the pattern finds in its name (shape/kind/size), resolved once in OnePass;
// --list: only the names.
int OnePassEach(const std::vector<Case>& cases, const std::string& pattern, bool list) {
  const std::regex wanted(pattern);
  for (const Case& c : cases) {
    const std::string name = c.name + "/" + std::to_string(c.size);
    if (!std::regex_search(name, wanted)) continue;
    if (list) {
      std::printf("%s\n", name.c_str());
      continue;
    }
    const CraftedImage& image = ImageOf(c.shape, c.size);
    const guest::Found found = OnePass(image, c.locators);
    std::printf("%s %s\n", name.c_str(), found.why.empty() ? "found" : found.why.substr(0, 120).c_str());
    std::fflush(stdout);
  }
  return 0;
}

// Prints, for each benchmark, the fastest of its repetitions at each size (--benchmark_repetitions)
// and its time at the largest size against its time at half of it.
class Ratios : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      double& t = times_[r.run_name.function_name][std::stoul(r.run_name.args)];
      const double now = r.GetAdjustedRealTime();
      t = t == 0 ? now : std::min(t, now);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, bySize] : times_) {
      std::printf("fastest %s:", name.c_str());
      for (const auto& [size, t] : bySize) std::printf(" %lu %.3f ms", size, t);
      std::printf("\n");
      if (bySize.size() < 2) continue;
      const auto last = std::prev(bySize.end()), half = bySize.find(last->first / 2);
      if (half == bySize.end()) continue;
      std::printf("ratio %s %lu / %lu: %.2f\n", name.c_str(), last->first, half->first, last->second / half->second);
    }
  }

 private:
  std::map<std::string, std::map<unsigned long, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<Case> cases = Cases();
  if (argc >= 2 && (std::string(argv[1]) == "--one-pass" || std::string(argv[1]) == "--list"))
    return OnePassEach(cases, argc >= 3 ? argv[2] : "", std::string(argv[1]) == "--list");
  Register(cases);
  benchmark::Initialize(&argc, argv);
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
