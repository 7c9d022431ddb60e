#pragma once
// The DirectSound override layer: host functions that stand at the title's DirectSound
// entry points (stdcall: arguments from the guest stack, result in eax, arguments popped)
// and keep every guest buffer and stream as a voice for the mixer.
//
// Methods look their first argument up in the voice map under the sound mutex and answer
// E_FAIL without any effect when it names no voice, S_OK otherwise. Stream methods end by
// delivering, after unlocking, the callbacks that a flush collected on the calling thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/audio/voice.h"
#include "host/runtime/context.h"

namespace dsound {

// Guest entries that the overrides replace (the exports report leaves them out).
std::span<const uint32_t> OverriddenEntryPoints();

// Device and factories.
uint32_t DirectSoundCreate(uint32_t deviceId, uint32_t outDevice, uint32_t outer);
uint32_t ReleaseDevice(uint32_t device);
uint32_t DeviceCreateSoundBuffer(uint32_t device, uint32_t description, uint32_t outBuffer,
                                 uint32_t outer);
uint32_t DeviceCreateSoundStream(uint32_t device, uint32_t description, uint32_t outStream,
                                 uint32_t outer);
// Host factories (no guest entry of their own).
uint32_t CreateSoundBuffer(uint32_t description, uint32_t outBuffer);
uint32_t CreateSoundStream(uint32_t description, uint32_t outStream);

// The exports report: the title's DirectSound functions that still run as translated code.
// Returns the text appended for each kept entry (empty when none).
std::string ExportsReport(const boot::XbeImage& image);

// Buffer methods.
uint32_t ReleaseBuffer(uint32_t buffer);
uint32_t AcceptBufferCall(uint32_t buffer, uint32_t, uint32_t, uint32_t, uint32_t);
uint32_t SetBufferData(uint32_t buffer, uint32_t data, uint32_t bytes);
uint32_t PlayBuffer(uint32_t buffer, uint32_t, uint32_t, uint32_t flags);
uint32_t StopBuffer(uint32_t buffer);
uint32_t PauseBuffer(uint32_t buffer, uint32_t mode);
uint32_t SetLoopRegion(uint32_t buffer, uint32_t start, uint32_t length);
uint32_t GetBufferStatus(uint32_t buffer, uint32_t status);
uint32_t GetCurrentPosition(uint32_t buffer, uint32_t playCursor, uint32_t writeCursor);
uint32_t SetCurrentPosition(uint32_t buffer, uint32_t offset);
uint32_t LockBuffer(uint32_t buffer, uint32_t offset, uint32_t bytes, uint32_t pointer1,
                    uint32_t bytes1, uint32_t pointer2, uint32_t bytes2, uint32_t flags);
uint32_t SetVolume(uint32_t buffer, int32_t volume);
uint32_t SetPitch(X86Context& c, uint32_t buffer, int32_t pitch);
uint32_t SetFrequency(uint32_t buffer, uint32_t frequency);
uint32_t SetHeadroom(uint32_t buffer, uint32_t headroom);
uint32_t SetMixBinVolumes(uint32_t buffer, uint32_t mixBins);
uint32_t SetMixBins(uint32_t buffer, uint32_t mixBins);

// Streams.
uint32_t AddRefStream(X86Context& c, uint32_t stream);
uint32_t ReleaseStream(X86Context& c, uint32_t stream);
uint32_t GetStreamInfo(X86Context& c, uint32_t stream, uint32_t info);
uint32_t GetStreamStatus(X86Context& c, uint32_t stream, uint32_t status);
uint32_t ProcessStream(X86Context& c, uint32_t stream, uint32_t input, uint32_t output);
uint32_t StreamDiscontinuity(X86Context& c, uint32_t stream);
uint32_t FlushStream(X86Context& c, uint32_t stream);
uint32_t SetStreamVolume(X86Context& c, uint32_t stream, int32_t volume);
uint32_t SetStreamFrequency(X86Context& c, uint32_t stream, uint32_t frequency);

// Completes a packet: counts it, writes its completed size and status, then queues the
// stream's callback (waking the "dsound" thread) or signals the packet's event. Under the
// sound mutex.
void CompletePacket(Voice& voice, const Packet& packet, uint32_t status);
// Completes every queued packet with E_ABORT, rewinds, and moves the stream's pending
// callbacks to the calling thread's list. Under the sound mutex.
void FlushVoice(Voice& voice);
// Runs a method body on the voice of `object` under the sound mutex; E_FAIL when the
// object names no voice.
template <class Body>
uint32_t VoiceCall(uint32_t object, Body&& body);
// Runs a stream method body under the sound mutex (E_FAIL when the stream names no voice),
// then delivers the calling thread's collected callbacks with the mutex released.
template <class Body>
uint32_t StreamCall(X86Context& c, uint32_t stream, Body&& body);
// Delivers callbacks in order on the calling thread's context. Never under the sound mutex.
void DeliverCallbacks(X86Context& c, const std::vector<PendingCallback>& callbacks);

// Guest callbacks.
uint32_t DoWork(X86Context& c);
// Body of the "dsound" thread: delivers pending callbacks while the title does not.
void CallbackThread(X86Context& c);
// The same loop, returning once `stop` is set (tests).
void RunCallbackThread(X86Context& c, const std::atomic<bool>* stop);

// Entry points the title's image does not bind; ready for binding.
uint32_t SetListenerPosition(uint32_t device, float x, float y, float z, uint32_t);
uint32_t SetListenerOrientation(uint32_t device, float frontX, float frontY, float frontZ,
                                float topX, float topY, float topZ, uint32_t);
uint32_t StartHeldVoices(uint32_t device);
uint32_t CreateBufferGlobal(uint32_t description, uint32_t outBuffer);
uint32_t StopBufferVariant(uint32_t buffer, uint32_t, uint32_t, uint32_t);
uint32_t SetPlayRegion(uint32_t buffer, uint32_t start, uint32_t length);
uint32_t SetMaxDistance(uint32_t buffer, float distance, uint32_t);
uint32_t SetMinDistance(uint32_t buffer, float distance, uint32_t);
uint32_t SetSourcePosition(uint32_t buffer, float x, float y, float z, uint32_t);
uint32_t SetStreamMaxDistance(X86Context& c, uint32_t stream, float distance, uint32_t);
uint32_t SetStreamMinDistance(X86Context& c, uint32_t stream, float distance, uint32_t);
uint32_t SetStreamSourcePosition(X86Context& c, uint32_t stream, float x, float y, float z,
                                 uint32_t);
uint32_t SetAll3DParameters(uint32_t buffer, uint32_t parameters, uint32_t);
uint32_t SetDistanceCurve(uint32_t buffer, uint32_t points, uint32_t count, uint32_t);
uint32_t SetBufferFormat(uint32_t buffer, uint32_t format);
uint32_t SetStreamFormat(X86Context& c, uint32_t stream, uint32_t format);
uint32_t FlushStreamVariant(X86Context& c, uint32_t stream, uint32_t, uint32_t, uint32_t flags);
uint32_t PauseStream(X86Context& c, uint32_t stream, uint32_t mode);
uint32_t SetStreamHeadroom(X86Context& c, uint32_t stream, uint32_t headroom);
uint32_t SetStreamMixBinVolumes(X86Context& c, uint32_t stream, uint32_t mixBins);
uint32_t SetStreamMixBins(X86Context& c, uint32_t stream, uint32_t mixBins);
uint32_t LoadEffectsImage(uint32_t name, uint32_t, uint32_t flags, uint32_t outDescriptor);
uint32_t LoadEffectsImageFromMemory(uint32_t, uint32_t image, uint32_t size, uint32_t,
                                    uint32_t outDescriptor);
uint32_t ClearEffectData(uint32_t, uint32_t, uint32_t, uint32_t data, uint32_t size);
uint32_t ClearDeviceInfo(uint32_t, uint32_t info, uint32_t);
uint32_t ZeroOutput(uint32_t, uint32_t out);
// Builds the effect-image descriptor in guest memory; returns its address.
uint32_t ParseEffectsImage(std::span<const uint8_t> image, const std::string& name);

// Accepting stubs of N stdcall arguments, bound raw (they pop their own arguments): 0
// without a lookup; S_OK or E_FAIL after the lookup of the buffer or stream in the first
// argument (the stream form ends like every stream method).
template <unsigned N>
void AcceptCall(X86Context& c);
template <unsigned N>
void AcceptBufferMethod(X86Context& c);
template <unsigned N>
void AcceptStreamMethod(X86Context& c);

// ---- implementation of the templates ----

template <class Body>
uint32_t VoiceCall(uint32_t object, Body&& body) {
  std::lock_guard lock(SoundMutex());
  Voice* v = FindVoice(object);
  return v ? body(*v) : kFail;
}

template <class Body>
uint32_t StreamCall(X86Context& c, uint32_t stream, Body&& body) {
  std::vector<PendingCallback> collected;
  uint32_t result;
  {
    std::lock_guard lock(SoundMutex());
    Voice* v = FindVoice(stream);
    result = v ? body(*v) : kFail;
    collected.swap(ThreadCallbacks());
  }
  DeliverCallbacks(c, collected);
  return result;
}

template <unsigned N>
void AcceptCall(X86Context& c) {
  c.eax = kOk;
  c.esp += 4 + 4 * N;
}

template <unsigned N>
void AcceptBufferMethod(X86Context& c) {
  static_assert(N >= 1);
  uint32_t buffer = memory::Load32(c.esp + 4);
  std::lock_guard lock(SoundMutex());
  c.eax = FindVoice(buffer) ? kOk : kFail;
  c.esp += 4 + 4 * N;
}

template <unsigned N>
void AcceptStreamMethod(X86Context& c) {
  static_assert(N >= 1);
  uint32_t stream = memory::Load32(c.esp + 4);
  uint32_t result = StreamCall(c, stream, [](Voice&) { return kOk; });
  c.eax = result;
  c.esp += 4 + 4 * N;
}

}  // namespace dsound
