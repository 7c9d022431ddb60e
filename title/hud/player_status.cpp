// The player status HUD, the power panel and the HUD message box.

#include "title/hud/player_status.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/hud/hud_callbacks.h"
#include "title/math/constants.h"
#include "title/session/session_state.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/damage/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x4617F, Cdecl, uint32_t()> kStatusGetOverlayState;

// Dial multiplies the hero's level progress by this scale before truncating, so a scale of 10
// turns a progress of 0.35 into three segments.
constexpr guest::ImageConstant<float, 0x1B4F38> kStatusDialScale;
constexpr guest::ImageConstant<float, 0x1B4A58> kStatusQuadLast;
constexpr guest::ImageConstant<float, 0x1B47B0> kStatusLowHealth;
constexpr guest::ImageConstant<float, 0x1B7B50> kStatusPipWidth;
constexpr uint32_t kStatusPlatformWord = 0x1DFF64;
// Any nonzero value here makes DrawPlayerStatus return before it draws or steps anything.
constexpr uint32_t kStatusBlockWord = 0x2C4500;
constexpr uint32_t kStatusTimeA = 0x1DE298, kStatusTimeB = 0x2AFCD8, kStatusTimeC = 0x2AFCF4;
constexpr int32_t kStatusTimeLimit = 3000;
constexpr uint32_t kStatusOptions = 0x2ADF14;
constexpr uint32_t kStatusLargeBarHandle = 0x453A68;
constexpr uint32_t kStatusMessageFont = 0x2AFD5C;
constexpr uint32_t kStatusPowerName = 260;  // of a power descriptor
constexpr uint32_t kStatusCostSlot = 3;
constexpr uint32_t kStatusPanelButton = 0x04;  // of byte +0x0D of a controller record
constexpr int32_t kStatusLayer = 6;
// Colours are packed with alpha in the top byte, then red, green and blue. 0x80 is the ordinary
// brightness of a channel here, and the hit flash goes above it to 0xFF.
constexpr uint32_t kStatusAlive = 0x80808080, kStatusDead = 0x80202020;
constexpr uint32_t kStatusFlashPips = 0x80C0C0C0, kStatusPulseBase = 0x80000080;
constexpr int32_t kStatusNoLimit = 1000000;

struct Size {
  int32_t w, h;
};
// The size is read straight from the texture's address, so the texture must be loaded before this
// is called. Both halves are sign-extended from 16 bits.
Size SizeOf(uint32_t texture) { return {int16_t(memory::Load16(texture)), int16_t(memory::Load16(texture + 2))}; }
uint32_t Texture(uint32_t word) { return memory::Load32(word); }
uint32_t PerPlayer(uint32_t table, int32_t p) { return memory::Load32(table + 4 * uint32_t(p)); }

// A bar's fill: the texture from (x, y), its right edge moved to the fraction of its width.
void Fill(X86Context& c, uint32_t texture, int32_t x, int32_t y, double fraction, uint32_t colour) {
  const Size s = SizeOf(texture);
  // The sprite is clipped, not squeezed: a 100 wide texture at fraction 0.8 is drawn at its normal
  // scale and cut at x + 80.
  const int32_t shown = fpu::Truncate(fpu::Round(c, double(s.w) * fraction));
  damage::kDrawClippedSpriteEntry(c, texture, x, y, kStatusLayer, colour, x, y, x + shown, y + s.h, 0, 0);
}

// The part is widened first, so the division is carried out in double before Round takes the
// result.
double Fraction(X86Context& c, float part, float whole) { return fpu::Round(c, double(part) / whole); }

// A strip of pips: count pip widths (scaled) of the texture from (x, y).
void Strip(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t count, uint32_t colour) {
  const Size s = SizeOf(texture);
  // The count and width are multiplied as integers before scaling and truncation. Three pips of a
  // 10 wide texture at scale 0.5 end 15 pixels from x.
  const int32_t width = fpu::Truncate(fpu::Round(c, double(count * s.w) * kStatusPipWidth()));
  damage::kDrawClippedSpriteEntry(c, texture, x, y, kStatusLayer, colour, x, y, x + width, y + s.h, 0, 0);
}

