/*
 * Answers the title's language and video queries with compile-time constants, whatever the host's
 * settings.
 */
#include "title/libs/xapi_console.h"
#include "title/libs/entries.h"

namespace xapi {

uint32_t GetLanguage() { return kConsoleLanguage; }
GUEST_OVERRIDE(libs::kGetLanguageAt, GetLanguage, guest::Stdcall);

// 0x01 | 0x02 | 0x08 gives 0x0B; 1080i stays clear.
uint32_t GetVideoFlags() { return kVideoFlags; }
GUEST_OVERRIDE(libs::kGetVideoFlagsAt, GetVideoFlags, guest::Stdcall);

}  // namespace xapi
