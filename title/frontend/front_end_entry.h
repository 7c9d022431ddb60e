#pragma once
// The front end's entry points: start-up, the three ways of putting movies on screen (opened,
// entered, a shown screen), the ways back to the game, screen requests, and the unloading of
// the levels the game names. A request made by a movie is carried out by the next update step.

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

void FrontEndInit(X86Context& c);
void FrontEndOpen(X86Context& c, uint8_t kind);
void FrontEndEnter(X86Context& c, int32_t port);
void FrontEndShowScreen(X86Context& c, int32_t port, int32_t option);
void FrontEndStartGame(X86Context& c, int32_t screen);
void FrontEndReturn(X86Context& c, int32_t screen);
void FrontEndClose(X86Context& c);
void RequestFrontEndScreen(int32_t screen);
void FrontEndCancelScreen(X86Context& c);
void FrontEndUnloadFixedLevels(X86Context& c);
void FrontEndUnloadLevelByIndex(X86Context& c, int32_t index);
uint8_t HasFixedTextPrefix();

}  // namespace frontend
