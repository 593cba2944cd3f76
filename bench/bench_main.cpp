// In-process figures, each next to its floor measured in the same run.
#include "PaintSpy.h"
#include "Application.h"
#include "BmpWriter.h"
#include "CanvasRenderer.h"
#include "CellFonts.h"
#include "Find.h"
#include "Lettering.h"
#include "PngWriter.h"
#include "Recovery.h"
#include "Cp437.h"
#include "Document.h"
#include "Drawing.h"
#include "EmbeddedFont.h"
#include "GridFile.h"
#include "ImageView.h"
#include "TerminalFont.h"
#include "TextCodec.h"
#include "UFrame1.h"
#include "UMain.h"
#include "WindowPart.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <zlib.h>

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

using namespace nfo;

namespace {

constexpr CellSize Cs{10, 18};

const GlyphAtlas &Atlas()
{
    static auto atlas = SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96));
    return *atlas;
}

// A realistic picture: mostly blanks, with shades, blocks and box lines.
// A third of the cells shades, at random; 80 x 50 unless told.
Grid MixedGrid(int width = GridCols, int height = GridRows)
{
    std::mt19937 rng(42);
    Grid g(width, height);
    for (std::size_t i = 0; i < g.size(); ++i)
        if (rng() % 3 == 0)
            g.data()[i] = std::uint8_t(176 + rng() % 48);
    return g;
}

QString TempPath(const char *name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// Times a figure and its floor in turn, iteration by iteration, the order
// swapped each time. This machine's speed wanders by half within a second, so
// only a figure and a floor timed that close together see the same machine.
// Reports each one's time per iteration and the ratio of the two.
// `tidy` runs after each pair, outside the timing.
struct NoTidy {
    void operator()() const {}
};
template<typename Floor, typename Figure, typename Tidy = NoTidy>
void InTurn(benchmark::State &state, Floor &&floor, Figure &&figure, Tidy &&tidy = {})
{
    using Clock = std::chrono::steady_clock;
    Clock::duration floorTime{}, figureTime{};
    const auto timed = [](auto &body, Clock::duration &sum) {
        const auto start = Clock::now();
        body();
        benchmark::ClobberMemory();
        sum += Clock::now() - start;
    };
    bool figureFirst = false;
    for (auto _ : state) {
        if (figureFirst) {
            timed(figure, figureTime);
            timed(floor, floorTime);
        } else {
            timed(floor, floorTime);
            timed(figure, figureTime);
        }
        tidy();
        figureFirst = !figureFirst;
    }
    const double n = double(state.iterations());
    const auto ns = [](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); };
    state.counters["floor_ns"] = ns(floorTime) / n;
    state.counters["figure_ns"] = ns(figureTime) / n;
    state.counters["ratio"] = ns(figureTime) / ns(floorTime);
}

