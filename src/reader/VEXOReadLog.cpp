/*
 * Keeps the running batch of distinct pages read in one comic as two parallel lists, keys and
 * values, and turns a batch into compact JSON when another comic begins or the batch is full.
 * addReadPage is the entry point. takeBatch and clear empty both lists together, so their indexes
 * stay paired.
 */
#include "reader/VEXOReadLog.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> VEXOReadLog::addReadPage(const QString& comicId, int pageIndex, const QString& chapterId,
    const QString& pageId, bool signedIn)
{
    std::optional<QString> batch;
    // A batch belongs to one comic: entries of the comic left behind go out
    // under its own id.
    if (!m_keys.isEmpty() && comicId != m_comicId) {
        batch = takeBatch();
        if (!signedIn)
            batch.reset();
    }
    m_comicId = comicId;
    // The key joins index and chapter id: page 3 of chapter "ab" gives "3_ab". A repeat of that
    // key returns without recording anything.
    const QString key = QStringLiteral("%1_%2").arg(pageIndex).arg(chapterId);
    if (m_keys.contains(key))
        return batch;
    // The check runs before the append, so the eleventh distinct page flushes the ten already held
    // and becomes the first entry of the new batch.
    if (m_keys.size() >= kBatchSize) {
        std::optional<QString> full = takeBatch();
        if (signedIn)
            batch = full;
    }
    m_keys.append(key);
    m_values.append(QStringLiteral("i%1").arg(pageId));
    return batch;
}

std::optional<QString> VEXOReadLog::takeBatch()
{
    if (m_keys.isEmpty())
        return std::nullopt;
    const QString json = batchJson(m_comicId, m_keys, m_values);
    clear();
    return json;
}

void VEXOReadLog::clear()
{
    m_keys.clear();
    m_values.clear();
}

QString VEXOReadLog::batchJson(const QString& comicId, const QStringList& keys, const QStringList& values)
{
    QJsonObject pages;
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        pages.insert(values.at(i), keys.at(i));
    QJsonObject root;
    root.insert(QStringLiteral("count"), QString::number(keys.size()));
    root.insert(QStringLiteral("c") + comicId, pages);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}
