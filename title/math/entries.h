/*
 * Binds guest routine addresses to typed constants, so that a caller states the address, calling
 * convention and signature once and calls through the result. Objects cross the boundary as 32-bit
 * guest addresses in uint32_t, which means the compiler cannot tell a circle from a rectangle or
 * an input from an output; the parameter names carry that. Single-precision arguments are declared
 * float, while floating results are declared double. The address, the convention and the signature
 * have to agree with the routine, since a mismatch in one of them still compiles.
 */
#pragma once
// The guest entries of math routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace math {

// Takes y before x; both are floats, so swapped arguments compile. The result is 64 bits wide,
// while the angle parameters further down are int32_t, so passing it on narrows it.
inline constexpr guest::Entry<0x38BDE, guest::Cdecl, int64_t(float y, float x)> kAtan2Angle16;
inline constexpr guest::Entry<0x36E1C, guest::Cdecl, double(float y, float x)> kAtan2f;
inline constexpr guest::Entry<0x37E42, guest::Cdecl, uint32_t(uint32_t box, uint32_t other)> kBounds3fMerge;
// Takes and returns nothing, so a call can matter only through state outside its signature.
inline constexpr guest::Entry<0x39096, guest::Cdecl, void()> kBuildNoiseTable;
// On a hit, out receives the offset that moves the circle clear. With half size 1 along x, a
// circle of radius 1 centred at x = 0.5 is 0.5 from the face and gets 0.5 + 1 = 1.5 along +x.
// Centred beyond the face at x = 1.5 it gets 1 - 0.5 = 0.5. Past a corner the push follows the
// normalised corner offset, obtained through kVec2fNormalize.
inline constexpr guest::Entry<0x391A7, guest::Cdecl,
                              bool(uint32_t circle, uint32_t rect, uint32_t out)>
    kCircleRectPushOut;
// The third argument is a float here, not an output address as in the push-out entry. A larger
// extra makes a hit harder: a circle of radius 1 at the centre of a rectangle passes with 0.5 and
// fails with 1.0.
inline constexpr guest::Entry<0x3909B, guest::Cdecl,
                              bool(uint32_t circle, uint32_t rect, float extra)>
    kCircleRectTest;
// Thiscall passes the first argument in ecx, and the callee pops any stack arguments; with Cdecl
// the caller pops them. The wrong tag would hand over a stray register value or unbalance the
// stack.
inline constexpr guest::Entry<0x1467B, guest::Thiscall, uint32_t(uint32_t block)> kClearBlock48;
// The angle is an integer, as in the rotation entries, so a fractional value would lose its
// fraction on conversion.
inline constexpr guest::Entry<0x3748B, guest::Cdecl, double(int32_t angle)> kCosAngle16;
// The push in out moves a away from b, and out may be 0. Circles of radius 3 at (3, 4) and the
// origin are 5 apart and overlap by 1, giving (0.6, 0.8). Coinciding centres have no direction, so
// the push is the sum of the radii along +x. Circles that just touch answer false.
inline constexpr guest::Entry<0x3943F, guest::Cdecl,
                              bool(uint32_t a, uint32_t b, uint32_t out)>
    kDistanceTest2D;
inline constexpr guest::Entry<0x37531, guest::Cdecl,
                              double(uint32_t a, uint32_t b, uint32_t cArg)>
    kDotOfDifference;
inline constexpr guest::Entry<0x3755A, guest::Cdecl,
                              double(uint32_t a, uint32_t b, uint32_t cArg)>
    kDotOfDifference2D;
inline constexpr guest::Entry<0x14302, guest::Cdecl, double(float a, float b)> kFmodf;
inline constexpr guest::Entry<0x13C7C, guest::Thiscall, uint32_t(uint32_t self)> kGetWord44;
inline constexpr guest::Entry<0x36DAA, guest::Cdecl,
                              double(float t, float p0, float p1, float m0, float m1)>
    kHermiteInterpolate;
inline constexpr guest::Entry<0x13CB4, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t object)>
    kHitRecordConstruct;
inline constexpr guest::Entry<0x13CF1, guest::Thiscall, void(uint32_t self)> kHitRecordDestroy;
// ObjectHandle::InitFrom
inline constexpr guest::Entry<0x13C94, guest::Thiscall, uint32_t(uint32_t self, uint32_t target)> kInitFrom;
inline constexpr guest::Entry<0x37DB8, guest::Cdecl, double(int32_t position)> kInterpolateShortTable;
inline constexpr guest::Entry<0x14616, guest::Cdecl, double(float x)> kInvSqrtApprox;
// Matrix43::InvertRigid
inline constexpr guest::Entry<0x38972, guest::Cdecl, uint32_t(uint32_t out, uint32_t m)> kInvertRigid;
// Vec3f::LengthSquared
inline constexpr guest::Entry<0x1730D, guest::Thiscall, double(uint32_t self)> kLengthSquared;
inline constexpr guest::Entry<0x112A4, guest::Thiscall, uint32_t(uint32_t self)> kMatrix33Clear;
inline constexpr guest::Entry<0x37F36, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kMatrix33Multiply;
inline constexpr guest::Entry<0x3707C, guest::Cdecl, uint32_t(uint32_t m, float s)> kMatrix33Scale;
inline constexpr guest::Entry<0x36CC4, guest::Cdecl, uint32_t(uint32_t out)> kMatrix33SetIdentity;
inline constexpr guest::Entry<0x37578, guest::Cdecl,
                              uint32_t(uint32_t out, int32_t angle)>
    kMatrix33SetRotationZ;
