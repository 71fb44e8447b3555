// Comments on a comic and their replies.

#include "Api.h"

namespace devsite {

namespace {

// Top-level comments per page of the comment list. total_page rounds up, so 24 comments give (24 +
// 9) / 10 = 3 pages.
constexpr int kCommentsPerPage = 10;
// Replies per page of the reply list: a thread of 40 replies fills page 1 with 30 and page 2 with
// 10.
constexpr int kRepliesPerPage = 30;
// The app's compose panel counts down from 130 characters: the site's
// refusal names the same number.
constexpr int kMaxCommentLength = 130;

// One row of the comments table. parentId 0 marks a top-level comment; any other value is the id
// of the top-level comment it answers. floor numbers rows within that thread from 1.
struct CommentRow {
    qint64 id = 0;
    qint64 comicId = 0;
    qint64 parentId = 0;
    qint64 userId = 0;
    QString content;
    int floor = 0;
    qint64 createTime = 0;
};

// Rows written without a create_time carry an age instead, and the COALESCE turns it into anchor
// minus age: anchor 1000000 and age 30 give 999970. Its placeholder is the first one in every
// query built from these columns.
const QString kCommentColumns = QStringLiteral(
    "SELECT id, comic_id, parent_id, user_id, content, floor, COALESCE(create_time, ? - age) FROM comments ");

// Runs the column list plus the caller's clause and maps the seven columns in order. A query that
// fails to run yields an empty list.
QList<CommentRow> readComments(const Api& api, const QString& where, QVariantList values)
{
    // The anchor must be bound first because its placeholder sits in the column list, ahead of
    // every placeholder in the caller's clause.
    values.prepend(api.ctx.anchor());
    QList<CommentRow> out;
    QSqlQuery q = api.ctx.store.run(kCommentColumns + where, values);
    while (q.isActive() && q.next()) {
        CommentRow c;
        c.id = q.value(0).toLongLong();
        c.comicId = q.value(1).toLongLong();
        c.parentId = q.value(2).toLongLong();
        c.userId = q.value(3).toLongLong();
        c.content = q.value(4).toString();
        c.floor = q.value(5).toInt();
        c.createTime = q.value(6).toLongLong();
        out.append(c);
    }
    return out;
}

// The site shows comments through its word filter.
QString filtered(QString text)
{
    // Each blocked word is replaced by as many asterisks as it has characters. The stored content
    // stays as written; only the reply text is masked.
    static const QStringList blocked{QStringLiteral("傻瓜"), QStringLiteral("笨蛋")};
    for (const QString& word : blocked)
        text.replace(word, QString(word.size(), QLatin1Char('*')));
    return text;
}

// Builds the reply object for one comment. When the author id is unknown to accounts, the nickname
// is empty and group and level are 0. The sex field comes from the user id's parity: 1001 % 2 + 1
// gives "2", while 1002 gives "1".
QJsonObject commentJson(const Api& api, const CommentRow& c)
{
    const auto author = api.accounts().user(c.userId);
    const int level = author ? author->level : 0;
    return QJsonObject{
        {QStringLiteral("comment_id"), idText(c.id)},
        {QStringLiteral("face"), api.ctx.url(QStringLiteral("img/face/%1.png").arg(c.userId))},
        {QStringLiteral("content_filter"), filtered(c.content)},
        {QStringLiteral("nickname"), author ? author->nickname : QString()},
        {QStringLiteral("create_time"), c.createTime},
        {QStringLiteral("floor"), c.floor},
        {QStringLiteral("group_user"), author ? author->groupUser.toInt() : 0},
        {QStringLiteral("level"), QJsonObject{{QStringLiteral("level"), level}}},
        {QStringLiteral("sex"), QString::number(c.userId % 2 + 1)},
    };
}

// Returns nullopt for an empty thread id without querying; otherwise returns the first comic whose
// thread_id matches.
std::optional<ComicRow> comicOfThread(const Api& api, const QString& threadId)
{
    if (threadId.isEmpty())
        return std::nullopt;
    const QList<ComicRow> found = api.content.comics(QStringLiteral("WHERE thread_id = ?"), {threadId});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Looks the comic up by thread_id first and falls back to the numeric object_id. It then returns
// one page of top-level comments, each with its two lowest-floor replies and its full reply count.
SiteReply commentList(const Api& api, const SiteRequest& r)
{
    auto comic = comicOfThread(api, r.param(QStringLiteral("thread_id")));
    if (!comic) {
        const auto objectId = Api::number(r, QStringLiteral("object_id"));
        comic = objectId ? api.content.comic(*objectId) : std::nullopt;
    }
    if (!comic)
        return failure(Envelope::C, -3, QStringLiteral("评论对象不存在"));
    // A missing, zero or negative page becomes 1. Page 3 reads from offset (3 - 1) * 10 = 20.
    const qint64 page = qMax(qint64(1), Api::number(r, QStringLiteral("page")).value_or(1));
    const qint64 total =
        api.ctx.store
            .scalar(QStringLiteral("SELECT COUNT(*) FROM comments WHERE comic_id = ? AND parent_id = 0"), {comic->id})
            .toLongLong();
    // Highest floor comes first, so page 1 holds the newest comments.
    const QList<CommentRow> comments =
        readComments(api, QStringLiteral("WHERE comic_id = ? AND parent_id = 0 ORDER BY floor DESC LIMIT ? OFFSET ?"),
                     {comic->id, kCommentsPerPage, (page - 1) * kCommentsPerPage});
    QJsonArray data;
    for (const CommentRow& c : comments) {
        QJsonObject item = commentJson(api, c);
        const QList<CommentRow> replies =
            readComments(api, QStringLiteral("WHERE parent_id = ? ORDER BY floor LIMIT 2"), {c.id});
        QJsonArray inline_;
        for (const CommentRow& reply : replies)
            inline_.append(commentJson(api, reply));
        item.insert(QStringLiteral("reply"), inline_);
        // Counts every reply of the comment, not only the two inlined above, at the cost of one
        // extra query per comment.
        item.insert(QStringLiteral("total_reply"),
                    api.ctx.store.scalar(QStringLiteral("SELECT COUNT(*) FROM comments WHERE parent_id = ?"), {c.id})
                        .toLongLong());
        data.append(item);
    }
    // With no comments, total is 0 and total_page is (0 + 9) / 10 = 0.
    return SiteReply::fromJson(QJsonObject{
        {QStringLiteral("object_id"), idText(comic->id)},
        {QStringLiteral("thread_id"), comic->threadId},
        {QStringLiteral("total_comment"), total},
        {QStringLiteral("pages"),
         QJsonObject{{QStringLiteral("total_page"), (total + kCommentsPerPage - 1) / kCommentsPerPage}}},
        {QStringLiteral("data"), data},
    });
}

// Accepts only a numeric comment_id that names a top-level comment, so a reply can't be listed or
// answered. If thread_id is present at all, even empty, it must resolve to that comment's comic or
// the lookup fails.
std::optional<CommentRow> topComment(const Api& api, const SiteRequest& r)
{
    const auto id = Api::number(r, QStringLiteral("comment_id"));
    if (!id)
        return std::nullopt;
    const QList<CommentRow> found = readComments(api, QStringLiteral("WHERE id = ? AND parent_id = 0"), {*id});
    if (found.isEmpty())
        return std::nullopt;
    // A thread id, when given, must be the comment's own.
    if (r.has(QStringLiteral("thread_id"))) {
        const auto comic = comicOfThread(api, r.param(QStringLiteral("thread_id")));
        if (!comic || comic->id != found.first().comicId)
            return std::nullopt;
    }
    return found.first();
}

// Fails in envelope A with -1 when topComment finds nothing. Otherwise lists replies in floor
// order, 30 per page, with the same page clamping as the comment list.
SiteReply replyList(const Api& api, const SiteRequest& r)
{
    const auto comment = topComment(api, r);
    if (!comment)
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("评论不存在")));
    const qint64 page = qMax(qint64(1), Api::number(r, QStringLiteral("page")).value_or(1));
    QJsonArray list;
    for (const CommentRow& reply : readComments(api, QStringLiteral("WHERE parent_id = ? ORDER BY floor LIMIT ? OFFSET ?"),
                                                {comment->id, kRepliesPerPage, (page - 1) * kRepliesPerPage}))
        list.append(commentJson(api, reply));
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("ok"), QJsonObject{{QStringLiteral("replyList"), list}}));
}

