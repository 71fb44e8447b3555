#pragma once

#include <QString>

#include <optional>

class VEXOAppStatus;

// The install's page-scrambling numbers and device id, kept in a second file
// beside "AppStatus.txt" so that losing one of the two does not redraw them
// (new numbers make every downloaded page unreadable), and the check value
// of the numbers that the downloaded pages were written with.
class VEXOInstallNumbers {
public:
    int encryptHighId = 0;
    int encryptLowId = 0;
    QString deviceId;

    static VEXOInstallNumbers of(const VEXOAppStatus& status);
    bool operator==(const VEXOInstallNumbers&) const = default;

    // "InstallNumbers.txt" ["InstallNumbers"] in the support-data folder;
    // empty when the folder is unknown.
    static QString copyFile();
    // The copy; none when it is missing or either number does not read (a
    // damaged copy is kept aside).
    static std::optional<VEXOInstallNumbers> readCopy();
    static bool writeCopy(const VEXOInstallNumbers& numbers);

    // A short text that tells number pairs apart without giving them away:
    // eight hexadecimal digits of a SHA-256 over both numbers.
    static QString scramblerCheck(int encryptHighId, int encryptLowId);
    // "ScramblerCheck.txt" ["ScramblerCheck"] in the comic-book folder: the
    // check of the numbers the pages downloaded there were written with.
    static QString checkFile();
    static std::optional<QString> readCheck();
    static bool writeCheck(const QString& check);
};
