/*
 * Runs the front end's frame: reads the pads, acts on pending screen requests, feeds one key event
 * to the movies of the current level list, and draws them. FrontEndUpdate does the checks that can
 * end the frame early and then calls FrontEndHandleInput, while drawing comes in separately
 * through FrontEndDrawCallback. The steps share guest globals, above all FrontEndLevelList,
 * FrontEndMode, FrontEndActivePort and FrontEndKeyCondition, and the mode decides which pads and
 * button sequences count. A list of 0 turns both update and draw off.
 */
#include "title/frontend/front_end_update.h"

#include <array>
#include <utility>

#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/memory.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/draw_context.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_sprite.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/hud/entries.h"
#include "title/libs/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;
using UpdateRegisters = guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>;

constexpr Entry<kGetSessionBusyByteAt, Cdecl, uint8_t()> kUpdateSessionBusy;
constexpr Entry<kGameSkipMediaAt, Cdecl, void()> kUpdateSkipMedia;
constexpr Entry<kGameRequestMediaAt, Cdecl, void(uint32_t name)> kUpdateRequestMedia;
constexpr Entry<kFrontEndReturnAt, Cdecl, void(int32_t screen)> kUpdateReturn;
constexpr Entry<kPollFrontEndKeyAt, Cdecl, int32_t()> kUpdatePollKey;
constexpr Entry<kSwfTimelineHandleEventAt, Thiscall, uint8_t(uint32_t self, int32_t event)> kUpdateHandleEvent;
constexpr Entry<kSwfTimelineTickAt, Thiscall, void(uint32_t self)> kUpdateTick;
// Takes its two arguments in ecx and edx instead of on the stack, hence the separate convention
// type.
constexpr Entry<d3d::kWriteRegisterImageAt, UpdateRegisters, void(uint32_t method, uint32_t value)> kUpdateWriteRegister;
constexpr Entry<d3d::kSetRenderState139At, Stdcall, void(uint32_t value)> kUpdateRenderState139;
constexpr Entry<d3d::kSetRenderState142At, Stdcall, void(uint32_t value)> kUpdateRenderState142;
constexpr Entry<d3d::kSetRenderState147At, Stdcall, void(uint32_t value)> kUpdateRenderState147;
constexpr Entry<kSelectPlainVertexProgramAt, Cdecl, void()> kUpdatePlainProgram;
constexpr Entry<kSwfDrawContextResetAt, Cdecl, void(uint32_t list, uint32_t matrix, uint32_t transform)>
    kUpdateResetContext;
constexpr Entry<kSwfInstanceDrawAt, Thiscall, void(uint32_t self)> kUpdateDrawInstance;

constexpr uint32_t kSkipButton = 0x1000;
// Either bit is enough, since the mask 0x1008 is tested for a non-zero result.
constexpr uint32_t kJoinButtons = 0x1000 | 0x0008;
constexpr uint32_t kModifier = 0x8000;
constexpr uint32_t kSecondModifier = 0x0400;
constexpr int32_t kSaveRequestOldest = 20;
constexpr int32_t kSaveRequestError = 23;
constexpr int32_t kVoiceLineSequence = 2;

// Returns a copy, so held and pressed stay consistent for the caller however long it works with
// them.
FrontEndPad UpdatePad(X86Context& c, int32_t port) {
  FrontEndPad pad{};
  memory::CopyFromGuest(&pad, camera::kGetPadState(c, port), sizeof pad);
  return pad;
}

// The returned reference points into guest memory, so a sequence's progress lasts from frame to
// frame. There is one byte for each port, 0 to 3.
uint8_t& UpdateCombo(int32_t port) { return memory::Ref<uint8_t>(kFrontEndComboState + uint32_t(port)); }

// A pad sequence's next state: each step moves one state on, anything else starts again.
uint8_t UpdateStep(uint8_t state, uint8_t from) { return state == from ? uint8_t(from + 1) : 0; }

