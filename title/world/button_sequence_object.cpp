// The button-sequence challenge: start by the players within reach, the glyph sequence and its
// time bar, the presses checked one by one, the shared script's answer and the overlay.

#include "title/world/button_sequence_object.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/damage/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x4617F, Cdecl, uint32_t()> kSequenceGetOverlayState;
constexpr Entry<0xE1B86, Thiscall, uint32_t(uint32_t self)> kSequenceSharedGlobalRecord;

// Property keys, the pack of the bar and glyph images and the sounds.
constexpr uint32_t kSequenceRadiusKey = 0x1B3D88;
constexpr uint32_t kSequencePromptKey = 0x1C35DC;
constexpr uint32_t kSequenceScriptKey = 0x1C35CC;
constexpr uint32_t kSequenceCountKey = 0x1C35C0;
constexpr uint32_t kSequenceDurationKey = 0x1C35B8;
constexpr uint32_t kSequenceLinkedKey = 0x1C3574;
constexpr uint32_t kSequenceNameKey = 0x1BA3C0;
constexpr uint32_t kSequencePack = 0x1C35A0;
constexpr uint32_t kSequenceBarItem = 0x1C35AC, kSequenceFrameItem = 0x1C3590, kSequenceGlyphItem = 0x1C3584;
constexpr uint32_t kSequenceSoundPack = 0x1B47DC;
constexpr uint32_t kSequenceRightSound = 0x1C369C, kSequenceDoneSound = 0x1C36B4, kSequenceWrongSound = 0x1BD1B0;

constexpr guest::ImageConstant<float, 0x1B3E48> kSequenceMinRadius;
// Used in two places: it scales the duration property to the number of updates the bar lasts, and
// scales the script's answer to cool-down updates.
constexpr guest::ImageConstant<float, 0x1B4948> kSequenceRateFactor;
constexpr guest::ImageConstant<float, 0x1B58B4> kSequenceAnswerFactor;
constexpr guest::ImageConstant<float, 0x1C3570> kSequenceEasing;
constexpr guest::ImageConstant<float, 0x1B3D48> kSequenceLowestBar;
constexpr guest::ImageConstant<float, 0x1B9AF0> kSequenceFadeStep;
constexpr guest::ImageConstant<float, 0x1C356C> kSequenceScreenFraction;
constexpr guest::ImageConstant<float, 0x1C3568> kSequenceRightMargin;
constexpr guest::ImageConstant<float, 0x1B4A6C> kSequenceAlphaFactor;
constexpr guest::ImageConstant<float, 0x1B4E60> kSequenceFrontAlphaFactor;
constexpr guest::ImageConstant<float, 0x1B47FC> kSequencePromptParam;
constexpr guest::ImageConstant<int32_t, 0x1DE564> kSequenceEasingSetting;
constexpr guest::ImageConstant<uint32_t, 0x2C3008> kSequenceTextStyle;
// Indexed by the glyph code itself, not by code minus 123: code 123 reads the mask at 0x1E528C +
// 492 = 0x1E5478.
constexpr uint32_t kSequenceButtonMasks = 0x1E528C;  // one mask per glyph code
constexpr uint32_t kSequenceButtonBindings = 0x2C43E0;
constexpr uint32_t kSequenceHudList = 0x2C4B78;
constexpr uint32_t kSequenceEmptyScript = 0x1DF280;

// Player slots: hero index, hero, game-session object; the hero's state words.
constexpr uint32_t kSequencePlayerSlots = 0x44A820, kSequencePlayerSlotSize = 184;
constexpr uint32_t kSequenceSlotHero = 0x6C, kSequenceSlotSession = 0x70;
// Update ends a running challenge as soon as the state word is not 18 or the pending word is not
// -1.
constexpr uint32_t kSequenceHeroState = 0x750, kSequenceHeroPending = 0x758, kSequenceHeroBusyByte = 0x3D2;
constexpr int32_t kSequenceHeroChallengeState = 18;
constexpr int32_t kSequenceActivationRadius = 600;
constexpr int32_t kSequenceFinishCoolDown = 15;
// Bits 6 to 9, 12 and 13. Pressing one of these during a challenge counts neither as right nor as
// wrong.
constexpr uint32_t kSequenceIgnoredButtons = 0x33C0;
constexpr uint32_t kSequenceFirstGlyph = 123;

