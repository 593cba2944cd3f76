#pragma once

#include "Application.h"
#include "GlyphAtlas.h"
#include "GlyphCheck.h"
#include "ImageView.h"
#include "UFrame1.h"
#include "PaletteMenu.h"
#include "TRyMenu.h"
#include "Document.h"
#include "Drawing.h"
#include "UMain.h"
#include "WindowPart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The timers of answers still waiting for their widget.
inline QObject &PendingAnswers()
{
    static QObject pending;
    return pending;
}

// Answers a test set up but never needed must not catch the next test's boxes.
inline void DropPendingAnswers()
{
    qDeleteAll(PendingAnswers().children());
}

// How long a test waits for a widget it expects before it fails: generous,
// for a cold or sanitized machine.
inline constexpr int AnswerDeadlineMs = 60000;

// Runs `handle` on the widget that `find` returns, once there is one, from
// inside the event loop that is waiting for it. Past the deadline the test
// fails, naming `what`, and whatever modal widget or popup holds the loop
// is closed, so that no test hangs.
inline void WhenUp(std::function<QWidget *()> find, std::function<void(QWidget *)> handle, QString what)
{
    auto *timer = new QTimer(&PendingAnswers());
    timer->setInterval(5);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [timer, find, handle, what, clock] {
        if (QWidget *w = find()) {
            timer->stop();
            timer->deleteLater();
            handle(w);
        } else if (clock.elapsed() > AnswerDeadlineMs) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail(qPrintable(QStringLiteral("waited %1 s for %2").arg(AnswerDeadlineMs / 1000).arg(what)),
                         __FILE__, __LINE__);
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

// The next modal widget, of the class named when given, once it is active:
// a dialog shown but not yet active may still take its focus and undo what
// the answer sets.
inline void WhenModal(std::function<void(QWidget *)> handle, const char *className = nullptr)
{
    WhenUp([className]() -> QWidget * {
        QWidget *w = QApplication::activeModalWidget();
        return w && (!className || w->inherits(className)) && w->isActiveWindow() ? w : nullptr;
    }, std::move(handle), className ? QStringLiteral("a modal %1").arg(QLatin1String(className)) : QStringLiteral("a modal widget"));
}

// The next popup (an open palette), once it is shown.
inline void WhenPopup(std::function<void(QWidget *)> handle)
{
    WhenUp([]() -> QWidget * {
        QWidget *w = QApplication::activePopupWidget();
        return w && w->isVisible() ? w : nullptr;
    }, std::move(handle), QStringLiteral("a popup"));
}

// A fresh main window as the program makes it, shown, on a first run: with
// nothing kept from windows before it.
inline std::unique_ptr<TForm1> NewShownForm(bool firstRun = true)
{
    if (firstRun)
        QSettings().clear();
    std::unique_ptr<TForm1> form(UMain::CreateForm());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    return form;
}

// Grows the window until its frame shows the whole canvas: the canvas takes
// presses only where it can be seen.
// Export picture, as the menu starts it, waited for to its end: it writes in
// a thread of its own while the window goes on.
inline bool ExportPicture(TForm1 &form)
{
    form.N1Click();
    return QTest::qWaitFor([&] { return !form.exporting(); }, 60000);
}

inline void ShowWholeCanvas(TForm1 &form)
{
    form.resize(form.width() + 300, form.height() + 600);
    QCoreApplication::processEvents();
    const QRect seen = form.frame()->viewport()->rect();
    if (seen.width() < form.frame()->widget()->width() || seen.height() < form.frame()->widget()->height())
        qWarning("the frame still shows only %dx%d", seen.width(), seen.height());
}

inline void SendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

// The cell of the Terminal font at 14 points, as every test window measures it.
inline constexpr int CellWidth = 10;
inline constexpr int CellHeight = 18;

// Whether the canvas cell at (row, col) shows exactly the atlas glyph of `code`.
inline bool CellShows(const QImage &canvas, int row, int col, std::uint8_t code, const nfo::GlyphAtlas &atlas)
{
    return CellShowsGlyph(canvas, col * CellWidth, row * CellHeight, atlas, code);
}

// Every cell that the canvas's bitmap holds shows the glyph of its grid
// code; of a large picture, the bitmap holds the part in view.
inline bool CanvasShowsGrid(TForm1 &form)
{
    ImageView *img = form.frame()->img;
    const QImage &canvas = img->picture();
    const QPoint o = img->pictureOrigin();
    const int w = CellWidth, h = CellHeight;
    const QRect held(o, canvas.size());
    const nfo::Grid &Cells = form.document().Cells();
    for (int r = 0; r < Cells.height(); ++r)
        for (int c = 0; c < Cells.width(); ++c)
            if (held.contains(QRect(c * w, r * h, w, h))
                && !CellShowsGlyph(canvas, c * w - o.x(), r * h - o.y(), *form.canvasAtlas(), Cells[r][c]))
                return false;
    return true;
}

// One cell getting a code, as an edit of the document.
inline nfo::Edit OneCell(const nfo::Grid &grid, nfo::Cell cell, std::uint8_t code)
{
    nfo::Edit edit;
    edit.put(grid, cell, code);
    return edit;
}

// Draws a glyph on the canvas alone, as if the canvas had gone stale: the
// picture does not hold it.
inline void PaintOnCanvasOnly(TForm1 &form, int x, int y, std::uint8_t code)
{
    ImageView *img = form.frame()->img;
    img->showPart(nfo::PaintCell(x, y, img->picture(), code, *form.canvasAtlas(), form.cellSize()));
}

// A shown main window for each test function, with its canvas and a folder of its own.
struct FormFixture {
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> dir;
    ImageView *img = nullptr;

    void openForm()
    {
        dir = std::make_unique<QTemporaryDir>();
        form = NewShownForm();
        img = form->frame()->img;
        ShowWholeCanvas(*form);
    }
    // Deleting the window asks nothing.
    void closeForm()
    {
        DropPendingAnswers();
        form.reset();
    }
    const nfo::Grid &Cells() const { return form->document().Cells(); }
    QString path(const QString &n) const { return dir->filePath(n); }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        SendMouse(img, QEvent::MouseButtonPress, p, b, b);
        SendMouse(img, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
};

#define NFO_TEST_MAIN(TestClass)                                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// The point on a drop-down button's arrow part.
inline QPoint ArrowPoint(QWidget *button)
{
    return {button->width() - 5, button->height() / 2};
}
