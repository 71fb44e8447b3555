// The request classes against the stand-in site: the wire format the app
// sends must be the one the site reads (and the other way round).

#include "state/VEXOAppGlobalData.h"
#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOPageInfoDTO.h"
#include "service/VEXOAddTucaoService.h"
#include "service/VEXOAutoLoginService.h"
#include "service/VEXOCheckVersionService.h"
#include "service/VEXODeleteTucaoService.h"
#include "service/VEXOGetChapterInfoService.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "service/VEXOGetTucaoService.h"
#include "service/VEXOComicCommentListService.h"
#include "service/VEXOComicRepleListService.h"
#include "service/VEXOGetCloudTagService.h"
#include "service/VEXOGetRcommentService.h"
#include "service/VEXOGetSearchKeyword.h"
#include "service/VEXOSortWebService.h"
#include "service/VEXOTicket_logService.h"
#include "model/VEXOReplyValue.h"
#include "support/ServiceRecorder.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using Recorder = testsupport::ServiceRecorder;

// Sends the request and waits for its answer; false on a transfer failure.
bool send(VEXOHttpBaseWebService& service)
{
    // Success means the recorder's calls counter rose above zero within 10000 ms and its error
    // text stayed empty; a timeout returns false without any answer.
    Recorder recorder;
    service.asynchronousRequestWithDelegate(&recorder);
    if (!QTest::qWaitFor([&] { return recorder.calls > 0; }, 10000))
        return false;
    // A reply that arrived but reported an error counts as a failure, just as a timeout does.
    return recorder.error.isEmpty();
}

// Sends the request and waits for its answer, whatever it is.
void sendAndWait(VEXOHttpBaseWebService& service)
{
    Recorder recorder;
    service.asynchronousRequestWithDelegate(&recorder);
    // Unlike send, this does not look at the error; the fault tests read hasUsableReply and error
    // themselves, and only the absence of any answer within 10 s fails here.
    QVERIFY(QTest::qWaitFor([&] { return recorder.calls > 0; }, 10000));
}

} // namespace

// Every test slot runs against one StandInSite started in initTestCase; the slots that need it are
// compiled only with INKFOX_HAVE_DEVSITE.
class TestRequestStandIn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        // QSKIP in initTestCase skips the whole class; without the macro the test slots are not
        // even declared.
        QSKIP("the stand-in site is not part of this build");
#else
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        // The reader account's login key goes into the shared global user, so requests built later
        // in this process carry it; startUpRequests checks that the site saw a key on every
        // request.
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(m_site->loginKey(QStringLiteral("reader")));
#endif
    }

    void cleanupTestCase()
    {
#ifdef INKFOX_HAVE_DEVSITE
        // Stops the site before the process ends; m_site is its only owner.
        m_site.reset();
#endif
    }