ButtonSequenceObject& Sequence(uint32_t self) { return memory::Ref<ButtonSequenceObject>(self); }
// Slots lie 184 bytes apart, so player 1's slot is at 0x44A820 + 0xB8 = 0x44A8D8.
uint32_t SequenceSlot(int32_t player) { return kSequencePlayerSlots + kSequencePlayerSlotSize * uint32_t(player); }
uint32_t SequenceHero(int32_t player) { return memory::Load32(SequenceSlot(player) + kSequenceSlotHero); }

// The target of a handle that is set, else 0.
uint32_t SequenceHandleTarget(X86Context& c, uint32_t handle) {
  return memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0u;
}

// The shared script, or the empty script object while none is set; fetched afresh for every
// call because the script may change it.
uint32_t SequenceSharedScript(X86Context& c) {
  // The call yields the address of a slot, so the script itself takes one more load.
  const uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  return script ? script : kSequenceEmptyScript;
}

// After a fourth failure the count starts again and the bar's rate eases while the setting
// allows it.
void SequenceEaseAfterFailures(uint32_t self, const X86Context& c) {
  // The count goes back to 0 at the fourth failure whatever the setting says; only the rate change
  // depends on it. The rate is set once in Construct and not restored between attempts, so each
  // easing multiplies the result of the one before.
  ButtonSequenceObject& s = Sequence(self);
  if (s.failures <= 3) return;
  s.failures = 0;
  if (kSequenceEasingSetting() <= 2) s.barRate = float(fpu::Round(c, double(s.barRate) * kSequenceEasing()));
}

void SequencePlay(X86Context& c, uint32_t self, uint32_t item) {
  const math::Vec3f p = WorldPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kSequenceSoundPack, item), p.x, p.y, p.z, 1.0f);
}

// Reads through barImage, so that field must be filled in first. The value is signed 16-bit.
float SequenceFullBar(uint32_t self) { return float(int16_t(memory::Load16(Sequence(self).barImage))); }

}  // namespace

