/*
 * Simulates a hanging sheet as a grid of points, kept in the space of a root matrix, and packs the
 * positions and normals for drawing. Each update moves the points below the top row from their
 * present and previous positions, relaxes springs between near and second neighbours, pushes
 * points out of capsules, and then derives normals and wind. The passes share the point array and
 * work in place, so their order affects the result. Callers set the root matrix, the capsules and
 * the top row's control points before an update. Virtual hooks run between the passes.
 */
#include "title/main/cloth.h"

#include <cmath>

#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Matrix43;
using math::Vec3f;

// The model drawing's own binding: the draw word rides in its unused slot.

constexpr uint32_t kClothPointTag = 0x1B4E14;
// The image word 0x1B4790, declared with the game objects' constants.
inline constexpr auto kClothConstant984 = core::kLandingTolerance;
// Fixed-point scales applied just before positions and normals are packed in ComputeNormals. They
// are read from the image, so code that unpacks the values has to agree with the image and not
// with a number here.
GUEST_IMAGE_VALUE(float, kClothPositionScale, 0x1B4E0C);
GUEST_IMAGE_VALUE(float, kClothNormalScale, 0x1B4E10);
constexpr guest::ImageConstant<float, 0x1B4A0C> kClothStiffness;

ClothModel& Cloth(uint32_t self) { return memory::Ref<ClothModel>(self); }
// Points are stored row by row, 48 bytes each, so column c of row r has index r * columns + c.
// With 8 columns, row 2 column 3 is index 19, at byte 912. The index is not checked.
ClothPoint& Point(const ClothModel& m, uint32_t index) { return memory::Ref<ClothPoint>(m.points + 48 * index); }
uint32_t PointAddress(const ClothModel& m, uint32_t index) { return m.points + 48 * index; }

