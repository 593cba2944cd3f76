#pragma once

class QWidget;

// Help > Keyboard shortcuts: every command of the window with its keys, read
// from the window's actions themselves, so the list cannot disagree with them.
void ShowShortcuts(QWidget *window);
// Help > About: the version, and the credit of the font the glyphs come from.
void ShowAbout(QWidget *window);