uint32_t ButtonSequenceObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                         uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored after the base constructor has run, so that calls through the object's table reach this
  // class from here on.
  memory::Store32(self, kButtonSequenceVtable);
  // Clears bits 0 to 10 (running, player, count, progress, enabled), then sets enabled alone. The
  // bits above 10 stay as the base constructor left them.
  Sequence(self).flags = (Sequence(self).flags & ~0x7FFu) | kSequenceEnabled;
  Sequence(self).coolDown = 0;
  math::kObjectHandleInit(c, self + offsetof(ButtonSequenceObject, controlled));
  math::kObjectHandleInit(c, self + offsetof(ButtonSequenceObject, linked));
  Sequence(self).failures = 0;
  core::kEnterListState10(c, self);
  Sequence(self).prompt[0] = Sequence(self).prompt[1] = 0;
  // Element keys outlive the prompts themselves; -1 stands for no element made yet.
  Sequence(self).promptKey[0] = Sequence(self).promptKey[1] = -1;

  float r = float(core::kFindPropertyFloatIn(c, properties, kSequenceRadiusKey, 0));
  // A radius below the minimum is raised to it; a larger one is kept.
  if (kSequenceMinRadius() > r) r = kSequenceMinRadius();
  // The float's bit pattern is handed over unchanged, not converted to an integer.
  core::kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(r));
  const uint64_t mask = core::kGetStateMask(c, self);
  // Adds bit 9 of the low half and bit 5 of the high half to the 64-bit mask, keeping the bits
  // already there.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32) | 0x20);

  Sequence(self).promptText = core::kFindPropertyIn(c, properties, kSequencePromptKey, 0);
  Sequence(self).scriptText = core::kFindPropertyIn(c, properties, kSequenceScriptKey, 0);
  int32_t n = core::kFindPropertyIntIn(c, properties, kSequenceCountKey, 0);
  // Limited to 0..8 because glyph has eight entries: 12 becomes 8 and -1 becomes 0. With a count
  // of 0, Draw shows nothing and a started challenge succeeds at its next active update.
  n = n < 0 ? 0 : n > int32_t(kSequenceMaxGlyphs) ? int32_t(kSequenceMaxGlyphs) : n;
  Sequence(self).flags = (Sequence(self).flags & ~(0xFu << kSequenceCountShift)) | (uint32_t(n) << kSequenceCountShift);

  const double duration = core::kFindPropertyFloatIn(c, properties, kSequenceDurationKey, 0);
  // The picture has to be looked up before the full bar length can be read from it.
  Sequence(self).barImage = core::FindExpectedPicture(c, "objects", kSequencePack, kSequenceBarItem);
  const float full = SequenceFullBar(self);
  Sequence(self).bar = full;
  // The rate is the full length divided by the number of updates the bar should last. A 120-pixel
  // bar meant for 60 updates loses 2 pixels per update.
  Sequence(self).barRate = float(fpu::Round(c, double(full) / fpu::Round(c, duration * kSequenceRateFactor())));
  Sequence(self).frameImage = core::FindExpectedPicture(c, "objects", kSequencePack, kSequenceFrameItem);
  Sequence(self).glyphImage = core::FindExpectedPicture(c, "objects", kSequencePack, kSequenceGlyphItem);

  Sequence(self).linkedName = core::kFindPropertyIn(c, properties, kSequenceLinkedKey, 0);
  Sequence(self).fade = 0.0f;
  Sequence(self).linkPending = 1;
  // Runs after the count has been packed into flags, since NewSequence takes its length from
  // there.
  NewSequence(c, self);
  return self;
}
GUEST_ROUTINE(0xDE2A7, ButtonSequenceObject::Construct, Thiscall);

// The generator's value is its state's high half: its low two bits pick one of the four codes.
void ButtonSequenceObject::NewSequence(X86Context& c, uint32_t self) {
  const uint32_t n = Sequence(self).GlyphCount();
  for (uint32_t i = 0; i < n; ++i) {
    // Adding 0..3 to 123 gives the codes 123..126. Only the first n entries are written, so
    // readers must stop at the glyph count.
    int32_t g = int32_t(kSequenceFirstGlyph + (uint32_t(core::kNextRandom(c, self)) & 3));
    // A code equal to the one before is drawn again, but only once, so repeats become rarer
    // without being ruled out. After 124, a draw with low bits 1 gives 124 again; a second draw
    // with low bits 2 gives 125, while low bits 1 once more keeps 124.
    if (i > 0 && g == Sequence(self).glyph[i - 1])
      g = int32_t(kSequenceFirstGlyph + (uint32_t(core::kNextRandom(c, self)) & 3));
    Sequence(self).glyph[i] = g;
  }
}
GUEST_ROUTINE(0xDE24C, ButtonSequenceObject::NewSequence, Thiscall);

