/*
 * Keeps the lighting state that lit drawing reads, and the grid of point lights that it searches.
 * Settings flow one way: SetDrawSettings stores a direction and base colours, UpdateLightVectors
 * turns the direction into view space, and LoadDrawSettings copies the result into the working
 * draw colours and vectors, which later setters may change until the next load. BeginLitFrame
 * applies the light intensity to the base colours, reloads, and uploads the per-frame constants.
 * Lights hang in doubly linked lists, one per grid cell plus an overflow list that the queries do
 * not walk. LightLayer ties the halves together: it guards the single saved copy of the settings
 * and selects which lights a query returns.
 */
#include "title/core/lighting.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/core/conversions.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using math::Vec3f;

// Leaves the length on ST(0); the lighting steps drop it.
constexpr guest::EntryAddress<0x5128E, guest::Cdecl, void()> kUpdateLightVectorsAt;

ListNode& ListNodeAt(uint32_t a) { return memory::Ref<ListNode>(a); }
PointLight& PointLightAt(uint32_t a) { return memory::Ref<PointLight>(a); }
// Heads are stored row by row, one 32-bit word each. Nothing is checked here, so row and column
// must already be inside the grid.
uint32_t CellHead(int32_t row, int32_t column) { return kCellGridCells + 4 * uint32_t(row * kCellGridSize + column); }
Vec3f& V(uint32_t a) { return memory::Ref<Vec3f>(a); }

// A node's prev holds the address of the word that points to it: the list head for the first node,
// otherwise the node before it. This relies on next being the first word of a node, and it means
// prev is zero only for a node in no list. Old links are overwritten unread, so the node must
// already be detached.
void LinkAtHead(uint32_t head, uint32_t node) {
  ListNode& n = ListNodeAt(node);
  const uint32_t first = memory::Load32(head);
  n.next = first;
  n.prev = head;
  if (first) ListNodeAt(first).prev = node;
  memory::Store32(head, node);
}

// The grid cell of a coordinate, or -1 outside the grid.
int32_t CellOf(float v) {
  // Cells are 256 units wide. The shift rounds down, so a sum of -1 gives cell -1 and is rejected,
  // where a division would give 0 and let it in.
  const int32_t cell = (TruncOrZero(v) + kCellGridOrigin) >> 8;
  return (cell >= 0 && cell < kCellGridSize) ? cell : -1;
}

// A query's low end is raised to the grid and its high end lowered to it, nothing more: a
// range that lies wholly outside the grid stays empty.
int32_t LowCell(float v) { return std::max((TruncOrZero(v) + kCellGridOrigin - 300) >> 8, 0); }
// A light is filed only under the cell of its centre, so the search is widened by 300 units each
// way to find lights in nearby cells that reach the point. For a shifted coordinate of 1000 the
// cells run from 700 >> 8 = 2 to 1300 >> 8 = 5.
int32_t HighCell(float v) { return std::min((TruncOrZero(v) + kCellGridOrigin + 300) >> 8, kCellGridSize - 1); }

// Columns come from x and rows from y; height plays no part. A light outside the grid on either
// axis goes to the overflow list, so it can still be unlinked or moved back later.
void LinkIntoCellOf(uint32_t light) {
  const Vec3f& p = PointLightAt(light).position;
  const int32_t column = CellOf(p.x), row = CellOf(p.y);
  if (column >= 0 && row >= 0)
    CellGrid::InsertInCell(light, row, column);
  else
    LinkAtHead(CellGridOverflow.kAddress, light);
}

// Keeps the low 16 bits without clamping, unlike Saturate: 40000 becomes -25536.
int16_t ToShort(double v) { return int16_t(TruncOrZero(v)); }

