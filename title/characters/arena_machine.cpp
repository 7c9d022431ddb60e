// ArenaMachine: construction and teardown, its accessors, the per-frame update with the node
// sparks and the open cycle, activation, the closing and the drawing of the model and its beams.

#include "title/characters/arena_machine.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_factory.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/components/object_vtable.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/session.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kMachUnit;

// The word that points at the title's view object.
constexpr uint32_t kMachViewPointer = 0x2C2FA4;
constexpr uint32_t kMachHidden = 0x200, kMachRectangle = 0x2000;
constexpr uint32_t kMachDefeated = 0x800000;
// Opening ends on frame 180 and closing on frame 90 of their modes. While open, the close test
// comes every 180 counts, so the limit of 500 takes effect at 540, the first multiple that reaches
// it.
constexpr int32_t kMachOpenFrame = 180, kMachCloseBeat = 180, kMachCloseAfter = 500, kMachCloseFrames = 90;
constexpr int32_t kMachSparkChance = 30;
constexpr int32_t kMachFlickerLines = 25;
// How much shorter a beam is than the wall's radius.
constexpr int32_t kMachBeamShort = 90;
// The render part's model, second item and part mask.
constexpr uint32_t kMachRenderModel = 1, kMachRenderSecond = 3, kMachRenderMask = 5;

// Forms the reference anew at each use, so the code below seldom holds one across a guest call.
ArenaMachine& Mach(uint32_t self) { return memory::Ref<ArenaMachine>(self); }
uint32_t MachField(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t MachPart(uint32_t self) {
  return MachField(self, offsetof(ArenaMachine, model) + offsetof(members::AnimatedPartHolder, part));
}
uint32_t MachPlayer(uint32_t self) { return MachPart(self) + members::kAnimatedPartPlayer; }
// The item names form a table with 32 bytes to an entry, and k is the entry's index.
uint32_t MachItem(X86Context& c, uint32_t k) {
  return core::FindExpectedAnimation(c, "characters", kArenaMachinePack, kArenaMachineItems + 32 * k);
}
void MachSetRadius(X86Context& c, uint32_t self, float r) {
  CharSlot<void(uint32_t, float)>(c, self, core::kSlotSetRadius, r);
}

// Virtual calls on a machine reach the methods below through these slots, so a changed signature
// has to be matched by the slot's callers.
const dispatch::OwnedVtable kArenaMachineTable = components::GameObjectTable(
    "ArenaMachine", {{core::kSlotDelete, &guest::Thunk<&ArenaMachine::DeletingDestructor, Thiscall>},
                     {core::kSlotUpdate, &guest::Thunk<&ArenaMachine::Update, Thiscall>},
                     {core::kSlotDraw, &guest::Thunk<&ArenaMachine::Draw, Thiscall>},
                     {kCharSlotRender, &guest::Thunk<&ArenaMachine::GetRenderPart, Thiscall>},
                     {kCharSlotHealth, &guest::Thunk<&ArenaMachine::GetVitals, Thiscall>},
                     {kCharSlotComponents, &guest::Thunk<&ArenaMachine::GetOwnedObjects, Thiscall>}});

}  // namespace

uint32_t ArenaMachineVtable() { return kArenaMachineTable.address(); }

// Writes three neighbouring flag bytes in the partner. The handle is resolved on every call, and a
// missing partner, whether 0 or the null object, is skipped so that nothing is written through it.
// Opening passes 0, 0, 1 and the end of closing passes 1, 1, 1.
void ArenaMachineSetPartnerFlags(X86Context& c, uint32_t machine, uint8_t first, uint8_t second, uint8_t third) {
  const uint32_t partner = core::kObjectHandleGet(c, MachField(machine, offsetof(ArenaMachine, partner)));
  if (partner == 0 || partner == core::kNullGameObject) return;
  memory::Store8(partner + kArenaMachinePartnerFlags, first);
  memory::Store8(partner + kArenaMachinePartnerFlags + 1, second);
  memory::Store8(partner + kArenaMachinePartnerFlags + 2, third);
}

