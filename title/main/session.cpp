/*
 * Runs the title from start-up through an endless series of sessions. TitleMain brings up the
 * systems, packs, fonts and pictures, then repeats SessionLoop, which starts a session, draws
 * frames until SessionEndRequest is set, and ends it. Each frame runs up to two GameStep passes
 * and then the once-per-frame work: callbacks, audio, streaming and drawing. A requested level
 * name makes a frame stop in ChangeLevel until streaming settles. The phases talk through guest
 * globals, mainly SessionEndRequest, StreamingWaitCount, FrameCountdown and GameTick, so the order
 * in which these are reset matters.
 */
#include "title/main/session.h"

#include "host/runtime/bind.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/main/frame.h"
#include "title/core/guest_text.h"
#include "title/core/missing_items.h"
#include "title/main/guest_strings.h"
#include "title/main/modal_screens.h"
#include "title/math/constants.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;

// Frame machinery and modal screens.
constexpr Entry<0x3A17B, Cdecl, void(uint32_t skip, uint32_t match)> kSessionRunFrameCallbacks;
constexpr Entry<0x3A11F, Cdecl, int32_t()> kSessionUpdateStepCount;
constexpr Entry<0x3A12F, Cdecl, void(int32_t index)> kSessionSetStepIndex;
constexpr Entry<0x3A0E5, Cdecl, void(uint8_t input)> kSessionSetDisplayLatchInput;
constexpr Entry<0x222F7, Cdecl, void()> kSessionRunModalScreen;

// Game-session services, game state, text, audio, drawing.
constexpr Entry<0x105137, Cdecl, uint32_t(uint32_t name)> kOptionQuery;
constexpr Entry<0x3E9D4, Cdecl, void(uint8_t restart, uint8_t second)> kStartGameSession;
constexpr Entry<0x1B1B1, Cdecl, void()> kHeroSelectReset;

// Loading display.
constexpr Entry<0x1FE19, Cdecl, void()> kEnterLevel;
constexpr Entry<0x1FA72, Cdecl, void()> kStopLoadingThread;

GUEST_IMAGE_VALUE(float, kDecayFactor, 0x1B4FB4);
GUEST_IMAGE_VALUE(float, kRiseStep, 0x1B4FB0);
GUEST_IMAGE_VALUE(float, kLoadingMusicAttenuation, 0x1B49C0);

constexpr uint32_t kViewStatePointer = 0x2C2FA4;
constexpr uint32_t kStartupStringWord = 0x2ADFA0;
constexpr uint32_t kPortCompanions = 0x3169F0;
constexpr uint32_t kPortRecordBytes = 56;
GUEST_GLOBAL(int32_t, ButtonHoldTimer, 0x2C44F4);
GUEST_GLOBAL(int32_t, ButtonHoldPause, 0x2C44F8);
// Leaves out bits 20 to 23, so a port holding only those buttons counts as released.
constexpr uint32_t kHeldButtonsThatCount = 0xFF0FFFFF;

// The session's own frame callbacks, in the order they are registered.
struct SessionCallback {
  uint32_t handler;
  int32_t order;
  uint32_t name;
  uint32_t mask;
};
// Position matters as well as order: StartSession does part of its setup right after the entry at
// index 1, so a new entry placed before that moves the setup to another callback.
constexpr SessionCallback kSessionCallbacks[] = {
    {0x7AB88, 64, 0x1B5090, 1},   {0x77EBB, 0, 0x1B5084, 2},  {0x45850, 0, 0x1B5070, 0},
    {0x1FC59, 1000, 0x1B5064, 0}, {0x47138, 1, 0x1B5054, 0},  {0x1496D5, 998, 0x1B5044, 0},
    {0x14959E, 999, 0x1B5034, 1}, {0x64565, 1005, 0x1B5028, 1},
};
GUEST_HANDED_ENTRIES(kSessionCallbacks, &SessionCallback::handler, "frame callback", void(), guest::Cdecl);

