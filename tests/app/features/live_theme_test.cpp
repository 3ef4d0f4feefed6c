// A theme, UI-scale or language change at run time must leave every screen
// exactly as a fresh start with those choices draws it: no colour, font, size
// or text of the choice before may stay behind anywhere. Each case changes a full main window
// (the shell in the advanced mode, every panel built, the preferences dialog
// open) step by step and grabs it; then, with that window gone, a second one
// is built from scratch at the final theme and scale, and the two are compared
// pixel by pixel, panel by panel and tab by tab.
#include "app_services.h"
#include "await_task.h"
#include "features/preferences/preferences_dialog.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/shell.h"
#include "platform/url_launcher.h"
#include "runtime/themed_root.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTabWidget>

#include <memory>
#include <variant>

namespace {
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One main window's UI without the host: real engine (in-process backend), a
// real preferences file, the themed root that applies theme and scale.
class ShellWindow
{
public:
    ShellWindow(const QString &home, const AppPreferences &prefs)
        : _services(AppServices::Options{.folder = home}), _launcher(_services.log())
    {
        _services.hostChannel(); // a host that answers every call on the window channel
        preferences = &_services.startPreferences(prefs);
        root = std::make_unique<ThemedRoot>(*preferences);
        shell = new Shell(Shell::Services{_services.client(), _services.windows(), _services.uiChannel(), *preferences,
                                          &_launcher, _services.log(), false},
                          root.get());
        root->setChild(shell);
        root->resize(1100, 760);
        root->show();
        settle();
        // Every panel is built, as after the user visited each.
        for (int i = 0; i < shell->destinationCount(); ++i)
            show(i);
        dialog = showPreferencesDialog(shell, *preferences, _launcher, _services.log(), {});
        settle();
    }
    ~ShellWindow() { root.reset(); }

    void show(int panel)
    {
        shell->rail().setCurrentIndex(panel);
        emit shell->rail().destinationChosen(panel);
        settle();
    }

private:
    AppServices _services;
    RealUrlLauncher _launcher;

public:
    PreferencesController *preferences = nullptr;
    std::unique_ptr<ThemedRoot> root;
    Shell *shell = nullptr;
    PreferencesDialog *dialog = nullptr;
};

// How many pixels two grabs differ in; every pixel when the sizes differ.
qsizetype differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return std::max<qsizetype>(a.width() * a.height(), b.width() * b.height());
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qsizetype count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            count += p[column] != q[column];
    }
    return count;
}

// A language is its bare code.
struct Language {
    const char *code;
};
using Step = std::variant<ThemeModePref, double, Language>;

struct LiveChange {
    const char *name;
    ThemeModePref startMode;
    double startScale;
    std::vector<Step> steps;
    ThemeModePref endMode;
    double endScale;
    const char *startLanguage = "en";
    const char *endLanguage = "en";
};

void PrintTo(const LiveChange &change, std::ostream *out)
{
    *out << change.name;
}

class LiveThemeTest : public testing::TestWithParam<LiveChange>
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }
    void TearDown() override { AppTheme::light().apply(); }

    TempHome home;

    // A folder of its own below the home for each window's files.
    QString folder(const QString &name) const
    {
        const QString path = home.file(name);
        QDir().mkpath(path);
        return path;
    }
};

AppPreferences prefsFor(ThemeModePref mode, double scale, const char *language)
{
    return AppPreferences().copyWith(
        {.themeMode = mode, .uiScale = scale, .uiMode = UiMode::advanced, .language = QString::fromLatin1(language)});
}

// Every panel and every preferences tab of a window, as grabbed.
struct Grabs {
    QList<QImage> panels;
    QList<QImage> tabs;
};

Grabs grabAll(ShellWindow &window)
{
    Grabs grabs;
    for (int panel = 0; panel < window.shell->destinationCount(); ++panel) {
        window.show(panel);
        grabs.panels.append(window.root->grab().toImage());
    }
    auto *tabs = window.dialog->findChild<QTabWidget *>();
    for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        settle();
        grabs.tabs.append(window.dialog->grab().toImage());
    }
    return grabs;
}

