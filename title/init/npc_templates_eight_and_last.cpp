// Particle templates of NpcType08's code and of the last classes. 0x138F77 hands four of them to
// the ring emitter; four of the unnamed ones are equal and stay four objects.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kNpcTemplatesEightAndLast[] = {
    Decoded(0x17BA12, 0x456230, 1, 1, 6),
    Built(0x17BA59, 0x456288, {255, 255, 200, 50, 0, 80, 180, 50}, {Image(0x1B7B10), Image(0x1B8578), kZeroOperand}, 1, 1, 6),
    Built(0x17BAA1, 0x4562E0, {1, 77, 200, 23, 255, 255, 255, 3}, {Image(0x1B7B10), Image(0x1B7B10), Image(0x1CB344)}, 3, 2, 6),
    DecodedWith(0x17BAE9, 0x456338, 0, 1, 6, {198, 0, 8, 240, 233, 19, 0, 64}, 0xFD),
    DecodedWith(0x17BB33, 0x456390, 1, 1, 2, {198, 0, 8, 240, 233, 19, 0, 64}, 0xFD),
    Decoded(0x17BB7B, 0x4563E8, 2, 0, 6),
    Built(0x17BBB6, 0x456440, {255, 255, 200, 50, 0, 80, 180, 50}, {Image(0x1B7B10), Image(0x1B8578), kZeroOperand}, 1, 1, 6),
    Decoded(0x17BBFE, 0x456498, 1, 1, 9),
    Built(0x17BC4D, 0x4564F0, {255, 255, 200, 50, 0, 80, 180, 50}, {Image(0x1B7B10), Image(0x1B8578), kZeroOperand}, 1, 1, 6),
    Built(0x17BC95, 0x456548, {255, 255, 200, 50, 0, 80, 180, 50}, {Image(0x1B7B10), Image(0x1B8578), kZeroOperand}, 1, 1, 6),
    Built(0x17BCDD, 0x4565A0, {215, 140, 0, 27, 63, 280, 193, 4}, {Image(0x1B6168), Image(0x1B6168), kZeroOperand}, 1, 1, 7),
    Built(0x17BD28, 0x4565F8, {200, 100, 200, 0, 200, 100, 200, 255}, {kZeroOperand, Image(0x1CAED8), kZeroOperand}, 1, 1, 8),
    Decoded(0x17BD67, 0x456650, 0, 0, 3),
    Decoded(0x17BDAE, 0x4566A8, 0, 1, 4),
    DecodedWith(0x17BDFC, 0x456700, 0, 1, 6, {34, 173, 225, 17, 50, 47, 133, 11}),
    DecodedWith(0x17BE44, 0x456758, 0, 1, 6, {34, 173, 225, 17, 50, 47, 133, 11}),
    Built(0x17BE8C, 0x4567B0, {0, 46, 188, 70, 8, 47, 320, 0}, {Image(0x1CB358), Image(0x1CB358), Image(0x1CB35C)}, 0, 1, 0),
    Decoded(0x17BED2, 0x456808, 0, 2, 5),
    Built(0x17BF5F, 0x456870, {0, 14, 13, 0, 50, 47, 132, 60}, {Image(0x1CB360), Image(0x1CB364), kZeroOperand}, 0, 1, 6),
    DecodedWith(0x17BF9F, 0x4568C8, 0, 1, 6, {0, 173, 0, 17, 50, 47, 133, 11}),
    Decoded(0x17BFE2, 0x456920, 0, 1, 0),
    Built(0x17C023, 0x456978, {214, 39, 6, 6, 19, 47, 74, 32}, {kZeroOperand, Image(0x1B4948), Image(0x1CB368)}, 0, 1, 6),
    Built(0x17C0B9, 0x456A30, {255, 205, 232, 13, 128, 143, 191, 0}, {Image(0x1B4A68), Image(0x1B4948), Image(0x1CB53C)}, 3, 1, 6),
    DecodedWith(0x17C10E, 0x456A88, 3, 1, 6, {0, 0, 0, 0, 128, 143, 191, 0}, 0x70),
    DecodedWith(0x17C163, 0x456AE0, 3, 0, 8, {0, 0, 0, 0, 128, 143, 191, 0}, 0x70),
    Built(0x17C1B8, 0x456B38, {235, 128, 155, 40, 128, 143, 191, 2}, {Image(0x1B4F3C), Image(0x1B4F3C), Image(0x1CB548)}, 2, 1, 8),
    DecodedWith(0x17C20A, 0x456B90, 1, 1, 6, {0, 0, 0, 0, 128, 143, 191, 0}, 0x70),
};
const EffectTemplateBindings kNpcTemplatesEightAndLastBound(kNpcTemplatesEightAndLast, __FILE__, __LINE__);

}  // namespace
}  // namespace init
