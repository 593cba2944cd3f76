// In-process figures, each next to its floor measured in the same run.
#include "PaintSpy.h"
#include "Application.h"
#include "BmpWriter.h"
#include "Drawing.h"
#include "GridFile.h"
#include "ImageView.h"
#include "TerminalFont.h"
#include "UFrame1.h"
#include "UMain.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
Grid MixedGrid()
{
    std::mt19937 rng(42);
    Grid g = NewGrid();
    for (auto &row : g)
        for (auto &c : row)
            if (rng() % 3 == 0)
                c = std::uint8_t(176 + rng() % 48);
    return g;
}

QString TempPath(const char *name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void BM_FrameMemcpy(benchmark::State &state)
{
    QImage a = NewCanvas(Cs), b = NewCanvas(Cs);
    for (auto _ : state) {
        std::memcpy(b.bits(), a.constBits(), size_t(a.sizeInBytes()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy);

void BM_RedrawGrid(benchmark::State &state)
{
    const Grid g = MixedGrid();
    QImage canvas = NewCanvas(Cs);
    for (auto _ : state) {
        RedrawGrid(g, canvas, Atlas(), Cs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawGrid);

void BM_CellBlockCopy(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    std::vector<std::uint32_t> block(10 * 18, 0);
    int i = 0;
    for (auto _ : state) {
        const int x = (i % 80) * 10, y = ((i / 80) % 50) * 18;
        uchar *dst = canvas.bits() + y * canvas.bytesPerLine() + x * 4;
        for (int r = 0; r < 18; ++r)
            std::memcpy(dst + r * canvas.bytesPerLine(), block.data() + r * 10, 40);
        benchmark::ClobberMemory();
        ++i;
    }
}
BENCHMARK(BM_CellBlockCopy);

void BM_PaintCell(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    int i = 0;
    for (auto _ : state) {
        PaintCell((i % 80) * 10 + 3, ((i / 80) % 50) * 18 + 4, canvas, std::uint8_t(176 + i % 48), Atlas(), Cs);
        benchmark::ClobberMemory();
        ++i;
    }
}
BENCHMARK(BM_PaintCell);

// The same cell over and over: the glyph and its target stay in the cache.
void BM_PaintCellHot(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    for (auto _ : state) {
        PaintCell(25, 40, canvas, 219, Atlas(), Cs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintCellHot);

// The global position is worked out once: mapping it per event would cost the
// harness more than the handler it measures.
struct Window {
    std::unique_ptr<TForm1> form{UMain::CreateForm()};
    ImageView *img = form->Frame11->img;
    QPointF globalOffset;
    void show()
    {
        form->show();
        QCoreApplication::processEvents();
        globalOffset = img->mapToGlobal(QPointF(0, 0));
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), QPointF(p) + globalOffset, b, held, Qt::NoModifier);
        QApplication::sendEvent(img, &e);
    }
};

void BM_MousePress(benchmark::State &state)
{
    Window w;
    w.show();
    PaintSpy spy;
    w.img->installEventFilter(&spy);
    w.send(QEvent::MouseButtonPress, {25, 40}, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    w.img->removeEventFilter(&spy);
    const QRect repainted = spy.painted.boundingRect();
    int i = 0;
    for (auto _ : state) {
        UMain::CurrentChar = std::uint8_t(176 + i % 2);
        w.send(QEvent::MouseButtonPress, {(i % 80) * 10 + 5, ((i / 80) % 50) * 18 + 5}, Qt::LeftButton, Qt::LeftButton);
        ++i;
    }
    state.counters["repaint_w"] = repainted.width();
    state.counters["repaint_h"] = repainted.height();
}
BENCHMARK(BM_MousePress);

// What Qt itself spends delivering a press to a widget that does nothing with it.
void BM_PressDispatch(benchmark::State &state)
{
    QWidget widget;
    widget.resize(800, 900);
    widget.show();
    QCoreApplication::processEvents();
    const QPointF globalOffset = widget.mapToGlobal(QPointF(0, 0));
    int i = 0;
    for (auto _ : state) {
        const QPoint p((i % 80) * 10 + 5, ((i / 80) % 50) * 18 + 5);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p) + globalOffset, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &e);
        ++i;
    }
}
BENCHMARK(BM_PressDispatch);

// The same for a stroke: a press, 79 moves and a release to an idle widget.
void BM_StrokeDispatch(benchmark::State &state)
{
    QWidget widget;
    widget.resize(800, 900);
    widget.show();
    QCoreApplication::processEvents();
    const QPointF globalOffset = widget.mapToGlobal(QPointF(0, 0));
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), QPointF(p) + globalOffset, b, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &e);
    };
    for (auto _ : state) {
        send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        for (int c = 1; c < 80; ++c)
            send(QEvent::MouseMove, {c * 10 + 5, 5}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {795, 5}, Qt::LeftButton, Qt::NoButton);
    }
}
BENCHMARK(BM_StrokeDispatch);

void BM_Stroke80(benchmark::State &state)
{
    Window w;
    w.show();
    int i = 0;
    for (auto _ : state) {
        UMain::CurrentChar = std::uint8_t(176 + i++ % 2);
        w.send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        for (int c = 1; c < 80; ++c)
            w.send(QEvent::MouseMove, {c * 10 + 5, 5}, Qt::NoButton, Qt::LeftButton);
        w.send(QEvent::MouseButtonRelease, {795, 5}, Qt::LeftButton, Qt::NoButton);
    }
}
BENCHMARK(BM_Stroke80);

void BM_PaintCell80(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    int i = 0;
    for (auto _ : state) {
        for (int c = 0; c < 80; ++c)
            PaintCell(c * 10 + 5, 5, canvas, std::uint8_t(176 + i % 2), Atlas(), Cs);
        benchmark::ClobberMemory();
        ++i;
    }
}
BENCHMARK(BM_PaintCell80);

void BM_LoadGrid(benchmark::State &state)
{
    const QString path = TempPath("load.vkl");
    SaveGrid(path, MixedGrid());
    Grid g = NewGrid();
    QImage canvas = NewCanvas(Cs);
    for (auto _ : state) {
        LoadGrid(path, g);
        RedrawGrid(g, canvas, Atlas(), Cs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadGrid);

void BM_ReadPlusRedraw(benchmark::State &state)
{
    const QString path = TempPath("load.vkl");
    SaveGrid(path, MixedGrid());
    const QByteArray native = path.toLocal8Bit();
    Grid g = NewGrid();
    QImage canvas = NewCanvas(Cs);
    for (auto _ : state) {
        const int fd = ::open(native.constData(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, g.data(), sizeof g));
        ::close(fd);
        RedrawGrid(g, canvas, Atlas(), Cs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadPlusRedraw);

void BM_SaveGrid(benchmark::State &state)
{
    const Grid g = MixedGrid();
    const QString path = TempPath("save.vkl");
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveGrid(path, g));
}
BENCHMARK(BM_SaveGrid);

// The floor of a save: the same bytes written to a new file, synced when asked.
void PlainWrite(benchmark::State &state, const char *name, const QByteArray &data, bool sync)
{
    const QByteArray native = TempPath(name).toLocal8Bit();
    for (auto _ : state) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        benchmark::DoNotOptimize(::write(fd, data.constData(), size_t(data.size())));
        if (sync)
            ::fsync(fd);
        ::close(fd);
        state.PauseTiming();
        ::unlink(native.constData());
        state.ResumeTiming();
    }
}

void BM_PlainWriteGrid(benchmark::State &state)
{
    const Grid g = MixedGrid();
    PlainWrite(state, "plain.vkl", QByteArray(reinterpret_cast<const char *>(g.data()), 4000), state.range(0));
}
BENCHMARK(BM_PlainWriteGrid)->Arg(0)->Arg(1);

void BM_ExportBmp(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    RedrawGrid(MixedGrid(), canvas, Atlas(), Cs);
    const QString path = TempPath("export.bmp");
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveBmp(path, canvas));
}
BENCHMARK(BM_ExportBmp);

void BM_PlainWriteBmp(benchmark::State &state)
{
    QImage canvas = NewCanvas(Cs);
    PlainWrite(state, "plain.bmp", EncodeBmp(canvas), state.range(0));
}
BENCHMARK(BM_PlainWriteBmp)->Arg(0)->Arg(1);

void BM_AtlasBuild(benchmark::State &state)
{
    for (auto _ : state) {
        const TerminalFont font(TerminalFont::RequestedPixelSize(14, 96));
        benchmark::DoNotOptimize(GlyphAtlas::FromTerminal(font));
    }
}
BENCHMARK(BM_AtlasBuild)->Unit(benchmark::kMicrosecond);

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