// The type-name factory passes five words: the name, the position and the properties.
uint32_t ArenaMachine::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                 uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Set after the base constructor has run, so virtual calls from here on reach this class's
  // table.
  Mach(self).base.vtable = ArenaMachineVtable();
  Mach(self).cycleOpen = 0;
  Mach(self).counting = 0;
  math::kObjectHandleInit(c, MachField(self, offsetof(ArenaMachine, partner)));
  math::kClearBlock48(c, MachField(self, offsetof(ArenaMachine, worldMatrix)));
  // This reference serves only the plain field writes up to the first member constructor.
  ArenaMachine& m = Mach(self);
  m.modeFrames = 0;
  m.mode = 0;
  m.animRate = 0.0f;
  m.firstCycle = 1;
  m.skipViewFocus = 0;
  m.viewFocusedBefore = 0;
  m.beamsStale = 1;
  // The holder is given the machine's own address as well as its place inside it. Destroy takes
  // the model, motion, render part and owned objects down in the reverse of this order.
  world::kAnimatedPartHolderConstruct(c, MachField(self, offsetof(ArenaMachine, model)), self);
  components::kMemberBConstruct(c, MachField(self, offsetof(ArenaMachine, motion)));
  mainloop::kMemberAConstruct(c, MachField(self, offsetof(ArenaMachine, renderPart)));
  effects::kOwnedObjectListConstruct(c, MachField(self, offsetof(ArenaMachine, ownedObjects)));
  world::kMemberGConstruct(c, MachField(self, offsetof(ArenaMachine, vitals)));
  for (uint32_t n = 0; n < 8; ++n) {
    Mach(self).beamStarts[n] = {0.0f, 0.0f, 0.0f};
    Mach(self).beamVectors[n] = {0.0f, 0.0f, 0.0f};
  }
  // -1 marks that no loop sound is held. RunCycle tests it before starting or stopping one, so 0
  // would not do as the empty value.
  Mach(self).loopSound = -1;
  Mach(self).soundItem = 0;
  const uint32_t definition = Mach(self).base.name;
  // The comparison ignores case. An object carrying the empty name has no definition to read, so
  // the three reads are skipped.
  if (crt::kStricmp(c, definition, core::kEmptyObjectName) != 0) {
    components::kReadDefinitionProperties(c, self, definition);
    world::kReadDefinitionBehaviour(c, self, definition);
    world::kReadDefinitionValuePair(c, self, definition);
  }
  CharChangeMask(c, self, 0, kMachRectangle, 0, 0);
  // The machine starts hidden; RunCycle lifts the bit when opening begins and UpdateClose puts it
  // back.
  CharChangeMask(c, self, kMachHidden, 0, 0, 0);
  animation::kAnimationPlayerPushBlended(c, MachPlayer(self), MachItem(c, kArenaMachineIdle), kArenaMachineBlend(), 3);
  Mach(self).modeFrames = 0;
  Mach(self).mode = 0;
  core::kEnterListState10(c, self);
  // Despite their names, animStart and animEnd are the two ends of the radius that RunCycle and
  // UpdateClose move between. The start is taken after the definition has been read.
  Mach(self).animStart = Mach(self).base.word8;
  Mach(self).animEnd = kArenaMachineAnimEnd();
  // 0 means no trail yet; Draw creates one when the current trail has no room.
  for (uint32_t n = 0; n < 8; ++n) Mach(self).nodeTrails[n] = 0;
  kN8AttachTypedComponentJ(c, self, 1, 0, 1);
  core::kLoadPackByName(c, kArenaMachinePack);
  // Looked up once and kept, because RunCycle starts this sound each time the machine opens.
  Mach(self).soundItem = core::FindExpectedSample(c, "characters", kArenaMachineSoundBank, kArenaMachineLoopSound);
  return self;
}
GUEST_ROUTINE(kArenaMachineConstructAt, ArenaMachine::Construct, Thiscall);

void ArenaMachine::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's table back first, so virtual calls made during teardown land on this class.
  Mach(self).base.vtable = ArenaMachineVtable();
  effects::kOwnedObjectListDestroy(c, MachField(self, offsetof(ArenaMachine, ownedObjects)));
  mainloop::kMemberADestroy(c, MachField(self, offsetof(ArenaMachine, renderPart)));
  components::kMemberBDestroy(c, MachField(self, offsetof(ArenaMachine, motion)));
  world::kAnimatedPartHolderDestroy(c, MachField(self, offsetof(ArenaMachine, model)));
  math::kReleaseLinks(c, MachField(self, offsetof(ArenaMachine, partner)));
  // The base goes last, once the members that sit inside the object have been taken down.
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kArenaMachineDestroyAt, ArenaMachine::Destroy, Thiscall);