TEST_P(LiveThemeTest, LooksLikeAFreshStartAtTheNewThemeAndScale)
{
    const LiveChange &change = GetParam();
    Grabs changed;
    {
        ShellWindow window(folder(QStringLiteral("changed")),
                           prefsFor(change.startMode, change.startScale, change.startLanguage));
        for (const Step &step : change.steps) {
            if (const auto *mode = std::get_if<ThemeModePref>(&step))
                awaitTask(window.preferences->setThemeMode(*mode));
            else if (const auto *language = std::get_if<Language>(&step))
                awaitTask(window.preferences->setLanguage(QString::fromLatin1(language->code)));
            else
                awaitTask(window.preferences->setUiScale(std::get<double>(step)));
            settle();
        }
        ASSERT_EQ(AppTheme::current().palette().isDark(), change.endMode == ThemeModePref::dark);
        ASSERT_DOUBLE_EQ(AppTheme::current().scale(), change.endScale);
        changed = grabAll(window);
    }
    ShellWindow fresh(folder(QStringLiteral("fresh")), prefsFor(change.endMode, change.endScale, change.endLanguage));
    ASSERT_EQ(AppTheme::current().scale(), fresh.preferences->prefs().clampedScale());
    const Grabs expected = grabAll(fresh);

    ASSERT_EQ(changed.panels.size(), expected.panels.size());
    for (qsizetype panel = 0; panel < expected.panels.size(); ++panel) {
        const qsizetype differing = differingPixels(changed.panels[panel], expected.panels[panel]);
        EXPECT_EQ(differing, 0) << "panel " << panel;
        if (differing != 0) {
            // Both pictures kept for a look at what moved.
            const QString stem = QDir::tempPath() + QStringLiteral("/live-theme-") + QString::fromLatin1(change.name) +
                                 QStringLiteral("-panel") + QString::number(panel);
            changed.panels[panel].save(stem + QStringLiteral("-changed.png"));
            expected.panels[panel].save(stem + QStringLiteral("-fresh.png"));
        }
    }
    ASSERT_EQ(changed.tabs.size(), expected.tabs.size());
    ASSERT_FALSE(expected.tabs.isEmpty());
    for (qsizetype tab = 0; tab < expected.tabs.size(); ++tab)
        EXPECT_EQ(differingPixels(changed.tabs[tab], expected.tabs[tab]), 0) << "preferences tab " << tab;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LiveThemeTest,
    testing::Values(
        // Two windows built alike draw alike: the comparison itself is sound.
        LiveChange{"NoChange", ThemeModePref::light, 1.0, {}, ThemeModePref::light, 1.0},
        LiveChange{"LightDarkLight", ThemeModePref::light, 1.0, {ThemeModePref::dark, ThemeModePref::light},
                   ThemeModePref::light, 1.0},
        LiveChange{"DarkLight", ThemeModePref::dark, 1.0, {ThemeModePref::light}, ThemeModePref::light, 1.0},
        LiveChange{"ScaleUp", ThemeModePref::light, 1.0, {1.25}, ThemeModePref::light, 1.25},
        LiveChange{"ScaleDownAndBack", ThemeModePref::dark, 1.0, {0.8, 1.5, 1.0}, ThemeModePref::dark, 1.0},
        LiveChange{"ThemeAndScale", ThemeModePref::dark, 1.5, {ThemeModePref::light, 1.1}, ThemeModePref::light, 1.1},
        // Japanese brings a font of its own (its script's face first), German
        // none; both relayout every screen.
        LiveChange{"EnglishJapanese", ThemeModePref::light, 1.0, {Language{"ja"}}, ThemeModePref::light, 1.0,
                   "en", "ja"},
        LiveChange{"JapaneseGermanKorean", ThemeModePref::dark, 1.0, {Language{"de"}, Language{"ko"}},
                   ThemeModePref::dark, 1.0, "ja", "ko"},
        LiveChange{"LanguageAndScale", ThemeModePref::light, 1.5, {Language{"zh"}, 1.0, Language{"de"}},
                   ThemeModePref::light, 1.0, "en", "de"}),
    [](const testing::TestParamInfo<LiveChange> &change) { return std::string(change.param.name); });
} // namespace
