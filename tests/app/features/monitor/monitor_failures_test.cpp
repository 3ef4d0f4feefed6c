// What the Monitor leaves in the app log when the engine or the host fails it
// and it carries on: one line per failure, a warning for a refusal and an
// error for a fault, and a poll that keeps failing only once.
#include "features/monitor/monitor_filter_bar.h"
#include "file_contents.h"
#include "monitor_fixture.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <functional>

TEST_F(MonitorTest, FailuresTheMonitorCarriesOnFromLeaveOneLineEach)
{
    // A second UI engine's binding, not bound yet: every engine call fails until it is.
    EngineBinding late;
    EngineClient lateClient{late};
    const PanelContext context{lateClient, *preferences, windows, panelDialogs, nullptr, log, actions, portChanges,
                               *virtualSource, autoConnector};
    MonitorPanel monitor(context, nullptr, false);
    monitor.show();
    const auto occurrences = [this](const QString &line) { return int(fileText(log.path()).count(line)); };

    const struct {
        const char *name;
        std::function<void()> run;
        QString line;
    } cases[] = {
        {"a poll, three times",
         [&] {
             for (int i = 0; i < 3; ++i)
                 awaitTask(monitor.state().feed().poll());
         },
         "[monitor] ERROR: poll FAILED: binding not initialised\n#"},
        {"port names", [&] { awaitTask(monitor.state().feed().loadPortNames()); },
         "[monitor] ERROR: port names FAILED: binding not initialised\n#"},
        {"clear", [&] { actions.run("clear"); }, "[monitor] ERROR: clearEvents FAILED: binding not initialised\n#"},
        {"the search field focused without a host",
         [&] {
             QFocusEvent focusIn(QEvent::FocusIn, Qt::ShortcutFocusReason);
             QCoreApplication::sendEvent(&monitor.filterBar().searchField(), &focusIn);
         },
         "[monitor] activateApp for the search field FAILED: No implementation found for method activateApp"},
    };
    for (const auto &c : cases) {
        c.run();
        EXPECT_TRUE(QTest::qWaitFor([&] { return occurrences(c.line) >= 1; }, 5000)) << c.name;
        EXPECT_EQ(occurrences(c.line), 1) << c.name << "; the log:\n" << fileText(log.path()).toStdString();
    }

    late.bind();
    awaitTask(monitor.state().feed().poll());
    EXPECT_TRUE(monitor.state().feed().statistics().has_value()) << "the cycle after the engine came back";
    EXPECT_EQ(occurrences(QStringLiteral("poll FAILED")), 1);
}
