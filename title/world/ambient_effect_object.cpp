// AmbientEffectObject: construction and registration, the property read that sets the two
// emitter templates, and the step that emits around the viewer and runs the wind and event
// timers.

#include "title/world/ambient_effect_object.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/world/small_world_routines.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using U = uint32_t;

// The eight b bytes, the three w values as floats and the three c bytes go in after the template
// address. The last argument is 0 in the one call made here.
constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kAmbientReinit;
constexpr guest::EntryAddress<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kAmbientZeroVectorConstructor;

constexpr guest::ImageConstant<float, 0x1B4990> kAmbientHalf;
constexpr guest::ImageConstant<float, 0x1B49F8> kAmbientAhead;
constexpr guest::ImageConstant<float, 0x1B8498> kAmbientSpread1;
constexpr guest::ImageConstant<float, 0x1B5904> kAmbientLift1;
constexpr guest::ImageConstant<float, 0x1B58D8> kAmbientDrop1;
constexpr guest::ImageConstant<float, 0x1B4A54> kAmbientSpread2;
constexpr guest::ImageConstant<float, 0x1B4FD4> kAmbientFloorLift;
constexpr guest::Global<uint32_t, 0x2AFD58> kAmbientGameTick;
constexpr guest::Global<uint32_t, 0x2AFD54> kAmbientLevel;
constexpr guest::Global<uint16_t, 0x44F620> kAmbientWindAngle;
constexpr guest::Global<uint8_t, 0x44F622> kAmbientWindOn;
constexpr guest::Global<uint8_t, 0x2AFCDD> kAmbientLevelFlags;
constexpr guest::Global<uint8_t, 0x1DEFF8> kAmbientEmitting;
constexpr uint32_t kAmbientViewPosition = 0x44668C;
constexpr uint32_t kAmbientViewAxis[3] = {0x4466C0, 0x4466CC, 0x4466D8};
constexpr uint32_t kAmbientNameA = 0x1C2E58, kAmbientNameB = 0x1B4824;
constexpr uint32_t kAmbientBuiltBits = 0xA00200;

// The property keys of each emitter, in reading order: eight template bytes, three template
// values, three template bytes, then the eight motion words.
struct AmbientEmitterKeys {
  // Position in these arrays decides the field that is filled: b, w and c follow
  // AmbientEmitterDef, and motion follows the eight words of AmbientEmitterMotion from count to
  // wind. Reordering keys here swaps fields without any error.
  uint32_t b[8], w[3], c[3], motion[8];
};
constexpr AmbientEmitterKeys kAmbientKeys1 = {
    {0x1C2910, 0x1C290C, 0x1C2908, 0x1C2904, 0x1C2900, 0x1C28FC, 0x1C28F8, 0x1C28F4},
    {0x1C28F0, 0x1C28EC, 0x1C28E8},
    {0x1C28E4, 0x1C28E0, 0x1C28DC},
    {0x1C2E50, 0x1C2E48, 0x1C2E3C, 0x1C2E34, 0x1C2E28, 0x1C2E20, 0x1C2E14, 0x1C2E08}};
constexpr AmbientEmitterKeys kAmbientKeys2 = {
    {0x1C2E04, 0x1C2E00, 0x1C2DFC, 0x1C2DF8, 0x1C2DF4, 0x1C2DF0, 0x1C2DEC, 0x1C2DE8},
    {0x1C2DE4, 0x1C2DE0, 0x1C2DDC},
    {0x1C2DD8, 0x1C2DD4, 0x1C2DD0},
    {0x1C2DC8, 0x1C2DC0, 0x1C2DB4, 0x1C2DAC, 0x1C2DA0, 0x1C2D98, 0x1C2D8C, 0x1C2D80}};
constexpr uint32_t kAmbientUnusedKeys[9] = {0x1C2D44, 0x1C2D40, 0x1C2D3C, 0x1C2D38, 0x1C2D30,
                                            0x1C2D28, 0x1C2D20, 0x1C2D18, 0x1C2D14};

AmbientEffectObject& Ambient(uint32_t self) { return memory::Ref<AmbientEffectObject>(self); }
int32_t AmbientProperty(X86Context& c, uint32_t self, uint32_t key) { return core::kGetPropertyInt(c, self, key, 0); }

