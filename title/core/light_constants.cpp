/*
 * Turns the lights around a point or box, together with the current colour state and settings,
 * into the values that drawing needs. Results leave in three ways: as vertex constants through
 * SetConstants, as a packed colour from LightColourAt, or as words appended to a command buffer
 * through Append32. The routines that look for lights query up to 32 candidates into a guest stack
 * array ended by a zero word, and ApplyPointLights and ApplyBoxLights then rank them with Key.
 * ApplyPointLights also uses up the forced light choice, so a forced pair serves one call.
 */
#include "title/core/light_constants.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "host/runtime/fpu.h"
#include "title/core/conversions.h"
#include "title/core/lighting.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using math::Vec3f;

constexpr Entry<0x50FFB, Cdecl, void(float, float, float, uint32_t, int32_t)> kQueryPoint;
constexpr Entry<0x51134, Cdecl, void(float, float, float, float, float, float, uint32_t, int32_t)> kQueryBox;
constexpr Entry<0x7863F, Cdecl, float(uint32_t object, float x, float y, float z)> kUpdateObjectFloorCell;

// Gives a reference into guest memory, not a copy.
PointLight& Light(uint32_t a) { return memory::Ref<PointLight>(a); }

// Each register takes four floats, so values must hold 4 * count of them; a count of 3 sends 48
// bytes. They are first copied to a 16-byte aligned guest block because kSetVertexConstants takes
// a guest address.
void SetConstants(X86Context& c, int32_t reg, const float* values, uint32_t count) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(16 * count, 16);
  memory::CopyToGuest(at, values, 16 * count);
  kSetVertexConstants(c, reg, at, count);
}

// Packs the distance above a 7-bit index, so one integer comparison orders by distance first and
// by index on a tie. Distance 10 with index 3 gives 1283, and 1283 & 31 gives the index back.
// Negative distances work too: -2 with index 5 gives -251, whose low bits are still 5. The shift
// goes through uint32_t to keep it defined for negative values, and the order holds for distances
// that fit in 25 signed bits.
int32_t Key(float distance, int32_t index) { return int32_t((uint32_t(TruncOrZero(distance)) << 7) | uint32_t(index)); }

float Clamp01(float a, float one) { return a <= 0.0f ? 0.0f : (a > one ? one : a); }

// writePointer is the guest address of a cursor, not of the buffer: the word goes where the cursor
// points, then the cursor moves on by 4. The caller must provide enough room.
void Append32(uint32_t writePointer, uint32_t word) {
  const uint32_t at = memory::Load32(writePointer);
  memory::Store32(at, word);
  memory::Store32(writePointer, at + 4);
}

// Packs four shorts into two words, the earlier short in the low half: {1, 2, 3, 4} becomes
// 0x00020001 and 0x00040003. The uint16_t casts keep a negative short from spreading its sign into
// the other half.
void AppendShorts(uint32_t writePointer, const int16_t* s) {
  for (int k = 0; k < 4; k += 2) Append32(writePointer, uint16_t(s[k]) | (uint32_t(uint16_t(s[k + 1])) << 16));
}

// The light block around a direction matrix (rows x, y, z; columns as in the registers),
// four colour entries and a colour set.
void AppendLightBlock(uint32_t writePointer, const float matrix[12], const int16_t entries[4][4], const int16_t* set) {
  // The whole block is 26 words: a command word, 12 matrix floats, a marker, a second command
  // word, 8 words of entries, 2 words of colour set and a closing marker. The third number equals
  // the rows of four that follow, 3 here and 5 below, so it must change with the data.
  EncodeCommandWord(writePointer, 0, 4, 3, 0, 1, 1);
  for (int k = 0; k < 12; ++k) {
    uint32_t w;
    std::memcpy(&w, &matrix[k], 4);
    Append32(writePointer, w);
  }
  Append32(writePointer, kLightBlockMarker1);
  EncodeCommandWord(writePointer, 1, 4, 5, 0, 1, 0);
  for (int e = 0; e < 4; ++e) AppendShorts(writePointer, entries[e]);
  AppendShorts(writePointer, set);
  Append32(writePointer, kLightBlockMarker2);
}

}  // namespace