void SaveGridBytes(const QString &path, const std::string &bytes)
{
    WriteFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The floor of a save: the same bytes written to a new file, synced when
// asked as a save is, its folder too.
struct PlainFile {
    explicit PlainFile(const char *name)
        : path(TempPath(name)), native(path.toLocal8Bit()),
          folder(::open(QFileInfo(path).absolutePath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY))
    {
    }
    ~PlainFile() { ::close(folder); }
    void write(const QByteArray &data, bool sync) const
    {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        benchmark::DoNotOptimize(::write(fd, data.constData(), size_t(data.size())));
        if (sync)
            ::fsync(fd);
        ::close(fd);
        if (sync)
            ::fsync(folder);
    }
    void remove() const { ::unlink(native.constData()); }

    const QString path;
    const QByteArray native;
    const int folder;
};

void PlainWrite(benchmark::State &state, const char *name, const QByteArray &data, bool sync)
{
    const PlainFile file(name);
    for (auto _ : state) {
        file.write(data, sync);
        state.PauseTiming();
        file.remove();
        state.ResumeTiming();
    }
}

// A save in turn with its floor, the same bytes written plainly and synced.
// Both write names that are new; the files go outside the timing.
template<typename Save>
void SaveInTurn(benchmark::State &state, const char *name, const QByteArray &bytes, Save save)
{
    const PlainFile plain("plain-in-turn"), saved(name);
    InTurn(state, [&] { plain.write(bytes, true); }, [&] { benchmark::DoNotOptimize(save(saved.path)); },
           [&] {
               plain.remove();
               saved.remove();
           });
}

// A save timed as its floor is: onto a new name, the old file taken away outside the timing.
template<typename Save>
void SaveAnew(benchmark::State &state, const QString &path, Save save)
{
    const QByteArray native = path.toLocal8Bit();
    for (auto _ : state) {
        benchmark::DoNotOptimize(save(path));
        state.PauseTiming();
        ::unlink(native.constData());
        state.ResumeTiming();
    }
}

// The floor of the figures that repaint the whole picture: RedrawGrid of a
// mixed picture into a canvas of its own.
struct RedrawFloor {
    Grid grid = MixedGrid();
    QImage canvas = NewCanvas(Cs);
    void operator()() { RedrawGrid(grid, canvas, Atlas(), Cs); }
};

// RedrawGrid of a mixed picture, in turn with a memcpy of a frame of the same size.
void BM_RedrawGridInTurn(benchmark::State &state)
{
    RedrawFloor redraw;
    QImage a = NewCanvas(Cs), b = NewCanvas(Cs);
    InTurn(state, [&] { std::memcpy(b.bits(), a.constBits(), size_t(a.sizeInBytes())); }, redraw);
}
BENCHMARK(BM_RedrawGridInTurn);

// A cell takes a few nanoseconds, about what reading the clock takes: cells
// are timed in turn with their floor 64 at a time, and reported one by one.
constexpr int CellsATurn = 64;

// The plain copy that a cell stands for, 64 at a time: base pointer, stride
// and block read once.
struct BlockCopies {
    QImage canvas = NewCanvas(Cs);
    std::vector<std::uint32_t> block = std::vector<std::uint32_t>(10 * 18, 0);
    template<typename Place>
    void operator()(Place place)
    {
        uchar *const bits = canvas.bits();
        const qsizetype bpl = canvas.bytesPerLine();
        const std::uint32_t *const src = block.data();
        for (int k = 0; k < CellsATurn; ++k) {
            const auto [x, y] = place();
            uchar *dst = bits + y * bpl + x * 4;
            for (int r = 0; r < 18; ++r, dst += bpl)
                std::memcpy(dst, src + r * 10, 40);
            benchmark::ClobberMemory();
        }
    }
};

void PerCell(benchmark::State &state)
{
    for (const char *name : {"floor_ns", "figure_ns"})
        state.counters[name].value /= CellsATurn;
}

// PaintCell across the canvas, a glyph at a time, in turn with the same
// block copies to a canvas of their own.
void BM_PaintCell(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    BlockCopies copies;
    int i = 0, j = 0;
    InTurn(state, [&] {
        copies([&j] {
            const int c = j++;
            return std::pair((c % 80) * 10, ((c / 80) % 50) * 18);
        });
    }, [&] {
        for (int k = 0; k < CellsATurn; ++k, ++i) {
            PaintCell((i % 80) * 10 + 3, ((i / 80) % 50) * 18 + 4, canvas, std::uint8_t(176 + i % 48), Atlas(), Cs);
            benchmark::ClobberMemory();
        }
    });
    PerCell(state);
}
BENCHMARK(BM_PaintCell);

// The same cell over and over: the glyph and its target stay in the cache.
void BM_PaintCellHot(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    BlockCopies copies;
    InTurn(state, [&] { copies([] { return std::pair(20, 36); }); }, [&] {
        for (int k = 0; k < CellsATurn; ++k) {
            PaintCell(25, 40, canvas, 219, Atlas(), Cs);
            benchmark::ClobberMemory();
        }
    });
    PerCell(state);
}
BENCHMARK(BM_PaintCellHot);

// Sends mouse events straight to one widget. The global position is worked
// out once: mapping it per event would cost the harness more than the handler
// it measures.
struct MouseTarget {
    QWidget *widget;
    QPointF globalOffset;
    explicit MouseTarget(QWidget *w) : widget(w)
    {
        w->window()->show();
        QCoreApplication::processEvents();
        globalOffset = w->mapToGlobal(QPointF(0, 0));
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), QPointF(p) + globalOffset, b, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
    // The i-th press walks the canvas cell by cell.
    void press(int i)
    {
        send(QEvent::MouseButtonPress, {(i % 80) * 10 + 5, ((i / 80) % 50) * 18 + 5}, Qt::LeftButton, Qt::LeftButton);
    }
    // A press, a move into each further cell of a row (0 unless given), and a release.
    void stroke(Qt::MouseButton button = Qt::LeftButton, int row = 0)
    {
        const int y = row * 18 + 5;
        send(QEvent::MouseButtonPress, {5, y}, button, button);
        for (int c = 1; c < 80; ++c)
            send(QEvent::MouseMove, {c * 10 + 5, y}, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, {795, y}, button, Qt::NoButton);
    }
};

struct Editor {
    std::unique_ptr<TForm1> form{UMain::CreateForm()};
    MouseTarget canvas{form->frame()->img};

    // The mixed picture, as one step, and on the canvas.
    void paintMixed()
    {
        const Grid g = MixedGrid();
        for (int r = 0; r < GridRows; ++r)
            for (int c = 0; c < GridCols; ++c)
                form->document().set({r, c}, g[r][c], StepKind::Paint);
        form->document().endStep();
        form->RedrawGrid();
    }
    // A click of the left button on the canvas.
    void click(QPoint at)
    {
        canvas.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        canvas.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

// A widget that does nothing with the events: what Qt itself spends delivering them.
struct IdleWidget {
    QWidget widget;
    MouseTarget target{Sized(&widget)};
    static QWidget *Sized(QWidget *w)
    {
        w->resize(800, 900);
        return w;
    }
};

void BM_MousePress(benchmark::State &state)
{
    Editor e;
    PaintSpy spy;
    e.canvas.widget->installEventFilter(&spy);
    e.canvas.send(QEvent::MouseButtonPress, {25, 40}, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    e.canvas.widget->removeEventFilter(&spy);
    const QRect repainted = spy.painted.boundingRect();
    // Sixteen presses a turn: one alone is too short to time by the clock.
    IdleWidget idle;
    QImage canvas = NewCanvas(Cs);
    int i = 0, j = 0;
    InTurn(state, [&] {
        for (int n = 0; n < 16; ++n, ++j) {
            idle.target.press(j);
            PaintCell((j % 80) * 10 + 5, ((j / 80) % 50) * 18 + 5, canvas, std::uint8_t(176 + j % 2), Atlas(), Cs);
        }
    }, [&] {
        for (int n = 0; n < 16; ++n, ++i) {
            // Each pass over the canvas in the other code, so that every press changes its cell.
            if (i % GridBytes == 0)
                e.form->setCurrentChar(std::uint8_t(176 + i / GridBytes % 2));
            e.canvas.press(i);
        }
    });
    state.counters["repaint_w"] = repainted.width();
    state.counters["repaint_h"] = repainted.height();
}
BENCHMARK(BM_MousePress);

void BM_PressDispatch(benchmark::State &state)
{
    IdleWidget idle;
    int i = 0;
    for (auto _ : state)
        idle.target.press(i++);
}
BENCHMARK(BM_PressDispatch);

// An 80-cell stroke across row 0 of the editor's canvas, in two codes in turn.
struct EditorStroke {
    Editor e;
    int i = 0;
    // Painted, then blanked by the middle button: every stroke changes its cells.
    void operator()() { e.canvas.stroke(i++ % 2 ? Qt::MiddleButton : Qt::LeftButton); }
};

// The 80 PaintCells that such a stroke draws, into a canvas of their own.
struct PaintCells80 {
    QImage canvas = NewCanvas(Cs);
    int i = 0;
    void operator()()
    {
        for (int c = 0; c < 80; ++c)
            PaintCell(c * 10 + 5, 5, canvas, std::uint8_t(176 + i % 2), Atlas(), Cs);
        ++i;
    }
};

// Against Qt's delivery of the same events to a bare top-level widget, + 80 PaintCell.
void BM_Stroke80(benchmark::State &state)
{
    EditorStroke stroke;
    IdleWidget idle;
    PaintCells80 cells;
    InTurn(state, [&] {
        idle.target.stroke();
        cells();
    }, stroke);
}
BENCHMARK(BM_Stroke80);

// With the history recording, against the same strokes not recording.
void BM_Stroke80Recording(benchmark::State &state)
{
    EditorStroke stroke;
    Document &doc = stroke.e.form->document();
    InTurn(state, [&] {
        doc.setRecording(false);
        stroke();
    }, [&] {
        doc.setRecording(true);
        stroke();
    });
}
BENCHMARK(BM_Stroke80Recording);

// A stroke of 80 cells in half blocks, against the same pen stroke in whole
// cells, in the same editor, each in turn.
void BM_Stroke80HalfBlocks(benchmark::State &state)
{
    EditorStroke stroke;
    QAction *half = stroke.e.form->findChild<QAction *>("HalfBlocks1");
    InTurn(state, [&] {
        if (half->isChecked())
            half->trigger();
        stroke();
    }, [&] {
        if (!half->isChecked())
            half->trigger();
        stroke();
    });
}
BENCHMARK(BM_Stroke80HalfBlocks);

// With the recovery journal kept, against the same strokes in an editor
// whose journal is off (its folder could not be made, which turns it off).
void BM_Stroke80Journal(benchmark::State &state)
{
    const QByteArray kept = qgetenv("XDG_STATE_HOME");
    QTemporaryDir state_;
    QFile blocker(state_.filePath("not a folder"));
    blocker.open(QIODevice::WriteOnly);
    qputenv("XDG_STATE_HOME", blocker.fileName().toLocal8Bit());
    EditorStroke off;
    off();
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    EditorStroke on;
    InTurn(state, off, on);
    auto *journal = on.e.form->findChild<RecoveryJournal *>();
    journal->flush();
    state.counters["journal_bytes_per_stroke"] = double(QFileInfo(journal->path()).size()) / double(on.i);
    qputenv("XDG_STATE_HOME", kept);
}
BENCHMARK(BM_Stroke80Journal);

// Undo and redo, in turn, of one step that changed all 4000 cells.
void BM_UndoWholeGrid(benchmark::State &state)
{
    Editor e;
    Document &doc = e.form->document();
    const Grid g = MixedGrid();
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridCols; ++c)
            doc.set({r, c}, g[r][c] == BlankChar ? std::uint8_t(219) : g[r][c], StepKind::Paint);
    doc.endStep();
    int i = 0;
    InTurn(state, RedrawFloor{}, [&] {
        if (i++ % 2)
            doc.redo();
        else
            doc.undo();
    });
}
BENCHMARK(BM_UndoWholeGrid);

// What 100,000 one-cell steps hold (the history's capacity), next to their cells' own size.
void BM_HistoryMemory(benchmark::State &state)
{
    std::size_t used = 0;
    for (auto _ : state) {
        Grid g = NewGrid();
        Document doc(g);
        for (int i = 0; i < 100000; ++i) {
            doc.set({(i / GridCols) % GridRows, i % GridCols}, std::uint8_t(176 + (i / GridBytes) % 2),
                    StepKind::Paint);
            doc.endStep();
        }
        used = doc.history().capacityBytes();
    }
    state.counters["heap_bytes"] = double(used);
    state.counters["cell_bytes"] = double(100000 * sizeof(CellChange));
}
BENCHMARK(BM_HistoryMemory)->Iterations(1);

// Vertical box lines through the top rows, every fourth column, for a stroke to cross.
void DrawLinesToJoin(Document &doc)
{
    for (int c = 2; c < 80; c += 4)
        for (int r = 0; r < 3; ++r)
            doc.set({r, c}, 179, StepKind::Paint);
    doc.endStep();
}

// A stroke of 80 cells along row 1 across 20 vertical lines, in single and
// double in turn, with the joining pen on (1) or off (0).
void BM_JoiningStroke(benchmark::State &state)
{
    Editor e;
    DrawLinesToJoin(e.form->document());
    int i = 0;
    const auto stroke = [&](bool join) {
        Part<QAction>(*e.form, "Join1")->setChecked(join);
        e.form->setCurrentChar(i++ % 2 ? 205 : 196);
        e.canvas.stroke(Qt::LeftButton, 1);
    };
    InTurn(state, [&] { stroke(false); }, [&] { stroke(true); });
}
BENCHMARK(BM_JoiningStroke);

// An editor of a picture of 1,000 x 10,000 cells, with vertical box lines
// through its top rows for a joined shape or stroke to meet.
struct TallEditor : Editor {
    explicit TallEditor(int cols = MaxCols, int rows = MaxRows)
    {
        form->resizePicture(cols, rows);
        DrawLinesToJoin(form->document());
    }
};

// A box frame from the first cell to column 998, row 9,998 of the tall
// picture, its far corner dragged one cell to and fro: with Join lines on
// (figure), and the same with it off in another window (floor).
void BM_JoinedFrameTall(benchmark::State &state)
{
    TallEditor plain, joined;
    const auto start = [](TallEditor &e, bool join) {
        Part<QAction>(*e.form, "Join1")->setChecked(join);
        Part<QAction>(*e.form, "Frame1")->trigger();
        e.form->setCurrentChar(205);
        e.canvas.send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    };
    start(plain, false);
    start(joined, true);
    const QPoint corners[] = {{998 * 10 + 5, 9998 * 18 + 5}, {997 * 10 + 5, 9998 * 18 + 5}};
    int i = 0, j = 0;
    InTurn(state, [&] { plain.canvas.send(QEvent::MouseMove, corners[i++ % 2], Qt::NoButton, Qt::LeftButton); },
           [&] { joined.canvas.send(QEvent::MouseMove, corners[j++ % 2], Qt::NoButton, Qt::LeftButton); });
    state.counters["frame_cells"] = 2 * (999 + 9999) - 4;
}
BENCHMARK(BM_JoinedFrameTall)->Unit(benchmark::kMillisecond);

// The joining stroke of 80 cells along row 1 across the lines, on the tall
// picture (figure) and on a new 80 x 50 one (floor).
void BM_JoiningStrokeTall(benchmark::State &state)
{
    TallEditor small(GridCols, GridRows), tall;
    int i = 0;
    const auto stroke = [&i](TallEditor &e) {
        Part<QAction>(*e.form, "Join1")->setChecked(true);
        e.form->setCurrentChar(i++ / 2 % 2 ? 205 : 196);
        e.canvas.stroke(Qt::LeftButton, 1);
    };
    InTurn(state, [&] { stroke(small); }, [&] { stroke(tall); });
}
BENCHMARK(BM_JoiningStrokeTall);

QAction *Action(Editor &e, const char *name)
{
    return e.form->findChild<QAction *>(name);
}

// A fill of the whole uniform grid, in two codes in turn, with its repaint.
void BM_FillWholeGrid(benchmark::State &state)
{
    Editor e;
    Action(e, "Fill1")->trigger();
    int i = 0;
    InTurn(state, RedrawFloor{}, [&] {
        e.form->setCurrentChar(i++ % 2 ? 219 : 176);
        e.click({405, 405});
    });
}
BENCHMARK(BM_FillWholeGrid);

// A flip of the whole picture, with its repaint.
void BM_FlipWholeGrid(benchmark::State &state)
{
    Editor e;
    e.paintMixed();
    QAction *flip = Action(e, "FlipH1");
    InTurn(state, RedrawFloor{}, [&] { flip->trigger(); });
}
BENCHMARK(BM_FlipWholeGrid);

// A 40 x 20 rectangle dragged back and forth by one cell: the preview's own
// work (0), and with the repaint of what it changed (1).
void BM_PreviewMove(benchmark::State &state)
{
    Editor e;
    Action(e, "Rectangle1")->trigger();
    e.form->setCurrentChar(219);
    QWidget *window = e.form->window();
    e.canvas.send(QEvent::MouseButtonPress, {55, 95}, Qt::LeftButton, Qt::LeftButton);
    const QPoint corners[] = {{445, 437}, {455, 437}};
    e.canvas.send(QEvent::MouseMove, corners[0], Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    int i = 0;
    const auto move = [&] {
        e.canvas.send(QEvent::MouseMove, corners[++i % 2], Qt::NoButton, Qt::LeftButton);
        if (state.range(0))
            QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    };
    // The right column moves: the cells of the old and the new one change.
    if (state.range(0)) {
        for (auto _ : state)
            move();
    } else {
        // In turn with PaintCell of those 40 cells, on a canvas of its own.
        QImage canvas = NewCanvas(Cs);
        int j = 0;
        InTurn(state, [&] {
            const auto code = std::uint8_t(j++ % 2 ? 219 : 32);
            for (int r = 0; r < 20; ++r)
                for (const int x : {445, 455})
                    PaintCell(x, 95 + r * 18, canvas, code, Atlas(), Cs);
            benchmark::ClobberMemory();
        }, move);
    }
    state.counters["changed_cells"] = 2 * 20;
}
BENCHMARK(BM_PreviewMove)->Arg(0)->Arg(1);

// What Qt spends repainting two columns of cells of the canvas, and flushing them.
void BM_RepaintTwoColumns(benchmark::State &state)
{
    Editor e;
    QWidget *window = e.form->window();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        e.canvas.widget->update(QRect(440, 90, 10, 360));
        e.canvas.widget->update(QRect(450, 90, 10, 360));
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    }
}
BENCHMARK(BM_RepaintTwoColumns);

// A repaint of the whole canvas in the window, at zoom 1 or 2: what the frame shows of it.
void BM_RepaintCanvas(benchmark::State &state)
{
    Editor e;
    e.paintMixed();
    e.form->setZoom(int(state.range(0)));
    QCoreApplication::processEvents();
    for (auto _ : state)
        e.canvas.widget->repaint();
}
BENCHMARK(BM_RepaintCanvas)->Arg(1)->Arg(2);

void BM_StrokeDispatch(benchmark::State &state)
{
    IdleWidget idle;
    for (auto _ : state)
        idle.target.stroke();
}
BENCHMARK(BM_StrokeDispatch);

// The same stroke to a bare widget that takes the canvas's place in the
// editor's window and asks for each pressed cell to be repainted: what Qt
// spends delivering into that depth of widgets, with the window's own filters
// and its dock's hover handling, and taking the repaint requests.
struct TakingWidget : QWidget {
    using QWidget::QWidget;
    // Taken, as the canvas takes them, so that they go no further up.
    void mousePressEvent(QMouseEvent *e) override { cell(e); }
    void mouseMoveEvent(QMouseEvent *e) override { cell(e); }
    void mouseReleaseEvent(QMouseEvent *) override {}
    void cell(const QMouseEvent *e)
    {
        const QPoint p = e->position().toPoint();
        update(p.x() / 10 * 10, p.y() / 18 * 18, 10, 18);
    }
};

// The editor's stroke, against the same stroke delivered to a taking widget
// in the canvas's place, under it in the same window, + 80 PaintCell.
void BM_Stroke80InWindow(benchmark::State &state)
{
    EditorStroke stroke;
    QWidget *canvas = stroke.e.form->frame()->img;
    TakingWidget taking(canvas->parentWidget());
    taking.setGeometry(canvas->geometry());
    taking.show();
    taking.stackUnder(canvas);
    MouseTarget target{&taking};
    PaintCells80 cells;
    InTurn(state, [&] {
        target.stroke();
        cells();
    }, stroke);
}
BENCHMARK(BM_Stroke80InWindow);

// The floor of a load: open(), read() and close() of the same bytes.
void ReadPlain(const QByteArray &native, void *into, std::size_t n)
{
    const int fd = ::open(native.constData(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, into, n));
    ::close(fd);
}

// A grid file loaded and drawn, in turn with its bytes read and the same
// picture drawn into a canvas of its own.
void BM_LoadGrid(benchmark::State &state)
{
    const QString path = TempPath("load.vkl");
    SaveGrid(path, MixedGrid());
    const QByteArray native = path.toLocal8Bit();
    Grid g = NewGrid(), plain = NewGrid();
    QImage canvas = NewCanvas(Cs), plainCanvas = NewCanvas(Cs);
    InTurn(state, [&] {
        ReadPlain(native, plain.data(), plain.size());
        RedrawGrid(plain, plainCanvas, Atlas(), Cs);
    }, [&] {
        LoadGrid(path, g);
        RedrawGrid(g, canvas, Atlas(), Cs);
    });
}
BENCHMARK(BM_LoadGrid);

// 4000 characters of text, no blanks: letters, shades, blocks and box lines.
Grid TextGrid()
{
    std::mt19937 rng(7);
    Grid g;
    for (auto &row : g)
        for (auto &c : row)
            c = rng() % 2 ? std::uint8_t('A' + rng() % 26) : std::uint8_t(176 + rng() % 48);
    return g;
}

// A text import as the window does it: read, decode, one step of the document, repaint.
// A text file opened and drawn, in turn with the same bytes read and the
// same picture drawn into a canvas of its own.
void BM_ImportText(benchmark::State &state)
{
    const auto encoding = TextEncoding(state.range(0));
    const QString path = TempPath(encoding == TextEncoding::Utf8 ? "import.txt" : "import.nfo");
    const std::string text = EncodeText(TextGrid(), encoding);
    SaveGridBytes(path, text);
    const QByteArray native = path.toLocal8Bit();
    const Grid plain = TextGrid();
    std::vector<char> buffer(text.size());
    QImage plainCanvas = NewCanvas(Cs);
    Grid g = NewGrid();
    Document doc(g);
    QImage canvas = NewCanvas(Cs);
    InTurn(state, [&] {
        ReadPlain(native, buffer.data(), buffer.size());
        RedrawGrid(plain, plainCanvas, Atlas(), Cs);
    }, [&] {
        QByteArray bytes;
        ReadSmallFile(path, 1 << 20, bytes);
        const TextBlock block = DecodeText(AsBytes(bytes));
        doc.openText(block.cells, path, block.format);
        RedrawGrid(doc.Cells(), canvas, Atlas(), Cs);
    }, [&] { doc.reset(); });
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ImportText)->Arg(int(TextEncoding::Cp437))->Arg(int(TextEncoding::Utf8));

void BM_ExportText(benchmark::State &state)
{
    const Grid g = TextGrid();
    const std::string bytes = EncodeText(g, TextEncoding::Cp437);
    SaveInTurn(state, "export.nfo", QByteArray(bytes.data(), qsizetype(bytes.size())), [&](const QString &path) {
        benchmark::DoNotOptimize(FindUnsafeCells(g));
        const std::string text = EncodeText(g, TextEncoding::Cp437);
        return WriteFileAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())));
    });
}
BENCHMARK(BM_ExportText);

