// DirectSound entry points that this title's image does not bind: the listener and 3D
// setters, the distance curve, format changes, the play region, stream pause and further
// forms of stop and flush, the held-voice release and the effects-image loaders. They are
// complete and follow the conventions of the bound ones, ready to be bound by address.
#include <algorithm>

#include "host/audio/dsound.h"
#include "host/shell/log.h"

namespace dsound {
namespace {

// Bounds the count taken from an image, and with it the descriptor: at most 8 + 32 * 64 = 2056
// bytes.
constexpr uint32_t kMaxEffects = 64;
constexpr uint32_t kMinimumSegment = 64;
constexpr uint32_t kDeviceInfoSize = 64;
constexpr uint32_t kMaxNameBytes = 4096;

// Reads a little-endian word, or 0 where the image ends too soon, so a short or empty image parses
// as zeros. The 64-bit offset keeps at + 4 from wrapping for the offsets computed below.
uint32_t ImageWord(std::span<const uint8_t> image, uint64_t at) {
  if (at + 4 > image.size()) return 0;
  return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
         uint32_t(image[at + 3]) << 24;
}

// Lets a setter be written as a plain assignment: the lookup is left to VoiceCall and success is
// reported here.
uint32_t Set3D(uint32_t voice, std::function<void(Voice&)> set) {
  return VoiceCall(voice, [&](Voice& v) {
    set(v);
    return kOk;
  });
}

}  // namespace

uint32_t SetListenerPosition(uint32_t device, float x, float y, float z, uint32_t) {
  std::lock_guard lock(SoundMutex());
  Listener& l = ListenerState();
  l.x = x, l.y = y, l.z = z;
  return kOk;
}

uint32_t SetListenerOrientation(uint32_t device, float frontX, float frontY, float frontZ,
                                float topX, float topY, float topZ, uint32_t) {
  std::lock_guard lock(SoundMutex());
  Listener& l = ListenerState();
  l.frontX = frontX, l.frontY = frontY, l.frontZ = frontZ;
  l.topX = topX, l.topY = topY, l.topZ = topZ;
  return kOk;
}

uint32_t StartHeldVoices(uint32_t device) {
  std::lock_guard lock(SoundMutex());
  // The loop covers buffers and streams alike. A voice that is paused as well stays paused, since
  // that flag is separate.
  for (auto& [object, v] : Voices()) v.held = 0;
  return kOk;
}

uint32_t CreateBufferGlobal(uint32_t description, uint32_t outBuffer) {
  return CreateSoundBuffer(description, outBuffer);
}

uint32_t StopBufferVariant(uint32_t buffer, uint32_t, uint32_t, uint32_t) {
  return VoiceCall(buffer, [](Voice& v) {
    // The position is left where it was.
    v.playing = 0;
    return kOk;
  });
}

uint32_t SetPlayRegion(uint32_t buffer, uint32_t start, uint32_t length) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Comparing with the space left avoids the sum start + length, which could wrap. With 1000
    // bytes of data and a start of 400, a length of 600 is accepted and 601 refused.
    if (start > v.dataSize || v.dataSize - start < length) return kInvalidCall;
    v.playStart = start;
    // A length of 0 means the rest of the data, 600 in that example. The loop is reset to the
    // whole region, with its start counted from the region's start.
    v.playLength = v.loopLength = length ? length : v.dataSize - start;
    v.loopStart = 0;
    v.position = 0.0;
    // Samples decoded for the old region must not be played after the position moves.
    v.EmptyDecodeCache();
    return kOk;
  });
}

uint32_t SetMaxDistance(uint32_t buffer, float distance, uint32_t) {
  return Set3D(buffer, [&](Voice& v) { v.maxDistance = distance; });
}

uint32_t SetMinDistance(uint32_t buffer, float distance, uint32_t) {
  return Set3D(buffer, [&](Voice& v) { v.minDistance = distance; });
}

uint32_t SetSourcePosition(uint32_t buffer, float x, float y, float z, uint32_t) {
  return Set3D(buffer, [&](Voice& v) {
    v.sourceX = x, v.sourceY = y, v.sourceZ = z;
  });
}

uint32_t SetStreamMaxDistance(X86Context& c, uint32_t stream, float distance, uint32_t) {
  // The stream is checked by StreamCall first; the buffer setter then finds the same voice by its
  // address, since both kinds share one map.
  return StreamCall(c, stream, [&](Voice& v) { return SetMaxDistance(stream, distance, 0); });
}

