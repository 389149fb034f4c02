#include "common/signtext/score.h"
