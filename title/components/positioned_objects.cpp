// Positioned effect objects and the spawning of effect objects by kind.
#include "title/components/positioned_objects.h"

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "title/components/effect_routines.h"
#include "title/components/effect_support.h"
#include "title/components/entries.h"
#include "title/components/object_vtable.h"
#include "title/components/segment_effects.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"
#include "title/components/stand_in_templates.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The class's name and constants stand in for the image's.
GUEST_STAND_IN_TEXT(kPositionedObjectName, 14, 0xA0800, "PositionedObject");
// Found in the image: the name PositionedObject's constructor hands the GameObject constructor.
GUEST_LOCATE(kPositionedObjectName, 0, guest::CallArgument(0xEEC81, 0x5D65A, 1, 0).Of(1));
GUEST_STAND_IN_VALUE(float, kPositionedSpriteDepth, 14, 0xA0820, 1.0f);
GUEST_STAND_IN_VALUE(float, kPositionedFadeSpriteDepth, 14, 0xA0824, 1.0f);
GUEST_STAND_IN_VALUE(float, kPositionedSizeS1, 14, 0xA0828, 1.0f);
GUEST_STAND_IN_VALUE(float, kPositionedSizeS2, 14, 0xA082C, 1.5f);
GUEST_STAND_IN_VALUE(float, kPositionedSizeS3, 14, 0xA0830, 2.0f);
GUEST_STAND_IN_VALUE(float, kPositionedReach, 14, 0xA084C, 5.0f);
GUEST_STAND_IN_VALUE(float, kPositionedSegmentParamA, 14, 0xA0850, 1.0f);
GUEST_STAND_IN_VALUE(float, kPositionedSegmentParamB, 14, 0xA0854, 1.0f);
GUEST_STAND_IN_VALUE(float, kPositionedRingHeight, 14, 0xA0860, 0.0f);
GUEST_STAND_IN_VALUE(float, kPositionedFixedRing, 14, 0xA0864, 3.0f);
GUEST_STAND_IN_VALUE(float, kPositionedFixedHeight, 14, 0xA0868, 0.0f);
GUEST_STAND_IN_TEMPLATES(kCloudTemplate, 14, 0xA0880, 1);
GUEST_STAND_IN_TEMPLATES(kJitterCloudTemplate, 14, 0xA08E0, 1);
GUEST_STAND_IN_TEMPLATES(kGrowingRingTemplate, 14, 0xA0940, 1);
GUEST_STAND_IN_TEMPLATES(kFixedRingTemplate, 14, 0xA09A0, 1);

constexpr guest::Global<int32_t, 0x2AFD58> kPositionedGameTick;

// Products and sums pass through here one at a time, since rounding just once at the end can give
// a different last bit.
double PRnd(const X86Context& c, double v) { return fpu::Round(c, v); }

Ptr<PositionedObject> Positioned(uint32_t self) { return Ptr<PositionedObject>(self); }

Vec3f PositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object));
}

Vec3f Plus(const X86Context& c, const Vec3f& p, const Vec3f& v, double k) {
  return {float(PRnd(c, double(p.x) + PRnd(c, double(v.x) * k))), float(PRnd(c, double(p.y) + PRnd(c, double(v.y) * k))),
          float(PRnd(c, double(p.z) + PRnd(c, double(v.z) * k)))};
}

void Sprite(X86Context& c, const Vec3f& p, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t alpha,
            uint32_t image) {
  // image is the address of a word that holds the image, so it is loaded afresh for each sprite.
  audio::kQueueSprite(c, p.x, p.y, p.z, depth, size, r, g, b, alpha, memory::Load32(image), 0, 0);
}

Ptr<Vec3f> TablePoint(uint32_t i) { return Ptr<Vec3f>(PositionedPointTable + 12 * i); }

