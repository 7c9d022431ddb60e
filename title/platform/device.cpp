/*
 * Creates the Direct3D device, opens and presents each frame, and copies the back buffer into a
 * smaller texture on request. CreateRenderDevice has to run first: it fills the present
 * parameters, creates the device and stores the surfaces, shader tables, triangle and texture in
 * guest globals that later calls read. BeginScene then times the frame, clears the targets and
 * empties the draw queue; PresentFrame replays the queued layers, sends a gamma ramp and swaps.
 * Buffers passed to library calls are carved from the guest stack, since those calls take guest
 * addresses.
 */
#include "title/platform/device.h"

#include <cmath>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/platform/caches.h"
#include "title/platform/draw_queue.h"
#include "title/platform/entries.h"
#include "title/platform/services.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<d3d::kCreateDeviceAt, Stdcall,
                uint32_t(uint32_t adapter, uint32_t type, uint32_t window, uint32_t flags, uint32_t parameters,
                         uint32_t deviceWord)>
    kDeviceCreate;
constexpr Entry<d3d::kGetBackBufferAt, Stdcall, uint32_t(int32_t index)> kDeviceGetBackBuffer;
constexpr Entry<d3d::kSetConstantModeAt, Stdcall, void(uint32_t mode)> kDeviceSetConstantMode;
constexpr Entry<d3d::kSwapAt, Stdcall, uint32_t(uint32_t flags)> kDeviceSwap;

// Declaration tokens of the title's vertex programs.
constexpr uint32_t kStream0 = 0x20000000;
constexpr uint32_t kEnd = 0xFFFFFFFF;
// The type goes in from bit 16 up and the register number below it: Reg(1, kColour) is 0x40000000
// | 0x400000 | 1 = 0x40400001. A register number of 0x10000 or more would run into the type.
constexpr uint32_t Reg(uint32_t r, uint32_t type) { return 0x40000000 | (type << 16) | r; }
constexpr uint32_t kFloat2 = 0x22, kFloat3 = 0x32, kFloat4 = 0x42, kColour = 0x40, kShort2 = 0x25, kShort3 = 0x35,
                   kShort4 = 0x45, kNormShort2 = 0x21, kNormShort3 = 0x31;

struct ProgramLoad {
  int32_t number;
  // Lists shorter than seven words are padded with zeros after kEnd. The longest list in the table
  // uses six words.
  uint32_t tokens[7];
};
// The row order decides where programs land, because each load starts at the slot where the one
// before it ended. The number in a row is the program's own and not its position.
constexpr ProgramLoad kProgramLoads[12] = {
    {8, {kStream0, Reg(0, kFloat4), Reg(1, kColour), Reg(2, kFloat2), Reg(3, kFloat2), kEnd}},
    {7, {kStream0, Reg(0, kFloat3), Reg(1, kFloat2), kEnd}},
    {6, {kStream0, Reg(0, kShort4), Reg(1, kShort4), kEnd}},
    {0, {kStream0, Reg(0, kShort3), Reg(2, kNormShort3), Reg(9, kNormShort2), Reg(1, kFloat4), kEnd}},
    {2, {kStream0, Reg(0, kShort3), Reg(2, kNormShort3), Reg(9, kNormShort2), Reg(1, kFloat4), kEnd}},
    {3, {kStream0, Reg(0, kShort3), Reg(2, kNormShort3), Reg(9, kNormShort2), kEnd}},
    {4, {kStream0, Reg(0, kShort3), Reg(1, kShort2), kEnd}},
    {5, {kStream0, Reg(0, kShort3), Reg(1, kShort2), kEnd}},
    {9, {kStream0, Reg(0, kShort4), Reg(1, kShort4), 0x58080000, Reg(2, kShort4), kEnd}},
    {10, {kStream0, Reg(0, kFloat3), Reg(1, kColour), Reg(2, kFloat2), kEnd}},
    {11, {kStream0, Reg(0, kFloat2), Reg(1, kColour), Reg(2, kFloat2), kEnd}},
    {12, {kStream0, Reg(0, kFloat2), Reg(1, kColour), Reg(2, kFloat2), kEnd}},
};
// Pixel-shader table entry k points at the definition of this image position.
constexpr uint32_t kPixelShaderOrder[14] = {1, 2, 5, 6, 7, 4, 8, 0, 9, 10, 11, 12, 13, 3};
constexpr int32_t kVertexConstantSlotValues[10] = {-96, 30, 80, 81, 82, 83, 84, 85, 86, 87};

