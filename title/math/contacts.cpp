/*
 * Tests circles, oriented rectangles, segments and rays against each other and, where asked,
 * reports a push-out vector or the position of the hit. Shapes are read from guest addresses, and
 * an output address of 0 means that result is not wanted. The circle and rectangle overlap tests
 * first compare centre distance with the sum of radii. The rectangle tests then move the other
 * shape into the rectangle's own frame, where its sides are axis-aligned, and turn pushes back
 * along its axes.
 */
#include "title/math/contacts.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"

namespace math {
namespace {

// Serves for positions and for plain offsets or directions alike.
struct ContactPoint {
  float x, y;
};

// The bounds are inclusive and grown by kContactMargin on all four sides.
bool InsideWithMargin(ContactPoint p, const LocalRect& r) {
  const float m = kContactMargin();
  return r.minX - m <= p.x && p.x <= r.maxX + m && r.minY - m <= p.y && p.y <= r.maxY + m;
}

// The offset's coordinates along the rectangle's two axes.
ContactPoint ToRectFrame(const OrientedRect& r, float dx, float dy) {
  // Only rotates. For a position the caller must subtract the rectangle's centre first; for a
  // direction or half-axis it must not.
  return {dx * r.axis0x + dy * r.axis0y, dx * r.axis1x + dy * r.axis1y};
}

// How far a local coordinate lies beyond the half size e, and on which side.
struct AxisExcess {
  // Signed like the coordinate: with e = 5, l = 7 gives 2 with sign +1, and l = -7 gives -2 with
  // sign -1. A coordinate exactly on the side is not beyond it and leaves all fields at their
  // defaults.
  float excess = 0.0f;
  float sign = 0.0f;
  bool beyond = false;
};
AxisExcess ExcessAlong(float l, float e) {
  if (0.0f - e > l) return {l + e, kMinusOne(), true};
  if (e < l) return {l - e, kOne(), true};
  return {};
}

// The squared distance from the point to the rectangle, 0 when the point is inside. Excesses of 3
// and -4 give 25.
float SumOfSquaredExcess(const AxisExcess& a, const AxisExcess& b) {
  float acc = 0.0f;
  if (a.beyond) acc = acc + a.excess * a.excess;
  if (b.beyond) acc = acc + b.excess * b.excess;
  return acc;
}

// The push moves a away from b. With centres 3 apart along x and both radii 2, k is (4 - 3) / 3
// and the push is 1 along x. On a miss the output is left untouched.
bool CircleOverlap(const Circle2D& a, const Circle2D& b, uint32_t out) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  const float q = dy * dy + dx * dx;
  const float reach = a.radius + b.radius;
  if (q + kContactEps() >= reach * reach) return false;
  if (out == 0) return true;
  Vec2f& push = memory::Ref<Vec2f>(out);
  // Nearly coincident centres give no usable direction and would mean dividing by almost zero, so
  // the push is then the full sum of radii along +x.
  if (q > kContactMargin()) {
    const float r = float(std::sqrt(double(q)));
    const float k = (a.radius + b.radius - r) / r;
    push = {dx * k, dy * k};
  } else {
    push = {a.radius + b.radius, 0.0f};
  }
  return true;
}

Circle2D CircleOfRect(const OrientedRect& r) { return {r.x, r.y, r.radius}; }

// One pass of the rectangle test: the corners of p against q. 1 or 0 when the pass
// decides, -1 when it does not.
int RectCornersAgainst(const OrientedRect& p, const OrientedRect& q, float sign, bool edges,
                       const OrientedRect& a, const OrientedRect& b, uint32_t out) {
  // From here on everything is in q's frame, with q centred on the origin.
  const LocalRect local = {-q.e0, -q.e1, q.e0, q.e1};
  const ContactPoint centre = ToRectFrame(q, p.x - q.x, p.y - q.y);
  const ContactPoint a0 = ToRectFrame(q, p.axis0x, p.axis0y);
  const ContactPoint a1 = ToRectFrame(q, p.axis1x, p.axis1y);
  const ContactPoint h0 = {p.e0 * a0.x, p.e0 * a0.y};
  const ContactPoint h1 = {p.e1 * a1.x, p.e1 * a1.y};
  // Listed in order around the rectangle, so consecutive entries, and the last with the first,
  // share an edge. Both kNeighbours and the edge loop below depend on this order.
  const ContactPoint corner[4] = {
      {(centre.x - h0.x) + h1.x, (centre.y - h0.y) + h1.y},
      {(centre.x + h0.x) + h1.x, (centre.y + h0.y) + h1.y},
      {(centre.x + h0.x) - h1.x, (centre.y + h0.y) - h1.y},
      {(centre.x - h0.x) - h1.x, (centre.y - h0.y) - h1.y},
  };
  static constexpr int kNeighbours[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
  bool inside[4];
  int count = 0;
  for (int k = 0; k < 4; ++k) count += (inside[k] = InsideWithMargin(corner[k], local)) ? 1 : 0;

  if (count > 0) {
    if (out == 0) return 1;
    // Sides are numbered 0 for -x, 1 for -y, 2 for +x and 3 for +y, here and in the tables below.
    // A flagged side is one through which an edge of p leaves q.
    bool flagged[4] = {};
    bool any = false;
    auto flag = [&](int side) { flagged[side] = any = true; };
    for (int k = 0; k < 4; ++k) {
      if (!inside[k]) continue;
      for (int n : kNeighbours[k]) {
        if (inside[n]) continue;
        const ContactPoint& from = corner[k];
        const ContactPoint& to = corner[n];
        // The side line that the outer corner has reached on this axis, or 0 if it lies between
        // the two sides.
        const float gx = to.x >= q.e0 ? q.e0 : (to.x <= -q.e0 ? -q.e0 : 0.0f);
        const float gy = to.y >= q.e1 ? q.e1 : (to.y <= -q.e1 ? -q.e1 : 0.0f);
        const int xSide = gx > 0.0f ? 2 : 0;
        const int ySide = gy > 0.0f ? 3 : 1;
        if (gx == 0.0f) {
          flag(ySide);
        } else if (gy == 0.0f) {
          flag(xSide);
        } else {
          // The outer corner is past two sides, so the one crossed first counts. From (0, 0) to
          // (10, 4) with half sizes of 2, tx is 0.2 and ty is 0.5, so the x side is flagged.
          const float tx = (gx - from.x) * (1.0f / (to.x - from.x));
          const float ty = (gy - from.y) * (1.0f / (to.y - from.y));
          if (tx >= 0.0f && ty > tx)
            flag(xSide);
          else if (ty <= tx && ty >= 0.0f)
            flag(ySide);
        }
      }
    }
    // Without a leaving edge, as when all four corners are inside, every side becomes a candidate.
    if (!any)
      for (bool& f : flagged) f = true;
    // For each flagged side, the distance from it to the inside corner lying deepest behind it.
    float depth[4] = {};
    for (int k = 0; k < 4; ++k) {
      if (!inside[k]) continue;
      const float d[4] = {corner[k].x + q.e0, corner[k].y + q.e1, q.e0 - corner[k].x, q.e1 - corner[k].y};
      for (int s = 0; s < 4; ++s)
        if (flagged[s] && d[s] > depth[s]) depth[s] = d[s];
    }
    float best = 0.0f;
    ContactPoint push = {0.0f, 0.0f};
    for (int s = 0; s < 4; ++s) {
      // The greatest depth among the flagged sides wins, and on a tie the lower side number is
      // kept.
      if (!flagged[s] || !(depth[s] > best)) continue;
      best = depth[s];
      static constexpr float kDirection[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
      push = {kDirection[s][0] == 0 ? 0.0f : kDirection[s][0] * best,
              kDirection[s][1] == 0 ? 0.0f : kDirection[s][1] * best};
    }
    // Turned back along q's axes. The sign makes the push apply to the caller's first rectangle in
    // both passes, although p and q have changed places in the second.
    memory::Ref<Vec2f>(out) = {(push.x * q.axis0x + push.y * q.axis1x) * sign,
                               (push.x * q.axis0y + push.y * q.axis1y) * sign};
    return 1;
  }

  if (edges) {
    const float sideValue[4] = {-q.e0, -q.e1, q.e0, q.e1};
    for (int i = 0; i < 4; ++i) {
      const ContactPoint& start = corner[i];
      const ContactPoint& end = corner[(i + 1) % 4];
      const ContactPoint edge = {end.x - start.x, end.y - start.y};
      for (int s = 0; s < 4; ++s) {
        const float m = sideValue[s];
        const bool alongY = s % 2 == 1;
        const float from = alongY ? start.y : start.x, to = alongY ? end.y : end.x;
        const float span = alongY ? edge.y : edge.x;
        // The strict comparisons also ensure that span is not zero before the division below.
        if (!((from < m && m < to) || (to < m && m < from))) continue;
        const float t = float(std::fabs(double((m - from) * (1.0f / span))));
        const ContactPoint crossing = {start.x + edge.x * t, start.y + edge.y * t};
        // No corner supplies a depth here, so the push comes from the rectangles' circles. They
        // are passed as a and b in the caller's order, hence no sign is needed.
        if (InsideWithMargin(crossing, local)) return CircleOverlap(CircleOfRect(a), CircleOfRect(b), out) ? 1 : 0;
      }
    }
  }
  return -1;
}

}  // namespace

// The rectangle must already be in the same frame as the point, as nothing is rotated here.
uint32_t PointInRectWithMargin(uint32_t point, uint32_t rect) {
  const Vec2f& p = memory::Ref<Vec2f>(point);
  return InsideWithMargin({p.x, p.y}, memory::Ref<LocalRect>(rect)) ? 1 : 0;
}
GUEST_ROUTINE(0x37EAD, PointInRectWithMargin, guest::Cdecl);

// extra is added to the squared distance in both comparisons, so a larger value makes the test
// stricter. With extra 0, radius 5 and excesses 3 and 4, 25 < 25 fails: touching is not a hit.
bool CircleRectTest(uint32_t circle, uint32_t rect, float extra) {
  const Circle2D& s = memory::Ref<Circle2D>(circle);
  const OrientedRect& r = memory::Ref<OrientedRect>(rect);
  const float dx = s.x - r.x, dy = s.y - r.y;
  const float reach = r.radius + s.radius;
  if ((dx * dx + dy * dy) + extra >= reach * reach) return false;
  const ContactPoint l = ToRectFrame(r, dx, dy);
  const float acc = SumOfSquaredExcess(ExcessAlong(l.x, r.e0), ExcessAlong(l.y, r.e1));
  return acc + extra < s.radius * s.radius;
}
GUEST_ROUTINE(0x3909B, CircleRectTest, guest::Cdecl);

// The push moves the circle out of the rectangle. The output is written only when the result is
// true.
bool CircleRectPushOut(X86Context& c, uint32_t circle, uint32_t rect, uint32_t out) {
  const Circle2D& s = memory::Ref<Circle2D>(circle);
  const OrientedRect& r = memory::Ref<OrientedRect>(rect);
  const float dx = s.x - r.x, dy = s.y - r.y;
  const float reach = r.radius + s.radius;
  if (kContactEps() + (dx * dx + dy * dy) >= reach * reach) return false;
  const ContactPoint l = ToRectFrame(r, dx, dy);
  const AxisExcess x0 = ExcessAlong(l.x, r.e0), x1 = ExcessAlong(l.y, r.e1);
  const float acc = SumOfSquaredExcess(x0, x1);
  if (kContactEps() + acc >= s.radius * s.radius) return false;
  if (out == 0) return true;

  ContactPoint dir = {0.0f, 0.0f};
  float depth;
  if (acc == 0.0f) {
    // The centre lies inside: out through the nearer face (axis 0 on a tie).
    float best = kFarFaceDistance();
    const float e[2] = {r.e0, r.e1}, local[2] = {l.x, l.y};
    for (int k = 0; k < 2; ++k) {
      float dist, sign;
      // Picks the nearer of the two faces on this axis. With e = 3 and local = 1 the distances are
      // 2 and 4, so the positive face is taken; a centred circle takes it as well.
      if (e[k] - local[k] > e[k] + local[k]) {
        dist = e[k] + local[k], sign = kMinusOne();
      } else {
        dist = e[k] - local[k], sign = kOne();
      }
      if (best > dist) {
        best = dist;
        dir = k == 0 ? ContactPoint{sign, 0.0f} : ContactPoint{0.0f, sign};
      }
    }
    // The centre must first reach the face and then clear it by a full radius.
    depth = best + s.radius;
  } else {
    const float root = float(std::sqrt(double(acc)));
    // Beyond a single face the other sign is 0, so this is already that face's unit normal in the
    // local frame.
    dir = {x0.sign, x1.sign};
    if (x0.sign != 0.0f && x1.sign != 0.0f) {
      // Beyond a corner: along the offset from that corner.
      guest::StackFrame frame(c);
      // The normalising routine works on guest addresses, so both vectors live in a guest stack
      // frame. The result is copied to dir before that frame goes out of scope.
      auto offset = frame.New<Vec2f>();
      auto result = frame.New<Vec2f>();
      *offset = {l.x - x0.sign * r.e0, l.y - x1.sign * r.e1};
      kVec2fNormalize(c, offset.address, result.address);
      dir = {result->x, result->y};
    }
    // The part of the radius still overlapping: radius 5 at distance 3 from the rectangle gives 2.
    depth = s.radius - root;
  }
  const float px = depth * dir.x, py = depth * dir.y;
  memory::Ref<Vec2f>(out) = {r.axis1x * py + r.axis0x * px, px * r.axis0y + py * r.axis1y};
  return true;
}
GUEST_ROUTINE(0x391A7, CircleRectPushOut, guest::Cdecl);

bool DistanceTest2D(uint32_t a, uint32_t b, uint32_t out) {
  return CircleOverlap(memory::Ref<Circle2D>(a), memory::Ref<Circle2D>(b), out);
}
GUEST_ROUTINE(0x3943F, DistanceTest2D, guest::Cdecl);

// Corners of a inside b, then corners of b inside a (pushing the other way), and in the
// second pass the edges, for rectangles crossing without a corner inside.
bool RectRectTest(uint32_t a, uint32_t b, uint32_t out) {
  const OrientedRect& p = memory::Ref<OrientedRect>(a);
  const OrientedRect& q = memory::Ref<OrientedRect>(b);
  const float dx = p.x - q.x, dy = p.y - q.y;
  const float reach = p.radius + q.radius;
  if ((dy * dy + dx * dx) + kContactEps() >= reach * reach) return false;
  // Only -1 leads to the second pass; a hit in the first is final. The last two rectangles stay in
  // the caller's order for the circle fallback.
  int result = RectCornersAgainst(p, q, kOne(), false, p, q, out);
  if (result < 0) result = RectCornersAgainst(q, p, kMinusOne(), true, p, q, out);
  return result > 0;
}
GUEST_ROUTINE(0x39552, RectRectTest, guest::Cdecl);

// Solves A t^2 + B t + C = 0 for the parameter t along the segment, D being 4AC. From (-3, 0)
// moving (4, 0) against a unit circle at the origin, A is 16, B is -24 and D is 512, so the root
// is 8 and t1 is 0.5.
bool SegmentCircleTest(const X86Context& c, uint32_t seg, uint32_t circle, uint32_t outT) {
  const Segment2D& g = memory::Ref<Segment2D>(seg);
  const Circle2D& s = memory::Ref<Circle2D>(circle);
  const float ox = g.x - s.x, oy = g.y - s.y;
  const double lengthSquared = fpu::Round(c, fpu::Round(c, double(g.dx) * g.dx) + fpu::Round(c, double(g.dy) * g.dy));
  // Rejects a segment with almost no length before anything is divided by A.
  if (double(kTinyThreshold()) > std::fabs(lengthSquared)) return false;
  const float A = float(lengthSquared);
  const float two = kTwo();
  const float B = two * ox * g.dx + oy * two * g.dy;
  const float D = ((oy * oy + ox * ox) - s.radius * s.radius) * A * kFour();
  const float disc = B * B - D;
  // A discriminant below the margin, which includes a line just grazing the circle, counts as a
  // miss.
  if (kContactMargin() > disc) return false;
  const float root = float(std::sqrt(double(disc)));
  const float h = kOne() / (two * A);
  const float t1 = (0.0f - B - root) * h;
  const float t2 = (root - B) * h;
  float t;
  if (t1 < 0.0f) {
    if (t2 < 0.0f) return false;
    t = t2;  // the start lies inside: the exit
  } else {
    t = (t2 >= 0.0f && t1 >= t2) ? t2 : t1;
  }
  // Stored before the range check, so the caller may receive a t above 1 along with a false
  // result.
  if (outT) memory::StoreF32(outT, t);
  return t <= kOne();
}
GUEST_ROUTINE(0x39BBF, SegmentCircleTest, guest::Cdecl);

bool SegmentRectTest(uint32_t seg, uint32_t rect, uint32_t outT, uint32_t outNormal, uint32_t outPoint) {
  const Segment2D& g = memory::Ref<Segment2D>(seg);
  const OrientedRect& r = memory::Ref<OrientedRect>(rect);
  const ContactPoint start = ToRectFrame(r, g.x - r.x, g.y - r.y);
  const ContactPoint move = ToRectFrame(r, g.dx, g.dy);
  const LocalRect local = {-r.e0, -r.e1, r.e0, r.e1};
  const float noHit = kNoSideHit();
  // One entry for the two negative sides and one for the two positive sides, not one per axis,
  // because the sides alternate between x and y and are indexed by s / 2.
  float best[2] = {noHit, noHit};
  bool hit[4] = {};
  float hitT[4] = {};
  const float sideValue[4] = {-r.e0, -r.e1, r.e0, r.e1};
  for (int s = 0; s < 4; ++s) {
    const bool alongY = s % 2 == 1;
    const float d = alongY ? move.y : move.x;
    // A segment running almost parallel to this side is skipped, which also keeps the division
    // below away from zero.
    if (double(kContactMargin()) > std::fabs(double(d))) continue;
    const float t = (sideValue[s] - (alongY ? start.y : start.x)) * (kOne() / d);
    if (!(t >= kMinSideParameter())) continue;
    // Crossing the side's infinite line is not enough; the crossing must lie on the rectangle,
    // within the margin.
    if (!InsideWithMargin({start.x + move.x * t, start.y + move.y * t}, local)) continue;
    if (t < best[s / 2]) best[s / 2] = t;
    hit[s] = true;
    hitT[s] = t;
  }
  float t;
  // Takes the smaller parameter that is not negative; a negative one yields to the other entry.
  if (best[0] >= 0.0f && (best[1] < 0.0f || best[0] < best[1]))
    t = best[0];
  else if ((best[0] < 0.0f && best[1] >= 0.0f) || (0.0f <= best[1] && best[1] <= best[0]))
    t = best[1];
  else
    return false;
  if (t == noHit) return false;
  if (outT) memory::StoreF32(outT, t);
  if (outNormal || outPoint) {
    for (int s = 0; s < 4; ++s) {
      // Exact comparison works because t is a copy of one of these values. If two sides were hit
      // at the same t, the first in side order supplies the outputs.
      if (!hit[s] || hitT[s] != t) continue;
      static constexpr float kNormal[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
      const float nx = kNormal[s][0] < 0 ? kMinusOne() : (kNormal[s][0] > 0 ? kOne() : 0.0f);
      const float ny = kNormal[s][1] < 0 ? kMinusOne() : (kNormal[s][1] > 0 ? kOne() : 0.0f);
      if (outNormal) memory::Ref<Vec2f>(outNormal) = {r.axis0x * nx + r.axis0y * ny, r.axis1x * nx + r.axis1y * ny};
      if (outPoint) {
        // The middle of the side hit, not the entry point.
        const float g0 = s < 2 ? kMinusOne() : kOne();
        const bool axis1 = s % 2 == 1;
        const float k = g0 * (axis1 ? r.e1 : r.e0);
        memory::Ref<Vec2f>(outPoint) = {r.x + k * (axis1 ? r.axis1x : r.axis0x), r.y + k * (axis1 ? r.axis1y : r.axis0y)};
      }
      break;
    }
  }
  // As in SegmentCircleTest, the outputs may already be written when the hit lies past the
  // segment's end and the result is false.
  return t <= kOne();
}
GUEST_ROUTINE(0x39D1C, SegmentRectTest, guest::Cdecl);

// -1.0 when the ray runs along or away from the plane or starts behind it.
double RayPlaneIntersect(X86Context& c, uint32_t p, uint32_t d, uint32_t q, uint32_t n) {
  const float dist = float(kDotOfDifference(c, q, n, p));
  const Vec3f& dir = memory::Ref<Vec3f>(d);
  const Vec3f& normal = memory::Ref<Vec3f>(n);
  const float e = dir.x * normal.x + dir.y * normal.y + dir.z * normal.z;
  // The ray must head against the normal and start on the plane or in front of it.
  if (e >= 0.0f || dist < 0.0f) return kMinusOne();
  const Vec3f w = {dist * normal.x, dist * normal.y, dist * normal.z};
  // Each step is rounded separately through the context, as the x87 precision setting affects the
  // result.
  const double dw = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(dir.x) * w.x) + fpu::Round(c, double(dir.y) * w.y)) +
                               fpu::Round(c, double(dir.z) * w.z));
  const float j = float(-dw);
  // Normally the result equals dist / -e: a distance of 2 with e = -0.5 gives j = 1, k = 2 and a
  // result of 4. When j is too small to divide by, a fixed factor replaces the quotient, and a
  // start exactly on the plane gives 0.
  const float k = std::fabs(double(j)) > double(kContactEps()) ? dist / j : dist * kRayPlaneFallback();
  return dist * k;
}
GUEST_ROUTINE(0x38C01, RayPlaneIntersect, guest::Cdecl);

}  // namespace math
