// Costs of the guest runtime's basic operations against their host equivalents.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"

namespace {

constexpr uint32_t kBuffer = 0x01000000;
constexpr uint32_t kWords = 64 * 1024;  // 256 KiB: stays in cache
constexpr uint32_t kStackTop = 0x00F00000;

__attribute__((noinline)) uint32_t AddOne(uint32_t v) { return v + 1; }
GUEST_ROUTINE(0x11000, AddOne, guest::Cdecl);

// The same routine bound as the title's routines are (a typed frame), called through the
// table as the title calls a virtual slot.
__attribute__((noinline)) uint32_t AddOneTyped(uint32_t v) { return v + 1; }
[[maybe_unused]] const guest::Binding<&AddOneTyped, guest::Cdecl, guest::TypedFrame> kAddOneTyped(
    0x11020, "AddOneTyped", dispatch::Kind::Translated, __FILE__, __LINE__);

void RawHost(X86Context& c) {
  c.eax = memory::Load32(c.esp + 4) + 1;
  c.esp += 4;
}
GUEST_ROUTINE(0x11010, RawHost, guest::Raw);

void Setup() {
  memory::Reserve();
  memory::FillGuest(kBuffer, 1, kWords * 4);
}

// Sum and increment every word through guest addresses.
void BM_GuestLoadStore(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kWords; ++i) {
      uint32_t a = kBuffer + 4 * i;
      uint32_t v = memory::Load32(a);
      sum += v;
      memory::Store32(a, v + 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_GuestLoadStore);

// The same through a raw host pointer into the same buffer.
void BM_RawLoadStore(benchmark::State& state) {
  Setup();
  uint32_t* p = reinterpret_cast<uint32_t*>(memory::Host(kBuffer));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kWords; ++i) {
      uint32_t v = p[i];
      sum += v;
      p[i] = v + 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_RawLoadStore);

// A typed call through the dispatch table: arguments pushed on the guest stack, the
// table looked up, the routine's binding reads them back and pops.
void BM_IndirectCall(benchmark::State& state) {
  Setup();
  X86Context c;
  c.esp = kStackTop;
  uint32_t v = 0;
  for (auto _ : state) {
    v = guest::CallAt<guest::Cdecl, uint32_t(uint32_t)>(c, 0x11000, v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_IndirectCall);

void BM_IndirectCallTyped(benchmark::State& state) {
  Setup();
  X86Context c;
  c.esp = kStackTop;
  uint32_t v = 0;
  for (auto _ : state) {
    v = guest::CallAt<guest::Cdecl, uint32_t(uint32_t)>(c, 0x11020, v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_IndirectCallTyped);

void BM_DirectCall(benchmark::State& state) {
  uint32_t v = 0;
  for (auto _ : state) {
    v = AddOne(v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_DirectCall);

// The host's way in: registers saved and restored around the call.
void BM_CallGuestRoundTrip(benchmark::State& state) {
  Setup();
  X86Context c;
  c.esp = kStackTop;
  uint32_t v = 0;
  for (auto _ : state) {
    v = dispatch::CallGuest(c, 0x11010, {v});
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CallGuestRoundTrip);

// Prints each run as the console reporter does and keeps its CPU time per iteration, so that
// the ratios come out of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, their median.
    for (const Run& r : runs) {
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        median_[name] = r.GetAdjustedCPUTime();
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        cpu_[name] = r.GetAdjustedCPUTime();
    }
    for (const auto& [name, t] : median_) cpu_[name] = t;
  }
  void PrintRatio(const char* label, const std::string& a, const std::string& b) const {
    auto x = cpu_.find(a), y = cpu_.find(b);
    if (x != cpu_.end() && y != cpu_.end() && y->second > 0)
      std::printf("ratio %-40s %6.2fx\n", label, x->second / y->second);
  }

 private:
  std::map<std::string, double> cpu_, median_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("indirect / direct call (guest frame)", "BM_IndirectCall", "BM_DirectCall");
  reporter.PrintRatio("indirect / direct call (typed frame)", "BM_IndirectCallTyped", "BM_DirectCall");
  reporter.PrintRatio("guest / raw load and store", "BM_GuestLoadStore", "BM_RawLoadStore");
  benchmark::Shutdown();
  return 0;
}