// Bit 0 of flags asks for the memory to be freed as well; without it the object is only torn down.
// After a free, the returned value is just an address and must not be read through.
uint32_t ArenaMachine::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kArenaMachineDeletingDestructorAt, ArenaMachine::DeletingDestructor, Thiscall);

// Like the two accessors after it, this returns the address of a member embedded in the machine,
// so the result is valid only as long as the machine is.
uint32_t ArenaMachine::GetRenderPart(uint32_t self) { return MachField(self, offsetof(ArenaMachine, renderPart)); }
GUEST_ROUTINE(kArenaMachineGetRenderPartAt, ArenaMachine::GetRenderPart, Thiscall);
uint32_t ArenaMachine::GetVitals(uint32_t self) { return MachField(self, offsetof(ArenaMachine, vitals)); }
GUEST_ROUTINE(kArenaMachineGetVitalsAt, ArenaMachine::GetVitals, Thiscall);
uint32_t ArenaMachine::GetOwnedObjects(uint32_t self) {
  return MachField(self, offsetof(ArenaMachine, ownedObjects));
}
GUEST_ROUTINE(kArenaMachineGetOwnedObjectsAt, ArenaMachine::GetOwnedObjects, Thiscall);

// Advances the animation, then the current mode, then the sparks. Mode 1 runs the opening and open
// phases, mode 2 the closing, and mode 0 leaves the machine at rest with only animation and
// sparks.
void ArenaMachine::Update(X86Context& c, uint32_t self) {
  {
    // The inner block releases the step's guest stack space before the mode handlers run.
    guest::StackFrame frame(c);
    auto step = frame.New<world::MotionStep>();
    step->object = self;
    step->scale = kMachUnit();
    members::kAnimatedPartUpdate(c, MachPart(self), step.address, 1.0f);
  }
  // Counted before the mode is handled, so a mode entered with 0 sees 1 on its first frame. The
  // exact comparisons with 180 and 90 rely on this single step per Update.
  Mach(self).modeFrames += 1;
  if (Mach(self).mode == 1) {
    RunCycle(c, self);
  } else if (Mach(self).mode == 2) {
    // When RunCycle switches to mode 2, this branch first runs on the next Update, because the two
    // are alternatives.
    UpdateClose(c, self);
  }
  // Read after the mode handler, so sparks switched on or off there follow in the same frame.
  if (!Mach(self).emitting) return;
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  auto position = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  // Sparks come from nodes 8 to 11; the beams in Draw use nodes 0 to 7.
  for (int32_t node = 8; node <= 11; ++node) {
    components::kGetNodeWorldPoints(c, self, node, a.address, b.address);
    const double k = kArenaMachineSparkFactor();
    *position = {float(fpu::Round(c, double(b->x) - fpu::Round(c, double(a->x) * k))),
                 float(fpu::Round(c, double(b->y) - fpu::Round(c, double(a->y) * k))),
                 float(fpu::Round(c, double(b->z) - fpu::Round(c, double(a->z) * k)))};
    *velocity = {a->x, a->y, float(fpu::Round(c, double(a->z) + kArenaMachineSparkLift()))};
    // With emitAlways set, the chance is not drawn, so no random number is used up. Otherwise each
    // node has a 30 percent chance per frame.
    if (Mach(self).emitAlways || kCharPercentChance(c, kMachSparkChance) != 0)
      script::kEmit(c, kArenaMachineSparkDef, position.address, velocity.address, 0.0f);
  }
}
GUEST_ROUTINE(kArenaMachineUpdateAt, ArenaMachine::Update, Thiscall);

