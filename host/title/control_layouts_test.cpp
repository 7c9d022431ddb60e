#include "host/title/adaptation_test.h"