void BM_SaveGrid(benchmark::State &state)
{
    const Grid g = MixedGrid();
    SaveInTurn(state, "save.vkl", QByteArray(reinterpret_cast<const char *>(g.data()), GridBytes),
               [&](const QString &path) { return SaveGrid(path, g); });
}
BENCHMARK(BM_SaveGrid);

// The mixed picture's canvas written by `save`, over and over.
template<typename Save>
void ExportPicture(benchmark::State &state, const char *name, Save save)
{
    QImage canvas = NewCanvas(Cs);
    RedrawGrid(MixedGrid(), canvas, Atlas(), Cs);
    SaveAnew(state, TempPath(name), [&](const QString &path) { return save(path, canvas); });
}

void BM_ExportBmp(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    RedrawGrid(MixedGrid(), canvas, Atlas(), Cs);
    SaveInTurn(state, "export.bmp", EncodeBmp(canvas), [&](const QString &path) { return SaveBmp(path, canvas); });
}
BENCHMARK(BM_ExportBmp);

void BM_ExportPng(benchmark::State &state)
{
    ExportPicture(state, "export.png", [](const QString &path, const QImage &image) { return SavePng(path, image); });
}
BENCHMARK(BM_ExportPng);

// The same bytes written with no sync: what a save that made no promise would cost.
void BM_PlainWriteBmp(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    PlainWrite(state, "plain.bmp", EncodeBmp(canvas), false);
}
BENCHMARK(BM_PlainWriteBmp);