// Trims the content and measures its length in QString units: 130 passes, 131 fails, and
// whitespace alone counts as empty.
std::optional<QString> checkedContent(const SiteRequest& r)
{
    const QString content = r.param(QStringLiteral("content")).trimmed();
    if (content.isEmpty() || content.size() > kMaxCommentLength)
        return std::nullopt;
    return content;
}

// The checks run login, then comic, then content, so a logged-out request gets -1 whatever else is
// wrong. Unlike the comment list, only thread_id can find the comic here.
SiteReply addComment(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const auto comic = comicOfThread(api, r.param(QStringLiteral("thread_id")));
    if (!comic)
        return failure(Envelope::B, -3, QStringLiteral("评论对象不存在"));
    const auto content = checkedContent(r);
    if (!content)
        return failure(Envelope::B, -2, QStringLiteral("评论内容不能为空，且不能超过130字"));
    // Takes the next floor among the comic's top-level comments. COALESCE makes the first comment
    // floor 1.
    const int floor = api.ctx.store
                          .scalar(QStringLiteral("SELECT COALESCE(MAX(floor), 0) + 1 FROM comments "
                                                 "WHERE comic_id = ? AND parent_id = 0"),
                                  {comic->id})
                          .toInt();
    // create_time is set and age left NULL, so the COALESCE in readComments returns this time
    // unchanged.
    api.ctx.store.exec(QStringLiteral("INSERT INTO comments(comic_id, parent_id, user_id, content, floor, create_time, "
                                      "age) VALUES(?, 0, ?, ?, ?, ?, NULL)"),
                       {comic->id, user->id, *content, floor, api.ctx.now()});
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("评论成功")));
}

