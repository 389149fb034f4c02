#include "common/signtext/codepage.h"
