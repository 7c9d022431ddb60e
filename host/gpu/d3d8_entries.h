/*
 * Numbers the graphics functions upward from one base and turns each number, at compile time, into
 * the guest address where that function stands. An override and the calls that reach it meet
 * through these constants, so two functions must not share a number. The render-state setters form
 * one run ordered by state, and d3d8_test.cpp walks that run by arithmetic from its first entry,
 * so their order matters as well as their being distinct.
 */
#pragma once
// Direct3D 8 entry points that the title calls but whose guest entry in the image is not
// known: each override stands at a fixed unlocated entry (dispatch::UnlocatedEntry), and title
// code calls it there. The conventions follow the library's stdcall entries, except
// WriteRegisterImage, which takes the method in ecx and the value in edx.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace d3d {

// Unlocated entries 0x1000 and up belong to the graphics layer.
inline constexpr uint32_t kFirstEntry = 0x1000;
// Equal numbers would give equal addresses, so a new entry takes the next unused number after the
// last one, kFirstEntry + 39. Inserting one in the middle shifts every address behind it.
inline constexpr uint32_t kCreateDeviceAt = dispatch::UnlocatedEntry(kFirstEntry + 0);
inline constexpr uint32_t kGetBackBufferAt = dispatch::UnlocatedEntry(kFirstEntry + 1);
inline constexpr uint32_t kSetConstantModeAt = dispatch::UnlocatedEntry(kFirstEntry + 2);
inline constexpr uint32_t kSwapAt = dispatch::UnlocatedEntry(kFirstEntry + 3);
inline constexpr uint32_t kWriteRegisterImageAt = dispatch::UnlocatedEntry(kFirstEntry + 4);
// Start of the render-state run. Up to state 148 the number is 5 + (state - 136): state 140 gives
// 5 + 4 = 9.
inline constexpr uint32_t kSetRenderState136At = dispatch::UnlocatedEntry(kFirstEntry + 5);
inline constexpr uint32_t kSetRenderState137At = dispatch::UnlocatedEntry(kFirstEntry + 6);
inline constexpr uint32_t kSetRenderState138At = dispatch::UnlocatedEntry(kFirstEntry + 7);
inline constexpr uint32_t kSetRenderState139At = dispatch::UnlocatedEntry(kFirstEntry + 8);
inline constexpr uint32_t kSetRenderState140At = dispatch::UnlocatedEntry(kFirstEntry + 9);
inline constexpr uint32_t kSetRenderState141At = dispatch::UnlocatedEntry(kFirstEntry + 10);
inline constexpr uint32_t kSetRenderState142At = dispatch::UnlocatedEntry(kFirstEntry + 11);
inline constexpr uint32_t kSetRenderState143At = dispatch::UnlocatedEntry(kFirstEntry + 12);
inline constexpr uint32_t kSetRenderState144At = dispatch::UnlocatedEntry(kFirstEntry + 13);
inline constexpr uint32_t kSetRenderState145At = dispatch::UnlocatedEntry(kFirstEntry + 14);
inline constexpr uint32_t kSetRenderState146At = dispatch::UnlocatedEntry(kFirstEntry + 15);
inline constexpr uint32_t kSetRenderState147At = dispatch::UnlocatedEntry(kFirstEntry + 16);
inline constexpr uint32_t kSetRenderState148At = dispatch::UnlocatedEntry(kFirstEntry + 17);
// State 149 has no setter and takes no number, so from here on the number is 5 + (state - 137):
// state 150 gives 18 and state 165 gives 33.
inline constexpr uint32_t kSetRenderState150At = dispatch::UnlocatedEntry(kFirstEntry + 18);
inline constexpr uint32_t kSetRenderState151At = dispatch::UnlocatedEntry(kFirstEntry + 19);
inline constexpr uint32_t kSetRenderState152At = dispatch::UnlocatedEntry(kFirstEntry + 20);
inline constexpr uint32_t kSetRenderState153At = dispatch::UnlocatedEntry(kFirstEntry + 21);
inline constexpr uint32_t kSetRenderState154At = dispatch::UnlocatedEntry(kFirstEntry + 22);
inline constexpr uint32_t kSetRenderState155At = dispatch::UnlocatedEntry(kFirstEntry + 23);
inline constexpr uint32_t kSetRenderState156At = dispatch::UnlocatedEntry(kFirstEntry + 24);
inline constexpr uint32_t kSetRenderState157At = dispatch::UnlocatedEntry(kFirstEntry + 25);
inline constexpr uint32_t kSetRenderState158At = dispatch::UnlocatedEntry(kFirstEntry + 26);
inline constexpr uint32_t kSetRenderState159At = dispatch::UnlocatedEntry(kFirstEntry + 27);
inline constexpr uint32_t kSetRenderState160At = dispatch::UnlocatedEntry(kFirstEntry + 28);
inline constexpr uint32_t kSetRenderState161At = dispatch::UnlocatedEntry(kFirstEntry + 29);
inline constexpr uint32_t kSetRenderState162At = dispatch::UnlocatedEntry(kFirstEntry + 30);
inline constexpr uint32_t kSetRenderState163At = dispatch::UnlocatedEntry(kFirstEntry + 31);
inline constexpr uint32_t kSetRenderState164At = dispatch::UnlocatedEntry(kFirstEntry + 32);
inline constexpr uint32_t kSetRenderState165At = dispatch::UnlocatedEntry(kFirstEntry + 33);
// One entry serves six states, so its caller passes the stage, the state and the value. The
// entries for 28, 29 and 30 each stand for a single state and take just the stage and the value.
inline constexpr uint32_t kSetTextureStageState22To27At = dispatch::UnlocatedEntry(kFirstEntry + 34);
inline constexpr uint32_t kSetTextureStageState28At = dispatch::UnlocatedEntry(kFirstEntry + 35);
inline constexpr uint32_t kSetTextureStageState29At = dispatch::UnlocatedEntry(kFirstEntry + 36);
inline constexpr uint32_t kSetTextureStageState30At = dispatch::UnlocatedEntry(kFirstEntry + 37);
inline constexpr uint32_t kUploadVertexProgramAt = dispatch::UnlocatedEntry(kFirstEntry + 38);
inline constexpr uint32_t kBlockUntilNotBusyAt = dispatch::UnlocatedEntry(kFirstEntry + 39);

}  // namespace d3d
