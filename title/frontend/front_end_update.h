#pragma once
// The front end's two frame callbacks: the update step (screen requests, the controlling pad,
// the key condition, events and timeline ticks of every level) and the once-a-frame draw of
// every level over the fixed render state of the menus.

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

void FrontEndUpdate(X86Context& c);
void FrontEndHandleInput(X86Context& c, uint32_t list);
void FrontEndPollSaveNotice(X86Context& c);
void SwfClearGotoStates(uint32_t movie);
void FrontEndDrawCallback(X86Context& c);
void FrontEndDraw(X86Context& c, uint32_t list);

}  // namespace frontend
