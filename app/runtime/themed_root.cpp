#include "themed_root.h"

#include "core/prefs/preferences_controller.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/qt_translations.h"
#include "theme/app_theme.h"

#include <QTimer>
#include <QVBoxLayout>

#include <utility>

ThemedRoot::ThemedRoot(PreferencesController &preferences, QWidget *parent)
    : QWidget(parent), _layout(new QVBoxLayout(this)), _qtTranslations(std::make_unique<QtTranslations>())
{
    setObjectName(QStringLiteral("screenshot-boundary"));
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(&preferences, &PreferencesController::prefsChanged, this, &ThemedRoot::_apply);
    _apply(preferences.prefs());
}

ThemedRoot::~ThemedRoot() = default;

void ThemedRoot::setChild(QWidget *child)
{
    delete _child;
    _child = child;
    if (_child)
        _layout->addWidget(_child);
}

void ThemedRoot::_apply(const AppPreferences &prefs)
{
    const QString language = appLanguage(prefs.language);
    const bool languageChanges = language != _language;
    // A language written in its own script may bring fonts of its own,
    // which a theme application hands to every widget.
    bool newFonts = false;
    if (languageChanges) {
        _language = language;
        setL10nScope(this, language);
        _qtTranslations->apply(language);
        newFonts = AppTheme::setTextLanguage(language);
        emit languageChanged(language);
    }
    // Applying restyles every widget of the application (over 100 ms for a full
    // window), so only a change of theme, scale or fonts does it, not every
    // stored choice.
    const ThemeChoice wanted(prefs.themeMode, prefs.clampedScale());
    if (!_appliedTheme) {
        _appliedTheme = wanted;
        AppTheme::forMode(wanted.first, wanted.second).apply();
    } else if (wanted != *_appliedTheme || _pendingTheme || newFonts) {
        _fontsPending = _fontsPending || newFonts;
        if (!_pendingTheme)
            QTimer::singleShot(0, this, &ThemedRoot::_applyPendingTheme);
        _pendingTheme = wanted;
        return;
    }
    emit restyled();
}

void ThemedRoot::_applyPendingTheme()
{
    if (!_pendingTheme)
        return;
    const ThemeChoice wanted = *std::exchange(_pendingTheme, std::nullopt);
    if (wanted != _appliedTheme || std::exchange(_fontsPending, false)) {
        _appliedTheme = wanted;
        AppTheme::forMode(wanted.first, wanted.second).apply();
    }
    emit restyled();
}