// (next random float - one half) x scale.
double AmbientSpread(X86Context& c, uint32_t self, double scale) {
  // Centres the draw on zero, so a draw between 0 and 1 gives at most half of scale either way:
  // with scale 2, a draw of 0.75 gives 0.5 and 0.125 gives -0.75. Each call takes exactly one
  // draw, so the order of calls decides which value gets which draw.
  return fpu::Round(c, fpu::Round(c, core::kNextRandomFloat(c, self) - kAmbientHalf()) * scale);
}
int32_t AmbientTruncate(double v) { return WorldTruncate32(v); }

void AmbientReinitTemplate(X86Context& c, uint32_t at, const AmbientEmitterDef& d) {
  // The w values are signed 16-bit integers turned into floats here, so a property of -3 arrives
  // as -3.0.
  kAmbientReinit(c, at, d.b[0], d.b[1], d.b[2], d.b[3], d.b[4], d.b[5], d.b[6], d.b[7], float(d.w[0]), float(d.w[1]),
                 float(d.w[2]), d.c[0], d.c[1], d.c[2], 0);
}

void AmbientReadEmitter(X86Context& c, uint32_t self, const AmbientEmitterKeys& keys, uint32_t defAt,
                        uint32_t templateAt, uint32_t motionAt) {
  // Properties are full integers but the def keeps only the low byte, so 0x101 is stored as 1.
  for (uint32_t i = 0; i < 8; ++i) memory::Store8(defAt + i, uint8_t(AmbientProperty(c, self, keys.b[i])));
  for (uint32_t i = 0; i < 3; ++i) memory::Store16(defAt + 8 + 2 * i, uint16_t(AmbientProperty(c, self, keys.w[i])));
  for (uint32_t i = 0; i < 3; ++i) memory::Store8(defAt + 14 + i, uint8_t(AmbientProperty(c, self, keys.c[i])));
  // Must follow the three loops above, because it reads the def back from the guest memory they
  // have just filled.
  AmbientReinitTemplate(c, templateAt, memory::Ref<AmbientEmitterDef>(defAt));
  // The motion words are stored at full width and take no part in the template. Update reads them
  // when it throws particles.
  for (uint32_t i = 0; i < 8; ++i) memory::Store32(motionAt + 4 * i, uint32_t(AmbientProperty(c, self, keys.motion[i])));
}

// One particle's velocity: the direction of the two random angles at a random speed, plus the
// wind factor along the wind angle.
math::Vec3f AmbientVelocity(X86Context& c, uint32_t self, const AmbientEmitterMotion& m, int32_t windAngle) {
  // The base angle keeps its low 16 bits as a signed value, so 0x10000 counts as 0, and the spread
  // is added after that cut. Angle A, angle B and speed each take one draw, in that order.
  const int32_t a = int32_t(int16_t(m.angleA)) + AmbientTruncate(AmbientSpread(c, self, double(m.angleASpread)));
  const int32_t b = int32_t(int16_t(m.angleB)) + AmbientTruncate(AmbientSpread(c, self, double(m.angleBSpread)));
  const double cosA = math::kCosAngle16(c, a), cosB = math::kCosAngle16(c, b), sinA = math::kSinAngle16(c, a), sinB = math::kSinAngle16(c, b);
  const double speed = fpu::Round(c, double(m.speed) + AmbientSpread(c, self, double(m.speedSpread)));
  math::Vec3f v;
  // Angle A turns the direction in the x-y plane and angle B tilts it towards z. With both at 0
  // the direction is (1, 0, 0), so a speed of 12 gives (12, 0, 0).
  v.x = float(fpu::Round(c, fpu::Round(c, cosA * cosB) * speed));
  v.y = float(fpu::Round(c, fpu::Round(c, sinA * cosB) * speed));
  v.z = float(fpu::Round(c, sinB * speed));
  const double windCos = math::kCosAngle16(c, windAngle), windSin = math::kSinAngle16(c, windAngle);
  // The wind is added after the speed has been applied, so it doesn't scale with speed and even a
  // particle of speed 0 drifts. It changes x and y only, and the global wind flag is not
  // consulted.
  v.x = float(fpu::Round(c, double(v.x) + fpu::Round(c, windCos * double(m.wind))));
  v.y = float(fpu::Round(c, double(v.y) + fpu::Round(c, windSin * double(m.wind))));
  return v;
}

}  // namespace

