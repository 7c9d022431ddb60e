// The sound device, the buffer and stream factories, and the report of the title's
// DirectSound functions that still run as translated code.
#include <algorithm>
#include <array>
#include <cstdio>

#include "host/audio/dsound.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"

namespace dsound {
namespace {

constexpr uint32_t kDeviceObjectSize = 64;
constexpr uint32_t kBufferObjectSize = 64;
constexpr uint32_t kBuffer3DFlag = 0x10;
constexpr uint32_t kDirectSoundCreateAt = 0x192BB5;
// Upper 16 bits of the export ids that the report considers; ids with another upper half are
// skipped.
constexpr uint32_t kLibraryIdHigh = 0x000B;
constexpr uint8_t kJumpOpcode = 0xE9;

// Repeats the addresses given to GUEST_OVERRIDE across the sound code and has to be kept in step
// with them. An override missing here could be reported as still running its original code. The
// array size must change with the list, as a size too large would fill up with zeros.
constexpr std::array<uint32_t, 31> kOverridden = {
    // device and factories
    0x192BB5, 0x190A5B, 0x1929C7, 0x1929EB,
    // buffers
    0x190A76, 0x190A71, 0x19243E, 0x191962, 0x191986, 0x19199E, 0x1919BA, 0x1919DA, 0x1919F6,
    0x191A16, 0x191A32, 0x1918F2, 0x19190E, 0x191EC6, 0x19192A, 0x191946, 0x191EE2,
    // streams
    0x1911FB, 0x191242, 0x191290, 0x19138F, 0x1913E0, 0x1912F7, 0x191344, 0x1918A0, 0x191E74,
    // callbacks
    0x191A67};

bool IsOverridden(uint32_t address) {
  return std::find(kOverridden.begin(), kOverridden.end(), address) != kOverridden.end();
}

// Assembles a little-endian word byte by byte, so alignment in the file does not matter. The
// caller checks that 4 bytes are there.
uint32_t FileWord(const std::vector<uint8_t>& file, uint64_t at) {
  return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
         uint32_t(file[at + 3]) << 24;
}

}  // namespace

std::span<const uint32_t> OverriddenEntryPoints() { return kOverridden; }

// Lists functions of the library that a translated body still serves. It walks the id and address
// pairs in the .XTLID sections and keeps those in the section of the device entry that have a
// function and no override. If no section holds the device entry, the range stays empty and so
// does the report.
std::string ExportsReport(const boot::XbeImage& image) {
  uint64_t rangeBegin = 0, rangeEnd = 0;
  if (const boot::XbeSection* s = image.SectionAt(kDirectSoundCreateAt)) {
    rangeBegin = s->virtualAddress;
    // Computed in 64 bits so that a section ending at the top of the address space does not wrap.
    rangeEnd = uint64_t(s->virtualAddress) + s->virtualSize;
  }
  std::string text;
  for (const boot::XbeSection& s : image.sections) {
    if (s.name != ".XTLID") continue;
    // The smaller size counts: bytes past the raw size are not in the file, and bytes past the
    // virtual size are not part of the section.
    uint64_t limit = std::min(s.virtualSize, s.rawSize);
    for (uint64_t offset = 0; offset + 8 <= limit; offset += 8) {
      uint64_t at = uint64_t(s.rawAddress) + offset;
      if (at + 8 > image.bytes.size()) break;  // a section that claims more than the file holds
      uint32_t id = FileWord(image.bytes, at);
      uint32_t address = FileWord(image.bytes, at + 4);
      if (id >> 16 != kLibraryIdHigh) continue;
      if (address < rangeBegin || address >= rangeEnd) continue;
      if (!dispatch::FindFunction(address) || IsOverridden(address)) continue;
      // A function that only jumps to an overridden entry already ends up in host code. The target
      // is the address after the 5-byte jump plus its displacement, and unsigned wrapping handles
      // backward jumps.
      if (memory::Load8(address) == kJumpOpcode) {
        uint32_t target = address + 5 + memory::Load32(address + 1);
        if (IsOverridden(target)) continue;
      }
      // Large enough for two full 8-digit numbers and the text between them.
      char entry[32];
      std::snprintf(entry, sizeof entry, " %05X at %08X", id, address);
      text += entry;
    }
  }
  return text;
}

uint32_t DirectSoundCreate(uint32_t deviceId, uint32_t outDevice, uint32_t outer) {
  std::lock_guard lock(SoundMutex());
  Start();
  // A reference, so the assignment below is what later calls see.
  uint32_t& device = DeviceObject();
  // Only the first successful call gets past this. If the allocation fails the device stays 0, and
  // the next call tries again.
  if (device == 0) {
    if (const boot::XbeImage* image = LoadedTitleImage()) {
      std::string report = ExportsReport(*image);
      if (!report.empty())
        log::Print(log::kDetail2, "dsound: exports running their original code:%s", report.c_str());
    }
    device = AllocateObject(kDeviceObjectSize);
    if (device == 0) {
      log::Print(log::kError, "dsound: no guest memory for the sound device");
      PutGuestWord(outDevice, 0);
      return kOutOfMemory;
    }
  }
  PutGuestWord(outDevice, device);
  return kOk;
}
GUEST_OVERRIDE(0x192BB5, DirectSoundCreate, guest::Stdcall);

// The device is shared and outlives its release; DirectSoundCreate goes on handing out the same
// object.
uint32_t ReleaseDevice(uint32_t device) { return kOk; }
GUEST_OVERRIDE(0x190A5B, ReleaseDevice, guest::Stdcall);

// The address of a small guest object serves as the buffer's handle and as the key of its voice.
// The voice is filled in under the sound mutex before the handle is given out.
uint32_t CreateSoundBuffer(uint32_t description, uint32_t outBuffer) {
  std::lock_guard lock(SoundMutex());
  Start();
  uint32_t object = AllocateObject(kBufferObjectSize);
  if (object == 0) {
    log::Print(log::kError, "dsound: no guest memory for a sound buffer");
    PutGuestWord(outBuffer, 0);
    return kOutOfMemory;
  }
  Voice& v = Voices()[object];
  // Starts from defaults, so fields that the description leaves out have known values.
  v = Voice{};
  v.object = object;

  uint32_t flags = memory::Load32(description + 4);
  uint32_t bytes = memory::Load32(description + 8);
  uint32_t format = memory::Load32(description + 12);
  uint32_t mixBins = memory::Load32(description + 16);
  // Format and bins are optional; a null pointer keeps the voice's defaults.
  if (format) ReadFormat(v, format);
  if (mixBins) ReadMixBins(v, mixBins);
  v.is3D = (flags & kBuffer3DFlag) ? 1 : 0;
  v.headroomGain = FactoryHeadroom(flags);
  if (bytes) {
    // Without guest memory the voice keeps its size and no data: it stays silent and
    // refuses locks.
    v.data = v.ownData = AllocateSampleData(bytes);
    if (v.data == 0) log::Print(log::kError, "dsound: no guest memory for %u bytes of samples", bytes);
    // Loop and play regions start out covering the whole buffer.
    v.dataSize = v.loopLength = v.playLength = bytes;
  }
  PutGuestWord(outBuffer, object);
  return kOk;
}

uint32_t DeviceCreateSoundBuffer(uint32_t device, uint32_t description, uint32_t outBuffer,
                                 uint32_t outer) {
  // S_OK whenever a buffer is made; only a guest memory shortage reports an error.
  return CreateSoundBuffer(description, outBuffer);
}
GUEST_OVERRIDE(0x1929C7, DeviceCreateSoundBuffer, guest::Stdcall);

uint32_t DeviceCreateSoundStream(uint32_t device, uint32_t description, uint32_t outStream,
                                 uint32_t outer) {
  // Unlike the buffer factory, which ignores this argument, the stream factory refuses any value
  // but 0, before anything is logged or made.
  if (outer != 0) return kInvalidArg;
  // exchange returns the old value, so the line is printed once even if two threads arrive
  // together.
  if (!Lines().streamBridge.exchange(true))
    log::Print(log::kInfo, "HVN: device stream factory bridge active");
  return CreateSoundStream(description, outStream);
}
GUEST_OVERRIDE(0x1929EB, DeviceCreateSoundStream, guest::Stdcall);

}  // namespace dsound