// Chooses at most two point lights and writes their colours, a direction matrix of four columns,
// and the colour registers. Columns 0 and 1 belong to the point lights, 2 to the fill light and 3
// to the main light.
void ApplyPointLights(X86Context& c, uint32_t ignored, float x, float y, float z) {
  const float one = kOne();
  uint32_t selected[2] = {0, 0};
  // With point lights off nothing is selected, and a pending forced pair stays pending because its
  // flag is not cleared on this path.
  if (PointLightsOff != 0) {
  } else if (ForcedLights != 0) {
    selected[0] = ForcedLight0;
    selected[1] = ForcedLight1;
    ForcedLights = 0;
  } else {
    guest::StackFrame frame(c);
    const uint32_t found = frame.Alloc(4 * 32);
    kQueryPoint(c, x, y, z, found, 32);
    int32_t k1 = kKeyStart, k2 = kKeyStart;
    for (int32_t i = 0; i < 32; ++i) {
      const uint32_t l = memory::Load32(found + 4 * uint32_t(i));
      if (l == 0) break;
      const PointLight& p = Light(l);
      const float dx = p.position.x - x, dy = p.position.y - y, dz = p.position.z - z;
      // Subtracting the squared radius ranks lights by how far the point lies inside their reach.
      // A light of radius 10 at distance 6 scores 36 - 100 = -64 and beats one of radius 2 at
      // distance 1, which scores -3.
      const int32_t key = Key(dx * dx + dy * dy + dz * dz - p.radius * p.radius, i);
      if (key < k1) {
        // The former best slides into second place before it is overwritten.
        k2 = k1;
        k1 = key;
      } else if (key < k2) {
        k2 = key;
      }
    }
    // Empties the last slot before the two reads below, so a key with index 31 yields no light.
    memory::Store32(found + 4 * 31, 0);
    selected[0] = memory::Load32(found + 4 * uint32_t(k1 & 31));
    selected[1] = memory::Load32(found + 4 * uint32_t(k2 & 31));
  }

  const DrawColourState& colours = ColourState();
  const float axis[3] = {LightAxisScale(0), LightAxisScale(1), LightAxisScale(2)};
  Vec3f columns[4] = {};
  // Stops at the first empty choice. A light that is absent keeps a zero direction column, and its
  // colour register is not written here.
  for (int k = 0; k < 2 && selected[k] != 0; ++k) {
    const PointLight& p = Light(selected[k]);
    Vec3f v = {p.position.x - x, p.position.y - y, p.position.z - z};
    const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // Fades to zero where the distance reaches the radius. With radius 5, distance 3 and falloff
    // 0.04 the factor is (25 - 9) * 0.04 = 0.64.
    const float a = Clamp01((p.radius * p.radius - d2) * p.falloff, one);
    float colour[4] = {float(p.colour[0]) * colours.scale0 * a, float(p.colour[1]) * colours.scale1 * a,
                       float(p.colour[2]) * colours.scale2 * a, one};
    if (LightsOff != 0) colour[0] = colour[1] = colour[2] = colour[3] = 0.0f;
    SetConstants(c, kRegPointColour0 + k, colour, 1);

    guest::StackFrame frame(c);
    auto dir = frame.New<Vec3f>();
    // A light this close has no dependable direction, and at zero distance the division would
    // fail, so a fixed direction along z is used.
    if (d2 < one) {
      *dir = {0.0f, 0.0f, one};
    } else {
      // The C runtime's sqrt is a double; the division and products run on the x87 stack.
      const double inv = fpu::Round(c, one / std::sqrt(double(d2)));
      *dir = {float(fpu::Round(c, v.x * inv)), float(fpu::Round(c, v.y * inv)), float(fpu::Round(c, v.z * inv))};
    }
    math::kTransformVector(c, dir, kSceneViewMatrix, dir);
    columns[k] = {dir->x * axis[0], dir->y * axis[1], dir->z * axis[2]};
  }
  const Vec3f fill = Settings().fillDirection;
  const Vec3f main = memory::Ref<Vec3f>(kMainLightViewDir);
  columns[2] = {fill.x * axis[0], fill.y * axis[1], fill.z * axis[2]};
  columns[3] = {main.x * axis[0], main.y * axis[1], main.z * axis[2]};

  const float byteScale = kColourByteScale();
  float colourB[4] = {float(Settings().baseB[0]) * byteScale, float(Settings().baseB[1]) * byteScale,
                      float(Settings().baseB[2]) * byteScale, float(colours.colourA[3])};
  if (LightsOff != 0) colourB[0] = colourB[1] = colourB[2] = colourB[3] = 0.0f;
  SetConstants(c, kRegColourB, colourB, 1);

  // Floor brightness, applied to all four parts of colourA. A set draw settings word takes
  // precedence over the floor object, which is asked only on light layer 0; otherwise the factor
  // stays one.
  float m = one;
  if (FloorLightingOn != 0) {
    if (DrawSettingsWordSet != 0)
      m = DrawSettingsWord;
    else if (FloorObjectWord != 0 && LightLayer == 0)
      m = kUpdateObjectFloorCell(c, FloorObjectWord, x, y, z);
  }
  const float colourA[4] = {colours.colourA[0] * m, colours.colourA[1] * m, colours.colourA[2] * m,
                            colours.colourA[3] * m};
  SetConstants(c, kRegColourA, colourA, 1);

  // Transposes the columns: the first register holds the x of all four directions, the second the
  // y and the third the z. The y of the second light, for instance, lands in matrix[5].
  float matrix[12];
  for (int k = 0; k < 4; ++k) {
    matrix[k] = columns[k].x;
    matrix[4 + k] = columns[k].y;
    matrix[8 + k] = columns[k].z;
  }
  SetConstants(c, kRegLightDirections, matrix, 3);
  const float cs = kConstColourScale();
  const float constant[4] = {colours.colourB[0] * cs, colours.colourB[1] * cs, colours.colourB[2] * cs, one};
  SetConstants(c, kRegConstColour, constant, 1);
}
GUEST_ROUTINE(0x51C95, ApplyPointLights, Cdecl);

