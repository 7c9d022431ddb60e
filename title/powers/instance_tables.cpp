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

using guest::Slot;
using guest::Thiscall;

// The instance interface as the hero and the power-use state call it.
constexpr auto Delete(uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self, uint32_t flags)>(kInstanceDeleteSlot, "DeletingDestructor", entry);
}
constexpr auto Update(uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self, float x, float y, float z, int32_t heading)>(3, "Update", entry);
}
constexpr auto Draw(uint32_t entry) { return Slot<Thiscall, void(uint32_t self)>(4, "Draw", entry); }

GUEST_IMAGE_VTABLE(kPower01InstanceVtable, "Power01Instance",
                   Delete(kPower01InstanceDeletingDestructorAt), Update(kPower01InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower04InstanceVtable, "Power04Instance",
                   Delete(kPower04InstanceDeletingDestructorAt), Update(kPower04InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower05InstanceVtable, "Power05Instance",
                   Delete(kPower05InstanceDeletingDestructorAt), Update(kPower05InstanceUpdateAt),
                   Draw(kPower05InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower06InstanceVtable, "Power06Instance",
                   Delete(kPower06InstanceDeletingDestructorAt), Update(kPower06InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower07InstanceVtable, "Power07Instance",
                   Delete(kPower07InstanceDeletingDestructorAt), Update(kPower07InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower08InstanceVtable, "Power08Instance",
                   Delete(kPower08InstanceDeletingDestructorAt), Update(kPower08InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower09InstanceVtable, "Power09Instance",
                   Delete(kPower09InstanceDeletingDestructorAt), Update(kPower09InstanceUpdateAt),
                   Draw(kPower09InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower10InstanceVtable, "Power10Instance",
                   Delete(kPower10InstanceDeletingDestructorAt), Update(kPower10InstanceUpdateAt),
                   Draw(kPower10InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower11InstanceVtable, "Power11Instance",
                   Delete(kPower11InstanceDeletingDestructorAt), Update(kPower11InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower14InstanceVtable, "Power14Instance",
                   Delete(kPower14InstanceDeletingDestructorAt), Update(kPower14InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower16InstanceVtable, "Power16Instance",
                   Delete(kPower16InstanceDeletingDestructorAt), Update(kPower16InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower17InstanceVtable, "Power17Instance",
                   Delete(kPower17InstanceDeletingDestructorAt), Update(kPower17InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower18InstanceVtable, "Power18Instance",
                   Delete(kPower18InstanceDeletingDestructorAt), Update(kPower18InstanceUpdateAt),
                   Draw(kPower18InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower21InstanceVtable, "Power21Instance",
                   Delete(kPower21InstanceDeletingDestructorAt), Update(kPower21InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower24InstanceVtable, "Power24Instance",
                   Delete(kPower24InstanceDeletingDestructorAt), Update(kPower24InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower25InstanceVtable, "Power25Instance",
                   Delete(kPower25InstanceDeletingDestructorAt), Update(kPower25InstanceUpdateAt),
                   Draw(kPower25InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower26InstanceVtable, "Power26Instance",
                   Delete(kPower26InstanceDeletingDestructorAt), Update(kPower26InstanceUpdateAt),
                   Draw(kPower26InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower27InstanceVtable, "Power27Instance",
                   Delete(kPower27InstanceDeletingDestructorAt), Update(kPower27InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower28InstanceVtable, "Power28Instance",
                   Delete(kPower28InstanceDeletingDestructorAt), Update(kPower28InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower29InstanceVtable, "Power29Instance",
                   Delete(kPower29InstanceDeletingDestructorAt), Update(kPower29InstanceUpdateAt),
                   Draw(kPower29InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower32InstanceVtable, "Power32Instance",
                   Delete(kPower32InstanceDeletingDestructorAt), Update(kPower32InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower33InstanceVtable, "Power33Instance",
                   Delete(kPower33InstanceDeletingDestructorAt), Update(kPower33InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower36InstanceVtable, "Power36Instance",
                   Delete(kPower36InstanceDeletingDestructorAt), Update(kPower36InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower39InstanceVtable, "Power39Instance",
                   Delete(kPower39InstanceDeletingDestructorAt), Update(kPower39InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower40InstanceVtable, "Power40Instance",
                   Delete(kPower40InstanceDeletingDestructorAt), Update(kPower40InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower41InstanceVtable, "Power41Instance",
                   Delete(kPower41InstanceDeletingDestructorAt), Update(kPower41InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower42InstanceVtable, "Power42Instance",
                   Delete(kPower42InstanceDeletingDestructorAt), Update(kPower42InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower43InstanceVtable, "Power43Instance",
                   Delete(kPower43InstanceDeletingDestructorAt), Update(kPower43InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower44InstanceVtable, "Power44Instance",
                   Delete(kPower44InstanceDeletingDestructorAt), Update(kPower44InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower45InstanceVtable, "Power45Instance",
                   Delete(kPower45InstanceDeletingDestructorAt), Update(kPower45InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower46InstanceVtable, "Power46Instance",
                   Delete(kPower46InstanceDeletingDestructorAt), Update(kPower46InstanceUpdateAt),
                   Draw(kPower46InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower47InstanceVtable, "Power47Instance",
                   Delete(kPower47InstanceDeletingDestructorAt), Update(kPower47InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower48InstanceVtable, "Power48Instance",
                   Delete(kPower48InstanceDeletingDestructorAt), Update(kPower48InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower49InstanceVtable, "Power49Instance",
                   Delete(kPower49InstanceDeletingDestructorAt), Update(kPower49InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower50InstanceVtable, "Power50Instance",
                   Delete(kPower50InstanceDeletingDestructorAt), Update(kPower50InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower51InstanceVtable, "Power51Instance",
                   Delete(kPower51InstanceDeletingDestructorAt), Update(kPower51InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower52InstanceVtable, "Power52Instance",
                   Delete(kPower52InstanceDeletingDestructorAt), Update(kPower52InstanceUpdateAt),
                   Draw(kPower52InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower53InstanceVtable, "Power53Instance",
                   Delete(kPower53InstanceDeletingDestructorAt), Update(kPower53InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower55InstanceVtable, "Power55Instance",
                   Delete(kPower55InstanceDeletingDestructorAt), Update(kPower55InstanceUpdateAt),
                   Draw(kPower55InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower56InstanceVtable, "Power56Instance",
                   Delete(kPower56InstanceDeletingDestructorAt), Update(kPower56InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower57InstanceVtable, "Power57Instance",
                   Delete(kPower57InstanceDeletingDestructorAt), Update(kPower57InstanceUpdateAt),
                   Draw(kPower57InstanceDrawAt));
GUEST_IMAGE_VTABLE(kPower58InstanceVtable, "Power58Instance",
                   Delete(kPower58InstanceDeletingDestructorAt), Update(kPower58InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower59InstanceVtable, "Power59Instance",
                   Delete(kPower59InstanceDeletingDestructorAt), Update(kPower59InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower60InstanceVtable, "Power60Instance",
                   Delete(kPower60InstanceDeletingDestructorAt), Update(kPower60InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower61InstanceVtable, "Power61Instance",
                   Delete(kPower61InstanceDeletingDestructorAt), Update(kPower61InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower62InstanceVtable, "Power62Instance",
                   Delete(kPower62InstanceDeletingDestructorAt), Update(kPower62InstanceUpdateAt));
GUEST_IMAGE_VTABLE(kPower63InstanceVtable, "Power63Instance",
                   Delete(kPower63InstanceDeletingDestructorAt), Update(kPower63InstanceUpdateAt));

}  // namespace
}  // namespace powers
