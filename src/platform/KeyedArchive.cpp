/*
 * Stores one JSON value under a key in a compact JSON object file and reads it back. Writes pass a
 * free-space check and then go to writeWholeFile. Reads first ask the shared DiskWriter for bytes
 * pending for the path, so a reader sees a write that has not reached the file yet. readRootObject
 * sorts each read into whole, damaged (file set aside, surviving members salvaged) or unreadable,
 * and leaves its default reading when no file exists. Dates travel as whole seconds since the
 * epoch, or null for an invalid date.
 */
#include "platform/KeyedArchive.h"

#include "platform/DamagedFile.h"
#include "platform/DiskSpace.h"
#include "platform/DiskWriter.h"
#include "platform/JsonSalvage.h"
#include "platform/WholeFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace platform {

bool KeyedArchive::archiveRootObject(const QJsonValue& root, const QString& key,
    const QString& filePath)
{
    if (root.isUndefined()) {
        qWarning().noquote() << "KeyedArchive: nothing to write to" << filePath;
        return false;
    }
    const QByteArray bytes = archiveBytes(root, key);
    const qint64 available = DiskSpace::bytesAvailable(filePath);
    // A negative figure means the free space is unknown, and the write is then tried rather than
    // refused.
    if (available >= 0 && available < bytes.size()) {
        qWarning().noquote() << "KeyedArchive: cannot write" << filePath << "- no space left";
        return false;
    }

    QString error;
    if (!writeWholeFile(filePath, bytes, {}, &error)) {
        qWarning().noquote() << "KeyedArchive: cannot write" << filePath << "-" << error;
        return false;
    }
    return true;
}

QByteArray KeyedArchive::archiveBytes(const QJsonValue& root, const QString& key)
{
    QJsonObject top;
    top.insert(key, root);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<QJsonValue> KeyedArchive::unarchiveRootObject(const QString& key,
    const QString& filePath)
{
    QByteArray bytes;
    // As in readRootObject, pending bytes of the shared DiskWriter take the place of the file's
    // content.
    if (const std::optional<QByteArray> pending = DiskWriter::shared().pendingBytes(filePath)) {
        bytes = *pending;
    } else {
        QFile file(filePath);
        if (!file.exists())
            return std::nullopt; // nothing stored yet: not worth a log line
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "KeyedArchive: cannot read" << filePath << "-" << file.errorString();
            return std::nullopt;
        }
        bytes = file.readAll();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // The content may hold records of the user: name the file only.
        qWarning().noquote() << "KeyedArchive: damaged archive" << filePath;
        return std::nullopt;
    }
    const QJsonObject top = document.object();
    const auto it = top.constFind(key);
    // A whole archive without this key gives nothing, the same as a missing file, and logs
    // nothing.
    if (it == top.constEnd())
        return std::nullopt;
    return it.value();
}

KeyedArchive::Reading KeyedArchive::readRootObject(const QString& key, const QString& filePath,
    const QString& what, Telling telling)
{
    Reading reading;
    // A write still on its way is what the file holds for every reader.
    if (const std::optional<QByteArray> pending = DiskWriter::shared().pendingBytes(filePath)) {
        // The pending bytes are taken as whole without a parse check. If their root is not an
        // object, object() is empty and the key's value is undefined.
        const QJsonDocument document = QJsonDocument::fromJson(*pending);
        reading.state = Reading::State::Whole;
        reading.root = document.object().value(key);
        return reading;
    }
    const QFileInfo info(filePath);
    // A dangling symlink reports that it does not exist, yet it is a link, so it goes on to the
    // not-a-file branch and is set aside.
    if (!info.exists() && !info.isSymLink())
        return reading;
    if (!info.isFile()) {
        // Every later write would fail on it.
        qWarning().noquote() << "KeyedArchive: not a file where" << filePath << "belongs";
        // The state follows keepDamagedFileAside: a non-empty result means Damaged with no root,
        // an empty one means Unreadable.
        reading.state = keepDamagedFileAside(filePath, what, telling).isEmpty() ? Reading::State::Unreadable
                                                                                 : Reading::State::Damaged;
        return reading;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "KeyedArchive: cannot read" << filePath << "-" << file.errorString();
        reading.state = Reading::State::Unreadable;
        return reading;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        reading.state = Reading::State::Whole;
        reading.root = document.object().value(key);
        return reading;
    }
    // The content may hold records of the user: the log names the file only.
    if (keepDamagedFileAside(filePath, what, telling).isEmpty()) {
        reading.state = Reading::State::Unreadable;
        return reading;
    }
    reading.state = Reading::State::Damaged;
    // Salvage is tried only once the file has been set aside. The key's surviving members come
    // back with the Damaged state, and a missing key gives an undefined root.
    reading.root = salvageJsonObject(bytes).value(key);
    return reading;
}

QJsonValue KeyedArchive::dateToJson(const QDateTime& date)
{
    if (!date.isValid())
        return QJsonValue(QJsonValue::Null);
    // Only whole seconds are kept: 12:00:00.750 comes back as 12:00:00.
    return QJsonValue(date.toSecsSinceEpoch());
}

QDateTime KeyedArchive::dateFromJson(const QJsonValue& value)
{
    if (!value.isDouble())
        return {};
    const double seconds = value.toDouble();
    // Beyond any date a record can carry (and beyond qint64 seconds).
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        return {};
    // std::trunc cuts toward zero, so -1.9 seconds becomes -1, not -2.
    return QDateTime::fromSecsSinceEpoch(qint64(std::trunc(seconds)));
}

} // namespace platform
