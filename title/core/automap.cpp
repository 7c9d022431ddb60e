/*
 * Keeps the explored state of a level as a value from 0 to 15 per cell in guest memory, and
 * mirrors it as corner alpha in the map mesh. LoadAutomapGrid sets the size and origin that the
 * later loops and coordinate conversions depend on. Revealing and unpacking change cells and mesh
 * together between kLockMapVertices and kUnlockMapVertices. DrawAutomap draws the mesh first, then
 * the markers through DrawMapMarkers, then arrows for whatever its callback reports, with
 * MapToScreen placing both.
 */
#include "title/core/automap.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/conversions.h"
#include "title/core/guest_text.h"
#include "title/core/missing_items.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x72F5D, Cdecl,
                void(uint32_t image, float x, float y, uint32_t zero, float size, uint32_t five, uint32_t colour,
                     float constant)>
    kDrawQuadScreen;
constexpr Entry<0x3748B, Cdecl, float(int32_t angle)> kCosAngle16;
constexpr Entry<0x37520, Cdecl, float(int32_t angle)> kSinAngle16;
constexpr Entry<0x69069, Cdecl, int8_t(uint32_t name)> kGetScriptVariable;

constexpr uint32_t kImageNameCapacity = 256;

// The index is not checked; callers keep it below kMapMarkerCapacity.
MapMarker& Marker(int32_t i) { return memory::Ref<MapMarker>(kMapMarkers + 28 * uint32_t(i)); }

// Replaces the upper four bits of the cell's second byte and keeps the lower four. The nibble
// should be 0 to 15, as higher bits are cut off by the cast.
void SetNibble(int32_t column, int32_t row, uint32_t nibble) {
  const uint32_t at = AutomapCell(column, row) + 1;
  memory::Store8(at, uint8_t((memory::Load8(at) & 0x0F) | (nibble << 4)));
}

int32_t ClampToGrid(int32_t v) { return std::clamp(v, 0, kAutomapSize - 1); }

// The shared script object, or the title's empty script object.
uint32_t SharedScript(X86Context& c) {
  const uint32_t script = memory::Load32(kGetSharedScriptSlot(c));
  return script ? script : kEmptyScriptObject;
}

}  // namespace

// Neither index is checked: column 216 would land on the first cell of the next row. Column 3, row
// 2 lies at 6 + 864 = 870 bytes from the start.
uint32_t AutomapCell(int32_t column, int32_t row) { return kAutomapGrid + 2 * uint32_t(column) + 432 * uint32_t(row); }
uint32_t ExploredNibble(int32_t column, int32_t row) { return memory::Load8(AutomapCell(column, row) + 1) >> 4; }

void LoadAutomapGrid(uint32_t record) {
  const uint32_t data = memory::Load32(record + 128);
  // With no map the size becomes 0 by 0, so the loops over rows and columns do nothing.
  if (memory::Load32(record + 108) == 0 || data == 0) {
    AutomapRows = 0;
    AutomapColumns = 0;
    return;
  }
  // In this case the size, the origin and the cells stay as they were.
  if (memory::Load32(record + 112) != 0) return;
  // Map data is level data: sizes are cut to the grid so that nothing outside it is touched.
  const int32_t columns = std::clamp<int32_t>(int16_t(memory::Load16(data + 4)), 0, kAutomapSize);
  const int32_t rows = std::clamp<int32_t>(int16_t(memory::Load16(data + 6)), 0, kAutomapSize);
  // Rows in the source are as wide as the file says, not as wide as the cut grid. With 300
  // columns, row 1 starts 600 bytes after row 0 though only 432 bytes are copied; using the cut
  // width there would shear the map.
  const int16_t fileColumns = int16_t(memory::Load16(data + 4));
  AutomapColumns = columns;
  AutomapRows = rows;
  AutomapOriginX = float(int16_t(memory::Load16(data + 0)));
  AutomapOriginY = float(int16_t(memory::Load16(data + 2)));
  for (int32_t r = 0; r < rows; ++r)
    memory::MoveInGuest(AutomapCell(0, r), data + 8 + 2 * uint32_t(r) * uint32_t(fileColumns), 2 * uint32_t(columns));
}
GUEST_ROUTINE(0x53B84, LoadAutomapGrid, Cdecl);

