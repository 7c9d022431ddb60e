#include "host/locators/selector_reading.h"

#include <Zydis/Mnemonic.h>

#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/reasons.h"
#include "host/locators/reference_readers.h"

namespace guest::locators {

// --- Read with a selector held at a value.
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

std::optional<uint32_t> KnownReference(const x86::KnownFlow& known, const x86::RoutineFlow* flow, const x86::Walk& walk,
                                       size_t i, Reference kind) {
  const x86::Instruction& in = walk.instructions[i];
  const x86::Operand* m = in.Memory();
  // A float of either unit's (not an integer an x87 step loads or takes).
  if ((kind == Reference::kFloatRead || kind == Reference::kDoubleRead) && m && !m->Absolute() &&
      FloatOperandRead(in, kind == Reference::kFloatRead ? 32 : 64))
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

}  // namespace guest::locators
