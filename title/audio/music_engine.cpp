/*
 * Streams music from pack files into a ring buffer per channel and hands it to the channel's
 * stream in packets. EnqueueMusic queues a track, AdvanceMusicQueues makes the queue's head the
 * current track, and ServiceMusicStreams, called repeatedly, completes one pack read and starts
 * the next. The channels share one set of read globals, so a single read is in flight at a time.
 * Packet slots are taken by Feed and freed by PacketUpdate, which also publishes how far each ring
 * has been consumed.
 */
#include "title/audio/music_engine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/runtime/fpu.h"
#include "title/audio/entries.h"
#include "title/audio/samples.h"
#include "title/platform/entries.h"
#include "title/core/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x1FC62, Cdecl, void(uint32_t force, uint32_t name)> kMusicLoadingDisplayTick;
constexpr Entry<0x1918A0, Stdcall, uint32_t(uint32_t stream, int32_t volume)> kMusicSetStreamVolume;

// The stream's operations by virtual slot.
constexpr uint32_t kStreamProcessSlot = 4;
constexpr uint32_t kStreamFlushSlot = 6;

struct MusicProgress {
  uint32_t writeOffset;
  uint32_t completedEnd;
};

MusicProgress& ProgressOf(uint32_t base, uint32_t channel) {
  return memory::Ref<MusicProgress>(base + channel * sizeof(MusicProgress));
}

uint32_t StreamSlot(uint32_t stream, uint32_t slot) { return memory::Load32(memory::Load32(stream) + 4 * slot); }

uint32_t ChannelAddress(uint32_t channel) { return kMusicChannelStates + channel * sizeof(MusicChannelState); }

// The ring distance from `end` forward to the write position.
uint32_t BehindWrite(uint32_t write, uint32_t ring, uint32_t end) { return (write + ring - end) % ring; }

// Submits n bytes that already lie in the ring at writeOffset, in packets of at most an eighth of
// the ring, each taking a slot in state 0. With a ring of 800, feeding 250 makes packets of 100,
// 100 and 50.
void Feed(X86Context& c, uint32_t channel, uint32_t n) {
  MusicChannelState& ch = MusicChannel(channel);
  const uint32_t ring = ch.ringSize;
  // Without a ring (its allocation failed) nothing can be submitted.
  if (ring / 8 == 0) return;
  while (n > 0) {
    uint32_t s = 0;
    while (s < kMusicPacketSlotCount && MusicChannel(channel).slots[s].state != 0) ++s;
    if (s == kMusicPacketSlotCount) break;
    MusicChannelState& now = MusicChannel(channel);
    uint32_t size = std::min(n, ring / 8);
    n -= size;
    MusicPacketSlot& slot = now.slots[s];
    slot.size = size;
    slot.state = 1;
    slot.ringOffset = now.writeOffset;
    uint32_t slotAddress = ChannelAddress(channel) + offsetof(MusicChannelState, slots) + s * sizeof(MusicPacketSlot);
    guest::StackFrame frame(c);
    uint32_t packet = frame.Alloc(20);
    memory::Store32(packet, now.ringBase + now.writeOffset);
    memory::Store32(packet + 4, size);
    memory::Store32(packet + 8, slotAddress + offsetof(MusicPacketSlot, completedSize));
    memory::Store32(packet + 12, slotAddress + offsetof(MusicPacketSlot, status));
    memory::Store32(packet + 16, 0);
    uint32_t stream = now.stream;
    MusicChannel(channel).writeOffset = (now.writeOffset + size) % ring;
    if (stream)
      guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(c, StreamSlot(stream, kStreamProcessSlot), stream,
                                                                   packet, 0);
  }
  MusicChannelState& after = MusicChannel(channel);
  // ServiceMusicStreams needs one read unit of contiguous room, so a shorter tail would stall the
  // channel; writing restarts at the ring's beginning instead.
  if (ring - after.writeOffset <= kMusicReadUnit - 1) after.writeOffset = 0;
}