// The floor of the PNG export: Qt's PNG encoder given the finished picture ...
void BM_QtPngEncode(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    RedrawGrid(MixedGrid(), canvas, Atlas(), Cs);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(canvas);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_QtPngEncode);

// ... plus the synced write of what it makes.
void BM_PlainWritePng(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    RedrawGrid(MixedGrid(), canvas, Atlas(), Cs);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(canvas);
    PlainWrite(state, "plain.png", bytes, true);
}
BENCHMARK(BM_PlainWritePng);

// The floor of the zoomed repaint: a plain 2x copy of the same pixels in view, by Qt's painter.
void BM_ScaledCopy(benchmark::State &state)
{
    Editor e;
    e.paintMixed();
    const QSize view = e.form->frame()->viewport()->size();
    const QImage &picture = e.form->frame()->img->picture();
    QImage target(view, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QRect(QPoint(0, 0), view), picture, QRect(QPoint(0, 0), view / 2));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaledCopy);

// The floor of the atlas build: FreeType alone opening the embedded font and
// rendering the same 256 glyphs of the same strike.
// FreeType alone, from the library's start to its end, loading the strike's
// 256 glyphs as the atlas does.
void FreeTypeStrike(std::span<const unsigned char> data)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face);
    std::vector<int> strikes;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        strikes.push_back(face->available_sizes[i].height);
    FT_Select_Size(face, TerminalFont::NearestStrike(TerminalFont::RequestedPixelSize(14, 96), strikes));
    for (int code = 0; code < 256; ++code) {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, Cp437ToUnicode(std::uint8_t(code))),
                      FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_AtlasBuild(benchmark::State &state)
{
    const auto data = EmbeddedTerminusFont();
    InTurn(state, [&] { FreeTypeStrike(data); }, [] {
        const TerminalFont font(TerminalFont::RequestedPixelSize(14, 96));
        benchmark::DoNotOptimize(GlyphAtlas::FromTerminal(font));
    });
}
BENCHMARK(BM_AtlasBuild)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- A picture of 10,000 rows -------------------------------------------------

