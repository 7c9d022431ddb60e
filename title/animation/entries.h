/*
 * Gives callers typed views of guest routines, each tying an address to a calling convention and a
 * signature. A call through a view places its arguments as the convention says, so address,
 * convention and parameter list must agree with the routine's registration. Clips, players, tracks
 * and quaternions are passed as 32-bit guest addresses, not host pointers.
 */
#pragma once
// The guest entries of animation routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace animation {

inline constexpr guest::Entry<0x153A3, guest::Cdecl,
                              uint32_t(uint32_t clip, float time, int32_t kind)>
    kAnimationClipAddMarker;
inline constexpr guest::Entry<0x1541D, guest::Cdecl,
                              uint32_t(uint32_t clip, uint32_t handle)>
    kAnimationClipClearMarker;
// The float comes back in xmm0, which is why the result is named in the convention.
inline constexpr guest::Entry<0x1476A, guest::Conv<guest::kResultXmm0>,
                              float(uint32_t clip)>
    kAnimationLength;
inline constexpr guest::Entry<0x1603A, guest::Cdecl, void(uint32_t player)> kAnimationPlayerApplyLast;
inline constexpr guest::Entry<0x1438A, guest::Cdecl, void(uint32_t player)> kAnimationPlayerClear;
inline constexpr guest::Entry<0x14886, guest::Thiscall, uint32_t(uint32_t self)> kAnimationPlayerConstruct;
inline constexpr guest::Entry<0x14778, guest::Cdecl, void(uint32_t player)> kAnimationPlayerDetachAll;
inline constexpr guest::Entry<0x1472D, guest::Cdecl,
                              void(uint32_t player, int32_t n)>
    kAnimationPlayerDetachFirst;
inline constexpr guest::Entry<0x14FFF, guest::Cdecl,
                              void(uint32_t player, uint32_t clip, float seconds)>
    kAnimationPlayerFadeOutTrack;
inline constexpr guest::Entry<0x14484, guest::Cdecl,
                              uint32_t(uint32_t player, uint32_t clip, float blendIn, float blendOut,
                                       uint32_t flags)>
    kAnimationPlayerPlay;
inline constexpr guest::Entry<0x14EDD, guest::Cdecl,
                              uint32_t(uint32_t player, uint32_t clip, uint32_t flags)>
    kAnimationPlayerPlayFromCurrent;
inline constexpr guest::Entry<0x143F9, guest::Cdecl,
                              uint32_t(uint32_t player, uint32_t clip, uint32_t flags, float wIn,
                                       float rateIn, float wOut, float rateOut, float time)>
    kAnimationPlayerPush;
inline constexpr guest::Entry<0x1455F, guest::Cdecl,
                              uint32_t(uint32_t player, uint32_t clip, float blend, uint32_t flags)>
    kAnimationPlayerPushBlended;
inline constexpr guest::Entry<0x15FE5, guest::Cdecl, void(uint32_t player)> kAnimationPlayerRandomizeTopTime;
// This takes the player as a thiscall, unlike the cdecl routines around it, so the two kinds
// cannot be swapped.
inline constexpr guest::Entry<0x146F7, guest::Thiscall, void(uint32_t player)> kAnimationPlayerReset;
inline constexpr guest::Entry<0x15473, guest::Cdecl,
                              uint32_t(uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume)>
    kAnimationPlayerTestMarker;
inline constexpr guest::Entry<0x16073, guest::Cdecl,
                              uint16_t(uint32_t player, float step, uint32_t pos, uint32_t trans,
                                       uint32_t yaw)>
    kAnimationPlayerUpdate;
inline constexpr guest::Entry<0x169AA, guest::Cdecl,
                              void(uint32_t player, uint32_t pos, uint32_t trans, uint32_t yaw)>
    kAnimationPlayerUpdateAtNormalSpeed;
// Callers may count on ecx and edx surviving. The sampler comes back without an owner, and the
// caller has to link it to its track, as ClipSampler::Sample does.
inline constexpr guest::Entry<0x142A1, guest::Conv<guest::kKeepsEcx | guest::kKeepsEdx>,
                              uint32_t()>
    kClipSamplerAllocate;
// Brings the track's sampler up to the track's current time, allocating one first if the track has
// none. It must run before the sampler's channels are read.
inline constexpr guest::Entry<0x149A5, guest::Cdecl, void(uint32_t track)> kClipSamplerSample;
inline constexpr guest::Entry<0x6AFB9, guest::Cdecl, double(uint32_t clip)> kClipSoundEndTime;
inline constexpr guest::Entry<0x6C269, guest::Cdecl, uint32_t(uint32_t name)> kFindSample;
// Has to run before a sampler is allocated or a pose computed, because it links both lists and
// fills the default pose.
inline constexpr guest::Entry<0x151D7, guest::Cdecl, void()> kInitAnimationSystem;
inline constexpr guest::Entry<0x6CE7F, guest::Cdecl,
                              int32_t(uint32_t header, uint32_t position, float pitchFactor, float volume,
                                      float delay)>
    kPlaySampleBuffer;
// The quaternion's address goes in eax. The heading is in the low 16 bits of the result, where
// 16384 is a quarter turn, so cut it to 16 bits before use.
inline constexpr guest::Entry<0x141AF, guest::Regs<guest::Reg::Eax>,
                              uint32_t(uint32_t q)>
    kQuaternionYawAngle16;
inline constexpr guest::Entry<0x14F85, guest::Cdecl,
                              double(uint32_t ignored, int32_t spread)>
    kRandomLevelFactor;

}  // namespace animation
