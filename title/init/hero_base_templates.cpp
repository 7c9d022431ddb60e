// Particle templates among the hero character's and the hero-power base's globals.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kHeroBaseTemplates[] = {
    Built(0x17372F, 0x44AAD0, {200, 200, 150, 300, 200, 175, 100, 0}, {Image(0x1B4944), Image(0x1B4FD4), Image(0x1B4A64)}, 1, 2, 2),
    Built(0x17377D, 0x44AF30, {200, 192, 64, 50, 64, 32, 0, 0}, {Image(0x1B84A0), Image(0x1BD214), Image(0x1B49FC)}, 2, 1, 2),
    Decoded(0x1737C5, 0x44AF88, 2, 0, 2),
    Built(0x173810, 0x44AFE0, {200, 192, 64, 50, 64, 32, 0, 0}, {Image(0x1B84A0), Image(0x1BD214), Image(0x1B49FC)}, 2, 1, 2),
    Decoded(0x173858, 0x44B038, 2, 0, 2),
    Decoded(0x17389A, 0x44B090, 2, 0, 2),
    Decoded(0x1738E0, 0x44B0E8, 2, 0, 2),
    Decoded(0x173924, 0x44B140, 3, 0, 2),
    Decoded(0x173966, 0x44B628, 3, 1, 9),
    Decoded(0x1739AF, 0x44B680, 3, 1, 8),
    Decoded(0x1739FB, 0x44B6D8, 3, 0, 6),
    Decoded(0x173A40, 0x44B730, 3, 0, 6),
    Built(0x173A91, 0x44B788, {255, 0, 0, 255, 255, 0, 0, 255}, {Image(0x1B49C8), Image(0x1B4FF8), kZeroOperand}, 0, 3, 6),
    Built(0x173ACD, 0x44B7E0, {255, 0, 0, 255, 255, 0, 0, 255}, {Image(0x1B49C8), Image(0x1B4FF8), kZeroOperand}, 1, 3, 6),
    Built(0x173B0A, 0x44B838, {255, 0, 0, 255, 255, 0, 0, 255}, {Image(0x1B49C8), Image(0x1B4FF8), kZeroOperand}, 2, 3, 6),
    Built(0x173B47, 0x44B890, {151, 183, 189, 189, 128, 128, 128, 0}, {Image(0x1BDD60), Image(0x1B7F48), Image(0x1BC114)}, 3, 3, 0),
    Decoded(0x173B92, 0x44B8E8, 0, 1, 6),
    Decoded(0x173BD3, 0x44B940, 1, 2, 1),
    Decoded(0x173C12, 0x44B998, 1, 1, 8),
    Decoded(0x173C5A, 0x44B9F0, 2, 1, 8),
    Decoded(0x173CA2, 0x44BA48, 2, 1, 8),
    Decoded(0x173CE6, 0x44BAA0, 1, 1, 5),
    Decoded(0x173D24, 0x44BAF8, 1, 1, 5),
    Decoded(0x173D68, 0x44BB50, 0, 1, 6),
    Built(0x173DAA, 0x44BBA8, {133, 56, 38, 60, 74, 57, 452, 0}, {Image(0x1B58D8), Image(0x1B58D8), kZeroOperand}, 1, 1, 6),
    DecodedWith(0x173DEF, 0x44BC00, 0, 1, 7, {133, 56, 38, 60, 74, 57, 452, 0}),
    Built(0x173E33, 0x44BC58, {100, 200, 100, 16, -64, 200, -64, -16}, {Image(0x1B4A6C), Image(0x1B4A6C), kZeroOperand}, 1, 1, 6),
    Decoded(0x173E75, 0x44BCB0, 2, 0, 5),
    Decoded(0x173EB0, 0x44BD08, 1, 1, 6),
    Decoded(0x173EF8, 0x44BD60, 1, 2, 9),
    Decoded(0x173F3D, 0x44BDB8, 1, 2, 9),
    Decoded(0x173F79, 0x44BE10, 2, 1, 6),
    Decoded(0x173FB8, 0x44BE68, 1, 1, 6),
    Decoded(0x173FFC, 0x44BEC0, 0, 2, 6),
    Built(0x17403A, 0x44BF18, {-3, 14, 0, 60, 75, 22, 160, 0}, {Image(0x1B58D8), Image(0x1BD5E8), kZeroOperand}, 2, 1, 6),
    Decoded(0x17407B, 0x44BF70, 2, 2, 6),
    DecodedWith(0x1740BD, 0x44BFC8, 2, 1, 6, {-3, 14, 0, 30, 75, 22, 160, 0}),
    Built(0x1740FE, 0x44C020, {128, 128, 128, 30, 128, 128, 128, 0}, {Image(0x1B49F4), Image(0x1B4FD4), Image(0x1B7B18)}, 1, 1, 8),
    DecodedWith(0x174140, 0x44C078, 1, 1, 8, {60, 60, 128, 0, 60, 60, 128, 0}, 0xF7),
    DecodedWith(0x174185, 0x44C0D0, 1, 1, 8, {25, 25, 217, 0, 25, 25, 217, 0}, 0xF7),
    DecodedWith(0x1741CD, 0x44C128, 1, 1, 9, {128, 128, 128, 0, 128, 128, 128, 0}, 0xF7),
    Decoded(0x17420B, 0x44C298, 1, 1, 0),
    Decoded(0x174256, 0x44C2F0, 1, 1, 9),
    Built(0x174294, 0x44C348, {300, 200, 48, 88, 0, 0, 0, 0}, {Image(0x1B4FF0), Image(0x1B6280), Image(0x1B7F84)}, 1, 1, 0),
    Built(0x1742D9, 0x44C3A0, {100, 44, 0, 23, -77, -54, 0, 0}, {Image(0x1B4FF0), Image(0x1B4FF8), kZeroOperand}, 1, 0, 5),
    Built(0x174315, 0x44C3F8, {200, 150, 287, 128, 122, 106, 349, 0}, {Image(0x1B7AF0), Image(0x1B7AF4), kZeroOperand}, 0, 2, 0),
    Decoded(0x174361, 0x44C450, 2, 0, 6),
};
// The row array is constexpr, so it is ready before this object's constructor runs during static
// initialisation, whatever order the program's files are initialised in. Nothing here has external
// linkage, so the table takes effect only through that constructor, and this object must not be
// dropped as unused. Rows with equal values still describe separate objects: 0x44AF30 and 0x44AFE0
// differ only in their addresses and must not be merged. Colour values are not limited to bytes:
// the row for 0x44BBA8 holds 452 and the one for 0x44BC58 holds -64, so narrowing them to 0 to 255
// would change both.
const EffectTemplateBindings kHeroBaseTemplatesBound(kHeroBaseTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
