// The title's other statics built at start-up: the memory services' pools, the game-object
// lists and grids, the null and default objects, animation records and players, matrices, the
// players' records, the particle, sound, HUD, platform and front-end records, and the small
// globals of the powers, world objects and characters. Each initialiser builds its object in
// place (for an array, element by element in ascending address order) and passes its exit
// thunk, when it has one, to the C runtime's atexit. Rows in initialiser order.

#include <cstring>
#include <span>

#include "host/runtime/memory.h"
#include "title/init/startup_rows.h"
#include "title/init/startup_statics.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace init {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// How an initialiser builds its object.
enum class Build : uint8_t {
  kConstruct,   // the constructor on each element, with the row's arguments
  kZero,        // byte spans of each element set to 0
  kBytes,       // the row's bytes written at the start of each element
  kWords,       // the row's words stored one after another
  kImageWords,  // words read from the given addresses, stored one after another
  kMemset,      // the C runtime's memset of the whole object to 0
  kHandles,     // each handle emptied: ObjectHandle::Set with target 0 (arrays clear the word first)
  kRegister,    // nothing to build: only the exit thunk is registered
  kSpecial,     // its own routine
};

using ConstructFn = void (*)(X86Context& c, uint32_t self, const uint32_t* args);
using SpecialFn = void (*)(X86Context& c);

template <uint32_t A>
void Construct0(X86Context& c, uint32_t self, const uint32_t*) {
  Entry<A, Thiscall, uint32_t(uint32_t self)>{}(c, self);
}
// A routine on the object that leaves no result (the particle bins' reset).
template <uint32_t A>
void Run0(X86Context& c, uint32_t self, const uint32_t*) {
  Entry<A, Thiscall, void(uint32_t self)>{}(c, self);
}
template <uint32_t A>
void Construct2(X86Context& c, uint32_t self, const uint32_t* a) {
  Entry<A, Thiscall, uint32_t(uint32_t self, uint32_t, uint32_t)>{}(c, self, a[0], a[1]);
}
template <uint32_t A>
void Construct3(X86Context& c, uint32_t self, const uint32_t* a) {
  Entry<A, Thiscall, uint32_t(uint32_t self, uint32_t, uint32_t, uint32_t)>{}(c, self, a[0], a[1], a[2]);
}
template <uint32_t A>
void Construct4(X86Context& c, uint32_t self, const uint32_t* a) {
  Entry<A, Thiscall, uint32_t(uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t)>{}(c, self, a[0], a[1], a[2],
                                                                                           a[3]);
}

struct Span {
  uint16_t offset = 0, size = 0;
};

struct StaticObjectRow {
  uint32_t initialiser = 0, object = 0;
  Build build = Build::kRegister;
  uint32_t count = 1, stride = 0;
  ConstructFn construct = nullptr;
  uint32_t values[6] = {};  // arguments, words, image addresses or bytes
  uint8_t valueCount = 0;
  Span zero[3] = {};
  uint32_t exitThunk = 0;
  SpecialFn special = nullptr;
};

