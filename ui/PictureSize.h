#pragma once

#include <QSize>

#include <optional>

class QWidget;

// Asks for the picture's columns and rows, within the limits; nothing when cancelled.
std::optional<QSize> AskPictureSize(QWidget *parent, int cols, int rows);
