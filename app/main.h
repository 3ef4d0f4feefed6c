#pragma once
// The UI library's entry point. The host calls it once for every window it
// opens, with the launch arguments that begin with "--" (the main window) or
// exactly "--window=keyboard" (the keyboard window). Each call starts an
// independent UI engine; the host links its end of the window channel to
// engine->messenger() and shows engine->rootWidget() once it is ready.
#include "runtime/ui_engine.h"

#include <memory>

std::unique_ptr<UiEngine> startTonoscopeApp(const QStringList &args);

// A host text ("menu.file", "titlebar.ontop.tooltip", …) in the language the
// window of `engine` shows (UiEngine::languageChanged tells when it changes);
// English before the window's UI is built.
QString tonoscopeHostText(const UiEngine &engine, const QString &key);