// Level groups by the first three letters of the level name, and the level factors of
// modes 4 and 5 by group: the case table holds one of the switch's case addresses, each of
// which loads one float of the image.
constexpr uint32_t kLevelPrefixes[] = {0x1B5024, 0x1B5020, 0x1B501C, 0x1B5018, 0x1B5014, 0x1B5010,
                                       0x1B500C, 0x1B5008, 0x1B5004, 0x1B5000, 0x1B4FFC};
// Both tables hold 4-byte words indexed by group - 1. The mode-5 table starts 44 bytes below this
// one, room for exactly 11 words, one for each group.
constexpr uint32_t kModeFourCases = 0x21460;
constexpr uint32_t kModeFiveCases = 0x21434;
struct LevelFactorCase {
  uint32_t code;
  uint32_t value;
};
constexpr LevelFactorCase kLevelFactorCases[] = {
    {0x21077, 0x1B4B2C}, {0x21081, 0x1B4FE0}, {0x2108B, 0x1B4FDC}, {0x21095, 0x1B4FD8}, {0x2109F, 0x1B4FD4},
    {0x210A9, 0x1B4FD0}, {0x210B3, 0x1B4B34}, {0x210BD, 0x1B4FCC}, {0x20FEF, 0x1B4B28}, {0x20FFC, 0x1B4FF8},
    {0x21009, 0x1B4FF4}, {0x21016, 0x1B4FF0}, {0x21023, 0x1B3E48}, {0x21030, 0x1B4A68}, {0x2103D, 0x1B4FEC},
    {0x2104A, 0x1B4FE8}, {0x21057, 0x1B4FE4},
};

bool NameIsEmpty(uint32_t text) { return memory::Load8(text) == 0; }

// Unsigned 32-bit arithmetic wraps, which the generator relies on. From 0, the state StartSession
// sets, one step gives 1013904223.
void AdvanceSessionRandom() { SessionRandomState = SessionRandomState * 1664525u + 1013904223u; }

float LevelFactorOfCase(X86Context& c, uint32_t code) {
  for (const LevelFactorCase& k : kLevelFactorCases)
    if (k.code == code) return memory::LoadF32(k.value);
  runtime::Trap(&c, c.eip, "level factor switch: %08X is none of its cases", code);
}

// Picks the damage factor for the current level. Only modes 4 and 5 use the level group; modes 1
// and 2 give a constant, mode 3 compares the whole name, and other modes give one.
float LevelFactor(X86Context& c) {
  char prefix[4] = {};
  for (uint32_t i = 0; i < 3; ++i) {
    prefix[i] = char(memory::Load8(kCurrentLevelName + i));
    // A name shorter than three letters stops here, with the zero already stored, so bytes after
    // the name are not read.
    if (prefix[i] == 0) break;
  }
  // No match leaves group 11, the same group as the last prefix, so the index group - 1 stays
  // within 0 to 10.
  int32_t group = 11;
  for (int32_t k = 0; k < 11; ++k) {
    bool equal = true;
    for (uint32_t i = 0;; ++i) {
      const uint8_t a = core::ToLower(memory::Load8(kLevelPrefixes[k] + i));
      // prefix holds four bytes, the last of them zero; the bound gives 0 beyond it. Equal means
      // the whole strings agree without regard to case: a level named XYZ7 is cut to XYZ and
      // matches a listed xyz, but not a listed xy.
      const uint8_t b = i < 4 ? core::ToLower(uint8_t(prefix[i])) : 0;
      if (a != b) {
        equal = false;
        break;
      }
      if (a == 0) break;
    }
    if (equal) {
      group = k + 1;
      break;
    }
  }
  switch (GameMode.Get()) {
    case 1:
      return memory::LoadF32(0x1B49DC);
    case 2:
      return math::kOne();
    case 3:
      return memory::LoadF32(core::GuestStricmp(kCurrentLevelName, 0x1B4EC0) == 0 ? 0x1B49FC : 0x1B4FC8);
    case 4:
      return LevelFactorOfCase(c, memory::Load32(kModeFourCases + 4 * uint32_t(group - 1)));
    case 5:
      return LevelFactorOfCase(c, memory::Load32(kModeFiveCases + 4 * uint32_t(group - 1)));
    default:
      return math::kOne();
  }
}

