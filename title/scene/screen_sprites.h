#pragma once
// Screen sprites and framed panels: the wrappers that queue a texture record's picture as a
// 2D draw command (plain, clipped or turned and scaled), and panels of any size built from
// nine pictures (four corners, four edges repeated along the sides, a centre repeated over
// the inside).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

// An optional skin of a framed panel: its pack, its nine pictures and the alpha of its top row.
struct PanelSkin {
  uint32_t pack;      // address of the pack name
  uint32_t items[9];  // addresses of the item names, pieces 1..9
  uint8_t unread[48];
  int32_t topAlpha;   // above 0: replaces the alpha of the panel's top row
};
static_assert(sizeof(PanelSkin) == 92 && offsetof(PanelSkin, items) == 4 && offsetof(PanelSkin, topAlpha) == 88);

// The pieces in their order in a skin: corners, side edges, bottom and top edges, centre.
enum PanelPiece : uint32_t {
  kPanelTopLeft, kPanelTopRight, kPanelBottomLeft, kPanelBottomRight, kPanelLeft, kPanelRight, kPanelBottom,
  kPanelTop, kPanelCentre, kPanelPieces
};

// The default pack and pictures, texts of the image.
inline constexpr uint32_t kPanelDefaultPack = 0x1B979C;
inline constexpr uint32_t kPanelDefaultItems[kPanelPieces] = {0x1BB928, 0x1B9788, 0x1B9778, 0x1B9764, 0x1B9754,
                                                              0x1B9744, 0x1B9738, 0x1B972C, 0x1B971C};
inline constexpr int32_t kPanelWideStyle = 2;

void DrawSprite(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour);
void DrawSpriteEntry(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour);
void DrawClippedSprite(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                       int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t byteE, uint32_t byteF);
void DrawClippedSpriteEntry(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                            int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t byteE, uint32_t byteF);
void DrawQuadScreen(X86Context& c, uint32_t texture, float x, float y, float angle, float scale, int32_t layer,
                    uint32_t colour, float word);
void DrawFramedPanel(X86Context& c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t layer, uint32_t colour,
                     int32_t style, int32_t noFill, int32_t noFrame, uint32_t skin);

}  // namespace scene