// Zeroes the directions and both base colours but still sends the constant colour, computed as at
// the end of ApplyPointLights.
void ClearLightConstants(X86Context& c) {
  const float zeros[12] = {};
  SetConstants(c, kRegLightDirections, zeros, 3);
  SetConstants(c, kRegColourB, zeros, 1);
  SetConstants(c, kRegColourA, zeros, 1);
  const DrawColourState& colours = ColourState();
  const float cs = kConstColourScale();
  const float constant[4] = {colours.colourB[0] * cs, colours.colourB[1] * cs, colours.colourB[2] * cs, kOne()};
  SetConstants(c, kRegConstColour, constant, 1);
}
GUEST_ROUTINE(0x50E31, ClearLightConstants, Cdecl);

// Writes the box registers without any lights: lanes and colours are zero and one grey level,
// scaled from level, fills the first three parts of kRegBoxLevel.
void SetFlatLightConstants(X86Context& c, uint32_t ignored, int32_t level) {
  const float zeros[24] = {};
  SetConstants(c, kRegBoxLanes, zeros, 6);
  SetConstants(c, kRegBoxColours, zeros, 4);
  const float l = float(level) * kConstColourScale();
  const float flat[4] = {l, l, l, kLitH()};
  SetConstants(c, kRegBoxLevel, flat, 1);
}
GUEST_ROUTINE(0x50EE5, SetFlatLightConstants, Cdecl);

