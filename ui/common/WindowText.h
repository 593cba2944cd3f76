#pragma once

#include <QCoreApplication>
#include <QString>

// The window's texts, in the one translation context they share.
inline QString Tr(const char *text)
{
    return QCoreApplication::translate("TForm1", text);
}
