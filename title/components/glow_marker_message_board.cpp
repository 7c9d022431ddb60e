/*
 * Draws a pulsing, turning sprite near its owner, and runs a message board through an update and a
 * draw that share one record. The board's update counts held-button updates near the board and
 * sets flag when the count is reached. From then on the draw steps through the texts, with stateA
 * as the text index and stateB as its frame count, and clears flag and count after the last one.
 * While flag is set the update leaves the count alone, so a new showing needs the full count
 * again.
 */
#include "title/components/glow_marker_message_board.h"

#include "host/runtime/fpu.h"
#include "title/components/data_holder_components.h"
#include "title/components/slot_calls.h"
#include "title/components/spark_ball.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4FF8> kGlowSpriteDepth;
constexpr guest::ImageConstant<float, 0x1B5908> kGlowSpriteSize;
constexpr guest::ImageConstant<float, 0x1B590C> kGlowPulseDepth;
constexpr uint32_t kGlowSpriteImage = 0x2C2FD8;
// Multiplied by the tick and cut to 16 bits, this wraps about every 87 ticks (65536 / 750), while
// the rotation's 50 wraps about every 1311.
constexpr int32_t kGlowTickAngle = 750;
constexpr int32_t kGlowTickRotation = 50;
constexpr int32_t kGlowAlpha = 96;
constexpr int32_t kGlowRed = 50, kGlowGreen = 128, kGlowBlue = 200;
constexpr int32_t kGlowSpriteMode = 7;

constexpr uint32_t kBoardPlayerOneHero = 0x44A88C;  // PlayerSlot 0's hero
constexpr uint32_t kBoardHeroPlayerIndex = 0x368;
constexpr uint32_t kBoardPadButtons = 0x10;
constexpr uint32_t kBoardDefeated = 0x800000;
constexpr uint32_t kBoardHoldButton = 0x1;
constexpr uint32_t kBoardOtherButtons = 0xE;
constexpr guest::ImageConstant<float, 0x1B4948> kBoardRadius;
constexpr guest::ImageConstant<float, 0x1B479C> kBoardFadeSpeed;
constexpr guest::ImageConstant<float, 0x1B3D70> kBoardOne;
constexpr guest::ImageConstant<float, 0x1B5904> kBoardAlphaScale;
constexpr uint32_t kBoardFontWord = 0x2C3008;
constexpr int32_t kBoardTextLayer = 6;
constexpr int32_t kBoardShownAlpha = 200;
constexpr uint32_t kBoardTextColour = 0xC86464;

// Moves a point along a direction by an amount; each product is rounded before it is added, and
// the sum is rounded again.
Vec3f GlowOffset(X86Context& c, const Vec3f& at, const Vec3f& direction, float amount) {
  auto step = [&](float p, float d) { return float(fpu::Round(c, double(p) + fpu::Round(c, double(d) * amount))); };
  return {step(at.x, direction.x), step(at.y, direction.y), step(at.z, direction.z)};
}

NameSetComponent& BoardRecord(uint32_t self) { return memory::Ref<NameSetComponent>(self); }

}  // namespace

void GlowMarkerComponentDraw(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  // The position is copied, so the offsets added below do not move the owner.
  Vec3f at = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  at.z = float(fpu::Round(c, double(at.z) + memory::Ref<SparkBallComponent>(self).heightOffset));
  guest::StackFrame frame(c);
  auto direction = frame.New<Vec3f>();
  kSideDirectionFromAngle16(c, owner, direction.address);
  at = GlowOffset(c, at, *direction, memory::Ref<SparkBallComponent>(self).sideOffset);
  // The same guest vector is filled a second time, so the side offset must already have been
  // applied.
  camera::kDirectionFromAngle16(c, owner, direction.address);
  at = GlowOffset(c, at, *direction, memory::Ref<SparkBallComponent>(self).forwardOffset);
  // The tick is made unsigned so that the products below wrap on overflow, which signed arithmetic
  // does not define.
  const uint32_t tick = uint32_t(int32_t(state::GameTick));
  // The low 16 bits are read as a signed angle: tick 100 gives 75000, which wraps to 9464.
  const double cosine = math::kCosAngle16(c, int16_t(tick * uint32_t(kGlowTickAngle)));
  // The pulse is subtracted from 96, so with a positive depth the sprite has its highest alpha
  // when the cosine is most negative.
  const int32_t pulse = fpu::Truncate(fpu::Round(c, cosine * kGlowPulseDepth()));
  audio::kQueueSprite(c, at.x, at.y, at.z, kGlowSpriteDepth(), kGlowSpriteSize(), kGlowRed, kGlowGreen, kGlowBlue,
                   kGlowAlpha - pulse, memory::Load32(kGlowSpriteImage),
                   int32_t(uint16_t(tick * uint32_t(kGlowTickRotation))), kGlowSpriteMode);
}
GUEST_ROUTINE(0x26404, GlowMarkerComponentDraw, Thiscall);

