#include "title/libs/xapi_console.h"

namespace xapi {

uint32_t GetLanguage() { return kConsoleLanguage; }

uint32_t GetVideoFlags() { return kVideoFlags; }

}  // namespace xapi
