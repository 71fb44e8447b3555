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
    Recorder recorder;
    service.asynchronousRequestWithDelegate(&recorder);
    if (!QTest::qWaitFor([&] { return recorder.calls > 0; }, 10000))
        return false;
    return recorder.error.isEmpty();
}

} // namespace

class TestRequestStandIn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("the stand-in site is not part of this build");
#else
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(m_site->loginKey(QStringLiteral("reader")));
#endif
    }

    void cleanupTestCase()
    {
#ifdef INKFOX_HAVE_DEVSITE
        m_site.reset();
#endif
    }

#ifdef INKFOX_HAVE_DEVSITE
    void comicAndChapterPages()
    {
        const QString comicId = m_site->comicIdsOfKind(1).value(0);
        const std::optional<devsite::ComicRef> expected = m_site->comic(comicId);
        QVERIFY(expected);

        VEXOGetComicBasicInfoService comicRequest;
        comicRequest.setComicId(comicId);
        QVERIFY(send(comicRequest));
        QVERIFY(comicRequest.data());
        const auto comic = VEXOComicInfoDTO::fromComicReply(*comicRequest.data(), comicId);
        QVERIFY(comic);
        QCOMPARE(comic->name(), expected->name);
        QCOMPARE(comic->is_vip(), 1);
        QCOMPARE(comic->chapterList().size(), expected->chapters.size());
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
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
        worker->wait();
        QCOMPARE(blocking.error(), QString());
        QCOMPARE(VEXOPageInfoDTO::listFromChapterReply(*blocking.chapterData()).size(), pages.size());
    }

    void pageCommentTextSurvivesTheRoundTrip()
    {
        const QString comicId = m_site->comicIdsOfKind(0).value(0);
        const QString chapterId = m_site->comic(comicId)->chapters.at(0).chapterId;
        const devsite::PageRef page = m_site->chapter(chapterId)->pages.at(0);
        const QString text = QString::fromUtf8("笑死 & 1+1=2 #好 %41");

        VEXOAddTucaoService add;
        add.setObjectId(page.pageId);
        add.setContent(text);
        add.setCreateTime(QDateTime::currentDateTimeUtc());
        add.setX(10);
        add.setY(10);
        add.setWidth(50);
        add.setHeight(20);
        QVERIFY(send(add));
        QCOMPARE(add.code(), 1);
        QVERIFY(!add.tucaoId().isEmpty());

        VEXOGetTucaoService get;
        get.setPageId(page.pageId);
        get.setLastId(QStringLiteral("100000000"));
        get.setPageSize(200);
        get.setIsNext(true);
        QVERIFY(send(get));
        bool found = false;
        for (const QJsonValue& item : VEXOReplyValue::list(get.jsonTucao().toObject(), QStringLiteral("list"))) {
            if (VEXOReplyValue::text(item.toObject(), QStringLiteral("tucao_id")) == add.tucaoId()) {
                found = true;
                QCOMPARE(VEXOReplyValue::text(item.toObject(), QStringLiteral("content")), text);
            }
        }
        QVERIFY(found);

        // An id holding "&" and "=" cannot smuggle in parameters of its own.
        VEXODeleteTucaoService smuggled;
        smuggled.setTucaoId(add.tucaoId() + QStringLiteral("&tucao_id=1"));
        smuggled.setComicId(comicId);
        QVERIFY(send(smuggled));
        QVERIFY(smuggled.code() != 1);
        const devsite::RequestRecord sent = m_site->requestLog().last();
        QCOMPARE(sent.path, QStringLiteral("ios/pad/delete_tucao.php"));
        QCOMPARE(sent.query.value(QStringLiteral("tucao_id")), smuggled.tucaoId());

        VEXODeleteTucaoService remove;
        remove.setTucaoId(add.tucaoId());
        remove.setComicId(comicId);
        QVERIFY(send(remove));
        QCOMPARE(remove.code(), 1);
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
        QCOMPARE(VEXOReplyValue::text(user, QStringLiteral("nickname")), m_site->account("reader").nickname);

        m_site->setPurchasesOff(true);
        VEXOCheckVersionService version;
        QVERIFY(send(version));
        QVERIFY(version.returnData());
        QCOMPARE(VEXOReplyValue::integer(*version.returnData(), QStringLiteral("from")), 1);

        // The site saw the key on every request, never in a form.
        bool any = false;
        for (const devsite::RequestRecord& record : m_site->requestLog()) {
            any = true;
            QVERIFY2(record.keyPresent, qPrintable(record.path));
            QVERIFY(!record.form.contains(QStringLiteral("key")));
        }
        QVERIFY(any);
    }
#endif

private:
    testsupport::TestHome m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
};

QTEST_MAIN(TestRequestStandIn)
#include "tst_requeststandin.moc"
