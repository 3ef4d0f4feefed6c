// The Tonoscope program: one main window and, on request, a keyboard window,
// each running its own UI engine of the UI library.
#include "main_window.h"
#include "windows_bridge.h"

#include "main.h"
#include "tonoscope_engine.h"

#include <QApplication>

#include <cstdio>

namespace {
// Exceptions that escape an event handler are the toolkit's errors: they go
// to the log of the window they happened in, and the program runs on.
class TonoscopeApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            UiEngine::reportToolkitError(receiver, QString::fromUtf8(error.what()));
        } catch (...) {
            UiEngine::reportToolkitError(receiver, QStringLiteral("unknown exception"));
        }
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "tonoscope: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                             "Start it from a desktop session, or headless with: xvfb-run -a tonoscope\n"
                             "For MIDI without a display, use tonoscope-cli.\n");
        return 1;
    }
    TonoscopeApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tonoscope"));
    QApplication::setApplicationName(QStringLiteral("Tonoscope"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    // Lets Wayland compositors and task bars match the windows to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.tonoscope.Tonoscope"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setWindowIcon(tonoscopeAppIcon());
    // The engine is linked, not opened: the UI library finds its entry points
    // among the process's symbols. Referring to one keeps the linker from dropping it.
    (void)tonoscope_engine_interface_hash();

    const QStringList commandLine = QCoreApplication::arguments();
    WindowsBridge::shared().setCaptureHidden(commandLine.mid(1).contains(QStringLiteral("--capture-hidden")));
    MainWindow window(commandLine);
    window.show();
    return app.exec();
}
