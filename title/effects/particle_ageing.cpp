// Particle ageing, the particle clock and the reset.

#include "title/effects/particle_ageing.h"

#include <algorithm>

#include "title/effects/drawing_entries.h"
#include "title/effects/particle_emission.h"
#include "title/effects/particle_templates.h"
#include "title/effects/sprite_lists.h"
#include "title/effects/trails.h"
#include "title/state/session.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x5EC60, Cdecl, void()> kAgeingUpdateTrails;
constexpr Entry<0x5E405, guest::Thiscall, void(uint32_t table)> kAgeingReleaseBins;

constexpr int32_t kAgeingStreakKind = 2;

// A bin table is a plain array of bins. This returns a reference into it, so a caller that needs
// the values of one moment has to copy them.
ParticleBin& AgeingBin(uint32_t table, int32_t index) {
  return memory::Ref<ParticleBin>(table + uint32_t(index) * uint32_t(sizeof(ParticleBin)));
}

void FreePage(uint32_t page) {
  // The free list runs through the first word of the pages themselves, so freeing a page destroys
  // whatever that word held.
  memory::Store32(page, ParticlePageFreeList);
  ParticlePageFreeList = page;
}

// Calls the template's expiry routine, clears the vertex and gives the slot back when the
// template has no vertex left.
void Retire(X86Context& c, uint32_t vertex) {
  ParticleVertex& v = memory::Ref<ParticleVertex>(vertex);
  // The slot word holds four times the slot index, so 12 means slot 3. It is read first because
  // the clearing below loses it.
  const int32_t slot = v.slotWord / 4;
  const uint32_t def = SlotOwner(slot);
  const uint32_t expiry = memory::Ref<DrawableDef>(def).expiry;
  // The routine runs while the vertex is still intact; an address of 0 means the template has
  // none.
  if (expiry != 0) guest::CallAt<Cdecl, void(uint32_t)>(c, expiry, vertex);
  memory::Ref<ParticleVertex>(vertex).slotWord = 0;
  DrawableDef& d = memory::Ref<DrawableDef>(def);
  d.liveCount -= 1;
  // The slot's in-use word and the template's own slot field are released together, so neither
  // points to the other afterwards.
  if (d.liveCount == 0) {
    memory::Store32(SlotInUseAt(slot), uint32_t(kSlotFree));
    d.slot = kSlotFree;
  }
}

// Alive when its template (through its slot) is still of the bin's kind and its lifetime has
// not run out on the particle clock.
bool Alive(uint32_t vertex, int32_t kind, int32_t lifetime) {
  const ParticleVertex& v = memory::Ref<ParticleVertex>(vertex);
  const DrawableDef& d = memory::Ref<DrawableDef>(SlotOwner(v.slotWord / 4));
  // The last tick counts as alive: born at 100 with a lifetime of 30, a vertex survives clock 130
  // and is retired at 131. The sum is made in 32 bits, so it cannot overflow the 16-bit birth.
  return d.kind == kind && int32_t(v.birth) + lifetime >= int32_t(ParticleClock.Get());
}

void RebaseBin(const ParticleBin& bin) {
  uint32_t page = bin.firstPage;
  int32_t index = bin.readIndex;
  // The page count bounds the walk even if the links do not lead to the last page.
  for (uint32_t walked = 0; walked < kParticlePageCount; ++walked) {
    const bool last = page == bin.lastPage;
    const int32_t end = last ? bin.writeCount : int32_t(kPageVertexCount);
    for (int32_t i = std::max(index, 0); i < std::min(end, int32_t(kPageVertexCount)); ++i) {
      ParticleVertex& v = memory::Ref<ParticleVertex>(PageVertices(page) + uint32_t(i) * 16);
      // Births go negative so that ages survive the wrap: one made 5 ticks before it becomes -5,
      // and at clock 0 its age is still 5.
      v.birth = int16_t(v.birth - kParticleClockWrap);
    }
    if (last) return;
    page = NextPage(page);
    index = 0;
  }
}

}  // namespace

void UpdateParticleSystem(X86Context& c) {
  // Returning here also holds the clock still, so particles do not age while updates are held off.
  if (OverlayByte != 0 || state::DisplaySwitchB == 0 || kDrawOverlayState(c) != 0) return;
  int32_t clock = ParticleClock + 1;
  ParticleLoad = 0;
  if (clock == kParticleClockWrap) {
    ParticleClock = 0;
    OnParticleClockWrap();
  } else {
    ParticleClock = int16_t(clock);
  }
  kAgeingUpdateTrails(c);
  AgeParticleBins(c, kGlobalParticleBins);
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot) {
    if (Group(slot).id == 0) continue;
    const int32_t live = AgeParticleBins(c, GroupAt(slot));
    ParticleGroup& g = Group(slot);
    // A negative count exempts the group from the empty-update rule, so this loop does not destroy
    // it.
    if (g.emptyUpdates < 0) continue;
    if (live != 0) {
      g.emptyUpdates = 0;
      continue;
    }
    const int32_t before = g.emptyUpdates;
    g.emptyUpdates = before + 1;
    // Compares the count from before the increment, so a group goes on the empty update after
    // kEmptyGroupUpdates of them in a row. A live result in between starts the count again.
    if (before >= kEmptyGroupUpdates) kDestroyParticleGroup(c, g.id);
  }
}
GUEST_ROUTINE(0x61D4A, UpdateParticleSystem, Cdecl);