// Gives the left edge of the portrait frame, from which the other parts are offset. The right-hand
// frame is pulled in by its own width: an edge at 1250 and a width of 130 give 1120.
int32_t Anchor(X86Context& c, int32_t player) {
  if (player == 0) return script::kScaleToViewportX(c);
  return script::kScaleToViewportXFromRight(c) - SizeOf(PerPlayer(kPortraitFrames, 1)).w;
}

void Dial(X86Context& c, const session::PlayerSlot& slot, int32_t view, int32_t x, int32_t y, uint32_t colour) {
  const uint32_t segment = Texture(kDialSegment);
  int32_t n = fpu::Truncate(fpu::Round(c, mainloop::kHeroGetLevelProgress(c, slot.heroIndex) * kStatusDialScale()));
  // Segments sit 8 degrees apart, so 45 of them close the circle and the last starts at 352. A
  // count of zero or less draws nothing.
  if (n > kDialSegments) n = kDialSegments;
  const float cx = float(view == 0 ? x + 34 : x + 141), cy = float(y + 34);
  for (int32_t i = 0; i < n; ++i) {
    // The current word is read before depth writing is turned off and put back after the quad, so
    // the setting does not leak into later drawing.
    const uint32_t kept = memory::Load32(kStatusPlatformWord);
    core::kSetDrawDepthWrite(c, 0);
    kDrawQuadScreen(c, segment, cx, cy, float(8 * i), math::kOne(), 6, colour, kStatusQuadLast());
    core::kSetDrawDepthWrite(c, kept);
  }
}

// The marker's side and offset follow the other player's port, not the view being drawn. If that
// port is not AI driven the pending byte stays set, and a later call can still draw the marker.
void OtherMarker(X86Context& c, int32_t view, int32_t y, uint32_t colour) {
  const int32_t q = camera::kGetPlayerPort(c, 1 - view);
  if (platform::kIsPlayerSlotAiDriven(c, q) == 0) return;
  const int32_t n = kCallPlayerSlotObjectSlot4(c, q);
  const int32_t xq = Anchor(c, q == 0 ? 0 : 1);
  mainloop::kDrawSpriteEntry(c, memory::Load32(kMarkerTextures + 4 * uint32_t(n)), q == 0 ? xq + 53 : xq + 97, y + 4,
                       kStatusLayer, colour);
  // Clearing the byte after the draw keeps the next status draw from repeating the marker.
  memory::Store8(kOtherMarkerPending, 0);
}

uint32_t FaceColour(X86Context& c, const session::PlayerSlot& slot, int32_t view, bool alive, uint32_t base) {
  // The comparison is strict: at a threshold of 0.25, health 25 of 100 keeps the base colour and
  // 24 pulses.
  if (!alive || !(slot.health < fpu::Round(c, double(slot.maxHealth) * kStatusLowHealth()))) return base;
  const uint32_t levelAt = kPulseLevels + 2 * uint32_t(view), stepAt = kPulseSteps + 2 * uint32_t(view);
  int32_t level = int16_t(memory::Load16(levelAt));
  int32_t step = int16_t(memory::Load16(stepAt));
  // The colour uses the level stored by the previous call, before this call steps it. Red and
  // green carry the level while blue stays at 0x80, so a level of 100 gives 0x80646480.
  const uint32_t colour = kStatusPulseBase | uint32_t(level) << 16 | uint32_t(level) << 8;
  level += step;
  // The level bounces between 32 and 128, and the step changes sign at each bound. From 100 with
  // step 40 the sum 140 becomes 128, then come 88, 48 and, in place of 8, 32.
  if (level > 128) {
    level = 128;
    step = -step;
  } else if (level <= 31) {
    level = 32;
    step = -step;
  }
  memory::Store16(levelAt, uint16_t(level));
  memory::Store16(stepAt, uint16_t(step));
  return colour;
}

