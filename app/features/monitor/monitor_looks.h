#pragma once
// Looks the Monitor's bars and panes share: the raised band behind the
// filter bar, the filter section, the live section, the column header and the
// detail pane, and the monospace face its bytes are written in.
#include <QFont>

class AppTheme;
class QWidget;

// Fills `widget` with the band surface; called from its paintEvent.
void paintMonitorBand(QWidget &widget);
// The theme's font at `size` logical points in a monospace face.
QFont monitorMonoFont(const AppTheme &theme, double size);
