// Particle templates of NpcType03, NpcType04 and NpcType05. NpcType04 hands some of them to the
// burst spawner three at a time; NpcType05 re-fills 0x454868 at run time.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kNpcTemplatesThreeToFive[] = {
    Decoded(0x17AA47, 0x4540A0, 0, 1, 6),
    Decoded(0x17AA84, 0x4540F8, 0, 1, 4),
    Decoded(0x17AAC4, 0x454150, 1, 1, 4),
    Decoded(0x17AB02, 0x4541A8, 1, 0, 2),
    Decoded(0x17AB44, 0x454200, 2, 0, 2),
    Built(0x17AB86, 0x454258, {26, 26, 26, 200, 0, 0, 0, 0}, {Image(0x1B4948), Image(0x1B4FF8), Image(0x1C87B8)}, 3, 0, 3),
    Decoded(0x17ABE8, 0x4542E8, 0, 1, 9),
    Built(0x17AC2A, 0x454340, {66, 174, 48, 152, 33, 95, 135, 27}, {Image(0x1B4994), Image(0x1B4FE8), Image(0x1B84E8)}, 1, 1, 6),
    Built(0x17AC76, 0x454398, {200, 109, 48, 120, 200, 109, 48, 120}, {Image(0x1B4FF8), Image(0x1B4FF8), Image(0x1B84E8)}, 1, 1, 6),
    Built(0x17ACBC, 0x4543F0, {200, 109, 48, 120, 33, 95, 135, 27}, {Image(0x1B4FF8), Image(0x1B4FF8), Image(0x1C8B84)}, 1, 1, 6),
    DecodedWith(0x17AD05, 0x454448, 1, 1, 6, {66, 174, 48, 152, 33, 95, 135, 27}),
    Decoded(0x17AD51, 0x4544A0, 3, 1, 6),
    Decoded(0x17AD93, 0x4544F8, 1, 1, 6),
    Built(0x17ADDB, 0x454550, {255, 38, 91, 176, 67, 0, 64, 92}, {Image(0x1B4FF8), Image(0x1B4FF8), kZeroOperand}, 1, 1, 6),
    Built(0x17AE20, 0x4545A8, {255, 38, 91, 176, 67, 0, 64, 92}, {Image(0x1B4FF8), Image(0x1B4FF8), kZeroOperand}, 1, 1, 6),
    Decoded(0x17AE65, 0x454600, 0, 0, 6),
    Decoded(0x17AE9F, 0x454658, 0, 1, 6),
    Decoded(0x17AEE2, 0x4546B0, 1, 1, 6),
    Built(0x17AF23, 0x454708, {0, 182, 272, 169, 47, 0, 64, 255}, {Image(0x1B49F4), Image(0x1B4B34), kZeroOperand}, 0, 2, 6),
    Decoded(0x17AF6C, 0x4547B8, 1, 1, 6),
    Built(0x17AFB2, 0x454810, {255, 255, 255, 0, 255, 255, 255, 255}, {Image(0x1B49F4), Image(0x1B4944), kZeroOperand}, 0, 1, 9),
    Built(0x17AFEE, 0x454868, {65, 65, 255, 40, 100, 200, 200, 0}, {Image(0x1B4A6C), Image(0x1B4A70), kZeroOperand}, 1, 1, 6),
    Decoded(0x17B033, 0x4548C0, 0, 1, 9),
    DecodedWith(0x17B074, 0x454918, 1, 1, 5, {100, 100, 150, 50, 100, 100, 150, 0}),
    DecodedWith(0x17B0B9, 0x454970, 0, 1, 6, {100, 100, 150, 50, 100, 100, 150, 0}),
    Built(0x17B0FD, 0x4549C8, {190, 60, 20, 120, -64, -64, -64, 0}, {Image(0x1B49C8), Image(0x1B4A70), Image(0x1B4B34)}, 2, 0, 4),
    Built(0x17B142, 0x454A20, {190, 60, 20, 120, -64, -64, -64, 0}, {Image(0x1B49C8), Image(0x1B49C8), Image(0x1B4B34)}, 1, 1, 4),
};
const EffectTemplateBindings kNpcTemplatesThreeToFiveBound(kNpcTemplatesThreeToFive, __FILE__, __LINE__);

}  // namespace
}  // namespace init
