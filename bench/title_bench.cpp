// Title routines called at their guest entries against plain C++ versions of the same
// arithmetic, at both x87 precisions the title runs with. Each pair is first checked to give
// the same results, bit for bit; then both are timed in turn and the ratio is reported.
//
//   build/bench/bench/title_bench [--repeats N] [--only TEXT]
//
// --only runs the rows whose name holds TEXT (to profile one routine).
//
// The plain versions are what the original source would compile to on the host: the x87 steps
// in double at 53 bits and in float at 24 bits (the values stay in float's normal range, where
// the two agree), the SSE steps in float, host pointers instead of guest addresses, plain calls
// instead of calls through guest entries.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "title/core/allocator.h"
#include "title/core/object_system.h"
#include "title/core/paths.h"
#include "title/math/angles.h"
#include "title/math/constants.h"
#include "title/math/handles_and_floats.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/script/keyed_hash_table.h"

namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr uint32_t kStackTop = 0x00F00000;
constexpr uint32_t kScratchBase = 0x01000000;

// The guest entries the benchmark calls, as title code calls them.
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kBenchVec3fNormalize;
constexpr Entry<0x38E4F, Cdecl,
                uint32_t(uint32_t out, float x, float y, float z, int32_t angleZ, int32_t angleY, int32_t angleX,
                         float scale)>
    kBenchSetTransform;
constexpr Entry<0x37FB3, Cdecl, uint32_t(uint32_t out, uint32_t a, uint32_t b)> kBenchMultiplyFull;
constexpr Entry<script::kHashTableFindAt, Thiscall, uint8_t(uint32_t self, uint32_t key, uint32_t valueOut)>
    kBenchHashFind;
constexpr Entry<script::kStringTableInsertAt, Thiscall, void(uint32_t self, uint32_t key, uint32_t valuePointer)>
    kBenchHashInsert;
constexpr Entry<0x63877, Thiscall,
                uint8_t(uint32_t self, int32_t start, int32_t goal, float radius, float goalRadius, uint32_t ignore,
                        uint32_t kind)>
    kBenchPathBegin;
constexpr Entry<0x64319, Thiscall, uint8_t(uint32_t self)> kBenchPathStep;
constexpr Entry<0x63125, Thiscall, void(uint32_t self)> kBenchPathClear;

// ---- guest set-up ----

uint32_t g_scratch = kScratchBase;
uint32_t Alloc(uint32_t size, uint32_t align = 16) {
  g_scratch = (g_scratch + align - 1) & ~(align - 1);
  const uint32_t at = g_scratch;
  g_scratch += size;
  return at;
}
uint32_t AllocString(const std::string& text) {
  const uint32_t at = Alloc(uint32_t(text.size() + 1), 4);
  memory::CopyToGuest(at, text.c_str(), text.size() + 1);
  return at;
}

// The image's constants the routines read, with the values the title's data holds.
constexpr float kInvSqrtFactorValue = -0.5f, kInvSqrtOffsetValue = 1597463040.0f, kTwoTo32Value = 4294967296.0f;
const float kHalfUnitRadiansValue = float(std::numbers::pi / 65536);
constexpr float kSineC3Value = 1.0f / 6, kSineC5Value = 1.0f / 120, kSineC7Value = 1.0f / 5040;
constexpr float kNavRadiusCellsValue = -1.0f / 24;

// A block pool whose free list already holds count blocks, so that it never grows.
void FillPool(uint32_t pool, uint32_t blockSize, uint32_t count) {
  core::BlockPool& p = memory::Ref<core::BlockPool>(pool);
  p.blockSize = blockSize;
  p.blocksPerChunk = int32_t(count);
  uint32_t link = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t block = Alloc(blockSize, 4);
    memory::Store32(block, link);
    link = block;
  }
  p.freeList = link;
}

X86Context g_context;

void SetUpGuest() {
  if (!memory::Reserve()) {
    std::fprintf(stderr, "guest memory could not be reserved\n");
    std::exit(1);
  }
  for (const std::string& conflict : dispatch::RegistrationConflicts()) std::fprintf(stderr, "%s\n", conflict.c_str());
  dispatch::WriteOwnedVtables();
  guest::WriteUnlocatedData();
  memory::StoreF32(math::kOne.kAddress, 1.0f);
  memory::StoreF32(math::kMinusOne.kAddress, -1.0f);
  memory::StoreF32(math::kTwo.kAddress, 2.0f);
  memory::StoreF32(math::kHalf.kAddress, 0.5f);
  memory::StoreF32(math::kHalfUnitRadians.kAddress, kHalfUnitRadiansValue);
  memory::StoreF32(math::kSineC3.kAddress, kSineC3Value);
  memory::StoreF32(math::kSineC5.kAddress, kSineC5Value);
  memory::StoreF32(math::kSineC7.kAddress, kSineC7Value);
  memory::StoreF32(math::kInvSqrtFactor.kAddress, kInvSqrtFactorValue);
  memory::StoreF32(math::kInvSqrtOffset.kAddress, kInvSqrtOffsetValue);
  memory::StoreF32(math::kTwoTo32.kAddress, kTwoTo32Value);
  memory::StoreF32(core::kNavRadiusCells.kAddress, kNavRadiusCellsValue);
  g_context.esp = kStackTop;
  runtime::SetCurrentContext(&g_context);
}

