// A sequencer's notes through the whole program: listed and connected by the
// Devices panel, shown by the Monitor, saved and opened again.
#include "program_fixture.h"

#include "features/devices/port_tile.h"
#include "features/monitor/kind_histogram.h"
#include "features/monitor/monitor_live_section.h"
#include "theme/themed_label.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace e2e;

namespace {
// A 0.1 s loop: C4 at 0 and E4 at 1/20 s, each 1200 samples long.
const QStringList twoNotes = {"4800", "0", "60", "1200", "2400", "64", "1200"};

// Opens the window's File menu and clicks the entry named `entry`.
void chooseFromFileMenu(const QString &entry)
{
    // If several visible top-level main windows have a menu bar, the last one listed is used.
    QMainWindow *window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<QMainWindow *>(top); main && main->isVisible() && main->menuBar())
            window = main;
    ASSERT_NE(window, nullptr) << "no main window with a menu bar";
    QMenuBar *bar = window->menuBar();
    QMenu *fileMenu = nullptr;
    // The File menu is recognised by the object name menu-file, not by its title.
    for (QAction *action : bar->actions())
        if (action->menu() && action->menu()->objectName() == "menu-file")
            fileMenu = action->menu();
    ASSERT_NE(fileMenu, nullptr) << "no File menu in the menu bar";
    // Clicks the menu's entry in the bar at its centre. The popup must be visible, within 5 s,
    // before its own entries are looked up and clicked.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }, 5000)) << "the File menu did not open";
    QAction *chosen = nullptr;
    // Entries are matched by object name, such as menu-saveLog or menu-openLog, and clicked at the
    // centre of their rectangle.
    for (QAction *action : fileMenu->actions())
        if (action->objectName() == entry)
            chosen = action;
    ASSERT_NE(chosen, nullptr) << "no " << entry.toStdString() << " in the File menu";
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(chosen).center());
}

// Returns the Devices panel's input tile whose port id equals `id`, or null while no such tile is
// shown.
PortTile *inputTile(DevicesPanelState &devices, const QString &id)
{
    for (PortTile *tile : devices.portTiles(PortSide::input))
        if (tile->port().id.value == id)
            return tile;
    return nullptr;
}
} // namespace

TEST_F(ProgramTest, ASequencerIsListedConnectedAndItsNotesBecomeMonitorRows)
{
    startProgram();
    showPanel(1);
    // The peer comes after the program: the periodic pass finds and connects it.
    auto seq = startSequencer("seqShow", twoNotes);
    const QString id = "jack:seqShow:out";
    // A missing tile and an unconnected one both keep the wait going, so this passes only once the
    // port is both listed and connected.
    ASSERT_TRUE(waitFor(
        [&] {
            PortTile *tile = inputTile(devices(), id);
            return tile != nullptr && tile->isConnected();
        },
        portTimeoutMs))
        << "the sequencer's port was not listed as connected";
    EXPECT_TRUE(devices().connectedInputs().contains(PortId{id}));
    const QString name = inputName(id);
    ASSERT_FALSE(name.isEmpty());
    // The tile's label shows the same display name the Devices state gives for the port.
    EXPECT_EQ(inputTile(devices(), id)->nameLabel()->text(), name);

    showPanel(2);
    // Each pass of the loop sends four messages (two Note On, two Note Off), so eight rows cover
    // at least two passes.
    ASSERT_TRUE(waitFor([&] { return monitorRowsFrom(name) >= 8; }, messageTimeoutMs))
        << "rows from " << name.toStdString() << ": " << monitorRowsFrom(name);
    const MonitorEventModel &model = monitor().model();
    QSet<QString> seen;
    // Each row from the peer is reduced to its kind, the first word of its details and its hex
    // bytes, for example "Note On C4 90 3c 40". Rows from other sources are skipped.
    for (int row = 0; row < model.rowCount(); ++row) {
        const MonitorEntry &event = *model.eventAt(row);
        if (model.text(event, MonitorEventModel::source) != name)
            continue;
        // Status bytes 0x90 and 0x80 have a low nibble of zero, which the Monitor shows as channel
        // "1".
        EXPECT_EQ(model.text(event, MonitorEventModel::channel), "1");
        seen.insert(model.text(event, MonitorEventModel::kind) + " " +
                    model.text(event, MonitorEventModel::details).section(u' ', 0, 0) + " " +
                    model.text(event, MonitorEventModel::hex));
    }
    for (const QString expected : {"Note On C4 90 3c 40", "Note Off C4 80 3c 40", "Note On E4 90 40 40",
                                    "Note Off E4 80 40 40"})
        EXPECT_TRUE(seen.contains(expected)) << expected.toStdString() << " not among "
                                             << QStringList(seen.values()).join(", ").toStdString();

    // The live section's histogram counts the peer's notes.
    MonitorLiveSection &live = monitor().liveSection();
    // Looks up the histogram's count for one kind; a kind absent from the histogram counts as
    // zero.
    const auto counted = [&](const QString &kind) {
        for (const KindHistogram::Entry &entry : live.histogram().entries())
            if (entry.count.kind == kind)
                return entry.count.count;
        return std::int64_t(0);
    };
    EXPECT_GE(counted("note_on"), 4);
    EXPECT_GE(counted("note_off"), 4);

    // The File menu saves what the Monitor holds and opens it again, clicked as a user would.
    seq.reset();
    QTest::qWait(500);
    const int held = int(monitor().state().buffer().size());
    const QString path = QDir(home.path()).filePath("capture.midilog");
    // The answerer is armed before the menu click because the dialog is modal. Its shared flag
    // turns true only once the dialog has accepted the path.
    std::shared_ptr<bool> typed = answerFileDialog(path);
    chooseFromFileMenu("menu-saveLog");
    ASSERT_TRUE(waitFor([&] { return *typed && QFile::exists(path); }, messageTimeoutMs))
        << "nothing saved at " << path.toStdString() << "; the Monitor says \"" << monitor().statusText().toStdString()
        << "\"; the log:\n"
        << appLog().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray events = QJsonDocument::fromJson(file.readAll()).object().value("events").toArray();
    // The saved file must hold at least the rows counted before saving.
    EXPECT_GE(events.size(), held);
    int fromPeer = 0;
    for (const QJsonValue &event : events)
        fromPeer += event.toObject().value("source").toString() == name ? 1 : 0;
    EXPECT_GE(fromPeer, 8) << "the saved events name the peer's port";

    // A fresh answerer for the Open dialog, since the previous one stopped after answering once.
    typed = answerFileDialog(path);
    chooseFromFileMenu("menu-openLog");
    // Opening is detected by the buffer reporting a viewed file name.
    ASSERT_TRUE(waitFor([&] { return monitor().state().buffer().viewedFileName().has_value(); }, messageTimeoutMs))
        << "the log was not opened; the Monitor says \"" << monitor().statusText().toStdString() << "\"; the log:\n"
        << appLog().toStdString();
    EXPECT_TRUE(*typed);
    EXPECT_EQ(*monitor().state().buffer().viewedFileName(), "capture.midilog");
    // The opened log replaces the table: it holds exactly the saved events, and exactly as many
    // from the peer as were saved.
    EXPECT_EQ(model.rowCount(), events.size());
    EXPECT_EQ(monitorRowsFrom(name), fromPeer);
}
