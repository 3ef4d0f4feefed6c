#pragma once
// The preferences dialog's General tab: language, theme, UI scale and UI mode.
// Every control writes its field through the preferences controller at once.
//
// Threading: UI thread.
#include "core/diagnostics/detached_task.h"
#include "theme/panel_body.h"

class FormRow;
class PreferencesController;
class QComboBox;
class SegmentedButton;
class SliderRow;
struct AppPreferences;

class GeneralTab : public PanelBody
{
    Q_OBJECT
public:
    static constexpr double labelWidth = 150;

    GeneralTab(PreferencesController &controller, UncaughtErrorHandler onError, QWidget *parent = nullptr);

    // Shows a new record without writing anything back.
    void setPrefs(const AppPreferences &prefs);

    QComboBox *language() const { return _language; }
    SegmentedButton *themeMode() const { return _themeMode; }
    SliderRow *uiScale() const { return _uiScale; }
    SegmentedButton *uiMode() const { return _uiMode; }
    FormRow *uiModeRow() const { return _uiModeRow; }

private:
    void _restyleIcons();

    PreferencesController &_controller;
    UncaughtErrorHandler _onError;
    QComboBox *_language;
    SegmentedButton *_themeMode;
    SliderRow *_uiScale;
    SegmentedButton *_uiMode;
    FormRow *_uiModeRow;
};
