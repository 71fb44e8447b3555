#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace devsite {

// What one page image shows. Drawing depends only on these values, so it is
// safe on any thread and the same bytes come out every time.
struct PageArt {
    qint64 pageId = 0;
    QString comicName;
    QString chapterName;
    int pageNumber = 1; // from 1
    int pageCount = 1;
    QSize size;
    quint32 seed = 1;
};

QImage drawPage(const PageArt& art);
QImage drawCover(qint64 comicId, const QString& name, const QString& author, const QSize& size, quint32 seed);
QImage drawBanner(int slide, const QString& title, const QSize& size, quint32 seed);
QImage drawFace(qint64 userId, const QString& nickname, const QSize& size);

// "png", "jpg" or "webp"; empty for another format.
QByteArray encodeImage(const QImage& image, const QString& format);
QByteArray mimeOf(const QString& format);

} // namespace devsite
