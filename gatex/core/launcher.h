#pragma once
// The launcher's own rules: which program buttons show, where they stand, how tall the
// window becomes and where it is placed.
#include "common/settings/transini.h"

#include <array>

namespace gatex {

// The seven program buttons, top to bottom, in the order of the Tools menu.
inline constexpr int kProgramButtons = 7;
// The height of a program button in pixels.
inline constexpr int kButtonHeight = 39;

struct ButtonArrangement {
    std::array<bool, kProgramButtons> shown{};
    std::array<int, kProgramButtons> top{}; // meaningful for shown buttons only
    int clientHeight = 0;                   // button column plus the two strips
};

// Shows each of the first six buttons when its flag is set and "Sign Communication"
// always; the shown ones stand h + h / 3 apart from h / 2 on; the client height is the next
// free top plus h / 3 plus the title and version strips.
ButtonArrangement arrange_buttons(const settings::MainMenuFlags& flags, int titleStripHeight,
                                  int versionStripHeight, int buttonHeight = kButtonHeight);

// The top of a window of windowHeight centred vertically on a screen of screenHeight.
int centredTop(int screenHeight, int windowHeight);

} // namespace gatex
