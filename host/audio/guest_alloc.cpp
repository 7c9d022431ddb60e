// Guest memory for sound objects (the kernel's pool) and sample data (the contiguous
// window, where the console's sound hardware reads it).
#include "host/audio/voice.h"
#include "host/kernel/allocators.h"

namespace dsound {

uint32_t AllocateObject(uint32_t size) { return memory::AllocatePool(size, 16); }
void FreeObject(uint32_t address) { memory::FreePool(address); }
uint32_t AllocateSampleData(uint32_t size) { return memory::AllocateContiguous(size, 0, 0xFFFFFFFF, 4); }
void FreeSampleData(uint32_t address) { memory::FreeContiguous(address); }

}  // namespace dsound
