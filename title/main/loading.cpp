/*
 * Shows the loading screen from a thread of its own while the caller goes on loading.
 * LoadingThreadStart prepares pictures, texts and a cloth flag, then starts LoadingThreadLoop,
 * which draws until it is told to stop. A state byte joins the two sides: 0 while drawing, 1 once
 * StopLoadingThread asks for the end, 2 when the thread has released its resources. A plain
 * variant shows just a caption and skips the preparation. DrawLoadingFrames and ReportReadFailure
 * draw on the calling thread instead.
 */
#include "title/main/loading.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/camera/view_state.h"
#include "title/core/missing_items.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/main/cloth.h"
#include "title/main/frame.h"
#include "title/main/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

// The frame bracket and gamma of the frame machinery.
constexpr Entry<0x3A547, Cdecl, int32_t()> kLoadingIsFrameOpen;
// Text drawing.
constexpr Entry<0x3D59B, Cdecl, void(uint32_t colour, int32_t flags, float scale)> kLoadingSetFont;
constexpr Entry<0x3D605, Cdecl, int32_t(uint32_t font, uint32_t text, int32_t count)> kLoadingMeasureWText;
constexpr Entry<0x3D99F, Cdecl, void(uint32_t buffer, uint32_t size)> kLoadingSetTextScratchBuffer;
// Platform drawing and the drawing mutex.
// Packs and memory.
// Maths.
// The system library.

GUEST_IMAGE_VALUE(float, kCaptionFadeLimit, 0x1B4E60);
// FadeStep uses this for the tip as well as the caption; the logo has its own step and limit.
GUEST_IMAGE_VALUE(float, kCaptionFadeStep, 0x1B4E5C);
GUEST_IMAGE_VALUE(float, kLogoFadeFull, 0x1B4E1C);
GUEST_IMAGE_VALUE(float, kLogoFadeStep, 0x1B4DF0);
GUEST_IMAGE_VALUE(float, kLoadingStickScale, 0x1B4F04);
GUEST_IMAGE_VALUE(float, kLoadingBackgroundFadeStep, 0x1B4F00);
GUEST_IMAGE_VALUE(float, kLoadingConstantB, 0x1B4F14);
constexpr guest::ImageConstant<float, 0x1B4F18> kLoadingConstantG;
GUEST_IMAGE_VALUE(float, kLoadingConstantF, 0x1B4F1C);
// 0x1B3E48 and 0x1B479C are image words the game objects read too; declared there.
inline constexpr auto kLoadingViewY = core::kDefaultObjectRadius;
// 0x1B4A58 and 0x1B49FC are image words the camera reads too; declared there.
inline constexpr auto kLoadingViewZ = camera::kIdleRadiusSwing;
inline constexpr auto kLoadingUpdateStep = core::kMoveDisplacementScale;
inline constexpr auto kLoadingLogoLineFactor = camera::kFreeDownStep;
constexpr uint32_t kLoadingPlainCaption = 0x1B4E34;  // UTF-16
constexpr guest::ImageConstant<float, 0x1B3D70> kLoadingOne;
constexpr guest::ImageConstant<float, 0x1B4990> kLoadingHalf;
constexpr guest::ImageConstant<float, 0x1B4B34> kLoadingFour;

// The stick presets: first and second point (x, y) of each.
struct LoadingPreset {
  uint32_t first[2];
  uint32_t second[2];
};
constexpr LoadingPreset kLoadingPresets[2] = {{{0x1B4F10, 0x1B4F0C}, {0x1B49C4, 0x1B4950}},
                                              {{0x1B4A24, 0x1B49C0}, {0x1B4A0C, 0x1B4F08}}};

// Text keys, names and formats of the image.
constexpr uint32_t kTipKeyFormat = 0x1B4FA4;
constexpr uint32_t kLevelPackFormat = 0x1B4F98;
constexpr uint32_t kFirstBackgroundName = 0x1B4F8C;
constexpr uint32_t kBackgroundFormat = 0x1B4F7C;
constexpr uint32_t kCaptionKey = 0x1B4E4C;
constexpr uint32_t kLogoPackName = 0x1B4F6C;
constexpr uint32_t kMeshItem = 0x1B4F60;
constexpr uint32_t kTextureItem = 0x1B4F54;
constexpr uint32_t kLogoItem = 0x1B4F48;
constexpr uint32_t kScratchTag = 0x1B4F20;
// The level name for which the thread leaves the gamma alone when it ends.
constexpr uint32_t kPlainLevelName = 0x1B4EF8;
constexpr uint32_t kReadFailureKey = 0x1B4E8C;
constexpr uint32_t kFontCaption = 0x2C3004;
constexpr uint32_t kFontTip = 0x2C3008;
constexpr uint32_t kCurrentIndexData = 0x18C8F4;
constexpr uint32_t kPortTable = 0x334EA8;

