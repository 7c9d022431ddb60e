/*
 * Keeps the table of registered samples and turns gains and pitch factors into sound buffer units.
 * Registration appends an entry, rewrites the wave header in place and stores the data address in
 * a parallel table; removal closes the gap in both. A sample's table position, its data slot and
 * the first word of its header must stay the same number, because removal finds the entry through
 * that word.
 */
#include "title/audio/samples.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/runtime/fpu.h"
#include "title/audio/entries.h"
#include "title/core/guest_text.h"
#include "title/core/packs.h"
#include "title/libs/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x191EE2, Stdcall, uint32_t(uint32_t buffer, uint32_t mixBins)> kSamplesSetMixBins;

Ptr<SoundSample> SampleAt(uint32_t i) { return kSoundSamples + i * sizeof(SoundSample); }
uint32_t DataSlot(uint32_t i) { return kSampleData + 4 * i; }

}  // namespace

// Searches from the newest entry down, ignoring case, so with the duplicate check off the latest
// of several equal names wins. Returns the header's address, or 0 when no name matches.
uint32_t FindSample(X86Context& c, uint32_t name) {
  for (uint32_t i = SampleCount.Get(); i-- > 0;) {
    if (i >= kSampleCapacity) continue;
    if (crt::kStricmp(c, SampleAt(i)->name, name) == 0) return SampleAt(i)->header;
  }
  return 0;
}
GUEST_ROUTINE(0x6C269, FindSample, guest::Cdecl);

// A result of -1 has two meanings: the sample was refused, or it was stored and the byte total has
// reached the budget. SampleCount tells them apart.
int32_t RegisterSample(X86Context& c, uint32_t name, uint32_t header, uint32_t skip, uint32_t residentSize) {
  uint32_t length = libs::kStrlen(c, name);
  // Overwrites the last four characters in the caller's buffer, before the duplicate check, so
  // names that differ just in a three-letter extension collide. Names under four characters stay
  // as they are.
  if (length >= 4) libs::kMemcpy(c, name + length - 4, kSampleExtension, 4);
  if (FindSample(c, name) && SampleDuplicateCheck.Get() != 0) return -1;
  if (uint8_t(skip) != 0) return -1;
  Ptr<SampleHeader> h = header;
  // A sample of the player's disc that the title refuses, or keeps damaged, is named once.
  if (residentSize < 48) {
    core::NameDamagedItem("sounds", "sample", header, "is damaged",
                          "it holds " + std::to_string(residentSize) + " bytes, fewer than its 48-byte header",
                          core::GuestText(name));
  } else if (uint8_t(h->formatTag) != kXboxAdpcmTag) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "0x%04X", unsigned(uint16_t(h->formatTag)));
    core::NameDamagedItem("sounds", "sample", header, "is refused",
                          std::string("its format is not Xbox ADPCM (format tag ") + tag + ")", core::GuestText(name));
  } else if (h->bytesPerSecond == 0) {
    core::NameDamagedItem("sounds", "sample", header, "is damaged", "its rate of bytes a second is 0",
                          core::GuestText(name));
  }
  // The low byte alone decides, so 0x0169 passes. The header is still unchanged at this point.
  if (uint8_t(h->formatTag) != kXboxAdpcmTag) return -1;
  // The table is fixed; a sample beyond it is refused rather than written past the end.
  uint32_t index = SampleCount.Get();
  if (index >= kSampleCapacity) return -1;

  uint32_t dataSize = h->dataChunkSize, perSecond = h->bytesPerSecond;
  h->index = index;
  h->duration = float(fpu::Round(c, double(dataSize) / double(perSecond)));
  h->dataSize = dataSize;
  h->rate = h->fileRate;
  // The total must stay below the budget: 0x200000 held plus 0x10000 equals 0x210000, so the slot
  // gets 0 and the sample is listed without data.
  memory::Store32(DataSlot(index), SampleBytesHeld.Get() + residentSize < kSampleBudget ? header + 48 : 0);

  Ptr<SoundSample> s = SampleAt(index);
  // Stores the address, not the text; FindSample reads the name through it later, so the string
  // must stay in place.
  s->name = name;
  s->header = header;
  s->residentSize = residentSize;
  s->level = 0;
  s->looping = guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c, libs::kStrstrAt, name, kSampleLoopMarker) != 0;
  SampleBytesHeld = SampleBytesHeld.Get() + residentSize;
  SampleCount = index + 1;
  return SampleBytesHeld.Get() >= kSampleBudget ? -1 : 0;
}
GUEST_ROUTINE(0x6C318, RegisterSample, guest::Cdecl);

