#pragma once

#include <QString>

namespace platform {
class AlertView;
class AlertViewDelegate;
}

// The tags of the access rule's and the purchase's alerts. The comic page
// and the reader route the answers by these tags.
enum VEXOChapterAlertTag {
    VEXOChapterAlertTagVipOffer = 10000,        // "取消", "成为VIP"
    VEXOChapterAlertTagCoinsShort = 10001,      // "拒绝", "购买"
    VEXOChapterAlertTagChapterOffer = 10002,    // "取消", "购买此章节", "购买本书"
    VEXOChapterAlertTagWholeBookOffer = 10003,  // "取消", "购买"
    VEXOChapterAlertTagWholeBookShort = 10004,  // "取消", "购买"
    VEXOChapterAlertTagBought = 10005,          // "暂时等等", "进去阅读"
    VEXOChapterAlertTagDownloadOffer = 10006,   // "取消", "购买此章节", "购买本书" (comic page only)
};

// What an answer to one of those alerts asks for.
enum class VEXOChapterAlertAction {
    None,           // not one of the tags, or a button without an action
    Dismissed,      // button 0, the cancel button, of any of the tags
    VipJump,        // 10000 "成为VIP": the VIP purchase page
    CoinJump,       // 10001 and 10004 "购买": the coin purchase page
    BuyChapter,     // 10002 and 10006 "购买此章节": buy the offered chapter
    WholeBookOffer, // 10002 and 10006 "购买本书": the whole-book total, then 10003 or 10004
    BuyWholeBook,   // 10003 "购买": buy every chapter still locked for coins
    ReadBought,     // 10005 "进去阅读": open the chapter just bought
};

// The alerts of the chapter access rule and of chapter purchases, titled
// "提示", with their fixed texts, and the routing of their answers.
class VEXOChapterAlerts {
public:
    VEXOChapterAlerts() = delete;

    static VEXOChapterAlertAction actionFor(int tag, int buttonIndex);

    static QString vipOfferMessage();
    static QString coinsShortMessage(int price, int coins);
    static QString chapterOfferMessage(int price);
    static QString wholeBookOfferMessage(int total);
    static QString wholeBookShortMessage(int total, int coins);
    static QString boughtMessage();
    static QString downloadOfferMessage(int price);

    // Each alert shows at once and deletes itself once answered; the
    // delegate hears the button index.
    static platform::AlertView* showVipOffer(platform::AlertViewDelegate* delegate);
    static platform::AlertView* showCoinsShort(int price, int coins, platform::AlertViewDelegate* delegate);
    static platform::AlertView* showChapterOffer(int price, platform::AlertViewDelegate* delegate);
    static platform::AlertView* showDownloadOffer(int price, platform::AlertViewDelegate* delegate);
    // 10004 when the coins are below the total, else 10003.
    static platform::AlertView* showWholeBook(int total, int coins, platform::AlertViewDelegate* delegate);
    static platform::AlertView* showBought(platform::AlertViewDelegate* delegate);
    // A one-button notice ("确定") without a tag.
    static platform::AlertView* showNotice(const QString& message, const QString& title);
};
