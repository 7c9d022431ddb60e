// The base object's size factor setter: construction and reset leave the factor at 1.0, and
// the classes that draw bigger or smaller than their model set their own through this.

#include "host/runtime/bind.h"
#include "title/core/entries.h"
#include "title/core/game_object.h"

namespace core {

void GameObject::SetSizeFactor(uint32_t self, float value) { memory::Ref<GameObject>(self).scaleDefault = value; }
GUEST_ROUTINE(kGameObjectSetSizeFactorAt, GameObject::SetSizeFactor, guest::Thiscall);

}  // namespace core