void ApplyLevelFactor(X86Context& c, float s) {
  kSetDamageScale(c, s);
  kSetAttackScaleInverse(c, s);
}

// Takes the place of a normal frame while ChangeLevel waits: it draws and keeps audio and
// streaming going but runs no GameStep. The streaming calls belong here because the loop in
// ChangeLevel does nothing else to move the loading forward.
void StreamingWaitPass(X86Context& c) {
  const uint32_t view = memory::Load32(kViewStatePointer);
  if (view != 0) camera::kUpdateViewState(c, view);
  audio::kDuckMusic(c, kLoadingMusicAttenuation());
  audio::kUpdateAudioFrame(c);
  kSceneFrameDraw(c);
  core::kWaitForPackRead(c, 0);
  platform::kUpdateStreaming(c, -1);
  platform::kDecodeQueuedTextures(c);
}

// Streaming counts as settled after 10 quiet frames, or 1500 frames after the wait began.
void CountStreamingWait(X86Context& c) {
  // A busy frame refills the count, so the quiet frames have to be consecutive: 4 becomes 3 on a
  // quiet frame and goes back to the full count on a busy one. The limit is tested afterwards and
  // wins over a refill.
  StreamingWaitCount = platform::kIsStreamingBusy(c) != 0 ? kStreamingWaitFrames : StreamingWaitCount - 1;
  if (FrameCounter - StreamingWaitStart >= kWaitFrameLimit) StreamingWaitCount = 0;
}

void ChangeLevel(X86Context& c) {
  core::kSetPackFlag(c);
  kProcessLevelRequest(c);
  core::kClearPackFlag(c);
  if (NameIsEmpty(kRequestedLevelName)) return;
  core::kSetPackFlag(c);
  GameTick = 0;
  memory::Store32(0x44B610, 0);
  kDrawLoadingFrames(c, 0, 1);
  kEnterLevel(c);
  // Has to come before the loop below, which would otherwise not run a single pass while the count
  // is 0.
  StartStreamingWait();
  kScriptHookSetUpdate(c, script::kGetHudFrameManager(c));
  while (StreamingWaitCount != 0) {
    StreamingWaitPass(c);
    CountStreamingWait(c);
  }
  kStopLoadingThread(c);
  core::kClearPackFlag(c);
  ApplyLevelFactor(c, LevelFactor(c));
  kResetParticleSystem(c);
  if (camera::kIsInGame(c) == 0) platform::kSetIdentityGamma(c, 10);
  kSetFadeOffsets(c, -128, -128, -128, 0);
  if (camera::kIsInGame(c) == 0) DisplaySwitchA = 1;
  if (const uint32_t pack = core::kFindPack(c, 0x1B4FC0); pack != 0) {
    uint32_t entry = core::kFindPackEntryByExtension(c, pack, 0x1B4B0C, 0);
    if (entry == 0) entry = core::kFindPackEntryByExtension(c, pack, 0x1B4FB8, 0);
    if (entry != 0) {
      const uint32_t texture = memory::Load32(entry + 4);
      core::kPrepareTexture(c, texture);
      UseFallbackTexture(c, texture);
    } else {
      log::Print(log::kError, "game: the fallback texture pack holds no texture; the fallback stays as it was");
    }
  }
  // GameTick restarts once the wait is over. SessionFrame goes straight on to GameStep, whose
  // first callbacks therefore see tick 0; the increment follows them.
  GameTick = 0;
}

