#pragma once

#include "common/VEXOScreenMakers.h"
#include "reader/VEXOTucaoGeometry.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TucaoView;
class VEXOPictureImageView;
class VEXOUser;

class VEXOTucaoEditMenuView;

namespace platform {
class AlertView;
}

namespace testsupport {

// The user panel as the reader and its lists see it: records the purchase
// page asked for and keeps the delegate, so a test can close it as its close
// button would.
class RecordingUserPanel : public QWidget, public VEXOUserRootViewControl {
public:
    using QWidget::QWidget;
    void setDelegate(vexouserRootViewDelegate* delegate) override { m_delegate = delegate; }
    void pushPayVC(int type) override { payType = type; }
    vexouserRootViewDelegate* m_delegate = nullptr;
    int payType = 0;
};

// The shown alert with `tag`, or null.
platform::AlertView* alertWithTag(int tag);

// The words of the notice on `view` that is not on its way out, or an empty
// text.
QString noticeOn(QWidget* view);
// As noticeOn, but only a notice already on screen counts.
QString shownNoticeOn(QWidget* view);

// What the reading-screen suites share: the app's own root and the
// stand-in site over real HTTP, the reader opened on a chapter, the page
// on screen, and the menus reached as a person reaches them.
//
// One fixture lives as long as its suite; start() belongs in initTestCase,
// closeReader() in cleanup.
class ReaderFixture {
public:
    static inline const QString kFirstPage = QStringLiteral("kFirstPage");

    ReaderFixture();
    ~ReaderFixture();
    ReaderFixture(const ReaderFixture&) = delete;
    ReaderFixture& operator=(const ReaderFixture&) = delete;

    // An own INKFOX_HOME root with the file secret store, animations without
    // duration, the stand-in site started and the app's store open, as the
    // app store build. False when the site cannot start; its errorString()
    // tells why. `prepareHome` (when given) readies the home folder before
    // the store opens in it; false stops the start.
    [[nodiscard]] bool start(const std::function<bool(const QString& home)>& prepareHome = {});

    StandInSite& site() const { return *m_site; }
    // The reading screen last opened; null once it has closed.
    VEXOReadHomePageViewController* screen() const { return m_screen.data(); }

    // Forgets the faults and the request log of the site: each case starts
    // with a site that answers well and a log of its own.
    void clearSite();
    QList<devsite::RequestRecord> requests(const QString& path) const;
    int requestCount(const QString& path) const;

    static VEXOUser& user();
    // Signs in as the site's demo account `role`, with its coins and
    // membership, as a sign-in would leave the user.
    void signIn(const QString& role);
    static void signOut();

    // The reader's user panel becomes a RecordingUserPanel.
    static void recordUserPanels();

    // Turns the device; the reader follows.
    static void turn(bool portrait);

    // Shows a new reading screen on the chapter's page (its first by
    // default), in place of the one open before; it loads on its own.
    VEXOReadHomePageViewController* open(const QString& comicId, const QString& chapterId,
        const QString& pageId = kFirstPage, QWidget* parent = nullptr);

    // The page view on screen, where a finger would touch it.
    VEXOPictureImageView* shownPage() const;
    // The screen has shown a chapter's page image.
    bool pageShown() const;
    // The screen shows a page and has turned to its reading orientation (a
    // relayout 0.35 s after it opened), so a finger meets it at rest.
    bool readerReady() const;
    // As readerReady, and the page's comments have arrived.
    bool commentsReady() const;
    // Waits up to ten seconds for readerReady (or commentsReady).
    [[nodiscard]] bool waitForReader(bool withComments = false);

    // A tap on the page on screen. Two taps on the page within the
    // double-tap interval zoom it: a person's next tap comes later.
    [[nodiscard]] bool tapPage();
    // A tap on the page, when the menu bars are hidden, shows them.
    [[nodiscard]] bool showMenu();
    // A tap on the page, when the page-comment menu is hidden, shows it; a
    // tap on its holder opens the fan. True once the fan stands open and a
    // finger reaches its button with `buttonTag`.
    [[nodiscard]] bool openCommentFan(int buttonTag);
    // The fan opened as above and its write button (704) tapped.
    [[nodiscard]] bool tapWriteButton();

    // A comment of the signed-in user on the page `pageId` at `rect` (image
    // pixels), put on the site before the reader opens; its id. The test
    // has failed when the site does not answer.
    QString addCommentOnSite(const QString& pageId, const VEXOImageRect& rect);
    // The bubble of the comment `tucaoId` on the page on screen, or null.
    TucaoView* bubbleOf(const QString& tucaoId) const;
    // The comment editor's fan once it stands open; null when there is no
    // editor or it does not open within five seconds.
    VEXOTucaoEditMenuView* openEditFan() const;
    // Long-presses an own bubble, once shown on the page, and waits for the
    // open fan (as openEditFan).
    VEXOTucaoEditMenuView* editBubble(TucaoView* bubble);

    // Answers the alerts still shown, closes the reader and waits until no
    // page job is left running.
    void closeReader();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<StandInSite> m_site;
    QPointer<VEXOReadHomePageViewController> m_screen;
};

// Whether the comment editor's fan is open: every item at its end point
// and the fan at rest.
bool fanOpen(VEXOTucaoEditMenuView* menu);

} // namespace testsupport
