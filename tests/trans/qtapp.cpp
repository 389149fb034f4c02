// One QApplication for the window tests (offscreen platform, set by CTest).
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    // Only sets the platform when none is given, so a value from the environment wins.
    // QApplication keeps references to argc and argv for its whole life, so they are statics that
    // outlive SetUp.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "trans_gui_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};

// Registering at static initialisation makes gtest call SetUp before the first test and TearDown
// after the last. gtest owns the environment object from here on.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
