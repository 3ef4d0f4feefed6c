/*
 * Opens and saves files through path choosers, which by default show Qt file dialogs and return an
 * empty path on cancel. An opened file is read whole as UTF-8 text, read whole as bytes, or
 * checked and then handed out in pieces. Saves go through writeFileAtomically, either on the
 * calling thread (saveText, saveBytes) or on a worker thread (writeStreamed). Errors are reported
 * as FileFailure, which keeps the path so that shortText and fullText can show the bare name or
 * the full path. Pending worker writes are kept in _writing, and the destructor waits for them;
 * _alive tells a finished write whether the service still exists.
 */
#include "file_dialog_service.h"

#include "core/diagnostics/app_log.h"
#include "core/files/atomic_file.h"
#include "core/files/save_paths.h"
#include "platform/worker_thread.h"

#include <QCoro/QCoroFuture>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringDecoder>

#include <exception>
#include <stdexcept>

namespace {
// Builds a Qt dialog name filter: label "SysEx" with {"syx", "bin"} gives "SysEx (*.syx *.bin)".
QString typeFilter(const QString &label, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString lastSegment(const QString &path)
{
    // Only '/' counts as a separator. With no slash, lastIndexOf gives -1, +1 makes it 0, and the
    // whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Text files are read in pieces of this size.
constexpr qint64 pieceSize = 1 << 20;

// Returns 0 only at end of file, which ends the loops that call it; a read error throws instead of
// passing for the end.
std::size_t readPiece(QFile &file, const QString &path, char *into, std::size_t capacity)
{
    const qint64 read = file.read(into, qint64(capacity));
    if (read < 0)
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return std::size_t(read);
}

// The same verdict as decoding the whole file at once, a piece at a time.
void checkUtf8(QFile &file, const QString &path)
{
    // One stateful decoder across all pieces, so a multi-byte character split at a piece boundary
    // is joined instead of being reported as invalid.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // One reusable 1 MiB buffer. It is left unfilled because only the first `read` bytes of it are
    // ever decoded.
    QByteArray piece(pieceSize, Qt::Uninitialized);
    while (const std::size_t read = readPiece(file, path, piece.data(), std::size_t(piece.size()))) {
        // Decoding is lazy: only the conversion to a string runs it.
        const QString decoded = decoder.decode(QByteArrayView(piece.constData(), qsizetype(read)));
        if (decoder.hasError())
            throw std::runtime_error(path.toStdString() + " is not UTF-8 text");
    }
}

QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Any invalid UTF-8 rejects the whole file; no partial text is returned.
    if (decoder.hasError())
        throw std::runtime_error(path.toStdString() + " is not UTF-8 text");
    return text;
}
// Any thread. Replaced in one step: a failed save never leaves a half-written
// file behind. Throws a FileFailure naming the file.
void writeWhole(const QString &path, const FileDialogService::ProduceText &produce)
{
    // Any std::exception from the write, including one thrown by produce, is rethrown as a
    // FileFailure carrying this path.
    try {
        writeFileAtomically(path, produce);
    } catch (const std::exception &error) {
        throw FileFailure(path, error.what());
    }
}
} // namespace

RealFileDialogService::~RealFileDialogService()
{
    // Blocks until every write still in the list has ended, so no worker started by this service
    // is still writing once it is gone.
    for (QFuture<std::exception_ptr> &writing : _writing)
        writing.waitForFinished();
}

// A caller may pass its own choosers to pick paths without a dialog. Empty ones are replaced below
// by QFileDialog calls parented to _parent.
RealFileDialogService::RealFileDialogService(AppLog &log, QWidget *parent, PathChooser chooseOpen, PathChooser chooseSave)
    : _log(log), _parent(parent), _chooseOpen(std::move(chooseOpen)), _chooseSave(std::move(chooseSave))
{
    if (!_chooseOpen) {
        _chooseOpen = [this](const QString &filter, const QString &) {
            return QFileDialog::getOpenFileName(_parent, QString(), QString(), filter);
        };
    }
    if (!_chooseSave) {
        _chooseSave = [this](const QString &filter, const QString &suggestedName) {
            return QFileDialog::getSaveFileName(_parent, QString(), suggestedName, filter);
        };
    }
}

QCoro::Task<std::optional<OpenedFile>> RealFileDialogService::openText(QStringList extensions)
{
    // The default open chooser ignores its second argument. An empty path means the dialog was
    // cancelled.
    const QString path = _chooseOpen(typeFilter(QStringLiteral("Tonoscope"), extensions), QString());
    if (path.isEmpty())
        co_return std::nullopt;
    const QString name = lastSegment(path);
    _log.add(QStringLiteral("file"), QStringLiteral("opened ") + name);
    // The open is logged before readUtf8 runs, so the entry appears even when the read then
    // throws.
    co_return OpenedFile{name, readUtf8(path)};
}

QCoro::Task<std::optional<OpenedBytes>> RealFileDialogService::openBytes(QStringList extensions)
{
    const QString path = _chooseOpen(typeFilter(QStringLiteral("SysEx"), extensions), QString());
    if (path.isEmpty())
        co_return std::nullopt;
    const QString name = lastSegment(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileFailure(path, "cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    // readAll does not throw, so a failure partway through the file shows only in file.error().
    if (file.error() != QFileDevice::NoError)
        throw FileFailure(path, "cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    _log.add(QStringLiteral("file"), QStringLiteral("opened ") + name);
    co_return OpenedBytes{name, std::move(bytes)};
}

// Example: with _path "/home/u/log.txt" and name "log.txt", "cannot read /home/u/log.txt: denied"
// becomes "cannot read log.txt: denied". Removing the folder "/home/u/" also shortens
// "/home/u/log.txt.tmp" to "log.txt.tmp". If the name is still absent, the text is prefixed with
// "log.txt: ".
QString FileFailure::shortText() const
{
    const QString name = fileName();
    // Also files beside it, such as the temporary file of a save.
    const QString folder = _path.left(_path.size() - name.size());
    QString text = QString::fromUtf8(what()).replace(_path, name);
    if (!folder.isEmpty())
        text.replace(folder, QString());
    return text.contains(name) ? text : name + QStringLiteral(": ") + text;
}

QString FileFailure::fullText() const
{
    const QString text = QString::fromUtf8(what());
    // The path is prefixed only when the message lacks it: "disk full" becomes "/home/u/log.txt:
    // disk full".
    return text.contains(_path) ? text : _path + QStringLiteral(": ") + text;
}

QCoro::Task<std::optional<QString>> RealFileDialogService::openStreamed(QStringList extensions, ConsumeText consume)
{
    const QString path = _chooseOpen(typeFilter(QStringLiteral("Tonoscope"), extensions), QString());
    if (path.isEmpty())
        co_return std::nullopt;
    const QString name = lastSegment(path);
    _log.add(QStringLiteral("file"), QStringLiteral("opened ") + name);
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        // Checked whole before any of it is used, as when the file is read at once:
        // a second pass over the page cache costs little beside holding the text.
        checkUtf8(file, path);
        // Rewinds after the checking pass so that consume reads from the first byte. consume is
        // also given the file's size at this point.
        if (!file.seek(0))
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        consume([&file, &path](char *into, std::size_t capacity) { return readPiece(file, path, into, capacity); },
                std::size_t(file.size()));
    } catch (const FileFailure &) {
        // A FileFailure thrown from consume already names its file and passes through as it is.
        // Anything else, checkUtf8's errors included, is wrapped with this path below.
        throw;
    } catch (const std::exception &error) {
        throw FileFailure(path, error.what());
    }
    co_return name;
}

QCoro::Task<std::optional<QString>> RealFileDialogService::saveText(QString content, QString extension,
                                                                    QString suggestedName)
{
    const QByteArray bytes = content.toUtf8();
    // bytes outlive the producer because _save runs to completion within this call. The whole
    // buffer is written in one put.
    co_return _save(suggestedName, extension, [&bytes](const auto &put) {
        put(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    });
}

QCoro::Task<std::optional<QString>> RealFileDialogService::saveBytes(QByteArray bytes, QString extension,
                                                                     QString suggestedName)
{
    co_return _save(suggestedName, extension, [&bytes](const auto &put) {
        // No text conversion: the bytes are written exactly as given.
        put(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    });
}

QCoro::Task<std::optional<QString>> FileDialogService::saveStreamed(ProduceText produce, QString extension,
                                                                    QString suggestedName)
{
    // A cancelled dialog ends here with nullopt, and no write is started.
    const std::optional<QString> path = co_await chooseSavePath(extension, suggestedName);
    if (!path)
        co_return std::nullopt;
    co_return co_await writeStreamed(*path, std::move(produce));
}

QCoro::Task<std::optional<QString>> RealFileDialogService::chooseSavePath(QString extension, QString suggestedName)
{
    co_return _chooseSavePath(suggestedName, extension);
}

QCoro::Task<QString> RealFileDialogService::writeStreamed(QString path, ProduceText produce)
{
    // The worker owns its copies of the path and the producer; what it throws
    // comes back as a value and is rethrown here, on the UI thread.
    QFuture<std::exception_ptr> writing = runOnWorkerThread<std::exception_ptr>([path, produce = std::move(produce)] {
        try {
            writeWhole(path, produce);
            return std::exception_ptr();
        } catch (...) {
            return std::current_exception();
        }
    });
    // Finished futures are dropped on each new write, so _writing holds only writes that may still
    // be running.
    _writing.removeIf([](const QFuture<std::exception_ptr> &future) { return future.isFinished(); });
    _writing.append(writing);
    // Taken before the co_await: once resumed, `this` may already be destroyed, so only the weak
    // pointer is checked before members are touched.
    const std::weak_ptr<const bool> alive = _alive;
    const std::exception_ptr failure = co_await writing;
    // The service may have gone while the file was written (its window closed):
    // the file is whole, there is only nobody left to tell.
    if (alive.expired())
        co_return lastSegment(path);
    // Only reached while the service still exists, so the caller receives the FileFailure from the
    // worker.
    if (failure)
        std::rethrow_exception(failure);
    co_return _saved(path);
}

std::optional<QString> RealFileDialogService::_chooseSavePath(const QString &suggestedName, const QString &extension)
{
    const QString suggestion = stripExtension(suggestedName, extension);
    // The filter's label is the upper-cased extension: "csv" gives "CSV (*.csv)".
    const QString chosen = _chooseSave(typeFilter(extension.toUpper(), {extension}), suggestion);
    if (chosen.isEmpty())
        return std::nullopt;
    return normalizeSavePath(chosen, extension);
}

std::optional<QString> RealFileDialogService::_save(const QString &suggestedName, const QString &extension,
                                                    const ProduceText &produce)
{
    const std::optional<QString> path = _chooseSavePath(suggestedName, extension);
    if (!path)
        return std::nullopt;
    // Writes on the calling thread. A FileFailure from _write propagates, and "saved" is logged
    // only on success.
    return _write(*path, produce);
}

QString RealFileDialogService::_write(const QString &path, const ProduceText &produce)
{
    writeWhole(path, produce);
    return _saved(path);
}

QString RealFileDialogService::_saved(const QString &path)
{
    const QString name = lastSegment(path);
    _log.add(QStringLiteral("file"), QStringLiteral("saved ") + name);
    return name;
}
