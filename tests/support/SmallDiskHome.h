#pragma once

#include "support/SmallDisk.h"
#include "support/TestHome.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// The start of a full-disk suite: the login key kept in a private file (a
// test has no desktop keychain to lean on), a home of the suite's own and a
// small file system mounted over it, which the cases fill and free. Where the
// machine does not allow the mount the suite skips:
//
//     if (!m_disk.start())
//         QSKIP(testsupport::SmallDiskHome::cannotMount);
//
// A suite whose fixture makes the home itself hands it mountOver() (or calls
// mountOn() with the fixture's home) instead and asks mounted() afterwards.
namespace testsupport {

class SmallDiskHome {
public:
    static constexpr int defaultKilobytes = 8 * 1024;
    static constexpr const char* cannotMount = "cannot mount a small file system here";

    SmallDiskHome() = default;
    SmallDiskHome(const SmallDiskHome&) = delete;
    SmallDiskHome& operator=(const SmallDiskHome&) = delete;

    // Makes the home (INKFOX_HOME points at it from now on) and mounts the
    // small file system over it. False when the mount is not allowed here.
    bool start(int kilobytes = defaultKilobytes)
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<TestHome>();
        m_mounted = m_disk.mount(m_home->path(), kilobytes);
        return m_mounted;
    }

    // For a fixture that makes the home: mounts over the home it is given. The
    // fixture goes on either way; the suite asks mounted() and skips.
    std::function<bool(const QString& home)> mountOver(int kilobytes = defaultKilobytes)
    {
        return [this, kilobytes](const QString& home) {
            mountOn(home, kilobytes);
            return true;
        };
    }

    // Mounts over a home that is already made (a fixture's own).
    bool mountOn(const QString& home, int kilobytes = defaultKilobytes)
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_mounted = m_disk.mount(home, kilobytes);
        return m_mounted;
    }

    bool mounted() const { return m_mounted; }

    // The home start() made (empty for a fixture's home).
    QString path() const { return m_home ? m_home->path() : QString(); }
    QString filePath(const QString& relative) const { return m_home ? m_home->filePath(relative) : QString(); }

    // Fills the file system until about `leftBytes` are free (0: to the last
    // block), and gives the room back.
    bool fill(qint64 leftBytes = 0) { return m_disk.fill(leftBytes); }
    bool free() { return m_disk.free(); }

private:
    // The disk is unmounted before the home's folder is removed.
    std::unique_ptr<TestHome> m_home;
    SmallDisk m_disk;
    bool m_mounted = false;
};

} // namespace testsupport
