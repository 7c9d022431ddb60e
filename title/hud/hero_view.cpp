// The hero view screen's drawing, turning and view keeping.

#include "title/hud/hero_view.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/session/session_state.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The model drawing's binding: the mode word rides in its unread slot.
// The section point's binding: the output point comes before the node and the matrix.
constexpr Entry<0x60C67, Cdecl, void(int32_t mode)> kViewDrawSpriteList;

// The analog value must exceed this in magnitude to turn the view; a value exactly equal does
// nothing.
constexpr guest::ImageConstant<float, 0x1B49B8> kViewDeadZone;
// Angle units added per RotateHeroView call at an analog value of 1, so turning speed depends on
// how often that routine runs.
constexpr guest::ImageConstant<float, 0x1B4A94> kViewTurnRate;
constexpr guest::ImageConstant<float, 0x1B4FC8> kViewScale;
constexpr guest::ImageConstant<float, 0x1BAAA0> kViewScaleTall;
// Player 0 stands at this x and any other index at kViewSecondX; y and z are shared.
constexpr guest::ImageConstant<float, 0x1B957C> kViewFirstX;
constexpr guest::ImageConstant<float, 0x1BAA9C> kViewSecondX;
constexpr guest::ImageConstant<float, 0x1B4B18> kViewY;
constexpr guest::ImageConstant<float, 0x1BAA98> kViewZ;
constexpr guest::ImageConstant<float, 0x1B5214> kViewFirstTallShift;
constexpr guest::ImageConstant<float, 0x1BA21C> kViewSecondTallShift;
// With d as the node's reported size over twice the scale, the first sprite measures d +
// kGlowSizeBase + kGlowPulse x sine, the second d x kGlowSecondScale + kGlowSecondBase +
// kGlowSecondPulse x sine.
constexpr guest::ImageConstant<float, 0x1BA748> kGlowSizeBase;
constexpr guest::ImageConstant<float, 0x1B4790> kGlowSecondScale;
constexpr guest::ImageConstant<float, 0x1B80A4> kGlowSecondBase;
// Added once per marked node, not once per call, so successive nodes get different phases.
constexpr guest::ImageConstant<float, 0x1B4990> kGlowPhaseStep;
constexpr guest::ImageConstant<float, 0x1BAA94> kGlowPhaseOffset;
constexpr guest::ImageConstant<float, 0x1B589C> kGlowPulse;
constexpr guest::ImageConstant<float, 0x1B49F4> kGlowSecondPulse;

constexpr uint32_t kHeroViewPadPlayers = 0x2C2F8C;
constexpr uint32_t kHeroViewSpriteWord = 0x2C2FC4;
constexpr uint32_t kHeroViewGlowColour = 0x1E376C;  // u16, then a byte at +2
constexpr uint32_t kHeroViewAnalog = 32;           // of a controller record
constexpr int32_t kHeroViewTallDisplay = 720;
constexpr uint32_t kHeroViewMode = 6;
constexpr uint32_t kHeroViewAnimationBytes = 40;
constexpr int32_t kHeroViewGlowHero = 3, kHeroViewNodeHero = 6;

int32_t CurrentPlayer() { return int32_t(memory::Load32(kHeroViewPlayer)); }
// Two gates: one byte for the whole view and one word for the player. Both must be nonzero.
bool Ready(int32_t i) { return memory::Load8(kHeroViewActive) != 0 && memory::Load32(kHeroViewReady + 4 * uint32_t(i)) != 0; }
// Sign-extends the stored word, so 0xFFF0 reads as -16.
int16_t Angle(int32_t i) { return int16_t(memory::Load16(kHeroViewAngles + 2 * uint32_t(i))); }
// Yields the record's guest address, not its contents: player 1 is at 0x436D48 + 40 = 0x436D70.
uint32_t Animation(int32_t i) { return kHeroViewAnimations + kHeroViewAnimationBytes * uint32_t(i); }

void Sprite(X86Context& c, const Vec3f& at, double size, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha, int32_t w) {
  audio::kQueueSprite(c, at.x, at.y, at.z, math::kOne(), float(size), r, g, b, alpha,
                   memory::Load32(kHeroViewSpriteWord), uint32_t(w), 3);
}

// A random offset in the unit sphere, drawn three at a time until one lies inside.
Vec3f GlowOffset(X86Context& c) {
  const float k = math::kTwo(), one = math::kOne();
  for (;;) {
    const float x = camera::kRandomFloat(c) * k - one;
    const float y = camera::kRandomFloat(c) * k - one;
    const float z = camera::kRandomFloat(c) * k - one;
    // Points exactly on the surface pass; (1, 1, 1) sums to 3 and is drawn again. The number of
    // random values used therefore varies.
    if (!(x * x + y * y + z * z > one)) return {x, y, z};
  }
}

}  // namespace

