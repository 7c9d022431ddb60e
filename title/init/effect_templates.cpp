// Effect templates built at start-up: the shared body of the template initialisers, their
// bindings, and the reader of an initialiser's own code for the rows whose values we take
// from the player's image.

#include "title/init/effect_templates.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "host/locators/x86_decoder.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace init {
namespace {

// DrawableDef::DrawableDef (thiscall, callee pops), DrawableDef::Init (template in eax, end
// alpha in ecx, the other fourteen on the stack, caller pops) and DrawableDef::InitDefault.
constexpr uint32_t kTemplateConstructAt = 0x601E9;

constexpr uint32_t kTemplateNoExpiry = 0;
constexpr uint32_t kTemplateCodeBegin = 0x11000, kTemplateCodeEnd = 0x1B3B30;

float TemplateOperandValue(const TemplateOperand& v) {
  switch (v.form) {
    case TemplateOperand::Form::kZero: return 0.0f;
    case TemplateOperand::Form::kOne: return 1.0f;
    case TemplateOperand::Form::kImage: return memory::LoadF32(v.address);
  }
  return 0.0f;
}

struct TemplateRowIndex {
  std::mutex mutex;
  std::unordered_map<uint32_t, const EffectTemplateRow*> rows;
  // The decoded templates built since the last count, and which of them kept their defaults:
  // once every one is built, one line counts them (each names itself in the game-data notes).
  size_t decodedRows = 0;
  std::set<uint32_t> decodedBuilt, keptDefault;
};
TemplateRowIndex& TemplateRows() {
  static TemplateRowIndex index;
  return index;
}

// ---- Reading an initialiser's code ----
//
// The forms of instruction an initialiser may use to hand the constructor its values. They
// are what a compiler writes for fifteen pushes of immediates and image words; any other
// instruction (or one with a prefix) stops the reading. The instructions themselves are
// decoded by the shared x86 decoder.
enum class TemplateDecodeStep : uint8_t {
  kPushImm8,
  kPushImm32,
  kPushAbsolute,
  kPushRegister,
  kMoveRegisterImm,
  kMoveEaxAbsolute,
  kMoveRegisterAbsolute,
  kMoveRegisterRegister,
  kMoveRegisterToRegister,
  kXorRegisterRegister,
  kIncrementRegister,
  kStoreEspImm,
  kStoreEspRegister,
  kStoreEspZeroImm,
  kStoreEspZeroRegister,
  kSubtractEsp,
  kLoadFloatAbsolute,
  kLoadOne,
  kLoadZero,
  kStoreFloatEsp,
  kStoreFloatEspZero,
  kExchangeFloat,
  kCall,
};

std::optional<TemplateDecodeStep> TemplateStepOf(const x86::Instruction& in) {
  using Step = TemplateDecodeStep;
  if (in.prefixCount != 0) return std::nullopt;
  const uint8_t m = in.modrm;
  const bool espSib = in.hasSib && in.sib == 0x24;  // [esp] or [esp + d8]
  switch (in.opcode) {
    case 0x6A: return Step::kPushImm8;
    case 0x68: return Step::kPushImm32;
    case 0xFF: if (m == 0x35) return Step::kPushAbsolute; break;                         // push dword [abs32]
    case 0xA1: return Step::kMoveEaxAbsolute;
    case 0x8B:
      if ((m & 0xC7) == 0x05) return Step::kMoveRegisterAbsolute;                     // mov r32, [abs32]
      if ((m & 0xC0) == 0xC0) return Step::kMoveRegisterRegister;
      break;
    case 0x33:
    case 0x31: if ((m & 0xC0) == 0xC0) return Step::kXorRegisterRegister; break;
    case 0xC7:
      if (m == 0x44 && espSib) return Step::kStoreEspImm;                             // mov [esp+d8], imm32
      if (m == 0x04 && espSib) return Step::kStoreEspZeroImm;                         // mov [esp], imm32
      break;
    case 0x89:
      if ((m & 0xC0) == 0xC0) return Step::kMoveRegisterToRegister;                   // mov r/m32, r32 (registers)
      if ((m & 0xC7) == 0x44 && espSib) return Step::kStoreEspRegister;               // mov [esp+d8], r32
      if ((m & 0xC7) == 0x04 && espSib) return Step::kStoreEspZeroRegister;           // mov [esp], r32
      break;
    case 0x83: if (m == 0xEC) return Step::kSubtractEsp; break;                           // sub esp, imm8
    case 0xD9:
      if (m == 0x05) return Step::kLoadFloatAbsolute;                                 // fld dword [abs32]
      if (m == 0xE8) return Step::kLoadOne;
      if (m == 0xEE) return Step::kLoadZero;
      if (m == 0x5C && espSib) return Step::kStoreFloatEsp;                           // fstp dword [esp+d8]
      if (m == 0x1C && espSib) return Step::kStoreFloatEspZero;                       // fstp dword [esp]
      if ((m & 0xF8) == 0xC8) return Step::kExchangeFloat;                            // fxch st(i)
      break;
    case 0xE8: return Step::kCall;
    default:
      if (in.opcode >= 0x50 && in.opcode <= 0x57) return Step::kPushRegister;
      if (in.opcode >= 0x40 && in.opcode <= 0x47) return Step::kIncrementRegister;  // inc r32 (a 1 made from a 0)
      if (in.opcode >= 0xB8 && in.opcode <= 0xBF) return Step::kMoveRegisterImm;
      break;
  }
  return std::nullopt;
}

// The machine as far as the values go: registers, the words stored relative to the stack
// pointer on entry, and the x87 registers loaded with floats (a compiler loads the sizes
// first and stores them after an exchange).
struct TemplateDecodeMachine {
  std::array<std::optional<uint32_t>, 8> registers;
  std::map<int32_t, uint32_t> stack;  // known words by offset from the entry stack pointer
  int32_t esp = 0;
  std::vector<uint32_t> x87;  // the bits of each loaded float, ST(0) last

