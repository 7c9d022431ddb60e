// Trails and trail pairs: creating, feeding, ageing and releasing trails, and the jitter-node
// tree of a trail pair with the bolt that is rebuilt from it every frame.

#include "title/effects/trails.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/effects/quantise.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/camera/entries.h"

namespace effects {
namespace {

using guest::Cdecl;

// The zeroing constructor of a six-float record.
constexpr guest::EntryAddress<0x64ADD, guest::Thiscall, uint32_t(uint32_t self)> kTrailNodeConstructorAt;

constexpr guest::ImageConstant<float, 0x1B4948> kTrailTicksPerSecond;
constexpr guest::ImageConstant<float, 0x1BA42C> kTrailPointValueLimit;
constexpr guest::ImageConstant<float, 0x1B5920> kTrailPointValueFactor;
constexpr guest::ImageConstant<float, 0x1BA418> kTrailNodeDrift;

// The low byte of a trail or pair handle is its slot; the bits above it hold a serial that tells a
// reused slot from its former user.
constexpr uint32_t kTrailSlotMask = 0xFF;
// A new pair may wait ten ticks for its first move, but each move leaves it only two more, so its
// owner has to keep moving it.
constexpr int32_t kTrailPairLife = 10;
constexpr int32_t kTrailPairMoveLife = 2;
// Frozen keeps UpdateTrails away from a pair's trails, which are emptied and refilled by the
// drawing instead.
constexpr uint8_t kTrailPairFlags = kTrailFrozen | 0x04;

int16_t TrailWord(float v) { return QuantisedWord(v); }

// The trail a handle names, or nullptr. Slots beyond the table are never valid.
Trail* ValidTrail(int32_t handle) {
  // Ids are 16-bit and may be negative, so the handle is cut to the same type before it is
  // compared. A stale handle fails because the slot's id is then 0 or carries another serial.
  const int16_t h = int16_t(handle);
  const uint32_t slot = uint32_t(handle) & kTrailSlotMask;
  if (h == 0 || slot >= kTrailCount) return nullptr;
  Trail& t = TrailRecord(slot);
  return t.id == h ? &t : nullptr;
}

// Pair handles are compared in full. The release in the drawing clears inUse but not id, so a
// released pair still passes here and callers must test inUse themselves.
TrailPair* ValidPair(uint32_t handle) {
  const uint32_t slot = handle & kTrailSlotMask;
  if (handle == 0 || slot >= kTrailPairCount) return nullptr;
  TrailPair& p = TrailPairRecord(slot);
  return p.id == handle ? &p : nullptr;
}

// Two more entries must fit beyond the head.
bool HasRoom(const Trail& t) {
  // One place always stays free, because head equal to tail means empty. The second test leaves
  // room for the two entries of AddTrailPoint, so single entries are refused one place early too.
  return ((t.head + 1) & kTrailRingMask) != t.tail && ((t.head + 2) & kTrailRingMask) != t.tail;
}

// Does not look for room itself; a caller that skipped HasRoom could run the head into the tail
// and make a full ring look empty.
void PutEntry(Trail& t, int16_t x, int16_t y, int16_t z, int16_t tick) {
  t.ring[t.head] = {x, y, z, tick};
  t.head = uint8_t((t.head + 1) & kTrailRingMask);
}

// A full ring drops the entry silently. The stamp is one ahead of the clock, so the entry's age
// starts counting at the next tick.
void AddEntry(Trail& t, float x, float y, float z) {
  if (!HasRoom(t)) return;
  PutEntry(t, TrailWord(x), TrailWord(y), TrailWord(z), int16_t(t.clock + 1));
}

// A draw of the cube -1..1 scaled by an amplitude: (r * 2 - 1) * a.
double NodeDraw(X86Context& c, double amplitude) {
  // For example, a draw of 0.75 with amplitude 4 gives (1.5 - 1) * 4 = 2.
  const double r = camera::kRandomFloat(c);
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, r * math::kTwo()) - math::kOne()) * amplitude);
}

