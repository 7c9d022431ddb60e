// The message box: its styles, textures, placement, drawing and button.

#include "title/hud/message_box.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hud/hud_services.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {


constexpr guest::ImageConstant<float, 0x1B3D48> kBoxZero;
constexpr guest::ImageConstant<float, 0x1B959C> kBoxCloseDelay;
constexpr guest::ImageConstant<float, 0x1B4990> kBoxPlaceFactor;
constexpr guest::ImageConstant<float, 0x1B4950> kBoxFrameDrop;
constexpr guest::ImageConstant<float, 0x1B9904> kBoxWrapLines;
constexpr guest::ImageConstant<float, 0x1B4F3C> kBoxPanelFadeTarget;
constexpr guest::ImageConstant<float, 0x1B49C8> kBoxLowFadeTarget;
constexpr guest::ImageConstant<float, 0x1B4E60> kBoxFullFadeTarget;
constexpr guest::Global<float, 0x1DD4D0> kBoxFrameScale;
// This one is writable and shared by all boxes: Draw fills it once, while it is 0, and later draws
// reuse the value whatever their own line height is.
constexpr guest::Global<int32_t, 0x2C4B84> kBoxWrapLimit;

constexpr uint32_t kLeftCapName = 0x1B97CC;
constexpr uint32_t kMiddleName = 0x1B97BC;
constexpr uint32_t kRightCapName = 0x1B97AC;
constexpr uint32_t kFrameNames = 0x1DE960;
constexpr uint16_t kLineMeasureGlyph = 123;
// Only SetStyle enforces this bound. Code that writes base.style directly can exceed it, and
// PlaceByStyle then takes its default case.
constexpr int32_t kMaximumStyle = 7;
constexpr int32_t kPanelStyle = 5;
constexpr int32_t kBoxWaitFrames = 29;
constexpr int32_t kLineFlags = 21;

// self is a guest address, so the reference points into guest memory and writes through it change
// the element itself.
HudElementA& Box(uint32_t self) { return memory::Ref<HudElementA>(self); }
// The fraction left after rounding is dropped: 20 at a factor of 0.25 gives 5, and 45 at 0.5 gives
// 22.
int32_t Scaled(X86Context& c, int32_t v, float factor) { return fpu::Truncate(fpu::Round(c, double(v) * factor)); }

// Where a style puts the box and how it lays it out.
struct BoxLayout {
  // The anchor. Depending on the flags below, ax is the box's left edge, its right edge or its
  // centre, and ay is the line the text hangs under, stands on or is centred about.
  int32_t ax = 0, ay = 0;
  // Draw takes the button glyph's width off both width and minimum, so a box keeps its overall
  // size with or without a button.
  int32_t width = 0, minimum = 0, border = 0, drop = 0, topMargin = 0, minimumHeight = 0;
  uint32_t textFont = 0, glyphFont = 0;
  // wrap picks the aligned text call over the plain one. centreX only counts while leftAnchored is
  // true, and aboveAnchor only while centreY is false.
  bool wrap = true, leftAnchored = true, centreX = false, centreY = false, aboveAnchor = true;
};

// False when the style's box is not to be drawn (a player's view panel stands there).
bool PlaceByStyle(X86Context& c, int32_t style, BoxLayout& l) {
  // Computed before the switch because every style but 0 and 1 uses it: a display 1280 wide with a
  // factor of 0.5 gives 640.
  const int32_t atCentre = Scaled(c, core::kGetDisplayWidth(c), kBoxPlaceFactor());
  switch (style) {
    case 0:
    case 1:
      // The inset is negative, so both boxes reach 24 units past their viewport edge. An edge at
      // 64 gives 40 for style 0, and one at 1216 gives 1240 for style 1, where it becomes the
      // box's right side.
      l.ax = style == 0 ? script::kScaleToViewportX(c) + U(c, -24) : script::kScaleToViewportXFromRight(c) - U(c, -24);
      l.ay = script::kScaleToViewportYFromBottom(c) - U(c, 30);
      l.width = U(c, 225);
      if (style == 1) l.leftAnchored = false;
      // Styles 0 and 1 double as player indices, here and again in Update.
      return session::kIsPlayerViewShown(c, style) == 0;
    case 3:
    case 4:
    case 7:
      l.ax = atCentre;
      // The three styles stand at different heights above the same bottom edge, with offsets 0, 35
      // and 82. An edge at 684 gives 684, 649 and 602.
      l.ay = script::kScaleToViewportYFromBottom(c) - U(c, style == 3 ? 0 : style == 4 ? 35 : 82);
      l.width = U(c, style == 7 ? 350 : 380);
      l.centreX = true;
      return true;
    case 5:
      l.ax = atCentre;
      l.ay = U(c, 245);
      l.textFont = kHudPanelFont;
      l.centreX = true;
      return true;
    case 6:
      l.ax = atCentre;
      l.ay = U(c, 245) + U(c, 30);
      l.width = U(c, 356);
      // A shorter text is padded to this height. A text 20 high leaves an extra of 20, which Draw
      // shares between text and frame.
      l.minimumHeight = U(c, 40);
      l.centreX = true;
      // Here ay is the top of the text, so a taller text grows downwards and not up from the
      // anchor.
      l.aboveAnchor = false;
      return true;
    default:
      // Takes style 2 and every value without a case of its own. The width of 300 set by Draw
      // stays in force.
      l.ax = atCentre;
      l.ay = Scaled(c, core::kGetDisplayHeight(c), kBoxPlaceFactor());
      l.centreX = true;
      l.centreY = true;
      return true;
  }
}

}  // namespace

