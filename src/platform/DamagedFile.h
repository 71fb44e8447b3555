#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// Moves a file that could not be read out of the way, to
// "<path>.broken-<yyyyMMdd-hhmmss>" beside it (with "-2", "-3" ... when that
// name is taken), so that nothing overwrites what may still be recovered by
// hand. Logs one line naming both files (`what` says what the file holds)
// and notes the loss for the user (LocalDataLosses). Returns the new path;
// empty when the file could not be moved (also logged), in which case the
// caller must not write over it.
QString keepDamagedFileAside(const QString& path, const QString& what);

// The local records lost or set aside in this run that the user has not yet
// been told of: every file kept aside, and losses found another way (a
// store rebuilt, rows that had to be rebuilt from files). Any thread.
class LocalDataLosses : public QObject {
    Q_OBJECT
public:
    static LocalDataLosses& shared();

    // Notes a loss of `what` (the kind of record, as the log names it).
    void note(const QString& what);
    // The kinds noted since the last call, each once, in the order first
    // noted; the list is emptied.
    QStringList takeUnannounced();

signals:
    // A loss was noted; delivered on the main thread, after the noting code
    // has returned.
    void noted();

private:
    LocalDataLosses() = default;
};

} // namespace platform
