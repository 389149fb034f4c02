#include "gatex/core/launcher.h"

#include <gtest/gtest.h>

using gatex::arrange_buttons;
using gatex::ButtonArrangement;

namespace {

// Tops of the shown buttons, -1 for hidden ones.
std::vector<int> tops(const ButtonArrangement& a) {
    std::vector<int> out;
    for (int i = 0; i < gatex::kProgramButtons; ++i)
        out.push_back(a.shown[i] ? a.top[i] : -1);
    return out;
}

} // namespace

TEST(ArrangeButtons, ShownButtonsStackFromHalfAButton) {
    settings::MainMenuFlags none;
    none.graphics = none.anx = none.seqSch = false;
    const settings::MainMenuFlags all{true, true, true, true, true, true};
    struct Case {
        const char* name;
        settings::MainMenuFlags flags;
        std::vector<int> tops;
        int clientHeight; // with strips of 64 and 24
    } cases[] = {
        // Graphics, Message, Multi-line, Score, Sequence, Maintenance, Communication.
        {"defaults", settings::MainMenuFlags{}, {19, 71, -1, -1, 123, -1, 175}, 227 + 13 + 88},
        {"all off", none, {-1, -1, -1, -1, -1, -1, 19}, 71 + 13 + 88},
        {"all on", all, {19, 71, 123, 175, 227, 279, 331}, 383 + 13 + 88},
    };
    for (const Case& c : cases) {
        const ButtonArrangement a = arrange_buttons(c.flags, 64, 24);
        EXPECT_EQ(tops(a), c.tops) << c.name;
        EXPECT_EQ(a.clientHeight, c.clientHeight) << c.name;
    }
    // Another button height keeps the rule: h / 2 first, h + h / 3 apart.
    const ButtonArrangement tall = arrange_buttons(none, 0, 0, 60);
    EXPECT_EQ(tall.top[6], 30);
    EXPECT_EQ(tall.clientHeight, 30 + 80 + 20);
}

TEST(ArrangeButtons, WindowCentredVertically) {
    EXPECT_EQ(gatex::centredTop(1024, 400), 312);
    EXPECT_EQ(gatex::centredTop(768, 401), 183);
    EXPECT_EQ(gatex::centredTop(300, 400), -50); // taller than the screen: as the rule says
}
