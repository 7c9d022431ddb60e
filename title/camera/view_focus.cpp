// The following camera's focus: where the players' hero characters are, which player the
// camera favours, and how far the heroes spread over the screen.

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/runtime/fpu.h"
#include "title/camera/view_state.h"
#include "title/core/game_object.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/progress.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace camera {

using math::Vec3f;
using math::kTwo;

namespace {

using guest::Cdecl;

constexpr uint32_t kFocusPlayersInPlay = 0x2C2F74;
constexpr uint32_t kFocusPlayersWithHeroes = 0x2C2F84;
constexpr uint32_t kFocusPlacementHold = 0x314FD9;
constexpr uint32_t kFocusSlotSize = 184;
constexpr uint32_t kFocusSlotHealth = 0x0C;
constexpr uint32_t kFocusSlotHero = 0x6C;
constexpr int32_t kFocusListCapacity = 2;  // each player list holds two numbers
constexpr uint32_t kFocusPositionSlot = 1;

double FocusRound(const X86Context& c, double v) { return fpu::Round(c, v); }

// The lists are rebuilt by other code; a count beyond their two entries reads no further.
int32_t FocusListLength(int32_t count) { return std::clamp(count, 0, kFocusListCapacity); }

uint32_t FocusSlot(uint32_t player) { return state::kPlayerSlots + kFocusSlotSize * player; }

uint32_t FocusHeroOf(uint32_t list, int32_t i) {
  return memory::Load32(FocusSlot(memory::Load32(list + 4 * uint32_t(i))) + kFocusSlotHero);
}

uint32_t FocusHeroPosition(X86Context& c, uint32_t hero) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(hero, kFocusPositionSlot), hero);
}

int8_t FindFocusPlayer(X86Context& c) {
  const int32_t walk = FocusListLength(state::ModalPortsToPoll);
  for (int32_t i = 0; i < walk; ++i) {
    if (core::kReturnsOne(c) == 0) continue;
    const uint32_t player = memory::Load32(kFocusPlayersInPlay + 4 * uint32_t(i));
    const uint32_t slot = FocusSlot(player);
    if (memory::LoadF32(slot + kFocusSlotHealth) > 0.0f && memory::Load32(slot + kFocusSlotHero) != 0)
      return int8_t(player);
  }
  return -1;
}

// Hand-over placement: the heroes' mean position, and a spread from their ground distances.
void PlaceFocusOnAverage(X86Context& c, uint32_t self, uint32_t out, int32_t count) {
  ViewState& v = memory::Ref<ViewState>(self);
  double sum[3] = {0, 0, 0};
  int32_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t hero = FocusHeroOf(kFocusPlayersInPlay, i);
    if (hero == 0) continue;  // the list only holds players with heroes; never call through null
    const uint32_t p = FocusHeroPosition(c, hero);
    for (int k = 0; k < 3; ++k) sum[k] = FocusRound(c, sum[k] + memory::LoadF32(p + 4 * uint32_t(k)));
    ++used;
  }
  if (used > 0) {
    for (int k = 0; k < 3; ++k) memory::StoreF32(out + 4 * uint32_t(k), float(FocusRound(c, sum[k] / used)));
    memory::StoreF32(out + 8, float(FocusRound(c, double(memory::LoadF32(out + 8)) + v.blendedHeight)));
  }

  double widest = 0;
  const uint32_t first = FocusHeroOf(kFocusPlayersWithHeroes, 0);
  for (int32_t i = 1; i < count && first != 0; ++i) {
    const uint32_t other = FocusHeroOf(kFocusPlayersWithHeroes, i);
    if (other == 0) continue;
    const uint32_t a = FocusHeroPosition(c, first);
    const uint32_t b = FocusHeroPosition(c, other);
    widest = std::max(widest, core::kDistance2D(c, a, b));
  }
  const double g = std::min(FocusRound(c, widest * kFocusSpreadScale()), 1.0);
  v.spread[0] = v.spread[1] = float(g);
  v.spread[2] = float(std::min(std::sqrt(FocusRound(c, FocusRound(c, g * g) * kTwo())), 1.0));
}