void BuildAutomapMesh(X86Context& c) {
  AutomapRevealedAll = 0;
  // Waits without a time limit, and the mutex is held until both buffers are built. An early
  // return added in between would have to release it.
  xapi::kWaitForSingleObject(c, DrawMutexHandle, 0xFFFFFFFF);
  kBuildMapIndexBuffer(c);
  kBuildMapVertices(c);
  xapi::kReleaseMutex(c, DrawMutexHandle);
}
GUEST_ROUTINE(0x53C32, BuildAutomapMesh, Cdecl);

void ReleaseAutomapMesh(X86Context& c) {
  for (uint32_t word : {kMapMeshVertexBuffer, kMapMeshIndexBuffer}) {
    if (const uint32_t resource = memory::Load32(word)) {
      d3d8::kReleaseResource(c, resource);
      // Clearing the word makes a second call do nothing instead of releasing the same resource
      // twice.
      memory::Store32(word, 0);
    }
  }
}
GUEST_ROUTINE(0x53C45, ReleaseAutomapMesh, Cdecl);

// Only cells within the loaded size are set. The flag raised here is cleared again by
// BuildAutomapMesh; RevealAround and UnpackAutomap leave it alone.
void RevealWholeMap(X86Context& c) {
  kLockMapVertices(c);
  for (int32_t r = 0; r < AutomapRows; ++r) {
    for (int32_t col = 0; col < AutomapColumns; ++col) {
      SetNibble(col, r, 15);
      kSetMapCornerAlpha(c, col, r, 255);
    }
  }
  AutomapRevealedAll = 1;
  kUnlockMapVertices(c);
}
GUEST_ROUTINE(0x53C4A, RevealWholeMap, Cdecl);

int32_t IsMapFullyRevealed() { return AutomapRevealedAll; }
GUEST_ROUTINE(0x53CAD, IsMapFullyRevealed, Cdecl);

// DrawAutomap passes the width in screen units. It is truncated first, so 1.9 counts as 1 and is
// refused.
bool MapAvailable(uint32_t record, float value) {
  return memory::Load32(record + 108) != 0 && TruncOrIndefinite(value) > 1;
}
GUEST_ROUTINE(0x53CB3, MapAvailable, Cdecl);

// Saves every second cell of every second row, two cells to a byte with the left one in the upper
// half. For j = 1, k = 2 these are cells (8, 2) and (10, 2), stored at byte 56; values 9 and 4
// become 0x94. The whole grid is walked whatever the loaded size, so the destination needs 108 x
// 54 = 5832 bytes.
uint32_t PackAutomap(uint32_t destination) {
  for (int32_t j = 0; j < 108; ++j) {
    for (int32_t k = 0; k < 54; ++k) {
      const uint8_t a = memory::Load8(AutomapCell(4 * k, 2 * j) + 1) & 0xF0;
      const uint8_t b = memory::Load8(AutomapCell(4 * k + 2, 2 * j) + 1) & 0xF0;
      memory::Store8(destination + 54 * uint32_t(j) + uint32_t(k), uint8_t(a | (b >> 4)));
    }
  }
  return kPackedSizeWord();
}
GUEST_ROUTINE(0x53CD1, PackAutomap, Cdecl);

uint32_t UnpackAutomap(X86Context& c, uint32_t source) {
  for (int32_t j = 0; j < 108; ++j) {
    for (int32_t k = 0; k < 54; ++k) {
      const uint8_t v = memory::Load8(source + 54 * uint32_t(j) + uint32_t(k));
      SetNibble(4 * k, 2 * j, v >> 4);
      SetNibble(4 * k + 2, 2 * j, v & 0x0F);
    }
  }
  // The cells between the saved ones take the rounded-up average of their neighbours.
  for (int32_t r = 0; r < kAutomapSize; r += 2) {
    // Fills the odd columns of the even rows: between 15 and 0 comes (15 + 0 + 1) >> 1 = 8. Column
    // 215 has no right neighbour and copies column 214.
    for (int32_t col = 1; col <= 213; col += 2)
      SetNibble(col, r, (ExploredNibble(col - 1, r) + ExploredNibble(col + 1, r) + 1) >> 1);
    SetNibble(215, r, ExploredNibble(214, r));
  }
  // Must follow the pass above, because the odd rows average even rows whose odd columns were only
  // just filled.
  for (int32_t col = 0; col < kAutomapSize; ++col) {
    for (int32_t r = 1; r <= 213; r += 2)
      SetNibble(col, r, (ExploredNibble(col, r - 1) + ExploredNibble(col, r + 1) + 1) >> 1);
    SetNibble(col, 215, ExploredNibble(col, 214));
  }
  kLockMapVertices(c);
  // A cell at 0 is skipped, so its corner keeps the alpha it had. A full cell gets 15 * 16 = 240,
  // where RevealWholeMap sets 255.
  for (int32_t r = 0; r < AutomapRows; ++r)
    for (int32_t col = 0; col < AutomapColumns; ++col)
      if (const uint32_t n = ExploredNibble(col, r)) kSetMapCornerAlpha(c, col, r, n * 16);
  kUnlockMapVertices(c);
  return kPackedSizeWord();
}
GUEST_ROUTINE(0x53D12, UnpackAutomap, Cdecl);