void SetPrecision(uint16_t word) { g_context.fpuControl = word; }

// ---- timing ----

template <class T>
inline void Keep(const T& v) {
  asm volatile("" : : "g"(&v) : "memory");
}

// Nanoseconds per item of the fastest of several passes of each version. The passes alternate,
// so that a change in the machine's load or clock during the run touches both versions alike.
struct Timing {
  double translated, plain;
};
double Nanoseconds(const std::function<void()>& pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count();
}
Timing Time(const std::function<void()>& translated, const std::function<void()>& plain, size_t items,
            int repeats) {
  Timing best{1e300, 1e300};
  for (int r = 0; r < repeats; ++r) {
    best.translated = std::min(best.translated, Nanoseconds(translated) / double(items));
    best.plain = std::min(best.plain, Nanoseconds(plain) / double(items));
  }
  return best;
}

struct Row {
  std::string name;
  double translated, plain;
  Row(std::string n, Timing t) : name(std::move(n)), translated(t.translated), plain(t.plain) {}
};
std::vector<Row> g_rows;
bool g_mismatch = false;

void Check(bool same, const std::string& what) {
  if (same) return;
  std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
  g_mismatch = true;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

// ---- Vec3f::Normalize ----

template <class T>
float PlainInvSqrtApprox(float x) {
  int32_t word;
  std::memcpy(&word, &x, 4);
  T u = T(word);
  if (word < 0) u = u + T(kTwoTo32Value);
  T r = T(kInvSqrtFactorValue) * u;
  r = r + T(kInvSqrtOffsetValue);
  const uint32_t bits = uint32_t(int64_t(r));
  float result;
  std::memcpy(&result, &bits, 4);
  return result;
}

struct Vec3 {
  float x, y, z;
};

template <class T>
__attribute__((noinline)) Vec3* PlainNormalize(Vec3& v, Vec3* result) {
  const T xy = T(T(v.x) * v.x) + T(T(v.y) * v.y);
  const T s2 = xy + T(T(v.z) * v.z);
  const T s = T(PlainInvSqrtApprox<T>(float(s2)));
  v.x = float(T(v.x) * s);
  v.y = float(T(v.y) * s);
  v.z = float(T(v.z) * s);
  *result = v;
  return result;
}

void BenchNormalize(const char* label, bool single, int repeats) {
  constexpr uint32_t kCount = 512;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> d(-100.0f, 100.0f);
  std::vector<Vec3> host(kCount), hostOut(kCount);
  const uint32_t guestIn = Alloc(12 * kCount), guestOut = Alloc(12 * kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    host[i] = {d(random), d(random), d(random)};
    memory::Ref<math::Vec3f>(guestIn + 12 * i) = {host[i].x, host[i].y, host[i].z};
  }
  X86Context& c = g_context;
  auto translated = [&] {
    for (uint32_t i = 0; i < kCount; ++i) Keep(kBenchVec3fNormalize(c, guestIn + 12 * i, guestOut + 12 * i));
  };
  auto plain = [&] {
    for (uint32_t i = 0; i < kCount; ++i)
      Keep(single ? PlainNormalize<float>(host[i], &hostOut[i]) : PlainNormalize<double>(host[i], &hostOut[i]));
  };
  translated();
  plain();
  for (uint32_t i = 0; i < kCount; ++i) {
    const math::Vec3f g = memory::Ref<math::Vec3f>(guestOut + 12 * i);
    Check(SameBits(g.x, hostOut[i].x) && SameBits(g.y, hostOut[i].y) && SameBits(g.z, hostOut[i].z),
          std::string(label) + " vector " + std::to_string(i));
  }
  g_rows.emplace_back(label, Time(translated, plain, kCount, repeats));
}

// ---- Matrix43::SetTransform ----

struct M43 {
  float m[4][3];
};
struct M44 {
  float m[4][4];
};

template <class T>
float PlainCosAngle16(int32_t angle) {
  int32_t a = int16_t(angle);
  float sign = 1.0f;
  if (((a >> 15) ^ (a >> 14)) & 1) {
    sign = -1.0f;
    a = int32_t(uint32_t(a) << 17) >> 17;
  }
  const float x = float(a) * kHalfUnitRadiansValue;
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float t = x - x3 * kSineC3Value;
  const float x5 = x3 * x2;
  const float x7 = x5 * x2;
  const float s = ((x5 * kSineC5Value) + t) - x7 * kSineC7Value;
  T r = T(s) * T(s);
  r = r + r;
  r = T(1.0f) - r;
  return float(T(sign) * r);
}

template <class T>
void PlainRotate(M43& a, int axis, int32_t angle) {
  const float c = PlainCosAngle16<T>(angle);
  const float s = PlainCosAngle16<T>(int32_t(uint32_t(angle) - 0x4000));
  switch (axis) {
    case 0:
      for (int k = 0; k < 3; ++k) {
        const float r1 = a.m[1][k], r2 = a.m[2][k];
        a.m[1][k] = c * r1 + s * r2;
        a.m[2][k] = c * r2 - s * r1;
      }
      break;
    case 1:
      for (int k = 0; k < 3; ++k) {
        const float r0 = a.m[0][k], r2 = a.m[2][k];
        a.m[0][k] = c * r0 - s * r2;
        a.m[2][k] = s * r0 + c * r2;
      }
      break;
    default:
      for (int k = 0; k < 3; ++k) {
        const float r0 = a.m[0][k], r1 = a.m[1][k];
        a.m[0][k] = c * r0 + s * r1;
        a.m[1][k] = c * r1 - s * r0;
      }
      break;
  }
}

template <class T>
__attribute__((noinline)) M43* PlainSetTransform(M43* out, float x, float y, float z, int32_t angleZ, int32_t angleY,
                                                 int32_t angleX, float scale) {
  M43& a = *out;
  a = {};
  for (int i = 0; i < 3; ++i) a.m[i][i] = 1.0f;
  for (int k = 0; k < 3; ++k) a.m[3][k] = a.m[3][k] + (x * a.m[0][k] + y * a.m[1][k] + z * a.m[2][k]);
  PlainRotate<T>(a, 2, int32_t(uint32_t(angleZ) + 0x4000));
  PlainRotate<T>(a, 1, angleY);
  PlainRotate<T>(a, 0, angleX);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) a.m[r][k] = a.m[r][k] * scale;
  return out;
}

