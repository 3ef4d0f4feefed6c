#pragma once
// A Monitor panel over the real engine on its in-process backend: real
// preferences in a temporary home, real file dialogs whose path choosers the
// test answers, and a loopback pair whose output side the test sends into.
// The panel's timer stays off; tests run polling cycles themselves.
#include "app_services.h"
#include "await_task.h"
#include "core/midi/engine_errors.h"
#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_panel.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/monitor_actions.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "platform/file_dialog_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <memory>
#include <ostream>

// Failures print texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class MonitorTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    AppServices appServices;
    TempHome &home = appServices.home();
    AppLog &log = appServices.log();
    EngineClient &client = appServices.client();
    MethodChannel &uiChannel = appServices.uiChannel();
    RealWindowService &windows = appServices.windows();
    QString savePath; // what the save dialog answers; empty cancels
    QString openPath;
    RealFileDialogService dialogs{log, nullptr, [this](const QString &, const QString &) { return openPath; },
                                  [this](const QString &, const QString &) { return savePath; }};
    FileDialogService *panelDialogs = &dialogs; // what the next started panel uses
    PreferencesController *preferences = nullptr;
    PortChangeNotifier portChanges;
    std::unique_ptr<VirtualSourceController> virtualSource;
    InputAutoConnector autoConnector{client, {}};
    MonitorActions actions;
    std::unique_ptr<QWidget> root; // a window root for the panel, when a test needs one
    std::unique_ptr<MonitorPanel> panel;
    std::vector<PortId> loopbacks;
    struct Loop {
        PortId input, output;
        QString name;
    };
    Loop loop;

    void SetUp() override
    {
        preferences = &appServices.preferences();
        virtualSource = std::make_unique<VirtualSourceController>(client, *preferences, log);
        loop = openLoopback(QStringLiteral("Monitor Test"));
    }

    void TearDown() override
    {
        panel.reset();
        for (const PortId &id : loopbacks)
            awaitTask(client.removeLoopback(id));
    }

    // A loopback pair whose input side records what is sent to its output side.
    Loop openLoopback(const QString &name)
    {
        const LoopbackPair pair = awaitTask(client.createLoopback(name));
        loopbacks.push_back(pair.id);
        Loop made{pair.id, {}, name};
        for (const PortInfo &port : awaitTask(client.listOutputs())) {
            if (port.isVirtual && port.name == name && port.id != pair.id)
                made.output = port.id;
        }
        awaitTask(client.connectInput(made.input));
        awaitTask(client.connectOutput(made.output));
        return made;
    }

    // A shown panel whose cursor has passed everything earlier tests recorded.
    // `root` (a window root with its language) holds the panel when given.
    void startPanel(int width = 1000, int height = 700, QWidget *root = nullptr)
    {
        PanelContext context{client, *preferences, windows, panelDialogs, nullptr, log, actions, portChanges,
                             *virtualSource, autoConnector};
        panel = std::make_unique<MonitorPanel>(context, root, false);
        panel->resize(width, height);
        if (root)
            root->resize(width, height);
        (root ? root : panel.get())->show();
        awaitTask(state().feed().loadPortNames());
        do
            poll();
        while (!awaitTask(client.lastEvents(state().feed().sequenceCursor(), 1)).isEmpty());
        state().clearAll();
        QCoreApplication::processEvents();
    }

    MonitorPanelState &state() { return panel->state(); }
    MonitorEventModel &model() { return panel->model(); }

    void poll()
    {
        awaitTask(state().feed().poll());
        QCoreApplication::processEvents();
    }

    void send(const QList<int> &bytes, const Loop *through = nullptr)
    {
        awaitTask(client.send(bytes, (through ? *through : loop).output));
    }

    // Opens a log file through the Open command, as a user would, and waits until it shows.
    void openLog(const QString &path)
    {
        openPath = path;
        const QString name = QFileInfo(path).fileName();
        actions.run("openLog");
        for (int i = 0; i < 200 && state().buffer().viewedFileName() != name; ++i)
            QTest::qWait(10);
        ASSERT_EQ(state().buffer().viewedFileName(), name);
    }

    // Waits until the engine has recorded `count` events after the panel's cursor.
    void awaitRecorded(int count)
    {
        for (int attempt = 0; attempt < 400; ++attempt) {
            if (awaitTask(client.lastEvents(state().feed().sequenceCursor(), count)).size() >= count)
                return;
            QThread::msleep(5);
        }
        FAIL() << "the engine did not record " << count << " events";
    }

    // Sends `count` Note On messages on channel 1 (notes cycling 0..127) and waits for them.
    void sendNotes(int count)
    {
        for (int i = 0; i < count; ++i)
            send({0x90, i % 128, 1 + i % 126});
        awaitRecorded(count);
    }
};
