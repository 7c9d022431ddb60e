// The image's class tables of the hero-power instances, with the slots of the instance interface
// that each power's description gives: the deleting destructor (slot 0), the per-step update
// (slot 3) and, for the powers that draw, the draw (slot 4). End (slot 1) and
// AllowsOwnerStateChange (slot 2) are the base class's, which the image alone names.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power01.h"
#include "title/powers/power04.h"
#include "title/powers/power05.h"
#include "title/powers/power06.h"
#include "title/powers/power07.h"
#include "title/powers/power08.h"
#include "title/powers/power09.h"
#include "title/powers/power10.h"
#include "title/powers/power11.h"
#include "title/powers/power_classes.h"
#include "title/powers/power14.h"
#include "title/powers/power16.h"
#include "title/powers/power17.h"
#include "title/powers/power18.h"
#include "title/powers/power21.h"
#include "title/powers/power24.h"
#include "title/powers/power25.h"
#include "title/powers/power26.h"
#include "title/powers/power27.h"
#include "title/powers/power28.h"
#include "title/powers/power29.h"
#include "title/powers/power32.h"
#include "title/powers/power33.h"
#include "title/powers/power36.h"
#include "title/powers/power39.h"
#include "title/powers/power40.h"
#include "title/powers/power41.h"
#include "title/powers/power42.h"
#include "title/powers/power43.h"
#include "title/powers/power44.h"
#include "title/powers/power45.h"
#include "title/powers/power46.h"
#include "title/powers/power47.h"
#include "title/powers/power48.h"
#include "title/powers/power49.h"
#include "title/powers/power50.h"
#include "title/powers/power51.h"
#include "title/powers/power52.h"
#include "title/powers/power53.h"
#include "title/powers/power55.h"
#include "title/powers/power56.h"
#include "title/powers/power57.h"
#include "title/powers/power58.h"
#include "title/powers/power59.h"
#include "title/powers/power60.h"
#include "title/powers/power61.h"
#include "title/powers/power62.h"
#include "title/powers/power63.h"

