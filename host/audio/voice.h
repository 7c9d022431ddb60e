#pragma once
// The sound layer's state: one host voice per guest DirectSound buffer or stream, kept in
// one map keyed by the guest object's address, under one recursive sound mutex.
//
// Lock order: the sound mutex, then the wake-up condition's own lock (taken by the
// notifier while the sound mutex is held), then the log mutex. Guest callbacks never run
// with the sound mutex held.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "host/shell/xbe.h"

namespace dsound {

// Results the overrides hand back.
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kFail = 0x80004005;          // object names no voice
inline constexpr uint32_t kInvalidArg = 0x80070057;    // bad mode, pitch or outer argument
inline constexpr uint32_t kOutOfMemory = 0x8007000E;   // no guest memory for a new object
inline constexpr uint32_t kInvalidCall = 0x88780032;   // loop or play region that does not fit
// Packet status words.
inline constexpr uint32_t kPending = 0x8000000A;
inline constexpr uint32_t kAbort = 0x80004004;

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatAdpcm = 0x69;
inline constexpr uint32_t kAdpcmBlockBytes = 36;  // per channel, for 64 frames
inline constexpr uint32_t kAdpcmBlockFrames = 64;
inline constexpr uint32_t kAdpcmCacheChannels = 8;
inline constexpr uint32_t kOutputRate = 48000;
inline constexpr uint32_t kMaxBins = 8;
inline constexpr uint32_t kBinCount = 32;
inline constexpr size_t kMaxDistanceCurve = 64;

// Guest addresses of the stream object's two method tables in the title image.
inline constexpr uint32_t kStreamTable = 0x1CD700;
inline constexpr uint32_t kStreamTable2 = 0x1CD6F0;

// A stream packet in the queue.
struct Packet {
  uint32_t buffer = 0;
  uint32_t size = 0;
  uint32_t completedSize = 0;  // guest pointer or 0
  uint32_t status = 0;         // guest pointer or 0
  uint32_t context = 0;        // callback argument, or a completion event handle
};

// A guest callback waiting for delivery.
struct PendingCallback {
  uint32_t source = 0;  // stream object whose packet completed
  uint32_t callback = 0;
  uint32_t arg1 = 0, arg2 = 0, arg3 = 0;
};

struct Voice {
  uint32_t object = 0;
  uint8_t isStream = 0;
  int32_t refCount = 1;
  uint16_t formatTag = kFormatPcm;
  uint16_t channels = 1;
  uint16_t bitsPerSample = 16;
  uint16_t blockAlign = 2;
  uint32_t sampleRate = 48000;
  uint32_t data = 0;
  uint32_t dataSize = 0;
  uint32_t loopStart = 0, loopLength = 0;
  uint32_t playStart = 0, playLength = 0;
  uint32_t ownData = 0;
  uint8_t playing = 0, looping = 0, paused = 0, held = 0;
  uint8_t started = 0, discontinuity = 0;
  double position = 0.0;
  uint32_t frequency = 0;
  uint32_t packetLimit = 1;
  uint32_t callback = 0, context = 0;
  std::deque<Packet> packets;
  uint64_t submitted = 0, completed = 0;
  float volumeGain = 1.0f;
  float headroomGain = 1.0f;
  uint8_t binCount = 0;
  std::array<uint8_t, kMaxBins> bins{};
  std::array<int32_t, kBinCount> binVolumes{};
  std::vector<float> distanceCurve;
  uint8_t is3D = 0;
  uint32_t mode3D = 0;
  float sourceX = 0.0f, sourceY = 0.0f, sourceZ = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 1000000000.0f;
  // The ADPCM decode cache: the key of the block read last (-1 = none) and its decoded
  // frames. Beside it the cache keeps the block read before, and for both the bytes they
  // were decoded from, so interpolating across a block boundary costs a comparison of the
  // bytes instead of decoding the two blocks again and again.
  // The frames are kept as samples and as the mixer reads them (each sample / 32768).
  struct DecodedBlock {
    int64_t key = -1;
    std::array<int16_t, 65 * kAdpcmCacheChannels> samples{};
    std::array<float, 65 * kAdpcmCacheChannels> values{};
    std::array<uint8_t, kAdpcmBlockBytes * kAdpcmCacheChannels> bytes{};
  };
  int64_t decodedBlockKey = -1;
  std::array<DecodedBlock, 2> decoded;
  uint8_t currentBlock = 0;

  const int16_t* DecodedSamples() const { return decoded[currentBlock].samples.data(); }
  const float* DecodedValues() const { return decoded[currentBlock].values.data(); }
  void EmptyDecodeCache() {
    decodedBlockKey = -1;
    decoded[0].key = decoded[1].key = -1;
  }

