/*
 * Turns script calls into calls on the view, camera, core and platform routines: a command unpacks
 * its arguments, hands them on or writes a few session words, and answers an integer. Arguments
 * are numbered from 1, and names are fetched through the command's own stack frame. The view
 * commands share the object held in SessionViewObject, which is read anew at each use. Commands
 * with nothing to report answer 0, so a script cannot tell from the answer that the hero was
 * missing or that an option change was held back.
 */
#include "title/script/view_session_commands.h"

#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/platform/save_device.h"
#include "title/script/object_command_support.h"
#include "title/script/session_words.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

constexpr Entry<0x46591, Cdecl, uint32_t(int32_t value)> kViewCmdClearModeStateIfFlagged;

uint32_t ViewObject() { return SessionViewObject; }

// Finds a method through the object's own table: the first word of the object is the table's
// address, and entry n lies 4 * n bytes into it, so slot 3 is at byte 12. The object must not be
// 0.
uint32_t HeroSlot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// Copies a text into a bounded buffer of the game state, ending it with a zero.
void CopyIntoBuffer(uint32_t destination, uint32_t capacity, uint32_t text) {
  // One place is kept for the closing zero, so capacity must be at least 1; at 0 the unsigned
  // subtraction would wrap. The text is held in a host string before anything is written, so
  // source and destination may overlap.
  const std::string s = memory::ReadGuestCString(text, capacity - 1);
  memory::WriteGuestCString(destination, s, capacity);
}

}  // namespace

int32_t CmdViewFocusObject(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 1);
  // The script passes a whole number; it is scaled in double, rounded by the FPU helper and only
  // then narrowed to float. With a scale of 1.0, 250 becomes 250.0.
  const float distance = float(fpu::Round(c, double(ObjectArg(args, 2)) * kViewFocusScale()));
  // The view's focus takes the object itself: the first of the name, none leaves the view as it is.
  const uint32_t object = core::kFindObjectByName(c, name);
  camera::kViewStateStartTrackObject(c, ViewObject(), object, distance, kViewFocusHeight(), kViewFocusDuration(), 0, 0);
  return 0;
}
GUEST_ROUTINE(kCmdViewFocusObjectAt, CmdViewFocusObject, Cdecl);

// The mode is argument 1 and the name argument 2, the same order in which the view routine takes
// them.
int32_t CmdViewSetMode(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 2);
  camera::kViewStateSetMode(c, ViewObject(), ObjectArg(args, 1), name);
  return 0;
}
GUEST_ROUTINE(kCmdViewSetModeAt, CmdViewSetMode, Cdecl);

// The script puts the name last, after three numbers, while the camera routine wants it ahead of
// them; keep the two orders apart when editing.
int32_t CmdViewSetPointFlags(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 4);
  camera::kViewStateSetCameraPointAxes(c, ViewObject(), name, ObjectArg(args, 1), ObjectArg(args, 2), ObjectArg(args, 3));
  return 0;
}
GUEST_ROUTINE(kCmdViewSetPointFlagsAt, CmdViewSetPointFlags, Cdecl);

// As with the flags command, the name comes last in the script, here as argument 3, and moves to
// the front for the call.
int32_t CmdViewSetPointByte(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 3);
  camera::kViewStateSetCameraPointAxisValue(c, ViewObject(), name, ObjectArg(args, 1), ObjectArg(args, 2));
  return 0;
}
GUEST_ROUTINE(kCmdViewSetPointByteAt, CmdViewSetPointByte, Cdecl);

int32_t CmdViewGetMode(X86Context& c, uint32_t, uint32_t) { return int32_t(kGetMember52(c, ViewObject())); }
GUEST_ROUTINE(kCmdViewGetModeAt, CmdViewGetMode, Cdecl);

int32_t CmdSetViewDistance(X86Context& c, uint32_t, uint32_t args) {
  kSetViewDistanceLimit(c, float(ObjectArg(args, 1)));
  return 0;
}
GUEST_ROUTINE(kCmdSetViewDistanceAt, CmdSetViewDistance, Cdecl);

