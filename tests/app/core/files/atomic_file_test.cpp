#include "core/files/atomic_file.h"

#include "file_contents.h"
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

void writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Runs `save` in a child process once `prepare` succeeded there (it gives an
// error text, empty when it did). Gives the error text, empty on success.
std::string errorInChild(const std::function<std::string()> &prepare, const std::function<void()> &save)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string error = prepare();
        if (error.empty()) {
            try {
                save();
            } catch (const std::exception &e) {
                error = e.what();
            }
        }
        (void)!::write(pipeEnds[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string error;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return error;
}

// Runs `save` as a user the permission bits bind: as root, in a child process
// that has become "nobody"; otherwise here. Gives the error text, empty on success.
std::string saveAsUnprivileged(const std::function<void()> &save)
{
    if (::geteuid() != 0) {
        try {
            save();
            return {};
        } catch (const std::exception &error) {
            return error.what();
        }
    }
    return errorInChild(
        [] { return ::setgid(65534) != 0 || ::setuid(65534) != 0 ? std::string("cannot become nobody") : std::string(); },
        save);
}

// Runs `save` in a child process that may write files of at most `limit`
// bytes: a write past it fails as a full disk would (EFBIG rather than ENOSPC).
// Gives the error text, empty on success.
std::string saveWithFileSizeLimit(rlim_t limit, const std::function<void()> &save)
{
    return errorInChild(
        [limit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limit, limit};
            return ::setrlimit(RLIMIT_FSIZE, &size) != 0 ? std::string("cannot limit the file size") : std::string();
        },
        save);
}

// Sixteen pieces of 64 KiB, each of its own letter.
void sixteenPieces(const PutBytes &put)
{
    for (char letter = 'a'; letter < 'a' + 16; ++letter)
        put(std::string(64 * 1024, letter));
}

class AtomicFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        _savedMask = ::umask(022);
    }
    void TearDown() override { ::umask(_savedMask); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;

private:
    mode_t _savedMask = 022;
};
} // namespace

TEST_F(AtomicFileTest, NewAndExistingFilesKeepTheirPermissions)
{
    writeFileAtomically(path("new.json"), "{}");
    EXPECT_EQ(fileBytes(path("new.json")), "{}");
    EXPECT_EQ(modeOf(path("new.json")), 0644u);

    const struct {
        const char *name;
        mode_t mode;
    } cases[] = {{"shared.json", 0666}, {"private.json", 0600}, {"group.json", 0640}};
    for (const auto &c : cases) {
        writeFile(path(c.name), "old", c.mode);
        writeFileAtomically(path(c.name), "new content");
        EXPECT_EQ(fileBytes(path(c.name)), "new content") << c.name;
        EXPECT_EQ(modeOf(path(c.name)), c.mode) << c.name;
    }
    // No temporary file is left beside the saves.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(AtomicFileTest, SavingThroughASymlinkWritesItsTarget)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    writeFile(path("real/prefs.json"), "old", 0664);
    // A relative link, a link to that link, and an absolute link.
    ASSERT_TRUE(QFile::link("real/prefs.json", path("link.json")));
    ASSERT_EQ(::symlink("link.json", QFile::encodeName(path("chain.json")).constData()), 0);
    ASSERT_TRUE(QFile::link(path("real/prefs.json"), path("absolute.json")));

    for (const char *name : {"link.json", "chain.json", "absolute.json"}) {
        const QByteArray content = QByteArray("via ") + name;
        writeFileAtomically(path(name), content);
        EXPECT_TRUE(QFileInfo(path(name)).isSymLink()) << name;
        EXPECT_EQ(fileBytes(path("real/prefs.json")), content) << name;
        EXPECT_EQ(modeOf(path("real/prefs.json")), 0664u) << name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files).size(), 1);

    // A link to a file that does not exist yet creates that file.
    ASSERT_TRUE(QFile::link("real/later.json", path("dangling.json")));
    writeFileAtomically(path("dangling.json"), "created");
    EXPECT_TRUE(QFileInfo(path("dangling.json")).isSymLink());
    EXPECT_EQ(fileBytes(path("real/later.json")), "created");
}