  void Store(int32_t offset, std::optional<uint32_t> v) {
    if (v)
      stack[offset] = *v;
    else
      stack.erase(offset);
  }
  void Push(std::optional<uint32_t> v) {
    esp -= 4;
    Store(esp, v);
  }
};

constexpr int kTemplateEcx = 1, kTemplateEsp = 4;

// Where an initialiser's code lies: its entry, or where the jump there goes when the routine lies
// apart (an incremental linker's thunk), as the program's other readers of the title's code find it.
uint32_t TemplateCodeOf(uint32_t initialiser) {
  x86::WalkLimits limits;
  limits.codeBegin = kTemplateCodeBegin;
  limits.codeEnd = kTemplateCodeEnd;
  limits.otherRoutineAt = [](uint32_t a) { return dispatch::FindFunction(a) != nullptr; };
  limits.read = memory::CopyFromGuest;
  return x86::RoutineCode(initialiser, limits);
}

}  // namespace

DecodedTemplateCall DecodeTemplateCall(uint32_t initialiser) {
  DecodedTemplateCall r;
  if (initialiser < kTemplateCodeBegin || initialiser >= kTemplateCodeEnd) return r;
  initialiser = TemplateCodeOf(initialiser);
  const uint32_t available = std::min<uint32_t>(kDecodeLimit, kTemplateCodeEnd - initialiser);
  uint8_t code[kDecodeLimit] = {};
  memory::CopyFromGuest(code, initialiser, available);
  TemplateDecodeMachine m;
  uint32_t at = 0;
  while (at < available) {
    r.stopOffset = at;
    r.stopByte = code[at];
    x86::Instruction in;
    if (!x86::Decode(code + at, available - at, initialiser + at, &in)) return r;
    const std::optional<TemplateDecodeStep> step = TemplateStepOf(in);
    if (!step) return r;
    // An image word the code names; one that would run past the address space is not read.
    auto ImageWordAt = [&](uint32_t address) -> std::optional<uint32_t> {
      uint32_t v;
      if (!memory::CopyFromGuest(&v, address, 4)) return std::nullopt;
      return v;
    };
    const int reg = in.hasModrm ? in.Reg() : (in.opcode & 7);
    const int rm = in.hasModrm ? in.Rm() : 0;
    const uint32_t imm = in.immediate;
    const uint32_t absolute = uint32_t(in.displacement);
    at += in.length;
    switch (*step) {
      case TemplateDecodeStep::kPushImm8: m.Push(imm); break;
      case TemplateDecodeStep::kPushImm32: m.Push(imm); break;
      case TemplateDecodeStep::kPushAbsolute: m.Push(ImageWordAt(absolute)); break;
      case TemplateDecodeStep::kPushRegister:
        if (reg == kTemplateEsp) return r;
        m.Push(m.registers[reg]);
        break;
      case TemplateDecodeStep::kMoveRegisterImm: m.registers[reg] = imm; break;
      case TemplateDecodeStep::kMoveEaxAbsolute: m.registers[0] = ImageWordAt(absolute); break;
      case TemplateDecodeStep::kMoveRegisterAbsolute:
        if (reg == kTemplateEsp) return r;
        m.registers[reg] = ImageWordAt(absolute);
        break;
      case TemplateDecodeStep::kMoveRegisterRegister:
        if (reg == kTemplateEsp || rm == kTemplateEsp) return r;
        m.registers[reg] = m.registers[rm];
        break;
      case TemplateDecodeStep::kMoveRegisterToRegister:
        // The stack pointer copied is a frame pointer: no value of the template's (its stores are
        // read relative to the stack pointer, which it leaves as it is).
        if (rm == kTemplateEsp) return r;
        m.registers[rm] = reg == kTemplateEsp ? std::nullopt : m.registers[reg];
        break;
      case TemplateDecodeStep::kXorRegisterRegister:
        if (reg != rm || reg == kTemplateEsp) return r;
        m.registers[reg] = 0u;
        break;
      case TemplateDecodeStep::kIncrementRegister:
        if (reg == kTemplateEsp) return r;
        if (m.registers[reg]) ++*m.registers[reg];
        break;
      case TemplateDecodeStep::kStoreEspImm: m.Store(m.esp + in.displacement, imm); break;
      case TemplateDecodeStep::kStoreEspRegister:
        if (reg == kTemplateEsp) return r;
        m.Store(m.esp + in.displacement, m.registers[reg]);
        break;
      case TemplateDecodeStep::kStoreEspZeroImm: m.Store(m.esp, imm); break;
      case TemplateDecodeStep::kStoreEspZeroRegister:
        if (reg == kTemplateEsp) return r;
        m.Store(m.esp, m.registers[reg]);
        break;
      case TemplateDecodeStep::kSubtractEsp: m.esp -= int32_t(imm); break;
      case TemplateDecodeStep::kLoadFloatAbsolute:
      case TemplateDecodeStep::kLoadOne:
      case TemplateDecodeStep::kLoadZero: {
        const std::optional<uint32_t> v = *step == TemplateDecodeStep::kLoadOne    ? std::optional<uint32_t>(0x3F800000u)
                                          : *step == TemplateDecodeStep::kLoadZero ? std::optional<uint32_t>(0u)
                                                                                   : ImageWordAt(absolute);
        if (!v || m.x87.size() == 8) return r;
        m.x87.push_back(*v);
        break;
      }
      case TemplateDecodeStep::kExchangeFloat: {
        const size_t i = rm;
        if (i >= m.x87.size()) return r;
        std::swap(m.x87.back(), m.x87[m.x87.size() - 1 - i]);
        break;
      }
      case TemplateDecodeStep::kStoreFloatEsp:
      case TemplateDecodeStep::kStoreFloatEspZero:
        if (m.x87.empty()) return r;
        m.Store(m.esp + (*step == TemplateDecodeStep::kStoreFloatEsp ? in.displacement : 0), m.x87.back());
        m.x87.pop_back();
        break;
      case TemplateDecodeStep::kCall: {
        if (in.target != kTemplateConstructAt || !m.registers[kTemplateEcx])
          return r;
        for (int i = 0; i < 15; ++i) {
          auto v = m.stack.find(m.esp + 4 * i);
          if (v == m.stack.end()) return r;
          r.values[i] = v->second;
        }
        r.object = *m.registers[kTemplateEcx];
        r.recognised = true;
        return r;
      }
    }
  }
  r.stopOffset = at;
  r.stopByte = at < available ? code[at] : 0;
  return r;
}