// A new drift towards a random target: (draw - offset) * D, for x, y and z in turn.
void NewDrift(X86Context& c, TrailNode& node, double amplitude) {
  // Walks the three floats of each vector as an array, which needs x, y and z to lie next to each
  // other in that order.
  const float* offset = &node.offset.x;
  float* drift = &node.drift.x;
  for (int k = 0; k < 3; ++k)
    drift[k] = float(fpu::Round(c, fpu::Round(c, NodeDraw(c, amplitude) - offset[k]) * kTrailNodeDrift()));
}

// Takes the next node from an array at the start of the pair. The counter is shared by all walks,
// so it must be set to 0 before each one, and the depth must stay within its limit or the index
// leaves the array.
TrailNode& NextNode(uint32_t pair) {
  const int32_t k = TrailNodeCounter;
  TrailNodeCounter = k + 1;
  return memory::Ref<TrailNode>(pair + uint32_t(k) * uint32_t(sizeof(TrailNode)));
}

// The order of draws is fixed: three for the offset, three for the drift, then one for a timer of
// 0 to 7. The drift must follow the offset because it is measured from it.
void BuildNode(X86Context& c, uint32_t pair, double amplitude) {
  TrailNode& node = NextNode(pair);
  node.offset.x = float(NodeDraw(c, amplitude));
  node.offset.y = float(NodeDraw(c, amplitude));
  node.offset.z = float(NodeDraw(c, amplitude));
  NewDrift(c, node, amplitude);
  node.timer = libs::kRand(c) & 7;
}

void AnimateNode(X86Context& c, uint32_t pair, double amplitude) {
  TrailNode& node = NextNode(pair);
  node.offset.x = float(fpu::Round(c, double(node.offset.x) + node.drift.x));
  node.offset.y = float(fpu::Round(c, double(node.offset.y) + node.drift.y));
  node.offset.z = float(fpu::Round(c, double(node.offset.z) + node.drift.z));
  // The old value decides, so a timer of 3 lets three calls pass and the fourth picks a new drift.
  const int32_t timer = node.timer;
  node.timer = timer - 1;
  if (timer > 0) return;
  NewDrift(c, node, amplitude);
  // The timer's draw advances the shared random state in place, after the three draws for the
  // drift, and uses bits 21 to 23 for a value of 0 to 7.
  const uint32_t state = math::RandomState * math::kRandomMultiplier + math::kRandomIncrement;
  math::RandomState = state;
  node.timer = int32_t((state >> 21) & 7);
}

// A segment's node, its left half's nodes, then its right half handled the same way.
template <class Visit>
void WalkNodes(X86Context& c, uint32_t pair, double amplitude, int32_t depth, Visit visit) {
  // Visits 2^(depth+1) - 1 nodes in the order BuildTrailPairBolt uses them. Depth 2 with amplitude
  // 4 visits amplitudes 4, 2, 1, 1, 2, 1, 1: the root, the left half, then the right half, which
  // the loop handles without a call of its own.
  visit(c, pair, amplitude);
  for (int32_t k = depth; k >= 1; --k) {
    amplitude = fpu::Round(c, amplitude * math::kHalf());
    WalkNodes(c, pair, amplitude, k - 1, visit);
    visit(c, pair, amplitude);
  }
}

}  // namespace

// Takes the first slot whose id is 0 and returns the new id, or 0 when the table is full. The
// trail starts empty, and UpdateTrails frees an empty trail that is not frozen, so the first entry
// must come before the next update.
int32_t CreateTrail(X86Context& c, uint32_t drawA, int32_t drawB, float seconds, uint32_t flags, uint32_t red,
                    uint32_t green, uint32_t blue, uint32_t alpha) {
  for (uint32_t slot = 0; slot < kTrailCount; ++slot) {
    Trail& t = TrailRecord(slot);
    if (t.id != 0) continue;
    t.colour[0] = uint8_t(red);
    t.colour[1] = uint8_t(green);
    t.colour[2] = uint8_t(blue);
    t.colour[3] = uint8_t(alpha);
    t.duration = int16_t(TruncateToInt32(fpu::Round(c, double(seconds) * kTrailTicksPerSecond())));
    t.inverseDuration = float(fpu::Round(c, double(math::kOne()) / double(t.duration)));
    // Widths are kept in quarters in one byte: 32 is stored as 8.
    t.drawB = uint8_t(uint32_t(drawB) >> 2);
    t.drawA = uint8_t(drawA);
    t.flags = uint8_t(flags);
    t.head = t.tail = 0;
    t.clock = 0;
    // Slot 3 with serial 1 gives 0x103. Only the low byte of the serial fits, so handles repeat
    // after 256 serials.
    t.id = int16_t(slot | (TrailSerial & 0xFF) << 8);
    TrailSerial = TrailSerial + 1;
    return t.id;
  }
  return 0;
}
GUEST_ROUTINE(0x5EA1D, CreateTrail, Cdecl);

