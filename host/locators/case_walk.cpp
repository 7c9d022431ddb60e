#include "host/locators/case_walk.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>

#include "host/locators/code_paths.h"
#include "host/locators/image_view.h"
#include "host/locators/reasons.h"

namespace guest::locators {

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
  // An index loaded from a table of bytes (movzx index, byte [bytes + register]: a switch whose values
  // select their cases through a byte each) is that table's byte for the switch's value in the
  // register, and the steps after the load adjust the byte.
  int64_t index = value;
  uint8_t reg = table->index;
  bool byte = false;
  // The bound as a number and whether one was met (not an optional: GCC takes its value for unset
  // on a way where the flag says it is set).
  uint32_t bound = 0;
  bool bounded = false;
  std::optional<uint32_t> bytes;
  int64_t afterBytes = 0;
  std::optional<size_t> k = i;
  for (int steps = 0; steps < 12 && (k = before(*k)); ++steps) {
    const x86::Instruction& in = code[*k];
    const x86::Operand* to = in.Shown(0);
    const x86::Operand* by = in.Shown(1);
    if (in.mnemonic == ZYDIS_MNEMONIC_CMP && to && to->kind == x86::Operand::Kind::kGeneral && to->reg == reg && by &&
        by->kind == x86::Operand::Kind::kImmediate && !bounded) {
      bound = to->bits == 8 ? by->immediate & 0xFF : by->immediate;
      bounded = true;
    }
    if (!in.Writes(reg)) continue;
    if (!to || to->kind != x86::Operand::Kind::kGeneral || to->reg != reg) break;
    const x86::Operand* m = in.Memory();
    const uint8_t code = m ? x86::ByteTableRegister(*m, in.displacementSize) : uint8_t(x86::kNoRegister);
    if (!bytes && in.mnemonic == ZYDIS_MNEMONIC_MOVZX && code != x86::kNoRegister) {
      bytes = uint32_t(m->displacement);
      afterBytes = index - int64_t(value);
      index = value;
      reg = code;
      byte = false;  // a widening met so far was of the byte read, not of the value
      bounded = false;  // a bound met so far was the byte's, not the value's
      continue;
    }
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
  if (bounded && index > int64_t(bound)) {
    *why = Why("the jump table at %08X holds no case of the routine for %u", uint32_t(table->displacement), value);
    return std::nullopt;
  }
  if (bytes) {
    uint8_t selected = 0;
    const uint32_t at = *bytes + uint32_t(index);
    if (index < 0 || index >= int64_t(x86::kMaxCases) || !InReadOnlyData(r.image, at) || !r.image.read(&selected, at, 1)) {
      *why = Why("the byte table at %08X the jump at %08X selects its case by holds no byte for %u", *bytes, jumpAddress,
                 value);
      return std::nullopt;
    }
    index = int64_t(selected) + afterBytes;
  }
  uint32_t target = 0;
  const uint32_t entry = uint32_t(table->displacement) + uint32_t(index) * 4;
  if (index < 0 || index >= int64_t(x86::kMaxCases) || !InReadOnlyData(r.image, entry) ||
      !r.image.read(&target, entry, 4) || std::find(cases.begin(), cases.end(), target) == cases.end()) {
    *why = Why("the jump table at %08X holds no case of the routine for %u", uint32_t(table->displacement), value);
    return std::nullopt;
  }
  return target;
}

namespace {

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

}  // namespace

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

}  // namespace guest::locators
