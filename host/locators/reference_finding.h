#pragma once
// The engine's entry: the reference a locator finds in the code of the player's image, or why it
// finds none. The resolution of the game's data (host/runtime/game_data.h) reads its locators with one
// LocatorReading for the image, which keeps the walks of the routines it has read and the values
// found so far (the neighbours a locator tells its value from).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"

namespace guest {

namespace locators {
struct Reading;
}

// How the last step of a locator's search told the reference it takes from the others it counted.
enum class Chosen : uint8_t {
  kAlone,        // it counted one (or references of one address, or calls handing one value)
  kByCodeOrder,  // by its place among them in code order (nth, FromLast)
  kByRunOrder,   // calls counted in the order they run (InTheOrderTheyRun)
  kByRecord,     // a record's place in one table (Records), or an entry of the table a loop walks
};
const char* ChosenText(Chosen how);

struct Found {
  uint32_t address = 0;  // for a number an instruction holds: the instruction's
  std::optional<uint32_t> number;  // a number an instruction holds, as it holds it
  std::string why;  // empty when found
  uint32_t reached = 0;  // the routine the locator read, or the last it got to; 0 if none
  // A number the code holds itself rather than reads (an immediate handed to a call): the value,
  // with the address of the instruction that holds it.
  std::optional<uint32_t> immediate;
  // What the last step chose among: the distinct addresses (or numbers, for a number an instruction
  // holds; the argument each call hands, for a call's argument) of the references it counted, in the
  // order the code first makes each, and the calls whose argument it could not follow (each one more);
  // and how it chose.
  std::vector<uint32_t> candidates;
  uint32_t unfollowed = 0;
  Chosen chosen = Chosen::kAlone;
  // The steps of the way there that took a call by its place in code order (ThroughCall(n), and the
  // call whose answer ThroughCallWhenZero(n) tests) among calls of more than one routine.
  uint32_t callsByPlace = 0;
  size_t CandidateCount() const { return candidates.size() + unfollowed; }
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
