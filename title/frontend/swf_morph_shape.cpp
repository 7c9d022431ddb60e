#include "title/frontend/swf_morph_shape.h"

#include "host/runtime/memory.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"

namespace frontend {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfCharacterConstructAt, Thiscall, uint32_t(uint32_t self, int32_t kind, uint16_t id)>
    kMorphCharacterConstruct;
constexpr Entry<kSwfCharacterDestructAt, Thiscall, uint32_t(uint32_t self, uint32_t flags)> kMorphCharacterDestruct;
constexpr Entry<kSwfShapeConstructAt, Thiscall, uint32_t(uint32_t self, int32_t kind, uint16_t id)>
    kMorphShapeConstruct;
constexpr Entry<kSwfShapeDestructAt, Thiscall, void(uint32_t self)> kMorphShapeDestruct;
constexpr Entry<0x17F0B0, guest::Stdcall, uint32_t(uint32_t resource)> kMorphReleaseResource;

const dispatch::OwnedVtable kSwfMorphShapeTable = SwfCharacterTable(
    "SwfMorphShape",
    {{kSwfSlotDelete, &guest::Thunk<&SwfMorphShapeOps::DeletingDestructor, Thiscall>},
     {kSwfSlotNewPart, &guest::Thunk<&SwfMorphShapeOps::NewPart, Thiscall>},
     {kSwfSlotMoveTo, &guest::Thunk<&SwfMorphShapeOps::MoveTo, Thiscall>},
     {kSwfSlotLineTo, &guest::Thunk<&SwfMorphShapeOps::LineTo, Thiscall>},
     {kSwfSlotCurveControl, &guest::Thunk<&SwfMorphShapeOps::SetControlPoint, Thiscall>},
     {kSwfSlotCurveTo, &guest::Thunk<&SwfMorphShapeOps::CurveTo, Thiscall>},
     {kSwfShapeSlotFillColorCount, &guest::Thunk<&SwfMorphShapeOps::SetHasFill, Thiscall>},
     {kSwfShapeSlotLineStyleCount, &guest::Thunk<&SwfMorphShapeOps::SetHasLine, Thiscall>},
     {kSwfShapeSlotFillChange, &guest::Thunk<&SwfMorphShapeOps::OnFillChange, Thiscall>}});

SwfMorphShape& Morph(uint32_t self) { return memory::Ref<SwfMorphShape>(self); }

void ForwardPen(X86Context& c, uint32_t self, uint32_t slot, float x, float y) {
  const uint32_t target = Morph(self).builderTarget;
  guest::CallAt<Thiscall, void(uint32_t, float, float)>(c, SwfCharacterSlotAddress(target, slot), target, x, y);
}

}  // namespace

uint32_t SwfMorphShapeOps::Vtable() { return kSwfMorphShapeTable.address(); }

uint32_t SwfMorphShapeOps::Construct(X86Context& c, uint32_t self, uint16_t id) {
  kMorphCharacterConstruct(c, self, kSwfMorphShape, id);
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfMorphShape) - sizeof(SwfCharacter));
  kMorphShapeConstruct(c, self + kSwfMorphStartShape, kSwfShape, 0);
  kMorphShapeConstruct(c, self + kSwfMorphEndShape, kSwfShape, 0);
  SwfMorphShape& m = Morph(self);
  m.base.vtable = kSwfMorphShapeTable.address();
  m.builderTarget = self + kSwfMorphStartShape;
  m.fillColorStart = m.fillColorEnd = 0xFF000000u;
  m.lineColorStart = m.lineColorEnd = 0xFF000000u;
  return self;
}
GUEST_ROUTINE(kSwfMorphConstructAt, SwfMorphShapeOps::Construct, Thiscall);

void SwfMorphShapeOps::NewPart(X86Context& c, uint32_t self) {
  Morph(self).skipEdges = 0;
  const uint32_t target = Morph(self).builderTarget;
  guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(target, kSwfSlotNewPart), target);
}
GUEST_ROUTINE(kSwfMorphNewPartAt, SwfMorphShapeOps::NewPart, Thiscall);

void SwfMorphShapeOps::MoveTo(X86Context& c, uint32_t self, float x, float y) {
  Morph(self).skipEdges = 0;
  ForwardPen(c, self, kSwfSlotMoveTo, x, y);
}
GUEST_ROUTINE(kSwfMorphMoveToAt, SwfMorphShapeOps::MoveTo, Thiscall);

