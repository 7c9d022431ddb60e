// Particle templates of the object components' per-frame behaviours and effect routines.
// The sphere burst's three templates and the beam chain's two are declared with their users;
// the chooser of the five colour templates and the ring of four after 0x2AF670 rely on these
// templates lying 88 bytes apart in this order.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kComponentTemplates[] = {
    Built(0x1701C2, 0x2AE330, {100, 100, 100, 20, 100, 100, 100, 0}, {Image(0x1B4A6C), Image(0x1B4A68), Image(0x1B4944)}, 2, 1, 6),
    Built(0x170202, 0x2AE388, {333, 358, 287, 128, 122, 106, 349, 0}, {Image(0x1B7AF0), Image(0x1B7AF4), Image(0x1B7AF8)}, 1, 2, 0),
    Decoded(0x170253, 0x2AE3E0, 2, 0, 6),
    Built(0x170298, 0x2AE438, {255, 255, 50, 255, 255, 255, 50, 0}, {Image(0x1B49F4), Image(0x1B49F4), Image(0x1B4FD4)}, 0, 1, 6),
    Built(0x1702DA, 0x2AE490, {255, 255, 50, 255, 255, 255, 50, 0}, {Image(0x1B4FE8), kZeroOperand, Image(0x1B4FD4)}, 1, 1, 0),
    Built(0x170318, 0x2AE4E8, {75, 60, 25, 175, 75, 60, 25, 175}, {kOneOperand, kOneOperand, kZeroOperand}, 0, 2, 1),
    Decoded(0x170352, 0x2AE540, 1, 1, 8),
    Decoded(0x170398, 0x2AE598, 1, 1, 8),
    Decoded(0x1703DE, 0x2AE5F0, 1, 1, 6),
    Decoded(0x170422, 0x2AE648, 1, 1, 6),
    Decoded(0x170465, 0x2AE6A0, 1, 1, 6),
    Decoded(0x1704A7, 0x2AE6F8, 0, 1, 4),
    Built(0x1704F0, 0x2AE750, {255, 255, 255, 255, 255, 255, 255, 255}, {Image(0x1B4FE8), Image(0x1B4FD4), Image(0x1B4944)}, 3, 0, 1),
    Built(0x170530, 0x2AE7A8, {128, 128, 25, 200, 128, 128, 25, -250}, {Image(0x1B6168), Image(0x1B4FD4), kZeroOperand}, 1, 1, 6),
    Decoded(0x170576, 0x2AE800, 0, 2, 6),
    Decoded(0x1705B8, 0x2AE858, 1, 1, 6),
    Decoded(0x170602, 0x2AE8B0, 0, 2, 6),
    Decoded(0x170647, 0x2AE908, 0, 1, 6),
    Decoded(0x170688, 0x2AE960, 0, 2, 6),
    Decoded(0x1706C8, 0x2AE9B8, 1, 1, 8),
    Decoded(0x170709, 0x2AEA10, 3, 0, 5),
    Decoded(0x170754, 0x2AEA68, 3, 1, 3),
    Decoded(0x170799, 0x2AEAC0, 1, 1, 4),
    Decoded(0x1707DB, 0x2AEB18, 0, 1, 4),
    Decoded(0x17081F, 0x2AEB70, 0, 2, 4),
    Built(0x170863, 0x2AEBC8, {200, 50, 50, 255, 200, 50, 50, 0}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 9),
    Built(0x1708A6, 0x2AEC20, {200, 200, 50, 255, 200, 200, 50, 0}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 9),
    Built(0x1708E8, 0x2AEC78, {50, 50, 200, 100, 50, 50, 200, 0}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 9),
    Built(0x170928, 0x2AECD0, {100, 100, 200, 100, 100, 100, 200, 0}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 9),
    Built(0x170967, 0x2AED28, {50, 200, 50, 100, 50, 200, 50, 0}, {Image(0x1B4FE8), Image(0x1B4FE8), kZeroOperand}, 0, 1, 9),
    Decoded(0x1709A7, 0x2AED80, 1, 1, 8),
    Decoded(0x1709E9, 0x2AEDD8, 0, 1, 8),
    Decoded(0x170A2A, 0x2AEE30, 2, 1, 6),
    Decoded(0x170A69, 0x2AEE88, 2, 1, 6),
    Decoded(0x170AAC, 0x2AEEE0, 1, 1, 4),
    Decoded(0x170AF2, 0x2AEF38, 1, 1, 8),
    Decoded(0x170B37, 0x2AEF90, 1, 1, 6),
    Decoded(0x170B7A, 0x2AEFE8, 1, 1, 8),
    Decoded(0x170BC0, 0x2AF040, 3, 1, 6),
    Built(0x170BFD, 0x2AF098, {255, 255, 255, 255, 255, 255, 255, 255}, {Image(0x1B6168), Image(0x1B6168), kZeroOperand}, 1, 1, 7),
    Built(0x170C39, 0x2AF0F0, {128, 128, 255, 100, 255, 255, 255, 10}, {Image(0x1B4FF8), Image(0x1B4B2C), kZeroOperand}, 0, 0, 9),
    Built(0x170C79, 0x2AF148, {64, 64, 128, 10, 128, 128, 128, 0}, {Image(0x1B4FF8), Image(0x1B4B2C), kZeroOperand}, 0, 0, 9),
    Decoded(0x170CB7, 0x2AF1A0, 1, 1, 8),
    Decoded(0x170CFD, 0x2AF1F8, 1, 1, 8),
    Decoded(0x170D49, 0x2AF250, 0, 1, 0),
    Decoded(0x170D8E, 0x2AF2A8, 0, 1, 6),
    Decoded(0x170DCC, 0x2AF300, 0, 1, 6),
    Decoded(0x170E0D, 0x2AF358, 1, 1, 5),
    Decoded(0x170E4B, 0x2AF3B0, 2, 0, 5),
    Decoded(0x170E86, 0x2AF408, 1, 1, 3),
    Decoded(0x170EC3, 0x2AF460, 0, 2, 6),
    Built(0x170F03, 0x2AF4B8, {64, 128, 176, 72, -64, 0, 200, 0}, {Image(0x1B4A58), kZeroOperand, kZeroOperand}, 1, 1, 8),
    Decoded(0x170F46, 0x2AF510, 1, 1, 8),
    Decoded(0x170F81, 0x2AF568, 1, 1, 8),
    Decoded(0x170FBC, 0x2AF5C0, 2, 1, 6),
    Decoded(0x170FFC, 0x2AF618, 3, 1, 8),
    Built(0x17103B, 0x2AF670, {35, 110, 87, 2, 86, 94, 100, 0}, {Image(0x1B4A68), Image(0x1B4FD4), kZeroOperand}, 3, 1, 8),
    Built(0x17107A, 0x2AF6C8, {132, 106, 76, 2, 221, 50, 46, 0}, {Image(0x1B4A68), Image(0x1B4FD4), kZeroOperand}, 3, 1, 8),
    Built(0x1710BF, 0x2AF720, {35, 135, 87, 2, 86, 94, 100, 0}, {Image(0x1B4A68), Image(0x1B4FD4), kZeroOperand}, 3, 1, 8),
    Built(0x171101, 0x2AF778, {35, 110, 135, 2, 86, 94, 100, 0}, {Image(0x1B4A68), Image(0x1B4FD4), kZeroOperand}, 3, 1, 8),
    Built(0x171143, 0x2AF7D0, {158, 116, 81, 2, 214, 183, 19, 0}, {Image(0x1B4FE8), Image(0x1B4FD4), kZeroOperand}, 3, 1, 8),
};
// Each template is built at the address its row gives, so the 88-byte spacing comes from those
// addresses and not from row positions: 0x2AF670 plus 4 * 88 is 0x2AF7D0, the last row. Binding
// builds nothing; image operands and initialiser code are read when an initialiser runs. A decoded
// row first receives the default template, then the values from the code if they agree with the
// row's target, lifetime class, kind, group and known colours. Otherwise the default stays. Its
// rows join one count of decoded templates shared with the other tables, and the summary is logged
// once all are built.
const EffectTemplateBindings kComponentTemplatesBound(kComponentTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