// One frame of mode 1, in four cases: wait for the view's shot, begin opening, test whether to
// close, or widen the radius until open. The cases that do not return early end at the shared
// counter at the bottom.
void ArenaMachine::RunCycle(X86Context& c, uint32_t self) {
  // The cast to 16 bits makes a word of 0xFFFF equal to -1.
  const int16_t v = int16_t(camera::kViewStateGetSkipWord(c, memory::Load32(kMachViewPointer)));
  // Remembered past this frame: once set, Activate no longer sends the view to the machine.
  if (v == -1) Mach(self).skipViewFocus = 1;
  if (v != -1 && v != 1) {
    // The view's shot is running: the cycle waits, and a machine that is not open sparks.
    if (!Mach(self).cycleOpen) {
      Mach(self).emitting = 1;
      Mach(self).emitAlways = 1;
    }
  } else if (Mach(self).firstCycle) {
    CharChangeMask(c, self, 0, kMachHidden, 0, 0);
    animation::kAnimationPlayerPushBlended(c, MachPlayer(self), MachItem(c, kArenaMachineOpening), kArenaMachineBlend(), 6);
    // The radius change per frame while opening. A larger animEnd gives a positive rate, so the
    // radius grows from animStart.
    Mach(self).animRate = float(fpu::Round(
        c, fpu::Round(c, double(Mach(self).animEnd) - Mach(self).animStart) * kArenaMachineRateFactor()));
    Mach(self).firstCycle = 0;
    ArenaMachineSetPartnerFlags(c, self, 0, 0, 1);
    Mach(self).emitting = 0;
    Mach(self).emitAlways = 0;
    // Restarts the frame count here, so the 180 opening frames do not include the time spent
    // waiting for the view after Activate.
    Mach(self).modeFrames = 0;
  } else if (Mach(self).cycleOpen) {
    const int32_t counter = ArenaMachineCounter.Get();
    // 0 is a multiple too, so the first frame after opening already runs the test and can close at
    // once if the last created character is defeated.
    if (counter % kMachCloseBeat == 0) {
      const uint32_t last = core::kObjectHandleGet(c, kLastCreatedCharacter);
      if (counter >= kMachCloseAfter || (uint32_t(core::kGetStateMask(c, last)) & kMachDefeated) != 0) {
        BeginClose(c, self);
        // The closing sound depends on a held loop sound; with none held, the machine closes
        // without it.
        if (Mach(self).loopSound != -1) {
          script::kStopSound(c, Mach(self).loopSound);
          Mach(self).loopSound = -1;
          const math::Vec3f p = Mach(self).base.position;
          audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "characters", kArenaMachineSoundBank, kArenaMachineCloseSound),
                                     p.x, p.y, p.z, 1.0f);
        }
        Mach(self).cycleOpen = 0;
        ArenaMachineCounter = 0;
        // Leaving here skips the counter below, so it stays at the 0 just stored.
        return;
      }
    }
  } else {
    // The radius is worked out from the frame number and not added up, so rounding does not build
    // up: with start 10 and rate 0.5, frame 20 gives 20.
    MachSetRadius(c, self,
                  float(fpu::Round(c, fpu::Round(c, double(Mach(self).modeFrames) * Mach(self).animRate) +
                                          Mach(self).animStart)));
    if (Mach(self).modeFrames == kMachOpenFrame) {
      // Starts the loop only when none is held, so the stored sound is not lost by being
      // overwritten.
      if (Mach(self).loopSound == -1) {
        const math::Vec3f p = Mach(self).base.position;
        Mach(self).loopSound = audio::kPlaySoundAtAt6C759(c, Mach(self).soundItem, p.x, p.y, p.z, 1.0f);
        script::kHoldSound(c, Mach(self).loopSound);
      }
      animation::kAnimationPlayerPushBlended(c, MachPlayer(self), MachItem(c, kArenaMachineOpen), kArenaMachineBlend(), 1);
      Mach(self).cycleOpen = 1;
      Mach(self).counting = 1;
      // The counter may have been running already, since counting stays set from an earlier
      // opening, so it is zeroed at the moment of opening. The return then keeps it at 0 for the
      // first open frame.
      ArenaMachineCounter = 0;
      return;
    }
  }
  // Also reached while the cycle waits for the view, so an open machine keeps counting through a
  // shot.
  if (Mach(self).counting) ArenaMachineCounter = ArenaMachineCounter.Get() + 1;
}
GUEST_ROUTINE(kArenaMachineRunCycleAt, ArenaMachine::RunCycle, Thiscall);

