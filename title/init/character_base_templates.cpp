// Particle templates of the character base layer and of NpcType02. 0x1128E3 holds 0x453AD0
// and 0x453B28 together and emits them in turn.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kCharacterBaseTemplates[] = {
    Built(0x17A411, 0x4537B0, {25, 0, 50, 200, 200, 0, 200, 0}, {Image(0x1B4A58), Image(0x1B4FD4), kZeroOperand}, 1, 1, 4),
    Built(0x17A450, 0x453808, {25, 0, 50, 80, 200, 0, 200, 20}, {Image(0x1B4A58), Image(0x1B4FD4), kZeroOperand}, 1, 0, 4),
    Built(0x17A490, 0x453860, {200, 100, 200, 0, 200, 100, 200, 255}, {kZeroOperand, Image(0x1B4788), kZeroOperand}, 1, 1, 8),
    DecodedWith(0x17A4CF, 0x4538B8, 2, 2, 6, {100, 200, 100, 36, 100, 100, 200, 0}),
    DecodedWith(0x17A514, 0x453910, 1, 1, 6, {100, 200, 100, 36, 100, 100, 200, 0}),
    Built(0x17A555, 0x453968, {80, 70, 255, 255, 60, 90, 120, 150}, {Image(0x1B58D8), kZeroOperand, kZeroOperand}, 1, 1, 6),
    Decoded(0x17A596, 0x4539C0, 2, 1, 6),
    DecodedWith(0x17A5F5, 0x453A78, 2, 1, 6, {100, 100, 255, 0, 100, 100, 255, 0}, 0xF7),
    Built(0x17A636, 0x453AD0, {100, 100, 255, 100, 100, 100, 255, 0}, {Image(0x1B4A6C), Image(0x1B4FF8), kZeroOperand}, 1, 2, 6),
    Built(0x17A676, 0x453B28, {100, 100, 100, 100, 100, 100, 100, 0}, {Image(0x1B4A6C), Image(0x1B4FF8), kZeroOperand}, 1, 2, 6),
    DecodedWith(0x17A6B1, 0x453B80, 1, 1, 6, {100, 100, 255, 0, 100, 100, 255, 0}, 0xF7),
    DecodedWith(0x17A6F2, 0x453BD8, 1, 1, 6, {80, 70, 0, 0, 60, 90, 120, 0}, 0x73),
    DecodedWith(0x17A731, 0x453C30, 1, 1, 9, {100, 100, 255, 0, 100, 100, 255, -5}, 0xF7),
    DecodedWith(0x17A772, 0x453C88, 0, 1, 9, {100, 100, 255, 0, 100, 100, 255, 0}, 0xF7),
    Built(0x17A7B2, 0x453CE0, {239, 239, 255, 0, 0, 77, 255, 219}, {Image(0x1B58B0), kZeroOperand, kZeroOperand}, 0, 2, 8),
    DecodedWith(0x17A7F2, 0x453D38, 1, 1, 6, {80, 70, 0, 0, 60, 90, 120, 0}, 0x73),
    DecodedWith(0x17A83B, 0x453D90, 1, 1, 6, {80, 70, 0, 0, 60, 90, 120, 0}, 0x73),
    Built(0x17A87D, 0x453DE8, {255, 140, 30, 130, 255, 255, 255, 255}, {Image(0x1B7AF0), Image(0x1B7AF4), Image(0x1C87A8)}, 1, 2, 0),
    Built(0x17A8C6, 0x453E40, {75, 75, 255, 32, 75, 150, 255, 72}, {kZeroOperand, Image(0x1C83C4), kZeroOperand}, 0, 1, 6),
    Decoded(0x17A907, 0x453E98, 1, 1, 6),
    Built(0x17A94C, 0x453EF0, {80, 90, 180, 75, 150, 150, 255, -32}, {Image(0x1B49C8), Image(0x1B4B34), Image(0x1B49F4)}, 1, 1, 5),
    DecodedWith(0x17A9C3, 0x453F58, 2, 1, 9, {100, 100, 255, 0, 100, 100, 255, 0}, 0xF7),
    DecodedWith(0x17AA08, 0x453FB0, 0, 1, 9, {100, 100, 255, 0, 100, 100, 255, 0}, 0xF7),
};
// Constructing this object makes the rows reachable: for each one it files the row under its
// initialiser address and binds that address to the shared routine. When the title calls 0x17A636,
// for example, the routine finds the row by the instruction pointer and builds the template at
// 0x453AD0. The index keeps pointers to the rows, not copies, so the table must have static
// storage and outlive every lookup. Being constexpr, it is ready before this constructor runs. Two
// rows with the same initialiser would leave the later one in force.
const EffectTemplateBindings kCharacterBaseTemplatesBound(kCharacterBaseTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