// The answer is the record's fixed guest address, through which the caller reads the fields.
uint32_t GetScreenHelperState() { return kHeroViewState; }
GUEST_ROUTINE(0x6DC70, GetScreenHelperState, Cdecl);

void SaveGlobalView(X86Context& c) { camera::kViewStateSaveSnapshot(c, session::ViewObject); }
GUEST_ROUTINE(0x6DC76, SaveGlobalView, Cdecl);

void RestoreGlobalView(X86Context& c) { camera::kViewStateRestoreSnapshot(c, session::ViewObject); }
GUEST_ROUTINE(0x6DC81, RestoreGlobalView, Cdecl);

uint32_t RequestHeroViewScreen(X86Context& c) {
  // A refusal clears only the request byte; the closing counter and the opening byte keep their
  // values.
  if (memory::Load32(kHeroViewPadPlayers) == 0) {
    memory::Store8(kHeroViewOpenRequest, 0);
    return 0;
  }
  // One 16-bit store sets both bytes, since the low byte comes first in memory.
  memory::Store16(kHeroViewOpenRequest, 1);  // open request 1, closing counter 0
  memory::Store8(kHeroViewOpening, 0);
  script::kSetOverlayBit(c, 0);
  return 1;
}
GUEST_ROUTINE(0x6DC8C, RequestHeroViewScreen, Cdecl);

void RotateHeroView(X86Context& c) {
  const int32_t i = CurrentPlayer();
  if (!Ready(i)) return;
  // In mode 1 port 0 serves whichever player is current.
  const int32_t port = session::PlayerModeWord == 1 ? 0 : camera::kGetPlayerPort(c, i);
  const float a = memory::LoadF32(camera::kGetPadState(c, port) + kHeroViewAnalog);
  if (!(std::fabs(a) > kViewDeadZone())) return;
  const int32_t turn = fpu::Truncate(fpu::Round(c, double(a) * kViewTurnRate()));
  // The sum is cut to 16 bits so the angle wraps: 32767 + 750 is stored as -32019.
  memory::Store16(kHeroViewAngles + 2 * uint32_t(i), uint16_t(Angle(i) + turn));
}
GUEST_ROUTINE(0x6DCB9, RotateHeroView, Cdecl);

// Queues two sprites per marked node, then draws the list once. The phase lives in guest memory
// and carries on from call to call.
void DrawModelNodeGlows(X86Context& c, uint32_t model, uint32_t colour, uint32_t matrix, float scale) {
  const int32_t n = core::kModelSectionEnd(c, model);
  const uint64_t bits = core::kModelPartMask(c, model, 0);
  // The section bits must be built from the part mask before the loop, because each node is tested
  // against them.
  core::kBuildModelSectionBits(c, model, uint32_t(bits), uint32_t(bits >> 32));
  guest::StackFrame frame(c);
  const uint32_t v = frame.New<Vec3f>().address, r = frame.Alloc(4);
  for (int32_t k = 0; k < n; ++k) {
    if (core::kTestModelSectionBit(c, model, uint32_t(k)) == 0) continue;
    memory::Ref<Vec3f>(v) = {0.0f, 0.0f, 0.0f};
    core::kModelSectionPoint(c, model, v, k, matrix, r, scale);
    // Dividing by twice the scale turns the reported size into the base of both sprites: 4 at
    // scale 2 gives 1.
    const double d = fpu::Round(c, memory::LoadF32(r) / fpu::Round(c, double(math::kTwo()) * scale));
    const double size1 = fpu::Round(c, d + kGlowSizeBase());
    const double base2 = fpu::Round(c, fpu::Round(c, d * kGlowSecondScale()) + kGlowSecondBase());
    const float phase = float(fpu::Round(c, double(memory::LoadF32(kHeroViewGlowPhase)) + kGlowPhaseStep()));
    memory::StoreF32(kHeroViewGlowPhase, phase);
    // The phase moves the angle in whole steps of 64: 1.5 + 0.25 is cut to 1, giving 64.
    const int32_t w = fpu::Truncate(fpu::Round(c, double(phase) + kGlowPhaseOffset())) << 6;
    const Vec3f at = memory::Ref<Vec3f>(v);
    const double first = fpu::Round(c, size1 + fpu::Round(c, kGlowPulse() * math::kSinAngle16(c, w)));
    // The tint is packed with red in the low byte and alpha in the high byte.
    Sprite(c, at, first, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, colour >> 24, w);
    const Vec3f o = GlowOffset(c);
    const double second = fpu::Round(c, base2 + fpu::Round(c, kGlowSecondPulse() * math::kSinAngle16(c, w)));
    // The spark is white with a fixed alpha of 8, and shares the first sprite's angle word.
    Sprite(c, {at.x + o.x, at.y + o.y, at.z + o.z}, second, 255, 255, 255, 8, w);
  }
  // Runs even when no node was marked, so the list is still drawn.
  kViewDrawSpriteList(c, 2);
}
GUEST_ROUTINE(0x6DD33, DrawModelNodeGlows, Cdecl);