uint32_t LightColourAt(X86Context& c, float x, float y, float z) {
  const float one = kOne();
  float s[3] = {0, 0, 0};
  {
    guest::StackFrame frame(c);
    const uint32_t found = frame.Alloc(4 * 32);
    kQueryPoint(c, x, y, z, found, 32);
    for (uint32_t i = 0; i < 32; ++i) {
      const uint32_t l = memory::Load32(found + 4 * i);
      if (l == 0) break;
      const PointLight& p = Light(l);
      // Skips this light only; the list goes on until a zero word.
      if (p.flag == 0) continue;
      const float vx = p.position.x - x, vy = p.position.y - y, vz = p.position.z - z;
      const float d2 = vx * vx + vy * vy + vz * vz;
      // The share of the direction that points up z: 1 for a light straight above, negative for
      // one below, which the clamp turns into no contribution.
      const double cosine = fpu::Round(c, vz / std::sqrt(double(d2)));
      const float a = Clamp01(float(fpu::Round(c, (p.radius * p.radius - d2) * p.falloff * cosine)), one);
      for (int j = 0; j < 3; ++j) s[j] += float(p.colour[j]) * a;
    }
  }
  float k = Settings().direction.z;
  if (FloorObjectWord != 0) k *= kUpdateObjectFloorCell(c, FloorObjectWord, x, y, z);
  // A negative factor would subtract baseA from the sum, so it counts as zero.
  if (k < 0.0f) k = 0.0f;
  const float maximum = kColourMaximum();
  uint32_t packed = 0;
  for (int j = 0; j < 3; ++j) {
    float v = s[j] + k * float(Settings().baseA[j]) + float(Settings().baseB[j]);
    if (v < 0.0f) v = 0.0f;
    if (v > maximum) v = maximum;
    // Component 0 goes in the low byte and the top byte stays zero: 10, 20 and 30 pack to
    // 0x1E140A.
    packed |= (uint32_t(TruncOrZero(v)) & 0xFF) << (8 * j);
  }
  return packed;
}
GUEST_ROUTINE(0x51A55, LightColourAt, Cdecl);

// Fills four light slots for the box described by record and returns 1 if at least one light was
// found, else 0. Unused slots are filled too, so the registers never keep lanes from an earlier
// box.
uint32_t ApplyBoxLights(X86Context& c, uint32_t ignored, uint32_t record) {
  const float one = kOne(), h = kLitH();
  float bounds[6];
  memory::CopyFromGuest(bounds, record + 8, sizeof bounds);
  uint32_t candidates[4];
  {
    guest::StackFrame frame(c);
    const uint32_t found = frame.Alloc(4 * 32);
    kQueryBox(c, bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5], found, 32);
    // Ends the list even if the query filled all 32 slots, so at most 31 lights are ranked.
    memory::Store32(found + 4 * 31, 0);
    const float centre[3] = {(bounds[0] + bounds[3]) * h, (bounds[1] + bounds[4]) * h, (bounds[2] + bounds[5]) * h};
    int32_t keys[4] = {kKeyStart, kKeyStart, kKeyStart, kKeyStart};
    for (int32_t i = 0; i < 32; ++i) {
      const uint32_t l = memory::Load32(found + 4 * uint32_t(i));
      if (l == 0) break;
      const Vec3f& q = Light(l).position;
      const float dx = centre[0] - q.x, dy = centre[1] - q.y, dz = centre[2] - q.z;
      int32_t key = Key(dx * dx + dy * dy + dz * dz, i);
      // Insertion into an ascending list: a smaller key takes the slot and the displaced one
      // carries on to the next. With 100 and 300 in front, a new 200 swaps with 300, and 300 then
      // moves to the third slot if it is below the key there.
      for (int32_t& slot : keys) {
        if (key < slot) std::swap(key, slot);
      }
    }
    for (int j = 0; j < 4; ++j) candidates[j] = memory::Load32(found + 4 * uint32_t(keys[j] & 31));
  }

  float lanes[6][4] = {};
  float boxColours[4][4] = {};
  // Slots fill from both ends: lights with box44 of at least one go down from 3, the others up
  // from 0. Low, high, low in turn take slots 0, 3 and 1, leaving low and high both at 2. Four
  // lights at most means that the ends can't overlap.
  int32_t low = 0, high = 3;
  const uint8_t mode = memory::Load8(record + 36);
  const int16_t w54 = int16_t(memory::Load16(record + 54)), w56 = int16_t(memory::Load16(record + 56));
  const float p = kBoxPositionScale(), t = kBoxTurnScale();
  for (int j = 0; j < 4 && candidates[j] != 0; ++j) {
    const PointLight& light = Light(candidates[j]);
    const int32_t s = light.box44 >= one ? high-- : low++;
    for (int k = 0; k < 4; ++k) boxColours[s][k] = float(light.boxColour[k]);
    lanes[0][s] = kBoxLaneValue();
    const float lx = light.position.x, ly = light.position.y;
    // With bit 0 set, w54 is a set of flags: 4 swaps x and y, 1 negates the first result, 2 the
    // second. For w54 = 5 a light at (2, 3) gives (-3, 2) before other scaling. Otherwise w54 and
    // w56 are the scaled cosine and sine of a free rotation.
    if (mode & 1) {
      const float a = (w54 & 4) ? ly : lx, b = (w54 & 4) ? lx : ly;
      lanes[1][s] = (w54 & 1) ? -(a * p) : a * p;
      lanes[2][s] = (w54 & 2) ? -(b * p) : b * p;
    } else {
      const float cs = float(w54) * t, sn = float(w56) * t;
      lanes[1][s] = (cs * lx + sn * ly) * p;
      lanes[2][s] = (cs * ly - sn * lx) * p;
    }
    lanes[3][s] = light.position.z * p;
    lanes[4][s] = light.boxRadius * light.boxRadius * kAxisScale();
    lanes[5][s] = light.box40 * kBoxScaleQ();
  }
  // Covers the slots left between the two ends, and does nothing when four lights were placed, as
  // low is then above high.
  for (int32_t s = low; s <= high; ++s) {
    for (int k = 0; k < 4; ++k) boxColours[s][k] = 0.0f;
    lanes[0][s] = one;
    for (int r = 1; r < 6; ++r) lanes[r][s] = 0.0f;
  }
  const float lit[4] = {0.0f, one, kLitC(), h};
  SetConstants(c, kRegLitConstants, lit, 1);
  SetConstants(c, kRegBoxLanes, &lanes[0][0], 6);
  SetConstants(c, kRegBoxColours, &boxColours[0][0], 4);
  const float level[4] = {h, h, h, h};
  SetConstants(c, kRegBoxLevel, level, 1);
  return (low != 0 || high != 3) ? 1 : 0;
}
GUEST_ROUTINE(0x52440, ApplyBoxLights, Cdecl);