// The entered menu: with the modifier held, 0x0002, 0x0001, 0x0008 and then 0x4000 on one
// player's pad plays that hero's voice line. A held modifier blocks the keys of the step.
bool UpdateEnteredSequences(X86Context& c) {
  // Turns false as soon as one player holds the modifier, which blocks the key poll for all
  // players in this frame.
  bool poll = true;
  for (int32_t player = 0; player < state::PlayerCount; ++player) {
    const FrontEndPad pad = UpdatePad(c, player);
    uint8_t& s = UpdateCombo(player & 3);
    // Letting go of the modifier loses the progress, so the whole sequence has to be entered in
    // one hold.
    if ((pad.held & kModifier) == 0) {
      s = 0;
      continue;
    }
    // A frame with none of these buttons keeps the state. In order, the presses take it 0, 1, 2,
    // 3, and 0x4000 then fires at 3. A wrong press gives 0, even when it is 0x0002 itself: at
    // state 2 it yields 0, not 1.
    if (pad.pressed & 0x0002) {
      s = UpdateStep(s, 0);
    } else if (pad.pressed & 0x0001) {
      s = UpdateStep(s, 1);
    } else if (pad.pressed & 0x0008) {
      s = UpdateStep(s, 2);
    } else if (pad.pressed & 0x4000) {
      if (s == 3) {
        // With a single player the voice belongs to GameMenuPlayer; otherwise it follows the port
        // of the player who entered the sequence.
        const int32_t who = state::PlayerCount == 1 ? GameMenuPlayer.Get() : camera::kGetPlayerPort(c, player);
        script::kPlayHeroVoiceLine(c, who, kVoiceLineSequence);
      }
      s = 0;
    }
    FrontEndKeyCondition = 0;
    poll = false;
  }
  return poll;
}

// The opened front end: with the modifier held on the active pad, 0x0002, 0x0001, 0x0008 and
// then 0x0010 asks for the media.
bool UpdateOpenedSequence(X86Context& c) {
  // No pad drives the menu yet, so there is no record to read and the normal key poll goes on.
  if (FrontEndActivePort == -1) return true;
  const FrontEndPad pad = UpdatePad(c, FrontEndActivePort);
  // Progress is kept in byte 0 whichever port is active. The entered menu uses the same byte for
  // its first player.
  uint8_t& s = UpdateCombo(0);
  if ((pad.held & kModifier) == 0) {
    s = 0;
    return true;
  }
  if (pad.pressed & 0x0002) {
    s = UpdateStep(s, 0);
  } else if (pad.pressed & 0x0001) {
    s = UpdateStep(s, 1);
  } else if (pad.pressed & 0x0008) {
    s = UpdateStep(s, 2);
  } else if (pad.pressed & 0x0010) {
    // The last button resets the state whether or not the sequence was complete, so asking again
    // takes all four presses again.
    if (s == 3) kUpdateRequestMedia(c, kFrontEndMediaName);
    s = 0;
  }
  FrontEndKeyCondition = 0;
  return false;
}

// The registers of the menus' fixed render state, and the library's cached copies of those it
// keeps.
void UpdateWriteFixedRegister(X86Context& c, uint32_t method, uint32_t value) {
  kUpdateWriteRegister(c, kRegisterMethodBase + method, value);
  // A negative answer means the library keeps no copy of this register. For the others the copy is
  // written too, so it agrees with what the hardware was told.
  const int32_t state = SwfRenderStateOfMethod(method);
  if (state >= 0) memory::Store32(d3d::kRenderStateTable + 4 * uint32_t(state), value);
}

}  // namespace

// The order matters: media play shuts out everything else, the save notice comes before the screen
// request, and a request that leaves the menu ends the frame before any movie is touched.
void FrontEndUpdate(X86Context& c) {
  if (FrontEndLevelList == 0) return;
  if (kUpdateSessionBusy(c) != 0) {
    // Media play: only the driving pad's start button, which skips it. With no driving pad
    // there is no record to read.
    const int32_t port = FrontEndActivePort;
    if (port >= 0 && port < 4 && (UpdatePad(c, port).pressed & kSkipButton) != 0) kUpdateSkipMedia(c);
    return;
  }
  // Polled before the request test because a finished save cancels the screen, which raises a
  // request that can then be handled in this same frame.
  FrontEndPollSaveNotice(c);
  if (FrontEndScreenRequestPending != 0) {
    const uint8_t mode = FrontEndMode;
    // Starting the game or returning drops the current level list, so both branches leave at once
    // instead of going on to the input step. The requested screen is reset only after the call
    // that takes it as its argument.
    if (mode == kFrontEndShown) {
      session::kFrontEndStartGame(c, FrontEndRequestedScreen);
      FrontEndRequestedScreen = -1;
      return;
    }
    if (mode == 0 || mode == 1) {
      kUpdateReturn(c, FrontEndRequestedScreen);
      FrontEndRequestedScreen = -1;
      return;
    }
    // An entered menu keeps running: the request is dropped.
    script::kEnsureTextTables(c, false);
    // Unlike the two branches above, this one goes on to the input step below.
    FrontEndScreenRequestPending = 0;
  } else if (FrontEndMode == 0 && FrontEndActivePort == -1) {
    // Waiting for a player: the pad that presses start or 0x0008 becomes port 0.
    for (int32_t port = 0; port < 4; ++port) {
      if (UpdatePad(c, port).pressed & kJoinButtons) {
        FrontEndActivePort = 0;
        // Moves the joining pad to port 0, where the menu reads it: a press on pad 2 swaps ports 2
        // and 0, and the active port stays 0.
        platform::kSwapPadPorts(c, port, 0);
      }
    }
  }
  // Set once, before the movies are handled, so events and ticks in this frame work with one time.
  SwfCurrentTime = platform::kGetElapsedTime(c);
  FrontEndHandleInput(c, FrontEndLevelList);
  if (FrontEndLoadingDisplay != 0) mainloop::kScrollTextPanelScroll(c, kFrontEndLoadingDisplay);
}
GUEST_ROUTINE(kFrontEndUpdateAt, FrontEndUpdate, guest::Cdecl);