namespace {

bool DecodedTemplateAgrees(const EffectTemplateRow& row, const DecodedTemplateCall& d) {
  if (d.object != row.target) return false;
  if (d.values[14] != 0) return false;  // no template of the start-up has an expiry routine
  auto clamp = [](int32_t v, int32_t hi) { return std::clamp(v, 0, hi); };
  if (clamp(int32_t(d.values[11]), 3) != clamp(row.lifetimeClass, 3)) return false;
  if (clamp(int32_t(d.values[12]), 3) != clamp(row.kind, 3)) return false;
  if (clamp(int32_t(d.values[13]), 9) != clamp(row.group, 9)) return false;
  for (int i = 0; i < kTemplateColourValues; ++i)
    if ((row.knownColours >> i & 1) && int32_t(d.values[i]) != row.colour[i]) return false;
  return true;
}

float TemplateFloatBits(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

void CountDecodedTemplate(const EffectTemplateRow& row, bool keptDefault) {
  TemplateRowIndex& index = TemplateRows();
  std::lock_guard lock(index.mutex);
  index.decodedBuilt.insert(row.initialiser);
  if (keptDefault) index.keptDefault.insert(row.initialiser);
  else index.keptDefault.erase(row.initialiser);
  if (index.decodedBuilt.size() < index.decodedRows) return;
  log::Print(log::kInfo, "game data: %zu of the %zu effect templates read from their initialisers' code keep their defaults",
             index.keptDefault.size(), index.decodedRows);
  index.decodedBuilt.clear();
  index.keptDefault.clear();
}

void BuildDecodedTemplate(X86Context& c, const EffectTemplateRow& row) {
  components::kInitDefault(c, row.target);
  const DecodedTemplateCall d = DecodeTemplateCall(row.initialiser);
  const bool kept = !d.recognised || !DecodedTemplateAgrees(row, d);
  CountDecodedTemplate(row, kept);
  if (kept) {
    guest::NoteGameData("effect template %08X keeps its default: initialiser %08X %s at +%u (byte %02X)",
                        row.target, row.initialiser, d.recognised ? "disagrees with its template" : "not read",
                        d.stopOffset, d.stopByte);
    return;
  }
  const uint32_t* v = d.values;
  effects::kDrawableDefConstruct(c, row.target, int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]), int32_t(v[4]),
                     int32_t(v[5]), int32_t(v[6]), int32_t(v[7]), TemplateFloatBits(v[8]), TemplateFloatBits(v[9]),
                     TemplateFloatBits(v[10]), int32_t(v[11]), int32_t(v[12]), int32_t(v[13]), v[14]);
}

