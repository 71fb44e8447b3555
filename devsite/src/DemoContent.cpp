/*
 * Builds the demo site database once and reuses it on later runs. ensure decides from the meta
 * table whether to reuse, refuse or build. A build creates every table and fills it inside one
 * transaction before marking the database ready. Rows come from the fixed word lists and demo
 * users, with random choices drawn from one Rng seeded from the seed, and times stored either as
 * ages or as stamps from ctx.now().
 */
#include "DemoContent.h"

#include "Accounts.h"
#include "Rng.h"

#include <QSet>

namespace devsite {

namespace {

// Seconds in a day, the unit of most generated ages.
constexpr qint64 kDay = 86400;
// Written to meta along with the seed; ensure does not read it back.
constexpr int kSchemaVersion = 1;

// createSchema runs these in order and stops at the first failure. The closing insert needs
// sqlite_sequence, which SQLite creates with the first AUTOINCREMENT table, so it must stay after
// those tables; the next tucao id becomes 60000000.
const QStringList kSchema{
    QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)"),
    QStringLiteral("CREATE TABLE comics(id INTEGER PRIMARY KEY, name TEXT, author TEXT, first_letter TEXT, "
                   "description TEXT, cate INTEGER, themes TEXT, serial INTEGER, accredit INTEGER, kind INTEGER, "
                   "read_order INTEGER, click_total INTEGER, weekly INTEGER, favourites INTEGER, tickets INTEGER, "
                   "grade_sum INTEGER, grade_count INTEGER, thread_id TEXT, format TEXT)"),
    QStringLiteral("CREATE TABLE chapters(id INTEGER PRIMARY KEY, comic_id INTEGER, position INTEGER, name TEXT, "
                   "pages INTEGER, type INTEGER, price INTEGER, is_view INTEGER, release_age INTEGER, "
                   "pass_shift INTEGER)"),
    QStringLiteral("CREATE INDEX chapters_comic ON chapters(comic_id, position)"),
    QStringLiteral("CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT UNIQUE, salt BLOB, pw_hash BLOB, "
                   "nickname TEXT, site TEXT, group_user TEXT, level INTEGER, vip_level INTEGER, coin INTEGER, "
                   "ticket INTEGER, vip_until INTEGER, mobile TEXT, device_id TEXT, created INTEGER)"),
    QStringLiteral("CREATE TABLE sessions(key TEXT PRIMARY KEY, user_id INTEGER, created INTEGER)"),
    QStringLiteral("CREATE TABLE identities(site TEXT, open_id TEXT, access_token TEXT, user_id INTEGER, "
                   "PRIMARY KEY(site, open_id))"),
    QStringLiteral("CREATE TABLE partner_accounts(username TEXT PRIMARY KEY, salt BLOB, pw_hash BLOB, "
                   "user_id INTEGER)"),
    QStringLiteral("CREATE TABLE partner_tickets(ticket TEXT PRIMARY KEY, user_id INTEGER, used INTEGER, "
                   "created INTEGER)"),
    QStringLiteral("CREATE TABLE purchases(user_id INTEGER, chapter_id INTEGER, price INTEGER, time INTEGER, "
                   "PRIMARY KEY(user_id, chapter_id))"),
    QStringLiteral("CREATE TABLE shelf(user_id INTEGER, comic_id INTEGER, add_time INTEGER, "
                   "last_read_chapter_id INTEGER, sort INTEGER, PRIMARY KEY(user_id, comic_id))"),
    QStringLiteral("CREATE TABLE comments(id INTEGER PRIMARY KEY AUTOINCREMENT, comic_id INTEGER, "
                   "parent_id INTEGER, user_id INTEGER, content TEXT, floor INTEGER, create_time INTEGER, "
                   "age INTEGER)"),
    QStringLiteral("CREATE INDEX comments_thread ON comments(comic_id, parent_id, floor)"),
    QStringLiteral("CREATE TABLE grades(user_id INTEGER, comic_id INTEGER, grade INTEGER, "
                   "PRIMARY KEY(user_id, comic_id))"),
    QStringLiteral("CREATE TABLE ticket_log(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, kind INTEGER, "
                   "comic_id INTEGER, amount INTEGER, type_name TEXT, message TEXT, create_time INTEGER, "
                   "age INTEGER)"),
    QStringLiteral("CREATE TABLE coin_log(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, comic_id INTEGER, "
                   "chapter_id INTEGER, coin INTEGER, note TEXT, create_time INTEGER, age INTEGER)"),
    QStringLiteral("CREATE TABLE orders(id TEXT PRIMARY KEY, user_id INTEGER, product TEXT, product_num INTEGER, "
                   "price_cents INTEGER, client_price TEXT, coins INTEGER, months INTEGER, state INTEGER, "
                   "channel TEXT, create_time INTEGER, age INTEGER, paid_time INTEGER)"),
    QStringLiteral("CREATE TABLE tucao(id INTEGER PRIMARY KEY AUTOINCREMENT, page_id INTEGER, user_id INTEGER, "
                   "content TEXT, x INTEGER, y INTEGER, w INTEGER, h INTEGER, color INTEGER, back INTEGER, "
                   "create_time INTEGER)"),
    QStringLiteral("CREATE INDEX tucao_page ON tucao(page_id)"),
    QStringLiteral("CREATE TABLE tucao_change(tucao_id INTEGER PRIMARY KEY, page_id INTEGER, x INTEGER, "
                   "y INTEGER, w INTEGER, h INTEGER, deleted INTEGER)"),
    QStringLiteral("CREATE INDEX tucao_change_page ON tucao_change(page_id)"),
    QStringLiteral("CREATE TABLE read_log(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, payload TEXT, "
                   "time INTEGER)"),
    QStringLiteral("CREATE TABLE push_tokens(token TEXT, appid TEXT, user_id TEXT, time INTEGER)"),
    QStringLiteral("CREATE TABLE sms_codes(mobile TEXT PRIMARY KEY, code TEXT, sent INTEGER)"),
    QStringLiteral("CREATE TABLE keywords(id INTEGER PRIMARY KEY, tag TEXT, search_num INTEGER)"),
    QStringLiteral("CREATE TABLE slides(id INTEGER PRIMARY KEY, comic_id INTEGER, title TEXT, url TEXT, "
                   "sort INTEGER, type INTEGER)"),
    QStringLiteral("CREATE TABLE feedback(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, content TEXT, "
                   "time INTEGER)"),
    // Page comments added through the site get ids far above the drawn ones.
    QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES('tucao', 59999999)"),
};

// Pairs a name prefix with the letter stored as the comic's first_letter.
struct Prefix {
    const char* text;
    const char* letter;
};

// 20 prefixes by 20 nouns give 400 possible names. The pair loops in generate assume exactly these
// sizes.
const Prefix kPrefixes[] = {
    {"星海", "X"}, {"月影", "Y"}, {"青空", "Q"}, {"赤焰", "C"}, {"雾都", "W"}, {"白鸟", "B"}, {"铁骨", "T"},
    {"花火", "H"}, {"银河", "Y"}, {"竹林", "Z"}, {"深海", "S"}, {"风铃", "F"}, {"雷鸣", "L"}, {"樱落", "Y"},
    {"夜行", "Y"}, {"琥珀", "H"}, {"极光", "J"}, {"墨色", "M"}, {"晴岚", "Q"}, {"霜降", "S"},
};

const char* const kNouns[] = {
    "少年", "物语", "传说", "学园", "侦探", "剑士", "日记", "王国", "旅人", "恋曲",
    "守护者", "猎人", "食堂", "战记", "之约", "乐园", "迷宫", "小镇", "骑士", "画册",
};

// An author is drawn at random for each comic; the first five authors also become keywords.
const char* const kAuthors[] = {
    "林小鹿", "陈墨", "阿狸工作室", "苏青", "北川", "夏目七", "王大锤", "乌鸦", "猫山", "白夜", "秦川", "叶子",
};

// Indexed by (position + comic index) % 20, so it needs at least 20 entries.
const char* const kSubtitles[] = {
    "启程", "相遇", "秘密", "风暴", "约定", "归来", "试炼", "重逢", "真相", "黎明",
    "迷雾", "追逐", "抉择", "告白", "逆转", "夜色", "回响", "远方", "烟火", "终章",
};

const char* const kStoryWords[] = {
    "友情与成长", "一场意外的冒险", "失落的王国", "校园里的小秘密", "追寻真相的旅程",
    "平凡日子里的温暖", "宿命的对决", "一家小店的日常", "星空下的约定", "迷宫深处的宝藏",
};

const char* const kCommentTexts[] = {
    "好看！追了好久了", "更新太慢了……", "这一话画得真好", "期待下一话", "作者加油！",
    "男主好帅", "剧情反转了！", "笑死我了哈哈哈", "前排占座", "求更新求更新",
    "这个分镜太赞了", "泪目了", "配角比主角还抢戏", "终于等到了", "画风越来越好了",
};

const char* const kReplyTexts[] = {
    "同意楼上", "+1", "我也这么觉得", "哈哈哈哈", "楼主说得对", "不敢苟同", "期待", "确实",
};

// Each entry becomes one fan account numbered up from kFirstCommenter, 17 in all, the empty
// nickname included.
const char* const kCommenters[] = {
    "路过的狐狸", "漫画小能手", "追更达人", "夜猫子", "番茄炒蛋", "二次元居民", "吃瓜群众", "画画的北北",
    "一只咸鱼", "星星点灯", "南山有鹿", "飞天小猪", "弹幕君", "甜甜圈", "清风徐来", "小明同学",
    "", // a reader without a nickname: the app shows "游客"
};

// Only the first five become keywords.
const char* const kThemeWords[] = {"搞笑", "魔幻", "生活", "恋爱", "动作", "科幻", "战争", "推理", "恐怖", "体育"};

// Theme ids as the list request sends them; "12" is known to the site but no
// menu sends it.
const QStringList kThemeIds{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("9"),
                            QStringLiteral("11"), QStringLiteral("8"), QStringLiteral("12")};

// Comic kinds by position: free, paid (1, 2) and sealed (3).
const int kKinds[] = {0, 1, 0, 3, 0, 2, 0, 1, 3, 0};

// Decodes a UTF-8 literal; all non-ASCII text in this file goes through it.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A fixed demo account. Group "1" gets a vip_until ten years after now, group "2" one forty days
// before now, and any other group gets 0. An empty password stores an empty hash.
struct DemoUser {
    qint64 id;
    const char* role;
    const char* username;
    const char* password;
    const char* nickname;
    const char* site;
    const char* group;
    int level;
    int vipLevel;
    int coin;
    int ticket;
};

// Ids run from 1001 to 1007. The last three carry a site mark and no password; the identities and
// the partner account attach to 1005, 1006 and 1007.
const DemoUser kDemoUsers[] = {
    {1001, "reader", "reader", "reader123", "读者小墨", "", "0", 2, 0, 500, 0},
    {1002, "member", "member", "member123", "会员阿狐", "", "1", 4, 3, 2000, 6},
    {1003, "poor", "poor", "poor123", "穷书生", "", "0", 1, 0, 5, 0},
    {1004, "lapsed", "lapsed", "lapsed123", "前会员", "", "2", 2, 1, 80, 0},
    {1005, "qq", "qq_1005", "", "QQ小狐", "qq", "0", 1, 0, 100, 0},
    {1006, "sina", "sina_1006", "", "微博狐粉", "sina", "0", 1, 0, 100, 0},
    {1007, "partner", "tl_1007", "", "天路玩家", "tianlu", "0", 1, 0, 100, 0},
};

// Fan account ids start here, clear of the demo users' 1001 to 1007.
constexpr qint64 kFirstCommenter = 1010;
// Counted from the array, so adding a name adds both a fan account and a commenter id.
constexpr int kCommenterCount = int(sizeof kCommenters / sizeof kCommenters[0]);

} // namespace