uint32_t HudElementA::Construct(X86Context& c, uint32_t self) {
  kHudElementConstruct(c, self);
  HudElementA& a = Box(self);
  a.texture = 0;
  // Clearing the first character is enough to make the name empty, since LoadTextures tests just
  // that one.
  a.textureName[0] = 0;
  a.leftCap = 0;
  a.middle = 0;
  a.rightCap = 0;
  a.buttonMask = 0;
  a.framesDrawn = 0;
  // Stored after kHudElementConstruct has run, so nothing the base constructor writes can replace
  // it.
  a.base.vtable = kMessageBoxVtable;
  a.base.style = 2;
  return self;
}
// Ties the method to its guest address and calling convention. The tests call it through that
// address.
GUEST_ROUTINE(0x4E2C3, HudElementA::Construct, Thiscall);

uint32_t HudElementA::GetTypeName(uint32_t) { return kMessageBoxTypeName; }
GUEST_ROUTINE(0x4E30E, HudElementA::GetTypeName, Thiscall);

uint32_t HudElementA::GetTextureName(uint32_t self) { return self + offsetof(HudElementA, textureName); }
GUEST_ROUTINE(0x4E307, HudElementA::GetTextureName, Thiscall);

bool HudElementA::SetStyle(X86Context& c, uint32_t self, int32_t style) {
  // The unsigned cast makes one comparison cover both ends: -1 becomes a huge number and is
  // refused like 8. A refused style leaves the element as it was.
  if (uint32_t(style) > uint32_t(kMaximumStyle)) return false;
  Box(self).base.style = style;
  if (style == kPanelStyle)
    kSetColourRGB(c, self, 95, 84, 38);
  else
    kSetColourRGB(c, self, 67, 91, 102);
  HudElement& e = Box(self).base;
  e.fadeTarget = style == kPanelStyle ? 65 : style == 6 ? 80 : 128;
  const float target = style == kPanelStyle ? kBoxPanelFadeTarget() : style == 6 ? kBoxLowFadeTarget() : kBoxFullFadeTarget();
  // The step divides the float constant, not the integer fadeTarget, by fadeLength, so fadeLength
  // must be set beforehand. A constant of 128 over a length of 8 gives 16 a step.
  e.fadeStep = float(fpu::Round(c, double(target) / e.fadeLength));
  return true;
}
GUEST_ROUTINE(0x4D9AF, HudElementA::SetStyle, Thiscall);

void HudElementA::SetTextureName(X86Context& c, uint32_t self, uint32_t name) {
  crt::kStrncpy(c, self + offsetof(HudElementA, textureName), name, kTextKeySize);
  // strncpy writes no terminator when the name fills all kTextKeySize characters. This byte
  // directly behind the array ends the string in that case.
  Box(self).textureNameEnd = 0;
  // Drops the texture found for the old name. LoadTextures looks a name up only while this is 0,
  // so without the reset the old icon would stay.
  Box(self).texture = 0;
}
GUEST_ROUTINE(0x4DA3D, HudElementA::SetTextureName, Thiscall);

void HudElementA::SetLinkWord(uint32_t self, int32_t mask) { Box(self).buttonMask = mask; }
GUEST_ROUTINE(0x4DA6A, HudElementA::SetLinkWord, Thiscall);