void RemoveSample(X86Context&, uint32_t header) {
  if (!SampleRemovalEnabled.Get()) return;
  uint32_t i = memory::Load32(header);
  uint32_t count = SampleCount.Get();
  if (i >= count || count > kSampleCapacity) return;
  // Taken off first, since the shift below overwrites this entry.
  SampleBytesHeld = SampleBytesHeld.Get() - SampleAt(i)->residentSize;
  // Entry, data address and header index move down together. Removing 0 of three turns indexes 1
  // and 2 into 0 and 1.
  for (uint32_t j = i + 1; j < count; ++j) {
    memory::Ref<SoundSample>(SampleAt(j - 1)) = memory::Ref<SoundSample>(SampleAt(j));
    memory::Store32(DataSlot(j - 1), memory::Load32(DataSlot(j)));
    uint32_t moved = SampleAt(j - 1)->header;
    memory::Store32(moved, memory::Load32(moved) - 1);
  }
  SampleCount = count - 1;
}
GUEST_ROUTINE(0x6C2A8, RemoveSample, guest::Cdecl);

// The level is cut to a signed byte: 200 becomes -56 and leaves entries at 0 alone.
void RaiseSampleLevels(int32_t level) {
  int8_t l = int8_t(level);
  for (uint32_t i = 0; i < SampleCount.Get() && i < kSampleCapacity; ++i)
    if (SampleAt(i)->level < l) SampleAt(i)->level = l;
}
GUEST_ROUTINE(0x6AEE9, RaiseSampleLevels, guest::Cdecl);

// Adds up the entries instead of using SampleBytesHeld. The result goes negative when the listed
// samples exceed the budget.
int32_t SoundMemoryFree() {
  uint32_t held = 0;
  for (uint32_t i = 0; i < SampleCount.Get() && i < kSampleCapacity; ++i) held += SampleAt(i)->residentSize;
  return int32_t(kSampleBudget - held);
}
GUEST_ROUTINE(0x6AF0E, SoundMemoryFree, guest::Cdecl);

void SetSampleDuplicateCheck(uint32_t flag) { SampleDuplicateCheck = uint8_t(flag); }
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x901), SetSampleDuplicateCheck, guest::Cdecl);

void SetSampleRemovalEnabled(uint32_t flag) { SampleRemovalEnabled = uint8_t(flag); }
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x902), SetSampleRemovalEnabled, guest::Cdecl);

int32_t SampleLevel(const X86Context& c, float gain) {
  // The logarithm of 0 is not finite, so silence gets a fixed level. Small gains can go lower: 0.1
  // gives -2000, while 1e-6 gives -12000 and is limited to -10000.
  if (gain == 0.0f) return -4900;
  double log10 = fpu::Round(c, std::log(double(gain)) * double(kLnToLog10()));
  int32_t level = fpu::Truncate(fpu::Round(c, 2000.0 * log10));
  if (level > 0) return 0;
  if (level < -10000) return -10000;
  return level;
}

int32_t SamplePitch(const X86Context& c, float pitchFactor, uint32_t rate) {
  double ratio = fpu::Round(c, fpu::Round(c, double(pitchFactor) * double(rate)) / double(kPitchBaseRate()));
  double octaves = fpu::Round(c, std::log(ratio) * double(kLnToLog2()));
  // A rate of 24000 at factor 1 is half the base rate, one octave down, so -4096. Factor 8 at
  // 48000 is three octaves, 12288, limited to 8191.
  int32_t pitch = fpu::Truncate(fpu::Round(c, 4096.0 * octaves));
  if (pitch < -32767) return -32767;
  if (pitch > 8191) return 8191;
  return pitch;
}

void SetSlotLevels(X86Context& c, uint32_t slot, float left, float right) {
  if (slot >= kSoundBufferSlotCount) return;
  float scale = float(fpu::Round(c, double(SoundVolumeSetting.Get()) * double(kSoundVolumeScale())));
  int32_t l = SampleLevel(c, float(fpu::Round(c, double(left) * double(scale))));
  int32_t r = SampleLevel(c, float(fpu::Round(c, double(right) * double(scale))));
  guest::StackFrame frame(c);
  // The block takes 8 bytes for the pair count and pair address, then two 8-byte pairs of bin and
  // level: left in bin 0, right in bin 1.
  uint32_t bins = frame.Alloc(24);
  uint32_t pairs = bins + 8;
  memory::Store32(bins, 2);
  memory::Store32(bins + 4, pairs);
  memory::Store32(pairs, 0);
  memory::Store32(pairs + 4, uint32_t(l));
  memory::Store32(pairs + 8, 1);
  memory::Store32(pairs + 12, uint32_t(r));
  kSamplesSetMixBins(c, memory::Load32(kSoundBuffers + 4 * slot), bins);
}
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x903), SetSlotLevels, guest::Cdecl);

}  // namespace audio