void PacketUpdate() {
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    MusicChannelState& ch = MusicChannel(channel);
    const uint32_t ring = ch.ringSize;
    for (uint32_t s = 0; s < kMusicPacketSlotCount && ring != 0; ++s) {
      MusicPacketSlot& slot = ch.slots[s];
      if (slot.state == 0) continue;
      // The stream's thread writes the completed size.
      uint32_t done = memory::LoadRelaxed32(ChannelAddress(channel) + offsetof(MusicChannelState, slots) +
                                            s * sizeof(MusicPacketSlot) + offsetof(MusicPacketSlot, completedSize));
      if (done != slot.size) continue;
      uint32_t end = slot.ringOffset + slot.size;
      // Slots are not scanned in ring order, so the end nearest behind the write position wins.
      // With a ring of 100 and writing at 10, an end of 90 is 20 behind and replaces one of 40,
      // which is 70 behind.
      if (BehindWrite(ch.writeOffset, ring, end) < BehindWrite(ch.writeOffset, ring, ch.lastCompletedEnd))
        ch.lastCompletedEnd = end;
      slot.state = 0;
    }
    ProgressOf(kMusicProgress, channel) = {ch.writeOffset, ch.lastCompletedEnd & ~(kMusicSectorBytes - 1)};
  }
}

void Flush(X86Context& c, uint32_t channel) {
  uint32_t stream = MusicChannel(channel).stream;
  if (stream) guest::CallAt<Stdcall, uint32_t(uint32_t)>(c, StreamSlot(stream, kStreamFlushSlot), stream);
  // A flushed slot is still taken: Feed skips state 2, and PacketUpdate frees it once the
  // completed size matches.
  for (MusicPacketSlot& slot : MusicChannel(channel).slots)
    if (slot.state != 0) slot.state = 2;
}

// A track's length in whole blocks.
uint32_t WholeBlocks(int32_t length) { return uint32_t(length) - uint32_t(length) % kMusicBlockBytes; }

// Records what the bytes are for, so that ServiceMusicStreams can credit them when MusicReadDone
// turns nonzero: forTrack to the current track, forNext to the queue's head. The request is
// rounded up to whole sectors, but the caller counts just the m bytes it wanted.
void StartRead(X86Context& c, uint32_t channel, uint32_t name, uint32_t buffer, uint32_t m, uint32_t offset,
               uint32_t forTrack, uint32_t forNext) {
  if (!core::kReturnsOne(c)) return;
  uint32_t request = (m + kMusicSectorBytes - 1) & ~(kMusicSectorBytes - 1);
  core::kStartPackRead(c, name, buffer, MusicReadDone.kAddress, request, offset);
  MusicReadChannel = channel;
  MusicReadForTrack = forTrack;
  MusicReadForNext = forNext;
  MusicReadInFlight = 1;
}

}  // namespace

void MusicCommand(X86Context& c, uint32_t code, uint32_t message) {
  if (code == kMusicPacketUpdate) return PacketUpdate();
  if (code != kMusicFeed && code != kMusicFlush) return;
  uint32_t channel = memory::Load32(message);
  if (channel >= kMusicChannelCount) return;
  if (code == kMusicFeed) return Feed(c, channel, memory::Load32(message + 4));
  Flush(c, channel);
}
GUEST_ROUTINE(kMusicCommandAt, MusicCommand, guest::Cdecl);

