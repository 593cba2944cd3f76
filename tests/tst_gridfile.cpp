/*
 * Saves and loads grids and bitmaps on a real file system and checks the bytes, the error reported
 * and what is left in the folder afterwards. Most failure tests follow one path: put a known file
 * in place, note the folder's entries, make the save or load fail, then require the old bytes, the
 * same entries and the right kind of error. The functions under test return an optional FileError,
 * so an empty result, tested with !, means success. Failures come from a device that stops part
 * way, a limit on file size, an append-only folder or special files. Cases that need root or
 * outside help skip themselves when it is absent.
 */
#include "FileHelpers.h"
#include "BmpWriter.h"
#include "DocumentFiles.h"
#include "Drawing.h"
#include "GridFile.h"
#include "TerminalFont.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace nfo;

namespace {

// Byte i is (7 * i + 13 * seed) mod 256. Since 7 is odd, any 256 bytes in a row are all different,
// so a shifted or repeated block shows up. With seed 3 the data starts 39, 46, 53.
QByteArray Pattern(int n, int seed = 1)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed * 13) & 0xFF);
    return b;
}

// Marks the first cell, the last cell and one between them, so that a wrong row length or a lost
// end changes the saved bytes.
Grid Painted()
{
    Grid g = NewGrid();
    g[0][0] = 176;
    g[2][2] = 219;
    g[49][79] = 205;
    return g;
}

