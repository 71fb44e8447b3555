/*
 * Checks a SQLite write-ahead log by reading the whole file and recomputing its checksums. The
 * header's magic value sets the byte order of the checksum words, and the header checksum seeds
 * two running sums. Each frame carries those sums forward over the first 8 bytes of its header and
 * over its page, so a bad frame also breaks every later check. The result is one of the
 * StoreJournalState values.
 */
#include "platform/StoreJournal.h"

#include <QFile>
#include <QtEndian>

#include <cstdint>

namespace platform {

namespace {

constexpr qint64 kHeaderSize = 32;
constexpr qint64 kFrameHeaderSize = 24;
constexpr quint32 kMagicLittle = 0x377f0682;
constexpr quint32 kMagicBig = 0x377f0683;

quint32 word(const uchar* p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

// SQLite's log checksum: pairs of 32-bit words added into two running sums.
void addChecksum(const uchar* data, qint64 size, bool bigEndian, quint32* s0, quint32* s1)
{
    // Words are summed 8 bytes at a time; every size passed here (24, 8 or a page size) is a
    // multiple of 8.
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        *s0 += word(data + i, bigEndian) + *s1;
        *s1 += word(data + i + 4, bigEndian) + *s0;
    }
}

} // namespace

StoreJournalState checkStoreJournal(const QString& walPath)
{
    QFile file(walPath);
    if (!file.exists() || file.size() == 0)
        return StoreJournalState::None;
    if (!file.open(QIODevice::ReadOnly))
        return StoreJournalState::Damaged;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < kHeaderSize)
        return StoreJournalState::Damaged;
    // The magic is compared as a big-endian word whichever byte order it then selects.
    const quint32 magic = qFromBigEndian<quint32>(data);
    if (magic != kMagicLittle && magic != kMagicBig)
        return StoreJournalState::Damaged;
    const bool bigEndian = magic == kMagicBig;
    quint32 s0 = 0;
    quint32 s1 = 0;
    // The header checksum covers its first 24 bytes, and it is stored in the next 8 bytes.
    addChecksum(data, 24, bigEndian, &s0, &s1);
    if (s0 != qFromBigEndian<quint32>(data + 24) || s1 != qFromBigEndian<quint32>(data + 28))
        return StoreJournalState::Damaged;
    quint32 pageSize = qFromBigEndian<quint32>(data + 8);
    // A stored 1 is read as a 65536-byte page.
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return StoreJournalState::Damaged;
    const quint32 salt1 = qFromBigEndian<quint32>(data + 16);
    const quint32 salt2 = qFromBigEndian<quint32>(data + 20);
    const qint64 frameSize = kFrameHeaderSize + pageSize;
    qint64 at = kHeaderSize;
    // Only complete frames are read: with 4096-byte pages a frame is 4120 bytes, so a 8272-byte
    // file holds two frames.
    while (at + frameSize <= bytes.size()) {
        const uchar* frame = data + at;
        // A frame of an older generation of the log ends what SQLite reads;
        // it is not damage (the log is reused from its start after a
        // checkpoint).
        if (qFromBigEndian<quint32>(frame + 8) != salt1 || qFromBigEndian<quint32>(frame + 12) != salt2)
            return StoreJournalState::Whole;
        // The sums are not reset between frames, so each frame's stored values depend on every
        // frame before it.
        addChecksum(frame, 8, bigEndian, &s0, &s1);
        addChecksum(frame + kFrameHeaderSize, pageSize, bigEndian, &s0, &s1);
        if (s0 != qFromBigEndian<quint32>(frame + 16) || s1 != qFromBigEndian<quint32>(frame + 20))
            return StoreJournalState::Damaged;
        at += frameSize;
    }
    // Leftover bytes shorter than a frame mean a write that never finished; for example 8372 bytes
    // with 4096-byte pages leaves 100 bytes and gives Unfinished.
    return at == bytes.size() ? StoreJournalState::Whole : StoreJournalState::Unfinished;
}

} // namespace platform