void SwfMorphShapeOps::LineTo(X86Context& c, uint32_t self, float x, float y) {
  if (Morph(self).skipEdges == 0) ForwardPen(c, self, kSwfSlotLineTo, x, y);
}
GUEST_ROUTINE(kSwfMorphLineToAt, SwfMorphShapeOps::LineTo, Thiscall);

void SwfMorphShapeOps::SetControlPoint(X86Context& c, uint32_t self, float x, float y) {
  if (Morph(self).skipEdges == 0) ForwardPen(c, self, kSwfSlotCurveControl, x, y);
}
GUEST_ROUTINE(kSwfMorphSetControlPointAt, SwfMorphShapeOps::SetControlPoint, Thiscall);

void SwfMorphShapeOps::CurveTo(X86Context& c, uint32_t self, float x, float y) {
  if (Morph(self).skipEdges == 0) ForwardPen(c, self, kSwfSlotCurveTo, x, y);
}
GUEST_ROUTINE(kSwfMorphCurveToAt, SwfMorphShapeOps::CurveTo, Thiscall);

void SwfMorphShapeOps::SetHasFill(uint32_t self, int32_t count) { Morph(self).hasFill = int16_t(count); }
GUEST_ROUTINE(kSwfMorphSetHasFillAt, SwfMorphShapeOps::SetHasFill, Thiscall);

void SwfMorphShapeOps::SetHasLine(uint32_t self, int32_t count) { Morph(self).hasLine = int16_t(count); }
GUEST_ROUTINE(kSwfMorphSetHasLineAt, SwfMorphShapeOps::SetHasLine, Thiscall);

// A fill change in the start edges of a shape with a line: the edges up to the next move
// or part are dropped.
void SwfMorphShapeOps::OnFillChange(uint32_t self) {
  if (Morph(self).hasLine != 0) Morph(self).skipEdges = 1;
}
GUEST_ROUTINE(kSwfMorphOnFillChangeAt, SwfMorphShapeOps::OnFillChange, Thiscall);

void SwfMorphShapeOps::SetFillColors(uint32_t self, uint32_t start, uint32_t end) {
  Morph(self).fillColorStart = start;
  Morph(self).fillColorEnd = end;
}
GUEST_ROUTINE(kSwfMorphSetFillColorsAt, SwfMorphShapeOps::SetFillColors, Thiscall);

void SwfMorphShapeOps::SetLineColors(uint32_t self, uint32_t start, uint32_t end) {
  Morph(self).lineColorStart = start;
  Morph(self).lineColorEnd = end;
  if (start == 0 && end == 0) Morph(self).hasLine = 0;  // no outline
}
GUEST_ROUTINE(kSwfMorphSetLineColorsAt, SwfMorphShapeOps::SetLineColors, Thiscall);

void SwfMorphShapeOps::Release(X86Context& c, uint32_t self) {
  for (const uint32_t shape : {self + kSwfMorphStartShape, self + kSwfMorphEndShape})
    guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(shape, kSwfSlotReleaseDrawing), shape);
  SwfMorphShape& m = Morph(self);
  if (m.vertexBuffer != 0) kMorphReleaseResource(c, m.vertexBuffer);
  m.vertexBuffer = 0;
  if (m.scratch != 0) kSwfMemFreeUncounted(c, m.scratch);
  m.scratch = 0;
}
GUEST_ROUTINE(kSwfMorphReleaseAt, SwfMorphShapeOps::Release, Thiscall);

void SwfMorphShapeOps::Destruct(X86Context& c, uint32_t self) {
  Morph(self).base.vtable = kSwfMorphShapeTable.address();
  Release(c, self);
  kMorphShapeDestruct(c, self + kSwfMorphEndShape);
  kMorphShapeDestruct(c, self + kSwfMorphStartShape);
  kMorphCharacterDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfMorphDestructAt, SwfMorphShapeOps::Destruct, Thiscall);

uint32_t SwfMorphShapeOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  if (flags & 1) kSwfMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfMorphDeletingDestructorAt, SwfMorphShapeOps::DeletingDestructor, Thiscall);

}  // namespace frontend
