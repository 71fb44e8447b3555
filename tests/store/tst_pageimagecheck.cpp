// The page-image check: PNG pages by their structure (signature, IHDR
// first, every chunk's length and CRC, IDAT, IEND last with nothing after
// it), and the one decode that serves the reader as check and picture.

#include "platform/JpegCheck.h"
#include "store/VEXOPageImageCheck.h"
#include "support/CraftedImages.h"
#include "support/PeakMemory.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QImage picture()
{
    QImage image(160, 220, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x ^ y) % 256));
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit.
quint32 crcOf(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// A chunk with its length and its CRC right.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray typed = type + data;
    return be32(quint32(data.size())) + typed + be32(crcOf(typed));
}

struct Chunk {
    qsizetype offset;
    QByteArray type;
    quint32 length;
};

QList<Chunk> chunksOf(const QByteArray& png)
{
    QList<Chunk> chunks;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        chunks << Chunk { at, png.mid(at + 4, 4), length };
        at += 12 + length;
    }
    return chunks;
}

Chunk find(const QByteArray& png, const char* type)
{
    for (const Chunk& c : chunksOf(png)) {
        if (c.type == type)
            return c;
    }
    return { -1, {}, 0 };
}

// An 8-bit grey PNG of `raw` image data (filter bytes and rows, pass by
// pass when interlaced), with its chunks whole whatever the data holds.
QByteArray greyPngOf(int width, int height, bool interlaced, const QByteArray& raw)
{
    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += char(8);
    header += char(0);
    header += char(0);
    header += char(0);
    header += char(interlaced ? 1 : 0);
    return "\x89PNG\r\n\x1a\n"_ba + chunk("IHDR", header) + chunk("IDAT", qCompress(raw).mid(4))
        + chunk("IEND", {});
}

// The same, its stream spread over IDAT chunks of `piece` bytes, and its
// check value spoiled or left out when asked.
enum class CheckValue { Right, Wrong, Missing };
QByteArray greyPngInPieces(int width, int height, const QByteArray& raw, int piece, CheckValue check = CheckValue::Right)
{
    const QByteArray whole = greyPngOf(width, height, false, raw);
    QByteArray stream = qCompress(raw).mid(4);
    if (check == CheckValue::Wrong)
        stream[stream.size() - 1] = char(stream.at(stream.size() - 1) ^ 0x5a);
    else if (check == CheckValue::Missing)
        stream.chop(4);
    QByteArray chunks;
    for (qsizetype at = 0; at < stream.size(); at += piece)
        chunks += chunk("IDAT", stream.mid(at, piece));
    return whole.left(8 + 25) + chunks + chunk("IEND", {});
}

} // namespace

class TestPageImageCheck : public QObject {
    Q_OBJECT

private slots:
    void pngStructure_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        const QByteArray png = encoded(picture(), "png");
        const Chunk idat = find(png, "IDAT");
        const Chunk iend = find(png, "IEND");
        QVERIFY(idat.offset > 0 && iend.offset > 0);
        QCOMPARE(iend.offset + 12, png.size());

        QTest::newRow("whole") << png << true;
        // An ancillary chunk between the data and the end, well formed.
        QTest::newRow("whole with a text chunk")
            << png.left(iend.offset) + chunk("tEXt", "Comment\0page"_ba) + png.mid(iend.offset) << true;

        QTest::newRow("cut in the data") << png.left(idat.offset + 40) << false;
        QTest::newRow("cut before the end") << png.left(iend.offset) << false;
        QTest::newRow("cut in the end chunk") << png.left(png.size() - 2) << false;
        QTest::newRow("signature only") << png.left(8) << false;
        QTest::newRow("bad signature") << QByteArray(png).replace(1, 1, "Q") << false;

        QByteArray badCrc = png;
        badCrc[idat.offset + 8 + 10] = char(badCrc[idat.offset + 8 + 10] ^ 0x01); // one bit of the data
        QTest::newRow("bad CRC of the data") << badCrc << false;
        QByteArray badStoredCrc = png;
        badStoredCrc[idat.offset + 8 + idat.length] = char(badStoredCrc[idat.offset + 8 + idat.length] ^ 0x80);
        QTest::newRow("bad stored CRC") << badStoredCrc << false;

        QTest::newRow("missing IEND") << png.left(iend.offset) + chunk("tEXt", "x"_ba) << false;
        QTest::newRow("chunk after IEND") << png + chunk("tEXt", "late"_ba) << false;
        QTest::newRow("bytes after IEND") << png + "\n"_ba << false;
        QTest::newRow("IEND with data") << png.left(iend.offset) + chunk("IEND", "x"_ba) << false;

