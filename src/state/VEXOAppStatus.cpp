/*
 * Builds the app's status record and converts it to and from the JSON archive kept in the status
 * file. The default constructor starts a new install's record with the current time, a fresh
 * device id and a random scrambler pair. toArchive and fromArchive map each field under the same
 * keys, so a saved record reads back the same, apart from the auto-update setting, which is never
 * archived.
 */
#include "state/VEXOAppStatus.h"

#include "model/VEXOPageScrambler.h"
#include "model/VEXORecordArchive.h"

#include <QRandomGenerator>
#include <QUuid>

VEXOAppStatus::VEXOAppStatus()
    : m_bookshelfUpdateTime(QDateTime::currentDateTime())
    , m_deviceId(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_fromAppStore(1)
{
    // Pairs whose keystream is constant would store pages in the clear.
    do {
        // Each number is drawn from 0 to 99999; a pair the page scrambler rejects is drawn again,
        // so the loop ends only with a usable pair.
        m_encryptHighId = int(QRandomGenerator::system()->bounded(100000));
        m_encryptLowId = int(QRandomGenerator::system()->bounded(100000));
    } while (!VEXOPageScrambler::pageScramblerIdsAreUsable(m_encryptHighId, m_encryptLowId));
}

QJsonObject VEXOAppStatus::toArchive() const
{
    // These keys must match those read in fromArchive, "fromAppStroe" included, or a stored value
    // would not read back.
    return QJsonObject {
        { QStringLiteral("appOpenCount"), m_appOpenCount },
        { QStringLiteral("appHelpFirstPageCount"), m_appHelpFirstPageCount },
        { QStringLiteral("appHelpBookshelfCount"), m_appHelpBookshelfCount },
        { QStringLiteral("bookshelfUpdateTime"), VEXORecordArchive::fromDate(m_bookshelfUpdateTime) },
        { QStringLiteral("encryptHighId"), m_encryptHighId },
        { QStringLiteral("encryptLowId"), m_encryptLowId },
        { QStringLiteral("deviceId"), VEXORecordArchive::fromText(m_deviceId) },
        { QStringLiteral("backgroundString"), VEXORecordArchive::fromText(m_backgroundString) },
        { QStringLiteral("fromAppStroe"), m_fromAppStore },
    };
}

QJsonObject VEXOAppStatus::archiveShape()
{
    VEXOAppStatus shape { Blank {} };
    // The epoch gives the shape a fixed date rather than whatever time the blank record holds.
    shape.m_bookshelfUpdateTime = QDateTime::fromSecsSinceEpoch(0);
    return shape.toArchive();
}

VEXOAppStatus VEXOAppStatus::fromArchive(const QJsonObject& a)
{
    VEXOAppStatus s { Blank {} };
    s.m_appOpenCount = VEXORecordArchive::integer(a, QStringLiteral("appOpenCount"));
    s.m_appHelpFirstPageCount = VEXORecordArchive::integer(a, QStringLiteral("appHelpFirstPageCount"));
    s.m_appHelpBookshelfCount = VEXORecordArchive::integer(a, QStringLiteral("appHelpBookshelfCount"));
    s.m_bookshelfUpdateTime = VEXORecordArchive::date(a, QStringLiteral("bookshelfUpdateTime"));
    s.m_encryptHighId = VEXORecordArchive::integer(a, QStringLiteral("encryptHighId"));
    s.m_encryptLowId = VEXORecordArchive::integer(a, QStringLiteral("encryptLowId"));
    s.m_deviceId = VEXORecordArchive::text(a, QStringLiteral("deviceId"));
    s.m_backgroundString = VEXORecordArchive::text(a, QStringLiteral("backgroundString"));
    s.m_fromAppStore = VEXORecordArchive::integer(a, QStringLiteral("fromAppStroe"));
    // Not among the archived keys, so every loaded status starts with auto-update at 0.
    s.m_autoUpdate = 0;
    return s;
}
