/*
 * Keeps the frame callbacks sorted by order key in guest memory and walks them through a shared
 * index that registering and unregistering adjust. BeginFrame notifies the platform, steps the
 * keyed lookup, latches the display inputs and starts the scene; EndFrame closes the frame, counts
 * it and presents. LatchFrameInputs raises the open flag, so IsFrameOpen answers 1 from there
 * until EndFrame clears it. The remaining routines set step, fade, latch and gamma words of the
 * shared state.
 */
#include "title/main/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/libs/entries.h"

#include "host/shell/log.h"

namespace mainloop {
namespace {

constexpr uint32_t kKeyedLookupFrameStepSlot = 18;

FrameCallback& CallbackAt(int32_t i) {
  return memory::Ref<FrameCallback>(kFrameCallbackTable + uint32_t(i) * sizeof(FrameCallback));
}

// Ends at the first differing byte or at a shared terminator, so "ste" against "step" fails where
// 0 meets 'p'.
bool SameGuestText(uint32_t a, uint32_t b) {
  for (;; ++a, ++b) {
    const uint8_t x = memory::Load8(a), y = memory::Load8(b);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

// Equal keys run in the order of registration. The running index moves with the entries,
// so a handler may register or unregister entries (itself included) during a run.
void RegisterFrameCallback(uint32_t handler, int32_t order, uint32_t name, uint32_t mask) {
  const int32_t count = FrameCallbackCount;
  for (int32_t i = 0; i < count; ++i)
    if (CallbackAt(i).handler == handler) return;
  if (count >= kFrameCallbackCapacity) {
    // The table ends at 32 entries; a further one would overwrite the words after it.
    log::Print(log::kError, "game: frame callback %08X refused, all %d entries are in use", handler,
               kFrameCallbackCapacity);
    return;
  }
  // Insertion from the back: with keys 1 and 5 in the table, a key of 3 moves the 5 up and takes
  // slot 1. The strict comparison stops behind equal keys.
  int32_t p = count;
  while (p > 0 && CallbackAt(p - 1).order > order) {
    CallbackAt(p) = CallbackAt(p - 1);
    --p;
  }
  CallbackAt(p) = {handler, order, name, mask};
  // An insertion at or before the running slot pushes the running entry up by one. Without this
  // step its handler would be called a second time; the new entry itself waits for the next run.
  if (p <= FrameCallbackIndex) FrameCallbackIndex = FrameCallbackIndex + 1;
  FrameCallbackCount = count + 1;
}
GUEST_ROUTINE(0x3A8CE, RegisterFrameCallback, guest::Cdecl);

void UnregisterFrameCallback(uint32_t handler) {
  const int32_t count = FrameCallbackCount;
  int32_t i = 0;
  while (i < count && CallbackAt(i).handler != handler) ++i;
  if (i >= count) return;
  // The entry behind the removed one drops into its slot, so the index steps back and the
  // increment in RunFrameCallbacks lands on that entry. Removing slot 0 while it runs leaves -1
  // for a moment.
  if (i <= FrameCallbackIndex) FrameCallbackIndex = FrameCallbackIndex - 1;
  for (int32_t k = i + 1; k < count; ++k) CallbackAt(k - 1) = CallbackAt(k);
  FrameCallbackCount = count - 1;
}
GUEST_ROUTINE(0x3A95E, UnregisterFrameCallback, guest::Cdecl);

void RunFrameCallbacks(X86Context& c, uint32_t skip, uint32_t match) {
  FrameCallbackIndex = 0;
  // The loop below reads a slot before it tests the count, so an empty table has to leave here.
  if (FrameCallbackCount <= 0) return;
  do {
    const FrameCallback entry = CallbackAt(FrameCallbackIndex);
    // A skip bit wins over a match bit. The all-ones match is a case of its own because an entry
    // with mask 0 would fail the bit test.
    if ((entry.mask & skip) == 0 && (match == 0xFFFFFFFFu || (entry.mask & match) != 0))
      guest::CallAt<guest::Cdecl, void()>(c, entry.handler);
    // Index and count are read again after each handler, since the handler may have changed both.
    FrameCallbackIndex = FrameCallbackIndex + 1;
  } while (FrameCallbackIndex < FrameCallbackCount);
}
GUEST_ROUTINE(0x3A17B, RunFrameCallbacks, guest::Cdecl);

bool FindFrameCallbackByName(uint32_t name) {
  for (int32_t i = 0; i < FrameCallbackCount; ++i)
    if (SameGuestText(CallbackAt(i).name, name)) return true;
  return false;
}
GUEST_ROUTINE(0x3A144, FindFrameCallbackByName, guest::Cdecl);

// Two update steps on every third frame of a run of slow frames.
int32_t UpdateStepCount(X86Context& c) { return platform::kIsCatchUpFrame(c) != 0 ? 2 : 1; }
GUEST_ROUTINE(0x3A11F, UpdateStepCount, guest::Cdecl);

void SetStepIndex(int32_t index) { StepIndex = index; }
GUEST_ROUTINE(0x3A12F, SetStepIndex, guest::Cdecl);

int32_t GetStepIndex() { return StepIndex; }
GUEST_ROUTINE(0x3A139, GetStepIndex, guest::Cdecl);

// 0x80000000 as the colour asks for the dark loading background.
void BeginFrame(X86Context& c, uint32_t colour, uint32_t unused) {
  platform::kPlatformNotify(c, 5);
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  c.ecx = lookup;
  guest::CallAt<guest::Thiscall, void(uint32_t)>(
      c, memory::Load32(memory::Load32(lookup) + 4 * kKeyedLookupFrameStepSlot), lookup);
  core::kBeginLitFrame(c);
  LatchFrameInputs();
  platform::kBeginScene(c, colour);
}
GUEST_ROUTINE(0x3A790, BeginFrame, guest::Cdecl);

// Runs on the main thread and on the loading display's thread.
void EndFrame(X86Context& c, uint32_t unused0, uint32_t unused1) {
  platform::kPlatformNotify(c, 6);
  FrameOpen = 0;
  // The exchange-add keeps a frame from being lost when both threads count at once.
  memory::ExchangeAdd32(FrameCounter.kAddress, 1);
  platform::kPresentFrame(c, 0);
}
GUEST_ROUTINE(0x3A7B9, EndFrame, guest::Cdecl);

int32_t IsFrameOpen() { return FrameOpen == 1 ? 1 : 0; }
GUEST_ROUTINE(0x3A547, IsFrameOpen, guest::Cdecl);

uint8_t LatchFrameInputs() {
  FrameOpen = 1;
  FrameLatch& latch = *TheFrameLatch;
  latch.previousSet = 1;
  // Before the first latch there is no earlier pair, so both previous values read 0.
  latch.previousWord = latch.latched ? latch.word : 0;
  latch.previousInput = latch.latched ? latch.input : 0;
  latch.latched = 1;
  const uint8_t input = DisplayLatchInput;
  latch.input = input;
  // The source byte counts only while the input is 0, and it is sign-extended: 0xFE becomes
  // 0xFFFFFFFE.
  latch.word = input == 0 ? uint32_t(int32_t(int8_t(DisplayLatchSource.Get()))) : 0;
  return input;
}
GUEST_ROUTINE(0x3A07A, LatchFrameInputs, guest::Cdecl);

// The second entry runs the same code.
void LatchFrameInputsSecondEntry(X86Context& c) {
  const uint8_t input = LatchFrameInputs();
  // A raw routine handles registers itself: only the low byte of eax takes the answer, and the
  // return address is popped by hand.
  c.eax = (c.eax & 0xFFFFFF00u) | input;
  c.esp += 4;
}
GUEST_ROUTINE(0x3A089, LatchFrameInputsSecondEntry, guest::Raw);

void SetDisplayLatchInput(uint8_t input) {
  // A change is dropped while the lock is set or the fade level is below 128.
  if (DisplayLatchLock != 0 || FadeLevel < 128 || input == DisplayLatchInput) return;
  DisplayLatchInput = input;
  DisplayLatchIsZero = input == 0 ? 1 : 0;
  DisplayLatchWide = input;
}
GUEST_ROUTINE(0x3A0E5, SetDisplayLatchInput, guest::Cdecl);

int32_t LimitFadeLevel(int32_t amount) {
  // Only ever lowers the level, yet returns the computed limit: at level 64 an amount of 32
  // returns 96 and changes nothing.
  const int32_t limit = int32_t(128u - uint32_t(amount));
  if (limit < FadeLevel) FadeLevel = limit;
  return limit;
}
GUEST_ROUTINE(0x3A02A, LimitFadeLevel, guest::Cdecl);

int32_t SetFadeOffsets(int32_t r, int32_t g, int32_t b, uint32_t unused) {
  // Offsets are stored around a neutral 128, so -128 gives 0. The last word is also the return
  // value.
  memory::Store32(kFadeColourWords, uint32_t(r) + 128);
  memory::Store32(kFadeColourWords + 4, uint32_t(g) + 128);
  memory::Store32(kFadeColourWords + 8, uint32_t(b) + 128);
  return int32_t(uint32_t(b) + 128);
}
GUEST_ROUTINE(0x3A041, SetFadeOffsets, guest::Cdecl);

// The level word is the same one the present path counts down with black ramps.
void SetIdentityGamma(X86Context& c, int32_t level) {
  GammaLevel = level;
  guest::StackFrame frame(c);
  // Three channels of 256 bytes each, held on the guest stack for the length of the call.
  const uint32_t ramp = frame.Alloc(768);
  for (uint32_t channel = 0; channel < 3; ++channel)
    for (uint32_t i = 0; i < 256; ++i) memory::Store8(ramp + 256 * channel + i, uint8_t(i));
  d3d8::kSetGammaRamp(c, 2, ramp);
}
GUEST_ROUTINE(0x3A06C, SetIdentityGamma, guest::Cdecl);

}  // namespace mainloop