struct TransformArgs {
  float x, y, z;
  int32_t angleZ, angleY, angleX;
  float scale;
};

void BenchSetTransform(const char* label, bool single, int repeats) {
  constexpr uint32_t kCount = 256;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> d(-500.0f, 500.0f);
  std::uniform_int_distribution<int32_t> angle(-0x10000, 0x10000);
  std::vector<TransformArgs> args(kCount);
  for (TransformArgs& a : args)
    a = {d(random), d(random), d(random), angle(random), angle(random), angle(random), 0.5f + d(random) / 1000};
  std::vector<M43> host(kCount);
  const uint32_t guestOut = Alloc(48 * kCount);
  X86Context& c = g_context;
  auto translated = [&] {
    for (uint32_t i = 0; i < kCount; ++i) {
      const TransformArgs& a = args[i];
      Keep(kBenchSetTransform(c, guestOut + 48 * i, a.x, a.y, a.z, a.angleZ, a.angleY, a.angleX, a.scale));
    }
  };
  auto plain = [&] {
    for (uint32_t i = 0; i < kCount; ++i) {
      const TransformArgs& a = args[i];
      Keep(single ? PlainSetTransform<float>(&host[i], a.x, a.y, a.z, a.angleZ, a.angleY, a.angleX, a.scale)
                  : PlainSetTransform<double>(&host[i], a.x, a.y, a.z, a.angleZ, a.angleY, a.angleX, a.scale));
    }
  };
  translated();
  plain();
  for (uint32_t i = 0; i < kCount; ++i)
    Check(std::memcmp(memory::Host(guestOut + 48 * i), &host[i], 48) == 0,
          std::string(label) + " matrix " + std::to_string(i));
  g_rows.emplace_back(label, Time(translated, plain, kCount, repeats));
}

// ---- Matrix44 multiply ----

