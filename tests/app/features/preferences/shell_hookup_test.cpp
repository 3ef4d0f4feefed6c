// The dialog and the promotion as the main window's shell opens them, over the
// real engine (in-process backend) and a real preferences file.
#include "await_task.h"
#include "features/promo/chordnest_promo_card.h"
#include "features/promo/chordnest_promo_dialog.h"
#include "features/promo/chordnest_rail_button.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/shell.h"
#include "file_contents.h"
#include "preferences_fixture.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {
class ShellHookupTest : public PreferencesTest
{
protected:
    // Set once before any test in the suite builds the services.
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    // References into the shared services, valid for as long as the fixture lives.
    EngineClient &client = appServices.client();
    MethodChannel &uiChannel = appServices.uiChannel();
    RealWindowService &windows = appServices.windows();
    Shell *shell = nullptr;

    // A host that answers every call on the window channel.
    void SetUp() override { appServices.hostChannel(); }

    void startShell(bool openSettingsAtStart = false, QSize size = QSize(900, 700))
    {
        startWindow(AppPreferences());
        shell = new Shell(Shell::Services{client, windows, uiChannel, *controller, &launcher, log, openSettingsAtStart},
                          host);
        shell->resize(size);
        shell->show();
        QCoreApplication::processEvents();
    }

    // Hides the fixture's openDialog: this one only looks up an open dialog among the shell's
    // children and opens nothing.
    PreferencesDialog *openDialog() const { return shell->findChild<PreferencesDialog *>("preferences-dialog"); }
};
} // namespace

TEST_F(ShellHookupTest, SettingsRequestsAndTheLaunchArgumentOpenTheDialog)
{
    startShell(true);
    // The start-up opening is posted, so the dialog exists only after the event loop has run.
    settle();
    QPointer<PreferencesDialog> atStart = openDialog();
    ASSERT_NE(atStart, nullptr) << "--open-settings";
    EXPECT_TRUE(atStart->isVisible());
    atStart->close();
    settle();
    EXPECT_TRUE(atStart.isNull());

    // The same call the menu item and the title-bar button send, awaited until the shell has
    // handled it.
    awaitTask(shell->handleNativeCall(MethodCall{"openPreferences", {}}));
    ASSERT_NE(openDialog(), nullptr) << "the Settings menu item and the title-bar button";
    // A newly opened dialog starts on the first tab.
    EXPECT_EQ(openDialog()->tabs()->currentIndex(), 0);
    awaitTask(shell->handleNativeCall(MethodCall{"openPreferences", {}}));
    // The second call adds no dialog, so the shell still holds exactly one.
    EXPECT_EQ(shell->findChildren<PreferencesDialog *>().size(), 1) << "a second request shows the open one";
}

TEST_F(ShellHookupTest, RailButtonHidesItsLabelWhenTheRailIsCompactAndOpensThePromotion)
{
    startShell();
    auto *button = shell->rail().findChild<ChordnestRailButton *>("chordnest-rail-button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Chordnest — the songbook app from the maker of Tonoscope");
    EXPECT_EQ(button->label(), "Chordnest");
    // The height is taken at 900×700, where the rail is not yet compact.
    const int fullHeight = button->height();

    // Lowering the height to 600 makes the rail compact.
    shell->resize(900, 600);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shell->rail().isCompact());
    EXPECT_TRUE(button->isCompact());
    EXPECT_EQ(button->label(), "");
    EXPECT_LT(button->height(), fullHeight) << "only the icon";
    // The tooltip stays the same in both forms, so the icon-only button still names what it opens.
    EXPECT_EQ(button->toolTip(), "Chordnest — the songbook app from the maker of Tonoscope");

    const QByteArray prefsBefore = fileBytes(home.file("prefs.json"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The promotion dialog is created as a child of the button.
    QPointer<ChordnestPromoDialog> dialog = button->findChild<ChordnestPromoDialog *>("chordnest-promo-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_LE(dialog->width(), 440);
    EXPECT_NE(dialog->findChild<ChordnestPromoCard *>("chordnest-promo"), nullptr);
    auto *close = dialog->findChild<QPushButton *>("chordnest-promo-close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(fileBytes(home.file("prefs.json")), prefsBefore) << "nothing is stored about the promotion";
}
