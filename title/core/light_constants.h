#pragma once
// Light constants for lit drawing: the lit vertex programs read their lighting from fixed
// constant registers, filled here per drawn object from the lighting state (nearest point
// lights, box lights, the directional set and the floor light level); plus a packed light
// colour for a point and ready-made light blocks for the renderer's command buffer.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/lighting.h"

namespace core {

// Registers of the title's numbering (-96..95), four floats each.
inline constexpr int32_t kRegLightDirections = -95;  // -95..-93
inline constexpr int32_t kRegPointColour0 = -92;
inline constexpr int32_t kRegPointColour1 = -91;
inline constexpr int32_t kRegColourB = -90;
inline constexpr int32_t kRegColourA = -89;
inline constexpr int32_t kRegConstColour = -88;
inline constexpr int32_t kRegLitConstants = -87;
inline constexpr int32_t kRegBoxLanes = 5;    // 5..10
inline constexpr int32_t kRegBoxColours = 11; // 11..14
inline constexpr int32_t kRegBoxLevel = 15;

inline constexpr uint32_t kLightBlockBytes = 104;
inline constexpr uint32_t kLightBlockMarker1 = 0x14000010;
inline constexpr uint32_t kLightBlockMarker2 = 0x14000024;
inline constexpr int32_t kKeyStart = 0x1000001F;  // index 31 at a large distance

// Constants of the title image for the box lights and the colour clamp. Their values are not
// known here; these stand in for the image's.
GUEST_STAND_IN_VALUE(float, kBoxPositionScale, 8, 0x1100, 0.5f);          // p
GUEST_STAND_IN_VALUE(float, kBoxTurnScale, 8, 0x1104, 1.0f / 16384);      // t
// Found in the image: ApplyBoxLights' turn scale, the one float it multiplies the record's two
// shorts by, and its position scale, the one it multiplies by results besides h and the axis scale.
GUEST_LOCATE(kBoxTurnScale, 0,
             guest::FloatRead(0x52440, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OfDistinct(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kBoxPositionScale, 0,
             guest::FloatRead(0x52440, 1).For(guest::kMultiplied).By(guest::kByResult).OtherThanKnown()
                 .OtherThan(guest::AddressOf(kAxisScale)).OfDistinct(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kBoxLaneValue, 8, 0x1108, 7.0f);              // v
GUEST_STAND_IN_VALUE(float, kBoxScaleQ, 8, 0x110C, 10.0f);                // q
GUEST_STAND_IN_VALUE(float, kColourMaximum, 8, 0x1110, 255.0f);

void ApplyPointLights(X86Context& c, uint32_t ignored, float x, float y, float z);
uint32_t ApplyBoxLights(X86Context& c, uint32_t ignored, uint32_t record);
void ClearLightConstants(X86Context& c);
void SetFlatLightConstants(X86Context& c, uint32_t ignored, int32_t level);
uint32_t LightColourAt(X86Context& c, float x, float y, float z);
void EncodeCommandWord(uint32_t writePointer, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                       uint32_t a6);
void EmitUnlitLightBlock(uint32_t writePointer);
void EmitLightBlockAt(X86Context& c, uint32_t writePointer, float x, float y, float z, float scale);

}  // namespace core
