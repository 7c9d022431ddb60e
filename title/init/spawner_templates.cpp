// Particle templates of the effect spawn routines: the composite effect's, the spray's, the
// burst's own defaults and the arc's, among others.

#include "title/init/effect_templates.h"

namespace init {
namespace {

// Built: the values the initialiser passes; DecodedWith: read from the initialiser's code, with
// the colours we know checked; Decoded: read from its code. In initialiser order.
constexpr EffectTemplateRow kSpawnerTemplates[] = {
    Built(0x17129B, 0x2C11E8, {92, 90, 64, 34, 99, 89, 69, 0}, {Image(0x1B84A0), Image(0x1B84A4), Image(0x1B821C)}, 3, 0, 2),
    Built(0x1712DD, 0x2C1240, {46, 45, 32, 17, 49, 44, 34, 0}, {Image(0x1B84A0), Image(0x1B84A4), Image(0x1B821C)}, 3, 0, 2),
    Built(0x17131F, 0x2C1298, {48, 6, 9, 204, 30, 6, 6, 0}, {Image(0x1B4FD0), Image(0x1B59A0), Image(0x1B84A8)}, 1, 0, 6),
    Built(0x171363, 0x2C12F0, {100, 90, 15, 204, 80, 70, 5, 0}, {Image(0x1B4FD0), Image(0x1B59A0), Image(0x1B84A8)}, 1, 0, 6),
    Decoded(0x1713A8, 0x2C1348, 2, 0, 2),
    Built(0x1713EA, 0x2C13A0, {39, 108, 40, 53, 40, 87, 19, 0}, {Image(0x1B84B8), Image(0x1B84BC), Image(0x1B84C0)}, 3, 0, 2),
    Decoded(0x17142C, 0x2C13F8, 3, 0, 2),
    Decoded(0x171474, 0x2C1450, 2, 0, 4),
    Decoded(0x1714B9, 0x2C14A8, 2, 0, 4),
    Decoded(0x171504, 0x2C1500, 2, 0, 2),
    Decoded(0x171549, 0x2C1558, 2, 0, 2),
    Decoded(0x171591, 0x2C15B0, 3, 1, 4),
    Decoded(0x1715DA, 0x2C1608, 2, 0, 2),
    Decoded(0x17161C, 0x2C1660, 1, 0, 4),
    Decoded(0x17165B, 0x2C16B8, 2, 1, 0),
    Built(0x17169B, 0x2C1710, {80, 80, 250, 155, 50, 50, 250, 0}, {kOneOperand, Image(0x1B4FF8), kZeroOperand}, 2, 0, 9),
    Decoded(0x1716DB, 0x2C1768, 2, 0, 9),
    Decoded(0x171717, 0x2C17C0, 2, 0, 9),
    Built(0x171757, 0x2C1818, {255, 255, 255, 255, 0, 0, 0, 0}, {kOneOperand, Image(0x1B4A68), kZeroOperand}, 1, 0, 9),
    Decoded(0x17178F, 0x2C1870, 1, 1, 6),
    Built(0x1717CE, 0x2C18C8, {180, 180, 180, 190, 120, 120, 120, 15}, {Image(0x1B4990), Image(0x1B3E48), Image(0x1B4FD4)}, 2, 1, 16),
    Built(0x171816, 0x2C1920, {333, 358, 287, 128, 122, 106, 349, 0}, {Image(0x1B7AF0), Image(0x1B7AF4), Image(0x1B7AF8)}, 1, 2, 0),
    Decoded(0x171867, 0x2C1978, 2, 0, 6),
    Decoded(0x1718AC, 0x2C19D0, 0, 0, 0),
    Decoded(0x1718EA, 0x2C1A28, 1, 1, 6),
    Decoded(0x171939, 0x2C1A80, 2, 1, 0),
    Built(0x171979, 0x2C1AD8, {100, 44, 0, 23, -77, -54, 0, 0}, {Image(0x1B4FF0), Image(0x1B84E8), Image(0x1B84EC)}, 2, 0, 5),
    Decoded(0x1719B9, 0x2C1B30, 0, 1, 6),
    Decoded(0x1719FA, 0x2C1B88, 0, 1, 6),
    Decoded(0x171A41, 0x2C1BE0, 0, 2, 6),
    Decoded(0x171A88, 0x2C1C38, 0, 1, 6),
    Decoded(0x171AC3, 0x2C1C90, 1, 0, 2),
    Decoded(0x171B05, 0x2C1CE8, 1, 0, 2),
    Decoded(0x171B49, 0x2C1D40, 2, 1, 0),
    Built(0x171B94, 0x2C1D98, {261, 290, 64, 257, 267, 20, 25, 0}, {Image(0x1B8418), Image(0x1B80A8), kZeroOperand}, 1, 1, 2),
    Built(0x171BDF, 0x2C1DF0, {248, 283, -21, 128, 251, 144, 11, 32}, {Image(0x1B841C), Image(0x1B8420), kZeroOperand}, 1, 1, 6),
    Built(0x171C2D, 0x2C1E48, {30, 20, 10, 64, 40, 40, 40, 0}, {Image(0x1B4A58), Image(0x1B4A7C), kOneOperand}, 3, 0, 2),
    Built(0x171C6B, 0x2C1EA0, {240, 90, 32, 200, 200, 2, 2, 170}, {Image(0x1B49D8), Image(0x1B8424), Image(0x1B8428)}, 2, 2, 2),
    Decoded(0x171CB5, 0x2C1EF8, 2, 1, 8),
    Decoded(0x171D00, 0x2C1F50, 2, 1, 8),
    Decoded(0x171D4B, 0x2C1FA8, 2, 0, 9),
    Decoded(0x171D89, 0x2C2000, 1, 1, 0),
    Decoded(0x171DD0, 0x2C2058, 2, 0, 6),
    Decoded(0x171E0F, 0x2C20B0, 1, 2, 0),
    Decoded(0x171E56, 0x2C2108, 1, 1, 4),
    Built(0x171E98, 0x2C2160, {2, 83, 74, 224, 31, 43, 31, 214}, {Image(0x1B8508), Image(0x1B850C), kZeroOperand}, 3, 3, 2),
    Decoded(0x171EDD, 0x2C21B8, 1, 1, 4),
    Built(0x171F22, 0x2C2210, {333, 358, 287, 128, 122, 106, 349, 0}, {Image(0x1B7AF0), Image(0x1B7AF4), Image(0x1B7AF8)}, 1, 2, 0),
    Decoded(0x171F73, 0x2C2268, 2, 0, 6),
    Decoded(0x171FB8, 0x2C22C0, 0, 0, 6),
    Decoded(0x171FFD, 0x2C2318, 0, 1, 0),
    Built(0x172044, 0x2C2370, {295, 195, 111, 413, 226, 11, 14, -11}, {Image(0x1B8070), Image(0x1B4788), Image(0x1B58C0)}, 1, 1, 0),
};
const EffectTemplateBindings kSpawnerTemplatesBound(kSpawnerTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
