/*
 * Assembles the settings dialog: a tab widget over a divider and a footer whose OK button accepts.
 * _buildPages creates or recreates the four pages and their localised texts. _onPrefsChanged
 * pushes each controller change into the pages or, after a language change, schedules a rebuild.
 * _restyle sizes the window, divider and footer to the theme scale and the screen.
 * showPreferencesDialog keeps one dialog per context widget by finding it through its object name.
 */
#include "features/preferences/preferences_dialog.h"

#include "core/prefs/preferences_controller.h"
#include "features/preferences/about_tab.h"
#include "features/preferences/general_tab.h"
#include "features/preferences/monitor_tab.h"
#include "features/preferences/support_report.h"
#include "features/preferences/support_tab.h"
#include "l10n/app_localizations.h"
#include "l10n/host_strings.h"
#include "theme/app_theme.h"
#include "theme/panel_body.h"
#include "theme/theme_follower.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The object name that showPreferencesDialog looks for among the context's direct children.
const QString dialogKey = QStringLiteral("preferences-dialog");

// Space before the first tab, so the tabs line up with the pages' content
// instead of the window's edge; the tab widget sizes its corners by their hints.
class TabInset : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        const AppTheme &theme = AppTheme::current();
        return {theme.px(PanelBody::defaultPadding) - theme.px(2), 1};
    }
};

// The thin line between the pages and the OK button, in the theme's border colour.
class Divider : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Fills the whole widget; its height is set in _restyle.
        QPainter(this).fillRect(rect(), AppTheme::current().palette().border);
    }
};
} // namespace

PreferencesDialog::PreferencesDialog(PreferencesController &controller, UrlLauncher &launcher, const AppLog &log,
                                     UncaughtErrorHandler onError, QWidget *parent)
    : QDialog(parent), _controller(controller), _launcher(launcher), _log(log), _onError(std::move(onError)),
      _tabs(new QTabWidget(this))
{
    setObjectName(dialogKey);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabs->setDocumentMode(true);
    _tabs->setCornerWidget(new TabInset(_tabs), Qt::TopLeftCorner);
    column->addWidget(_tabs, 1);

    auto *divider = new Divider(this);
    divider->setObjectName(QStringLiteral("prefs-divider"));
    column->addWidget(divider);
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("prefs-close"));
    ok->setProperty("buttonStyle", QStringLiteral("filled"));
    // The button does not become the default when it takes focus, so pressing Enter in a page
    // control does not accept the dialog through it.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(ok);
    column->addLayout(footer);

    // This must run after the OK button exists, because _buildPages finds the button by object
    // name to set its text.
    _buildPages();
    // Connected after the first build, so _onPrefsChanged can rely on the four page pointers being
    // set.
    connect(&controller, &PreferencesController::prefsChanged, this, &PreferencesDialog::_onPrefsChanged);
    followTheme(this, &PreferencesDialog::_restyle);
    _restyle();
}

void PreferencesDialog::_buildPages()
{
    // Remembered so a rebuild after a language change stays on the same tab. On the first build
    // this is −1, which std::max turns into 0.
    const int current = _tabs->currentIndex();
    while (_tabs->count() > 0) {
        QWidget *page = _tabs->widget(0);
        _tabs->removeTab(0);
        // deleteLater defers destruction to the event loop, so a page whose code is still on the
        // call stack is not freed beneath it.
        page->deleteLater();
    }
    const AppLocalizations &texts = l10n(this);
    // Stored so _onPrefsChanged can detect a language change by comparing locale names.
    _language = texts.localeName();
    setWindowTitle(hostString(_language, u"titlebar.settings.tooltip"));

    // Each page is built with the dialog as its parent, so it finds the
    // window's language while it builds.
    _general = new GeneralTab(_controller, _onError, this);
    _monitor = new MonitorTab(_controller, _onError, this);
    _support = new SupportTab(_controller, _launcher, SupportConfig::standard(), _log, _onError, this);
    _about = new AboutTab(_launcher, this);
    const std::pair<QWidget *, QString> pages[] = {
        {_general, texts.prefsTabGeneral()},
        {_monitor, texts.prefsTabMonitor()},
        {_support, texts.prefsTabSupport()},
        {_about, texts.prefsTabAbout()},
    };
    const QString keys[] = {QStringLiteral("tab-general"), QStringLiteral("tab-monitor"), QStringLiteral("tab-support"),
                            QStringLiteral("tab-about")};
    // The count 4 matches both arrays, which must list the pages in the same order.
    for (int i = 0; i < 4; ++i) {
        pages[i].first->setObjectName(keys[i]);
        _tabs->addTab(pages[i].first, pages[i].second);
    }
    _tabs->setCurrentIndex(std::max(current, 0));

    // Depends on the constructor having named the button "prefs-close"; a null result here would
    // crash on the next line.
    auto *ok = findChild<QPushButton *>(QStringLiteral("prefs-close"));
    ok->setText(texts.prefsOk());
    ok->setToolTip(texts.prefsCloseTooltip());
}

void PreferencesDialog::_onPrefsChanged(const AppPreferences &prefs)
{
    // A language change is seen as a new locale name in the dialog's localisation compared with
    // the name stored at the last build.
    if (l10n(this).localeName() != _language) {
        // The change may come from the language drop-down itself, which must
        // not be deleted while it emits; the pages are rebuilt right after.
        if (!_rebuildPending) {
            _rebuildPending = true;
            // A zero-delay timer runs after the current signal emission has returned. With the
            // dialog as context, it is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, this, [this] {
                _rebuildPending = false;
                _buildPages();
            });
        }
        // Returns without pushing values into pages that are about to be replaced.
        return;
    }
    _general->setPrefs(prefs);
    _monitor->setPrefs(prefs);
    _support->setPrefs(prefs);
}

void PreferencesDialog::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    QSize limit(theme.px(maxWidth), theme.px(maxHeight));
    // Falls back to the primary screen before the dialog sits on a screen. If neither exists, the
    // theme-scaled limit stands alone.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        limit = limit.boundedTo(screen->availableGeometry().size());
    setMaximumSize(limit);
    // Makes the tab widget ask TabInset again for its size hint, which depends on the current
    // scale.
    _tabs->cornerWidget(Qt::TopLeftCorner)->updateGeometry();
    auto *divider = findChild<QWidget *>(QStringLiteral("prefs-divider"), Qt::FindDirectChildrenOnly);
    // At least one pixel, so the line does not vanish at small scales.
    divider->setFixedHeight(std::max(1, theme.px(1)));
    divider->update();
    // Item 2 is the footer layout, after the tabs (0) and the divider (1); this depends on the
    // order in which the constructor adds them.
    layout()->itemAt(2)->layout()->setContentsMargins(theme.px(16), theme.px(10), theme.px(16), theme.px(12));
    // The window is resized to the limit on every restyle, so a theme change also resets a size
    // the user chose.
    resize(limit);
}

PreferencesDialog *showPreferencesDialog(QWidget *context, PreferencesController &controller, UrlLauncher &launcher,
                                         const AppLog &log, UncaughtErrorHandler onError)
{
    // Only direct children are searched, so a dialog with a different parent is not found and a
    // second one opens.
    if (auto *open = context->findChild<PreferencesDialog *>(dialogKey, Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *dialog = new PreferencesDialog(controller, launcher, log, std::move(onError), context);
    // With delete-on-close, a closed dialog is freed, drops out of the findChild search above, and
    // a later call creates a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
