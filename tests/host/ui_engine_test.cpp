#include "features/shell/tonoscope_error_widget.h"
#include "main.h"
#include "windows_bridge.h"

#include "core/diagnostics/app_log.h"
#include "file_contents.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <cstdio>
#include <cstdlib>

// Errors the toolkit catches while handling an event go to the log of the
// window they happened in, under their own tag.
TEST(UiEngineTest, ToolkitErrorsAreLoggedUnderTheirTag)
{
    setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    TempHome home;
    QMainWindow window;
    std::unique_ptr<UiEngine> engine = startTonoscopeApp({"--window=keyboard"});
    QObject::connect(engine.get(), &UiEngine::rootWidgetReady, &window, [&](QWidget *root) { window.setCentralWidget(root); });
    WindowsBridge::shared().registerWindow(*engine, window, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->rootWidget() != nullptr; }, 5000));

    UiEngine::reportToolkitError(engine->rootWidget(), QStringLiteral("layout failed: bad size"));
    const QString log = fileText(engine->log().path());
    EXPECT_TRUE(log.contains("[toolkit] ERROR: layout failed: bad size\n#0 ")) << log.toStdString();
    EXPECT_EQ(UiEngine::owning(engine->rootWidget()), engine.get());
    engine.reset();
}

// The MIDI engine's own lines reach the log of the UI engine bound to it; here the
// backend line, which the engine says once, when it starts. So that no earlier test
// has started it already, the check runs in a fresh process: the child prints its log
// and exits, and the parent looks for the line there.
TEST(UiEngineTest, EngineLinesReachTheLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
            TempHome home;
            QMainWindow window;
            std::unique_ptr<UiEngine> engine = startTonoscopeApp({"--window=keyboard"});
            QObject::connect(engine.get(), &UiEngine::rootWidgetReady, &window,
                             [&](QWidget *root) { window.setCentralWidget(root); });
            WindowsBridge::shared().registerWindow(*engine, window, true);
            window.show();
            const QString path = engine->log().path();
            // Whether it came or not, the parent judges what the log holds.
            (void)QTest::qWaitFor([&] { return fileText(path).contains(QStringLiteral("[engine] MIDI backend")); }, 5000);
            std::fputs(fileText(path).toUtf8().constData(), stderr);
            std::fflush(stderr);
            // Without tearing down the windows, the engine or the application.
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "\\[engine\\] MIDI backend builtin\n");
}

TEST(UiEngineTest, ErrorScreenShowsOnlyTheTwoTexts)
{
    TonoscopeErrorWidget error;
    QStringList texts;
    for (const QLabel *label : error.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Unexpected error", "Please close the window and open it again."}));
}
