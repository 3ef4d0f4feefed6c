#pragma once
// The preferences dialog's Monitor tab: which columns the event table shows,
// how MIDI values are named and how rows look. Each control changes one field
// of the monitor preferences it was last shown with and stores the copy.
//
// Threading: UI thread.
#include "core/diagnostics/detached_task.h"
#include "core/prefs/preferences.h"
#include "theme/panel_body.h"

#include <functional>

class PreferencesController;
class SegmentedButton;
class SliderRow;
class ToggleSwitch;

class MonitorTab : public PanelBody
{
    Q_OBJECT
public:
    static constexpr double labelWidth = 150;

    MonitorTab(PreferencesController &controller, UncaughtErrorHandler onError, QWidget *parent = nullptr);

    void setPrefs(const AppPreferences &prefs);

private:
    void _change(const std::function<MonitorPrefs(const MonitorPrefs &)> &change);

    PreferencesController &_controller;
    UncaughtErrorHandler _onError;
    MonitorPrefs _monitor;
    ToggleSwitch *_showTime, *_showDelta, *_showSeq, *_showHex, *_colorCode, *_compact;
    SegmentedButton *_middleC, *_programNumbers;
    SliderRow *_fontSize;
};
