// The recovery journal: a session's steps read back and made again, cell for
// cell with their undo; a journal cut anywhere in its last record gives the
// steps before it; a damaged or foreign step is never made.
#include "Document.h"
#include "Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

using namespace nfo;

namespace {

std::span<const std::uint8_t> Bytes(const std::string &s)
{
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

// A session's journal, built as the window builds it, with the picture
// after each record.
struct Session {
    Document doc;
    std::string journal = JournalHeader();
    std::vector<std::size_t> ends; // where each record after the start ends
    std::vector<Grid> after;       // the picture then

    explicit Session(const Grid &start)
    {
        doc.openGrid(start, QString());
        journal += StartRecord({QString(), std::nullopt, false, start});
        QObject::connect(&doc, &Document::stepRecorded, [this] { add(StepRecord(doc.history().lastApplied())); });
        QObject::connect(&doc, &Document::walked,
                         [this](bool back) { add(MarkRecord(back ? JournalRecord::Undo : JournalRecord::Redo)); });
    }
    void add(const std::string &record)
    {
        journal += record;
        ends.push_back(journal.size());
        after.push_back(doc.Cells());
    }
    // Some of everything: strokes, a fill, flips, a new size, lines and columns, undo and redo.
    void play()
    {
        doc.set({1, 1}, 'a', StepKind::Paint);
        doc.set({1, 2}, 'b', StepKind::Paint);
        doc.endStep();
        Edit fill;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 30; ++c)
                fill.put(doc.Cells(), {r, c}, 176);
        doc.commit(fill, StepKind::Fill);
        QCOMPARE(doc.fill({22, 50}, false, 177, StepKind::Fill), 80 * 25 - 20 * 30);
        QVERIFY(doc.flip({0, 24, 0, 40}, Axis::Horizontal));
        QVERIFY(doc.flip({15, 24, 3, 70}, Axis::Vertical));
        QVERIFY(doc.resize(90, 30));
        doc.set({28, 89}, 'z', StepKind::Paint);
        doc.endStep();
        QCOMPARE(int(doc.insertLine(3)), int(LineEdit::Done));
        QCOMPARE(int(doc.deleteColumn(0, 0, 29)), int(LineEdit::Done));
        doc.undo();
        doc.undo();
        doc.redo();
        doc.set({0, 0}, 'q', StepKind::Paint);
        doc.endStep();
    }
};

// The journal made again in a new document: how many records it made.
int Replay(const JournalContents &contents, Document &doc)
{
    doc.openGrid(contents.start->picture, QString());
    return ReplayJournal(contents, doc);
}

Grid Start()
{
    Grid g(80, 25);
    g[0][0] = 'S';
    return g;
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void aSessionIsMadeAgain()
    {
        Session s(Start());
        s.play();
        const JournalContents back = ReadJournal(Bytes(s.journal));
        QVERIFY(back.start);
        QVERIFY(back.start->picture == Start());
        QCOMPARE(back.entries.size(), s.ends.size());
        QCOMPARE(back.unreadBytes, std::size_t(0));
        Document doc;
        QCOMPARE(Replay(back, doc), int(s.ends.size()));
        QVERIFY(doc.Cells() == s.doc.Cells());
        QVERIFY(doc.isModified());
        // The steps are undoable as they were: back to the start, and the one undone still to redo.
        while (doc.canUndo())
            doc.undo();
        QVERIFY(doc.Cells() == Start());
        QVERIFY(!doc.isModified());
    }

    // A journal left by the build before runs grew past 256 cells: its
    // runs read as they did, and the session is made again.
    void aJournalOfTheBuildBeforeIsMadeAgain()
    {
        QFile file(NFOPAINT_JOURNALS "/session-7c12cec.journal");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const JournalContents back = ReadJournal({reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                                  std::size_t(bytes.size())});
        QVERIFY(back.start);
        QCOMPARE(back.unreadBytes, std::size_t(0));
        // The fill's runs of three rows each fill most of the byte their length then had.
        int longest = 0;
        for (const JournalEntry &entry : back.entries)
            for (const CellChange &c : entry.step)
                longest = c.isShape() ? longest : std::max(longest, c.count());
        QCOMPARE(longest, 240);
        Session s(Start());
        s.play();
        QCOMPARE(back.entries.size(), s.ends.size());
        Document doc;
        QCOMPARE(Replay(back, doc), int(s.ends.size()));
        QVERIFY(doc.Cells() == s.doc.Cells());
        while (doc.canUndo())
            doc.undo();
        QVERIFY(doc.Cells() == Start());
    }

    // Cut at every byte of its last record, the journal gives every step
    // before it, and the picture after the one before.
    void cutAnywhereInItsLastRecord()
    {
        Session s(Start());
        s.play();
        const std::size_t last = s.ends[s.ends.size() - 2], end = s.ends.back();
        for (std::size_t cut = last; cut < end; ++cut) {
            const JournalContents back = ReadJournal(Bytes(s.journal.substr(0, cut)));
            QCOMPARE(back.entries.size(), s.ends.size() - 1);
            QCOMPARE(back.unreadBytes, cut - last);
            Document doc;
            Replay(back, doc);
            QVERIFY2(doc.Cells() == s.after[s.after.size() - 2], qPrintable(QString::number(cut)));
        }
        // A byte changed in the middle: the records before it, and no more.
        std::string damaged = s.journal;
        damaged[s.ends[2] + 6] ^= 0x40;
        const JournalContents back = ReadJournal(Bytes(damaged));
        QCOMPARE(back.entries.size(), std::size_t(3));
        QCOMPARE(back.unreadBytes, damaged.size() - s.ends[2]);
        // Another program's file, or another version's: nothing is taken from it.
        QVERIFY(!ReadJournal(Bytes("NFOPJRN9" + s.journal.substr(8))).start);
        QVERIFY(!ReadJournal(Bytes(std::string("hello"))).start);
    }

    // A step whose cells lie outside the picture, with a good CRC, is not made.
    void aStepThatDoesNotFitIsRefused()
    {
        Document doc;
        doc.openGrid(Grid(10, 10), QString());
        const CellChange outside = CellChange(100, BlankChar, 'x').startingStep(StepKind::Paint);
        QVERIFY(!doc.replay(std::span(&outside, 1)));
        const CellChange wrongSize = CellChange::shape({ShapeOp::SizeFrom, 80, 50}).startingStep(StepKind::Resize);
        QVERIFY(!doc.replay(std::span(&wrongSize, 1)));
        QVERIFY(doc.Cells() == Grid(10, 10));
        QVERIFY(!doc.canUndo());
        const JournalContents back = ReadJournal(Bytes(JournalHeader() + StartRecord({{}, {}, false, Grid(10, 10)})
                                                       + StepRecord(std::span(&outside, 1))));
        QCOMPARE(Replay(back, doc), 0);
    }

    // The file: written from its own thread, locked while its writer lives,
    // left behind by one that dies, taken away by remove().
    void theFileOnDisk()
    {
        QTemporaryDir dir;
        qputenv("XDG_STATE_HOME", dir.path().toLocal8Bit());
        const QString folder = JournalFolder();
        QCOMPARE(folder, dir.filePath("nfopaint"));
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
        Session s(Start());
        s.play();
        QString left;
        {
            JournalWriter writer(folder);
            QVERIFY(writer.ok());
            writer.append(JournalStart{QString(), std::nullopt, false, Start()});
            // The session's records after its start, as they came.
            const std::size_t first = JournalHeader().size() + StartRecord({QString(), std::nullopt, false, Start()}).size();
            for (std::size_t i = 0; i < s.ends.size(); ++i)
                writer.append(s.journal.substr(i ? s.ends[i - 1] : first, s.ends[i] - (i ? s.ends[i - 1] : first)));
            writer.flush();
            QVERIFY(FindOrphanJournals(folder).empty()); // its writer is alive
            left = writer.path();
            QCOMPARE(QFileInfo(left).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        }
        std::vector<OrphanJournal> found = FindOrphanJournals(folder);
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].path(), left);
        const JournalContents back = found[0].read();
        QCOMPARE(back.entries.size(), s.ends.size());
        Document doc;
        Replay(back, doc);
        QVERIFY(doc.Cells() == s.doc.Cells());
        // While one editor offers it, another does not see it.
        QVERIFY(FindOrphanJournals(folder).empty());
        found[0].discard();
        QVERIFY(!QFile::exists(left));
        JournalWriter removed(folder);
        removed.append(MarkRecord(JournalRecord::Undo));
        removed.remove();
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }

    // A thousand one-cell strokes fit in 64 kB.
    void oneCellStepsAreSmall()
    {
        Session s(Start());
        for (int i = 0; i < 1000; ++i) {
            s.doc.set({i % 25, i % 80}, std::uint8_t(33 + i % 90), StepKind::Paint);
            s.doc.endStep();
        }
        QVERIFY2(s.journal.size() <= 64 * 1024, qPrintable(QString::number(s.journal.size())));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
