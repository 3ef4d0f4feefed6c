#pragma once
// Open and save dialogs for the screens. The screens get the interface; the
// real service shows Qt's file dialogs, reads and writes the files and logs
// every opened and saved file under "file".
//
// Threading: UI thread. The dialogs run their own nested event loop.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <stdexcept>
#include <string>

class AppLog;
class QWidget;

// A file that could not be read or written. `what()` is the reason as the
// failing step gave it; the path lets a status line name the file by its name
// and a log line give the whole path.
class FileFailure : public std::runtime_error
{
public:
    FileFailure(QString path, const std::string &reason) : std::runtime_error(reason), _path(std::move(path)) {}
    const QString &path() const { return _path; }
    QString fileName() const { return _path.mid(_path.lastIndexOf(QLatin1Char('/')) + 1); }
    // The reason with the file named by its name, first: "x.midilog: …".
    QString shortText() const;
    // The reason with the file's whole path.
    QString fullText() const;

private:
    QString _path;
};

struct OpenedFile {
    QString name;    // the file's name without directory
    QString content; // the whole file as UTF-8 text
};

struct OpenedBytes {
    QString name; // the file's name without directory
    QByteArray bytes;
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // None when the user cancels. Throws when the file cannot be read.
    virtual QCoro::Task<std::optional<OpenedFile>> openText(QStringList extensions) = 0;
    // A file as its bytes (a .syx file). None when the user cancels; throws a
    // FileFailure when the file cannot be read.
    virtual QCoro::Task<std::optional<OpenedBytes>> openBytes(QStringList extensions) = 0;
    // The saved file's name, or none when the user cancels. Throws when the file cannot be written.
    virtual QCoro::Task<std::optional<QString>> saveText(QString content, QString extension, QString suggestedName) = 0;
    virtual QCoro::Task<std::optional<QString>> saveBytes(QByteArray bytes, QString extension, QString suggestedName) = 0;
    // Opens a UTF-8 text file too large to hold whole: `consume` gets a reader
    // ((into, capacity) → bytes filled, 0 at the end) and the file's size. The
    // file's name, or none when the user cancels. Throws a FileFailure when the
    // file cannot be read or is not UTF-8, and for whatever `consume` throws.
    using ReadPiece = std::function<std::size_t(char *into, std::size_t capacity)>;
    using ConsumeText = std::function<void(const ReadPiece &read, std::size_t size)>;
    virtual QCoro::Task<std::optional<QString>> openStreamed(QStringList extensions, ConsumeText consume) = 0;
    // The same for a text too large to hold at once, in two steps, so that a
    // caller makes the text only once the user has chosen where it goes:
    // chooseSavePath asks (none when the user cancels), writeStreamed writes and
    // gives the file's name. `produce` hands the text piece by piece to the
    // function it gets; it may run twice (see writeFileAtomically), giving the
    // same text each time. writeStreamed throws a FileFailure when the file
    // cannot be written.
    // Threading: the real service runs `produce` on a worker thread while the UI
    // thread goes on, so it must own everything it reads.
    using ProduceText = std::function<void(const std::function<void(std::string_view)> &put)>;
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString extension, QString suggestedName) = 0;
    virtual QCoro::Task<QString> writeStreamed(QString path, ProduceText produce) = 0;
    // Both steps at once.
    QCoro::Task<std::optional<QString>> saveStreamed(ProduceText produce, QString extension, QString suggestedName);
};

class RealFileDialogService : public FileDialogService
{
public:
    // Chooses a path: (dialog caption's type filter, suggested name) → path, or empty on cancel.
    using PathChooser = std::function<QString(const QString &filter, const QString &suggestedName)>;

    // `parent` is the window the dialogs belong to. The choosers default to
    // Qt's open and save dialogs; tests give their own.
    RealFileDialogService(AppLog &log, QWidget *parent, PathChooser chooseOpen = {}, PathChooser chooseSave = {});
    // Waits for files still being written: a save is never cut off halfway.
    ~RealFileDialogService() override;

    QCoro::Task<std::optional<OpenedFile>> openText(QStringList extensions) override;
    QCoro::Task<std::optional<OpenedBytes>> openBytes(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> openStreamed(QStringList extensions, ConsumeText consume) override;
    QCoro::Task<std::optional<QString>> saveText(QString content, QString extension, QString suggestedName) override;
    QCoro::Task<std::optional<QString>> saveBytes(QByteArray bytes, QString extension, QString suggestedName) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString extension, QString suggestedName) override;
    QCoro::Task<QString> writeStreamed(QString path, ProduceText produce) override;

private:
    std::optional<QString> _chooseSavePath(const QString &suggestedName, const QString &extension);
    // Writes the file and logs it; its name.
    QString _write(const QString &path, const ProduceText &produce);
    // Logs a written file; returns its name.
    QString _saved(const QString &path);
    std::optional<QString> _save(const QString &suggestedName, const QString &extension, const ProduceText &produce);

    AppLog &_log;
    QPointer<QWidget> _parent;
    PathChooser _chooseOpen, _chooseSave;
    QList<QFuture<std::exception_ptr>> _writing; // streamed saves on their worker threads
    // Dropped with the service: a write finishing later sees it has gone.
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};