void EnqueueMusic(X86Context& c, uint32_t channel, uint32_t fileName, uint32_t flags, uint32_t start, int32_t length,
                  uint32_t wordA, uint32_t wordB, uint32_t loopOffset) {
  if (channel >= kMusicChannelCount || MusicChannel(channel).queued >= kMusicQueueCapacity) return;
  guest::StackFrame frame(c);
  uint32_t offsetWord = frame.Alloc(4), sizeWord = frame.Alloc(4);
  if (!core::kOpenPackFile(c, fileName, offsetWord, sizeWord)) {
    kMusicLoadingDisplayTick(c, 0, 0);
    return;
  }
  // A negative length means the whole file, rounded up to 16 bytes: a size of 100 becomes 112.
  if (length < 0) length = int32_t((memory::Load32(sizeWord) + 15) & ~15u);
  MusicChannelState& ch = MusicChannel(channel);
  MusicQueueEntry& e = ch.queue[ch.queued];
  e = {};
  // The name field holds 19 characters; a longer name is cut rather than run into the entry.
  std::string name = memory::ReadGuestCString(fileName, kMusicNameSize - 1);
  std::copy(name.begin(), name.end(), e.name);
  e.flags = flags;
  e.readCursor = e.start = start;
  e.length = length;
  e.bytesLeft = WholeBlocks(length);
  e.wordA = wordA;
  e.wordB = wordB;
  e.loopOffset = loopOffset;
  ch.queued += 1;
}
GUEST_ROUTINE(0x6CCE4, EnqueueMusic, guest::Stdcall);

// The entry has no name and no bytes, so once AdvanceMusicQueues takes it, the cut flag flushes
// the stream and the channel has no current track to read.
void QueueMusicNullEntry(uint32_t channel) {
  if (channel >= kMusicChannelCount) return;
  MusicChannelState& ch = MusicChannel(channel);
  if (ch.queued >= kMusicQueueCapacity) return;
  MusicQueueEntry& e = ch.queue[ch.queued];
  e = {};
  e.flags = kMusicCut;
  ch.queued += 1;
}
GUEST_ROUTINE(0x6AE3C, QueueMusicNullEntry, guest::Cdecl);

void StopMusicChannel(X86Context& c, uint32_t channel) {
  if (channel >= kMusicChannelCount) return;
  MusicChannelState& ch = MusicChannel(channel);
  ch.name[0] = 0;
  ch.bytesLeft = 0;
  ch.trackLength = 0;
  ch.queued = 0;
  ch.flags = 0;
  ch.carried = 0;
  ch.readCursor = 0;
  // With both offsets at 0, lastCompletedEnd is at distance 0 from the write position, so a
  // flushed packet that completes late cannot move it before new data is fed.
  ch.writeOffset = 0;
  ch.lastCompletedEnd = 0;
  for (MusicQueueEntry& e : ch.queue) e = {};
  Flush(c, channel);
}
GUEST_ROUTINE(0x6BA4B, StopMusicChannel, guest::Stdcall);

// Returns 0 for an idle channel or one whose next entry is parked. Otherwise bit 0 is set, so a
// track whose flags are 0 still reads as busy, as does one read to its end whose data is not yet
// consumed.
uint32_t MusicChannelStatus(X86Context&, uint32_t channel) {
  PacketUpdate();
  if (channel >= kMusicChannelCount) return 0;
  MusicChannelState& ch = MusicChannel(channel);
  MusicProgress& p = ProgressOf(kMusicProgress, channel);
  if (p.writeOffset != p.completedEnd || ch.bytesLeft != 0) return ch.flags | 1;
  if (ch.queued == 0) return 0;
  uint32_t head = ch.queue[0].flags;
  return (head & kMusicParked) ? 0 : head | 1;
}
GUEST_ROUTINE(kMusicChannelStatusAt, MusicChannelStatus, guest::Cdecl);

// Unlike the status, this leaves out a current track with no bytes left to read, and includes
// parked entries.
uint32_t MusicChannelQueuedFlags(uint32_t channel) {
  if (channel >= kMusicChannelCount) return 0;
  MusicChannelState& ch = MusicChannel(channel);
  uint32_t flags = ch.bytesLeft != 0 ? ch.flags : 0;
  for (uint32_t i = 0; i < ch.queued && i < kMusicQueueCapacity; ++i) flags |= ch.queue[i].flags;
  return flags;
}
GUEST_ROUTINE(kMusicChannelQueuedFlagsAt, MusicChannelQueuedFlags, guest::Cdecl);

