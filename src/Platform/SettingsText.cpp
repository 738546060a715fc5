// SPDX-License-Identifier: MIT
#include "Platform/SettingsText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Splits the text of a JSON object into entries that hold each value's exact bytes beside its
// parsed form, and joins such entries into one text again. parse lets Qt judge the text first and
// only then walks the bytes with Scanner, which does no checking of its own. entry, elementText
// and array render values at the depth assemble puts them, four spaces under the outer brace, so
// kept and new text fit together.
constexpr char indent[] = "    ";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks a text already known to be one valid JSON object; each step returns the offset after what it read.
class Scanner {
  public:
    explicit Scanner(const QByteArray& text) : text(text) {}

    qsizetype skipSpace(qsizetype at) const {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        return at;
    }
    // Takes the offset of the opening quote. A backslash jumps over the character after it, so the
    // escaped quote in "a\"b" does not end the string.
    qsizetype skipString(qsizetype at) const {
        for (++at; at < text.size(); ++at) {
            if (text[at] == '\\')
                ++at;
            else if (text[at] == '"')
                return at + 1;
        }
        return at;
    }
    qsizetype skipValue(qsizetype at) const {
        if (text[at] == '"') return skipString(at);
        if (text[at] != '{' && text[at] != '[') {
            while (at < text.size() && !isSpace(text[at]) && text[at] != ',' && text[at] != '}' &&
                   text[at] != ']')
                ++at;
            return at;
        }
        // Braces and brackets share one counter, which is enough for text known to nest properly:
        // over [1,{"b":2}] depth goes 1, 2, 1, 0. Strings are skipped whole, because a bracket
        // inside one must not count.
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = skipString(at);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return at + 1;
            ++at;
        }
        return at;
    }

  private:
    const QByteArray& text;
};

// The added brackets make a document of a bare scalar, which fromJson would refuse by itself.
QJsonValue parseValue(const QByteArray& raw) {
    return QJsonDocument::fromJson('[' + raw + ']').array().at(0);
}

QByteArray scalarText(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

Result<SettingsText::Entries> SettingsText::parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Error{error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset)};
    if (!document.isObject()) return Error{QStringLiteral("not a JSON object")};
    const QJsonObject object = document.object();
    const Scanner scan(bytes);
    Entries entries;
    qsizetype at = scan.skipSpace(bytes.indexOf('{') + 1);
    while (at < bytes.size() && bytes[at] == '"') {
        const qsizetype keyEnd = scan.skipString(at);
        // Parsed with its quotes, so that escapes are decoded and the key matches the one in the
        // parsed object.
        const QString key = parseValue(bytes.mid(at, keyEnd - at)).toString();
        const qsizetype valueStart = scan.skipSpace(scan.skipSpace(keyEnd) + 1); // past the colon
        const qsizetype valueEnd = scan.skipValue(valueStart);
        const QByteArray raw = bytes.mid(valueStart, valueEnd - valueStart);
        // The parsed object holds one value per key; a repeated key is parsed from its own text.
        entries.insert(key, Entry{raw, entries.contains(key) ? parseValue(raw) : object.value(key)});
        at = scan.skipSpace(valueEnd);
        // After a comma comes the next key's quote; without one, at stands on the closing brace
        // and the loop ends.
        if (at < bytes.size() && bytes[at] == ',') at = scan.skipSpace(at + 1);
    }
    return entries;
}

SettingsText::Entry SettingsText::entry(const QJsonValue& value) {
    if (!value.isArray() && !value.isObject()) return Entry{scalarText(value), value};
    QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                      : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    text.chop(1); // the document's closing newline
    // Moves the inner lines one level in: an element of a plain array goes from four spaces to
    // eight. Line breaks inside strings are escaped in JSON, so only those of the layout are
    // touched.
    text.replace("\n", QByteArray("\n") + indent);
    return Entry{text, value};
}

QByteArray SettingsText::elementText(const QJsonValue& value) {
    // An element sits one level deeper than a value under a key, so its later lines get four more
    // spaces. Its first line gets none, as array() writes that indentation.
    QByteArray text = entry(value).raw;
    text.replace("\n", QByteArray("\n") + indent);
    return text;
}

SettingsText::Entry SettingsText::array(const QJsonArray& value, const QList<QByteArray>& elementTexts) {
    if (elementTexts.isEmpty()) return entry(value);
    qsizetype size = 8;
    // Ten bytes an element: eight spaces, a comma and a newline. Texts of one byte each, two of
    // them, reserve 8 + 11 + 11 = 30 and use 28.
    for (const QByteArray& text : elementTexts)
        size += text.size() + 10;
    QByteArray text;
    text.reserve(size);
    text += "[\n";
    for (qsizetype i = 0; i < elementTexts.size(); ++i) {
        text += indent;
        text += indent;
        text += elementTexts[i];
        text += i + 1 == elementTexts.size() ? "\n" : ",\n";
    }
    text += indent;
    text += ']';
    return Entry{text, value};
}

// QMap sorts by key, so the order the keys had in a parsed text is not kept.
QByteArray SettingsText::assemble(const Entries& entries) {
    qsizetype size = 4;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        size += it->raw.size() + it.key().size() + 12;
    QByteArray text;
    text.reserve(size);
    text += "{\n";
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        text += indent;
        text += scalarText(it.key());
        text += ": ";
        text += it->raw;
        text += std::next(it) == entries.constEnd() ? "\n" : ",\n";
    }
    text += "}\n";
    return text;
}