void ButtonSequenceObject::Update(X86Context& c, uint32_t self) {
  // The name is looked up on the first update only. If no object of that name exists by then, the
  // handle stays unset and SetEnabled skips the linked object.
  if (Sequence(self).linkPending) {
    const uint32_t name = Sequence(self).linkedName;
    if (name != 0) {
      const uint32_t found = core::kFindObjectByName(c, name);
      if (found != 0) math::kObjectHandleSet(c, self + offsetof(ButtonSequenceObject, linked), found);
    }
    Sequence(self).linkPending = 0;
  }
  // A cool-down of 15 skips fifteen updates, and the sixteenth acts. It runs down even while the
  // challenge is disabled, because the enabled test comes later.
  if (Sequence(self).coolDown != 0) {
    Sequence(self).coolDown -= 1;
    return;
  }
  if (!(Sequence(self).flags & kSequenceEnabled)) return;
  core::kUpdateActivationByDistance(c, self, kSequenceActivationRadius);
  // The mask is read after the activation call, so a change made there counts in this same step.
  // While bit 0x10 is clear nobody can start, and the bar of a running challenge stands still.
  if (!(uint32_t(core::kGetStateMask(c, self)) & 0x10)) return;

  const uint32_t n = Sequence(self).GlyphCount();
  if (!(Sequence(self).flags & kSequenceRunning)) {
    // Player 0 is tested first and a start leaves the loop, so if both players press in the same
    // step, player 0 gets the challenge.
    for (int32_t i = 0; i < 2; ++i) {
      const uint32_t slot = SequenceSlot(i);
      const uint32_t hero = memory::Load32(slot + kSequenceSlotHero);
      bool inReach = false;
      // Reach requires an empty session word, a hero, hero state 0 or 8 and a clear busy byte.
      // Failing one of these hides the prompt just as being too far away does.
      if (memory::Load32(slot + kSequenceSlotSession) == 0 && hero != 0) {
        const int32_t state = int32_t(memory::Load32(hero + kSequenceHeroState));
        if ((state == 0 || state == 8) && memory::Load8(hero + kSequenceHeroBusyByte) == 0) {
          const math::Vec3f h = WorldPosition(c, hero);
          const math::Vec3f p = WorldPosition(c, self);
          const double r = WorldSlot<double(uint32_t)>(c, self, kSlotRadius);
          // Only x and y count; a difference in z is ignored. Squares are compared to avoid a
          // root, and the test is strict: offsets 30 and 40 give 2500, which is outside a radius
          // of 50.
          const double dx = fpu::Round(c, double(h.x) - p.x);
          const double dy = fpu::Round(c, double(h.y) - p.y);
          const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
          inReach = d2 < fpu::Round(c, r * r);
        }
      }
      if (!inReach) {
        HidePrompt(c, self, i);
        continue;
      }
      const uint32_t pad = components::kGetPlayerPad(c, i);
      // Bit 0 in either pad word starts the challenge; without it the hero in reach just sees the
      // prompt.
      if (!((memory::Load32(pad + 12) | memory::Load32(pad + 16)) & 1)) {
        ShowPrompt(c, self, i);
        continue;
      }
      // Each start draws new glyphs, and this must come before the pairing below, which copies
      // even entries over odd ones: 123, 125, 124, 126 becomes 123, 123, 124, 124. With an odd
      // count the last glyph stays single.
      NewSequence(c, self);
      ButtonSequenceObject& s = Sequence(self);
      // Progress restarts at 0 and the player index goes into bit 1; count and enabled are kept.
      s.flags = (s.flags & ~(0xFu << kSequenceProgressShift) & ~(kSequenceRunning | kSequencePlayer)) |
                kSequenceRunning | (uint32_t(i) << 1);
      s.bar = SequenceFullBar(self);
      // The hero must show this state, with nothing pending, by the next active update, or the
      // running branch below ends the challenge.
      components::kRequestState(c, hero, kSequenceHeroChallengeState);
      // The third hero presses each button twice.
      if (memory::Load32(slot) == 2 && n >= 2)
        for (uint32_t k = 1; k < n; k += 2) Sequence(self).glyph[k] = Sequence(self).glyph[k - 1];
      // Both prompts go now, since the running branch does not touch them and they would otherwise
      // stay up during the challenge.
      HidePrompt(c, self, i);
      HidePrompt(c, self, (i + 1) % 2);
      const uint32_t controlled = SequenceHandleTarget(c, self + offsetof(ButtonSequenceObject, controlled));
      if (controlled != 0) core::kEnterListState80(c, controlled);
      // Glyph checking starts with a later update, so this step does not judge the starting press
      // as the first glyph.
      return;
    }
    return;
  }

  if (n == 0) {
    // An empty sequence counts as solved.
    ReportResult(c, self, 1);
    Finish(c, self, 1);
    return;
  }
  const int32_t player = Sequence(self).Player();
  // The hero is loaded from the player's slot on each update, using the player bit stored at the
  // start.
  const uint32_t hero = SequenceHero(player);
  if (int32_t(memory::Load32(hero + kSequenceHeroState)) != kSequenceHeroChallengeState ||
      int32_t(memory::Load32(hero + kSequenceHeroPending)) != -1)
    Finish(c, self, 0);
  const uint32_t pad = components::kGetPlayerPad(c, player);
  const uint32_t pressed = memory::Load32(pad + 16) & ~kSequenceIgnoredButtons;
  if (Sequence(self).bar <= 0.0f) {
    Sequence(self).failures = uint8_t(Sequence(self).failures + 1);
    // The eased rate takes effect from the next attempt on, as the bar is refilled only at a
    // start.
    SequenceEaseAfterFailures(self, c);
    ReportResult(c, self, 0);
    Finish(c, self, 1);
  }
  if (pressed != 0) {
    const uint32_t progress = Sequence(self).Progress();
    const uint32_t g = memory::Load32(self + offsetof(ButtonSequenceObject, glyph) + 4 * progress);
    // One shared bit with the mask is enough, so other buttons pressed in the same step do no
    // harm. At most one glyph is accepted per update.
    if (pressed & memory::Load32(kSequenceButtonMasks + 4 * g)) {
      const uint32_t next = (progress + 1) & 0xF;
      Sequence(self).flags =
          (Sequence(self).flags & ~(0xFu << kSequenceProgressShift)) | (next << kSequenceProgressShift);
      // The last glyph gets the completion sound instead of this one.
      if (next != n) SequencePlay(c, self, kSequenceRightSound);
      if (next == n) {
        SequencePlay(c, self, kSequenceDoneSound);
        // Reporting comes before finishing. If the script's answer switches the challenge off,
        // ReportResult retires the controlled object and clears the enabled flag, and Finish then
        // leaves that object alone.
        ReportResult(c, self, 1);
        Finish(c, self, 1);
      }
    } else {
      // One wrong button ends the whole attempt; the glyph cannot be tried again within it.
      ReportResult(c, self, 0);
      Sequence(self).failures = uint8_t(Sequence(self).failures + 1);
      SequencePlay(c, self, kSequenceWrongSound);
      SequenceEaseAfterFailures(self, c);
      Finish(c, self, 1);
    }
  }
  // Takes the low four bits out of three pad words, so code reading the pad after this does not
  // see those presses. This includes bit 0, which starts a challenge.
  memory::Store32(pad + 16, memory::Load32(pad + 16) & ~0xFu);
  memory::Store32(pad + 12, memory::Load32(pad + 12) & ~0xFu);
  memory::Store32(pad + 20, memory::Load32(pad + 20) & ~0xFu);
  ButtonSequenceObject& s = Sequence(self);
  // The bar shrinks last, so presses are judged against the length before this step, and running
  // out is noticed at the next active update.
  if (s.bar > kSequenceLowestBar()) s.bar = float(fpu::Round(c, double(s.bar) - s.barRate));
}
GUEST_ROUTINE(0xDE990, ButtonSequenceObject::Update, Thiscall);