void StartSession(X86Context& c) {
  GameTick = 0;
  SessionRandomState = 0;
  SessionSecondRandomState = 0;
  memory::Store8(kCurrentLevelName, 0);
  memory::Store8(kThirdLevelName, 0);
  kSetUpPlayerMode(c);
  for (size_t i = 0; i < std::size(kSessionCallbacks); ++i) {
    const SessionCallback& k = kSessionCallbacks[i];
    core::kRegisterFrameCallback(c, k.handler, k.order, k.name, k.mask);
    // Clearing SessionEndRequest at this point rather than at the end of the function keeps a
    // request raised by the later start-up steps, and SessionLoop looks at it before the first
    // frame.
    if (i == 1) {
      SessionStartedByte = 1;
      SessionEndRequest = 0;
      core::kBeginLitFrame(c);
      memory::StoreF32(kDecayingScales, math::kOne());
      memory::StoreF32(kDecayingScales + 4, math::kOne());
    }
  }
  if (memory::Load32(kStartupStringWord) != 0) {
    script::kRunSessionStartString(c, memory::Load32(kStartupStringWord), memory::Load32(kStartupStringWord + 4));
    memory::Store32(kStartupStringWord, 0);
  }
  if (SessionStartSwitch != 0) {
    const uint8_t restart = (RestartByte != 0 || SecondRestartByte != 0) ? 1 : 0;
    kStartGameSession(c, restart, SessionStartSecondArgument);
    SessionStartSecondArgument = 0;
  }
  RestartByte = 0;
}

// SessionStartSwitch is set so that the next StartSession begins a game session. A restart request
// sets RestartByte and skips the countdown; any other request covers the changeover with a
// 10-frame countdown and its overlay.
void EndSession(X86Context& c) {
  SessionStartSwitch = 1;
  RestartByte = SessionEndRequest == kRestartRequest ? 1 : 0;
  if (SessionEndRequest != kRestartRequest) StartFrameCountdown(10, 1);
  platform::kPlatformNotify(c, 4);
  memory::Store32(0x2C451C, 0);
  memory::Store32(0x2C4524, 0);
  memory::Store8(0x2C4528, 0);
  kTearDownLevel(c);
  core::kUnloadPacksAtOrBelow(c, 10);
  kUnregisterHudCallbacks(c);
  memory::Store8(0x3D5A88, 0);
  OverlayState = 0;
  memory::Store32(0x2AFD54, 0);
  platform::kEndSessionStep(c);
}