void AddTrailEntry(int32_t handle, float x, float y, float z) {
  if (Trail* t = ValidTrail(handle)) AddEntry(*t, x, y, z);
}
GUEST_ROUTINE(0x5EB42, AddTrailEntry, Cdecl);

void AddTrailPoint(X86Context& c, int32_t handle, float x, float y, float z, float x2, float y2, float z2,
                   float value) {
  Trail* t = ValidTrail(handle);
  // Room for both entries is checked before the first is written, so a point is stored whole or
  // not at all and the twos stay in step.
  if (!t || !HasRoom(*t)) return;
  PutEntry(*t, TrailWord(x), TrailWord(y), TrailWord(z), int16_t(t->clock + 1));
  // A NaN is turned into 0 first, so the clamp and the conversion to an integer get an ordinary
  // number.
  float v = std::isnan(value) ? 0.0f : value;
  v = std::max(0.0f, std::min(kTrailPointValueLimit(), v));
  const int16_t w = int16_t(TruncateToInt32(fpu::Round(c, double(v) * kTrailPointValueFactor())));
  // The tick field of the second entry holds the value, not a time. Such trails need
  // kTrailAgedInTwos, or the ageing would read that value as a stamp.
  PutEntry(*t, TrailWord(x2), TrailWord(y2), TrailWord(z2), w);
}
GUEST_ROUTINE(0x610A2, AddTrailPoint, Cdecl);

uint8_t TrailHasRoom(int32_t handle) {
  const Trail* t = ValidTrail(handle);
  return t && HasRoom(*t) ? 1 : 0;
}
GUEST_ROUTINE(0x5EBF1, TrailHasRoom, Cdecl);

void ReleaseTrail(int32_t handle) {
  // Clearing the id is enough to free the slot; the old entries stay until CreateTrail resets head
  // and tail.
  if (Trail* t = ValidTrail(handle)) t->id = 0;
}
GUEST_ROUTINE(0x5EC39, ReleaseTrail, Cdecl);

void SetTrailColour(int32_t handle, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  Trail* t = ValidTrail(handle);
  if (!t) return;
  t->colour[0] = uint8_t(red);
  t->colour[1] = uint8_t(green);
  t->colour[2] = uint8_t(blue);
  t->colour[3] = uint8_t(alpha);
}
GUEST_ROUTINE(0x5EAF9, SetTrailColour, Cdecl);

void UpdateTrails() {
  for (uint32_t slot = 0; slot < kTrailCount; ++slot) {
    Trail& t = TrailRecord(slot);
    // A frozen trail is neither aged nor freed here, so whoever made it must release it.
    if (t.id == 0 || (t.flags & kTrailFrozen)) continue;
    if (!(t.flags & kTrailClockHeld)) t.clock = int16_t(t.clock + 1);
    const uint32_t step = (t.flags & kTrailAgedInTwos) ? 2 : 1;
    // With clock 40 and duration 30, entries stamped 10 or less are dropped. In trails aged in
    // twos only the first entry of each two is tested.
    while (t.tail != t.head && int32_t(t.clock) - int32_t(t.ring[t.tail].tick) >= int32_t(t.duration)) {
      // A step of two never passes over the head: an odd count of entries would otherwise
      // send the tail round the ring for ever.
      const uint32_t left = (uint32_t(t.head) - t.tail) & kTrailRingMask;
      t.tail = left < step ? t.head : uint8_t((t.tail + step) & kTrailRingMask);
    }
    // Also frees a trail that never got an entry.
    if (t.tail == t.head) t.id = 0;
  }
}
GUEST_ROUTINE(0x5EC60, UpdateTrails, Cdecl);

