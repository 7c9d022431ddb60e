// The exit thunks of the title's statics: each destroys one object or array. They stand in the
// C runtime's exit list (the statics built at start-up register theirs, a few statics built on
// first use register theirs later) and that list is never run here, so they are bound for the
// list's sake and for the tests. Rows in address order (the hero-power descriptors' thunks are
// bound with the descriptors, the script manager's and the partner controllers' with their
// objects).

#include "host/runtime/memory.h"
#include "title/init/startup_rows.h"
#include "title/init/startup_statics.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"

namespace init {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

enum class Teardown : uint8_t {
  kListRelease,   // ReleaseLinks on the list head (or handle)
  kArray,         // the vector destructor iterator, last element first
  kDestructor,    // the destructor on the object
  kVtableFirst,   // the class's vtable stored, then the base class's destructor
  kVtable,        // the class's vtable stored
  kEmpty,
};

using DestroyFn = void (*)(X86Context& c, uint32_t self);
template <uint32_t A>
void Destroy(X86Context& c, uint32_t self) {
  Entry<A, Thiscall, void(uint32_t self)>{}(c, self);
}

struct ExitThunkRow {
  uint32_t thunk = 0;
  Teardown shape = Teardown::kEmpty;
  uint32_t object = 0;
  uint32_t size = 0, count = 0, elementDestructor = 0;  // kArray
  DestroyFn destroy = nullptr;                           // kDestructor, kVtableFirst
  uint32_t vtable = 0;                                   // kVtableFirst, kVtable
};

constexpr ExitThunkRow ListRelease(uint32_t thunk, uint32_t head) {
  return {thunk, Teardown::kListRelease, head};
}
constexpr ExitThunkRow Array(uint32_t thunk, uint32_t first, uint32_t size, uint32_t count, uint32_t destructor) {
  return {thunk, Teardown::kArray, first, size, count, destructor};
}
constexpr ExitThunkRow Destructor(uint32_t thunk, uint32_t object, DestroyFn destroy) {
  return {thunk, Teardown::kDestructor, object, 0, 0, 0, destroy};
}
constexpr ExitThunkRow VtableFirst(uint32_t thunk, uint32_t object, uint32_t vtable, DestroyFn destroy) {
  return {thunk, Teardown::kVtableFirst, object, 0, 0, 0, destroy, vtable};
}
constexpr ExitThunkRow Vtable(uint32_t thunk, uint32_t object, uint32_t vtable) {
  return {thunk, Teardown::kVtable, object, 0, 0, 0, nullptr, vtable};
}
constexpr ExitThunkRow Empty(uint32_t thunk) { return {thunk, Teardown::kEmpty}; }

constexpr uint32_t kLinkListDestructAt = 0x13CAC;

void RunExitThunk(X86Context& c, const ExitThunkRow& row) {
  switch (row.shape) {
    case Teardown::kListRelease:
      math::kReleaseLinks(c, row.object);
      break;
    case Teardown::kArray:
      crt::kVectorDestructorIterator(c, row.object, row.size, int32_t(row.count), row.elementDestructor);
      break;
    case Teardown::kDestructor:
      row.destroy(c, row.object);
      break;
    case Teardown::kVtableFirst:
      memory::Store32(row.object, row.vtable);
      row.destroy(c, row.object);
      break;
    case Teardown::kVtable:
      memory::Store32(row.object, row.vtable);
      break;
    case Teardown::kEmpty:
      break;
  }
}

constexpr ExitThunkRow kExitThunks[] = {
    Destructor(0x17C2CA, 0x2ADB2C, &Destroy<kAnimationPlayerResetAt>),
    Array(0x17C2D4, 0x2ADDD0, 40, 8, kAnimationPlayerResetAt),
    Destructor(0x17C2E8, 0x1DD520, &Destroy<0x21D77>),  // the front end's text panel: its lines
    ListRelease(0x17C2F2, 0x2AE328),
    Destructor(0x17C2FE, 0x2AFD84, &Destroy<kMemoryGuardDestructAt>),
    Empty(0x17C308),
    ListRelease(0x17C309, 0x2C4B6C),
    ListRelease(0x17C315, 0x2C4B70),
    Empty(0x17C321),                                                     // the shared script slot pointer
    VtableFirst(0x17C322, 0x2C4C20, 0x1B9990, &Destroy<0x50A78>),        // the HUD frame manager
    Array(0x17C336, kAllocatorPoolsAt, kBlockPoolSize, 11, 0x55C8A),
    ListRelease(0x17C34A, 0x318A04),
    Array(0x17C356, 0x318A08, 4, 15, kLinkListDestructAt),
    Array(0x17C36A, 0x318A48, 4, 60, kLinkListDestructAt),
    ListRelease(0x17C37E, 0x318B38),
    ListRelease(0x17C38A, 0x318B3C),
    ListRelease(0x17C396, 0x318B40),
    Array(0x17C3A2, 0x318B48, 4, 14400, kLinkListDestructAt),
    Array(0x17C3B9, 0x326C48, 4, 14400, kLinkListDestructAt),
    ListRelease(0x17C3D0, 0x334D48),
    Destructor(0x17C3DC, 0x3F90D8, &Destroy<0x55C8A>),
    Destructor(0x17C3E6, 0x3F9080, &Destroy<0x55C8A>),
    Vtable(0x17C3F0, 0x1DF280, 0x1BA880),                                // the empty script object
    Array(0x17CA31, 0x435E08, 80, 32, 0x6B4A7),
    Empty(0x17CA45),
    Array(0x17CA46, 0x436D48, 40, 2, kAnimationPlayerResetAt),
    Array(0x17CA5A, 0x4471A8, 68, 16, 0x7510E),
    Array(0x17CA6E, 0x4475F0, 48, 128, 0x76264),
    Array(0x17CA85, 0x448FF0, 48, 64, 0x7765A),
    ListRelease(0x17CA99, 0x44AAC4),
    ListRelease(0x17CABC, 0x44D288),
    ListRelease(0x17CAC8, 0x44D664),
    Destructor(0x17CAD4, 0x44F340, &Destroy<0xE1B57>),
    VtableFirst(0x17CADE, 0x44F5FC, 0x1B5888, &Destroy<0x6945D>),
    Array(0x17CAF2, 0x44F6D8, 4, 4, kLinkListDestructAt),
    VtableFirst(0x17CB06, 0x44F9BC, 0x1B5888, &Destroy<0x6945D>),
    VtableFirst(0x17CB1A, 0x44F9D4, 0x1B5890, &Destroy<0x6945D>),
    // The fourteen default member objects.
    Vtable(0x17CB2E, 0x1E5714, 0x1C3A18),
    Vtable(0x17CB39, 0x1E5718, 0x1C3A84),
    Vtable(0x17CB44, 0x1E571C, 0x1C3A50),
    Vtable(0x17CB4F, 0x1E5720, 0x1C3C9C),
    Vtable(0x17CB5A, 0x1E5724, 0x1C3C60),
    Vtable(0x17CB65, 0x1E5728, 0x1C3CF4),
    Vtable(0x17CB70, 0x1E572C, 0x1C3D3C),
    Vtable(0x17CB7B, 0x1E5730, 0x1C3C24),
    Vtable(0x17CB86, 0x1E5734, 0x1C3BF0),
    Vtable(0x17CB91, 0x1E5738, 0x1C3BAC),
    Vtable(0x17CB9C, 0x1E573C, 0x1C3AC4),
    Vtable(0x17CBA7, 0x1E5740, 0x1C3B5C),
    Vtable(0x17CBB2, 0x1E5744, 0x1C39F0),
    Vtable(0x17CBBD, 0x1E5748, 0x1C3AFC),
    ListRelease(0x17CBC8, 0x44F9D0),
    Empty(0x17CBD4),
    ListRelease(0x17CBD5, 0x44FA48),
    Array(0x17CBE1, 0x452974, 4, 15, kLinkListDestructAt),
    ListRelease(0x17CBF5, 0x452A20),
    Array(0x17CC01, 0x452BE0, 4, 2, kLinkListDestructAt),
    ListRelease(0x17CC15, 0x453A68),
    Array(0x17CC21, 0x453F48, 4, 4, kLinkListDestructAt),
    ListRelease(0x17CC35, 0x454F80),
    Destructor(0x17CC41, 0x4680FC, &Destroy<kFrontEndBufferSetDestructAt>),
    Destructor(0x17CC4B, 0x46BC80, &Destroy<kResourceRefDestructAt>),
    Destructor(0x17CC55, 0x478430, &Destroy<libs::kReleaseLibraryLocksAt>),
};
const StartupRows<ExitThunkRow, &ExitThunkRow::thunk, &RunExitThunk> kExitThunksBound(kExitThunks, "RunExitThunk",
                                                                                      __FILE__, __LINE__);
GUEST_HANDED_ENTRIES(kExitThunks, &ExitThunkRow::thunk, contracts::kExitThunkUse, void(), guest::Cdecl);
// The vector destructor iterator runs the element destructor on each element.
GUEST_HANDED_ENTRIES(kExitThunks, &ExitThunkRow::elementDestructor, "array element destructor", void(uint32_t self),
                     guest::Thiscall);

}  // namespace

std::vector<uint32_t> StaticExitThunks() {
  std::vector<uint32_t> all;
  for (const ExitThunkRow& row : kExitThunks) all.push_back(row.thunk);
  return all;
}

}  // namespace init