Vec3f Add(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f Sub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f Scale(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3f CrossOf(Vec3f p, Vec3f q) { return {p.y * q.z - q.y * p.z, p.z * q.x - q.z * p.x, p.x * q.y - p.y * q.x}; }

// Truncates and then keeps the low 16 bits, so a scaled value beyond the range wraps instead of
// stopping at the limit: 40000 becomes -25536. Positions must fit the range after scaling.
int16_t PackPosition(float v) { return int16_t(uint32_t(math::TruncateSingle(v))); }
// Keeps the low 8 bits in the same way: 127 survives, 128 becomes -128.
int8_t PackNormal(float v) { return int8_t(uint8_t(uint32_t(math::TruncateSingle(v)))); }

// Calls a method through the object's own table, read afresh at each call, so the hooks that run
// depend on which of the two tables the model carries at that moment. Slot 2 is the word at byte
// 8.
void CallClothHook(X86Context& c, uint32_t self, uint32_t slot) {
  const uint32_t vtable = memory::Load32(self);
  guest::CallAt<Thiscall, void(uint32_t)>(c, memory::Load32(vtable + 4 * slot), self);
}

// The four springs of a cell: (P0, P2) vertical, (P1, P0) horizontal, (P2, P1) and (P3, P0)
// diagonal. Every factor is taken from the positions before any correction is applied.
void CorrectCell(X86Context& c, Vec3f (&p)[4], const float (&rest)[4], const float (&inverse)[4]) {
  static constexpr int kPairs[4][2] = {{0, 2}, {1, 0}, {2, 1}, {3, 0}};
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  Vec3f corr[4];
  for (int k = 0; k < 4; ++k) {
    *d = Sub(p[kPairs[k][0]], p[kPairs[k][1]]);
    const float len = float(math::kVec3Length(c, d.address));
    const float f = rest[k] * (1.0f / len - inverse[k]);
    corr[k] = Scale(*d, f);
  }
  // The signs follow kPairs: the first point of a pair gains the correction and the second loses
  // it. Changing a pair's order means changing both signs here.
  p[0] = Sub(Sub(Add(p[0], corr[0]), corr[1]), corr[3]);
  p[1] = Sub(Add(p[1], corr[1]), corr[2]);
  p[2] = Sub(Add(p[2], corr[2]), corr[0]);
  p[3] = Add(p[3], corr[3]);
}

// Cells of corners `span` apart, then the last column's cell taken from the right.
void RelaxGrid(X86Context& c, uint32_t self, uint32_t span, const float (&rest)[4], const float (&inverse)[4]) {
  const ClothModel& m = Cloth(self);
  const uint32_t columns = m.columns, rows = m.rows;
  if (rows <= span || columns <= span) return;
  auto relax = [&](uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
    Vec3f p[4] = {Point(m, i0).position, Point(m, i1).position, Point(m, i2).position, Point(m, i3).position};
    CorrectCell(c, p, rest, inverse);
    Point(m, i0).position = p[0];
    Point(m, i1).position = p[1];
    Point(m, i2).position = p[2];
    Point(m, i3).position = p[3];
  };
  const uint32_t last = columns - 1;
  for (uint32_t r = 0; r + span < rows; ++r) {
    for (uint32_t col = 0; col + span < columns; ++col)
      relax(r * columns + col, r * columns + col + span, (r + span) * columns + col, (r + span) * columns + col + span);
    // The ordinary cells put a vertical spring on their left corners, so none reaches the last
    // column. This mirrored cell supplies it. With 3 columns and a span of 1, the first row's
    // extra cell is points 5, 4, 2, 1, whose vertical spring joins 5 and 2.
    relax((r + span) * columns + last, (r + span) * columns + last - span, r * columns + last, r * columns + last - span);
  }
}

// The collision record of one capsule, in root-local space.
struct ClothColliderRecord {
  Vec3f a;
  Vec3f axis;
  Vec3f push;
  Vec3f n1;
  Vec3f n2;
  float k;
  Vec3f boxMin;
  uint32_t pad[2];
  Vec3f boxMax;  // in the block the constructor clears as a matrix
  uint32_t spare[9];
};
// The constructor clears 84 bytes and then 48 more, 132 in all. A change in the fields that moves
// boxMax or the size would break that split.
static_assert(sizeof(ClothColliderRecord) == 132 && offsetof(ClothColliderRecord, boxMax) == 84);

}  // namespace

constexpr uint32_t kClothCapsuleConstructAt = 0x1E64D;

uint32_t ClothCapsuleConstruct(uint32_t self) {
  ClothCapsule& k = memory::Ref<ClothCapsule>(self);
  k.a = {0.0f, 0.0f, 0.0f};
  k.b = {0.0f, 0.0f, 0.0f};
  k.push = {0.0f, 0.0f, 0.0f};
  return self;
}
GUEST_ROUTINE(kClothCapsuleConstructAt, ClothCapsuleConstruct, guest::Thiscall);

// The 84 cleared bytes end exactly where boxMax begins, and the matrix-sized clear covers the rest
// of the record.
uint32_t ClothColliderConstruct(X86Context& c, uint32_t self) {
  memory::FillGuest(self, 0, 84);
  math::kClearBlock48(c, self + 84);
  return self;
}
GUEST_ROUTINE(0x1E07C, ClothColliderConstruct, guest::Thiscall);

// Both inputs are copied before the result is written, so out may be the same address as a or b.
uint32_t Vec3MinInto(uint32_t out, uint32_t a, uint32_t b) {
  const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
  memory::Ref<Vec3f>(out) = {p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, p.z < q.z ? p.z : q.z};
  return out;
}
GUEST_ROUTINE(0x1E5A3, Vec3MinInto, guest::Cdecl);

uint32_t Vec3MaxInto(uint32_t out, uint32_t a, uint32_t b) {
  const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
  memory::Ref<Vec3f>(out) = {p.x > q.x ? p.x : q.x, p.y > q.y ? p.y : q.y, p.z > q.z ? p.z : q.z};
  return out;
}
GUEST_ROUTINE(0x1E5F8, Vec3MaxInto, guest::Cdecl);

// The faces count as inside, so a point lying exactly on the box is still passed to the finer
// test.
uint32_t PointInBox(uint32_t min, uint32_t max, uint32_t point) {
  const Vec3f lo = memory::Ref<Vec3f>(min), hi = memory::Ref<Vec3f>(max), p = memory::Ref<Vec3f>(point);
  return lo.x <= p.x && lo.y <= p.y && lo.z <= p.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z ? 1u : 0u;
}
GUEST_ROUTINE(0x1D589, PointInBox, guest::Cdecl);

// Sets the parameters, allocates the points and lays the sheet at rest: the top row on its curve,
// and each further row hanging straight below the one before. Starting with previous equal to
// position gives the points no initial speed.
void ClothModel::Construct(X86Context& c, uint32_t self, uint32_t model, uint32_t modelWord, uint32_t matrix,
                           uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t columns, uint32_t rows,
                           float horizontal, float vertical, float pull, float velocity, uint32_t wind) {
  memory::Store32(self, kClothModelVtable);
  // The 16 capsules fill the bytes from 16 to 784, where the root matrix begins; Collide stops at
  // the same number.
  crt::kVectorConstructorIterator(c, self + 16, uint32_t(sizeof(ClothCapsule)), 16, kClothCapsuleConstructAt);
  ClothModel& m = Cloth(self);
  // Both matrices start equal, so the first Integrate sees no motion of the root.
  m.root = m.previousRoot = memory::Ref<Matrix43>(matrix);
  m.control[0] = memory::Ref<Vec3f>(p0);
  m.control[1] = memory::Ref<Vec3f>(p1);
  m.control[2] = memory::Ref<Vec3f>(p2);
  m.control[3] = memory::Ref<Vec3f>(p3);
  m.wind = memory::Ref<Vec3f>(wind);
  m.model = model;
  m.modelWord = modelWord;
  m.columns = columns;
  m.rows = rows;
  m.restHorizontal = horizontal;
  m.restVertical = vertical;
  m.pull = pull;
  m.velocity = velocity;
  m.constant984 = kClothConstant984();
  m.capsuleCount = 0;
  m.rootEnable = 0;
  // The diagonal has to follow from the two spacings, or the springs of a cell would pull against
  // one another even at rest. Spacings of 3 and 4 give 5.
  m.restDiagonal = float(std::sqrt(double(horizontal * horizontal + vertical * vertical)));
  const uint32_t points = core::kAllocWithTag(c, columns * rows * 48, kClothPointTag);
  Cloth(self).points = points;
  if (points == 0) return;  // the allocator reports; an empty sheet is never laid
  LayTopRow(self);
  ClothModel& n = Cloth(self);
  for (uint32_t r = 1; r < n.rows; ++r)
    for (uint32_t col = 0; col < n.columns; ++col) {
      ClothPoint& p = Point(n, r * n.columns + col);
      p.position = Point(n, (r - 1) * n.columns + col).position;
      // The row above is already placed, so the drops add up: with a spacing of 4 and a top point
      // at z 100, row 3 lies at 88.
      p.position.z = p.position.z - n.restVertical;
      p.previous = p.position;
    }
}
GUEST_ROUTINE(0x1EDE1, ClothModel::Construct, guest::Thiscall);

uint32_t ClothModel::Create(X86Context& c, uint32_t self, uint32_t model, uint32_t modelWord, uint32_t matrix,
                            uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t columns, uint32_t rows,
                            float horizontal, float vertical, float pull, float velocity, uint32_t wind) {
  Construct(c, self, model, modelWord, matrix, p0, p1, p2, p3, columns, rows, horizontal, vertical, pull, velocity,
            wind);
  memory::StoreF32(self + 992, 0.0f);
  // Must come after Construct, which stores the other table. From here on the hooks are those of
  // the created table.
  memory::Store32(self, kClothModelCreatedVtable);
  return self;
}
GUEST_ROUTINE(0x1F081, ClothModel::Create, guest::Thiscall);

// Spreads the top row along a cubic Bezier curve through the four control points, at equal steps
// of the parameter and not of distance. With 5 columns the step is 0.25, and the middle point, t =
// 0.5, weighs the controls 0.125, 0.375, 0.375 and 0.125. The first point falls on control 0 and
// the last, up to rounding, on control 3.
void ClothModel::LayTopRow(uint32_t self) {
  const ClothModel& m = Cloth(self);
  const float step = 1.0f / float(uint32_t(m.columns - 1));
  const float three = math::kThree();
  const Vec3f p0 = m.control[0], p1 = m.control[1], p2 = m.control[2], p3 = m.control[3];
  float t = 0.0f;
  for (uint32_t i = 0; i < m.columns; ++i) {
    const float u = 1.0f - t;
    const Vec3f a = Scale(p0, u * u * u);
    const Vec3f b = Scale(p1, three * t * u * u);
    const Vec3f d = Scale(p2, three * t * t * u);
    const Vec3f e = Scale(p3, t * t * t);
    ClothPoint& p = Point(m, i);
    p.position = Add(Add(Add(a, b), d), e);
    p.previous = p.position;
    t = t + step;
  }
}
GUEST_ROUTINE(0x1D5F6, ClothModel::LayTopRow, guest::Thiscall);

void ClothModel::Destroy(X86Context& c, uint32_t self) {
  // Puts the first table back before the teardown, so a virtual call made from now on no longer
  // reaches the created table's methods.
  memory::Store32(self, kClothModelVtable);
  core::kMemFreeUncounted(c, Cloth(self).points);
}
GUEST_ROUTINE(0x1D461, ClothModel::Destroy, guest::Thiscall);

uint32_t ClothModel::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 says that the model's own memory is to be freed too. The points are released by Destroy
  // first, since their address is stored in the model.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x1D5DA, ClothModel::DeletingDestructor, guest::Thiscall);

void ClothModel::SetRootMatrix(uint32_t self, uint32_t matrix) {
  ClothModel& m = Cloth(self);
  const Matrix43 root = memory::Ref<Matrix43>(matrix);
  // A pending request makes the previous matrix equal to the new one, so the jump is not felt as
  // motion and the sheet is carried along with the root. The flag is cleared, so the next call
  // counts as ordinary motion again.
  if (m.rootEnable != 0) {
    m.previousRoot = root;
    m.rootEnable = 0;
  }
  m.root = root;
}
GUEST_ROUTINE(0x1D474, ClothModel::SetRootMatrix, guest::Thiscall);

// Takes effect at the next SetRootMatrix, so it has to be called before the matrix of a jump is
// set.
void ClothModel::EnableRootMatrix(uint32_t self) { Cloth(self).rootEnable = 1; }
GUEST_ROUTINE(0x1D4AB, ClothModel::EnableRootMatrix, guest::Thiscall);

// Changes the controls alone; the points of the top row move when LayTopRow is next run.
void ClothModel::SetVectors(uint32_t self, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  ClothModel& m = Cloth(self);
  m.control[0] = memory::Ref<Vec3f>(p0);
  m.control[1] = memory::Ref<Vec3f>(p1);
  m.control[2] = memory::Ref<Vec3f>(p2);
  m.control[3] = memory::Ref<Vec3f>(p3);
}
GUEST_ROUTINE(0x1D4B6, ClothModel::SetVectors, guest::Thiscall);

// Returns the address of a capsule for the caller to fill, and raises the number in use to cover
// it. Asking for index 3 makes the count 4, so slots 0 to 2 take part in collisions as well. Valid
// indices are 0 to 15; the index is not checked here, and the count does not go down.
uint32_t ClothModel::GetNodeMatrix(uint32_t self, uint32_t index) {
  ClothModel& m = Cloth(self);
  if (index >= m.capsuleCount) m.capsuleCount = index + 1;
  return self + 16 + 48 * index;
}
GUEST_ROUTINE(0x1D4F1, ClothModel::GetNodeMatrix, guest::Thiscall);

void ClothModel::Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t, uint32_t, uint32_t word) {
  const ClothModel& m = Cloth(self);
  const Vec3f p = memory::Ref<Vec3f>(position);
  // The points are in root space, so the root matrix at byte 784 goes with the model. The two
  // unnamed arguments have no influence.
  core::kDrawModel(c, m.model, m.modelWord, p.x, p.y, p.z, word, self + 784, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
}
GUEST_ROUTINE(0x1D513, ClothModel::Draw, guest::Thiscall);

void ClothModel::DrawAt(X86Context& c, uint32_t self, uint32_t position, uint32_t word) {
  const ClothModel& m = Cloth(self);
  const Vec3f p = memory::Ref<Vec3f>(position);
  core::kDrawModel(c, m.model, m.modelWord, p.x, p.y, p.z, word, self + 784, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
}
GUEST_ROUTINE(0x1D54E, ClothModel::DrawAt, guest::Thiscall);

void ClothModel::SetVerticalSpacing(uint32_t self, float v) {
  ClothModel& m = Cloth(self);
  m.restVertical = v;
  // The diagonal is recomputed together with the spacing, because the relaxation passes read both.
  m.restDiagonal = float(std::sqrt(double(v * v + m.restHorizontal * m.restHorizontal)));
}
GUEST_ROUTINE(0x1D78F, ClothModel::SetVerticalSpacing, guest::Thiscall);

// Runs two rounds of cell and bend relaxation with the collisions between them, so the second
// round can spread the pushes to neighbouring points. The slot 2 hook follows each change of the
// sheet that later steps build on. Normals come after the last movement of the springs, and the
// slot 0 hook runs once the packed values are ready.
void ClothModel::Update(X86Context& c, uint32_t self, float a, float b, float f, uint32_t) {
  Integrate(c, self, a, b, f);
  CallClothHook(c, self, 2);
  RelaxCells(c, self);
  CallClothHook(c, self, 2);
  RelaxBends(c, self);
  Collide(c, self);
  CallClothHook(c, self, 2);
  RelaxCells(c, self);
  CallClothHook(c, self, 2);
  RelaxBends(c, self);
  CallClothHook(c, self, 2);
  // Row 1 must be blended before row 2, because row 2 is drawn towards the new position of row 1.
  BlendRow(self, 1, kClothStiffness());
  BlendRow(self, 2, kClothStiffness());
  ComputeNormals(c, self);
  CallClothHook(c, self, 0);
}
GUEST_ROUTINE(0x1EFA5, ClothModel::Update, guest::Thiscall);

// Carries each point on by its last displacement, scaled by velocity * a / b, and adds a * pull to
// z. With velocity 0.5, a = 2 and b = 4, a quarter of the displacement remains. b is a divisor and
// must not be 0. The factor f then decides how much of the root's motion the points feel.
void ClothModel::Integrate(X86Context& c, uint32_t self, float a, float b, float f) {
  guest::StackFrame frame(c);
  auto inverse = frame.New<Matrix43>();
  auto relative = frame.New<Matrix43>();
  auto in = frame.New<Vec3f>();
  auto x1 = frame.New<Vec3f>();
  auto x2 = frame.New<Vec3f>();
  math::kInvertRigid(c, inverse.address, self + 784);
  // Combines the previous root with the inverse of the new one, giving the root's motion since the
  // last call. It has to be computed before previousRoot is overwritten below.
  math::kMatrix43Multiply(c, relative.address, self + 832, inverse.address);
  ClothModel& m = Cloth(self);
  m.previousRoot = m.root;
  const float k = (m.velocity / b) * a;
  const float g = a * m.pull;
  const float one = math::kOne();
  const float keep = one - f;
  const uint32_t count = m.columns * m.rows;
  // Starts at the second row: the top row is placed by LayTopRow and not by motion.
  for (uint32_t i = m.columns; i < count; ++i) {
    ClothPoint& p = Point(m, i);
    const Vec3f pos = p.position;
    Vec3f q = Add(pos, Scale(Sub(pos, p.previous), k));
    q.z = q.z + g;
    *in = pos;
    math::kTransformPoint(c, x1.address, relative.address, in.address);
    *in = q;
    math::kTransformPoint(c, x2.address, relative.address, in.address);
    ClothPoint& r = Point(Cloth(self), i);
    // With f = 0 the points ride along with the root; with f = 1 they take the full correction for
    // its motion and so lag behind. Both positions get the same treatment, otherwise the
    // difference between them would read as a false speed at the next step.
    r.previous = Add(Scale(pos, keep), Scale(*x1, f));
    r.position = Add(Scale(q, keep), Scale(*x2, f));
  }
}
GUEST_ROUTINE(0x1D8A9, ClothModel::Integrate, guest::Thiscall);

void ClothModel::RelaxCells(X86Context& c, uint32_t self) {
  const ClothModel& m = Cloth(self);
  const float k = kClothStiffness();
  // Each rest length is multiplied by the stiffness here, while the inverses stay unscaled. The
  // stiffness therefore sets how fast a spring closes in and not the length it aims at.
  const float rest[4] = {m.restVertical * k, m.restHorizontal * k, m.restDiagonal * k, m.restDiagonal * k};
  const float inverse[4] = {1.0f / m.restVertical, 1.0f / m.restHorizontal, 1.0f / m.restDiagonal,
                            1.0f / m.restDiagonal};
  RelaxGrid(c, self, 1, rest, inverse);
}
GUEST_ROUTINE(0x1E67F, ClothModel::RelaxCells, guest::Thiscall);

// Uses the same springs over two cells, which resists folding. Halving the inverse doubles the
// target length: for a spacing of 1 and a measured length of 4, the factor is 0.5 x (0.25 - 0.5) =
// -0.125, each end moves by 0.5, and the length becomes 3 on its way to 2.
void ClothModel::RelaxBends(X86Context& c, uint32_t self) {
  const ClothModel& m = Cloth(self);
  const float h = math::kHalf();
  const float rest[4] = {m.restVertical * h, m.restHorizontal * h, m.restDiagonal * h, m.restDiagonal * h};
  const float inverse[4] = {h / m.restVertical, h / m.restHorizontal, h / m.restDiagonal, h / m.restDiagonal};
  RelaxGrid(c, self, 2, rest, inverse);
}
GUEST_ROUTINE(0x1DE14, ClothModel::RelaxBends, guest::Thiscall);

// Prepares a record for each capsule in use and then tests every point, the top row included,
// against each record. A point inside is moved along the capsule's push direction and not along
// the shortest way out, which keeps the cloth on the chosen side.
void ClothModel::Collide(X86Context& c, uint32_t self) {
  const uint32_t used = Cloth(self).capsuleCount;
  if (used == 0) return;
  guest::StackFrame frame(c);
  const uint32_t colliders = frame.Alloc(16 * sizeof(ClothColliderRecord));
  auto inverse = frame.New<Matrix43>();
  auto t1 = frame.New<Vec3f>();
  auto t2 = frame.New<Vec3f>();
  const uint32_t count = used > 16 ? 16 : used;  // the capsule slots end at 16
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = colliders + i * uint32_t(sizeof(ClothColliderRecord));
    ClothColliderConstruct(c, at);
    const uint32_t capsule = self + 16 + 48 * i;
    // Must precede the copy of push below: the distance formula further down holds for a direction
    // of length 1.
    math::kVec3fNormalize(c, capsule + 32, t1.address);
    math::kInvertRigid(c, inverse.address, self + 784);
    ClothColliderRecord& r = memory::Ref<ClothColliderRecord>(at);
    const ClothCapsule& k = memory::Ref<ClothCapsule>(capsule);
    r.push = k.push;
    math::kTransformPoint(c, t1.address, inverse.address, capsule);
    math::kTransformPoint(c, t2.address, inverse.address, capsule + 16);
    r.a = *t1;
    const Vec3f b = *t2;
    r.axis = Sub(b, r.a);
    math::kVec3fCross(c, t1.address, at + offsetof(ClothColliderRecord, axis), at + offsetof(ClothColliderRecord, push));
    r.n1 = *t1;
    math::kVec3fCross(c, t2.address, at + offsetof(ClothColliderRecord, push), at + offsetof(ClothColliderRecord, n1));
    r.n2 = *t2;
    // n2 is the part of the axis at right angles to push, and k divides by its squared length. The
    // product of the two with a point's offset from a therefore runs from 0 at end a to 1 at end
    // b. An axis parallel to push has no such part, so the two must not be parallel.
    r.k = 1.0f / float(math::kLengthSquared(c, at + offsetof(ClothColliderRecord, n1)));
    const float ra = k.radiusA, rb = k.radiusB;
    *t1 = {r.a.x - ra, r.a.y - ra, r.a.z - ra};
    *t2 = {b.x - rb, b.y - rb, b.z - rb};
    Vec3MinInto(at + offsetof(ClothColliderRecord, boxMin), t1.address, t2.address);
    *t1 = {r.a.x + ra, r.a.y + ra, r.a.z + ra};
    *t2 = {b.x + rb, b.y + rb, b.z + rb};
    Vec3MaxInto(at + offsetof(ClothColliderRecord, boxMax), t1.address, t2.address);
  }
  const ClothModel& m = Cloth(self);
  const uint32_t points = m.columns * m.rows;
  const float half = math::kHalf();
  for (uint32_t n = 0; n < points; ++n) {
    const uint32_t point = PointAddress(m, n);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = colliders + i * uint32_t(sizeof(ClothColliderRecord));
      // Tests the point's present position in memory, so a push from an earlier capsule counts for
      // the later ones.
      if (!PointInBox(at + offsetof(ClothColliderRecord, boxMin), at + offsetof(ClothColliderRecord, boxMax), point))
        continue;
      const ClothColliderRecord& r = memory::Ref<ClothColliderRecord>(at);
      const ClothCapsule& k = memory::Ref<ClothCapsule>(self + 16 + 48 * i);
      ClothPoint& p = memory::Ref<ClothPoint>(point);
      float t = Dot(Sub(p.position, r.a), r.n2) * r.k;
      // Limits the place to the capsule's length; beyond either end the point is measured against
      // the end sphere.
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      const Vec3f centre = Add(r.a, Scale(r.axis, t));
      const float radius = k.radiusA + (k.radiusB - k.radiusA) * t;
      const Vec3f e = Sub(centre, p.position);
      const float ee = Dot(e, e);
      if (!(ee < radius * radius)) continue;
      const float w = Dot(e, r.push);
      // Solves for the distance along push that puts the point on the surface, then takes half.
      // For radius 5 and a point 3 below the centre with push upward, w is 3 and the root is 5, so
      // s is 8 x 0.5 = 4 and the point ends 1 above the centre. The root's argument is positive
      // because ee is below the squared radius.
      const float s = float(double(w) + std::sqrt(double(radius * radius - ee + w * w))) * half;
      p.position = Add(p.position, Scale(r.push, s));
      // Uses the position just changed and brings the previous one half the way to it, so that the
      // push does not turn into a large speed at the next step.
      p.previous = Add(p.previous, Scale(Sub(p.position, p.previous), half));
    }
  }
}
GUEST_ROUTINE(0x1E8D9, ClothModel::Collide, guest::Thiscall);

