#include "devsite/DevSite.h"

#include "Accounts.h"
#include "Api.h"
#include "ControlApi.h"
#include "Content.h"
#include "DemoContent.h"
#include "PageImages.h"
#include "RequestWatch.h"
#include "SiteServer.h"
#include "Tucao.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>

namespace devsite {

// Everything that exists while the site runs.
struct RunningSite {
    SiteContext ctx;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Content> content;
    std::unique_ptr<Tucao> tucao;
    std::unique_ptr<PageImages> images;
    std::unique_ptr<SiteServer> server;
    quint16 port = 0;

    Api api() { return Api{ctx, *content, *tucao}; }
};

class DevSitePrivate {
public:
    std::unique_ptr<RunningSite> site;
    QString error;
    // Settings made before start() carry over to the running site.
    SiteSettings settings;
    qint64 clockOffset = 0;

    bool payOrder(const QString& orderId);
};

DevSite::DevSite(QObject* parent) : QObject(parent), d(std::make_unique<DevSitePrivate>()) {}

DevSite::~DevSite()
{
    stop();
}

bool DevSite::start(quint16 port, const QString& dataDir, quint32 seed, bool testControls)
{
    stop();
    d->error.clear();
    if (!QDir().mkpath(dataDir)) {
        d->error = QStringLiteral("cannot create the data folder %1").arg(dataDir);
        return false;
    }
    auto s = std::make_unique<RunningSite>();
    s->ctx.dataDir = QDir(dataDir).absolutePath();
    s->ctx.startWall = QDateTime::currentSecsSinceEpoch();
    s->ctx.clockOffset = d->clockOffset;
    s->ctx.settings = d->settings;
    QString error;
    if (!s->ctx.store.open(QDir(s->ctx.dataDir).filePath(QStringLiteral("devsite.sqlite")), &error)) {
        d->error = QStringLiteral("cannot open the site database: %1").arg(error);
        return false;
    }
    s->accounts = std::make_unique<Accounts>(s->ctx);
    s->ctx.accounts = s->accounts.get();
    if (!DemoContent::ensure(s->ctx, seed, &error)) {
        d->error = error;
        return false;
    }
    s->content = std::make_unique<Content>(s->ctx);
    s->tucao = std::make_unique<Tucao>(s->ctx, *s->content);
    s->images = std::make_unique<PageImages>();
    s->ctx.images = s->images.get();
    s->server = std::make_unique<SiteServer>(s->ctx);

    // Its own listener, so that requests left incomplete are answered.
    auto* listener = new RequestWatchServer(s->server.get());
    const quint16 bound = listener->listen(QHostAddress::LocalHost, port) ? listener->serverPort() : 0;
    if (bound != 0)
        s->server->bind(listener);
    if (bound == 0) {
        d->error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    s->port = bound;
    s->ctx.base = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(bound));

    Router& router = s->server->router();
    const Api api = s->api();
    registerComicApi(router, api);
    registerReaderApi(router, api);
    registerImageRoutes(router, api);
    registerCatalogueApi(router, api);
    registerCommentApi(router, api);
    registerAccountApi(router, api);
    registerPaymentApi(router, api);
    registerWebPages(router, api);
    if (testControls) {
        RunningSite* raw = s.get();
        ControlHooks hooks;
        hooks.payOrder = [this](const QString& id) { return payOrder(id); };
        hooks.loginKey = [this](const QString& role) { return loginKey(role); };
        hooks.settingsChanged = [raw] { raw->images->clear(); };
        registerControlApi(router, *s->server, api, hooks);
    }
    d->site = std::move(s);
    return true;
}

void DevSite::stop()
{
    if (!d->site)
        return;
    d->settings = d->site->ctx.settings;
    d->clockOffset = d->site->ctx.clockOffset;
    d->site->server->dropConnections();
    d->site.reset();
}

bool DevSite::isRunning() const
{
    return d->site != nullptr;
}

QString DevSite::errorString() const
{
    return d->error;
}

quint16 DevSite::port() const
{
    return d->site ? d->site->port : 0;
}

QUrl DevSite::baseUrl() const
{
    return d->site ? d->site->ctx.base : QUrl();
}

QUrl DevSite::appBaseUrl() const
{
    return baseUrl();
}

QUrl DevSite::payBaseUrl() const
{
    return d->site ? QUrl(d->site->ctx.url(QStringLiteral("pay/"))) : QUrl();
}

quint32 DevSite::seed() const
{
    return d->site ? d->site->ctx.seed : 0;
}

QStringList DevSite::comicIds() const
{
    QStringList out;
    if (!d->site)
        return out;
    for (const ComicRow& c : d->site->content->comics(QStringLiteral("ORDER BY id")))
        out.append(idText(c.id));
    return out;
}

QStringList DevSite::comicIdsOfKind(int kind) const
{
    QStringList out;
    if (!d->site)
        return out;
    for (const ComicRow& c : d->site->content->comics(QStringLiteral("WHERE kind = ? ORDER BY id"), {kind}))
        out.append(idText(c.id));
    return out;
}

namespace {

ChapterRef toChapterRef(RunningSite& s, const ChapterRow& c)
{
    ChapterRef ref;
    ref.comicId = idText(c.comicId);
    ref.chapterId = idText(c.id);
    ref.name = c.name;
    ref.index = c.position;
    ref.pageCount = c.pages;
    ref.sizeKb = c.sizeKb();
    ref.type = c.type;
    ref.price = c.price;
    ref.isView = c.isView;
    ref.releaseTime = c.releaseTime(s.ctx);
    if (c.passShift)
        ref.passTime = ref.releaseTime + *c.passShift;
    return ref;
}

} // namespace

std::optional<ComicRef> DevSite::comic(const QString& comicId) const
{
    if (!d->site)
        return std::nullopt;
    RunningSite& s = *d->site;
    const auto row = s.content->comic(comicId.toLongLong());
    if (!row)
        return std::nullopt;
    ComicRef ref;
    ref.comicId = idText(row->id);
    ref.name = row->name;
    ref.author = row->author;
    ref.cate = row->cate;
    ref.themes = row->themes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    ref.serial = row->serial;
    ref.accredit = row->accredit;
    ref.kind = row->kind;
    ref.threadId = row->threadId;
    for (const ChapterRow& c : s.content->chapters(row->id))
        ref.chapters.append(toChapterRef(s, c));
    return ref;
}

std::optional<ChapterRef> DevSite::chapter(const QString& chapterId) const
{
    if (!d->site)
        return std::nullopt;
    RunningSite& s = *d->site;
    const auto row = s.content->chapter(chapterId.toLongLong());
    if (!row)
        return std::nullopt;
    ChapterRef ref = toChapterRef(s, *row);
    const auto comic = s.content->comic(row->comicId);
    const QString format = comic ? comic->format : QStringLiteral("png");
    for (int i = 0; i < row->pages; ++i) {
        const qint64 pageId = Content::pageId(row->id, i);
        const QSize size = s.content->pageSize(pageId);
        ref.pages.append(PageRef{idText(pageId), i, size.width(), size.height(), s.content->pageUrl(pageId, format)});
    }
    return ref;
}

QByteArray DevSite::pageImage(const QString& pageId, const QString& format) const
{
    if (!d->site)
        return {};
    const auto job = pageImageJob(d->site->api(), pageId.toLongLong(), format);
    if (!job)
        return {};
    return d->site->images->get(job->key, job->render);
}

int DevSite::extendComic(const QString& comicId, int chapterCount)
{
    if (!d->site)
        return 0;
    RunningSite& s = *d->site;
    const auto comic = s.content->comic(comicId.toLongLong());
    if (!comic)
        return 0;
    const QList<ChapterRow> chapters = s.content->chapters(comic->id);
    if (chapters.isEmpty() || chapters.size() >= chapterCount)
        return int(chapters.size());
    // Older chapters a week apart before the first one, with fresh ids
    // above every existing chapter; the list keeps its newest chapter last.
    Store& db = s.ctx.store;
    qint64 nextId = db.scalar(QStringLiteral("SELECT MAX(id) FROM chapters")).toLongLong() + 1;
    const int added = chapterCount - int(chapters.size());
    db.transaction();
    db.exec(QStringLiteral("UPDATE chapters SET position = position + ? WHERE comic_id = ?"), {added, comic->id});
    const ChapterRow& first = chapters.first();
    for (int i = 0; i < added; ++i, ++nextId) {
        db.exec(QStringLiteral("INSERT INTO chapters(id, comic_id, position, name, pages, type, price, is_view, "
                               "release_age, pass_shift) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {nextId, comic->id, i, QStringLiteral("序章%1").arg(i + 1), first.pages, first.type, first.price,
                 first.isView, first.releaseAge + qint64(added - i) * 7 * 86400, QVariant(qint64(0))});
    }
    db.commit();
    return int(s.content->chapters(comic->id).size());
}

QString DevSite::postComment(const QString& comicId, const QString& userId, const QString& content,
                             const QString& parentCommentId)
{
    if (!d->site)
        return {};
    const std::optional<qint64> id = storeComment(d->site->api(), comicId.toLongLong(), userId.toLongLong(), content,
                                                  parentCommentId.toLongLong());
    return id ? QString::number(*id) : QString();
}

int DevSite::warmChapterImages(const QString& chapterId, bool webp)
{
    if (!d->site)
        return 0;
    RunningSite& s = *d->site;
    const auto chapter = s.content->chapter(chapterId.toLongLong());
    const auto comic = chapter ? s.content->comic(chapter->comicId) : std::nullopt;
    if (!chapter || !comic)
        return 0;
    const QString format = webp ? QStringLiteral("webp") : comic->format;
    QList<QPair<QString, PageImages::Render>> jobs;
    for (int i = 0; i < chapter->pages; ++i) {
        ImageJob job = pageImageJob(s.api(), *comic, *chapter, i, format);
        jobs.append({job.key, job.render});
    }
    s.images->warm(jobs);
    return chapter->pages;
}

QList<DemoAccount> DevSite::demoAccounts() const
{
    return DemoContent::accounts();
}

DemoAccount DevSite::account(const QString& role) const
{
    const QList<DemoAccount> all = DemoContent::accounts();
    for (const DemoAccount& a : all) {
        if (a.role == role)
            return a;
    }
    return {};
}

QString DevSite::loginKey(const QString& role)
{
    const DemoAccount a = account(role);
    if (!d->site || a.userId.isEmpty())
        return {};
    return d->site->accounts->newSession(a.userId.toLongLong());
}

QList<OpenIdentity> DevSite::openIdentities() const
{
    return DemoContent::identities(d->site ? d->site->ctx.seed : 1);
}

QString DevSite::issuePartnerTicket()
{
    if (!d->site)
        return {};
    const QString ticket = QStringLiteral("ST-") + Accounts::randomToken(12);
    d->site->ctx.store.exec(
        QStringLiteral("INSERT INTO partner_tickets(ticket, user_id, used, created) VALUES(?, 1007, 0, ?)"),
        {ticket, d->site->ctx.now()});
    return ticket;
}

int DevSite::coins(const QString& userId) const
{
    if (!d->site)
        return 0;
    const auto u = d->site->accounts->user(userId.toLongLong());
    return u ? u->coin : 0;
}

int DevSite::tickets(const QString& userId) const
{
    if (!d->site)
        return 0;
    const auto u = d->site->accounts->user(userId.toLongLong());
    return u ? u->ticket : 0;
}

QString DevSite::memberMark(const QString& userId) const
{
    if (!d->site)
        return {};
    const auto u = d->site->accounts->user(userId.toLongLong());
    return u ? u->groupUser : QString();
}

bool DevSite::hasBought(const QString& userId, const QString& chapterId) const
{
    return d->site && d->site->content->boughtBy(userId.toLongLong(), chapterId.toLongLong());
}

QStringList DevSite::ticketMessages(const QString& userId) const
{
    QStringList out;
    if (!d->site)
        return out;
    QSqlQuery q = d->site->ctx.store.run(
        QStringLiteral("SELECT message FROM ticket_log WHERE user_id = ? AND kind = 1 ORDER BY id"), {userId.toLongLong()});
    while (q.isActive() && q.next())
        out.append(q.value(0).toString());
    return out;
}

int DevSite::comicTickets(const QString& comicId) const
{
    if (!d->site)
        return 0;
    const auto comic = d->site->content->comic(comicId.toLongLong());
    return comic ? comic->tickets : 0;
}

QStringList DevSite::webShelf(const QString& userId) const
{
    QStringList out;
    if (!d->site)
        return out;
    QSqlQuery q = d->site->ctx.store.run(QStringLiteral("SELECT comic_id FROM shelf WHERE user_id = ? ORDER BY comic_id"),
                                         {userId.toLongLong()});
    while (q.isActive() && q.next())
        out.append(q.value(0).toString());
    return out;
}

QString DevSite::lastSmsCode(const QString& mobile) const
{
    if (!d->site)
        return {};
    return d->site->ctx.store.scalar(QStringLiteral("SELECT code FROM sms_codes WHERE mobile = ?"), {mobile}).toString();
}

bool DevSitePrivate::payOrder(const QString& orderId)
{
    if (!site)
        return false;
    return payPendingOrder(site->ctx, orderId);
}

bool DevSite::payOrder(const QString& orderId)
{
    return d->payOrder(orderId);
}

int DevSite::orderState(const QString& orderId) const
{
    if (!d->site)
        return -1;
    const QVariant state = d->site->ctx.store.scalar(QStringLiteral("SELECT state FROM orders WHERE id = ?"), {orderId});
    return state.isValid() ? state.toInt() : -1;
}

qint64 DevSite::orderPriceCents(const QString& orderId) const
{
    if (!d->site)
        return -1;
    const QVariant price =
        d->site->ctx.store.scalar(QStringLiteral("SELECT price_cents FROM orders WHERE id = ?"), {orderId});
    return price.isValid() ? price.toLongLong() : -1;
}

void DevSite::setReturnScheme(const QString& scheme)
{
    d->settings.returnScheme = scheme;
    if (d->site)
        d->site->ctx.settings.returnScheme = scheme;
}

QString DevSite::returnUrl(int code) const
{
    if (d->site)
        return paymentReturnUrl(d->site->ctx, code);
    SiteContext ctx;
    ctx.settings = d->settings;
    return paymentReturnUrl(ctx, code);
}

void DevSite::setPurchasesOff(bool off)
{
    d->settings.purchasesOff = off;
    if (d->site)
        d->site->ctx.settings.purchasesOff = off;
}

void DevSite::setNewestVersion(const QString& name, const QString& updateContent, int autoUpdate)
{
    SiteSettings& st = d->site ? d->site->ctx.settings : d->settings;
    st.newestVersion = name;
    st.updateContent = updateContent;
    st.autoUpdate = autoUpdate;
}

void DevSite::setPageImageBytes(const QString& pageId, const QByteArray& bytes)
{
    const qint64 id = pageId.toLongLong();
    if (bytes.isEmpty())
        d->settings.pageBytes.remove(id);
    else
        d->settings.pageBytes.insert(id, bytes);
    if (d->site)
        d->site->ctx.settings.pageBytes = d->settings.pageBytes;
}

void DevSite::setPageImageSize(const QSize& size)
{
    d->settings.pageSize = size;
    if (d->site) {
        d->site->ctx.settings.pageSize = size;
        d->site->images->clear();
    }
}

void DevSite::setSlides(int count, bool withSlideData)
{
    SiteSettings& st = d->site ? d->site->ctx.settings : d->settings;
    st.slideCount = count;
    st.slideData = withSlideData;
}

QList<RequestRecord> DevSite::requestLog() const
{
    return d->site ? d->site->server->requestLog() : QList<RequestRecord>();
}

void DevSite::clearRequestLog()
{
    if (d->site)
        d->site->server->clearRequestLog();
}

void DevSite::setFault(const QString& path, const FaultRule& fault)
{
    if (d->site)
        d->site->server->faults().set(path, fault);
}

void DevSite::clearFaults()
{
    if (d->site)
        d->site->server->faults().clear();
}

void DevSite::setClockOffset(qint64 seconds)
{
    d->clockOffset = seconds;
    if (d->site)
        d->site->ctx.clockOffset = seconds;
}

qint64 DevSite::clockOffset() const
{
    return d->site ? d->site->ctx.clockOffset : d->clockOffset;
}

qint64 DevSite::now() const
{
    return QDateTime::currentSecsSinceEpoch() + clockOffset();
}

QList<QJsonObject> DevSite::readLogBatches() const
{
    QList<QJsonObject> out;
    if (!d->site)
        return out;
    QSqlQuery q = d->site->ctx.store.run(QStringLiteral("SELECT payload FROM read_log ORDER BY id"));
    while (q.isActive() && q.next())
        out.append(QJsonDocument::fromJson(q.value(0).toByteArray()).object());
    return out;
}

} // namespace devsite