void Pips(X86Context& c, session::PlayerSlot& slot, int32_t view, int32_t x, int32_t y) {
  if (slot.level < 1) return;
  const int32_t px = view == 0 ? x + 65 : x + 14, py = y + 28;
  const bool blink = (state::GameTick & 4) != 0;
  // The hero's blink byte takes over the whole strip: on the off phase no pips are drawn at all,
  // and the flash counter stands still.
  if (memory::Load8(slot.hero + session::kHeroPipBlink) != 0) {
    if (blink) Strip(c, Texture(kBlinkPipTexture), px, py, slot.level, kStatusAlive);
    return;
  }
  // The flash strip goes down first and the level strip covers its left part, so the surplus pips
  // are what flashes. The counter drops on each such draw, whether or not the blink phase shows
  // the strip.
  if (slot.flashCounter != 0) {
    if (blink) Strip(c, Texture(kPipTexture), px, py, slot.flashPips, kStatusFlashPips);
    slot.flashCounter = uint8_t(slot.flashCounter - 1);
  }
  Strip(c, Texture(kPipTexture), px, py, slot.level, kStatusAlive);
}

// Turns the pad button into fade commands on its press and release edges. The bytes it keeps are
// indexed by the port, which need not equal the view.
void PowerPanelButton(X86Context& c, int32_t view, int32_t x) {
  const int32_t p = camera::kGetPlayerPort(c, view);
  if (kStatusGetOverlayState(c) != 0 || platform::kIsPlayerSlotAiDriven(c, p) != 0) return;
  const uint32_t hero = session::SlotOf(p).hero;
  // The zero test comes first because the state mask is read from the hero object.
  if (hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & session::kDeadStateBit)) return;
  const bool down = (memory::Load8(camera::kGetPadState(c, p) + 0x0D) & kStatusPanelButton) != 0;
  const uint32_t held = kPanelButtonHeld + uint32_t(p);
  if (memory::Load8(held) == 0 && down) {
    memory::Store8(held, 1);
    memory::Store8(kPanelFadeStates + uint32_t(p), 1);
    // A press restarts the fade from zero, so the panel is not drawn until the level has risen.
    memory::Store8(kPanelFadeLevels + uint32_t(p), 0);
  } else if (memory::Load8(held) != 0 && !down) {
    memory::Store8(held, 0);
    memory::Store8(kPanelFadeStates + uint32_t(p), 2);
    // Release starts the fade-out from full, even if the fade-in had reached just 16.
    memory::Store8(kPanelFadeLevels + uint32_t(p), 128);
  }
  if (memory::Load8(kPanelFadeLevels + uint32_t(p)) != 0) DrawPowerPanel(c, p, uint32_t(x));
}

}  // namespace

