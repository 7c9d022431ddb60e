/*
 * Decodes 8 x 8 blocks bit plane by bit plane, using one list of not yet significant coefficients
 * that PlaneScan walks once per plane. Each decoder supplies a callback that reads the value of a
 * newly significant coefficient. Coefficients get all their remaining bits at once, while residue
 * values are refined in later planes. The guest entry points load the reader record and store it
 * back, so successive calls continue in the same bit stream.
 */
#include "title/video/block_coefficients.h"

#include <cstring>

#include "host/runtime/bind.h"
#include "title/video/entries.h"

namespace video {
namespace {

// The significance list: one byte per entry, (first index << 2) | kind, 0 when emptied.
// Entries put in front grow towards the start of the buffer, quads are appended at its end.
class SignificanceList {
 public:
  SignificanceList(std::initializer_list<uint8_t> initial) {
    first_ = last_ = kFront;
    for (uint8_t e : initial) bytes_[last_++] = e;
  }
  uint32_t first() const { return first_; }
  uint32_t last() const { return last_; }
  uint8_t& at(uint32_t i) { return bytes_[i]; }
  void PutInFront(uint8_t e) {
    if (first_ > 0) bytes_[--first_] = e;
  }
  void Append(uint8_t e) {
    if (last_ < sizeof(bytes_)) bytes_[last_++] = e;
  }

