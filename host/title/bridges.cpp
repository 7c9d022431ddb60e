#include "host/title/bridges.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/gpu/backend.h"
#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "host/title/wrap.h"

namespace title {
namespace {

inline constexpr guest::Global<uint32_t, 0x44a88c> PlayerOneHero;
// The object GrantMaxAbilities works on.
inline constexpr uint32_t kAbilitiesObject = 0x2adf14;
inline constexpr uint32_t kHeroSetLevel = 0x71310;      // stdcall (hero index, level)
inline constexpr uint32_t kGrantMaxAbilities = 0x1c626;  // thiscall (n)
inline constexpr uint32_t kMaxLevel = 20;
// Music names are read up to this many bytes.
inline constexpr size_t kMusicNameLimit = 160;

struct Switches {
  bool maxLevel = false;
  bool traceAudio = false;
};
Switches ReadSwitches() {
  return {std::getenv("HVN_MAX_LEVEL") != nullptr, std::getenv("HVN_TRACE_AUDIO") != nullptr};
}
std::atomic<bool> g_readFailureSaid{false};

Switches& S() {
  static Switches s = ReadSwitches();
  return s;
}

uint32_t Arg(const X86Context& c, uint32_t offset) { return memory::Load32(c.esp + offset); }
std::string Name(uint32_t address) { return memory::ReadGuestCString(address, kMusicNameLimit); }
uint32_t Queued(uint32_t channel) {
  return memory::Load32(kMusicChannels + kMusicChannelSize * channel + kMusicQueuedOffset);
}
uint8_t HeroLevel(uint32_t hero) { return memory::Load8(kHeroTable + kHeroRecordSize * hero + 3); }

}  // namespace

void RunFrameCaptureSchedule(const std::function<void(std::chrono::seconds)>& sleep) {
  for (auto wait : {std::chrono::seconds(3), std::chrono::seconds(30), std::chrono::seconds(30)}) {
    sleep(wait);
    gpu::FrameCaptureRequest() = true;
  }
}

bool StartFrameCaptureTimer(std::function<void(std::chrono::seconds)> sleep) {
  if (std::getenv("HVN_CAPTURE_FRAMES") == nullptr) return false;
  std::thread([sleep = std::move(sleep)] { RunFrameCaptureSchedule(sleep); }).detach();
  return true;
}

bool StartFrameCaptureTimer() {
  return StartFrameCaptureTimer([](std::chrono::seconds s) { std::this_thread::sleep_for(s); });
}

void MaxLevelBridge(X86Context& c) {
  RunTranslated(c, 0x6dbb8);
  if (!S().maxLevel || PlayerOneHero == 0) return;
  bool raised = false;
  for (uint32_t hero = 0; hero < kHeroCount; ++hero) {
    uint8_t level = HeroLevel(hero);
    if (level < 1 || level >= kMaxLevel) continue;
    dispatch::CallGuest(c, kHeroSetLevel, {hero, kMaxLevel});
    log::Print(log::kInfo, "HVN max level: hero %u level %u -> %u", hero, unsigned(level), unsigned(HeroLevel(hero)));
    raised = true;
  }
  if (raised) {
    const uint32_t ecx = c.ecx;
    c.ecx = kAbilitiesObject;
    dispatch::CallGuest(c, kGrantMaxAbilities, {5});
    c.ecx = ecx;
    log::Print(log::kInfo, "HVN max level: native maximum-abilities cheat applied");
  }
}
GUEST_OVERRIDE(0x6dbb8, MaxLevelBridge, guest::Raw);

void TraceMusicRequestChannel(X86Context& c) {
  if (S().traceAudio)
    log::Print(log::kInfo, "HVN music request channel %u name '%s' flags %08X caller %08X", Arg(c, 4),
               Name(Arg(c, 8)).c_str(), Arg(c, 12), Arg(c, 0));
  RunTranslated(c, 0x6d77c);
}
GUEST_OVERRIDE(0x6d77c, TraceMusicRequestChannel, guest::Raw);

void TraceMusicLookup(X86Context& c) {
  if (!S().traceAudio) return RunTranslated(c, 0x6b718);
  std::string name = Name(Arg(c, 4));
  RunTranslated(c, 0x6b718);
  uint32_t result = c.eax;
  log::Print(log::kInfo, "HVN music lookup '%s' result %08X data %08X", name.c_str(), result,
             result ? memory::Load32(result + 60) : 0u);
}
GUEST_OVERRIDE(0x6b718, TraceMusicLookup, guest::Raw);

void TraceMusicStopChannel(X86Context& c) {
  if (S().traceAudio) log::Print(log::kInfo, "HVN music stop channel %u caller %08X", Arg(c, 4), Arg(c, 0));
  RunTranslated(c, 0x6ba4b);
}
GUEST_OVERRIDE(0x6ba4b, TraceMusicStopChannel, guest::Raw);

void TraceMusicEnqueue(X86Context& c) {
  const uint32_t channel = Arg(c, 4);
  if (!S().traceAudio || channel > 2) return RunTranslated(c, 0x6cce4);
  log::Print(log::kInfo, "HVN music enqueue channel %u queued %u source %08X arg8 %08X", channel, Queued(channel),
             Arg(c, 8), Arg(c, 32));
  RunTranslated(c, 0x6cce4);
  log::Print(log::kInfo, "HVN music enqueue result channel %u queued %u", channel, Queued(channel));
}
GUEST_OVERRIDE(0x6cce4, TraceMusicEnqueue, guest::Raw);

// Why the read-error screen would show nothing, or "" when it shows its message: it draws the
// message with the caption font, which a stop on the font pack itself leaves unloaded, and which
// a damaged font pack leaves damaged.
std::string WhyTheReadErrorScreenIsBlank(X86Context& c) {
  const uint32_t font = memory::Load32(kReadErrorFont);
  if (font == 0) return "its font is not loaded";
  if (runtime::DamagedItemAt(font)) return "its font is damaged";
  const uint32_t text = dispatch::CallGuest(c, kLookupOrDefault, {kReadErrorTextKey});
  if (text == 0 || memory::Load16(text) == 0) return "its message is empty";
  return "";
}

// The read-error screen shows one fixed message and never comes back; the log names the file
// the title could not read, so that a player with a damaged or incomplete disc learns which (and,
// for a name the game built from the program's stand-ins, which they were). That line is the
// stop's last: the stand-ins the run read on its way come before it. A screen that would show
// nothing ends in a message box that names what failed instead.
void ReportReadFailureToLog(X86Context& c) {
  const bool force = uint8_t(Arg(c, 4)) != 0;
  const uint32_t name = Arg(c, 8);
  if (force || int8_t(memory::Load8(kReadFailureCount)) >= 10) {
    if (!g_readFailureSaid.exchange(true)) {
      guest::NameStandInsOnTheWay();
      const std::string blank = WhyTheReadErrorScreenIsBlank(c);
      const std::string shows = blank.empty() ? "" : ", which shows nothing: " + blank;
      std::string what = "the game cannot read a file it streams from the disc";
      if (name == 0) {
        log::Print(log::kError, "game: %s; it stops at its read-error screen%s", what.c_str(), shows.c_str());
      } else {
        const std::string file = memory::ReadGuestCString(name, kMusicNameLimit);
        const std::string built = guest::StandInsBehindName(file);
        what = "the game cannot read \"" + file + "\" from the disc";
        log::Print(log::kError, "game: %s%s; it stops at its read-error screen%s", what.c_str(),
                   built.empty() ? "" : (" (" + built + ")").c_str(), shows.c_str());
      }
      log::Flush();
      if (!blank.empty()) runtime::StopUnseen(kReportReadFailure, what);
    }
  }
  RunTranslated(c, kReportReadFailure);
}
GUEST_OVERRIDE(0x1fc62, ReportReadFailureToLog, guest::Raw);

void ResetBridgesForTests() {
  S() = ReadSwitches();
  g_readFailureSaid = false;
}

}  // namespace title
