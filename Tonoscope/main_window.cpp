#include "main_window.h"

#include "frame_autosave.h"
#include "main.h"
#include "window_content.h"
#include "window_size_argument.h"
#include "windows_bridge.h"

#include <QApplication>
#include <QTimer>
#include <QScreen>
#include <QStyle>

MainWindow::MainWindow(const QStringList &commandLine)
{
    setWindowTitle(QStringLiteral("Tonoscope"));
    // The minimum is the content's, below the menu bar.
    installContentArea(*this, QSize(minimumWidth, minimumHeight));
    resize(1100, 720);
    const QStringList arguments = commandLine.mid(1);
    _engine = startTonoscopeApp(forwardedArguments(arguments));
    connect(_engine.get(), &UiEngine::rootWidgetReady, this, [this](QWidget *root) {
        setContentRoot(*this, root);
        QTimer::singleShot(0, this, &MainWindow::_fitContentToRequestedSize);
    });

    const std::optional<QSizeF> size = windowSizeArgument(arguments);
    // The bridge adds the menu bar; the requested size is the content's below it.
    WindowsBridge::shared().registerWindow(*_engine, *this, false);
    if (size) {
        _requestedContent = QSize(qRound(size->width()), qRound(size->height()));
        resizeToContent(*this, _requestedContent);
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, this->size(), screen));
        if (arguments.contains(QStringLiteral("--capture-hidden"))) {
            setWindowOpacity(0.0);
            setWindowFlag(Qt::WindowTransparentForInput, true);
        }
    } else {
        (new FrameAutosave(*this, QStringLiteral("TonoscopeMainWindow")))->restore();
        // A saved frame whose content is smaller than the minimum grows to it.
        const int aboveContent = menuWidget() ? menuWidget()->sizeHint().height() : 0;
        resizeToContent(*this, QSize(width(), height() - aboveContent));
    }
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::content() const
{
    return centralWidget();
}

void MainWindow::_fitContentToRequestedSize()
{
    if (!_requestedContent.isValid())
        return;
    // The menu bar's real height is known only once the window is on screen
    // and the theme has styled it.
    resizeToContent(*this, _requestedContent);
}
