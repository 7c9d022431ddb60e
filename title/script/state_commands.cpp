#include "title/script/state_commands.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/progress.h"
#include "title/math/random.h"
#include "title/script/fixed_string.h"
#include "title/script/named_values.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<kDoNothingAt, Cdecl, void(int32_t, int32_t, int32_t)> kDoNothing;

int32_t StateArg(uint32_t args, uint32_t i) { return int32_t(memory::Load32(args + 4 * i)); }

// Argument i as a text on the handler's stack.
uint32_t TextArg(guest::StackFrame& frame, uint32_t module, uint32_t args, uint32_t i) {
  const uint32_t text = frame.Alloc(kFixedStringSize);
  BuildFixedString256(text, module, uint32_t(StateArg(args, i)));
  return text;
}

}  // namespace

int32_t CmdGetNamedValue(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  return GetNamedValue(TextArg(frame, module, args, 1));
}
GUEST_ROUTINE(kCmdGetNamedValueAt, CmdGetNamedValue, guest::Cdecl);

int32_t CmdSetNamedValue(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  SetNamedValue(TextArg(frame, module, args, 1), StateArg(args, 2));
  return 0;
}
GUEST_ROUTINE(kCmdSetNamedValueAt, CmdSetNamedValue, guest::Cdecl);

int32_t CmdAddNamedValue(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = TextArg(frame, module, args, 1);
  const int32_t v = int32_t(uint32_t(GetNamedValue(name)) + uint32_t(StateArg(args, 2)));
  SetNamedValue(name, v);
  return v;
}
GUEST_ROUTINE(kCmdAddNamedValueAt, CmdAddNamedValue, guest::Cdecl);

