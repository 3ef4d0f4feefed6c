#pragma once
// Widgets follow the language the user picks: the texts live in the widgets,
// so a new catalogue means setting them anew, or, for panels that make their
// screen once, a new screen. GUI thread.
#include <QWidget>

#include <functional>

class PreferencesController;

// After each preferences change that leaves `widget` in another catalogue than
// before, `changed` is called. Without preferences it never is.
void onLanguageChange(QWidget *widget, PreferencesController *preferences, std::function<void()> changed);

// After each preferences change that leaves `panel` in another catalogue than
// the screen was made in, `screen()` is hidden and deleted later and `rebuild`
// makes the next one; while `screen()` is null (not made yet) nothing is
// done. Without preferences the first screen's texts stay.
void followLanguage(QWidget *panel, PreferencesController *preferences, std::function<QWidget *()> screen,
                    std::function<void()> rebuild);