// A linear congruential generator on the session's shared state, with unsigned arithmetic that
// wraps at 32 bits. Callers take the upper 16 bits, because the low bits of such a generator
// repeat after short periods.
uint32_t NextRandom() {
  const uint32_t r = SessionRandomState * 1664525u + 1013904223u;
  SessionRandomState = r;
  return r;
}

// Raises the value by one step and stops at the limit. A value already above the limit is pulled
// down to it, so the result can go straight into FadeColour.
void FadeStep(float& value) {
  const float limit = kCaptionFadeLimit();
  if (limit > value) value = value + kCaptionFadeStep();
  if (value > limit) value = limit;
}

// Puts the whole part of the fade into the top byte as alpha: 128.0 with 0x005E6C gives
// 0x80005E6C. The fade has to stay within 0 to 255, since higher bits are shifted out.
uint32_t FadeColour(float fade, uint32_t rgb) { return (uint32_t(fpu::Truncate(fade)) << 24) | rgb; }

// The start position that centres b within a: 640 and 256 give 192. If b is the larger, the result
// is negative and the start lies outside the left edge.
int32_t HalfDifference(X86Context& c, int32_t a, int32_t b) { return runtime::DivideSigned(c, a - b, 2); }

// Copies 1024 bytes, 256 entries of four bytes, into a new palette that the loading screen owns.
// The source belongs to a pack that is unloaded before drawing starts; the thread releases the
// copy at its end.
uint32_t CopyPalette(X86Context& c, uint32_t source) {
  const uint32_t from = d3d8::kLockPalette(c, source, 0xA0);
  const uint32_t palette = d3d8::kCreatePalette(c, 0);
  const uint32_t to = d3d8::kLockPalette(c, palette, 0);
  libs::kMemcpy(c, to, from, 1024);
  return palette;
}

// Calls virtual slot 3 of the model. The vtable is read from the object, so the call goes to the
// one PrepareFullScreen installs after construction.
void CallModelUpdate(X86Context& c, uint32_t model) {
  const float step = kLoadingUpdateStep();
  const uint32_t vtable = memory::Load32(model);
  guest::CallAt<Thiscall, void(uint32_t, float, float, float, uint32_t)>(c, memory::Load32(vtable + 12), model, step,
                                                                          step, kLoadingHalf(), 0u);
}

