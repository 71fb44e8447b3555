/*
 * Builds the test images byte by byte. Big-endian writers lay out the segment lengths and sizes,
 * greyJpeg strings segments around a scan of two bits a block, and greyPng deflates one reused row
 * as often as asked and wraps the output in chunks whose CRCs zlib's crc32 gives. Only the output
 * is held, so a huge claimed size costs only its coded bytes.
 */
#include "support/CraftedImages.h"

#include <zlib.h>

#include <QtGlobal>

#include <vector>

namespace testsupport::crafted {

namespace {

// Big-endian, high byte first: 300 gives 0x01 then 0x2c; only the low 16 bits of v are kept.
void put16(QByteArray& out, int v)
{
    out.append(char((v >> 8) & 0xff));
    out.append(char(v & 0xff));
}

void put32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24));
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
}

// A Huffman table (class 0 DC or 1 AC, id 0) whose one symbol 0 has the
// one-bit code "0".
QByteArray oneSymbolTable(int tableClass)
{
    QByteArray table;
    table.append("\xff\xc4", 2);
    // The length counts itself (2), the class and id byte, sixteen code-length counts and the one
    // symbol; one code of length 1 and fifteen empty counts follow.
    put16(table, 2 + 1 + 16 + 1);
    table.append(char(tableClass << 4));
    table.append(char(1));
    table.append(QByteArray(15, 0));
    table.append(char(0));
    return table;
}

void pngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    put32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    // The CRC covers the type and the data but not the length before them.
    put32(out, quint32(crc32(0L, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray greyJpeg(int width, int height, bool cut)
{
    QByteArray out;
    out.append("\xff\xd8", 2);
    // Quantisation: all ones.
    out.append("\xff\xdb", 2);
    put16(out, 2 + 1 + 64);
    out.append(char(0));
    out.append(QByteArray(64, 1));
    // Baseline frame, one component, no subsampling.
    out.append("\xff\xc0", 2);
    put16(out, 2 + 6 + 3);
    out.append(char(8));
    put16(out, height);
    put16(out, width);
    out.append(char(1));
    out.append(char(1));
    out.append(char(0x11));
    out.append(char(0));
    out.append(oneSymbolTable(0));
    out.append(oneSymbolTable(1));
    // Scan of the one component.
    out.append("\xff\xda", 2);
    put16(out, 2 + 1 + 2 + 3);
    out.append(char(1));
    out.append(char(1));
    out.append(char(0x00));
    out.append(char(0));
    out.append(char(63));
    out.append(char(0));
    // Each block: DC difference 0 ("0"), then end of block ("0").
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    const qint64 bits = blocks * 2;
    if (cut) {
        // 64 zero bytes are 512 bits, the first 256 blocks, and then the stream just stops.
        out.append(QByteArray(64, 0));
        return out;
    }
    out.append(QByteArray(bits / 8, 0));
    if (bits % 8)
        out.append(char(0xff >> (bits % 8))); // padded with ones
    out.append("\xff\xd9", 2);
    return out;
}

QByteArray greyPng(int width, int height, int rows)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32(header, quint32(width));
    put32(header, quint32(height));
    header.append(char(8)); // bit depth
    header.append(char(0)); // grey
    header.append(char(0));
    header.append(char(0));
    header.append(char(0));
    pngChunk(out, "IHDR", header);

    // Rows are capped at the height: rows 5 of height 1000 deflates five rows, and rows 2000
    // deflates all 1000.
    const int coded = rows < 0 ? height : std::min(rows, height);
    z_stream zs {};
    deflateInit(&zs, 6);
    std::vector<Bytef> row(size_t(width) + 1, 0); // filter byte 0, then black
    std::vector<Bytef> buffer(1 << 16);
    QByteArray data;
    const auto pump = [&](int flush) {
        // deflate is called again whenever it filled the whole buffer, since more output may be
        // waiting; with Z_FINISH this drains the stream's end.
        do {
            zs.next_out = buffer.data();
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, flush);
            data.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    for (int y = 0; y < coded; ++y) {
        zs.next_in = row.data();
        zs.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&zs);
    // IDAT chunks of at most 1 MB, as encoders split them.
    constexpr qsizetype kChunk = 1 << 20;
    // 2.5 MB of deflate output becomes chunks of 1 MB, 1 MB and 0.5 MB.
    for (qsizetype at = 0; at < data.size(); at += kChunk)
        pngChunk(out, "IDAT", data.mid(at, kChunk));
    pngChunk(out, "IEND", {});
    return out;
}

} // namespace testsupport::crafted