// Builds the base first, then the templates, then reads the properties, since the timers and the
// wind below are computed from normalTime, windOn and windAngle. Registration comes last, when
// every field it could expose has been set.
uint32_t AmbientEffectObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                        uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Has to come after the base constructor, so that this type's table is the one left in the
  // object's first word.
  memory::Store32(self, kAmbientEffectVtable);
  crt::kVectorConstructorIterator(c, self + offsetof(AmbientEffectObject, records), sizeof(AmbientRecord), 6,
                                   kAmbientZeroVectorConstructor);
  // Clears the first 36 of the 56 snapshot bytes. The whole area is handed to kSaveDrawSettings
  // further down.
  for (uint32_t i = 0; i < 9; ++i) memory::Store32(self + offsetof(AmbientEffectObject, snapshot) + 4 * i, 0);
  components::kInitDefault(c, self + offsetof(AmbientEffectObject, template1));
  components::kInitDefault(c, self + offsetof(AmbientEffectObject, template2));
  // Both templates must have been through kInitDefault by now, because this call reinitialises
  // them from the defs.
  ReadProperties(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // Adds bits to the low word and passes the high word back as it was: a low word of 0x10000
  // becomes 0xA10200.
  core::kSetStateMask(c, self, uint32_t(mask) | kAmbientBuiltBits, uint32_t(mask >> 32));
  core::kEnterListState10(c, self);

  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t at = self + offsetof(AmbientEffectObject, records) + sizeof(AmbientRecord) * i;
    memory::StoreF32(at, float(AmbientSpread(c, self, 2.0)));
    memory::StoreF32(at + 4, float(AmbientSpread(c, self, 2.0)));
    memory::StoreF32(at + 8, 0.0f);
    const int32_t r = core::kNextRandom(c, self);
    // For a non-negative r the time lies 120 to 239 ticks ahead. At tick 1000, r = 250 gives 1000
    // + 120 + 10 = 1130.
    memory::Store32(at + 12, kAmbientGameTick + 120 + uint32_t(r % 120));
  }

  core::kSaveDrawSettings(c, self + offsetof(AmbientEffectObject, snapshot));
  AmbientEffectObject& o = Ambient(self);
  o.eventPhase = 0;
  {
    const int32_t n = o.normalTime;
    const double draw = core::kNextRandomFloat(c, self);
    // The phase lasts half of normalTime plus a random share of all of it. With n = 9 and a draw
    // of 0.5 at tick 1000, the end is 1000 + 4 + 4 = 1008.
    o.eventEnd = kAmbientGameTick + uint32_t(n / 2) + uint32_t(AmbientTruncate(fpu::Round(c, draw * double(n))));
  }

  // The wind angle and flag are global, so each construction resets them for every ambient object,
  // and the one built last decides the starting wind.
  o.windSwitch = 0;
  kAmbientWindAngle = 0;
  kAmbientWindOn = 0;
  if (const int32_t w = o.windOn; w != 0) {
    kAmbientWindOn = 1;
    kAmbientWindAngle = uint16_t(o.windAngle);
    // The first switch falls between half and one and a half times w ahead. With w = 40 and a draw
    // of 0.25 at tick 1000, that is 1000 + 40 - 10 = 1030.
    o.windSwitch = kAmbientGameTick + uint32_t(w) + uint32_t(AmbientTruncate(AmbientSpread(c, self, double(w))));
  }

  const uint32_t objectName = memory::Ref<core::GameObject>(self).name;
  // The comparison ignores case, and the whole name has to match one of the two.
  o.enabled = (crt::kStricmp(c, objectName, kAmbientNameA) == 0 || crt::kStricmp(c, objectName, kAmbientNameB) == 0)
                  ? 1
                  : 0;

  // The table holds four list heads: a further object stays out of it (and out of the
  // enabling by name) instead of linking into the words behind the table.
  const uint32_t count = AmbientEffectCount;
  if (count >= kAmbientEffectSlots) {
    log::Print(log::kError, "objects: ambient effect object %08X left unregistered: the table holds %u", self,
               kAmbientEffectSlots);
    return self;
  }
  // Uses the count before it is raised, so the first object links into head 0 and each later one
  // into the head four bytes on.
  core::kLinkPair(c, kAmbientEffectHeads + 4 * count, self + offsetof(core::GameObject, referrers), self);
  AmbientEffectCount = count + 1;
  return self;
}
GUEST_ROUTINE(0xD8FFC, AmbientEffectObject::Construct, Thiscall);