// The stride of 20 has to match the size of DisplayModeRecord. A negative index would wrap to an
// address below the table, so callers check the sign first.
uint32_t ModeAddress(int32_t index) { return kDisplayModes.kAddress + 20 * uint32_t(index); }

// The programs lie back to back, so each one's place follows from the counts before it. One
// that would run past the block (counts the block cannot hold) is the empty program at its end.
uint32_t ProgramAddress(int32_t number) {
  const uint32_t end = kVertexProgramImages.kAddress + kVertexProgramImagesSize;
  uint32_t at = kVertexProgramImages.kAddress;
  // Testing at + 4 keeps the read of the count at offset 2 inside the block, even when an earlier
  // size has pushed the position past the end.
  for (uint32_t i = 0; i < 12 && at + 4 <= end; ++i) {
    // A program is a 4-byte header followed by its instructions. With 16-byte instructions, a
    // count of 3 gives 4 + 48 = 52 bytes.
    const uint32_t size = 4 + kVertexProgramInstructionBytes * memory::Load16(at + 2);
    if (kVertexProgramImageOrder[i] == number) return at + size <= end ? at : kEmptyVertexProgram;
    at += size;
  }
  // Also reached for a number that the order table does not list.
  return kEmptyVertexProgram;
}

}  // namespace

// The height alone picks which video flag counts, and at 480 the two mode bits add their own
// demands. A widescreen progressive 480 mode needs both 0x01 and 0x08, so flags of 0x09 pass and
// 0x01 fails.
uint32_t IsModeAvailable(X86Context& c, DisplayModeRecord mode) {
  const uint32_t f = xapi::kGetVideoFlags(c);
  switch (mode.height) {
    case 480:
      return (mode.widescreen == 0 || (f & 0x01)) && (mode.progressive == 0 || (f & 0x08));
    case 720:
      return (f & 0x02) != 0;
    case 1080:
      return (f & 0x04) != 0;
    // Other heights, such as 576, are accepted whatever the video flags say.
    default:
      return 1;
  }
}
GUEST_ROUTINE(kIsModeAvailableAt, IsModeAvailable, guest::Cdecl);

// Writes just the size and flags of the present parameters; CreateRenderDevice fills in the other
// fields before it creates the device.
void ApplyDisplayMode(X86Context& c, DisplayModeRecord mode) {
  const float aspect = float(fpu::Round(c, double(mode.widescreen ? kAspectWide() : kAspectStandard()) *
                                        kAspectMultiplier()));
  kSetFrustumShape(c, kPerspectiveFirst(), aspect, kPerspectiveThird(), 1.0f);
  PresentParametersRecord& p = *ThePresentParameters;
  p.backBufferWidth = mode.width;
  p.backBufferHeight = mode.height;
  // A 640 wide progressive widescreen mode gives 0x40 | 0x100 | 0x10 = 0x150, and a 720 wide mode
  // with neither gives 0x20.
  p.flags = (mode.progressive ? 0x40 : 0x20) | (mode.width == 640 ? 0x100 : 0) | (mode.widescreen ? 0x10 : 0);
}
GUEST_ROUTINE(kApplyDisplayModeAt, ApplyDisplayMode, guest::Cdecl);

