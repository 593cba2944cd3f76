#pragma once

#include <QSize>

#include <optional>

class QWidget;

// Asks for the picture's columns and rows, within the limits; nothing when cancelled.
std::optional<QSize> AskPictureSize(QWidget *parent, int cols, int rows);

// Asks before a new size removes `lost` cells that are not blank; true when
// there are none, or when the user agrees.
bool MayRemoveCells(QWidget *parent, int lost, int cols, int rows);