  bool IsAdpcm() const { return formatTag == kFormatAdpcm; }
  // Bytes to frames: PCM by the block align, ADPCM in whole 36-byte-per-channel blocks.
  uint32_t BytesToFrames(uint32_t bytes) const {
    if (IsAdpcm()) return bytes / (kAdpcmBlockBytes * channels) * kAdpcmBlockFrames;
    return bytes / blockAlign;
  }
};

struct Listener {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float frontX = 0.0f, frontY = 0.0f, frontZ = 1.0f;
  float topX = 0.0f, topY = 1.0f, topZ = 0.0f;
};

// The sound mutex and what it guards.
std::recursive_mutex& SoundMutex();
std::map<uint32_t, Voice>& Voices();
// The voice of a guest object, or null. Under the sound mutex.
Voice* FindVoice(uint32_t object);
std::deque<PendingCallback>& PendingCallbacks();
Listener& ListenerState();
// The device object (0 until the first device creation).
uint32_t& DeviceObject();

// Wakes the "dsound" thread; only that thread waits on it.
std::condition_variable_any& WakeCondition();
// Steady-clock milliseconds of the title's last DoWork; 0 until the first.
std::atomic<int64_t>& LastWorkTime();
int64_t SteadyMilliseconds();

// The calling thread's callbacks collected by flushes, delivered by the stream method
// that ran the flush once it has released the sound mutex.
std::vector<PendingCallback>& ThreadCallbacks();

// HVN_TRACE_AUDIO, read once per process.
bool TraceEnabled();

// Process-wide counters and once-flags of the overrides' log lines (atomic, so a limit
// holds across threads).
struct LineCounters {
  std::atomic<uint32_t> formatTags{0};
  std::atomic<uint32_t> pauses{0};
  std::atomic<uint32_t> playsWhilePaused{0};
  std::atomic<uint32_t> streamStatus{0};
  std::atomic<bool> pitchBridge{false};
  std::atomic<bool> streamBridge{false};
};
LineCounters& Lines();

// Steady-clock time of the mixer's next trace report; empty before the first mix call.
// Under the sound mutex.
std::optional<std::chrono::steady_clock::time_point>& NextReportTime();
// What the mixer has handed on since its last trace report: the blocks and their loudest
// sample. Under the sound mutex.
struct OutputSinceReport {
  uint32_t blocks = 0;
  float peak = 0.0f;
};
OutputSinceReport& OutputSinceLastReport();
class MixObserver;
// The observer a test installed for the mixer (null when none). Under the sound mutex.
MixObserver*& MixObserverSlot();

// Starts sound output and the "dsound" thread on the first call in the process; under the
// sound mutex.
void Start();

// Counts a format tag other than PCM and Xbox ADPCM and logs the first eight.
void NoteFormatTag(uint16_t tag);
// Reads a guest WAVEFORMATEX into the voice (channels and block align 0 become 1) and
// empties the decode cache.
void ReadFormat(Voice& voice, uint32_t format);
// Reads up to eight (bin, volume) pairs of a guest mix-bins record into the bin list.
void ReadMixBins(Voice& voice, uint32_t mixBins);
// The headroom a factory gives a voice from its description flags.
float FactoryHeadroom(uint32_t flags);
// 10^(hundredths of a decibel / 2000) in single precision; 0 below -9999.
float GainFromVolume(int64_t volume);

// Bytes of guest sample data at address that can be read at all: clipped to the end of
// the guest address space, so no read runs past it.
inline uint32_t ClipToGuest(uint32_t address, uint32_t bytes) {
  uint64_t room = memory::kGuestSize - address;
  return bytes <= room ? bytes : uint32_t(room);
}
// A guest word written through a title pointer; a pointer whose word would run past the
// guest address space is skipped.
inline void PutGuestWord(uint32_t address, uint32_t value) {
  if (memory::Fits(address, 4)) memory::Store32(address, value);
}

// Guest memory for sound objects and sample data (the kernel's pool and contiguous
// allocators).
uint32_t AllocateObject(uint32_t size);
void FreeObject(uint32_t address);
uint32_t AllocateSampleData(uint32_t size);
void FreeSampleData(uint32_t address);

// How Start launches its two threads; tests replace them (empty restores the real ones).
void SetThreadStarters(std::function<void()> startOutput, std::function<void()> startCallbackThread);

// The parsed default.xbe once boot has loaded it (or the one a test set), else null.
const boot::XbeImage* LoadedTitleImage();
void SetTitleImageForTesting(const boot::XbeImage* image);

// Reads a whole file of the guest file system; false (and no bytes) when it cannot. Tests
// may stand in for the file system.
bool ReadGuestFile(const std::string& path, std::vector<uint8_t>& bytes);
using FileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;
void SetFileReaderForTesting(FileReader reader);

// Returns the sound layer to its state at process start (voices, queues, device, start
// flag, counters, trace override). Tests only: the threads it started keep running.
void ResetForTesting();
void SetTraceForTesting(std::optional<bool> on);

}  // namespace dsound