// Takes at most one entry per channel per call. A parked head waits; a chained one waits until the
// current track is fully read, not fully played; others replace the track at once. Without the cut
// flag, packets already submitted are not flushed.
uint32_t AdvanceMusicQueues(X86Context& c) {
  PacketUpdate();
  memory::MoveInGuest(kMusicProgressSnapshot, kMusicProgress, kMusicChannelCount * sizeof(MusicProgress));
  uint32_t started = 0;
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    MusicChannelState& ch = MusicChannel(channel);
    if (ch.queued == 0 || ch.queued > kMusicQueueCapacity) continue;
    const MusicQueueEntry head = ch.queue[0];
    if (head.flags & kMusicParked) continue;
    if ((head.flags & kMusicChain) && ch.bytesLeft != 0) continue;
    if (head.flags & kMusicCut) Flush(c, channel);
    MusicChannelState& now = MusicChannel(channel);
    for (uint32_t i = 1; i < now.queued; ++i) now.queue[i - 1] = now.queue[i];
    now.queued -= 1;
    now.queue[now.queued] = {};
    std::copy(std::begin(head.name), std::end(head.name), now.name);
    now.readCursor = head.readCursor;
    now.bytesLeft = head.bytesLeft;
    now.trackStart = head.start;
    now.trackLength = head.length;
    now.flags = head.flags;
    now.wordA = head.wordA;
    now.wordB = head.wordB;
    now.loopOffset = head.loopOffset;
    // These bytes were read ahead while the track was still queued and lie at the write position;
    // head.bytesLeft already excludes them.
    if (uint32_t carried = now.carried) {
      Feed(c, channel, carried);
      MusicChannel(channel).carried = 0;
    }
    started = 1;
  }
  return started;
}
GUEST_ROUTINE(kAdvanceMusicQueuesAt, AdvanceMusicQueues, guest::Cdecl);