// One drawn frame after the checks that come before it. False when the session ends.
bool SessionFrame(X86Context& c) {
  while (kIsModalScreenPending(c) != 0) kSessionRunModalScreen(c);
  if (SessionEndRequest != 0) return false;
  if (FrontEndResetSwitch != 0 && camera::kIsInGame(c) == 0 && HeroSelectRequest != 0) kHeroSelectReset(c);
  if (VoiceCountdown > 0 && OverlayState == 0 && SessionGate == 0) {
    VoiceCountdown = VoiceCountdown - 1;
    // The line plays on the step from 2 to 1, and the next frame takes the count to 0 silently. A
    // count set directly to 1 plays nothing.
    if (VoiceCountdown == 1 && PlayerSlotCount > 0) {
      AdvanceSessionRandom();
      // Uses the upper half of the state: after 1013904223 that is 15470, and with two slots 15470
      // % 2 picks slot 0. The test for a positive slot count keeps the modulus from dividing by
      // zero.
      script::kPlayHeroVoiceLine(c, int32_t((SessionRandomState >> 16) % uint32_t(PlayerSlotCount.Get())), 0);
    }
  }
  if (!NameIsEmpty(kRequestedLevelName)) ChangeLevel(c);

  // PlayClearColour is used only while no gate, wait or countdown is active; otherwise the frame
  // begins with 0x80000000.
  const bool plain = SessionGate == 0 && StreamingWaitCount == 0 && FrameCountdown == 0 && ClearColourGate == 0;
  kBeginFrame(c, plain ? PlayClearColour.Get() : 0x80000000u, 0);
  int32_t steps = kSessionUpdateStepCount(c);
  // Bounds the work of a late frame: a count of 5 still runs two steps, so game time falls behind
  // in that frame instead.
  if (steps > 2) steps = 2;
  platform::kUpdateControllers(c);
  GameStep(c, steps, 0);
  kSessionRunFrameCallbacks(c, 0, 1);

  if (FrameCountdown != 0) {
    DisplaySwitchA = 0;
    DisplaySwitchB = 0;
    if (CountdownOverlay != 0) platform::kDrawLoadingOverlay(c, 1);
    // A busy frame holds this countdown where it is, unlike the streaming wait, which starts over.
    // From 10 it takes ten frames without streaming to reach 0.
    if (platform::kIsStreamingBusy(c) == 0) {
      FrameCountdown = FrameCountdown - 1;
      camera::kLimitFadeLevel(c, 64);
      if (FrameCountdown == 0) {
        if (camera::kIsInGame(c) == 0) DisplaySwitchA = 1, DisplaySwitchB = 1;
        CountdownOverlay = 0;
      }
    }
    if (FrameCounter - FrameCountdownStart >= kWaitFrameLimit) {
      FrameCountdown = 0;
      camera::kLimitFadeLevel(c, 64);
    }
    platform::kClearColorTarget(c);
  }

  script::kUpdateMusicCountdown(c);
  audio::kUpdateAudioFrame(c);
  core::kWaitForPackRead(c, 0);
  platform::kUpdateStreaming(c, -1);
  platform::kDecodeQueuedTextures(c);

  if (StreamingWaitCount != 0) {
    CountStreamingWait(c);
    if (FrameCounter >= 3) {
      platform::kClearColorTarget(c);
      if (StreamingWaitCount == 0) {
        kSetFadeOffsets(c, -128, -128, -128, 0);
        GammaLevel = 0;
      }
    }
  }
  kEndFrame(c, 0, camera::kIsInGame(c) == 0 ? 1 : 0);

  const float one = math::kOne();
  for (uint32_t at : {kDecayingScales, kDecayingScales + 4}) {
    const float v = memory::LoadF32(at);
    // Shrinks the distance to one: with a factor f, a scale of 3 becomes 1 + 2f. Scales at or
    // below one are left alone.
    if (v > one) memory::StoreF32(at, (v - one) * kDecayFactor() + one);
  }
  for (uint32_t at : {kRisingScales, kRisingScales + 4}) {
    const float v = memory::LoadF32(at);
    if (v < one) {
      const float raised = v + kRiseStep();
      memory::StoreF32(at, raised > one ? one : raised);
    }
  }
  return SessionEndRequest == 0;
}

// The start-up's fonts and pictures, found with FindPackItem (third word 1). One a pack does
// not hold leaves a blank where the title draws it, and is named.
constexpr const char* kStartupFont = "font";
constexpr const char* kStartupPicture = "picture";
uint32_t StartupItem(X86Context& c, const char* kind, uint32_t pack, uint32_t item) {
  return core::FindExpectedPackItem(c, "start-up", kind, pack, item);
}

}  // namespace