void ResetTrails() {
  for (uint32_t slot = 0; slot < kTrailCount; ++slot) TrailRecord(slot).id = 0;
  TrailSerial = 1;
  for (uint32_t slot = 0; slot < kTrailPairCount; ++slot) TrailPairRecord(slot).inUse = 0;
}
GUEST_ROUTINE(0x5ED0D, ResetTrails, Cdecl);

uint32_t CreateTrailPair(X86Context& c, float ax, float ay, float az, float bx, float by, float bz, int32_t drawB,
                         int32_t depth, float amplitude, float jitter, uint32_t colour) {
  for (uint32_t slot = 0; slot < kTrailPairCount; ++slot) {
    TrailPair& p = TrailPairRecord(slot);
    if (p.inUse != 0) continue;
    p.inUse = 1;
    // Red is the lowest byte and alpha the highest: 0x80FF4020 means red 0x20, green 0x40, blue
    // 0xFF and alpha 0x80.
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    const uint32_t alpha = colour >> 24;
    const int32_t first = CreateTrail(c, 0, drawB, 1.0f, kTrailPairFlags, red, green, blue, alpha);
    if (first == 0) {
      p.inUse = 0;
      return 0;
    }
    p.first = TrailAt(uint32_t(first) & kTrailSlotMask);
    AddTrailEntry(first, ax, ay, az);
    const int32_t second = CreateTrail(c, 0, drawB, 1.0f, kTrailPairFlags, red, green, blue, alpha);
    if (second == 0) {
      // The first trail has to be given back, because it is frozen and would otherwise hold its
      // slot without ever ageing out.
      ReleaseTrail(first);
      p.first = 0;
      p.inUse = 0;
      return 0;
    }
    p.second = TrailAt(uint32_t(second) & kTrailSlotMask);
    AddTrailEntry(second, bx, by, bz);
    p.a = {ax, ay, az};
    p.b = {bx, by, bz};
    p.amplitude = amplitude;
    p.jitter = jitter;
    // A negative depth would walk the node tree without end; it counts as 0.
    p.depth = uint8_t(std::clamp<int32_t>(depth, 0, int32_t(kTrailPairDepthLimit)));
    TrailNodeCounter = 0;
    // Uses the clamped depth stored in the pair, as the later walks do, so they meet the same
    // number of nodes.
    BuildTrailPairNodes(c, TrailPairAt(slot), amplitude, p.depth);
    p.expiry = state::GameTick + kTrailPairLife;
    // The serial is shared with the trails. Straight after a reset the two trails take serials 1
    // and 2, so a pair in slot 0 gets the handle 0x300.
    p.id = slot | TrailSerial << 8;
    TrailSerial = TrailSerial + 1;
    p.byte1838 = 0;
    return p.id;
  }
  return 0;
}
GUEST_ROUTINE(0x6121C, CreateTrailPair, Cdecl);

void BuildTrailPairNodes(X86Context& c, uint32_t pair, float amplitude, int32_t depth) {
  // Relies on the caller having set TrailNodeCounter to 0, as does the animation below.
  WalkNodes(c, pair, amplitude, depth, BuildNode);
}
GUEST_ROUTINE(0x5ED41, BuildTrailPairNodes, Cdecl);

void AnimateTrailPairNodes(X86Context& c, uint32_t pair, float amplitude, int32_t depth) {
  WalkNodes(c, pair, amplitude, depth, AnimateNode);
}
GUEST_ROUTINE(0x5F0CC, AnimateTrailPairNodes, Cdecl);

