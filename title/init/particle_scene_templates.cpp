// The particle system's built-in templates, the emitters of the scene effect records and the
// scene drawing's own templates.

#include "title/init/effect_templates.h"
#include "title/scene/level_geometry.h"

namespace init {
namespace {

constexpr EffectTemplateRow kParticleSceneTemplates[] = {
    // Built-in templates in the image's initialised data: filled in place, so the slot words
    // keep what the image holds.
    Filled(0x172A49, 0x1DF000, {128, 128, 128, 101, 128, 128, 128, 5},
           {Image(0x1BA518), Image(0x1BA51C), Image(0x1BA520)}, 3, 0, 2),
    Filled(0x172A8F, 0x1DF058, {128, 128, 128, 70, 128, 128, 128, 0},
           {Image(0x1BA524), Image(0x1BA528), Image(0x1BA52C)}, 3, 0, 2),
    Filled(0x172AD4, 0x1DF0B0, {29, 44, 135, 162, 34, 30, 135, 130},
           {Image(0x1BA530), Image(0x1BA534), Image(0x1BA538)}, 2, 2, 6),
    Filled(0x172B23, 0x1DF108, {29, 44, 135, 162, 34, 30, 135, 130},
           {Image(0x1BA530), Image(0x1BA534), Image(0x1BA538)}, 2, 2, 6),
    Filled(0x172BE4, 0x1DF160, {0, 0, 0, 0, 0, 0, 0, 0}, {kZeroOperand, kZeroOperand, kZeroOperand}, 2, 0, 0),
    // The template member of each scene effect record.
    DefaultBuilt(0x1734A9, scene::kLevelEmitterTable + scene::kLevelEmitterTemplate, scene::kLevelEmitterCapacity,
                 scene::kLevelEmitterStride),
    // The ambient scene particles and one more of the scene drawing.
    Built(0x1735D5, 0x448F40, {70, 70, 150, 50, 60, 60, 170, 230}, {Image(0x1BBDAC), Image(0x1BBDB0), Image(0x1BBDB4)},
          3, 2, 0),
    Built(0x173621, 0x448F98, {50, 50, 100, 100, 170, 200, 250, 0}, {kOneOperand, Image(0x1B49F4), kZeroOperand}, 1, 1,
          7),
    Built(0x17369B, 0x449BF8, {130, 130, 130, 0, 100, 100, 100, 205}, {Image(0x1B4FD4), Image(0x1B4FD4), kOneOperand},
          3, 1, 4),
};
const EffectTemplateBindings kParticleSceneTemplateBindings(kParticleSceneTemplates, __FILE__, __LINE__);

}  // namespace
}  // namespace init