uint32_t TitleMain(X86Context& c) {
  core::kSetPackFlag(c);
  platform::kCreateSoundDevice(c);
  platform::kPlatformNotify(c, 0);
  InitGameSystems(c, math::kOne());
  kSessionSetDisplayLatchInput(c, 0);
  LanguageIndex = platform::kGetTitleLanguage(c);
  if (LanguageOverride != -1) LanguageIndex = LanguageOverride.Get();

  core::kLoadPackByName(c, 0x1B5204);
  memory::Store32(0x2C3004, StartupItem(c, kStartupFont, 0x1B5204, 0x1B51F0));
  memory::Store32(0x2C3008, StartupItem(c, kStartupFont, 0x1B5204, 0x1B51E0));
  memory::Store32(0x2C300C, StartupItem(c, kStartupFont, 0x1B5204, 0x1B51CC));
  DefaultFont = memory::Load32(0x2C3008);
  kDrawLoadingFrames(c, 0, 0);

  // One centred start-up picture.
  core::kLoadPackByName(c, 0x1B51BC);
  const uint32_t picture = StartupItem(c, kStartupPicture, 0x1B51BC, 0x1B51AC);
  kBeginFrame(c, 0x80000000u, 0);
  // Width and height are signed 16-bit words at +0 and +2. On a 640-wide display a picture 100
  // wide starts at 320 - 50 = 270.
  const int32_t w = int16_t(memory::Load16(picture)), h = int16_t(memory::Load16(picture + 2));
  const int32_t x = core::kGetDisplayWidth(c) / 2 - w / 2;
  const int32_t y = core::kGetDisplayHeight(c) / 2 - h / 2;
  kDrawSpriteEntry(c, picture, x, y, 5, 0x80808080);
  kEndFrame(c, 0, 1);
  core::kUnloadPack(c, core::kFindPack(c, 0x1B51BC));

  memory::Store8(kRequestedLevelName, 0);
  memory::Store8(kCurrentLevelName, 0);
  memory::Store8(kThirdLevelName, 0);
  SessionStartSwitch = 1;
  core::kLoadPackByName(c, 0x1B519C);
  core::kLoadPackByName(c, 0x1B518C);
  StartupPacksLoaded = 1;
  platform::kUpdateControllers(c);
  kInitSessionServices(c);
  kInitHudHandles(c);
  core::kInitProgressState(c, 0);
  kInstallSpawnHooks(c);
  // This only files the request: SessionFrame sees the name and starts ChangeLevel if it is not
  // empty.
  GuestTextCopy(kRequestedLevelName, 0x1B4A98, kLevelNameBytes);
  // Sessions unload the packs at levels up to 10, so raising these to 100 and the next group to 50
  // keeps them loaded across sessions.
  core::kRaisePackLevels(c, 100);
  HudPicturePack = core::kLoadPackByName(c, 0x1B47DC);
  for (uint32_t pack : {0x1B5180u, 0x1B5170u, 0x1B5164u, 0x1B5158u, 0x1B514Cu, 0x1B513Cu, 0x1B5130u})
    core::kLoadPackByName(c, pack);
  core::kRaisePackLevels(c, 50);
  memory::Store32(0x2C2FBC, StartupItem(c, kStartupPicture, 0x1B5114, 0x1B5120));
  memory::Store32(0x2AFAC8, StartupItem(c, kStartupPicture, 0x1B5114, 0x1B5108));
  const std::pair<uint32_t, uint32_t> hudPictures[] = {{0x2C2FD8, 0x1B50FC}, {0x2C2FD4, 0x1B50F0}, {0x2C2FD0, 0x1B50E4},
                                                       {0x2C2FCC, 0x1B50D4}, {0x2C2FC8, 0x1B50C8}, {0x2C2FC4, 0x1B50BC},
                                                       {0x2C2FC0, 0x1B50B0}};
  for (const auto& [word, item] : hudPictures) memory::Store32(word, StartupItem(c, kStartupPicture, 0x1B47DC, item));
  GammaLevel = 5;
  if (StartupExitSwitch != 0) {
    StartupExitByte = 1;
    return 0;
  }
  if (kOptionQuery(c, 0x1B50A8) != 0) memory::Store8(0x316AC2, 1);
  PlayerSlotCount = 2;
  ModalPortsToPoll = 1;
  core::kClearPackFlag(c);
  for (;;) {
    core::kUnloadPacksAtOrBelow(c, 5);
    SessionLoop(c);
  }
}
GUEST_ROUTINE(0x2148C, TitleMain, guest::Cdecl);