namespace {

// A 10,000-line NFO as real art is: box lines, shades and words, CR LF.
const QString &TallNfo()
{
    static const QString path = [] {
        std::mt19937 rng(7);
        std::string text;
        for (int r = 0; r < 10000; ++r) {
            for (int c = 0; c < 79; ++c)
                text += rng() % 4 ? char(' ') : char(rng() % 2 ? 176 + rng() % 48 : 'a' + rng() % 26);
            text += "\r\n";
        }
        const QString p = TempPath("tall.nfo");
        SaveGridBytes(p, text);
        return p;
    }();
    return path;
}

// Holds a band of the canvas, as the window's view does.
struct BandSurface : Surface {
    QImage image;
    QPoint origin;
    QImage &picture() override
    {
        if (image.isNull())
            placeBand(QRect(0, 0, 800, 30 * 18));
        return image;
    }
    QPoint pictureOrigin() const override { return origin; }
    void placeBand(const QRect &r) override
    {
        origin = r.topLeft();
        if (image.size() != r.size()) {
            image = QImage(r.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
        }
    }
    bool holds(const QRect &r) const override { return !image.isNull() && QRect(origin, image.size()).contains(r); }
};

// The NFO's picture, decoded, with a renderer that draws it into a band.
// The tall NFO read and decoded, as opening it does.
TextBlock ReadTallNfo()
{
    QByteArray bytes;
    ReadSmallFile(TallNfo(), 32 << 20, bytes);
    return DecodeText(AsBytes(bytes));
}

struct TallPicture {
    Grid grid;
    BandSurface view;
    CanvasRenderer renderer{grid, view};
    TallPicture()
    {
        grid = ReadTallNfo().cells;
        renderer.setCellSize(Cs);
        renderer.setAtlas(SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96)));
    }
};

