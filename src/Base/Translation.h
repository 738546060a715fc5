// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QString>

// How texts are translated: in a QObject with tr(); elsewhere with QCoreApplication::translate("Context",
// "text") where the text is written, and where it is kept in a table to be shown later, marked
// QT_TRANSLATE_NOOP("Context", "text") in the table and shown through translated() with the same context.
// Each sentence is one text, with %1 for what varies, so lupdate finds it whole.
inline QString translated(const char* context, const char* markedText) {
    return QCoreApplication::translate(context, markedText);
}
