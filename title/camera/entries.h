/*
 * Binds the camera routines that other code calls to typed constants, each made of a guest
 * address, a calling convention and a C++ signature. A constant is called like a function with the
 * CPU context first, as view_flight.cpp does, and a Thiscall entry then takes the object's address
 * as its first argument. Objects, vectors and strings cross as 32-bit guest addresses, so the
 * signatures cannot tell one kind from another and the caller has to pass the right one. Address,
 * convention and argument list must agree with the routine, because arguments and result are
 * passed by them.
 */
#pragma once
// The guest entries of camera routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace camera {

inline constexpr guest::Entry<0x4552A, guest::Cdecl, void(uint32_t flag)> kBeginOverlay;
inline constexpr guest::Entry<0x77EE3, guest::Cdecl,
                              void(uint32_t position, uint32_t orientation)>
    kBuildViewMatrices;
inline constexpr guest::Entry<0x4AA7C, guest::Cdecl,
                              uint32_t(int32_t port, int32_t kind)>
    kCountPlayerFlagSlots;
// Writes a Vec3f, so out needs 12 bytes of guest memory. UpdateTrackObject passes the tracked
// object and uses the result as its facing direction.
inline constexpr guest::Entry<0x179A0, guest::Thiscall,
                              uint32_t(uint32_t object, uint32_t out)>
    kDirectionFromAngle16;
inline constexpr guest::Entry<0x45550, guest::Cdecl, void(int32_t index)> kEndOverlayAndRequestLevel;
inline constexpr guest::Entry<0x7E40A, guest::Cdecl, uint32_t()> kFirstLivingHeroHasFlag;
// Takes a port, not a player number, so translate with kGetPlayerPort first. The result is the
// guest address of the pad's state.
inline constexpr guest::Entry<0x5DE0B, guest::Cdecl, uint32_t(int32_t port)> kGetPadState;
inline constexpr guest::Entry<0x7ED93, guest::Cdecl, int32_t(int32_t i)> kGetPlayerPort;
inline constexpr guest::Entry<0x1756B, guest::Thiscall, uint16_t(uint32_t self)> kGetWord100;
inline constexpr guest::Entry<0x3E619, guest::Cdecl, uint8_t()> kIsInGame;
inline constexpr guest::Entry<0x3A02A, guest::Cdecl, int32_t(int32_t amount)> kLimitFadeLevel;
inline constexpr guest::Entry<0x49E29, guest::Cdecl,
                              double(uint32_t position, float radius, uint32_t out, uint32_t name)>
    kNearestPathEdge;
// The result comes back in XMM0. A 32-bit cdecl float comes back on the x87 stack, so plain Cdecl
// would read the wrong register here.
inline constexpr guest::Entry<0xA39A7, guest::Conv<guest::kResultXmm0>, float()> kRandomFloat;
inline constexpr guest::Entry<0x68C68, guest::Cdecl, int32_t(int32_t u)> kScreenYFromUnitArg;
// Right and bottom are coordinates, not a width and a height: the lower letterbox bar on a 640 by
// 480 display is 0, 440, 640, 480.
inline constexpr guest::Entry<0x72FF1, guest::Cdecl,
                              void(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t layer,
                                   uint32_t colour)>
    kSetupScreenPass;
inline constexpr guest::Entry<0x1FC2D, guest::Cdecl,
                              void(int32_t count, uint32_t overlay)>
    kStartFrameCountdown;
inline constexpr guest::Entry<0x5DE52, guest::Cdecl, void()> kStopAllRumble;
// Runs one update of the view and picks the step from its mode: among others 2 for a camera point,
// 4 for a flight, 5 for a turn and 6 for tracking.
inline constexpr guest::Entry<0x1AF77, guest::Thiscall, void(uint32_t self)> kUpdateViewState;
inline constexpr guest::Entry<0x17390, guest::Thiscall,
                              void(uint32_t self, uint32_t name, float x, float y, float z, int32_t angle,
                                   uint32_t properties)>
    kViewStateAddCameraPoint;
// A zero result means there is nothing to look at, and the camera-point steps then leave the
// camera alone.
inline constexpr guest::Entry<0x18E04, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t out)>
    kViewStateComputeFocus;