uint32_t SetStreamMinDistance(X86Context& c, uint32_t stream, float distance, uint32_t) {
  return StreamCall(c, stream, [&](Voice& v) { return SetMinDistance(stream, distance, 0); });
}

uint32_t SetStreamSourcePosition(X86Context& c, uint32_t stream, float x, float y, float z,
                                 uint32_t) {
  return StreamCall(c, stream, [&](Voice& v) { return SetSourcePosition(stream, x, y, z, 0); });
}

// The values are read at fixed offsets of the guest record; bytes 16 to 51 are not used.
uint32_t SetAll3DParameters(uint32_t buffer, uint32_t parameters, uint32_t) {
  return Set3D(buffer, [&](Voice& v) {
    v.sourceX = memory::LoadF32(parameters + 4);
    v.sourceY = memory::LoadF32(parameters + 8);
    v.sourceZ = memory::LoadF32(parameters + 12);
    v.minDistance = memory::LoadF32(parameters + 52);
    v.maxDistance = memory::LoadF32(parameters + 56);
    v.mode3D = memory::Load32(parameters + 60);
  });
}

uint32_t SetDistanceCurve(uint32_t buffer, uint32_t points, uint32_t count, uint32_t) {
  return Set3D(buffer, [&](Voice& v) {
    // The old curve goes first, so a null address or a count of 0 leaves the voice without one.
    // Points beyond kMaxDistanceCurve are dropped.
    v.distanceCurve.clear();
    if (points == 0) return;
    uint32_t n = std::min<uint32_t>(count, kMaxDistanceCurve);
    for (uint32_t i = 0; i < n; ++i) v.distanceCurve.push_back(memory::LoadF32(points + 4 * i));
  });
}

uint32_t SetBufferFormat(uint32_t buffer, uint32_t format) {
  return VoiceCall(buffer, [&](Voice& v) {
    if (format) ReadFormat(v, format);
    // A rate set for the old format is forgotten, even when the format address is null and the
    // format itself stays.
    v.frequency = 0;
    v.EmptyDecodeCache();
    return kOk;
  });
}

uint32_t SetStreamFormat(X86Context& c, uint32_t stream, uint32_t format) {
  return StreamCall(c, stream, [&](Voice& v) {
    // Packets queued under the old format are aborted before it changes, so their bytes are not
    // read as the new one.
    FlushVoice(v);
    return SetBufferFormat(stream, format);
  });
}

uint32_t FlushStreamVariant(X86Context& c, uint32_t stream, uint32_t, uint32_t, uint32_t flags) {
  return StreamCall(c, stream, [&](Voice& v) {
    // With flags of 0 the flush is unconditional; otherwise a stream that has not started is left
    // alone and keeps any hold.
    if (flags == 0 || v.started) FlushVoice(v);
    return kOk;
  });
}

uint32_t PauseStream(X86Context& c, uint32_t stream, uint32_t mode) {
  return StreamCall(c, stream, [&](Voice& v) {
    // The two states exclude each other: mode 1 pauses, mode 2 holds until StartHeldVoices or a
    // flush, and another value clears both, which resumes the stream.
    v.paused = mode == 1;
    v.held = mode == 2;
    return kOk;
  });
}

uint32_t SetStreamHeadroom(X86Context& c, uint32_t stream, uint32_t headroom) {
  return StreamCall(c, stream, [&](Voice&) { return SetHeadroom(stream, headroom); });
}

uint32_t SetStreamMixBinVolumes(X86Context& c, uint32_t stream, uint32_t mixBins) {
  return StreamCall(c, stream, [&](Voice&) { return SetMixBinVolumes(stream, mixBins); });
}

uint32_t SetStreamMixBins(X86Context& c, uint32_t stream, uint32_t mixBins) {
  return StreamCall(c, stream, [&](Voice&) { return SetMixBins(stream, mixBins); });
}

