// Particle templates of powers 1 to 3, 17, 28, 45, 52, 48, 46, 40 and 16.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kPowerTemplatesSecond[] = {
    Built(0x174F5E, 0x44D3F0, {200, 250, 220, 128, 0, 150, 0, 32}, {Image(0x1B4FD4), kZeroOperand, Image(0x1BEF9C)}, 0, 1, 2),
    DecodedWith(0x174FAA, 0x44D448, 0, 1, 9, {255, 255, 0, 20, 255, 255, 0, 20}),
    Built(0x174FE8, 0x44D4A0, {250, 250, 120, 20, 255, 255, 255, 0}, {Image(0x1B4FF8), Image(0x1B49F4), kZeroOperand}, 1, 0, 9),
    Decoded(0x175029, 0x44D4F8, 0, 1, 9),
    DecodedWith(0x17506A, 0x44D550, 2, 0, 9, {250, 250, 120, 20, 255, 255, 255, 0}),
    DecodedWith(0x1750AB, 0x44D5A8, 1, 2, 8, {250, 250, 120, 20, 255, 255, 255, 0}),
    Built(0x1750ED, 0x44D600, {30, 20, 10, 64, 40, 40, 40, 0}, {Image(0x1BF070), Image(0x1B4A6C), kOneOperand}, 2, 0, 2),
    Decoded(0x175145, 0x44D678, 1, 2, 6),
    Decoded(0x17518E, 0x44D6D0, 2, 1, 9),
    Decoded(0x1751D9, 0x44D748, 2, 1, 2),
    Built(0x17521E, 0x44D7A0, {375, 267, 92, 128, 55, 55, 4, 0}, {Image(0x1B4FD4), Image(0x1B4B2C), Image(0x1B7F88)}, 2, 2, 0),
    Decoded(0x175269, 0x44D7F8, 1, 1, 2),
    Built(0x1752AA, 0x44D850, {255, 255, 255, 24, 0, 0, 0, 0}, {Image(0x1B49F4), kZeroOperand, kZeroOperand}, 1, 2, 2),
    Decoded(0x1752E4, 0x44D8A8, 1, 1, 6),
    Decoded(0x175326, 0x44D900, 2, 1, 6),
    Decoded(0x17536A, 0x44D968, 2, 1, 8),
    Decoded(0x1753AC, 0x44D9C0, 2, 1, 8),
    Decoded(0x1753EE, 0x44DA18, 1, 2, 9),
    Decoded(0x17542F, 0x44DA70, 2, 1, 9),
    DecodedWith(0x17546D, 0x44DAC8, 1, 1, 6, {180, 180, 140, 75, 145, 145, 36, 12}),
    DecodedWith(0x1754AF, 0x44DB20, 1, 1, 6, {180, 180, 140, 16, 145, 145, 36, 0}),
    Built(0x1754F1, 0x44DB78, {180, 10, 320, 320, 145, 145, 36, 0}, {Image(0x1B4A68), kZeroOperand, kZeroOperand}, 1, 1, 6),
    Decoded(0x175535, 0x44DBD0, 1, 1, 6),
    Decoded(0x175578, 0x44DC28, 1, 1, 6),
    Built(0x1755B6, 0x44DC80, {180, 180, 140, 75, 145, 145, 36, 12}, {Image(0x1B49C8), Image(0x1B4B34), kZeroOperand}, 1, 1, 8),
    DecodedWith(0x1755FC, 0x44DCD8, 1, 1, 8, {180, 180, 140, 75, 145, 145, 36, 12}),
    Built(0x175663, 0x44DD48, {255, 0, 255, 100, 217, 217, 25, 0}, {Image(0x1B49F4), kOneOperand, Image(0x1B49F0)}, 2, 1, 8),
    DecodedWith(0x1756A5, 0x44DDA0, 2, 1, 8, {77, 188, 233, 128, 25, 25, 217, 0}),
    DecodedWith(0x1756F0, 0x44DDF8, 2, 1, 8, {25, 25, 217, 128, 25, 25, 217, 0}),
    DecodedWith(0x175734, 0x44DE50, 1, 1, 9, {133, 56, 38, 60, 74, 57, 452, 0}),
    Built(0x175779, 0x44DEA8, {133, 56, 38, 60, 74, 57, 452, 0}, {Image(0x1B6168), Image(0x1B8D74), kZeroOperand}, 3, 1, 1),
    Built(0x1757BE, 0x44DF00, {233, 156, 138, 20, 74, 57, 452, 0}, {Image(0x1B7AFC), Image(0x1B7AFC), kZeroOperand}, 0, 1, 9),
    DecodedWith(0x17589A, 0x44DF80, 0, 1, 9, {133, 56, 38, 60, 74, 57, 452, 0}),
    DecodedWith(0x1758DE, 0x44DFD8, 1, 1, 9, {133, 56, 38, 60, 74, 57, 452, 0}),
    DecodedWith(0x175923, 0x44E030, 0, 2, 8, {133, 56, 38, 60, 74, 57, 452, 0}),
    DecodedWith(0x175967, 0x44E088, 3, 1, 1, {133, 56, 38, 60, 74, 57, 452, 0}),
    DecodedWith(0x1759AC, 0x44E0E0, 0, 1, 9, {133, 56, 38, 60, 74, 57, 452, 0}),
};
const EffectTemplateBindings kPowerTemplatesSecondBound(kPowerTemplatesSecond, __FILE__, __LINE__);

}  // namespace
}  // namespace init
