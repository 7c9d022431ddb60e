/*
 * Runs a short text that hangs at a world point and disappears by itself. Construct copies the
 * texts into the object and derives its lifetime from the kind; Update counts that lifetime down,
 * lowers alpha near the end and retires the object; Draw picks colour and lift from kind and flag,
 * projects the position and prints the text. Draw's gates do not stop Update, so a hidden text
 * still ages.
 */
#include "title/effects/floating_texts.h"

#include <string>

#include "host/runtime/fpu.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B7AD0> kTextLift;
constexpr guest::ImageConstant<float, 0x1B4948> kTextKind1Lift;
constexpr guest::ImageConstant<float, 0x1B4994> kTextKind2Lift;
constexpr guest::ImageConstant<float, 0x1B3D70> kTextOne;

double TRnd(const X86Context& c, double v) { return fpu::Round(c, v); }

// Masking to 16 bits first keeps the remainder non-negative, so the result lies in -30 to 29: a
// low half of 75 gives -15, and 59 gives 29.
int32_t ScreenOffset(X86Context& c, uint32_t self) {
  return int32_t(uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 60 - 30;
}

// A UTF-16 text cut to what the field holds.
void CopyWideText(uint32_t to, uint32_t from) {
  // At most 16 units are copied, leaving index 16 of the 17-unit field for the terminator.
  uint32_t n = 0;
  while (n < kFloatingTextWideMax) {
    const uint16_t unit = memory::Load16(from + 2 * n);
    if (!unit) break;
    memory::Store16(to + 2 * n, unit);
    ++n;
  }
  memory::Store16(to + 2 * n, 0);
}

// Asks the object through its virtual slot on each call; offset is in bytes, so 0, 4 and 8 select
// x, y and z.
float PositionComponent(X86Context& c, uint32_t self, uint32_t offset) {
  const uint32_t p = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(self, core::kSlotPosition), self);
  return memory::LoadF32(p + offset);
}

}  // namespace

// valueB comes before valueA in the arguments, the reverse of their order in the object.
uint32_t FloatingTextObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t text,
                                       uint32_t flag, float valueB, float valueA, int32_t kind, uint32_t wideText) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  Ptr<FloatingTextObject> o = self;
  o->base.vtable = kFloatingTextVtable;
  steps::AddLowStateBits(c, self, 0x4800200u);
  // The texts are cut to their fields, and the wide one starts empty so that a draw never
  // reads an unset field.
  o->noNarrowText = 0;
  o->wideText[0] = 0;
  if (!text)
    o->noNarrowText = 1;
  else
    memory::WriteGuestCString(self + offsetof(FloatingTextObject, text),
                              memory::ReadGuestCString(text, kFloatingTextNarrowMax), kFloatingTextNarrowMax + 1);
  if (wideText) CopyWideText(self + offsetof(FloatingTextObject, wideText), wideText);
  o->flag = uint8_t(flag);
  o->valueB = valueB;
  o->valueA = valueA;
  o->kind = kind;
  // Two draws from the same generator, x first; swapping them would swap the offsets.
  o->offsetX = ScreenOffset(c, self);
  o->offsetY = ScreenOffset(c, self);
  o->base.drawRadius = 240;
  core::kEnterListState10(c, self);
  int32_t life;
  if (kind == 1 || kind == 2) {
    life = 180;
  } else if (kind == 0) {
    life = 30;
  } else {
    // Other kinds encode a lifetime and are stored as 0: 3 lives 60 updates and 5 lives 180, while
    // -1 gives -180 and is retired by its first update.
    o->kind = 0;
    life = kind * 60 - 120;
  }
  o->life = int16_t(life);
  o->alpha = 128;
  return self;
}
GUEST_ROUTINE(0x3EED0, FloatingTextObject::Construct, guest::Thiscall);

void FloatingTextObject::Update(X86Context& c, uint32_t self) {
  Ptr<FloatingTextObject> o = self;
  // Tested before the decrement, so the update that finds life at 30 is the first to fade. Thirty
  // steps of 3 take alpha from 128 to 38 at retirement, not to 0.
  if (o->life <= 30) {
    o->alpha = int16_t(o->alpha - 3);
    if (o->alpha < 0) o->alpha = 0;
  }
  o->life = int16_t(o->life - 1);
  if (o->life <= 0) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0x3EFFC, FloatingTextObject::Update, guest::Thiscall);

void FloatingTextObject::Draw(X86Context& c, uint32_t self) {
  if (!memory::Load32(kFloatingTextEnabledWord) || memory::Load32(kFloatingTextOverlayWord) ||
      memory::Load8(kFloatingTextPauseByte) || core::kIsStateNot123Or7(c, memory::Load32(kFloatingTextViewStateWord)))
    return;
  Ptr<FloatingTextObject> o = self;
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  p->x = PositionComponent(c, self, 0);
  p->y = PositionComponent(c, self, 4);
  p->z = float(TRnd(c, double(PositionComponent(c, self, 8)) + kTextLift()));
  uint32_t colour;
  if (o->kind == 1) {
    colour = 0x602060;
    // Stored in the object, so the random horizontal offset is lost from the first draw on;
    // offsetY stays random.
    o->offsetX = 5;
    p->z = float(TRnd(c, double(p->z) + kTextKind1Lift()));
  } else if (o->kind == 2 && !o->flag) {
    colour = 0x406E40;
    o->offsetX = 5;
    p->z = float(TRnd(c, double(p->z) + kTextKind2Lift()));
  } else if (o->kind == 2) {
    colour = 0x008080;
  } else {
    colour = o->flag ? 0x008080 : 0x323C3C;
  }
  // Alpha becomes the top byte of the colour. Update's floor of 0 matters here, as -1 would turn
  // into 0xFF.
  script::kSetTextStyle(c, state::DefaultFont, 5, colour | uint32_t(int32_t(o->alpha)) << 24, -1);
  auto q = frame.New<Vec3f>();
  // The transform returns w and leaves the point undivided, hence the division below.
  const double w = math::kTransformPoint44(c, q.address, kFloatingTextViewProjection, p.address);
  const double inverse = TRnd(c, double(kTextOne()) / w);
  q->x = float(TRnd(c, double(q->x) * inverse));
  q->y = float(TRnd(c, double(q->y) * inverse));
  q->z = float(TRnd(c, double(q->z) * inverse));
  // Truncation comes before the offsets are added, so -7.75 counts as -7 on either side of the
  // screen centre.
  const int32_t sx = fpu::Truncate(q->x) + o->offsetX + (core::kGetDisplayWidth(c) >> 1);
  const int32_t sy = fpu::Truncate(q->y) + o->offsetY + (core::kGetDisplayHeight(c) >> 1);
  if (!o->noNarrowText)
    mainloop::kDrawTextCentered(c, sx, sy, self + offsetof(FloatingTextObject, text), 10000);
  else
    mainloop::kDrawWTextCentered(c, sx, sy, self + offsetof(FloatingTextObject, wideText), 10000);
  platform::kQueueStateCommand(c);
}
GUEST_ROUTINE(0x3F03A, FloatingTextObject::Draw, guest::Thiscall);

}  // namespace effects
