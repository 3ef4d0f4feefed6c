/*
 * Captures a widget tree as a PNG, together with a JSON list of its visible widgets' rectangles,
 * whenever screenshotDirectory gives a directory. captureBoundaryPng renders the widget,
 * describeWidgetRects walks its children and savePng writes either result. saveScreenshot ties
 * these together and only logs its failures. The coroutines wait for the layout to settle before
 * capturing, and maybeScreenshotPreferenceTabs steps through each tab of an open preferences
 * dialog. maybeViewScreenshotLog loads a MIDI log file into the Monitor, so a screenshot can show
 * it.
 */
#include "screenshot.h"

#include "core/diagnostics/app_log.h"
#include "core/diagnostics/traced_error.h"
#include "core/midi/engine_errors.h"
#include "core/logfile/midi_log.h"
#include "core/prefs/launch_args.h"
#include "features/monitor/monitor_buffer.h"
#include "features/monitor/monitor_panel.h"
#include "features/monitor/monitor_panel_state.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QTabWidget>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

// Renders onto a transparent premultiplied image the size of the widget at a device pixel ratio of
// 1, so the PNG has one pixel per logical pixel. A null widget or a failed encoding throws a
// StateError.
QByteArray captureBoundaryPng(QWidget *boundary)
{
    if (boundary == nullptr)
        throw StateError(QStringLiteral("Screenshot key not mounted (context == null)"));
    QImage image(boundary->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so it ends and the image is finished before it is
        // encoded.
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

namespace {
QJsonArray rectJson(const QRect &rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

QString shownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    return {};
}
} // namespace

// Lists each widget that is visible within the boundary's window: its name, class, shown text,
// foreground colour, rectangle in boundary coordinates, and the part left after clipping by the
// boundary and each ancestor. A null boundary gives an empty array.
QByteArray describeWidgetRects(QWidget *boundary)
{
    QJsonArray entries;
    if (boundary == nullptr)
        return QJsonDocument(entries).toJson();
    const QRect picture = boundary->rect();
    for (QWidget *widget : boundary->findChildren<QWidget *>()) {
        // Dialogs and menus are windows of their own, with their own picture.
        if (!widget->isVisibleTo(boundary) || widget->window() != boundary->window())
            continue;
        const QRect rect(widget->mapTo(boundary, QPoint(0, 0)), widget->size());
        // What the ancestors up to the boundary leave of the widget.
        QRect clip = rect.intersected(picture);
        // For example, a 100-wide widget at x 80 inside a 120-wide parent at x 0 keeps a clip from
        // x 80 to 120, which is 40 wide.
        for (QWidget *parent = widget->parentWidget(); parent && parent != boundary; parent = parent->parentWidget())
            clip = clip.intersected(QRect(parent->mapTo(boundary, QPoint(0, 0)), parent->size()));
        if (clip.isEmpty())
            continue;
        entries.append(QJsonObject{{QStringLiteral("name"), widget->objectName()},
                                   {QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
                                   {QStringLiteral("text"), shownText(widget)},
                                   {QStringLiteral("color"), widget->palette().color(widget->foregroundRole()).name()},
                                   {QStringLiteral("rect"), rectJson(rect)},
                                   {QStringLiteral("clip"), rectJson(clip)}});
        // Widgets offering an invokable screenshotParts() add sub-entries. Each part's rect is
        // relative to its widget, so it is shifted by the widget's top-left and clipped to the
        // widget's clip.
        if (widget->metaObject()->indexOfMethod("screenshotParts()") < 0)
            continue;
        QVariantList parts;
        QMetaObject::invokeMethod(widget, "screenshotParts", Qt::DirectConnection, Q_RETURN_ARG(QVariantList, parts));
        for (const QVariant &part : parts) {
            QVariantMap map = part.toMap();
            const QRect partRect = map.take(QStringLiteral("rect")).toRect().translated(rect.topLeft());
            QJsonObject entry = QJsonObject::fromVariantMap(map);
            entry.insert(QStringLiteral("class"), QStringLiteral("part"));
            entry.insert(QStringLiteral("rect"), rectJson(partRect));
            entry.insert(QStringLiteral("clip"), rectJson(partRect.intersected(clip)));
            entries.append(entry);
        }
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}

// Creates the directory first. A failed open or a short write throws with the file's error string;
// otherwise the given path is returned.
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
        // The rectangles are written first, so whoever waits for the PNG finds them too.
        const QByteArray rects = describeWidgetRects(boundary);
        // Turns x.png into x.json by dropping the four-character extension.
        const auto rectsPath = [](const QString &pngPath) { return pngPath.chopped(4) + QStringLiteral(".json"); };
        try {
            savePng(rects, rectsPath(path));
            savePng(png, path);
        } catch (const std::exception &) {
            // When the chosen directory cannot take either file, both go to the temp directory
            // under a tonoscope_ prefix; a failure there reaches the outer catch.
            path = QDir::tempPath() + QStringLiteral("/tonoscope_") + tag + QStringLiteral(".png");
            savePng(rects, rectsPath(path));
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

// The widget is held by a QPointer, so one destroyed during the wait arrives as null and
// captureBoundaryPng's StateError is logged.
QCoro::Task<> maybeScreenshot(QPointer<QWidget> boundary, std::shared_ptr<AppLog> log, QString tag)
{
    const std::optional<QString> directory = screenshotDirectory();
    if (!directory)
        co_return;
    // Waits screenshotSettleMs so that layout and painting finish before the capture.
    co_await QCoro::sleepFor(std::chrono::milliseconds(screenshotSettleMs()));
    saveScreenshot(boundary.data(), *log, *directory, tag);
}

// Acts only when a screenshot directory is set and TONOSCOPE_SCREENSHOT_LOG names a file. It
// parses the file as a MIDI log and opens it in the first MonitorPanel found under root; read,
// parse and lookup failures are logged.
void maybeViewScreenshotLog(QWidget *root, AppLog &log)
{
    const char *value = std::getenv("TONOSCOPE_SCREENSHOT_LOG");
    if (!screenshotDirectory() || value == nullptr || *value == '\0' || root == nullptr)
        return;
    const QString path = QString::fromLocal8Bit(value);
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        const QByteArray text = file.readAll();
        MidiLog midiLog = MidiLog::fromJsonString(std::string_view(text.constData(), std::size_t(text.size())));
        auto *monitor = root->findChild<MonitorPanel *>();
        if (monitor == nullptr)
            throw std::runtime_error("no Monitor to show " + path.toStdString() + " in");
        monitor->state().buffer().viewFile(QFileInfo(path).fileName(), std::move(midiLog));
    } catch (const std::exception &error) {
        log.error(QStringLiteral("screenshot"), QStringLiteral("failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> maybeScreenshotPreferenceTabs(std::shared_ptr<AppLog> log)
{
    const std::optional<QString> directory = screenshotDirectory();
    if (!directory)
        co_return;
    QPointer<QWidget> dialog;
    // If several visible windows are named preferences-dialog, the last one found wins.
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
        // Each tab waits at most 500 ms, or less when screenshotSettleMs is smaller.
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::min(screenshotSettleMs(), 500)));
        if (!dialog)
            co_return;
        // Files are named settings- plus the tab page's object name: a page named midi gives
        // settings-midi.png.
        saveScreenshot(dialog.data(), *log, *directory, QStringLiteral("settings-") + tabs->widget(index)->objectName());
    }
}