void InitGameSystems(X86Context& c, float musicLevel) {
  if (kPowerReturnZero(c) == 1) GammaLevel = 0;
  {
    // The size is passed back through a 4-byte slot on the guest stack, read after the allocation
    // call. The inner block gives the slot back before the rest of the set-up runs.
    guest::StackFrame frame(c);
    const uint32_t size = frame.Alloc(4);
    const uint32_t arena = platform::kAllocTitleHeap(c, size);
    const uint32_t alignment = platform::kGetHeapSetupValue(c);
    core::kMemoryInitDefault(c, arena, memory::Load32(size), alignment);
  }
  SessionRandomState = 0;
  platform::kCreateRenderDevice(c);
  platform::kInitControllers(c);
  core::kInitPackReader(c);
  math::kBuildNoiseTable(c);
  const uint32_t w = memory::Load32(0x2AFCE0);
  kResetTextureCache(c, w, 0x400000 - w);
  core::kResetAllocationCount(c);
  core::kInitLinkNodePool(c);
  audio::kInitAudioEngine(c, musicLevel);
  script::kCreateTextSingletons(c);
  animation::kInitAnimationSystem(c);
  core::kInitGameObjectSystem(c);
  kCreateRippleBuffers(c);
  InitRingDrawing(c);
  // These packs are never unloaded.
  core::kLoadPackByName(c, 0x1B5114);
  core::kLoadPackByName(c, 0x1B5204);
  DefaultFont = StartupItem(c, kStartupFont, 0x1B5204, 0x1B51E0);
  // Applies to packs loaded so far, so both loads come first; 100000 is far above the levels that
  // sessions unload.
  core::kRaisePackLevels(c, 100000);
  memory::Store32(0x2AFAC8, StartupItem(c, kStartupPicture, 0x1B5114, 0x1B5108));
  platform::kSetPlatformFontA(c, StartupItem(c, kStartupFont, 0x1B7DFC, 0x1B7E08));
  platform::kSetPlatformFontB(c, StartupItem(c, kStartupFont, 0x1B7DFC, 0x1B7DF0));
  platform::kSetFallbackTexture(c, StartupItem(c, kStartupPicture, 0x1B7DFC, 0x1B7DE4));
  kInitParticleSystem(c);
  core::kInitLighting(c);
  core::kInitModelShadowResources(c);
  memory::Store8(0x2AFA48, 0);
  platform::kPlatformNotify(c, 1);
}
GUEST_ROUTINE(0x3A643, InitGameSystems, guest::Cdecl);

// The ring drawing's frame callback.
constexpr guest::EntryAddress<0x3C5D2, guest::Cdecl, void()> kDrawRingsCallback;

void InitRingDrawing(X86Context& c) {
  kResetRingTables(c);
  core::kRegisterFrameCallback(c, kDrawRingsCallback, 28, 0x1B7FE4, 1);
}
GUEST_ROUTINE(0x3D24E, InitRingDrawing, guest::Cdecl);

void SessionLoop(X86Context& c) {
  StartSession(c);
  // SessionFrame runs pending modal screens before it looks at the request, so a session that is
  // already over has to be caught here to skip them.
  if (SessionEndRequest == 0)
    while (SessionFrame(c)) {
    }
  EndSession(c);
}
GUEST_ROUTINE(0x20B47, SessionLoop, guest::Cdecl);

// The mode-4 case of the level-factor switch for the first level group, reached through the
// case table: it sets the level factor from its own float.
void SessionLoopModeFourFirstCase(X86Context& c) {
  ApplyLevelFactor(c, LevelFactorOfCase(c, 0x21077));
  c.esp += 4;
}
GUEST_ROUTINE(0x21077, SessionLoopModeFourFirstCase, guest::Raw);