// Emits one particle per table point at p + point x radius, then lowers the point for the next
// pass. The table is shared, so each live cloud lowers the points for the others as well.
void Cloud(X86Context& c, uint32_t self, const Vec3f& p, bool jitter) {
  // Update has already counted, so 1 means the first update. The refill also replaces the points
  // under any older cloud.
  if (Positioned(self)->frameCount == 1)
    for (uint32_t i = 0; i < kPositionedPointCount; ++i) core::kRandomPointInUnitSphere(c, self, TablePoint(i).address);
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  for (uint32_t i = 0; i < kPositionedPointCount; ++i) {
    Vec3f at = Plus(c, p, *TablePoint(i), Positioned(self)->radius);
    if (jitter) {
      math::kRandomVector3(c, v.address);
      at = Plus(c, at, *v, kPositionedJitter());
    }
    EmitParticleStill(c, jitter ? kJitterCloudTemplate : kCloudTemplate, at);
    // The sink applies to the unscaled point, so its effect on the emitted height grows with the
    // radius: at radius 2 a sink of 0.01 lowers the particle by 0.02.
    TablePoint(i)->z = float(PRnd(c, double(TablePoint(i)->z) - kPositionedSink()));
  }
}

void CloudSegment(X86Context& c, uint32_t self, const Vec3f& p) {
  guest::StackFrame frame(c);
  auto r = frame.New<Vec3f>();
  auto first = frame.New<Vec3f>();
  auto second = frame.New<Vec3f>();
  core::kRandomPointInUnitSphere(c, self, r.address);
  *first = Plus(c, p, *r, kPositionedReach());
  *second = p;
  SegmentEffectManager::AddSegment(c, GetSegmentEffectManager(c), first.address, second.address, 5, 150,
                                   kPositionedSegmentParamA(), kPositionedSegmentParamB(), 255, 100, 120, 0);
}

const dispatch::OwnedVtable kPositionedObjectTable = GameObjectTable(
    "PositionedObject", {{core::kSlotDelete, &guest::Thunk<&PositionedObject::DeletingDestructor, Thiscall>},
                         {core::kSlotUpdate, &guest::Thunk<&PositionedObject::Update, Thiscall>}});

}  // namespace

