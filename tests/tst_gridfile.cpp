#include "FileHelpers.h"
#include "BmpWriter.h"
#include "Drawing.h"
#include "GridFile.h"
#include "TerminalFont.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace nfo;

namespace {

QByteArray Pattern(int n, int seed = 1)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed * 13) & 0xFF);
    return b;
}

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
    explicit FailingDevice(qint64 goodBytes) : m_good(goodBytes) { open(ReadOnly | Unbuffered); }

protected:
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
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit r = m_old;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

QStringList DirEntries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestGridFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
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
        expected[162] = char(219);
        expected[3999] = char(205);
        QCOMPARE(bytes, expected);
    }

    void saveOverLongerFile()
    {
        QVERIFY(WriteAll(path("long.vkl"), Pattern(10000)));
        QVERIFY(!SaveGrid(path("long.vkl"), Painted()));
        QCOMPARE(ReadAll(path("long.vkl")).size(), 4000);
    }

    void loads_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::newRow("empty") << 0;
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
        QTest::newRow("FIFO") << "fifo" << "";
        QTest::newRow("character device") << "/dev/zero" << "";
    }
    void badLoads()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QDir(dir.path()).mkdir("adir");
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
        QVERIFY(grid == Painted());
    }

    void readFailingMidwayChangesNothing()
    {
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
        const QStringList before = DirEntries(dir.path());
        const auto error = SaveGrid(path(target), Painted());
        QVERIFY(error);
        QCOMPARE(error->kind, FileError::Kind::Create);
        QVERIFY(!error->reason.isEmpty());
        QCOMPARE(ReadAll(path("plain.txt")), QByteArray("keep"));
        QCOMPARE(DirEntries(dir.path()), before);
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
        std::optional<FileError> error;
        {
            // The temporary file is cut off part way, as on a full disk.
            FileSizeLimit limit(bitmap ? 1000000 : 1500);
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
        QCOMPARE(b.size(), 2880054);
        auto u16 = [&](int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        QCOMPARE(b.left(2), QByteArray("BM"));
        QCOMPARE(u32(2), 2880054u);
        QCOMPARE(u16(6), 0);
        QCOMPARE(u16(8), 0);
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
        QCOMPARE(back, canvas);
    }
};

QTEST_GUILESS_MAIN(TestGridFile)
#include "tst_gridfile.moc"
