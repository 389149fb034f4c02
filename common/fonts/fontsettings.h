#pragma once
// The VOR margins as the editors keep them in "Framix.INI" (section "Font").
#include "common/fonts/vorfont.h"
#include "common/settings/framixini.h"

namespace fonts {

// The "Space Reserved" margins "TFT L", "TFT T", "TFT R", "TFT B" of the settings.
inline VorMargins vorMargins(const settings::FramixSettings& s) {
    return {s.tftL, s.tftT, s.tftR, s.tftB};
}

} // namespace fonts