namespace powers {
namespace {

// The instance entries of the powers whose own files name them only at their bindings.
constexpr uint32_t kPower12InstanceDeletingDestructorAt = 0xA8574, kPower12InstanceUpdateAt = 0xA7DEA,
                   kPower12InstanceDrawAt = 0xA7D05;
constexpr uint32_t kPower13InstanceDeletingDestructorAt = 0xA8CF4, kPower13InstanceUpdateAt = 0xA8C95;
constexpr uint32_t kPower15InstanceDeletingDestructorAt = 0xA5BD8, kPower15InstanceUpdateAt = 0xA5DA8;
constexpr uint32_t kPower54InstanceDeletingDestructorAt = 0xA56E9, kPower54InstanceUpdateAt = 0xA5705;

using guest::Slot;
using guest::Thiscall;

// The instance interface as the hero and the power-use state call it.
constexpr auto InstanceDelete(uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self, uint32_t flags)>(kInstanceDeleteSlot, "DeletingDestructor", entry);
}
constexpr auto InstanceUpdate(uint32_t entry) {
  using Update = void(uint32_t self, float x, float y, float z, int32_t heading);
  return Slot<Thiscall, Update>(kInstanceUpdateSlot, "Update", entry);
}
constexpr auto InstanceDraw(uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(kInstanceDrawSlot, "Draw", entry);
}

GUEST_IMAGE_VTABLE(kPower01InstanceVtable, "Power01Instance", InstanceDelete(kPower01InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower01InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower04InstanceVtable, "Power04Instance", InstanceDelete(kPower04InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower04InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower05InstanceVtable, "Power05Instance", InstanceDelete(kPower05InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower05InstanceUpdateAt), InstanceDraw(kPower05InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower06InstanceVtable, "Power06Instance", InstanceDelete(kPower06InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower06InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower07InstanceVtable, "Power07Instance", InstanceDelete(kPower07InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower07InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower08InstanceVtable, "Power08Instance", InstanceDelete(kPower08InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower08InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower09InstanceVtable, "Power09Instance", InstanceDelete(kPower09InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower09InstanceUpdateAt), InstanceDraw(kPower09InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower10InstanceVtable, "Power10Instance", InstanceDelete(kPower10InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower10InstanceUpdateAt), InstanceDraw(kPower10InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower11InstanceVtable, "Power11Instance", InstanceDelete(kPower11InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower11InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower12InstanceVtable, "Power12Instance", InstanceDelete(kPower12InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower12InstanceUpdateAt), InstanceDraw(kPower12InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower13InstanceVtable, "Power13Instance", InstanceDelete(kPower13InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower13InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower14InstanceVtable, "Power14Instance", InstanceDelete(kPower14InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower14InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower15InstanceVtable, "Power15Instance", InstanceDelete(kPower15InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower15InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower16InstanceVtable, "Power16Instance", InstanceDelete(kPower16InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower16InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower17InstanceVtable, "Power17Instance", InstanceDelete(kPower17InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower17InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower18InstanceVtable, "Power18Instance", InstanceDelete(kPower18InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower18InstanceUpdateAt), InstanceDraw(kPower18InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower21InstanceVtable, "Power21Instance", InstanceDelete(kPower21InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower21InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower24InstanceVtable, "Power24Instance", InstanceDelete(kPower24InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower24InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower25InstanceVtable, "Power25Instance", InstanceDelete(kPower25InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower25InstanceUpdateAt), InstanceDraw(kPower25InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower26InstanceVtable, "Power26Instance", InstanceDelete(kPower26InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower26InstanceUpdateAt), InstanceDraw(kPower26InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower27InstanceVtable, "Power27Instance", InstanceDelete(kPower27InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower27InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower28InstanceVtable, "Power28Instance", InstanceDelete(kPower28InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower28InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower29InstanceVtable, "Power29Instance", InstanceDelete(kPower29InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower29InstanceUpdateAt), InstanceDraw(kPower29InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower32InstanceVtable, "Power32Instance", InstanceDelete(kPower32InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower32InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower33InstanceVtable, "Power33Instance", InstanceDelete(kPower33InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower33InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower36InstanceVtable, "Power36Instance", InstanceDelete(kPower36InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower36InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower39InstanceVtable, "Power39Instance", InstanceDelete(kPower39InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower39InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower40InstanceVtable, "Power40Instance", InstanceDelete(kPower40InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower40InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower41InstanceVtable, "Power41Instance", InstanceDelete(kPower41InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower41InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower42InstanceVtable, "Power42Instance", InstanceDelete(kPower42InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower42InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower43InstanceVtable, "Power43Instance", InstanceDelete(kPower43InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower43InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower44InstanceVtable, "Power44Instance", InstanceDelete(kPower44InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower44InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower45InstanceVtable, "Power45Instance", InstanceDelete(kPower45InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower45InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower46InstanceVtable, "Power46Instance", InstanceDelete(kPower46InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower46InstanceUpdateAt), InstanceDraw(kPower46InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower47InstanceVtable, "Power47Instance", InstanceDelete(kPower47InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower47InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower48InstanceVtable, "Power48Instance", InstanceDelete(kPower48InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower48InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower49InstanceVtable, "Power49Instance", InstanceDelete(kPower49InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower49InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower50InstanceVtable, "Power50Instance", InstanceDelete(kPower50InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower50InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower51InstanceVtable, "Power51Instance", InstanceDelete(kPower51InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower51InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower52InstanceVtable, "Power52Instance", InstanceDelete(kPower52InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower52InstanceUpdateAt), InstanceDraw(kPower52InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower53InstanceVtable, "Power53Instance", InstanceDelete(kPower53InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower53InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower54InstanceVtable, "Power54Instance", InstanceDelete(kPower54InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower54InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower55InstanceVtable, "Power55Instance", InstanceDelete(kPower55InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower55InstanceUpdateAt), InstanceDraw(kPower55InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower56InstanceVtable, "Power56Instance", InstanceDelete(kPower56InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower56InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower57InstanceVtable, "Power57Instance", InstanceDelete(kPower57InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower57InstanceUpdateAt), InstanceDraw(kPower57InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower58InstanceVtable, "Power58Instance", InstanceDelete(kPower58InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower58InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower59InstanceVtable, "Power59Instance", InstanceDelete(kPower59InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower59InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower60InstanceVtable, "Power60Instance", InstanceDelete(kPower60InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower60InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower61InstanceVtable, "Power61Instance", InstanceDelete(kPower61InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower61InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower62InstanceVtable, "Power62Instance", InstanceDelete(kPower62InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower62InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower63InstanceVtable, "Power63Instance", InstanceDelete(kPower63InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower63InstanceUpdateAt));

}  // namespace
}  // namespace powers