void ButtonSequenceObject::Finish(X86Context& c, uint32_t self, uint8_t returnHero) {
  // Only the running bit is cleared. The player bit must survive, because the hero is looked up
  // with it below and Draw uses it to fade the overlay out on the same side.
  Sequence(self).flags &= ~kSequenceRunning;
  // Added to whatever the script's answer has already put there: an answer worth 40 updates makes
  // 55 in all.
  Sequence(self).coolDown += kSequenceFinishCoolDown;
  // Undoes the list state given to the controlled object at the start, but only while the
  // challenge is still enabled.
  if (Sequence(self).flags & kSequenceEnabled) {
    const uint32_t controlled = SequenceHandleTarget(c, self + offsetof(ButtonSequenceObject, controlled));
    if (controlled != 0) core::kEnterListState10(c, controlled);
  }
  // Callers pass 0 when the hero has already gone on to another state, so that this request does
  // not override it.
  if (returnHero) components::kRequestState(c, SequenceHero(Sequence(self).Player()), 0);
}
GUEST_ROUTINE(0xDE1F7, ButtonSequenceObject::Finish, Thiscall);

// The result is 1 for a solved sequence and 0 for a failed one. The script receives it first, then
// this object's name property, and is asked last with scriptText, so its answer can depend on
// both.
void ButtonSequenceObject::ReportResult(X86Context& c, uint32_t self, int32_t result) {
  uint32_t script = SequenceSharedScript(c);
  WorldSlot<void(uint32_t, int32_t)>(c, script, 2, result);
  const uint32_t name = core::kFindPropertyIn(c, Sequence(self).base.properties, kSequenceNameKey, 0);
  script = SequenceSharedScript(c);
  WorldSlot<void(uint32_t, uint32_t)>(c, script, 1, name);
  script = SequenceSharedScript(c);
  const int32_t k = WorldSlot<int32_t(uint32_t, uint32_t)>(c, script, 4, Sequence(self).scriptText);
  // A negative answer switches the challenge off for good unless SetEnabled turns it on again. The
  // running bit is left for the caller's Finish.
  if (k < 0) {
    Sequence(self).flags &= ~kSequenceEnabled;
    const uint32_t controlled = SequenceHandleTarget(c, self + offsetof(ButtonSequenceObject, controlled));
    if (controlled != 0) core::kGameObjectRetire(c, controlled);
    return;
  }
  // The product is truncated, so 2.5 updates become 2. An answer of 0 adds no cool-down beyond the
  // one from Finish.
  const double steps = fpu::Round(c, fpu::Round(c, double(k) * kSequenceAnswerFactor()) * kSequenceRateFactor());
  Sequence(self).coolDown += fpu::Truncate(steps);
}
GUEST_ROUTINE(0xDE6E4, ButtonSequenceObject::ReportResult, Thiscall);