// Lists the demo users for callers, with ids as strings and texts decoded.
QList<DemoAccount> DemoContent::accounts()
{
    QList<DemoAccount> out;
    for (const DemoUser& d : kDemoUsers)
        out.append(DemoAccount{u(d.role), u(d.username), u(d.password), QString::number(d.id), u(d.nickname),
                               u(d.site)});
    return out;
}

// The access tokens come from Rng::hash of the seed as 16 zero-padded hex digits, so the same seed
// always yields the same tokens. Users 1005 and 1006 are the demo users with the matching site
// marks.
QList<OpenIdentity> DemoContent::identities(quint32 seed)
{
    const QString qqToken = QStringLiteral("QQ%1").arg(Rng::hash(seed, 501), 16, 16, QLatin1Char('0')).toUpper();
    const QString sinaToken = QStringLiteral("2.00%1").arg(Rng::hash(seed, 502), 16, 16, QLatin1Char('0'));
    return {OpenIdentity{QStringLiteral("qq"), QStringLiteral("7B2C0F5E9A1D4C3B8E6F0A1B2C3D4E5F"), qqToken,
                         QStringLiteral("1005"), u("QQ小狐")},
            OpenIdentity{QStringLiteral("sina"), QStringLiteral("5820134796"), sinaToken, QStringLiteral("1006"),
                         u("微博狐粉")}};
}

