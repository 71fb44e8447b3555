#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Who asks for a chapter, copied for one decision: the current user's
// sign-in, member mark and coins, and the app status's purchases-off flag.
struct VEXOChapterAccessViewer {
    bool isLogin = false;
    // The member mark is exactly "1".
    bool isVipMember = false;
    int coins = 0;
    // The app status's fromAppStore is 1: nothing is offered for coins or
    // membership.
    bool purchasesOff = false;

    // The current user and app status. Main thread.
    static VEXOChapterAccessViewer current();
};

// The five fields of a chapter that the rule reads. Made from a
// VEXOChapterInfoDTO or a VEXODownloadChapterDTO (both carry them).
struct VEXOChapterAccessChapter {
    int is_view = 0;
    int type = 0;
    int buyed = 0;
    int price = 0;
    // Release time, whole seconds since 1970.
    qint64 passTime = 0;

    template <typename Chapter>
    static VEXOChapterAccessChapter of(const Chapter& chapter)
    {
        VEXOChapterAccessChapter c;
        c.is_view = chapter.is_view();
        c.type = chapter.type();
        c.buyed = chapter.buyed();
        c.price = chapter.price();
        c.passTime = chapter.pass_time().isValid() ? chapter.pass_time().toSecsSinceEpoch() : 0;
        return c;
    }
};

// What the rule asks of the reader before a chapter opens or downloads.
enum class VEXOChapterAccess {
    Allowed,    // read or download at once
    SignIn,     // the user must sign in first
    Offer,      // a coin purchase; the coins cover the price
    CoinsShort, // a coin purchase; the coins do not cover the price
    VipOffer,   // a sealed chapter: membership opens it
    Nothing,    // purchases are off: the tap does nothing
};

// The chapter access rule, as pure functions of the comic kind (the comic
// record's is_vip: 0 free, 1 or 2 paid chapters, 3 new chapters sealed for
// seven days), the chapter, the viewer and the time. The comic page and the
// reader apply the same rule; only what each does with an outcome differs.
class VEXOChapterAccessRule {
public:
    VEXOChapterAccessRule() = delete;

    // The pages of the sealed window: whole days since release 0 to 6, a
    // release up to 86399 seconds ahead counting as day 0. In 64-bit
    // seconds, so that no date wraps.
    static bool isSealed(qint64 passTime, qint64 now);

    // The rule for reading one chapter (a row, the start button, the
    // reader's chapter load, a one-chapter download).
    static VEXOChapterAccess access(int comicKind, const VEXOChapterAccessChapter& chapter,
        const VEXOChapterAccessViewer& viewer, qint64 now);

    // Whether the download of all chapters takes the chapter: only what
    // needs neither a sign-in, a purchase (whatever its price) nor
    // membership. The purchases-off flag plays no part.
    static bool downloadAllIncludes(int comicKind, const VEXOChapterAccessChapter& chapter,
        const VEXOChapterAccessViewer& viewer, qint64 now);

    // A sign-in asked for by the server's purchase state (-1: it did not
    // know the user) while the user is signed in here: the stored sign-in
    // has expired and must be dropped, or a sign-in jump would only reach
    // the signed-in user's own panel again.
    static bool isExpiredSignIn(int comicKind, const VEXOChapterAccessChapter& chapter,
        const VEXOChapterAccessViewer& viewer);

    // The chapter list's badge: "comicbuyed" or "buyread" for paid chapters
    // of a comic of kind 1 or 2 (by is_view exactly 1), "delayread" for a
    // sealed chapter of kind 3 (members included); empty for none.
    static QString badgeImageName(int comicKind, const VEXOChapterAccessChapter& chapter, qint64 now);

    // What "buy the whole book" buys: every paid chapter (type 2) not bought
    // yet, in list order, also one that is readable for now (the site sells
    // it with the book all the same). The total shown, the ids sent and the
    // coins deducted all come from this one set.
    template <typename Chapter>
    static QList<Chapter> wholeBookChapters(const QList<Chapter>& chapters)
    {
        QList<Chapter> left;
        for (const Chapter& c : chapters) {
            if (isInWholeBook(VEXOChapterAccessChapter::of(c)))
                left.append(c);
        }
        return left;
    }
    static bool isInWholeBook(const VEXOChapterAccessChapter& chapter);
};
