// Makes the first frame's pictures ahead, at build time, in the form the
// screen paints them: 32-bit pixels (Format_RGB32, or
// Format_ARGB32_Premultiplied with transparency) at the size they are shown.
// The app then maps them from its library instead of decoding, converting
// and scaling them on the start's cores.
//   inkfox_paintformat <pictures folder> <list> <output folder>
// Each line of the list names a picture of the folder, optionally followed
// by the pixel sizes it is shown stretched to ("commonbackground.png
// 530x717 530x964"). For each it writes "<name>.px" (its own size) or
// "<name>@<w>x<h>.px", and "paint.qrc" that packs them (under ":/paint/"):
//   16 bytes: "IFPX", width, height, QImage format (32-bit little-endian)
//   then the rows, 4 bytes a pixel, no padding.
#include "platform/PaintFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>

namespace {

bool writePicture(const QImage& img, const QString& path)
{
    QByteArray bytes;
    bytes.reserve(16 + img.width() * img.height() * 4);
    bytes.append("IFPX", 4);
    for (quint32 v : { quint32(img.width()), quint32(img.height()), quint32(img.format()) }) {
        const quint32 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    }
    for (int y = 0; y < img.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: inkfox_paintformat <pictures folder> <list> <output folder>\n");
        return 2;
    }
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    QFile list(QString::fromLocal8Bit(argv[2]));
    const QDir out(QString::fromLocal8Bit(argv[3]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text) || !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "inkfox_paintformat: cannot read the list or make the output folder\n");
        return 1;
    }
    QStringList files;
    QTextStream lines(&list);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString name = fields.first();
        QImageReader reader(pictures.filePath(name));
        const QImage picture = platform::inPaintFormat(reader.read());
        if (picture.isNull()) {
            std::fprintf(stderr, "inkfox_paintformat: cannot read %s\n", qPrintable(name));
            return 1;
        }
        QList<QPair<QString, QImage>> made;
        if (fields.size() == 1)
            made.append({ name + QStringLiteral(".px"), picture });
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QStringList wh = fields.at(i).split(QLatin1Char('x'));
            const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
            if (wh.size() != 2 || size.isEmpty()) {
                std::fprintf(stderr, "inkfox_paintformat: bad size %s\n", qPrintable(fields.at(i)));
                return 1;
            }
            // As the app scales a picture it stretches over a view.
            made.append({ QStringLiteral("%1@%2x%3.px").arg(name).arg(size.width()).arg(size.height()),
                picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) });
        }
        for (const auto& [file, img] : made) {
            if (!writePicture(img, out.filePath(file))) {
                std::fprintf(stderr, "inkfox_paintformat: cannot write %s\n", qPrintable(file));
                return 1;
            }
            files << file;
        }
    }
    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/paint\">\n");
    for (const QString& file : std::as_const(files))
        qrc += QStringLiteral("    <file>%1</file>\n").arg(file);
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    QSaveFile qrcFile(out.filePath(QStringLiteral("paint.qrc")));
    if (!qrcFile.open(QIODevice::WriteOnly) || qrcFile.write(qrc.toUtf8()) < 0 || !qrcFile.commit()) {
        std::fprintf(stderr, "inkfox_paintformat: cannot write paint.qrc\n");
        return 1;
    }
    return 0;
}
