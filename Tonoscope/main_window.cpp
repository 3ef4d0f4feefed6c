#include "main_window.h"

#include "frame_autosave.h"
#include "main.h"
#include "window_size_argument.h"
#include "windows_bridge.h"

#include <QApplication>
#include <QTimer>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

MainWindow::MainWindow(const QStringList &commandLine)
{
    setWindowTitle(QStringLiteral("Tonoscope"));
    resize(1100, 720);
    const QStringList arguments = commandLine.mid(1);
    _engine = startTonoscopeApp(forwardedArguments(arguments));
    connect(_engine.get(), &UiEngine::rootWidgetReady, this, [this](QWidget *root) {
        setCentralWidget(root);
        QTimer::singleShot(0, this, &MainWindow::_fitContentToRequestedSize);
    });

    const std::optional<QSizeF> size = windowSizeArgument(arguments);
    // The bridge adds the menu bar; the requested size is the content's below it.
    WindowsBridge::shared().registerWindow(*_engine, *this, false);
    if (size) {
        _requestedContent = QSize(qRound(size->width()), qRound(size->height()));
        resize(qRound(size->width()), qRound(size->height()) + menuBar()->sizeHint().height());
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, this->size(), screen));
        if (arguments.contains(QStringLiteral("--capture-hidden"))) {
            setWindowOpacity(0.0);
            setWindowFlag(Qt::WindowTransparentForInput, true);
        }
    } else {
        (new FrameAutosave(*this, QStringLiteral("TonoscopeMainWindow")))->restore();
    }
    setMinimumSize(minimumWidth, minimumHeight);
    if (width() < minimumWidth || height() < minimumHeight)
        resize(std::max(minimumWidth, width()), std::max(minimumHeight, height()));
}

MainWindow::~MainWindow() = default;

void MainWindow::_fitContentToRequestedSize()
{
    if (!_requestedContent.isValid())
        return;
    // The menu bar's real height is known only once the window is on screen.
    const QSize content = _requestedContent.expandedTo(QSize(minimumWidth, minimumHeight));
    resize(content.width(), content.height() + menuBar()->height());
}