// Runs on the starting thread before the drawing thread exists, so its writes to the shared
// loading values need no lock. Everything the thread will draw with must be in place when it
// returns; the flag model alone may be absent.
void PrepareFullScreen(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(64);
  // Tip: never the same one twice in a row.
  const int32_t r = int32_t(NextRandom() >> 16);
  // The random part and the start count together give 1 to 20: r = 47 with a count of 15 gives (7
  // + 15) % 20 + 1 = 3.
  int32_t n = (r % 20 + LoadingStartCount) % 20 + 1;
  LoadingStartCount = LoadingStartCount + 1;
  // A repeat moves to the next tip and wraps at the end, so 20 after 20 becomes 1.
  if (n == LoadingLastTip) n = n + 1 == 21 ? 1 : n + 1;
  LoadingLastTip = n;
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name, kTipKeyFormat, n);
  kWStrCopy(c, kLoadingTipText, platform::kLookupOrDefault(c, name));
  // Background: the level's own, else one of eight numbered ones.
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, name, kLevelPackFormat,
                                                               kCurrentLevelName);
  // Points at the buffer, not at a copy, so it follows the text when a numbered name is written
  // there later. The item lookups below need the name of the pack that was really loaded.
  uint32_t background = 0, backgroundName = name;
  // A name of more than 12 characters is not tried at all. The pack stays 0 and the numbered
  // backgrounds take over, just as after a failed load.
  if (libs::kStrlen(c, name) <= 12) background = core::kLoadPack(c, name);
  if (background == 0) {
    int32_t k = int32_t((NextRandom() >> 16) & 7);
    // A repeated number is drawn again once. With -1, meaning no background so far, the choice is
    // fixed to 0.
    if (k == LoadingLastBackground)
      k = int32_t((NextRandom() >> 16) & 7);
    else if (LoadingLastBackground == -1)
      k = 0;
    LoadingLastBackground = k;
    if (k == 0) {
      backgroundName = kFirstBackgroundName;
    } else {
      guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name, kBackgroundFormat, k);
    }
    background = core::kLoadPackByName(c, backgroundName);
  }
  kWStrCopy(c, kLoadingCaptionText, platform::kLookupOrDefault(c, kCaptionKey));
  const uint32_t logoPack = core::kLoadPackByName(c, kLogoPackName);
  // The items are looked up by their packs' names; the packs are loaded already.
  const uint32_t mesh = core::FindExpectedPackItem(c, "loading", "model", backgroundName, kMeshItem);
  const uint32_t texture = core::FindExpectedPackItem(c, "loading", "picture", backgroundName, kTextureItem);
  const uint32_t logo = core::FindExpectedPackItem(c, "loading", "picture", kLogoPackName, kLogoItem);
  // The handles are copied out of the pack items because the packs are unloaded at the end of this
  // function.
  LoadingVertexBuffer = memory::Load32(mesh + 80);
  LoadingIndexBuffer = memory::Load32(mesh + 84);
  LoadingBackgroundTexture = memory::Load32(texture + 8);
  LoadingLogoTexture = memory::Load32(logo + 8);
  LoadingLogoWidth = int32_t(int16_t(memory::Load16(logo)));
  LoadingLogoHeight = int32_t(int16_t(memory::Load16(logo + 2)));
  // The description needs the vertex buffer before kClothModelCreate receives it below.
  memory::Store32(kLoadingModelDescription + 80, LoadingVertexBuffer);
  // These references keep the four resources alive after their packs are unloaded. The thread
  // gives back one reference for each when it ends.
  d3d8::kAddRefResource(c, LoadingVertexBuffer);
  d3d8::kAddRefResource(c, LoadingIndexBuffer);
  d3d8::kAddRefResource(c, LoadingBackgroundTexture);
  d3d8::kAddRefResource(c, LoadingLogoTexture);
  LoadingBackgroundPalette = CopyPalette(c, memory::Load32(texture + 16));
  LoadingLogoPalette = CopyPalette(c, memory::Load32(logo + 16));
  // The flag.
  auto root = frame.New<math::Matrix43>();
  math::kMatrix43SetIdentity(c, root.address);
  auto v1 = frame.New<math::Vec3f>(), v2 = frame.New<math::Vec3f>(), v3 = frame.New<math::Vec3f>();
  auto v4 = frame.New<math::Vec3f>(), wind = frame.New<math::Vec3f>();
  auto image = [](uint32_t address) { return memory::LoadF32(address); };
  *v1 = {0.0f, image(0x1B4F44), image(0x1B4F3C)};
  *v2 = *v3 = {0.0f, 0.0f, image(0x1B4F40)};
  *v4 = {0.0f, image(0x1B4F38), image(0x1B4F3C)};
  *wind = {0.0f, 0.0f, 0.0f};
  // A result of 0 is allowed: LoadingModel then stays 0, and the thread skips the wind, the
  // updates and the model's release.
  uint32_t model = core::kAllocWithTagA(c, 1008);
  if (model != 0) {
    model = kClothModelCreate(c, model, kLoadingModelDescription, 0, root.address, v1.address, v2.address,
                                v3.address, v4.address, 16, 16, image(0x1B4F2C), image(0x1B49E0), image(0x1B4F30),
                                image(0x1B4F34), wind.address);
    // Has to follow the create call, so that later virtual calls reach the loading screen's own
    // table.
    memory::Store32(model, kLoadingScreenModelVtable);
  } else {
    log::Print(log::kError, "loading: no memory for the flag model; the loading screen shows without it");
  }
  LoadingModel = model;
  // Comes last, after the references are taken and the palettes copied; unloading earlier would
  // pull the data from under both.
  core::kUnloadPack(c, background);
  core::kUnloadPack(c, logoPack);
}

// The loading thread's frame of the full screen: background, logo and texts.
struct LoadingDrawState {
  float view[16];
  float constant[4];
  float rows[12];
  float colour[4];
};

void DrawBackground(X86Context& c, uint32_t state) {
  LoadingDrawState& s = memory::Ref<LoadingDrawState>(state);
  // Frames 0 to 179 each add one step to all four components; after these 180 frames the colour
  // stays where it is.
  if (LoadingFramesDrawn <= 179)
    for (float& k : s.colour) k = float(fpu::Round(c, double(k) + kLoadingBackgroundFadeStep()));
  core::kSetRenderStateCached(c, 59, 1);
  core::kSetRenderStateCached(c, 62, 0x302);
  core::kSetRenderStateCached(c, 63, 0x303);
  core::kSetRenderStateCached(c, 74, 0x8006);
  core::kSetRenderStateCached(c, 60, 0);
  const uint32_t constant = state + offsetof(LoadingDrawState, constant);
  core::kSetPixelShaderConstantWrapper(c, 0, state + offsetof(LoadingDrawState, colour), 1);
  // Four neighbouring registers receive the same constant, one call for each.
  for (int32_t reg : {-92, -91, -90, -89}) core::kSetVertexConstants(c, reg, constant, 1);
  core::kSetVertexConstants(c, -95, state + offsetof(LoadingDrawState, rows), 3);
  core::kSetVertexConstants(c, -88, constant, 1);
  d3d8::kSetStreamSource(c, 0, LoadingVertexBuffer, 32);
  d3d8::kSetIndices(c, LoadingIndexBuffer, 0);
  core::kSetTextureCached(c, 0, LoadingBackgroundTexture, LoadingBackgroundPalette);
  core::kSetVertexProgramCached(c, 0);
  core::kSetRenderStateCached(c, 61, 64);
  core::kSetShaderStateIfChanged(c, 1);
  core::kSetRenderStateCached(c, 61, 64);
  core::kSetVertexConstants(c, -86, state + offsetof(LoadingDrawState, view), 4);
  d3d8::kDrawIndexedVertices(c, 6, 508, memory::Load32(kCurrentIndexData));
}

