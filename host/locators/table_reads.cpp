#include "host/locators/table_reads.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "host/locators/code_paths.h"
#include "host/locators/last_step.h"
#include "host/locators/image_view.h"
#include "host/locators/reasons.h"
#include "host/locators/value_following.h"

namespace guest::locators {

namespace {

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

}  // namespace

bool IndexIsAVariable(const RoutineCode& c, size_t i) {
  const x86::Operand* m = c.walk.instructions[i].Memory();
  if (!m || m->index >= 8) return false;
  return c.flow.Before(c.walk, i, c.callee).registers[m->index].from.has_value();
}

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

Found RecordsOf(const Locator& l, uint32_t routine, const std::string& kind, std::vector<uint32_t> references) {
  Found f;
  const uint32_t stride = l.recordStride, count = uint32_t(references.size());
  if (!l.total || count < 2 || l.nth == 0 || l.nth > count) {
    f.why = Why("routine %08X refers to the image's read-only data by %s %u times; this locator wants record %u of %u",
                routine, kind.c_str(), count, l.nth, l.total);
    return f;
  }
  std::sort(references.begin(), references.end());
  NoteCandidates(f, std::vector<std::optional<uint32_t>>(references.begin(), references.end()), Chosen::kByRecord);
  for (uint32_t k = 1; k < count; ++k)
    if (uint64_t(references[k]) != uint64_t(references[0]) + uint64_t(k) * stride) {
      f.why = Why("the %u addresses routine %08X refers to by %s are not the %u records of one table %u bytes apart: "
                  "after %08X comes %08X", count, routine, kind.c_str(), count, stride, references[k - 1], references[k]);
      return f;
    }
  f.address = references[0] + (l.nth - 1) * stride;
  return f;
}

namespace {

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
// does to it on those ways is a step by a number (add, sub, inc, dec) or the pop that gives a
// caller's value back; nothing otherwise. A start from which every way to the read passes another
// setting of the register (a loop of its own before this one, stepping the same register) is not
// this one's, nor is what the register held for other work before the start (a frame's address,
// with the frame pointer taking a register of its own).
std::optional<int32_t> StepStart(const x86::Walk& walk, uint8_t r, size_t read) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  std::vector<std::pair<size_t, std::optional<int32_t>>> settings;  // a number, or anything else
  for (size_t k = 0; k < code.size(); ++k) {
    const x86::Instruction& in = code[k];
    if (!in.Writes(r)) continue;  // read as it is, or as a base or index of a memory operand
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    const bool toR = a && a->kind == x86::Operand::Kind::kGeneral && a->reg == r && a->bits == 32;
    const bool byNumber = b && b->kind == x86::Operand::Kind::kImmediate;
    if (toR && in.mnemonic == ZYDIS_MNEMONIC_MOV && byNumber) {
      settings.push_back({k, int32_t(b->immediate)});
    } else if (toR && in.mnemonic == ZYDIS_MNEMONIC_XOR && b && b->kind == x86::Operand::Kind::kGeneral && b->reg == r) {
      settings.push_back({k, 0});
    } else if (toR && (((in.mnemonic == ZYDIS_MNEMONIC_ADD || in.mnemonic == ZYDIS_MNEMONIC_SUB) && byNumber) ||
                       in.mnemonic == ZYDIS_MNEMONIC_INC || in.mnemonic == ZYDIS_MNEMONIC_DEC)) {
      // a step
    } else if (toR && in.mnemonic == ZYDIS_MNEMONIC_POP) {
      // the pop that gives a caller's value back at the end
    } else {
      settings.push_back({k, std::nullopt});  // anything else may change it
    }
  }
  // The settings from which the read is reached without passing another setting.
  std::vector<bool> isSetting(code.size(), false);
  for (const auto& s : settings) isSetting[s.first] = true;
  std::optional<int32_t> start;
  size_t reaching = 0;
  for (const auto& [from, number] : settings) {
    std::vector<bool> seen(code.size(), false);
    std::vector<size_t> work{from};
    bool reaches = false;
    while (!work.empty() && !reaches) {
      const size_t k = work.back();
      work.pop_back();
      for (const std::optional<size_t>& next : WaysOn(walk, k)) {
        if (!next || seen[*next]) continue;
        if (*next == read) reaches = true;
        if (isSetting[*next]) continue;
        seen[*next] = true;
        work.push_back(*next);
      }
    }
    if (!reaches) continue;
    if (!number) return std::nullopt;
    start = number;
    ++reaching;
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
    case Reference::kDoubleRead:
      if (FloatOperandRead(in, l.kind == Reference::kFloatRead ? 32 : 64)) return table;
      break;
    case Reference::kWordRead:
      if (o == 0x8B || (o == 0xFF && in.Reg() == 6) || FloatWordLoad(in)) return table;
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace

Found WalkedRecords(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk, const std::string& kind,
                    const std::vector<uint32_t>& direct, bool* oneTable) {
  Found f;
  std::set<uint32_t> tables;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const std::optional<uint32_t> table = WalkedTableOf(walk, i, l);
    if (!table || !InReadOnlyData(r.image, *table)) continue;
    if (l.uses || l.partners || l.turned || l.intoField) {
      const UseDetail d = FollowUse(CodeOf(r, walk), i);
      if ((l.uses && !(d.use & l.uses)) || !TakenAsAsked(l, d, r.image.knownDataStart)) continue;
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
  std::vector<std::optional<uint32_t>> records;
  for (uint32_t k = 0; k < std::max(l.total, l.nth); ++k) records.push_back(table + k * l.recordStride);
  NoteCandidates(f, records, Chosen::kByRecord);
  f.address = table + (l.nth - 1) * l.recordStride;
  f.reached = routine;
  return f;
}

}  // namespace guest::locators
