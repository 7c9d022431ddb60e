#pragma once
// Entries and data of the platform layer that no known image address locates: routines at
// unlocated title entries, globals and image values in the runtime's unlocated blocks.
// Finding one of them in the image changes its line here and nothing else.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/camera/view_state.h"
#include "title/platform/table_shapes.h"

namespace platform {

inline constexpr uint32_t kSubsystem = 11;

// Routines of this layer.
inline constexpr uint32_t kGetBackBufferSurfaceAt = dispatch::TitleEntry(11, 0x600);
inline constexpr uint32_t kGetProgressiveScaleAt = 0x13FD0B;  // the viewport factor ScaleToViewportX reads
inline constexpr uint32_t kGetPlatformFontBAt = dispatch::TitleEntry(11, 0x603);
inline constexpr uint32_t kGetPlatformFontAAt = 0x140050;
inline constexpr uint32_t kGetTitleHeapSizeAt = 0x13FCC1;
inline constexpr uint32_t kReturnsOneAt = 0x140460;
inline constexpr uint32_t kGetPackedTimestampAt = dispatch::TitleEntry(11, 0x60A);
inline constexpr uint32_t kLaunchSystemMemoryScreenAt = dispatch::TitleEntry(11, 0x60B);
inline constexpr uint32_t kIsModeAvailableAt = dispatch::TitleEntry(11, 0x60C);
inline constexpr uint32_t kApplyDisplayModeAt = dispatch::TitleEntry(11, 0x60D);
inline constexpr uint32_t kDownsampleBackBufferAt = dispatch::TitleEntry(11, 0x60E);
inline constexpr uint32_t kLoadVertexProgramAt = dispatch::TitleEntry(11, 0x60F);
// VertexProgramRecord::VertexProgramRecord (program, slot, count) -> this; start-up builds the
// thirteen records with it.
inline constexpr uint32_t kVertexProgramRecordConstructAt = dispatch::TitleEntry(11, 0xF60);
inline constexpr uint32_t kExpandScaledMatrix43At = dispatch::TitleEntry(11, 0x610);
// The draw-command queue.
inline constexpr uint32_t kResetDrawQueueAt = dispatch::TitleEntry(11, 0x611);
inline constexpr uint32_t kRunDrawLayersAt = dispatch::TitleEntry(11, 0x612);
inline constexpr uint32_t kResetDrawQueueSecondAt = dispatch::TitleEntry(11, 0x613);
inline constexpr uint32_t kSetDrawDepthWriteAt = 0x140254;
inline constexpr uint32_t kQueueImageCommandAt = dispatch::TitleEntry(11, 0x615);
inline constexpr uint32_t kQueueImageRectCommandAt = dispatch::TitleEntry(11, 0x616);
inline constexpr uint32_t kQueueImageTransformCommandAt = dispatch::TitleEntry(11, 0x617);
inline constexpr uint32_t kSetupScreenPassAt = 0x72FF1;
inline constexpr uint32_t kSetTextCommandStyleAt = dispatch::TitleEntry(11, 0x619);
inline constexpr uint32_t kSelectFontCommandAt = dispatch::TitleEntry(11, 0x61A);
inline constexpr uint32_t kQueueTextAt = dispatch::TitleEntry(11, 0x61B);
// Screen-space draw routines the replay calls.
inline constexpr uint32_t kDrawImageRecordAt = dispatch::TitleEntry(11, 0x620);
inline constexpr uint32_t kDrawClippedImageRecordAt = dispatch::TitleEntry(11, 0x621);
inline constexpr uint32_t kDrawRectRecordAt = dispatch::TitleEntry(11, 0x622);
inline constexpr uint32_t kDrawRotatedImageRecordAt = dispatch::TitleEntry(11, 0x623);

// Routines of the main loop's fonts and glyph batch renderer that the draw-command replay
// calls.
inline constexpr uint32_t kSetCurrentFontAt = 0x3D46F;
inline constexpr uint32_t kBeginTextBatchAt = dispatch::TitleEntry(10, 0x610);
inline constexpr uint32_t kSetTextColourImmediateAt = dispatch::TitleEntry(10, 0x611);
inline constexpr uint32_t kSetTextClipAt = dispatch::TitleEntry(10, 0x612);
inline constexpr uint32_t kEndTextBatchAt = dispatch::TitleEntry(10, 0x613);
inline constexpr uint32_t kDrawGlyphRunAt = dispatch::TitleEntry(10, 0x614);
// Routines of the script's named values that the save data calls.
inline constexpr uint32_t kSaveNamedValuesAt = dispatch::TitleEntry(12, 0x543);
inline constexpr uint32_t kLoadNamedValuesAt = dispatch::TitleEntry(12, 0x544);

// Routines of other families of the platform layer that this one calls.
inline constexpr uint32_t kSaveDeviceResetSlotsAt = dispatch::TitleEntry(11, 0x6F0);
inline constexpr uint32_t kSaveDeviceRequestAt = 0x13FD24;
inline constexpr uint32_t kSetMovieVolumeAt = dispatch::TitleEntry(11, 0x6F2);
inline constexpr guest::EntryAddress<dispatch::TitleEntry(11, 0x6F3), guest::Cdecl, uint32_t(uint32_t size)>
    kMovieMemoryAllocAt;
// The video kit's set-up routines and its DirectSound driver's attach routine.
inline constexpr uint32_t kVideoKitSetMemoryFunctionsAt = 0x19B800;  // (allocation, release)
inline constexpr uint32_t kVideoKitLoadCodeSectionAt = 0x19CD20;     // (selector, load)
inline constexpr uint32_t kVideoKitSetSoundSystemAt = 0x199AE0;      // (attach routine, argument)
inline constexpr uint32_t kVideoKitSetFrameRateAt = 0x199F90;        // (numerator, divisor)
inline constexpr guest::EntryAddress<0x19CC80, guest::Cdecl, uint32_t(uint32_t argument)> kDirectSoundAttachAt;
// The title allocator's release routine (MemFree).
inline constexpr guest::EntryAddress<0x5582A, guest::Cdecl, void(uint32_t block)> kTitleFreeAt;
// Scene set-up of other subsystems that the device and frame routines call.
inline constexpr uint32_t kSetPerspectiveAt = 0x762CD;  // SetFrustumShape
inline constexpr uint32_t kAdvanceFrameDelayAt = dispatch::TitleEntry(17, 0x601);
// The scene brightness word the model drawing reads is the light intensity (SetLightIntensity).
inline constexpr uint32_t kSetSceneBrightnessFactorAt = 0x50DF3;
inline constexpr uint32_t kGammaFactorAt = dispatch::TitleEntry(16, 0x600);

// The description of the display the device was created for.
struct DisplayInfoRecord {
  uint8_t widescreen;
  uint8_t progressive;
  uint8_t pad[2];
  int32_t width;
  int32_t height;
  int32_t backBufferWidth;
  int32_t backBufferHeight;
  int32_t xFactor;
  int32_t yFactor;
};
static_assert(sizeof(DisplayInfoRecord) == 28 && offsetof(DisplayInfoRecord, width) == 4 &&
              offsetof(DisplayInfoRecord, yFactor) == 24);

// One display mode of the image's table.
struct DisplayModeRecord {
  uint32_t width;
  uint32_t height;
  uint32_t progressive;
  uint32_t widescreen;
  uint32_t unused;
};
static_assert(sizeof(DisplayModeRecord) == 20);
using DisplayModeTable = std::array<DisplayModeRecord, 5>;

// The platform library's presentation parameters, as the device creation reads them.
struct PresentParametersRecord {
  uint32_t backBufferWidth;
  uint32_t backBufferHeight;
  uint32_t backBufferFormat;
  uint32_t backBufferCount;
  uint32_t multiSampleType;
  uint32_t swapEffect;
  uint32_t window;
  uint32_t windowed;
  uint32_t autoDepthStencil;
  uint32_t depthStencilFormat;
  uint32_t flags;
  uint32_t refreshRate;
  uint32_t presentationInterval;
  uint32_t bufferSurfaces[3];
  uint32_t depthStencilSurface;
};
static_assert(sizeof(PresentParametersRecord) == 68 && offsetof(PresentParametersRecord, flags) == 40 &&
              offsetof(PresentParametersRecord, depthStencilFormat) == 36);

// Globals of the platform services.
GUEST_GLOBAL(DisplayInfoRecord, TheDisplayInfo, 0x467128);
GUEST_UNLOCATED_GLOBAL(uint64_t, FrameStartStamp, 11, 0x60020, 0);
GUEST_UNLOCATED_GLOBAL(uint64_t, CounterFrequency, 11, 0x60028, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, StartTick, 11, 0x60030, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, SoundDeviceWord, 11, 0x60034, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, MediaEventWord, 11, 0x60038, 0);

// Globals of the device and frame presentation.
GUEST_GLOBAL(uint32_t, RenderDeviceWord, 0x467104);
GUEST_UNLOCATED_GLOBAL(uint32_t, BackBufferSurfaceWord, 11, 0x6004C, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, DepthSurfaceWord, 11, 0x60050, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, DisplayModeIndex, 11, 0x60054, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, SupersampleSelector, 11, 0x60058, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, VblankBaseline, 11, 0x6005C, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, FullScreenTriangle, 11, 0x60060, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, EffectTexture, 11, 0x60064, 0);
GUEST_UNLOCATED_GLOBAL(double, FrameTimerFrequency, 11, 0x60068, 0.0);
GUEST_UNLOCATED_GLOBAL(uint64_t, FrameTimerPrevious, 11, 0x60070, 0);
GUEST_UNLOCATED_GLOBAL(PresentParametersRecord, ThePresentParameters, 11, 0x60080, PresentParametersRecord{});
GUEST_UNLOCATED_DATA(kBackBufferAliasHeader, 11, 0x600D0, 20);

// Globals of the render-state caches.
GUEST_UNLOCATED_GLOBAL(uint32_t, D3dDirtyWord, 11, 0x600F0, 0);
GUEST_UNLOCATED_DATA(kTextureCache, 11, 0x60100, 8 * 8);
GUEST_UNLOCATED_GLOBAL(uint8_t, TextureCacheCleared, 11, 0x60140, 0);
// A vertex program of the title with where its vertex attributes come from.
struct VertexAttribute {
  uint32_t stream;
  uint32_t offset;
  uint32_t type;  // 2: none
  uint32_t unused;
};
struct VertexProgramRecord {
  VertexAttribute attributes[16];
  uint32_t program;
  int32_t slot;  // first instruction slot in program memory; -1: not resident
  uint32_t count;