__attribute__((noinline)) M44* PlainMultiplyFull(M44* out, const M44* a, const M44* b) {
  const M44& p = *a;
  const M44& q = *b;
  M44 t{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      t.m[i][j] = p.m[i][2] * q.m[2][j] + (p.m[i][1] * q.m[1][j] + (p.m[i][0] * q.m[0][j] + q.m[3][j] * p.m[i][3]));
  *out = t;
  return out;
}

void BenchMultiply(const char* label, int repeats) {
  constexpr uint32_t kCount = 256;
  std::mt19937 random(13);
  std::uniform_real_distribution<float> d(-4.0f, 4.0f);
  std::vector<M44> hostA(kCount), hostB(kCount), hostOut(kCount);
  const uint32_t guestA = Alloc(64 * kCount), guestB = Alloc(64 * kCount), guestOut = Alloc(64 * kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    for (auto& row : hostA[i].m)
      for (float& v : row) v = d(random);
    for (auto& row : hostB[i].m)
      for (float& v : row) v = d(random);
    memory::CopyToGuest(guestA + 64 * i, &hostA[i], 64);
    memory::CopyToGuest(guestB + 64 * i, &hostB[i], 64);
  }
  X86Context& c = g_context;
  auto translated = [&] {
    for (uint32_t i = 0; i < kCount; ++i)
      Keep(kBenchMultiplyFull(c, guestOut + 64 * i, guestA + 64 * i, guestB + 64 * i));
  };
  auto plain = [&] {
    for (uint32_t i = 0; i < kCount; ++i) Keep(PlainMultiplyFull(&hostOut[i], &hostA[i], &hostB[i]));
  };
  translated();
  plain();
  for (uint32_t i = 0; i < kCount; ++i)
    Check(std::memcmp(memory::Host(guestOut + 64 * i), &hostOut[i], 64) == 0,
          std::string(label) + " product " + std::to_string(i));
  g_rows.emplace_back(label, Time(translated, plain, kCount, repeats));
}

// ---- string-key lookup in the keyed hash table ----

// The title's key classes are polymorphic: the plain version keeps that shape.
struct PlainKey {
  virtual ~PlainKey() = default;
  virtual uint32_t Hash() const = 0;
  virtual bool Equals(const PlainKey& other) const = 0;
};
int32_t PlainTolower(int32_t ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; }
uint8_t PlainLower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; }
struct PlainStringKey final : PlainKey {
  const char* text = nullptr;
  explicit PlainStringKey(const char* t) : text(t) {}
  uint32_t Hash() const override {
    uint32_t h = 0;
    for (const char* p = text; *p; ++p) {
      int32_t ch = PlainTolower(int32_t(int8_t(*p)));
      if ((ch & 0xE0) == 0x60) ch = (ch + 0x58) & 0x7F;
      h = uint32_t(int32_t(h) >> 28) + h * 8 + uint32_t(int32_t(int8_t(ch)));
    }
    return h & 0x3FFFFFFF;
  }
  bool Equals(const PlainKey& other) const override {
    const char* a = text;
    const char* b = static_cast<const PlainStringKey&>(other).text;
    for (uint32_t i = 0;; ++i) {
      const uint8_t x = PlainLower(uint8_t(a[i])), y = PlainLower(uint8_t(b[i]));
      if (x != y || !x) return x == y;
    }
  }
};
struct PlainNode {
  PlainStringKey key;
  uint32_t value;
  PlainNode* next;
};
struct PlainTable {
  std::vector<PlainNode*> buckets;
  __attribute__((noinline)) bool Find(const PlainKey& key, uint32_t* valueOut) const {
    for (PlainNode* n = buckets[key.Hash() % buckets.size()]; n; n = n->next) {
      if (n->key.Equals(key)) {
        *valueOut = n->value;
        return true;
      }
    }
    return false;
  }
};

void BenchHashLookup(const char* label, int repeats) {
  constexpr uint32_t kNames = 1000;
  std::mt19937 random(17);
  std::uniform_int_distribution<int> letter(0, 51), length(6, 18);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < kNames; ++i) {
    std::string n;
    const int len = length(random);
    for (int k = 0; k < len; ++k) {
      const int l = letter(random);
      n += char(l < 26 ? 'a' + l : 'A' + l - 26);
    }
    n += '_';
    n += std::to_string(i);
    names.push_back(n);
  }
  // The guest table: the string table's buckets and a pool of node blocks, as its
  // initialisation leaves them (capacity 1,000, 1.5 buckets per unit of capacity).
  const uint32_t buckets = uint32_t(kNames * 3 / 2);
  const uint32_t table = Alloc(sizeof(script::KeyedHashTable));
  script::KeyedHashTable& t = memory::Ref<script::KeyedHashTable>(table);
  t.vtable = script::kStringTableVtable.kAddress;
  t.buckets = Alloc(4 * buckets);
  t.bucketCount = buckets;
  t.pool = Alloc(sizeof(core::BlockPool));
  FillPool(t.pool, script::kHashNodeSize, kNames);
  X86Context& c = g_context;
  std::vector<uint32_t> guestKeys;
  PlainTable plainTable;
  plainTable.buckets.assign(buckets, nullptr);
  std::vector<PlainNode> plainNodes;
  plainNodes.reserve(kNames);
  std::vector<std::string> upper;  // looked up in another case than inserted
  for (uint32_t i = 0; i < kNames; ++i) {
    const uint32_t key = Alloc(8, 4);
    memory::Ref<script::HashKey>(key) = {script::kStringKeyVtable.kAddress, AllocString(names[i])};
    const uint32_t value = Alloc(4, 4);
    memory::Store32(value, 0x1000 + i);
    kBenchHashInsert(c, table, key, value);
    plainNodes.push_back({PlainStringKey(names[i].c_str()), 0x1000 + i, nullptr});
    PlainNode& node = plainNodes.back();
    PlainNode*& head = plainTable.buckets[node.key.Hash() % buckets];
    node.next = head;
    head = &node;
    std::string u = names[i];
    for (char& ch : u) ch = char(std::toupper(uint8_t(ch)));
    upper.push_back(u);
  }
  std::vector<uint32_t> order(kNames);
  for (uint32_t i = 0; i < kNames; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  std::vector<uint32_t> queryKeys;
  std::vector<PlainStringKey> plainQueries;
  plainQueries.reserve(kNames);
  for (uint32_t i : order) {
    const uint32_t key = Alloc(8, 4);
    memory::Ref<script::HashKey>(key) = {script::kStringKeyVtable.kAddress, AllocString(upper[i])};
    queryKeys.push_back(key);
    plainQueries.emplace_back(upper[i].c_str());
  }
  const uint32_t valueOut = Alloc(4, 4);
  std::vector<uint32_t> guestFound(kNames), plainFound(kNames);
  uint32_t hostValue = 0;
  auto translated = [&] {
    for (uint32_t i = 0; i < kNames; ++i) {
      Keep(kBenchHashFind(c, table, queryKeys[i], valueOut));
      guestFound[i] = memory::Load32(valueOut);
    }
  };
  auto plain = [&] {
    for (uint32_t i = 0; i < kNames; ++i) {
      Keep(plainTable.Find(plainQueries[i], &hostValue));
      plainFound[i] = hostValue;
    }
  };
  translated();
  plain();
  for (uint32_t i = 0; i < kNames; ++i)
    Check(guestFound[i] == 0x1000 + order[i] && plainFound[i] == guestFound[i],
          std::string(label) + " name " + std::to_string(i));
  g_rows.emplace_back(label, Time(translated, plain, kNames, repeats));
}