#ifdef INKFOX_HAVE_DEVSITE
    void comicAndChapterPages()
    {
        // value(0) gives an empty id when the site has no comic of this kind, and the lookup on
        // the next line then fails its QVERIFY. A comic of kind 1 is expected to read back with
        // is_vip 1.
        const QString comicId = m_site->comicIdsOfKind(1).value(0);
        const std::optional<devsite::ComicRef> expected = m_site->comic(comicId);
        QVERIFY(expected);

        VEXOGetComicBasicInfoService comicRequest;
        comicRequest.setComicId(comicId);
        QVERIFY(send(comicRequest));
        QVERIFY(comicRequest.data());
        // Parses the raw reply with the requested id; a null result means the reply did not form a
        // comic.
        const auto comic = VEXOComicInfoDTO::fromComicReply(*comicRequest.data(), comicId);
        QVERIFY(comic);
        QCOMPARE(comic->name(), expected->name);
        QCOMPARE(comic->is_vip(), 1);
        QCOMPARE(comic->chapterList().size(), expected->chapters.size());
        // The count and the first chapter id together check both the length and the order of the
        // parsed chapter list.
        QCOMPARE(comic->chapterList().at(0).chapterId(), expected->chapters.at(0).chapterId);

        const QString chapterId = expected->chapters.at(0).chapterId;
        VEXOGetChapterInfoService chapterRequest;
        chapterRequest.setChapterId(chapterId);
        QVERIFY(send(chapterRequest));
        QVERIFY(chapterRequest.chapterData());
        const QList<VEXOPageInfoDTO> pages = VEXOPageInfoDTO::listFromChapterReply(*chapterRequest.chapterData());
        const std::optional<devsite::ChapterRef> chapter = m_site->chapter(chapterId);
        QVERIFY(chapter);
        QCOMPARE(pages.size(), chapter->pages.size());
        QCOMPARE(pages.last().pageId(), chapter->pages.last().pageId);

        // The same request run blocking on a worker with the common items of
        // the main thread.
        VEXOGetChapterInfoService blocking;
        blocking.setChapterId(chapterId);
        // wait() orders the worker's writes before this thread reads and
        // destroys `blocking` (ThreadSanitizer does not see QThread's own
        // lock when the thread has already ended and reports a race).
        std::unique_ptr<QThread> worker(QThread::create([&] { blocking.synchronousRequest(); }));
        worker->start();
        // QTRY_VERIFY_WITH_TIMEOUT processes this thread's events between checks, for up to 10 s,
        // where a bare wait() would block them.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
        worker->wait();
        // An empty error and the same page count as the asynchronous run show that the blocking
        // path yields the same pages.
        QCOMPARE(blocking.error(), QString());
        QCOMPARE(VEXOPageInfoDTO::listFromChapterReply(*blocking.chapterData()).size(), pages.size());
    }

    void pageCommentTextSurvivesTheRoundTrip()
    {
        const QString comicId = m_site->comicIdsOfKind(0).value(0);
        const QString chapterId = m_site->comic(comicId)->chapters.at(0).chapterId;
        const devsite::PageRef page = m_site->chapter(chapterId)->pages.at(0);
        // The text mixes CJK, '&', '+', '=', '#' and a literal percent escape; any of them would
        // arrive changed if the body were not encoded, for example '+' read as a space.
        const QString text = QString::fromUtf8("笑死 & 1+1=2 #好 %41");

        VEXOAddTucaoService add;
        add.setObjectId(page.pageId);
        add.setContent(text);
        add.setCreateTime(QDateTime::currentDateTimeUtc());
        // The rectangle only places the comment on the page; the test reads back nothing but the
        // content.
        add.setX(10);
        add.setY(10);
        add.setWidth(50);
        add.setHeight(20);
        QVERIFY(send(add));
        // Code 1 is the site's success answer, and the new id must be non-empty for the lookup and
        // the two deletes below.
        QCOMPARE(add.code(), 1);
        QVERIFY(!add.tucaoId().isEmpty());

        VEXOGetTucaoService get;
        get.setPageId(page.pageId);
        get.setLastId(QStringLiteral("100000000"));
        get.setPageSize(200);
        get.setIsNext(true);
        QVERIFY(send(get));
        bool found = false;
        // Items are matched by tucao_id; the content of the one just added must equal the sent
        // text exactly.
        for (const QJsonValue& item : VEXOReplyValue::list(get.jsonTucao().toObject(), QStringLiteral("list"))) {
            if (VEXOReplyValue::text(item.toObject(), QStringLiteral("tucao_id")) == add.tucaoId()) {
                found = true;
                QCOMPARE(VEXOReplyValue::text(item.toObject(), QStringLiteral("content")), text);
            }
        }
        QVERIFY(found);

        // An id holding "&" and "=" cannot smuggle in parameters of its own.
        VEXODeleteTucaoService smuggled;
        // If the id were pasted raw into the query, '&tucao_id=1' would add a second tucao_id
        // parameter; the site must instead see one value equal to the whole string.
        smuggled.setTucaoId(add.tucaoId() + QStringLiteral("&tucao_id=1"));
        smuggled.setComicId(comicId);
        QVERIFY(send(smuggled));
        // The site rejects the longer id, so the code is not 1 and the real comment remains for
        // the delete below.
        QVERIFY(smuggled.code() != 1);
        // The last log entry is this delete, because each request here is sent and waited for
        // before the next.
        const devsite::RequestRecord sent = m_site->requestLog().last();
        QCOMPARE(sent.path, QStringLiteral("ios/pad/delete_tucao.php"));
        QCOMPARE(sent.query.value(QStringLiteral("tucao_id")), smuggled.tucaoId());

        VEXODeleteTucaoService remove;
        remove.setTucaoId(add.tucaoId());
        remove.setComicId(comicId);
        QVERIFY(send(remove));
        QCOMPARE(remove.code(), 1);
    }

    // A hostile answer to a list request is never a usable list: an error
    // page, a cut-off, wrongly shaped or oversized answer. The same request
    // without the fault is.
    void listAnswersAreUsableOnlyWhenWhole_data()
    {
        // Nine requests times nine modes make 81 rows; mode "none" is the control row, where the
        // reply must be usable.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("mode");
        const QStringList requests { "home list", "category list", "search", "hot keywords", "comment list",
            "reply thread", "ticket log", "comic record", "chapter pages" };
        const QStringList modes { "none", "http500", "http404", "not-json", "truncated", "wrong-shape",
            "array-root", "invalid-utf8", "large" };
        for (const QString& request : requests) {
            for (const QString& mode : modes)
                QTest::addRow("%s, %s", qPrintable(request), qPrintable(mode)) << request << mode;
        }
    }
    void listAnswersAreUsableOnlyWhenWhole()
    {
        QFETCH(QString, request);
        QFETCH(QString, mode);
        const QString comicId = m_site->comicIdsOfKind(0).value(0);
        const std::optional<devsite::ComicRef> comic = m_site->comic(comicId);
        QVERIFY(comic);

        std::unique_ptr<VEXOHttpBaseWebService> service;
        QString path;
        // Each branch builds the request and records the path the site serves it on, which is
        // where the fault is installed; the home list and the category list share one path.
        if (request == "home list" || request == "category list") {
            path = QStringLiteral("ios/pad/list.php");
            if (request == "home list") {
                service = std::make_unique<VEXOGetRcommentService>();
            } else {
                auto list = std::make_unique<VEXOSortWebService>();
                list->setComicCategory(1);
                list->setComicType(1);
                list->setSize(30);
                service = std::move(list);
            }
        } else if (request == "search") {
            auto search = std::make_unique<VEXOGetSearchKeyword>();
            search->setPage(1);
            search->setKeywordString(comic->name);
            service = std::move(search);
            path = QStringLiteral("ios/pad/search.php");
        } else if (request == "hot keywords") {
            service = std::make_unique<VEXOGetCloudTagService>();
            path = QStringLiteral("ios/pad/hot_keywords.php");
        } else if (request == "comment list") {
            auto comments = std::make_unique<VEXOComicCommentListService>();
            comments->setThread_id(comic->threadId);
            comments->setObject_id(comicId);
            comments->setPage(QStringLiteral("1"));
            service = std::move(comments);
            path = QStringLiteral("ios/pad/comment_list.php");
        } else if (request == "reply thread") {
            // The reply thread needs a real comment id, so an unfaulted comment list is fetched
            // before any fault is set, and its first entry's comment_id is used.
            VEXOComicCommentListService comments;
            comments.setThread_id(comic->threadId);
            comments.setObject_id(comicId);
            comments.setPage(QStringLiteral("1"));
            QVERIFY(send(comments));
            // Without data the list is empty and the next check fails.
            const QJsonArray list = VEXOReplyValue::list(comments.data().value_or(QJsonObject()), QStringLiteral("data"));
            QVERIFY(!list.isEmpty());
            auto replies = std::make_unique<VEXOComicRepleListService>();
            replies->setThread_id(comic->threadId);
            replies->setComment_id(VEXOReplyValue::text(list.first().toObject(), QStringLiteral("comment_id")));
            replies->setPage(1);
            service = std::move(replies);
            path = QStringLiteral("v3/app/ios/pad/comment/replylist");
        } else if (request == "ticket log") {
            auto log = std::make_unique<VEXOTicket_logService>();
            log->setTicketpage(1);
            log->setTicketType(1);
            service = std::move(log);
            path = QStringLiteral("android/phone/ticket_log.php");
        } else if (request == "comic record") {
            auto record = std::make_unique<VEXOGetComicBasicInfoService>();
            record->setComicId(comicId);
            service = std::move(record);
            path = QStringLiteral("ios/pad/comic_127.php");
        } else {
            auto pages = std::make_unique<VEXOGetChapterInfoService>();
            pages->setChapterId(comic->chapters.first().chapterId);
            service = std::move(pages);
            path = QStringLiteral("ios/pad/chapter_127.php");
        }

        if (mode != "none") {
            devsite::FaultRule rule;
            // faultNamed returns nullopt for names it does not list; every mode in the table
            // except "none" has an entry, so the dereference holds for these rows.
            rule.mode = *faultNamed(mode);
            rule.amount = 5; // MB, for "large": past the request's cap
            // The fault applies to this path only until clearFaults, which runs right after the
            // answer so that later rows see the normal site.
            m_site->setFault(path, rule);
        }
        sendAndWait(*service);
        m_site->clearFaults();
        // Only the unfaulted row may give a usable reply; every fault, including a correct status
        // with a broken body, must leave the reply unusable.
        QCOMPARE(service->hasUsableReply(), mode == "none");
        // A reply past the cap is cut off as it arrives: a failed transfer.
        QCOMPARE(!service->error().isEmpty(), mode == "large");
    }

    void startUpRequests()
    {
        VEXOAutoLoginService autoLogin;
        autoLogin.setBuildVersion(QStringLiteral("1.2.0"));
        QVERIFY(send(autoLogin));
        QVERIFY(autoLogin.data());
        const QJsonObject data = VEXOReplyValue::object(*autoLogin.data(), QStringLiteral("data"));
        QCOMPARE(VEXOReplyValue::integer(data, QStringLiteral("stateCode")), 1);
        const QJsonObject user = VEXOReplyValue::object(
            VEXOReplyValue::object(data, QStringLiteral("returnData")), QStringLiteral("user"));
        // The nickname must match the reader account whose key was set in initTestCase, which ties
        // the answer to that key.
        QCOMPARE(VEXOReplyValue::text(user, QStringLiteral("nickname")), m_site->account("reader").nickname);

        // With purchases off, the version answer is expected to report "from" as 1.
        m_site->setPurchasesOff(true);
        VEXOCheckVersionService version;
        QVERIFY(send(version));
        QVERIFY(version.returnData());
        QCOMPARE(VEXOReplyValue::integer(*version.returnData(), QStringLiteral("from")), 1);

        // The site saw the key on every request, never in a form.
        bool any = false;
        // Each logged request must carry the key and have no form field named "key"; "any" keeps
        // an empty log from passing.
        for (const devsite::RequestRecord& record : m_site->requestLog()) {
            any = true;
            QVERIFY2(record.keyPresent, qPrintable(record.path));
            QVERIFY(!record.form.contains(QStringLiteral("key")));
        }
        QVERIFY(any);
    }
#endif

private:
#ifdef INKFOX_HAVE_DEVSITE
    // Maps a mode name from the data table to its fault by a linear scan over eight pairs; unknown
    // names, "none" among them, give nullopt.
    static std::optional<devsite::Fault> faultNamed(const QString& name)
    {
        static const QList<QPair<QString, devsite::Fault>> faults {
            { "http500", devsite::Fault::Http500 }, { "http404", devsite::Fault::Http404 },
            { "not-json", devsite::Fault::NotJson }, { "truncated", devsite::Fault::Truncated },
            { "wrong-shape", devsite::Fault::WrongShape }, { "array-root", devsite::Fault::ArrayRoot },
            { "invalid-utf8", devsite::Fault::InvalidUtf8 }, { "large", devsite::Fault::LargeBody },
        };
        for (const auto& f : faults) {
            if (f.first == name)
                return f.second;
        }
        return std::nullopt;
    }
#endif
    // Declared before m_site, so it is constructed before the site and destroyed after it.
    testsupport::TestHome m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
};

QTEST_MAIN(TestRequestStandIn)
#include "tst_requeststandin.moc"