  // VertexProgramRecord::VertexProgramRecord (platform/vertex_program_record.cpp)
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t program, int32_t slot, uint32_t count);
};
static_assert(sizeof(VertexProgramRecord) == 268 && offsetof(VertexProgramRecord, program) == 256 &&
              offsetof(VertexProgramRecord, count) == 264);
using VertexProgramRecords = std::array<VertexProgramRecord, 13>;
// As the image's static initialisation leaves them: no program, not resident, no attributes.
consteval VertexProgramRecords UnloadedVertexPrograms() {
  VertexProgramRecords r{};
  for (VertexProgramRecord& p : r) {
    for (VertexAttribute& a : p.attributes) a = {0, 0, 2, 0};
    p.program = 0;
    p.slot = -1;
    p.count = 0xFFFFFFFFu;
  }
  return r;
}
GUEST_GLOBAL(VertexProgramRecords, TheVertexPrograms, 0x467148);
GUEST_UNLOCATED_GLOBAL(int32_t, CurrentVertexProgram, 11, 0x61000, -1);
GUEST_UNLOCATED_GLOBAL(int32_t, VertexProgramFrame, 11, 0x61004, 0);
GUEST_UNLOCATED_DATA(kPixelShaderTable, 11, 0x61010, 14 * 4);
GUEST_UNLOCATED_GLOBAL(int32_t, CurrentPixelShader, 11, 0x61050, -1);
GUEST_UNLOCATED_GLOBAL(int32_t, PixelShaderFrame, 11, 0x61054, 0);
GUEST_DATA(kVertexConstantSlots, 0x1E8C30, 10 * 4);

