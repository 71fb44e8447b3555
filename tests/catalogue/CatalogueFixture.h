#pragma once

// What the catalogue's screen tests share: a root screen of their own with
// a recording comic page maker, an answer for the network probe, a
// recording opener for web addresses, and the stand-in site's request log
// read by path.

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCloudTagView.h"
#include "common/VEXOFatherView.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/HttpClient.h"
#include "platform/ImageButton.h"
#include "platform/ScrollView.h"
#include "platform/ViewTag.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TransferDeadline.h"

#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace cataloguetest {

// A comic page that remembers what its openers asked of it.
class FakeComicPage : public QWidget, public VEXOComicHomePageControl {
public:
    QStringList comicIds;
    int reloads = 0;
    int orientation = 0;
    VEXOComicHomePageViewDelegate* delegate = nullptr;

    void setComicId(const QString& comicId) override { comicIds << comicId; }
    void initBookshelfAndReadHistory() override { }
    void beginRequestData() override { ++reloads; }
    void comicHomePageToOrientation(int o) override { orientation = o; }
    void setDelegate(VEXOComicHomePageViewDelegate* d) override { delegate = d; }
};

// The root screen: a plain view of the window's size that counts the
// slides of its dock and content.
class FakeRoot : public QWidget, public VEXORootScreen, public VEXOFatherViewDelegate {
public:
    int slidesIn = 0;
    int slidesOut = 0;
    int orientation = 3;

    FakeRoot() { resize(1024, 768); }
    QWidget* view() override { return this; }
    int interfaceOrientation() const override { return orientation; }
    void btnSwitchView(int) override { }
    void setIsRefurbish(bool) override { }
    bool isRefurbish() const override { return false; }
    void presentViewController(QWidget*, bool) override { }
    void dismissViewController(QWidget*, bool) override { }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { ++slidesIn; }
    void fatherToucuOutView() override { ++slidesOut; }

    FakeComicPage* comicPage() const
    {
        return dynamic_cast<FakeComicPage*>(platform::viewWithTag(const_cast<FakeRoot*>(this), VEXOViewTag::kComicPage));
    }
};

// Everything a screen test needs around its screen; one per test case.
class Fixture {
public:
    bool online = true;
    QList<QUrl> openedUrls;
    int pagesMade = 0;
    testsupport::TestHome home;
    std::unique_ptr<testsupport::StandInSite> site;
    std::unique_ptr<FakeRoot> root;

    bool start()
    {
        platform::setAnimationTimeScale(0);
        site = std::make_unique<testsupport::StandInSite>();
        if (!site->start(1, true))
            return false;
        root = std::make_unique<FakeRoot>();
        root->show();
        VEXORootScreen::setRootViewController(root.get());
        VEXOScreenMakers::setComicHomePageMaker([this](const QRect& frame) -> QWidget* {
            ++pagesMade;
            auto* page = new FakeComicPage;
            page->setGeometry(frame);
            return page;
        });
        VEXOCatalogueUtility::setNetworkProbe([this] { return online; });
        VEXOCatalogueUtility::setUrlOpener([this](const QUrl& url) { openedUrls << url; });
        return true;
    }

    ~Fixture()
    {
        VEXOCatalogueUtility::setNetworkProbe({});
        VEXOCatalogueUtility::setUrlOpener({});
        VEXOScreenMakers::setComicHomePageMaker({});
        VEXORootScreen::setRootViewController(nullptr);
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            delete alert;
        root.reset();
        site.reset();
        platform::setAnimationTimeScale(1);
    }

    // The site's requests to `path`, oldest first.
    QList<devsite::RequestRecord> requests(const QString& path) const
    {
        QList<devsite::RequestRecord> found;
        for (const devsite::RequestRecord& r : site->requestLog()) {
            if (r.path == path)
                found << r;
        }
        return found;
    }

    // A shown keyword of the cloud that the site finds comics for: the cloud
    // draws its keywords at random, and some of them (theme words) name no
    // comic, whose empty answer is a true "nothing found".
    platform::ImageButton* keywordWithComics(VEXOCloudTagView* cloud) const
    {
        for (int i = 0; cloud && i < VEXOCloudTagView::kMaxKeywords; ++i) {
            platform::ImageButton* button = cloud->tagButton(i);
            if (!button || !button->isVisible())
                continue;
            for (const QString& id : site->comicIds()) {
                const std::optional<devsite::ComicRef> comic = site->comic(id);
                if (comic && (comic->name.contains(button->title()) || comic->author.contains(button->title())))
                    return button;
            }
        }
        return nullptr;
    }

    // The alert on screen now, if any (the newest).
    static platform::AlertView* alert()
    {
        const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }
};

using testsupport::DeadlineOverride;

// Drags the scroll view's content by `dy` points (negative pulls the
// content up) in steps, as a finger on the window, holds still and lets go.
inline void drag(platform::ScrollView* view, int dy, int x = 200)
{
    const QPoint start(x, dy > 0 ? 60 : view->height() - 60);
    if (!person::press(view, start))
        return; // the helper has failed the test
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(8);
        person::moveTo(view, start + QPoint(0, dy * i / steps));
    }
    QTest::qWait(130); // let go without speed
    person::release(view, start + QPoint(0, dy));
}

} // namespace cataloguetest
