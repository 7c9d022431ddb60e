#pragma once
// The title's matrices, stored row by row: points are row vectors multiplied from the
// left (p' = p M), and a product A B applies A first.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace math {

// Rows 0, 1, 2 are the x, y and z axes.
struct Matrix33 {
  float m[3][3];

  static uint32_t SetIdentity(uint32_t out);
  static uint32_t Clear(uint32_t self);  // all nine floats 0; returns the matrix
  static uint32_t SetRotationZ(X86Context& c, uint32_t out, int32_t angle);
  static uint32_t SetAxisAngle(X86Context& c, uint32_t out, float x, float y, float z, int32_t angle);
  static uint32_t Scale(uint32_t m, float s);
  static uint32_t ScaleRows(uint32_t m, float sx, float sy, float sz);
  static uint32_t Multiply(uint32_t out, uint32_t a, uint32_t b);
  static uint32_t Transpose(uint32_t out, uint32_t m);
};
static_assert(sizeof(Matrix33) == 36);

// A Matrix33 of axes followed by the translation row.
struct Matrix43 {
  float m[4][3];

  static uint32_t SetIdentity(uint32_t out);
  static uint32_t SetTranslation(uint32_t out, float x, float y, float z);
  static uint32_t SetAxesAndTranslation(uint32_t out, uint32_t src, float x, float y, float z);
  static uint32_t SetRotationZ(X86Context& c, uint32_t out, float x, float y, float z, int32_t angle);
  static uint32_t SetRotationZScale(X86Context& c, uint32_t out, float x, float y, float z, int32_t angle,
                                    float scale);
  static uint32_t SetFromDirection(X86Context& c, uint32_t out, float px, float py, float pz, float dx,
                                   float dy, float dz, float scale);
  static uint32_t SetTransform(X86Context& c, uint32_t out, float x, float y, float z, int32_t angleZ,
                               int32_t angleY, int32_t angleX, float scale);
  static uint32_t TranslateLocal(uint32_t m, float x, float y, float z);
  static uint32_t TransformPoint(uint32_t out, uint32_t m, uint32_t v);
  static uint32_t Multiply(uint32_t out, uint32_t a, uint32_t b);
  static uint32_t MultiplyRotation(uint32_t out, uint32_t a, uint32_t b);
  static uint32_t RotateAboutAxis(X86Context& c, uint32_t m, int32_t axis, int32_t angle);
  static uint32_t PostRotate(X86Context& c, uint32_t m, int32_t axis, int32_t angle);
  static uint32_t InvertRigid(uint32_t out, uint32_t m);
  static void Invert(uint32_t out, uint32_t src);
};
static_assert(sizeof(Matrix43) == 48 && offsetof(Matrix43, m[3][0]) == 36);

// Matrix43::SetAxisRotation (matrix, axis, Angle16), cdecl: the rotation about an axis. Its
// code is not placed yet; callers reach it here.
inline constexpr uint32_t kMatrix43SetAxisRotationAt = dispatch::TitleEntry(9, 0xF00);

// Row 3 is the translation with m[3][3] the homogeneous term.
struct Matrix44 {
  float m[4][4];

  static uint32_t SetIdentity(uint32_t out);
  static uint32_t Scale3x3(uint32_t m, float s);
  static uint32_t TranslateLocal(uint32_t m, float x, float y, float z);
  static uint32_t Multiply43By44(uint32_t out, uint32_t a, uint32_t b);
  // Inline, so that its binding's direct form runs it without a call of its own (other files
  // call it through its entry, so none needs its definition).
  [[gnu::always_inline]] static inline uint32_t MultiplyFull(uint32_t out, uint32_t a, uint32_t b);
  static void Invert(uint32_t out, uint32_t src);
};
static_assert(sizeof(Matrix44) == 64 && offsetof(Matrix44, m[3][0]) == 48);


uint32_t TransformVector(uint32_t out, uint32_t m, uint32_t v);
uint32_t TransformVectorTransposed(uint32_t out, uint32_t m, uint32_t v);
double TransformPoint44(const X86Context& c, uint32_t out, uint32_t m, uint32_t v);
uint32_t QuaternionToMatrix33(uint32_t out, uint32_t q);
uint32_t QuaternionToMatrix43(uint32_t out, uint32_t q);
uint32_t MatrixToQuaternion(const X86Context& c, uint32_t out, uint32_t m);

}  // namespace math

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace math {

inline constexpr guest::Entry<kMatrix43SetAxisRotationAt, guest::Cdecl,
                              uint32_t(uint32_t m, uint32_t, int32_t)>
    kMatrix43SetAxisRotation;

}  // namespace math