        QByteArray longer = png;
        longer.replace(idat.offset, 4, be32(idat.length + 100));
        QTest::newRow("length longer than the chunk") << longer << false;
        QByteArray shorter = png;
        shorter.replace(idat.offset, 4, be32(idat.length - 4));
        QTest::newRow("length shorter than the chunk") << shorter << false;
        QByteArray huge = png;
        huge.replace(idat.offset, 4, be32(0xfffffff0u));
        QTest::newRow("length past any size") << huge << false;

        // IHDR must come first, once, with its 13 bytes.
        const Chunk ihdr = find(png, "IHDR");
        const QByteArray header = png.mid(ihdr.offset, 12 + ihdr.length);
        QByteArray withoutHeader = png;
        withoutHeader.remove(ihdr.offset, header.size());
        QTest::newRow("no IHDR") << withoutHeader << false;
        QTest::newRow("IHDR twice") << png.left(iend.offset) + header + png.mid(iend.offset) << false;
        QByteArray noData = png;
        noData.remove(idat.offset, 12 + idat.length);
        QVERIFY(find(noData, "IDAT").offset < 0); // one data chunk only in this image
        QTest::newRow("no IDAT") << noData << false;
        QTest::newRow("bad chunk type")
            << png.left(iend.offset) + chunk("t3Xt", "x"_ba) + png.mid(iend.offset) << false;