void DrawLogoAndTexts(X86Context& c) {
  // The line height is asked for without naming a font, so the tip font has to be current before
  // it is measured below.
  platform::kSetCurrentFont(c, memory::Load32(kFontTip));
  const int32_t x = HalfDifference(c, core::kGetDisplayWidth(c), LoadingLogoWidth);
  float fade = LoadingLogoFade;
  const float full = kLogoFadeFull();
  if (fade < full) fade = float(fpu::Round(c, double(fade) + kLogoFadeStep()));
  if (fade > full) fade = full;
  // The fade is kept between frames, so the logo goes on from here next time until it reaches
  // full.
  LoadingLogoFade = fade;
  const uint32_t colour = FadeColour(fade, 0x808080);
  const int32_t h = kGetFontLineHeight(c);
  // Places the logo above the tip. LoadingTipTop is written by DrawLoadingTip, which runs
  // afterwards, so this reads the position left by an earlier call.
  const int32_t y = LoadingTipTop - fpu::Truncate(fpu::Round(c, double(h) * kLoadingLogoLineFactor())) - 2;
  DrawLoadingImage(c, x, y, colour);
  DrawLoadingTip(c, kLoadingTipText);
}

// Moves the flag one step and then turns its wind towards the point chosen by the stick. The
// update comes first, so a new wind acts from the next frame on.
void SteerWind(X86Context& c, uint32_t model) {
  guest::StackFrame frame(c);
  const uint32_t pad = frame.Alloc(8);
  // The port is a signed byte and is widened with its sign.
  platform::kPollControllers(c, uint32_t(int32_t(int8_t(memory::Load8(kPortTable)))), pad);
  CallModelUpdate(c, model);
  const LoadingStickTarget target = LoadingStick(c, memory::Load8(pad + 4), memory::Load8(pad + 5));
  const LoadingPreset& p = kLoadingPresets[target.presetB ? 1 : 0];
  const double f = kLoadingConstantF();
  for (int axis = 0; axis < 2; ++axis) {
    // Blends between the preset's two points: t = 0 gives the first, t = 1 the second.
    const double goal = fpu::Round(c, fpu::Round(c, (1.0 - target.t) * memory::LoadF32(p.first[axis])) +
                                   fpu::Round(c, target.t * memory::LoadF32(p.second[axis])));
    const double old = memory::LoadF32(model + 928 + 4 * axis);
    // Covers just the fraction f of the way to the goal, so the wind swings over smoothly. With f
    // = 0.25, going from 2 towards 6 gives 3. The third component is not touched.
    memory::StoreF32(model + 928 + 4 * axis, float(fpu::Round(c, old + fpu::Round(c, fpu::Round(c, goal - old) * f))));
  }
}

}  // namespace

// Turns two stick bytes into a preset and a blend factor. Near the diagonal where x + y is 255,
// the factor is the squared, scaled distance of y from 127; further off it is kLoadingOne. For x =
// 128, y = 127 the sum is exact and the factor is 0. For x = 200, y = 200 the sum is 145 over, so
// the factor is kLoadingOne, and x selects the second preset.
LoadingStickTarget LoadingStick(const X86Context& c, uint8_t x, uint8_t y) {
  const double a = fpu::Round(c, double(127 - int32_t(y)) * kLoadingStickScale());
  const double s = fpu::Round(c, a * a);
  const int32_t d = int32_t(x) + int32_t(y) - 255;
  return {x >= 151, (d < 0 ? -d : d) <= 80 ? s : double(kLoadingOne())};
}

// Draws the caption with its last three characters appearing one by one. A show of 0 picks the
// fixed caption of the image instead of the looked-up text.
void DrawLoadingOverlay(X86Context& c, uint8_t show) {
  FadeStep(*LoadingCaptionFade);
  script::kSetTextStyle(c, memory::Load32(kFontCaption), 5, 0x80808080u, -1);
  const uint32_t text = show ? platform::kLookupOrDefault(c, kCaptionKey) : kLoadingPlainCaption;
  const int32_t n = int32_t(platform::kWStrLength(c, text));
  const int32_t k = FrameCounter - FrameCountdownStart;
  // Counts 0, 1, 2 in steps of 20 frames and starts again after 60: k = 50 gives 2 - 0 = 2, and k
  // = 75 gives 3 - 3 = 0.
  const int32_t dots = runtime::DivideSigned(c, k, 20) - 3 * runtime::DivideSigned(c, k, 60);
  kLoadingSetFont(c, FadeColour(LoadingCaptionFade, 0x005E6C), -1, 0.0f);
  const int32_t y = script::kScaleToViewportYFromBottom(c) - 3 * kGetFontLineHeight(c);
  // Measures the full length n, not the part drawn, so the caption does not shift sideways as
  // characters appear.
  const int32_t x = HalfDifference(c, core::kGetDisplayWidth(c), kLoadingMeasureWText(c, memory::Load32(kFontCaption), text, n));
  // Draws n - 3 to n - 1 characters: for a caption of 10 that is 7, 8 or 9.
  platform::kQueueTextAt3DA52(c, x, y, text, n - 3 + dots);
  platform::kQueueStateCommand(c);
}
GUEST_ROUTINE(0x1F0DC, DrawLoadingOverlay, guest::Cdecl);

