// Shared entry point of every GoogleTest runner. Qt objects that the code
// under test needs (an event loop for QCoro tasks, a QApplication for widgets)
// exist for the whole run.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(TONOSCOPE_TEST_QT_GUI)
#include <QApplication>
#elif defined(TONOSCOPE_TEST_QT_CORE)
#include <QCoreApplication>
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#if defined(TONOSCOPE_TEST_QT_GUI)
    // Widget tests draw into memory unless someone asked for a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
#elif defined(TONOSCOPE_TEST_QT_CORE)
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
