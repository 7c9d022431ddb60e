// Particle templates of the world-object classes, first run. Two objects of other code stand
// among them, after 0x4529C8 and after 0x452B88.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kWorldClassTemplatesFirst[] = {
    Built(0x1799B0, 0x4529C8, {248, 106, 16, 200, 185, 115, 135, 0}, {kZeroOperand, Image(0x1B4A68), kZeroOperand}, 1, 1, 8),
    Built(0x179A03, 0x452A28, {200, 100, 200, 0, 200, 100, 200, 255}, {kZeroOperand, Image(0x1B4788), kZeroOperand}, 1, 1, 8),
    Built(0x179A42, 0x452A80, {200, 100, 200, 255, 200, 100, 200, 0}, {Image(0x1B4788), kZeroOperand, kZeroOperand}, 0, 1, 9),
    Decoded(0x179A80, 0x452AD8, 1, 1, 9),
    Decoded(0x179AC4, 0x452B30, 1, 1, 9),
    Built(0x179B06, 0x452B88, {100, 0, 90, 72, 100, 0, 90, 0}, {Image(0x1B4A68), Image(0x1B4A68), kZeroOperand}, 1, 2, 9),
    Decoded(0x179B6E, 0x452BE8, 2, 1, 6),
    Decoded(0x179BB3, 0x452C40, 2, 1, 9),
    Built(0x179BF7, 0x452C98, {200, 100, 200, 0, 200, 100, 200, 255}, {kZeroOperand, Image(0x1B4788), kZeroOperand}, 1, 1, 8),
    DecodedWith(0x179C36, 0x452CF0, 1, 1, 8, {75, 110, 255, 24, 75, 110, 255, 12}),
    DecodedWith(0x179C74, 0x452D48, 1, 1, 8, {75, 110, 255, 60, 75, 110, 255, 12}),
    Built(0x179CB2, 0x452DA0, {100, 125, 255, 60, 100, 125, 255, 0}, {kZeroOperand, Image(0x1B4A58), Image(0x1C788C)}, 2, 1, 6),
    Decoded(0x179CF4, 0x452DF8, 0, 1, 9),
    Built(0x179D32, 0x452E50, {100, 100, 200, 10, 65, 65, 65, 0}, {Image(0x1B49F4), kZeroOperand, kZeroOperand}, 0, 1, 0),
    DecodedWith(0x179D6E, 0x452EA8, 0, 1, 9, {100, 100, 200, 10, 65, 65, 65, 0}),
    DecodedWith(0x179DAB, 0x452F00, 0, 1, 9, {96, 60, 96, 10, 65, 65, 65, 0}),
    DecodedWith(0x179DE5, 0x452F58, 0, 1, 9, {65, 50, 0, 10, 65, 65, 65, 0}),
    Decoded(0x179E1D, 0x452FB0, 1, 1, 8),
    Built(0x179E61, 0x453008, {50, 100, 200, 20, 200, 200, 255, 0}, {Image(0x1B4A6C), Image(0x1B4FF8), Image(0x1B49E0)}, 2, 1, 0),
    Built(0x179EA8, 0x453060, {50, 100, 200, 20, 200, 200, 255, 0}, {Image(0x1B4A6C), Image(0x1B4FF8), Image(0x1B58C0)}, 2, 1, 0),
    Built(0x179EEF, 0x4530B8, {125, 90, 40, 40, 100, 25, 100, 0}, {Image(0x1B58B0), Image(0x1B4FE8), Image(0x1B49FC)}, 3, 1, 6),
    Built(0x179F32, 0x453110, {200, 75, 50, 50, 200, 75, 50, 50}, {Image(0x1B4FF8), Image(0x1B4A58), kZeroOperand}, 0, 1, 6),
    DecodedWith(0x179F73, 0x453168, 2, 1, 6, {200, 75, 50, 35, 200, 75, 50, 50}),
    DecodedWith(0x179FB5, 0x4531C0, 1, 1, 6, {200, 75, 50, 65, 200, 75, 50, 0}),
    DecodedWith(0x179FF7, 0x453218, 0, 1, 6, {200, 75, 50, 40, 200, 75, 50, 0}),
};
// Constructed during start-up with no call from this file, and every row must already be valid by
// then. The table is constexpr, so it is filled in before any dynamic constructor runs, whatever
// the order between source files. Rows ascend both by initialiser address and by template address.
// Neighbouring templates lie 0x58 bytes apart, except after the two rows the heading names:
// 0x4529C8 + 0x58 is 0x452A20, yet the next row is 0x452A28, and the same eight-byte gap separates
// 0x452B88 from 0x452BE8. A new row should fit this spacing.
const EffectTemplateBindings kWorldClassTemplatesFirstBound(kWorldClassTemplatesFirst, __FILE__, __LINE__);

}  // namespace
}  // namespace init
