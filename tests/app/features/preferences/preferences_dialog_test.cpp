/*
 * Checks the preferences dialog over a real preferences file: tab order and keys, closing by OK
 * and by Escape, each control writing one field to both the controller and the file, how
 * out-of-range stored values are shown, slider steps that are saved at once while the theme
 * restyles once, and the language and mode hints. The test class holds the dialog in a QPointer,
 * so a dialog that deletes itself on close reads as null. Controls are looked up by object name
 * among the shown pages only, and every action is followed by settle() so that posted saves and
 * page rebuilds run before the checks.
 */
#include "preferences_fixture.h"

#include "features/preferences/general_tab.h"
#include "features/preferences/preference_rows.h"
#include "theme/form_row.h"
#include "theme/segmented_button.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"
#include "file_contents.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace {
class PreferencesDialogTest : public PreferencesTest
{
protected:
    // QPointer clears itself when the dialog is deleted, which the close checks read through
    // isNull(); a plain pointer would dangle instead.
    QPointer<PreferencesDialog> dialog;

    // The stored values are first saved to the file and loaded by the controller (through
    // openDialog), so the dialog starts from what the file holds.
    void open(const AppPreferences &stored = AppPreferences()) { dialog = openDialog(stored); }

    template <typename T>
    T *find(const QString &key)
    {
        // When several shown widgets match, the last one in findChildren order wins; when none
        // match, a non-fatal failure is recorded and nullptr is returned.
        T *found = nullptr;
        // Pages replaced after a language change linger until deleted; only
        // the shown ones count.
        for (T *candidate : dialog->findChildren<T *>(key)) {
            // indexOf matches a widget that is itself a page, and isAncestorOf matches one nested
            // inside a page; a page that has been taken out of the tab widget matches neither.
            if (dialog->tabs()->indexOf(candidate) >= 0 || dialog->tabs()->isAncestorOf(candidate))
                found = candidate;
        }
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }

    void showTab(const QString &key)
    {
        QWidget *page = dialog->tabs()->findChild<QWidget *>(key);
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after the failure is recorded.
        ASSERT_NE(page, nullptr) << key.toStdString();
        dialog->tabs()->setCurrentWidget(page);
        // Lets the page switch take effect before the next click lands on the page.
        QCoreApplication::processEvents();
    }

    void chooseLanguage(int index)
    {
        auto *combo = find<QComboBox>("language");
        // Opens the popup and clicks the row's centre in its viewport, so the choice arrives as a
        // user pick would; index 0 is the system entry and index 2 is German, as
        // LanguageAndModeHints shows.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
        settle();
    }

    // Counts the save marker in the whole log file, so callers compare counts taken before and
    // after an action to leave out earlier saves such as those from start-up.
    int savedCount() { return static_cast<int>(fileText(log.path()).count("[prefs] saved → ")); }
};
} // namespace