// Draws the tip and, one line higher, the stored caption. Without a tip font it returns at once,
// leaving the fades, LoadingTipTop and the caption as they were.
void DrawLoadingTip(X86Context& c, uint32_t tip) {
  const uint32_t font = memory::Load32(kFontTip);
  if (font == 0) return;
  script::kSetTextStyle(c, font, 5, 0x80000000u, -1);
  const int32_t n = int32_t(platform::kWStrLength(c, tip));
  // Kept in a shared value because DrawLogoAndTexts sets the logo by it.
  LoadingTipTop = script::kScaleToViewportYFromBottom(c) - 2 * kGetFontLineHeight(c);
  FadeStep(*LoadingTipFade);
  FadeStep(*LoadingCaptionFade);
  const int32_t x = runtime::DivideSigned(c, core::kGetDisplayWidth(c), 2) - (kLoadingMeasureWText(c, font, tip, n) >> 1);
  kLoadingSetFont(c, FadeColour(LoadingTipFade, 0x665B43), -1, 0.0f);
  platform::kQueueTextAt3DA52(c, x, LoadingTipTop, tip, n);
  platform::kQueueStateCommand(c);
  const uint32_t captionFont = memory::Load32(kFontCaption);
  script::kSetTextStyle(c, captionFont, 5, 0x80000000u, -1);
  kLoadingSetFont(c, FadeColour(LoadingCaptionFade, 0x005E6C), -1, 0.0f);
  // The line height is read again because the caption font has replaced the tip font since the tip
  // was placed.
  const int32_t y = script::kScaleToViewportYFromBottom(c) - 3 * kGetFontLineHeight(c);
  // The length serves the centring; the draw call below gets a fixed large count instead.
  const int32_t m = int32_t(platform::kWStrLength(c, kLoadingCaptionText));
  const int32_t cx = HalfDifference(c, core::kGetDisplayWidth(c), kLoadingMeasureWText(c, captionFont, kLoadingCaptionText, m));
  platform::kQueueTextAt3DA52(c, cx, y, kLoadingCaptionText, 1000000);
  platform::kQueueStateCommand(c);
}
GUEST_ROUTINE(0x1F1E0, DrawLoadingTip, guest::Cdecl);

// Builds the matrix for the background's vertex constants and writes it to out. The direction
// matrix is turned about two axes before it meets the projection; the products depend on that
// order. The matrix s stays the identity and goes to the last step as such.
void SetupLoadingView(X86Context& c, uint32_t out, uint32_t position, uint32_t direction, float scale) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Matrix44>(), r = frame.New<math::Matrix44>();
  auto m = frame.New<math::Matrix43>(), s = frame.New<math::Matrix43>(), t = frame.New<math::Matrix43>();
  math::kMatrix43SetIdentity(c, s.address);
  const math::Vec3f at = memory::Ref<math::Vec3f>(position), dir = memory::Ref<math::Vec3f>(direction);
  math::kSetFromDirection(c, m.address, at.x, at.y, at.z, dir.x, dir.y, dir.z, scale);
  const float a = float(fpu::Round(c, double(core::kGetDisplayWidth(c)) * kLoadingHalf()));
  const float b = float(fpu::Round(c, double(core::kGetDisplayWidth(c)) * kLoadingHalf()));
  platform::kBuildProjectionMatrix(c, p.address, a, b, memory::LoadF32(0x1B4E78), memory::LoadF32(0x1B4E7C), kLoadingFour(),
                          memory::LoadF32(0x1B4E80));
  math::kMatrix43SetIdentity(c, t.address);
  math::kRotateAboutAxis(c, t.address, 0, 0x4000);
  math::kRotateAboutAxis(c, t.address, 2, -0x4000);
  // The result replaces m, which is also the second operand, so the next product uses the turned
  // matrix.
  math::kMatrix43Multiply(c, m.address, t.address, m.address);
  math::kMultiply43By44(c, r.address, m.address, p.address);
  core::kBuildScreenMatrixAt140F89(c, out, r.address, s.address);  // the 4x4 first, the 4x3 second
}
GUEST_ROUTINE(0x1F628, SetupLoadingView, guest::Cdecl);