// Framing: the centre of the heroes' screen extents at their mean depth, back in the world.
void PlaceFocusOnScreenExtents(X86Context& c, uint32_t self, uint32_t out, int32_t count) {
  ViewState& v = memory::Ref<ViewState>(self);
  guest::StackFrame frame(c);
  const uint32_t viewPoint = frame.Alloc(sizeof(Vec3f));
  const uint32_t world = frame.Alloc(sizeof(Vec3f));

  // The depth range and the screen extents start empty: the first hero sets both ends of each,
  // so they span exactly the heroes seen and no start value can widen them. The title starts the
  // depths from two values of its image instead: the one below every other (which also means "no
  // support" and "no floor") and one its other readers take as a gravity factor, an acceleration
  // scale and a box's half-height, which need not lie beyond the heroes. Whichever of them starts
  // the nearest depth holds it: the half-height whenever the heroes lie farther, pulling the focus
  // towards the eye, and the value below every other always, putting the focus far behind it.
  const double empty = std::numeric_limits<double>::infinity();
  double nearest = empty, farthest = -empty;
  double lowX = empty, highX = -empty;
  double lowY = empty, highY = -empty;
  int32_t seen = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t hero = FocusHeroOf(kFocusPlayersInPlay, i);
    if (hero == 0) continue;
    math::kTransformPoint(c, viewPoint, core::kSceneViewMatrix, FocusHeroPosition(c, hero));
    const Vec3f& q = memory::Ref<Vec3f>(viewPoint);
    const double depth = q.z;
    const double inverse = FocusRound(c, 1.0 / depth);
    const double sx = FocusRound(c, q.x * inverse);
    const double sy = FocusRound(c, q.y * inverse);
    nearest = std::min(nearest, depth);
    farthest = std::max(farthest, depth);
    lowX = std::min(lowX, sx), highX = std::max(highX, sx);
    lowY = std::min(lowY, sy), highY = std::max(highY, sy);
    ++seen;
  }
  if (seen == 0) return;  // no hero to frame: the focus and spreads stay as they were

  const double z = FocusRound(c, FocusRound(c, nearest + farthest) * 0.5);
  const double x = FocusRound(c, FocusRound(c, lowX + highX) * 0.5);
  const double y = FocusRound(c, FocusRound(c, lowY + highY) * 0.5);
  Vec3f& p = memory::Ref<Vec3f>(viewPoint);
  p.x = float(FocusRound(c, x * z));
  p.y = float(FocusRound(c, y * z));
  p.z = float(z);
  math::kTransformVectorTransposed(c, world, core::kSceneViewMatrix, viewPoint);
  const Vec3f& w = memory::Ref<Vec3f>(world);
  const Vec3f& eye = memory::Ref<Vec3f>(core::kCameraPosition);
  Vec3f& o = memory::Ref<Vec3f>(out);
  o.x = float(FocusRound(c, double(eye.x) + w.x));
  o.y = float(FocusRound(c, double(eye.y) + w.y));
  o.z = float(FocusRound(c, double(eye.z) + w.z));
  o.z = float(FocusRound(c, double(o.z) + v.blendedHeight));

  v.spread[0] = float(std::min(std::fabs(FocusRound(c, highX - lowX)), 1.0));
  v.spread[1] = float(std::min(std::fabs(FocusRound(c, highY - lowY)), 1.0));
  const double sq = FocusRound(c, FocusRound(c, double(v.spread[1]) * v.spread[1]) + FocusRound(c, double(v.spread[0]) * v.spread[0]));
  v.spread[2] = float(std::min(std::sqrt(sq), 1.0));
}

}  // namespace

uint32_t ViewStateComputeFocus(X86Context& c, uint32_t self, uint32_t out) {
  const int32_t players = SessionPlayerCount;
  if (players == 0) return 0;
  memory::Ref<ViewState>(self).focusPlayer = FindFocusPlayer(c);
  const int32_t count = FocusListLength(players);
  if (memory::Ref<ViewState>(self).handOver != 0 && memory::Load8(kFocusPlacementHold) == 0)
    PlaceFocusOnAverage(c, self, out, count);
  else
    PlaceFocusOnScreenExtents(c, self, out, count);
  return 1;
}
GUEST_ROUTINE(0x18E04, ViewStateComputeFocus, guest::Thiscall);

}  // namespace camera
