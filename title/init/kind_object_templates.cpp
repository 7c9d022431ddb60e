// Particle templates of the kind objects' effect routines. The routine at 0xF2D5D keeps 424
// bytes of its own between the twenty-second template and the last two.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kKindObjectTemplates[] = {
    Built(0x1791F3, 0x451F88, {240, 240, 240, 200, 160, 160, 160, 170}, {Image(0x1B49D8), Image(0x1B8424), Image(0x1B8428)}, 2, 2, 2),
    Decoded(0x17923E, 0x451FE0, 1, 1, 6),
    Built(0x179282, 0x452038, {64, 64, 112, 257, 16, 16, 64, 0}, {Image(0x1B8418), Image(0x1B80A8), kZeroOperand}, 1, 1, 2),
    DecodedWith(0x1792C4, 0x452090, 1, 0, 2, {100, 255, 0, 5, 0, 0, 64, 0}),
    DecodedWith(0x179302, 0x4520E8, 1, 1, 6, {100, 255, 0, 5, 0, 0, 64, 0}),
    Built(0x179341, 0x452140, {255, 0, 0, 200, -35, -35, -35, 0}, {Image(0x1B49F4), Image(0x1B49F4), kZeroOperand}, 0, 0, 6),
    Decoded(0x179382, 0x452198, 0, 1, 6),
    Built(0x1793C2, 0x4521F0, {255, 255, 255, 100, 255, 255, 255, -10}, {Image(0x1B4FF8), Image(0x1B4A68), kZeroOperand}, 2, 0, 2),
    Decoded(0x179400, 0x452248, 1, 1, 6),
    Decoded(0x179445, 0x4522A0, 1, 0, 6),
    Decoded(0x17948A, 0x4522F8, 1, 1, 6),
    Decoded(0x1794CF, 0x452350, 1, 1, 9),
    Decoded(0x179511, 0x4523A8, 1, 1, 6),
    Built(0x179550, 0x452400, {239, 239, 255, 0, 0, 77, 255, 219}, {Image(0x1B58B0), kZeroOperand, kZeroOperand}, 1, 2, 8),
    Built(0x179591, 0x452458, {27, 40, 255, 53, 0, 60, 255, 0}, {Image(0x1B3E48), kOneOperand, kZeroOperand}, 2, 1, 6),
    Decoded(0x1795CE, 0x4524B0, 1, 2, 6),
    Decoded(0x179610, 0x452508, 1, 1, 9),
    Decoded(0x179658, 0x452560, 2, 1, 6),
    Built(0x17969A, 0x4525B8, {255, 140, 30, 130, 255, 255, 255, 255}, {Image(0x1B7AF0), Image(0x1B7AF4), Image(0x1B7AF8)}, 1, 2, 0),
    Built(0x1796E3, 0x452610, {255, 140, 30, 255, 255, 255, 255, 0}, {Image(0x1B7AF0), Image(0x1B7AF4), Image(0x1B7AF8)}, 2, 2, 0),
    Built(0x179728, 0x452668, {57, 57, 80, 130, 33, 30, 28, 0}, {Image(0x1B4B2C), Image(0x1B7AFC), Image(0x1B4A24)}, 2, 0, 3),
    Decoded(0x17976D, 0x4526C0, 2, 1, 6),
    Built(0x1797AE, 0x4528C0, {100, 44, 0, 23, -77, -54, 0, 0}, {Image(0x1B4FF0), Image(0x1B4FF8), kZeroOperand}, 2, 0, 5),
    Built(0x1797EA, 0x452918, {238, 210, 100, 180, 105, 63, 4, 0}, {Image(0x1B4FF8), Image(0x1B4FD4), Image(0x1B4A34)}, 2, 1, 0),
};
const EffectTemplateBindings kKindObjectTemplatesBound(kKindObjectTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
