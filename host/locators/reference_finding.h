#pragma once
// The engine's entry: the reference a locator finds in the code of the player's image, or why it
// finds none. The resolution of the game's data (host/runtime/game_data.h) reads its locators with one
// LocatorReading for the image, which keeps the walks of the routines it has read and the values
// found so far (the neighbours a locator tells its value from).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"

namespace guest {

namespace locators {
struct Reading;
}

struct Found {
  uint32_t address = 0;  // for a number an instruction holds: the instruction's
  std::optional<uint32_t> number;  // a number an instruction holds, as it holds it
  std::string why;  // empty when found
  uint32_t reached = 0;  // the routine the locator read, or the last it got to; 0 if none
  // A number the code holds itself rather than reads (an immediate handed to a call): the value,
  // with the address of the instruction that holds it.
  std::optional<uint32_t> immediate;
};

class LocatorReading {
 public:
  explicit LocatorReading(const ImageView& image);
  ~LocatorReading();
  LocatorReading(const LocatorReading&) = delete;
  LocatorReading& operator=(const LocatorReading&) = delete;

  // The reference the locator finds in the image's code, or why it finds none.
  Found Find(const Locator& l);
  // Where the value whose element's storage is `storage` was found in the image (0: a number the code
  // holds as an immediate), for the locators that tell their value from it (OtherThan) or compare a
  // call's answer with the float there.
  void FoundAt(uint32_t storage, uint32_t address);

 private:
  std::unique_ptr<locators::Reading> reading_;
};

}  // namespace guest
