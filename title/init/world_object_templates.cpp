// Particle templates of the world objects of the first two world-object folders. The colour
// chooser at 0xD940B picks among six templates that differ only in their colours; 0xE5D68
// re-fills the three copies of 0x44F900 on its first run.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kWorldObjectTemplates[] = {
    Built(0x176ECE, 0x44F580, {250, 20, 40, 185, 250, 20, 40, 0}, {Image(0x1B4FE0), Image(0x1B4FE0), kZeroOperand}, 0, 1, 9),
    Built(0x1771DC, 0x44F628, {20, 20, 40, 0, 20, 20, 40, 175}, {Image(0x1C2F1C), kZeroOperand, kZeroOperand}, 1, 2, 4),
    Built(0x177219, 0x44F680, {50, 50, 100, 100, 170, 200, 250, 0}, {kOneOperand, Image(0x1B49F4), kZeroOperand}, 1, 1, 7),
    Built(0x177276, 0x44F6F0, {81, 236, 0, 113, 0, 6, 125, 16}, {Image(0x1B4B2C), kOneOperand, kZeroOperand}, 1, 1, 6),
    Built(0x1772B3, 0x44F748, {0, 75, 227, 127, 0, 0, 0, 164}, {Image(0x1B4B2C), kOneOperand, kZeroOperand}, 1, 1, 6),
    Built(0x1772F1, 0x44F7A0, {168, 17, 0, 139, 20, 0, 0, 14}, {Image(0x1B4B2C), kOneOperand, kZeroOperand}, 1, 1, 6),
    Built(0x177330, 0x44F7F8, {200, 87, 0, 166, 44, 0, 0, 16}, {Image(0x1B4B2C), kOneOperand, kZeroOperand}, 1, 1, 6),
    Built(0x17736F, 0x44F850, {203, 161, 0, 101, 65, 0, 0, 16}, {Image(0x1B4B2C), kOneOperand, kZeroOperand}, 1, 1, 6),
    Built(0x1773AE, 0x44F8A8, {128, 0, 128, 120, 27, 0, 110, 24}, {Image(0x1B4B2C), kOneOperand, kZeroOperand}, 1, 1, 6),
    Built(0x1773EB, 0x44F900, {200, 200, 150, 300, 200, 175, 100, 0}, {Image(0x1B4944), Image(0x1B4FD4), Image(0x1B4A64)}, 1, 2, 2),
    Decoded(0x177439, 0x44F958, 2, 2, 6),
    Decoded(0x1775AE, 0x44F9F0, 2, 1, 6),
    DecodedWith(0x1775FB, 0x44FA50, 3, 0, 2, {128, 128, 128, 101, 128, 128, 128, 0}),
    Built(0x177638, 0x44FAA8, {128, 128, 128, 101, 128, 128, 128, 0}, {Image(0x1B58D8), Image(0x1B58D8), Image(0x1C4A70)}, 3, 0, 2),
    DecodedWith(0x177679, 0x44FB00, 1, 2, 6, {200, 90, 20, 76, 100, 100, 150, 0}, 0x7F),
    DecodedWith(0x1776BE, 0x44FB58, 1, 0, 6, {200, 90, 20, 30, 100, 100, 150, 0}, 0x7F),
    DecodedWith(0x177702, 0x44FBB0, 2, 1, 8, {220, 20, 0, 150, 220, 20, 0, 150}),
    Built(0x177746, 0x44FC08, {255, 255, 255, 255, 255, 255, 255, 255}, {Image(0x1B4FF8), kZeroOperand, kZeroOperand}, 0, 1, 8),
    Built(0x17777E, 0x44FC68, {200, 200, 150, 300, 200, 175, 100, 0}, {Image(0x1B4944), Image(0x1B4FD4), Image(0x1B4A64)}, 1, 2, 2),
    Built(0x1777CC, 0x44FCC0, {200, 200, 150, 300, 200, 175, 100, 0}, {Image(0x1B4944), Image(0x1B4FD4), Image(0x1B4A64)}, 1, 2, 2),
    Built(0x17781A, 0x44FD18, {200, 200, 150, 300, 200, 175, 100, 0}, {Image(0x1B4944), Image(0x1B4FD4), Image(0x1B4A64)}, 1, 2, 2),
    Built(0x177868, 0x44FD78, {75, 75, 200, 100, 75, 75, 200, -40}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 6),
};
const EffectTemplateBindings kWorldObjectTemplatesBound(kWorldObjectTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
