// Particle templates of the first hero-power classes: powers 8, 4, 6, 5, 7, 54, 15, 10, 33 to 35,
// 18 to 20 and 1 to 3. Power 5 re-fills three of them at run time.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kPowerTemplatesOpening[] = {
    Decoded(0x1743A6, 0x44C4A8, 3, 0, 1),
    Decoded(0x1743EB, 0x44C500, 3, 0, 2),
    Decoded(0x174435, 0x44C558, 1, 0, 9),
    Decoded(0x17447D, 0x44C5B0, 2, 0, 9),
    Built(0x1744C0, 0x44C608, {255, 255, 255, 255, 255, 255, 255, 255}, {Image(0x1B4B28), kZeroOperand, kZeroOperand}, 1, 3, 9),
    Built(0x1744F8, 0x44C660, {255, 150, 150, 64, 200, 100, 100, 64}, {Image(0x1B4B34), Image(0x1B4B34), Image(0x1B8524)}, 1, 0, 9),
    Built(0x174544, 0x44C6B8, {255, 150, 150, 64, 200, 100, 100, 64}, {Image(0x1B4788), Image(0x1B4788), Image(0x1B8524)}, 2, 0, 9),
    Decoded(0x174590, 0x44C710, 1, 0, 9),
    Decoded(0x1745DE, 0x44C768, 2, 0, 1),
    Decoded(0x174627, 0x44C7C0, 2, 1, 1),
    DecodedWith(0x174671, 0x44C818, 1, 1, 4, {250, 100, 100, 164, 250, 0, 0, 132}),
    DecodedWith(0x1746B8, 0x44C870, 1, 3, 4, {250, 100, 100, 255, 250, 0, 0, 132}),
    Decoded(0x1746FF, 0x44C8C8, 1, 1, 9),
    Decoded(0x174742, 0x44C920, 1, 1, 9),
    Decoded(0x174787, 0x44C978, 0, 1, 6),
    Built(0x1747C6, 0x44C9D0, {151, 183, 189, 189, 128, 128, 128, 0}, {Image(0x1BDD60), Image(0x1B7F48), Image(0x1BBF6C)}, 1, 3, 0),
    Decoded(0x174811, 0x44CA28, 3, 0, 4),
    Decoded(0x174850, 0x44CA80, 1, 3, 6),
    Built(0x174890, 0x44CAD8, {200, 50, 50, 100, 200, 50, 50, -64}, {Image(0x1B4FE8), Image(0x1B4994), kZeroOperand}, 1, 1, 8),
    Built(0x1748D1, 0x44CB30, {200, 50, 25, 100, -64, -64, -64, -64}, {Image(0x1B4FE8), Image(0x1B4994), kZeroOperand}, 1, 1, 8),
    Built(0x174912, 0x44CB88, {200, 50, 50, 100, 200, 50, 50, -64}, {Image(0x1B4FF4), Image(0x1B49F4), kZeroOperand}, 0, 1, 8),
    Decoded(0x174953, 0x44CBE0, 1, 0, 7),
    Decoded(0x17498B, 0x44CC38, 1, 1, 8),
    Decoded(0x1749C8, 0x44CC90, 1, 0, 4),
    Built(0x174A05, 0x44CCE8, {255, 0, 0, 26, 200, 20, 10, 26}, {Image(0x1B4A68), Image(0x1B4A68), kZeroOperand}, 0, 0, 6),
    Decoded(0x174A47, 0x44CD40, 0, 1, 6),
    Decoded(0x174A88, 0x44CD98, 1, 2, 6),
    Built(0x174ACB, 0x44CDF0, {151, 183, 189, 189, 128, 128, 128, 0}, {Image(0x1BDD60), Image(0x1B7F48), Image(0x1BC114)}, 3, 3, 0),
    Decoded(0x174B16, 0x44CE50, 0, 1, 6),
    Decoded(0x174B5A, 0x44CEA8, 0, 1, 6),
    Decoded(0x174B96, 0x44CF00, 3, 1, 2),
    Decoded(0x174BD9, 0x44CF58, 3, 1, 2),
    Built(0x174C18, 0x44CFB0, {151, 183, 189, 64, 128, 128, 128, 0}, {Image(0x1BDD60), Image(0x1B7F48), Image(0x1BC114)}, 2, 3, 0),
    Built(0x174C65, 0x44D008, {240, 240, 240, 200, 160, 160, 160, 170}, {Image(0x1B49D8), Image(0x1B8424), Image(0x1B8428)}, 2, 2, 2),
    Built(0x174CB0, 0x44D060, {128, 128, 248, 128, 16, 16, 32, 32}, {Image(0x1B841C), Image(0x1B8420), kZeroOperand}, 1, 1, 6),
    Built(0x174CF4, 0x44D0B8, {64, 64, 112, 257, 16, 16, 64, 0}, {Image(0x1B8418), Image(0x1B80A8), kZeroOperand}, 1, 1, 2),
    Decoded(0x174D36, 0x44D110, 1, 2, 6),
    Decoded(0x174D77, 0x44D168, 1, 0, 2),
    DecodedWith(0x174DB6, 0x44D1D8, 0, 1, 6, {47, 183, 25, 2, 67, 126, 64, 5}),
    DecodedWith(0x174DF8, 0x44D230, 0, 1, 6, {47, 183, 25, 2, 67, 126, 64, 5}),
    DecodedWith(0x174E54, 0x44D290, 0, 0, 9, {0, 255, 0, 200, 0, 0, 0, 0}, 0x8F),
    DecodedWith(0x174E93, 0x44D2E8, 0, 0, 9, {0, 255, 0, 200, 0, 0, 0, 0}, 0x8F),
    Decoded(0x174ED2, 0x44D340, 2, 0, 2),
    Built(0x174F14, 0x44D398, {50, 224, 50, 10, 0, 130, 0, 128}, {Image(0x1B4FD4), Image(0x1B49F4), Image(0x1BEF98)}, 0, 1, 12),
};
// Each row's address has to be taken as written, because the spacing is not uniform: most
// neighbours are 0x58 bytes apart, but 0x44CDF0 is followed by 0x44CE50, which is 0x60 further on.
// In the two rows ending in 0x8F, the clear bits 4, 5 and 6 line up with the fifth, sixth and
// seventh colours, so the zeros written there are not among the known values; a colour and its bit
// need to be changed together. Near-equal rows are distinct too: 0x44CDF0 and 0x44CFB0 share their
// image operands but differ in the fourth colour, 189 against 64.
const EffectTemplateBindings kPowerTemplatesOpeningBound(kPowerTemplatesOpening, __FILE__, __LINE__);

}  // namespace
}  // namespace init