// Takes the right and bottom edges from the present parameters, so a mode has to be applied before
// this gives a useful rectangle.
void ResetScissor(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t rect = frame.Alloc(16);
  memory::Store32(rect + 0, 0);
  memory::Store32(rect + 4, 0);
  memory::Store32(rect + 8, ThePresentParameters->backBufferWidth);
  memory::Store32(rect + 12, ThePresentParameters->backBufferHeight);
  d3d8::kSetScissors(c, 1, 0, rect);
}
GUEST_ROUTINE(0x140F44, ResetScissor, guest::Cdecl);

// Leaves out the low bits that the 0xF3 clears elsewhere include, so depth and stencil keep their
// contents.
void ClearColorTarget(X86Context& c) { d3d8::kClear(c, 0, 0, 0xF0, 0, 1.0f, 0); }
GUEST_ROUTINE(0x140F72, ClearColorTarget, guest::Cdecl);

// The order matters: parameters before creation, surfaces after it, and the shader tables before
// the first program and shader are selected. The triangle and the effect texture are made only
// while their words are zero, so a later call reuses them.
void CreateRenderDevice(X86Context& c) {
  ResetDrawQueue();
  // With no mode available the choice ends below the table; mode 0 is used then.
  int32_t index = 4;
  while (index >= 0 && !IsModeAvailable(c, memory::Load<DisplayModeRecord>(ModeAddress(index)))) --index;
  // The search runs downward from 4, so the highest available index wins.
  if (index < 0) index = 0;
  DisplayModeIndex = index;
  const DisplayModeRecord mode = memory::Load<DisplayModeRecord>(ModeAddress(index));
  SupersampleSelector = mode.width < 641 ? 2 : 0;
  ApplyDisplayMode(c, mode);
  PresentParametersRecord& p = *ThePresentParameters;
  p.backBufferFormat = 0x12;
  p.backBufferCount = 2;
  // The selector is 2 or 0, so this reads entry 4 for modes up to 640 wide and entry 0 for wider
  // ones.
  p.multiSampleType = kMultiSampleTypes().at(2 * size_t(int32_t(SupersampleSelector)));
  p.swapEffect = 1;
  p.autoDepthStencil = 1;
  p.depthStencilFormat = 0x2A;
  p.refreshRate = 0;
  p.presentationInterval = 1;
  d3d8::kDeviceCheckStub(c);
  // The push buffer is allocated during device creation, so its size has to be set before that.
  d3d8::kSetPushBufferSize(c, 0x100000, 0x8000);
  kDeviceCreate(c, 0, 1, 0, 0x40, ThePresentParameters.kAddress, RenderDeviceWord.kAddress);
  crt::kSetFloatControlWord(c, 0x20000, 0x30000);
  SetRenderStateCached(c, 161, 0);
  // DownsampleBackBuffer uses both surface words to return to the normal render target.
  DepthSurfaceWord = d3d8::kGetDepthStencilSurface(c);
  BackBufferSurfaceWord = kDeviceGetBackBuffer(c, 0);
  kDeviceSetConstantMode(c, 0x11);
  // The cast keeps the bit pattern of the negative first value: -96 is stored as 0xFFFFFFA0.
  for (uint32_t i = 0; i < 10; ++i) memory::Store32(kVertexConstantSlots + 4 * i, uint32_t(kVertexConstantSlotValues[i]));
  {
    guest::StackFrame frame(c);
    // One guest buffer serves all the declarations. The next round overwrites it, so nothing may
    // keep its address after a load.
    const uint32_t declaration = frame.Alloc(sizeof(ProgramLoad::tokens));
    // Running start slot. Each load returns the number of slots it took.
    uint32_t slot = 0;
    for (const ProgramLoad& load : kProgramLoads) {
      memory::CopyToGuest(declaration, load.tokens, sizeof load.tokens);
      slot += LoadVertexProgram(c, declaration, load.number, ProgramAddress(load.number), int32_t(slot));
    }
  }
  // Definitions are 240 bytes apart, so entry 0 points 240 bytes into the image and entry 13
  // points 720 bytes in.
  for (uint32_t k = 0; k < 14; ++k)
    memory::Store32(kPixelShaderTable + 4 * k, kPixelShaderDefinitions.kAddress + 240 * kPixelShaderOrder[k]);
  SetVertexProgramCached(c, 0);
  SetShaderStateIfChanged(c, 1);
  RenderDeviceInfo(c);
  {
    guest::StackFrame frame(c);
    // One shader constant is four floats, which is why a count of 1 goes with 16 bytes.
    const uint32_t ones = frame.Alloc(16);
    for (uint32_t i = 0; i < 4; ++i) memory::StoreF32(ones + 4 * i, 1.0f);
    d3d8::kSetPixelShaderConstant(c, 0, ones, 1);
  }
  for (uint32_t stage = 0; stage < 4; ++stage) {
    SetTextureStageStateCached(c, stage, 4, 2);
    SetTextureStageStateCached(c, stage, 3, 2);
    SetTextureStageStateCached(c, stage, 5, 0);
  }
  // Types 0 and 1 are set for the first two stages only, with different values; stages 2 and 3
  // keep what they had.
  SetTextureStageStateCached(c, 0, 0, 3);
  SetTextureStageStateCached(c, 0, 1, 3);
  SetTextureStageStateCached(c, 1, 0, 1);
  SetTextureStageStateCached(c, 1, 1, 1);
  const uint32_t states[8][2] = {{60, 1}, {58, 0x204}, {61, 1}, {147, 0}, {102, 0}, {105, 1}, {92, 0}, {119, 1}};
  for (const auto& s : states) SetRenderStateCached(c, s[0], s[1]);
  d3d8::kClear(c, 0, 0, 0xF3, 0, 1.0f, 0);
  kDeviceSwap(c, 0);
  {
    guest::StackFrame frame(c);
    const uint32_t status = frame.Alloc(8);
    d3d8::kGetDisplayFieldStatus(c, status);
    const uint32_t v = memory::Load32(status + 4);
    // The signed difference survives a counter wrap, and the baseline moves forward either way: 50
    // against a baseline of 0 gives 50, while 50 against 50 gives 51.
    VblankBaseline = int32_t(v - VblankBaseline) > 0 ? v : VblankBaseline + 1;
  }
  if (FullScreenTriangle == 0) {
    FullScreenTriangle = d3d8::kCreateVertexBuffer(c, 108);
    // A zero address from the lock makes the loop below write nothing.
    const uint32_t v = d3d8::kLockVertexBuffer(c, FullScreenTriangle, 0);
    // Texture coordinates run to twice the back buffer size, so for a width of 640 the far corner
    // gets 1280 and the middle of that edge gets 640.
    const float w2 = float(fpu::Round(c, 2.0 * TheDisplayInfo->backBufferWidth));
    const float h2 = float(fpu::Round(c, 2.0 * TheDisplayInfo->backBufferHeight));
    const float corners[3][4] = {{0, 0, 0, 0}, {kTriangleExtentX(), 0, w2, 0}, {0, kTriangleExtentY(), 0, h2}};
    for (uint32_t i = 0; i < 3 && v; ++i) {
      const uint32_t vertex = v + 36 * i;
      // Zeroing first covers the fields not written below, at offsets 16, 28 and 32.
      memory::FillGuest(vertex, 0, 36);
      memory::StoreF32(vertex + 0, corners[i][0]);
      memory::StoreF32(vertex + 4, corners[i][1]);
      memory::StoreF32(vertex + 8, 0.0f);
      memory::StoreF32(vertex + 12, 1.0f);
      memory::StoreF32(vertex + 20, corners[i][2]);
      memory::StoreF32(vertex + 24, corners[i][3]);
    }
  }
  if (EffectTexture == 0) EffectTexture = d3d8::kCreateTextureResource(c, 320, 240, 1, 1, 0, 0x12, 3);
}
GUEST_ROUTINE(0x141D5D, CreateRenderDevice, guest::Cdecl);

