#include <cstring>
#include <limits>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/script_machine.h"

namespace script {

int32_t ScriptRegister(uint32_t module, uint32_t list, int32_t count);

namespace {

using guest::Cdecl;

constexpr int32_t kStackMargin = 64;

// One run of an entry: the registers live here and go back to the module only at command
// calls, debug-hook calls, halts and endings.
class ScriptRun {
 public:
  ScriptRun(X86Context& c, uint32_t module, uint32_t result)
      : c_(c), module_(module), m_(memory::Ref<ScriptModule>(module)), result_(result) {}

  int32_t Start(int32_t entry, const std::vector<uint32_t>& args);

 private:
  int32_t Loop();

  uint32_t Cell(uint32_t address) const { return memory::Load32(address); }
  uint32_t& Data(int32_t address) const { return memory::Ref<uint32_t>(data_ + uint32_t(address)); }
  uint32_t Operand() {
    uint32_t v = Cell(cip_);
    cip_ += 4;
    return v;
  }
  int32_t CodeOffset() const { return int32_t(cip_ - code_); }
  void Push(int32_t v) {
    stk_ -= 4;
    Data(stk_) = uint32_t(v);
  }
  int32_t Pop() {
    int32_t v = int32_t(Data(stk_));
    stk_ += 4;
    return v;
  }
  bool Collides() const { return int64_t(stk_) < int64_t(hea_) + kStackMargin; }
  bool BadAddress(int32_t a) const { return (hea_ <= a && a < stk_) || uint32_t(a) >= uint32_t(stp_); }
  bool BadEnd(int64_t end) const {
    return (hea_ < end && end < stk_) || end < 0 || uint64_t(end) > uint64_t(uint32_t(stp_));
  }
  // A block [a, a + n) wholly inside the script's memory and outside the free gap.
  bool BadBlock(int32_t a, uint32_t n) const {
    return n > uint32_t(stp_) || BadAddress(a) || BadEnd(int64_t(a) + int64_t(n));
  }
  int32_t Abort(int32_t status) {
    m_.stk = resetStk_;
    m_.hea = resetHea_;
    return status;
  }
  int32_t Sleep() {
    m_.pri = pri_;
    m_.alt = alt_;
    m_.reset_stk = resetStk_;
    m_.reset_hea = resetHea_;
    return kScriptSleep;
  }
  int32_t Hook() { return guest::CallAt<Cdecl, int32_t(uint32_t)>(c_, m_.debug, module_); }
  void HookIfDebugging(uint32_t code) {
    if (!debugging_) return;
    m_.dbgcode = code;
    Hook();
  }
  void StoreForCall() {
    m_.cip = CodeOffset();
    m_.hea = hea_;
    m_.frm = frm_;
    m_.stk = stk_;
  }
  // Ends the run for a command's status, or sleeps on 12; 0 continues.
  int32_t AfterCommand(int32_t status) {
    if (status == kScriptOk) return kScriptOk;
    if (status == kScriptSleep) return Sleep();
    return Abort(status);
  }

