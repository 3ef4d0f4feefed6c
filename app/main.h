#pragma once
// The UI library's entry point, and all the host may use of the library besides
// the window channel: the UI engine it returns, the host's texts, icons and links. The host calls it once for every window it
// opens, with the launch arguments that begin with "--" (the main window) or
// exactly "--window=keyboard" (the keyboard window). Each call starts an
// independent UI engine; the host links its end of the window channel to
// engine->messenger() and shows engine->rootWidget() once it is ready.
#include "runtime/host_icons.h"
#include "runtime/ui_engine.h"

#include <QIcon>

#include <memory>

std::unique_ptr<UiEngine> startTonoscopeApp(const QStringList &args);

// A host text ("menu.file", "titlebar.ontop.tooltip", …) in the language the
// window of `engine` shows (UiEngine::languageChanged tells when it changes);
// English before the window's UI is built.
QString tonoscopeHostText(const UiEngine &engine, const QString &key);

// Tonoscope's app icon, for the windows' frames and task-bar entries.
QIcon tonoscopeAppIcon();

// The launch argument that makes startTonoscopeApp build the keyboard window.
extern const QString tonoscopeKeyboardWindowArg;

// The Help menu's web pages in menu order: a host text key and the address; a
// null key marks a separator.
struct TonoscopeHelpLink {
    const char *titleKey;
    QString address;
};
QList<TonoscopeHelpLink> tonoscopeHelpLinks();