 private:
  // One front slot per coefficient is enough, since each is put in front at most once. Behind them
  // lie up to 6 initial entries and 9 quads, three from each of the three groups.
  static constexpr uint32_t kFront = 64;
  uint8_t bytes_[64 + 6 + 9 + 8] = {};
  uint32_t first_, last_;
};

// One scan over the list; decode(k) handles a coefficient that became significant and
// returns false when decoding must stop.
template <class Decode>
bool PlaneScan(BitReader& r, SignificanceList& list, Decode&& decode) {
  auto quad = [&](uint32_t x) {
    for (uint32_t k = x; k < x + 4; ++k) {
      if (r.Bit()) {
        // A set bit means not significant yet: the coefficient waits as a single. It lands before
        // the scan's starting point, so it is first tested in the next plane.
        list.PutInFront(uint8_t(k << 2 | 3));
      } else if (!decode(k)) {
        return false;
      }
    }
    return true;
  };
  uint32_t i = list.first();
  while (i < list.last()) {
    uint8_t e = list.at(i);
    if (e == 0 || !r.Bit()) {
      ++i;
      continue;
    }
    uint32_t x = e >> 2;
    switch (e & 3) {
      case 3:
        list.at(i++) = 0;
        if (!decode(x)) return false;
        break;
      case 2:
        list.at(i++) = 0;
        if (!quad(x)) return false;
        break;
      case 1:
        list.at(i) = uint8_t(x << 2 | 2);
        list.Append(uint8_t((x + 4) << 2 | 2));
        list.Append(uint8_t((x + 8) << 2 | 2));
        list.Append(uint8_t((x + 12) << 2 | 2));
        break;
      default:
        // A group of 20 decodes its first quad and shrinks to the 16 after it: group 4 becomes
        // quad 4 and a kind 1 entry at 8. i stays put, so the next bit tests that remainder in the
        // same scan.
        list.at(i) = uint8_t((x + 4) << 2 | 1);
        if (!quad(x)) return false;
        break;
    }
  }
  return true;
}

}  // namespace

void DecodeCoefficientsFrom(BitReader& r, uint32_t coefficients) {
  int16_t work[64] = {};
  uint32_t n = r.Read(4);
  // Groups of 20 at 4, 24 and 44, then singles 1, 2 and 3. Coefficient 0 is absent, and the final
  // loop leaves its place in guest memory untouched.
  SignificanceList list{0x10, 0x60, 0xB0, 0x07, 0x0B, 0x0F};
  int16_t p = int16_t(n >= 1 ? 1 << (n - 1) : 0);
  for (uint32_t m = n - 1; n >= 2 && m >= 1; --m) {
    PlaneScan(r, list, [&](uint32_t k) {
      // p is the leading bit and m the number of bits below it: with n = 3 the first scan yields
      // magnitudes 4 to 7, the next 2 or 3, and the last plane 1.
      int32_t v = p | int32_t(r.Read(m));
      work[k] = int16_t(r.Bit() ? -v : v);
      return true;
    });
    p = int16_t(p >> 1);
  }
  if (n >= 1) {
    PlaneScan(r, list, [&](uint32_t k) {
      work[k] = int16_t(r.Bit() ? -1 : 1);
      return true;
    });
  }
  for (uint32_t k = 1; k < 64; ++k) memory::Store16(coefficients + 2 * kBlockScanOrder[k], uint16_t(work[k]));
}

void DecodeResidueFrom(BitReader& r, int8_t* residue, uint32_t limit) {
  uint32_t v = r.Read(3);
  int8_t p = int8_t(uint8_t(1u << v));
  SignificanceList list{0x10, 0x60, 0xB0, 0x02};
  uint8_t significant[64];
  uint32_t count = 0, events = 0;
  // Counts refinements and new values alike, after the change is stored: with a limit of 3 the
  // fourth change is kept and then decoding stops.
  auto event = [&] {
    if (events == limit) return false;
    ++events;
    return true;
  };
  for (uint32_t plane = 0; plane <= v; ++plane) {
    // Runs before the scan, so values found in this plane are first refined in the next.
    for (uint32_t i = 0; i < count; ++i) {
      if (!r.Bit()) continue;
      int8_t& x = residue[significant[i]];
      x = int8_t(x >= 0 ? x + p : x - p);
      if (!event()) return;
    }
    bool going = PlaneScan(r, list, [&](uint32_t k) {
      if (count < 64) significant[count++] = uint8_t(k);
      residue[k] = int8_t(r.Bit() ? -p : p);
      return event();
    });
    if (!going) return;
    p = int8_t(p >> 1);
  }
}

void DecodeResidueAddFrom(BitReader& r, uint32_t dest, uint32_t pitch, uint32_t limit, uint32_t prediction) {
  int8_t residue[64] = {};
  DecodeResidueFrom(r, residue, limit);
  for (uint32_t k = 0; k < 64; ++k) {
    uint32_t pos = kBlockScanOrder[k];
    uint32_t row = pos / 8, col = pos % 8;
    // The sum wraps modulo 256 without saturating: 250 + 10 stores 4. The prediction is packed 8
    // bytes to a row, whatever the pitch.
    memory::Store8(dest + row * pitch + col, uint8_t(memory::Load8(prediction + pos) + uint8_t(residue[k])));
  }
}

void DecodeBlockCoefficients(uint32_t coefficients, uint32_t reader) {
  BitReader r = BitReader::Load(reader);
  DecodeCoefficientsFrom(r, coefficients);
  r.Store(reader);
}
GUEST_ROUTINE(kDecodeBlockCoefficientsAt, DecodeBlockCoefficients, guest::Cdecl);

void DecodeBlockResidue(uint32_t residue, uint32_t reader, uint32_t limit) {
  BitReader r = BitReader::Load(reader);
  int8_t values[64];
  // Decoding writes only the significant entries, so the rest keep the guest's earlier contents.
  // Values stay in decode order here.
  memory::CopyFromGuest(values, residue, 64);
  DecodeResidueFrom(r, values, limit);
  memory::CopyToGuest(residue, values, 64);
  r.Store(reader);
}
GUEST_ROUTINE(kDecodeBlockResidueAt, DecodeBlockResidue, guest::Cdecl);

void DecodeResidueAdd(uint32_t dest, uint32_t pitch, uint32_t reader, uint32_t limit, uint32_t prediction) {
  BitReader r = BitReader::Load(reader);
  DecodeResidueAddFrom(r, dest, pitch, limit, prediction);
  r.Store(reader);
}
GUEST_ROUTINE(kDecodeResidueAddAt, DecodeResidueAdd, guest::Cdecl);

}  // namespace video
