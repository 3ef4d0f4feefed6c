#pragma once
// Panels that make their screen once, in the window's language, make it anew
// when the user picks another language: the texts live in the widgets, so a
// new catalogue means new widgets. GUI thread.
#include <QWidget>

#include <functional>

class PreferencesController;

// After each preferences change that leaves `panel` in another catalogue than
// the screen was made in, `screen()` is hidden and deleted later and `rebuild`
// makes the next one; while `screen()` is null (not made yet) nothing is
// done. Without preferences the first screen's texts stay.
void followLanguage(QWidget *panel, PreferencesController *preferences, std::function<QWidget *()> screen,
                    std::function<void()> rebuild);
