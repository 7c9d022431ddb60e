/*
 * Sorts guest addresses by the image section that holds them, and packs the code range, the
 * caller's callbacks and a test for constants into the limits of a code walk.
 */
#include "host/locators/image_view.h"

#include <utility>

#include "host/locators/x86_decoder.h"

namespace guest {

const ImageSection* SectionAt(const ImageLayout& image, uint32_t address) {
  // Ranges are half-open: with sections 0x1000..0x2000 and 0x2000..0x3000, address 0x2000 belongs
  // to the second. The pointer returned points into the vector, so changing the vector can
  // invalidate it.
  for (const ImageSection& s : image.sections)
    if (address >= s.begin && address < s.end) return &s;
  return nullptr;
}
bool InImageData(const ImageLayout& image, uint32_t address) {
  const ImageSection* s = SectionAt(image, address);
  return s && !s->executable;
}
bool InReadOnlyData(const ImageLayout& image, uint32_t address) {
  const ImageSection* s = SectionAt(image, address);
  return s && !s->executable && !s->writable;
}

x86::WalkLimits LocatorWalkLimits(const ImageLayout& image, std::function<bool(uint32_t address)> routineAt,
                                  std::function<bool(void* to, uint32_t address, uint64_t bytes)> read) {
  x86::WalkLimits limits;
  limits.codeBegin = image.codeBegin;
  limits.codeEnd = image.codeEnd;
  limits.otherRoutineAt = std::move(routineAt);
  limits.read = std::move(read);
  // A jump table lies among the image's constants: its read-only data, or its code.
  limits.constantAt = [&image](uint32_t a) {
    const ImageSection* s = SectionAt(image, a);
    return s && !s->writable;
  };
  return limits;
}

x86::WalkLimits LocatorWalkLimits(const ImageView& image) {
  // The callbacks are copied here, but the layout is bound by reference to the caller's view, so
  // later section changes show in constantAt while a replaced callback does not.
  return LocatorWalkLimits(image, image.routineAt, image.read);
}

}  // namespace guest
