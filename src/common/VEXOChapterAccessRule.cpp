/*
 * Decides, per chapter, whether a tap reads it at once or first needs a sign-in, a coin purchase
 * or membership. It works from the comic kind, the chapter's five fields, a viewer snapshot and
 * the time. Kinds 1 and 2 gate only type-2 chapters by their purchase state, and kind 3 gates
 * chapters inside the seven-day window. The badge, download-all and whole-book tests read the same
 * fields through the same branches.
 */
#include "common/VEXOChapterAccessRule.h"

#include "state/VEXOAppGlobalData.h"

namespace {

constexpr qint64 kDay = 86400;
constexpr int kPaidChapterType = 2;

bool isPaidKind(int comicKind)
{
    // Kinds 1 and 2 take identical branches everywhere; any kind other than these and 3 ends in
    // Allowed.
    return comicKind == 1 || comicKind == 2;
}

constexpr int kSealedKind = 3;

} // namespace

VEXOChapterAccessViewer VEXOChapterAccessViewer::current()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    const VEXOUser& user = global.user();
    VEXOChapterAccessViewer viewer;
    viewer.isLogin = user.isLogin();
    // Only the exact text "1" counts as a member, so "01" or "true" do not.
    viewer.isVipMember = user.vipUser() == QLatin1String("1");
    viewer.coins = user.userCoin();
    viewer.purchasesOff = global.appStatus().fromAppStore() == 1;
    return viewer;
}

bool VEXOChapterAccessRule::isSealed(qint64 passTime, qint64 now)
{
    // The age is negative for a future release. Releasing at now+3600 gives -3600, which is
    // sealed; now+86400 gives -86400, which is not. The upper bound is 604799, so a chapter
    // released exactly 604800 seconds ago is open.
    const qint64 age = now - passTime;
    return age >= -(kDay - 1) && age <= 7 * kDay - 1;
}

VEXOChapterAccess VEXOChapterAccessRule::access(int comicKind, const VEXOChapterAccessChapter& chapter,
    const VEXOChapterAccessViewer& viewer, qint64 now)
{
    // A non-zero is_view opens the chapter before kind, price or purchase state are looked at.
    if (chapter.is_view != 0)
        return VEXOChapterAccess::Allowed;
    if (isPaidKind(comicKind)) {
        if (chapter.type != kPaidChapterType)
            return VEXOChapterAccess::Allowed;
        // -1 asks for a sign-in even when the viewer is signed in; isExpiredSignIn singles out
        // that case.
        if (chapter.buyed == -1)
            return VEXOChapterAccess::SignIn;
        // A chapter not bought but priced 0, and every other buyed value, fall through to Allowed.
        if (chapter.buyed == 0 && chapter.price != 0) {
            if (viewer.purchasesOff)
                return VEXOChapterAccess::Nothing;
            // Equal amounts are enough: 5 coins against a price of 5 gives Offer.
            return viewer.coins >= chapter.price ? VEXOChapterAccess::Offer : VEXOChapterAccess::CoinsShort;
        }
        return VEXOChapterAccess::Allowed;
    }
    if (comicKind == kSealedKind) {
        if (!isSealed(chapter.passTime, now))
            return VEXOChapterAccess::Allowed;
        // The sign-in check comes before membership, and membership before purchasesOff, so a
        // member still reads while purchases are off.
        if (!viewer.isLogin)
            return VEXOChapterAccess::SignIn;
        if (viewer.isVipMember)
            return VEXOChapterAccess::Allowed;
        if (viewer.purchasesOff)
            return VEXOChapterAccess::Nothing;
        return VEXOChapterAccess::VipOffer;
    }
    return VEXOChapterAccess::Allowed;
}

bool VEXOChapterAccessRule::downloadAllIncludes(int comicKind, const VEXOChapterAccessChapter& chapter,
    const VEXOChapterAccessViewer& viewer, qint64 now)
{
    if (chapter.is_view != 0)
        return true;
    if (isPaidKind(comicKind)) {
        if (chapter.type != kPaidChapterType)
            return true;
        // This ignores the price, unlike access: buyed 0 with price 0 is readable there but left
        // out of the download here.
        return chapter.buyed != -1 && chapter.buyed != 0;
    }
    if (comicKind == kSealedKind)
        return !isSealed(chapter.passTime, now) || (viewer.isLogin && viewer.isVipMember);
    return true;
}

bool VEXOChapterAccessRule::isExpiredSignIn(int comicKind, const VEXOChapterAccessChapter& chapter,
    const VEXOChapterAccessViewer& viewer)
{
    // This matches access's SignIn branch for paid kinds, but only while the viewer is signed in.
    return viewer.isLogin && chapter.is_view == 0 && isPaidKind(comicKind) && chapter.type == kPaidChapterType
        && chapter.buyed == -1;
}

QString VEXOChapterAccessRule::badgeImageName(int comicKind, const VEXOChapterAccessChapter& chapter, qint64 now)
{
    if (isPaidKind(comicKind)) {
        if (chapter.type != kPaidChapterType)
            return {};
        // The badge ignores buyed: is_view exactly 1 shows "comicbuyed", and any other value shows
        // "buyread".
        return chapter.is_view == 1 ? QStringLiteral("comicbuyed") : QStringLiteral("buyread");
    }
    // The viewer plays no part here, so members see the sealed badge too.
    if (comicKind == kSealedKind && isSealed(chapter.passTime, now))
        return QStringLiteral("delayread");
    return {};
}

bool VEXOChapterAccessRule::isInWholeBook(const VEXOChapterAccessChapter& chapter)
{
    return chapter.type == kPaidChapterType && chapter.buyed == 0;
}