// Opening it: read, decoded, taken by the document, and the rows in view
// drawn; in turn with its read() and the decode.
void BM_OpenTallNfo(benchmark::State &state)
{
    Grid g = NewGrid();
    Document doc(g);
    BandSurface view;
    CanvasRenderer renderer(g, view);
    renderer.setCellSize(Cs);
    renderer.setAtlas(SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96)));
    InTurn(state, [] { benchmark::DoNotOptimize(ReadTallNfo().rows); }, [&] {
        const TextBlock block = ReadTallNfo();
        doc.openText(block.cells, TallNfo(), block.format);
        renderer.redrawAll();
    });
}
BENCHMARK(BM_OpenTallNfo)->Unit(benchmark::kMillisecond);

// Scrolling it a view at a time (30 rows and a part: 31 rows in view), the
// band placed and drawn, against RedrawCells of the same cells into the same image.
void BM_ScrollTall(benchmark::State &state)
{
    TallPicture tall;
    const Grid &g = tall.grid;
    QImage floor(800, 31 * 18, QImage::Format_RGB32);
    int page = 0, floorPage = 0;
    InTurn(state, [&] {
        floorPage = (floorPage + 1) % 300;
        const int first = (floorPage * 30 * 18 + 9) / 18;
        RedrawCells(g, {first, first + 30, 0, 79}, floor, Atlas(), Cs, QPoint(0, first * 18));
    }, [&] {
        page = (page + 1) % 300;
        tall.renderer.cover(QRect(0, page * 30 * 18 + 9, 800, 30 * 18));
    });
}
BENCHMARK(BM_ScrollTall);

// A figure of the process's own, in kB: "VmHWM" (its peak) or "VmRSS".
long StatusKb(const char *field)
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').front().toLong();
    return 0;
}

long PeakKb()
{
    return StatusKb("VmHWM");
}

// The peak starts again from what is resident now.
void ResetPeak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The tall picture in the window, of shades.
struct TallWindow : Editor {
    TallWindow()
    {
        form->document().openGrid(MixedGrid(MaxCols, MaxRows), QString());
        QCoreApplication::processEvents();
    }
};

// A blank picture of 1,000 x 10,000 in the window, with the fill tool.
struct TallBlankWindow : Editor {
    TallBlankWindow()
    {
        form->resizePicture(MaxCols, MaxRows);
        QCoreApplication::processEvents();
        Action(*this, "Fill1")->trigger();
    }
};

// The floor of a whole-picture step on the tall picture: its 10 million cells
// written by memset (or copied by memcpy), and the cells in the window's view drawn.
struct TallStepFloor {
    Grid grid{MaxCols, MaxRows};
    Grid source{MaxCols, MaxRows};
    QImage view;
    CellBounds cells{};
    bool copies;
    int i = 0;
    TallStepFloor(Editor &e, bool copy) : copies(copy)
    {
        const QSize size = e.form->frame()->viewport()->size();
        view = QImage(size, QImage::Format_RGB32);
        cells = {0, size.height() / Cs.height, 0, size.width() / Cs.width};
        source = e.form->document().Cells();
    }
    void operator()()
    {
        if (copies)
            std::memcpy(grid.data(), source.data(), grid.size());
        else
            std::memset(grid.data(), i++ % 2 ? 219 : 176, grid.size());
        RedrawCells(grid, cells, view, Atlas(), Cs, QPoint(0, 0));
    }
};

