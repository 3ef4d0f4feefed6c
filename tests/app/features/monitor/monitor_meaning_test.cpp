// What messages meant, in the Monitor over the real engine: the Details column
// after the description, the detail pane's Meaning line, the search, the
// running timecode in the status line, and the words in the window's language.
#include "monitor_fixture.h"

#include "features/monitor/monitor_detail_pane.h"
#include "features/monitor/monitor_toolbar.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>

namespace {

class MonitorMeaningTest : public MonitorTest
{
protected:
    void sendAndPoll(const QList<QList<int>> &messages)
    {
        for (const QList<int> &message : messages)
            send(message);
        awaitRecorded(int(messages.size()));
        poll();
    }

    // The rows top to bottom (newest first) whose details contain `text`.
    QStringList detailsContaining(const QString &text)
    {
        QStringList found;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QString details = model().text(*model().eventAt(row), MonitorEventModel::details);
            if (details.contains(text))
                found.append(details);
        }
        return found;
    }

    int rowWhere(const QString &details)
    {
        for (int row = 0; row < model().rowCount(); ++row)
            if (model().text(*model().eventAt(row), MonitorEventModel::details) == details)
                return row;
        return -1;
    }

    // Eight quarter frames of 01:02:03:04 at 25 fps.
    static QList<QList<int>> quarterFrames()
    {
        const int values[8] = {4, 0, 3, 0, 2, 0, 1, 0 | (1 << 1)};
        QList<QList<int>> frames;
        for (int piece = 0; piece < 8; ++piece)
            frames.append({0xF1, piece << 4 | values[piece]});
        return frames;
    }
};

const QList<QList<int>> nrpn{{0xB0, 99, 1}, {0xB0, 98, 2}, {0xB0, 6, 64}, {0xB0, 38, 0}};
const QList<QList<int>> pitchBendRange{{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 2}, {0xB1, 38, 0}};
const QList<int> identityReply{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x6B, 0x02, 0x00,
                               0x04, 0x02, 0x01, 0x00, 0x03, 0x01, 0xF7};

} // namespace

TEST_F(MonitorMeaningTest, DetailsKeepTheDescriptionAndAddTheMeaning)
{
    startPanel();
    sendAndPoll(nrpn + pitchBendRange + QList<QList<int>>{{0xF2, 0x24, 0x00}, identityReply, {0xB0, 6, 1}});
    // Channel 1 kept its NRPN while channel 2 chose an RPN, up to the last data entry.
    EXPECT_EQ(detailsContaining(QStringLiteral("NRPN 0x0102")),
              (QStringList{"CC 6 Data Entry = 1 \u00b7 NRPN 0x0102 (1:2) = 1 (7-bit)",
                           "CC 38 Data Entry LSB = 0 \u00b7 NRPN 0x0102 (1:2) = 8,192 (14-bit)",
                           "CC 6 Data Entry = 64 \u00b7 NRPN 0x0102 (1:2) = 64 (7-bit)"}));
    EXPECT_EQ(detailsContaining(QStringLiteral("Sensitivity")),
              (QStringList{"CC 38 Data Entry LSB = 0 \u00b7 RPN Pitch Bend Sensitivity = 2 st 0 ct",
                           "CC 6 Data Entry = 2 \u00b7 RPN Pitch Bend Sensitivity = 2 st"}));
    EXPECT_GE(rowWhere("beat 10.1 \u00b7 bar 3, beat 2"), 0);
    EXPECT_GE(rowWhere("Universal Non-Realtime \u00b7 17 bytes \u00b7 Identity Reply \u00b7 Arturia \u00b7 family 0x0002 "
                       "\u00b7 model 0x0204 \u00b7 version 1.0.3.1"),
              0);
    // Selecting a row and plain rows: no meaning, the description alone.
    EXPECT_GE(rowWhere("CC 99 NRPN MSB = 1"), 0);

    const int row = rowWhere("CC 38 Data Entry LSB = 0 \u00b7 NRPN 0x0102 (1:2) = 8,192 (14-bit)");
    ASSERT_GE(row, 0);
    state().selection().select(model().eventAt(row));
    QCoreApplication::processEvents();
    MonitorDetailPane &detail = panel->detailPane();
    EXPECT_EQ(detail.title(), "Control Change  CC 38 Data Entry LSB = 0");
    EXPECT_EQ(detail.meaning(), "NRPN 0x0102 (1:2) = 8,192 (14-bit)");
    EXPECT_TRUE(detail.findChild<QWidget *>("detail-meaning-row")->isVisible());

    state().selection().select(model().eventAt(rowWhere("CC 99 NRPN MSB = 1")));
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.meaning(), "");
    EXPECT_FALSE(detail.findChild<QWidget *>("detail-meaning-row")->isVisible());
}

