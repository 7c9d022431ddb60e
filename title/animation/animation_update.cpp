// The per-step advance of an animation player: track times, markers, events and their sounds,
// weights, the ends of clips, removal of faded tracks and extraction of root motion. Also the
// load-time preparation of a clip's pointers and sounds.

#include <algorithm>
#include <cstring>

#include "host/runtime/fpu.h"
#include "title/animation/animation.h"
#include "title/math/constants.h"
#include "title/math/noise.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/animation/entries.h"

namespace animation {

using math::Quaternion;
using math::Vec3f;
using math::kNoiseRandomScale;
using math::kOne;

namespace {

using guest::Reg;

constexpr uint32_t kSoundGroupVoiceLimits = 0x4340B0;  // signed byte per sound group
constexpr uint32_t kCategoryVolumeOffsets = 0x433FE0;  // signed 16-bit per category

// Both entries lead to routines defined further down in this file. The register convention must
// match their registrations, with the first event index passed in eax.
constexpr guest::Entry<0x15E63, guest::Regs<Reg::Eax>, void(int32_t first, uint32_t clip, int32_t end, uint32_t pos)>
    kFireAnimationEvents;
constexpr guest::Entry<0x1506F, guest::Cdecl, void(uint32_t sample, uint32_t pos, uint32_t event, uint32_t category)>
    kPlayAnimationSoundEvent;

AnimationTrack& TrackOf(uint32_t t) { return memory::Ref<AnimationTrack>(t); }
AnimationClip& ClipOf(uint32_t c) { return memory::Ref<AnimationClip>(c); }
// Event records are 28 bytes apart. The events field must already be an address, so
// FixupAnimationClip has to have run.
AnimationEvent& EventOf(uint32_t clip, int32_t i) {
  return memory::Ref<AnimationEvent>(ClipOf(clip).events + 28u * uint32_t(i));
}

// The next 16-bit value of the title's random generator, stepped inline.
uint32_t NextRandom16() {
  // Returns the upper half because the low bits of such a generator repeat after short periods.
  // The state is shared with AnimationPlayerRandomizeTopTime, so every draw moves the sequence on
  // for both.
  const uint32_t state = AnimationRandomState * 1664525u + 1013904223u;
  AnimationRandomState = state;
  return state >> 16;
}

// Callers keep the index within 0 to 127; it is not checked here.
float Level(int32_t index) { return memory::LoadF32(kLevelTable + 4 * uint32_t(index)); }

// The track's weight (min of its ramps, within what the tracks above leave, 0..1), and the
// weight it leaves below when its clip drives the whole body.
float TrackWeight(const X86Context& c, const AnimationTrack& t, float& remaining) {
  // Tracks have to be passed from the top down, with remaining starting at 1. A top track at 0.25
  // leaves 0.75, so a track below it at full weight gets 0.75 and leaves 0.
  const float both = std::min(t.wIn, t.wOut);
  float w = std::min(both, remaining);
  if (w > kOne()) w = kOne();
  if (w < 0.0f) w = 0.0f;
  // Uses the ramps before they are capped, so a wOut of 5 cannot distort the result beyond using
  // up all that remains. A negative ramp counts as 0 and so never adds weight below.
  const float m = std::max(both, 0.0f);
  const AnimationClip& clip = ClipOf(t.clip);
  // A clip with an excluded range leaves remaining unchanged, so tracks below keep their full
  // share.
  if (clip.excludeLow == 0 && clip.excludeHigh == 0)
    remaining = std::max(float(fpu::Round(c, double(remaining) - m)), 0.0f);
  return w;
}

BoneChannel& RootChannel(const AnimationTrack& t) { return memory::Ref<ClipSampler>(t.sampler).bones[0]; }

// Adds the root's translation at the track's time, weighted, and zeroes it there.
void ExtractRootTranslation(X86Context& c, uint32_t track, float w, uint32_t trans, bool clearBase) {
  kClipSamplerSample(c, track);
  const AnimationTrack& t = TrackOf(track);
  if (t.sampler == 0) return;
  BoneChannel& root = RootChannel(t);
  // With base 1, delta 2 and 3 frames since t0, moved is 7. A weight of 0.5 adds 3.5 to the
  // output, and the base becomes -6, which gives 0 at this time.
  const double d = fpu::Round(c, double(t.time) - root.t0);
  for (int i = 0; i < 2; ++i) {
    const double moved = fpu::Round(c, fpu::Round(c, double(root.positionDelta[i]) * d) + root.position[i]);
    // Without an output address the motion is dropped, but the base still moves, so it does not
    // turn up in a later extraction.
    if (trans != 0) {
      const uint32_t at = trans + 4 * uint32_t(i);
      memory::StoreF32(at, float(fpu::Round(c, double(memory::LoadF32(at)) + fpu::Round(c, moved * w))));
    }
    // The weight scales only the output, never the base. clearBase is used when a looping clip
    // wraps and sets the base to plain 0 in place of shifting it.
    root.position[i] = clearBase ? 0.0f : float(fpu::Round(c, double(root.position[i]) - moved));
  }
}

// Adds the change of the root's heading since the last extraction.
void ExtractRootYaw(X86Context& c, uint32_t track, uint32_t yaw) {
  kClipSamplerSample(c, track);
  const AnimationTrack& t = TrackOf(track);
  if (t.sampler == 0) return;
  ClipSampler& s = memory::Ref<ClipSampler>(t.sampler);
  const BoneChannel& root = s.bones[0];
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(sizeof(Quaternion));
  // The rotation is measured from t1, where the translation uses t0.
  const double d = fpu::Round(c, double(t.time) - root.t1);
  for (int i = 0; i < 4; ++i)
    memory::StoreF32(q + 4 * uint32_t(i),
                     float(fpu::Round(c, double(root.rotation[i]) + fpu::Round(c, double(root.rotationDelta[i]) * d))));
  const int16_t heading = int16_t(kQuaternionYawAngle16(c, q));
  // The difference is taken in 16 bits, so a heading that wraps from 0x7FFF to 0x8001 counts as a
  // turn of 2. No track weight is applied.
  if (yaw != 0) memory::Store16(yaw, uint16_t(memory::Load16(yaw) + uint16_t(heading - s.rootHeading)));
  // Stored even without an output address, so that the next difference starts from this heading.
  s.rootHeading = heading;
}

// Fires the events due in [cursor's frame, until): groups of events at one frame at a time.
void FireDueEvents(X86Context& c, uint32_t track, double until, bool suppress, uint32_t pos) {
  AnimationTrack& t = TrackOf(track);
  // An event exactly at until is left for the next step. The limit 0x7FFF keeps the cursor within
  // its signed 16 bits.
  while (t.eventCursor < 0x7FFF && double(EventOf(t.clip, t.eventCursor).frame) < until) {
    const int32_t first = t.eventCursor;
    const int32_t frame = EventOf(t.clip, first).frame;
    // Events on one frame are passed on as one range, because FireAnimationEvents chooses among
    // those of a type. Frames 3, 3, 7 with until at 5 give the range 0 to 2 and leave the cursor
    // at 2.
    int32_t end = first + 1;
    while (end < 0x7FFF && EventOf(t.clip, end).frame == frame) ++end;
    // Suppressed events are skipped, not postponed, since the cursor moves on either way.
    if (!suppress) kFireAnimationEvents(c, first, t.clip, end, pos);
    t.eventCursor = int16_t(end);
  }
}

void RunTopTrackEvents(X86Context& c, uint32_t track, double oldTime, uint32_t pos) {
  AnimationTrack& t = TrackOf(track);
  const AnimationClip& clip = ClipOf(t.clip);
  // A time at or before the last passed event means the track was moved back, so the cursor starts
  // over. The loop below then passes silently over events before oldTime.
  if (t.eventCursor > 0 && oldTime <= double(EventOf(t.clip, t.eventCursor - 1).frame)) t.eventCursor = 0;
  while (t.eventCursor < 0x7FFF && double(EventOf(t.clip, t.eventCursor).frame) < oldTime) ++t.eventCursor;
  bool suppress = false;
  if (clip.soundGroup != 0) {
    // Two bytes for each sound group: the low byte of the frame counter when it was last used, and
    // how many track updates it has let through in that frame.
    const uint32_t state = kEventThrottle + 2u * clip.soundGroup;
    const uint8_t stamp = uint8_t(state::FrameCounter);
    if (memory::Load8(state) == stamp) {
      const int32_t limit = int8_t(memory::Load8(kSoundGroupVoiceLimits + clip.soundGroup));
      // With a limit of 3, the first update in a frame sets the count to 1, the second raises it
      // to 2, and the third is suppressed. The first always passes, whatever the limit.
      if (int32_t(memory::Load8(state + 1)) > limit - 2)
        suppress = true;
      else
        memory::Store8(state + 1, uint8_t(memory::Load8(state + 1) + 1));
    } else {
      memory::Store8(state, stamp);
      memory::Store8(state + 1, 1);
    }
  }
  const double newTime = t.time;
  FireDueEvents(c, track, newTime, suppress, pos);
  // The time has not been wrapped yet when this runs. On a 30-frame loop going from 29 to 31, the
  // call above fires events from frame 29 on, and this one fires those before frame 1.
  if ((t.flags & kTrackLoop) && newTime >= double(clip.frameCount)) {
    t.eventCursor = 0;
    FireDueEvents(c, track, fpu::Round(c, newTime - double(clip.frameCount)), suppress, pos);
  }
}

// Moves the records [from, count) down to `to`, keeping each sampler's back-pointer.
void MoveTrack(uint32_t player, int32_t from, int32_t to) {
  const uint32_t src = AnimationPlayer::Track(player, from), dst = AnimationPlayer::Track(player, to);
  // The target's own sampler is overwritten without being detached, so the caller must have
  // released or moved that record first. The source still holds a second pointer to the sampler,
  // which the caller has to clear.
  memory::MoveInGuest(dst, src, sizeof(AnimationTrack));
  if (TrackOf(dst).sampler != 0) memory::Ref<ClipSampler>(TrackOf(dst).sampler).owner = dst;
}

void DetachUpdatedTrack(uint32_t track) {
  AnimationTrack& t = TrackOf(track);
  if (t.sampler != 0) {
    memory::Ref<ClipSampler>(t.sampler).owner = 0;
    t.sampler = 0;
  }
}

}  // namespace

// Works in two passes. The first goes from the top down, advancing times and ramps and removing
// tracks; the second extracts root motion from the tracks that are left. Returns the marker bits
// passed in this step.
uint16_t AnimationPlayerUpdate(X86Context& c, uint32_t player, float step, uint32_t pos, uint32_t trans,
                               uint32_t yaw) {
  AnimationPlayer& p = memory::Ref<AnimationPlayer>(player);
  if (p.pose != 0) {
    memory::Store32(p.pose + 0x610, 0);
    p.pose = 0;
  }
  // Extraction adds to these outputs track by track, so they have to start from zero.
  if (trans != 0) memory::StoreF32(trans, 0.0f), memory::StoreF32(trans + 4, 0.0f);
  if (yaw != 0) memory::Store16(yaw, 0);
  // Records above the count may still hold samplers from earlier use, which are released here.
  for (int32_t k = p.count; k < p.capacity; ++k) {
    AnimationTrack& t = TrackOf(AnimationPlayer::Track(player, k));
    if (t.sampler != 0) {
      t.flags = 0;
      DetachUpdatedTrack(AnimationPlayer::Track(player, k));
    }
  }

  uint16_t fired = 0, summary = 0;
  float remaining = kOne();
  // Top to bottom, since each weight depends on the tracks above. A removal then shifts only
  // tracks that were already handled.
  for (int32_t i = p.count - 1; i >= 0; --i) {
    const uint32_t track = AnimationPlayer::Track(player, i);
    AnimationTrack& t = TrackOf(track);
    const uint32_t clipAt = t.clip;
    AnimationClip& clip = ClipOf(clipAt);
    summary |= t.flags;

    const double windowEnd = fpu::Round(c, double(t.time) + step);
    for (uint32_t slot = 0; slot < 4; ++slot) {
      ClipMarker& m = memory::Ref<ClipMarker>(MarkerSlot(clipAt, slot));
      // Cleared on each update, so AnimationPlayerTestMarker sees only what the latest one
      // reached.
      m.reached = 0;
      // Marker times are in seconds and track times in frames: 0.5 seconds is frame 15 at 30
      // frames a second. The window excludes its end, so a marker on the boundary is left to the
      // following step.
      const double at = fpu::Round(c, double(m.time) * kAnimFrameRate());
      if (double(t.time) <= at && at < windowEnd && m.bits != 0) {
        fired |= m.bits;
        m.reached = 1;
      }
    }

    const float oldTime = t.time;
    // A fixed-rate track moves one frame per update whatever the step; a frozen one keeps its
    // time.
    if (!(t.flags & kTrackFrozen))
      t.time = float(fpu::Round(c, double(t.time) + ((t.flags & kTrackFixedRate) ? double(kOne()) : double(step))));
    const float newTime = t.time;

    // Only the top track fires events, and not while its time is still negative. If the top track
    // is removed in this update, the next one down counts as the top.
    if (newTime >= 0.0f && clip.events != 0 && pos != 0 && i == p.count - 1) RunTopTrackEvents(c, track, oldTime, pos);

    // Taken before the ramps move below, so this weight belongs to the start of the step.
    const float w = TrackWeight(c, t, remaining);

    const float frames = float(clip.frameCount);
    if (newTime >= frames) {
      if (!(t.flags & kTrackLoop)) {
        if (!(t.flags & kTrackHold)) {
          // Zeroing wOut hands the finished track to the removal test below; kTrackPersistent
          // still keeps it in the stack.
          t.wOut = 0.0f;
          t.rateOut = 0.0f;
        } else {
          // A holding track stays on its last frame, and the summary reports this, with a further
          // bit if it is the top track.
          summary |= kTrackHoldsAtEnd;
          t.time = frames;
          if (i == p.count - 1) summary |= kTrackTopHoldsAtEnd;
        }
      } else {
        if (t.flags & kTrackRootTranslation) {
          // The time is set to the clip's end for the extraction, so the motion up to the end is
          // counted before the wrap. Restoring it afterwards keeps the overrun, which becomes the
          // time in the next cycle.
          const float saved = t.time;
          t.time = frames;
          ExtractRootTranslation(c, track, w, trans, true);
          t.time = saved;
        }
        if (t.flags & kTrackRootYaw) {
          const float saved = t.time;
          t.time = frames;
          ExtractRootYaw(c, track, yaw);
          t.time = saved;
        }
        // A clip of no frames would never leave this loop; it stays at its start.
        if (frames <= 0.0f)
          t.time = 0.0f;
        else
          while (t.time >= frames) t.time = float(fpu::Round(c, double(t.time) - frames));
      }
    }

    // The ramps follow the same rule as the time: a whole step per update for fixed-rate tracks,
    // scaled by step for the others.
    if (t.flags & kTrackFixedRate) {
      t.wIn = float(fpu::Round(c, double(t.wIn) + t.rateIn));
      t.wOut = float(fpu::Round(c, double(t.wOut) + t.rateOut));
    } else {
      t.wIn = float(fpu::Round(c, double(t.wIn) + fpu::Round(c, double(t.rateIn) * step)));
      t.wOut = float(fpu::Round(c, double(t.wOut) + fpu::Round(c, double(t.rateOut) * step)));
    }

    // Written as a negated comparison so that a wOut that is not a number also removes the track.
    if (!(t.flags & kTrackPersistent) && !(t.wOut > 0.0f)) {
      DetachUpdatedTrack(track);
      for (int32_t j = i + 1; j < p.count; ++j) MoveTrack(player, j, j - 1);
      // The last record still holds the pointer of a sampler that now belongs to the track moved
      // down. Only the pointer is cleared, because detaching would cut off the new owner.
      TrackOf(AnimationPlayer::Track(player, p.count - 1)).sampler = 0;
      --p.count;
      continue;
    }
    // Once this track covers everything at full weight, the tracks below it are dropped unless
    // marked kTrackKept. With tracks 0 to 3, the replacing one at 2 and track 1 kept, tracks 1 to
    // 3 move to 0 to 2.
    if ((t.flags & kTrackReplace) && std::min(t.wIn, t.wOut) >= kOne() && i > 0) {
      int32_t kept = 0;
      for (int32_t j = 0; j < p.count; ++j) {
        const uint32_t at = AnimationPlayer::Track(player, j);
        if (j < i && !(TrackOf(at).flags & kTrackKept)) {
          DetachUpdatedTrack(at);
          continue;
        }
        // kept never exceeds j, so each target has already been released or moved away.
        if (j != kept) MoveTrack(player, j, kept);
        ++kept;
      }
      // The vacated records must not keep pointers to samplers now held by the moved tracks.
      for (int32_t j = kept; j < p.count; ++j) TrackOf(AnimationPlayer::Track(player, j)).sampler = 0;
      p.count = int8_t(kept);
      // The indices no longer match the loop, so it ends here. Kept tracks below this one are not
      // advanced in this update.
      break;
    }
  }
  // Replaces the summary collected since the last update. It still includes the flags of tracks
  // removed during this one.
  p.flagSummary = summary;

  if (summary & kTrackRootTranslation) {
    // Weights are worked out again from 1, because the ramps have moved and tracks may have gone.
    remaining = kOne();
    for (int32_t i = p.count - 1; i >= 0; --i) {
      const uint32_t track = AnimationPlayer::Track(player, i);
      if (TrackOf(track).clip == 0) continue;
      // Called for tracks without the root flag too, because they also use up weight that the
      // tracks below would otherwise get.
      const float w = TrackWeight(c, TrackOf(track), remaining);
      if (TrackOf(track).flags & kTrackRootTranslation) ExtractRootTranslation(c, track, w, trans, false);
    }
  }
  // The headings are added without weights, so the order of the tracks does not matter here.
  if (summary & kTrackRootYaw) {
    for (int32_t i = 0; i < p.count; ++i) {
      const uint32_t track = AnimationPlayer::Track(player, i);
      if (TrackOf(track).clip != 0 && (TrackOf(track).flags & kTrackRootYaw)) ExtractRootYaw(c, track, yaw);
    }
  }
  return fired;
}
GUEST_ROUTINE(0x16073, AnimationPlayerUpdate, guest::Cdecl);

// A step of 1 advances by one frame of the clip.
void AnimationPlayerUpdateAtNormalSpeed(X86Context& c, uint32_t player, uint32_t pos, uint32_t trans, uint32_t yaw) {
  kAnimationPlayerUpdate(c, player, kOne(), pos, trans, yaw);
}
GUEST_ROUTINE(0x169AA, AnimationPlayerUpdateAtNormalSpeed, guest::Cdecl);

// Expects a range of events that share one frame. Types 1 to 6 are alternatives, of which one per
// type fires; events of other types all fire.
void FireAnimationEvents(X86Context& c, int32_t first, uint32_t clip, int32_t end, uint32_t pos) {
  uint8_t chosen = 0;
  for (int32_t e = first; e < end; ++e) {
    const uint32_t event = ClipOf(clip).events + 28u * uint32_t(e);
    const AnimationEvent& ev = memory::Ref<AnimationEvent>(event);
    const uint8_t type = ev.type;
    if (type >= 1 && type <= 6) {
      if (chosen & (1u << type)) continue;
      // n counts this event and those of its type still to come. With three of them the chances
      // are 1/3, then 1/2, then 1, so each is about equally likely and the last is certain if the
      // others were passed over.
      int32_t n = 1;
      for (int32_t f = e + 1; f < end; ++f)
        if (EventOf(clip, f).type == type) ++n;
      const double r = fpu::Round(c, double(NextRandom16()) * kNoiseRandomScale());
      if (!(r <= fpu::Round(c, 1.0 / double(n)))) continue;
      chosen = uint8_t(chosen | (1u << type));
    }
    const int16_t id = ev.id;
    if (id >= 0) {
      // Each sound entry is 8 bytes, and its second word is the sample stored by
      // BindAnimationSounds. A zero there plays nothing.
      const uint32_t sample = memory::Load32(ClipOf(clip).sounds + 8u * uint32_t(id) + 4);
      if (sample != 0) kPlayAnimationSoundEvent(c, sample, pos, event, ev.category);
    } else if (id != kNoEvent && kAnimationEventHandler() != 0) {
      // Other negative ids go to the installed handler, together with the position read from pos.
      guest::CallAt<guest::Cdecl, void(int32_t, Vec3f)>(c, kAnimationEventHandler(), int32_t(id),
                                                         memory::Ref<Vec3f>(pos));
    }
  }
}
GUEST_ROUTINE(0x15E63, FireAnimationEvents, guest::Regs<Reg::Eax>);

void PlayAnimationSoundEvent(X86Context& c, uint32_t sample, uint32_t pos, uint32_t event, uint32_t category) {
  if (sample == 0) return;
  const AnimationEvent& ev = memory::Ref<AnimationEvent>(event);
  const int16_t offset = int16_t(memory::Load16(kCategoryVolumeOffsets + 2 * (category & 0xFF)));
  // Works in steps around the table's middle, index 64. A volume of 5 with an offset of -3 gives
  // 4, which is index 68.
  int32_t v = (int32_t(ev.volume) + offset) * 2;
  if (ev.volumeSpread > 0) {
    const int32_t s = ev.volumeSpread;
    // Draws one of 4s + 1 values, the same distance either way: a spread of 3 gives -6 to 6. The
    // sum is clamped only afterwards, so it always stays inside the table.
    v += int32_t(NextRandom16() % uint32_t(4 * s + 1)) - 2 * s;
  }
  const float volume = Level(std::clamp(v, -64, 63) + 64);
  float pitch = Level(std::clamp(int32_t(ev.pitch), -64, 63) + 64);
  if (ev.pitchSpread > 0) {
    const int32_t p = ev.pitchSpread;
    // Here the range has 16p values and is one short at the top: a spread of 2 gives -16 to 15.
    const int32_t k = int32_t(NextRandom16() % uint32_t(16 * p)) - 8 * p;
    const float exponent = float(fpu::Round(c, double(k) * kLevelExponentScale()));
    // The random part is applied as a power of the level base, so it can take the pitch beyond the
    // table's own range.
    pitch = float(fpu::Round(c, double(pitch) * math::kPowf(c, kLevelBase(), exponent)));
  }
  float delay = 0.0f;
  if (ev.maxDelay != 0) {
    const uint32_t d = uint32_t(int32_t(ev.maxDelay));
    // The delay is a whole number of ticks with both ends included: a maximum of 6 gives 0 to 6
    // ticks, converted to seconds.
    delay = float(fpu::Round(c, double(NextRandom16() % (d + 1)) * kAnimTickPeriod()));
  }
  kPlaySampleBuffer(c, sample, pos, pitch, volume, delay);
}
GUEST_ROUTINE(0x1506F, PlayAnimationSoundEvent, guest::Cdecl);

double RandomLevelFactor(uint32_t /*unused*/, int32_t spread) {
  int32_t index = 64;
  if (spread >= 1) {
    const uint32_t r = NextRandom16();
    // Varies downward only: a spread of 3 picks an index from 58 to 64. Spreads above 32 could
    // fall below the table, hence the clamp.
    index = 64 + int32_t(r % uint32_t(2 * spread + 1)) - 2 * spread;
    index = std::clamp(index, 0, 127);
  }
  return std::clamp(double(Level(index)), 0.0, double(kOne()));
}
GUEST_ROUTINE(0x14F85, RandomLevelFactor, guest::Cdecl);

// Turns offsets from the start of the clip into addresses. It must run exactly once per loaded
// clip, since a second run would add the base again, and before anything follows these pointers.
uint32_t FixupAnimationClip(uint32_t clip) {
  for (uint32_t at : {8u, 12u, 16u}) memory::Store32(clip + at, memory::Load32(clip + at) + clip);
  AnimationClip& k = ClipOf(clip);
  // For sounds and events an offset of 0 means the clip has none, so it must stay 0.
  if (k.sounds != 0) {
    // The table's own address is fixed first because the loop walks through it. The list ends at
    // the first zero name offset.
    k.sounds += clip;
    for (uint32_t e = k.sounds; memory::Load32(e) != 0; e += 8) memory::Store32(e, memory::Load32(e) + clip);
  }
  if (k.events != 0) k.events += clip;
  return clip;
}
GUEST_ROUTINE(0x143B9, FixupAnimationClip, guest::Cdecl);

// Needs the addresses from FixupAnimationClip. It looks up each named sound, then corrects event
// ids that do not fit the number of sounds.
void BindAnimationSounds(X86Context& c, uint32_t clip) {
  constexpr uint32_t kNameBuffer = 128;
  AnimationClip& k = ClipOf(clip);
  // Stays 0 for a clip without sounds, and the id checks below rely on that.
  int32_t n = 0;
  if (k.sounds != 0) {
    guest::StackFrame frame(c);
    const uint32_t buffer = frame.Alloc(kNameBuffer);
    const std::string suffix = memory::ReadGuestCString(kAnimationSoundSuffix, 8);
    for (uint32_t e = k.sounds; memory::Load32(e) != 0; e += 8, ++n) {
      // Names from the pack are cut to the buffer rather than written past it.
      const std::string name = memory::ReadGuestCString(memory::Load32(e), kNameBuffer) + suffix;
      memory::WriteGuestCString(buffer, name, kNameBuffer);
      memory::Store32(e + 4, kFindSample(c, buffer));
    }
  }
  if (k.events != 0) {
    auto each = [&](auto fn) {
      for (uint32_t e = k.events; memory::Ref<AnimationEvent>(e).frame != kEventEndFrame; e += 28)
        fn(memory::Ref<AnimationEvent>(e));
    };
    each([&](AnimationEvent& ev) {
      // An id past the last sound becomes negative, so it can no longer be used as an index into
      // the table.
      if (ev.id >= 0 && ev.id >= n) ev.id = -4;
    });
    // For version 0 the stored levels, spreads and delays are discarded, so such events play at
    // the middle pitch with no random variation.
    if (k.version == 0) each([](AnimationEvent& ev) {
        ev.pitch = ev.pitchSpread = ev.volume = ev.volumeSpread = ev.maxDelay = 0;
      });
    // Runs after the first check and so also changes its results. With two sounds, id 5 becomes -4
    // and then 0 in a version 1 clip, but stays -4 in version 2. Without sounds the id becomes -1.
    if (k.version < 2) each([&](AnimationEvent& ev) {
        if (ev.id < -2 || ev.id >= n) ev.id = int16_t(n == 0 ? -1 : 0);
      });
  }
  // Done last, once the samples are bound and the event fields have their final values. The end
  // time is in seconds and is stored as a whole number of frames, rounded toward zero.
  k.soundEndFrame = fpu::Truncate(fpu::Round(c, kClipSoundEndTime(c, clip) * double(kAnimFrameRate())));
}
GUEST_ROUTINE(0x14D64, BindAnimationSounds, guest::Cdecl);

}  // namespace animation
