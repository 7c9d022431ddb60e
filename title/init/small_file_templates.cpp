// Particle templates of three small files: three blank templates beside their script commands,
// one of an object routine, and three of the box-damage routine.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kSmallFileTemplates[] = {
    Built(0x170070, 0x1EA658, {0, 0, 0, 0, 0, 0, 0, 0}, {kZeroOperand, kZeroOperand, kZeroOperand}, 0, 0, 2),
    Built(0x17009E, 0x1EA6B0, {0, 0, 0, 0, 0, 0, 0, 0}, {kZeroOperand, kZeroOperand, kZeroOperand}, 0, 0, 2),
    Built(0x1700CC, 0x1EA708, {0, 0, 0, 0, 0, 0, 0, 0}, {kZeroOperand, kZeroOperand, kZeroOperand}, 0, 0, 2),
    Built(0x170166, 0x2ADF48, {94, 106, 290, 35, 1, 267, 3, 282}, {Image(0x1B49F4), kZeroOperand, kZeroOperand}, 0, 1, 3),
    Built(0x1711AD, 0x2AFE10, {300, 200, 48, 88, 244, 56, 4, 26}, {Image(0x1B4FF0), Image(0x1B6280), Image(0x1B7F84)}, 1, 1, 0),
    Built(0x1711F9, 0x2AFE68, {136, 131, 92, 136, 391, 46, 67, 0}, {Image(0x1B58B0), Image(0x1B4FD4), Image(0x1B4990)}, 1, 1, 9),
    Built(0x171245, 0x2AFEC0, {375, 267, 92, 128, 55, 55, 4, 0}, {Image(0x1B4FD4), Image(0x1B4B2C), Image(0x1B7F88)}, 2, 2, 0),
};
const EffectTemplateBindings kSmallFileTemplatesBound(kSmallFileTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