TEST_F(MonitorMeaningTest, SearchFindsWhatMessagesMeant)
{
    startPanel();
    sendAndPoll(nrpn + pitchBendRange + quarterFrames() + QList<QList<int>>{identityReply, {0x90, 60, 100}});
    const struct {
        const char *query;
        int rows;
    } cases[] = {
        {"NRPN", 4},                   // the two selecting rows by their controller names, the two data entries
        {"nrpn 0x0102", 2},            // the data entries alone
        {"Pitch Bend Sensitivity", 2}, // the RPN's two data entries
        {"MTC", 8},                    // the eight quarter frames, by their type
        {"01:02:03:04", 1},            // the time itself, on the eighth
        {"Arturia", 1},                // the maker of the identity reply
        {"identity reply", 1},
        {"C4 (60)", 1},
    };
    for (const auto &c : cases) {
        state().filterModel().setSearchQuery(QString::fromLatin1(c.query));
        EXPECT_EQ(model().rowCount(), c.rows) << c.query;
    }
}

TEST_F(MonitorMeaningTest, SavedCsvEndsWithTheMeaningColumnAndLogsStayAsTheyWere)
{
    startPanel();
    sendAndPoll(nrpn + QList<QList<int>>{{0xF2, 0x24, 0x00}});
    QTemporaryDir dir;
    savePath = dir.filePath(QStringLiteral("take.csv"));
    awaitTask(state().buffer().save(true));
    QFile csv(savePath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << savePath.toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "seq,time,kind,channel,note,velocity,source,destination,hex,meaning");
    EXPECT_TRUE(lines[1].endsWith(",b0 63 01,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].endsWith(",b0 06 40,NRPN 0x0102 (1:2) = 64 (7-bit)")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith(",b0 26 00,\"NRPN 0x0102 (1:2) = 8,192 (14-bit)\"")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].endsWith(",f2 24 00,\"bar 3, beat 2\"")) << lines[5].toStdString();

    // The meaning is derived, never stored: a saved log holds only what it held before.
    savePath = dir.filePath(QStringLiteral("take.midilog"));
    awaitTask(state().buffer().save(false));
    QFile log(savePath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_FALSE(text.contains("NRPN 0x0102")) << text.toStdString();
    EXPECT_FALSE(text.contains("meaning"));

    // Opened again, the log is read anew and means the same.
    openPath = savePath;
    awaitTask(state().buffer().open());
    ASSERT_TRUE(state().buffer().viewedFileName());
    EXPECT_EQ(detailsContaining(QStringLiteral("NRPN 0x0102")),
              (QStringList{"CC 38 Data Entry LSB = 0 \u00b7 NRPN 0x0102 (1:2) = 8,192 (14-bit)",
                           "CC 6 Data Entry = 64 \u00b7 NRPN 0x0102 (1:2) = 64 (7-bit)"}));
}

TEST_F(MonitorMeaningTest, StatusLineShowsTheRunningTimecodeWhileItComes)
{
    startPanel();
    sendAndPoll(quarterFrames());
    EXPECT_TRUE(panel->toolbar().statusText().contains(QStringLiteral(" \u00b7 MTC 01:02:03:04 @ 25 fps")))
        << panel->toolbar().statusText().toStdString();

    // A full frame sets another time at once.
    sendAndPoll({{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0x00, 0x00, 0x10, 0xF7}});
    EXPECT_TRUE(panel->toolbar().statusText().contains(QStringLiteral(" \u00b7 MTC 01:00:00:16 @ 30 fps")))
        << panel->toolbar().statusText().toStdString();

    // Two seconds without timecode: it is gone, as a stopped clock's tempo.
    QTest::qWait(2100);
    sendAndPoll({{0x90, 60, 1}});
    EXPECT_FALSE(panel->toolbar().statusText().contains(QStringLiteral("MTC")))
        << panel->toolbar().statusText().toStdString();

    state().clearAll();
    sendAndPoll(quarterFrames());
    EXPECT_TRUE(panel->toolbar().statusText().contains(QStringLiteral("MTC 01:02:03:04"))) << "after Clear too";
}