void DrawPlayerStatus(X86Context& c, int32_t view) {
  if (session::SceneSkipWord != 0 || session::FrontEndActiveByte != 0 || platform::kIsSaveBusy(c) != 0 ||
      memory::Load32(kStatusBlockWord) != 0 || core::kIsStateNot123Or7(c, session::ViewObject))
    return;
  session::PlayerSlot& slot = session::SlotOf(view);
  const int32_t y = script::kScaleToViewportY(c);
  const int32_t x = Anchor(c, view);
  // The difference of the last two words counts for an eighth: 3100 - ((900 - 100) >> 3) is 3000
  // and passes the limit. The operands are signed, so the shift keeps the sign.
  const int32_t time = int32_t(memory::Load32(kStatusTimeA)) -
                       ((int32_t(memory::Load32(kStatusTimeB)) - int32_t(memory::Load32(kStatusTimeC))) >> 3);
  if (slot.hero != 0 && time >= kStatusTimeLimit) {
    const bool alive = slot.health > math::kSmallThreshold();
    const uint32_t c0 = alive ? kStatusAlive : kStatusDead;
    if (Texture(kDialSegment) != 0 && alive) Dial(c, slot, view, x, y, c0);
    if (memory::Load8(kOtherMarkerPending) != 0) OtherMarker(c, view, y, c0);
    // This call also advances the pulse, so it must run once per status draw or the pulse changes
    // speed.
    const uint32_t face = FaceColour(c, slot, view, alive, c0);
    mainloop::kDrawSpriteEntry(c, PerPlayer(kFaceTextures, view), view == 0 ? x + 11 : x + 118, y + 12, kStatusLayer, face);
    const int32_t barX = view == 0 ? x + 75 : x + 8;
    // A dead player's status is drawn without its fills.
    if (alive) {
      const uint32_t flags = kHitFlags + 4 * uint32_t(view);
      uint32_t b = 128;
      if (memory::Load32(flags) & 1) {
        b = 255;
        // The flash lasts one draw. Just bit 0 is cleared, since the other bits of the word are
        // not this routine's to change.
        memory::Store32(flags, memory::Load32(flags) & ~1u);
      }
      Fill(c, Texture(kHealthFill), barX, y + 9, Fraction(c, slot.health, slot.maxHealth),
           0x80000000u | b << 16 | b << 8 | b);
      Fill(c, Texture(kEnergyFill), barX, y + 19, Fraction(c, slot.energy, slot.maxEnergy), kStatusAlive);
    }
    Pips(c, slot, view, x, y);
    // The extra bar shares the health bar's place and its maxHealth scale, so it is drawn after
    // the health fill and shows where it reaches further.
    if (alive && slot.third > slot.health && int16_t(memory::Load16(slot.hero + session::kHeroExtraBarWord)) > 0)
      Fill(c, Texture(kExtraFill), barX, y + 9, Fraction(c, slot.third, slot.maxHealth), kStatusAlive);
    mainloop::kDrawSpriteEntry(c, PerPlayer(kPortraitFrames, view), x, y, kStatusLayer, kStatusAlive);
  }
  if (session::PlayerModeWord == 1 && platform::kIsPlayerSlotAiDriven(c, view) == 0) {
    // Without a hero the mask is zero, so the indicator still appears.
    const uint32_t mask = slot.hero != 0 ? uint32_t(core::kGetStateMask(c, slot.hero)) : 0;
    if (!(mask & session::kDeadStateBit))
      session::kDrawRectDefaultColour(c, PerPlayer(kPlayerIndicators, view), x - 12, y - 16, kStatusLayer);
  }
  PowerPanelButton(c, view, x);
  // The step runs after the button check, so a press or release made in this draw is already in
  // the fade bytes.
  session::kStepPlayerViewFade(c, camera::kGetPlayerPort(c, view));
}
GUEST_ROUTINE(0x4C59E, DrawPlayerStatus, Cdecl);

