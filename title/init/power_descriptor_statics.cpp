// The hero-power descriptors built at start-up: each initialiser constructs one power's
// descriptor in place with its class's constructor (the classes shared by heroes 5, 7 and 8
// take the power id and hero index) and registers its exit thunk. Rows in initialiser order:
// initialiser, descriptor, constructor, power id, hero index, exit thunk.

#include "host/runtime/memory.h"
#include "title/init/startup_rows.h"
#include "title/init/startup_statics.h"
#include "title/libs/entries.h"
#include "title/powers/entries.h"

namespace init {
namespace {

using ConstructDescriptor = void (*)(X86Context& c, uint32_t descriptor, int32_t id, int32_t hero);

// Adapter for a constructor that takes nothing but the object. The constructor's address is a
// template argument, so each address gives a plain function of the common ConstructDescriptor
// type, which the table can store as a pointer. The id and hero parameters are unnamed because
// they are dropped here: editing them in a ConstructSingle row does not change what is
// constructed.
template <uint32_t Constructor>
void ConstructSingle(X86Context& c, uint32_t descriptor, int32_t, int32_t) {
  // Thiscall passes the descriptor as the object pointer. The constructor's returned self is
  // ignored, since the row already holds the address.
  guest::Entry<Constructor, guest::Thiscall, uint32_t(uint32_t self)>{}(c, descriptor);
}
// Adapter for a class that several powers share. Here the id and hero do reach the constructor,
// and they are what sets its descriptors apart: 0xAC699 builds power 1 for hero 5, power 2 for
// hero 7 and power 3 for hero 8.
template <uint32_t Constructor>
void ConstructShared(X86Context& c, uint32_t descriptor, int32_t id, int32_t hero) {
  // The argument order is part of the guest signature: self, then id, then hero index. The cast
  // only matches the unsigned parameter; the ids in the table run from 1 to 79, so no value
  // changes.
  guest::Entry<Constructor, guest::Thiscall, uint32_t(uint32_t self, uint32_t id, int32_t heroIndex)>{}(
      c, descriptor, uint32_t(id), hero);
}

// One descriptor's whole life, from construction to exit. Both halves are kept in one row so that
// the initialiser and the exit thunk act on the same descriptor address.
struct DescriptorRow {
  // Both are guest addresses: the initialiser is the code address this row is bound under, the
  // descriptor is the storage that gets constructed in place.
  uint32_t initialiser, descriptor;
  // Hides whether the constructor takes one argument or three, so the initialiser below needs no
  // branch.
  ConstructDescriptor construct;
  // Passed to construct for every row, but only ConstructShared forwards them.
  int32_t id, hero;
  // Used twice: as the value registered with atexit and as the key of the second binding. One
  // field serves both, so the two cannot drift apart.
  uint32_t exitThunk;
};

// Stands for one guest initialiser, with everything it needs taken from the row. For 0x172CBE it
// constructs 0x417A48 through 0xAC699 with id 2 and hero 7, then registers 0x17C405.
void RunDescriptorInitialiser(X86Context& c, const DescriptorRow& row) {
  // Construction comes before registration, as for any C++ static: the exit thunk may only be
  // registered for an object that is complete.
  row.construct(c, row.descriptor, row.id, row.hero);
  // What is registered is the guest address of the thunk, not a host function pointer. Since
  // atexit handlers run in reverse order of registration, changing the order of construction also
  // changes the order of teardown.
  crt::kAtexit(c, row.exitThunk);
}

// Back to the base class's vtable, then the stat table member's destructor; nothing is freed.
void RunDescriptorExitThunk(X86Context& c, const DescriptorRow& row) {
  // The vtable pointer is the descriptor's first word, hence no offset. It is reset before the
  // member is destroyed, the order a C++ base destructor follows, so a virtual call made from then
  // on resolves to the base class.
  memory::Store32(row.descriptor, kPowerDescriptorBaseVtable);
  // The member is embedded in the descriptor, so its address is computed rather than loaded from a
  // pointer.
  powers::kStatTableRefDestruct(c, row.descriptor + kPowerDescriptorStatTable);
}

// Descriptors lie 0x368 bytes apart in row order, which is not id order at the end: the last four
// rows are powers 79, 76, 78 and 77. An address therefore cannot be worked out from the id:
// 0x427658 belongs to power 79, not 76. Exit thunks are not ascending either: the first row has
// 0x17C4F5 and the second 0x17C405. In the row notes a shared class carries the lowest id it
// serves, so powers 1, 2 and 3 all read Power01.
constexpr DescriptorRow kDescriptors[] = {
    {0x172CA4, 0x4176E0, &ConstructShared<0xAC699>, 1, 5, 0x17C4F5},  // Power01
    {0x172CBE, 0x417A48, &ConstructShared<0xAC699>, 2, 7, 0x17C405},  // Power01
    {0x172CD8, 0x417DB0, &ConstructShared<0xAC699>, 3, 8, 0x17C419},  // Power01
    {0x172CF2, 0x418118, &ConstructSingle<0x9EEA6>, 4, 0, 0x17C509},  // Power04
    {0x172D08, 0x418480, &ConstructSingle<0xA0A24>, 5, 0, 0x17C51D},  // Power05
    {0x172D1E, 0x4187E8, &ConstructSingle<0xA00B6>, 6, 0, 0x17C531},  // Power06
    {0x172D34, 0x418B50, &ConstructSingle<0xA2A0E>, 7, 0, 0x17C545},  // Power07
    {0x172D4A, 0x418EB8, &ConstructSingle<0x9E0D7>, 8, 0, 0x17C559},  // Power08
    {0x172D60, 0x419220, &ConstructSingle<0xB0DB4>, 9, 3, 0x17C56D},  // Power09
    {0x172D76, 0x419588, &ConstructSingle<0xA6226>, 10, 2, 0x17C581},  // Power10
    {0x172D8C, 0x4198F0, &ConstructSingle<0xA289A>, 11, 0, 0x17C595},  // Power11
    {0x172DA2, 0x419C58, &ConstructSingle<0xA8299>, 12, 2, 0x17C5A9},  // Power12
    {0x172DB8, 0x419FC0, &ConstructSingle<0xA8A91>, 13, 2, 0x17C5BD},  // Power13
    {0x172DCE, 0x41A328, &ConstructSingle<0xA34BF>, 14, 2, 0x17C5D1},  // Power14
    {0x172DE4, 0x41A690, &ConstructSingle<0xA5783>, 15, 2, 0x17C5E5},  // Power15
    {0x172DFA, 0x41A9F8, &ConstructSingle<0xB8880>, 16, 1, 0x17C5F9},  // Power16
    {0x172E10, 0x41AD60, &ConstructSingle<0xAD70F>, 17, 3, 0x17C60D},  // Power17
    {0x172E26, 0x41B0C8, &ConstructShared<0xAA8AB>, 18, 5, 0x17C621},  // Power18
    {0x172E40, 0x41B430, &ConstructShared<0xAA8AB>, 19, 7, 0x17C42D},  // Power18
    {0x172E5A, 0x41B798, &ConstructShared<0xAA8AB>, 20, 8, 0x17C441},  // Power18
    {0x172E74, 0x41BB00, &ConstructShared<0xAA684>, 21, 5, 0x17C635},  // Power21
    {0x172E8E, 0x41BE68, &ConstructShared<0xAA684>, 22, 7, 0x17C455},  // Power21
    {0x172EA8, 0x41C1D0, &ConstructShared<0xAA684>, 23, 8, 0x17C469},  // Power21
    {0x172EC2, 0x41C538, &ConstructSingle<0xB97DC>, 24, 1, 0x17C649},  // Power24
    {0x172ED8, 0x41C8A0, &ConstructSingle<0xAEA1E>, 25, 3, 0x17C65D},  // Power25
    {0x172EEE, 0x41CC08, &ConstructSingle<0xAF702>, 26, 3, 0x17C671},  // Power26
    {0x172F04, 0x41CF70, &ConstructSingle<0xB9458>, 27, 1, 0x17C685},  // Power27
    {0x172F1A, 0x41D2D8, &ConstructSingle<0xB2A60>, 28, 3, 0x17C699},  // Power28
    {0x172F30, 0x41D640, &ConstructShared<0xACF19>, 29, 5, 0x17C6AD},  // Power29
    {0x172F4A, 0x41D9A8, &ConstructShared<0xACF19>, 30, 7, 0x17C47D},  // Power29
    {0x172F64, 0x41DD10, &ConstructShared<0xACF19>, 31, 8, 0x17C491},  // Power29
    {0x172F7E, 0x41E078, &ConstructSingle<0xB2634>, 32, 3, 0x17C6C1},  // Power32
    {0x172F94, 0x41E3E0, &ConstructShared<0xA8DF2>, 33, 5, 0x17C6D5},  // Power33
    {0x172FAE, 0x41E748, &ConstructShared<0xA8DF2>, 34, 7, 0x17C4A5},  // Power33
    {0x172FC8, 0x41EAB0, &ConstructShared<0xA8DF2>, 35, 8, 0x17C4B9},  // Power33
    {0x172FE2, 0x41EE18, &ConstructShared<0xAA30C>, 36, 5, 0x17C6E9},  // Power36
    {0x172FFC, 0x41F180, &ConstructShared<0xAA30C>, 37, 7, 0x17C4CD},  // Power36
    {0x173016, 0x41F4E8, &ConstructShared<0xAA30C>, 38, 8, 0x17C4E1},  // Power36
    {0x173030, 0x41F850, &ConstructSingle<0xB9CF3>, 39, 1, 0x17C6FD},  // Power39
    {0x173046, 0x41FBB8, &ConstructSingle<0xB805A>, 40, 1, 0x17C711},  // Power40
    {0x17305C, 0x41FF20, &ConstructSingle<0xB8C62>, 41, 1, 0x17C725},  // Power41
    {0x173072, 0x420288, &ConstructSingle<0xBB9D0>, 42, 4, 0x17C739},  // Power42
    {0x173088, 0x4205F0, &ConstructSingle<0xBB106>, 43, 4, 0x17C74D},  // Power43
    {0x17309E, 0x420958, &ConstructSingle<0xBAED5>, 44, 4, 0x17C761},  // Power44
    {0x1730B4, 0x420CC0, &ConstructSingle<0xB447A>, 45, 6, 0x17C775},  // Power45
    {0x1730CA, 0x421028, &ConstructSingle<0xB7456>, 46, 6, 0x17C789},  // Power46
    {0x1730E0, 0x421390, &ConstructSingle<0xBBD3F>, 47, 4, 0x17C79D},  // Power47
    {0x1730F6, 0x4216F8, &ConstructSingle<0xB6A7C>, 48, 6, 0x17C7B1},  // Power48
    {0x17310C, 0x421A60, &ConstructSingle<0xB5A5D>, 49, 6, 0x17C7C5},  // Power49
    {0x173122, 0x421DC8, &ConstructSingle<0xBA3AB>, 50, 4, 0x17C7D9},  // Power50
    {0x173138, 0x422130, &ConstructSingle<0xB7E79>, 51, 6, 0x17C7ED},  // Power51
    {0x17314E, 0x422498, &ConstructSingle<0xB5E54>, 52, 6, 0x17C801},  // Power52
    {0x173164, 0x422800, &ConstructSingle<0xB9E42>, 53, 4, 0x17C815},  // Power53
    {0x17317A, 0x422B68, &ConstructSingle<0xA4048>, 54, 2, 0x17C829},  // Power54
    {0x173190, 0x422ED0, &ConstructSingle<0xBD6CB>, 55, 9, 0x17C83D},  // Power55
    {0x1731A6, 0x423238, &ConstructSingle<0xBDE96>, 56, 9, 0x17C851},  // Power56
    {0x1731BC, 0x4235A0, &ConstructSingle<0xBEE93>, 57, 9, 0x17C865},  // Power57
    {0x1731D2, 0x423908, &ConstructSingle<0xBE67A>, 58, 9, 0x17C879},  // Power58
    {0x1731E8, 0x423C70, &ConstructSingle<0xBFAC3>, 59, 9, 0x17C88D},  // Power59
    {0x1731FE, 0x423FD8, &ConstructSingle<0xC0356>, 60, 10, 0x17C8A1},  // Power60
    {0x173214, 0x424340, &ConstructSingle<0xC1D2E>, 61, 10, 0x17C8B5},  // Power61
    {0x17322A, 0x4246A8, &ConstructSingle<0xC0DA0>, 62, 10, 0x17C8C9},  // Power62
    {0x173240, 0x424A10, &ConstructSingle<0xC177C>, 63, 10, 0x17C8DD},  // Power63
    {0x173256, 0x424D78, &ConstructSingle<0xC3704>, 64, 11, 0x17C8F1},  // Power64
    {0x17326C, 0x4250E0, &ConstructSingle<0xC2FF2>, 65, 11, 0x17C905},  // Power65
    {0x173282, 0x425448, &ConstructSingle<0xC2B6D>, 66, 11, 0x17C919},  // Power66
    {0x173298, 0x4257B0, &ConstructSingle<0xC21D2>, 67, 11, 0x17C92D},  // Power67
    {0x1732AE, 0x425B18, &ConstructSingle<0xC520E>, 68, 12, 0x17C941},  // Power68
    {0x1732C4, 0x425E80, &ConstructSingle<0xC5815>, 69, 12, 0x17C955},  // Power69
    {0x1732DA, 0x4261E8, &ConstructSingle<0xC3E7C>, 70, 12, 0x17C969},  // Power70
    {0x1732F0, 0x426550, &ConstructSingle<0xC4B94>, 71, 12, 0x17C97D},  // Power71
    {0x173306, 0x4268B8, &ConstructSingle<0xC77E8>, 72, 14, 0x17C991},  // Power72
    {0x17331C, 0x426C20, &ConstructSingle<0xC63B3>, 73, 14, 0x17C9A5},  // Power73
    {0x173332, 0x426F88, &ConstructSingle<0xC6C73>, 74, 14, 0x17C9B9},  // Power74
    {0x173348, 0x4272F0, &ConstructSingle<0xC6DBA>, 75, 14, 0x17C9CD},  // Power75
    {0x17335E, 0x427658, &ConstructSingle<0xCC9CD>, 79, 13, 0x17C9E1},  // Power79
    {0x173374, 0x4279C0, &ConstructSingle<0xCAABC>, 76, 13, 0x17C9F5},  // Power76
    {0x17338A, 0x427D28, &ConstructSingle<0xC9133>, 78, 13, 0x17CA09},  // Power78
    {0x1733A0, 0x428090, &ConstructSingle<0xCA184>, 77, 13, 0x17CA1D},  // Power77
};
// Binds the table by its initialiser addresses. The name is passed as a string beside the function
// itself, so renaming the function means changing both.
const StartupRows<DescriptorRow, &DescriptorRow::initialiser, &RunDescriptorInitialiser> kDescriptorsBound(
    kDescriptors, "RunDescriptorInitialiser", __FILE__, __LINE__);
// The same rows bound a second time, now keyed by exit thunk, so a row added to the table gets
// both of its entries at once.
const StartupRows<DescriptorRow, &DescriptorRow::exitThunk, &RunDescriptorExitThunk> kDescriptorThunksBound(
    kDescriptors, "RunDescriptorExitThunk", __FILE__, __LINE__);
// Declared with no arguments and no result: the guest caller supplies nothing, which is why the
// row has to carry every value.
GUEST_HANDED_ENTRIES(kDescriptors, &DescriptorRow::initialiser, contracts::kInitialiserUse, void(), guest::Cdecl);
// The thunks have the same empty signature, as atexit handlers take no arguments.
GUEST_HANDED_ENTRIES(kDescriptors, &DescriptorRow::exitThunk, contracts::kExitThunkUse, void(), guest::Cdecl);

}  // namespace

// Gives code outside this file the addresses of each descriptor, since the table itself is private
// to it. The constructor, id and hero are left out.
std::vector<PowerDescriptorStatic> PowerDescriptorStatics() {
  std::vector<PowerDescriptorStatic> all;
  // Keeps row order, so entries should be found by address and not by power id: index 75 is power
  // 79, while power 76 is at index 76.
  for (const DescriptorRow& row : kDescriptors) all.push_back({row.initialiser, row.descriptor, row.exitThunk});
  return all;
}

}  // namespace init
