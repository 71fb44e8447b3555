#pragma once

// A stand-in root screen and stand-in comic page and reading screen for the
// library screen suites: they record what the screens ask of them, so a
// suite can check that a row opened the right comic or page without the
// real screens (other suites test those).

#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace testsupport {

// Without Q_OBJECT: the header is not run through moc.
class FakeComicPage : public QWidget, public VEXOComicHomePageControl {
public:
    using QWidget::QWidget;
    QStringList comicIds;   // every setComicId, in order
    int requests = 0;       // beginRequestData calls
    int orientation = 0;
    VEXOComicHomePageViewDelegate* pageDelegate = nullptr;

    void setComicId(const QString& comicId) override { comicIds << comicId; }
    void initBookshelfAndReadHistory() override { }
    void beginRequestData() override { ++requests; }
    void comicHomePageToOrientation(int o) override { orientation = o; }
    void setDelegate(VEXOComicHomePageViewDelegate* d) override { pageDelegate = d; }
    // What the page does after its closing slide.
    void slideOut()
    {
        if (pageDelegate)
            pageDelegate->removeComicHomePage(this);
    }
};

// One reading screen the library asked for.
struct OpenedReader {
    QString comicId;
    QString chapterId;
    QString pageId;
};

class FakeRootScreen : public VEXORootScreen {
public:
    FakeRootScreen()
    {
        m_view.resize(1024, 768);
        VEXORootScreen::setRootViewController(this);
        VEXOScreenMakers::setComicHomePageMaker([this](const QRect& frame) {
            auto* page = new FakeComicPage;
            page->setGeometry(frame);
            ++pagesMade;
            return page;
        });
        VEXOScreenMakers::setReadHomePageMaker(
            [this](const QString& comicId, const QString& chapterId, const QString& pageId) {
                readers.append({ comicId, chapterId, pageId });
                return new QWidget;
            });
    }
    ~FakeRootScreen() override
    {
        VEXOScreenMakers::setComicHomePageMaker({});
        VEXOScreenMakers::setReadHomePageMaker({});
        VEXORootScreen::setRootViewController(nullptr);
    }

    QWidget* view() override { return &m_view; }
    int interfaceOrientation() const override { return orientation; }
    void btnSwitchView(int tag) override { switchedTo.append(tag); }
    void setIsRefurbish(bool on) override { m_refurbish = on; }
    bool isRefurbish() const override { return m_refurbish; }
    void presentViewController(QWidget* screen, bool) override
    {
        screen->setParent(&m_view);
        presented.append(screen);
    }
    void dismissViewController(QWidget* screen, bool) override { delete screen; }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { ++touchIn; }
    void fatherToucuOutView() override { ++touchOut; }

    FakeComicPage* openPage()
    {
        for (QObject* child : m_view.children()) {
            if (auto* page = dynamic_cast<FakeComicPage*>(child))
                return page;
        }
        return nullptr;
    }

    int orientation = 3;
    QList<int> switchedTo;
    QList<OpenedReader> readers;
    QList<QPointer<QWidget>> presented;
    int pagesMade = 0;
    int touchIn = 0;
    int touchOut = 0;

private:
    QWidget m_view;
    bool m_refurbish = false;
};

} // namespace testsupport
