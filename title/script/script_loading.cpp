#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/script_machine.h"

namespace script {
namespace {

using guest::Cdecl;

constexpr uint32_t kCompactContinue = 0x80;
constexpr uint32_t kCompactSign = 0x40;
constexpr uint32_t kCompactBits = 0x7F;

int32_t CallDebugHookForLoading(X86Context& c, uint32_t module) {
  return guest::CallAt<Cdecl, int32_t(uint32_t)>(c, memory::Ref<ScriptModule>(module).debug, module);
}

// With debugging on, reports one debug record to the hook.
void ReportDebugRecord(X86Context& c, uint32_t module, uint32_t code) {
  auto& m = memory::Ref<ScriptModule>(module);
  if (!(m.flags & kModuleDebugging)) return;
  m.dbgcode = code;
  CallDebugHookForLoading(c, module);
}

}  // namespace

OperandKind ScriptOperandKind(uint32_t opcode) {
  using K = OperandKind;
  if (opcode == 0 || opcode >= kScriptOpcodeCount) return K::kNone;
  if (opcode <= 8) return K::kValue;  // LOAD, LOAD.S, LREF, LREF.S
  switch (opcode) {
    case 9: case 23: case 25: case 27: case 33: case 34: case 35: case 36: case 37:
    case 42: case 43: case 46: case 47: case 48: case 50: case 89: case 90:
    case 107: case 108: case 111: case 112: case 113: case 116: case 122: case 128:
    case 131: case 132: case 134:
      return K::kNone;
    case 49: case 51: case 129:
      return K::kTarget;
    case kOpFile: return K::kFile;
    case kOpLine: return K::kLine;
    case kOpSymbol: return K::kSymbol;
    case kOpSrange: return K::kRange;
    case kOpSymtag: return K::kTag;
    case kOpCasetbl: return K::kCaseTable;
    default: break;
  }
  if (opcode >= 53 && opcode <= 64) return K::kTarget;  // the conditional jumps
  if (opcode >= 65 && opcode <= 67) return K::kNone;   // SHL, SHR, SSHR
  if (opcode >= 72 && opcode <= 86) return K::kNone;   // arithmetic and logic on PRI and ALT
  if (opcode >= 93 && opcode <= 104) return K::kNone;  // SIGN and the comparisons
  return K::kValue;
}

int32_t ScriptDebugNone(uint32_t) { return kScriptNoDebugger; }
GUEST_ROUTINE(kScriptDebugNoneAt, ScriptDebugNone, guest::Cdecl);

// Decodes the compact cells into a host buffer and writes them back ending at the expanded
// size, as the in-place backward expansion leaves them; cells that would land before the
// code start are dropped.
void ScriptExpandCode(uint32_t code, int32_t compactSize, int32_t expandedSize) {
  if (compactSize <= 0 || expandedSize <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(compactSize));
  if (!memory::CopyFromGuest(bytes.data(), code, bytes.size())) return;
  std::vector<uint32_t> cells;
  uint32_t value = 0;
  bool inCell = false;
  for (uint8_t b : bytes) {
    if (!inCell) value = (b & kCompactSign) ? ~0u : 0u;
    value = (value << 7) | (b & kCompactBits);
    inCell = (b & kCompactContinue) != 0;
    if (!inCell) cells.push_back(value);
  }
  const size_t room = size_t(expandedSize) / 4;
  const size_t keep = cells.size() < room ? cells.size() : room;
  const uint32_t end = code + uint32_t(expandedSize) - uint32_t(4 * keep);
  memory::CopyToGuest(end, cells.data() + (cells.size() - keep), 4 * keep);
}
GUEST_ROUTINE(kScriptExpandCodeAt, ScriptExpandCode, guest::Cdecl);

int32_t ScriptRelocate(X86Context& c, uint32_t module) {
  auto& m = memory::Ref<ScriptModule>(module);
  const auto& h = memory::Ref<ScriptImageHeader>(m.base);
  m.dbgcode = kDebugStart;
  m.flags = kModuleRelocating;
  if (CallDebugHookForLoading(c, module) == 0) m.flags |= kModuleDebugging;
  m.sysreq_d = kOpSysreqD;

  const uint32_t code = m.base + uint32_t(h.cod);
  const int32_t codeSize = h.dat - h.cod;
  int32_t at = 0;
  auto cell = [&](int32_t offset) -> uint32_t& { return memory::Ref<uint32_t>(code + uint32_t(offset)); };
  while (at < codeSize) {
    const uint32_t op = cell(at);
    if (op == 0 || op >= kScriptOpcodeCount) {
      m.flags &= ~kModuleRelocating;
      return kScriptInvalidInstruction;
    }
    switch (ScriptOperandKind(op)) {
      case OperandKind::kNone: at += 4; break;
      case OperandKind::kValue: at += 8; break;
      case OperandKind::kTarget:
        cell(at + 4) += code;
        at += 8;
        break;
      case OperandKind::kFile: {
        const int32_t size = int32_t(cell(at + 4));
        m.curfile = int32_t(cell(at + 8));
        m.dbgname = code + uint32_t(at) + 12;
        ReportDebugRecord(c, module, kDebugFile);
        at += 8 + size;
        break;
      }
      case OperandKind::kLine:
        m.curline = int32_t(cell(at + 4));
        m.curfile = int32_t(cell(at + 8));
        ReportDebugRecord(c, module, kDebugLine);
        at += 12;
        break;
      case OperandKind::kSymbol: {
        const int32_t size = int32_t(cell(at + 4));
        m.dbgaddr = int32_t(cell(at + 8));
        m.dbgparam = int32_t(cell(at + 12));
        m.dbgname = code + uint32_t(at) + 16;
        if (uint32_t(m.dbgparam) < 256) ReportDebugRecord(c, module, kDebugSymbol);
        at += 8 + size;
        break;
      }
      case OperandKind::kRange:
        m.dbgaddr = int32_t(cell(at + 4));
        m.dbgparam = int32_t(cell(at + 8));
        ReportDebugRecord(c, module, kDebugRange);
        at += 12;
        break;
      case OperandKind::kTag:
        m.dbgparam = int32_t(cell(at + 4));
        ReportDebugRecord(c, module, kDebugTag);
        at += 8;
        break;
      case OperandKind::kCaseTable: {
        const int32_t count = int32_t(cell(at + 4));
        // A negative count would walk backwards over code already relocated.
        if (count < 0 || count > (codeSize - at) / 8) {
          m.flags &= ~kModuleRelocating;
          return kScriptInvalidInstruction;
        }
        cell(at + 8) += code;
        for (int32_t i = 0; i < count; ++i) cell(at + 16 + 8 * i) += code;
        at += 12 + 8 * count;
        break;
      }
    }
  }
  m.flags = (m.flags & ~(kModuleRelocating | kModuleRelocated)) | kModuleRelocated;
  return kScriptOk;
}
GUEST_ROUTINE(kScriptRelocateAt, ScriptRelocate, guest::Cdecl);

int32_t ScriptModuleInit(X86Context& c, uint32_t module, uint32_t image) {
  auto& m = memory::Ref<ScriptModule>(module);
  if (m.flags & kModuleRelocated) return kScriptInit;
  const auto& h = memory::Ref<ScriptImageHeader>(image);
  if (h.magic != kScriptMagic) return kScriptFormat;
  if (h.file_version < kScriptMinFileVersion || h.amx_version > kScriptMaxAmxVersion) return kScriptVersion;
  if (h.defsize != 24 && !(h.defsize == 8 && memory::Load16(image + uint32_t(h.nametable)) < 32))
    return kScriptFormat;
  if (h.stp < 1) return kScriptFormat;
  // The sections must follow the header in order, or the walks below leave the image.
  if (h.cod < int32_t(sizeof(ScriptImageHeader)) || h.dat < h.cod || h.hea < h.dat || h.stp < h.hea + 4)
    return kScriptFormat;
  if (h.flags & kScriptCompactFlag) ScriptExpandCode(image + uint32_t(h.cod), h.size - h.cod, h.hea - h.cod);
  m.base = image;
  memory::Store32(image + uint32_t(h.stp) - 4, 0);
  m.hlw = m.hea = h.hea - h.dat;
  m.stp = m.stk = h.stp - h.dat - 4;
  if (m.callback == 0) m.callback = kScriptCallCommandAt;
  if (m.debug == 0) m.debug = kScriptDebugNoneAt;
  m.data = 0;
  m.curline = 0;
  m.curfile = 0;
  ScriptRelocate(c, module);
  return kScriptOk;
}
GUEST_ROUTINE(kScriptModuleInitAt, ScriptModuleInit, guest::Cdecl);

}  // namespace script