void BeginScene(X86Context& c, uint32_t colour) {
  guest::StackFrame frame(c);
  const uint32_t word = frame.Alloc(8);
  // Zero means not read yet; the frequency is fetched once and kept.
  if (FrameTimerFrequency == 0.0) {
    xapi::kQueryPerformanceFrequency(c, word);
    FrameTimerFrequency = double(int64_t(memory::Load64(word)));
  }
  xapi::kQueryPerformanceCounter(c, word);
  const uint64_t now = memory::Load64(word);
  // The previous count starts at zero, so the first frame's delta is the whole counter value.
  const int64_t delta = int64_t(now - FrameTimerPrevious);
  FrameTimerPrevious = now;
  const double t = fpu::Round(c, fpu::Round(c, double(kFrameTimeScale()) * double(delta)) / FrameTimerFrequency);
  SlowFrameCount = SlowFrameCount + 1;
  // The negated test also resets the count when t is not a number.
  if (!(t >= kSlowFrameThreshold())) SlowFrameCount = 0;
  // Stays black while a countdown, its overlay or the loading display is active. Otherwise red and
  // blue change places and the top byte is dropped: 0xAA332211 becomes 0x112233.
  uint32_t clear = 0;
  if (state::FrameCountdown == 0 && state::CountdownOverlay == 0 && LoadingDisplayByte == 0)
    clear = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  d3d8::kClear(c, 0, 0, 0xF3, clear, 1.0f, 0);
  RenderDeviceInfo(c);
  float factor = 1.0f;
  if (SceneLightingFlags & 0x80) {
    double g = fpu::Round(c, fpu::Round(c, double(SceneLightingLevel) + kSceneBrightnessOffset()) * kSceneBrightnessScale());
    if (g < 0.0) g = 0.0;
    if (g > 1.0) g = 1.0;
    factor = float(fpu::Round(c, fpu::Round(c, g * kSceneBrightnessSlope()) + 1.0));
  }
  core::kSetLightIntensity(c, factor);
  ResetScissor(c);
  // Emptied here and not after the present, so a queue stays replayable until the next frame
  // begins.
  ResetDrawQueue();
}
GUEST_ROUTINE(0x142398, BeginScene, guest::Cdecl);

