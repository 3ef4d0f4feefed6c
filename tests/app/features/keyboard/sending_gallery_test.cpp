// Renders the Sender and the keyboard to PNG files in the build tree (light,
// dark, German; the keyboard at several sizes, compact included) for a look by
// eye after changes. The checks make sure each picture shows the real screen:
// the form after loading, the piano with a lit key where one sounds.
#include "bridge_fixture.h"
#include "features/keyboard/keyboard_panel.h"
#include "features/keyboard/keyboard_target_dialog.h"
#include "features/keyboard/piano_widget.h"
#include "features/sender/sender_panel.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One look: the part of the picture name, dark or light theme, and the language code for the
// window's scope.
struct Look {
    const char *name;
    bool dark;
    const char *language;
};

const Look looks[] = {{"light", false, "en"}, {"dark", true, "en"}, {"de", false, "de"}};

class SendingGalleryTest : public BridgeTest
{
protected:
    AppLog &log = appServices.log();
    PreferencesController &preferences = appServices.preferences();
    RealWindowService &windows = appServices.windows();
    PortChangeNotifier portChanges;
    // A folder fixed at build time. SetUp creates it, and save() writes every picture there.
    QString dir = QStringLiteral(TONOSCOPE_SENDING_GALLERY_DIR);

    void SetUp() override
    {
        BridgeTest::SetUp();
        QDir().mkpath(dir);
    }
    void TearDown() override
    {
        // root() leaves the last look's theme applied, so the light theme is put back before the
        // next test starts.
        AppTheme::light().apply();
        awaitTask(client.panic());
        BridgeTest::TearDown();
    }

    // A window root that speaks the look's language, in the look's theme.
    std::unique_ptr<QWidget> root(const Look &look, QSize size)
    {
        (look.dark ? AppTheme::dark() : AppTheme::light()).apply();
        // The theme is applied before this widget and its panel exist, so they are built in it.
        // Zero margins and a filled background make the grab show the theme's background edge to
        // edge.
        auto widget = std::make_unique<QWidget>();
        setL10nScope(widget.get(), QString::fromLatin1(look.language));
        auto *layout = new QVBoxLayout(widget.get());
        layout->setContentsMargins(0, 0, 0, 0);
        widget->resize(size);
        widget->setAutoFillBackground(true);
        return widget;
    }

    QString save(QWidget *widget, const QString &name)
    {
        // The 50 ms wait lets pending paints land before the grab. A failed write fails the test
        // and names the path it tried.
        QTest::qWait(50);
        const QImage image = widget->grab().toImage();
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
};

} // namespace

TEST_F(SendingGalleryTest, Sender)
{
    // Each look at a wide and a narrow size. An invalid SysEx line is submitted, so every picture
    // also shows the form's error text.
    openLoopback();
    for (const Look &look : looks) {
        for (const QSize size : {QSize(900, 1100), QSize(560, 1200)}) {
            auto window = root(look, size);
            VirtualSourceController source(client, preferences, log);
            auto *panel = new SenderPanel(SenderPanel::Services{client, portChanges, windows, source, log}, window.get());
            window->layout()->addWidget(panel);
            window->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
            panel->findChild<QLineEdit *>("sender-sysex")->setText("F0 7E7F F7");
            QTest::keyClick(panel->findChild<QLineEdit *>("sender-sysex"), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->sysexError().has_value(); }, 2000));
            // The error names the group "7E7F" taken from the input.
            EXPECT_EQ(*panel->sysexError(), l10n(panel).senderSysexInvalid("7E7F"));
            save(window.get(), QStringLiteral("sender-%1-%2").arg(QLatin1String(look.name)).arg(size.width()));
        }
    }
}

TEST_F(SendingGalleryTest, Keyboard)
{
    openLoopback();
    // The window's own size and its smallest (400 x 160 below the pin strip), at
    // 100 % and at 200 %.
    const std::pair<QSize, double> sizes[] = {{{900, 320}, 1.0}, {{700, 260}, 1.0}, {{560, 240}, 1.0},
                                              {{480, 200}, 1.0}, {{700, 150}, 1.0}, {{400, 160}, 1.0},
                                              {{800, 320}, 2.0}, {{400, 160}, 2.0}};
    // E.g. 400 x 160 at 200 % is 80 logical pixels high and compact, 700 x 260 at 100 % is not,
    // and 480 x 200 sits on the boundary and is compact.
    for (const Look &look : looks) {
        for (const auto &[size, scale] : sizes) {
            auto window = root(look, size);
            // Re-applied with this size's scale before the panel is made, replacing the unscaled
            // theme that root() set.
            AppTheme::forMode(look.dark ? ThemeModePref::dark : ThemeModePref::light, scale).apply();
            auto *panel = new KeyboardPanel(client, log, window.get());
            window->layout()->addWidget(panel);
            window->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
            QTest::keyPress(panel, Qt::Key_E); // D#4 sounds and lights
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->piano()->activeNotes().contains(63); }, 2000));
            // The panel must be compact exactly when its height divided by the scale is at most
            // 200.
            EXPECT_EQ(panel->isCompact(), size.height() / scale <= 200);
            const QImage image = window->grab().toImage();
            EXPECT_FALSE(image.isNull());
            // E.g. keyboard-dark-400x160-200 for the dark look at 400 x 160 and 200 %. At 100 %
            // the suffix is empty.
            const QString name = QStringLiteral("keyboard-%1-%2x%3%4")
                                     .arg(QLatin1String(look.name))
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scale == 1.0 ? QString() : QStringLiteral("-200"));
            save(window.get(), name);
            // Only a compact panel is saved a second time, with its target dialog open. The dialog
            // is then closed so the next size starts without it.
            if (panel->isCompact()) {
                panel->showTargetDialog();
                ASSERT_NE(panel->targetDialog(), nullptr);
                save(window.get(), name + QStringLiteral("-target"));
                panel->targetDialog()->close();
            }
            // The key is released so no note stays held into the next picture.
            QTest::keyRelease(panel, Qt::Key_E);
        }
    }
}