  X86Context& c_;
  uint32_t module_;
  ScriptModule& m_;
  uint32_t result_;
  uint32_t code_ = 0, data_ = 0, cip_ = 0;
  int32_t codeSize_ = 0, codeOffsetCod_ = 0, dataOffset_ = 0;
  int32_t pri_ = 0, alt_ = 0, frm_ = 0, stk_ = 0, hea_ = 0, stp_ = 0, hlw_ = 0;
  int32_t resetStk_ = 0, resetHea_ = 0;
  bool debugging_ = false;
};

int32_t ScriptRun::Start(int32_t entry, const std::vector<uint32_t>& args) {
  if (m_.callback == 0) return kScriptNoCallback;
  if (int32_t status = ScriptRegister(module_, 0, 0); status != kScriptOk) return status;
  if (!(m_.flags & kModuleRelocated)) return kScriptInit;

  const auto& h = memory::Ref<ScriptImageHeader>(m_.base);
  code_ = m_.base + uint32_t(h.cod);
  data_ = m_.base + uint32_t(h.dat);
  codeSize_ = h.dat - h.cod;
  codeOffsetCod_ = h.cod;
  dataOffset_ = h.dat;
  stp_ = m_.stp;
  hlw_ = m_.hlw;
  debugging_ = (m_.flags & kModuleDebugging) != 0;
  hea_ = m_.hea;
  stk_ = m_.stk;
  resetStk_ = stk_;
  resetHea_ = hea_;

  if (entry == -1) {
    if (h.cip < 0) return kScriptIndex;
    cip_ = code_ + uint32_t(h.cip);
  } else if (entry == -2) {
    frm_ = m_.frm;
    stk_ = m_.stk;
    hea_ = m_.hea;
    pri_ = m_.pri;
    alt_ = m_.alt;
    resetStk_ = m_.reset_stk;
    resetHea_ = m_.reset_hea;
    cip_ = code_ + uint32_t(m_.cip);
  } else if (entry < -2) {
    return kScriptIndex;
  } else {
    const int32_t publics = h.defsize ? (h.natives - h.publics) / h.defsize : 0;
    if (entry >= publics) return kScriptIndex;
    cip_ = code_ + Cell(m_.base + uint32_t(h.publics) + uint32_t(entry) * uint32_t(h.defsize));
  }
  if (stk_ > stp_) return kScriptStackUnderflow;
  if (hea_ < hlw_) return kScriptHeapUnderflow;
  if (debugging_ && entry != -2) {
    m_.dbgcode = kDebugCall;
    m_.dbgaddr = CodeOffset();
    Hook();
  }
  if (entry != -2) {
    for (size_t i = args.size(); i-- > 0;) Push(int32_t(args[i]));
    Push(int32_t(4 * args.size()));
    Push(0);
  }
  if (Collides()) return kScriptStackCollision;
  return Loop();
}

int32_t ScriptRun::Loop() {
  for (;;) {
    const uint32_t op = Operand();
    switch (op) {
      case 1: pri_ = int32_t(Data(int32_t(Operand()))); break;
      case 2: alt_ = int32_t(Data(int32_t(Operand()))); break;
      case 3: pri_ = int32_t(Data(frm_ + int32_t(Operand()))); break;
      case 4: alt_ = int32_t(Data(frm_ + int32_t(Operand()))); break;
      case 5: pri_ = int32_t(Data(int32_t(Data(int32_t(Operand()))))); break;
      case 6: alt_ = int32_t(Data(int32_t(Data(int32_t(Operand()))))); break;
      case 7: pri_ = int32_t(Data(int32_t(Data(frm_ + int32_t(Operand()))))); break;
      case 8: alt_ = int32_t(Data(int32_t(Data(frm_ + int32_t(Operand()))))); break;
      case 9:  // LOAD.I
        if (BadAddress(pri_)) return Abort(kScriptMemoryAccess);
        pri_ = int32_t(Data(pri_));
        break;
      case 10: {  // LODB.I
        const uint32_t n = Operand();
        if (BadAddress(pri_)) return Abort(kScriptMemoryAccess);
        const uint32_t at = data_ + uint32_t(pri_);
        if (n == 1) pri_ = memory::Load8(at);
        else if (n == 2) pri_ = memory::Load16(at);
        else if (n == 4) pri_ = int32_t(memory::Load32(at));
        break;
      }
      case 11: pri_ = int32_t(Operand()); break;
      case 12: alt_ = int32_t(Operand()); break;
      case 13: pri_ = frm_ + int32_t(Operand()); break;
      case 14: alt_ = frm_ + int32_t(Operand()); break;
      case 15: Data(int32_t(Operand())) = uint32_t(pri_); break;
      case 16: Data(int32_t(Operand())) = uint32_t(alt_); break;
      case 17: Data(frm_ + int32_t(Operand())) = uint32_t(pri_); break;
      case 18: Data(frm_ + int32_t(Operand())) = uint32_t(alt_); break;
      case 19: Data(int32_t(Data(int32_t(Operand())))) = uint32_t(pri_); break;
      case 20: Data(int32_t(Data(int32_t(Operand())))) = uint32_t(alt_); break;
      case 21: Data(int32_t(Data(frm_ + int32_t(Operand())))) = uint32_t(pri_); break;
      case 22: Data(int32_t(Data(frm_ + int32_t(Operand())))) = uint32_t(alt_); break;
      case 23:  // STOR.I
        if (BadAddress(alt_)) return Abort(kScriptMemoryAccess);
        Data(alt_) = uint32_t(pri_);
        break;
      case 24: {  // STRB.I
        const uint32_t n = Operand();
        if (BadAddress(alt_)) return Abort(kScriptMemoryAccess);
        const uint32_t at = data_ + uint32_t(alt_);
        if (n == 1) memory::Store8(at, uint8_t(pri_));
        else if (n == 2) memory::Store16(at, uint16_t(pri_));
        else if (n == 4) memory::Store32(at, uint32_t(pri_));
        break;
      }
      case 25: {  // LIDX
        const int32_t a = int32_t(uint32_t(alt_) + uint32_t(pri_) * 4);
        if (BadAddress(a)) return Abort(kScriptMemoryAccess);
        pri_ = int32_t(Data(a));
        break;
      }
      case 26: {  // LIDX.B
        const uint32_t shift = Operand() & 31;
        const int32_t a = int32_t(uint32_t(alt_) + (uint32_t(pri_) << shift));
        if (BadAddress(a)) return Abort(kScriptMemoryAccess);
        pri_ = int32_t(Data(a));
        break;
      }
      case 27: pri_ = int32_t(uint32_t(alt_) + uint32_t(pri_) * 4); break;
      case 28: pri_ = int32_t(uint32_t(alt_) + (uint32_t(pri_) << (Operand() & 31))); break;
      case 29: {
        const uint32_t n = Operand();
        if (n < 4) pri_ ^= int32_t(4 - n);
        break;
      }
      case 30: {
        const uint32_t n = Operand();
        if (n < 4) alt_ ^= int32_t(4 - n);
        break;
      }
      case 31:  // LCTRL
        switch (Operand()) {
          case 0: pri_ = codeOffsetCod_; break;
          case 1: pri_ = dataOffset_; break;
          case 2: pri_ = hea_; break;
          case 3: pri_ = stp_; break;
          case 4: pri_ = stk_; break;
          case 5: pri_ = frm_; break;
          case 6: pri_ = CodeOffset(); break;
          default: break;
        }
        break;
      case 32:  // SCTRL
        switch (Operand()) {
          case 2: hea_ = pri_; break;
          case 4: stk_ = pri_; break;
          case 5: frm_ = pri_; break;
          case 6: cip_ = code_ + uint32_t(pri_); break;
          default: break;
        }
        break;
      case 33: pri_ = alt_; break;
      case 34: alt_ = pri_; break;
      case 35: std::swap(pri_, alt_); break;
      case 36: Push(pri_); break;
      case 37: Push(alt_); break;
      case 38: {
        const int32_t n = int32_t(Operand());
        for (int32_t i = 0; i < n; ++i) Push(pri_);
        break;
      }
      case 39: Push(int32_t(Operand())); break;
      case 40: Push(int32_t(Data(int32_t(Operand())))); break;
      case 41: Push(int32_t(Data(frm_ + int32_t(Operand())))); break;
      case 42: pri_ = Pop(); break;
      case 43: alt_ = Pop(); break;
      case 44: {  // STACK
        const int32_t n = int32_t(Operand());
        alt_ = stk_;
        stk_ = int32_t(uint32_t(stk_) + uint32_t(n));
        if (Collides()) return Abort(kScriptStackCollision);
        if (stk_ > stp_) return Abort(kScriptStackUnderflow);
        if (debugging_ && n > 0) {
          m_.stk = stk_;
          m_.hea = hea_;
          HookIfDebugging(kDebugClearScope);
        }
        break;
      }
      case 45: {  // HEAP
        const int32_t n = int32_t(Operand());
        alt_ = hea_;
        hea_ = int32_t(uint32_t(hea_) + uint32_t(n));
        if (Collides()) return Abort(kScriptStackCollision);
        if (hea_ < hlw_) return Abort(kScriptHeapUnderflow);
        break;
      }
      case 46:  // PROC
        Push(frm_);
        frm_ = stk_;
        if (Collides()) return Abort(kScriptStackCollision);
        break;
      case 47:    // RET
      case 48: {  // RETN
        frm_ = Pop();
        const int32_t offset = Pop();
        if (uint32_t(offset) >= uint32_t(codeSize_)) return Abort(kScriptMemoryAccess);
        cip_ = code_ + uint32_t(offset);
        if (debugging_) {
          m_.stk = stk_;
          m_.hea = hea_;
          m_.dbgparam = pri_;
          HookIfDebugging(kDebugReturn);
        }
        if (op == 48) {
          stk_ = int32_t(uint32_t(stk_) + Data(stk_) + 4);
          m_.stk = stk_;
          HookIfDebugging(kDebugClearScope);
        }
        break;
      }
      case 49: {  // CALL
        const uint32_t target = Operand();
        Push(CodeOffset());
        cip_ = target;
        if (debugging_) {
          m_.dbgaddr = CodeOffset();
          HookIfDebugging(kDebugCall);
        }
        break;
      }
      case 50:  // CALL.PRI
        Push(CodeOffset());
        cip_ = code_ + uint32_t(pri_);
        if (debugging_) {
          m_.dbgaddr = CodeOffset();
          HookIfDebugging(kDebugCall);
        }
        break;
      case 51: cip_ = Operand(); break;
      case 52:    // JREL
      case 124: {  // FILE
        const uint32_t offset = Operand();
        cip_ += offset;
        break;
      }
      case 53: { const uint32_t t = Operand(); if (pri_ == 0) cip_ = t; break; }
      case 54: { const uint32_t t = Operand(); if (pri_ != 0) cip_ = t; break; }
      case 55: { const uint32_t t = Operand(); if (pri_ == alt_) cip_ = t; break; }
      case 56: { const uint32_t t = Operand(); if (pri_ != alt_) cip_ = t; break; }
      case 57: { const uint32_t t = Operand(); if (uint32_t(pri_) < uint32_t(alt_)) cip_ = t; break; }
      case 58: { const uint32_t t = Operand(); if (uint32_t(pri_) <= uint32_t(alt_)) cip_ = t; break; }
      case 59: { const uint32_t t = Operand(); if (uint32_t(pri_) > uint32_t(alt_)) cip_ = t; break; }
      case 60: { const uint32_t t = Operand(); if (uint32_t(pri_) >= uint32_t(alt_)) cip_ = t; break; }
      case 61: { const uint32_t t = Operand(); if (pri_ < alt_) cip_ = t; break; }
      case 62: { const uint32_t t = Operand(); if (pri_ <= alt_) cip_ = t; break; }
      case 63: { const uint32_t t = Operand(); if (pri_ > alt_) cip_ = t; break; }
      case 64: { const uint32_t t = Operand(); if (pri_ >= alt_) cip_ = t; break; }
      case 65: pri_ = int32_t(uint32_t(pri_) << (alt_ & 31)); break;
      case 66: pri_ = int32_t(uint32_t(pri_) >> (alt_ & 31)); break;
      case 67: pri_ >>= (alt_ & 31); break;
      case 68: pri_ = int32_t(uint32_t(pri_) << (Operand() & 31)); break;
      case 69: alt_ = int32_t(uint32_t(alt_) << (Operand() & 31)); break;
      case 70: pri_ = int32_t(uint32_t(pri_) >> (Operand() & 31)); break;
      case 71: alt_ = int32_t(uint32_t(alt_) >> (Operand() & 31)); break;
      case 72:  // SMUL
      case 75:  // UMUL
        pri_ = int32_t(uint32_t(pri_) * uint32_t(alt_));
        break;
      case 73:    // SDIV
      case 74: {  // SDIV.ALT
        const int64_t dividend = op == 73 ? pri_ : alt_;
        const int64_t divisor = op == 73 ? alt_ : pri_;
        // The most negative cell over -1 has no cell quotient.
        if (divisor == 0 || (divisor == -1 && dividend == std::numeric_limits<int32_t>::min()))
          return Abort(kScriptDivide);
        const int64_t r = (dividend % divisor + divisor) % divisor;
        pri_ = int32_t((dividend - r) / divisor);
        alt_ = int32_t(r);
        break;
      }
      case 76:    // UDIV
      case 77: {  // UDIV.ALT
        const uint32_t dividend = uint32_t(op == 76 ? pri_ : alt_);
        const uint32_t divisor = uint32_t(op == 76 ? alt_ : pri_);
        if (divisor == 0) return Abort(kScriptDivide);
        pri_ = int32_t(dividend / divisor);
        alt_ = int32_t(dividend % divisor);
        break;
      }
      case 78: pri_ = int32_t(uint32_t(pri_) + uint32_t(alt_)); break;
      case 79: pri_ = int32_t(uint32_t(pri_) - uint32_t(alt_)); break;
      case 80: pri_ = int32_t(uint32_t(alt_) - uint32_t(pri_)); break;
      case 81: pri_ &= alt_; break;
      case 82: pri_ |= alt_; break;
      case 83: pri_ ^= alt_; break;
      case 84: pri_ = pri_ == 0 ? 1 : 0; break;
      case 85: pri_ = int32_t(0u - uint32_t(pri_)); break;
      case 86: pri_ = ~pri_; break;
      case 87: pri_ = int32_t(uint32_t(pri_) + Operand()); break;
      case 88: pri_ = int32_t(uint32_t(pri_) * Operand()); break;
      case 89: pri_ = 0; break;
      case 90: alt_ = 0; break;
      case 91: Data(int32_t(Operand())) = 0; break;
      case 92: Data(frm_ + int32_t(Operand())) = 0; break;
      case 93: if (pri_ & 0x80) pri_ |= int32_t(0xFFFFFF00u); break;
      case 94: if (alt_ & 0x80) alt_ |= int32_t(0xFFFFFF00u); break;
      case 95: pri_ = pri_ == alt_; break;
      case 96: pri_ = pri_ != alt_; break;
      case 97: pri_ = uint32_t(pri_) < uint32_t(alt_); break;
      case 98: pri_ = uint32_t(pri_) <= uint32_t(alt_); break;
      case 99: pri_ = uint32_t(pri_) > uint32_t(alt_); break;
      case 100: pri_ = uint32_t(pri_) >= uint32_t(alt_); break;
      case 101: pri_ = pri_ < alt_; break;
      case 102: pri_ = pri_ <= alt_; break;
      case 103: pri_ = pri_ > alt_; break;
      case 104: pri_ = pri_ >= alt_; break;
      case 105: pri_ = pri_ == int32_t(Operand()); break;
      case 106: pri_ = alt_ == int32_t(Operand()); break;
      case 107: pri_ = int32_t(uint32_t(pri_) + 1); break;
      case 108: alt_ = int32_t(uint32_t(alt_) + 1); break;
      case 109: Data(int32_t(Operand())) += 1; break;
      case 110: Data(frm_ + int32_t(Operand())) += 1; break;
      case 111: Data(pri_) += 1; break;
      case 112: pri_ = int32_t(uint32_t(pri_) - 1); break;
      case 113: alt_ = int32_t(uint32_t(alt_) - 1); break;
      case 114: Data(int32_t(Operand())) -= 1; break;
      case 115: Data(frm_ + int32_t(Operand())) -= 1; break;
      case 116: Data(pri_) -= 1; break;
      case 117: {  // MOVS
        const uint32_t n = Operand();
        if (BadBlock(pri_, n) || BadBlock(alt_, n)) return Abort(kScriptMemoryAccess);
        memory::MoveInGuest(data_ + uint32_t(alt_), data_ + uint32_t(pri_), n);
        break;
      }
      case 118: {  // CMPS
        const uint32_t n = Operand();
        if (BadBlock(pri_, n) || BadBlock(alt_, n)) return Abort(kScriptMemoryAccess);
        int32_t order = 0;
        for (uint32_t i = 0; i < n && order == 0; ++i)
          order = int32_t(memory::Load8(data_ + uint32_t(alt_) + i)) - int32_t(memory::Load8(data_ + uint32_t(pri_) + i));
        pri_ = order;
        break;
      }
      case 119: {  // FILL
        const uint32_t n = Operand();
        if (BadBlock(alt_, n)) return Abort(kScriptMemoryAccess);
        for (uint32_t i = 0; i + 4 <= n; i += 4) memory::Store32(data_ + uint32_t(alt_) + i, uint32_t(pri_));
        break;
      }
      case kOpHalt: {
        const int32_t value = int32_t(Operand());
        if (result_) memory::Store32(result_, uint32_t(pri_));
        m_.frm = frm_;
        m_.stk = stk_;
        m_.hea = hea_;
        m_.pri = pri_;
        m_.alt = alt_;
        m_.cip = CodeOffset();
        if (debugging_) {
          m_.dbgaddr = m_.cip;
          m_.dbgparam = value;
          HookIfDebugging(kDebugTerminate);
        }
        if (value == kScriptSleep) {
          m_.reset_stk = resetStk_;
          m_.reset_hea = resetHea_;
          return kScriptSleep;
        }
        return Abort(value);
      }
      case 121:  // BOUNDS
        if (uint32_t(pri_) > Operand()) return Abort(kScriptBounds);
        break;
      case kOpSysreqPri:
      case kOpSysreqC: {
        const int32_t index = op == kOpSysreqPri ? pri_ : int32_t(Operand());
        StoreForCall();
        const uint32_t resultAt = memory::AddressOf(&m_.pri);
        m_.pri = pri_;
        const int32_t status = guest::CallAt<Cdecl, int32_t(uint32_t, int32_t, uint32_t, uint32_t)>(
            c_, m_.callback, module_, index, resultAt, data_ + uint32_t(stk_));
        pri_ = m_.pri;
        if (int32_t s = AfterCommand(status); s != kScriptOk) return s;
        break;
      }
      case kOpLine:
        m_.curline = int32_t(Operand());
        m_.curfile = int32_t(Operand());
        if (debugging_) {
          m_.frm = frm_;
          m_.stk = stk_;
          m_.hea = hea_;
          m_.dbgcode = kDebugLine;
          if (int32_t answer = Hook(); answer != kScriptOk) {
            m_.cip = CodeOffset();
            if (answer == kScriptSleep) return Sleep();
            return Abort(answer);
          }
        }
        break;
      case kOpSymbol: {
        const uint32_t size = Operand();
        m_.dbgaddr = int32_t(Operand());
        m_.dbgparam = int32_t(Operand());
        m_.dbgname = cip_;
        cip_ += size - 8;
        if (debugging_) {
          m_.frm = frm_;
          HookIfDebugging(kDebugSymbol);
        }
        break;
      }
      case kOpSrange:
        m_.dbgaddr = int32_t(Operand());
        m_.dbgparam = int32_t(Operand());
        if (debugging_) {
          m_.frm = frm_;
          HookIfDebugging(kDebugRange);
        }
        break;
      case 128: cip_ = code_ + uint32_t(pri_); break;  // JUMP.PRI
      case kOpSwitch: {
        const uint32_t table = Operand();
        const int32_t count = int32_t(Cell(table + 4));
        cip_ = Cell(table + 8);
        for (int32_t i = 0; i < count; ++i) {
          if (int32_t(Cell(table + 12 + 8 * uint32_t(i))) == pri_) {
            cip_ = Cell(table + 16 + 8 * uint32_t(i));
            break;
          }
        }
        break;
      }
      case kOpCasetbl:
      case 134:  // NOP
        break;
      case 131: {
        const int32_t v = int32_t(Data(stk_));
        Data(stk_) = uint32_t(pri_);
        pri_ = v;
        break;
      }
      case 132: {
        const int32_t v = int32_t(Data(stk_));
        Data(stk_) = uint32_t(alt_);
        alt_ = v;
        break;
      }
      case 133: Push(frm_ + int32_t(Operand())); break;
      case kOpSysreqD: {
        const uint32_t handler = Operand();
        StoreForCall();
        // A stale error of an earlier run must not end this one.
        m_.error = kScriptOk;
        pri_ = int32_t(guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c_, handler, module_, data_ + uint32_t(stk_)));
        if (int32_t s = AfterCommand(m_.error); s != kScriptOk) return s;
        break;
      }
      case kOpSymtag:
        m_.dbgparam = int32_t(Operand());
        if (debugging_) {
          m_.frm = frm_;
          HookIfDebugging(kDebugTag);
        }
        break;
      default:
        return Abort(kScriptInvalidInstruction);
    }
  }
}

int32_t RunEntry(X86Context& c, uint32_t module, uint32_t result, int32_t entry, const std::vector<uint32_t>& args) {
  ScriptRun run(c, module, result);
  return run.Start(entry, args);
}

// A count above what any script stack holds is read as no arguments.
constexpr int32_t kMaxArguments = 0x10000;

}  // namespace