void AddMapMarker(X86Context& c, uint32_t position, float f, uint32_t kind, uint32_t heading, uint32_t offsetText,
                  uint32_t thirdOffsetText, uint32_t condition, uint32_t argument) {
  if (kind == 0) return;
  // The array holds 13 markers and nothing resets the count; later markers are refused.
  if (MapMarkerCount >= kMapMarkerCapacity || MapMarkerCount < 0) {
    log::Print(log::kDetail, "game: map marker %s refused, all %d are in use", GuestText(kind).c_str(),
               kMapMarkerCapacity);
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t ox = frame.Alloc(4), oz = frame.Alloc(4), oy = frame.Alloc(4);
  // The first number read shifts the marker's x and the second its y.
  if (offsetText) ScanGuest(offsetText, kTwoFloatFormat, {ox, oz});
  if (thirdOffsetText) ScanGuest(thirdOffsetText, kOneFloatFormat, {oy});

  const uint32_t name = frame.Alloc(kImageNameCapacity);
  if (GuestStrncmp(kind, kDirectionalPrefix, 4) != 0) {
    memory::WriteGuestCString(name, FormatGuest(kMarkerImageFormat, {kind}), kImageNameCapacity);
  } else {
    // A kind that starts with the prefix but matches none of the four names is treated as the last
    // of them.
    int32_t index = 3;
    for (int32_t i = 0; i < 4; ++i) {
      if (GuestStrcmp(kind, kDirectionNames + 16 * uint32_t(i)) == 0) {
        index = i;
        break;
      }
    }
    // The top two bits of the heading give the quarter turn, 0 to 3. Adding 4 keeps the left side
    // of % positive: index 1 with heading 0xC000 gives (1 - 3 + 4) % 4 = 2.
    const int32_t image = (index - int32_t((heading & 0xFFFF) >> 14) + 4) % 4;
    memory::WriteGuestCString(name, GuestText(kDirectionalImageNames + 16 * uint32_t(image)), kImageNameCapacity);
  }
  const int32_t n = MapMarkerCount;
  const float px = memory::LoadF32(position), py = memory::LoadF32(position + 4);
  const float x = px + memory::LoadF32(ox), y = py + memory::LoadF32(oz);
  const uint32_t item = FindExpectedPicture(c, "automap", kMarkerImagePack, name);
  MapMarker& m = Marker(n);
  m.x = x;
  m.y = y;
  m.image = item;
  m.value12 = f;
  // Only whether the third offset is zero is kept, not its size.
  m.value16 = memory::LoadF32(oy) == 0.0f ? 1.0f : kMarkerRaisedValue();
  m.condition = condition;
  m.argument = argument;
  // Raised last, so a marker is counted only once its fields are filled in.
  MapMarkerCount = n + 1;
}
GUEST_ROUTINE(0x53E6D, AddMapMarker, Cdecl);

// Rotates the offset between the point and the centre by the negated angle, with y flipped. The
// origin is added to both and cancels out, apart from rounding. At angle 0, with a scale of 2 and
// sx = sy = 0, centre (10, 10) and point (14, 13) give (8, -6).
void MapToScreen(X86Context& c, float angle, float cx, float cy, float px, float py, float zoom, float sx, float sy,
                 uint32_t outX, uint32_t outY) {
  // Negated as unsigned, because negating INT32_MIN as a signed number would overflow.
  const int32_t a = int32_t(0u - uint32_t(TruncOrIndefinite(angle)));
  const float cosA = kCosAngle16(c, a), sinA = kSinAngle16(c, a);
  const float k = kMapScale() * zoom;
  const float ox = AutomapOriginX, oy = AutomapOriginY;
  const float pX = ox + cx * k, pY = oy + cy * k;
  const float qX = ox + px * k, qY = oy + py * k;
  const float dx = qX - pX - 2 * sx;
  const float dy = pY - qY;
  memory::StoreF32(outX, dx * cosA - dy * sinA + sx);
  memory::StoreF32(outY, dy * cosA + dx * sinA + sy);
}
GUEST_ROUTINE(0x54076, MapToScreen, Cdecl);

void RevealAround(X86Context& c, float x, float y) {
  kLockMapVertices(c);
  const float gx = x * kWorldToGrid() + AutomapOriginX, gy = y * kWorldToGrid() + AutomapOriginY;
  const float radius = kRevealRadius();
  // Neither bound is pulled back inside on its far side. A position well off the map, or a size of
  // 0, therefore gives a low bound above the high one and the loops do not run.
  auto low = [](float v) {
    const int32_t r = RoundHalfAway(v);
    return (r == INT32_MIN || r <= 0) ? 0 : r;
  };
  auto high = [](float v, int32_t count) { return std::min(RoundHalfAway(v), count - 1); };
  const int32_t c0 = low(gx - radius), c1 = high(gx + radius, AutomapColumns);
  const int32_t r0 = low(gy - radius), r1 = high(gy + radius, AutomapRows);
  const float radiusSquared = kRevealRadiusSquared(), inverse = kRevealRadiusInverse(), scale = kRevealScale255();
  for (int32_t row = r0; row <= r1; ++row) {
    for (int32_t col = c0; col <= c1; ++col) {
      const float dx = gx - float(col), dy = gy - float(row);
      const float d2 = dx * dx + dy * dy;
      // Written as a negation so that a NaN distance is skipped too.
      if (!(d2 <= radiusSquared)) continue;
      // Alpha falls off evenly from the centre to the radius. With a radius of 3 and a scale of
      // 255, a cell at distance 1 gets 0.667 * 255 = 170, which is stored as nibble 10.
      const double fade = fpu::Round(c, 1.0 - fpu::Round(c, std::sqrt(double(d2)) * inverse));
      const int32_t v = std::min(RoundHalfAway(fpu::Round(c, fade * scale)), 255);
      // Cells only ever gain here, so walking away does not darken them. Mesh and cell are updated
      // together, and only when the nibble rises: after 170, a value of 175 changes nothing.
      if (int32_t(ExploredNibble(col, row)) < (v >> 4)) {
        kSetMapCornerAlpha(c, col, row, uint32_t(v));
        SetNibble(col, row, uint32_t(v >> 4));
      }
    }
  }
  kUnlockMapVertices(c);
}
GUEST_ROUTINE(0x541D7, RevealAround, Cdecl);

void DrawMapMarkers(X86Context& c, float m00, float m01, float m10, float m11, float tx, float ty, float size,
                    float cx, float cy, float sx, float sy, float zoom, float angle) {
  // The lower of the two bounds the walk over the marker array; a negative count draws nothing.
  const int32_t count = std::min<int32_t>(MapMarkerCount, kMapMarkerCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const MapMarker m = Marker(i);
    // A marker with both a condition and an argument needs a nonzero answer from both.
    if (m.condition != 0 && kGetScriptVariable(c, m.condition) == 0) continue;
    if (m.argument != 0) {
      const uint32_t script = SharedScript(c);
      // Calls the script object's method at byte 16 of its table, the fifth entry.
      const uint32_t slot = memory::Load32(memory::Load32(script) + 4 * 4);
      if (guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, slot, script, m.argument) == 0) continue;
    }
    guest::StackFrame frame(c);
    const uint32_t outX = frame.Alloc(4), outY = frame.Alloc(4);
    MapToScreen(c, angle, cx, cy, m.x, m.y, zoom, sx, sy, outX, outY);
    // Markers whose cell lies outside the grid are looked up at the grid's edge.
    const float scale = kMarkerWorldToGrid();
    const int32_t col = ClampToGrid(RoundHalfAway(m.x * scale + AutomapOriginX));
    const int32_t row = ClampToGrid(RoundHalfAway(m.y * scale + AutomapOriginY));
    const uint32_t n = ExploredNibble(col, row);
    if (n == 0) continue;
    // Nibble 1 gives 32 and 14 gives 240. For 15 the formula would reach 256, which the shift by
    // 24 would push out and leave 0, an invisible marker, so that case is set to 255.
    const uint32_t alpha = n == 15 ? 255 : 16 * n + 16;
    // MapToScreen works relative to the middle of the display, as DrawAutomap has taken half the
    // display off x and y.
    const float x = memory::LoadF32(outX) + float(kGetDisplayWidth(c) / 2);
    const float y = memory::LoadF32(outY) + float(kGetDisplayHeight(c) / 2);
    // The depth-write word is put back after each marker, so what is drawn next finds its former
    // setting.
    const uint32_t saved = PlatformDrawWord;
    kSetDrawDepthWrite(c, 0);
    kDrawQuadScreen(c, m.image, x, y, 0, size, 5, (alpha << 24) | 0xFFFFFF, kMarkerQuadConstant());
    kSetDrawDepthWrite(c, saved);
  }
}
GUEST_ROUTINE(0x543F9, DrawMapMarkers, Cdecl);