constexpr StaticObjectRow Constructed(uint32_t initialiser, uint32_t object, ConstructFn construct, uint32_t count,
                                      uint32_t stride, uint32_t exitThunk, std::initializer_list<uint32_t> args = {}) {
  StaticObjectRow r;
  r.initialiser = initialiser;
  r.object = object;
  r.build = Build::kConstruct;
  r.count = count;
  r.stride = stride;
  r.construct = construct;
  for (uint32_t v : args) r.values[r.valueCount++] = v;
  r.exitThunk = exitThunk;
  return r;
}
constexpr StaticObjectRow Zeroed(uint32_t initialiser, uint32_t object, uint32_t count, uint32_t stride,
                                 std::initializer_list<Span> spans, uint32_t exitThunk = 0) {
  StaticObjectRow r;
  r.initialiser = initialiser;
  r.object = object;
  r.build = Build::kZero;
  r.count = count;
  r.stride = stride;
  int i = 0;
  for (Span s : spans) r.zero[i++] = s;
  r.exitThunk = exitThunk;
  return r;
}
// A block of `size` bytes set to 0.
constexpr StaticObjectRow ZeroBlock(uint32_t initialiser, uint32_t object, uint16_t size, uint32_t exitThunk = 0) {
  return Zeroed(initialiser, object, 1, 0, {{0, size}}, exitThunk);
}
// `count` words set to 0.
constexpr StaticObjectRow ZeroWords(uint32_t initialiser, uint32_t object, uint32_t count, uint32_t exitThunk) {
  return Zeroed(initialiser, object, count, 4, {{0, 4}}, exitThunk);
}
constexpr StaticObjectRow Filled(Build build, uint32_t initialiser, uint32_t object, uint32_t count, uint32_t stride,
                                 std::initializer_list<uint32_t> values) {
  StaticObjectRow r;
  r.initialiser = initialiser;
  r.object = object;
  r.build = build;
  r.count = count;
  r.stride = stride;
  for (uint32_t v : values) r.values[r.valueCount++] = v;
  return r;
}
constexpr StaticObjectRow Words(uint32_t initialiser, uint32_t object, std::initializer_list<uint32_t> words) {
  return Filled(Build::kWords, initialiser, object, 1, 0, words);
}
constexpr StaticObjectRow ImageWords(uint32_t initialiser, uint32_t object, std::initializer_list<uint32_t> from) {
  return Filled(Build::kImageWords, initialiser, object, 1, 0, from);
}
constexpr StaticObjectRow Memset(uint32_t initialiser, uint32_t object, uint32_t size) {
  return Filled(Build::kMemset, initialiser, object, 1, 0, {size});
}
constexpr StaticObjectRow Handles(uint32_t initialiser, uint32_t object, uint32_t count, uint32_t exitThunk) {
  StaticObjectRow r = Filled(Build::kHandles, initialiser, object, count, 4, {});
  r.exitThunk = exitThunk;
  return r;
}
constexpr StaticObjectRow Registered(uint32_t initialiser, uint32_t exitThunk) {
  StaticObjectRow r;
  r.initialiser = initialiser;
  r.exitThunk = exitThunk;
  return r;
}
constexpr StaticObjectRow Special(uint32_t initialiser, SpecialFn special) {
  StaticObjectRow r;
  r.initialiser = initialiser;
  r.build = Build::kSpecial;
  r.special = special;
  return r;
}

void RunStaticObject(X86Context& c, const StaticObjectRow& row) {
  switch (row.build) {
    case Build::kConstruct:
      for (uint32_t i = 0; i < row.count; ++i) row.construct(c, row.object + row.stride * i, row.values);
      break;
    case Build::kZero:
      for (uint32_t i = 0; i < row.count; ++i) {
        for (const Span& s : row.zero) {
          if (s.size != 0) memory::FillGuest(row.object + row.stride * i + s.offset, 0, s.size);
        }
      }
      break;
    case Build::kBytes:
      for (uint32_t i = 0; i < row.count; ++i) {
        for (uint32_t b = 0; b < row.valueCount; ++b) memory::Store8(row.object + row.stride * i + b, uint8_t(row.values[b]));
      }
      break;
    case Build::kWords:
      for (uint32_t w = 0; w < row.valueCount; ++w) memory::Store32(row.object + 4 * w, row.values[w]);
      break;
    case Build::kImageWords:
      for (uint32_t w = 0; w < row.valueCount; ++w) memory::Store32(row.object + 4 * w, memory::Load32(row.values[w]));
      break;
    case Build::kMemset:
      libs::kMemset(c, row.object, 0, row.values[0]);
      break;
    case Build::kHandles:
      for (uint32_t i = 0; i < row.count; ++i) {
        const uint32_t handle = row.object + 4 * i;
        if (row.count > 1) memory::Store32(handle, 0);
        math::kObjectHandleSet(c, handle, 0);
      }
      break;
    case Build::kRegister:
      break;
    case Build::kSpecial:
      row.special(c);
      break;
  }
  if (row.exitThunk != 0) crt::kAtexit(c, row.exitThunk);
}

