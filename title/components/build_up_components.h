#pragma once
// The build-up operations of the tint component (its factory, refresh and per-step work) and
// the factory of the timed appearance component.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/effect_routines.h"
#include "title/components/stand_in_templates.h"

namespace components {

// The title's values these operations read (stand-ins for the image's data).
GUEST_STAND_IN_VALUE(float, kBuildUpFadeRate, 14, 0xC8000, 1.0f / 15.0f);
GUEST_STAND_IN_VALUE(float, kBuildUpTitleScaleB, 14, 0xC8004, 0.75f);
// The two definition names whose owners always run the forced step count.
GUEST_STAND_IN_TEXTS(kBuildUpForcedNames, 14, 0xC8010, 16, "BuildUpBossA", "BuildUpBossB");
// Found in the image: what AttachTypedComponentL hands stricmp.
GUEST_LOCATE(kBuildUpForcedNames, 0, guest::CallArgument(0x36BD0, 0x164A87, 1, guest::kTheDataArgument).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kBuildUpForcedNames, 1, guest::CallArgument(0x36BD0, 0x164A87, 2, guest::kTheDataArgument).InTheOrderTheyRun().Of(2));
// The particle template thrown from the owner's model.
GUEST_STAND_IN_TEMPLATES(kBuildUpPulseDef, 14, 0xC8040, 1);

inline constexpr int32_t kBuildUpForcedSteps = 60;
inline constexpr int32_t kBuildUpReactionStep = 30;
inline constexpr int32_t kBuildUpFadeWindow = 15;
inline constexpr uint32_t kBuildUpDecayPeriod = 6;
inline constexpr int32_t kBuildUpTarget[4] = {60, 90, 255, 72};

bool AttachTypedComponentL(X86Context& c, uint32_t owner, float f, int32_t steps, uint32_t v);
bool AttachTypedComponentM(X86Context& c, uint32_t owner, float a, float b);

}  // namespace components
