// The HUD's textures, the save indicator, the timed text and the screen fade.

#include "title/hud/hud_resources.h"

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/damage/hit_display.h"
#include "title/hud/hud_services.h"
#include "title/platform/save_device.h"
#include "title/script/session_words.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/hud/entries.h"
#include "title/core/missing_items.h"

namespace hud {
namespace {

using guest::Entry;

constexpr Entry<0x50419, Cdecl, void()> kResourcesGetHudList;

// The three packs' names and the textures taken from them (image names).
constexpr uint32_t kMainPackName = 0x1B9108;
constexpr uint32_t kSecondPackName = 0x1B8F68;
// Both fields are guest addresses: global is the word that receives the texture data, name is the
// string looked up in the pack.
struct NamedTexture {
  uint32_t global, name;
};
// The name at 0x1B9050 stands twice, so two globals receive the same texture.
// LoadPlayerHudTextures looks up that name again, in the player's own pack.
constexpr NamedTexture kMainPackTextures[] = {
    {0x2C4AB8, 0x1B90F8}, {0x2C4ABC, 0x1B90E0}, {0x2C4AF0, 0x1B90C8}, {0x2C4AF4, 0x1B90A4}, {0x2C4AEC, 0x1B908C},
    {0x2C4AFC, 0x1B9078}, {0x2C4AF8, 0x1B9060}, {0x2C4B00, 0x1B9050}, {0x2C4B04, 0x1B9050}, {0x2C4AC0, 0x1B9040},
    {0x2C4AC4, 0x1B9030}, {0x2C4AC8, 0x1B901C}, {0x2C4ACC, 0x1B9008}, {0x2C4AD0, 0x1B8FF4}, {0x2C4AD4, 0x1B8FE0},
    {0x2C4B08, 0x1B8FD0}, {0x2C4B0C, 0x1B8FBC}, {0x2C4AE0, 0x1B8FA8}, {0x2C4AE4, 0x1B8F90}, {0x2C4AE8, 0x1B8F78}};
constexpr NamedTexture kSecondPackTextures[] = {{0x2C4B14, 0x1B8F5C}, {0x2C4B18, 0x1B8F50}, {0x2C4B1C, 0x1B8F44},
                                                {0x2C4B20, 0x1B8F34}, {0x2C4B24, 0x1B8F24}, {0x2C4B28, 0x1B8F10},
                                                {0x2C4B2C, 0x1B8EFC}};
constexpr uint32_t kIndicatorFrameItem = 0x1B8EEC;
constexpr uint32_t kIndicatorDiscItem = 0x1B8ED8;
constexpr uint32_t kIndicatorItemMode = 1;
constexpr guest::Global<uint8_t, 0x2C4AA9> kResourcesClearedByte;
constexpr guest::Global<uint8_t, 0x2C4889> kIndicatorTextSuppressed;

// The heroes' power icons: five names per hero (20-byte rows), a second icon by a suffix.
constexpr uint32_t kFaceName = 0x1B9050;
constexpr uint32_t kPowerIconNames = 0x1DE7A0;
constexpr uint32_t kPowerIconRow = 20;
constexpr uint32_t kSecondIconSuffix = 0x1B9558;
constexpr uint32_t kIconNameSize = 32;
constexpr uint32_t kSecondIconNameSize = 64;
constexpr uint32_t kSuffixCut = 4;
constexpr uint32_t kPowerIconGroups = 0x2C4798;
// One group per player: 120 bytes hold five records of 24, as many as a 20-byte name row holds
// pointers.
constexpr uint32_t kPowerIconGroupSize = 120;
constexpr uint32_t kPowerIconRecordSize = 24;

// The indicator's timing and look.
constexpr guest::ImageConstant<float, 0x1B479C> kIndicatorStepSeconds;
constexpr guest::ImageConstant<float, 0x1B5920> kIndicatorFade;
constexpr guest::ImageConstant<float, 0x1B956C> kIndicatorQuadLast;
constexpr guest::ImageConstant<float, 0x1B8EA0> kIndicatorTurn;
constexpr guest::ImageConstant<float, 0x1B9568> kIndicatorFullTurn;
constexpr uint32_t kIndicatorTextKey = 0x1B8EA4;
constexpr guest::Global<uint32_t, 0x453A68> kLargeBarHandle;
constexpr int16_t kBusyHold = 60;
// The highest countdown that fades. A hold of 60 is still drawn solid, and the fade begins one
// call later at 59.
constexpr int16_t kSolidCountdown = 59;
// The highest count at which the text still shows: 0, 1 and 2 pass, which makes three showings.
constexpr uint8_t kTextShowings = 2;
constexpr int32_t kIndicatorMode = 6;
constexpr int32_t kIndicatorTextLayer = 5;
// If one or more of these three state bits is set, the large bar does not move the indicator.
constexpr uint32_t kLargeBarHidden = 0x7;

// The timed text's gates.
constexpr guest::Global<uint8_t, 0x2C4AA0> kTimedFrontEndByte;
constexpr guest::Global<uint8_t, 0x2C4519> kTimedMessageLock;
constexpr guest::Global<uint8_t, 0x2AE108> kTimedLoadingByte;
constexpr guest::Global<uint32_t, 0x2C44F0> kTimedSessionWord;

constexpr int32_t kFadeDark = 128;
constexpr int32_t kFadeMode = 7;

// Every row is stored, whatever the lookup gives, so no global keeps a texture from an earlier
// load.
void LoadTable(X86Context& c, uint32_t pack, const NamedTexture* table, size_t count) {
  for (size_t i = 0; i < count; ++i) memory::Store32(table[i].global, HudTextureData(c, pack, table[i].name));
}

// The data of an entry that may be absent (a power without a second icon): not named.
uint32_t OptionalTexture(X86Context& c, uint32_t pack, uint32_t name) {
  // The entry's word at +4 is the texture data. The test for 0 has to come first, because an
  // absent name has no entry to read from.
  const uint32_t entry = core::kFindPackDirectoryEntry(c, pack, name, 1);
  return entry != 0 ? memory::Load32(entry + 4) : 0;
}

}  // namespace

// Each pack is loaded before its table, since the lookups need the pack word just stored. The two
// indicator pictures are found by the pack's name instead of that word. Clearing the suppression
// byte at the end lets DrawSaveIndicator show its text again.
void LoadHudTextures(X86Context& c) {
  kResourcesGetHudList(c);
  HudMainPack = core::kLoadPackByName(c, kMainPackName);
  LoadTable(c, HudMainPack, kMainPackTextures, std::size(kMainPackTextures));
  HudSecondPack = core::kLoadPackByName(c, kSecondPackName);
  LoadTable(c, HudSecondPack, kSecondPackTextures, std::size(kSecondPackTextures));
  SaveIndicatorFrame = core::FindExpectedPicture(c, "hud", kMainPackName, kIndicatorFrameItem, kIndicatorItemMode);
  SaveIndicatorDisc = core::FindExpectedPicture(c, "hud", kMainPackName, kIndicatorDiscItem, kIndicatorItemMode);
  HudElementPackWord = core::kLoadPackByName(c, kHudElementPackName);
  kResourcesClearedByte = 0;
  kIndicatorTextSuppressed = 0;
}
GUEST_ROUTINE(0x4AD3B, LoadHudTextures, Cdecl);

// The name buffers are bounded: a base name is cut to 31 characters, and one shorter than the
// four characters the suffix replaces loses nothing before its start.
void LoadPlayerHudTextures(X86Context& c, uint32_t pack, int32_t player) {
  memory::Store32(kPlayerFaceTextures + 4 * uint32_t(player), HudTextureData(c, pack, kFaceName));
  // The hero index is the first word of the player's 184-byte slot; it selects the row of icon
  // names below.
  const int32_t hero = int32_t(memory::Load32(state::kPlayerSlots + 184 * uint32_t(player)));
  const int32_t powers = script::kCountEquippedPowers(c, player);
  for (int32_t i = 0; i < powers; ++i) {
    // For player 1 and power 2 the record is at 0x2C4798 + 120 + 48.
    const uint32_t record =
        kPowerIconGroups + kPowerIconGroupSize * uint32_t(player) + kPowerIconRecordSize * uint32_t(i);
    const uint32_t base = memory::Load32(kPowerIconNames + kPowerIconRow * uint32_t(hero) + 4 * uint32_t(i));
    // The frame belongs to one pass of the loop, so the two name buffers are given back before the
    // next power takes its own.
    guest::StackFrame frame(c);
    const uint32_t name = frame.Alloc(kIconNameSize), second = frame.Alloc(kSecondIconNameSize);
    const std::string baseName = memory::ReadGuestCString(base, kIconNameSize - 1);
    memory::WriteGuestCString(name, baseName, kIconNameSize);
    memory::Store32(record, HudTextureData(c, pack, name));
    // With the suffix "_big", "fireball" keeps "fire" and becomes "fire_big". For "ab" the cut is
    // limited to its two characters, which leaves the suffix alone as the name.
    const std::string kept = baseName.substr(0, baseName.size() - std::min<size_t>(baseName.size(), kSuffixCut));
    const std::string secondName =
        (kept + memory::ReadGuestCString(kSecondIconSuffix, kSecondIconNameSize)).substr(0, kSecondIconNameSize - 1);
    memory::WriteGuestCString(second, secondName, kSecondIconNameSize);
    // A record holds the icon at +0, the second icon or 0 at +4, and the power's name from +8 on.
    memory::Store32(record + 4, OptionalTexture(c, pack, second));
    crt::kStrcpy(c, record + 8, script::kGetHeroPowerName(c, hero, i));
  }
}
GUEST_ROUTINE(0x4B03B, LoadPlayerHudTextures, Cdecl);

// The disc always spins while the device works; its text shows during the first three saves.
void DrawSaveIndicator(X86Context& c) {
  int32_t y = SaveIndicatorY;
  if (y < 1) y = script::kScaleToViewportYFromBottom(c);
  // Returning here changes nothing, so a countdown under way goes on from the same value once the
  // indicator may be drawn again.
  if (camera::kIsInGame(c) != 0 || core::kGetOverlayState(c) != 0) return;
  bool busy = platform::kSaveDeviceRequest(c, kHudSaveActivityRequest, 0, 0) != 0;
  // A negative slot ends the notice at once: with busy and the countdown both cleared, the next
  // check returns. The showing is not counted in that case.
  if (platform::kGetSaveSlot(c) < 0) {
    busy = false;
    platform::SaveNoticeCountdown = 0;
  }
  const int16_t countdown = platform::SaveNoticeCountdown;
  if (countdown == 0 && !busy) return;
  int32_t alpha = 255;
  // The fade follows the countdown: with a step of 0.25 and a fade of 4, a countdown of 30 gives
  // alpha 30. Each product is rounded by itself before the next one, so merging the two factors
  // could change the truncated result.
  if (!busy && countdown <= kSolidCountdown)
    alpha = fpu::Truncate(
        fpu::Round(c, fpu::Round(c, double(countdown) * kIndicatorStepSeconds()) * kIndicatorFade()));
  // The quads take half the alpha, so a solid 255 becomes 0x7F in the top byte. The text further
  // down uses the whole value.
  const uint32_t colour = uint32_t(alpha / 2) << 24 | 0x808080;
  const uint32_t frameTexture = SaveIndicatorFrame, disc = SaveIndicatorDisc;
  const int32_t frameW = TextureWidth(frameTexture), frameH = TextureHeight(frameTexture);
  const int32_t x = script::kScreenXFromUnitArg(c, 320) - frameW / 2;
  y = script::kScaleToViewportYFromBottom(c) - frameH - camera::kScreenYFromUnitArg(c, 8);
  const uint32_t bar = core::kObjectHandleGet(c, kLargeBarHandle.kAddress);
  // Only the height changes for a visible bar; x stays centred. The null object is ruled out
  // before its state is asked for.
  if (bar != core::kNullGameObject && !(uint32_t(core::kGetStateMask(c, bar)) & kLargeBarHidden)) y = damage::LargeBarY;
  const float cx = float(x + frameW / 2), cy = float(y + frameH / 2);
  // Both quads are placed by their centre, which is why half the frame's size was added back. Only
  // the disc gets the angle. A picture the loader did not find is 0 and is left out.
  if (disc != 0)
    kDrawQuadScreen(c, disc, cx, cy, SaveIndicatorAngle, 1.0f, kIndicatorMode, colour, kIndicatorQuadLast());
  if (frameTexture != 0)
    kDrawQuadScreen(c, frameTexture, cx, cy, 0.0f, 1.0f, kIndicatorMode, colour, kIndicatorQuadLast());
  // The angle moves after the drawing, once per drawn call and not by elapsed time. Past the full
  // turn it restarts at 0 and drops the excess: 1.0 + 0.5 against a full turn of 1.25 gives 0, not
  // 0.25.
  SaveIndicatorAngle = float(fpu::Round(c, double(SaveIndicatorAngle) + kIndicatorTurn()));
  if (SaveIndicatorAngle > kIndicatorFullTurn()) SaveIndicatorAngle = 0.0f;
  if (SaveIndicatorTextShown <= kTextShowings && kIndicatorTextSuppressed == 0) {
    script::kSetTextStyle(c, kHudTextFont, kIndicatorTextLayer, uint32_t(alpha) << 24 | 0x665B43, -1);
    const uint32_t text = platform::kLookupOrDefault(c, kIndicatorTextKey);
    mainloop::kDrawWTextAligned(c, core::kGetDisplayWidth(c) / 2, y - 7, text, 300, -100, 800, 15);
    platform::kQueueStateCommand(c);
  }
  // Work reloads the hold on every call, so the count down from 60 begins only when the device is
  // idle. A showing is counted on the step from 1 to 0; a second save that starts during the fade
  // reloads the hold, and the two count as one.
  if (busy) {
    platform::SaveNoticeCountdown = kBusyHold;
  } else {
    platform::SaveNoticeCountdown = int16_t(countdown - 1);
    if (countdown - 1 == 0) SaveIndicatorTextShown = uint8_t(SaveIndicatorTextShown + 1);
  }
  SaveIndicatorY = y;
}
GUEST_ROUTINE(0x4B26E, DrawSaveIndicator, Cdecl);

// Takes the text only if every gate is open. A refused text is dropped, not queued, and the
// earlier text, words and countdown stay as they were. This also holds for the messages of
// ShowSaveMessage and ShowWorldMessage, which arrive here with 180, -1 and 0 as the three words.
void ShowTimedText(X86Context& c, uint32_t text, uint32_t a, uint32_t b, uint32_t c3) {
  if (kTimedFrontEndByte != 0 || kTimedMessageLock != 0 || kTimedLoadingByte != 0 || kTimedSessionWord != 0) return;
  if (core::kIsStateNot123Or7(c, core::CurrentViewObject)) return;
  if (platform::kIsSaveBusy(c) != 0) return;
  TimedTextCountdown = kTimedTextSteps;
  mainloop::kWStrCopy(c, kTimedText, text);
  memory::Store32(kTimedTextWords, a);
  memory::Store32(kTimedTextWords + 4, b);
  memory::Store32(kTimedTextWords + 8, c3);
}
GUEST_ROUTINE(0x4B20C, ShowTimedText, Cdecl);

// Moves the level by step, keeps it within 0 to 128 and returns it. A step of 0 draws the present
// level again, so a held fade needs a call for each frame.
int32_t StepScreenFade(X86Context& c, int32_t step) {
  const int32_t level = std::clamp(script::ScreenFadeLevel + step, 0, kFadeDark);
  script::ScreenFadeLevel = level;
  // The level becomes the alpha of a black pass over the whole display. It is made unsigned before
  // the shift because 128 << 24 does not fit in an int32_t.
  if (level > 0)
    camera::kSetupScreenPass(c, 0, 0, core::kGetDisplayWidth(c), core::kGetDisplayHeight(c), kFadeMode, uint32_t(level) << 24);
  return level;
}
GUEST_ROUTINE(0x4B1BC, StepScreenFade, Cdecl);

// Jumps to either end of the fade: a non-zero value gives 128, whatever its size, and zero gives
// 0. Nothing is drawn here; the new level shows at the next StepScreenFade.
int32_t SetOverlayBit(int32_t value) {
  script::ScreenFadeLevel = value != 0 ? kFadeDark : 0;
  return script::ScreenFadeLevel;
}
GUEST_ROUTINE(0x4B1A9, SetOverlayBit, Cdecl);

}  // namespace hud
