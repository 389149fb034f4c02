#include "common/signtext/signtext.h"