// Fields are joined with OR and not masked, so each must fit its place: a4 below bit 14, a6 at 14,
// a5 at 15, a3 from 16, a1 from 24 and a2 - 1 from 26. a2 must be at least 1. The arguments 0, 4,
// 3, 0, 1, 1 give 0x6C03C000.
void EncodeCommandWord(uint32_t writePointer, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                       uint32_t a6) {
  const uint32_t word =
      (((a1 << 10) | (a3 << 2) | (a5 << 1) | a6) << 14) | ((a2 << 26) - 0x4000000u) | a4 | 0x60000000u;
  Append32(writePointer, word);
}
GUEST_ROUTINE(0x50F4D, EncodeCommandWord, guest::Conv<guest::kCalleePops, guest::Reg::Ecx>);

// Sends zero directions and entries with colourA as the colour set, keeping the block the same
// length as a lit one.
void EmitUnlitLightBlock(uint32_t writePointer) {
  const float matrix[12] = {};
  const int16_t entries[4][4] = {};
  AppendLightBlock(writePointer, matrix, entries, ColourState().colourA);
}
GUEST_ROUTINE(0x521D1, EmitUnlitLightBlock, Cdecl);

// Builds the block from the fill and main directions only; the first two columns and the first two
// entries stay zero.
void EmitLightBlockAt(X86Context& c, uint32_t writePointer, float x, float y, float z, float scale) {
  const Vec3f fill = memory::Ref<Vec3f>(kFillLightViewDir);
  const Vec3f main = Settings().viewDirection;
  const float matrix[12] = {0, 0, fill.x, main.x, 0, 0, fill.y, main.y, 0, 0, fill.z, main.z};
  // Taken as a copy, so the values remain those from before the floor routine runs.
  const DrawColourState colours = ColourState();
  // Without a floor object the floor level counts as one (the floor routine needs one).
  const float level = FloorObjectWord != 0 ? kUpdateObjectFloorCell(c, FloorObjectWord, x, y, z) : kOne();
  const float f = scale * level;
  int16_t entries[4][4] = {};
  for (int k = 0; k < 4; ++k) {
    entries[2][k] = colours.fill[k];
    // Keeps the low 16 bits of the truncated product, so a result beyond the short range wraps
    // instead of saturating: 40000 becomes -25536.
    entries[3][k] = int16_t(uint16_t(uint64_t(TruncInt64(float(colours.colourA[k]) * f))));
  }
  AppendLightBlock(writePointer, matrix, entries, colours.colourB);
}
GUEST_ROUTINE(0x5228C, EmitLightBlockAt, Cdecl);

}  // namespace core
