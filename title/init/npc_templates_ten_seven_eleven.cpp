// Particle templates of NpcType10, NpcType07 and the code of NpcType11. NpcType07 re-fills
// 0x455E90 at run time; until then it is all zero but its draw group.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kNpcTemplatesTenSevenEleven[] = {
    Built(0x17B695, 0x455D78, {5, 5, 5, 85, 5, 5, 5, 5}, {Image(0x1B4FF8), Image(0x1B4FF8), kZeroOperand}, 3, 0, 5),
    Decoded(0x17B6CF, 0x455DE0, 0, 1, 6),
    Decoded(0x17B711, 0x455E38, 2, 1, 6),
    Built(0x17B755, 0x455E90, {0, 0, 0, 0, 0, 0, 0, 0}, {kZeroOperand, kZeroOperand, kZeroOperand}, 0, 0, 6),
    Built(0x17B783, 0x455EE8, {0, 0, 0, 163, 0, 0, 0, 10}, {Image(0x1B4A58), Image(0x1B4A70), kZeroOperand}, 3, 0, 6),
    Built(0x17B7BF, 0x455F40, {255, 255, 255, 71, 255, 255, 255, -38}, {kZeroOperand, Image(0x1B4A70), kZeroOperand}, 3, 0, 6),
    Built(0x17B7F9, 0x455F98, {255, 255, 255, 28, 230, 230, 230, -12}, {kZeroOperand, Image(0x1B4A70), kZeroOperand}, 3, 0, 6),
    DecodedWith(0x17B836, 0x455FF0, 3, 0, 6, {255, 255, 255, 10, 0, 0, 0, 0}, 0x0F),
    Built(0x17B8B2, 0x456060, {233, 156, 138, 20, 74, 57, 452, 0}, {Image(0x1B7AFC), Image(0x1B7AFC), kZeroOperand}, 0, 1, 9),
    Built(0x17B8FC, 0x4560B8, {13, 54, 114, 36, 3, 26, 19, 2}, {Image(0x1CAD18), Image(0x1CAD1C), Image(0x1CAD20)}, 3, 1, 2),
    Built(0x17B93F, 0x456110, {180, 10, 0, 36, 50, 26, 3, 2}, {Image(0x1CAD18), Image(0x1CAD1C), Image(0x1CAD20)}, 3, 1, 2),
    Built(0x17B985, 0x456168, {13, 54, 73, 60, 3, 26, 29, 26}, {Image(0x1CAD24), Image(0x1CAD28), Image(0x1CAD2C)}, 3, 1, 5),
    Decoded(0x17B9C8, 0x4561C0, 0, 1, 0),
};
const EffectTemplateBindings kNpcTemplatesTenSevenElevenBound(kNpcTemplatesTenSevenEleven, __FILE__, __LINE__);

}  // namespace
}  // namespace init
