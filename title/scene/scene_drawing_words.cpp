#include "title/scene/scene_drawing_words.h"

#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x3E619, Cdecl, uint8_t()> kSceneIsInGame;
constexpr Entry<0x55648, Cdecl, void()> kSceneMemoryTrimAll;
constexpr Entry<0x59FA5, Thiscall, int32_t(uint32_t object, uint32_t key, int32_t skip)> kSceneGetPropertyInt;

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
  if (!kSceneIsInGame(c)) kSceneMemoryTrimAll(c);
}
GUEST_ROUTINE(script::kCloseSceneDrawingAt, CloseSceneDrawing, Cdecl);

// The object's count is the value of its count property (0 without one).
int32_t ObjectCountValue(X86Context& c, uint32_t object) { return kSceneGetPropertyInt(c, object, kObjectCountKey, 0); }
GUEST_ROUTINE(script::kObjectCountValueAt, ObjectCountValue, Cdecl);

}  // namespace scene