// Adds a named camera point behind and above the hero. With a distance of 100 and a heading whose
// cosine is 1 and sine 0, the point is at x - 100, y, z + 100, so it is about 141 units from the
// hero in a straight line.
int32_t CmdViewAddPointBehindHero(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 1);
  // Without a hero no point is added. The test must come before the method lookups below, which
  // read the hero's first word.
  const uint32_t hero = memory::Load32(PlayerSlotAt(0) + kSlotHero);
  if (hero == 0) return 0;
  const float d = kViewBehindHeroDistance();
  // The method returns the address of a position; p is a copy of it, so the arithmetic below does
  // not move the hero.
  math::Vec3f p = memory::Ref<math::Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, HeroSlot(hero, core::kSlotPosition), hero));
  p.z = float(fpu::Round(c, double(p.z) + d));
  // The 16-bit heading is reinterpreted as signed before the sine and cosine: 0xC000 becomes
  // -16384.
  const int16_t heading = int16_t(guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, HeroSlot(hero, core::kSlotHeading), hero));
  const double s = math::kSinAngle16(c, heading);
  const double co = math::kCosAngle16(c, heading);
  // The product is rounded on its own and the difference again; merging the two steps could change
  // the last bits of the result.
  p.x = float(fpu::Round(c, double(p.x) - fpu::Round(c, co * d)));
  p.y = float(fpu::Round(c, double(p.y) - fpu::Round(c, s * d)));
  // The heading handed over with the point comes from this second call, not from the value used
  // for the offset.
  const int16_t again = int16_t(guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, HeroSlot(hero, core::kSlotHeading), hero));
  camera::kViewStateAddCameraPoint(c, ViewObject(), name, p.x, p.y, p.z, again, 0);
  return 0;
}
GUEST_ROUTINE(kCmdViewAddPointBehindHeroAt, CmdViewAddPointBehindHero, Cdecl);

// The 0 in the third place means no text parameter; CmdRequestScreenWithText fills that place with
// its second name and otherwise makes the same request.
int32_t CmdRequestScreen(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kRequestModalScreen(c, NameArg(frame, module, args, 1), 1, 0, 0x1000);
  return 0;
}
GUEST_ROUTINE(kCmdRequestScreenAt, CmdRequestScreen, Cdecl);

