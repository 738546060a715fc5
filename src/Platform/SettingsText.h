// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>

// The settings file's text as one JSON object whose values are kept as the text they were written in, so
// a value the program does not change goes back to the file byte for byte (a number beyond what a double
// holds, the user's own spacing) and a write serialises only the value it changes.
struct SettingsText {
    struct Entry {
        QByteArray raw;   // the value's JSON text
        QJsonValue value; // the same, parsed
        bool operator==(const Entry& other) const { return raw == other.raw; }
    };
    using Entries = QMap<QString, Entry>;

    // The entries of a JSON object's text (a key given twice keeps its last value), or why the text is
    // not one.
    static Result<Entries> parse(const QByteArray& bytes);
    // A value as the program writes it: arrays and objects indented to sit under their key.
    static Entry entry(const QJsonValue& value);
    // The whole file: one key a line, in the map's order.
    static QByteArray assemble(const Entries& entries);
};