// The third consecutive slow frame, the sixth and so on get a second update step.
uint32_t IsCatchUpFrame() {
  const int32_t n = SlowFrameCount;
  // Zero is excluded by hand, since 0 % 3 is also 0.
  return n != 0 && n % 3 == 0 ? 1 : 0;
}
GUEST_ROUTINE(0x140162, IsCatchUpFrame, guest::Cdecl);

// The frame loop passes a zero word that the present does not read.
void PresentFrame(X86Context& c, uint32_t) {
  // Starting at 5 leaves out layers 0 to 4, and the hold word overrides both skip words. The last
  // layer, 7, is included.
  const int32_t first = LayerSkipHoldWord == 0 && (LayerSkipWordA != 0 || LayerSkipWordB != 0) ? 5 : 0;
  ResetScissor(c);
  RunDrawLayers(c, first, 7);
  ResetScissor(c);
  kAdvanceFrameDelay(c);
  const double product = fpu::Round(c, double(BrightnessSetting) * kBrightnessMultiplier());
  const double limit = kBrightnessLimit();
  // A product that is not a number becomes the limit. There is no lower bound here.
  const double b = (limit <= product || std::isnan(product)) ? limit : product;
  const float gamma = kGammaFactor(c);
  // More brightness lowers the exponent when the gamma factor is positive, which lifts ramp inputs
  // between 0 and 1.
  const float e = float(fpu::Round(c, fpu::Round(c, double(kGammaBase()) - fpu::Round(c, 2.0 * b)) * gamma));
  double level = 1.0;
  // Counts down one per present. A value of 3 gives three ramps at level zero before the computed
  // curve returns.
  if (state::GammaLevel != 0) {
    state::GammaLevel = state::GammaLevel - 1;
    level = 0.0;
  }
  guest::StackFrame frame(c);
  const uint32_t ramp = frame.Alloc(768);
  for (int32_t i = 0; i < 256; ++i) {
    const float x = float(fpu::Round(c, double(i) * kRampInputStep()));
    const double p = math::kPowf(c, x, e);
    double v = fpu::Round(c, level * p);
    v = fpu::Round(c, v * kRampOutputScale());
    v = fpu::Round(c, v + kRampRounding());
    int32_t n = fpu::Truncate(v);
    // Without the clamp, the cast to a byte would turn 256 into 0.
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    for (uint32_t channel = 0; channel < 3; ++channel) memory::Store8(ramp + 256 * channel + uint32_t(i), uint8_t(n));
  }
  d3d8::kSetGammaRamp(c, 0, ramp);
  for (uint32_t stage = 0; stage < 4; ++stage) SetTextureCached(c, stage, 0, 0);
  d3d8::kSetStreamSource(c, 0, 0, 0);
  kDeviceSwap(c, 0);
}
GUEST_ROUTINE(0x1427C6, PresentFrame, guest::Cdecl);