// Built on the first call and shared after that.
const QStringList& DemoContent::tucaoTexts()
{
    static const QStringList texts{u("哈哈哈"), u("前方高能"), u("这里好萌"), u("233333"), u("泪目"),
                                   u("神展开"),  u("好帅!"),    u("什么鬼"),   u("画风好赞"), u("弹幕护体"),
                                   u("笑出声"),  u("心疼")};
    return texts;
}

// Three of the demo users (1001, 1002 and 1004) plus the 17 fan ids from 1010 to 1026 make 20
// commenters.
QList<qint64> DemoContent::commenterIds()
{
    QList<qint64> ids{1001, 1002, 1004};
    for (int i = 0; i < kCommenterCount; ++i)
        ids.append(kFirstCommenter + i);
    return ids;
}

// Has three outcomes. A ready database is reused with its stored seed, and the seed argument is
// ignored. A meta table without the ready flag is refused. Anything else is built. error may be
// null.
bool DemoContent::ensure(SiteContext& ctx, quint32 seed, QString* error)
{
    const bool hasMeta =
        ctx.store.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='meta'"))
            .toInt()
        > 0;
    if (hasMeta && ctx.store.meta(QStringLiteral("ready")) == QLatin1String("1")) {
        ctx.seed = ctx.store.meta(QStringLiteral("seed")).toUInt();
        return true;
    }
    if (hasMeta) {
        if (error)
            *error = QStringLiteral("the data folder holds an unfinished site database; remove it");
        return false;
    }
    // Everything from the tables to the ready flag is written in one transaction, so a rolled-back
    // build leaves no tables behind.
    if (!ctx.store.transaction()) {
        if (error)
            *error = QStringLiteral("cannot start a transaction");
        return false;
    }
    if (!createSchema(ctx)) {
        ctx.store.rollback();
        if (error)
            *error = QStringLiteral("cannot create the site tables");
        return false;
    }
    // Set before generating, so ctx already holds the seed the content is built from.
    ctx.seed = seed;
    generate(ctx, seed);
    ctx.store.setMeta(QStringLiteral("seed"), QString::number(seed));
    ctx.store.setMeta(QStringLiteral("schema"), QString::number(kSchemaVersion));
    ctx.store.setMeta(QStringLiteral("ready"), QStringLiteral("1"));
    // A failed commit is rolled back and reported. The ready flag only persists once the commit
    // succeeds.
    if (!ctx.store.commit()) {
        ctx.store.rollback();
        if (error)
            *error = QStringLiteral("cannot write the demo content");
        return false;
    }
    return true;
}