void ButtonSequenceObject::SetEnabled(X86Context& c, uint32_t self, int32_t delay) {
  const uint32_t linkedHandle = self + offsetof(ButtonSequenceObject, linked);
  // A negative delay disables the challenge; zero or more enables it.
  if (delay < 0) {
    // Must run before the enabled bit is cleared, as Finish resets the controlled object only
    // while that bit is set. The running bit is passed on so that a hero is sent back to state 0
    // only if a challenge was under way.
    Finish(c, self, uint8_t(Sequence(self).flags & kSequenceRunning));
    HidePrompt(c, self, 0);
    HidePrompt(c, self, 1);
    Sequence(self).flags &= ~kSequenceEnabled;
    const uint32_t linked = SequenceHandleTarget(c, linkedHandle);
    if (linked != 0) {
      const uint32_t components = WorldMember(c, linked, kSlotComponents);
      WorldSlot<void(uint32_t)>(c, components, 11);
    }
    return;
  }
  // The delay adds to a cool-down still running: 15 left and a delay of 30 make 45.
  Sequence(self).coolDown += delay;
  Sequence(self).flags |= kSequenceEnabled;
  const uint32_t linked = SequenceHandleTarget(c, linkedHandle);
  if (linked != 0) components::kAttachTypedComponentK(c, linked);
}
GUEST_ROUTINE(0xDE4C6, ButtonSequenceObject::SetEnabled, Thiscall);

