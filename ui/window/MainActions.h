#pragma once

#include "History.h"
#include "Tool.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <tuple>

class QAction;
class QMainWindow;
class WindowCommands;
struct WindowParts;
namespace nfo {
class Document;
class GlyphAtlas;
} // namespace nfo

// Every action of the window, with its menu, toolbar button or palette,
// built from the tables in MainActions.cpp into the window's parts; each
// runs one of the window's commands.
class MainActions : public QObject {
    Q_OBJECT
public:
    MainActions(QMainWindow &window, WindowParts &parts, WindowCommands &commands);

    // The Edit menu's undo and redo, named after the steps they would take.
    void showHistory(const nfo::Document &document);
    // Checks the tool's action.
    void showTool(ToolKind tool);
    // View's reference items, as the picture is: there or not, shown or not.
    void showReference(bool has, bool shown);
    // Draws the tools' pictures anew, in the window's palette.
    void showToolPictures();
    // The current character in the palettes: its item checked, and each
    // palette's toolbar picture its checked glyph, or its own picture when
    // none of it is checked.
    void showCurrentChar(std::uint8_t code, const nfo::GlyphAtlas *atlas);
    // The tool's name, as the status bar shows it.
    static QString ToolName(ToolKind tool);

signals:
    // A menu closed, and no popup or dialog took its place.
    void menuLeft();

private:
    void createToolBar();
    void createPalettes();
    void createMenus();
    // View > Font: the cell fonts.
    void createFonts();
    // Help last, after the Tools menu.
    void createHelp();
    void createReference();
    void createTools();
    // View > Characters, and the F-key slots.
    void createSlots();
    // A menu opened with the mouse and closed with Escape leaves the menu bar
    // holding the keyboard: it is given back, and `menuLeft` says so.
    void giveKeyboardBackAfterMenus();

    QMainWindow &m_window;
    // Each tool's action and the rectangles of its picture.
    std::vector<std::pair<QAction *, std::vector<QRect>>> m_toolPictures;
    WindowParts &m_parts;
    WindowCommands &m_commands;
    // What each palette's picture shows: the glyph's atlas and code, or none for its own picture.
    std::array<std::pair<const nfo::GlyphAtlas *, int>, 3> m_pictureShown{{{nullptr, -1}, {nullptr, -1}, {nullptr, -1}}};
    // What undo and redo show, so that unchanged texts are not set again.
    std::optional<std::tuple<bool, nfo::StepKind, bool, nfo::StepKind>> m_historyShown;
};