void HudElementA::LoadTextures(X86Context& c, uint32_t self) {
  // Only the set this style draws is looked up, so the style has to be chosen before the textures
  // are loaded.
  if (ElementStyle(c, self) == kPanelStyle) {
    Box(self).leftCap = HudTextureData(c, kHudElementPack, kLeftCapName);
    Box(self).middle = HudTextureData(c, kHudElementPack, kMiddleName);
    Box(self).rightCap = HudTextureData(c, kHudElementPack, kRightCapName);
  } else {
    LoadFrameSet(c, self + offsetof(HudElementA, frames), kFrameNames);
  }
  if (Box(self).texture == 0) {
    // The name comes through the element's own table, not from the field, so whatever routine
    // stands in that slot decides it.
    const uint32_t name = CallElementSlot<uint32_t(uint32_t)>(c, self, kSlotIconName);
    if (memory::Load8(name) != 0) Box(self).texture = HudTextureData(c, kHudElementPack, name);
  }
  Box(self).frames.loaded = -1;
}
GUEST_ROUTINE(0x4DA77, HudElementA::LoadTextures, Thiscall);

bool HudElementA::IsForHero(X86Context& c, uint32_t self, uint32_t hero) {
  return IsElementForHero(c, self, Box(self).buttonMask, hero, 1, 0, 1);
}
GUEST_ROUTINE(0x4D93E, HudElementA::IsForHero, Thiscall);

// The panel form: two caps around the text, the middle tiled between them. A missing middle
// texture (or one without size) is left out rather than tiled without end.
void HudElementA::DrawPanelAt(X86Context& c, uint32_t self, int32_t x, int32_t y, uint32_t font) {
  const HudElementA& a = Box(self);
  const int32_t minimumWidth = U(c, 400);
  const uint32_t text = self + offsetof(HudElement, text);
  const int32_t leftW = TextureWidth(a.leftCap), rightW = TextureWidth(a.rightCap);
  // Width between the caps. A text 40 wide needs 66; with caps of 10 the total is 86, below 400,
  // so inner is widened to 380.
  int32_t inner = mainloop::kMeasureWText(c, font, text, kHudWholeText) + U(c, 26);
  int32_t total = inner + rightW + leftW;
  if (total < minimumWidth) {
    inner = minimumWidth - leftW - rightW;
    total = minimumWidth;
  }
  const uint32_t colour = NeutralColour(a.base);
  // x is the panel's centre while y is its top: a total of 400 around 640 starts at 440.
  const int32_t left = x - total / 2;
  if (a.leftCap != 0) mainloop::kDrawSpriteEntry(c, a.leftCap, left, y, kHudLayer, colour);
  if (a.rightCap != 0) mainloop::kDrawSpriteEntry(c, a.rightCap, x + total / 2 - rightW, y, kHudLayer, colour);
  script::kSetTextStyle(c, font, kHudLayer, kGetDrawColour(c, self), -1);
  mainloop::kDrawWTextCentered(c, x, y + U(c, 25), text, kHudWholeText);
  platform::kQueueStateCommand(c);
  const int32_t tileW = TextureWidth(a.middle), tileH = TextureHeight(a.middle);
  if (a.middle == 0 || tileW <= 0 || tileH <= 0) return;
  const int32_t from = left + leftW;
  const float strip = 1.0f / float(tileW);
  // Rows repeat until the left cap's height is covered. A cap 32 high and a tile 16 high make two
  // rows.
  for (int32_t row = y; row < y + TextureHeight(a.leftCap); row += tileH) {
    int32_t filled = 0;
    // Whole tiles stop while at least one more would fit, leaving less than two tile widths. For
    // inner 380 and tile 64 that is four tiles, up to 256.
    for (; filled + tileW <= inner - tileW; filled += tileW)
      kDrawClippedSprite(c, a.middle, from + filled, row, from + filled + tileW, row + tileH, kHudLayer, colour,
                           0.0f, 0.0f, 1.0f, 1.0f);
    // The rest is filled one pixel column at a time from the texture's first column, so no tile
    // has to be cut. In the example that is 124 columns.
    for (; filled < inner; ++filled)
      kDrawClippedSprite(c, a.middle, from + filled, row, from + filled + 1, row + tileH, kHudLayer, colour, 0.0f,
                           0.0f, strip, 1.0f);
  }
}
GUEST_ROUTINE(0x4E314, HudElementA::DrawPanelAt, Thiscall);

