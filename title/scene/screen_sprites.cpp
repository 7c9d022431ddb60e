#include "title/scene/screen_sprites.h"

#include <algorithm>

#include "host/runtime/memory.h"
#include "title/platform/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"

namespace scene {
namespace {

using guest::Cdecl;

// The sprites go to the front of their layer; each is a group of its own.
constexpr uint32_t kSpriteFront = 1;

// Words the panel weighs before it draws: the drawing budget and the two counters whose
// difference, in eighths, the budget must cover by the margin.
constexpr guest::Global<int32_t, 0x1DE298> kPanelBudgetWord;
constexpr guest::Global<int32_t, 0x2AFCD8> kPanelCounterA;
constexpr guest::Global<int32_t, 0x2AFCF4> kPanelCounterB;
constexpr int32_t kPanelBudgetMargin = 3000;

// A record for the sprite's texture, or 0 when the frame's records are used up.
uint32_t NewSpriteCommand(X86Context& c, int32_t layer, uint32_t flags, uint32_t texture, uint32_t type) {
  const uint32_t r = platform::kAllocDrawCommand(c, layer, 0, flags, texture);
  if (!r) return 0;
  platform::DrawCommandRecord& rec = memory::Ref<platform::DrawCommandRecord>(r);
  rec.type = type;
  rec.depth = int8_t(uint8_t(platform::DrawDepthWrite));
  return r;
}

struct PieceSize {
  int32_t width, height;
};
PieceSize SizeOf(uint32_t texture) {
  return {int32_t(int16_t(memory::Load16(texture))), int32_t(int16_t(memory::Load16(texture + 2)))};
}

}  // namespace

// A full pool leaves the command out: nothing is written through a missing record.
void DrawSprite(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour) {
  const uint32_t r = NewSpriteCommand(c, layer, kSpriteFront, texture, 0);
  if (!r) return;
  platform::DrawCommandRecord& rec = memory::Ref<platform::DrawCommandRecord>(r);
  rec.owner = texture;
  rec.x = uint32_t(x);
  rec.y = uint32_t(y);
  rec.colour = colour;
}
GUEST_ROUTINE(0x72F9A, DrawSprite, Cdecl);

void DrawSpriteEntry(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour) {
  DrawSprite(c, texture, x, y, layer, colour);
}
GUEST_ROUTINE(0x72FB8, DrawSpriteEntry, Cdecl);

void DrawClippedSprite(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                       int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t byteE, uint32_t byteF) {
  const uint32_t r = NewSpriteCommand(c, layer, kSpriteFront, texture, 1);
  if (!r) return;
  platform::DrawCommandRecord& rec = memory::Ref<platform::DrawCommandRecord>(r);
  rec.owner = texture;
  rec.x = uint32_t(x);
  rec.y = uint32_t(y);
  rec.colour = colour;
  rec.p[0] = uint32_t(left);
  rec.p[1] = uint32_t(top);
  rec.p[2] = uint32_t(right);
  rec.p[3] = uint32_t(bottom);
  rec.e = uint8_t(byteE);
  rec.f = uint8_t(byteF);
}
GUEST_ROUTINE(0x72FC1, DrawClippedSprite, Cdecl);

void DrawClippedSpriteEntry(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                            int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t byteE, uint32_t byteF) {
  DrawClippedSprite(c, texture, x, y, layer, colour, left, top, right, bottom, byteE, byteF);
}
GUEST_ROUTINE(0x735E7, DrawClippedSpriteEntry, Cdecl);

// The picture centred on (x, y), turned by the angle and scaled; the last float is the
// caller's word of the command.
void DrawQuadScreen(X86Context& c, uint32_t texture, float x, float y, float angle, float scale, int32_t layer,
                    uint32_t colour, float word) {
  const uint32_t r = NewSpriteCommand(c, layer, kSpriteFront, texture, 9);
  if (!r) return;
  platform::DrawCommandRecord& rec = memory::Ref<platform::DrawCommandRecord>(r);
  rec.owner = texture;
  memory::StoreF32(r + offsetof(platform::DrawCommandRecord, x), x);
  memory::StoreF32(r + offsetof(platform::DrawCommandRecord, y), y);
  memory::StoreF32(r + offsetof(platform::DrawCommandRecord, p), angle);
  memory::StoreF32(r + offsetof(platform::DrawCommandRecord, p) + 8, scale);
  memory::StoreF32(r + offsetof(platform::DrawCommandRecord, p) + 4, word);
  rec.colour = colour;
}
GUEST_ROUTINE(0x72F5D, DrawQuadScreen, Cdecl);

// Tiles repeat by their own size; a picture of no size (a missing item reads as one) would
// never advance, so its run is left out.
void DrawFramedPanel(X86Context& c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t layer, uint32_t colour,
                     int32_t style, int32_t noFill, int32_t noFrame, uint32_t skin) {
  const int32_t counters = int32_t(uint32_t(kPanelCounterA.Get()) - uint32_t(kPanelCounterB.Get())) >> 3;
  if (int32_t(uint32_t(kPanelBudgetWord.Get()) - uint32_t(counters)) < kPanelBudgetMargin) return;

  const uint32_t pack = skin ? memory::Ref<PanelSkin>(skin).pack : kPanelDefaultPack;
  uint32_t piece[kPanelPieces];
  for (uint32_t i = 0; i < kPanelPieces; ++i)
    piece[i] = core::FindExpectedPicture(c, "scene", pack, skin ? memory::Ref<PanelSkin>(skin).items[i] : kPanelDefaultItems[i]);

  const PieceSize corner = SizeOf(piece[kPanelTopLeft]);
  const int32_t w = corner.width, h = corner.height;
  const int32_t W = width;
  const int32_t H = std::max(height, 2 * h);
  uint32_t top = colour;
  if (skin && memory::Ref<PanelSkin>(skin).topAlpha > 0)
    top = (uint32_t(memory::Ref<PanelSkin>(skin).topAlpha) << 24) | (colour & 0xFFFFFF);

  if (!noFrame) {
    DrawSprite(c, piece[kPanelBottomLeft], x, y + H - h, layer, colour);
    DrawSprite(c, piece[kPanelBottomRight], x + W - w, y + H - h, layer, colour);
    DrawSprite(c, piece[kPanelTopLeft], x, y, layer, top);
    DrawSprite(c, piece[kPanelTopRight], x + W - w, y, layer, top);
    const int32_t e = style == kPanelWideStyle ? 4 : 0;
    if (w > 0)
      for (int32_t o = 0; o < W - 2 * w; o += w) {
        DrawClippedSprite(c, piece[kPanelTop], x + w + o, y, layer, top, x, y, x + W - w, y + H - h, 0, 0);
        DrawClippedSprite(c, piece[kPanelBottom], x + w + o, y + H - h, layer, colour, x, y, x + W - w + e, y + H, 0, 0);
      }
    if (h > 0)
      for (int32_t o = 0; o < H - 2 * h; o += h) {
        DrawClippedSprite(c, piece[kPanelLeft], x, y + h + o, layer, colour, x, y, x + W, y + H - h, 0, 0);
        DrawClippedSprite(c, piece[kPanelRight], x + W - w, y + h + o, layer, colour, x, y, x + W, y + H - h, 0, 0);
      }
  }

  if (noFill) return;
  const PieceSize tile = SizeOf(piece[kPanelCentre]);
  if (tile.width <= 0 || tile.height <= 0) return;
  if (style == kPanelWideStyle) {
    // The wide style's centre starts 25 and 26 pixels inside the corner size (both from the
    // corner's width) and reaches 26 pixels under the right and bottom frame.
    for (int32_t r = 0; r <= H + 50 - 2 * w; r += tile.height)
      for (int32_t col = 0; col < W - 2 * w + 52; col += tile.width)
        DrawClippedSprite(c, piece[kPanelCentre], x + w - 25 + col, y + w - 26 + r, layer, colour, x, y,
                          x + W - w + 26, y + H - w + 26, 0, 0);
  } else {
    for (int32_t r = 0; r < H - 2 * h; r += tile.height)
      for (int32_t col = 0; col < W - 2 * w; col += tile.width)
        DrawClippedSprite(c, piece[kPanelCentre], x + w + col, y + h + r, layer, colour, x, y, x + W - w, y + H - h,
                          0, 0);
  }
}
GUEST_ROUTINE(0x72FFA, DrawFramedPanel, Cdecl);

}  // namespace scene