// Only arms the cycle: the opening itself starts in RunCycle, once the view's word reads -1 or 1.
void ArenaMachine::Activate(X86Context& c, uint32_t self) {
  Mach(self).modeFrames = 0;
  Mach(self).mode = 1;
  if (Mach(self).skipViewFocus == 0) {
    camera::kViewStateStartFlyToObject(c, memory::Load32(kMachViewPointer), kArenaMachineViewPoint, kArenaMachineViewSpeed(),
                         kArenaMachineViewHold(), kArenaMachineViewHeight(), 1, Mach(self).viewFocusedBefore);
  }
  // Set after the call above, so the first flight is passed 0 and later ones 1.
  Mach(self).viewFocusedBefore = 1;
  Mach(self).firstCycle = 1;
  Mach(self).beamsStale = 1;
}
GUEST_ROUTINE(kArenaMachineActivateAt, ArenaMachine::Activate, Thiscall);

// Switches to mode 2 with a rate of the opposite sign: from 100 down to 10 the difference is -90,
// scaled by the closing rate. Clearing cycleOpen, the counter and the loop sound is left to the
// caller.
void ArenaMachine::BeginClose(X86Context& c, uint32_t self) {
  Mach(self).animRate = float(
      fpu::Round(c, fpu::Round(c, double(Mach(self).animStart) - Mach(self).animEnd) * kArenaMachineCloseRate()));
  animation::kAnimationPlayerPushBlended(c, MachPlayer(self), MachItem(c, kArenaMachineClosing), 0.0f, 6);
  Mach(self).modeFrames = 0;
  Mach(self).mode = 2;
}
GUEST_ROUTINE(kArenaMachineBeginCloseAt, ArenaMachine::BeginClose, Thiscall);

// Counts from animEnd, using the rate that BeginClose stored, so it must not run before BeginClose
// has set one.
void ArenaMachine::UpdateClose(X86Context& c, uint32_t self) {
  MachSetRadius(c, self,
                float(fpu::Round(c, fpu::Round(c, double(Mach(self).modeFrames) * Mach(self).animRate) +
                                        Mach(self).animEnd)));
  // Everything below happens once, on frame 90; earlier frames only move the radius.
  if (Mach(self).modeFrames != kMachCloseFrames) return;
  ArenaMachineSetPartnerFlags(c, self, 1, 1, 1);
  // Stores the rest radius exactly, whatever the last scaled step came to.
  MachSetRadius(c, self, Mach(self).animStart);
  CharChangeMask(c, self, kMachHidden, 0, 0, 0);
  Mach(self).modeFrames = 0;
  Mach(self).mode = 0;
  animation::kAnimationPlayerPushBlended(c, MachPlayer(self), MachItem(c, kArenaMachineClosed), 0.0f, 3);
  // At rest the machine sparks by chance; opening switches this off again.
  Mach(self).emitting = 1;
  Mach(self).emitAlways = 0;
}
GUEST_ROUTINE(kArenaMachineUpdateCloseAt, ArenaMachine::UpdateClose, Thiscall);