uint8_t Saturate(double v) {
  const int32_t i = TruncOrZero(v);
  return uint8_t(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// Only the low byte of each colour word is kept. Setting the effective colours equal to the base
// ones drops any intensity applied earlier, until BeginLitFrame applies it again.
void StoreSettingsFromWords(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t b0, uint32_t b1, uint32_t b2,
                            uint32_t b3, uint32_t kept) {
  DrawSettings& s = Settings();
  const uint8_t a[4] = {uint8_t(a0), uint8_t(a1), uint8_t(a2), uint8_t(a3)};
  const uint8_t b[4] = {uint8_t(b0), uint8_t(b1), uint8_t(b2), uint8_t(b3)};
  for (int k = 0; k < 4; ++k) {
    s.effectiveA[k] = s.baseA[k] = a[k];
    s.effectiveB[k] = s.baseB[k] = b[k];
  }
  s.kept = kept;
}

}  // namespace

// The store through prev updates either the list head or the previous node's next, so the first
// node needs no special case. Clearing both links makes a second unlink do nothing and lets Move
// see that the node is in no list.
uint32_t UnlinkNodeCore(uint32_t node) {
  ListNode& n = ListNodeAt(node);
  if (n.prev) memory::Store32(n.prev, n.next);
  if (n.next) ListNodeAt(n.next).prev = n.prev;
  n.prev = 0;
  n.next = 0;
  return node;
}
GUEST_ROUTINE(0x50E02, UnlinkNodeCore, guest::Regs<guest::Reg::Eax>);

uint32_t ListNode::Unlink(uint32_t self) { return UnlinkNodeCore(self); }
GUEST_ROUTINE(0x50E21, ListNode::Unlink, guest::Thiscall);

uint32_t UnlinkListNode(uint32_t node) { return UnlinkNodeCore(node); }
GUEST_ROUTINE(0x50E28, UnlinkListNode, Cdecl);

// The order matters: the direction is normalised before UpdateLightVectors reads it, and the
// vectors are ready before LoadDrawSettings copies them. The load also clears the light switches
// and the settings word flag.
void SetDrawSettings(X86Context& c, float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                     uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, uint32_t kept) {
  Settings().direction = {x, y, z};
  math::kVec3Normalize(c, kDrawSettings + offsetof(DrawSettings, direction));
  StoreSettingsFromWords(a0, a1, a2, a3, b0, b1, b2, b3, kept);
  UpdateLightVectors(c);
  LoadDrawSettings();
}
GUEST_ROUTINE(0x515BD, SetDrawSettings, Cdecl);

// There is one saved copy, so a push inside a raised layer does nothing, which keeps the outer
// settings from being overwritten. Pushes therefore do not nest, and the first pop ends the layer.
void PushDrawSettings(X86Context& c, float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                      uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, uint32_t kept) {
  if (LightLayer > 0) return;
  LightLayer = LightLayer + 1;
  memory::Ref<DrawSettings>(kSavedDrawSettings) = Settings();
  SetDrawSettings(c, x, y, z, a0, a1, a2, a3, b0, b1, b2, b3, kept);
}
GUEST_ROUTINE(0x51670, PushDrawSettings, Cdecl);

void PopDrawSettings(X86Context& c) {
  if (LightLayer <= 0) return;
  LightLayer = LightLayer - 1;
  Settings() = memory::Ref<DrawSettings>(kSavedDrawSettings);
  // The vectors are worked out again because the view matrix may have changed since the push. The
  // working colours and switches are not restored here; they follow at the next LoadDrawSettings.
  UpdateLightVectors(c);
}
GUEST_ROUTINE(0x516C5, PopDrawSettings, Cdecl);

void LoadDrawSettings() {
  const DrawSettings& s = Settings();
  DrawColourState& d = ColourState();
  const float k = kColourByteScale();
  for (int j = 0; j < 4; ++j) {
    d.colourB[j] = s.effectiveB[j];
    d.colourA[j] = s.effectiveA[j];
  }
  // The fill colour starts from baseB, not effectiveB, so the light intensity does not reach it.
  // Its fourth component comes from effectiveA instead.
  for (int j = 0; j < 3; ++j) d.fill[j] = ToShort(float(s.baseB[j]) * k);
  d.fill[3] = s.effectiveA[3];
  d.scale0 = d.scale1 = d.scale2 = kOne();
  // Takes ten off once, so a layer of 11 becomes 1 and values below ten stay as they are.
  if (LightLayer >= 10) LightLayer = LightLayer - 10;
  V(kMainLightViewDir) = s.viewDirection;
  V(kFillLightViewDir) = s.fillDirection;
  LightsOff = 0;
  PointLightsOff = 0;
  DrawSettingsWordSet = 0;
}
GUEST_ROUTINE(0x51491, LoadDrawSettings, Cdecl);

// Derives both view-space directions from the one stored direction. The fill light is its
// horizontal mirror with a scaled height: (0.6, 0, 0.8) gives (-0.6, 0, 0.8 x factor). It is also
// registered as a frame callback, so the vectors follow the view matrix.
void UpdateLightVectors(X86Context& c) {
  const uint32_t settings = kDrawSettings;
  math::kTransformVector(c, settings + offsetof(DrawSettings, viewDirection), kSceneViewMatrix,
                   settings + offsetof(DrawSettings, direction));
  V(kMainLightViewDir) = Settings().viewDirection;
  guest::StackFrame frame(c);
  auto f = frame.New<Vec3f>();
  const Vec3f d = Settings().direction;
  *f = {-d.x, -d.y, d.z * kFillHeightFactor()};
  // Scaling the height changed the length, so the vector needs normalising again before it is
  // transformed.
  math::kVec3Normalize(c, f);
  math::kTransformVector(c, settings + offsetof(DrawSettings, fillDirection), kSceneViewMatrix, f);
  V(kFillLightViewDir) = Settings().fillDirection;
}
GUEST_ROUTINE(0x5128E, UpdateLightVectors, Cdecl);

// Leaves the view and fill directions in the output record untouched. Whoever puts such a record
// back must run UpdateLightVectors to get matching ones.
void SaveDrawSettings(uint32_t out) {
  const DrawSettings& s = Settings();
  DrawSettings& o = memory::Ref<DrawSettings>(out);
  o.direction = s.direction;
  for (int k = 0; k < 4; ++k) {
    o.effectiveA[k] = s.effectiveA[k];
    o.effectiveB[k] = s.effectiveB[k];
    o.baseA[k] = s.baseA[k];
    o.baseB[k] = s.baseB[k];
  }
  o.kept = s.kept;
}
GUEST_ROUTINE(0x50D36, SaveDrawSettings, Cdecl);

void GetLightDirection(uint32_t out) { V(out) = Settings().direction; }
GUEST_ROUTINE(0x50DE2, GetLightDirection, Cdecl);

void GetDrawColourOffsets(uint32_t out) {
  for (int k = 0; k < 4; ++k) memory::Store16(out + 2 * uint32_t(k), Settings().baseB[k]);
}
GUEST_ROUTINE(0x50B9F, GetDrawColourOffsets, Cdecl);

// Adds signed offsets to baseB and stops at zero, with no upper limit: a base of 32 gives 0 with
// -40 and 332 with 300. Only the working colour changes, so the next LoadDrawSettings replaces it.
void SetDrawColourOffsets(uint32_t record) {
  for (int k = 0; k < 4; ++k) {
    const int32_t v = int16_t(memory::Load16(record + 2 * uint32_t(k))) + Settings().baseB[k];
    ColourState().colourB[k] = int16_t(v < 0 ? 0 : v);
  }
}
GUEST_ROUTINE(0x5131D, SetDrawColourOffsets, Cdecl);

// The colours are scaled in place, so repeated calls multiply up, while the stored scales keep
// only the last factors. LoadDrawSettings resets both. The fourth component is left alone.
void ScaleDrawColours(float s0, float s1, float s2) {
  DrawColourState& d = ColourState();
  for (int16_t* set : {d.fill, d.colourA, d.colourB}) {
    set[0] = ToShort(float(set[0]) * s0);
    set[1] = ToShort(float(set[1]) * s1);
    set[2] = ToShort(float(set[2]) * s2);
  }
  d.scale0 = s0;
  d.scale1 = s1;
  d.scale2 = s2;
}
GUEST_ROUTINE(0x51385, ScaleDrawColours, Cdecl);

namespace {
// Overrides a light's working colour and view-space copy but not the settings, so the next
// LoadDrawSettings undoes it. The z component is negated after the transform, which
// UpdateLightVectors does not do.
void SetLight(X86Context& c, float x, float y, float z, uint32_t record, int16_t* colour, uint32_t dirOut) {
  for (int k = 0; k < 4; ++k) colour[k] = int16_t(memory::Load16(record + 2 * uint32_t(k)));
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  *v = {x, y, z};
  math::kTransformVector(c, dirOut, kSceneViewMatrix, v);
  V(dirOut).z = -V(dirOut).z;
}
}  // namespace

void SetMainLight(X86Context& c, float x, float y, float z, uint32_t record) {
  SetLight(c, x, y, z, record, ColourState().colourA, kMainLightViewDir);
}
GUEST_ROUTINE(0x50C7C, SetMainLight, Cdecl);

void SetFillLight(X86Context& c, float x, float y, float z, uint32_t record) {
  SetLight(c, x, y, z, record, ColourState().fill, kFillLightViewDir);
}
GUEST_ROUTINE(0x50CD5, SetFillLight, Cdecl);

void SetDrawSettingsWord(float w) {
  DrawSettingsWord = w;
  DrawSettingsWordSet = 1;
}
GUEST_ROUTINE(0x50BD3, SetDrawSettingsWord, Cdecl);

// The flag stays set, so a word of one is in force. LoadDrawSettings is what clears the flag.
void ResetDrawSettingsWord() {
  DrawSettingsWord = kOne();
  DrawSettingsWordSet = 1;
}
GUEST_ROUTINE(0x50BE9, ResetDrawSettingsWord, Cdecl);

void SetFloorLighting(uint32_t on) { FloorLightingOn = uint8_t(on); }
GUEST_ROUTINE(0x50C01, SetFloorLighting, Cdecl);

void SetLightIntensity(float i) { LightIntensity = i; }
GUEST_ROUTINE(0x50DF3, SetLightIntensity, Cdecl);

void DisablePointLights() { PointLightsOff = 1; }
GUEST_ROUTINE(0x50D2E, DisablePointLights, Cdecl);

void BeginLitFrame(X86Context& c) {
  // This first load brings a layer of ten or more down before the layer is tested on the next
  // line. Inside a layer the intensity counts as one.
  LoadDrawSettings();
  const float i = LightLayer != 0 ? kOne() : LightIntensity.Get();
  DrawSettings& s = Settings();
  for (int k = 0; k < 4; ++k) {
    // Starting from the base colours keeps the intensity from building up over the frames. At 1.5,
    // a base of 64 gives 96 and 200 is held at 255.
    s.effectiveA[k] = Saturate(float(s.baseA[k]) * i);
    s.effectiveB[k] = Saturate(float(s.baseB[k]) * i);
  }
  // The second load carries the new effective colours into the working state.
  LoadDrawSettings();
  for (int j = 0; j < 3; ++j) {
    float sum = 0;
    // Sums the squares of column j of the camera matrix, so the scale below is inverse to that
    // axis's length: a column of length 2 gets half the scale of a unit one.
    for (int row = 0; row < 3; ++row) {
      const float m = memory::LoadF32(kSceneCameraMatrix + 16 * uint32_t(row) + 4 * uint32_t(j));
      sum += m * m;
    }
    // The quotient is rounded before the next multiplication. Folding the two steps into one could
    // change the last bits of the result.
    const double scale = fpu::Round(c, kAxisScale() / std::sqrt(double(sum)));
    memory::StoreF32(kLightAxisScales + 4 * uint32_t(j), float(fpu::Round(c, scale * kConstColourScale())));
  }
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(16);
  const float e = kLitE(), h = kLitH();
  const float plus95[4] = {LightAxisScale(0) * e, LightAxisScale(1) * e, LightAxisScale(2) * e, h};
  memory::CopyToGuest(v, plus95, 16);
  kSetVertexConstants(c, 95, v, 1);
  const float minus87[4] = {0.0f, kOne(), kLitC(), h};
  memory::CopyToGuest(v, minus87, 16);
  kSetVertexConstants(c, -87, v, 1);
}
GUEST_ROUTINE(0x516ED, BeginLitFrame, Cdecl);

void InitLighting(X86Context& c) {
  const float d = kInitDirection();
  SetDrawSettings(c, d, d, kOne(), 64, 70, 80, 0, 32, 32, 32, 0, 128);
  // Without this callback the view-space vectors would stay as they were at the last settings
  // change while the view matrix moves on.
  kRegisterFrameCallback(c, kUpdateLightVectorsAt, 12, kLightCallbackName, 0);
}
GUEST_ROUTINE(0x5192B, InitLighting, Cdecl);

uint32_t CellGrid::InsertInCell(uint32_t node, int32_t row, int32_t column) {
  LinkAtHead(CellHead(row, column), node);
  return node;
}
GUEST_ROUTINE(0x50FD5, CellGrid::InsertInCell, guest::Regs<guest::Reg::Ecx, guest::Reg::Eax, guest::Reg::Edx>);

// Unlinking first means a light inserted twice moves instead of ending up in two lists. The links
// must be zero or valid beforehand, because they are followed.
void CellGrid::Insert(uint32_t light) {
  UnlinkNodeCore(light);
  LinkIntoCellOf(light);
}
GUEST_ROUTINE(0x51991, CellGrid::Insert, Cdecl);

// Refiles a light after its position has changed. One that is in no list stays out. Its own links
// need no clearing here, since LinkAtHead overwrites both.
void CellGrid::Move(uint32_t light) {
  ListNode& n = ListNodeAt(light);
  if (n.prev == 0) return;
  memory::Store32(n.prev, n.next);
  if (n.next) ListNodeAt(n.next).prev = n.prev;
  LinkIntoCellOf(light);
}
GUEST_ROUTINE(0x519A1, CellGrid::Move, Cdecl);

// Writes the addresses of the current layer's lights whose cube around the centre holds the point,
// ended by a zero. The capacity includes that zero, so 32 leaves room for 31 lights, and it must
// be at least 1. Once full, further lights are dropped in list order, not by distance.
void CellGrid::QueryPoint(float x, float y, float z, uint32_t out, int32_t capacity) {
  int32_t n = 0;
  const int32_t c0 = LowCell(x), c1 = HighCell(x), r0 = LowCell(y), r1 = HighCell(y);
  const int32_t layer = LightLayer;
  for (int32_t row = r0; row <= r1; ++row) {
    for (int32_t column = c0; column <= c1; ++column) {
      for (uint32_t l = memory::Load32(CellHead(row, column)); l; l = PointLightAt(l).node.next) {
        const PointLight& p = PointLightAt(l);
        const float r = p.radius;
        const Vec3f& q = p.position;
        if (q.x + r >= x && x >= q.x - r && q.y + r >= y && y >= q.y - r && q.z + r >= z && z >= q.z - r &&
            p.layer == layer && n < capacity - 1)
          memory::Store32(out + 4 * uint32_t(n++), l);
      }
    }
  }
  memory::Store32(out + 4 * uint32_t(n), 0);
}
GUEST_ROUTINE(0x50FFB, CellGrid::QueryPoint, Cdecl);

// Works like QueryPoint but tests for overlap with a box, touching edges included: a light at x =
// 4 with box radius 8 spans -4 to 12 and meets a box from -1 to 1. The first corner must be the
// low one. Lights whose box radius equals the special "none" value are passed over.
void CellGrid::QueryBox(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
  int32_t n = 0;
  const int32_t c0 = LowCell(x0), c1 = HighCell(x1), r0 = LowCell(y0), r1 = HighCell(y1);
  const int32_t layer = LightLayer;
  const float none = kNoBoxRadius();
  for (int32_t row = r0; row <= r1; ++row) {
    for (int32_t column = c0; column <= c1; ++column) {
      for (uint32_t l = memory::Load32(CellHead(row, column)); l; l = PointLightAt(l).node.next) {
        const PointLight& p = PointLightAt(l);
        const float b = p.boxRadius;
        const Vec3f& q = p.position;
        if (b != none && q.x + b >= x0 && q.x - b <= x1 && q.y + b >= y0 && q.y - b <= y1 && q.z + b >= z0 &&
            q.z - b <= z1 && p.layer == layer && n < capacity - 1)
          memory::Store32(out + 4 * uint32_t(n++), l);
      }
    }
  }
  memory::Store32(out + 4 * uint32_t(n), 0);
}
GUEST_ROUTINE(0x51134, CellGrid::QueryBox, Cdecl);

// Fills four entries of three bytes. The first three get only their last byte cleared, at offsets
// 2, 5 and 8; the fourth takes the scaled x and y of the settings' direction. Negative values
// wrap, so -5 is stored as 251. The point passed in is not used.
uint32_t LightDirectionBytes(float x, float y, float z, uint32_t entries) {
  for (uint32_t e = 0; e < 3; ++e) memory::Store8(entries + 3 * e + 2, 0);
  const Vec3f d = Settings().direction;
  const float k = kDirectionByteScale();
  memory::Store8(entries + 9, uint8_t(TruncOrZero(d.x * k)));
  memory::Store8(entries + 10, uint8_t(TruncOrZero(d.y * k)));
  memory::Store8(entries + 11, 24);
  return 3;
}
GUEST_ROUTINE(0x51A0F, LightDirectionBytes, Cdecl);

}  // namespace core
