#pragma once

#include "Application.h"
#include "GlyphAtlas.h"
#include "ImageView.h"
#include "UFrame1.h"
#include "PaletteMenu.h"
#include "TRyMenu.h"
#include "UMain.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `handle` on the next modal widget (of the class named, when given) once
// it is up, from inside its own event loop.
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

inline void WhenModal(std::function<void(QWidget *)> handle, const char *className = nullptr)
{
    auto *timer = new QTimer(&PendingAnswers());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, handle, className] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && (!className || w->inherits(className))) {
            timer->stop();
            timer->deleteLater();
            handle(w);
        }
    });
    timer->start();
}

// A fresh main window as the program makes it, shown.
inline std::unique_ptr<TForm1> NewShownForm()
{
    std::unique_ptr<TForm1> form(UMain::CreateForm());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    return form;
}

// Grows the window until its frame shows the whole canvas: the canvas takes
// presses only where it can be seen.
inline void ShowWholeCanvas(TForm1 &form)
{
    form.resize(form.width() + 300, form.height() + 600);
    QCoreApplication::processEvents();
    const QRect seen = form.Frame11->viewport()->rect();
    if (seen.width() < form.Frame11->widget()->width() || seen.height() < form.Frame11->widget()->height())
        qWarning("the frame still shows only %dx%d", seen.width(), seen.height());
}

inline void SendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

// Whether the canvas cell at (row, col) shows exactly the atlas glyph of `code`.
inline bool CellShows(const QImage &canvas, int row, int col, std::uint8_t code, const nfo::GlyphAtlas &atlas)
{
    const int x0 = col * UMain::CellWidth, y0 = row * UMain::CellHeight;
    for (int y = 0; y < atlas.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y0 + y)) + x0;
        const std::uint32_t *glyph = atlas.glyph(code) + y * atlas.width(code);
        for (int x = 0; x < atlas.width(code); ++x)
            if (line[x] != glyph[x])
                return false;
    }
    return true;
}

#define NFO_TEST_MAIN(TestClass)                                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// Runs `handle` on the next popup (an open palette) once it is shown.
inline void WhenPopup(std::function<void(QWidget *)> handle)
{
    auto *timer = new QTimer(&PendingAnswers());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        QWidget *w = QApplication::activePopupWidget();
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            handle(w);
        }
    });
    timer->start();
}

// The point on a drop-down button's arrow part.
inline QPoint ArrowPoint(QWidget *button)
{
    return {button->width() - 5, button->height() / 2};
}
