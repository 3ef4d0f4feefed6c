#include "screenshot.h"

#include "core/diagnostics/app_log.h"
#include "core/diagnostics/traced_error.h"
#include "core/midi/engine_errors.h"
#include "core/prefs/launch_args.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTabWidget>

#include <chrono>
#include <stdexcept>

QByteArray captureBoundaryPng(QWidget *boundary)
{
    if (boundary == nullptr)
        throw StateError(QStringLiteral("Screenshot key not mounted (context == null)"));
    QImage image(boundary->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        boundary->render(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG") || bytes.isEmpty())
        throw StateError(QStringLiteral("PNG-Enkodierung fehlgeschlagen"));
    return bytes;
}

QString savePng(const QByteArray &bytes, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    return path;
}

namespace {
// Captures now; failures are logged, never thrown.
void saveScreenshot(QWidget *boundary, AppLog &log, const QString &directory, const QString &tag)
{
    const QString logTag = QStringLiteral("screenshot");
    try {
        const QByteArray png = captureBoundaryPng(boundary);
        QString path = directory + QLatin1Char('/') + tag + QStringLiteral(".png");
        try {
            savePng(png, path);
        } catch (const std::exception &) {
            path = QDir::tempPath() + QStringLiteral("/tonoscope_") + tag + QStringLiteral(".png");
            savePng(png, path);
            log.add(logTag, QStringLiteral("TONOSCOPE_SCREENSHOT_DIR not writable → ") + path);
        }
        log.add(logTag, QStringLiteral("saved ") + path + QStringLiteral(" (") + QString::number(png.size()) +
                            QStringLiteral(" bytes)"));
    } catch (const std::exception &error) {
        log.error(logTag, QStringLiteral("failed: ") + QString::fromUtf8(error.what()) + QLatin1Char('\n') + handledErrorTrace());
    }
}
} // namespace

QCoro::Task<> maybeScreenshot(QPointer<QWidget> boundary, std::shared_ptr<AppLog> log, QString tag)
{
    const std::optional<QString> directory = screenshotDirectory();
    if (!directory)
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(screenshotSettleMs()));
    saveScreenshot(boundary.data(), *log, *directory, tag);
}

QCoro::Task<> maybeScreenshotPreferenceTabs(std::shared_ptr<AppLog> log)
{
    const std::optional<QString> directory = screenshotDirectory();
    if (!directory)
        co_return;
    QPointer<QWidget> dialog;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("preferences-dialog") && window->isVisible())
            dialog = window;
    if (!dialog)
        co_return;
    // The dialog may close while a tab settles; it is looked up again each time.
    for (int index = 0;; ++index) {
        QTabWidget *tabs = dialog ? dialog->findChild<QTabWidget *>() : nullptr;
        if (!tabs || index >= tabs->count())
            co_return;
        tabs->setCurrentIndex(index);
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::min(screenshotSettleMs(), 500)));
        if (!dialog)
            co_return;
        saveScreenshot(dialog.data(), *log, *directory, QStringLiteral("settings-") + tabs->widget(index)->objectName());
    }
}