uint32_t DownsampleBackBuffer(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t locked = frame.Alloc(8), desc = frame.Alloc(28);
  const uint32_t back = BackBufferSurfaceWord;
  // The lock is needed for the row pitch, which is read back from the first word of the result.
  d3d8::kLockSurfaceRect(c, back, locked, 0, 0xA0);
  d3d8::kGetSurfaceDesc(c, back, desc);
  // No pixels are copied here: the header describes the back buffer's own data as a texture with
  // that pitch.
  swizzle::kSetTextureHeader(c, memory::Load32(desc + 20), memory::Load32(desc + 24), 1, 0, memory::Load32(desc + 0), 0,
                          kBackBufferAliasHeader, memory::Load32(back + 4), memory::Load32(locked));
  const uint32_t surface = d3d8::kGetSurfaceLevel(c, EffectTexture, 0);
  d3d8::kSetRenderTarget(c, surface, 0);
  // GetSurfaceLevel added a reference, and the render target holds its own, so this one is given
  // up at once.
  d3d8::kReleaseResource(c, surface);
  SetVertexProgramCached(c, 8);
  SetShaderStateIfChanged(c, 10);
  for (uint32_t state : {118u, 119u, 59u, 60u, 144u, 143u, 64u}) SetRenderStateCached(c, state, 0);
  SetTextureStageStateCached(c, 0, 4, 2);
  SetTextureStageStateCached(c, 0, 3, 2);
  SetTextureStageStateCached(c, 0, 5, 0);
  SetTextureStageStateCached(c, 0, 0, 3);
  SetTextureStageStateCached(c, 0, 1, 3);
  SetTextureCached(c, 0, kBackBufferAliasHeader, 0);
  // The stride of 36 has to match the vertices that CreateRenderDevice wrote.
  d3d8::kSetStreamSource(c, 0, FullScreenTriangle, 36);
  d3d8::kDrawVertices(c, 5, 0, 3);
  d3d8::kSetRenderTarget(c, back, DepthSurfaceWord);
  // Of the states zeroed above, 59 and 143 go to 1 and the others stay 0. Earlier values are not
  // saved.
  SetRenderStateCached(c, 59, 1);
  SetRenderStateCached(c, 143, 1);
  return EffectTexture;
}
GUEST_ROUTINE(kDownsampleBackBufferAt, DownsampleBackBuffer, guest::Cdecl);

}  // namespace platform
