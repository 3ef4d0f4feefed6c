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

TEST(UiEngineTest, ErrorScreenShowsOnlyTheTwoTexts)
{
    TonoscopeErrorWidget error;
    QStringList texts;
    for (const QLabel *label : error.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Unexpected error", "Please close the window and open it again."}));
}
