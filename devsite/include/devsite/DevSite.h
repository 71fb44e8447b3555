#pragma once

// The stand-in of the comic site: its application server and its payment
// server on one loopback port, with demo content made once per data folder.
// Tests start it in-process on port 0; the program inkfox-devsite wraps it.
// Everything here runs on the thread that called start() (the main thread's
// event loop in tests and in the program); only page images are drawn on a
// worker pool.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace devsite {

// One of the demo accounts made with the content. Roles: "reader" (a plain
// signed-in reader with coins), "member" (VIP member with monthly tickets),
// "poor" (few coins), "lapsed" (former member), "qq" and "sina" (accounts
// behind the two outside sign-in identities), "partner" (the partner-service
// account). The qq, sina and partner accounts have no site password.
struct DemoAccount {
    QString role;
    QString username;
    QString password;
    QString userId;
    QString nickname;
    QString site;
};

// An outside sign-in identity (QQ or Sina Weibo) as the outside service would
// hand it to the app: "member/openLogin" accepts exactly these values.
struct OpenIdentity {
    QString siteMark; // "qq" or "sina"
    QString openId;
    QString accessToken;
    QString userId;
    QString nickname;
};

// One request as the site received it. Values of secret parameters (key,
// password, tokens, tickets, codes) are replaced by "<redacted>"; `userId` is
// the account the login key resolved to (empty without a valid key).
struct RequestRecord {
    QString method;
    QString path; // without the leading "/", e.g. "ios/pad/comic_127.php"
    QMap<QString, QString> query;
    QMap<QString, QString> form;
    bool keyPresent = false;
    QString userId;
    qint64 timeMs = 0;   // wall clock, ms since 1970
    int connections = 0; // open client connections when it arrived
    int inFlight = 0;    // requests being answered when it arrived, itself included
};

enum class Fault {
    None,
    Delay,           // answer normally after delayMs
    Http500,         // HTTP 500 with an HTML body
    Http404,         // HTTP 404 with an HTML body
    Reset,           // the connection is reset without an answer
    InvalidUtf8,     // the JSON body carries bytes that are not UTF-8
    NumbersForTexts, // every numeric text in the JSON reply becomes a JSON number (but members named in `pattern`, split by ",")
    UnsafeId,        // every id ("..._id", "id") becomes `pattern` with %1 = the id ("../%1" by default)
    ShortPageList,   // the "data" page list loses its last `amount` entries
    LongPageList,    // the "data" page list gains `amount` extra entries
    NotJson,         // HTTP 200 with an HTML body
    ArrayRoot,       // the JSON reply wrapped in a one-element array
    Truncated,       // the body cut to its first half (a whole-looking reply of a cut transfer)
    WrongShape,      // every JSON list in the reply becomes an object keyed by position
    LargeBody,       // the JSON reply grown to `amount` MB (list entries repeated, else a padding text)
    Drip,            // the whole reply's headers, then its body one byte every `amount` ms
    DropField,       // every member named `pattern` leaves the JSON reply, at any depth
    SetNumbers,      // every member named in `pattern` (names split by ","), at any depth, becomes the number `amount`
    SetTexts,        // every member named in `pattern` (names split by ","), at any depth, becomes the text `text`
    NullItems,       // every element of the top-level list named `pattern` ("data" by default) becomes null
    NullFields,      // every member that is no object or list, at any depth, becomes null (only those named in `pattern`, split by ",", when given)
    HtmlPage,        // HTTP 200 with `text` as the whole HTML page (a page of hostile or unusual content)
    Redirect,        // HTTP 302 to the address `text`
};

struct FaultRule {
    Fault mode = Fault::None;
    int delayMs = 0;  // applies to every mode: wait this long first
    int count = -1;   // how many requests it hits; -1 = until cleared
    int amount = 1;   // for the page-list modes, LargeBody (MB), Drip (ms a byte) and SetNumbers
    QString pattern;  // for UnsafeId and DropField; the member names for SetNumbers and SetTexts
    QString text;     // for SetTexts; the page of HtmlPage; the address of Redirect

    // Every member named in `names` (split by ","), at any depth, set to `number`.
    static FaultRule numbers(const QString& names, int number)
    {
        FaultRule rule;
        rule.mode = Fault::SetNumbers;
        rule.pattern = names;
        rule.amount = number;
        return rule;
    }
    // Every member named in `names` (split by ","), at any depth, set to the text `text`.
    static FaultRule texts(const QString& names, const QString& text)
    {
        FaultRule rule;
        rule.mode = Fault::SetTexts;
        rule.pattern = names;
        rule.text = text;
        return rule;
    }
    // The answer replaced by the HTML page `html`.
    static FaultRule page(const QString& html)
    {
        FaultRule rule;
        rule.mode = Fault::HtmlPage;
        rule.text = html;
        return rule;
    }
    // The answer replaced by a redirect to `address`.
    static FaultRule redirectTo(const QString& address)
    {
        FaultRule rule;
        rule.mode = Fault::Redirect;
        rule.text = address;
        return rule;
    }
};

struct PageRef {
    QString pageId;
    int index = 0;
    int width = 0;
    int height = 0;
    QString url; // absolute image URL, as "ios/pad/chapter_127.php" gives it
};

struct ChapterRef {
    QString comicId;
    QString chapterId;
    QString name;
    int index = 0;
    int pageCount = 0;
    int sizeKb = 0;
    int type = 0;   // 2 paid
    int price = 0;  // coins
    int isView = 0;
    qint64 releaseTime = 0;
    std::optional<qint64> passTime; // nullopt when the reply sends null
    QList<PageRef> pages;
};