inline constexpr guest::Entry<0x38A1E, guest::Cdecl, uint32_t(uint32_t out, uint32_t m)> kMatrix33Transpose;
// Returns nothing, unlike kInvertRigid with the same arguments, so the call cannot be nested as an
// argument to another.
inline constexpr guest::Entry<0x378C0, guest::Cdecl, void(uint32_t out, uint32_t src)> kMatrix43Invert;
inline constexpr guest::Entry<0x382AE, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kMatrix43Multiply;
inline constexpr guest::Entry<0x36D00, guest::Cdecl, uint32_t(uint32_t out)> kMatrix43SetIdentity;
inline constexpr guest::Entry<0x375C3, guest::Cdecl,
                              uint32_t(uint32_t out, float x, float y, float z, int32_t angle)>
    kMatrix43SetRotationZ;
inline constexpr guest::Entry<0x36E94, guest::Cdecl,
                              uint32_t(uint32_t m, float x, float y, float z)>
    kMatrix43TranslateLocal;
inline constexpr guest::Entry<0x36F2B, guest::Cdecl, uint32_t(uint32_t m, float s)> kMatrix44Scale3x3;
inline constexpr guest::Entry<0x36FB2, guest::Cdecl,
                              uint32_t(uint32_t m, float x, float y, float z)>
    kMatrix44TranslateLocal;
inline constexpr guest::Entry<0x3794F, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t src)>
    kMatrixToQuaternion;
// Matrix44::Multiply43By44
inline constexpr guest::Entry<0x381EE, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kMultiply43By44;
// Matrix44::MultiplyFull
inline constexpr guest::Entry<0x37FB3, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kMultiplyFull;
inline constexpr guest::Entry<0x13CAC, guest::Thiscall, void(uint32_t self)> kObjectHandleDestroy;
inline constexpr guest::Entry<0x13C80, guest::Thiscall, uint32_t(uint32_t self)> kObjectHandleInit;
// The handle is an ordinary stack argument here: this entry is Cdecl, while the two before it are
// Thiscall.
inline constexpr guest::Entry<0xD0246, guest::Cdecl, void(uint32_t handle, uint32_t target)> kObjectHandleSet;
// Matrix43::PostRotate
inline constexpr guest::Entry<0x385A1, guest::Cdecl,
                              uint32_t(uint32_t m, int32_t axis, int32_t angle)>
    kPostRotate;
inline constexpr guest::Entry<0x1436F, guest::Cdecl, double(float a, float b)> kPowf;
// Quaternion products do not commute, so exchanging a and b gives a different rotation in general.
inline constexpr guest::Entry<0x38AE4, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kQuaternionMultiply;
inline constexpr guest::Entry<0x373DD, guest::Cdecl, void(uint32_t q)> kQuaternionNormalize;
inline constexpr guest::Entry<0x37B18, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t q)>
    kQuaternionToMatrix33;
inline constexpr guest::Entry<0x37C5F, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t q)>
    kQuaternionToMatrix43;
inline constexpr guest::Entry<0xE7B8F, guest::Cdecl, uint32_t(uint32_t result)> kRandomInUnitSphere;
inline constexpr guest::Entry<0xE7AED, guest::Cdecl, uint32_t()> kRandomNext;
inline constexpr guest::Entry<0xE7C24, guest::Cdecl, uint32_t(uint32_t result)> kRandomVector3;
// Returns the parameter along d, not a distance: from z = 4 with d = (0, 0, -2), the plane z = 0
// answers 2. A parallel ray or one heading away answers -1, and a start on the plane answers 0, so
// a miss must be tested as negative.
inline constexpr guest::Entry<0x38C01, guest::Cdecl,
                              double(uint32_t p, uint32_t d, uint32_t q, uint32_t n)>
    kRayPlaneIntersect;
// The push moves a out of b; out may be 0. A square of half size 0.5 at x = 1.2 reaches back to
// 0.7, so against a side at x = 1 it gets 0.3 along +x. When the edges cross with no corner inside
// either rectangle, the bounding radii decide, and the push can be far larger than the overlap.
inline constexpr guest::Entry<0x39552, guest::Cdecl,
                              bool(uint32_t a, uint32_t b, uint32_t out)>
    kRectRectTest;
inline constexpr guest::Entry<0x528A8, guest::Cdecl, uint32_t(uint32_t head)> kReleaseLinks;
// Matrix43::RotateAboutAxis
inline constexpr guest::Entry<0x3836A, guest::Cdecl,
                              uint32_t(uint32_t m, int32_t axis, int32_t angle)>
    kRotateAboutAxis;