inline constexpr guest::Entry<0x1AB7B, guest::Thiscall, uint32_t(uint32_t self)> kViewStateConstruct;
inline constexpr guest::Entry<0x175B1, guest::Thiscall, int32_t(uint32_t self)> kViewStateGetFocusPlayer;
inline constexpr guest::Entry<0x175AD, guest::Thiscall, int32_t(uint32_t self)> kViewStateGetPreset;
inline constexpr guest::Entry<0x17961, guest::Thiscall, uint16_t(uint32_t self)> kViewStateGetSkipWord;
inline constexpr guest::Entry<0x17B9A, guest::Thiscall, void(uint32_t self)> kViewStateLockZoomPreset;
// The direction is the address of a vector, or 0 when the caller has already set both yaw and
// pitch in the view.
inline constexpr guest::Entry<0x17C2E, guest::Thiscall,
                              void(uint32_t self, float x, float y, float z, uint32_t direction)>
    kViewStatePlaceCamera;
inline constexpr guest::Entry<0x17EC8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t buffer)>
    kViewStateReadSaveRecord;
inline constexpr guest::Entry<0x19B65, guest::Thiscall,
                              void(uint32_t self, int32_t full, int32_t select, int32_t angle)>
    kViewStateReset;
inline constexpr guest::Entry<0x19D65, guest::Thiscall, void(uint32_t self)> kViewStateRestoreSnapshot;
inline constexpr guest::Entry<0x179D8, guest::Thiscall, void(uint32_t self)> kViewStateSaveSnapshot;
inline constexpr guest::Entry<0x174B0, guest::Thiscall,
                              void(uint32_t self, uint32_t name, int32_t a, int32_t b, int32_t d)>
    kViewStateSetCameraPointAxes;
inline constexpr guest::Entry<0x1751B, guest::Thiscall,
                              void(uint32_t self, uint32_t name, int32_t value, int32_t axis)>
    kViewStateSetCameraPointAxisValue;
inline constexpr guest::Entry<0x17361, guest::Thiscall,
                              void(uint32_t self, float value)>
    kViewStateSetCeilingHeight;
inline constexpr guest::Entry<0x17AF9, guest::Thiscall, void(uint32_t self, float d)> kViewStateSetDistance;
// Mode 1 with name 0 is how the scripted moves hand back to the following camera. They enter their
// own modes by writing the field directly.
inline constexpr guest::Entry<0x17A3D, guest::Thiscall,
                              void(uint32_t self, int32_t mode, uint32_t name)>
    kViewStateSetMode;
inline constexpr guest::Entry<0x17570, guest::Thiscall,
                              void(uint32_t self, int32_t preset)>
    kViewStateSetPreset;
inline constexpr guest::Entry<0x17B72, guest::Thiscall,
                              void(uint32_t self, int32_t index, float distance)>
    kViewStateSetPresetDistance;
inline constexpr guest::Entry<0x17372, guest::Thiscall,
                              int32_t(uint32_t self, int32_t index, int32_t pitch)>
    kViewStateSetPresetPitch;
// The name is a guest string address. Speed is a share of the path, scaled to a step per update,
// and not a distance. Both flags are cut to one byte.
inline constexpr guest::Entry<0x1983E, guest::Thiscall,
                              void(uint32_t self, uint32_t name, float speed, float hold, float height,
                                   uint32_t returnFlag, uint32_t skipFlag)>
    kViewStateStartFlyToObject;
// An object of 0 is ignored. Target pitch and restored yaw are cut to 16 bits, so 0x8000 is kept
// as -32768.
inline constexpr guest::Entry<0x19A9B, guest::Thiscall,
                              void(uint32_t self, uint32_t object, float distance, int32_t height,
                                   float duration, uint32_t targetPitch, uint32_t restoreYaw)>
    kViewStateStartTrackObject;
// The centre is the address of a Vec3f that is copied at the start, so a centre that moves later
// is not followed.
inline constexpr guest::Entry<0x19991, guest::Thiscall,
                              void(uint32_t self, uint32_t centre, float duration, float radius,
                                   int32_t yawStep)>
    kViewStateStartTurnAround;
inline constexpr guest::Entry<0x175B9, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t buffer)>
    kViewStateWriteSaveRecord;

}  // namespace camera