// A fill of the whole 1,000 x 10,000 picture, in two codes in turn, by a
// press in the window.
void BM_FillTall(benchmark::State &state)
{
    TallBlankWindow e;
    TallStepFloor floor(e, false);
    // The glyph is chosen outside the timing: the status bar's answer to it is no part of the fill.
    int i = 0;
    e.form->setCurrentChar(176);
    InTurn(state, floor, [&] { e.click({405, 405}); }, [&] { e.form->setCurrentChar(++i % 2 ? 219 : 176); });
}
BENCHMARK(BM_FillTall)->Unit(benchmark::kMillisecond);

// A flip of the whole 1,000 x 10,000 picture of shades.
void BM_FlipTall(benchmark::State &state)
{
    TallWindow e;
    QAction *flip = Action(e, "FlipH1");
    TallStepFloor floor(e, true);
    InTurn(state, floor, [&] { flip->trigger(); });
}
BENCHMARK(BM_FlipTall)->Unit(benchmark::kMillisecond);

// A change of cell font on the 1,000 x 10,000 picture in the window, VGA and
// Terminus in turn, until the window is repainted in it; against a full
// redraw of what it shows in the same font: the cells in view drawn into an
// image of the view's size, and the whole window repainted.
void BM_FontChangeTall(benchmark::State &state)
{
    TallWindow e;
    QWidget *window = e.form.get();
    QImage view(e.form->frame()->viewport()->size(), QImage::Format_RGB32);
    const CellFont fonts[] = {CellFont::Vga, CellFont::Terminus};
    int turn = 0, floorTurn = 0;
    InTurn(state, [&] {
        const auto atlas = CellFontAtlas(fonts[floorTurn++ % 2], TerminalFont::RequestedPixelSize(14, 96));
        const CellSize cs = CellOf(*atlas);
        RedrawCells(e.form->document().Cells(), {0, view.height() / cs.height, 0, view.width() / cs.width}, view,
                    *atlas, cs, QPoint(0, 0));
        window->repaint();
    }, [&] {
        e.form->FontClick(fonts[turn++ % 2]);
        window->repaint();
    });
}
BENCHMARK(BM_FontChangeTall)->Unit(benchmark::kMillisecond);

// What a fill of the whole blank 1,000 x 10,000 picture adds to the resident
// memory at its peak, and what stays after it and after its undo; next to
// what one copy of the picture's cells adds. Run in a process of its own.
void BM_FillTallMemory(benchmark::State &state)
{
    long grid = 0, peak = 0, filled = 0, undone = 0;
    for (auto _ : state) {
        TallBlankWindow e;
        e.form->setCurrentChar(219);
        {
            const long before = StatusKb("VmRSS");
            Grid copy = e.form->document().Cells();
            std::memset(copy.data(), 176, copy.size());
            benchmark::DoNotOptimize(copy.data());
            grid = StatusKb("VmRSS") - before;
        }
        ResetPeak();
        const long before = StatusKb("VmRSS");
        e.click({405, 405});
        QCoreApplication::processEvents();
        peak = PeakKb() - before;
        filled = StatusKb("VmRSS") - before;
        Action(e, "Undo1")->trigger();
        QCoreApplication::processEvents();
        undone = StatusKb("VmRSS") - before;
    }
    state.counters["grid_kb"] = double(grid);
    state.counters["peak_kb"] = double(peak);
    state.counters["filled_kb"] = double(filled);
    state.counters["undone_kb"] = double(undone);
}
BENCHMARK(BM_FillTallMemory)->Iterations(1);

// The floor of a PNG of a two-colour picture: its rows packed as the PNG
// holds them, beforehand, then deflated alike in a stream, written and synced.
struct DeflatedRows {
    std::vector<std::uint8_t> rows;
    QString path = TempPath("deflated.bin");

    explicit DeflatedRows(const PictureLines &picture)
    {
        const std::size_t rowBytes = (std::size_t(picture.size.width()) + 7) / 8;
        rows.resize(std::size_t(picture.size.height()) * (rowBytes + 1));
        for (int y = 0; y < picture.size.height(); ++y) {
            std::uint8_t *row = rows.data() + std::size_t(y) * (rowBytes + 1);
            row[0] = 0; // the filter byte
            picture.bits(y, 1, row + 1, rowBytes);
        }
    }
    void operator()()
    {
        WriteFileAtomically(path, [&](const ByteSink &write) -> std::optional<FileError> {
            z_stream z{};
            deflateInit(&z, PngCompressionLevel(rows.size()));
            std::vector<Bytef> out(1 << 16);
            z.next_in = rows.data();
            z.avail_in = uInt(rows.size());
            int result = Z_OK;
            while (result != Z_STREAM_END) {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                result = deflate(&z, Z_FINISH);
                const QByteArrayView piece(reinterpret_cast<const char *>(out.data()),
                                           qsizetype(out.size() - z.avail_out));
                write(std::span(&piece, 1));
            }
            deflateEnd(&z);
            return std::nullopt;
        });
    }
};

// A picture's PNG written in bands, in turn with its floor.
void PngInTurn(benchmark::State &state, const PictureLines &picture, const char *name, long *peakAdded = nullptr)
{
    DeflatedRows floor(picture);
    const QString png = TempPath(name);
    const QByteArray native = png.toLocal8Bit();
    const long before = peakAdded ? PeakKb() : 0;
    InTurn(state, floor, [&] {
        benchmark::DoNotOptimize(SavePng(png, picture));
        if (peakAdded)
            *peakAdded = std::max(*peakAdded, PeakKb() - before);
    }, [&] { ::unlink(native.constData()); });
}