int32_t CmdSetSessionText(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kSetSessionText(c, NameArg(frame, module, args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdSetSessionTextAt, CmdSetSessionText, Cdecl);

int32_t CmdRequestScreenWithText(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 1);
  const uint32_t parameter = NameArg(frame, module, args, 2);
  kRequestModalScreen(c, name, 1, parameter, 0x1000);
  return 0;
}
GUEST_ROUTINE(kCmdRequestScreenWithTextAt, CmdRequestScreenWithText, Cdecl);

// Turns any nonzero answer into exactly 1, so scripts can compare with 1.
int32_t CmdIsMoviePlaying(X86Context& c, uint32_t, uint32_t) { return platform::kIsMoviePlaying(c) != 0 ? 1 : 0; }
GUEST_ROUTINE(kCmdIsMoviePlayingAt, CmdIsMoviePlaying, Cdecl);

// Despite its name, the command calls the routine that reveals the whole map.
int32_t CmdRefreshTileMap(X86Context& c, uint32_t, uint32_t) {
  core::kRevealWholeMap(c);
  return 0;
}
GUEST_ROUTINE(kCmdRefreshTileMapAt, CmdRefreshTileMap, Cdecl);

int32_t CmdLoadPack(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  core::kLoadPackByName(c, NameArg(frame, module, args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdLoadPackAt, CmdLoadPack, Cdecl);

int32_t CmdSetOverlay(X86Context& c, uint32_t, uint32_t args) {
  kSetOverlayBit(c, ObjectArg(args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdSetOverlayAt, CmdSetOverlay, Cdecl);

int32_t CmdAdjustScreenFade(X86Context& c, uint32_t, uint32_t args) {
  kStepScreenFade(c, ObjectArg(args, 1));
  return kAdjustScreenFadeResult;
}
GUEST_ROUTINE(kCmdAdjustScreenFadeAt, CmdAdjustScreenFade, Cdecl);

int32_t CmdStartScreenEffect(X86Context& c, uint32_t, uint32_t args) {
  // The third argument, 4 * 3 bytes into args, already holds float bits, unlike the first two,
  // which are integers to convert. Converting it like them would turn 1.0, stored as 0x3F800000,
  // into 1065353216.0.
  const float third = memory::LoadF32(args + 12);
  kStartScreenEffect(c, float(ObjectArg(args, 1)), float(ObjectArg(args, 2)), third);
  return 0;
}
GUEST_ROUTINE(kCmdStartScreenEffectAt, CmdStartScreenEffect, Cdecl);

int32_t CmdResetPresentation(X86Context& c, uint32_t, uint32_t) {
  kResetPresentationState(c);
  return 0;
}
GUEST_ROUTINE(kCmdResetPresentationAt, CmdResetPresentation, Cdecl);

int32_t CmdGetOverlayStateWord(uint32_t, uint32_t) { return SessionOverlayStateWord; }
GUEST_ROUTINE(kCmdGetOverlayStateWordAt, CmdGetOverlayStateWord, Cdecl);

int32_t CmdGetPresentationWordB(uint32_t, uint32_t) { return PresentationWordB; }
GUEST_ROUTINE(kCmdGetPresentationWordBAt, CmdGetPresentationWordB, Cdecl);

int32_t CmdSetFlagE(uint32_t, uint32_t) {
  PresentationFlagE = 1;
  return 0;
}
GUEST_ROUTINE(kCmdSetFlagEAt, CmdSetFlagE, Cdecl);

int32_t CmdBeginPlayerModeOff(X86Context& c, uint32_t, uint32_t) {
  kBeginPlayerMode(c, 0);
  return 0;
}
GUEST_ROUTINE(kCmdBeginPlayerModeOffAt, CmdBeginPlayerModeOff, Cdecl);

// Sets the start bytes, session words and level flag before entering the progress state, so that
// the routine called last finds them in place.
int32_t CmdBeginLevelState(X86Context& c, uint32_t, uint32_t) {
  memory::Store8(kLevelStartBytes + 0, 0);
  memory::Store8(kLevelStartBytes + 1, 0);
  memory::Store8(kLevelStartBytes + 2, 1);
  SessionOverlayStateWord = 1;
  PresentationWordA = 1;
  // Indexed by level number: level 1 gives 8 and level 4 gives 64, while entry 0 only fills the
  // place. The range test below keeps other levels out of the table, and the OR keeps bits already
  // set: 8 with level 3 added is 40.
  static constexpr uint32_t kLevelBits[] = {0, 8, 16, 32, 64};
  const int32_t level = LevelNumber;
  if (level >= 1 && level <= 4) LevelFlagsWord = LevelFlagsWord | kLevelBits[level];
  core::kEnterProgressState5(c);
  return 0;
}
GUEST_ROUTINE(kCmdBeginLevelStateAt, CmdBeginLevelState, Cdecl);

// Answers 1 when the caller must drop its action and 0 when it may go on. The answer is 0 whenever
// the session is not paused or there is no current player.
int32_t ConfirmLeaveWhilePaused(X86Context& c) {
  const int32_t player = CurrentPlayerIndex;
  if (SessionPauseByte == 0 || player == -1) return 0;
  // Only players 0 and 1 have a countdown; any other index is treated as having none running.
  if (player < 0 || player > 1) return 0;
  // The countdowns are 16-bit words side by side, so player 1 has the one at byte 2. The index
  // must be checked before this address is formed.
  const uint32_t window = kPlayerConfirmCountdowns + 2 * uint32_t(player);
  if (memory::Load16(window) == 0 || SessionActivePlayers < 2) {
    memory::Store16(window, uint16_t(kConfirmWindowFrames));
    return 0;
  }
  // The check decides only whether the message is shown; the answer is 1 either way.
  if (core::kReturnsOne(c) != 0)
    kShowTimedText(c, platform::kLookupOrDefault(c, kConfirmLeaveKey), kConfirmMessageFrames, 0, 0);
  return 1;
}
GUEST_ROUTINE(kConfirmLeaveWhilePausedAt, ConfirmLeaveWhilePaused, Cdecl);

int32_t CmdSetPendingOption(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t text = NameArg(frame, module, args, 1);
  // A nonzero override byte skips the confirmation altogether, so the countdown is not touched
  // either. This line must stay ahead of the next two steps: when the request is held back, the
  // view's mode state and the pending text remain as they were.
  if (OptionOverrideByte == 0 && ConfirmLeaveWhilePaused(c) == 1) return 0;
  kViewCmdClearModeStateIfFlagged(c, 0);
  // A text too long for the pending buffer is cut to kPendingOptionSize - 1 bytes, with no sign of
  // it in the answer.
  CopyIntoBuffer(kPendingOptionText, kPendingOptionSize, text);
  return 0;
}
GUEST_ROUTINE(kCmdSetPendingOptionAt, CmdSetPendingOption, Cdecl);

int32_t CmdBeginProgressSave(X86Context& c, uint32_t, uint32_t) {
  platform::kBeginProgressSave(c);
  return 0;
}
GUEST_ROUTINE(kCmdBeginProgressSaveAt, CmdBeginProgressSave, Cdecl);

// A progress state of -1 counts as unset; any other value, 0 included, answers 0.
int32_t CmdIsGameStateCodeUnset(X86Context& c, uint32_t, uint32_t) { return core::kGetProgressState(c) == -1 ? 1 : 0; }
GUEST_ROUTINE(kCmdIsGameStateCodeUnsetAt, CmdIsGameStateCodeUnset, Cdecl);

}  // namespace script