// Reads each emitter as one block, which also rebuilds its template, then the wind, level flag and
// event settings. It writes settings only: the running timers, the phase and the global wind stay
// as they are.
void AmbientEffectObject::ReadProperties(X86Context& c, uint32_t self) {
  AmbientReadEmitter(c, self, kAmbientKeys1, self + offsetof(AmbientEffectObject, def1),
                     self + offsetof(AmbientEffectObject, template1), self + offsetof(AmbientEffectObject, motion1));
  AmbientReadEmitter(c, self, kAmbientKeys2, self + offsetof(AmbientEffectObject, def2),
                     self + offsetof(AmbientEffectObject, template2), self + offsetof(AmbientEffectObject, motion2));
  Ambient(self).windOn = AmbientProperty(c, self, 0x1C2D78);
  Ambient(self).windOff = AmbientProperty(c, self, 0x1C2D6C);
  Ambient(self).windAngle = AmbientProperty(c, self, 0x1C2D64);
  // Any non-zero property is stored as 1.
  Ambient(self).levelFlag = AmbientProperty(c, self, 0x1C2D5C) != 0 ? 1 : 0;
  Ambient(self).eventTime = AmbientProperty(c, self, 0x1C2D58);
  Ambient(self).normalTime = AmbientProperty(c, self, 0x1C2D50);
  Ambient(self).eventAngle = AmbientProperty(c, self, 0x1C2D48);
  for (uint32_t i = 0; i < 9; ++i) Ambient(self).unused[i] = AmbientProperty(c, self, kAmbientUnusedKeys[i]);
}
GUEST_ROUTINE(0xD838D, AmbientEffectObject::ReadProperties, Thiscall);