// ---- Initialisers of their own shape ----

// The allocator's eleven pools, in ascending block size: name, block size, blocks per chunk;
// every chunk header is 64 bytes.
struct PoolRow {
  uint32_t name, blockSize;
  int32_t blocksPerChunk;
};
constexpr PoolRow kAllocatorPools[] = {
    {0x1B9C28, 8, 350},   {0x1B9C18, 32, 600},  {0x1B9C08, 64, 4096}, {0x1B9BF8, 128, 1300},
    {0x1B9BE8, 192, 50},  {0x1B9BD8, 256, 400}, {0x1B9BC8, 384, 474}, {0x1B9BB8, 512, 128},
    {0x1B9BA8, 640, 120}, {0x1B9B98, 768, 16},  {0x1B9B84, 1024, 26},
};
// The exit thunks of the statics built by their own routines below.
constexpr guest::EntryAddress<0x17C336, guest::Cdecl, void()> kAllocatorPoolsExitThunk;
constexpr guest::EntryAddress<0x17CB06, guest::Cdecl, void()> kScriptRefWithByteExitThunk;
constexpr guest::EntryAddress<0x17CB1A, guest::Cdecl, void()> kScriptRefWithWordExitThunk;
constexpr guest::EntryAddress<0x17CC55, guest::Cdecl, void()> kLibraryLocksExitThunk;

void BuildAllocatorPools(X86Context& c) {
  for (uint32_t i = 0; i < std::size(kAllocatorPools); ++i) {
    const PoolRow& p = kAllocatorPools[i];
    core::kBlockPoolConstruct(c, kAllocatorPoolsAt + kBlockPoolSize * i, p.name, p.blockSize, p.blocksPerChunk, 64);
  }
  crt::kAtexit(c, kAllocatorPoolsExitThunk);
}

// The script references with a byte and with a word beside the base reference.
void BuildScriptRefWithByte(X86Context& c) {
  constexpr uint32_t self = 0x44F9BC;
  script::kScriptRefCtor(c, self);
  memory::Store32(self, 0x1B5888);
  memory::Store32(self + 12, 0);
  memory::Store8(self + 16, 0);
  crt::kAtexit(c, kScriptRefWithByteExitThunk);
}
void BuildScriptRefWithWord(X86Context& c) {
  constexpr uint32_t self = 0x44F9D4;
  script::kScriptRefCtor(c, self);
  memory::Store32(self + 12, 0);
  memory::Store16(self + 18, 0);
  memory::Store32(self, 0x1B5890);
  crt::kAtexit(c, kScriptRefWithWordExitThunk);
}

void BuildLibraryLocks(X86Context& c) {
  crt::kInitLibraryLocks(c, 0x478430);
  crt::kAtexit(c, kLibraryLocksExitThunk);
}

// The power float: the image's value raised to 1.0, stored as a float.
void BuildPowerExponent(X86Context& c) {
  const double v = math::kPowf(c, memory::LoadF32(0x1BD9D8), 1.0f);
  memory::StoreF32(0x44ED08, float(v));
}

// The four points around the image's vector at 0x1E6818, in single precision: x moved back by
// one image value, y moved by another or kept.
void BuildOffsetPoint(uint32_t object, uint32_t xOffset, uint32_t yOffset, float ySign) {
  constexpr uint32_t kHomePoint = 0x1E6818;
  const float x = memory::LoadF32(kHomePoint), y = memory::LoadF32(kHomePoint + 4), z = memory::LoadF32(kHomePoint + 8);
  memory::StoreF32(object, x - memory::LoadF32(xOffset));
  memory::StoreF32(object + 4, yOffset == 0 ? y : y + ySign * memory::LoadF32(yOffset));
  memory::StoreF32(object + 8, z);
}
void BuildPointAbove(X86Context&) { BuildOffsetPoint(0x454A80, 0x1B4FD4, 0x1B478C, 1.0f); }
void BuildPointBelow(X86Context&) { BuildOffsetPoint(0x454A8C, 0x1B4FD4, 0x1B478C, -1.0f); }
void BuildPointBack(X86Context&) { BuildOffsetPoint(0x454A98, 0x1B4B3C, 0, 0.0f); }
void BuildPointFarBack(X86Context&) { BuildOffsetPoint(0x454AA4, 0x1B58F4, 0, 0.0f); }

