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

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x3769C, Cdecl, uint32_t(uint32_t m, float x, float y, float z)> kDisplaySetTranslation;
constexpr Entry<0x3836A, Cdecl, uint32_t(uint32_t m, int32_t axis, int32_t angle)> kDisplayRotateAboutAxis;
constexpr Entry<0x55EE5, Cdecl, void()> kDisplaySetModelDrawFlag;
constexpr Entry<0x50C0B, Cdecl, void(uint32_t record)> kDisplayCopyColourOffsets;
constexpr Entry<0x50C3A, Cdecl, void()> kDisplayResetColourState;
constexpr Entry<0x52B70, Cdecl, uint32_t(uint32_t pack, uint32_t extension, int32_t n)> kDisplayFindByExtension;
// The model drawing's binding: the draw record's mode word rides in its unread slot.
constexpr Entry<0x5779D, Cdecl,
                uint32_t(uint32_t model, uint32_t modelWord, float x, float y, float z, uint32_t mode, uint32_t matrix,
                         uint32_t pose, uint32_t maskLow, uint32_t maskHigh)>
    kDisplayDrawModel;
constexpr Entry<0x55F14, Cdecl, uint32_t()> kDisplayResetModelDrawState;
constexpr Entry<0x51491, Cdecl, void()> kDisplayLoadDrawSettings;

constexpr uint32_t kDisplayModelExtension = 0x1B4B10;  // texts of the image
constexpr uint32_t kDisplaySecondExtension = 0x1B4B0C;
constexpr guest::ImageConstant<float, 0x1B8A88> kDisplayModelX;
constexpr int32_t kDisplayNestingStep = 10;
constexpr int32_t kDisplayTurnRate = 3;  // Angle16 units per game tick

}  // namespace

void ModelDisplayDraw(X86Context& c) {
  const uint32_t pack = DisplayPack;
  if (pack == 0 || state::DisplaySwitchA == 0) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  const math::Vec3f eye = memory::Ref<math::Vec3f>(core::kCameraPosition);
  kDisplaySetTranslation(c, m, eye.x, eye.y, eye.z);
  if (memory::Load8(kDisplayTurnsByte) != 0)
    kDisplayRotateAboutAxis(c, m, 2, kDisplayTurnRate * (state::GameTick % 65536));
  core::ModelClipFlag = 1;
  kDisplaySetModelDrawFlag(c);
  RaiseDrawNesting();
  kDisplayCopyColourOffsets(c, kDisplayColourOffsets);
  kDisplayResetColourState(c);
  for (int32_t k = 0;; ++k) {
    const uint32_t first = kDisplayFindByExtension(c, pack, kDisplayModelExtension, k);
    if (first == 0) break;
    const uint32_t second = kDisplayFindByExtension(c, pack, kDisplaySecondExtension, k);
    if (second == 0) break;
    kDisplayDrawModel(c, memory::Load32(first + 4), memory::Load32(second + 4), kDisplayModelX(), 0.0f, 0.0f, 0, m, 0,
                      0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  kDisplayResetModelDrawState(c);
  kDisplayLoadDrawSettings(c);
}
GUEST_ROUTINE(0x46052, ModelDisplayDraw, Cdecl);

void RaiseDrawNesting() { core::LightLayer = core::LightLayer + kDisplayNestingStep; }
GUEST_ROUTINE(0x50C74, RaiseDrawNesting, Cdecl);

void ResetDrawNesting() {
  core::LightLayer = 0;
  core::LightIntensity = math::kOne();
  core::FloorLightingOn = 1;
}
GUEST_ROUTINE(0x50F89, ResetDrawNesting, Cdecl);

}  // namespace session
