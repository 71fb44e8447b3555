/*
 * Checks the shape of a JSON reply against lines that pair a path with the types allowed there.
 * jsonAt walks a dotted, indexed path and reports whether the value exists. hasType tests one type
 * name. shapeMismatch runs every line through both and joins what failed into one message.
 */
#pragma once

// Checks the shape of a JSON reply against lines like
//   "comic.name:string", "chapter_list[0].pass_time:int|null", "data:array+"
// Types: string, numtext (a string of digits), int (a whole JSON number),
// number, bool, null, object, array, array+ (a non-empty array), absent.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

// The path is split into name parts and [n] index parts; for example, "chapter_list[0].pass_time"
// becomes the name chapter_list, then index 0, then the name pass_time. found turns false at the
// first missing key, non-object, non-array or index past the end, and the result is then an
// undefined value. An empty path returns the root with found true.
inline QJsonValue jsonAt(const QJsonValue& root, const QString& path, bool* found)
{
    *found = true;
    QJsonValue v = root;
    static const QRegularExpression part(QStringLiteral("([^.\\[]+)|\\[(\\d+)\\]"));
    auto it = part.globalMatch(path);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            const QJsonObject o = v.toObject();
            if (!v.isObject() || !o.contains(m.captured(1))) {
                *found = false;
                return {};
            }
            v = o.value(m.captured(1));
        } else {
            const QJsonArray a = v.toArray();
            const int i = m.captured(2).toInt();
            if (!v.isArray() || i >= a.size()) {
                *found = false;
                return {};
            }
            v = a.at(i);
        }
    }
    return v;
}

inline bool hasType(const QJsonValue& v, const QString& type)
{
    if (type == QLatin1String("string"))
        return v.isString();
    if (type == QLatin1String("numtext")) {
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        return v.isString() && digits.match(v.toString()).hasMatch();
    }
    if (type == QLatin1String("int"))
        return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
    if (type == QLatin1String("number"))
        return v.isDouble();
    if (type == QLatin1String("bool"))
        return v.isBool();
    if (type == QLatin1String("null"))
        return v.isNull();
    if (type == QLatin1String("object"))
        return v.isObject();
    if (type == QLatin1String("array"))
        return v.isArray();
    if (type == QLatin1String("array+"))
        return v.isArray() && !v.toArray().isEmpty();
    // Any unknown name, and "absent" too, matches no value that is present.
    return false;
}

// Empty when the reply has the shape; otherwise what is wrong.
inline QString shapeMismatch(const QJsonValue& root, const QStringList& expectations)
{
    QStringList problems;
    for (const QString& line : expectations) {
        // The line is split at its last colon: "data:array+" gives the path "data" and the single
        // type "array+".
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        const QString path = line.left(colon);
        const QStringList types = line.mid(colon + 1).split(QLatin1Char('|'));
        bool found = false;
        const QJsonValue v = jsonAt(root, path, &found);
        // "absent" is satisfied only when the path is missing. A value that is present needs at
        // least one of the listed types, and "absent" alone is never enough for one.
        if (!found) {
            if (!types.contains(QStringLiteral("absent")))
                problems << QStringLiteral("%1 missing").arg(path);
            continue;
        }
        bool ok = false;
        for (const QString& t : types)
            ok = ok || hasType(v, t);
        if (!ok)
            problems << QStringLiteral("%1 is not %2").arg(path, types.join(QLatin1Char('|')));
    }
    return problems.join(QStringLiteral("; "));
}
