#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Small file helpers for suites that damage and inspect the app's files.
namespace testsupport {

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes over the file; false when not all were written.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The copies of a damaged file (or folder) the app has set aside beside it.
inline QStringList asideCopies(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteDir().entryList({ info.fileName() + ".broken-*" }, QDir::Files | QDir::Dirs);
}

} // namespace testsupport