void DrawPowerPanel(X86Context& c, int32_t player, uint32_t unused) {
  (void)unused;
  const uint32_t panel = Texture(kPowerPanel), extension = Texture(kPowerPanelExtension);
  int32_t mainX, extX;
  if (player == 0) {
    mainX = script::kScaleToViewportX(c) + 2;
    extX = mainX + 90;
  } else {
    extX = script::kScaleToViewportXFromRight(c) - 2 - SizeOf(extension).w;
    mainX = script::kScaleToViewportXFromRight(c) - 28 - SizeOf(panel).w;
  }
  const uint32_t display = damage::kGetHitDisplayState(c);
  const int32_t slide = player == 0 ? damage::kGetFirstSlide(c, display) : damage::kGetSecondSlide(c, display);
  int32_t y = script::kScaleToViewportYFromBottom(c) - SizeOf(panel).h + slide;
  if (components::kObjectHandleDiffers(c, kStatusLargeBarHandle, 0) != 0) y -= 20;
  const uint32_t colour = uint32_t(memory::Load8(kPanelFadeLevels + uint32_t(player))) << 24 | 0x808080u;
  // Places run bottom, right, top and left around the panel, with the fifth on the extension.
  const int32_t placesX[5] = {mainX + 55, mainX + 101, mainX + 55, mainX + 10, extX + 37};
  const int32_t placesY[5] = {102, 55, 9, 55, 9};
  const session::PlayerSlot& slot = session::SlotOf(player);
  const int32_t equipped = script::kCountEquippedPowers(c, player);
  guest::StackFrame frame(c);
  // Two guest words receive the icon pair: the first for a usable power, the second for one that
  // is not.
  const uint32_t icons = frame.Alloc(8);
  for (int32_t i = 0; i < equipped && i < 5; ++i) {
    const uint32_t descriptor = mainloop::kPowerDescriptorById(c, int32_t(slot.powers[2 * i]));
    // Each skip leaves its place empty; later powers keep the position of their own index.
    if (descriptor == 0) continue;
    const uint32_t name = descriptor + kStatusPowerName;
    if ((session::kFindGroupEntryByName(c, icons, icons + 4, player, equipped, name) & 0xFF) == 0) continue;
    const uint8_t level = mainloop::kHeroGetSubRecordByteAtName(c, session::PlayerSlotAddress(player), name);
    if (level == 0) continue;
    const double cost =
        components::CallObjectSlot<float(uint32_t, int32_t, int32_t)>(c, descriptor, kStatusCostSlot, level, player);
    // A cost equal to the energy still counts as usable.
    const bool usable = mainloop::kHasFlag4(c, kStatusOptions) == 0 && cost <= slot.energy;
    mainloop::kDrawSpriteEntry(c, memory::Load32(icons + (usable ? 0 : 4)), placesX[i], y + placesY[i], kStatusLayer,
                         colour);
  }
  mainloop::kDrawSpriteEntry(c, panel, mainX, y, kStatusLayer, colour);
  if (equipped > 4) mainloop::kDrawSpriteEntry(c, extension, extX, y, kStatusLayer, colour);
}
GUEST_ROUTINE(0x4C2FD, DrawPowerPanel, Cdecl);

void DrawHudMessageBox(X86Context& c) {
  // The countdown is read as signed, so a negative value hides the box as zero does. It is not
  // decremented here.
  const int16_t countdown = int16_t(memory::Load16(kHudMessageCountdown));
  const uint8_t style = memory::Load8(kHudMessageStyle);
  if (countdown <= 0 || (session::FrontEndActiveByte != 0 && style == 0) || platform::kIsSaveBusy(c) != 0) return;
  // The last 31 steps take alpha from the countdown, from 124 at 31 down to 4 at 1. Before that
  // alpha climbs by 4 per draw from its stored value.
  int32_t alpha = countdown < 32 ? countdown * 4 : HudMessageAlpha + 4;
  if (alpha > 128) alpha = 128;
  HudMessageAlpha = alpha;
  const int32_t layer = style != 0 ? 7 : 6;
  const uint32_t font = memory::Load32(kStatusMessageFont);
  script::kSetTextStyle(c, font, layer, uint32_t(alpha) << 24 | 0x1E6464u, -1);
  mainloop::kDrawWTextCentered(c, 320, 78, kHudMessageText, kStatusNoLimit);
  platform::kQueueStateCommand(c);
  int32_t w = mainloop::kMeasureWText(c, font, kHudMessageText, kStatusNoLimit);
  if (w < 300) w = 300;
  // The offsets keep the panel centred on the text at 320: a width of 300 gives x 150 and 340
  // across. Its alpha is half the text's.
  kDrawFramedPanel(c, 300 - w / 2, 56, w + 40, 32, layer, uint32_t(alpha / 2) << 24, 0, 0, 0, 0);
}
GUEST_ROUTINE(0x4C1FC, DrawHudMessageBox, Cdecl);

}  // namespace hud
