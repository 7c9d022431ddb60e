// The front end's character classes keep their own virtual tables: each slot that the player's
// callers rely on (0 to 5 and 19 to 30) and that the class fills holds the class's operation,
// bound at its entry; no other slot holds one of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_button.h"
#include "title/frontend/swf_morph_shape.h"
#include "title/frontend/swf_shape.h"
#include "title/frontend/swf_static_text.h"

namespace frontend {
namespace {

struct SwfOwnedSlot {
  const char* table;
  uint32_t slot;
  uint32_t entry;
};

// 0 deleting destructor; 1 new part, 2 move to, 3 line to, 4 curve control, 5 curve to; 19
// variable name, 20 instance name, 21 accepts events, 22 handle event, 23 draw, 24 tick, 26
// prepare, 27 finish, 29 release display, 30 release drawing.
const SwfOwnedSlot kSwfOwnedSlots[] = {
    {"SwfBitmap", 0, kSwfBitmapDeletingDestructorAt},
    {"SwfButton", 0, kSwfButtonDeletingDestructorAt},
    {"SwfButton", 21, kSwfButtonAcceptsEventsAt},
    {"SwfButton", 22, kSwfButtonTakeTransitionActionsAt},
    {"SwfButton", 23, kSwfButtonDrawAt},
    {"SwfButton", 24, kSwfButtonTickVisibleChildrenAt},
    {"SwfEditText", 0, kSwfEditTextDeletingDestructorAt},
    {"SwfEditText", 19, kSwfEditTextVariableNameAt},
    {"SwfEditText", 23, kSwfEditTextDrawAt},
    {"SwfMorphShape", 0, kSwfMorphDeletingDestructorAt},
    {"SwfMorphShape", 1, kSwfMorphNewPartAt},
    {"SwfMorphShape", 2, kSwfMorphMoveToAt},
    {"SwfMorphShape", 3, kSwfMorphLineToAt},
    {"SwfMorphShape", 4, kSwfMorphSetControlPointAt},
    {"SwfMorphShape", 5, kSwfMorphCurveToAt},
    {"SwfMorphShape", 23, kSwfMorphDrawAt},
    {"SwfMorphShape", 27, kSwfMorphPrepareAt},
    {"SwfMorphShape", 30, kSwfMorphReleaseAt},
    {"SwfShape", 0, kSwfShapeDeletingDestructorAt},
    {"SwfShape", 1, kSwfShapeNewPartAt},
    {"SwfShape", 2, kSwfShapeMoveToAt},
    {"SwfShape", 3, kSwfShapeLineToAt},
    {"SwfShape", 4, kSwfShapeSetControlPointAt},
    {"SwfShape", 5, kSwfShapeCurveToAt},
    {"SwfShape", 23, kSwfShapeDrawAt},
    {"SwfShape", 26, kSwfShapeBuildGeometryAt},
    {"SwfShape", 27, kSwfShapeBuildVertexBufferAt},
    {"SwfSprite", 0, FrontEndEntry(0x24B)},
    {"SwfSprite", 20, FrontEndEntry(0x242)},
    {"SwfSprite", 22, FrontEndEntry(0x244)},
    {"SwfSprite", 23, FrontEndEntry(0x245)},
    {"SwfSprite", 24, FrontEndEntry(0x243)},
    {"SwfSprite", 29, FrontEndEntry(0x249)},
    {"SwfStaticText", 0, kSwfStaticTextDeletingDestructorAt},
    {"SwfStaticText", 23, kSwfStaticTextDrawAt},
};

using SwfOwnedTablesTest = testing_guest::GuestTest;

TEST_F(SwfOwnedTablesTest, EachReliedOnSlotHoldsItsClassesOperation) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  std::map<std::string, std::map<uint32_t, uint32_t>> byTable;
  for (const SwfOwnedSlot& s : kSwfOwnedSlots) byTable[s.table][s.slot] = s.entry;
  for (const auto& [name, slots] : byTable) {
    SCOPED_TRACE(name);
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, name);
    if (t == nullptr) continue;
    EXPECT_EQ(t->slots.size(), 31u);
    std::set<HostFunction> own;
    for (const auto& [slot, entry] : slots) {
      ASSERT_LT(slot, t->slots.size());
      EXPECT_TRUE(SlotReaches(t->slots[slot], entry)) << "slot " << slot << " does not reach "
                                                      << dispatch::FunctionName(entry);
      own.insert(dispatch::FindFunction(entry));
    }
    for (uint32_t slot = 0; slot < t->slots.size(); ++slot) {
      if (slot >= 6 && slot <= 18) continue;  // the class operations only one class has
      if (slots.count(slot)) continue;
      EXPECT_EQ(own.count(t->slots[slot]), 0u) << "slot " << slot << " holds an operation of another slot";
    }
  }
}

}  // namespace
}  // namespace frontend