int32_t CmdSetPendingText(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  SetPendingText(TextArg(frame, module, args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdSetPendingTextAt, CmdSetPendingText, guest::Cdecl);

int32_t CmdGetStoredValue(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  return core::kGetProgressValue(c, TextArg(frame, module, args, 1));
}
GUEST_ROUTINE(kCmdGetStoredValueAt, CmdGetStoredValue, guest::Cdecl);

int32_t CmdSetStoredValue(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  core::kSetProgressValue(c, TextArg(frame, module, args, 1), StateArg(args, 2), 1);
  return 0;
}
GUEST_ROUTINE(kCmdSetStoredValueAt, CmdSetStoredValue, guest::Cdecl);

int32_t CmdGetFlagA(uint32_t, uint32_t) { return StateFlagA != 0 ? 1 : 0; }
GUEST_ROUTINE(kCmdGetFlagAAt, CmdGetFlagA, guest::Cdecl);

int32_t CmdSetFlagB(uint32_t, uint32_t args) {
  StateFlagB = StateArg(args, 1) != 0 ? 1 : 0;
  return 0;
}
GUEST_ROUTINE(kCmdSetFlagBAt, CmdSetFlagB, guest::Cdecl);

int32_t CmdSetFlagC(uint32_t, uint32_t) {
  StateFlagC = 1;
  return 0;
}
GUEST_ROUTINE(kCmdSetFlagCAt, CmdSetFlagC, guest::Cdecl);

int32_t CmdGetFlagD(uint32_t, uint32_t) { return StateFlagD; }
GUEST_ROUTINE(kCmdGetFlagDAt, CmdGetFlagD, guest::Cdecl);

int32_t CmdSetStateByteF(uint32_t, uint32_t args) {
  StateByteF = uint8_t(StateArg(args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdSetStateByteFAt, CmdSetStateByteF, guest::Cdecl);

int32_t CmdGetStateWordC(uint32_t, uint32_t) { return StateWordC; }
GUEST_ROUTINE(kCmdGetStateWordCAt, CmdGetStateWordC, guest::Cdecl);

int32_t CmdSetStateWordG(uint32_t, uint32_t args) {
  StateWordG = StateArg(args, 1);
  return 0;
}
GUEST_ROUTINE(kCmdSetStateWordGAt, CmdSetStateWordG, guest::Cdecl);

int32_t CmdGetStateWordG(uint32_t, uint32_t) { return StateWordG; }
GUEST_ROUTINE(kCmdGetStateWordGAt, CmdGetStateWordG, guest::Cdecl);

int32_t CmdHoldStepCountdown(uint32_t, uint32_t args) {
  StepCountdown = StateArg(args, 1);
  StepCountdownHold = 1;
  return 0;
}
GUEST_ROUTINE(kCmdHoldStepCountdownAt, CmdHoldStepCountdown, guest::Cdecl);

int32_t CmdGetStateShortA(uint32_t, uint32_t) { return StateShortA; }
GUEST_ROUTINE(kCmdGetStateShortAAt, CmdGetStateShortA, guest::Cdecl);

int32_t CmdGetStateShortB(uint32_t, uint32_t) { return StateShortB; }
GUEST_ROUTINE(kCmdGetStateShortBAt, CmdGetStateShortB, guest::Cdecl);

int32_t CmdIsPaused(uint32_t, uint32_t) { return int8_t(state::PauseByte.Get()); }
GUEST_ROUTINE(kCmdIsPausedAt, CmdIsPaused, guest::Cdecl);

int32_t CmdGetScaledWordU(X86Context& c, uint32_t, uint32_t) {
  return fpu::Truncate(fpu::Round(c, double(StateWordU.Get()) * kScaledWordUScale()));
}
GUEST_ROUTINE(kCmdGetScaledWordUAt, CmdGetScaledWordU, guest::Cdecl);

int32_t CmdSin(X86Context& c, uint32_t, uint32_t args) {
  return fpu::Truncate(fpu::Round(c, math::kSinAngle16(c, StateArg(args, 1)) * kScriptTrigScale()));
}
GUEST_ROUTINE(kCmdSinAt, CmdSin, guest::Cdecl);

int32_t CmdCos(X86Context& c, uint32_t, uint32_t args) {
  return fpu::Truncate(fpu::Round(c, math::kCosAngle16(c, StateArg(args, 1)) * kScriptTrigScale()));
}
GUEST_ROUTINE(kCmdCosAt, CmdCos, guest::Cdecl);

int32_t CmdRandom(uint32_t, uint32_t) {
  const uint32_t state = math::RandomState * math::kRandomMultiplier + math::kRandomIncrement;
  math::RandomState = state;
  return int32_t(state >> 16);
}
GUEST_ROUTINE(kCmdRandomAt, CmdRandom, guest::Cdecl);

int32_t CmdRoundThroughFloat(uint32_t, uint32_t args) { return fpu::Truncate(float(StateArg(args, 1))); }
GUEST_ROUTINE(kCmdRoundThroughFloatAt, CmdRoundThroughFloat, guest::Cdecl);

int32_t CmdRampFloatState(X86Context& c, uint32_t, uint32_t args) {
  const int32_t chosen = ActivePlayerCount == 2 ? StateArg(args, 2) : StateArg(args, 1);
  const float target = float(fpu::Round(c, double(float(chosen)) * kRampScale()));
  const float delta = float(fpu::Round(c, double(float(StateArg(args, 3))) * kRampScale()));
  const float value = float(fpu::Round(c, double(RampValue.Get()) + delta));
  RampValue = value;
  if ((delta > 0.0f && value >= target) || (delta < 0.0f && value <= target)) {
    RampValue = target;
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(kCmdRampFloatStateAt, CmdRampFloatState, guest::Cdecl);

int32_t CmdSetTextBufferA(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t text = TextArg(frame, module, args, 1);
  memory::WriteGuestCString(kScriptTextBufferA, memory::ReadGuestCString(text, kFixedStringMaxLength),
                            kScriptTextBufferASize);
  return 0;
}
GUEST_ROUTINE(kCmdSetTextBufferAAt, CmdSetTextBufferA, guest::Cdecl);

int32_t CmdReturnZero(uint32_t, uint32_t) { return 0; }
GUEST_ROUTINE(kCmdReturnZeroAt, CmdReturnZero, guest::Cdecl);

int32_t CmdReturnMinusOne(uint32_t, uint32_t) { return -1; }
GUEST_ROUTINE(kCmdReturnMinusOneAt, CmdReturnMinusOne, guest::Cdecl);

int32_t CmdNoOperation(X86Context& c, uint32_t, uint32_t) {
  kDoNothing(c, 0, 0, 1);
  return 0;
}
GUEST_ROUTINE(kCmdNoOperationAt, CmdNoOperation, guest::Cdecl);

int32_t CmdFormatDiscarded(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  TextArg(frame, module, args, 1);
  return 0;
}
GUEST_ROUTINE(kCmdFormatDiscardedAt, CmdFormatDiscarded, guest::Cdecl);

}  // namespace script
