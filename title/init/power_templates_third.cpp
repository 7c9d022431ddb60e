// Particle templates of powers 53, 50, 43, 47, 60, 62, 63, 61, 67, 66, 65, 64, 75, 72, 78, 77, 76
// and 79. Powers 47 and 76 re-fill theirs at run time.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kPowerTemplatesThird[] = {
    Decoded(0x1759F0, 0x44E138, 0, 1, 6),
    Built(0x175A32, 0x44E190, {5, 5, 5, 85, 5, 5, 5, 5}, {Image(0x1B4FF8), Image(0x1B4FF8), kZeroOperand}, 2, 0, 5),
    Built(0x175A6C, 0x44E1E8, {5, 5, 5, 85, 5, 5, 5, 5}, {Image(0x1B4FF8), Image(0x1B4FF8), kZeroOperand}, 3, 0, 5),
    Built(0x175AA6, 0x44E258, {35, 37, 20, 10, 129, 83, 55, 9}, {Image(0x1B957C), Image(0x1B4A6C), Image(0x1B49F4)}, 0, 1, 6),
    Decoded(0x175AEC, 0x44E2B0, 0, 0, 6),
    Decoded(0x175B2E, 0x44E308, 1, 0, 6),
    Built(0x175B71, 0x44E360, {0, 0, 0, 20, 0, 0, 0, 40}, {Image(0x1B4A68), Image(0x1B4944), kZeroOperand}, 0, 0, 6),
    Decoded(0x175BA9, 0x44E3B8, 0, 1, 6),
    DecodedWith(0x175BEB, 0x44E410, 1, 1, 2, {0, 128, 255, 0, 0, 0, 64, 0}, 0xF7),
    Built(0x175C31, 0x44E468, {128, 128, 128, 65, 0, 0, 64, 0}, {Image(0x1B4788), Image(0x1B49F4), kOneOperand}, 1, 1, 6),
    DecodedWith(0x175C70, 0x44E4C0, 1, 0, 2, {0, 128, 255, 0, 0, 0, 64, 0}, 0xF7),
    DecodedWith(0x175CB5, 0x44E518, 2, 1, 2, {0, 128, 255, 0, 0, 0, 64, 0}, 0xF7),
    DecodedWith(0x175CFB, 0x44E570, 1, 1, 2, {0, 128, 255, 0, 0, 0, 64, 0}, 0xF7),
    Decoded(0x175D3D, 0x44E5C8, 1, 1, 8),
    Decoded(0x175D85, 0x44E620, 1, 1, 8),
    DecodedWith(0x175DD1, 0x44E678, 0, 1, 6, {0, 128, 255, 0, 0, 0, 64, 0}, 0xF7),
    DecodedWith(0x175E12, 0x44E6D0, 0, 1, 8, {0, 128, 255, 0, 0, 0, 64, 0}, 0xF7),
    DecodedWith(0x175E53, 0x44E728, 1, 0, 6, {100, 255, 0, 0, 0, 0, 64, 0}, 0x77),
    DecodedWith(0x175E91, 0x44E780, 1, 0, 6, {100, 255, 0, 0, 36, 50, 128, 0}, 0x77),
    DecodedWith(0x175ED4, 0x44E7D8, 1, 0, 2, {100, 255, 0, 0, 0, 0, 64, 0}, 0x77),
    DecodedWith(0x175F12, 0x44E830, 1, 1, 6, {100, 255, 0, 0, 0, 0, 64, 0}, 0x77),
    DecodedWith(0x175F51, 0x44E888, 1, 1, 6, {50, 50, 50, 10, 0, 0, 0, 0}, 0x0F),
    Built(0x175F8D, 0x44E8E0, {50, 50, 50, 120, 50, 50, 50, 0}, {Image(0x1B49C8), Image(0x1B4A58), kZeroOperand}, 1, 3, 6),
    DecodedWith(0x175FC9, 0x44E940, 1, 1, 6, {50, 50, 50, 10, 0, 0, 0, 0}, 0x0F),
    Built(0x176005, 0x44E998, {50, 50, 50, 120, 50, 50, 50, 0}, {Image(0x1B49C8), Image(0x1B4A58), kZeroOperand}, 1, 3, 6),
    DecodedWith(0x176041, 0x44E9F0, 0, 1, 9, {255, 255, 0, 20, 255, 255, 0, 20}),
    Built(0x17607F, 0x44EA48, {250, 250, 120, 20, 255, 255, 255, 0}, {Image(0x1B4FF8), Image(0x1B49F4), kZeroOperand}, 1, 0, 9),
    Decoded(0x1760C0, 0x44EAA0, 0, 1, 9),
    DecodedWith(0x176101, 0x44EAF8, 2, 0, 9, {250, 250, 120, 20, 255, 255, 255, 0}),
    DecodedWith(0x176142, 0x44EB50, 1, 2, 8, {250, 250, 120, 20, 255, 255, 255, 0}),
    Built(0x176184, 0x44EBA8, {30, 20, 10, 64, 40, 40, 40, 0}, {Image(0x1B4A68), Image(0x1B4A6C), kOneOperand}, 2, 0, 2),
    Decoded(0x1761C2, 0x44EC00, 2, 0, 1),
    Decoded(0x17620B, 0x44EC58, 2, 1, 1),
    Built(0x176255, 0x44ECB0, {205, 235, 255, 255, 220, 220, 255, 32}, {Image(0x1B4DF0), Image(0x1B4788), Image(0x1B4A00)}, 1, 0, 9),
    Built(0x1762C2, 0x44ED10, {250, 100, 100, 164, 250, 0, 0, 132}, {Image(0x1B5218), kZeroOperand, Image(0x1BE1C4)}, 1, 1, 4),
    Built(0x176309, 0x44ED68, {250, 100, 100, 255, 250, 0, 0, 132}, {Image(0x1B5218), kZeroOperand, Image(0x1BE1C4)}, 1, 3, 4),
    Decoded(0x176350, 0x44EDC0, 1, 1, 9),
    Decoded(0x176393, 0x44EE18, 1, 1, 9),
    Decoded(0x1763D8, 0x44EE70, 0, 1, 6),
    Built(0x176417, 0x44EEC8, {151, 183, 189, 189, 128, 128, 128, 0}, {Image(0x1BDD60), Image(0x1B7F48), Image(0x1BBF6C)}, 1, 3, 0),
    Built(0x176462, 0x44EF20, {10, 10, 10, 16, 0, 0, 0, 0}, {Image(0x1B3E48), Image(0x1B7F50), Image(0x1BE2E4)}, 3, 0, 4),
    Decoded(0x1764A1, 0x44EF78, 1, 3, 6),
    Built(0x1764E1, 0x44EFD0, {200, 50, 50, 100, 200, 50, 50, -64}, {Image(0x1B4FE8), Image(0x1B4994), kZeroOperand}, 1, 1, 8),
    Built(0x176522, 0x44F028, {200, 50, 25, 100, -64, -64, -64, -64}, {Image(0x1B4FE8), Image(0x1B4994), kZeroOperand}, 1, 1, 8),
    Decoded(0x176563, 0x44F080, 0, 1, 8),
    Decoded(0x1765A4, 0x44F0D8, 1, 0, 7),
    Decoded(0x1765DC, 0x44F130, 1, 1, 8),
    Decoded(0x176619, 0x44F188, 1, 0, 4),
    Built(0x176656, 0x44F1E0, {255, 0, 0, 26, 200, 20, 10, 26}, {Image(0x1B4A68), Image(0x1B4A68), kZeroOperand}, 0, 0, 6),
    DecodedWith(0x176698, 0x44F238, 0, 1, 6, {0, 128, 255, 64, 0, 0, 64, 0}),
    Decoded(0x1766D9, 0x44F290, 1, 2, 6),
    Built(0x17671C, 0x44F2E8, {151, 183, 189, 189, 128, 128, 128, 0}, {Image(0x1BDD60), Image(0x1B7F48), Image(0x1BC114)}, 3, 3, 0),
};
const EffectTemplateBindings kPowerTemplatesThirdBound(kPowerTemplatesThird, __FILE__, __LINE__);

}  // namespace
}  // namespace init