// Exporting the tall NFO as PNG, in turn with its floor; the peak memory that
// the export adds is counted once. It means something only in a process of
// its own, where no earlier figure has left a heap resident.
void BM_ExportTallPng(benchmark::State &state)
{
    TallPicture tall;
    QFile clear("/proc/self/clear_refs");
    clear.open(QIODevice::WriteOnly);
    clear.write("5"); // the peak starts again from what is resident now
    clear.close();
    long added = 0;
    PngInTurn(state, tall.renderer.pictureSnapshot(), "tall.png", &added);
    state.counters["peak_added_kb"] = double(added);
}
BENCHMARK(BM_ExportTallPng)->Unit(benchmark::kMillisecond)->Iterations(4);

// A 1,000 x 10,000 text document, the largest picture there is, of box
// lines, shades and words as the tall NFO; the converter and the window's
// export write it alike.
std::shared_ptr<const Grid> LargestPicture()
{
    std::mt19937 rng(7);
    auto grid = std::make_shared<Grid>(1000, 10000);
    for (std::size_t i = 0; i < grid->size(); ++i)
        grid->data()[i] = rng() % 4 ? BlankChar : std::uint8_t(rng() % 2 ? 176 + rng() % 48 : 'a' + rng() % 26);
    return grid;
}

void BM_LargestPng(benchmark::State &state)
{
    PngInTurn(state, PictureOf(LargestPicture(), SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96)), Cs),
              "largest.png");
}
BENCHMARK(BM_LargestPng)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// The same picture in the IBM VGA's 9 x 16 cells: rows whose bits end inside a byte.
void BM_LargestPngVga9(benchmark::State &state)
{
    const auto atlas = CellFontAtlas(CellFont::Vga9, 0);
    PngInTurn(state, PictureOf(LargestPicture(), atlas, CellOf(*atlas)), "largest-vga9.png");
}
BENCHMARK(BM_LargestPngVga9)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// ---- Find ------------------------------------------------------------------------

// Find, in either case, of a word that a 1,000 x 10,000 picture of words and
// shades does not hold; against a memchr of all its cells for a byte it
// does not hold either.
void BM_FindTall(benchmark::State &state)
{
    std::mt19937 rng(3);
    Grid grid(MaxCols, MaxRows);
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid.data()[i] = rng() % 4 ? BlankChar : std::uint8_t(rng() % 2 ? 176 + rng() % 48 : 'a' + rng() % 26);
    const std::vector<std::uint8_t> word{'r', 'e', 'l', 'e', 'a', 's', 'e', 'd'};
    InTurn(state, [&] { benchmark::DoNotOptimize(std::memchr(grid.data(), 1, grid.size())); },
           [&] { benchmark::DoNotOptimize(FindAll(grid, word, false).size()); });
}
BENCHMARK(BM_FindTall)->Unit(benchmark::kMillisecond);

// ---- Lettering ------------------------------------------------------------------

// The bytes of a TheDraw font of the fixtures.
QByteArray TdfBytes(const char *name)
{
    QByteArray bytes;
    ReadSmallFile(QStringLiteral(NFOPAINT_TDF_FIXTURES "/") + QLatin1String(name), 1 << 20, bytes);
    return bytes;
}

std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// 40 letters in a TheDraw colour face, the font read beforehand, written
// into a picture; against writing the same cells into it.
void BM_LetteringColour(benchmark::State &state)
{
    const QByteArray bytes = TdfBytes("udm1x.tdf");
    LetteringError error;
    const auto faces = ReadLetteringFont(View(bytes), error);
    const std::u32string text = U"PROUDLY PRESENTS THE NFO OF THE YEAR 2027";
    Grid picture(MaxCols, 100);
    const LetteringRows drawn = DrawLettering(*faces.front(), text.substr(0, 40), LetteringLayout::Font);
    auto write = [&](const LetteringRows &rows) {
        for (std::size_t r = 0; r < rows.rows.size(); ++r)
            for (std::size_t c = 0; c < rows.rows[r].size(); ++c)
                picture[r][c] = Cp437FromUnicode(rows.rows[r][c]).value_or(BlankChar);
        benchmark::DoNotOptimize(picture.data());
    };
    InTurn(state, [&] { write(drawn); },
           [&] { write(DrawLettering(*faces.front(), text.substr(0, 40), LetteringLayout::Font)); });
}
BENCHMARK(BM_LetteringColour);

// Reading the largest font of the fixtures, a collection of 29 faces, from
// its file; against reading its bytes.
void BM_ReadLargestFont(benchmark::State &state)
{
    const QString path = QStringLiteral(NFOPAINT_TDF_FIXTURES "/tdfonts-2.tdf");
    InTurn(state, [&] {
        QByteArray bytes;
        ReadSmallFile(path, 1 << 20, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }, [&] {
        QByteArray bytes;
        ReadSmallFile(path, 1 << 20, bytes);
        LetteringError error;
        benchmark::DoNotOptimize(ReadLetteringFont(View(bytes), error).size());
    });
}
BENCHMARK(BM_ReadLargestFont);

// A line inserted at the top of a text document of 1,000 x 9,999 cells,
// making it 10,000 rows, and deleted again (0); a column the same on 999 x
// 10,000 (1). Each moves all the cells twice, as its floor does.
void BM_LinesTall(benchmark::State &state)
{
    const bool columns = state.range(0) == 1;
    Grid start(columns ? MaxCols - 1 : MaxCols, columns ? MaxRows : MaxRows - 1);
    for (std::size_t i = 0; i < start.size(); ++i)
        start.data()[i] = std::uint8_t(33 + i % 91);
    Document doc;
    doc.openText(start, "tall.nfo", TextFormat{});
    Grid a = start, b = start;
    InTurn(state,
           [&] {
               std::memmove(b.data() + MaxCols, a.data(), a.size() - MaxCols);
               std::memmove(a.data(), b.data() + MaxCols, a.size() - MaxCols);
           },
           [&] {
               if (columns) {
                   doc.insertColumn(0, 0, MaxRows - 1);
                   doc.deleteColumn(0, 0, MaxRows - 1);
               } else {
                   doc.insertLine(0);
                   doc.deleteLine(0);
               }
           });
}
BENCHMARK(BM_LinesTall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