// A reply takes its comic from the parent comment and its floor from the parent's own replies, so
// each thread counts from 1.
SiteReply addReply(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const auto comment = topComment(api, r);
    if (!comment)
        return failure(Envelope::B, -3, QStringLiteral("评论不存在"));
    const auto content = checkedContent(r);
    if (!content)
        return failure(Envelope::B, -2, QStringLiteral("回复内容不能为空，且不能超过130字"));
    const int floor =
        api.ctx.store
            .scalar(QStringLiteral("SELECT COALESCE(MAX(floor), 0) + 1 FROM comments WHERE parent_id = ?"), {comment->id})
            .toInt();
    api.ctx.store.exec(QStringLiteral("INSERT INTO comments(comic_id, parent_id, user_id, content, floor, create_time, "
                                      "age) VALUES(?, ?, ?, ?, ?, ?, NULL)"),
                       {comment->comicId, comment->id, user->id, *content, floor, api.ctx.now()});
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("回复成功")));
}

} // namespace

// Inserts a comment or reply for a known user, with no length or empty-content check. A nonzero
// parentId must name a top-level comment; the reply then takes that comment's comic, and the
// comicId argument is ignored. Returns the new row id, or nullopt when the user, comic or parent
// is unknown.
std::optional<qint64> storeComment(const Api& api, qint64 comicId, qint64 userId, const QString& content,
                                   qint64 parentId)
{
    if (!api.accounts().user(userId))
        return std::nullopt;
    if (parentId != 0) {
        const QList<CommentRow> parent =
            readComments(api, QStringLiteral("WHERE id = ? AND parent_id = 0"), {parentId});
        if (parent.isEmpty())
            return std::nullopt;
        comicId = parent.first().comicId;
    } else if (!api.content.comic(comicId)) {
        return std::nullopt;
    }
    // For a top-level comment this counts the comic's comments with parent 0. Replies carry their
    // parent's comic, so for a reply the pair selects exactly the parent's thread.
    const int floor = api.ctx.store
                          .scalar(QStringLiteral("SELECT COALESCE(MAX(floor), 0) + 1 FROM comments "
                                                 "WHERE comic_id = ? AND parent_id = ?"),
                                  {comicId, parentId})
                          .toInt();
    QSqlQuery q = api.ctx.store.run(QStringLiteral("INSERT INTO comments(comic_id, parent_id, user_id, content, floor, "
                                                   "create_time, age) VALUES(?, ?, ?, ?, ?, ?, NULL)"),
                                    {comicId, parentId, userId, content, floor, api.ctx.now()});
    // The new row's id comes from the comments table's AUTOINCREMENT key.
    return q.lastInsertId().toLongLong();
}

// Each handler captures its own copy of api. The envelope given for each route matches the one its
// handler uses for its own failures.
void registerCommentApi(Router& router, const Api& api)
{
    router.add(QStringLiteral("ios/pad/comment_list.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return commentList(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/comment/replylist"), Get, Envelope::A,
               [api](const SiteRequest& r) { return replyList(api, r); });
    router.add(QStringLiteral("ios/pad/comment_add.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return addComment(api, r); });
    router.add(QStringLiteral("ios/pad/comment_reply.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return addReply(api, r); });
}

} // namespace devsite
