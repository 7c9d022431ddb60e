#pragma once
// The session side of the radar: each frame the heroes' positions go to the map grid, the pad
// zooms the radar and cycles its three layout presets, the five radar parameters ease towards
// the chosen preset, the objects to mark are listed, and the radar draw asks the marker
// callback about each listed object. And the frame's scene drawing step.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

GUEST_GLOBAL(int32_t, RadarPresetIndex, 0x2C2EE0);  // 0, 1 or 2; saved with the progress
// The five radar parameters p0..p4.
GUEST_GLOBAL(float, RadarP0, 0x2C2ED8);
GUEST_GLOBAL(float, RadarP1, 0x2C2ED4);
GUEST_GLOBAL(float, RadarP2, 0x2C2EDC);
GUEST_GLOBAL(float, RadarP3, 0x2C2ED0);
GUEST_GLOBAL(float, RadarP4, 0x2C2ECC);
GUEST_GLOBAL(float, RadarZoom, 0x1DE568);
// The objects the radar marks: a zero-ended list of object pointers.
GUEST_GLOBAL(uint32_t, RadarObjectList, 0x2C2EC8);
// Per entry of the pad-player list: the preset button's latch and its mask.
GUEST_DATA(kRadarButtonLatches, 0x2C3E70, 2);
inline constexpr uint32_t kRadarButtonMasks = 0x2C43D0;
// The title's per-port input records (56 bytes apart): pressed bits, held bits, analog value.
inline constexpr uint32_t kPortInputRecords = 0x3169EC;
inline constexpr uint32_t kPortInputPressed = 0x00;
inline constexpr uint32_t kPortInputHeld = 0x04;
inline constexpr uint32_t kPortInputAnalog = 0x18;
inline constexpr uint32_t kRadarListCapacity = 256;  // words of the list, its zero included

void RadarFrameCallback(X86Context& c);
void RadarUpdate(X86Context& c);
int32_t RadarMarkerInfo(X86Context& c, int32_t index, uint32_t position, uint32_t word, uint32_t red, uint32_t green,
                        uint32_t blue, uint32_t scale);
void ApplyRadarPreset(X86Context& c, uint32_t word);
void SceneFrameDraw(X86Context& c);

}  // namespace session