// Draws a row towards the one above by the share f and removes its speed by setting previous to
// the result. With f = 0.25, a point at z 96 under one at 100 moves to 97. Row 0 has none above it
// and is refused, as is a row past the end.
void ClothModel::BlendRow(uint32_t self, int32_t row, float f) {
  const ClothModel& m = Cloth(self);
  if (row <= 0 || uint32_t(row) >= m.rows) return;
  const float keep = math::kOne() - f;
  for (uint32_t col = 0; col < m.columns; ++col) {
    ClothPoint& p = Point(m, uint32_t(row) * m.columns + col);
    const Vec3f above = Point(m, uint32_t(row - 1) * m.columns + col).position;
    p.position = Add(Scale(above, f), Scale(p.position, keep));
    p.previous = p.position;
  }
}
GUEST_ROUTINE(0x1D7DB, ClothModel::BlendRow, guest::Thiscall);

void ClothModel::ComputeNormals(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto n = frame.New<Vec3f>();
  auto out = frame.New<Vec3f>();
  const ClothModel& m = Cloth(self);
  const float normalScale = kClothNormalScale(), positionScale = kClothPositionScale();
  for (uint32_t r = 0; r < m.rows; ++r)
    for (uint32_t col = 0; col < m.columns; ++col) {
      ClothPoint& p = Point(m, r * m.columns + col);
      const Vec3f zero = {0.0f, 0.0f, 0.0f};
      // A neighbour beyond the edge gives a zero vector, so the cross products it enters vanish
      // and need no special case. At the top left corner just the product of down and right
      // remains.
      const Vec3f up = r > 0 ? Sub(Point(m, (r - 1) * m.columns + col).position, p.position) : zero;
      const Vec3f left = col > 0 ? Sub(Point(m, r * m.columns + col - 1).position, p.position) : zero;
      const Vec3f right = col + 1 < m.columns ? Sub(Point(m, r * m.columns + col + 1).position, p.position) : zero;
      const Vec3f down = r + 1 < m.rows ? Sub(Point(m, (r + 1) * m.columns + col).position, p.position) : zero;
      *n = Add(Add(Add(CrossOf(right, up), CrossOf(up, left)), CrossOf(left, down)), CrossOf(down, right));
      math::kVec3fNormalize(c, n.address, out.address);
      // The normal is read back from n, the first argument of the call, and not from out.
      const Vec3f u = *n;
      p.packedNormal[0] = PackNormal(u.x * normalScale);
      p.packedNormal[1] = PackNormal(u.y * normalScale);
      p.packedNormal[2] = PackNormal(u.z * normalScale);
      // The push grows with how squarely the sheet faces the wind, and the absolute value makes
      // both faces react alike. For a wind of (0, 2, 0) and a normal with y = -0.5, s is 1 and the
      // point moves by (0, 2, 0). As previous is not changed, the move also counts as speed in the
      // next Integrate.
      const float s = float(crt::kFabs(c, double(Dot(u, m.wind))));
      p.position = Add(p.position, Scale(m.wind, s));
      // Packed after the wind has been added, so the drawn position is the one the next step
      // starts from.
      p.packedPosition[0] = PackPosition(p.position.x * positionScale);
      p.packedPosition[1] = PackPosition(p.position.y * positionScale);
      p.packedPosition[2] = PackPosition(p.position.z * positionScale);
    }
}
GUEST_ROUTINE(0x1E0F6, ClothModel::ComputeNormals, guest::Thiscall);

}  // namespace mainloop
