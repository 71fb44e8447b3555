/*
 * Builds the chapter-access and purchase alerts with their fixed texts, and maps an answered
 * alert's tag and button back to an action. Each show function hands a VEXOChapterAlertTag to the
 * utility alert helpers. The delegate's answer then goes through actionFor with that same tag. A
 * tag's button order here and its case in actionFor must therefore agree.
 */
#include "common/VEXOChapterAlerts.h"

#include "common/VEXOUtility.h"
#include "platform/AlertView.h"

namespace {

QString title()
{
    return QStringLiteral("提示");
}

platform::AlertView* twoButtons(const QString& message, int tag, const QString& cancel, const QString& sure,
    platform::AlertViewDelegate* delegate)
{
    // The cancel text is passed first and the confirm text second; actionFor reads them as buttons
    // 0 and 1.
    return VEXOUtility::requestAlertMessage(message, title(), tag, cancel, sure, delegate);
}

} // namespace

VEXOChapterAlertAction VEXOChapterAlerts::actionFor(int tag, int buttonIndex)
{
    // The range test depends on the tags being consecutive from 10000 to 10006. A tag outside it
    // returns None before button 0 is looked at, so cancelling some unrelated alert is never
    // reported as Dismissed. A new tag needs these bounds widened.
    if (tag < VEXOChapterAlertTagVipOffer || tag > VEXOChapterAlertTagDownloadOffer)
        return VEXOChapterAlertAction::None;
    // Button 0 means Dismissed for every tag in range, the bought alert's "暂时等等" included.
    if (buttonIndex == 0)
        return VEXOChapterAlertAction::Dismissed;
    switch (tag) {
    case VEXOChapterAlertTagVipOffer:
        return buttonIndex == 1 ? VEXOChapterAlertAction::VipJump : VEXOChapterAlertAction::None;
    case VEXOChapterAlertTagCoinsShort:
    case VEXOChapterAlertTagWholeBookShort:
        return buttonIndex == 1 ? VEXOChapterAlertAction::CoinJump : VEXOChapterAlertAction::None;
    // These alerts come from the coin alert helper with three buttons: index 1 buys the chapter,
    // index 2 opens the whole-book total, and any higher index gives None.
    case VEXOChapterAlertTagChapterOffer:
    case VEXOChapterAlertTagDownloadOffer:
        if (buttonIndex == 1)
            return VEXOChapterAlertAction::BuyChapter;
        return buttonIndex == 2 ? VEXOChapterAlertAction::WholeBookOffer : VEXOChapterAlertAction::None;
    case VEXOChapterAlertTagWholeBookOffer:
        return buttonIndex == 1 ? VEXOChapterAlertAction::BuyWholeBook : VEXOChapterAlertAction::None;
    case VEXOChapterAlertTagBought:
        return buttonIndex == 1 ? VEXOChapterAlertAction::ReadBought : VEXOChapterAlertAction::None;
    // Every in-range tag has its own case, so this is reached only if the enum gains a value
    // between the bounds without a case.
    default:
        return VEXOChapterAlertAction::None;
    }
}

QString VEXOChapterAlerts::vipOfferMessage()
{
    return QStringLiteral("即将阅读的VIP章节暂时被封印啦,7天后解封,成为墨狐社会员即刻解封哦~");
}

QString VEXOChapterAlerts::coinsShortMessage(int price, int coins)
{
    // The chained arg calls fill %1 with the price and %2 with the coins: a price of 30 and 12
    // coins reads "30个墨狐币" and "余额为12".
    return QStringLiteral("该章节为付费章节哦!请购买后进行阅读!阅读本章节需要%1个墨狐币,您当前墨狐币余额为%2,余额不足,请充值!")
        .arg(price)
        .arg(coins);
}

QString VEXOChapterAlerts::chapterOfferMessage(int price)
{
    return QStringLiteral("购买此章节需要%1墨狐币").arg(price);
}

QString VEXOChapterAlerts::wholeBookOfferMessage(int total)
{
    return QStringLiteral("购买本书需要%1个墨狐币").arg(total);
}

QString VEXOChapterAlerts::wholeBookShortMessage(int total, int coins)
{
    return QStringLiteral("购买本书需要%1个墨狐币,您当前的墨狐币为%2,余额不足,请充值!").arg(total).arg(coins);
}

QString VEXOChapterAlerts::boughtMessage()
{
    return QStringLiteral("章节购买成功");
}

QString VEXOChapterAlerts::downloadOfferMessage(int price)
{
    // "次" is the site's own wording.
    return QStringLiteral("下载次章节需先购买此章节,购买此章节需要%1墨狐币").arg(price);
}

platform::AlertView* VEXOChapterAlerts::showVipOffer(platform::AlertViewDelegate* delegate)
{
    return twoButtons(vipOfferMessage(), VEXOChapterAlertTagVipOffer, QStringLiteral("取消"),
        QStringLiteral("成为VIP"), delegate);
}

platform::AlertView* VEXOChapterAlerts::showCoinsShort(int price, int coins, platform::AlertViewDelegate* delegate)
{
    return twoButtons(coinsShortMessage(price, coins), VEXOChapterAlertTagCoinsShort, QStringLiteral("拒绝"),
        QStringLiteral("购买"), delegate);
}

platform::AlertView* VEXOChapterAlerts::showChapterOffer(int price, platform::AlertViewDelegate* delegate)
{
    // No button texts are passed; the helper supplies the three buttons that actionFor maps for
    // this tag.
    return VEXOUtility::requestCoinAlertMessage(chapterOfferMessage(price), title(),
        VEXOChapterAlertTagChapterOffer, delegate);
}

platform::AlertView* VEXOChapterAlerts::showDownloadOffer(int price, platform::AlertViewDelegate* delegate)
{
    return VEXOUtility::requestCoinAlertMessage(downloadOfferMessage(price), title(),
        VEXOChapterAlertTagDownloadOffer, delegate);
}

platform::AlertView* VEXOChapterAlerts::showWholeBook(int total, int coins, platform::AlertViewDelegate* delegate)
{
    // The comparison is strict: a total of 100 with 99 coins shows 10004, and with 100 coins it
    // shows 10003.
    if (coins < total) {
        return twoButtons(wholeBookShortMessage(total, coins), VEXOChapterAlertTagWholeBookShort,
            QStringLiteral("取消"), QStringLiteral("购买"), delegate);
    }
    return twoButtons(wholeBookOfferMessage(total), VEXOChapterAlertTagWholeBookOffer, QStringLiteral("取消"),
        QStringLiteral("购买"), delegate);
}

platform::AlertView* VEXOChapterAlerts::showBought(platform::AlertViewDelegate* delegate)
{
    return twoButtons(boughtMessage(), VEXOChapterAlertTagBought, QStringLiteral("暂时等等"),
        QStringLiteral("进去阅读"), delegate);
}

platform::AlertView* VEXOChapterAlerts::showNotice(const QString& message, const QString& title)
{
    // It has no delegate, so pressing its button leads nowhere.
    return VEXOUtility::requestAtlerMessage(message, title, nullptr);
}
