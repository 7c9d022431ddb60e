/* The render device as render_device.c gives it, with the pixel-shader table's fourteen entries
 * stored definition by definition (definition 0 into entry 7 first) rather than entry by entry: the
 * order a compiler may as well choose. */
#define HVN_STORES_IN_DEFINITION_ORDER 1
#include "render_device.c"