void RunEffectTemplateRow(X86Context& c, const EffectTemplateRow& row) {
  const int32_t* k = row.colour;
  switch (row.form) {
    case TemplateForm::kBuilt:
      effects::kDrawableDefConstruct(c, row.target, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7],
                         TemplateOperandValue(row.startSize), TemplateOperandValue(row.endSize),
                         TemplateOperandValue(row.acceleration), row.lifetimeClass, row.kind, row.group,
                         kTemplateNoExpiry);
      break;
    case TemplateForm::kFilled:
      effects::kDrawableDefInit(c, row.target, k[7], k[0], k[1], k[2], k[3], k[4], k[5], k[6], TemplateOperandValue(row.startSize),
                    TemplateOperandValue(row.endSize), TemplateOperandValue(row.acceleration), row.lifetimeClass,
                    row.kind, row.group, kTemplateNoExpiry);
      break;
    case TemplateForm::kDefaultBuilt:
      for (uint32_t i = 0; i < row.count; ++i) components::kInitDefault(c, row.target + i * row.stride);
      break;
    case TemplateForm::kDecoded: BuildDecodedTemplate(c, row); break;
  }
}

}  // namespace

const EffectTemplateRow* FindEffectTemplateRow(uint32_t initialiser) {
  TemplateRowIndex& index = TemplateRows();
  std::lock_guard lock(index.mutex);
  auto it = index.rows.find(initialiser);
  return it == index.rows.end() ? nullptr : it->second;
}

void ForgetDecodedTemplateCount() {
  TemplateRowIndex& index = TemplateRows();
  std::lock_guard lock(index.mutex);
  index.decodedBuilt.clear();
  index.keptDefault.clear();
}

void RunEffectTemplateInitialiser(X86Context& c) {
  const EffectTemplateRow* row = FindEffectTemplateRow(c.eip);
  if (!row) runtime::Trap(&c, c.eip, "no effect template initialiser is bound here");
  RunEffectTemplateRow(c, *row);
}

EffectTemplateBindings::EffectTemplateBindings(std::span<const EffectTemplateRow> rows, const char* file, int line) {
  TemplateRowIndex& index = TemplateRows();
  for (const EffectTemplateRow& row : rows) {
    {
      std::lock_guard lock(index.mutex);
      if (row.form == TemplateForm::kDecoded && !index.rows.count(row.initialiser)) ++index.decodedRows;
      index.rows[row.initialiser] = &row;
    }
    guest::Binding<&RunEffectTemplateInitialiser, guest::Cdecl, HVN_BINDING_FRAME>(
        row.initialiser, "RunEffectTemplateInitialiser", dispatch::Kind::Translated, file, line);
    contracts::RecordHandedEntry(row.initialiser, guest::ContractOf<guest::Cdecl, void()>(), contracts::kInitialiserUse,
                                 file, line);
  }
}

}  // namespace init