// Counts while player 1's hero stands within the radius of an inactive board: bit 0 held
// counts up, any of the bits 0xE without it starts the count again, no button keeps it.
bool MessageBoardComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t hero = memory::Load32(kBoardPlayerOneHero);
  // With no hero, or a defeated one, the update returns false and keeps the count; being too far
  // away also keeps it but returns true.
  if (hero == 0) return false;
  if (uint32_t(core::kGetStateMask(c, hero)) & kBoardDefeated) return false;
  const Vec3f p = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, hero, core::kSlotPosition));
  const Vec3f b = BoardRecord(self).point;
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(fpu::Round(c, double(p.x) - b.x)), float(fpu::Round(c, double(p.y) - b.y)),
        float(fpu::Round(c, double(p.z) - b.z))};
  const double distance = mainloop::kVec2fNorm(c, d.address);
  if (distance < kBoardRadius() && BoardRecord(self).flag == 0) {
    const uint32_t pad = kGetPlayerPad(c, int32_t(memory::Load32(hero + kBoardHeroPlayerIndex)));
    const uint32_t buttons = memory::Load32(pad + kBoardPadButtons);
    NameSetComponent& n = BoardRecord(self);
    // Bit 0 wins when other buttons are down with it. The count survives walking away: after 60
    // updates, a return needs 39 more to reach 99.
    if (buttons & kBoardHoldButton) n.count = uint16_t(n.count + 1);
    else if (buttons & kBoardOtherButtons) n.count = 0;
    if (int16_t(n.count) >= kMessageBoardHoldUpdates) n.flag = 1;
  }
  return true;
}
GUEST_ROUTINE(0x26346, MessageBoardComponentUpdate, Thiscall);

// The current text at alpha 200 for 240 frames, then fading; the frame the fade completes
// shows the next text once at alpha 0. The text goes out as it is, never as a format.
void MessageBoardComponentDraw(X86Context& c, uint32_t self) {
  // An inactive board returns before the frame count at the end, so stateB advances just while the
  // board is showing.
  if (BoardRecord(self).flag == 0) return;
  int32_t alpha = kBoardShownAlpha;
  {
    NameSetComponent& n = BoardRecord(self);
    const int32_t frames = int32_t(n.stateB);
    if (frames >= kMessageBoardTextFrames) {
      // At frame 240 this is 0, so the fade starts from kBoardAlphaScale rather than from the 200
      // used until then.
      double e = fpu::Round(c, double(frames - kMessageBoardTextFrames) * kBoardFadeSpeed());
      // The comparison is strict: a fade of exactly 1 draws this text at alpha 0, and the next
      // frame moves on. Capping e at 1 keeps the alpha from going below zero.
      if (e > kBoardOne()) {
        n.stateA = uint32_t(int32_t(n.stateA) + 1);
        e = kBoardOne();
        n.stateB = 0;
        // Index 10 would lie past the ten texts, so it returns to 0 before the text address is
        // formed. The rest of the draw still runs in this frame, with the first text at alpha 0.
        if (int32_t(n.stateA) == kMessageBoardTexts) {
          n.count = 0;
          n.stateA = 0;
          n.flag = 0;
        }
      }
      const double scale = kBoardAlphaScale();
      alpha = fpu::Truncate(fpu::Round(c, scale - fpu::Round(c, e * scale)));
    }
  }
  const int32_t h = core::kGetDisplayHeight(c);
  const int32_t w = core::kGetDisplayWidth(c);
  const uint32_t text = self + offsetof(NameSetComponent, names) + 256 * BoardRecord(self).stateA;
  const int32_t length = int32_t(libs::kStrlen(c, text));
  // Alpha fills the top byte above the 24-bit colour: 200 gives 0xC8C86464.
  script::kSetTextStyle(c, memory::Load32(kBoardFontWord), kBoardTextLayer, (uint32_t(alpha) << 24) | kBoardTextColour,
                     -1);
  mainloop::kDrawTextCentered(c, w / 2 - length / 2, h / 2, text, length);
  platform::kQueueStateCommand(c);
  // After a change of text this takes stateB from 0 to 1, so the frame at alpha 0 counts as the
  // first of the next text's 240.
  BoardRecord(self).stateB += 1;
}
GUEST_ROUTINE(0x26264, MessageBoardComponentDraw, Thiscall);

}  // namespace components
