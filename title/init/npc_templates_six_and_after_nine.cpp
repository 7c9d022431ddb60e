// Particle templates of NpcType06 and of the code after NpcType09, among them the world-object
// classes constructed at 0x125575 and 0x1269D2.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kNpcTemplatesSixAndAfterNine[] = {
    Built(0x17B27C, 0x454AB0, {200, 200, 0, 2, 200, 200, 0, 1}, {Image(0x1B58D8), kZeroOperand, kZeroOperand}, 3, 1, 5),
    Built(0x17B2B7, 0x454B08, {255, 107, 0, 60, 255, 255, 0, -36}, {Image(0x1B4FF8), Image(0x1B49F4), Image(0x1B49F0)}, 1, 1, 8),
    Built(0x17B2FB, 0x454B60, {149, 320, 0, 13, -64, 0, 320, 40}, {Image(0x1B4A58), Image(0x1B4A58), kZeroOperand}, 0, 1, 9),
    Built(0x17B33E, 0x454BB8, {32, 52, 128, 20, 32, 52, 128, 0}, {Image(0x1B4A6C), Image(0x1B4FF8), kZeroOperand}, 1, 1, 6),
    Built(0x17B380, 0x454C10, {32, 52, 128, 20, 32, 52, 128, 0}, {Image(0x1B4A6C), Image(0x1B4FF8), kZeroOperand}, 1, 1, 6),
    Built(0x17B3C2, 0x454C68, {149, 320, 0, 13, -64, 0, 320, 40}, {Image(0x1B4A6C), Image(0x1B4A6C), kZeroOperand}, 1, 1, 9),
    Built(0x17B406, 0x454CC0, {149, 320, 0, 40, -64, 0, 320, 0}, {Image(0x1B49C8), Image(0x1B49C8), kZeroOperand}, 1, 1, 9),
    DecodedWith(0x17B449, 0x454D18, 1, 2, 9, {32, 52, 128, 20, 32, 52, 128, 0}),
    Built(0x17B48B, 0x454D70, {0, 0, 0, 200, 0, 0, 0, 200}, {Image(0x1B957C), Image(0x1B957C), kZeroOperand}, 0, 0, 6),
    DecodedWith(0x17B4C6, 0x454DC8, 0, 0, 6, {0, 0, 0, 200, 0, 0, 0, 200}),
    Decoded(0x17B501, 0x454E20, 0, 2, 9),
    Built(0x17B53E, 0x454E78, {255, 0, 0, 200, 255, 0, 0, 200}, {Image(0x1B957C), Image(0x1B957C), kZeroOperand}, 0, 0, 6),
    Built(0x17B57E, 0x454ED0, {255, 0, 0, 200, -50, -50, -50, 0}, {Image(0x1B7B10), Image(0x1B7B10), kZeroOperand}, 1, 0, 6),
    DecodedWith(0x17B5C0, 0x454F28, 1, 1, 6, {0, 0, 0, 0, -50, -50, -50, 0}, 0x70),
    Decoded(0x17B60D, 0x454F88, 0, 1, 8),
    Decoded(0x17B651, 0x454FE0, 0, 1, 8),
};
const EffectTemplateBindings kNpcTemplatesSixAndAfterNineBound(kNpcTemplatesSixAndAfterNine, __FILE__, __LINE__);

}  // namespace
}  // namespace init
