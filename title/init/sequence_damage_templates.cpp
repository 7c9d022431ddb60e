// Particle templates of the effect-sequence spawner (with the rest of the spawn routines' run)
// and the damage service's hit template.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kSequenceDamageTemplates[] = {
    DecodedWith(0x172093, 0x2C23C8, 0, 1, 6, {130, 116, 76, 87, 194, 120, 74, 0}),
    Built(0x1720D7, 0x2C2420, {0, 0, 0, 64, 34, 30, 21, -32}, {Image(0x1B4FE8), Image(0x1B4FF8), Image(0x1B4788)}, 1, 0, 6),
    Built(0x172117, 0x2C2478, {100, 210, 238, 80, 4, 63, 105, -50}, {Image(0x1B4994), Image(0x1B8528), Image(0x1B852C)}, 0, 1, 8),
    Decoded(0x172160, 0x2C24D0, 2, 1, 5),
    Decoded(0x1721B1, 0x2C2528, 2, 0, 5),
    Decoded(0x1721FE, 0x2C2580, 1, 0, 6),
    Decoded(0x172242, 0x2C25D8, 1, 0, 6),
    Decoded(0x172287, 0x2C2630, 1, 0, 6),
    Decoded(0x1722C9, 0x2C2688, 0, 1, 6),
    Decoded(0x172312, 0x2C26E0, 1, 1, 6),
    Decoded(0x172358, 0x2C2738, 0, 0, 4),
    Decoded(0x17239E, 0x2C2790, 1, 0, 6),
    Decoded(0x1723DF, 0x2C27E8, 2, 0, 9),
    DecodedWith(0x17241D, 0x2C2840, 2, 0, 6, {68, 136, 144, 40, 137, 160, 158, 0}),
    Decoded(0x17246E, 0x2C2898, 2, 0, 6),
    DecodedWith(0x1724B7, 0x2C28F0, 2, 0, 6, {68, 136, 144, 40, 137, 160, 158, 0}),
    Decoded(0x172508, 0x2C2948, 2, 0, 2),
    Built(0x17254D, 0x2C29A0, {295, 195, 111, 149, 226, 11, 14, 24}, {Image(0x1B8070), Image(0x1B49E0), Image(0x1B8574)}, 2, 1, 0),
    Built(0x17259C, 0x2C29F8, {130, 116, 76, 87, 194, 120, 74, 0}, {Image(0x1B8070), Image(0x1B8578), Image(0x1B857C)}, 0, 1, 2),
    Built(0x1725E4, 0x2C2A50, {80, 80, 150, 87, 0, 0, 150, 0}, {Image(0x1B8070), Image(0x1B8578), Image(0x1B857C)}, 0, 1, 2),
    Built(0x172627, 0x2C2AA8, {255, 150, 115, 80, 80, 0, 0, 0}, {Image(0x1B8070), Image(0x1B8578), Image(0x1B857C)}, 0, 0, 2),
    Built(0x17266C, 0x2C2B00, {0, 0, 0, 64, 34, 30, 22, 0}, {Image(0x1B5218), Image(0x1B627C), kOneOperand}, 3, 0, 6),
    Built(0x1726A7, 0x2C2B58, {0, 0, 0, 64, 34, 30, 22, 0}, {Image(0x1B4FF8), Image(0x1B4A58), kOneOperand}, 2, 0, 6),
    Built(0x172742, 0x2C30D8, {200, 200, 150, 300, 200, 175, 100, 0}, {Image(0x1B4944), Image(0x1B4FD4), Image(0x1B4A64)}, 1, 2, 2),
};
const EffectTemplateBindings kSequenceDamageTemplatesBound(kSequenceDamageTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