// count > 0: count argument cells follow; count < 0: one argument points at -count cells.
int32_t ScriptExec(X86Context& c, uint32_t module, uint32_t result, int32_t entry, int32_t count) {
  const uint32_t varargs = c.esp + 4 + 16;
  std::vector<uint32_t> args;
  if (count > 0 && count <= kMaxArguments) {
    for (int32_t i = 0; i < count; ++i) args.push_back(memory::Load32(varargs + 4 * uint32_t(i)));
  } else if (count < 0 && count >= -kMaxArguments) {
    const uint32_t array = memory::Load32(varargs);
    for (int32_t i = 0; i < -count; ++i) args.push_back(memory::Load32(array + 4 * uint32_t(i)));
  }
  return RunEntry(c, module, result, entry, args);
}
GUEST_ROUTINE(kScriptExecAt, ScriptExec, guest::Cdecl);

int32_t ScriptExecute(X86Context& c, uint32_t module, uint32_t result, int32_t entry, int32_t count, uint32_t array) {
  std::vector<uint32_t> args;
  if (count > 0 && count <= kMaxArguments)
    for (int32_t i = 0; i < count; ++i) args.push_back(memory::Load32(array + 4 * uint32_t(i)));
  return RunEntry(c, module, result, entry, args);
}
GUEST_ROUTINE(kScriptExecuteAt, ScriptExecute, guest::Cdecl);

int32_t ScriptCallCommand(X86Context& c, uint32_t module, int32_t index, uint32_t result, uint32_t args) {
  auto& m = memory::Ref<ScriptModule>(module);
  const auto& h = memory::Ref<ScriptImageHeader>(m.base);
  const int32_t commands = h.defsize ? (h.libraries - h.natives) / h.defsize : 0;
  if (index < 0 || index >= commands) return kScriptNotFound;
  const uint32_t handler = memory::Load32(m.base + uint32_t(h.natives) + uint32_t(index) * uint32_t(h.defsize));
  const uint32_t code = m.base + uint32_t(h.cod);
  const uint32_t cip = code + uint32_t(m.cip);
  if (m.sysreq_d != 0 && memory::Load32(cip - 4) != kOpSysreqPri) {
    memory::Store32(cip - 8, m.sysreq_d);
    memory::Store32(cip - 4, handler);
  }
  m.error = kScriptOk;
  const uint32_t value = guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c, handler, module, args);
  memory::Store32(result, value);
  return m.error;
}
GUEST_ROUTINE(kScriptCallCommandAt, ScriptCallCommand, guest::Cdecl);

}  // namespace script
