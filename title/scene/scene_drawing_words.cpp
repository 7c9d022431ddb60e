#include "title/scene/scene_drawing_words.h"

#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;

}  // namespace

// A delay counts up from 1 to 10 and then holds; 0 means none runs.
void AdvanceFrameDelay() {
  const uint8_t d = FrameDelayByte;
  if (d >= 1 && d < kFrameDelayLast) FrameDelayByte = uint8_t(d + 1);
}
GUEST_ROUTINE(platform::kAdvanceFrameDelayAt, AdvanceFrameDelay, Cdecl);

void OpenSceneDrawing() { ScenePresentationByte = kMenuScenePresentation; }
GUEST_ROUTINE(script::kOpenSceneDrawingAt, OpenSceneDrawing, Cdecl);

// Out of a game session nothing holds the memory the scene used: the pools and the heap are
// trimmed.
void CloseSceneDrawing(X86Context& c) {
  ScenePresentationByte = 0;
  SceneDrawingFlag = 1;
  if (!camera::kIsInGame(c)) core::kMemoryTrimAll(c);
}
GUEST_ROUTINE(script::kCloseSceneDrawingAt, CloseSceneDrawing, Cdecl);

// The object's count is the value of its count property (0 without one).
int32_t ObjectCountValue(X86Context& c, uint32_t object) { return core::kGetPropertyInt(c, object, kObjectCountKey, 0); }
GUEST_ROUTINE(script::kObjectCountValueAt, ObjectCountValue, Cdecl);

}  // namespace scene
