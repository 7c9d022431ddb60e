/* The objects' sweep: the slide's margin SweepTestObjects compares what is left of the move with
 * and pushes the move off a wall by. */
#include "compilers.h"
typedef unsigned int u32;

struct Vec3 { float x, y, z; };
float x_SweepSphere(float x, float y, float z, float dx, float dy, float dz, float radius, u32 f1, struct Vec3 *n,
                    u32 f2);

extern const float L_kSlideEpsilon;

/* Written for size: the routine has 418 bytes before the next, so the copy of the last wall's
 * normal out and the move's third axis are left out here. */
FOR_SIZE u32 at_59CD8(struct Vec3 *position, float dx, float dy, float dz, float radius, u32 f1,
                                      struct Vec3 *normalOut, u32 f2) {
  const float e = L_kSlideEpsilon;
  struct Vec3 *q = position, n;
  float t = 1.0f;
  u32 hit = 0;
  int pass;
  for (pass = 0; pass < 11; ++pass) {
    const float ddx = dx * t, ddy = dy * t;
    const float f = x_SweepSphere(q->x, q->y, q->z, ddx, ddy, dz * t, radius, f1, &n, f2);
    float m;
    q->x += ddx * f, q->y += ddy * f;
    t -= f;
    if (!(t > e)) break;
    m = e - (dx * n.x + dy * n.y);
    if (m > 0.0f) dx += n.x * m, dy += n.y * m;
    hit = 1;
  }
  (void)normalOut;
  return hit;
}
