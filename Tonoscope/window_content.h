#pragma once
// The area of a host window that holds its UI engine's root widget, below the
// menu bar (main window) or the pin strip (keyboard window). Sizes the host
// promises (the keyboard window's 800 × 320, the minimums) are this area's,
// so what sits above it never eats into them.
#include <QSize>

class QMainWindow;
class QWidget;

// Makes the content area the window's central widget. The window's own
// minimum follows from it through the window's layout.
QWidget *installContentArea(QMainWindow &window, const QSize &minimum);
// Puts the UI root into the content area, filling it.
void setContentRoot(QMainWindow &window, QWidget *root);
// Resizes the window so that its content area gets `content` (at least its minimum).
void resizeToContent(QMainWindow &window, const QSize &content);
