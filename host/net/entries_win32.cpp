// The entry points as a binding enters them in the dispatch table: each a stdcall host
// function that reads its arguments from the guest stack.
#include "host/net/net.h"
#include "host/runtime/bind.h"

namespace xnet {
namespace {

// One token gives an entry its name, its thunk and its place in the table. Thunk is instantiated
// for each function, so routines with different signatures fit the one HostFunction type. The word
// count is typed by hand and must equal the routine's 32-bit parameters, because a stdcall routine
// clears its own arguments: Select's 5 words mean 20 bytes go with the 4 of the return address,
// and a wrong count would leave the guest's esp off.
#define XNET_ENTRY(function, words) \
  EntryPoint { #function, &guest::Thunk<&function, guest::Stdcall>, words }

const EntryPoint kEntryPoints[] = {
    XNET_ENTRY(LibraryStartup, 1),
    XNET_ENTRY(Startup, 2),
    XNET_ENTRY(FixedStatus, 0),
    XNET_ENTRY(NoOpA, 1),
    XNET_ENTRY(NoOpB, 0),
    XNET_ENTRY(GetLastError, 0),
    XNET_ENTRY(RandomBytes, 2),
    XNET_ENTRY(CreateIdPair, 2),
    XNET_ENTRY(RegisterId, 2),
    XNET_ENTRY(NoOpC, 1),
    XNET_ENTRY(GetOwnAddressRecord, 1),
    XNET_ENTRY(RecordToAddress, 3),
    XNET_ENTRY(AddressToRecord, 3),
    XNET_ENTRY(DnsLookup, 3),
    XNET_ENTRY(DnsRelease, 1),
    XNET_ENTRY(Socket, 3),
    XNET_ENTRY(CloseSocket, 1),
    XNET_ENTRY(Shutdown, 2),
    XNET_ENTRY(IoctlSocket, 3),
    XNET_ENTRY(SetSockOpt, 5),
    XNET_ENTRY(GetSockOpt, 5),
    XNET_ENTRY(GetSockName, 3),
    XNET_ENTRY(Bind, 3),
    XNET_ENTRY(Connect, 3),
    XNET_ENTRY(Listen, 2),
    XNET_ENTRY(Accept, 3),
    XNET_ENTRY(Select, 5),
    XNET_ENTRY(RecvFrom, 6),
    XNET_ENTRY(Recv, 4),
    XNET_ENTRY(Send, 4),
    XNET_ENTRY(SendTo, 6),
    XNET_ENTRY(RecvFromOverlapped, 9),
    XNET_ENTRY(RecvOverlapped, 7),
    XNET_ENTRY(SendToOverlapped, 9),
    XNET_ENTRY(SendOverlapped, 7),
    XNET_ENTRY(GetOverlappedResult, 5),
    XNET_ENTRY(CancelOverlapped, 1),
};

#undef XNET_ENTRY

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const EntryPoint> EntryPoints() { return kEntryPoints; }

}  // namespace xnet