// The frame's controller events reach the first step only; later steps see zeros, and the
// once-per-frame callbacks see them again.
void GameStep(X86Context& c, int32_t steps, uint32_t unused) {
  uint32_t records[4];
  uint32_t saved[4][4];
  for (int32_t port = 0; port < 4; ++port) {
    records[port] = camera::kGetPadState(c, port);
    // Each port has a 56-byte companion record beside its pad record: port 2 is at 0x3169F0 + 112
    // = 0x316A60.
    const uint32_t companion = kPortCompanions + kPortRecordBytes * uint32_t(port);
    saved[port][0] = memory::Load32(records[port] + 16);
    saved[port][1] = memory::Load32(records[port] + 20);
    saved[port][2] = memory::Load32(companion);
    saved[port][3] = memory::Load32(companion + 4);
  }
  for (int32_t step = 0; step < steps; ++step) {
    kSessionSetStepIndex(c, step);
    kSessionRunFrameCallbacks(c, 1, 0xFFFFFFFFu);
    // Counts steps, not frames, and stands still during an overlay or a streaming wait. The
    // callbacks of a step run before its increment.
    if (core::kGetOverlayState(c) == 0 && StreamingWaitCount == 0) GameTick = GameTick + 1;
    // Clearing after the callbacks of step 0 is what stops a press from being handled twice in a
    // two-step frame. The three calls after this inner loop already find these words zero in step
    // 0.
    for (int32_t port = 0; port < 4; ++port) {
      const uint32_t companion = kPortCompanions + kPortRecordBytes * uint32_t(port);
      memory::Store32(records[port] + 16, 0);
      memory::Store32(records[port] + 20, 0);
      memory::Store32(companion, 0);
      memory::Store32(companion + 4, 0);
    }
    kUpdatePlayerCounts(c);
    kUpdateModeCountdowns(c);
    platform::kStepRumble(c);
  }
  if (ButtonHoldTimer > 0 && ButtonHoldPause == 0) {
    // Word +12 is not among those cleared above, so the held state can still be read. The timer
    // falls once per frame, 30 to 29, while port 0 or 1 holds a counted button, and drops to 0 on
    // release.
    const bool held = ((memory::Load32(records[0] + 12) | memory::Load32(records[1] + 12)) & kHeldButtonsThatCount) != 0;
    ButtonHoldTimer = held ? ButtonHoldTimer - 1 : 0;
  }
  for (int32_t port = 0; port < 4; ++port) {
    const uint32_t companion = kPortCompanions + kPortRecordBytes * uint32_t(port);
    memory::Store32(records[port] + 16, saved[port][0]);
    memory::Store32(records[port] + 20, saved[port][1]);
    memory::Store32(companion, saved[port][2]);
    memory::Store32(companion + 4, saved[port][3]);
  }
}
GUEST_ROUTINE(0x1FAB6, GameStep, guest::Cdecl);

void StartFrameCountdown(int32_t count, uint32_t overlay) {
  FrameCountdown = count;
  FrameCountdownStart = FrameCounter.Get();
  CountdownOverlay = overlay;
  if (overlay != 0) LoadingCaptionFade = 0.0f;
}
GUEST_ROUTINE(0x1FC2D, StartFrameCountdown, guest::Cdecl);

int32_t StartStreamingWait() {
  StreamingWaitCount = kStreamingWaitFrames;
  // CountStreamingWait measures its limit from this frame, so a new wait also restarts the limit.
  StreamingWaitStart = FrameCounter.Get();
  return FrameCounter;
}
GUEST_ROUTINE(0x1FC18, StartStreamingWait, guest::Cdecl);

void ViewStepCallback(X86Context& c) { kProcessPathRequests(c, 0); }
GUEST_ROUTINE(0x1FC59, ViewStepCallback, guest::Cdecl);

void UseFallbackTexture(X86Context& c, uint32_t texture) { platform::kSetFallbackTexture(c, texture); }
GUEST_ROUTINE(0x3A13F, UseFallbackTexture, guest::Cdecl);

}  // namespace mainloop
