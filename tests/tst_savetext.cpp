// A text file opened and saved through the document changes only in the
// lines whose cells changed: every real file of the fixtures, and files made
// to be hard.
#include "DocumentFiles.h"
#include "FileHelpers.h"
#include "SauceRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace nfo;

namespace {

QByteArray Comments(int lines)
{
    QByteArray block("COMNT");
    for (int i = 0; i < lines; ++i)
        block += QByteArray("a comment line").leftJustified(64, ' ');
    return block;
}

// Where a save may differ from the file: the SAUCE record's file size, when the file ends with one.
bool InFileSize(const QByteArray &file, qsizetype fromEnd)
{
    return file.size() >= 128 && file.mid(file.size() - 128, 7) == "SAUCE00" && fromEnd >= 128 - 94
           && fromEnd < 128 - 90;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Whether `saved` is `original` with one line's characters changed: the bytes
// that differ lie between two line ends of the original, and of the save.
bool OnlyOneLineDiffers(const QByteArray &original, const QByteArray &saved, QString &why)
{
    qsizetype head = 0;
    while (head < original.size() && head < saved.size() && original[head] == saved[head])
        ++head;
    qsizetype tail = 0;
    while (tail < original.size() - head && tail < saved.size() - head
           && (original[original.size() - 1 - tail] == saved[saved.size() - 1 - tail] || InFileSize(original, tail)))
        ++tail;
    if (head == original.size() && head == saved.size())
        return true;
    // Back to the start of the line, on to its end.
    while (head > 0 && !IsLineEnd(original[head - 1]))
        --head;
    for (const QByteArray *file : {&original, &saved}) {
        const QByteArray changed = file->mid(head, file->size() - tail - head);
        const qsizetype end = changed.indexOf('\n') >= 0 ? changed.indexOf('\n') : changed.indexOf('\r');
        if (end >= 0 && end + 1 < changed.size() && !IsLineEnd(changed[end + 1])) {
            why = QString("more than one line differs from offset %1: \"%2\"").arg(head).arg(QString::fromLatin1(changed.left(80)));
            return false;
        }
    }
    return true;
}

// A row of the file's own lines, and a code its first cell does not hold.
std::pair<int, std::uint8_t> CellToPaint(const Document &doc)
{
    const int lines = int(doc.textFormat()->source->lines.size());
    const int row = std::min(2, lines - 1);
    return {row, doc.Cells().at({row, 0}) == 'X' ? std::uint8_t('Y') : std::uint8_t('X')};
}

} // namespace

class TestSaveText : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        WriteAll(path, bytes);
        return path;
    }

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<QString>("path");
        const QString fixtures = QStringLiteral(NFOPAINT_FIXTURES);
        for (const char *folder : {"nfo", "screens", "corpus"}) {
            QDirIterator it(fixtures + '/' + folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.endsWith("README.md"))
                    QTest::newRow(qPrintable(QDir(fixtures).relativeFilePath(path))) << path;
            }
        }
        // Files made to be hard, each saved unchanged byte for byte.
        const QByteArray cp("\xC9\xCD\xBB\r\n\xBA hi \xBA\r\n");
        QTest::newRow("a 0x1A inside the text, text after it")
            << write("eof.nfo", "line one\r\nline two\r\n\x1A" "credits after the mark\r\nmore\r\n");
        QTest::newRow("a 0x1A inside the text, then a SAUCE record")
            << write("eofsauce.nfo", cp + "\x1A" "hidden\r\n" + "\x1A" + Sauce(0, 11));
        QTest::newRow("COMNT count 255, two lines")
            << write("comnt255.nfo", cp + "\x1A" + Comments(2) + Sauce(255, quint32(cp.size())));
        QTest::newRow("COMNT count 1, three lines")
            << write("comnt1.nfo", cp + "\x1A" + Comments(3) + Sauce(1, quint32(cp.size())));
        QTest::newRow("COMNT count 3, one line")
            << write("comnt3.nfo", cp + "\x1A" + Comments(1) + Sauce(3, quint32(cp.size())));
        QTest::newRow("UTF-8 with control codes")
            << write("ctl.txt", QByteArray("\xE2\x94\x80\xE2\x94\x80 \x1B[1mbold\x1B[0m\x07\x0C\x7F\r\n\xE2\x96\x88x\n"));
        QTest::newRow("10,001 lines") << write("tall.nfo", QByteArray("a line\r\n").repeated(10001));
        QTest::newRow("1,001 columns") << write("wide.nfo", QByteArray(1001, 'w') + "\r\nshort\r\n");
        QTest::newRow("characters code page 437 lacks")
            << write("FILE_ID.DIZ", QStringLiteral("mi\u0142y \u2500\u2500\r\nzwei\r\n").toUtf8());
        QTest::newRow("mixed line ends, trailing blanks, tabs, no last line end")
            << write("mixed.nfo", "a  \r\nb\t\tc\n\r\rd   \r\r\n\r\n  e");
        QTest::newRow("trailing blank lines") << write("blank.nfo", "text\r\n\r\n   \r\n\r\n");
        QTest::newRow("UTF-16 LE") << write("le.txt", QByteArray("\xFF\xFE" "a\0\r\0\n\0\x00\x25\r\0\n\0", 14));
        QTest::newRow("UTF-16 BE, a 0x1A inside")
            << write("be.txt", QByteArray("\xFE\xFF\0a\0\r\0\n\0\x1A\0z\0\n", 14));
        QTest::newRow("UTF-8 with a byte-order mark") << write("bom.txt", "\xEF\xBB\xBF\xE2\x96\x91x\r\n");
        QTest::newRow("empty") << write("empty.nfo", "");
    }
    void roundTrips()
    {
        QFETCH(QString, path);
        const QByteArray original = ReadAll(path);
        const QString copy = m_dir.filePath("copy-" + QFileInfo(path).fileName());
        QVERIFY(WriteAll(copy, original));
        Document doc;
        QVERIFY(!Load(doc, copy));
        QVERIFY(doc.textFormat() && doc.textFormat()->source);
        QVERIFY(!Save(doc, copy));
        QCOMPARE(ReadAll(copy), original);
        if (doc.textFormat()->source->lines.empty())
            return;

        // One cell of one line painted: that line differs, nothing else.
        const auto [row, code] = CellToPaint(doc);
        const std::uint8_t before = doc.Cells().at({row, 0});
        QVERIFY(doc.set({row, 0}, code, StepKind::Paint));
        doc.endStep();
        QVERIFY(!Save(doc, copy));
        const QByteArray saved = ReadAll(copy);
        QString why;
        if (!doc.textFormat()->source->macBinary)
            QVERIFY2(OnlyOneLineDiffers(original, saved, why), qPrintable(why));
        // The saved file reads back as the picture.
        Document back;
        QVERIFY(!Load(back, copy));
        QCOMPARE(int(back.Cells().at({row, 0})), int(code));

        // Painted back: the file as it was, byte for byte.
        QVERIFY(doc.set({row, 0}, before, StepKind::Paint));
        doc.endStep();
        QVERIFY(!Save(doc, copy));
        QCOMPARE(ReadAll(copy), original);
    }

    // A MacBinary file keeps its wrapper: the header's data length and checksum
    // follow the new text, and the resource fork stays.
    void macBinaryStaysWrapped()
    {
        const QString path = QStringLiteral(NFOPAINT_FIXTURES) + "/nfo/pns-wb2k.nfo";
        const QByteArray original = ReadAll(path);
        const QString copy = m_dir.filePath("mac.nfo");
        QVERIFY(WriteAll(copy, original));
        Document doc;
        QVERIFY(!Load(doc, copy));
        QVERIFY(doc.textFormat()->source->macBinary);
        for (int c = 0; c < 30; ++c)
            doc.set({1, c}, 'M', StepKind::Paint);
        doc.endStep();
        QVERIFY(!Save(doc, copy));
        const QByteArray saved = ReadAll(copy);
        auto length = [](const QByteArray &b) {
            return quint32(quint8(b[83])) << 24 | quint32(quint8(b[84])) << 16 | quint32(quint8(b[85])) << 8
                   | quint8(b[86]);
        };
        std::uint16_t crc = 0;
        for (int i = 0; i < 124; ++i) {
            crc ^= std::uint16_t(quint8(saved[i]) << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = std::uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        QCOMPARE(int(crc), quint8(saved[124]) << 8 | quint8(saved[125]));
        QCOMPARE(saved.left(83), original.left(83));
        const quint32 oldLength = length(original), newLength = length(saved);
        QVERIFY(newLength != oldLength);
        const qsizetype oldFork = 128 + (oldLength + 127) / 128 * 128, newFork = 128 + (newLength + 127) / 128 * 128;
        QVERIFY(original.size() > oldFork);
        QCOMPARE(saved.mid(newFork), original.mid(oldFork));
        QCOMPARE(saved.size() % 128, original.size() % 128);
        Document back;
        QVERIFY(!Load(back, copy));
        QVERIFY(back.Cells() == doc.Cells());
    }

    // Lines the user added go below the file's own in its usual line end; a
    // removed line is gone; the text after a 0x1A and the SAUCE block stay.
    void changedAndAddedLines()
    {
        const QString path = write("edit.nfo", "one\nTWO  \r\nthree\n\x1A" "kept\n\x1A" + Sauce(0, 20));
        Document doc;
        QVERIFY(!Load(doc, path));
        QCOMPARE(doc.textFormat()->source->lines.size(), std::size_t(3));
        doc.set({1, 0}, 't', StepKind::Paint);
        QVERIFY(doc.resize(80, 5));
        doc.set({4, 1}, 'f', StepKind::Paint);
        doc.endStep();
        QVERIFY(!Save(doc, path));
        QByteArray want = "one\ntWO\nthree\n\n f\n\x1A" "kept\n\x1A" + Sauce(0, 20);
        want[want.size() - 128 + 90] = char(18); // the text's size: the 18 bytes before the 0x1A
        QCOMPARE(ReadAll(path), want);
    }

    // A changed or added line ends as most of the file's lines do, a lone CR too.
    void changedLinesTakeTheUsualEnd_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("lone CRs") << QByteArray("one\rtwo\rthree\r") << QByteArray("One\rtwo\rthree\r\rx\r");
        QTest::newRow("mostly lone CRs") << QByteArray("one\r\ntwo\rthree\r") << QByteArray("One\rtwo\rthree\r\rx\r");
        QTest::newRow("LFs") << QByteArray("one\ntwo\n") << QByteArray("One\ntwo\n\n\nx\n");
        QTest::newRow("as many CRs as CR LFs") << QByteArray("one\rtwo\r\n") << QByteArray("One\r\ntwo\r\n\r\n\r\nx\r\n");
    }
    void changedLinesTakeTheUsualEnd()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        const QString path = write("ends.nfo", file);
        Document doc;
        QVERIFY(!Load(doc, path));
        doc.set({0, 0}, 'O', StepKind::Paint);
        QVERIFY(doc.resize(80, 5));
        doc.set({4, 0}, 'x', StepKind::Paint);
        doc.endStep();
        QVERIFY(!Save(doc, path));
        QCOMPARE(ReadAll(path), saved);
    }

    // Lines inserted or deleted move the others, which are still the file's
    // own: only the new line is written, and a deleted one is gone, the rest
    // byte for byte with their tabs, trailing blanks and own line ends.
    void linesInsertedAndDeletedKeepTheRest_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("inserted at the top") << true << 0 << QByteArray("\r\ntop\r\n\tTAB\r\n  trail  \n mid\r\r\nlast");
        QTest::newRow("inserted in the middle") << true << 2 << QByteArray("top\r\n\tTAB\r\n\r\n  trail  \n mid\r\r\nlast");
        QTest::newRow("inserted before the last") << true << 4 << QByteArray("top\r\n\tTAB\r\n  trail  \n mid\r\r\n\r\nlast");
        QTest::newRow("the first deleted") << false << 0 << QByteArray("\tTAB\r\n  trail  \n mid\r\r\nlast");
        QTest::newRow("one in the middle deleted") << false << 2 << QByteArray("top\r\n\tTAB\r\n mid\r\r\nlast");
        QTest::newRow("the last deleted") << false << 4 << QByteArray("top\r\n\tTAB\r\n  trail  \n mid\r\r\n");
    }
    void linesInsertedAndDeletedKeepTheRest()
    {
        QFETCH(bool, insert);
        QFETCH(int, row);
        QFETCH(QByteArray, saved);
        const QString path = write("moved.nfo", "top\r\n\tTAB\r\n  trail  \n mid\r\r\nlast");
        Document doc;
        QVERIFY(!Load(doc, path));
        QCOMPARE(int(insert ? doc.insertLine(row) : doc.deleteLine(row)), int(LineEdit::Done));
        QVERIFY(!LineLossText(doc.Cells(), doc.textFormat()));
        QVERIFY(!Save(doc, path));
        QCOMPARE(ReadAll(path), saved);
    }

    // A line with ANSI codes keeps them while it is untouched.
    void ansiLinesKeptUnlessChanged()
    {
        const QString path = write("ansi.nfo", "a\x1B[5Cb\x1B[0m\r\nplain\r\n");
        Document doc;
        QVERIFY(!Load(doc, path));
        QCOMPARE(int(doc.Cells().at({0, 6})), int('b'));
        doc.set({1, 4}, 'N', StepKind::Paint);
        doc.endStep();
        QVERIFY(!Save(doc, path));
        QCOMPARE(ReadAll(path), QByteArray("a\x1B[5Cb\x1B[0m\r\nplaiN\r\n"));
    }

    // What a changed line would lose is named; an untouched line loses nothing.
    void lossesOfChangedLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("loss");
        QTest::newRow("wide") << QByteArray(1001, 'w') + "\nx\n" << "Line 1 is longer than 1000 columns";
        QTest::newRow("unmapped") << QStringLiteral("mi\u0142y \u2500\nx\n").toUtf8()
                                  << "Line 1 has characters that code page 437 lacks";
        QTest::newRow("controls in UTF-8") << QByteArray("\xE2\x94\x80\x07\x1B\nx\n") << "Line 1 has control characters";
        QTest::newRow("code page 437 bytes are themselves") << QByteArray("\xCD\x07\x1B\nx\n") << QString();
        QTest::newRow("ANSI codes") << QByteArray("\xCD\x1B[1;33m\xCD\x1B[0m\nx\n")
                                    << "Line 1 held ANSI escape codes (colours, cursor moves)";
    }
    void lossesOfChangedLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, loss);
        Document doc;
        QVERIFY(!Load(doc, write("loss.nfo", bytes)));
        doc.set({1, 0}, 'y', StepKind::Paint);
        doc.endStep();
        QVERIFY(!LineLossText(doc.Cells(), doc.textFormat()));
        doc.set({0, 2}, 'z', StepKind::Paint);
        doc.endStep();
        const auto said = LineLossText(doc.Cells(), doc.textFormat());
        QCOMPARE(bool(said), !loss.isEmpty());
        if (said)
            QVERIFY2(said->startsWith(loss), qPrintable(*said));
    }

    // The note about a 0x1A that ends the text names its line and the bytes after it.
    void theTextsEndIsTold()
    {
        const TextBlock b = DecodeTextFile(std::string("a\r\nb\r\n\x1A" "54 bytes\r\n", 17));
        QCOMPARE(b.endMarkLine, 3);
        QCOMPARE(int(b.bytesAfterEnd), 10);
        const TextBlock marked = DecodeTextFile(std::string("a\r\nb") + "\x1A" + Sauce(0, 4).toStdString());
        QCOMPARE(marked.endMarkLine, -1);
        QCOMPARE(int(marked.bytesAfterEnd), 0);
    }
};

QTEST_APPLESS_MAIN(TestSaveText)
#include "tst_savetext.moc"
