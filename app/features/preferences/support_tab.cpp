/*
 * Builds the Support page: a group with intro text, Help and Report buttons and a status line, and
 * a second group with the log-level selector and its hint. Button presses and level selections
 * start coroutines through runDetached with _onError. Each coroutine checks a QPointer before
 * touching widgets after a wait, because the tab may be deleted meanwhile. setPrefs syncs the
 * selector and hint from stored preferences; the constructor calls it, and the dialog calls it on
 * every change.
 */
#include "features/preferences/support_tab.h"

#include "core/diagnostics/app_log.h"
#include "core/midi/engine_errors.h"
#include "core/prefs/preferences_controller.h"
#include "l10n/app_localizations.h"
#include "platform/platform_info.h"
#include "platform/url_launcher.h"
#include "theme/app_theme.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/header_action.h"
#include "theme/segmented_button.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"
#include "theme/wrap_layout.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr double buttonGap = 8;

// LogLevel::on falls through to the return below, as does any value outside the three cases.
QString logLevelHint(const AppLocalizations &texts, LogLevel level)
{
    switch (level) {
    case LogLevel::off:
        return texts.supportLogOffHint();
    case LogLevel::extended:
        return texts.supportLogExtendedHint();
    case LogLevel::on:
        break;
    }
    return texts.supportLogOnHint();
}
} // namespace

