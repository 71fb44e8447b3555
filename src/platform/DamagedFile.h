#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// Whether a file set aside is a loss to tell the user of. A file the app
// restores from its own second copy is set aside without a word.
enum class Telling { Tell, Quietly };

// Moves a file that could not be read out of the way, to
// "<path>.broken-<yyyyMMdd-hhmmss>" beside it (with "-2", "-3" ... when that
// name is taken), so that nothing overwrites what may still be recovered by
// hand. Anything else standing where the file belongs (a folder left by a
// sync tool or a copy gone wrong) goes the same way. Logs one line naming
// both (`what` says what the file holds) and, unless told to keep quiet,
// notes the loss for the user (LocalDataLosses). Returns the new path;
// empty when it could not be moved (also logged), in which case the caller
// must not write over it.
QString keepDamagedFileAside(const QString& path, const QString& what, Telling telling = Telling::Tell);

// As keepDamagedFileAside, for a file whose content must not be kept (it
// holds secrets): the name beside it receives `kept` (what the caller chose
// to keep of it, e.g. its shape without the values) and the file itself is
// removed. Returns the new path; empty when nothing was changed.
QString replaceDamagedFileAside(const QString& path, const QString& what, const QByteArray& kept);

// The local records lost or set aside in this run that the user has not yet
// been told of: every file kept aside, and losses found another way (a
// store rebuilt, rows that had to be rebuilt from files). Any thread.
class LocalDataLosses : public QObject {
    Q_OBJECT
public:
    static LocalDataLosses& shared();

    // Notes a loss of `what` (the kind of record, as the log names it).
    void note(const QString& what);
    // Notes a file of `what` found empty. Only in a home that has run
    // before is that a loss (a first start may have been cut off before it
    // wrote anything): held until setHomeRanBefore() says which.
    void noteFoundEmpty(const QString& what);
    // Whether this home has run before (its app status counts earlier
    // starts): empty files noted before and after are then losses, or not.
    void setHomeRanBefore(bool ranBefore);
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