// Emits both emitters' particles around a point ahead of the viewer, then advances the wind timer,
// the level flag bit and the event timer. The particles come first, so their draws precede those
// of the timers.
void AmbientEffectObject::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // The vector lives on the guest stack because the normalise routine works on a guest address and
  // changes it in place.
  auto axisAt = frame.New<math::Vec3f>();
  *axisAt = {memory::LoadF32(kAmbientViewAxis[0]), memory::LoadF32(kAmbientViewAxis[1]),
             memory::LoadF32(kAmbientViewAxis[2])};
  math::kVec3Normalize(c, axisAt.address);
  const math::Vec3f view = memory::Ref<math::Vec3f>(kAmbientViewPosition);
  const math::Vec3f axis = *axisAt;
  const double ahead = kAmbientAhead();
  // A view at (100, 200, 50) looking along (0, 0, 2), with a distance of 10, gives (100, 200, 60).
  const math::Vec3f centre = {float(fpu::Round(c, double(view.x) + fpu::Round(c, double(axis.x) * ahead))),
                              float(fpu::Round(c, double(view.y) + fpu::Round(c, double(axis.y) * ahead))),
                              float(fpu::Round(c, double(view.z) + fpu::Round(c, double(axis.z) * ahead)))};
  // A disabled object leaves here with every global, timer and phase untouched, so its overdue
  // switches wait until it is enabled.
  if (Ambient(self).enabled == 0) return;
  // Stays 0 while this step runs and is set to 1 at the end. No return lies between the two
  // writes.
  kAmbientEmitting = 0;
  auto positionAt = frame.New<math::Vec3f>();
  auto velocityAt = frame.New<math::Vec3f>();

  const AmbientEmitterMotion m1 = Ambient(self).motion1;
  // A count of zero or less emits nothing and takes no draws.
  for (int32_t i = 0; i < m1.count; ++i) {
    // p is drawn first but moves y, while q moves x. Swapping the two declarations would change
    // the positions a given random sequence produces.
    const double p = AmbientSpread(c, self, 2.0), q = AmbientSpread(c, self, 2.0);
    const double k1 = kAmbientSpread1();
    const int32_t lift = core::kNextRandom(c, self) % 200;
    const double oz = fpu::Round(c, fpu::Round(c, double(kAmbientLift1()) + double(lift)) - kAmbientDrop1());
    *velocityAt = AmbientVelocity(c, self, m1, Ambient(self).windAngle);
    *positionAt = {float(fpu::Round(c, double(centre.x) + fpu::Round(c, q * k1))),
                   float(fpu::Round(c, double(centre.y) + fpu::Round(c, p * k1))),
                   float(fpu::Round(c, double(centre.z) + oz))};
    // Rebuilt from the def before each emit, so every particle starts from the stored parameters.
    AmbientReinitTemplate(c, self + offsetof(AmbientEffectObject, template1), Ambient(self).def1);
    script::kEmit(c, self + offsetof(AmbientEffectObject, template1), positionAt.address, velocityAt.address, 0.0f);
  }

  const AmbientEmitterMotion m2 = Ambient(self).motion2;
  for (int32_t i = 0; i < m2.count; ++i) {
    const double p = AmbientSpread(c, self, 2.0), q = AmbientSpread(c, self, 2.0);
    const double k4 = kAmbientSpread2();
    *velocityAt = AmbientVelocity(c, self, m2, Ambient(self).windAngle);
    math::Vec3f at = {float(fpu::Round(c, double(centre.x) + fpu::Round(c, q * k4))),
                      float(fpu::Round(c, double(centre.y) + fpu::Round(c, p * k4))), centre.z};
    // Height comes from the floor under the particle's own x and y, so x and y must be final
    // before this call, and centre.z is replaced.
    at.z = float(fpu::Round(c, scene::kFloorHeightAtPoint(c, kAmbientLevel, at.x, at.y) + kAmbientFloorLift()));
    *positionAt = at;
    AmbientReinitTemplate(c, self + offsetof(AmbientEffectObject, template2), Ambient(self).def2);
    script::kEmit(c, self + offsetof(AmbientEffectObject, template2), positionAt.address, velocityAt.address, 0.0f);
  }

  AmbientEffectObject& o = Ambient(self);
  // The comparison is strict, so the switch happens on the first step after the stored tick, not
  // on it.
  if (o.windSwitch < kAmbientGameTick) {
    const bool on = kAmbientWindOn != 0;
    bool switched = true;
    int32_t t = 0;
    // Covers turning on, and staying on when there is no off time. The second case renews the
    // timer and writes the angle again.
    if ((!on && o.windOn != 0) || (on && o.windOff == 0 && o.windOn != 0)) {
      kAmbientWindOn = 1;
      kAmbientWindAngle = uint16_t(o.windAngle);
      t = o.windOn;
    } else if (on && o.windOff != 0) {
      kAmbientWindOn = 0;
      t = o.windOff;
    } else {
      // Nothing to switch to, so windSwitch stays in the past and this test runs again each step
      // without taking a draw.
      switched = false;
    }
    if (switched)
      o.windSwitch = kAmbientGameTick + uint32_t(t) + uint32_t(AmbientTruncate(AmbientSpread(c, self, double(t))));
  }

  // Replaces bit 0 alone: 0x40 becomes 0x41 when levelFlag is set.
  kAmbientLevelFlags = uint8_t((kAmbientLevelFlags.Get() & ~1u) | (o.levelFlag != 0 ? 1u : 0u));

  // An eventTime of 0 keeps the cycle from ever starting a new phase.
  if (o.eventTime != 0 && o.eventEnd < kAmbientGameTick) {
    int32_t n = 0;
    bool changed = false;
    if (o.eventPhase == 0) {
      // The draw settings are captured on entering the event phase only, not on the way back to
      // normal.
      core::kSaveDrawSettings(c, self + offsetof(AmbientEffectObject, snapshot));
      o.eventPhase = 1;
      n = o.eventTime;
      changed = true;
    } else if (o.normalTime != 0) {
      o.eventPhase = 0;
      n = o.normalTime;
      changed = true;
    }
    if (changed) {
      const double draw = core::kNextRandomFloat(c, self);
      // Skipped when the phase did not change: with normalTime 0 the object stays in the event
      // phase and eventEnd stays expired.
      o.eventEnd = kAmbientGameTick + uint32_t(AmbientTruncate(fpu::Round(c, draw * double(n)))) + uint32_t(n / 2);
    }
  }
  kAmbientEmitting = 1;
}
GUEST_ROUTINE(0xD8945, AmbientEffectObject::Update, Thiscall);

}  // namespace world