TEST_F(MonitorMeaningTest, WordsFollowTheWindowLanguage)
{
    root = std::make_unique<QWidget>();
    setL10nScope(root.get(), u"de");
    startPanel(1000, 700, root.get());
    sendAndPoll(QList<QList<int>>{{0xF2, 0x24, 0x00}, {0xB2, 6, 1}, identityReply} + nrpn);
    EXPECT_GE(rowWhere("beat 10.1 \u00b7 Takt 3, Schlag 2"), 0);
    EXPECT_GE(rowWhere("CC 6 Data Entry = 1 \u00b7 RPN/NRPN nicht gew\u00e4hlt"), 0);
    EXPECT_GE(rowWhere("Universal Non-Realtime \u00b7 17 bytes \u00b7 Identity Reply \u00b7 Arturia \u00b7 Familie 0x0002 "
                       "\u00b7 Modell 0x0204 \u00b7 Version 1.0.3.1"),
              0);
    // German groups thousands with a point.
    EXPECT_GE(rowWhere("CC 38 Data Entry LSB = 0 \u00b7 NRPN 0x0102 (1:2) = 8.192 (14-bit)"), 0);

    state().filterModel().setSearchQuery(QStringLiteral("schlag"));
    EXPECT_EQ(model().rowCount(), 1);
    state().filterModel().setSearchQuery(QString());

    const int row = rowWhere("CC 38 Data Entry LSB = 0 \u00b7 NRPN 0x0102 (1:2) = 8.192 (14-bit)");
    ASSERT_GE(row, 0);
    state().selection().select(model().eventAt(row));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->detailPane().findChild<QLabel *>("detail-meaning-label")->text(), "Bedeutung");
    EXPECT_EQ(panel->detailPane().meaning(), "NRPN 0x0102 (1:2) = 8.192 (14-bit)");
}

// For review: the table and the detail pane with a Meaning line, in both themes,
// English and German, and at twice the size (screens/monitor-meaning-*.png).
TEST_F(MonitorMeaningTest, RendersInBothThemesLanguagesAndScales)
{
    const QString folder = QStringLiteral(TONOSCOPE_SCREENS_DIR);
    QDir().mkpath(folder);
    const struct {
        const char *language;
        bool dark;
        double scale;
        int width;
        const char *name;
    } screens[] = {
        {"en", false, 1.0, 1100, "light-en"}, {"en", true, 1.0, 1100, "dark-en"},
        {"de", false, 1.0, 1100, "light-de"}, {"de", true, 2.0, 1500, "dark-de-200"},
        {"en", false, 2.0, 1500, "light-en-200"},
    };
    for (const auto &screen : screens) {
        AppTheme::forMode(screen.dark ? ThemeModePref::dark : ThemeModePref::light, screen.scale).apply();
        root = std::make_unique<QWidget>();
        setL10nScope(root.get(), QString::fromLatin1(screen.language));
        startPanel(screen.width, int(640 * screen.scale), root.get());
        sendAndPoll(nrpn + pitchBendRange + quarterFrames() +
                    QList<QList<int>>{{0xF2, 0x24, 0x00}, identityReply, {0xB0, 1, 72}, {0xB0, 33, 0}});
        // The identity reply: the longest meaning, cut where the pane ends.
        state().selection().select(model().eventAt(2));
        QCoreApplication::processEvents();
        ASSERT_FALSE(panel->detailPane().meaning().isEmpty()) << screen.name;
        const QString file = folder + QStringLiteral("/monitor-meaning-%1.png").arg(QString::fromLatin1(screen.name));
        EXPECT_TRUE(root->grab().save(file)) << file.toStdString();
        panel.reset();
        root.reset();
    }
    AppTheme::forMode(ThemeModePref::light).apply();
}