// Draws the logo as one textured quad tinted with colour, whose top byte is alpha. The position is
// given in display units from the top left and converted to an origin at the display's centre.
void DrawLoadingImage(X86Context& c, int32_t x, int32_t y, uint32_t colour) {
  constexpr Entry<0x140447, Cdecl, double(int32_t size)> kLoadingRoundTextureSize;
  const uint32_t info = platform::kGetDisplayInfo(c);
  const int32_t sx = int32_t(memory::Load32(info + 20)), sy = int32_t(memory::Load32(info + 24));
  // With a factor of 2 on a width of 640, x = 192 becomes 384 - 640 = -256, left of the centre.
  const int32_t X = x * sx - runtime::DivideSigned(c, sx * core::kGetDisplayWidth(c), 2);
  const int32_t Y = y * sy - runtime::DivideSigned(c, sy * core::kGetDisplayHeight(c), 2);
  const float umax = float(kLoadingRoundTextureSize(c, LoadingLogoWidth));
  const float vmax = float(kLoadingRoundTextureSize(c, LoadingLogoHeight));
  core::kSetRenderStateCached(c, 59, 1);
  core::kSetRenderStateCached(c, 62, 0x302);
  core::kSetRenderStateCached(c, 63, 0x303);
  core::kSetRenderStateCached(c, 74, 0x8006);
  core::kSetRenderStateCached(c, 64, 1);
  core::kSetVertexProgramCached(c, 2);
  platform::kRenderDeviceInfo(c);
  core::kSetTextureCached(c, 0, LoadingLogoTexture, LoadingLogoPalette);
  core::kSetTextureStageStateCached(c, 0, 4, 1);
  core::kSetTextureStageStateCached(c, 0, 3, 1);
  d3d8::kBegin(c, 8);
  const double k = memory::LoadF32(0x1B4E84), ka = memory::LoadF32(0x1B4E88);
  auto channel = [&](int shift, double scale) { return float(fpu::Round(c, double((colour >> shift) & 0xFF) * scale)); };
  // The lowest byte of the colour goes first and the alpha byte last, with a scale of its own. Set
  // once before the corners, it holds for all four.
  d3d8::kSetVertexData4f(c, 2, channel(0, k), channel(8, k), channel(16, k), channel(24, ka));
  const float z = memory::LoadF32(0x1B49F8), one = kLoadingOne();
  const float w = float(LoadingLogoWidth.Get()), h = float(LoadingLogoHeight.Get());
  // Each row is u, v, x, y, going round the quad from the top left by way of the top right.
  const float corners[4][4] = {{0, 0, float(X), float(Y)},
                               {umax, 0, float(fpu::Round(c, double(X) + w)), float(Y)},
                               {umax, vmax, float(fpu::Round(c, double(X) + w)), float(fpu::Round(c, double(Y) + h))},
                               {0, vmax, float(X), float(fpu::Round(c, double(Y) + h))}};
  for (const auto& v : corners) {
    // The texture coordinates go ahead of the position, so that they are in place when the
    // corner's position arrives.
    d3d8::kSetVertexData2f(c, 1, v[0], v[1]);
    d3d8::kSetVertexData4f(c, 0, v[2], v[3], z, one);
  }
  d3d8::kEnd(c);
  // Puts the two texture stage states back to 2 and state 59 to 0, as they were switched for this
  // quad.
  core::kSetTextureStageStateCached(c, 0, 4, 2);
  core::kSetTextureStageStateCached(c, 0, 3, 2);
  core::kSetRenderStateCached(c, 59, 0);
  core::kSetRenderStateCached(c, 64, 1);
}
GUEST_ROUTINE(0x1F777, DrawLoadingImage, guest::Cdecl);

// Lays the top row along the control points again and pins the bottom corners below the
// first and the last control point.
void LoadingModelHook(uint32_t self) {
  // Runs on the model's own points after a step has moved them, so the corners follow the control
  // points whatever the cloth did.
  ClothModel& m = memory::Ref<ClothModel>(self);
  if (m.columns != 0) ClothModel::LayTopRow(self);
  // With no rows, rows - 1 would wrap to a huge index. With 16 rows and 16 columns the last row
  // starts at point 240 and ends at 255.
  if (m.rows == 0 || m.columns == 0) return;
  const float drop = m.restVertical * float(m.rows);
  const uint32_t row = (m.rows - 1) * m.columns;
  ClothPoint& first = memory::Ref<ClothPoint>(m.points + 48 * row);
  ClothPoint& last = memory::Ref<ClothPoint>(m.points + 48 * (row + m.columns - 1));
  first.position = m.control[0];
  first.position.z = first.position.z - drop;
  // Copied after the drop is applied, so position and previous agree and hold no movement. With a
  // single column, both corners are one point and the last control point wins.
  first.previous = first.position;
  last.position = m.control[3];
  last.position.z = last.position.z - drop;
  last.previous = last.position;
}
GUEST_ROUTINE(0x1F35F, LoadingModelHook, guest::Thiscall);

