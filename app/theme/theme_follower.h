#pragma once
// Keeps a widget's own look in step with the theme. On a theme change the
// restyle runs at once while the widget is visible; a hidden widget (a panel
// not shown, a preferences tab not chosen) is restyled when it is next shown,
// before it is painted, or once the theme has stayed put for a moment
// (catchUpDelay), so that sizes of pages out of sight are right again soon.
// A window with every panel built thus restyles at once only what the user
// sees, and a drag of the scale slider does not restyle hidden panels at
// every step. GUI thread.
#include <QWidget>

#include <chrono>
#include <functional>

inline constexpr std::chrono::milliseconds catchUpDelay{300};

// Which of the theme's two signals the restyle follows: standard widgets'
// looks come before the components that measure them, on a change and when
// hidden widgets catch up.
enum class ThemePhase { looks, components };

void followTheme(QWidget *widget, std::function<void()> restyle, ThemePhase phase = ThemePhase::components);

template <typename Widget>
void followTheme(Widget *widget, void (Widget::*restyle)())
{
    followTheme(widget, [widget, restyle] { (widget->*restyle)(); });
}