        // Damage a decoder passes over: a broken chunk after the rows it
        // needs.
        QByteArray lateDamage = png.left(iend.offset) + chunk("tEXt", "Comment\0page"_ba) + png.mid(iend.offset);
        lateDamage[iend.offset + 10] = char(lateDamage[iend.offset + 10] ^ 0x20);
        QVERIFY(!QImage::fromData(lateDamage).isNull());
        QTest::newRow("damaged chunk after the image data") << lateDamage << false;

        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("HTML error page") << "<html><body>502 Bad Gateway</body></html>"_ba << false;
    }
    void pngStructure()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QCOMPARE(VEXOPageImageCheck::isWholePng(bytes), whole);
        QCOMPARE(VEXOPageImageCheck::isWholeImage(bytes), whole);
        // The reader's one decode refuses what the check refuses.
        QCOMPARE(!VEXOPageImageCheck::decodeWholeImage(bytes).isNull(), whole);
    }

    // The decode that is the check hands back the page as Qt's reader
    // would show it: PNG exactly, JPEG within the decoders' rounding.
    void decodeWholeImageIsThePicture_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("png") << "png"_ba << 0;
        QTest::newRow("jpg") << "jpg"_ba << 3;
        QTest::newRow("webp") << "webp"_ba << 0;
    }
    void decodeWholeImageIsThePicture()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, tolerance);
        const QByteArray bytes = encoded(picture(), format.constData());
        if (bytes.isEmpty())
            QSKIP("no writer for this format");
        const QImage mine = VEXOPageImageCheck::decodeWholeImage(bytes).convertToFormat(QImage::Format_RGB32);
        const QImage qt = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!mine.isNull());
        QCOMPARE(mine.size(), qt.size());
        int worst = 0;
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                const QRgb a = mine.pixel(x, y), b = qt.pixel(x, y);
                worst = std::max({ worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                    qAbs(qBlue(a) - qBlue(b)) });
            }
        }
        QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
        // Cut short, none of them is a page.
        QVERIFY(VEXOPageImageCheck::decodeWholeImage(bytes.left(bytes.size() / 2)).isNull());
    }

    // A JPEG with bytes lost in the middle, which Qt's reader pads and
    // hands back, is no page.
    void decodeRefusesAJpegWithBytesLost()
    {
        const QByteArray bytes = encoded(picture(), "jpg");
        const QByteArray lost = QByteArray(bytes).remove(bytes.size() / 2, 64);
        QVERIFY(!QImage::fromData(lost).isNull());
        QVERIFY(VEXOPageImageCheck::decodeWholeImage(lost).isNull());
        QVERIFY(!VEXOPageImageCheck::isWholeImage(lost));
    }

    // A large PNG page is decoded row by row to its shown size: the same
    // picture Qt's reader gives scaled, for every kind of PNG a page is
    // made of; rows missing from its data make it no page.
    void largePngDecodedScaled_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
        QTest::newRow("grey 16-bit") << int(QImage::Format_Grayscale16);
        QTest::newRow("RGB") << int(QImage::Format_RGB32);
        QTest::newRow("RGBA") << int(QImage::Format_ARGB32);
        QTest::newRow("RGBA 16-bit") << int(QImage::Format_RGBA64);
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
    }
    void largePngDecodedScaled()
    {
        QFETCH(int, format);
        // Flat blocks of 120 pixels, which both scalings keep flat inside.
        QImage picture(3360, 960, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int bx = x / 120, by = y / 120;
                line[x] = qRgba((bx * 37) % 256, (by * 53) % 256, ((bx + by) * 29) % 256, 255 - (bx % 3) * 60);
            }
        }
        const QImage::Format f = QImage::Format(format);
        const QImage source = f == QImage::Format_Indexed8
            ? picture.convertToFormat(QImage::Format_RGB32).convertToFormat(f, Qt::ThresholdDither)
            : picture.convertToFormat(f);
        const QByteArray bytes = encoded(source, "png");
        QVERIFY(VEXOPageImageCheck::isWholeImage(bytes));
        const QImage mine = VEXOPageImageCheck::decodeWholeImage(bytes);
        QCOMPARE(mine.size(), VEXOPageImageCheck::shownSize(source.size()));
        QCOMPARE(VEXOPageImageCheck::sourceSize(mine), source.size());
        const QImage qt = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32).scaled(mine.size(),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage shown = mine.convertToFormat(QImage::Format_ARGB32);
        // Block centres (the shown page is half the size).
        int worst = 0;
        for (int y = 30; y < shown.height(); y += 60) {
            for (int x = 30; x < shown.width(); x += 60) {
                const QRgb a = shown.pixel(x, y), b = qt.pixel(x, y);
                worst = std::max({ worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                    qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b)) });
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    // A PNG whose chunks are whole but whose image data is not (rows
    // missing, an unknown row filter) is no page for the download check
    // either, at any size, as it is none for the reader's decoders and for
    // Qt's: a page stored as done is a page the reader shows.
    void pngImageData_data()
    {
        using testsupport::crafted::greyPng;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::newRow("4000x6000, every row") << greyPng(4000, 6000) << true;
        QTest::newRow("4000x6000, data for 1000 rows") << greyPng(4000, 6000, 1000) << false;
        QTest::newRow("3360x2400, data for 16 rows") << greyPng(3360, 2400, 16) << false;
        QTest::newRow("300x400, data for 100 rows") << greyPng(300, 400, 100) << false;
        QTest::newRow("300x400, data for no row") << greyPng(300, 400, 0) << false;

        QImage mono(301, 40, QImage::Format_Mono);
        mono.fill(0);
        for (int y = 0; y < mono.height(); ++y)
            mono.setPixel((y * 7) % mono.width(), y, 1);
        QTest::newRow("1 bit a pixel, every row") << encoded(mono, "png") << true;

        // Interlaced: seven passes of rows of their own widths.
        const int w = 37, h = 29;
        const int x0[] = { 0, 4, 0, 2, 0, 1, 0 }, y0[] = { 0, 0, 4, 0, 2, 0, 1 };
        const int dx[] = { 8, 8, 4, 4, 2, 2, 1 }, dy[] = { 8, 8, 8, 4, 4, 2, 2 };
        QByteArray passes;
        QByteArray allButLast;
        for (int p = 0; p < 7; ++p) {
            const int columns = (w - x0[p] + dx[p] - 1) / dx[p], rows = (h - y0[p] + dy[p] - 1) / dy[p];
            if (p == 6)
                allButLast = passes;
            for (int r = 0; r < rows; ++r)
                passes += '\0' + QByteArray(columns, char(40 * p));
        }
        QTest::newRow("interlaced, every pass") << greyPngOf(w, h, true, passes) << true;
        QTest::newRow("interlaced, last pass missing") << greyPngOf(w, h, true, allButLast) << false;

        QByteArray rows;
        for (int r = 0; r < 20; ++r)
            rows += char(r == 7 ? 5 : r % 5) + QByteArray(30, char(r));
        QTest::newRow("unknown row filter") << greyPngOf(30, 20, false, rows) << false;
        rows[7 * 31] = char(2);
        QTest::newRow("known row filters") << greyPngOf(30, 20, false, rows) << true;
        QTest::newRow("every row, over many chunks") << greyPngInPieces(30, 20, rows, 7) << true;
        QTest::newRow("some rows, over many chunks") << greyPngInPieces(30, 20, rows.left(19 * 31), 7) << false;
        QTest::newRow("every row, then more data") << greyPngOf(30, 20, false, rows + rows.left(62)) << true;
        // The reader's decoder refuses these though every row is there.
        QTest::newRow("every row, wrong check value") << greyPngInPieces(30, 20, rows, 1000, CheckValue::Wrong) << false;
        QTest::newRow("every row, no check value") << greyPngInPieces(30, 20, rows, 1000, CheckValue::Missing) << false;
        QTest::newRow("every row, then more data, no check value")
            << greyPngInPieces(30, 20, rows + rows.left(62), 1000, CheckValue::Missing) << false;
        rows[19 * 31] = char(9);
        QTest::newRow("unknown filter on the last row, over many chunks") << greyPngInPieces(30, 20, rows, 7) << false;
    }
    void pngImageData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QVERIFY(VEXOPageImageCheck::isWholePng(bytes)); // the chunks are whole
        QCOMPARE(VEXOPageImageCheck::isPngDataWhole(bytes), whole);
        QCOMPARE(VEXOPageImageCheck::isWholeImage(bytes), whole);
        QCOMPARE(!VEXOPageImageCheck::decodeWholeImage(bytes).isNull(), whole);
        QCOMPARE(!QImage::fromData(bytes).isNull(), whole);
    }

    // Pages checked on several threads at once, all on one processor (the
    // threads take turns in the middle of their checks), are each judged
    // as if checked alone: a thread's inflated rows are never another's.
    void pagesCheckedTogetherOnOneProcessor()
    {
        const int width = 3000, height = 3000;
        QByteArray rows;
        for (int r = 0; r < height; ++r)
            rows += '\0' + QByteArray(width, char(r % 251));
        const QByteArray whole = greyPngOf(width, height, false, rows);
        for (int r = 0; r < height; ++r)
            rows[qsizetype(r) * (width + 1)] = char(9);
        const QByteArray unknownFilters = greyPngOf(width, height, false, rows);
        QVERIFY(VEXOPageImageCheck::isWholeImage(whole));
        QVERIFY(!VEXOPageImageCheck::isWholeImage(unknownFilters));

        const int processor = ::sched_getcpu();
        QVERIFY(processor >= 0);
        std::atomic<int> wrong { 0 };
        std::atomic<int> pinned { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(processor, &one);
                if (::pthread_setaffinity_np(::pthread_self(), sizeof(one), &one) == 0)
                    ++pinned;
                for (int i = 0; i < 12; ++i) {
                    const bool good = (i + t) % 2 == 0;
                    if (VEXOPageImageCheck::isWholeImage(good ? whole : unknownFilters) != good)
                        ++wrong;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(pinned.load(), 4);
        QCOMPARE(wrong.load(), 0);
    }

    // A page is judged first on the size its header claims, whatever its
    // format and however whole its stream: one pixel limit for JPEG and PNG.
    // An honest large page passes and is decoded scaled down to what the
    // screen needs, keeping its size in its own pixels for the comments. A
    // refused page costs nothing; a large page never costs its full size.
    void pixelLimit_data()
    {
        using namespace testsupport::crafted;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("page"); // invalid: no page
        QTest::addColumn<int>("peakMegabytes");
        QTest::newRow("JPEG bomb 20000x20000") << greyJpeg(20000, 20000) << QSize() << 8;
        QTest::newRow("JPEG header claiming 60000x60000") << greyJpeg(60000, 60000, true) << QSize() << 8;
        QTest::newRow("PNG claiming 20000x20000, chunks intact") << greyPng(20000, 20000, 16) << QSize() << 8;
        QTest::newRow("honest JPEG 8000x12000") << greyJpeg(8000, 12000) << QSize(8000, 12000) << 64;
        QTest::newRow("honest PNG 8000x12000") << greyPng(8000, 12000) << QSize(8000, 12000) << 48;
        QTest::newRow("ordinary JPEG 900x1300") << greyJpeg(900, 1300) << QSize(900, 1300) << 16;
    }
    void pixelLimit()
    {
        using namespace testsupport;
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, page);
        QFETCH(int, peakMegabytes);
        QVERIFY(PeakMemory::resetPeak());
        const qint64 before = PeakMemory::residentBytes();

        QCOMPARE(VEXOPageImageCheck::isWholeImage(bytes), page.isValid());
        if (platform::JpegCheck::looksLikeJpeg(bytes))
            QCOMPARE(platform::JpegCheck::isWholeJpeg(bytes, VEXOPageImageCheck::kMaxPagePixels), page.isValid());
        const QImage image = VEXOPageImageCheck::decodeWholeImage(bytes);
        QCOMPARE(!image.isNull(), page.isValid());
        if (page.isValid()) {
            QCOMPARE(VEXOPageImageCheck::sourceSize(image), page);
            QVERIFY2(qint64(image.width()) * image.height() <= VEXOPageImageCheck::kMaxShownPixels,
                qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
            // Wide enough for the widest page at the largest zoom.
            QVERIFY(image.width() >= std::min(page.width(), VEXOPageImageCheck::kShownWidth));
            // The crafted PNG pages are black, the JPEG pages mid-grey.
            const int grey = qGray(image.pixel(image.width() / 2, image.height() / 2));
            QVERIFY2(qAbs(grey - (VEXOPageImageCheck::looksLikePng(bytes) ? 0 : 128)) <= 2, qPrintable(QString::number(grey)));
        }
        const qint64 cost = PeakMemory::peakBytes() - before;
        QVERIFY2(cost < qint64(peakMegabytes) * PeakMemory::kResidentScale * 1024 * 1024, qPrintable(QStringLiteral("peak grew by %1 MB").arg(cost >> 20)));
    }
};

QTEST_MAIN(TestPageImageCheck)
#include "tst_pageimagecheck.moc"
