// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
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
    // One element as entry() writes it inside an array, so a long array can be put together again from
    // the texts of elements that did not change.
    static QByteArray elementText(const QJsonValue& value);
    // The array whose elements have these texts (elementText of each, in order): the same as entry(value).
    static Entry array(const QJsonArray& value, const QList<QByteArray>& elementTexts);
    // The whole file: one key a line, in the map's order.
    static QByteArray assemble(const Entries& entries);
};
