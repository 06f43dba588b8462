#include <gtest/gtest.h>

#include <QApplication>

// Widgets need a GUI application; the player's results are handed to it through its event loop, which
// the tests run while they wait (PlayerTest::WaitUntil).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