// Turns an effects image into a guest descriptor: a count, a header word and, for each effect,
// four pairs of segment address and size. The caller gets 0 if the descriptor cannot be allocated;
// an empty image still gives one, with a count of 0.
uint32_t ParseEffectsImage(std::span<const uint8_t> image, const std::string& name) {
  const uint64_t size = image.size();
  uint64_t k = 0;
  if (size >= 2056) k = ImageWord(image, 2052);
  if (size >= 2064) k += ImageWord(image, 2060);
  // Two counts of words stand before the table and move it. If they add up to 3, the table is at
  // 2072 + 12 = 2084, its header word at 2088 and the first record at 2092. The sum is kept in 64
  // bits so that large counts cannot wrap back into the image.
  const uint64_t table = 2072 + 4 * k;
  uint32_t count = size >= table + 4 ? ImageWord(image, table) : 0;
  count = std::min(count, kMaxEffects);
  uint32_t header = ImageWord(image, table + 4);
  log::Print(log::kDetail, "dsound: effects image %s, %u effects", name.c_str(), count);

  // Room for one effect is kept even when there are none, so the descriptor takes at least 40
  // bytes.
  uint32_t descriptor = AllocateObject(8 + 32 * std::max(count, 1u));
  if (descriptor == 0) {
    log::Print(log::kError, "dsound: no guest memory for the effects image %s", name.c_str());
    return 0;
  }
  memory::Store32(descriptor + 0, count);
  memory::Store32(descriptor + 4, header);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t record = table + 8 + 32 * uint64_t(i);
    for (uint32_t j = 0; j < 4; ++j) {
      // The sizes lie at offsets 4, 12, 20 and 28 of a 32-byte record. For effect 1, segment 2,
      // the pair is stored at descriptor + 8 + 32 + 16 = descriptor + 56.
      uint32_t segmentSize = ImageWord(image, record + 4 + 8 * j);
      // The allocation is at least 64 bytes, while the descriptor records the size from the image,
      // which may be smaller or 0.
      uint32_t segment = AllocateObject(std::max(segmentSize, kMinimumSegment));
      uint32_t entry = descriptor + 8 + 32 * i + 8 * j;
      memory::Store32(entry + 0, segment);
      memory::Store32(entry + 4, segmentSize);
    }
  }
  return descriptor;
}

uint32_t LoadEffectsImage(uint32_t name, uint32_t, uint32_t flags, uint32_t outDescriptor) {
  uint32_t descriptor;
  {
    std::lock_guard lock(SoundMutex());
    std::string text = memory::ReadGuestCString(name, kMaxNameBytes);
    std::vector<uint8_t> image;
    // Bit 0 of the flags makes the name a section of the title's loaded image; otherwise it is a
    // file name. A section that is not found leaves the image empty, which is still parsed.
    if (flags & 1) {
      if (const boot::XbeImage* loaded = LoadedTitleImage()) {
        for (const boot::XbeSection& s : loaded->sections) {
          if (s.name != text) continue;
          auto bytes = memory::HostSpan(s.virtualAddress, s.virtualSize);
          if (bytes) image.insert(image.end(), bytes->begin(), bytes->end());
        }
      }
    } else {
      ReadGuestFile(text, image);
    }
    descriptor = ParseEffectsImage(image, text);
  }
  // The lock's scope has ended by now. A failed allocation shows as 0 in this word, while the
  // return value is kOk either way.
  if (outDescriptor) PutGuestWord(outDescriptor, descriptor);
  return kOk;
}

uint32_t LoadEffectsImageFromMemory(uint32_t, uint32_t image, uint32_t size, uint32_t,
                                    uint32_t outDescriptor) {
  uint32_t descriptor;
  {
    std::lock_guard lock(SoundMutex());
    auto bytes = memory::HostSpan(image, size);
    // A range that does not map to host memory is treated as an empty image.
    descriptor = ParseEffectsImage(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>(),
                                   "from memory");
  }
  if (outDescriptor) PutGuestWord(outDescriptor, descriptor);
  return kOk;
}

uint32_t ClearEffectData(uint32_t, uint32_t, uint32_t, uint32_t data, uint32_t size) {
  if (data) memory::FillGuest(data, 0, size);
  return kOk;
}

uint32_t ClearDeviceInfo(uint32_t, uint32_t info, uint32_t) {
  if (info) memory::FillGuest(info, 0, kDeviceInfoSize);
  return kOk;
}

uint32_t ZeroOutput(uint32_t, uint32_t out) {
  PutGuestWord(out, 0);
  return kOk;
}

}  // namespace dsound
