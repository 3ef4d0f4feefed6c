#include "screenshot.h"

#include "core/app_log.h"
#include "core/engine_errors.h"
#include "core/launch_args.h"
#include "core/stack_trace.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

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

QCoro::Task<> maybeScreenshot(QPointer<QWidget> boundary, std::shared_ptr<AppLog> log, QString tag)
{
    const std::optional<QString> directory = screenshotDirectory();
    if (!directory)
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(screenshotSettleMs()));
    const QString logTag = QStringLiteral("screenshot");
    try {
        const QByteArray png = captureBoundaryPng(boundary.data());
        QString path = *directory + QLatin1Char('/') + tag + QStringLiteral(".png");
        try {
            savePng(png, path);
        } catch (const std::exception &) {
            path = QDir::tempPath() + QStringLiteral("/tonoscope_") + tag + QStringLiteral(".png");
            savePng(png, path);
            log->add(logTag, QStringLiteral("TONOSCOPE_SCREENSHOT_DIR not writable → ") + path);
        }
        log->add(logTag, QStringLiteral("saved ") + path + QStringLiteral(" (") + QString::number(png.size()) +
                            QStringLiteral(" bytes)"));
    } catch (const std::exception &error) {
        log->error(logTag, QStringLiteral("failed: ") + QString::fromUtf8(error.what()) + QLatin1Char('\n') + stackTrace());
    }
}