void HudElementA::Draw(X86Context& c, uint32_t self) {
  // Comes before the counter, so a box without display time gathers no frames towards accepting
  // its button.
  if (Box(self).base.displayTime == kBoxZero()) return;
  // Counted before placement is decided, so frames in which a player's view panel hides the box
  // still count towards the wait in Update.
  ++Box(self).framesDrawn;
  BoxLayout l;
  l.width = U(c, 300);
  l.minimum = U(c, 150);
  l.border = U(c, 4);
  l.drop = U(c, 38);
  l.topMargin = U(c, 15);
  l.textFont = kHudTextFont;
  l.glyphFont = kHudGlyphFont;
  const int32_t style = ElementStyle(c, self);
  if (!PlaceByStyle(c, style, l)) return;
  CallElementSlot<void(uint32_t)>(c, self, kSlotPrepareDraw);
  CallElementSlot<void(uint32_t)>(c, self, kSlotKind21);
  HudElementA& a = Box(self);
  // A position set on the element replaces the style's anchor only if both coordinates are 0 or
  // more. The style's flags stay, so for a centred style the point is the centre.
  if (a.base.x >= 0.0f && a.base.y >= 0.0f) {
    l.ax = fpu::Truncate(a.base.x);
    l.ay = fpu::Truncate(a.base.y);
  }
  if (ElementStyle(c, self) == kPanelStyle) {
    CallElementSlot<void(uint32_t, int32_t, int32_t, uint32_t)>(c, self, kSlotKind20, l.ax, l.ay, l.textFont);
    return;
  }
  guest::StackFrame frame(c);
  // Two short guest strings, each one 16-bit character and its terminator. They live as long as
  // frame does.
  const uint32_t glyph = frame.Alloc(4), measureGlyph = frame.Alloc(4);
  const uint32_t text = self + offsetof(HudElement, text);
  int32_t glyphWidth = 0;
  if (a.buttonMask > 0) {
    memory::Store16(glyph, uint16_t(session::kButtonGlyphCode(c, uint32_t(a.buttonMask))));
    memory::Store16(glyph + 2, 0);
    glyphWidth = mainloop::kMeasureWText(c, l.glyphFont, glyph, kHudWholeText) + U(c, 2);
    l.width -= glyphWidth;
    l.minimum -= glyphWidth;
    // Beside a player's view a button box has its text start right after the glyph, so the centred
    // form is dropped.
    if (style == 0 || style == 1) l.wrap = false;
  }
  const uint32_t colour = kGetDrawColour(c, self);
  script::kSetTextStyle(c, l.glyphFont, kHudLayer, colour, -1);
  memory::Store16(measureGlyph, kLineMeasureGlyph);
  memory::Store16(measureGlyph + 2, 0);
  // Called for the height it returns. Twice the display width leaves the single glyph ample room
  // on one line.
  const int32_t lineHeight = mainloop::kDrawWText(c, 0, 0, measureGlyph, 2 * core::kGetDisplayWidth(c), 0, 0, kLineFlags);
  platform::kQueueStateCommand(c);
  script::kSetTextStyle(c, l.textFont, kHudLayer, colour, -1);
  // A line height of 20 and a factor of 3 give a limit of 60.
  if (kBoxWrapLimit == 0) kBoxWrapLimit = fpu::Truncate(fpu::Round(c, double(lineHeight) * kBoxWrapLines()));
  int32_t textHeight = 0;
  if (l.wrap) {
    textHeight = mainloop::kDrawWTextAligned(c, 0, 0, text, l.width, 0, 0, kLineFlags);
    // A text above the limit loses its centring, so it is measured again below with the call that
    // will draw it.
    if (kBoxWrapLimit < textHeight) l.wrap = false;
  }
  if (!l.wrap) textHeight = mainloop::kDrawWText(c, 0, 0, text, l.width, 0, 0, kLineFlags);

  const uint32_t border = a.frames.textures[0];
  const int32_t borderW = TextureWidth(border), borderH = TextureHeight(border);
  int32_t marginLeft = 0, marginRight = 0;
  if (borderW < l.border) marginLeft = l.border - borderW;
  // The 5 is added as it stands, without the U scaling the other distances get.
  int32_t textWidth = mainloop::kMeasureWText(c, l.textFont, text, kHudWholeText) + 5;
  if (textWidth < l.minimum) {
    // Halving drops an odd unit: 150 less 45 is 105, so each side gets 52 and the box comes out
    // one short of its minimum.
    const int32_t half = (l.minimum - textWidth) / 2;
    if (l.wrap) {
      marginLeft += half;
      marginRight += half;
    } else {
      // Text that starts at the left gets all its padding on the right, which keeps the box as
      // wide as in the centred form.
      marginRight += 2 * half;
    }
  }
  if (l.width < textWidth) textWidth = l.width;
  const int32_t boxWidth = textWidth + 2 * borderW + glyphWidth + marginLeft + marginRight;
  int32_t textX;
  if (l.leftAnchored && l.centreX)
    textX = glyphWidth / 2 + l.ax - textWidth / 2;
  else if (l.leftAnchored)
    textX = l.ax + borderW + marginLeft + glyphWidth;
  else
    textX = l.ax - borderW - marginRight - textWidth;
  int32_t textTop;
  if (l.centreY) {
    textTop = l.ay - l.topMargin - textHeight / 2;
    l.drop = 0;
  } else {
    textTop = l.aboveAnchor ? l.ay - textHeight - borderH : l.ay;
  }
  const int32_t extra = textHeight < l.minimumHeight ? l.minimumHeight - textHeight : 0;
  // Text moves down by one share of the extra height and the frame by another, further below. For
  // an extra of 20 and factors 0.5 and 0.25 that is 10 and 5.
  textTop += Scaled(c, extra, kBoxPlaceFactor());

  const int32_t height2 = 2 * core::kGetDisplayHeight(c);
  if (l.wrap)
    textHeight = mainloop::kDrawWTextAligned(c, textX + textWidth / 2 + l.border, textTop + l.drop, text, textWidth, -100,
                                      height2, kLineFlags);
  else
    textHeight = mainloop::kDrawWText(c, textX + l.border, textTop + l.drop, text, textWidth, -100, height2, kLineFlags);
  platform::kQueueStateCommand(c);
  // The glyph string is written only for a box with a button, and this width is above 0 only then.
  if (glyphWidth > 0) {
    const int32_t gap = kBoxWrapLimit >= textHeight ? U(c, 3) : 0;
    const int32_t gx = textX - glyphWidth + l.border;
    const int32_t gy = textHeight / 2 + gap + textTop + l.drop - lineHeight / 2;
    script::kSetTextStyle(c, l.glyphFont, kHudLayer, colour, -1);
    platform::kQueueTextAt3DA52(c, gx, gy, glyph, kHudWholeText);
    platform::kQueueStateCommand(c);
  }
  const int32_t top = (l.centreY ? textTop - l.topMargin / 2 - borderH : textTop - l.topMargin) +
                      Scaled(c, extra, kBoxFrameDrop());
  const int32_t left = l.leftAnchored ? (l.centreX ? l.ax - boxWidth / 2 : l.ax) : l.ax - boxWidth;
  a.base.drawnX = float(left);
  a.base.drawnY = float(top);
  const uint32_t frameColour = mainloop::kScaleColourRGB(c, NeutralColour(a.base), kBoxFrameScale);
  // Issued last because its height needs the text's final one: 75 plus a text of 20 gives 95, plus
  // any extra.
  kDrawFramedPanel(c, left, top, boxWidth, extra + U(c, 75) + textHeight, kHudLayer, frameColour, 0, 0, 0,
                    self + offsetof(HudElementA, frames));
}
GUEST_ROUTINE(0x4E540, HudElementA::Draw, Thiscall);

// A box takes its button only after 30 drawn frames; a press closes it and runs its entry.
void HudElementA::Update(X86Context& c, uint32_t self) {
  kUpdateLifetime(c, self);
  // The lifetime has already been counted by now, so a waiting or activated box still runs out of
  // time.
  if (Box(self).base.activated == 1 || Box(self).framesDrawn <= kBoxWaitFrames) return;
  const int32_t style = ElementStyle(c, self);
  const uint32_t mask = uint32_t(Box(self).buttonMask);
  bool pressed = false;
  if (style == 0 || style == 1) {
    pressed = kHudIsPlayerButtonPressed(c, style, mask, 0);
  } else {
    // Stops at the first player who pressed, so one press is enough and later players are not
    // asked.
    for (int32_t p = 0; p < state::PlayerCount && !pressed; ++p) pressed = kHudIsPlayerButtonPressed(c, p, mask, 0);
  }
  if (!pressed) return;
  // Replaces whatever time was left, so the box stays for this delay and not for its full
  // remaining time.
  Box(self).base.displayTime = kBoxCloseDelay();
  kSetActivated(c, self, 1);
}
GUEST_ROUTINE(0x50154, HudElementA::Update, Thiscall);

}  // namespace hud
