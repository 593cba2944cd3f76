#pragma once

#include "History.h"
#include "Tool.h"

#include <QObject>
#include <QString>

#include <optional>
#include <tuple>

class TForm1;
namespace nfo {
class Document;
class GlyphAtlas;
} // namespace nfo

// Every action of the window, with its menu, toolbar button or palette,
// built from the tables in MainActions.cpp into the window's named members.
class MainActions : public QObject {
    Q_OBJECT
public:
    explicit MainActions(TForm1 &form);

    // The Edit menu's undo and redo, named after the steps they would take.
    void showHistory(const nfo::Document &document);
    // Checks the tool's action.
    void showTool(ToolKind tool);
    // Each palette's toolbar picture: its checked glyph, or its own picture when none of it is checked.
    void showPaletteChoice(const nfo::GlyphAtlas *atlas);
    // The tool's name, as the status bar shows it.
    static QString ToolName(ToolKind tool);

private:
    void createToolBar();
    void createPalettes();
    void createMenus();
    void createTools();
    // View > Characters, and the F-key slots.
    void createSlots();

    TForm1 &m_form;
    // What undo and redo show, so that unchanged texts are not set again.
    std::optional<std::tuple<bool, nfo::StepKind, bool, nfo::StepKind>> m_historyShown;
};
