/*
 * Holds the process-wide sound state in one object and hands out references to its parts, so the
 * accessors take no lock and callers hold the sound mutex for whatever is not atomic. Around it
 * are the one-time launch of the output and callback threads, the reading of guest formats and mix
 * bins into a voice, and the conversion of volumes to gains. Test replacements sit under a second
 * mutex, which is taken after the sound mutex wherever both are held.
 */
#include "host/audio/voice.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "host/audio/dsound.h"
#include "host/audio/mixer.h"
#include "host/audio/output.h"
#include "host/kernel/threads.h"
#include "host/shell/boot.h"
#include "host/shell/files.h"
#include "host/shell/log.h"

namespace dsound {
namespace {

// hooksMutex guards the two starters, testImage and testReader; it is separate so that
// LoadedTitleImage and ReadGuestFile can run without the sound mutex.
struct SoundState {
  std::recursive_mutex mutex;
  std::map<uint32_t, Voice> voices;
  std::deque<PendingCallback> pending;
  Listener listener;
  uint32_t device = 0;
  bool started = false;
  // The _any form is needed because std::condition_variable cannot wait on a recursive mutex.
  std::condition_variable_any wake;
  std::atomic<int64_t> lastWork{0};
  LineCounters lines;
  std::optional<std::chrono::steady_clock::time_point> nextReport;
  OutputSinceReport output;
  MixObserver* observer = nullptr;
  std::atomic<int> traceOverride{-1};  // -1: the environment decides
  std::mutex hooksMutex;
  std::function<void()> startOutput, startCallbackThread;
  const boot::XbeImage* testImage = nullptr;
  FileReader testReader;
};

// Never destroyed: the output and "dsound" threads outlive static destruction.
SoundState& State() {
  static SoundState* state = new SoundState;
  return *state;
}

constexpr uint32_t kFormatLineLimit = 8;
constexpr uint32_t kHeadroomFlags = 0x382010;
constexpr int32_t kSilence = -9999;

}  // namespace

std::recursive_mutex& SoundMutex() { return State().mutex; }
std::map<uint32_t, Voice>& Voices() { return State().voices; }

// Map nodes do not move, so the pointer survives other insertions and erasures, but it dangles
// once this voice is erased.
Voice* FindVoice(uint32_t object) {
  auto& voices = State().voices;
  auto it = voices.find(object);
  return it == voices.end() ? nullptr : &it->second;
}

std::deque<PendingCallback>& PendingCallbacks() { return State().pending; }
Listener& ListenerState() { return State().listener; }
LineCounters& Lines() { return State().lines; }
std::optional<std::chrono::steady_clock::time_point>& NextReportTime() { return State().nextReport; }
OutputSinceReport& OutputSinceLastReport() { return State().output; }
MixObserver*& MixObserverSlot() { return State().observer; }
uint32_t& DeviceObject() { return State().device; }
std::condition_variable_any& WakeCondition() { return State().wake; }
std::atomic<int64_t>& LastWorkTime() { return State().lastWork; }

int64_t SteadyMilliseconds() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 1000000;
}

std::vector<PendingCallback>& ThreadCallbacks() {
  // One list per thread, so it needs no lock and a thread delivers only what its own flushes
  // collected.
  thread_local std::vector<PendingCallback> list;
  return list;
}

bool TraceEnabled() {
  static const bool fromEnvironment = std::getenv("HVN_TRACE_AUDIO") != nullptr;
  int forced = State().traceOverride.load(std::memory_order_relaxed);
  return forced < 0 ? fromEnvironment : forced != 0;
}

void SetTraceForTesting(std::optional<bool> on) {
  State().traceOverride.store(on ? int(*on) : -1);
}

void Start() {
  SoundState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.started) return;
  // Set before the launch, so a nested call on this thread, which the recursive mutex lets in,
  // returns at once.
  s.started = true;
  std::function<void()> output, callbacks;
  {
    // The starters are copied out and run without hooksMutex, which is not recursive; the sound
    // mutex stays held, so a new thread that needs it waits.
    std::lock_guard hooks(s.hooksMutex);
    output = s.startOutput;
    callbacks = s.startCallbackThread;
  }
  if (output)
    output();
  else
    audio::StartOutput(Mix);
  if (callbacks)
    callbacks();
  else
    kernel::StartHostThread("dsound", CallbackThread);
}

void SetThreadStarters(std::function<void()> startOutput, std::function<void()> startCallbackThread) {
  SoundState& s = State();
  std::lock_guard hooks(s.hooksMutex);
  s.startOutput = std::move(startOutput);
  s.startCallbackThread = std::move(startCallbackThread);
}

void NoteFormatTag(uint16_t tag) {
  if (tag == kFormatPcm || tag == kFormatAdpcm) return;
  // fetch_add returns the count before this call, so values 0 to 7 print: eight lines in all, even
  // with several threads.
  if (State().lines.formatTags.fetch_add(1) < kFormatLineLimit)
    log::Print(log::kDetail, "dsound: format tag %X not supported", tag);
}