void ButtonSequenceObject::ShowPrompt(X86Context& c, uint32_t self, int32_t player) {
  const uint32_t slot = uint32_t(player & 1);
  // Update calls this on every step a hero stays in reach, so a prompt already shown is left as it
  // is.
  if (Sequence(self).promptText == 0 || Sequence(self).prompt[slot] != 0) return;
  // An element made earlier is found again by its key and switched back on; a new one is made only
  // when the lookup fails.
  uint32_t e = script::kFindByKey(c, memory::Load32(kSequenceHudList), Sequence(self).promptKey[slot]);
  if (e != 0) {
    Sequence(self).prompt[slot] = e;
    script::kSetParamFloat(c, e, kSequencePromptParam());
    script::kSetEnabled(c, e, 1);
    return;
  }
  e = script::kCreateHudElementA(c, Sequence(self).promptText, player == 1 ? 1 : 0);
  Sequence(self).prompt[slot] = e;
  components::kSetFadeFrames(c, e, 15);
  script::kSetParamFloat(c, e, kSequencePromptParam());
  script::kSetLinkWord(c, e, int32_t(memory::Load32(kSequenceButtonBindings + 4 * slot)));
  // Keeps the new element's key word, so the next ShowPrompt can find it after HidePrompt has
  // dropped its address.
  Sequence(self).promptKey[slot] = int32_t(memory::Load32(e + 1328));
}
GUEST_ROUTINE(0xDE124, ButtonSequenceObject::ShowPrompt, Thiscall);

void ButtonSequenceObject::HidePrompt(X86Context& c, uint32_t self, int32_t player) {
  const uint32_t slot = uint32_t(player & 1);
  const uint32_t e = Sequence(self).prompt[slot];
  if (Sequence(self).promptText == 0 || e == 0) return;
  script::kSetEnabled(c, e, 0);
  // Forgets the address but keeps promptKey. The zero is what lets ShowPrompt act again.
  Sequence(self).prompt[slot] = 0;
}
GUEST_ROUTINE(0xDE1D1, ButtonSequenceObject::HidePrompt, Thiscall);