// Starts the screen once; a second call while it is active does nothing. StopLoadingThread must
// follow, also when the thread could not be created, because it frees the scratch buffer and
// clears the active mark.
void LoadingThreadStart(X86Context& c) {
  if (LoadingActive != 0) return;
  NextRandom();
  LoadingOverlayByte = 0;
  LoadingTipFade = 0.0f;
  LoadingLogoFade = 0.0f;
  LoadingFramesDrawn = 0;
  LoadingActive = 1;
  // Has to be 0 before the thread exists, as the loop runs just while it reads 0.
  StoreLoadingState(0);
  if (LoadingPlainScreen == 0) PrepareFullScreen(c);
  if (LoadingDrawMutex == 0) LoadingDrawMutex = xapi::kCreateMutex(c, 0, 0, 0);
  LoadingScratchBuffer = core::kMemAlloc(c, 256, kScratchTag, 1);
  kLoadingSetTextScratchBuffer(c, LoadingScratchBuffer, 128);
  // The thread does not close its own handle, so the one from the previous run is closed here.
  if (LoadingThreadHandle != 0) xapi::kCloseHandleRoutine(c, LoadingThreadHandle);
  const uint32_t thread = xapi::kCreateThread(c, 0, 0x2000, kLoadingThreadLoopAt, 0, 0, 0);
  LoadingThreadHandle = thread;
  if (thread == 0) {
    // Nothing will ever answer the stop: say the thread has ended, and release what it would.
    log::Print(log::kError, "loading: the drawing thread could not be started; loading without a display");
    StoreLoadingState(2);
    return;
  }
  xapi::kSetThreadPriority(c, thread, 2);
}
GUEST_ROUTINE(0x206D6, LoadingThreadStart, guest::Cdecl);

// Body of the drawing thread. It sets up the view and wind, draws frames until the state leaves 0,
// then releases what PrepareFullScreen acquired and reports the end with state 2.
uint32_t LoadingThreadLoop(X86Context& c, uint32_t) {
  guest::StackFrame frame(c);
  const uint32_t state = frame.New<LoadingDrawState>().address;
  auto eye = frame.New<math::Vec3f>(), up = frame.New<math::Vec3f>();
  *eye = {0.0f, kLoadingViewY(), kLoadingViewZ()};
  *up = {0.0f, kLoadingOne(), 0.0f};
  SetupLoadingView(c, state + offsetof(LoadingDrawState, view), eye.address, up.address, kLoadingOne());
  {
    LoadingDrawState& s = memory::Ref<LoadingDrawState>(state);
    const float b = kLoadingConstantB(), f = kLoadingConstantF(), g = kLoadingConstantG();
    s.constant[0] = s.constant[1] = s.constant[2] = b;
    s.constant[3] = kLoadingOne();
    // Three registers of four floats, with the second component of each taken from the image
    // constants.
    const float rows[12] = {0, f, 0, 0, 0, f, 0, 0, 0, g, 0, 0};
    for (int i = 0; i < 12; ++i) s.rows[i] = rows[i];
  }
  // Read once, so drawing and releasing follow the same variant for the whole run.
  const bool plain = LoadingPlainScreen != 0;
  const uint32_t model = LoadingModel;
  if (!plain && model != 0) {
    memory::StoreF32(model + 928, memory::LoadF32(kLoadingPresets[0].second[0]));
    memory::StoreF32(model + 932, memory::LoadF32(kLoadingPresets[0].second[1]));
    memory::StoreF32(model + 936, 0.0f);
    // Fifty updates under the starting wind let the flag take shape before the first frame shows
    // it.
    for (int i = 0; i < 50; ++i) CallModelUpdate(c, model);
  }
  // The state is tested between frames, so a stop request waits for the current frame and the
  // sleep to finish.
  while (LoadLoadingState() == 0) {
    platform::kLockDrawMutex(c);
    if (!plain && model != 0) SteerWind(c, model);
    kBeginFrame(c, 0x80000000u, 0);
    if (plain) {
      DrawLoadingOverlay(c, 1);
    } else {
      DrawBackground(c, state);
      DrawLogoAndTexts(c);
    }
    kEndFrame(c, 0, 0);
    // Counted after drawing, so the first frame still sees 0 in the background's fade.
    LoadingFramesDrawn = LoadingFramesDrawn + 1;
    platform::kUnlockDrawMutex(c);
    // Sleeps after giving up the draw mutex, which leaves other threads time to take it.
    xapi::kSleep(c, 13);
  }
  if (!plain) {
    xapi::kWaitForSingleObject(c, LoadingDrawMutex, 0xFFFFFFFFu);
    static constexpr uint32_t kRestore[][2] = {{59, 0},          {60, 1}, {64, 1},      {61, 1},     {67, 0x01010101},
                                               {62, 1},          {63, 0}, {74, 0x8006}, {139, 0x1B02}};
    for (const auto& r : kRestore) core::kSetRenderStateCached(c, r[0], r[1]);
    core::kSetShaderStateIfChanged(c, 1);
    // Releases the two copied palettes and the four extra references. Clearing the stored handles
    // keeps the next run from finding old ones.
    for (const uint32_t resource : {LoadingBackgroundPalette.kAddress, LoadingLogoPalette.kAddress,
                                    LoadingVertexBuffer.kAddress, LoadingIndexBuffer.kAddress,
                                    LoadingBackgroundTexture.kAddress, LoadingLogoTexture.kAddress}) {
      d3d8::kReleaseResource(c, memory::Load32(resource));
      memory::Store32(resource, 0);
    }
    memory::Store32(kLoadingModelDescription + 80, 0);
    memory::Store32(kLoadingModelDescription + 84, 0);
    if (LoadingModel != 0) {
      const uint32_t vtable = memory::Load32(LoadingModel);
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, memory::Load32(vtable + 4), LoadingModel.Get(), 1u);
      LoadingModel = 0;
    }
    xapi::kReleaseMutex(c, LoadingDrawMutex);
  }
  // Both variants reach this; the mutex was created for the plain screen too. The zero makes the
  // next start create a new one.
  xapi::kCloseHandleRoutine(c, LoadingDrawMutex);
  LoadingDrawMutex = 0;
  if (crt::kStrcmp(c, kCurrentLevelName, kPlainLevelName) != 0) platform::kSetIdentityGamma(c, 2);
  // Must stay the last store: StopLoadingThread goes on as soon as it sees the state leave 1, and
  // then frees the text buffer and allows a new start.
  StoreLoadingState(2);
  return 0;
}
GUEST_ROUTINE(0x20071, LoadingThreadLoop, guest::Stdcall);

