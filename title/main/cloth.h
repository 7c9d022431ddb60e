#pragma once
// The cloth model: a sheet of mass points hanging in the local space of a root matrix (capes,
// banners, the loading screen's flag). The owner fills the root matrix, the top row's control
// points and up to sixteen capsules each frame and runs the update through the virtual table.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"

namespace mainloop {

// A capsule the sheet is pushed out of, in the owner's world space (the root's space).
struct ClothCapsule {
  math::Vec3f a;
  float radiusA;
  math::Vec3f b;
  float radiusB;
  math::Vec3f push;  // normalised in place by the collision step
  uint32_t unused;
};
static_assert(sizeof(ClothCapsule) == 48 && offsetof(ClothCapsule, radiusB) == 28 && offsetof(ClothCapsule, push) == 32);

// One mass point; also the vertex the model drawing reads.
struct ClothPoint {
  math::Vec3f position;  // root-local, z up
  uint32_t word12;
  math::Vec3f previous;
  int16_t packedPosition[3];
  int8_t packedNormal[3];
  uint8_t rest[11];
};
static_assert(sizeof(ClothPoint) == 48 && offsetof(ClothPoint, previous) == 16 &&
              offsetof(ClothPoint, packedPosition) == 28 && offsetof(ClothPoint, packedNormal) == 34);

struct ClothModel {
  uint32_t vtable;
  uint32_t header[3];
  ClothCapsule capsules[16];
  math::Matrix43 root;
  math::Matrix43 previousRoot;  // also the pending root while rootEnable is set
  math::Vec3f control[4];
  math::Vec3f wind;
  uint32_t points;
  uint32_t model;
  uint32_t modelWord;
  uint32_t columns;
  uint32_t rows;
  uint32_t capsuleCount;
  float restHorizontal;
  float restVertical;
  float restDiagonal;
  float pull;
  float velocity;
  float constant984;
  uint32_t rootEnable;

  static void Construct(X86Context& c, uint32_t self, uint32_t model, uint32_t modelWord, uint32_t matrix,
                        uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t columns, uint32_t rows,
                        float horizontal, float vertical, float pull, float velocity, uint32_t wind);
  static uint32_t Create(X86Context& c, uint32_t self, uint32_t model, uint32_t modelWord, uint32_t matrix,
                         uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t columns, uint32_t rows,
                         float horizontal, float vertical, float pull, float velocity, uint32_t wind);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void SetRootMatrix(uint32_t self, uint32_t matrix);
  static void EnableRootMatrix(uint32_t self);
  static void SetVectors(uint32_t self, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3);
  static uint32_t GetNodeMatrix(uint32_t self, uint32_t index);
  static void Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t unused1, uint32_t unused2, uint32_t word);
  static void DrawAt(X86Context& c, uint32_t self, uint32_t position, uint32_t word);
  static void SetVerticalSpacing(uint32_t self, float v);
  static void Update(X86Context& c, uint32_t self, float a, float b, float f, uint32_t unused);

  static void LayTopRow(uint32_t self);
  static void Integrate(X86Context& c, uint32_t self, float a, float b, float f);
  static void RelaxCells(X86Context& c, uint32_t self);
  static void RelaxBends(X86Context& c, uint32_t self);
  static void Collide(X86Context& c, uint32_t self);
  static void BlendRow(uint32_t self, int32_t row, float f);
  static void ComputeNormals(X86Context& c, uint32_t self);
};
static_assert(sizeof(ClothModel) == 992);
static_assert(offsetof(ClothModel, capsules) == 16 && offsetof(ClothModel, root) == 784 &&
              offsetof(ClothModel, previousRoot) == 832 && offsetof(ClothModel, control) == 880 &&
              offsetof(ClothModel, wind) == 928 && offsetof(ClothModel, points) == 940 &&
              offsetof(ClothModel, columns) == 952 && offsetof(ClothModel, capsuleCount) == 960 &&
              offsetof(ClothModel, restHorizontal) == 964 && offsetof(ClothModel, pull) == 976 &&
              offsetof(ClothModel, constant984) == 984 && offsetof(ClothModel, rootEnable) == 988);

inline constexpr uint32_t kClothModelVtable = 0x1B4DFC;
inline constexpr uint32_t kClothModelCreatedVtable = 0x1B4E24;

uint32_t Vec3MinInto(uint32_t out, uint32_t a, uint32_t b);
uint32_t Vec3MaxInto(uint32_t out, uint32_t a, uint32_t b);
uint32_t PointInBox(uint32_t min, uint32_t max, uint32_t point);

}  // namespace mainloop
