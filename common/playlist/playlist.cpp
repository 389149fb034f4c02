#include "common/playlist/playlist.h"