// The points arrive in order from A to B, the end points excluded: 2^(depth+1) - 1 of them.
void BuildTrailPairBolt(X86Context& c, uint32_t pair, float ax, float ay, float az, float bx, float by, float bz,
                        float amplitude, int32_t depth) {
  const double half = math::kHalf();
  for (;;) {
    TrailPair& p = memory::Ref<TrailPair>(pair);
    // Taken before the recursion, so the node matches the one the build and the animation visited
    // for this segment.
    const TrailNode& node = NextNode(pair);
    // The draws land in z, y, x order.
    auto jitterDraw = [&]() {
      const double r = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * math::kTwo()) - math::kOne());
      return fpu::Round(c, fpu::Round(c, r * p.jitter) * amplitude);
    };
    const double jz = jitterDraw();
    const double jy = jitterDraw();
    const double jx = jitterDraw();
    auto mid = [&](float a, float b, double jitter, float offset) {
      // Ends at 0 and 10, a jitter of 1 and an offset of 0.5 give 5 + 1 + 0.5 = 6.5.
      const double m = fpu::Round(c, fpu::Round(c, double(a) + b) * half);
      return float(fpu::Round(c, fpu::Round(c, m + jitter) + offset));
    };
    const float mx = mid(ax, bx, jx, node.offset.x);
    const float my = mid(ay, by, jy, node.offset.y);
    const float mz = mid(az, bz, jz, node.offset.z);
    const float halfAmplitude = float(fpu::Round(c, double(amplitude) * half));
    // The left half goes first, before this midpoint is stored, which keeps the entries in order
    // along the bolt. The right half is done by the next turn of the loop.
    if (depth > 0) BuildTrailPairBolt(c, pair, ax, ay, az, mx, my, mz, halfAmplitude, depth - 1);
    TrailPair& q = memory::Ref<TrailPair>(pair);
    // Even frames fill the second trail and odd frames the first, so one bolt goes wholly into one
    // trail.
    const uint32_t target = (state::FrameCounter & 1) == 0 ? q.second : q.first;
    if (target != 0) {
      Trail& t = memory::Ref<Trail>(target);
      AddEntry(t, mx, my, mz);
      // The clock moves with each point, so the stamps rise by one along the bolt; it moves even
      // when a full ring dropped the point.
      t.clock = int16_t(t.clock + 1);
    }
    if (depth == 0) return;
    ax = mx, ay = my, az = mz;
    amplitude = halfAmplitude;
    --depth;
  }
}
GUEST_ROUTINE(0x5EF2D, BuildTrailPairBolt, Cdecl);

void MoveTrailPair(uint32_t handle, float ax, float ay, float az, float bx, float by, float bz, uint32_t alpha,
                   int32_t drawB) {
  TrailPair* p = ValidPair(handle);
  // inUse is tested besides the handle because a released pair keeps its id.
  if (!p || p->inUse == 0 || p->first == 0 || p->second == 0) return;
  p->a = {ax, ay, az};
  p->b = {bx, by, bz};
  // Sets the expiry anew instead of adding to it, so a move can also shorten the ten ticks a new
  // pair was given.
  p->expiry = state::GameTick + kTrailPairMoveLife;
  for (uint32_t trail : {p->first, p->second}) {
    Trail& t = memory::Ref<Trail>(trail);
    t.colour[3] = uint8_t(alpha);
    // A negative width leaves the stored one alone; otherwise it is kept in quarters as in
    // CreateTrail.
    if (drawB >= 0) t.drawB = uint8_t(drawB / 4);
  }
}
GUEST_ROUTINE(0x5F22E, MoveTrailPair, Cdecl);

// Answers 0 for a stale handle and for a pair the drawing has released, so an owner can tell when
// to create a new one.
uint8_t IsTrailPairActive(uint32_t handle) {
  const TrailPair* p = ValidPair(handle);
  if (!p) return 0;
  const uint32_t inUseWord = memory::Load32(TrailPairAt(handle & kTrailSlotMask) + offsetof(TrailPair, inUse));
  return inUseWord != 0 && p->first != 0 && p->second != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x5F1F1, IsTrailPairActive, Cdecl);

uint32_t TrailPair::Construct(X86Context& c, uint32_t self) {
  crt::kVectorConstructorIterator(c, self, uint32_t(sizeof(TrailNode)), int32_t(kTrailNodeCount), kTrailNodeConstructorAt);
  // The 24 bytes from a cover both end points; the fields after them are left as they were.
  memory::FillGuest(self + offsetof(TrailPair, a), 0, 24);
  return self;
}
GUEST_ROUTINE(0x611DB, TrailPair::Construct, guest::Thiscall);

}  // namespace effects
