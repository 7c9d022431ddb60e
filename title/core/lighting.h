#pragma once
// Model lighting state: one directional light set (a main light, a mirrored fill light and
// two colours) in DrawSettings with a one-level push, its conversion into the 16-bit colour
// sets the drawing code reads, and the 90 x 90 grid of point lights over x and y.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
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
// with its neighbours behind the grid.
inline constexpr uint32_t kDrawColourState = 0x2C4E50;
inline constexpr guest::Global<uint32_t, 0x2C4E74> CellGridOverflow;
inline constexpr uint32_t kCellGridCells = 0x2C4E78;
inline constexpr uint32_t kLightAxisScales = 0x2CCD08;  // between the grid's end and DrawSettingsWord
inline constexpr guest::Global<uint32_t, 0x2CCD14> ForcedLight0;
inline constexpr guest::Global<uint32_t, 0x2CCD18> ForcedLight1;
inline constexpr guest::Global<float, 0x2CCD1C> DrawSettingsWord;
inline constexpr guest::Global<int32_t, 0x2CCD20> LightLayer;
inline constexpr guest::Global<uint8_t, 0x2CCD24> LightsOff;
inline constexpr guest::Global<uint8_t, 0x2CCD25> PointLightsOff;
inline constexpr guest::Global<uint32_t, 0x2CCD28> ForcedLights;
inline constexpr uint32_t kDrawSettings = 0x2CCD2C;
inline constexpr uint32_t kSavedDrawSettings = 0x2CCD64;
inline constexpr uint32_t kMainLightViewDir = 0x2CCD9C;
inline constexpr uint32_t kFillLightViewDir = 0x2CCDA8;
inline constexpr guest::Global<uint8_t, 0x1DEAB4> FloorLightingOn;
inline constexpr guest::Global<uint8_t, 0x1DEAB5> DrawSettingsWordSet;
inline constexpr guest::Global<float, 0x1DEAB8> LightIntensity;
// The game-state word next to the game tick: the level record whose floor grid gives the
// light level, 0 when there is none.
inline constexpr guest::Global<uint32_t, 0x2AFD54> FloorObjectWord;
// The scene code's camera: the view matrix (4x3) and the view-projection (4x4).
inline constexpr uint32_t kSceneViewMatrix = 0x4466B8;
inline constexpr uint32_t kSceneCameraMatrix = 0x4466E8;

inline DrawSettings& Settings() { return memory::Ref<DrawSettings>(kDrawSettings); }
inline DrawColourState& ColourState() { return memory::Ref<DrawColourState>(kDrawColourState); }
inline float LightAxisScale(int j) { return memory::LoadF32(kLightAxisScales + 4 * uint32_t(j)); }

// Constants of the title image.
inline constexpr guest::ImageConstant<float, 0x1B3D70> kOne;
inline constexpr guest::ImageConstant<float, 0x1D0200> kColourByteScale;   // placeholder
inline constexpr guest::ImageConstant<float, 0x1D0204> kFillHeightFactor;  // placeholder
inline constexpr guest::ImageConstant<float, 0x1D0208> kAxisScale;         // placeholder
inline constexpr guest::ImageConstant<float, 0x1D020C> kConstColourScale;  // placeholder
inline constexpr guest::ImageConstant<float, 0x1D0210> kLitE;              // placeholder: e of register +95
inline constexpr guest::ImageConstant<float, 0x1D0214> kLitC;              // placeholder: c of register -87
inline constexpr guest::ImageConstant<float, 0x1D0218> kLitH;              // placeholder: h of +95 and -87
inline constexpr guest::ImageConstant<float, 0x1D021C> kInitDirection;     // placeholder: InitLighting's c
inline constexpr guest::ImageConstant<float, 0x1D0220> kNoBoxRadius;       // placeholder
inline constexpr guest::ImageConstant<float, 0x1D0224> kDirectionByteScale;  // placeholder
inline constexpr uint32_t kLightCallbackName = 0x1D0230;                   // placeholder text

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
