#pragma once
// Model lighting state: one directional light set (a main light, a mirrored fill light and
// two colours) in DrawSettings with a one-level push, its conversion into the 16-bit colour
// sets the drawing code reads, and the 90 x 90 grid of point lights over x and y.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"
#include "title/math/vector.h"

namespace core {

// The title's intrusive two-word list node: next, then prev (the previous node, or the
// list's head word for the first node).
struct ListNode {
  uint32_t next;
  uint32_t prev;

  static uint32_t Unlink(uint32_t self);  // ListNode::Unlink
};
static_assert(sizeof(ListNode) == 8);

struct DrawSettings {
  math::Vec3f direction;      // +0   normalised
  math::Vec3f viewDirection;  // +12  direction in view space
  math::Vec3f fillDirection;  // +24  fill light in view space
  uint8_t effectiveA[4];      // +36
  uint8_t effectiveB[4];      // +40
  uint8_t baseA[4];           // +44
  uint8_t baseB[4];           // +48
  uint32_t kept;              // +52
};
static_assert(sizeof(DrawSettings) == 56 && offsetof(DrawSettings, baseB) == 48);

struct DrawColourState {
  float scale2;       // +0  channel scale of the third component
  float scale1;       // +4  of the second
  float scale0;       // +8  of the first
  int16_t fill[4];    // +12
  int16_t colourA[4]; // +20
  int16_t colourB[4]; // +28
};
static_assert(sizeof(DrawColourState) == 36 && offsetof(DrawColourState, colourB) == 28);

struct PointLight {
  ListNode node;         // +0
  uint8_t layer;         // +8
  uint8_t flag;          // +9
  int16_t colour[3];     // +10
  uint16_t pad16;        // +16
  int16_t boxColour[4];  // +18
  uint16_t pad26;        // +26
  float radius;          // +28
  float falloff;         // +32
  float boxRadius;       // +36
  float box40;           // +40
  float box44;           // +44
  math::Vec3f position;  // +48
};
static_assert(sizeof(PointLight) == 60 && offsetof(PointLight, radius) == 28 && offsetof(PointLight, position) == 48);

struct CellGrid {
  static void Insert(uint32_t light);
  static void Move(uint32_t light);
  static uint32_t InsertInCell(uint32_t node, int32_t row, int32_t column);
  static void QueryPoint(float x, float y, float z, uint32_t out, int32_t capacity);
  static void QueryBox(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity);
};

inline constexpr int32_t kCellGridSize = 90;
inline constexpr int32_t kCellGridOrigin = 11520;  // 45 cells of 256 units

// Globals. The colour state sits in front of the grid's overflow head; the settings block
// with its neighbours (in the order the title keeps them) behind the grid. The axis scales
// and the two forced point lights have no known place.
GUEST_DATA(kDrawColourState, 0x2C4E50, 36);
GUEST_GLOBAL(uint32_t, CellGridOverflow, 0x2C4E74);
GUEST_DATA(kCellGridCells, 0x2C4E78, 90 * 90 * 4);
GUEST_UNLOCATED_DATA(kLightAxisScales, 8, 0x1000, 12);  // three floats
GUEST_UNLOCATED_GLOBAL(uint32_t, ForcedLight0, 8, 0x1010, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ForcedLight1, 8, 0x1014, 0);
GUEST_GLOBAL(float, DrawSettingsWord, 0x2CCD1C);
GUEST_GLOBAL(int32_t, LightLayer, 0x2CCD20);
GUEST_GLOBAL(uint8_t, LightsOff, 0x2CCD24);
GUEST_GLOBAL(uint8_t, PointLightsOff, 0x2CCD25);
GUEST_GLOBAL(uint32_t, ForcedLights, 0x2CCD28);
GUEST_DATA(kDrawSettings, 0x2CCD2C, 56);
GUEST_DATA(kSavedDrawSettings, 0x2CCD64, 56);
GUEST_DATA(kMainLightViewDir, 0x2CCD9C, 12);
GUEST_DATA(kFillLightViewDir, 0x2CCDA8, 12);
GUEST_GLOBAL(uint8_t, FloorLightingOn, 0x1DEAB4);
GUEST_GLOBAL(uint8_t, DrawSettingsWordSet, 0x1DEAB5);
GUEST_GLOBAL(float, LightIntensity, 0x1DEAB8);
// The game-state word next to the game tick: the level record whose floor grid gives the
// light level, 0 when there is none.
GUEST_GLOBAL(uint32_t, FloorObjectWord, 0x2AFD54);
// The scene code's camera: the view matrix (4x3) and the view-projection (4x4).
GUEST_DATA(kSceneViewMatrix, 0x4466B8, 48);
GUEST_DATA(kSceneCameraMatrix, 0x4466E8, 64);

inline DrawSettings& Settings() { return memory::Ref<DrawSettings>(kDrawSettings); }
inline DrawColourState& ColourState() { return memory::Ref<DrawColourState>(kDrawColourState); }
inline float LightAxisScale(int j) { return memory::LoadF32(kLightAxisScales + 4 * uint32_t(j)); }

// Constants of the title image. kOne and kLitH (the half, h of +95 and -87) are declared once
// with the math constants, and the colour scale is located here; the others stand in for
// the image's values, which are not known here: choices that keep the lighting in range.
using math::kOne;
inline constexpr auto kLitH = math::kHalf;
GUEST_IMAGE_VALUE(float, kConstColourScale, 0x1B4E84);
GUEST_STAND_IN_VALUE(float, kColourByteScale, 8, 0x1040, 2.0f);
// Found in the image: the one float LoadDrawSettings multiplies the base colour's bytes by.
GUEST_LOCATE(kColourByteScale, 0,
             guest::FloatRead(0x51491, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OfDistinct(1).Within(-1.0e3, 1.0e3));
GUEST_STAND_IN_VALUE(float, kFillHeightFactor, 8, 0x1044, 0.5f);
// Found in the image: UpdateLightVectors' only float constant, the fill light's height factor.
GUEST_LOCATE(kFillHeightFactor, 0, guest::FloatRead(0x5128E, 1).Of(1).Within(-1.0e3, 1.0e3));
GUEST_STAND_IN_VALUE(float, kAxisScale, 8, 0x1048, 3.0f);
GUEST_STAND_IN_VALUE(float, kLitE, 8, 0x1050, 0.25f);    // e of register +95
GUEST_STAND_IN_VALUE(float, kLitC, 8, 0x1054, 0.125f);   // c of register -87
// Found in the image: BeginLitFrame's axis scale (the one float it divides by the column's length),
// its e (the one it multiplies the axis scales by, one, h and the constant-colour scale being
// known) and its c (the one it keeps as it is in register -87, beside one and h).
GUEST_LOCATE(kAxisScale, 0, guest::FloatRead(0x516ED, 1).For(guest::kDivided).OfDistinct(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kLitE, 0,
             guest::FloatRead(0x516ED, 1).For(guest::kMultiplied).OtherThanKnown().OfDistinct(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kLitC, 0,
             guest::WordRead(0x516ED, 1).For(guest::kStored | guest::kHanded).OtherThanKnown().OfDistinct(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kInitDirection, 8, 0x105C, 0.0f);   // InitLighting's c
// Found in the image: the word InitLighting hands SetDrawSettings first (and second).
GUEST_LOCATE(kInitDirection, 0, guest::CallArgumentWord(0x5192B, 0x515BD, 1, 0).Of(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kNoBoxRadius, 8, 0x1060, -1.0f);
// Found in the image: the one float constant CellGrid::QueryBox compares a box radius with (a
// marker: any finite value).
GUEST_LOCATE(kNoBoxRadius, 0, guest::FloatRead(0x51134, 1).Within(-3.5e38, 3.5e38));
GUEST_STAND_IN_VALUE(float, kDirectionByteScale, 8, 0x1064, 100.0f);
// Found in the image: LightDirectionBytes' first float constant, the scale of both direction bytes.
GUEST_LOCATE(kDirectionByteScale, 0, guest::FloatRead(0x51A0F, 1).Within(1.0, 1000.0));
GUEST_STAND_IN_TEXT(kLightCallbackName, 8, 0x1070, "light vectors");
// Found in the image: what InitLighting hands RegisterFrameCallback.
GUEST_LOCATE(kLightCallbackName, 0, guest::CallArgument(0x5192B, 0x3A8CE, 1, 2).Of(1));

uint32_t UnlinkNodeCore(uint32_t node);
uint32_t UnlinkListNode(uint32_t node);
void SetDrawSettings(X86Context& c, float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                     uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, uint32_t kept);
void PushDrawSettings(X86Context& c, float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                      uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, uint32_t kept);
void PopDrawSettings(X86Context& c);
void LoadDrawSettings();
void UpdateLightVectors(X86Context& c);
void SaveDrawSettings(uint32_t out);
void GetLightDirection(uint32_t out);
void GetDrawColourOffsets(uint32_t out);
void SetDrawColourOffsets(uint32_t record);
void ScaleDrawColours(float s0, float s1, float s2);
void SetMainLight(X86Context& c, float x, float y, float z, uint32_t record);
void SetFillLight(X86Context& c, float x, float y, float z, uint32_t record);
void SetDrawSettingsWord(float w);
void ResetDrawSettingsWord();
void SetFloorLighting(uint32_t on);
void SetLightIntensity(float i);
void DisablePointLights();
void BeginLitFrame(X86Context& c);
void InitLighting(X86Context& c);
uint32_t LightDirectionBytes(float x, float y, float z, uint32_t entries);

}  // namespace core