void ServiceMusicStreams(X86Context& c) {
  if (core::kIsPackReadActive(c) || MusicReadDone.Get() == 0) return;
  if (MusicReadInFlight.Get()) {
    MusicReadInFlight = 0;
    uint32_t channel = MusicReadChannel.Get();
    if (channel < kMusicChannelCount) {
      MusicChannelState& ch = MusicChannel(channel);
      uint32_t counted = MusicReadForTrack.Get();
      ch.readCursor += counted;
      // A channel stopped while its read was in flight has nothing left to count down.
      ch.bytesLeft -= std::min(counted, ch.bytesLeft);
      bool hasTrack = ch.name[0] != 0;
      if (MusicReadForNext.Get() != 0 && (hasTrack || (ch.queued > 0 && ch.queue[0].name[0] != 0)))
        ch.carried += MusicReadForNext.Get();
      if (hasTrack && counted > 0) Feed(c, channel, counted);
      MusicChannelState& now = MusicChannel(channel);
      // Rewinding as soon as the last bytes are fed refills bytesLeft, so the track goes on and a
      // chained entry keeps waiting. loopOffset is doubled to get bytes: one equal to 1.5 sectors
      // skips 3 sectors.
      if (now.bytesLeft == 0 && (now.flags & kMusicLoop) && hasTrack) {
        uint32_t skip = (now.loopOffset * 2) & ~(kMusicSectorBytes - 1);
        now.readCursor = now.trackStart + skip;
        now.bytesLeft = WholeBlocks(int32_t(uint32_t(now.trackLength) - skip));
      }
    }
  }
  // The snapshot predates any carried bytes just fed, so a read placed from it could overwrite
  // them; the next call takes a fresh one.
  if (AdvanceMusicQueues(c)) return;
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    MusicChannelState& ch = MusicChannel(channel);
    const uint32_t ring = ch.ringSize;
    if (ch.ringBase == 0 || ring == 0) continue;
    MusicProgress& snap = ProgressOf(kMusicProgressSnapshot, channel);
    uint32_t w = (ch.carried + snap.writeOffset) % ring;
    int32_t queued = int32_t((w - snap.completedEnd + ring) % ring);
    // One read unit stays unused so that a full ring does not look empty. With a ring of 1000, a
    // unit of 100, w at 300 and the completed end at 900, 400 bytes are queued and 500 are free,
    // just enough to pass the half-ring test.
    int32_t free = int32_t(ring) - queued - int32_t(kMusicReadUnit);
    if (free < int32_t(ring / 2)) continue;
    int32_t n = std::min(int32_t(ring - w), free);
    if (n < int32_t(kMusicReadUnit)) continue;
    uint32_t size = uint32_t(n) - uint32_t(n) % kMusicReadUnit;
    uint32_t channelAddress = ChannelAddress(channel);
    if (ch.name[0] != 0 && ch.bytesLeft > 0) {
      uint32_t m = std::min(size, ch.bytesLeft);
      StartRead(c, channel, channelAddress, ch.ringBase + w, m, ch.readCursor, m, 0);
      return;
    }
    // With nothing left to read for the current track, the head is read ahead into the same ring,
    // even if parked. Its cursor moves now because completion credits these bytes to carried and
    // not to the entry.
    if (!(ch.flags & kMusicLoop) && ch.queued > 0 && ch.queue[0].name[0] != 0 && ch.queue[0].bytesLeft > 0) {
      MusicQueueEntry& head = ch.queue[0];
      uint32_t m = std::min(size, head.bytesLeft);
      uint32_t cursor = head.readCursor;
      head.readCursor += m;
      head.bytesLeft -= m;
      StartRead(c, channel, channelAddress + offsetof(MusicChannelState, queue), ch.ringBase + w, m, cursor, 0, m);
      return;
    }
  }
}
GUEST_ROUTINE(kServiceMusicStreamsAt, ServiceMusicStreams, guest::Cdecl);

void ApplyMusicVolumes(X86Context& c) {
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    double v = fpu::Round(c, double(memory::LoadF32(kMusicChannelVolume + 4 * channel)) *
                          double(memory::LoadF32(kMusicChannelGains + 4 * channel)));
    // Zero has no finite logarithm, so the product is raised to the floor first. Levels are
    // hundredths of a decibel: 0.5 gives 2000 times -0.30103, truncated to -602, and 1.0 or more
    // gives 0.
    if (v < double(kMusicVolumeFloor())) v = kMusicVolumeFloor();
    double log10 = fpu::Round(c, std::log(v) * double(kLnToLog10()));
    int32_t level = fpu::Truncate(fpu::Round(c, 2000.0 * log10));
    if (level >= 0) level = 0;
    if (level < -9999) level = -10000;
    if (uint32_t stream = MusicChannel(channel).stream) kMusicSetStreamVolume(c, stream, level);
  }
}
GUEST_ROUTINE(kApplyMusicVolumesAt, ApplyMusicVolumes, guest::Cdecl);

void SetMusicChannelVolume(X86Context& c, uint32_t channel, float factor) {
  if (channel < kMusicChannelCount) memory::StoreF32(kMusicChannelVolume + 4 * channel, factor);
  ApplyMusicVolumes(c);
}
GUEST_ROUTINE(0x6C1ED, SetMusicChannelVolume, guest::Cdecl);

// Clears less than StopMusicChannel: the queue, unread count and ring offsets stay, and the stream
// is not flushed. The empty name is what keeps ServiceMusicStreams from reading on for the current
// track.
void ResetMusicChannels() {
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    MusicChannel(channel).name[0] = 0;
    MusicChannel(channel).readCursor = 0;
  }
}
GUEST_ROUTINE(kResetMusicChannelsAt, ResetMusicChannels, guest::Cdecl);

}  // namespace audio
