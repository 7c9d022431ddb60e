#pragma once
// Effect templates built at start-up. Each initialiser builds one particle-emitter template
// (a DrawableDef of the effects code) at its fixed address, or a few of them. A family of
// initialisers is a table of rows, one row per initialiser: its address, its template's
// address, and either the fifteen construction values or, where we were given only the
// template's lifetime class, kind and draw group, the word that the values are to be read
// from the initialiser's own code in the player's image. EffectTemplateBindings binds each row
// of a table at its initialiser's address to one shared body.
//
// To add a family: write its table with Built/Filled/DefaultBuilt/Decoded rows in
// initialiser order and bind it with one EffectTemplateBindings object next to it.

#include <cstdint>
#include <span>

#include "host/runtime/bind.h"

namespace init {

// A size or acceleration value: the immediate 0 or 1.0, or the float that the image holds at
// an address (read when the initialiser runs).
struct TemplateOperand {
  enum class Form : uint8_t { kZero, kOne, kImage };
  Form form = Form::kZero;
  uint32_t address = 0;
};
inline constexpr TemplateOperand kZeroOperand{TemplateOperand::Form::kZero, 0};
inline constexpr TemplateOperand kOneOperand{TemplateOperand::Form::kOne, 0};
constexpr TemplateOperand Image(uint32_t address) { return {TemplateOperand::Form::kImage, address}; }

enum class TemplateForm : uint8_t {
  kBuilt,         // DrawableDef::DrawableDef with the row's values
  kFilled,        // DrawableDef::Init in place: the slot words keep what the image holds
  kDefaultBuilt,  // DrawableDef::InitDefault on `count` members, `stride` bytes apart
  kDecoded,       // the values read from the initialiser's own code (see DecodeTemplateCall)
};

// Colour values 1..8 in argument order: start red, green, blue, alpha, then the end ones.
inline constexpr int kTemplateColourValues = 8;
using TemplateColours = int32_t[kTemplateColourValues];

struct EffectTemplateRow {
  uint32_t initialiser = 0;
  uint32_t target = 0;  // the template, or the first member for kDefaultBuilt
  TemplateForm form = TemplateForm::kBuilt;
  int32_t colour[kTemplateColourValues] = {};
  // kDecoded: bit i set when colour[i] is known and the decoded value must equal it.
  uint8_t knownColours = 0;
  TemplateOperand startSize, endSize, acceleration;
  int32_t lifetimeClass = 0, kind = 0, group = 0;
  uint32_t count = 1, stride = 0;  // kDefaultBuilt
};

// Rows, in the order and form a family's table writes them.
struct TemplateSizes {
  TemplateOperand startSize, endSize, acceleration;
};
constexpr EffectTemplateRow Built(uint32_t initialiser, uint32_t target, const TemplateColours& colour,
                                  TemplateSizes sizes, int32_t lifetimeClass, int32_t kind, int32_t group) {
  EffectTemplateRow r;
  r.initialiser = initialiser;
  r.target = target;
  for (int i = 0; i < kTemplateColourValues; ++i) r.colour[i] = colour[i];
  r.startSize = sizes.startSize;
  r.endSize = sizes.endSize;
  r.acceleration = sizes.acceleration;
  r.lifetimeClass = lifetimeClass;
  r.kind = kind;
  r.group = group;
  return r;
}
constexpr EffectTemplateRow Filled(uint32_t initialiser, uint32_t target, const TemplateColours& colour,
                                   TemplateSizes sizes, int32_t lifetimeClass, int32_t kind, int32_t group) {
  EffectTemplateRow r = Built(initialiser, target, colour, sizes, lifetimeClass, kind, group);
  r.form = TemplateForm::kFilled;
  return r;
}
constexpr EffectTemplateRow DefaultBuilt(uint32_t initialiser, uint32_t first, uint32_t count, uint32_t stride) {
  EffectTemplateRow r;
  r.initialiser = initialiser;
  r.target = first;
  r.form = TemplateForm::kDefaultBuilt;
  r.count = count;
  r.stride = stride;
  return r;
}
constexpr EffectTemplateRow Decoded(uint32_t initialiser, uint32_t target, int32_t lifetimeClass, int32_t kind,
                                    int32_t group) {
  EffectTemplateRow r;
  r.initialiser = initialiser;
  r.target = target;
  r.form = TemplateForm::kDecoded;
  r.lifetimeClass = lifetimeClass;
  r.kind = kind;
  r.group = group;
  return r;
}
// A decoded row whose colours (all eight, or those in `known`) we know.
constexpr EffectTemplateRow DecodedWith(uint32_t initialiser, uint32_t target, int32_t lifetimeClass, int32_t kind,
                                        int32_t group, const TemplateColours& colour, uint8_t known = 0xFF) {
  EffectTemplateRow r = Decoded(initialiser, target, lifetimeClass, kind, group);
  for (int i = 0; i < kTemplateColourValues; ++i) r.colour[i] = colour[i];
  r.knownColours = known;
  return r;
}

// The shared body of every bound row: finds the row of the initialiser it was entered at.
void RunEffectTemplateInitialiser(X86Context& c);
// The row bound at an initialiser's address, or null.
const EffectTemplateRow* FindEffectTemplateRow(uint32_t initialiser);
// The decoded templates are counted as they are built: once every one has been, one line of
// the log says how many kept their defaults. This starts the count afresh (a test's start).
void ForgetDecodedTemplateCount();

// Binds every row of a table at its initialiser's address (no arguments, registers kept).
struct EffectTemplateBindings {
  EffectTemplateBindings(std::span<const EffectTemplateRow> rows, const char* file, int line);
};

// What an initialiser's own code passes to the template constructor, read from the image.
struct DecodedTemplateCall {
  bool recognised = false;
  uint32_t stopOffset = 0;  // where reading stopped, from the start of the initialiser's code
  uint8_t stopByte = 0;     // the byte there
  uint32_t object = 0;      // ecx at the call
  uint32_t values[15] = {};
};
// Reads the initialiser's instructions up to its call of the template constructor, where the jump
// at its entry goes when it begins with one to code apart (x86::RoutineCode). Reads at
// most kDecodeLimit bytes (room for fifteen values stored relative to the stack pointer, as a
// compiler that reserves the call's frame writes them) and never past the title's code.
inline constexpr uint32_t kDecodeLimit = 256;
DecodedTemplateCall DecodeTemplateCall(uint32_t initialiser);

}  // namespace init