// Values of the image. The stand-ins give a 640 x 480 safe-area layout, a millisecond frame
// clock, an identity-like gamma curve and an unscaled projection.
GUEST_STAND_IN_VALUE(float, kDisplayConstant, 11, 0x68000, 0.5f);           // D0
// Found in the image: RenderDeviceInfo's first float constant, the scale of the display's size.
GUEST_LOCATE(kDisplayConstant, 0, guest::FloatRead(0x1408DF, 1).Within(1.0e-6, 100.0));
// Found in the image: the two field scales GetProgressiveScale answers by the display's progressive
// flag, the one variable it tests, each the float it reads with the flag at its value and not at the
// other.
inline constexpr guest::Locator kFieldScaleRead = guest::FloatRead(kGetProgressiveScaleAt, 1).Of(1).Within(1.0e-4, 1.0);
GUEST_STAND_IN_VALUE(float, kProgressiveFieldScale, 11, 0x68004, 0.05f);   // F1
GUEST_LOCATE(kProgressiveFieldScale, 0, kFieldScaleRead.WhenTheVariableIs(1).NotWhen(0));
GUEST_STAND_IN_VALUE(float, kInterlacedFieldScale, 11, 0x68008, 0.075f);   // F0
GUEST_LOCATE(kInterlacedFieldScale, 0, kFieldScaleRead.WhenTheVariableIs(0).NotWhen(1));
GUEST_STAND_IN_VALUE(float, kWidePixelScale, 11, 0x6800C, 2.0f);           // W1
GUEST_STAND_IN_VALUE(float, kPixelScale, 11, 0x68010, 1.0f);               // W0
inline constexpr auto kScreenHeightConstant = camera::kFocusSpreadScale;  // Q, the camera's word
GUEST_STAND_IN_VALUE(double, kTimeConstant, 11, 0x68018, 1.0);             // K
// Found in the image: the one double constant GetTimeSeconds multiplies its counter ticks by, their
// scale (the 2^32 an unsigned conversion may add is added, and the range leaves it out too).
GUEST_LOCATE(kTimeConstant, 0, guest::DoubleRead(0x13FDDE, 1).For(guest::kMultiplied).Of(1).Within(1.0e-6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kFrameTimeScale, 11, 0x68040, 1000.0f);        // S
// Found in the image: the one float constant BeginScene multiplies by on every way through it, the
// scale of the frame's counter ticks (the scene brightness's scale and slope are multiplied only
// while the scene's lighting flag is set).
GUEST_LOCATE(kFrameTimeScale, 0, guest::FloatRead(0x142398, 1).For(guest::kMultiplied).OnEveryPath().OfDistinct(1).Within(1.0e-3, 1.0e7));
GUEST_STAND_IN_VALUE(double, kSlowFrameThreshold, 11, 0x68048, 25.0);      // T
// Found in the image: the double BeginScene compares the frame time with.
GUEST_LOCATE(kSlowFrameThreshold, 0, guest::DoubleRead(0x142398, 1).For(guest::kCompared).Within(1.0e-6, 1.0e6));
// Found in the image: the standard and the wide-screen aspect ApplyDisplayMode (the one routine of
// CreateRenderDevice's calls that sets the frustum's shape) takes by the mode's widescreen flag, the
// word at +12 of the mode record it is handed by value: each the float it reads with the flag at
// its value and not at the other.
inline constexpr guest::Locator kAspectRead =
    guest::FloatRead(0x141D5D, 1).ThroughCallThatCalls(0x762CD, 1).Of(1).Within(0.1, 10.0);
GUEST_STAND_IN_VALUE(float, kAspectStandard, 11, 0x68050, 1.3333334f);     // A0
GUEST_LOCATE(kAspectStandard, 0, kAspectRead.WhenArgumentField(12, 4, 0).NotWhen(1));
GUEST_STAND_IN_VALUE(float, kAspectWide, 11, 0x68054, 1.7777778f);         // A1
GUEST_LOCATE(kAspectWide, 0, kAspectRead.WhenArgumentField(12, 4, 1).NotWhen(0));
GUEST_STAND_IN_VALUE(float, kAspectMultiplier, 11, 0x68058, 1.0f);         // M
// Found in the image: the one float ApplyDisplayMode multiplies by on every way through it (the
// aspect it multiplies is read on one side of the flag's test, or chosen between by address).
GUEST_LOCATE(kAspectMultiplier, 0,
             guest::FloatRead(0x141D5D, 1)
                 .For(guest::kMultiplied)
                 .OnEveryPath()
                 .Of(1)
                 .ThroughCallThatCalls(0x762CD, 1)
                 .Within(1.0e-3, 1.0e3));
// The view frustum's angle and the second frustum's angle (declared with their other users).
inline constexpr guest::ImageConstant<float, 0x1B4A58> kPerspectiveFirst;   // P1
inline constexpr guest::ImageConstant<float, 0x1B49C8> kPerspectiveThird;   // P3
GUEST_STAND_IN_VALUE(float, kBrightnessMultiplier, 11, 0x68064, 0.01f);    // B1
// Found in the image: the one float constant PresentFrame multiplies a float of a fixed address by,
// the brightness option's scale (the ramp's input step multiplies the entry's number, its output
// scale a result; the limit beside it, whichever the code loads first, is compared).
GUEST_LOCATE(kBrightnessMultiplier, 0,
             guest::FloatRead(0x1427C6, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1).Within(1.0e-6, 100.0));
GUEST_STAND_IN_VALUE(float, kBrightnessLimit, 11, 0x68068, 0.5f);          // B2
// Found in the image: the first it compares, the limit the scaled brightness is compared with.
GUEST_LOCATE(kBrightnessLimit, 0, guest::FloatRead(0x1427C6, 1).For(guest::kCompared).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGammaBase, 11, 0x6806C, 1.5f);                // E0
// Found in the image: the one float PresentFrame subtracts from (twice the brightness it keeps).
GUEST_LOCATE(kGammaBase, 0, guest::FloatRead(0x1427C6, 1).For(guest::kSubtracted).Within(0.0, 10.0));
// The ramp's three constants, which a compiler may load once before its loop over the 256 entries
// and keep on the stack across the loop's call of Powf, so that what the loop does with them is not
// seen where they are read: each is found by the range its meaning keeps it in, the input step
// below 0.1 (1 / 255 spreads the entries over 0..1), the output scale above 10 (it spreads 0..1
// over the levels), the rounding term between 0.1 and 1, leaving out the brightness multiplier and
// limit, which the present reads in such ranges too (the limit and the base lie below 10).
GUEST_STAND_IN_VALUE(float, kRampInputStep, 11, 0x68070, 1.0f / 255.0f);   // R1
GUEST_LOCATE(kRampInputStep, 0,
             guest::FloatRead(0x1427C6, 1).Among(1.0e-6, 0.1).OtherThan(guest::AddressOf(kBrightnessMultiplier)).Of(1));
GUEST_STAND_IN_VALUE(float, kRampOutputScale, 11, 0x68074, 255.0f);        // R2
GUEST_LOCATE(kRampOutputScale, 0,
             guest::FloatRead(0x1427C6, 1).Among(10.0, 1.0e6).OtherThan(guest::AddressOf(kBrightnessMultiplier)).Of(1));
GUEST_STAND_IN_VALUE(float, kRampRounding, 11, 0x68078, 0.5f);             // R3
GUEST_LOCATE(kRampRounding, 0,
             guest::FloatRead(0x1427C6, 1).Among(0.1, 1.0).OtherThan(guest::AddressOf(kBrightnessLimit)).Of(1));
GUEST_STAND_IN_VALUE(float, kSceneBrightnessOffset, 11, 0x6807C, 0.0f);    // L1
GUEST_STAND_IN_VALUE(float, kSceneBrightnessScale, 11, 0x68080, 1.0f);     // L2
GUEST_STAND_IN_VALUE(float, kSceneBrightnessSlope, 11, 0x68084, 0.0f);     // L3
// CreateRenderDevice (0x141D5D) stores the full-screen triangle's two extents as they are into the
// vertices of the buffer it locks, in an order its compiler chooses: each is found by the field it
// lands in, the second vertex's x (+36) and the third's y (+72 + 4), vertices of nine words.
GUEST_STAND_IN_VALUE(float, kTriangleExtentX, 11, 0x68088, 640.0f);        // X
GUEST_LOCATE(kTriangleExtentX, 0, guest::WordRead(0x141D5D, 1).IntoField(36).Of(1).Within(1.0, 8192.0));
GUEST_STAND_IN_VALUE(float, kTriangleExtentY, 11, 0x6808C, 480.0f);        // Y
GUEST_LOCATE(kTriangleExtentY, 0, guest::WordRead(0x141D5D, 1).IntoField(76).Of(1).Within(1.0, 8192.0));
GUEST_STAND_IN_VALUE(DisplayModeTable, kDisplayModes, 11, 0x680A0,
                     (DisplayModeTable{{{640, 480, 0, 0, 0},
                                        {640, 480, 1, 0, 0},
                                        {640, 480, 1, 1, 0},
                                        {1280, 720, 1, 1, 0},
                                        {1920, 1080, 0, 1, 0}}}));
// Found in the image: the one word of the image BuildProjectionMatrix compares with the width 1280, the
// width of the chosen mode's record (its first field, read through the mode's index or a register
// pointing at the record), whose address in the table is the table's start; taken only in the shape of
// five modes.
GUEST_LOCATE(kDisplayModes, 0, guest::TestedWord(0x140D07, 1280, 1).Of(1));
using MultiSampleTypeTable = std::array<uint32_t, 6>;  // 8-byte entries, the type first
GUEST_STAND_IN_VALUE(MultiSampleTypeTable, kMultiSampleTypes, 11, 0x68110,
                     (MultiSampleTypeTable{0x11, 0, 0x11, 0, 0x11, 0}));
// Found in the image: the one table CreateRenderDevice reads through an index register alone that
// holds a variable's word as the code read it, the multisample types by the supersample selector
// (the display modes it reads by the index its loop steps, and a table its loop copies, are not).
GUEST_LOCATE(kMultiSampleTypes, 0, guest::TableAddress(0x141D5D, 1).IndexedByAVariable().Of(1));
// Render-state caches: the library's register methods and dirty masks, and the projection.
using RegisterMethodTable = std::array<uint32_t, 92>;
using RenderStateMaskTable = std::array<uint32_t, 166>;
using TextureStageMaskTable = std::array<uint32_t, 32>;
using PixelShaderDefinitions = std::array<uint8_t, 14 * 240>;
GUEST_STAND_IN_VALUE(RegisterMethodTable, kRegisterMethodTable, 11, 0x68200, RegisterMethodTable{});
// Found in the image: the one table SetRenderStateCached reads by a state it keeps below 92 and hands
// the entry of to the register write, the register methods.
GUEST_LOCATE(kRegisterMethodTable, 0,
             guest::TableAddress(0x1409DE, 1).For(guest::kHanded).IndexedBelow(92).Of(1));
GUEST_STAND_IN_VALUE(RenderStateMaskTable, kRenderStateDirtyMasks, 11, 0x68400, RenderStateMaskTable{});
// Found in the image: the one it reads by a state below 166 and ors the entry of into the dirty word,
// the dirty masks of the states it only marks.
GUEST_LOCATE(kRenderStateDirtyMasks, 0,
             guest::TableAddress(0x1409DE, 1).For(guest::kOred).IndexedBelow(166).Of(1));
GUEST_STAND_IN_VALUE(TextureStageMaskTable, kTextureStageDirtyMasks, 11, 0x68700, TextureStageMaskTable{});
// Found in the image: the one table SetTextureStageStateCached reads by a type below 32 and ors the
// entry of into the dirty word.
GUEST_LOCATE(kTextureStageDirtyMasks, 0,
             guest::TableAddress(0x140C2B, 1).For(guest::kOred).IndexedBelow(32).Of(1));
GUEST_STAND_IN_VALUE(PixelShaderDefinitions, kPixelShaderDefinitions, 11, 0x68800, PixelShaderDefinitions{});
// Found in the image: the lowest of the fourteen addresses CreateRenderDevice stores into the
// pixel-shader table, the first of the fourteen definitions (240 bytes each, back to back), whatever
// the order of the stores: each definition once, or nothing is taken.
GUEST_LOCATE(kPixelShaderDefinitions, 0, guest::StoredAddress(0x141D5D, 1).Of(14).Records(240));
GUEST_STAND_IN_VALUE(float, kProjectionConstant, 11, 0x69600, 0.5f);        // k
// Found in the image: the one float constant BuildProjectionMatrix multiplies by on every way through
// it, the scale of the display height (the mode's scales are read on the ways of their modes, or
// chosen between by a conditional move, and the wide mode's applies only above 640), read once or at
// each of the two products.
GUEST_LOCATE(kProjectionConstant, 0,
             guest::FloatRead(0x140D07, 1).For(guest::kMultiplied).OnEveryPath().OfDistinct(1).Within(1.0e-6, 100.0));
GUEST_STAND_IN_VALUE(float, kProjectionWide640, 11, 0x69604, 0.5625f);     // c, widescreen 640
GUEST_STAND_IN_VALUE(float, kProjectionWide1280, 11, 0x69608, 0.5625f);    // c, widescreen 1280
// Found in the image: the one scale BuildProjectionMatrix reads where every way to it found the mode's
// width equal to 1280, however a compiler lays the branches of its choice out.
GUEST_LOCATE(kProjectionWide1280, 0,
             guest::FloatRead(0x140D07, 1).WhereAWordIs(guest::kEqual, 1280).Of(1).Within(1.0e-6, 100.0));
GUEST_STAND_IN_VALUE(float, kProjectionStandard, 11, 0x6960C, 0.75f);      // c, standard 640
GUEST_STAND_IN_VALUE(float, kProjectionWideMode, 11, 0x69610, 1.0f);
// Found in the image: the scale of a display wider than 640, the one BuildProjectionMatrix reads (once,
// or at each of its two uses) where some way to it found the width neither equal to 640 nor to 1280,
// beside the height's scale (read on every way; a compiler may read this one on every way too and
// choose between it and 1.0 by a conditional move).
GUEST_LOCATE(kProjectionWideMode, 0,
             guest::FloatRead(0x140D07, 1)
                 .UnlessAWordIs(guest::kEqual, 640)
                 .UnlessAWordIs(guest::kEqual, 1280)
                 .OtherThan(guest::AddressOf(kProjectionConstant))
                 .OfDistinct(1)
                 .Within(1.0e-6, 100.0));
// The wide-screen and standard scales of a 640-wide display have no locator: each is read behind the
// width's compare with 640, told apart by the mode's flag, and they stand in.
GUEST_STAND_IN_VALUE(float, kScreenMatrixScale, 11, 0x69614, 1.0f);        // s
// Found in the image: the one float constant BuildScreenMatrix scales its rows by.
GUEST_LOCATE(kScreenMatrixScale, 0, guest::FloatRead(0x140F89, 1).Within(1.0e-9, 1.0e9));
// The twelve vertex programs, consecutive in the order 9, 2, 8, 5, 6, 4, 0, 7, 3, 10, 11, 12; each
// {16-bit type, 16-bit instruction count, 16-byte instructions}. The block has room for twelve
// programs of the 136 instructions program memory holds (too large for its share of the
// subsystem's block, it lies in the range for large data); the stand-ins are empty programs.
inline constexpr uint32_t kVertexProgramInstructionBytes = 16;
inline constexpr uint32_t kVertexProgramImagesSize = 12 * (4 + 136 * kVertexProgramInstructionBytes);
using VertexProgramImages = std::array<uint8_t, kVertexProgramImagesSize>;
GUEST_STAND_IN_VALUE(VertexProgramImages, kVertexProgramImages, 11, 0xF0000, VertexProgramImages{});
// Found in the image: the program CreateRenderDevice loads as number 9 (LoadVertexProgram, whose
// entry is not known: the one call of the title's code it hands the number 9, with the program's
// address the one of the read-only data among its arguments), where the block begins.
GUEST_LOCATE(kVertexProgramImages, 0,
             guest::CallArgument(0x141D5D, guest::kAnyTitleRoutine, 1, guest::kTheDataArgument).Handed(9).Of(1));
// A program of no instructions, loaded in place of one the block does not hold whole.
GUEST_UNLOCATED_DATA(kEmptyVertexProgram, 11, 0xF6640, 4);
inline constexpr int32_t kVertexProgramImageOrder[12] = {9, 2, 8, 5, 6, 4, 0, 7, 3, 10, 11, 12};

// The device's programs and tables the picture cannot do without: the start names each one that
// stands in.
GUEST_NEEDED(kVertexProgramImages, 0,
             "every vertex program is empty: the models, the level's meshes and the movies' shapes are not drawn");
GUEST_NEEDED(kPixelShaderDefinitions, 0,
             "every pixel shader is the stand-in's empty definition: nothing is drawn as the game draws it");
GUEST_NEEDED(kRegisterMethodTable, 0, "render states 0 to 91 are written to the wrong registers of the device");
GUEST_NEEDED(kRenderStateDirtyMasks, 0, "render states 92 to 135 are not sent to the device");
GUEST_NEEDED(kTextureStageDirtyMasks, 0, "texture-stage states 12 to 21 are not sent to the device");
// Each is taken only in the form the platform layer reads it in.
GUEST_RECORD_CHECK(kVertexProgramImages, VertexProgramImagesShape, "twelve vertex programs back to back");
GUEST_RECORD_CHECK(kDisplayModes, DisplayModeTableShape, "a table of five display modes");
GUEST_RECORD_CHECK(kPixelShaderDefinitions, PixelShaderDefinitionsShape, "fourteen pixel-shader definitions");
GUEST_RECORD_CHECK(kRegisterMethodTable, RegisterMethodTableShape, "a table of the register methods of 92 render states");
GUEST_RECORD_CHECK(kRenderStateDirtyMasks, RenderStateMaskTableShape, "a table of 166 render states' dirty masks");
GUEST_RECORD_CHECK(kTextureStageDirtyMasks, TextureStageMaskTableShape, "a table of 32 texture-stage states' dirty masks");

// The draw-command queue: the current chain record, the eight layer heads and the count,
// then 1024 records of which the first eight are the layer sentinels.
struct DrawCommandRecord {
  uint32_t flags;  // bit 0: front; bit 1: the next record belongs to the same group
  uint32_t next;
  uint8_t cleared[2];
  uint8_t pad0[2];
  uint32_t type;
  uint32_t x;
  uint32_t y;
  uint32_t owner;
  uint32_t colour;
  uint32_t text;
  uint32_t font;
  uint32_t p[4];
  uint8_t e;
  uint8_t f;
  int8_t depth;
  uint8_t pad1[5];
};
static_assert(sizeof(DrawCommandRecord) == 64 && offsetof(DrawCommandRecord, type) == 12 &&
              offsetof(DrawCommandRecord, p) == 40 && offsetof(DrawCommandRecord, depth) == 58);
inline constexpr uint32_t kDrawFrontBit = 1;
inline constexpr uint32_t kDrawContinuedBit = 2;
inline constexpr int32_t kDrawRecordCount = 1024;
inline constexpr int32_t kDrawLayerCount = 8;

GUEST_GLOBAL(uint32_t, DrawChainRecord, 0x457020);
GUEST_UNLOCATED_DATA(kDrawLayerHeads, 11, 0x6A004, 8 * 4);
GUEST_UNLOCATED_GLOBAL(int32_t, DrawRecordsUsed, 11, 0x6A024, 0);
// The pool is a whole 64 KiB; it stands in a block of its own.
GUEST_UNLOCATED_DATA(kDrawCommandRecords, 0xBF, 0x60000, 1024 * 64);
GUEST_GLOBAL(uint32_t, DrawDepthWrite, 0x1DFF64);
GUEST_GLOBAL(uint32_t, TextArenaBase, 0x4670A4);
GUEST_GLOBAL(uint32_t, TextArenaCapacity, 0x4670A8);
GUEST_GLOBAL(uint32_t, TextArenaUsed, 0x4670AC);
// The drawing mutex's handle word: the loading display creates the mutex when its thread
// starts, and the automap and the model loader take it too.
inline constexpr guest::Global<uint32_t, 0x2AE0BC> DrawMutexHandle;  // declared with the automap

// Words of other subsystems that the frame routines read.
GUEST_UNLOCATED_GLOBAL(uint8_t, LoadingDisplayByte, 10, 0x60004, 0);
GUEST_GLOBAL(float, BrightnessSetting, 0x1DE284);
GUEST_UNLOCATED_GLOBAL(uint32_t, LayerSkipHoldWord, 8, 0x60000, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, LayerSkipWordA, 8, 0x60004, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, LayerSkipWordB, 8, 0x60008, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, SceneLightingFlags, 15, 0x60000, 0);
GUEST_UNLOCATED_GLOBAL(float, SceneLightingLevel, 9, 0x60000, 0.0f);

// Controllers and rumble.
inline constexpr uint32_t kInitPeripheralsAt = dispatch::TitleEntry(11, 0x630);
inline constexpr uint32_t kResetPortTableAt = dispatch::TitleEntry(11, 0x631);
inline constexpr uint32_t kIsPadConnectedAt = dispatch::TitleEntry(11, 0x632);
inline constexpr uint32_t kCountConnectedPadsAt = dispatch::TitleEntry(11, 0x633);
inline constexpr uint32_t kSendPadRumbleAt = dispatch::TitleEntry(11, 0x634);

// The fields follow a first word the controller code never writes: every reader of the record
// finds the presence countdown at +4, the held and pressed buttons at +12 and +16, the sticks
// from +24 and the rumble fields at the end.
struct PadState {
  uint32_t word0;
  int32_t connected;  // 15 when read this frame, counting down otherwise
  int32_t activity;   // 300 after any input, counting down otherwise
  uint32_t buttons;
  uint32_t pressed;
  uint32_t repeat;
  float leftX, leftY, rightX, rightY;
  int32_t leftMotorSteps;
  int32_t rightMotorSteps;
  float rightMotorStrength;
  float strengthDecay;
};
static_assert(sizeof(PadState) == 56 && offsetof(PadState, connected) == 4 && offsetof(PadState, buttons) == 12 &&
              offsetof(PadState, pressed) == 16 && offsetof(PadState, leftX) == 24 &&
              offsetof(PadState, leftMotorSteps) == 40 && offsetof(PadState, strengthDecay) == 52);
struct PadPrevious {
  uint32_t buttons;
  int32_t holdCount;
};

GUEST_DATA(kPadStates, 0x334DC8, 4 * 56);
GUEST_DATA(kPadPortTable, 0x334EA8, 4);
GUEST_UNLOCATED_DATA(kPadSnapshots, 11, 0x6A100, 4 * 56);
GUEST_UNLOCATED_DATA(kPadPrevious, 11, 0x6A200, 4 * 8);
GUEST_UNLOCATED_DATA(kPadHandles, 11, 0x6A220, 4 * 4);
GUEST_UNLOCATED_DATA(kRumbleFeedback, 11, 0x6A240, 4 * 72);  // 70-byte blocks, 72 apart
GUEST_UNLOCATED_GLOBAL(int32_t, PlayerAssignmentCount, 11, 0x6A370, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, InputBlockCountdown, 11, 0x6A374, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, StartSuppressCountdown, 11, 0x6A378, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, PadHook, 11, 0x6A37C, 0);
// The pad-button masks the session services set at start-up (4 and 8).
GUEST_GLOBAL(uint32_t, AllowedButtonsA, 0x1DEFD4);
GUEST_GLOBAL(uint32_t, AllowedButtonsB, 0x1DEFD8);
GUEST_GLOBAL(uint32_t, VibrationOption, 0x1DEFD0);
// Stick and rumble constants of the image. The stand-ins give sticks in -1..1 with a quarter
// dead zone, direction bits at half deflection, and rumble durations in seconds at 60 steps.
// They are found in the code of UpdateControllers (0x5E193) and of ProcessPad, the call it makes
// when PollControllers answers 0 (a pad not read still has its sticks filtered), and of the stick
// filter, ProcessPad's one callee, which tells its scale, dead zone and gain by their steps: the
// scale multiplies the stick bytes (whole numbers the code converts), the dead zone is compared with
// their magnitude, and the gain multiplies what the dead zone leaves of it (a result).
GUEST_STAND_IN_VALUE(float, kStickScale, 11, 0x69700, 1.0f / 128.0f);
GUEST_LOCATE(kStickScale, 0,
             guest::FloatRead(0x5E193, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OfDistinct(1).ThroughCallOfWhenZero(0x142996).ThroughCall(1).Within(1.0e-6, 1.0));
GUEST_STAND_IN_VALUE(float, kStickDeadZone, 11, 0x69704, 0.25f);
GUEST_LOCATE(kStickDeadZone, 0,
             guest::FloatRead(0x5E193, 1).For(guest::kCompared).ThroughCallOfWhenZero(0x142996).ThroughCall(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kStickGain, 11, 0x69708, 1.3333334f);
GUEST_LOCATE(kStickGain, 0,
             guest::FloatRead(0x5E193, 1).For(guest::kMultiplied).By(guest::kByResult).Of(1).ThroughCallOfWhenZero(0x142996).ThroughCall(1).Within(
                 1.0e-3, 1.0e3));
// The direction thresholds ProcessPad compares the left stick with, in an order of the compiler's:
// the upper one above the idle value 0, the lower one below it.
GUEST_STAND_IN_VALUE(float, kStickUpper, 11, 0x6970C, 0.5f);
GUEST_LOCATE(kStickUpper, 0, guest::FloatRead(0x5E193, 1).For(guest::kCompared).Among(1.0e-6, 10.0).ThroughCallOfWhenZero(0x142996));
GUEST_STAND_IN_VALUE(float, kStickLower, 11, 0x69710, -0.5f);
GUEST_LOCATE(kStickLower, 0, guest::FloatRead(0x5E193, 1).For(guest::kCompared).Among(-10.0, -1.0e-6).ThroughCallOfWhenZero(0x142996));
GUEST_STAND_IN_VALUE(float, kIdleReference, 11, 0x6971C, 0.0f);
// Found in the image: UpdateControllers' one float constant, the value an idle axis's filtered
// value is compared with.
GUEST_LOCATE(kIdleReference, 0, guest::FloatRead(0x5E193, 1).Of(1).Within(-1.0, 1.0));
// The axis filter of the activity test is the one call of UpdateControllers whose float answer it
// compares with the idle value, wherever the compiler lays the call out among the others: its dead
// zone is the float it compares the axis's magnitude with (beside the idle value, which it compares
// the axis with), its gain the one float it multiplies by.
GUEST_STAND_IN_VALUE(float, kAxisDeadZone, 11, 0x69714, 0.1f);
GUEST_LOCATE(kAxisDeadZone, 0,
             guest::FloatRead(0x5E193, 1)
                 .For(guest::kCompared)
                 .OtherThan(guest::AddressOf(kIdleReference))
                 .Of(1)
                 .ThroughCallWhoseAnswerIsCompared(guest::AddressOf(kIdleReference))
                 .Within(0.0, 1.0));
GUEST_STAND_IN_VALUE(float, kAxisGain, 11, 0x69718, 1.0f);
GUEST_LOCATE(kAxisGain, 0,
             guest::FloatRead(0x5E193, 1)
                 .For(guest::kMultiplied)
                 .Of(1)
                 .ThroughCallWhoseAnswerIsCompared(guest::AddressOf(kIdleReference))
                 .Within(1.0e-3, 1.0e3));
// The image's update steps per second (0x1B4948), declared with the game objects' constants.
inline constexpr guest::ImageConstant<float, 0x1B4948> kRumbleStepsPerUnit;
GUEST_STAND_IN_VALUE(float, kRumbleMotorScale, 11, 0x69724, 65535.0f);

inline PadState& PadStateAt(int32_t port) { return memory::Ref<PadState>(kPadStates + 56 * uint32_t(port)); }

inline uint32_t DrawRecordAt(int32_t i) { return kDrawCommandRecords + 64 * uint32_t(i); }

}  // namespace platform

namespace platform {

// Screen-space drawing: where the texture record keeps its flag byte (bit 0x40 ready, bit 0x80
// alpha-blended), and the image's colour, depth and angle constants. The flag byte is the high
// byte of the record's 16-bit flags, whose 0x4000 every prepared texture has; the stand-ins map
// colour bytes to 0..1, draw at depth 0 and take angles in radians with a quarter turn between
// the two axes.
// The screen-space routines' entries are not known: they are reached from the queue's replay (the
// second call of the title's code that PresentFrame, 0x1427C6, makes), which picks each record's
// routine through a jump table by the record's type (0 an image, 1 a clipped image, 8 a rectangle,
// 9 a turned image).
GUEST_STAND_IN_VALUE(uint32_t, kTextureFlagByteOffset, 11, 0x6A400, 5);
// Found in the image: the offset of the byte the image's routine tests for the ready bit before it
// draws (written into the instruction that tests it, wherever the compiler lays the test out).
GUEST_LOCATE(kTextureFlagByteOffset, 0,
             guest::TestedField(0x1427C6, 0x40, 1).Of(1).ThroughCall(2).ThroughCase(0).Within(0.0, 255.0));
GUEST_STAND_IN_VALUE(float, kScreenColourScale, 11, 0x6A404, 1.0f / 255.0f);   // C
GUEST_STAND_IN_VALUE(float, kScreenAlphaScale, 11, 0x6A408, 1.0f / 255.0f);    // CA
// Found in the image: DrawRectRecord multiplies the colour's blue, green and red bytes by C and its
// alpha byte by CA, and hands the four products to SetVertexData4f (register 2, then blue, green, red
// and alpha): C is the factor of three products, each handed as one of the colour's arguments, CA of
// one, handed as the fourth float.
GUEST_LOCATE(kScreenColourScale, 0,
             guest::FloatRead(0x1427C6, 1).InProducts(3).HandedAs(0x17D110, 1, 3).OfDistinct(1).ThroughCall(2)
                 .ThroughCase(8).Within(1.0e-6, 1.0));
GUEST_LOCATE(kScreenAlphaScale, 0,
             guest::FloatRead(0x1427C6, 1).InProducts(1).HandedAs(0x17D110, 4).OfDistinct(1).ThroughCall(2)
                 .ThroughCase(8).Within(1.0e-6, 1.0));
GUEST_STAND_IN_VALUE(float, kScreenVertexDepth, 11, 0x6A40C, 0.0f);            // Z
// Found in the image: the depth DrawRectRecord hands its last position call as its third float.
GUEST_LOCATE(kScreenVertexDepth, 0,
             guest::CallArgumentWord(0x1427C6, 0x17D110, 1, 3).InTheOrderTheyRun().FromLast().ThroughCall(2).ThroughCase(8).Within(-1.0, 1.0));
GUEST_STAND_IN_VALUE(float, kScreenAngleFactor1, 11, 0x6A410, 1.0f);           // G1
GUEST_STAND_IN_VALUE(float, kScreenAngleFactor2, 11, 0x6A414, 1.0f);           // G2
GUEST_STAND_IN_VALUE(float, kScreenQuarterTurn, 11, 0x6A418, 1.5707964f);      // G3

}  // namespace platform

namespace platform {

// The map mesh: routines of its own whose entries are not known here, and its globals beside the
// two buffer words the map module keeps.
inline constexpr uint32_t kSwapMapTexCoordsAt = dispatch::TitleEntry(11, 0x881);
GUEST_UNLOCATED_GLOBAL(int32_t, MapVertexCount, 11, 0x88000, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, MapIndexCount, 11, 0x88004, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, MapLockedVertices, 11, 0x88008, 0);
// The map object whose tile texture the mesh is built for (the map module sets it).
GUEST_UNLOCATED_GLOBAL(uint32_t, CurrentMapObject, 11, 0x8800C, 0);

}  // namespace platform

namespace platform {

// Save-device and launch routines that the front end calls, whose entries are not known here.
inline constexpr uint32_t kFindSaveOnDevicesAt = dispatch::TitleEntry(11, 0xF40);  // () -> byte
inline constexpr uint32_t kLaunchTitleAt = dispatch::TitleEntry(11, 0xF45);        // (word, number)

}  // namespace platform

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace platform {

inline constexpr guest::Entry<kAdvanceFrameDelayAt, guest::Cdecl, void()> kAdvanceFrameDelay;
inline constexpr guest::Entry<0x14018E, guest::Cdecl,
                              uint32_t(int32_t layer, uint32_t after, uint32_t flags, uint32_t owner)>
    kAllocDrawCommand;
inline constexpr guest::Entry<0x13FE96, guest::Cdecl, uint32_t(uint32_t sizeWord)> kAllocTitleHeap;
inline constexpr guest::Entry<0x67CC3, guest::Cdecl, uint8_t()> kAnySlotFlagged;
inline constexpr guest::Entry<0x687BD, guest::Cdecl, void()> kApplySaveWithLevel;
inline constexpr guest::Entry<0x687B4, guest::Cdecl, void()> kApplySaveWithoutLevel;
inline constexpr guest::Entry<0x83384, guest::Cdecl, uint32_t(uint32_t record)> kAssignPlayerPorts;
inline constexpr guest::Entry<0x68A95, guest::Cdecl, void()> kBeginProgressSave;
inline constexpr guest::Entry<0x142398, guest::Cdecl, void(uint32_t colour)> kBeginScene;
inline constexpr guest::Entry<kBeginTextBatchAt, guest::Cdecl,
                              void(uint32_t font, int32_t, int32_t, uint32_t colour, int32_t depthWrite)>
    kBeginTextBatch;
inline constexpr guest::Entry<0x140D07, guest::Cdecl,
                              void(uint32_t out, float a, float b, float c1, float c2, float c3, float c4)>
    kBuildProjectionMatrix;
inline constexpr guest::Entry<0x140F72, guest::Cdecl, void()> kClearColorTarget;
inline constexpr guest::Entry<0x67C16, guest::Cdecl, uint32_t()> kClearSaveStatus;
inline constexpr guest::Entry<0x67C4D, guest::Cdecl, void()> kClearUnlockMask;
inline constexpr guest::Entry<0x141D5D, guest::Cdecl, void()> kCreateRenderDevice;
inline constexpr guest::Entry<0x13FE7D, guest::Cdecl, void()> kCreateSoundDevice;
inline constexpr guest::Entry<0x73684, guest::Cdecl, void()> kDecodeQueuedTextures;
inline constexpr guest::Entry<kDrawGlyphRunAt, guest::Cdecl,
                              void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kDrawGlyphRun;
inline constexpr guest::Entry<0x1F0DC, guest::Cdecl, void(uint8_t show)> kDrawLoadingOverlay;
inline constexpr guest::Entry<0x14055C, guest::Cdecl, void()> kEndSessionStep;
inline constexpr guest::Entry<kEndTextBatchAt, guest::Cdecl, void()> kEndTextBatch;
inline constexpr guest::Entry<kFindSaveOnDevicesAt, guest::Cdecl, uint8_t()> kFindSaveOnDevices;
inline constexpr guest::Entry<0x3A37E, guest::Cdecl,
                              void(uint32_t dst, uint32_t format, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t, uint32_t, uint32_t)>
    kFormatTextV;
inline constexpr guest::Entry<kGammaFactorAt, guest::Cdecl, float()> kGammaFactor;
inline constexpr guest::Entry<0x140182, guest::Cdecl, uint32_t()> kGetDisplayInfo;
inline constexpr guest::Entry<0x13FDD2, guest::Cdecl, uint32_t()> kGetElapsedTime;
inline constexpr guest::Entry<0x13FCBD, guest::Cdecl, uint32_t()> kGetHeapSetupValue;
inline constexpr guest::Entry<0x13FF58, guest::Cdecl, double()> kGetPixelScale;
inline constexpr guest::Entry<0x140050, guest::Cdecl, uint32_t()> kGetPlatformFontA;
inline constexpr guest::Entry<0x5DE18, guest::Cdecl, int32_t(int32_t port)> kGetPortMapping;
inline constexpr guest::Entry<kGetProgressiveScaleAt, guest::Cdecl, float()> kGetProgressiveScale;
inline constexpr guest::Entry<0x14017C, guest::Cdecl, uint32_t()> kGetRenderDevice;
inline constexpr guest::Entry<0x67C60, guest::Cdecl, int32_t()> kGetSaveSlot;
inline constexpr guest::Entry<0x13FFA8, guest::Cdecl, double()> kGetScaledScreenHeight;
inline constexpr guest::Entry<0x13FCC1, guest::Cdecl, uint32_t()> kGetTitleHeapSize;
inline constexpr guest::Entry<0x13FE74, guest::Cdecl, int32_t()> kGetTitleLanguage;
inline constexpr guest::Entry<0x1B6D4, guest::Cdecl, uint32_t(uint32_t source)> kHeroSelectLoadStages;
inline constexpr guest::Entry<0x1B6BD, guest::Cdecl, uint32_t(uint32_t destination)> kHeroSelectSaveStages;
inline constexpr guest::Entry<0x5E396, guest::Cdecl, void()> kInitControllers;
inline constexpr guest::Entry<0x140162, guest::Cdecl, uint32_t()> kIsCatchUpFrame;
inline constexpr guest::Entry<0x13FDAA, guest::Cdecl, uint32_t()> kIsMoviePlaying;
inline constexpr guest::Entry<kIsPadConnectedAt, guest::Cdecl, uint8_t(int32_t port)> kIsPadConnected;
inline constexpr guest::Entry<0x7ED0F, guest::Cdecl, bool(int32_t i)> kIsPlayerSlotAiDriven;
inline constexpr guest::Entry<0x67CB7, guest::Cdecl, uint8_t()> kIsSaveBusy;
inline constexpr guest::Entry<0x735AD, guest::Cdecl, uint32_t()> kIsStreamingBusy;
inline constexpr guest::Entry<0x67F23, guest::Cdecl, uint8_t(uint32_t text)> kIsUnlockLocked;
inline constexpr guest::Entry<kLaunchTitleAt, guest::Cdecl, void(uint32_t, int32_t)> kLaunchTitle;
inline constexpr guest::Entry<0x220E5, guest::Cdecl, uint32_t(uint32_t source)> kLoadModalScreensSeen;
inline constexpr guest::Entry<kLoadNamedValuesAt, guest::Cdecl, uint32_t(uint32_t source)> kLoadNamedValues;
inline constexpr guest::Entry<0x14041B, guest::Cdecl, uint32_t()> kLockDrawMutex;
inline constexpr guest::Entry<0x72D08, guest::Cdecl, uint32_t(uint32_t key)> kLookupOrDefault;
inline constexpr guest::Entry<0x3A1E2, guest::Cdecl, void(uint32_t dst, uint32_t src)> kNarrowToWide;
inline constexpr guest::Entry<0x140435, guest::Cdecl, int32_t(int32_t n)> kNextPowerOfTwo;
inline constexpr guest::Entry<0x13FD62, guest::Cdecl, void(uint32_t requested)> kNoteLevelChange;
inline constexpr guest::Entry<0x13FCC7, guest::Cdecl, uint32_t(uint32_t code)> kPlatformNotify;
inline constexpr guest::Entry<0x13FEA9, guest::Cdecl, void(uint32_t name)> kPlayMovieByName;
inline constexpr guest::Entry<0x142996, guest::Cdecl,
                              uint8_t(int32_t port, uint32_t record)>
    kPollControllers;
inline constexpr guest::Entry<0x1427C6, guest::Cdecl, void(uint32_t)> kPresentFrame;
inline constexpr guest::Entry<0x1424ED, guest::Cdecl, uint32_t()> kQuadScreenCopy;
inline constexpr guest::Entry<0x140307, guest::Cdecl, void()> kQueueStateCommand;
inline constexpr guest::Entry<kQueueTextAt, guest::Cdecl,
                              void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kQueueTextAt11_1563;
inline constexpr guest::Entry<0x3DA52, guest::Cdecl,
                              void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kQueueTextAt3DA52;
inline constexpr guest::Entry<0x1402C8, guest::Cdecl,
                              void(int32_t left, int32_t top, int32_t right, int32_t bottom)>
    kQueueTextPosition;
inline constexpr guest::Entry<0x6CCBA, guest::Cdecl, void()> kRefreshMusicChannel2Volume;
inline constexpr guest::Entry<0x74747, guest::Cdecl, void()> kReleaseAllTextures;
inline constexpr guest::Entry<0x1405AC, guest::Cdecl, void(uint32_t texture)> kReleaseRenderTexture;
inline constexpr guest::Entry<0x1408DF, guest::Cdecl, void()> kRenderDeviceInfo;
inline constexpr guest::Entry<0x1FC62, guest::Cdecl, void(uint8_t force, uint32_t)> kReportReadFailure;
inline constexpr guest::Entry<0x5DF36, guest::Cdecl, void(int32_t port, float duration)> kRequestRumble;
inline constexpr guest::Entry<0x5DF65, guest::Cdecl,
                              void(int32_t port, float duration, float strength)>
    kRequestRumbleTimed;
inline constexpr guest::Entry<0x48B5C, guest::Cdecl, void()> kResetSessionState;
inline constexpr guest::Entry<0x13FD24, guest::Cdecl,
                              int32_t(int32_t code, int32_t a, int32_t b)>
    kSaveDeviceRequest;
inline constexpr guest::Entry<0x220CE, guest::Cdecl, uint32_t(uint32_t destination)> kSaveModalScreensSeen;
inline constexpr guest::Entry<kSaveNamedValuesAt, guest::Cdecl,
                              uint32_t(uint32_t destination)>
    kSaveNamedValues;
inline constexpr guest::Entry<0x68ABA, guest::Cdecl, void(uint8_t start)> kSaveProgressAndNotify;
inline constexpr guest::Entry<kSelectFontCommandAt, guest::Cdecl, void(uint32_t colour)> kSelectFontCommand;
inline constexpr guest::Entry<0x3D46F, guest::Cdecl, void(uint32_t font)> kSetCurrentFont;
inline constexpr guest::Entry<0x140066, guest::Cdecl, void(uint32_t item)> kSetFallbackTexture;
inline constexpr guest::Entry<0x762CD, guest::Cdecl,
                              void(float fov, float horizontal, float fov2, float vertical)>
    kSetFrustumShape;
inline constexpr guest::Entry<0x3A06C, guest::Cdecl, void(int32_t level)> kSetIdentityGamma;
inline constexpr guest::Entry<0x6C1ED, guest::Cdecl,
                              void(uint32_t channel, float factor)>
    kSetMusicChannelVolume;
inline constexpr guest::Entry<0x46FD9, guest::Cdecl, void(float volume)> kSetMusicVolumeSettings;
inline constexpr guest::Entry<0x140056, guest::Cdecl, void(uint32_t item)> kSetPlatformFontA;
inline constexpr guest::Entry<0x140046, guest::Cdecl, void(uint32_t item)> kSetPlatformFontB;
inline constexpr guest::Entry<0x13FDB4, guest::Cdecl, void(float level)> kSetSoundVolume;
inline constexpr guest::Entry<kSetTextClipAt, guest::Cdecl,
                              void(int32_t left, int32_t top, int32_t right, int32_t bottom)>
    kSetTextClip;
inline constexpr guest::Entry<kSetTextColourImmediateAt, guest::Cdecl,
                              void(uint32_t colour)>
    kSetTextColourImmediate;
inline constexpr guest::Entry<kSetTextCommandStyleAt, guest::Cdecl,
                              void(uint32_t font, int32_t layer, uint32_t grouped, uint32_t colour)>
    kSetTextCommandStyle;
inline constexpr guest::Entry<0x1408A2, guest::Cdecl,
                              void(int32_t slot, uint32_t data, uint32_t count)>
    kSetVertexConstantsBySlot;
inline constexpr guest::Entry<0x5DE7E, guest::Cdecl, void()> kStepRumble;
inline constexpr guest::Entry<0x5DE32, guest::Cdecl, void(int32_t a, int32_t b)> kSwapPadPorts;
inline constexpr guest::Entry<0x5082A, guest::Cdecl, uint32_t(uint32_t source)> kTextEntryListLoad;
inline constexpr guest::Entry<0x140429, guest::Cdecl, uint32_t()> kUnlockDrawMutex;
inline constexpr guest::Entry<0x68388, guest::Cdecl, void(uint32_t text)> kUnlockEntry;
inline constexpr guest::Entry<0x3A95E, guest::Cdecl, void(uint32_t handler)> kUnregisterFrameCallback;
inline constexpr guest::Entry<0x5E193, guest::Cdecl, void()> kUpdateControllers;
inline constexpr guest::Entry<0x13FDAF, guest::Cdecl, void(uint8_t loop)> kUpdateMovie;
inline constexpr guest::Entry<0x7415E, guest::Cdecl, void(int32_t cell)> kUpdateStreaming;
inline constexpr guest::Entry<0x19BF70, guest::Stdcall, uint32_t(uint32_t movie)> kVideoKitClose;
inline constexpr guest::Entry<0x19B810, guest::Stdcall, uint32_t(uint32_t movie)> kVideoKitDecodeFrame;
inline constexpr guest::Entry<0x19A1F0, guest::Stdcall,
                              uint32_t(uint32_t movie, uint32_t info)>
    kVideoKitGetFrameBufferInfo;
inline constexpr guest::Entry<0x19CD20, guest::Stdcall,
                              uint32_t(uint32_t flags, uint32_t load)>
    kVideoKitLoadCodeSection;
inline constexpr guest::Entry<0x19BDD0, guest::Stdcall, uint32_t(uint32_t movie)> kVideoKitNextFrame;
inline constexpr guest::Entry<0x19A2C0, guest::Stdcall,
                              uint32_t(uint32_t source, uint32_t flags)>
    kVideoKitOpen;
inline constexpr guest::Entry<0x19A2A0, guest::Stdcall,
                              uint32_t(uint32_t movie, uint32_t info)>
    kVideoKitSetFrameBuffers;
inline constexpr guest::Entry<0x199F90, guest::Stdcall,
                              uint32_t(uint32_t numerator, uint32_t divisor)>
    kVideoKitSetFrameRate;
inline constexpr guest::Entry<0x19B800, guest::Stdcall,
                              uint32_t(uint32_t allocate, uint32_t release)>
    kVideoKitSetMemoryFunctions;
inline constexpr guest::Entry<0x199AE0, guest::Stdcall,
                              uint32_t(uint32_t attach, uint32_t argument)>
    kVideoKitSetSoundSystem;
inline constexpr guest::Entry<0x199FB0, guest::Stdcall,
                              uint32_t(uint32_t count, uint32_t ids)>
    kVideoKitSetSoundTracks;
inline constexpr guest::Entry<0x19B620, guest::Stdcall,
                              uint32_t(uint32_t movie, uint32_t id, uint32_t level)>
    kVideoKitSetTrackLevel;
inline constexpr guest::Entry<0x19B670, guest::Stdcall,
                              uint32_t(uint32_t movie, uint32_t id, uint32_t list, uint32_t count)>
    kVideoKitSetTrackMixBins;
inline constexpr guest::Entry<0x19B2F0, guest::Stdcall, uint32_t(uint32_t movie)> kVideoKitShouldWait;
inline constexpr guest::Entry<0x3A221, guest::Cdecl,
                              void(uint32_t dst, uint32_t src, int32_t n)>
    kWStrCopyBounded;
inline constexpr guest::Entry<0x3A29E, guest::Cdecl, uint32_t(uint32_t s)> kWStrLength;
inline constexpr guest::Entry<0x3A201, guest::Cdecl, void(uint32_t dst, uint32_t src)> kWStrToNarrow;
inline constexpr guest::Entry<0x4704B, guest::Cdecl, void(uint32_t block)> kWriteOptionsToProgress;
inline constexpr guest::Entry<0x7F1BB, guest::Cdecl, uint32_t(uint32_t buffer)> kWritePlayerPortRecord;
// TextEntryList::WriteRecord
inline constexpr guest::Entry<0x50802, guest::Cdecl, uint32_t(uint32_t destination)> kWriteRecord;

}  // namespace platform