void ArenaMachine::Draw(X86Context& c, uint32_t self) {
  const uint32_t matrix = MachField(self, offsetof(ArenaMachine, worldMatrix));
  // Refreshes the matrix kept in the object, whose address is then handed to the model's drawing
  // call.
  components::kGetAttachedWorldMatrix(c, self, matrix);
  const uint32_t render = MachField(self, offsetof(ArenaMachine, renderPart));
  const uint64_t mask = CharSlot<uint64_t(uint32_t)>(c, render, kMachRenderMask);
  const uint32_t second = CharMember(c, render, kMachRenderSecond);
  const uint32_t model = CharMember(c, render, kMachRenderModel);
  const math::Vec3f p = Mach(self).base.position;
  // The 64-bit part mask is passed as two words, low half first.
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 0, matrix, MachPlayer(self), uint32_t(mask), uint32_t(mask >> 32));
  // Beams and trails exist only while the machine is open; in other phases Draw stops at the
  // model.
  if (Mach(self).cycleOpen) {
    guest::StackFrame frame(c);
    auto a = frame.New<math::Vec3f>();
    auto b = frame.New<math::Vec3f>();
    auto v = frame.New<math::Vec3f>();
    auto dir = frame.New<math::Vec3f>();
    auto unit = frame.New<math::Vec3f>();
    for (int32_t n = 0; n < 8; ++n) {
      components::kGetNodeWorldPoints(c, self, n, a.address, b.address);
      *b = {-b->x, -b->y, -b->z};
      math::kVec3fNormalize(c, b.address, v.address);
      // Read on every draw, so the beams follow the wall as its radius changes: a radius of 500
      // gives beams 410 long.
      const double length = double(Npc08WallRadius.Get() - kMachBeamShort);
      *v = {float(fpu::Round(c, double(v->x) * length)), float(fpu::Round(c, double(v->y) * length)),
            float(fpu::Round(c, double(v->z) * length))};
      // Copied before the fields are replaced below, so the lines drawn now use the start and
      // vector kept by an earlier Draw.
      const math::Vec3f start = Mach(self).beamStarts[n];
      const math::Vec3f beam = Mach(self).beamVectors[n];
      if (!Mach(self).beamsStale) {
        const double f = kArenaMachineFlickerFactor(), o = kArenaMachineFlickerOffset();
        // 25 shifted lines surround the central one queued after the loop, 26 for each node.
        for (int32_t line = 0; line < kMachFlickerLines; ++line) {
          const double rx = camera::kRandomFloat(c);
          const double ry = camera::kRandomFloat(c);
          const double rz = camera::kRandomFloat(c);
          *dir = {float(fpu::Round(c, fpu::Round(c, rx * f) - o)), float(fpu::Round(c, fpu::Round(c, ry * f) - o)),
                  float(fpu::Round(c, fpu::Round(c, rz * f) - o))};
          // Normalised twice: the first pass includes z, then z is dropped and the rest is brought
          // back to length 1. The shift is therefore level, and its length is the flicker factor
          // in whatever direction was drawn.
          math::kVec3fNormalize(c, dir.address, unit.address);
          *dir = {unit->x, unit->y, 0.0f};
          math::kVec3fNormalize(c, dir.address, unit.address);
          const math::Vec3f off = {float(fpu::Round(c, double(unit->x) * f)), float(fpu::Round(c, double(unit->y) * f)),
                                   float(fpu::Round(c, double(unit->z) * f))};
          // The shifted start also serves for the far end, so each flicker line runs parallel to
          // the beam.
          const float sx = float(fpu::Round(c, double(start.x) + off.x));
          const float sy = float(fpu::Round(c, double(start.y) + off.y));
          const float sz = float(fpu::Round(c, double(start.z) + off.z));
          effects::kQueueLine(c, sx, sy, sz, float(fpu::Round(c, double(sx) + beam.x)),
                         float(fpu::Round(c, double(sy) + beam.y)), float(fpu::Round(c, double(sz) + beam.z)), 255, 0,
                         0, 128, 255, 0, 0, 128, 0);
        }
        effects::kQueueLine(c, start.x, start.y, start.z, float(fpu::Round(c, double(start.x) + beam.x)),
                       float(fpu::Round(c, double(start.y) + beam.y)), float(fpu::Round(c, double(start.z) + beam.z)),
                       255, 0, 0, 255, 255, 0, 0, 255, 0);
      }
      // While an overlay is up the kept beams are not replaced, so the central line stays put and
      // only the flicker around it moves.
      if (state::OverlayState.Get() == 0) {
        Mach(self).beamStarts[n] = *a;
        Mach(self).beamVectors[n] = *v;
      }
      // Tested at every draw, so a full trail is replaced by a new one and drawing goes on.
      if (!components::kTrailHasRoom(c, Mach(self).nodeTrails[n]))
        Mach(self).nodeTrails[n] = effects::kCreateTrail(c, 3, 10, kArenaMachineTrailWidth(), 2, 180, 20, 10, 30);
      // The trail takes this frame's values rather than the kept ones, and gets its point whether
      // or not an overlay is up.
      components::kAddTrailPoint(c, Mach(self).nodeTrails[n], a->x, a->y, a->z, float(fpu::Round(c, double(a->x) + v->x)),
                         float(fpu::Round(c, double(a->y) + v->y)), float(fpu::Round(c, double(a->z) + v->z)),
                         kArenaMachineTrailPointWidth());
    }
  }
  if (Mach(self).beamsStale) Mach(self).beamsStale = 0;
}
GUEST_ROUTINE(kArenaMachineDrawAt, ArenaMachine::Draw, Thiscall);

}  // namespace characters