uint32_t PositionedObject::Construct(X86Context& c, uint32_t self, uint32_t position, int32_t mode) {
  const Vec3f p = memory::Ref<Vec3f>(position);
  core::kGameObjectConstruct(c, self, kPositionedObjectName, p.x, p.y, p.z, 0);
  Ptr<PositionedObject> o = self;
  // Stored after the base constructor has run, so that this class's table is the one that remains.
  o->base.vtable = kPositionedObjectTable.address();
  o->mode = mode;
  o->frameCount = 0;
  o->radius = 0.0f;
  // The mask has 64 bits but the new flags lie in the low half; the high half is handed back as it
  // was read.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200200u, uint32_t(mask >> 32));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(kPositionedObjectConstructAt, PositionedObject::Construct, guest::Thiscall);

void PositionedObject::Update(X86Context& c, uint32_t self) {
  Ptr<PositionedObject> o = self;
  // Counting comes first: the visuals see 1 on the first update, which Cloud needs to fill its
  // table and the fade uses as its first step.
  o->frameCount = o->frameCount + 1;
  const Vec3f p = PositionOf(c, self);
  // Stays -1 for mode 5, which retires by radius, and for unknown modes, which draw nothing and do
  // not retire here.
  int32_t retireAfter = -1;
  switch (o->mode) {
    case 0:
      Cloud(c, self, p, false);
      // The global tick decides, not frameCount, so mode 0 objects updated on the same tick add
      // their segments together.
      if (kPositionedGameTick.Get() % 20 == 0) CloudSegment(c, self, p);
      // Grown after the emission, so the first update puts the points at p itself, with radius 0.
      o->radius = float(PRnd(c, double(o->radius) + kPositionedCloudGrowth()));
      retireAfter = 60;
      break;
    case 1:
      Cloud(c, self, p, true);
      o->radius = float(PRnd(c, double(o->radius) + kPositionedJitterCloudGrowth()));
      retireAfter = 60;
      break;
    case 2:
      Sprite(c, p, kPositionedSpriteDepth(), kPositionedSizeS1(), 200, 200, 0, 50, kFirstSpriteImage);
      retireAfter = 12;
      break;
    case 3:
      Sprite(c, p, kPositionedSpriteDepth(), kPositionedSizeS1(), 64, 128, 200, 50, kFirstSpriteImage);
      retireAfter = 12;
      break;
    case 4:
      Sprite(c, p, kPositionedSpriteDepth(), kPositionedSizeS2(), 200, 128, 64, 50, kFirstSpriteImage);
      retireAfter = 12;
      break;
    case 5: {
      o->radius = float(PRnd(c, double(o->radius) + kPositionedRingGrowth()));
      // Retiring does not skip the ring: the last one is still emitted below. With a growth of 0.5
      // and a limit of 10 this is the 20th update.
      if (o->radius >= kPositionedRingLimit()) core::kGameObjectRetire(c, self);
      const double r = o->radius;
      // 30 steps of 2184 make 65520, just short of the 65536 units of a full turn, so the ring
      // closes without a doubled point.
      for (int32_t angle = 0, i = 0; i < 30; ++i, angle += 2184) {
        const Vec3f at{float(PRnd(c, double(p.x) + PRnd(c, math::kCosAngle16(c, angle) * r))),
                       float(PRnd(c, double(p.y) + PRnd(c, math::kSinAngle16(c, angle) * r))),
                       float(PRnd(c, double(p.z) + PRnd(c, r * kPositionedRingHeight())))};
        EmitParticleStill(c, kGrowingRingTemplate, at);
        EmitParticleStill(c, kGrowingRingTemplate, at);
      }
      break;
    }
    case 6:
      // Gives 16 angles, from 2000 to 63425; the next one, 67520, is past the bound.
      for (int32_t angle = 2000; angle <= 65533; angle += 4095) {
        const double ring = kPositionedFixedRing();
        // The height is used as an absolute z here, whereas mode 5 adds its height to p.z.
        const Vec3f at{float(PRnd(c, double(p.x) + PRnd(c, math::kCosAngle16(c, angle) * ring))),
                       float(PRnd(c, double(p.y) + PRnd(c, math::kSinAngle16(c, angle) * ring))), kPositionedFixedHeight()};
        EmitParticleStill(c, kFixedRingTemplate, at);
      }
      retireAfter = 60;
      break;
    case 7: {
      // A step of 0.05 and an alpha of 128 give 121 on the first update (121.6 truncated) and 0 on
      // the 20th, the one that retires the object.
      const double fade = PRnd(c, 1.0 - PRnd(c, double(o->frameCount) * kPositionedFadeStep()));
      const int32_t alpha = fpu::Truncate(PRnd(c, double(kPositionedFadeAlpha()) * fade));
      Sprite(c, p, kPositionedFadeSpriteDepth(), kPositionedSizeS3(), 176, 120, 76, alpha, kSecondSpriteImage);
      retireAfter = 19;
      break;
    }
    default:
      break;
  }
  // The comparison is strict, so a limit of 12 draws 13 times: the 13th update draws and then
  // retires.
  if (retireAfter >= 0 && o->frameCount > retireAfter) core::kGameObjectRetire(c, self);
}

uint32_t PositionedObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Positioned(self)->base.vtable = kPositionedObjectTable.address();
  core::kGameObjectDestroy(c, self);
  // Bit 0 asks for the memory to be freed as well; without it the storage stays with the caller.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

void SpawnEffectObjects(X86Context& c, uint32_t, uint32_t creator, uint32_t position, uint32_t direction,
                        int32_t kind, uint32_t extra) {
  int32_t count = 1;
  double spread = 0.0;
  if (kind == 8) count = 5, spread = kSpreadD8();
  if (kind == 11) count = 15, spread = kSpreadD11();
  if (kind == 24) count = 10, spread = kSpreadD11();
  const Vec3f p = memory::Ref<Vec3f>(position);
  guest::StackFrame frame(c);
  auto base = frame.New<Vec3f>();
  auto r = frame.New<Vec3f>();
  for (int32_t i = 0; i < count; ++i) {
    Vec3f d = memory::Ref<Vec3f>(direction);
    if (count > 1) {
      if (kind == 8) {
        // Kind 8 spreads around the creator's direction and ignores the one passed in.
        camera::kDirectionFromAngle16(c, creator, base.address);
        d = *base;
      }
      // Drawn before the allocation, so an object that cannot be allocated still uses up a draw.
      math::kRandomInUnitSphere(c, r.address);
      d = Plus(c, d, *r, spread);
    }
    const uint32_t object = core::kOperatorNew(c, kEffectObjectBytes);
    // A failed allocation costs just this object; the loop goes on with the next.
    if (!object) continue;
    kEffectObjectConstructAt(c, object, creator, p.x, p.y, p.z, d.x, d.y, d.z, kind, extra);
  }
}
GUEST_ROUTINE(kSpawnEffectObjectsAt, SpawnEffectObjects, guest::Thiscall);

}  // namespace components