void DrawAutomap(X86Context& c, uint32_t record, float x, float y, float zoom, float width, float height,
                 uint32_t meshValue, uint32_t unused, float cx, float cy, uint32_t callback, uint32_t angleWord) {
  x = float(kScreenXFromUnit(c, x));
  width = float(kScreenXFromUnit(c, width));
  y = float(kScreenYFromUnit(c, y));
  height = float(kScreenYFromUnit(c, height));
  // Taken before the wide-screen factor changes zoom, so marker size does not depend on the
  // display's width.
  const float size = std::max(kMarkerSizeMinimum(), zoom * kMarkerSizeFactor());
  if (kGetDisplayWidth(c) > 640) zoom *= kWideScreenFactor();
  x -= float(kGetDisplayWidth(c) >> 1);
  y -= float(kGetDisplayHeight(c) >> 1);
  if (!MapAvailable(record, width)) return;

  // The low 16 bits are read as signed: 0xC000 becomes -16384, a quarter turn backwards.
  const int32_t angle = int16_t(angleWord & 0xFFFF);
  const float cosA = kCosAngle16(c, -angle), sinA = kSinAngle16(c, -angle);
  const float m00 = cosA * zoom * kMapScaleX(), m01 = sinA * zoom * kMapScaleX();
  const float m10 = -sinA * zoom * kMapScaleY(), m11 = cosA * zoom * kMapScaleY();
  const float gx = cx * kWorldToGrid() + AutomapOriginX, gy = cy * kWorldToGrid() + AutomapOriginY;
  // Chosen so that the grid position (gx, gy) lands exactly on (x, y) after the matrix is applied.
  const float tx = x - (m00 * gx + m10 * gy), ty = y - (m01 * gx + m11 * gy);

  // Half the visible extent in cells: a width of 200 with factors 0.5 and 1 at zoom 2 gives 50.
  const float h = float(TruncOrIndefinite(width)) * kHalfExtentA() / zoom * kHalfExtentB();
  const float columns = float(int32_t(AutomapColumns)), rows = float(int32_t(AutomapRows));
  const float colLo = std::floor(std::max(gx - h - 1.0f, 0.0f)), colHi = std::ceil(std::min(gx + h, columns));
  const float rowLo = std::floor(std::max(gy - h - 1.0f, 0.0f)), rowHi = std::ceil(std::min(gy + h, rows));
  // Ends the whole drawing, markers and arrows included, when no cell is in view. With 100
  // columns, gx = 160 and h = 50 the range would run from 109 to 100.
  if (!(colLo < colHi && rowLo < rowHi)) return;

  kDrawMap(c, record, x, y, zoom, width, height, meshValue, cx, cy, angleWord);
  DrawMapMarkers(c, m00, m01, m10, m11, tx, ty, size, cx, cy, x, y, zoom, float(angle));
  if (!(zoom > kArrowZoomThreshold())) return;
  guest::StackFrame frame(c);
  const uint32_t position = frame.Alloc(8), heading = frame.Alloc(4), v1 = frame.Alloc(4), v2 = frame.Alloc(4),
                 v3 = frame.Alloc(4), spare = frame.Alloc(4);
  const uint32_t outX = frame.Alloc(4), outY = frame.Alloc(4);
  // Only -1 ends the loop, so the callback must return it at some index; 0 passes over that index
  // alone. The buffers are shared by all calls and not cleared in between.
  for (uint32_t index = 0;; ++index) {
    const int32_t r = guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                                   uint32_t)>(c, callback, index, position, heading, v1, v2, v3,
                                                              spare);
    if (r == -1) break;
    if (r == 0) continue;
    MapToScreen(c, float(angle), cx, cy, memory::LoadF32(position), memory::LoadF32(position + 4), zoom, x, y, outX,
                outY);
    kDrawMapArrow(c, memory::Load32(v1), memory::Load32(v2), memory::Load32(v3),
                  (memory::Load32(heading) + angleWord - 0x3FFF) & 0xFFFF, memory::LoadF32(outX),
                  memory::LoadF32(outY));
  }
}
GUEST_ROUTINE(0x545A8, DrawAutomap, Cdecl);

}  // namespace core
