/*
 * Swaps guest routines for small host lambdas, so that tests can run the text code and then
 * inspect what it allocated and released. Install hooks them into a fixture; the lambdas hold
 * references to that fixture and to this struct, so both must stay alive and in place while the
 * fakes are in use. Freeing just records the address or lowers a counter, and no fake hands the
 * memory out again.
 */
#pragma once
// Fakes of the allocator, the block pool and the string routines that the text families'
// tests share: allocations come from the fixture's scratch memory, pool blocks are fresh
// scratch blocks of the pool's block size; the fakes count blocks in use, frees and pool deletions.

#include <cctype>
#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/allocator.h"
#include "title/libs/entries.h"

namespace script::testing_text {

inline constexpr uint32_t kAllocWithTagAt = 0x558DF;
inline constexpr uint32_t kMemFreeUncountedAt = 0x558B5;
inline constexpr uint32_t kPoolConstructAt = 0x55A93;
inline constexpr uint32_t kPoolAllocAt = 0x55CB7;
inline constexpr uint32_t kPoolFreeAt = 0x559CB;
inline constexpr uint32_t kPoolReportAt = 0x55C7F;
inline constexpr uint32_t kPoolTrimAt = 0x55B8B;
inline constexpr uint32_t kPoolResetAt = 0x55AF1;
inline constexpr uint32_t kWStrCompareAt = 0x3A2CA;
inline constexpr uint32_t kWStrCopyBoundedAt = 0x3A221;
// The single entry of the fake pool vtable, so a call through its slot 0 ends in the fake that
// records deletions.
inline constexpr uint32_t kPoolDeleteAt = 0xFD0F0000;

struct TextFakes {
  uint32_t poolVtable = 0;
  // Pool blocks handed out less those given back; it drops below zero when more are freed than
  // were taken.
  int inUse = 0;
  // Call counter of kPoolReportAt, null until Install has run.
  int* reports = nullptr;
  // In call order: blocks given back to the pool, addresses given to the general free, and the
  // flags of pool deletions.
  std::vector<uint32_t> freeBlocks, freed, poolDeletes;

  void Install(testing_guest::GuestTest& t) {
    using guest::Cdecl;
    using guest::Thiscall;
    poolVtable = t.MakeVtable({kPoolDeleteAt});
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kAllocWithTagAt, [&t](uint32_t size, uint32_t) { return t.Alloc(size); });
    t.Fake<Cdecl, void(uint32_t)>(kMemFreeUncountedAt, [this](uint32_t a) { freed.push_back(a); });
    t.Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kPoolConstructAt, [this](uint32_t pool, uint32_t, uint32_t blockSize, int32_t perChunk, uint32_t header) {
          memory::Store32(pool, poolVtable);
          // The pool allocation fake reads this field to size its blocks, so a pool must be
          // constructed before it is asked for one.
          memory::Ref<core::BlockPool>(pool).blockSize = blockSize;
          memory::Ref<core::BlockPool>(pool).blocksPerChunk = perChunk;
          memory::Ref<core::BlockPool>(pool).chunkHeaderSize = header;
          return pool;
        });
    t.Fake<Thiscall, uint32_t(uint32_t)>(kPoolAllocAt, [this, &t](uint32_t pool) -> uint32_t {
      ++inUse;
      return t.Alloc(memory::Ref<core::BlockPool>(pool).blockSize);
    });
    t.Fake<Thiscall, void(uint32_t, uint32_t)>(kPoolFreeAt, [this](uint32_t, uint32_t b) {
      --inUse;
      freeBlocks.push_back(b);
    });
    t.Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kPoolDeleteAt, [this](uint32_t pool, uint32_t flags) {
      poolDeletes.push_back(flags);
      return pool;
    });
    reports = t.CountCalls(kPoolReportAt);
    t.CountCalls(kPoolTrimAt);
    t.CountCalls(kPoolResetAt);
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kStrncpyAt, [](uint32_t d, uint32_t s, uint32_t n) {
      uint32_t i = 0;
      // With n = 4, "ab" becomes a, b, 0, 0; a source of n or more characters is left without a
      // terminator.
      for (; i < n && memory::Load8(s + i); ++i) memory::Store8(d + i, memory::Load8(s + i));
      for (; i < n; ++i) memory::Store8(d + i, 0);
      return d;
    });
    t.Fake<Cdecl, int32_t(int32_t)>(libs::kTolowerAt, [](int32_t ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; });
    t.Fake<Cdecl, int32_t(uint32_t, uint32_t)>(crt::kStricmp.kAddress, [](uint32_t a, uint32_t b) {
      for (uint32_t i = 0;; ++i) {
        int x = std::tolower(memory::Load8(a + i)), y = std::tolower(memory::Load8(b + i));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
      }
    });
    t.Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kWStrCompareAt, [](uint32_t a, uint32_t b) {
      // i counts bytes, hence the step of 2; units compare as unsigned values and case matters.
      for (uint32_t i = 0;; i += 2) {
        uint16_t x = memory::Load16(a + i), y = memory::Load16(b + i);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
      }
    });
    t.Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(kWStrCopyBoundedAt, [](uint32_t d, uint32_t s, int32_t n) {
      int32_t i = 0;
      for (; i < n && memory::Load16(s + 2 * i); ++i) memory::Store16(d + 2 * i, memory::Load16(s + 2 * i));
      // The terminator comes on top of the n units: n = 3 can write 4 units, 8 bytes.
      memory::Store16(d + 2 * i, 0);
    });
  }
};

}  // namespace script::testing_text
