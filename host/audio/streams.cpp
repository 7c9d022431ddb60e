// Sound streams: voices fed with packets of the title's sample data, whose completion the
// title learns through a callback, an event or the packet's status word.
#include "host/audio/dsound.h"
#include "host/kernel/objects.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"

namespace dsound {
namespace {

constexpr uint32_t kStreamObjectSize = 128;
constexpr uint32_t kStream3DFlag = 0x10;
constexpr uint32_t kInfoFlags = 3;
constexpr uint32_t kStatusReady = 0x1;
constexpr uint32_t kStreamStatusPlaying = 0x10000;
constexpr uint32_t kStatusPaused = 0x20000;
// Caps the traced status calls, since a title may poll the status very often.
constexpr uint32_t kStatusLines = 32;

}  // namespace

// Builds the guest object and its host voice under the sound lock. The out word receives the
// object's address after the voice is filled in, or 0 when guest memory runs out, in which case no
// voice is added.
uint32_t CreateSoundStream(uint32_t description, uint32_t outStream) {
  std::lock_guard lock(SoundMutex());
  Start();
  uint32_t object = AllocateObject(kStreamObjectSize);
  if (object == 0) {
    log::Print(log::kError, "dsound: no guest memory for a sound stream");
    PutGuestWord(outStream, 0);
    return kOutOfMemory;
  }
  // The title reaches the stream's other methods through these two tables of its image.
  memory::Store32(object + 0, kStreamTable);
  memory::Store32(object + 4, kStreamTable2);
  Voice& v = Voices()[object];
  // The map is keyed by guest address, and the allocator may hand out an address again, so the
  // entry is reset to defaults before it is filled.
  v = Voice{};
  v.object = object;
  v.isStream = 1;

  uint32_t flags = memory::Load32(description + 0);
  uint32_t limit = memory::Load32(description + 4);
  uint32_t format = memory::Load32(description + 8);
  // A limit of 0 would keep the ready bit off even with an empty queue, because 0 < 0 is false; 1
  // lets a title that waits for the bit submit a packet.
  v.packetLimit = limit ? limit : 1;
  if (format) ReadFormat(v, format);
  v.callback = memory::Load32(description + 12);
  v.context = memory::Load32(description + 16);
  if (uint32_t mixBins = memory::Load32(description + 20)) ReadMixBins(v, mixBins);
  v.is3D = (flags & kStream3DFlag) ? 1 : 0;
  v.headroomGain = FactoryHeadroom(flags);
  PutGuestWord(outStream, object);
  if (TraceEnabled())
    log::Print(log::kInfo, "HVN audio created stream %08X fmt %X ch %u rate %u flags %X callback %08X",
               object, v.formatTag, v.channels, v.sampleRate, flags, v.callback);
  return kOk;
}

// Reports one finished packet. The guest words are written before the callback is queued or the
// event set, so whoever is woken finds them up to date. The completed size is the full packet size
// whatever the status, so an aborted 64-byte packet also reports 64.
void CompletePacket(Voice& voice, const Packet& packet, uint32_t status) {
  voice.completed += 1;
  if (packet.completedSize) PutGuestWord(packet.completedSize, packet.size);
  if (packet.status) PutGuestWord(packet.status, status);
  // The packet's context has two meanings: with a callback it is passed on as an argument, without
  // one it is taken as an event handle. A handle that names no object is ignored.
  if (voice.callback) {
    PendingCallbacks().push_back({voice.object, voice.callback, voice.context, packet.context, status});
    WakeCondition().notify_one();
  } else if (packet.context) {
    if (auto event = objects::LookupHandle(packet.context)) objects::SetEvent(*event);
  }
}

// Aborts what is queued and moves this stream's callbacks from the shared queue to the calling
// thread's list, to be run there. It works on the voice directly, so its callers here enter
// through StreamCall.
void FlushVoice(Voice& voice) {
  while (!voice.packets.empty()) {
    Packet packet = voice.packets.front();
    // The packet is copied and removed first, so CompletePacket sees a queue that no longer holds
    // it.
    voice.packets.pop_front();
    CompletePacket(voice, packet, kAbort);
  }
  voice.position = 0.0;
  // The stream's callbacks, earlier completions first, now belong to this thread.
  auto& pending = PendingCallbacks();
  auto& mine = ThreadCallbacks();
  std::deque<PendingCallback> others;
  // The split keeps the order within both lists. With A(s), F(other), B(s) pending, this thread
  // gets A, B and the shared queue keeps F.
  for (const PendingCallback& p : pending) {
    if (p.source == voice.object)
      mine.push_back(p);
    else
      others.push_back(p);
  }
  pending.swap(others);
  voice.held = 0;
  // A stream that has had no packet since its last reset keeps its pause, so a title can pause
  // first and submit later. The hold above is lifted in either case.
  if (voice.started) voice.paused = voice.started = voice.discontinuity = 0;
}

// The arguments reach the guest in the order CompletePacket stored them: stream context, packet
// context, status.
void DeliverCallbacks(X86Context& c, const std::vector<PendingCallback>& callbacks) {
  for (const PendingCallback& p : callbacks)
    dispatch::CallGuest(c, p.callback, {p.arg1, p.arg2, p.arg3});
}

uint32_t AddRefStream(X86Context& c, uint32_t stream) {
  return StreamCall(c, stream, [](Voice& v) { return uint32_t(++v.refCount); });
}
GUEST_OVERRIDE(0x1911FB, AddRefStream, guest::Stdcall);

uint32_t ReleaseStream(X86Context& c, uint32_t stream) {
  return StreamCall(c, stream, [&](Voice& v) {
    v.refCount -= 1;
    if (v.refCount > 0) return uint32_t(v.refCount);
    // Flushing must come before the erase, which ends the life of v. The callbacks it queues hold
    // copies of their values, so they can still be delivered once the voice is gone.
    FlushVoice(v);
    Voices().erase(stream);
    FreeObject(stream);
    return 0u;
  });
}
GUEST_OVERRIDE(0x191242, ReleaseStream, guest::Stdcall);

uint32_t GetStreamInfo(X86Context& c, uint32_t stream, uint32_t info) {
  return StreamCall(c, stream, [&](Voice& v) {
    // The input size is the smallest whole unit of data: 72 bytes for stereo ADPCM, 4 for stereo
    // 16-bit PCM.
    uint32_t inputSize = v.IsAdpcm() ? kAdpcmBlockBytes * v.channels : v.blockAlign;
    PutGuestWord(info + 0, kInfoFlags);
    PutGuestWord(info + 4, inputSize);
    PutGuestWord(info + 8, 0);
    PutGuestWord(info + 12, 0);
    return kOk;
  });
}
GUEST_OVERRIDE(0x191290, GetStreamInfo, guest::Stdcall);

uint32_t GetStreamStatus(X86Context& c, uint32_t stream, uint32_t status) {
  return StreamCall(c, stream, [&](Voice& v) {
    // Readiness depends on the queue length alone, while the other bits need a queued packet. With
    // a limit of 2 and one packet playing, the result is 0x10001; with a limit of 1 it is 0x10000.
    uint32_t bits = v.packets.size() < v.packetLimit ? kStatusReady : 0;
    if (!v.packets.empty()) {
      if (v.paused)
        bits |= kStatusPaused;
      else if (!v.held)
        bits |= kStreamStatusPlaying;
    }
    // The counter advances just while tracing is on, because the test before it short-circuits.
    if (TraceEnabled() && Lines().streamStatus.fetch_add(1) < kStatusLines)
      log::Print(log::kDetail, "HVN audio GetStatus %08X caller %08X packets %u status %08X",
                 stream, memory::Load32(c.esp), unsigned(v.packets.size()), bits);
    PutGuestWord(status, bits);
    return kOk;
  });
}
GUEST_OVERRIDE(0x19138F, GetStreamStatus, guest::Stdcall);

uint32_t ProcessStream(X86Context& c, uint32_t stream, uint32_t input, uint32_t output) {
  return StreamCall(c, stream, [&](Voice& v) {
    // A call without a packet succeeds and leaves the stream as it was.
    if (input == 0) return kOk;
    Packet p;
    // The sample data is kept by guest address, not copied, so the title must leave it in place
    // until the packet completes.
    p.buffer = memory::Load32(input + 0);
    p.size = memory::Load32(input + 4);
    p.completedSize = memory::Load32(input + 8);
    p.status = memory::Load32(input + 12);
    p.context = memory::Load32(input + 16);
    if (p.completedSize) PutGuestWord(p.completedSize, 0);
    if (p.status) PutGuestWord(p.status, kPending);
    // The limit only shows in the ready bit; a packet beyond it is queued all the same.
    v.packets.push_back(p);
    v.submitted += 1;
    v.started = 1;
    // More data has arrived, so an end announced earlier no longer applies.
    v.discontinuity = 0;
    return kOk;
  });
}
GUEST_OVERRIDE(0x1913E0, ProcessStream, guest::Stdcall);

uint32_t StreamDiscontinuity(X86Context& c, uint32_t stream) {
  return StreamCall(c, stream, [](Voice& v) {
    // With packets queued, the end is noted for when they run out. With none left there is nothing
    // to wait for, so a started stream is reset at once; one that has not started is untouched.
    if (!v.packets.empty())
      v.discontinuity = 1;
    else if (v.started)
      FlushVoice(v);
    return kOk;
  });
}
GUEST_OVERRIDE(0x1912F7, StreamDiscontinuity, guest::Stdcall);

uint32_t FlushStream(X86Context& c, uint32_t stream) {
  return StreamCall(c, stream, [&](Voice& v) {
    if (TraceEnabled())
      log::Print(log::kInfo, "HVN audio Flush %08X caller %08X packets %u", stream,
                 memory::Load32(c.esp), unsigned(v.packets.size()));
    FlushVoice(v);
    return kOk;
  });
}
GUEST_OVERRIDE(0x191344, FlushStream, guest::Stdcall);

uint32_t SetStreamVolume(X86Context& c, uint32_t stream, int32_t volume) {
  return StreamCall(c, stream, [&](Voice& v) {
    // The gain is worked out once here; a volume of -10000 gives 0.
    v.volumeGain = GainFromVolume(volume);
    return kOk;
  });
}
GUEST_OVERRIDE(0x1918A0, SetStreamVolume, guest::Stdcall);

uint32_t SetStreamFrequency(X86Context& c, uint32_t stream, uint32_t frequency) {
  return StreamCall(c, stream, [&](Voice& v) {
    v.frequency = frequency;
    return kOk;
  });
}
GUEST_OVERRIDE(0x191E74, SetStreamFrequency, guest::Stdcall);

}  // namespace dsound