void DrawHeroView(X86Context& c) {
  const int32_t i = CurrentPlayer();
  if (!Ready(i)) return;
  core::kSetRenderStateCached(c, 64, 1);
  core::kSetRenderStateCached(c, 143, 1);
  core::kSetRenderStateCached(c, 147, 0);
  core::kSetShaderStateIfChanged(c, 1);
  core::kSetVertexProgramCached(c, 0);
  const Vec3f settings = memory::Ref<Vec3f>(kHeroViewSettings + 12 * uint32_t(i));
  core::kPushDrawSettings(c, settings.x, settings.y, settings.z, 80, 80, 80, 0, 16, 16, 16, 0, 128);
  const bool tall = core::kGetDisplayHeight(c) >= kHeroViewTallDisplay;
  const float s = tall ? kViewScaleTall() : kViewScale();
  guest::StackFrame frame(c);
  const uint32_t p = frame.New<Vec3f>().address, m = frame.Alloc(48), m2 = frame.Alloc(48);
  Vec3f at = {i == 0 ? kViewFirstX() : kViewSecondX(), kViewY(), kViewZ()};
  // The test is on height alone: at 720 lines or more each player's place gets its own shift as
  // well as the larger scale.
  if (tall) at.x = float(fpu::Round(c, double(at.x) + (i == 0 ? kViewFirstTallShift() : kViewSecondTallShift())));
  memory::Ref<Vec3f>(p) = at;
  // The pose is advanced before the draws and node lookups below, which all read this animation
  // record.
  animation::kAnimationPlayerUpdateAtNormalSpeed(c, Animation(i), p, 0, 0);
  const int32_t angle = Angle(i);
  math::kSetTransform(c, m, at.x, at.y, at.z, angle, 0, 0, s);
  const session::PlayerSlot& slot = session::SlotOf(i);
  const uint32_t hero = slot.hero;
  const uint32_t model = memory::Load32(hero + session::kHeroModel);
  // The 64-bit section mask is stored low word first and passed as two halves.
  const uint32_t maskLow = memory::Load32(kHeroViewSectionMasks + 8 * uint32_t(i));
  const uint32_t maskHigh = memory::Load32(kHeroViewSectionMasks + 8 * uint32_t(i) + 4);
  core::kDrawModel(c, model, memory::Load32(hero + session::kHeroModelFloat), at.x, at.y, at.z, kHeroViewMode, m,
                 Animation(i), maskLow, maskHigh);
  const uint32_t attachment = memory::Load32(kHeroViewAttachments + 4 * uint32_t(i));
  if (attachment != 0) {
    // The hero index picks the node that carries the attachment: node 0 for index 6, node 17 for
    // index 3.
    if (slot.heroIndex == kHeroViewNodeHero) {
      core::kModelNodeMatrixScaled(c, model, at.x, at.y, at.z, angle, Animation(i), 0, m2, s);
    } else if (slot.heroIndex == kHeroViewGlowHero) {
      core::kModelNodeMatrixScaled(c, model, at.x, at.y, at.z, angle, Animation(i), 17, m2, s);
      const uint32_t colour = 0x04000000u | uint32_t(memory::Load8(kHeroViewGlowColour + 2)) << 16 |
                              memory::Load16(kHeroViewGlowColour);
      // The glows use the node matrix as it stands before the scaling step below changes it.
      DrawModelNodeGlows(c, attachment, colour, m2, s);
    }
    math::kMatrix33Scale(c, m2, s);
    // The attachment has no animation record, and all its section bits are set.
    core::kDrawModel(c, attachment, memory::Load32(kHeroViewAttachmentWords + 4 * uint32_t(i)), at.x, at.y, at.z,
                   kHeroViewMode, m2, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
  const uint32_t instance = memory::Load32(hero + session::kHeroSecondModel);
  // The model state is reset and the draw settings loaded before this exit, so both happen with or
  // without a second instance.
  if (instance == 0) return;
  math::kMatrix43SetIdentity(c, m2);
  // The view angle is written into the hero's own record before the transform update receives that
  // record.
  memory::Store16(hero + 4, uint16_t(angle));
  // Node 14 is taken at the origin with scale 1; the product with m then brings in the hero's
  // place, angle and scale. Passing the real position here would apply it twice.
  core::kModelNodeMatrixScaled(c, model, 0.0f, 0.0f, 0.0f, -0x4000, Animation(i), 14, m2, math::kOne());
  math::kMatrix43Multiply(c, m2, m2, m);
  mainloop::kUpdateHeroModelTransform(c, instance, model, Animation(i), hero, p, angle, math::kOne(), 1);
  // The instance needs its transform and root matrix set before it is drawn.
  mainloop::kSetRootMatrix(c, instance, m2);
  mainloop::kClothModelDrawAt(c, instance, p, kHeroViewMode);
}
GUEST_ROUTINE(0x6DF73, DrawHeroView, Cdecl);

}  // namespace hud
