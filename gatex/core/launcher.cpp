/*
 * Pure integer layout arithmetic for the launcher window; no widget is touched here.
 */
#include "gatex/core/launcher.h"

namespace gatex {

ButtonArrangement arrange_buttons(const settings::MainMenuFlags& flags, int titleStripHeight,
                                  int versionStripHeight, int buttonHeight) {
    ButtonArrangement a;
    a.shown = {flags.graphics, flags.anx, flags.multiLine, flags.score, flags.seqSch,
               flags.mendo,    true};
    const int h = buttonHeight;
    int y = h / 2;
    for (int i = 0; i < kProgramButtons; ++i) {
        if (!a.shown[i])
            continue;
        a.top[i] = y;
        y += h + h / 3;
    }
    // With h = 39 and all seven shown, tops step by 52 from 19 and y ends at 383, so strips of 64
    // and 24 give 383 + 13 + 64 + 24 = 484.
    a.clientHeight = y + h / 3 + titleStripHeight + versionStripHeight;
    return a;
}

int centredTop(int screenHeight, int windowHeight) {
    return (screenHeight - windowHeight) / 2;
}

} // namespace gatex
