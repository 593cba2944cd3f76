#pragma once

#include "CanvasController.h"
#include "CanvasRenderer.h"
#include "Document.h"
#include "ImageView.h"

#include <QKeyEvent>
#include <QStringList>

// A document, the canvas that shows it and the controller between them, as
// the window has them, with no window around them: tools are driven as the
// window drives them, and every edit goes through the document.
struct ToolCanvas {
    nfo::Document doc;
    ImageView view;
    nfo::CanvasRenderer renderer{doc.Cells(), view};
    CanvasController controller{doc, renderer, &view};

    ToolCanvas(const nfo::Grid &start, ToolKind tool, std::uint8_t current, bool joining) : doc(start)
    {
        renderer.setCellSize({10, 18});
        controller.setTool(tool);
        controller.setCurrentChar(current);
        controller.setJoining(joining);
    }

    // Runs events written as "P 1,2 L; M 1,5 L+shift; R 1,5 L": Press,
    // Second press, Move, Release, second reLease, Cancel (the drag), Finish
    // (what is pending laid down), Escape, Type a character, or a Key; the
    // cell; the button (Left or Middle) with the keys held. A move holds the
    // button given.
    void run(const QString &script)
    {
        MouseButton held = MouseButton::mbLeft;
        for (const QString &event : script.split(';', Qt::SkipEmptyParts)) {
            const QStringList parts = event.trimmed().split(' ');
            const QChar kind = parts[0][0];
            nfo::Cell cell{};
            MouseButton button = MouseButton::mbLeft;
            ShiftState shift;
            if (parts.size() > 2) {
                const QStringList at = parts[1].split(',');
                cell = {at[0].toInt(), at[1].toInt()};
                button = parts[2].startsWith('M') ? MouseButton::mbMiddle : MouseButton::mbLeft;
                std::uint8_t bits = 0;
                if (kind == 'P')
                    held = button;
                const MouseButton down = kind == 'M' ? button : held;
                if (kind != 'R' && kind != 'L')
                    bits |= down == MouseButton::mbLeft ? ShiftState::ssLeft : ShiftState::ssMiddle;
                if (kind == 'S')
                    bits |= button == MouseButton::mbLeft ? ShiftState::ssLeft : ShiftState::ssMiddle;
                if (parts[2].contains("shift"))
                    bits |= ShiftState::ssShift;
                if (parts[2].contains("ctrl"))
                    bits |= ShiftState::ssCtrl;
                shift = {bits};
            }
            switch (kind.unicode()) {
            case 'P':
            case 'S': controller.press(button, shift, cell); break;
            case 'M': controller.move(shift, cell); break;
            case 'R':
            case 'L': controller.release(button, shift, cell); break;
            case 'C': controller.endStroke(); break;
            case 'F': controller.layDownPending(); break;
            case 'E': controller.cancel(); break;
            case 'T': key(0, parts[1]); break;
            case 'K': key(parts[1] == "Left" ? Qt::Key_Left : Qt::Key_Return, QString()); break;
            }
        }
    }

    void key(int key, const QString &text)
    {
        const QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        controller.key(e, false);
    }

    int undoAll()
    {
        int steps = 0;
        for (; doc.canUndo(); ++steps)
            controller.undo();
        return steps;
    }
};