// Vertices of a bin are in birth order, so the walk of a bin stops at its first live vertex.
int32_t AgeParticleBins(X86Context& c, uint32_t table) {
  // Rises at most once per bin, since the walk stops at the first live vertex. The result counts
  // bins that still hold something, not particles, and callers should test it against zero.
  int32_t live = 0;
  for (int32_t index = 0; index < kBinCount; ++index) {
    // A copy, so the walk ends at the write position found on entry. The check after the walk
    // reads the bin itself, so vertices added by an expiry routine keep their page.
    const ParticleBin start = AgeingBin(table, index);
    if (start.firstPage == 0) continue;
    // The index packs two fields: 9 is kind 2 with lifetime entry 1.
    const int32_t kind = (index >> 2) & 3;
    const int32_t lifetime = Lifetime(index & 3);
    uint32_t page = start.firstPage;
    int32_t read = start.readIndex;
    for (uint32_t pages = 0; pages < kParticlePageCount;) {
      const bool last = page == start.lastPage;
      if (last && read >= start.writeCount) break;
      if (read >= int32_t(kPageVertexCount)) {
        if (last) break;
        // Fetched before the page is freed, because FreePage overwrites the page's first word.
        const uint32_t next = NextPage(page);
        FreePage(page);
        page = next;
        read = 0;
        ++pages;
        continue;
      }
      const uint32_t vertex = PageVertices(page) + uint32_t(read) * 16;
      if (Alive(vertex, kind, lifetime)) {
        ++live;
        break;
      }
      Retire(c, vertex);
      ++read;
      // The second vertex of a streak goes with the first, without a test of its own.
      if (kind == kAgeingStreakKind && read < int32_t(kPageVertexCount) && !(last && read >= start.writeCount)) {
        Retire(c, vertex + 16);
        ++read;
      }
    }
    ParticleBin& bin = AgeingBin(table, index);
    bin.firstPage = page;
    bin.readIndex = read;
    // Reading has caught up with writing on the last page, so that page is given back as well.
    if (page == bin.lastPage && read == bin.writeCount) {
      FreePage(page);
      bin = {0, 0, 0, int32_t(kPageVertexCount)};
    }
  }
  return live;
}
GUEST_ROUTINE(0x5E5ED, AgeParticleBins, Cdecl);

// Stored ticks have to drop by the same amount as the clock, or ages would come out wrong after it
// restarts at 0.
void OnParticleClockWrap() {
  RebaseParticleBins(kGlobalParticleBins);
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot)
    if (Group(slot).id != 0) RebaseParticleBins(GroupAt(slot));
  for (uint32_t slot = 0; slot < kTrailCount; ++slot) {
    Trail& t = TrailRecord(slot);
    if (t.flags & kTrailFrozen) continue;
    // Runs from the tail up to but not including the head, and the mask wraps the index: with a
    // mask of 7, 7 is followed by 0.
    for (uint32_t i = t.tail; i != t.head; i = (i + 1) & kTrailRingMask)
      t.ring[i].tick = int16_t(t.ring[i].tick - kParticleClockWrap);
  }
}
GUEST_ROUTINE(0x60677, OnParticleClockWrap, Cdecl);

void RebaseParticleBins(uint32_t table) {
  for (int32_t index = 0; index < kBinCount; ++index) {
    const ParticleBin bin = AgeingBin(table, index);
    if (bin.firstPage != 0) RebaseBin(bin);
  }
}
GUEST_ROUTINE(0x5E7A8, RebaseParticleBins, guest::Thiscall);

// Slot 0, the built-in template's, is left as it is. A group left current stays the
// emission target until it is ended.
void ResetParticleSystem(X86Context& c) {
  for (int32_t slot = 1; slot < kParameterSlotCount; ++slot) {
    if (SlotInUse(slot) == kSlotFree) continue;
    // Unlike Retire, this frees the slot without calling expiry routines.
    DrawableDef& d = memory::Ref<DrawableDef>(SlotOwner(slot));
    d.liveCount = 0;
    d.slot = kSlotFree;
    memory::Store32(SlotInUseAt(slot), uint32_t(kSlotFree));
  }
  SpriteCount = 0;
  LineCount = 0;
  kAgeingReleaseBins(c, kGlobalParticleBins);
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot)
    if (Group(slot).id != 0) kAgeingReleaseBins(c, GroupAt(slot));
  // Rebuilds the free list over all pages in index order, whatever it held before. The bins must
  // have let go of their pages by now, or a page would be both in a bin and free.
  ParticlePageFreeList = PageLinkAt(0);
  for (uint32_t page = 0; page + 1 < kParticlePageCount; ++page) memory::Store32(PageLinkAt(page), PageLinkAt(page + 1));
  memory::Store32(PageLinkAt(kParticlePageCount - 1), 0);
  kResetTrails(c);
  // Comes after the release loop, which finds the groups by their nonzero ids.
  ClearParticleGroupIds();
}
GUEST_ROUTINE(0x5FEB3, ResetParticleSystem, Cdecl);

void ClearParticleGroupIds() {
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot) Group(slot).id = 0;
  // Restarts at 1 because an id of 0 marks an unused group slot.
  ParticleGroupSerial = 1;
}
GUEST_ROUTINE(0x5E488, ClearParticleGroupIds, Cdecl);

}  // namespace effects
