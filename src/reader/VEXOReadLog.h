#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The reading log of one reading screen: which pages were shown, as pairs of
// a key "<page index>_<chapter id>" and a value "i<page id>", at most ten
// distinct keys a batch. Revisits count once. When the eleventh distinct
// page comes, the ten go out as a batch (or are dropped for a signed-out
// reader) and that page starts the next batch.
class VEXOReadLog {
public:
    static constexpr int kBatchSize = 10;

    // Records a page of `comicId`. Returns the batch (its image_ids JSON
    // text) to upload when this page filled one and the reader is signed in.
    // Pages of another comic first close the running batch under the comic
    // it was recorded for, also returned.
    std::optional<QString> addReadPage(const QString& comicId, int pageIndex, const QString& chapterId,
        const QString& pageId, bool signedIn);
    // The running batch as image_ids JSON text, emptied; none when empty.
    std::optional<QString> takeBatch();
    // Drops the running batch.
    void clear();

    const QStringList& keys() const { return m_keys; }
    const QStringList& values() const { return m_values; }
    QString comicId() const { return m_comicId; }

    // {"count": "<n>", "c<comicId>": {"i<page id>": "<index>_<chapter id>", ...}}
    static QString batchJson(const QString& comicId, const QStringList& keys, const QStringList& values);

private:
    QString m_comicId;
    QStringList m_keys;
    QStringList m_values;
};
