#pragma once
// A float followed to every use it has (EveryUse, InProducts, HandedAs): every step that takes it,
// and each product it is a factor of on to where it lands.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "host/locators/locator.h"
#include "host/locators/reference_readers.h"

namespace guest::locators {

// What becomes of a product on the ways that reach it: the arguments of the calls it is handed to
// as it is (the callee, 0 for a call through a register or memory, and the argument's number), and
// whether any way takes it further, stores it elsewhere or drops it.
struct ProductFate {
  std::set<std::pair<uint32_t, uint32_t>> handed;
  bool otherwise = false;
  // Followed as a result (CarriedAs and its kin): the fields of records reached through a register it
  // is stored into, and the words of the routine's frame (offsets from the entry's stack pointer), as
  // it is or truncated to a whole number.
  std::set<uint32_t> fields;
  std::set<int32_t> frame;
};

// Every use the floats read at some instructions have, on every way on from each read: the uses
// made of the value as it is (Use bits, turned round where the code negated it first) and its
// products, each with its fate.
struct EveryUseDetail {
  uint8_t uses = 0;
  std::map<size_t, ProductFate> products;
};

// What the locator asks of every use a float has, for the read at code[i] of the float at `address`:
// the uses of that read (For, with EveryUse), and of the address's reads together its products
// (InProducts) and where they land (HandedAs). `byAddress` keeps each address's reads followed.
bool EveryUseAsAsked(const Locator& l, const RoutineCode& c, size_t i, uint32_t address,
                     std::map<uint32_t, EveryUseDetail>& byAddress);

// What the locator asks of where the float at `address` lands (CarriedAs, CarriedIntoField,
// CarriedIntoRecord): of the address's reads together, the results the value is taken into,
// followed through every further arithmetic step that takes them, through their truncation to a
// whole number and the registers and stack words that is copied through, to where they land.
// `byAddress` keeps each address's reads followed so.
bool CarriedAsAsked(const Locator& l, const RoutineCode& c, uint32_t address,
                    std::map<uint32_t, EveryUseDetail>& byAddress);

// The records of the routine's frame (offsets from the entry's stack pointer) whose addresses the
// code hands to direct calls of `callee` as argument `argument`: an address of the frame moved into
// a register (lea) in the straight run before the push or store that hands it.
std::set<int32_t> FrameRecordsHanded(const RoutineCode& c, uint32_t callee, uint32_t argument);

// ", the factor of 3 products, each product handed as argument 1..3 of 0017D110"
std::string EveryUseText(const Locator& l);
// ", a result of it handed as argument 3 of 000406BD"
std::string CarriedText(const Locator& l);

}  // namespace guest::locators
