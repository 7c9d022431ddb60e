// The button hint: its setters, its reaction to a press, and its placement and drawing.

#include "title/hud/button_hint.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hud/hud_list.h"
#include "title/hud/hud_services.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {


constexpr guest::ImageConstant<float, 0x1B3D48> kHintZero;
constexpr guest::ImageConstant<float, 0x1B959C> kHintCloseDelay;
constexpr uint32_t kDefaultIconName = 0x1B9894;
constexpr int32_t kRightSideStyle = 2;

enum class HintAlign { kCentred, kLeft, kRight };

HudElementB& Hint(uint32_t self) { return memory::Ref<HudElementB>(self); }

}  // namespace

uint32_t HudElementB::Construct(X86Context& c, uint32_t self) {
  kHudElementConstruct(c, self);
  HudElementB& b = Hint(self);
  b.buttonMask = -1;
  b.rememberedX = -1;
  // Zero is the state in which LoadTexture will look the icon up.
  b.icon = 0;
  b.closeMode = 0;
  b.secondEntry[0] = 0;
  // Written after the base constructor has run, so slot calls on the finished object go through
  // this kind's own table.
  b.base.vtable = kButtonHintVtable;
  b.base.style = 3;
  crt::kStrcpy(c, self + offsetof(HudElementB, iconName), kDefaultIconName);
  kSetColourRGB(c, self, 67, 91, 102);
  return self;
}
GUEST_ROUTINE(0x4E21B, HudElementB::Construct, Thiscall);

uint32_t HudElementB::GetTypeName(uint32_t) { return kButtonHintTypeName; }
GUEST_ROUTINE(0x4E279, HudElementB::GetTypeName, Thiscall);

// Returns an address inside the element, not a copy, so a later SetTextureName changes what the
// caller sees there.
uint32_t HudElementB::GetTextureName(uint32_t self) { return self + offsetof(HudElementB, iconName); }
GUEST_ROUTINE(0x4E27F, HudElementB::GetTextureName, Thiscall);