SupportTab::SupportTab(PreferencesController &controller, UrlLauncher &launcher, SupportConfig config,
                       const AppLog &log, UncaughtErrorHandler onError, QWidget *parent)
    : PanelBody(parent), _controller(controller), _launcher(launcher), _config(std::move(config)), _log(log),
      _onError(std::move(onError)), _status(new ThemedLabel(QString(), TextStyle::bodySmall)),
      _logLevel(new SegmentedButton)
{
    const AppLocalizations &texts = l10n(this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    auto *intro = new ThemedLabel(texts.supportIntro(), TextStyle::bodySmall);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto *introGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(introGap);
    auto *buttons = new QWidget;
    auto *wrap = new WrapLayout(buttonGap, buttons);
    // Each press starts a separate coroutine; repeated presses are not merged.
    wrap->addWidget(new HeaderAction({.icon = Icon::supportAgent,
                                      .label = texts.supportHelp(),
                                      .onPressed = [this] { runDetached(_help(), _onError); },
                                      .tooltip = texts.supportHelpTooltip(),
                                      .key = QStringLiteral("support-help")}));
    wrap->addWidget(new HeaderAction({.icon = Icon::document,
                                      .label = texts.supportReport(),
                                      .onPressed = [this] { runDetached(_sendReport(), _onError); },
                                      .tooltip = texts.supportReportTooltip(),
                                      .key = QStringLiteral("support-report"),
                                      .style = HeaderActionStyle::filled}));
    column->addWidget(buttons);
    _status->setObjectName(QStringLiteral("support-status"));
    _status->setWordWrap(true);
    _status->hide();
    column->addWidget(_status);
    // Paddings follow the UI scale.
    const auto restyle = [column, introGap, status = _status] {
        const AppTheme &current = AppTheme::current();
        column->setContentsMargins(current.px(14), current.px(12), current.px(14), current.px(12));
        // changeSize alone does not relayout, hence the invalidate below.
        introGap->changeSize(0, current.px(10), QSizePolicy::Minimum, QSizePolicy::Fixed);
        status->setContentsMargins(0, current.px(8), 0, 0);
        column->invalidate();
    };
    restyle();
    followTheme(content, restyle);
    auto *supportGroup = new FormGroup(texts.supportTitle());
    supportGroup->addRow(content);

    _logLevel->setObjectName(QStringLiteral("log-level"));
    _logLevel->setToolTip(texts.supportLogLevelTooltip());
    _logLevel->addSegment(texts.supportLogOff(), QStringLiteral("log-level-off"));
    _logLevel->addSegment(texts.supportLogOn(), QStringLiteral("log-level-on"));
    _logLevel->addSegment(texts.supportLogExtended(), QStringLiteral("log-level-extended"));
    // The segment index is cast straight to LogLevel, so the segment order (off, on, extended)
    // must match LogLevel's numeric values; setPrefs uses the same cast in reverse.
    connect(_logLevel, &SegmentedButton::currentIndexChanged, this,
            [this](int index) { runDetached(_setLogLevel(static_cast<LogLevel>(index)), _onError); });
    // The hint starts from the controller's current level and is refreshed in setPrefs.
    _logLevelRow = new FormRow(texts.supportLogLevel(), _logLevel, logLevelHint(texts, controller.prefs().logLevel));
    auto *levelGroup = new FormGroup;
    levelGroup->addRow(_logLevelRow);

    addWidget(supportGroup);
    addWidget(levelGroup);
    // Syncs the selector and hint with the stored preferences once the widgets exist.
    setPrefs(controller.prefs());
}

void SupportTab::setPrefs(const AppPreferences &prefs)
{
    _logLevel->setCurrentIndex(static_cast<int>(prefs.logLevel));
    // description() is checked because a row may have no description label.
    if (ThemedLabel *hint = _logLevelRow->description())
        hint->setText(logLevelHint(l10n(this), prefs.logLevel));
}

QString SupportTab::status() const
{
    // A status that is set but hidden reads as empty.
    return _status->isHidden() ? QString() : _status->text();
}

void SupportTab::_setStatus(const QString &text)
{
    _status->setText(text);
    // Setting empty text hides the status line.
    _status->setVisible(!text.isEmpty());
}

QString SupportTab::_levelLabel(LogLevel level) const
{
    const AppLocalizations &texts = l10n(this);
    switch (level) {
    case LogLevel::extended:
        // Off, and any value outside the listed cases, falls through to the "off" label below.
        return texts.supportLogExtended();
    case LogLevel::on:
        return texts.supportLogOn();
    case LogLevel::off:
        break;
    }
    return texts.supportLogOff();
}

QCoro::Task<> SupportTab::_setLogLevel(LogLevel level)
{
    // The QPointer becomes null if the tab is deleted during the await, so the status is set only
    // while the tab still exists.
    const QPointer<SupportTab> alive(this);
    // Exceptions are not caught here, so they propagate to the handler given to runDetached.
    co_await _controller.setLogLevel(level);
    if (alive)
        _setStatus(l10n(this).supportLogLevelSet(_levelLabel(level)));
}

QCoro::Task<> SupportTab::_sendReport()
{
    const QPointer<SupportTab> alive(this);
    // Everything the report needs is taken before the first wait: the tab and
    // with it the controller's dialog may be gone when the mail program answers.
    const AppPreferences prefs = _controller.prefs();
    const SupportConfig config = _config;
    UrlLauncher &launcher = _launcher;
    try {
        // readLog keeps up to 200 lines, and tail below cuts these to the last 120.
        const QString log = co_await readLog(_log);
        const QString report = SupportReport::build(SupportReport::tail(log), platformDescription(), prefs);
        const QString address = SupportReport::reportMailtoUrl(config, report);
        co_await launcher.openUrl(address);
        if (alive)
            _setStatus(l10n(this).supportReportOpened());
    } catch (const std::exception &error) {
        if (alive)
            _setStatus(l10n(this).supportReportFailed(errorText(error)));
    }
}

QCoro::Task<> SupportTab::_help()
{
    const QPointer<SupportTab> alive(this);
    // The address is built before the first await, while the configuration is certainly still
    // available.
    const QString address = SupportReport::helpMailtoUrl(_config, platformDescription());
    try {
        co_await _launcher.openUrl(address);
        if (alive)
            _setStatus(l10n(this).supportHelpOpened());
    } catch (const std::exception &error) {
        if (alive)
            _setStatus(l10n(this).supportContactUnavailable(errorText(error)));
    }
}