// Asks the thread to end and waits for it without a time limit, then undoes the rest of
// LoadingThreadStart on the calling thread.
void StopLoadingThread(X86Context& c) {
  // A thread that never started has marked itself ended already; the request must not undo it.
  uint8_t running = 0;
  std::atomic_ref<uint8_t>(*LoadingThreadState).compare_exchange_strong(running, 1, std::memory_order_acq_rel);
  while (LoadLoadingState() == 1) std::this_thread::yield();
  // The text code lets go of the buffer before it is freed, so it does not keep a dangling
  // address.
  kLoadingSetTextScratchBuffer(c, 0, 0);
  core::kMemFree(c, LoadingScratchBuffer);
  LoadingScratchBuffer = 0;
  LoadingActive = 0;
  // The plain variant lasts for one run and has to be chosen again before the next start.
  LoadingPlainScreen = 0;
}
GUEST_ROUTINE(0x1FA72, StopLoadingThread, guest::Cdecl);

// Draws eight overlay frames at full fade without the thread. A frame the caller had open is ended
// first and another begun at the end, so the caller's own begin and end still match.
void DrawLoadingFrames(X86Context& c, uint8_t frameOpen, uint32_t overlayArg) {
  if (frameOpen) kEndFrame(c, 0, 1);
  // Starts at the limit, so the caption is fully visible in the first of the eight frames.
  LoadingCaptionFade = kCaptionFadeLimit();
  for (int i = 0; i < 8; ++i) {
    kBeginFrame(c, 0x80000000u, 0);
    DrawLoadingOverlay(c, uint8_t(overlayArg));
    kEndFrame(c, 0, 1);
  }
  if (frameOpen) kBeginFrame(c, 0x80000000u, 0);
}
GUEST_ROUTINE(0x1FCEB, DrawLoadingFrames, guest::Cdecl);

// Counts read failures and returns for the first ten; the eleventh, or a forced call, shows the
// message and does not return. The counter therefore stays far below the limit of its signed byte.
void ReportReadFailure(X86Context& c, uint8_t force, uint32_t) {
  ReadFailureCount = int8_t(ReadFailureCount + 1);
  if (ReadFailureCount <= 10 && force == 0) return;
  // Held from here on, because the loop below has no exit. The loading thread then waits at its
  // next frame and cannot draw over the message.
  platform::kLockDrawMutex(c);
  // The loop begins frames of its own, so one that is already open has to be ended first.
  if (kLoadingIsFrameOpen(c)) kEndFrame(c, 0, 1);
  for (;;) {
    kBeginFrame(c, 0x80000000u, 0);
    script::kSetTextStyle(c, memory::Load32(kFontCaption), 6, 0x80808080u, -1);
    kDrawWText(c, 100, 100, platform::kLookupOrDefault(c, kReadFailureKey), 500, -100, 580, 21);
    platform::kQueueStateCommand(c);
    kEndFrame(c, 0, 1);
  }
}
GUEST_ROUTINE(0x1FC62, ReportReadFailure, guest::Cdecl);

}  // namespace mainloop