// A device that hands out some bytes and then fails, like a disk that dies mid-read.
class FailingDevice : public QIODevice {
public:
    // Opens itself, so it is ready for reading at once. Unbuffered keeps QIODevice from reading
    // ahead into a buffer of its own.
    explicit FailingDevice(qint64 goodBytes) : m_good(goodBytes) { open(ReadOnly | Unbuffered); }

protected:
    // Delivers 'x' until m_good bytes are out, with a shorter last read if needed. After that it
    // returns -1, QIODevice's sign of an error, and the text set here is what errorString()
    // reports.
    qint64 readData(char *data, qint64 max) override
    {
        if (m_pos >= m_good) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min(max, m_good - m_pos);
        std::memset(data, 'x', size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_pos = 0;
};

// Makes every write past `bytes` fail with EFBIG, in this process, until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal's default action would end the process. Once it is ignored, the write itself
        // fails with EFBIG; it stays ignored after the destructor has run.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit r = m_old;
        // Lowers just the soft limit. An unprivileged process may raise that again up to the hard
        // limit, which the destructor depends on.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

QStringList DirEntries(const QString &dir)
{
    // Hidden entries are included because a save's temporary name begins with a dot. Sorting by
    // name makes two listings comparable.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestGridFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The folder is shared by the tests of this class and files stay in it from one test to the
    // next. Tests that count the entries either compare with a listing made beforehand or use a
    // folder of their own.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void freshSaveIsAllBlanks()
    {
        QVERIFY(!SaveGrid(path("fresh.vkl"), NewGrid()));
        QCOMPARE(ReadAll(path("fresh.vkl")), QByteArray(4000, ' '));
    }

    void savedBytesAreRowMajor()
    {
        QVERIFY(!SaveGrid(path("one.vkl"), Painted()));
        const QByteArray bytes = ReadAll(path("one.vkl"));
        QCOMPARE(bytes.size(), 4000);
        QByteArray expected(4000, ' ');
        expected[0] = char(176);
        // The file has no header and stores row after row, so cell [2][2] is at 2 * 80 + 2 = 162
        // and [49][79] at 49 * 80 + 79 = 3999.
        expected[162] = char(219);
        expected[3999] = char(205);
        QCOMPARE(bytes, expected);
    }

    void saveOverLongerFile()
    {
        QVERIFY(WriteAll(path("long.vkl"), Pattern(10000)));
        QVERIFY(!SaveGrid(path("long.vkl"), Painted()));
        // No tail of the longer file may remain, as it would if the new bytes were written over
        // the start of the old ones.
        QCOMPARE(ReadAll(path("long.vkl")).size(), 4000);
    }

    void loads_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::newRow("empty") << 0;
        // 100 bytes fill row 0 with 80 and the first 20 cells of row 1.
        QTest::newRow("100 bytes: [0][0]..[1][19]") << 100;
        QTest::newRow("3999") << 3999;
        QTest::newRow("4000") << 4000;
        QTest::newRow("4001") << 4001;
        QTest::newRow("5000") << 5000;
    }
    void loads()
    {
        QFETCH(int, fileBytes);
        const QByteArray data = Pattern(fileBytes, 3);
        QVERIFY(WriteAll(path("in.vkl"), data));
        Grid grid = Painted();
        const Grid before = grid;
        QVERIFY(!LoadGrid(path("in.vkl"), grid));
        const auto *cells = reinterpret_cast<const char *>(grid.data());
        const auto *old = reinterpret_cast<const char *>(before.data());
        // A short file replaces as many cells as it has bytes and the rest keep their old codes;
        // bytes after the 4000th are ignored. With 100 bytes, cells 0 to 99 are new and the other
        // 3900 must equal the copy taken before.
        const int used = std::min(fileBytes, 4000);
        QCOMPARE(QByteArray(cells, used), data.left(used));
        QCOMPARE(QByteArray(cells + used, 4000 - used), QByteArray(old + used, 4000 - used));
    }

    void badLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.vkl" << "No such file or directory";
        QTest::newRow("directory") << "adir" << "Is a directory";
        // The empty reason means that the refusal carries no system message. Opening a FIFO for
        // reading normally waits for a writer, and /dev/zero never ends, so both must be turned
        // down by their type.
        QTest::newRow("FIFO") << "fifo" << "";
        QTest::newRow("character device") << "/dev/zero" << "";
    }
    void badLoads()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QDir(dir.path()).mkdir("adir");
        // Runs again for each row of data, and mkfifo fails if the name exists already.
        if (!QFile::exists(path("fifo")))
            QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
        const QString file = name.startsWith('/') ? name : path(name);
        Grid grid = Painted();
        QElapsedTimer timer;
        timer.start();
        const auto error = LoadGrid(file, grid);
        QVERIFY(error);
        QCOMPARE(error->kind, FileError::Kind::Open);
        QCOMPARE(error->reason, reason);
        // The grid passed in must be unchanged after a refused load.
        QVERIFY(grid == Painted());
    }

    void readFailingMidwayChangesNothing()
    {
        // The first 100 bytes arrive before the error, so a load that wrote straight into the grid
        // would leave 'x' in its first cells.
        FailingDevice device(100);
        Grid grid = Painted();
        const auto error = ReadGrid(device, grid);
        QVERIFY(error);
        QCOMPARE(error->kind, FileError::Kind::Read);
        QCOMPARE(error->reason, QString("Input/output error"));
        QVERIFY(grid == Painted());
    }

    void unwritableTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("parent is a file") << "plain.txt/pic.vkl";
        QTest::newRow("target is a directory") << "adir";
        QTest::newRow("missing folder") << "nofolder/pic.vkl";
    }
    void unwritableTargets()
    {
        QFETCH(QString, target);
        QVERIFY(WriteAll(path("plain.txt"), "keep"));
        QDir(dir.path()).mkpath("adir");
        // Listed after the setup, so that a new entry can only come from the failed save.
        const QStringList before = DirEntries(dir.path());
        const auto error = SaveGrid(path(target), Painted());
        QVERIFY(error);
        QCOMPARE(error->kind, FileError::Kind::Create);
        // The wording depends on which system call failed, so it is enough that there is some.
        QVERIFY(!error->reason.isEmpty());
        QCOMPARE(ReadAll(path("plain.txt")), QByteArray("keep"));
        QCOMPARE(DirEntries(dir.path()), before);
    }

    // Each kind of target a save may meet: saved, or refused with the old entry as it was.
    void saveTargets_data()
    {
        QTest::addColumn<QString>("kind");
        // Whether the save must succeed. The third column marks cases that have to hand a file or
        // link to another user or act as root.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("regular file") << "regular" << true << false;
        QTest::newRow("link to a regular file") << "link" << true << false;
        QTest::newRow("hard-linked file") << "hardlink" << true << false;
        QTest::newRow("FIFO") << "fifo" << false << false;
        QTest::newRow("socket") << "socket" << false << false;
        QTest::newRow("link to a device node") << "device" << false << false;
        QTest::newRow("file of another owner") << "owner" << true << true;
        QTest::newRow("link planted in a sticky folder") << "planted" << false << true;
        QTest::newRow("folder link planted in a sticky folder") << "planted folder" << false << true;
        QTest::newRow("own folder link in a sticky folder") << "own folder" << true << true;
    }
    void saveTargets()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs root to make another user's file");
        QTemporaryDir own;
        QDir folder(own.path());
        // True for "planted folder" and "own folder" but not for plain "planted", where the link
        // leads straight to a file.
        const bool viaFolder = kind.endsWith("folder");
        const QString target = own.filePath("pic.vkl");
        // Where the old picture really lies when the path goes through a link; for a hard link it
        // is the second name.
        const QString other = viaFolder ? own.filePath("victim/pic.vkl") : own.filePath("other.vkl");
        const QByteArray old = Pattern(4000, 3);
        auto native = [](const QString &p) { return QFile::encodeName(p); };
        if (kind == "regular" || kind == "hardlink" || kind == "owner") {
            // The old file then gets mode 0640, so that the check further down can tell whether a
            // save carried the mode over.
            QVERIFY(WriteAll(target, old));
            ::chmod(native(target).constData(), 0640);
        }
        if (kind == "link") {
            QVERIFY(WriteAll(other, old));
            QVERIFY(QFile::link(other, target));
        }
        if (kind == "hardlink")
            QCOMPARE(::link(native(target).constData(), native(other).constData()), 0);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(native(target).constData(), 0600), 0);
        if (kind == "socket") {
            // Binding creates the entry in the folder, and closing the socket leaves it there.
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The address was zeroed and one byte is held back, so the copied name always ends in
            // a zero.
            std::strncpy(addr.sun_path, native(target).constData(), sizeof addr.sun_path - 1);
            QCOMPARE(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
            ::close(s);
        }
        // Root gets a node of its own: a save that went wrong would replace /dev/null.
        const QString node = ::geteuid() == 0 ? own.filePath("null") : QString("/dev/null");
        if (kind == "device" && ::geteuid() == 0)
            QCOMPARE(::mknod(native(node).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        if (kind == "device")
            QVERIFY(QFile::link(node, target));
        if (kind == "owner")
            QCOMPARE(::chown(native(target).constData(), 65534, 65534), 0);
        // The path the save is given. From here on this variable hides the member function of the
        // same name.
        const QString path = kind == "planted" ? own.filePath("shared/pic.vkl")
                             : viaFolder       ? own.filePath("shared/evil/pic.vkl")
                                               : target;
        if (viaFolder) {
            // A link to a folder, in a world-writable sticky folder of root's: another user's, or our own.
            QVERIFY(folder.mkdir("shared") && folder.mkdir("victim"));
            // Set by chmod rather than at creation, because mkdir's mode is reduced by the umask.
            QCOMPARE(::chmod(native(own.filePath("shared")).constData(), 01777), 0);
            QVERIFY(WriteAll(other, old));
            ::chmod(native(other).constData(), 0640);
            // "evil" leads to the folder "victim", so saving to shared/evil/pic.vkl would reach
            // victim/pic.vkl.
            QVERIFY(QFile::link(own.filePath("victim"), own.filePath("shared/evil")));
            if (kind == "planted folder")
                QCOMPARE(::lchown(native(own.filePath("shared/evil")).constData(), 65534, 65534), 0);
        }
        if (kind == "planted") {
            // A world-writable sticky folder of root's, and another user's link in it.
            QVERIFY(folder.mkdir("shared"));
            QCOMPARE(::chmod(native(own.filePath("shared")).constData(), 01777), 0);
            QVERIFY(WriteAll(other, old));
            QVERIFY(QFile::link(other, path));
            QCOMPARE(::lchown(native(path).constData(), 65534, 65534), 0);
        }
        // lstat describes the entry itself and does not follow a link, so the comparison notices a
        // link that was replaced by a file.
        struct stat before {};
        ::lstat(native(path).constData(), &before);
        // Taken when the setup is complete, for the check at the end that no temporary name
        // remains.
        const QStringList entries = DirEntries(own.path());

        const auto error = SaveGrid(path, Painted());
        QCOMPARE(!error, saved);
        struct stat after {};
        ::lstat(native(path).constData(), &after);
        // The temporary grid lives until the end of this statement, and QByteArray has copied the
        // cells by then.
        const QByteArray painted(reinterpret_cast<const char *>(Painted().data()), 4000);
        if (saved) {
            QCOMPARE(ReadAll(path), painted);
            QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT); // a link stays a link
            // For a link, lstat reports the link's own mode, not the 0640 of a picture behind it.
            if (kind != "link")
                QCOMPARE(after.st_mode & 07777, mode_t(0640));
            if (kind == "owner")
                QCOMPARE(after.st_uid, uid_t(65534));
            if (kind == "hardlink")
                QCOMPARE(ReadAll(other), old); // the other name keeps the old picture
        } else {
            QCOMPARE(after.st_mode, before.st_mode);
            // An equal inode number shows that the entry was not replaced by a new one of the same
            // type.
            QCOMPARE(after.st_ino, before.st_ino);
            // The flag has to single out the two planted cases; other refusals must leave it
            // false.
            QCOMPARE(error->plantedLink, kind.startsWith("planted"));
            if (kind.startsWith("planted"))
                QCOMPARE(ReadAll(other), old);
            if (kind == "device") {
                struct stat null {};
                ::stat(native(node).constData(), &null);
                // Checks the node at the end of the link: a save that renamed a file over it would
                // leave a regular file there.
                QVERIFY(S_ISCHR(null.st_mode));
            }
        }
        QCOMPARE(DirEntries(own.path()), entries);
    }

    void hardLinksAndOwnersAreReported()
    {
        QTemporaryDir own;
        const QString target = own.filePath("pic.vkl");
        QVERIFY(WriteAll(target, "x"));
        ReplaceEffects effects;
        QVERIFY(!CheckTarget(target, &effects));
        // Counts hard links beyond the name being saved, so a file with one name has 0.
        QCOMPARE(effects.otherNames, 0);
        QVERIFY(!effects.ownerChanges);
        QVERIFY(QFile::link(target, own.filePath("alias"))); // a symbolic link is no other name
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(own.filePath("b")).constData()), 0);
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(own.filePath("c")).constData()), 0);
        // The check goes through the symbolic link to the file, which has three names by now: the
        // target, b and c. That leaves 2 others.
        QVERIFY(!CheckTarget(own.filePath("alias"), &effects));
        QCOMPARE(effects.otherNames, 2);
    }

    // In a folder that only grows, nothing can be replaced, and nothing is left.
    void appendOnlyFolderLeavesNothing()
    {
        QTemporaryDir own;
        const QString target = own.filePath("pic.vkl");
        QVERIFY(WriteAll(target, "old"));
        const QByteArray folder = QFile::encodeName(own.path());
        // Setting the attribute takes privileges and a file system that supports it. In such a
        // folder files can be created but not renamed or removed.
        if (QProcess::execute("chattr", {"+a", own.path()}) != 0)
            QSKIP("chattr +a is not supported here");
        const auto error = SaveGrid(target, Painted());
        // The listing is taken while the attribute still holds, so it shows what the save itself
        // left behind.
        const QStringList entries = DirEntries(own.path());
        // Lifted before the checks, because a failing QVERIFY returns at once and the temporary
        // folder could then not be deleted.
        QProcess::execute("chattr", {"-a", own.path()});
        QVERIFY(error);
        QCOMPARE(error->reason, QString::fromLocal8Bit(std::strerror(EPERM)));
        // A temporary file created here could not be taken away again, so the save must not leave
        // one behind.
        QCOMPARE(entries, QStringList{"pic.vkl"});
        QCOMPARE(ReadAll(target), QByteArray("old"));
    }

    // Run with a preloaded fixture that makes every sync fail with EIO.
    void failedSyncKeepsTheOldFile()
    {
        if (!qEnvironmentVariableIsSet("NFOPAINT_FAIL_SYNC"))
            QSKIP("needs the failing-sync fixture preloaded");
        QTemporaryDir own;
        const QString target = own.filePath("pic.vkl");
        const QByteArray old = Pattern(4000, 5);
        QVERIFY(WriteAll(target, old));
        Grid grid = Painted();
        Document doc(grid);
        // Gives the document a change that is not yet saved, so that the state after the failure
        // can be checked.
        doc.set({0, 0}, 219, StepKind::Paint);
        doc.endStep();
        const auto error = Save(doc, target);
        QVERIFY(error);
        QCOMPARE(error->kind, FileError::Kind::Write);
        QCOMPARE(error->reason, QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(ReadAll(target), old);
        QCOMPARE(DirEntries(own.path()), QStringList{"pic.vkl"});
        // A failed save must not adopt the new path or mark the change as saved, or the user could
        // close the document and lose it.
        QVERIFY(doc.path().isEmpty());
        QVERIFY(doc.isModified());
        // Bitmaps must report the failed sync too, and leave no new file when there was none
        // before.
        QVERIFY(SaveBmp(own.filePath("new.bmp"), NewCanvas({10, 18})).has_value());
        QCOMPARE(DirEntries(own.path()), QStringList{"pic.vkl"});
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("bitmap");
        QTest::newRow("grid") << false;
        QTest::newRow("bitmap") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, bitmap);
        QTemporaryDir own;
        const QString target = own.filePath(bitmap ? "pic.bmp" : "pic.vkl");
        const QByteArray old = Pattern(3000, 9);
        QVERIFY(WriteAll(target, old));
        // Declared outside the block so that the result outlives the limit.
        std::optional<FileError> error;
        {
            // The temporary file is cut off part way, as on a full disk.
            FileSizeLimit limit(bitmap ? 1000000 : 1500);
            // Both limits fall inside the new file: 1500 of 4000 bytes for a grid, 1000000 of
            // 2880054 for a bitmap. The limit holds for the whole process, so the block ends
            // before anything else is written.
            error = bitmap ? SaveBmp(target, NewCanvas({10, 18})) : SaveGrid(target, Painted());
        }
        QVERIFY(error);
        QCOMPARE(error->kind, FileError::Kind::Write);
        QVERIFY(!error->reason.isEmpty());
        QCOMPARE(ReadAll(target), old);
        QCOMPARE(DirEntries(own.path()), QStringList{QFileInfo(target).fileName()});
    }

    void bitmapHeaderAndPixels()
    {
        const auto atlas = SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96));
        QImage canvas = NewCanvas({10, 18});
        Grid g = Painted();
        RedrawGrid(g, canvas, *atlas, {10, 18});
        QVERIFY(!SaveBmp(path("pic.txt"), canvas)); // BMP whatever the extension
        const QByteArray b = ReadAll(path("pic.txt"));
        // 54 bytes of headers plus 800 * 900 pixels of 4 bytes each.
        QCOMPARE(b.size(), 2880054);
        // Reads little-endian values. The casts to quint8 matter because char may be signed: a
        // byte of 0xF2 would otherwise spread its sign over the upper bits.
        auto u16 = [&](int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        QCOMPARE(b.left(2), QByteArray("BM"));
        QCOMPARE(u32(2), 2880054u);
        QCOMPARE(u16(6), 0);
        QCOMPARE(u16(8), 0);
        // Pixels begin after the file header of 14 bytes and the info header of 40.
        QCOMPARE(u32(10), 54u);
        QCOMPARE(u32(14), 40u);
        QCOMPARE(u32(18), 800u);
        QCOMPARE(u32(22), 900u); // positive: bottom row first
        QCOMPARE(u16(26), 1);
        QCOMPARE(u16(28), 32);
        QCOMPARE(u32(30), 0u);
        QCOMPARE(u32(34), 2880000u);
        for (int at : {38, 42, 46, 50})
            QCOMPARE(u32(at), 0u);
        // Read back, the rows come out in order only if the bottom row was stored first.
        QImageReader reader(path("pic.txt"), "bmp");
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        // Also shows that the 32-bit pixels come back with their colours unchanged.
        QCOMPARE(back, canvas);
    }

    // A save killed between its temporary name and the rename leaves that
    // name; the next save of the same file removes such leftovers of ours.
    void leftoversOfAKilledSaveGo()
    {
        // A folder for this test alone; it hides the class member of the same name.
        QTemporaryDir dir;
        const QString pic = dir.filePath("pic.vkl");
        QVERIFY(!SaveGrid(pic, NewGrid()));
        // Leftovers have the form dot, file name, ".nfopaint-" and six characters.
        const QStringList old{".pic.vkl.nfopaint-AbC123", ".pic.vkl.nfopaint-zzzzzz"};
        // Each of these misses by one thing: too recent, eight characters instead of six, another
        // picture's name, no dot in front.
        const QStringList kept{".pic.vkl.nfopaint-fresh1", ".pic.vkl.nfopaint-toolong1", ".other.vkl.nfopaint-AbC123",
                               "pic.vkl.nfopaint-AbC123"};
        for (const QString &n : old + kept)
            QVERIFY(WriteAll(dir.filePath(n), "half a save"));
        // Killed saves are old; one under way now is not.
        for (const QString &n : old + kept)
            if (!n.contains("fresh")) {
                QFile f(dir.filePath(n));
                QVERIFY(f.open(QIODevice::ReadWrite));
                // Two minutes back counts as old. The file has to be open for setFileTime to work.
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
            }
        // This second save does the clearing; the first one ran before the leftovers existed.
        QVERIFY(!SaveGrid(pic, Painted()));
        for (const QString &n : old)
            QVERIFY2(!QFile::exists(dir.filePath(n)), qPrintable(n));
        for (const QString &n : kept)
            QVERIFY2(QFile::exists(dir.filePath(n)), qPrintable(n));
    }
};

// The tests need a core application but no window system, so this runs without a display.
QTEST_GUILESS_MAIN(TestGridFile)
#include "tst_gridfile.moc"
