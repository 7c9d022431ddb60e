#pragma once
// The title image's sections as the system library's section loading sees them: boot
// registers every section it maps, the library loads and frees them by name. Freeing only
// counts: the memory of a section keeps its contents, since the image data it holds cannot
// be read again from anywhere else while the title runs.

#include <cstdint>
#include <functional>
#include <string>

namespace kernel {

// Registers a section at its guest address. `load` (optional) brings a section that boot
// did not map into memory; it runs once, on the first load.
void RegisterSection(const std::string& name, uint32_t address, uint32_t size,
                     std::function<void()> load = {});

// Loads a section by its exact name and counts the reference: its address, or 0 when the
// image has no such section.
uint32_t LoadSection(const std::string& name);
// Drops one reference; false when the image has no such section.
bool FreeSection(const std::string& name);
// The reference count of a section (0 for an unknown one).
uint32_t SectionReferences(const std::string& name);

// Forgets every section (tests, between cases).
void ResetSectionsForTests();

}  // namespace kernel