void ReadFormat(Voice& voice, uint32_t format) {
  voice.formatTag = memory::Load16(format + 0);
  voice.channels = memory::Load16(format + 2);
  // Zero channels or block align would make BytesToFrames divide by zero.
  if (voice.channels == 0) voice.channels = 1;
  voice.sampleRate = memory::Load32(format + 4);
  voice.blockAlign = memory::Load16(format + 12);
  if (voice.blockAlign == 0) voice.blockAlign = 1;
  voice.bitsPerSample = memory::Load16(format + 14);
  voice.EmptyDecodeCache();
  NoteFormatTag(voice.formatTag);
}

void ReadMixBins(Voice& voice, uint32_t mixBins) {
  uint32_t count = memory::Load32(mixBins + 0);
  uint32_t pairs = memory::Load32(mixBins + 4);
  voice.binCount = uint8_t(count < kMaxBins ? count : kMaxBins);
  for (uint32_t i = 0; i < voice.binCount; ++i) {
    // The mask keeps the index inside the 32 volumes: bin 35 becomes 3. If a bin is repeated, the
    // later volume wins; bins not named keep their old volume.
    uint32_t bin = memory::Load32(pairs + 8 * i) & 31;
    voice.bins[i] = uint8_t(bin);
    voice.binVolumes[bin] = int32_t(memory::Load32(pairs + 8 * i + 4));
  }
}

float FactoryHeadroom(uint32_t flags) {
  // 600 hundredths of a decibel of headroom unless the voice asks for none.
  return (flags & kHeadroomFlags) ? 1.0f : 0.5011872f;
}

// Volumes from -9999 to 0 map to table index volume + 9999: -2000 reads entry 7999, a gain of 0.1,
// and 0 reads entry 9999, a gain of 1. Positive volumes are computed on each call, so 2000 gives
// 10.
float GainFromVolume(int64_t volume) {
  if (volume < kSilence) return 0.0f;
  auto gain = [](int64_t v) { return std::pow(10.0f, float(v) / 2000.0f); };
  // The mixer asks for every voice's bins at every block: the volumes from silence to full
  // have their gains worked out once.
  static const std::array<float, 1 - kSilence> kGains = [&] {
    std::array<float, 1 - kSilence> gains{};
    for (int32_t v = kSilence; v <= 0; ++v) gains[size_t(v - kSilence)] = gain(v);
    return gains;
  }();
  if (volume <= 0) return kGains[size_t(volume - kSilence)];
  return gain(volume);
}

const boot::XbeImage* LoadedTitleImage() {
  SoundState& s = State();
  {
    std::lock_guard hooks(s.hooksMutex);
    // A test's image wins over the booted one. Either way the caller gets a pointer it does not
    // own.
    if (s.testImage) return s.testImage;
  }
  return boot::HasImage() ? &boot::Image() : nullptr;
}

void SetTitleImageForTesting(const boot::XbeImage* image) {
  SoundState& s = State();
  std::lock_guard hooks(s.hooksMutex);
  s.testImage = image;
}

void SetFileReaderForTesting(FileReader reader) {
  SoundState& s = State();
  std::lock_guard hooks(s.hooksMutex);
  s.testReader = std::move(reader);
}

bool ReadGuestFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FileReader reader;
  {
    SoundState& s = State();
    std::lock_guard hooks(s.hooksMutex);
    // Copied so that the read itself runs without the lock, and a reader may replace the hook
    // meanwhile.
    reader = s.testReader;
  }
  bytes.clear();
  bool ok = reader ? reader(path, bytes) : files::ReadWholeFile(path, bytes) == files::kStatusSuccess;
  // A reader may have stored part of the file before failing; callers rely on a failure leaving no
  // bytes.
  if (!ok) bytes.clear();
  return ok;
}

// The thread starters are kept, so the next Start launches through the same ones. Clearing the
// voices invalidates any Voice pointer still held, and only the calling thread's callback list is
// emptied.
void ResetForTesting() {
  SoundState& s = State();
  std::lock_guard lock(s.mutex);
  s.voices.clear();
  s.pending.clear();
  s.listener = Listener{};
  s.device = 0;
  s.started = false;
  s.lastWork.store(0);
  s.lines.formatTags.store(0);
  s.lines.pauses.store(0);
  s.lines.playsWhilePaused.store(0);
  s.lines.streamStatus.store(0);
  s.lines.pitchBridge.store(false);
  s.lines.streamBridge.store(false);
  s.nextReport.reset();
  s.output = OutputSinceReport{};
  s.observer = nullptr;
  s.traceOverride.store(-1);
  {
    std::lock_guard hooks(s.hooksMutex);
    s.testImage = nullptr;
    s.testReader = nullptr;
  }
  ThreadCallbacks().clear();
}

}  // namespace dsound
