#pragma once
// The guest processor state that translated code and host overrides work on.

#include <cstdint>

struct X86Context {
  // General registers, in the processor's encoding order.
  uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, esp = 0, ebp = 0, esi = 0, edi = 0;
  // Flags, as far as translated code needs them (direction flag, carry for a few helpers).
  uint32_t eflags = 0x202;
  // Guest entry of the routine entered last through the dispatcher; named in trap messages.
  uint32_t eip = 0;

  // x87: eight registers held as doubles; ST(i) is st[(fpuTop + i) & 7].
  double st[8] = {};
  uint32_t fpuTop = 0;
  uint16_t fpuControl = 0x27F;
  uint16_t fpuStatus = 0;

  // SSE register 0, for the few routines that return a float there.
  union {
    float f[4];
    uint32_t u[4];
  } xmm0 = {};

  // The kernel thread that carries this context, when there is one (owned by the kernel).
  void* thread = nullptr;

  double& St(unsigned i) { return st[(fpuTop + i) & 7]; }
  void FpuPush(double value) {
    fpuTop = (fpuTop - 1) & 7;
    st[fpuTop] = value;
  }
  double FpuPop() {
    double value = st[fpuTop];
    fpuTop = (fpuTop + 1) & 7;
    return value;
  }

  uint8_t Al() const { return uint8_t(eax); }
  uint8_t Bl() const { return uint8_t(ebx); }
  uint8_t Cl() const { return uint8_t(ecx); }
  uint8_t Dl() const { return uint8_t(edx); }
};