// Returns false at the first statement that fails, and ensure then rolls back.
bool DemoContent::createSchema(SiteContext& ctx)
{
    for (const QString& sql : kSchema) {
        if (!ctx.store.exec(sql))
            return false;
    }
    return true;
}

// Fills the tables in a fixed order: accounts, identities, the partner account, comics with their
// chapters and comments, keywords, slides, shelf, purchases, ticket log and one order. Every step
// draws from the same Rng, so moving or adding a draw changes all later values for a given seed.
void DemoContent::generate(SiteContext& ctx, quint32 seed)
{
    Store& db = ctx.store;
    Rng rng(quint64(seed) * 2654435761ULL + 17);
    // Read once, so all absolute times in the build share one instant.
    const qint64 now = ctx.now();

    // Accounts.
    for (const DemoUser& d : kDemoUsers) {
        const QByteArray salt = Accounts::newSalt();
        const QString password = u(d.password);
        const QByteArray hash = password.isEmpty() ? QByteArray() : Accounts::hashPassword(salt, password);
        const qint64 vipUntil = QLatin1String(d.group) == QLatin1String("1") ? now + 3650 * kDay
                                : QLatin1String(d.group) == QLatin1String("2") ? now - 40 * kDay
                                                                               : 0;
        db.exec(QStringLiteral("INSERT INTO users(id, username, salt, pw_hash, nickname, site, group_user, level, "
                               "vip_level, coin, ticket, vip_until, mobile, created) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
                {d.id, u(d.username), salt, hash, u(d.nickname), u(d.site), u(d.group), d.level, d.vipLevel, d.coin,
                 d.ticket, vipUntil, now});
    }
    // A fan's group follows its index: i % 5 == 0 gives "1" (0, 5, 10, 15), otherwise i % 7 == 0
    // gives "2" (7, 14), and the rest get "0". X'' stores an empty salt and hash.
    for (int i = 0; i < kCommenterCount; ++i) {
        const QString group = i % 5 == 0 ? QStringLiteral("1") : (i % 7 == 0 ? QStringLiteral("2") : QStringLiteral("0"));
        db.exec(QStringLiteral("INSERT INTO users(id, username, salt, pw_hash, nickname, site, group_user, level, "
                               "vip_level, coin, ticket, vip_until, mobile, created) "
                               "VALUES(?, ?, X'', X'', ?, '', ?, ?, ?, 0, 0, 0, '', ?)"),
                {kFirstCommenter + i, QStringLiteral("fan_%1").arg(kFirstCommenter + i), u(kCommenters[i]), group,
                 rng.range(0, 7), rng.range(0, 5), now});
    }
    // One identity row per open identity, with the user id stored as a number.
    for (const OpenIdentity& id : identities(seed))
        db.exec(QStringLiteral("INSERT INTO identities(site, open_id, access_token, user_id) VALUES(?, ?, ?, ?)"),
                {id.siteMark, id.openId, id.accessToken, id.userId.toLongLong()});
    {
        // The partner account maps its own username and password to user 1007.
        const QByteArray salt = Accounts::newSalt();
        db.exec(QStringLiteral("INSERT INTO partner_accounts(username, salt, pw_hash, user_id) VALUES(?, ?, ?, 1007)"),
                {partnerUsername(), salt, Accounts::hashPassword(salt, partnerPassword())});
    }

    // Comics: 40 distinct names from the word lists.
    QList<QPair<int, int>> names;
    // Builds all 400 prefix and noun index pairs.
    for (int p = 0; p < 20; ++p)
        for (int n = 0; n < 20; ++n)
            names.append({p, n});
    // A Fisher-Yates shuffle. The first 40 pairs name the comics and are all distinct pairs; the
    // first 10 come back later as keywords.
    for (int i = int(names.size()) - 1; i > 0; --i)
        names.swapItemsAt(i, rng.range(0, i));

    // Chapter ids continue across comics from 5001, so each comic's chapters have consecutive ids
    // in position order.
    qint64 chapterId = 5001;
    const int comicCount = 40;
    QList<qint64> sealedIds;
    for (int i = 0; i < comicCount; ++i) {
        // Comic ids run from 101 to 140. The kind repeats every ten comics, and cate runs from 1
        // to 4.
        const qint64 comicId = 101 + i;
        const Prefix& prefix = kPrefixes[names[i].first];
        const QString name = u(prefix.text) + u(kNouns[names[i].second]);
        const QString author = u(kAuthors[rng.range(0, int(std::size(kAuthors)) - 1)]);
        const int kind = kKinds[i % 10];
        const int cate = i % 4 + 1;
        // The first theme comes from i % 10, so only an extra can draw "12". A duplicate extra is
        // skipped.
        QStringList themes{kThemeIds[i % 10]};
        for (int extra = rng.range(0, 2); extra > 0; --extra) {
            const QString t = rng.pick(kThemeIds);
            if (!themes.contains(t))
                themes.append(t);
        }
        // Sealed comics and the first comic are serial 0, the second is 1, and the others are
        // random. Serial 0 gets chapters a few days old; serial 1 gets chapters months old.
        const int serial = kind == 3 || i == 0 ? 0 : (i == 1 ? 1 : (rng.chance(55) ? 0 : 1));
        const int accredit = i % 3;
        const QString description =
            u("《%1》讲述了%2的故事。").arg(name, u(kStoryWords[rng.range(0, int(std::size(kStoryWords)) - 1)]))
            + u("作者%1倾情连载，%2。").arg(author, serial == 0 ? u("每周更新") : u("已完结"));
        const qint64 gradeCount = rng.range(5, 800);
        // Gives an average grade between 5.0 and 9.8 before integer truncation: 200 grades at 86
        // give a sum of 1720 and a score of "8.6".
        const qint64 gradeSum = gradeCount * rng.range(50, 98) / 10;
        // thread_id is 700000 plus the comic id (700101 for comic 101), which is what
        // comicOfThread matches. Every third comic (i % 3 == 2) has jpg pages.
        db.exec(QStringLiteral("INSERT INTO comics(id, name, author, first_letter, description, cate, themes, serial, "
                               "accredit, kind, read_order, click_total, weekly, favourites, tickets, grade_sum, "
                               "grade_count, thread_id, format) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {comicId, name, author, u(prefix.letter), description, cate, themes.join(QLatin1Char(',')), serial,
                 accredit, kind, rng.chance(10) ? 1 : 0, rng.range(1000, 5000000), rng.range(100, 200000),
                 rng.range(10, 90000), rng.range(0, 5000), gradeSum, gradeCount, QString::number(700000 + comicId),
                 i % 3 == 2 ? QStringLiteral("jpg") : QStringLiteral("png")});
        if (kind == 3)
            sealedIds.append(comicId);

        // Chapters, newest last.
        const int chapterCount = i < 4 ? rng.range(12, 24) : rng.range(3, 30);
        qint64 age = serial == 0 ? rng.range(1, 9) * kDay + rng.range(0, int(kDay - 1))
                                 : rng.range(60, 400) * kDay + rng.range(0, int(kDay - 1));
        QList<qint64> ages(chapterCount);
        // Walks back from the newest chapter, making each older one about a week older, plus or
        // minus two hours, so ages grow as position falls.
        for (int c = chapterCount - 1; c >= 0; --c) {
            ages[c] = age;
            age += 7 * kDay + rng.range(-2 * 3600, 2 * 3600);
        }
        if (kind == 3) {
            // The newest chapters of a sealed comic are inside their seven days;
            // the first sealed comic has one released an hour from now.
            const int fresh = qMin(chapterCount - 1, rng.range(1, 3));
            for (int f = 0; f < fresh; ++f)
                ages[chapterCount - 1 - f] = f * 2 * kDay + rng.range(3600, int(kDay - 3600));
            // Only the first sealed comic, id 104, sees a single id in the list. Its newest
            // chapter's age of -3600 puts its release an hour after the anchor.
            if (sealedIds.size() == 1)
                ages[chapterCount - 1] = -3600;
        }
        // Up to three free chapters, but at least one chapter always stays outside them. On a paid
        // comic, the chapter at freeHead is paid yet readable for now.
        const int freeHead = qMin(3, chapterCount - 1);
        for (int c = 0; c < chapterCount; ++c, ++chapterId) {
            int type = 0;
            int price = 0;
            int isView = 0;
            // Chapters of free and sealed comics stay type 0 with price 0.
            if ((kind == 1 || kind == 2) && c >= freeHead) {
                type = 2;
                price = rng.chance(10) ? 0 : rng.range(5, 30);
                isView = c == freeHead ? 1 : 0;
            }
            QVariant passShift;
            // For passShift, draws 0 and 1 store NULL, 2 stores a day, 3 stores minus a day, and
            // the rest store 0. Sealed comics always get 0.
            const int r = rng.range(0, 9);
            if (r < 2)
                passShift = QVariant(); // the reply sends null
            else if (r == 2)
                passShift = qint64(kDay);
            else if (r == 3)
                passShift = qint64(-kDay);
            else
                passShift = qint64(0);
            if (kind == 3)
                passShift = qint64(0);
            db.exec(QStringLiteral("INSERT INTO chapters(id, comic_id, position, name, pages, type, price, is_view, "
                                   "release_age, pass_shift) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {chapterId, comicId, c, u("第%1话 %2").arg(c + 1).arg(u(kSubtitles[(c + i) % 20])),
                     rng.range(8, 40), type, price, isView, ages[c], passShift});
        }

        // Comments, oldest first so that floors follow time; the first comic
        // has enough for several pages and a long reply thread.
        const QList<qint64> commenters = commenterIds();
        // Comic 101 always has 24 comments, which fill three pages at ten per page.
        const int commentCount = i == 0 ? 24 : rng.range(0, 25);
        QList<qint64> commentAges;
        for (int k = 0; k < commentCount; ++k)
            commentAges.append(k == commentCount - 1 ? 30 : qint64(rng.range(60, 3 * 365)) * kDay / 3
                                                                + rng.range(0, 3600));
        std::sort(commentAges.begin(), commentAges.end(), std::greater<>());
        for (int k = 0; k < commentCount; ++k) {
            // create_time stays NULL, so readComments derives it as anchor minus age.
            QSqlQuery q = db.run(QStringLiteral("INSERT INTO comments(comic_id, parent_id, user_id, content, floor, "
                                                "create_time, age) VALUES(?, 0, ?, ?, ?, NULL, ?)"),
                                 {comicId, rng.pick(commenters),
                                  u(kCommentTexts[rng.range(0, int(std::size(kCommentTexts)) - 1)]), k + 1,
                                  commentAges[k]});
            // Replies use this auto-assigned id as their parent.
            const qint64 commentId = q.lastInsertId().toLongLong();
            // The first comment of comic 101 gets 40 replies, enough for two reply pages. Other
            // comments get either none or 1 to 5.
            const int replies = (i == 0 && k == 0) ? 40 : (rng.chance(40) ? rng.range(1, 5) : 0);
            for (int rIdx = 0; rIdx < replies; ++rIdx) {
                db.exec(QStringLiteral("INSERT INTO comments(comic_id, parent_id, user_id, content, floor, "
                                       "create_time, age) VALUES(?, ?, ?, ?, ?, NULL, ?)"),
                        {comicId, commentId, rng.pick(commenters),
                         u(kReplyTexts[rng.range(0, int(std::size(kReplyTexts)) - 1)]), rIdx + 1,
                         qMax<qint64>(1, commentAges[k] - (rIdx + 1) * 600)});
            }
        }
    }

    // Hot keywords and banner slides.
    QList<QPair<QString, int>> keywords;
    // Twenty keywords with ids 1 to 20: the first ten shuffled names (those of comics 101 to 110),
    // five authors and five theme words.
    for (int k = 0; k < 10; ++k)
        keywords.append({u(kPrefixes[names[k].first].text) + u(kNouns[names[k].second]), rng.range(100, 90000)});
    for (int k = 0; k < 5; ++k)
        keywords.append({u(kAuthors[k]), rng.range(100, 50000)});
    for (int k = 0; k < 5; ++k)
        keywords.append({u(kThemeWords[k]), rng.range(100, 50000)});
    for (int k = 0; k < keywords.size(); ++k)
        db.exec(QStringLiteral("INSERT INTO keywords(id, tag, search_num) VALUES(?, ?, ?)"),
                {k + 1, keywords[k].first, keywords[k].second});
    // Slides 1 to 3 point at comics in sort order; slides 4 and 5 are type 1 links with comic 0.
    const QList<qint64> slideComics{101, 104, 102};
    for (int s = 0; s < slideComics.size(); ++s)
        db.exec(QStringLiteral("INSERT INTO slides(id, comic_id, title, url, sort, type) VALUES(?, ?, ?, '', ?, 0)"),
                {s + 1, slideComics[s], u("本周推荐：%1").arg(s + 1), s + 1});
    db.exec(QStringLiteral("INSERT INTO slides(id, comic_id, title, url, sort, type) VALUES(4, 0, ?, ?, 4, 1)"),
            {u("墨狐社夏日活动"), QStringLiteral("z/event/1.html")});
    db.exec(QStringLiteral("INSERT INTO slides(id, comic_id, title, url, sort, type) VALUES(5, 0, ?, ?, 5, 1)"),
            {u("新人作者招募"), QStringLiteral("z/event/2.html")});

    // The demo reader's web shelf and purchases, the member's tickets.
    const QList<QList<qint64>> shelf{{1001, 101, 1}, {1001, 102, 2}, {1001, 104, 0}, {1001, 110, 1},
                                     {1002, 103, 2}, {1002, 105, 0}};
    // Each row holds user, comic and sort. Sort 0 leaves last_read_chapter_id at 0; any other sort
    // points it at the comic's lowest chapter id.
    for (const auto& row : shelf) {
        const qint64 firstChapter =
            db.scalar(QStringLiteral("SELECT MIN(id) FROM chapters WHERE comic_id = ?"), {row[1]}).toLongLong();
        db.exec(QStringLiteral("INSERT INTO shelf(user_id, comic_id, add_time, last_read_chapter_id, sort) "
                               "VALUES(?, ?, ?, ?, ?)"),
                {row[0], row[1], now - rng.range(2, 60) * kDay, row[2] == 0 ? 0 : firstChapter, row[2]});
    }
    {
        // User 1001 owns comic 102's first two priced, locked chapters. Each purchase also writes
        // a negative coin_log entry three days old.
        QSqlQuery q = db.run(QStringLiteral("SELECT id, price FROM chapters WHERE comic_id = 102 AND type = 2 "
                                            "AND price > 0 AND is_view = 0 ORDER BY position LIMIT 2"));
        while (q.isActive() && q.next()) {
            db.exec(QStringLiteral("INSERT INTO purchases(user_id, chapter_id, price, time) VALUES(1001, ?, ?, ?)"),
                    {q.value(0), q.value(1), now - 3 * kDay});
            db.exec(QStringLiteral("INSERT INTO coin_log(user_id, comic_id, chapter_id, coin, note, create_time, age) "
                                   "VALUES(1001, 102, ?, ?, ?, NULL, ?)"),
                    {q.value(0), -q.value(1).toInt(), u("购买章节"), 3 * kDay});
        }
    }
    // 35 entries for user 1002: every third is worth 1 and the rest 3, aged from 175 days down to
    // 5 days in steps of 5.
    for (int k = 0; k < 35; ++k) {
        db.exec(QStringLiteral("INSERT INTO ticket_log(user_id, kind, comic_id, amount, type_name, message, "
                               "create_time, age) VALUES(1002, 2, 0, ?, ?, '', NULL, ?)"),
                {k % 3 == 0 ? 1 : 3, k % 3 == 0 ? u("活动奖励") : u("VIP会员每月赠送"), qint64(35 - k) * 5 * kDay});
    }
    // Six kind-1 entries on random comics from 101 to 140, aged from 54 days down to 9.
    for (int k = 0; k < 6; ++k) {
        db.exec(QStringLiteral("INSERT INTO ticket_log(user_id, kind, comic_id, amount, type_name, message, "
                               "create_time, age) VALUES(1002, 1, ?, ?, '', '', NULL, ?)"),
                {qint64(101 + rng.range(0, comicCount - 1)), rng.range(1, 3), qint64(6 - k) * 9 * kDay});
    }
    // One order row for user 1002 with state 1, 20 days old.
    db.exec(QStringLiteral("INSERT INTO orders(id, user_id, product, product_num, price_cents, client_price, coins, "
                           "months, state, channel, create_time, age, paid_time) "
                           "VALUES('D20240001', 1002, 'coin', 50, 5000, '50', 5000, 0, 1, 'alipay', NULL, ?, NULL)"),
            {20 * kDay});
}

} // namespace devsite
