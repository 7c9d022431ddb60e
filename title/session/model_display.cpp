// The display models around the view, and raising or resetting the draw-settings nesting.

#include "title/session/model_display.h"

#include "host/runtime/memory.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace session {
namespace {

using guest::Cdecl;

// The model drawing's binding: the draw record's mode word rides in its unread slot.

constexpr uint32_t kDisplayModelExtension = 0x1B4B10;  // texts of the image
constexpr uint32_t kDisplaySecondExtension = 0x1B4B0C;
constexpr guest::ImageConstant<float, 0x1B8A88> kDisplayModelX;
constexpr int32_t kDisplayNestingStep = 10;
constexpr int32_t kDisplayTurnRate = 3;  // Angle16 units per game tick

}  // namespace

void ModelDisplayDraw(X86Context& c) {
  // Leaves before any draw state is touched, so a missing pack or a cleared switch has no effect
  // on later drawing.
  const uint32_t pack = DisplayPack;
  if (pack == 0 || state::DisplaySwitchA == 0) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  const math::Vec3f eye = memory::Ref<math::Vec3f>(core::kCameraPosition);
  math::kSetTranslation(c, m, eye.x, eye.y, eye.z);
  // The turn is 3 units per tick. Wrapping the tick at 65536 bounds the product to 196605 and
  // causes no jump, because 3 * 65536 units are whole turns of a 16-bit angle.
  if (memory::Load8(kDisplayTurnsByte) != 0)
    math::kRotateAboutAxis(c, m, 2, kDisplayTurnRate * (state::GameTick % 65536));
  core::ModelClipFlag = 1;
  core::kSetModelDrawFlag(c);
  RaiseDrawNesting();
  core::kCopyDrawColourOffsets(c, kDisplayColourOffsets);
  core::kResetDrawColourState(c);
  // Entries are paired by index and the loop ends at the first index where either kind is missing.
  // Three entries of the first kind and two of the second draw two models.
  for (int32_t k = 0;; ++k) {
    const uint32_t first = core::kFindPackEntryByExtension(c, pack, kDisplayModelExtension, k);
    if (first == 0) break;
    const uint32_t second = core::kFindPackEntryByExtension(c, pack, kDisplaySecondExtension, k);
    if (second == 0) break;
    core::kDrawModel(c, memory::Load32(first + 4), memory::Load32(second + 4), kDisplayModelX(), 0.0f, 0.0f, 0, m, 0,
                      0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(0x46052, ModelDisplayDraw, Cdecl);

// Each call adds 10 to the current layer, so repeated calls add up until ResetDrawNesting sets it
// to 0.
void RaiseDrawNesting() { core::LightLayer = core::LightLayer + kDisplayNestingStep; }
GUEST_ROUTINE(0x50C74, RaiseDrawNesting, Cdecl);

// Also restores the light intensity and turns floor lighting on. The level teardown calls this
// routine through its guest address.
void ResetDrawNesting() {
  core::LightLayer = 0;
  core::LightIntensity = math::kOne();
  core::FloorLightingOn = 1;
}
GUEST_ROUTINE(0x50F89, ResetDrawNesting, Cdecl);

}  // namespace session
