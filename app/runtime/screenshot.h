#pragma once
// Screenshot mode: with TONOSCOPE_SCREENSHOT_DIR set, each window saves a PNG
// of its content once it has settled.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class AppLog;

// Renders the widget (the window's content) into PNG bytes at pixel ratio 1.
// Throws StateError when there is nothing to render or encoding fails.
QByteArray captureBoundaryPng(QWidget *boundary);

// Where the widgets under `boundary` lie in its picture, as JSON: one entry per
// shown widget ({"name", "class", "text", "color", "rect", "clip"}: color its
// text colour, rect in the picture, clip the part its ancestors leave visible) and the parts widgets paint
// themselves (a widget's Q_INVOKABLE screenshotParts()). Contrast and layout
// checks read it beside the PNG.
QByteArray describeWidgetRects(QWidget *boundary);

// Creates the parent directories, writes the bytes and gives the path written.
QString savePng(const QByteArray &bytes, const QString &path);

// Waits the settle time, captures `boundary` and saves it as <dir>/<tag>.png,
// with its widget rectangles as <dir>/<tag>.json
// (or in the temporary directory when <dir> is not writable), logging under
// "screenshot". Does nothing without TONOSCOPE_SCREENSHOT_DIR; never throws.
// It holds the log, so a window closed during the wait still gets its line.
QCoro::Task<> maybeScreenshot(QPointer<QWidget> boundary, std::shared_ptr<AppLog> log, QString tag);

// With TONOSCOPE_SCREENSHOT_LOG naming a .midilog as well, the Monitor under
// `root` views that log, so the screens show a filled table. Failures are
// logged as failed screenshots; never throws.
void maybeViewScreenshotLog(QWidget *root, AppLog &log);

// With the preferences dialog open (--open-settings), saves each of its tabs as
// <dir>/settings-<page key>.png after the same settle time. Does nothing without
// TONOSCOPE_SCREENSHOT_DIR or without an open dialog; never throws.
QCoro::Task<> maybeScreenshotPreferenceTabs(std::shared_ptr<AppLog> log);
