#include "features/preferences/general_tab.h"

#include "core/prefs/preferences_controller.h"
#include "features/preferences/preference_rows.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/icons.h"
#include "theme/segmented_button.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"

#include <QComboBox>
#include <QPushButton>

namespace {
constexpr Icon themeIcons[] = {Icon::themeSystem, Icon::themeLight, Icon::themeDark};

QString uiModeHint(const AppLocalizations &texts, UiMode mode)
{
    return mode == UiMode::simple ? texts.prefsUiModeSimpleHint() : texts.prefsUiModeAdvancedHint();
}
} // namespace

GeneralTab::GeneralTab(PreferencesController &controller, UncaughtErrorHandler onError, QWidget *parent)
    : PanelBody(parent), _controller(controller), _onError(std::move(onError)), _language(new QComboBox),
      _themeMode(new SegmentedButton), _uiMode(new SegmentedButton)
{
    const AppLocalizations &texts = l10n(this);
    const AppPreferences &prefs = controller.prefs();

    _language->setObjectName(QStringLiteral("language"));
    _language->addItem(texts.prefsLanguageSystem(), QString());
    for (const LanguageName &name : languageNames())
        _language->addItem(QString::fromUtf8(name.name), QString::fromLatin1(name.code));
    _language->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(_language, &QComboBox::activated, this, [this](int index) {
        runDetached(_controller.setLanguage(_language->itemData(index).toString()), _onError);
    });
    auto *languageRow = new FormRow(texts.prefsLanguage(), _language, QString(), labelWidth);
    languageRow->setToolTip(texts.prefsLanguageTooltip());
    auto *languageGroup = new FormGroup;
    languageGroup->addRow(languageRow);

    _themeMode->setObjectName(QStringLiteral("theme-mode"));
    _themeMode->addSegment(texts.prefsThemeSystem(), QStringLiteral("theme-mode-system"));
    _themeMode->addSegment(texts.prefsThemeLight(), QStringLiteral("theme-mode-light"));
    _themeMode->addSegment(texts.prefsThemeDark(), QStringLiteral("theme-mode-dark"));
    connect(_themeMode, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        runDetached(_controller.setThemeMode(static_cast<ThemeModePref>(index)), _onError);
    });
    auto *themeRow = new FormRow(texts.prefsTheme(), _themeMode, QString(), labelWidth);
    themeRow->setToolTip(texts.prefsThemeTooltip());
    _uiScale = PreferenceRows::sliderRow(
        [this](double scale) { runDetached(_controller.setUiScale(scale), _onError); }, QStringLiteral("ui-scale"),
        texts.prefsUiScaleTooltip(), QStringLiteral("ui-scale-value"), prefs.uiScale);
    auto *lookGroup = new FormGroup;
    lookGroup->addRow(themeRow);
    lookGroup->addRow(new FormRow(texts.prefsUiScale(), _uiScale, QString(), labelWidth));

    _uiMode->setObjectName(QStringLiteral("ui-mode"));
    _uiMode->setToolTip(texts.prefsUiModeTooltip());
    _uiMode->addSegment(texts.prefsUiModeSimple(), QStringLiteral("ui-mode-simple"));
    _uiMode->addSegment(texts.prefsUiModeAdvanced(), QStringLiteral("ui-mode-advanced"));
    connect(_uiMode, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        runDetached(_controller.setUiMode(static_cast<UiMode>(index)), _onError);
    });
    _uiModeRow = new FormRow(texts.prefsUiMode(), _uiMode, uiModeHint(texts, prefs.uiMode));
    auto *modeGroup = new FormGroup;
    modeGroup->addRow(_uiModeRow);

    addWidget(languageGroup);
    addWidget(lookGroup);
    addWidget(modeGroup);
    setPrefs(prefs);
    followTheme(this, &GeneralTab::_restyleIcons);
    _restyleIcons();
}

void GeneralTab::setPrefs(const AppPreferences &prefs)
{
    // A code that is not one of ours shows the System item; the stored value
    // stays until the user picks one.
    const int language = _language->findData(prefs.language);
    _language->setCurrentIndex(prefs.language.isEmpty() || language < 0 ? 0 : language);
    _themeMode->setCurrentIndex(static_cast<int>(prefs.themeMode));
    _uiScale->setValue(prefs.uiScale);
    _uiMode->setCurrentIndex(static_cast<int>(prefs.uiMode));
    if (ThemedLabel *hint = _uiModeRow->description())
        hint->setText(uiModeHint(l10n(this), prefs.uiMode));
}

void GeneralTab::_restyleIcons()
{
    const AppTheme &theme = AppTheme::current();
    for (int i = 0; i < _themeMode->count(); ++i) {
        QPushButton *segment = _themeMode->segment(i);
        // The chosen segment is filled with the accent: its icon takes the label's colour there.
        segment->setIcon(Icons::icon(themeIcons[i], theme.palette().textSecondary, QColor(), theme.palette().onAccent));
        segment->setIconSize(QSize(theme.px(16), theme.px(16)));
    }
}
