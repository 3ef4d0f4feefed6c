// The keyboard window's root over the real engine, a real preferences file
// and a scripted host on the window channel.
#include "bridge_fixture.h"
#include "features/keyboard/keyboard_panel.h"
#include "features/keyboard/keyboard_window_app.h"
#include "file_contents.h"
#include "l10n/app_localizations.h"
#include "theme/snack_bar.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {
// Shares BridgeTest's engine client and appServices. hostCalls collects what the window asks of
// the host, while preferences and app stay empty until start() runs.
class KeyboardWindowAppTest : public BridgeTest
{
protected:
    TempHome &home = appServices.home();
    AppLog &log = appServices.log();
    JsonFilePreferencesStore &store = appServices.store();
    MethodChannel &hostChannel = appServices.hostChannel();
    MethodChannel &uiChannel = appServices.uiChannel();
    RealWindowService &windows = appServices.windows();
    // One entry per call the host channel receives: the method name, a space, then the formatted
    // arguments, e.g. "setAlwaysOnTop {on: true}".
    QStringList hostCalls;
    PreferencesController *preferences = nullptr; // made by start()
    std::unique_ptr<KeyboardWindowApp> app;

    void SetUp() override
    {
        BridgeTest::SetUp();
        // Plays the host's part. It records each call and answers success, so the window's calls
        // on its channel complete without a real host.
        hostChannel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
            hostCalls.append(call.method + " " + formatMethodValue(call.arguments));
            co_return MethodReply::success();
        });
    }

    // Stores a preferences file with the keyboard pin set to onTop before the window is made, so
    // the window meets it as a stored choice at start. The 100 ms wait lets its start-up work run.
    void start(bool onTop)
    {
        AppPreferences prefs;
        prefs.keyboardOnTop = onTop;
        preferences = &appServices.startPreferences(prefs);
        app = std::make_unique<KeyboardWindowApp>(client, *preferences, windows, uiChannel, log);
        app->resize(720, 300);
        app->show();
        QTest::qWait(100);
    }
};

// Every text a user can read in a window: labels, tooltips, the drop-downs'
// items and placeholders, in the order the widgets were made.
QStringList shownTexts(const QWidget &window)
{
    QStringList texts;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            texts << combo->placeholderText();
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        // Tooltips are added for every widget, empty ones included. Two windows therefore compare
        // equal only with the same widgets in the same order, not merely the same words.
        texts << widget->toolTip();
    }
    return texts;
}

} // namespace

TEST_F(KeyboardWindowAppTest, HoldsTheKeyboardAndRestoresAlwaysOnTopOnlyWhenStored)
{
    start(false);
    EXPECT_NE(app->panel(), nullptr);
    EXPECT_TRUE(app->panel()->isVisible());
    EXPECT_TRUE(hostCalls.isEmpty()) << hostCalls.join('\n').toStdString();
    // The first window goes before the second start, so only the new window's calls can appear in
    // hostCalls.
    app.reset();

    start(true);
    // With the pin stored on, the window restores it through exactly one host call and logs that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hostCalls.isEmpty(); }, 2000));
    EXPECT_EQ(hostCalls, QStringList({"setAlwaysOnTop {on: true}"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileText(log.path()).contains("[keyboard] always-on-top(keyboard) restored = true"); }, 2000));
}

TEST_F(KeyboardWindowAppTest, PinButtonStoresWhatTheHostReports)
{
    struct CallCase {
        QVariant arguments;
        bool stored;
    };
    // Only a map whose "on" is the bool true counts as on. A number, a string, a missing key, a
    // list or a bare bool all count as off.
    const CallCase cases[] = {
        {QVariantMap{{"on", true}}, true},
        {QVariantMap{{"on", false}}, false},
        {QVariantMap{{"on", 1}}, false},
        {QVariantMap{{"on", "true"}}, false},
        {QVariantMap{}, false},
        {QVariantList{true}, false},
        {QVariant(true), false},
    };
    start(false);
    for (const CallCase &c : cases) {
        // Start from the opposite so that every call visibly stores.
        awaitTask(preferences->setKeyboardOnTop(!c.stored));
        // Checked twice: the parsing on its own, then end to end through the host channel, where
        // the result must reach both the file and the controller.
        EXPECT_EQ(KeyboardWindowApp::boolFromCall(MethodCall{"toggleAlwaysOnTop", c.arguments}), c.stored);
        awaitTask(hostChannel.invokeMethod("toggleAlwaysOnTop", c.arguments));
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.load().keyboardOnTop == c.stored; }, 2000))
            << formatMethodValue(c.arguments).toStdString();
        EXPECT_EQ(preferences->prefs().keyboardOnTop, c.stored);
    }
    EXPECT_TRUE(fileText(log.path()).contains("[keyboard] always-on-top(keyboard) via titlebar = true"));
    EXPECT_TRUE(fileText(log.path()).contains("[keyboard] always-on-top(keyboard) via titlebar = false"));
}

TEST_F(KeyboardWindowAppTest, APinThatCannotBeSavedIsShownAndLogged)
{
    start(false);
    ASSERT_TRUE(QDir().mkpath(home.file("prefs.json"))); // the rename onto it is refused
    // The save fails with this reason. The snack bar shows the localized message around the same
    // text, the log records it as an uncaught error, and the controller still keeps the new value
    // in memory.
    const QString reason = "cannot replace " + home.file("prefs.json") + ": Is a directory";
    awaitTask(hostChannel.invokeMethod("toggleAlwaysOnTop", QVariantMap{{"on", true}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(app.get()) != nullptr; }, 5000));
    EXPECT_EQ(SnackBar::current(app.get())->message(), l10n(app.get()).prefsSaveFailed(reason));
    EXPECT_TRUE(preferences->prefs().keyboardOnTop);
    EXPECT_TRUE(fileText(log.path()).contains("[uncaught] ERROR: " + reason));
}

// A language chosen while the keyboard window is open: every text in it is
// then the one a window opened in that language shows.
TEST_F(KeyboardWindowAppTest, ALanguageChosenWhileOpenRetranslatesEveryText)
{
    // Built without start(), because the windows here live inside scope widgets that set their
    // language.
    preferences = &appServices.startPreferences(AppPreferences());
    // A window in its language scope, as the window's themed root sets it, loaded.
    auto openWindow = [&](const QString &language) {
        auto scope = std::make_unique<QWidget>();
        setL10nScope(scope.get(), language);
        auto *keyboard = new KeyboardWindowApp(client, *preferences, windows, uiChannel, log, scope.get());
        scope->resize(720, 300);
        scope->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !keyboard->panel()->isLoading(); }, 5000));
        return scope;
    };
    auto changed = openWindow(QStringLiteral("en"));
    const QStringList english = shownTexts(*changed);
    // The scope switches first and the preference second. The 50 ms wait lets the retranslation
    // run before the texts are read.
    setL10nScope(changed.get(), QStringLiteral("de"));
    awaitTask(preferences->setLanguage(QStringLiteral("de")));
    QTest::qWait(50);
    const QStringList retranslated = shownTexts(*changed);
    // The changed window is destroyed before the fresh one opens, so the two never share the
    // screen.
    changed.reset();

    const auto fresh = openWindow(QStringLiteral("de"));
    // Equal lists mean every text matches a window opened in German. The two checks after it rule
    // out a window that never changed and one that shows no keyboard title.
    EXPECT_EQ(retranslated, shownTexts(*fresh));
    EXPECT_NE(retranslated, english);
    EXPECT_TRUE(retranslated.contains(l10n(fresh.get()).keyboardTitle()));
}