// Matrix33::ScaleRows
inline constexpr guest::Entry<0x37103, guest::Cdecl,
                              uint32_t(uint32_t m, float sx, float sy, float sz)>
    kScaleRows;
// Trust the boolean, not a changed outT. Moving from x = -4 by 2 towards a unit circle at the
// origin writes 1.5 and answers false, because the contact lies beyond the end. A zero move
// answers false and leaves outT alone. A start inside reports the exit.
inline constexpr guest::Entry<0x39BBF, guest::Cdecl,
                              bool(uint32_t seg, uint32_t circle, uint32_t outT)>
    kSegmentCircleTest;
// outPoint is the middle of the side hit; the contact itself is start + t * d. Moving from x = -5
// by 8 into a side at x = -1 gives t = 0.5 and the outward normal (-1, 0). A move of only 2
// answers false but still writes t = 2.
inline constexpr guest::Entry<0x39D1C, guest::Cdecl,
                              bool(uint32_t seg, uint32_t rect, uint32_t outT, uint32_t outNormal,
                                   uint32_t outPoint)>
    kSegmentRectTest;
// Matrix43::SetAxesAndTranslation
inline constexpr guest::Entry<0x36E37, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t src, float x, float y, float z)>
    kSetAxesAndTranslation;
// Quaternion::SetAxisAngle
inline constexpr guest::Entry<0x38A6A, guest::Cdecl,
                              uint32_t(uint32_t out, int32_t angle, float x, float y, float z)>
    kSetAxisAngle;
// Bounds3f::SetEmpty
inline constexpr guest::Entry<0x37F04, guest::Cdecl, uint32_t(uint32_t box)> kSetEmpty;
// Matrix43::SetFromDirection
inline constexpr guest::Entry<0x38CF2, guest::Cdecl,
                              uint32_t(uint32_t out, float px, float py, float pz, float dx, float dy,
                                       float dz, float scale)>
    kSetFromDirection;
// Vec3f::SetRandomInUnitSphere
inline constexpr guest::Entry<0xE7B09, guest::Thiscall, void(uint32_t self)> kSetRandomInUnitSphere;
// Matrix43::SetRotationZScale
inline constexpr guest::Entry<0x3762E, guest::Cdecl,
                              uint32_t(uint32_t out, float x, float y, float z, int32_t angle, float scale)>
    kSetRotationZScale;
// Matrix43::SetTransform
inline constexpr guest::Entry<0x38E4F, guest::Cdecl,
                              uint32_t(uint32_t out, float x, float y, float z, int32_t angleZ,
                                       int32_t angleY, int32_t angleX, float scale)>
    kSetTransform;
// Matrix43::SetTranslation
inline constexpr guest::Entry<0x3769C, guest::Cdecl,
                              uint32_t(uint32_t out, float x, float y, float z)>
    kSetTranslation;
inline constexpr guest::Entry<0x37520, guest::Cdecl, double(int32_t angle)> kSinAngle16;
// Matrix43::TransformPoint
inline constexpr guest::Entry<0x37252, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t m, uint32_t v)>
    kTransformPoint;
// Returns a double, unlike kTransformVector with the same arguments. Cdecl leaves that on the x87
// stack, so the declared type matters even when the number is unused.
inline constexpr guest::Entry<0x37190, guest::Cdecl,
                              double(uint32_t out, uint32_t m, uint32_t v)>
    kTransformPoint44;
inline constexpr guest::Entry<0x372FB, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t m, uint32_t v)>
    kTransformVector;
inline constexpr guest::Entry<0x388D8, guest::Cdecl,
                              uint32_t(uint32_t out, uint32_t m, uint32_t v)>
    kTransformVectorTransposed;
inline constexpr guest::Entry<0x39034, guest::Cdecl,
                              int32_t(int32_t current, int32_t target, float rate, float minStep,
                                      float maxStep)>
    kTurnTowardsAngle16;
// Writes the unit vector to result and not to self; the corner case of kCircleRectPushOut relies
// on it.
inline constexpr guest::Entry<0x37395, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t result)>
    kVec2fNormalize;
inline constexpr guest::Entry<0x11343, guest::Cdecl, double(uint32_t a, uint32_t b)> kVec3Distance;
inline constexpr guest::Entry<0x1139B, guest::Cdecl, double(uint32_t a, uint32_t b)> kVec3DistanceSquared;
inline constexpr guest::Entry<0x112B8, guest::Cdecl, double(uint32_t v)> kVec3Length;
inline constexpr guest::Entry<0x112FF, guest::Cdecl, double(uint32_t v)> kVec3Normalize;
// The destination comes first, and exchanging a and b negates a cross product.
inline constexpr guest::Entry<0x16B25, guest::Cdecl,
                              uint32_t(uint32_t result, uint32_t a, uint32_t b)>
    kVec3fCross;
// Here the destination comes last, the opposite of kVec3fCross.
inline constexpr guest::Entry<0x1732C, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t result)>
    kVec3fNormalize;

}  // namespace math