// Settles on one key for the frame, or 0 when a held modifier blocks it, and passes the same value
// to each level. Modes without a case of their own go straight to the poll.
void FrontEndHandleInput(X86Context& c, uint32_t list) {
  if (kUpdateSessionBusy(c) != 0) return;
  bool poll = true;
  switch (FrontEndMode) {
    case kFrontEndShown:
      for (int32_t port = 0; port < 4; ++port) {
        const FrontEndPad pad = UpdatePad(c, port);
        // One connected pad holding this button is enough to keep keys from the shown screen,
        // whichever port drives it.
        if (pad.connected != 0 && (pad.held & kSecondModifier) != 0) {
          FrontEndKeyCondition = 0;
          poll = false;
        }
      }
      break;
    case kFrontEndEntered:
      poll = UpdateEnteredSequences(c);
      break;
    case 0:
      poll = UpdateOpenedSequence(c);
      break;
    default:
      break;
  }
  if (poll) FrontEndKeyCondition = kUpdatePollKey(c);
  // Every level gets the event before any level moves on.
  for (uint32_t level = list != 0 ? memory::Load32(list) : 0; level != 0; level = memory::Ref<SwfLevel>(level).next) {
    const uint32_t movie = memory::Ref<SwfLevel>(level).movie;
    const uint32_t timeline = memory::Ref<SwfMovie>(movie).currentTimeline;
    if (timeline == 0) continue;
    // Cleared before the event, so a goto state set while handling it is still there for the tick.
    SwfClearGotoStates(movie);
    kUpdateHandleEvent(c, timeline, FrontEndKeyCondition);
  }
  for (uint32_t level = list != 0 ? memory::Load32(list) : 0; level != 0; level = memory::Ref<SwfLevel>(level).next) {
    // The timeline is read again here because handling the event may have changed the movie's
    // current one.
    const uint32_t timeline = memory::Ref<SwfMovie>(memory::Ref<SwfLevel>(level).movie).currentTimeline;
    if (timeline != 0) kUpdateTick(c, timeline);
  }
  // Used up: the next frame starts with no key unless the poll finds one.
  FrontEndKeyCondition = 0;
}
GUEST_ROUTINE(kFrontEndHandleInputAt, FrontEndHandleInput, guest::Cdecl);

// Clears the root and its direct named children only; it does not go down into the children's own
// children.
void SwfClearGotoStates(uint32_t movie) {
  const uint32_t root = memory::Ref<SwfMovie>(movie).rootTimeline;
  if (root == 0) return;
  memory::Ref<SwfSpriteInstance>(root).gotoState = 0;
  for (uint32_t n = memory::Ref<SwfSpriteInstance>(root).namedChildren; n != 0; n = memory::Ref<SwfNamedChild>(n).next) {
    const uint32_t child = memory::Ref<SwfNamedChild>(n).child;
    if (child != 0) memory::Ref<SwfSpriteInstance>(child).gotoState = 0;
  }
}
GUEST_ROUTINE(kSwfClearGotoStatesAt, SwfClearGotoStates, guest::Cdecl);