TEST_F(AtomicFileTest, AWritableFileInALockedDirectoryIsWrittenInPlace)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    writeFile(path("locked/shared.json"), "old", 0666);
    writeFile(path("locked/readonly.json"), "old", 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);
    // The child that drops its privileges must reach the directory.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    EXPECT_EQ(saveAsUnprivileged([&] { writeFileAtomically(path("locked/shared.json"), "new content"); }), "");
    EXPECT_EQ(fileBytes(path("locked/shared.json")), "new content");
    EXPECT_EQ(modeOf(path("locked/shared.json")), 0666u);

    // Neither a temporary file nor the file itself can be written: a clear error, the file unchanged.
    const std::string error =
        saveAsUnprivileged([&] { writeFileAtomically(path("locked/readonly.json"), "new content"); });
    EXPECT_NE(error.find("cannot write " + path("locked/readonly.json").toStdString() + ": Permission denied"),
              std::string::npos)
        << error;
    EXPECT_EQ(fileBytes(path("locked/readonly.json")), "old");
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
}

// A disk that fills up during the save: whichever way the file is written,
// the save fails with the system's reason and the old content stays whole.
TEST_F(AtomicFileTest, AFullDiskFailsTheSaveAndKeepsTheOldFileWhole)
{
    const QByteArray old = "old content that must survive\n";
    const QByteArray next(64 * 1024, 'n');
    ASSERT_TRUE(QDir(dir.path()).mkdir("open"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    writeFile(path("open/atomic.json"), old, 0644);
    writeFile(path("open/streamed.json"), old, 0644);
    writeFile(path("locked/in-place.json"), old, 0666);
    ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    struct Case {
        const char *name;
        QString file;
        std::function<void()> save;
    };
    const std::vector<Case> cases = {
        {"replaced in one step", path("open/atomic.json"), [&] { writeFileAtomically(path("open/atomic.json"), next); }},
        {"streamed", path("open/streamed.json"),
         [&] {
             AtomicFileWriter writer(path("open/streamed.json"));
             for (int i = 0; i < 16; ++i)
                 writer.write(std::string_view(next.constData(), 4096));
             writer.commit();
         }},
        // No temporary file can be made in the locked directory: written in place.
        {"in place", path("locked/in-place.json"), [&] { writeFileAtomically(path("locked/in-place.json"), next); }},
    };
    for (const Case &c : cases) {
        // Room for a few blocks more than the old file, not for the new one.
        const std::string error = saveAsUnprivileged([&] {
            FileSizeLimit full(4096);
            c.save();
        });
        EXPECT_NE(error.find("File too large"), std::string::npos) << c.name << ": " << error;
        // The file the user chose, never the temporary file beside it.
        EXPECT_NE(error.find("cannot write " + c.file.toStdString() + ": "), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find(".tmp."), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(fileBytes(c.file), old) << c.name;
        EXPECT_EQ(QDir(QFileInfo(c.file).path()).entryList(QDir::Files).size(), c.name == std::string("in place") ? 1 : 2)
            << c.name << ": no temporary file is left behind";
    }
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
}

TEST_F(AtomicFileTest, PiecesAreWrittenInOrderOrNotAtAll)
{
    writeFile(path("log.midilog"), "old", 0640);
    writeFileAtomically(path("log.midilog"), sixteenPieces);
    const QByteArray written = fileBytes(path("log.midilog"));
    ASSERT_EQ(written.size(), 16 * 64 * 1024);
    EXPECT_EQ(written.front(), 'a');
    EXPECT_EQ(written.back(), 'p');
    EXPECT_EQ(written.count('h'), 64 * 1024);
    EXPECT_EQ(modeOf(path("log.midilog")), 0640u);

    // The disk fills halfway through: the error says so, the old file stays
    // whole and no temporary file is left beside it.
    writeFile(path("keep.midilog"), "earlier log", 0644);
    const std::string error =
        saveWithFileSizeLimit(300 * 1024, [&] { writeFileAtomically(path("keep.midilog"), sixteenPieces); });
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(fileBytes(path("keep.midilog")), "earlier log");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.midilog", "log.midilog"}));

    // A producer that fails on the way leaves the file as it was too.
    EXPECT_THROW(writeFileAtomically(path("keep.midilog"),
                                     [](const PutBytes &put) {
                                         put("half a ");
                                         throw std::runtime_error("producer failed");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(fileBytes(path("keep.midilog")), "earlier log");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.midilog", "log.midilog"}));
}

TEST_F(AtomicFileTest, PiecesForAWritableFileInALockedDirectoryAreWrittenInPlace)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    writeFile(path("locked/shared.midilog"), "old", 0666);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    EXPECT_EQ(saveAsUnprivileged([&] { writeFileAtomically(path("locked/shared.midilog"), sixteenPieces); }), "");
    const QByteArray written = fileBytes(path("locked/shared.midilog"));
    ASSERT_EQ(written.size(), 16 * 64 * 1024);
    EXPECT_EQ(written.mid(15 * 64 * 1024), QByteArray(64 * 1024, 'p'));
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
}