struct ComicRef {
    QString comicId;
    QString name;
    QString author;
    int cate = 0;     // 1 boys, 2 girls, 3 boys' love, 4 picture books
    QStringList themes;
    int serial = 0;   // 0 ongoing, 1 finished
    int accredit = 0;
    int kind = 0;     // "is_vip": 0 free, 1/2 paid chapters, 3 sealed
    QString threadId;
    QList<ChapterRef> chapters; // pages are filled only by chapter()
};

class DevSitePrivate;

class DevSite : public QObject {
    Q_OBJECT
public:
    explicit DevSite(QObject* parent = nullptr);
    ~DevSite() override;

    // Opens (or, the first time, creates from `seed`) the demo database in
    // dataDir and listens on 127.0.0.1:port (0 = any free port). The HTTP
    // control paths under "__control/" exist only with testControls. A data
    // folder keeps the seed it was made with.
    bool start(quint16 port, const QString& dataDir, quint32 seed = 1, bool testControls = false);
    void stop();
    bool isRunning() const;
    QString errorString() const;

    quint16 port() const;
    QUrl baseUrl() const;    // http://127.0.0.1:P/
    QUrl appBaseUrl() const; // the application server: the same as baseUrl()
    QUrl payBaseUrl() const; // the payment server: baseUrl() + "pay/"
    quint32 seed() const;

    // Demo content.
    QStringList comicIds() const;
    QStringList comicIdsOfKind(int kind) const; // "is_vip" 0..3
    std::optional<ComicRef> comic(const QString& comicId) const;
    std::optional<ChapterRef> chapter(const QString& chapterId) const; // with its pages
    // The bytes the image route serves ("png", "jpg" or "webp"); empty for an unknown page.
    QByteArray pageImage(const QString& pageId, const QString& format = QStringLiteral("png")) const;
    // Draws the chapter's page images (as its page list names them; WebP with
    // webp) into the cache and returns when they are there, so that a
    // benchmark of the app times the app and not the drawing. Returns the
    // number of pages.
    int warmChapterImages(const QString& chapterId, bool webp = false);
    // Grows a comic's chapter list to `chapterCount` chapters, for benchmarks
    // of long lists: older chapters a week apart go before the first one, with
    // fresh ids, copying its pages, type, price and view flag. Returns the
    // number of chapters the comic then has.
    int extendComic(const QString& comicId, int chapterCount);
    // Posts a comment on a comic (or, with `parentCommentId`, a reply to one)
    // as the account of `userId`, without the length check and word filter
    // of "ios/pad/comment_add.php": what another client or an old import
    // may have left on the site. It is the newest of its list. Returns its
    // id, or an empty text for an unknown comic, comment or user.
    QString postComment(const QString& comicId, const QString& userId, const QString& content,
                        const QString& parentCommentId = QString());

    // Accounts.
    QList<DemoAccount> demoAccounts() const;
    DemoAccount account(const QString& role) const;
    QString loginKey(const QString& role); // a fresh session key for the role's account
    QList<OpenIdentity> openIdentities() const;
    QString issuePartnerTicket(); // a fresh single-use partner ticket for the partner account
    int coins(const QString& userId) const;
    int tickets(const QString& userId) const;
    QString memberMark(const QString& userId) const; // "group_user"
    bool hasBought(const QString& userId, const QString& chapterId) const;
    QStringList webShelf(const QString& userId) const; // comic ids of the user's web shelf
    // The messages that came with the user's monthly tickets, oldest first,
    // as the site stored them (decoded).
    QStringList ticketMessages(const QString& userId) const;
    int comicTickets(const QString& comicId) const; // monthly tickets the comic has received
    QString lastSmsCode(const QString& mobile) const;

    // Payments.
    bool payOrder(const QString& orderId);       // what the payment page's confirm does
    int orderState(const QString& orderId) const; // -1 unknown, 0 pending, 1 paid, 2 cancelled
    qint64 orderPriceCents(const QString& orderId) const;
    void setReturnScheme(const QString& scheme); // the app's URL scheme, "inkfox" by default
    QString returnUrl(int code) const;           // what the payment page hands back

    // Site settings.
    void setPurchasesOff(bool off);      // "from" of the version answer (false by default)
    void setNewestVersion(const QString& name, const QString& updateContent, int autoUpdate = 1);
    void setPageImageSize(const QSize& size); // an empty size = each page's own size
    // The page image route answers these bytes for the page, whatever the
    // format asked; empty bytes give the page its drawn image back.
    void setPageImageBytes(const QString& pageId, const QByteArray& bytes);
    // The home banner: `count` slides (-1 the five stored ones; more than
    // those adds comic slides), and without `withSlideData` no "slide_data".
    void setSlides(int count, bool withSlideData = true);

    // Test controls (the C++ side is always there).
    QList<RequestRecord> requestLog() const;
    void clearRequestLog();
    // `path` "x/*" matches a prefix; "x?name=value" only the requests of x
    // with that parameter.
    void setFault(const QString& path, const FaultRule& fault);
    void clearFaults();
    void setClockOffset(qint64 seconds);
    qint64 clockOffset() const;
    qint64 now() const; // the site's clock, whole seconds since 1970
    QList<QJsonObject> readLogBatches() const; // decoded "image_ids" batches, oldest first

private:
    std::unique_ptr<DevSitePrivate> d;
};

} // namespace devsite