TEST_F(PreferencesDialogTest, TabsInOrderWithTheirKeysGeneralFirstAndOkCloses)
{
    open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "preferences-dialog");
    // The dialog blocks only its parent window, not the whole application.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_LE(dialog->width(), 640);
    EXPECT_LE(dialog->height(), 620);

    QTabWidget *tabs = dialog->tabs();
    QStringList titles, keys;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
        keys << tabs->widget(i)->objectName();
    }
    EXPECT_EQ(titles, (QStringList{"General", "Monitor", "Support", "About"}));
    EXPECT_EQ(keys, (QStringList{"tab-general", "tab-monitor", "tab-support", "tab-about"}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Ctrl+Tab walks the tabs and wraps around.
    for (const int expected : {1, 2, 3, 0}) {
        QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), expected);
    }

    // The file bytes are taken before closing, so the later comparison proves that OK writes
    // nothing.
    const QByteArray before = fileBytes(home.file("prefs.json"));
    auto *ok = dialog->findChild<QPushButton *>("prefs-close");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->toolTip(), "Close settings");
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog.isNull()) << "OK closes and deletes the dialog";
    EXPECT_EQ(fileBytes(home.file("prefs.json")), before) << "closing stores nothing";

    // Escape dismisses it just as well; a second request while it is open shows the same dialog.
    open();
    // While a dialog is open, a second request returns that same dialog; no error callback is
    // passed here.
    EXPECT_EQ(showPreferencesDialog(host, *controller, launcher, log, {}), dialog.data());
    QTest::keyClick(dialog, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PreferencesDialogTest, EveryControlWritesExactlyItsField)
{
    // Values away from the defaults, so that every switch has something to change.
    AppPreferences stored = AppPreferences().copyWith({.themeMode = ThemeModePref::light, .uiScale = 1.25});
    stored.monitor = stored.monitor.copyWith({.showHex = true, .fontSize = 1.5});
    open(stored);

    using Prefs = AppPreferences;
    // Builds an expected-value function that changes only the monitor group and copies everything
    // else from the current preferences.
    const auto monitor = [](std::function<void(MonitorPrefs &)> change) {
        return [change](const Prefs &p) {
            MonitorPrefs m = p.monitor;
            change(m);
            return p.copyWith({.monitor = m});
        };
    };
    const auto click = [this](const char *key) {
        // The lookup runs when the action runs, not when the case list is built, so it finds the
        // page shown at that moment even after a language change has rebuilt the pages.
        return [this, key] { QTest::mouseClick(find<QAbstractButton>(key), Qt::LeftButton); };
    };
    const auto step = [this](const char *key, Qt::Key direction) {
        return [this, key, direction] { QTest::keyClick(find<QSlider>(key), direction); };
    };
    // The cases run in order and each starts from the state the previous one left. Scale goes from
    // 1.25 up one step to 1.3 and back to 1.25, so a step is 0.05; hex goes off and then on again
    // through the same switch.
    const struct {
        const char *name;
        const char *tab;
        std::function<void()> act;
        std::function<Prefs(const Prefs &)> expected;
    } cases[] = {
        {"theme dark", "tab-general", click("theme-mode-dark"), [](const Prefs &p) { return p.copyWith({.themeMode = ThemeModePref::dark}); }},
        {"theme system", "tab-general", click("theme-mode-system"), [](const Prefs &p) { return p.copyWith({.themeMode = ThemeModePref::system}); }},
        {"scale up a step", "tab-general", step("ui-scale", Qt::Key_Right), [](const Prefs &p) { return p.copyWith({.uiScale = 1.3}); }},
        {"scale down a step", "tab-general", step("ui-scale", Qt::Key_Left), [](const Prefs &p) { return p.copyWith({.uiScale = 1.25}); }},
        {"advanced mode", "tab-general", click("ui-mode-advanced"), [](const Prefs &p) { return p.copyWith({.uiMode = UiMode::advanced}); }},
        {"language", "tab-general", [this] { chooseLanguage(2); }, [](const Prefs &p) { return p.copyWith({.language = "de"}); }},
        {"system language", "tab-general", [this] { chooseLanguage(0); }, [](const Prefs &p) { return p.copyWith({.language = ""}); }},
        {"time column off", "tab-monitor", click("monitor-time"), monitor([](MonitorPrefs &m) { m.showTime = false; })},
        {"delta column on", "tab-monitor", click("monitor-delta"), monitor([](MonitorPrefs &m) { m.showDelta = true; })},
        {"sequence off", "tab-monitor", click("monitor-seq"), monitor([](MonitorPrefs &m) { m.showSeq = false; })},
        {"hex off", "tab-monitor", click("monitor-hex"), monitor([](MonitorPrefs &m) { m.showHex = false; })},
        {"hex on", "tab-monitor", click("monitor-hex"), monitor([](MonitorPrefs &m) { m.showHex = true; })},
        {"middle C is C3", "tab-monitor", click("monitor-middlec-true"), monitor([](MonitorPrefs &m) { m.middleC3 = true; })},
        {"programs from 0", "tab-monitor", click("monitor-program-false"), monitor([](MonitorPrefs &m) { m.programFromOne = false; })},
        {"no colours", "tab-monitor", click("monitor-colorcode"), monitor([](MonitorPrefs &m) { m.colorCode = false; })},
        {"compact rows", "tab-monitor", click("monitor-compact"), monitor([](MonitorPrefs &m) { m.compact = true; })},
        {"text larger", "tab-monitor", step("monitor-fontsize", Qt::Key_Right), monitor([](MonitorPrefs &m) { m.fontSize = 1.55; })},
        {"log extended", "tab-support", click("log-level-extended"), [](const Prefs &p) { return p.copyWith({.logLevel = LogLevel::extended}); }},
        {"log off", "tab-support", click("log-level-off"), [](const Prefs &p) { return p.copyWith({.logLevel = LogLevel::off}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showTab(c.tab);
        // The expected value is taken from the controller just before the action, so it carries
        // all earlier changes plus this one field.
        const Prefs expected = c.expected(controller->prefs());
        c.act();
        settle();
        EXPECT_EQ(controller->prefs(), expected);
        // Loading the whole file and comparing it to the expected preferences shows that no other
        // field was written along with this one.
        EXPECT_EQ(store.load(), expected) << "the file holds the change and nothing else";
    }
    // The last case sets the log level to off, and the running log must follow it.
    EXPECT_EQ(log.level(), LogLevel::off) << "the log follows its level";
}

TEST_F(PreferencesDialogTest, OutOfRangeValuesShowAtTheEndsAndStayStoredUntilMoved)
{
    // Scale 2.5 lies above the slider's range and text size 0.5 below it.
    AppPreferences stored = AppPreferences().copyWith({.uiScale = 2.5});
    stored.monitor = stored.monitor.copyWith({.fontSize = 0.5});
    open(stored);
    const QByteArray before = fileBytes(home.file("prefs.json"));

    const struct {
        const char *slider, *text;
        int position;
        QString shown;
    } cases[] = {
        {"ui-scale", "ui-scale-value", SliderRow::steps, "200%"},
        {"monitor-fontsize", "monitor-fontsize-value", 0, "80%"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(find<QSlider>(c.slider)->value(), c.position) << c.slider;
        EXPECT_EQ(find<ThemedLabel>(c.text)->text(), c.shown) << c.text;
    }
    settle();
    // Showing a clamped value does not write it back; the file keeps 2.5 and 0.5.
    EXPECT_EQ(fileBytes(home.file("prefs.json")), before);

    QTest::keyClick(find<QSlider>("ui-scale"), Qt::Key_Left);
    settle();
    // One step left from the top of the range, 2.0, gives 2.0 − 0.05 = 1.95.
    EXPECT_DOUBLE_EQ(store.load().uiScale, 1.95);
    EXPECT_EQ(find<ThemedLabel>("ui-scale-value")->text(), "195%");
    EXPECT_DOUBLE_EQ(store.load().monitor.fontSize, 0.5) << "the other slider was not moved";
}

TEST_F(PreferencesDialogTest, DragSavesEveryStepAndRestylesOnceForTheNewest)
{
    open();
    int restyles = 0;
    // The dialog is the connection's context, so the counter lambda is disconnected when the
    // dialog is deleted.
    QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, dialog, [&] { ++restyles; });
    const int savesBefore = savedCount();

    // Four steps arrive before the event loop turns, as mouse moves do while a
    // restyle is under way: each is stored, only the last is drawn.
    QSlider *slider = find<QSlider>("ui-scale");
    // triggerAction runs each step synchronously, so all four happen before any queued event is
    // handled.
    for (int i = 0; i < 4; ++i)
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The restyle is only queued at this point; it runs when the event loop turns.
    EXPECT_TRUE(root->hasPendingTheme());
    EXPECT_EQ(savedCount() - savesBefore, 4) << "every step is stored at once";
    // With the 0.05 step seen above, four steps land on 1.2.
    EXPECT_DOUBLE_EQ(store.load().uiScale, 1.2);
    settle();
    // All four steps give a single theme change, drawn for the newest value.
    EXPECT_EQ(restyles, 1);
    // The applied theme uses the clamped scale of the final preferences.
    EXPECT_DOUBLE_EQ(AppTheme::current().scale(), controller->prefs().clampedScale());
    EXPECT_EQ(find<ThemedLabel>("ui-scale-value")->text(), SliderRow::percentText(controller->prefs().uiScale));
}

TEST_F(PreferencesDialogTest, LanguageAndModeHints)
{
    // The code "xx" matches no entry in the list.
    open(AppPreferences().copyWith({.uiMode = UiMode::advanced, .language = "xx"}));
    const QByteArray before = fileBytes(home.file("prefs.json"));
    auto *combo = find<QComboBox>("language");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), "System language");
    EXPECT_EQ(combo->count(), 12);
    EXPECT_EQ(combo->itemText(2), "Deutsch");
    settle();
    // The unknown code falls back to the first entry on screen but is not replaced in the file
    // until the user picks.
    EXPECT_EQ(fileBytes(home.file("prefs.json")), before) << "an unknown code stays until a pick";

    FormRow *mode = dialog->generalTab()->uiModeRow();
    EXPECT_EQ(mode->description()->text(), "Advanced: all panels + full details.");
    // The description changes at once, without waiting for the event loop.
    QTest::mouseClick(find<QAbstractButton>("ui-mode-simple"), Qt::LeftButton);
    EXPECT_EQ(mode->description()->text(), "Simple: Devices · Monitor · Keyboard (Sender & Routing hidden).");

    // A new language rebuilds the pages in it, on the tab that was shown.
    dialog->tabs()->setCurrentIndex(1);
    chooseLanguage(2);
    EXPECT_EQ(dialog->tabs()->tabText(0), "Allgemein");
    EXPECT_EQ(dialog->tabs()->currentIndex(), 1);
    EXPECT_EQ(dialog->findChild<QPushButton *>("prefs-close")->toolTip(), "Einstellungen schließen");
}
