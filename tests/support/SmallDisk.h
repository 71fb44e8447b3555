#pragma once

#include <QString>

namespace testsupport {

// A small file system (tmpfs) mounted over a folder for the life of the
// object, so that a test can fill the disk under the app. Needs mount
// rights: mount() says false without them and the test skips.
class SmallDisk {
public:
    SmallDisk() = default;
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mount(const QString& folder, int kilobytes);
    // Fills the file system with a file named "filler" until about
    // `leftBytes` are free.
    void fill(qint64 leftBytes);
    QString fillerPath() const;

private:
    QString m_folder;
};

} // namespace testsupport
