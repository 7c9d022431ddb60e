// Script commands that re-initialise a particle template or emit one at a named object.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/script/effect_commands.h"
#include "title/script/entries.h"
#include "title/script/fixed_string.h"
#include "title/core/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using U = uint32_t;

constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kReinit;

// The block's cell 0 is its size word, so a script's first argument is index 1. The block must
// hold every index a command reads: up to 15 for the re-initialisation and up to 8 for the
// emission.
U EffectArg(U args, U i) { return memory::Load32(args + 4 * i); }

// The template of a script's number; 0 when the number is outside the table or its entry is
// empty (an emission from there would read no template).
U TemplateOf(int32_t number) {
  // The sign test comes first and the length test keeps the address sum from wrapping: 4 *
  // 0x40000000 is 0 in 32 bits, which would pick the first template.
  if (number < 0 || U(number) >= kEffectTemplateCount) return 0;
  return memory::Load32(kEffectTemplateTable + 4 * U(number));
}

}  // namespace

// Arguments 2 to 9 and 13 to 15 pass on as raw words, so a float among them must already be float
// bits. Only 10 to 12 are integers turned into floats, -6 becoming -6.0f.
int32_t CmdReinitEffect(X86Context& c, uint32_t, uint32_t args) {
  const U def = TemplateOf(int32_t(EffectArg(args, 1)));
  if (!def) {
    log::Print(log::kError, "script: no particle template %d to re-initialise", int32_t(EffectArg(args, 1)));
    return -1;
  }
  kReinit(c, def, EffectArg(args, 2), EffectArg(args, 3), EffectArg(args, 4), EffectArg(args, 5), EffectArg(args, 6),
          EffectArg(args, 7), EffectArg(args, 8), EffectArg(args, 9), float(int32_t(EffectArg(args, 10))),
          float(int32_t(EffectArg(args, 11))), float(int32_t(EffectArg(args, 12))), EffectArg(args, 13),
          EffectArg(args, 14), EffectArg(args, 15), 0);
  return 0;
}
GUEST_ROUTINE(kCmdReinitEffectAt, CmdReinitEffect, guest::Cdecl);

// Template -1 names the first template, like 0.
int32_t CmdEmitEffectAtObject(X86Context& c, uint32_t module, uint32_t args) {
  // The name, point and velocity live in this frame's guest memory and callees receive their
  // addresses, so it must outlast the kEmit call.
  guest::StackFrame frame(c);
  int32_t number = int32_t(EffectArg(args, 1));
  if (number == -1) number = 0;
  const U def = TemplateOf(number);
  if (!def) {
    log::Print(log::kError, "script: no particle template %d to emit", number);
    return -1;
  }
  const U name = frame.Alloc(kFixedStringSize);
  BuildFixedString256(name, module, EffectArg(args, 2));
  const U object = core::kFindObjectByName(c, name);
  // An absent object is no error: the command gives 0 and emits nothing, while a refused template
  // gives -1.
  if (!object) return 0;
  const U position =
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object);
  const U point = frame.Alloc(12), velocity = frame.Alloc(12);
  const double scale = kEffectVelocityScale();
  // Arguments 3 to 5 offset the position and 6 to 8 are the velocity: a coordinate of -20.5 with
  // offset 2 gives -18.5.
  for (U i = 0; i < 3; ++i) {
    memory::StoreF32(point + 4 * i,
                     float(fpu::Round(c, double(memory::LoadF32(position + 4 * i)) + double(int32_t(EffectArg(args, 3 + i))))));
    memory::StoreF32(velocity + 4 * i, float(fpu::Round(c, double(int32_t(EffectArg(args, 6 + i))) * scale)));
  }
  kEmit(c, def, point, velocity, 0.0f);
  return 0;
}
GUEST_ROUTINE(kCmdEmitEffectAtObjectAt, CmdEmitEffectAtObject, guest::Cdecl);

}  // namespace script