constexpr StaticObjectRow kStaticObjects[] = {
    // Animation records and players, the front end's buffer list, the registered objects.
    ZeroBlock(0x1700FA, 0x1EA760, 36),
    Constructed(0x17010C, 0x211E20, &Construct0<kAnimationRecordConstructAt>, 165, 3868, 0),
    Constructed(0x17012B, 0x2ADB2C, &Construct0<kAnimationPlayerConstructAt>, 1, 0, 0x17C2CA),
    Constructed(0x170141, 0x2ADDD0, &Construct0<kAnimationPlayerConstructAt>, 8, 40, 0x17C2D4),
    Registered(0x1701AA, 0x17C2E8),
    Registered(0x1701B6, 0x17C2F2),
    // The memory guard and an object that needs nothing.
    Constructed(0x17118B, 0x2AFD84, &Construct0<kMemoryGuardConstructAt>, 1, 0, 0x17C2FE),
    Registered(0x1711A1, 0x17C308),
    ImageWords(0x171290, 0x2C1034, {0x2AFCD8}),
    // HUD vectors, planes, records and handles.
    ZeroBlock(0x1726E2, 0x2C3060, 24),
    ZeroBlock(0x172702, 0x2C3078, 48),
    ZeroBlock(0x172722, 0x2C30A8, 48),
    ZeroBlock(0x172790, 0x2C4544, 24),
    Filled(Build::kBytes, 0x1727B0, 0x2C4B60, 2, 6, {0x95, 0x9F, 0xF6, 0xF8, 0xF9, 0x00}),
    Handles(0x1727D6, 0x2C4B6C, 1, 0x17C309),
    Handles(0x1727F0, 0x2C4B70, 1, 0x17C315),
    Zeroed(0x17280A, 0x314908, 12, 28, {{0, 8}}),
    ZeroBlock(0x172825, 0x3161C0, 24),
    Special(0x172845, &BuildAllocatorPools),
    // The model drawing's vector and matrix, the game-object lists and the position grids.
    ImageWords(0x17295D, 0x31682C, {0x1DEB4C, 0x1DEB50, 0x1DEB54}),
    Memset(0x17296F, 0x316838, 64),
    ZeroBlock(0x172981, 0x3189D4, 48),
    Registered(0x1729A1, 0x17C34A),
    ZeroWords(0x1729AD, 0x318A08, 15, 0x17C356),
    ZeroWords(0x1729C7, 0x318A48, 60, 0x17C36A),
    Registered(0x1729E1, 0x17C37E),
    Registered(0x1729ED, 0x17C38A),
    Registered(0x1729F9, 0x17C396),
    ZeroWords(0x172A05, 0x318B48, 14400, 0x17C3A2),
    ZeroWords(0x172A21, 0x326C48, 14400, 0x17C3B9),
    Registered(0x172A3D, 0x17C3D0),
    // Particles, sprites, lines, groups and trails.
    Constructed(0x172B72, 0x3D5AA0, &Run0<kResetParticleBinsAt>, 1, 0, 0),
    Constructed(0x172B7C, 0x3D64A0, &Construct2<0x52D38>, 1, 0, 0, {0x1B5114, 0x1BA53C}),
    Zeroed(0x172B91, 0x3D64B0, 256, 32, {{0, 12}}),
    Zeroed(0x172BB3, 0x3D84B0, 512, 36, {{0, 24}}),
    Constructed(0x172C16, 0x3DCCB0, &Construct0<0x5FE9C>, 16, 2616, 0),
    Constructed(0x172C33, 0x3E7030, &Construct0<0x611DB>, 40, 1844, 0),
    // The world index's pools and the empty script object.
    Constructed(0x172C50, 0x3F9080, &Construct4<kWorldIndexPoolConstructAt>, 1, 0, 0x17C3E6, {0x1BA6CC, 64, 241, 1}),
    Constructed(0x172C74, 0x3F90D8, &Construct4<0x55A93>, 1, 0, 0x17C3DC, {0x1BA6EC, 8, 480, 1}),
    Registered(0x172C98, 0x17C3F0),
    // Sound voices, the music list, scheduled samples and the sound players.
    Constructed(0x1733B6, 0x435E08, &Construct0<kSoundVoiceConstructAt>, 32, 80, 0x17CA31),
    Constructed(0x1733DB, 0x436808, &Construct2<0x52D38>, 1, 0, 0, {0x1B514C, 0x1BAA40}),
    Zeroed(0x1733F0, 0x436818, 32, 36, {{4, 12}}),
    Registered(0x173410, 0x17CA45),
    Constructed(0x17341C, 0x436D48, &Construct0<kAnimationPlayerConstructAt>, 2, 40, 0x17CA46),
    Zeroed(0x173441, 0x436D98, 2, 20, {{0, 12}}),
    // The view state's matrices.
    Memset(0x173461, 0x4466B8, 48),
    Memset(0x173473, 0x4466E8, 64),
    Memset(0x173485, 0x446728, 64),
    Memset(0x173497, 0x446768, 64),
    // Scene records, colours, frustum planes and the floor cell word.
    Zeroed(0x1734C6, 0x4471A8, 16, 68, {{8, 8}, {16, 2}, {56, 12}}, 0x17CA5A),
    Words(0x1734FF, 0x4475E8, {0x00808080}),
    Words(0x17350A, 0x4475EC, {0x00808080}),
    Zeroed(0x173515, 0x4475F0, 128, 48, {{4, 24}, {40, 4}}, 0x17CA6E),
    Zeroed(0x173555, 0x448DF0, 6, 16, {{0, 12}}),
    ZeroBlock(0x173575, 0x448E50, 72),
    Zeroed(0x173595, 0x448E98, 6, 16, {{0, 12}}),
    ZeroBlock(0x1735B5, 0x448EF8, 72),
    Constructed(0x173665, 0x448FF0, &Construct0<kAnimationPlayerConstructAt>, 64, 48, 0x17CA85),
    ImageWords(0x17368A, 0x449BF0, {0x1B59B0}),
    // The players' records.
    Constructed(0x1736DF, 0x449C68, &Construct0<0x7C5BE>, 2, 1452, 0),
    Constructed(0x1736FC, 0x44A820, &Construct0<kPlayerSlotConstructAt>, 2, 184, 0),
    Constructed(0x173719, 0x44A990, &Construct0<kParticleGroupRefSetConstructAt>, 1, 0, 0x17CA99),
    // The hero powers' handles, words and floats.
    Handles(0x174E3A, 0x44D288, 1, 0x17CABC),
    Handles(0x17512B, 0x44D664, 1, 0x17CAC8),
    Words(0x175642, 0x44DD30, {140}),
    Words(0x17564D, 0x44DD34, {45}),
    Words(0x175658, 0x44DD38, {10}),
    ImageWords(0x175808, 0x44DF58, {0x1BFC4C, 0x1BFC50, 0x1BFC54, 0x1BFC54, 0x1BFC54}),
    ImageWords(0x175849, 0x44DF6C, {0x1BFC60, 0x1BFC64, 0x1B6168, 0x1BFC6C, 0x1BFC70}),
    Special(0x1762A3, &BuildPowerExponent),
    // The null game object, the world objects' lists and the default member objects.
    Constructed(0x176767, 0x44F340, &Construct0<0xE1B43>, 1, 0, 0x17CAD4),
    ZeroWords(0x17725D, 0x44F6D8, 4, 0x17CAF2),
    Registered(0x17747E, 0x17CB2E),
    Registered(0x17748A, 0x17CB39),
    Registered(0x177496, 0x17CB44),
    Registered(0x1774A2, 0x17CB4F),
    Registered(0x1774AE, 0x17CB5A),
    Registered(0x1774BA, 0x17CB65),
    Registered(0x1774C6, 0x17CB70),
    Registered(0x1774D2, 0x17CB7B),
    Registered(0x1774DE, 0x17CB86),
    Registered(0x1774EA, 0x17CB91),
    Registered(0x1774F6, 0x17CB9C),
    Registered(0x177502, 0x17CBA7),
    Registered(0x17750E, 0x17CBB2),
    Registered(0x17751A, 0x17CBBD),
    Special(0x177526, &BuildScriptRefWithByte),
    Handles(0x177559, 0x44F9D0, 1, 0x17CBC8),
    Special(0x177573, &BuildScriptRefWithWord),
    Registered(0x1775A2, 0x17CBD4),
    Registered(0x1775EF, 0x17CBD5),
    // Characters' words, lists, handles and points.
    Words(0x1791E8, 0x451F80, {10}),
    Handles(0x179835, 0x452974, 15, 0x17CBE1),
    Registered(0x1799F7, 0x17CBF5),
    Handles(0x179B43, 0x452BE0, 2, 0x17CC01),
    Handles(0x17A5DB, 0x453A68, 1, 0x17CC15),
    Handles(0x17A998, 0x453F48, 4, 0x17CC21),
    ZeroBlock(0x17ABC8, 0x4542B8, 48),
    Special(0x17B188, &BuildPointAbove),
    Special(0x17B1C9, &BuildPointBelow),
    Special(0x17B20A, &BuildPointBack),
    Special(0x17B243, &BuildPointFarBack),
    Registered(0x17B601, 0x17CC35),
    ImageWords(0x17B874, 0x456048, {0x1B49E8}),
    ImageWords(0x17B885, 0x45604C, {0x1B4948}),
    Words(0x17B896, 0x456050, {60}),
    ImageWords(0x17B8A1, 0x456054, {0x1B7AD0}),
    ImageWords(0x17BF1B, 0x456860, {0x1B4B3C}),
    ImageWords(0x17BF2C, 0x456864, {0x1BBD94}),
    ImageWords(0x17BF3D, 0x456868, {0x1B4794}),
    ImageWords(0x17BF4E, 0x45686C, {0x1C02F0}),
    ImageWords(0x17C065, 0x4569D0, {0x1B478C}),
    ImageWords(0x17C076, 0x4569D4, {0x4569D0}),
    ImageWords(0x17C087, 0x4569D8, {0x4569D0}),
    ImageWords(0x17C0A0, 0x4569DC, {0x4569D0}),
    // Vertex programs, the front end's resource and the runtime library's locks.
    Constructed(0x17C25F, 0x467148, &Construct3<kVertexProgramRecordConstructAt>, 13, 268, 0,
                {0, 0xFFFFFFFF, 0xFFFFFFFF}),
    Constructed(0x17C29E, 0x46BC80, &Construct0<kResourceRefConstructAt>, 1, 0, 0x17CC4B),
    Special(0x17C2B4, &BuildLibraryLocks),
};
const StartupRows<StaticObjectRow, &StaticObjectRow::initialiser, &RunStaticObject> kStaticObjectsBound(
    kStaticObjects, "RunStaticObject", __FILE__, __LINE__);
GUEST_HANDED_ENTRIES(kStaticObjects, &StaticObjectRow::initialiser, contracts::kInitialiserUse, void(), guest::Cdecl);
GUEST_HANDED_ENTRIES(kStaticObjects, &StaticObjectRow::exitThunk, contracts::kExitThunkUse, void(), guest::Cdecl);

}  // namespace

std::vector<uint32_t> StaticObjectInitialisers() {
  std::vector<uint32_t> all;
  for (const StaticObjectRow& row : kStaticObjects) all.push_back(row.initialiser);
  return all;
}

}  // namespace init
