#include "host/locators/instruction_numbers.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/locators/last_step.h"
#include "host/locators/reasons.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

namespace {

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

}  // namespace

Found FindNumber(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk) {
  Found f;
  f.reached = routine;
  std::optional<uint32_t> neighbour, secondNeighbour;
  if (!NeighbourOf(r, l, &neighbour, &f.why) || !NeighbourAt(r, l.otherThanToo, &secondNeighbour, &f.why)) return f;
  std::vector<std::pair<uint32_t, uint32_t>> numbers;  // instruction, number
  if (l.kind == Reference::kDividedNumber) {
    for (const auto& [at, n] : DividedNumbers(r, walk))
      if (at != neighbour && at != secondNeighbour) numbers.push_back({at, n});
  }
  for (const x86::Instruction& in : walk.instructions)
    if (const std::optional<uint32_t> n = RoleNumber(in, l); n && in.address != neighbour && in.address != secondNeighbour)
      numbers.push_back({in.address, *n});
  // Among: only the numbers in the range, read as the instruction holds them or as a signed word.
  if (l.among)
    std::erase_if(numbers, [&](const std::pair<uint32_t, uint32_t>& n) {
      const double plain = n.second, signedValue = int32_t(n.second);
      return !(plain >= l.low && plain <= l.high) && !(signedValue >= l.low && signedValue <= l.high);
    });
  const uint32_t count = uint32_t(numbers.size());
  std::string kind = l.kind == Reference::kStoredNumber ? Why("%s at +%u", ReferenceName(l.kind), l.field)
                                                        : std::string(ReferenceName(l.kind));
  if (l.among) kind += ", in " + ShowNumber(l.low) + ".." + ShowNumber(l.high);
  if (l.total && count != l.total) {
    f.why = Why("routine %08X holds %u numbers of the kind (%s), not %u", routine, count, kind.c_str(), l.total);
    return f;
  }
  std::vector<uint32_t> values;
  for (const auto& [at, number] : numbers) values.push_back(number);
  const std::optional<size_t> k = TakeNth(f, l, values, Chosen::kByCodeOrder);
  if (k && ChoosesByPlace(f)) {
    f.why = Why("routine %08X holds %zu distinct numbers of the kind (%s); %s", routine, f.CandidateCount(), kind.c_str(),
                kToldOnlyByPlace);
    return f;
  }
  if (!k) {
    f.why = Why("routine %08X holds %u numbers of the kind (%s); this locator wants number %u%s", routine, count,
                kind.c_str(), l.nth,
                l.fromLast ? " from the last" : "");
    return f;
  }
  const auto& [at, number] = numbers[*k];
  f.address = at;
  f.number = number;
  return f;
}

// Numbers of a record's layout in the instructions that reach its fields.

namespace {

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

}  // namespace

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
  std::vector<uint32_t> values;
  for (const auto& [at, offset] : offsets) values.push_back(offset);
  const std::optional<size_t> k = TakeNth(f, l, values, Chosen::kByCodeOrder);
  if (k && ChoosesByPlace(f)) {
    f.why = Why("routine %08X tests %u fields of a record for %02X; %s", routine, count, l.testMask, kToldOnlyByPlace);
    return f;
  }
  if (!k) {
    f.why = Why("routine %08X tests %u fields of a record for %02X; this locator wants number %u%s", routine, count,
                l.testMask, l.nth, l.fromLast ? " from the last" : "");
    return f;
  }
  const auto& [at, offset] = offsets[*k];
  f.address = at;
  f.number = offset;
  return f;
}

}  // namespace guest::locators
