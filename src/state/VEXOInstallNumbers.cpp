/*
 * Keeps a second copy of the install's two scrambler numbers and device id in the support-data
 * folder. It also keeps a check value of the numbers beside the downloaded comic books. readCopy
 * and readCheck give none for anything missing or malformed, and the caller writes the file again
 * from the numbers in use with writeCopy or writeCheck. Comparing a stored check with
 * scramblerCheck of the current pair tells whether the pages there were written with that pair.
 */
#include "state/VEXOInstallNumbers.h"

#include "model/VEXORecordArchive.h"
#include "platform/KeyedArchive.h"
#include "state/VEXOAppStatus.h"
#include "state/VEXOFolderLayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>

namespace {

const QString kCopyKey = QStringLiteral("InstallNumbers");
const QString kCheckKey = QStringLiteral("ScramblerCheck");

// Accepts only a JSON number that is a whole value from 0 to 99999, so toInt() afterwards loses
// nothing: 4321 passes, while 4321.5, -1, 100000 and the text "4321" all fail.
bool isScramblerNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= 99999 && number == double(int(number));
}

// Returns false without touching the disk when the folder is unknown. Otherwise the folder and its
// parents are made first, so a first write finds them in place.
bool writeIn(const QString& folder, const QString& name, const QJsonValue& root, const QString& key)
{
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return platform::KeyedArchive::archiveRootObject(root, key, folder + name);
}

} // namespace

VEXOInstallNumbers VEXOInstallNumbers::of(const VEXOAppStatus& status)
{
    return { status.encryptHighId(), status.encryptLowId(), status.deviceId() };
}

QString VEXOInstallNumbers::copyFile()
{
    const QString folder = VEXOFolderLayout::getSupportDataDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("InstallNumbers.txt");
}

std::optional<VEXOInstallNumbers> VEXOInstallNumbers::readCopy()
{
    const QString file = copyFile();
    if (file.isEmpty())
        return std::nullopt;
    // The status file holds the numbers as well; a damaged copy is written
    // again from it without a word (a loss of both is told with the status).
    const QJsonObject copy = platform::KeyedArchive::readRootObject(kCopyKey, file,
        QStringLiteral("copy of the install numbers"), platform::Telling::Quietly).root.toObject();
    const QJsonValue high = copy.value(QStringLiteral("encryptHighId"));
    const QJsonValue low = copy.value(QStringLiteral("encryptLowId"));
    // Both numbers must read for the copy to count; the device id is read as it comes and never
    // makes the copy fail.
    if (!isScramblerNumber(high) || !isScramblerNumber(low))
        return std::nullopt;
    return VEXOInstallNumbers { high.toInt(), low.toInt(),
        VEXORecordArchive::text(copy, QStringLiteral("deviceId")) };
}

bool VEXOInstallNumbers::writeCopy(const VEXOInstallNumbers& numbers)
{
    const QJsonObject copy {
        { QStringLiteral("encryptHighId"), numbers.encryptHighId },
        { QStringLiteral("encryptLowId"), numbers.encryptLowId },
        { QStringLiteral("deviceId"), VEXORecordArchive::fromText(numbers.deviceId) },
    };
    return writeIn(VEXOFolderLayout::getSupportDataDirectory(), QStringLiteral("InstallNumbers.txt"), copy,
        kCopyKey);
}

QString VEXOInstallNumbers::scramblerCheck(int encryptHighId, int encryptLowId)
{
    const QByteArray text = "inkfox page scrambler " + QByteArray::number(encryptHighId) + ' '
        + QByteArray::number(encryptLowId);
    // The first four bytes of the digest, hex-encoded at two digits per byte, give the eight-digit
    // text. The same pair always gives the same text.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).left(4).toHex());
}

QString VEXOInstallNumbers::checkFile()
{
    const QString folder = VEXOFolderLayout::comicBookDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("ScramblerCheck.txt");
}

std::optional<QString> VEXOInstallNumbers::readCheck()
{
    const QString file = checkFile();
    if (file.isEmpty())
        return std::nullopt;
    // Written again from the numbers in use without a word.
    const QJsonValue check = platform::KeyedArchive::readRootObject(kCheckKey, file,
        QStringLiteral("scrambler check"), platform::Telling::Quietly).root;
    // A stored value that is not a text, or is the empty text, counts as no check at all.
    if (!check.isString() || check.toString().isEmpty())
        return std::nullopt;
    return check.toString();
}

bool VEXOInstallNumbers::writeCheck(const QString& check)
{
    return writeIn(VEXOFolderLayout::comicBookDirectory(), QStringLiteral("ScramblerCheck.txt"), check, kCheckKey);
}
