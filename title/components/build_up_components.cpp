#include "title/components/build_up_components.h"

#include "title/components/component_classes.h"

namespace components {
namespace {

// Their operations belong to the build-up family; until it stands, the slots trap.
const ComponentClass kTypedComponentLClass("TypedComponentL", kTypedComponentLTypeOffset, {});
const ComponentClass kTypedComponentMClass("TypedComponentM", kTypedComponentMTypeOffset, {});

}  // namespace

uint32_t TypedComponentLVtable() { return kTypedComponentLClass.vtable(); }
uint32_t TypedComponentMVtable() { return kTypedComponentMClass.vtable(); }

}  // namespace components
