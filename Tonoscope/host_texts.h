#pragma once
// The host's own texts on menus, buttons and window titles follow the language
// of the window's UI: each text is set by key, remembered on its object, and
// set again whenever that UI engine's language changes.
#include <QString>

class QAction;
class QMenu;
class QWidget;
class UiEngine;

// The text (and, for a menu, its title) of key.
void setHostText(QAction *action, const UiEngine &engine, const char *key);
void setHostTitle(QMenu *menu, const UiEngine &engine, const char *key);
// A button's accessibility label and tooltip.
void setHostLabels(QWidget *button, const UiEngine &engine, const char *nameKey, const char *toolTipKey);
void setHostWindowTitle(QWidget *window, const UiEngine &engine, const char *key);

// Sets every host text under `window` (menus, buttons, its title) again in
// the language `engine` shows now.
void retranslateHostTexts(QWidget *window, const UiEngine &engine);
