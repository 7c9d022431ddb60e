#pragma once
// The SWF tag loop: definition records add characters to the movie, display-list and action
// records become frame commands of the timeline being loaded, show-frame records advance
// its loading frame. Sprites nest a timeline of their own.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/frontend/swf_records.h"

namespace frontend {

// The case each record code below 50 selects, by the published record codes; stands in for
// the title's case table. The title's bitmap record takes code 6.
enum class SwfTagCase : uint8_t {
  kNothing, kEnd, kShowFrame, kReadId, kPlaceObject, kPlaceObject2, kRemoveObject, kRemoveObject2,
  kDoAction, kShape, kShapeWithAlpha, kJpegTables, kButton, kButton2, kMorphShape, kText, kTextWithAlpha,
  kEditText, kStreamHead, kStreamHead2, kStreamBlock, kButtonColor, kSprite, kName, kFrameLabel, kBitmap,
};
inline constexpr uint32_t kSwfTagCaseCodes = 50;
SwfTagCase SwfTagCaseOf(uint32_t code);

void ExecuteTags(X86Context& c, uint32_t movie);  // SwfMovie::ExecuteTags
void SwfDefineSprite(X86Context& c, uint32_t movie);

struct SwfSpriteInstanceOps {
  // SwfSpriteInstance::SwfSpriteInstance; the frame table is null when it could not be made.
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t frameCount);
  static void SetLoadingFrame(uint32_t self, uint16_t frame);
};

struct SwfFrameCommandOps {
  // SwfFrameCommand::SwfFrameCommand
  static uint32_t Construct(uint32_t self, int32_t kind);
};

}  // namespace frontend