// Closing only sets the remaining display time to a fixed delay, whatever was left before; Draw
// goes on showing the hint until that time is 0.
void HudElementB::OnActivated(X86Context& c, uint32_t self) {
  switch (Hint(self).closeMode) {
    case 1:
      Hint(self).base.displayTime = kHintCloseDelay();
      break;
    case 2:
      RunSharedScriptEntry(c, self + offsetof(HudElementB, secondEntry));
      // Set after the script entry has run, so this delay replaces a display time the entry may
      // have given the hint.
      Hint(self).base.displayTime = kHintCloseDelay();
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(0x4E286, HudElementB::OnActivated, Thiscall);

void HudElementB::SetTextureName(X86Context& c, uint32_t self, uint32_t name) {
  crt::kStrncpy(c, self + offsetof(HudElementB, iconName), name, kTextKeySize);
  // The copy adds no terminator when the name fills the whole buffer, so the byte behind it is
  // zeroed. A name of 300 characters keeps its first 256.
  Hint(self).iconNameEnd = 0;
  // Drops the icon found under the old name; otherwise LoadTexture would return early and keep it.
  Hint(self).icon = 0;
}
GUEST_ROUTINE(0x4D7E7, HudElementB::SetTextureName, Thiscall);

// Looks the icon up once and keeps it. An empty name leaves it at 0, and while it is 0 each
// further call tries again. The name comes through the element's slot rather than straight from
// the field, so the table decides which name is used.
void HudElementB::LoadTexture(X86Context& c, uint32_t self) {
  if (Hint(self).icon != 0) return;
  const uint32_t name = CallElementSlot<uint32_t(uint32_t)>(c, self, kSlotIconName);
  if (memory::Load8(name) == 0) return;
  Hint(self).icon = HudTextureData(c, kHudElementPack, name);
}
GUEST_ROUTINE(0x4D894, HudElementB::LoadTexture, Thiscall);

// The text is built again from the element's own key, so that it shows the new button.
void HudElementB::SetButtonMask(X86Context& c, uint32_t self, int32_t mask) {
  // Stored before the text is rebuilt, which would otherwise still show the old button.
  Hint(self).buttonMask = mask;
  script::kSetTextKey(c, self, self + offsetof(HudElement, textKey));
}
GUEST_ROUTINE(0x4D8E8, HudElementB::SetButtonMask, Thiscall);

void HudElementB::SetAction(X86Context& c, uint32_t self, int32_t mode, uint32_t entry) {
  Hint(self).closeMode = mode;
  if (entry != 0) {
    crt::kStrncpy(c, self + offsetof(HudElementB, secondEntry), entry, kScriptEntrySize);
    Hint(self).secondEntryEnd = 0;
  } else {
    // Only the first byte is cleared, which is enough to make the string empty; the rest of the
    // old entry stays in the buffer.
    Hint(self).secondEntry[0] = 0;
  }
}
GUEST_ROUTINE(0x4D8FE, HudElementB::SetAction, Thiscall);

bool HudElementB::IsForHero(X86Context& c, uint32_t self, uint32_t hero) {
  return IsElementForHero(c, self, Hint(self).buttonMask, hero, kRightSideStyle, 1, 2);
}
GUEST_ROUTINE(0x4D822, HudElementB::IsForHero, Thiscall);

// A style-2 hint answers player 1; a style-0 hint either player; the others player 0.
void HudElementB::Update(X86Context& c, uint32_t self) {
  // Runs ahead of the early returns, so the lifetime also counts for hints that have no button or
  // were already activated.
  kUpdateLifetime(c, self);
  // Once fully faded, a right-side hint gives up its kept x, so its next showing is placed from
  // the anchor again.
  if (Hint(self).base.alpha == kHintZero()) Hint(self).rememberedX = -1;
  if (Hint(self).base.activated == 1) return;
  const int32_t style = ElementStyle(c, self);
  const int32_t player = style == kRightSideStyle ? 1 : 0;
  const int32_t mask = Hint(self).buttonMask;
  if (mask < 0 || Hint(self).closeMode == 0) return;
  bool pressed = kHudIsPlayerButtonPressed(c, player, uint32_t(mask), 0);
  // Player 1 is asked only for style 0, and only when player 0 has not pressed.
  if (!pressed && style == 0) pressed = kHudIsPlayerButtonPressed(c, 1, uint32_t(mask), 0);
  if (!pressed) return;
  kSetActivated(c, self, 1);
  CallElementSlot<void(uint32_t)>(c, self, kSlotKind21);
}
GUEST_ROUTINE(0x500BF, HudElementB::Update, Thiscall);

// The first visible style-2 hint at the top of its stack: the right-side hints below it line
// up on its text.
uint32_t FindFirstRightHint(X86Context& c, uint32_t unused) {
  (void)unused;
  const HudList& list = memory::Ref<HudList>(HudListPointer);
  for (int32_t i = 0; i < list.array.count; ++i) {
    // The element's address is the second word of each list entry.
    const uint32_t e = memory::Load32(list.array.entries + uint32_t(sizeof(HudEntry)) * uint32_t(i) + 4);
    if (!(Element(e).alpha > kHintZero())) continue;
    // Type names are compared by address, not by text; this works because GetTypeName returns one
    // constant address.
    if (CallElementSlot<uint32_t(uint32_t)>(c, e, kSlotTypeName) != kButtonHintTypeName) continue;
    if (ElementStyle(c, e) != kRightSideStyle || Element(e).stackIndex != 0) continue;
    return e;
  }
  return 0;
}
GUEST_ROUTINE(0x4FC0C, FindFirstRightHint, guest::Stdcall);

// Works out the anchor from the style, then places the text, and last the glyph or icon to the
// left of it. The variable x changes meaning on the way: first the anchor, then the left edge of
// the text, and finally the left edge of the whole hint, which is stored as drawnX.
void HudElementB::Draw(X86Context& c, uint32_t self) {
  CallElementSlot<void(uint32_t)>(c, self, kSlotPrepareDraw);
  CallElementSlot<void(uint32_t)>(c, self, kSlotKind20);
  // Checked after the two slots, so both run even for a hint with no time left.
  if (Hint(self).base.displayTime == kHintZero()) return;
  HudElementB& b = Hint(self);
  const uint32_t font = kHudTextFont;
  const int32_t lineOffset = U(c, 18), lift = U(c, -2);
  int32_t prefix = 0;
  script::kSetTextStyle(c, font, kHudLayer, kGetDrawColour(c, self), -1);
  guest::StackFrame frame(c);
  // Four bytes hold one 16-bit character and its terminator.
  const uint32_t glyph = frame.Alloc(4);
  memory::Store16(glyph, 0);
  const bool hasGlyph = b.buttonMask > 0;
  // A glyph takes precedence over an icon; the width of whichever is used becomes the space kept
  // in front of the text.
  if (hasGlyph) {
    memory::Store16(glyph, uint16_t(session::kButtonGlyphCode(c, uint32_t(b.buttonMask))));
    memory::Store16(glyph + 2, 0);
    prefix = mainloop::kMeasureWText(c, font, glyph, kHudWholeText);
    mainloop::kDrawWText(c, 0, 0, glyph, 640, 0, 0, 21);
  } else if (b.icon != 0) {
    prefix = TextureWidth(b.icon);
  }
  int32_t x = 0, y = 0;
  HintAlign align = HintAlign::kCentred;
  const int32_t stack = b.base.stackIndex;
  switch (b.base.style) {
    case 0:
      x = script::kScreenXFromUnitArg(c, 320);
      // Subtracting the stack index moves hints down as it falls below 0: index -1 adds 21 units
      // to y, index -2 adds 42.
      y = script::kScaleToViewportYFromBottom(c) - U(c, 75) - stack * U(c, 21);
      break;
    case 1:
      x = script::kScaleToViewportX(c) + U(c, 70);
      y = U(c, 60) + script::kScaleToViewportY(c) - stack * U(c, 21);
      align = HintAlign::kLeft;
      break;
    case 2:
      x = script::kScaleToViewportXFromRight(c) - U(c, 78);
      y = U(c, 60) + script::kScaleToViewportY(c) - stack * U(c, 21);
      align = HintAlign::kRight;
      break;
    case 3:
      x = core::kGetDisplayWidth(c) >> 1;
      y = script::kScaleToViewportY(c) - stack * U(c, 21);
      break;
    case 5:
      x = script::kScaleToViewportX(c) + U(c, 75);
      y = U(c, 41) + script::kScaleToViewportY(c);
      align = HintAlign::kLeft;
      break;
    case 6:
      x = script::kScaleToViewportXFromRight(c) - U(c, 145);
      y = U(c, 41) + script::kScaleToViewportY(c);
      align = HintAlign::kLeft;
      break;
    default:
      x = script::kScreenXFromUnitArg(c, 320);
      y = camera::kScreenYFromUnitArg(c, 240);
      break;
  }
  // A position of the element's own replaces the anchor only when both coordinates are 0 or more;
  // the style's alignment still applies to it.
  if (b.base.x >= 0.0f && b.base.y >= 0.0f) {
    x = fpu::Truncate(b.base.x);
    y = fpu::Truncate(b.base.y);
  }
  const uint32_t text = self + offsetof(HudElement, text);
  const int32_t textWidth = mainloop::kMeasureWText(c, font, text, kHudWholeText);
  const int32_t lineY = lineOffset + y - 2;
  if (align == HintAlign::kCentred) {
    mainloop::kDrawWTextCentered(c, x, lineY, text, kHudWholeText);
    // Turns the centre into the text's left edge, which the glyph and icon below are counted from.
    x -= textWidth / 2;
  } else if (align == HintAlign::kLeft) {
    x = x + prefix - U(c, 8);
    platform::kQueueTextAt3DA52(c, x, lineY, text, kHudWholeText);
  } else {
    // Begins as the right end of the text and becomes its left edge once a width is subtracted or
    // a kept x is taken over.
    int32_t right = x + U(c, 8);
    const uint32_t first = FindFirstRightHint(c, 0);
    if (first != 0 && first != self) {
      // A hint lower in the stack takes the x that the first one stored when it was last drawn, so
      // their texts begin in one column.
      right = Hint(first).rememberedX;
    } else {
      right -= textWidth;
      // Keeps the previous x while the text still ends short of the margin, so it does not shift
      // whenever its width changes. With a right edge of 1216 and U(n) = n, the margin is 1146: a
      // kept x of 1026 survives a width of 111 (1145) but not 112.
      if (b.rememberedX >= 0 && b.rememberedX + U(c, 8) + textWidth < script::kScaleToViewportXFromRight(c) - U(c, 70))
        right = b.rememberedX;
    }
    const int32_t furthest = script::kScaleToViewportXFromRight(c) - U(c, 145);
    // A short text would otherwise start too far right: a width of 40 gives 1146 - 40 = 1106,
    // which is held to 1216 - 145 = 1071.
    if (furthest < right) right = furthest;
    platform::kQueueTextAt3DA52(c, right, lineY, text, kHudWholeText);
    // Stored after the limit is applied, so the next draw and the hints below start from the x
    // really used.
    b.rememberedX = right;
    x = right;
  }
  if (hasGlyph) platform::kQueueTextAt3DA52(c, x - prefix + U(c, 3), y + lift + lineOffset, glyph, kHudWholeText);
  platform::kQueueStateCommand(c);
  x -= prefix;
  const int32_t iconY = y + lift;
  if (!hasGlyph && b.icon != 0) mainloop::kDrawSpriteEntry(c, b.icon, x, iconY, kHudLayer, NeutralColour(b.base));
  b.base.drawnX = float(x);
  // A hint with a glyph reports its line's y; the others report the icon's y, even when there is
  // no icon to draw.
  b.base.drawnY = float(hasGlyph ? y : iconY);
}
GUEST_ROUTINE(0x4FC6C, HudElementB::Draw, Thiscall);

}  // namespace hud
