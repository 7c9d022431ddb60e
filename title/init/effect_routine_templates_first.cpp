// Particle templates of the first effect routines: the point bursts, the two sets of three that
// 0xE890D chooses between by a flag of its own, and the pair that three routines emit together.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kEffectRoutineTemplatesFirst[] = {
    Built(0x1778A9, 0x44FDD0, {0, 50, 100, 200, 0, 0, 100, 0}, {Image(0x1B4A68), Image(0x1B4FD4), kZeroOperand}, 0, 1, 9),
    DecodedWith(0x1778E7, 0x44FE28, 1, 1, 4, {65, 50, 50, 200, 0, 0, 0, 0}, 0x7F),
    DecodedWith(0x177926, 0x44FE80, 0, 1, 9, {65, 50, 50, 75, 0, 0, 0, 0}, 0x7F),
    Built(0x177961, 0x44FED8, {65, 50, 50, 50, 0, 0, 0, -15}, {Image(0x1B4FE8), Image(0x1B49F4), kZeroOperand}, 1, 1, 9),
    Built(0x17799E, 0x44FF30, {200, 40, 0, 100, -64, -64, -64, -64}, {Image(0x1B4A6C), kZeroOperand, kZeroOperand}, 1, 0, 4),
    Decoded(0x1779DA, 0x44FF88, 0, 1, 8),
    Built(0x177A15, 0x44FFE0, {200, 0, 0, 90, 0, 0, 0, 0}, {Image(0x1B4A6C), kZeroOperand, kZeroOperand}, 1, 0, 7),
    Built(0x177A4D, 0x450038, {200, 100, 0, 100, 200, 100, 0, -48}, {Image(0x1B4FF8), kZeroOperand, kZeroOperand}, 1, 1, 8),
    Built(0x177A8A, 0x450090, {10, 10, 10, 255, 5, 5, 5, 0}, {Image(0x1B4A6C), kZeroOperand, kZeroOperand}, 1, 0, 4),
    Built(0x177AC7, 0x4500E8, {200, 0, 0, 90, 0, 0, 0, 0}, {Image(0x1B4A6C), kZeroOperand, kZeroOperand}, 2, 0, 7),
    Built(0x177AFF, 0x450140, {200, 100, 0, 100, 200, 100, 0, -48}, {Image(0x1B4FF8), kZeroOperand, kZeroOperand}, 2, 1, 8),
    Built(0x177B3C, 0x450198, {10, 10, 10, 255, 5, 5, 5, 0}, {Image(0x1B4A6C), kZeroOperand, kZeroOperand}, 2, 0, 4),
    Built(0x177B79, 0x4501F0, {255, 200, 64, 255, 200, 20, 25, 0}, {Image(0x1B8418), Image(0x1B80A8), kZeroOperand}, 1, 1, 2),
    Built(0x177BBE, 0x450248, {240, 90, 32, 200, 200, 2, 2, 170}, {Image(0x1B4FD0), Image(0x1C5760), Image(0x1B8428)}, 2, 2, 2),
    Decoded(0x177C08, 0x4502A0, 1, 1, 9),
    DecodedWith(0x177C4A, 0x4502F8, 2, 1, 5, {75, 75, 200, 50, 75, 75, 200, 0}),
    DecodedWith(0x177C87, 0x450350, 0, 1, 6, {75, 75, 200, 50, 75, 75, 200, 0}),
    Decoded(0x177CC7, 0x4503A8, 0, 0, 8),
    Built(0x177D08, 0x450400, {50, 50, 200, 100, 50, 50, 200, -64}, {Image(0x1B4A74), Image(0x1B49C8), kZeroOperand}, 1, 1, 8),
    Built(0x177D49, 0x450458, {75, 14, 0, 33, 0, 65, 173, 0}, {Image(0x1B4FF8), Image(0x1B4FD4), kZeroOperand}, 1, 1, 5),
};
const EffectTemplateBindings kEffectRoutineTemplatesFirstBound(kEffectRoutineTemplatesFirst, __FILE__, __LINE__);

}  // namespace
}  // namespace init