// Does nothing until a notice is pending and the worker's queue is empty, and handles the outcome
// once.
void FrontEndPollSaveNotice(X86Context& c) {
  if (FrontEndSaveNoticePending == 0) return;
  // The save worker runs on its own thread: wait until its queue is empty.
  if (platform::kSaveDeviceRequest(c, kSaveRequestOldest, 0, 0) != 0) return;
  FrontEndSaveNoticePending = 0;
  // A non-zero result byte marks the save done and cancels the screen. Otherwise the error
  // request's answer is kept and done stays 0, with the screen left up.
  if (script::kSaveDeviceGetResultByte(c) != 0) {
    FrontEndSaveNoticeResult = 0;
    FrontEndSaveNoticeDone = 1;
    platform::kFrontEndCancelScreen(c);
  } else {
    FrontEndSaveNoticeResult = platform::kSaveDeviceRequest(c, kSaveRequestError, 0, 0);
    FrontEndSaveNoticeDone = 0;
  }
}
GUEST_ROUTINE(kFrontEndPollSaveNoticeAt, FrontEndPollSaveNotice, guest::Cdecl);

void FrontEndDrawCallback(X86Context& c) {
  if (FrontEndLevelList == 0) return;
  // The loading panel is drawn first, so the menu lies over it. While the session is busy only the
  // panel is drawn.
  if (FrontEndLoadingDisplay != 0) mainloop::kScrollTextPanelDraw(c, kFrontEndLoadingDisplay);
  if (kUpdateSessionBusy(c) == 0) FrontEndDraw(c, FrontEndLevelList);
}
GUEST_ROUTINE(kFrontEndDrawCallbackAt, FrontEndDrawCallback, guest::Cdecl);

// Sets the whole render state the movies rely on, draws the levels in list order, so later ones
// cover earlier ones, and then adds the hero drawing that goes with the mode.
void FrontEndDraw(X86Context& c, uint32_t list) {
  // Mask state is shared by the drawing code, so each pass starts with no masks and none being
  // built.
  SwfMaskCount = 0;
  SwfBuildingMask = 0;
  FrontEndRenderDevice = platform::kGetRenderDevice(c);
  kUpdateRenderState139(c, 0x1B02);
  UpdateWriteFixedRegister(c, 0x35C, 0);
  UpdateWriteFixedRegister(c, 0x344, 1);
  UpdateWriteFixedRegister(c, 0x348, 0);
  UpdateWriteFixedRegister(c, 0x354, 0x203);
  kUpdateRenderState142(c, 2);
  for (uint32_t stage = 0; stage < 4; ++stage) d3d8::kSetTexture(c, stage, 0);
  kUpdateRenderState147(c, 0);
  UpdateWriteFixedRegister(c, 0x304, 1);
  // Registers 0x344 and 0x348 were written above with 1 and 0. These later values are the ones in
  // force when the levels are drawn.
  UpdateWriteFixedRegister(c, 0x344, 0x302);
  UpdateWriteFixedRegister(c, 0x348, 0x303);
  UpdateWriteFixedRegister(c, 0x300, 1);
  UpdateWriteFixedRegister(c, 0x33C, 0x206);
  UpdateWriteFixedRegister(c, 0x340, 1);
  UpdateWriteFixedRegister(c, 0x37C, 0x1D01);
  UpdateWriteFixedRegister(c, 0x358, 0x01010101);
  kUpdatePlainProgram(c);
  core::kSetShaderStateIfChanged(c, 11);
  kSetColorTransformConstants(c, 0, 0, 0);
  for (uint32_t level = list != 0 ? memory::Load32(list) : 0; level != 0; level = memory::Ref<SwfLevel>(level).next) {
    // Opened inside the loop, so its guest stack space is given back after each level and does not
    // grow with the list. Each level also starts from identity values and takes nothing over from
    // the one before.
    guest::StackFrame frame(c);
    const uint32_t matrix = frame.Alloc(sizeof(SwfMatrix));
    const uint32_t transform = frame.Alloc(sizeof(SwfColorTransform));
    kSwfMatrixOpsSetIdentity(c, matrix);
    kSwfColorTransformOpsSetIdentity(c, transform);
    const uint32_t timeline = memory::Ref<SwfMovie>(memory::Ref<SwfLevel>(level).movie).currentTimeline;
    kUpdateResetContext(c, timeline, matrix, transform);
    kUpdateDrawInstance(c, timeline);
  }
  // Leaves the menus' shader state 11 before the hero drawing below.
  core::kSetShaderStateIfChanged(c, 1);
  if (FrontEndMode == kFrontEndEntered) {
    hud::kDrawHeroView(c);
  } else if (FrontEndMode == 0) {
    mainloop::kHeroSelectDraw(c);
  }
}
GUEST_ROUTINE(kFrontEndDrawAt, FrontEndDraw, guest::Cdecl);

}  // namespace frontend