// ---- path search around a wall ----

namespace plainpath {

struct Node {
  int32_t f, g, h;
  int16_t column, row;
  int32_t cell;
  int32_t childCount;
  Node* parent;
  Node* next;
  Node* children[8];
};
struct StackEntry {
  Node* node;
  StackEntry* next;
};
struct Grid {
  int32_t originColumn, originRow, width, height;
  const uint32_t* cells;
};

// The same search over host records: nodes and stack entries from free lists.
template <class T>
struct Search {
  const Grid* grid = nullptr;
  std::vector<Node> nodeStore;
  std::vector<StackEntry> entryStore;
  Node* freeNodes = nullptr;
  StackEntry* freeEntries = nullptr;
  int32_t areaWidth = 0, goalWindow = 0, areaRadius2 = 0;
  int32_t startColumn = 0, startRow = 0, goalColumn = 0, goalRow = 0, startCell = -1, goalCell = -1;
  uint16_t ignoreMask = 0;
  uint8_t heuristic = 0, stop = 0;
  Node *open = nullptr, *closed = nullptr, *current = nullptr, *best = nullptr;
  StackEntry* stack = nullptr;

  Search(const Grid* g, size_t nodes, size_t entries) : grid(g), nodeStore(nodes), entryStore(entries) {
    for (Node& n : nodeStore) {
      n.next = freeNodes;
      freeNodes = &n;
    }
    for (StackEntry& e : entryStore) {
      e.next = freeEntries;
      freeEntries = &e;
    }
  }
  Node* AllocNode() {
    Node* n = freeNodes;
    if (n) freeNodes = n->next;
    return n;
  }
  void FreeNode(Node* n) {
    n->next = freeNodes;
    freeNodes = n;
  }
  void FreeList(Node* head) {
    for (Node* n = head; n;) {
      Node* next = n->next;
      FreeNode(n);
      n = next;
    }
  }
  void FreeLists() {
    FreeList(open);
    FreeList(closed);
    open = closed = nullptr;
  }
  void Reset() {
    startCell = goalCell = -1;
    open = closed = current = nullptr;
    stack = nullptr;
    heuristic = core::kPathEuclidean;
    stop = 0;
    ignoreMask = 0;
  }
  void Clear() {
    FreeLists();
    Reset();
  }
  void CellToPoint(int32_t index, float* p) const {
    const int32_t column = index % grid->width, row = index / grid->width;
    p[0] = float((column + grid->originColumn) * core::kNavCellSize);
    p[1] = float((row + grid->originRow) * core::kNavCellSize);
  }
  static int32_t Truncate(double v) { return int32_t(uint32_t(uint64_t(int64_t(std::trunc(v))))); }
  int32_t Heuristic(int32_t cell, int32_t goal) const {
    if (heuristic == core::kPathEuclidean) {
      float p[2], q[2];
      CellToPoint(cell, p);
      CellToPoint(goal, q);
      const T dx = T(p[0]) - T(q[0]);
      const T dy = T(p[1]) - T(q[1]);
      const double d = std::sqrt(double(T(dx * dx) + T(dy * dy)));
      return Truncate(double(T(d + double(0.5f))));
    }
    const int32_t dx = std::abs(cell % grid->width - goal % grid->width);
    const int32_t dy = std::abs(cell / grid->width - goal / grid->width);
    if (heuristic == core::kPathOctile) return core::kPathStraightCost * (dx + dy) - 14 * (dx < dy ? dx : dy);
    return core::kPathStraightCost * (dx + dy);
  }
  Node* PopOpen() {
    Node* node = open;
    if (!node) return nullptr;
    open = node->next;
    node->next = closed;
    closed = node;
    return node;
  }
  void InsertOpen(Node* n) {
    if (!open) {
      open = n;
      n->next = nullptr;
      n->parent = nullptr;
      return;
    }
    Node *prev = nullptr, *at = open;
    while (at && at->f < n->f) {
      prev = at;
      at = at->next;
    }
    n->next = at;
    if (prev)
      prev->next = n;
    else
      open = n;
  }
  int32_t OpenDepth() const {
    int32_t depth = 0;
    for (const Node* n = open; n && depth < core::kPathDepthLimit + 1; n = n->parent) ++depth;
    return depth;
  }
  void PushStack(Node* node) {
    StackEntry* e = freeEntries;
    if (!e) return;
    freeEntries = e->next;
    *e = {node, stack};
    stack = e;
  }
  Node* PopStack() {
    StackEntry* top = stack;
    const StackEntry e = *top;
    stack = e.next;
    top->next = freeEntries;
    freeEntries = top;
    return e.node;
  }
  static void AppendChild(Node& parent, Node* child) {
    if (parent.childCount >= 0 && parent.childCount < 8) parent.children[parent.childCount] = child;
    ++parent.childCount;
  }
  int32_t StepCost(const Node* a, const Node* b, int32_t direction) const {
    if (direction != -1) return (direction & 1) ? core::kPathStraightCost : core::kPathDiagonalCost;
    const int32_t dx = (b->cell % grid->width - a->cell % grid->width) * core::kNavCellSize;
    const int32_t dy = (b->cell / grid->width - a->cell / grid->width) * core::kNavCellSize;
    return int64_t(dx) * dx + int64_t(dy) * dy == 576 ? core::kPathStraightCost : core::kPathDiagonalCost;
  }
  bool AreaFree(const Node& k, int32_t goal, uint32_t ignore) const {
    const Grid* g = grid;
    if (k.column < 0 || k.row < 0 || k.column >= g->width || k.row >= g->height) return false;
    const int32_t alo = -(areaWidth / 2), ahi = areaWidth - areaWidth / 2 - 1;
    const int32_t wlo = -(goalWindow / 2), whi = goalWindow - goalWindow / 2 - 1;
    const int32_t gc = goal % g->width, gr = goal / g->width;
    const int32_t column = k.cell % g->width, row = k.cell / g->width;
    const int64_t count = int64_t(g->width) * g->height;
    for (int32_t i = alo; i <= ahi; ++i) {
      for (int32_t j = alo; j <= ahi; ++j) {
        if (int64_t(i) * i + int64_t(j) * j > areaRadius2) continue;
        const int64_t x = int64_t(column) + i, y = int64_t(row) + j;
        const int64_t index = y * g->width + x;
        if (index < 0 || index >= count) return false;
        const uint32_t cell = g->cells[index];
        if ((cell & 0xFF) == 0) {
          if (!(index == goal && cell < 0x01000000)) return false;
        } else if (cell > 0x00FFFFFF) {
          return false;
        }
        if (((cell >> 16) & ~ignore) == 0) continue;
        if (!(x >= gc + wlo && x <= gc + whi && y >= gr + wlo && y <= gr + whi)) return false;
      }
    }
    return true;
  }
  void PropagateCost(Node* node) {
    auto lower = [&](Node* from) {
      const int32_t count = from->childCount < 8 ? from->childCount : 8;
      for (int32_t i = 0; i < count; ++i) {
        Node* k = from->children[i];
        const int32_t g = from->g + StepCost(from, k, -1);
        if (g < k->g) {
          k->g = g;
          k->f = k->h + g;
          k->parent = from;
          PushStack(k);
        }
      }
    };
    lower(node);
    while (stack) lower(PopStack());
  }
  static Node* FindNode(Node* head, int32_t cell) {
    for (Node* n = head; n; n = n->next)
      if (n->cell == cell) return n;
    return nullptr;
  }
  bool ConsiderNeighbour(Node* parent, const Node& k, int32_t direction) {
    const int32_t g = parent->g + StepCost(parent, &k, direction);
    for (const bool isClosed : {false, true}) {
      Node* n = FindNode(isClosed ? closed : open, k.cell);
      if (!n) continue;
      AppendChild(*parent, n);
      if (g < n->g) {
        n->f = n->h + g;
        n->parent = parent;
        n->g = g;
        if (isClosed) PropagateCost(n);
      }
      return true;
    }
    Node* n = AllocNode();
    if (!n) return false;
    n->column = k.column;
    n->row = k.row;
    n->cell = k.cell;
    n->childCount = 0;
    n->parent = parent;
    n->g = g;
    n->h = Heuristic(n->cell, goalCell);
    n->f = g + n->h;
    for (Node*& child : n->children) child = nullptr;
    n->next = nullptr;
    if (n->h < best->h || (n->h == best->h && n->g < best->g)) best = n;
    InsertOpen(n);
    AppendChild(*parent, n);
    if (OpenDepth() >= core::kPathDepthLimit) stop = 1;
    return true;
  }
  void Expand(Node* node) {
    const Grid* g = grid;
    const uint32_t word = g->cells[node->cell];
    const int32_t lo = -(areaWidth / 2), hi = areaWidth - areaWidth / 2 - 1;
    Node candidates[8] = {};
    bool accepted[8] = {};
    int32_t count = 0;
    for (int i = 0; i < 8; ++i) {
      Node& k = candidates[i];
      k.column = int16_t(node->column + core::kNavStepColumn[i]);
      k.row = int16_t(node->row + core::kNavStepRow[i]);
      k.cell = int32_t(k.row) * g->width + k.column;
      const bool inStart = k.column >= startColumn + lo && k.column <= startColumn + hi &&
                           k.row >= startRow + lo && k.row <= startRow + hi;
      if (!((word & (1u << i)) || inStart)) continue;
      if (AreaFree(k, goalCell, ignoreMask) || inStart) {
        accepted[i] = true;
        ++count;
      }
    }
    if (count == 0) return;
    for (int side : {1, 3, 5, 7}) {
      if (accepted[side]) continue;
      accepted[side - 1] = false;
      accepted[(side + 1) % 8] = false;
    }
    for (int i = 0; i < 8; ++i) {
      if (!accepted[i]) continue;
      if (!ConsiderNeighbour(node, candidates[i], i)) {
        if (OpenDepth() > 0) stop = 1;
        return;
      }
      if (stop) return;
    }
  }
  bool Begin(int32_t start, int32_t goal, float radius, float goalRadius, uint32_t ignore, uint32_t kind) {
    ignoreMask = uint16_t(ignore);
    stop = 0;
    heuristic = uint8_t(kind);
    current = nullptr;
    while (stack) PopStack();
    const T c1 = T(2.0f), c2 = T(kNavRadiusCellsValue);
    const int32_t m = Truncate(double(T(T(T(T(0.5f) + radius) * c1) * c2)));
    areaWidth = int32_t(1u - uint32_t(m));
    goalWindow = int32_t(1u - uint32_t(Truncate(double(T(T(c1 * goalRadius) * c2)))));
    const int32_t r = int32_t(2u - uint32_t(m)) / 2;
    areaRadius2 = int32_t(uint32_t(r) * uint32_t(r));
    startCell = start;
    goalCell = goal;
    startColumn = start % grid->width;
    startRow = start / grid->width;
    goalColumn = goal % grid->width;
    goalRow = goal / grid->width;
    FreeLists();
    Node* n = AllocNode();
    stop = 0;
    if (!n) return false;
    n->column = int16_t(startColumn);
    n->row = int16_t(startRow);
    for (Node*& child : n->children) child = nullptr;
    n->childCount = 0;
    n->parent = n->next = nullptr;
    n->g = 0;
    n->h = Heuristic(startCell, goalCell);
    n->f = n->h;
    n->cell = startCell;
    best = open = n;
    return true;
  }
  uint8_t Step() {
    Node* node = PopOpen();
    current = node;
    if (!node) {
      FreeLists();
      return core::kPathNone;
    }
    const int32_t dx = std::abs(node->cell % grid->width - goalColumn);
    const int32_t dy = std::abs(node->cell / grid->width - goalRow);
    if (areaWidth / 2 >= dx + dy) return core::kPathFinished;
    if (stop) return core::kPathFinished;
    Expand(node);
    return core::kPathRunning;
  }
};

}  // namespace plainpath