// A missing image of the pack is not drawn.
void ButtonSequenceObject::Draw(X86Context& c, uint32_t self) {
  const uint32_t n = Sequence(self).GlyphCount();
  // This also holds the fade where it is, since the fade moves only in Draw.
  if (n == 0 || kSequenceGetOverlayState(c) != 0) return;
  {
    ButtonSequenceObject& s = Sequence(self);
    if (s.flags & kSequenceRunning) {
      const double f = fpu::Round(c, double(s.fade) + kSequenceFadeStep());
      s.fade = f > 1.0 ? 1.0f : float(f);
    } else {
      // Once fully faded out, an idle challenge draws nothing.
      if (s.fade == 0.0f) return;
      const double f = fpu::Round(c, double(s.fade) - kSequenceFadeStep());
      s.fade = f < 0.0 ? 0.0f : float(f);
    }
  }
  guest::StackFrame frame(c);
  // Room for eight glyph bytes and the closing zero, in guest memory because the text routine
  // takes a guest address.
  const uint32_t text = frame.Alloc(kSequenceMaxGlyphs + 4);
  uint32_t m = 0;
  // Starts at the next glyph to press, so solved ones vanish and the rest move left. With five
  // glyphs and progress 2, three remain, at x, x + 29 and x + 58.
  for (uint32_t k = Sequence(self).Progress(); k < n && m < kSequenceMaxGlyphs; ++k) {
    const uint8_t g = uint8_t(Sequence(self).glyph[k]);
    if (g == 0) break;
    memory::Store8(text + m++, g);
  }
  memory::Store8(text + m, 0);

  const int32_t y = fpu::Truncate(fpu::Round(c, double(core::kGetDisplayHeight(c)) * kSequenceScreenFraction()));
  // Player 0's overlay sits 50 pixels from the left, player 1's a fixed margin from the right
  // edge.
  const int32_t x = Sequence(self).Player() == 0
                        ? 50
                        : fpu::Truncate(fpu::Round(c, double(core::kGetDisplayWidth(c)) - kSequenceRightMargin()));
  script::kSetTextStyle(c, kSequenceTextStyle(), 6, 0x80808080u, -1);
  const float fade = Sequence(self).fade;
  // The fade gives the alpha, which goes into the colour's top byte: an alpha of 64 yields
  // 0x40808080.
  const uint32_t a = uint32_t(fpu::Truncate(fpu::Round(c, double(fade) * kSequenceAlphaFactor())));
  const uint32_t a2 = uint32_t(fpu::Truncate(fpu::Round(c, double(fade) * kSequenceFrontAlphaFactor())));
  mainloop::kSetTextColour(c, (a << 24) | 0x808080u, -1, 0);
  // Goes from right to left so that the next glyph to press is drawn last, then a second time with
  // the front alpha.
  for (int32_t k = int32_t(m) - 1; k >= 0; --k) {
    script::kDrawNarrowText(c, x + 29 * k + 4, y + 22, text + uint32_t(k), 1);
    if (k == 0) {
      mainloop::kSetTextColour(c, (a2 << 24) | 0x808080u, -1, 0);
      script::kDrawNarrowText(c, x + 29 * k + 4, y + 22, text, 1);
    }
  }
  platform::kQueueStateCommand(c);
  const uint32_t colour = (a2 << 24) | 0x808080u;
  const uint32_t glyphImage = Sequence(self).glyphImage;
  if (glyphImage != 0)
    for (int32_t k = int32_t(m) - 1; k >= 0; --k) mainloop::kDrawSpriteEntry(c, glyphImage, x + 29 * k, y, 6, colour);
  const uint32_t bar = Sequence(self).barImage;
  // The clip's right edge follows the remaining length, so the bar empties towards the left: with
  // x at 50 and 73.6 pixels left, columns 50 to 123 bound it.
  if (bar != 0)
    damage::kDrawClippedSpriteEntry(c, bar, x, y + 30, 6, colour, x, y + 30, x + fpu::Truncate(Sequence(self).bar),
                                   y + 60, 0, 0);
  // Drawn after the bar at the same position, so the frame lies over it.
  if (Sequence(self).frameImage != 0) mainloop::kDrawSpriteEntry(c, Sequence(self).frameImage, x, y + 30, 6, colour);
}
GUEST_ROUTINE(0xDDE98, ButtonSequenceObject::Draw, Thiscall);

void ButtonSequenceObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kButtonSequenceVtable);
  // The controlled object is retired while its handle can still find it, before the links are
  // released. The linked object is only let go, not retired.
  const uint32_t controlled = SequenceHandleTarget(c, self + offsetof(ButtonSequenceObject, controlled));
  if (controlled != 0) core::kGameObjectRetire(c, controlled);
  math::kReleaseLinks(c, self + offsetof(ButtonSequenceObject, linked));
  math::kReleaseLinks(c, self + offsetof(ButtonSequenceObject, controlled));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xDE486, ButtonSequenceObject::Destroy, Thiscall);

uint32_t ButtonSequenceObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed too. After that the returned address must not be used to
  // reach the object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xDE6C8, ButtonSequenceObject::DeletingDestructor, Thiscall);

// Asks the null game object: the record is the same whatever object asks.
uint32_t ButtonSequenceObject::GetGlobalRecord(X86Context& c, uint32_t) {
  c.ecx = core::kNullGameObject;
  return kSequenceSharedGlobalRecord(c, core::kNullGameObject);
}
GUEST_ROUTINE(0xDE47C, ButtonSequenceObject::GetGlobalRecord, Thiscall);

}  // namespace world
