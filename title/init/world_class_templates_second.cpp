// Particle templates of the world-object classes, second run. 0xFD4E1 emits three of them
// together, two of which run their faded channels below zero.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kWorldClassTemplatesSecond[] = {
    Built(0x17A038, 0x453270, {128, 0, 200, 20, 128, 0, 200, 0}, {Image(0x1B4948), Image(0x1B4948), kZeroOperand}, 0, 1, 9),
    Built(0x17A07A, 0x4532C8, {200, 50, 0, 100, -64, 100, 200, 0}, {Image(0x1B4A68), kZeroOperand, kZeroOperand}, 2, 1, 6),
    Decoded(0x17A0B7, 0x453320, 2, 1, 0),
    Decoded(0x17A0FE, 0x453378, 1, 1, 6),
    Decoded(0x17A143, 0x4533D0, 1, 1, 9),
    Decoded(0x17A185, 0x453428, 1, 0, 6),
    Built(0x17A1C5, 0x453480, {295, 195, 111, 149, 226, 11, 14, 24}, {Image(0x1B4B34), Image(0x1B49E0), Image(0x1B8574)}, 2, 1, 0),
    Decoded(0x17A214, 0x4534D8, 1, 1, 4),
    Built(0x17A253, 0x453530, {0, 255, 0, 128, 0, 255, 0, 0}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 0),
    Built(0x17A292, 0x453588, {0, 255, 0, 128, 0, 255, 0, 0}, {Image(0x1B4FD4), Image(0x1B4FD4), kZeroOperand}, 0, 1, 0),
    Built(0x17A2D1, 0x4535E0, {255, 0, 0, 200, -50, -50, -50, 0}, {Image(0x1B4A68), Image(0x1B7B10), kZeroOperand}, 1, 0, 6),
    Built(0x17A313, 0x453638, {255, 255, 0, 100, 0, -50, -50, 0}, {Image(0x1B4FE8), Image(0x1B4A58), kZeroOperand}, 1, 1, 6),
    Decoded(0x17A353, 0x453690, 1, 1, 9),
    Decoded(0x17A391, 0x4536E8, 1, 1, 6),
    Built(0x17A3D3, 0x453740, {20, 40, 10, 30, 20, 40, 10, 0}, {Image(0x1B49F4), Image(0x1B4A58), kOneOperand}, 3, 0, 2),
};
const EffectTemplateBindings kWorldClassTemplatesSecondBound(kWorldClassTemplatesSecond, __FILE__, __LINE__);

}  // namespace
}  // namespace init