// What a finished search leaves: its answers step by step and the path from the best node.
struct PathOutcome {
  std::vector<uint8_t> answers;
  std::vector<int32_t> path;
  bool operator==(const PathOutcome&) const = default;
};

template <class T>
__attribute__((noinline)) void PlainSearchOnce(plainpath::Search<T>& s, int32_t start, int32_t goal,
                                              PathOutcome* outcome) {
  s.Begin(start, goal, 0.0f, 0.0f, 0, core::kPathEuclidean);
  uint8_t answer;
  do {
    answer = s.Step();
    if (outcome) outcome->answers.push_back(answer);
  } while (answer == core::kPathRunning);
  if (outcome)
    for (const plainpath::Node* n = s.best; n; n = n->parent) outcome->path.push_back(n->cell);
  s.Clear();
}

void BenchPathSearch(const char* label, bool single, int repeats) {
  constexpr int32_t kWidth = 12;
  // A wall down column 6 from the top row to row 9: the path goes round its lower end.
  std::vector<uint32_t> cells(kWidth * kWidth, 0xFF);
  for (int32_t row = 0; row < 10; ++row) cells[size_t(row * kWidth + 6)] = 0;
  const int32_t start = 5 * kWidth + 2, goal = 5 * kWidth + 10;

  const uint32_t level = Alloc(64);
  const uint32_t guestCells = Alloc(4 * kWidth * kWidth);
  memory::CopyToGuest(guestCells, cells.data(), 4 * cells.size());
  memory::Ref<core::NavGrid>(level + core::kLevelNavGrid) = {0, 0, kWidth, kWidth, guestCells};
  memory::Store32(core::kCurrentLevel, level);
  FillPool(core::kPathNodePool, sizeof(core::PathNode), 400);
  FillPool(core::kPathStackPool, sizeof(core::PathStackEntry), 64);
  const uint32_t search = Alloc(sizeof(core::PathSearch));
  X86Context& c = g_context;
  kBenchPathClear(c, search);

  const plainpath::Grid grid{0, 0, kWidth, kWidth, cells.data()};
  plainpath::Search<float> plainSingle(&grid, 400, 64);
  plainpath::Search<double> plainDouble(&grid, 400, 64);
  plainSingle.Reset();
  plainDouble.Reset();

  auto translatedOnce = [&](PathOutcome* outcome) {
    kBenchPathBegin(c, search, start, goal, 0.0f, 0.0f, 0, core::kPathEuclidean);
    uint8_t answer;
    do {
      answer = kBenchPathStep(c, search);
      if (outcome) outcome->answers.push_back(answer);
    } while (answer == core::kPathRunning);
    if (outcome)
      for (uint32_t n = memory::Ref<core::PathSearch>(search).best; n; n = memory::Ref<core::PathNode>(n).parent)
        outcome->path.push_back(memory::Ref<core::PathNode>(n).cell);
    kBenchPathClear(c, search);
  };
  auto plainOnce = [&](PathOutcome* outcome) {
    if (single)
      PlainSearchOnce(plainSingle, start, goal, outcome);
    else
      PlainSearchOnce(plainDouble, start, goal, outcome);
  };
  PathOutcome t, p;
  translatedOnce(&t);
  plainOnce(&p);
  Check(t == p && t.path.size() > 8 && t.path.front() == goal && t.path.back() == start,
        std::string(label) + " path");
  constexpr int kSearches = 20;
  auto translated = [&] {
    for (int i = 0; i < kSearches; ++i) translatedOnce(nullptr);
  };
  auto plain = [&] {
    for (int i = 0; i < kSearches; ++i) plainOnce(nullptr);
  };
  g_rows.emplace_back(label, Time(translated, plain, kSearches, repeats));
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 2000;
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  SetUpGuest();
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
    std::fprintf(stderr, "guest trap: %s\n", info.message.c_str());
    std::exit(3);
  });
  for (const bool single : {false, true}) {
    SetPrecision(single ? 0x07F : 0x27F);
    const char* bits = single ? " (24 bits)" : " (53 bits)";
    const auto wanted = [&](const std::string& name) { return name.find(only) != std::string::npos; };
    if (const std::string name = std::string("Vec3f::Normalize") + bits; wanted(name))
      BenchNormalize(name.c_str(), single, repeats);
    if (const std::string name = std::string("Matrix43::SetTransform") + bits; wanted(name))
      BenchSetTransform(name.c_str(), single, repeats);
    if (const std::string name = std::string("Matrix44 multiply") + bits; wanted(name))
      BenchMultiply(name.c_str(), repeats);
    if (const std::string name = std::string("string-key lookup, 1,000 names") + bits; wanted(name))
      BenchHashLookup(name.c_str(), repeats);
    if (const std::string name = std::string("path search around a wall, 12x12") + bits; wanted(name))
      BenchPathSearch(name.c_str(), single, repeats / 10 + 1);
  }
  std::printf("%-46s %12s %12s %7s\n", "routine", "translated", "plain C++", "ratio");
  for (const Row& r : g_rows) {
    const bool micro = r.plain >= 1000;
    std::printf("%-46s %9.1f %s %9.1f %s %6.2fx\n", r.name.c_str(), micro ? r.translated / 1000 : r.translated,
                micro ? "us" : "ns", micro ? r.plain / 1000 : r.plain, micro ? "us" : "ns", r.translated / r.plain);
  }
  if (g_mismatch) {
    std::fprintf(stderr, "results differ between the translated and the plain versions\n");
    return 1;
  }
  return 0;
}
