/*
 * Exercises the platform widget layer with Qt Test: each slot builds a small widget tree, drives
 * it with synthetic clicks, resizes or property changes, and checks what the widgets report or
 * paint. Qt Test runs init before and cleanup after every slot, so each one starts with the
 * animation time scale at zero and ends with it put back to one. Tests that wait for a timed
 * removal hold the widget in a QPointer and poll with QTRY_ macros until it turns null. Several
 * tests grab the rendered widget into an image and compare single pixels, so sizes and fill
 * colours are chosen to make those pixels unambiguous.
 */
#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/Badge.h"
#include "platform/Fonts.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Popup.h"
#include "platform/TimeOutScale.h"
#include "platform/ProgressHUD.h"
#include "platform/StarRating.h"
#include "platform/StatusBarNotice.h"

#include "support/NoticeCheck.h"
#include "support/Person.h"

#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

// Clicks the window where `pos` (in `window`) is, so the event goes to
// whatever widget lies on top there, as a real touch would.
void clickWindowAt(QWidget* window, QPoint pos)
{
    // Sending the click to the window handle rather than to a widget lets Qt's own hit testing
    // pick the receiver, so an overlay covering the point gets the press before anything beneath
    // it. The touch-through and modality tests depend on this.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

// Every pixel of the 8x8 pixmap has the same colour, so any pixel of a stretched or centred copy
// can be compared against that colour exactly.
QPixmap filled(const QColor& color)
{
    QPixmap pm(8, 8);
    pm.fill(color);
    return pm;
}

// Records every rating the star view reports, so tests can check how many notifications arrived as
// well as their values.
class Rater : public StarRatingDelegate {
public:
    QList<int> ratings;
    void tapDidRateView(StarRating*, int rating) override { ratings << rating; }
};

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    // With a zero scale, animated shows and hides finish at once. Cleanup restores one so the
    // setting does not carry over into the next slot.
    void init() { setAnimationTimeScale(0); }
    void cleanup() { setAnimationTimeScale(1); }

    void labelShowsPlainTextWithinItsLines()
    {
        Label label;
        label.resize(300, 200);
        // The markup comes back as literal characters, so the label does not interpret rich text.
        label.setText(QStringLiteral("<b>bold</b>"));
        QCOMPARE(label.visibleLines(), QStringList { "<b>bold</b>" });
        // At 120 pixels the sentence overflows. Getting back one line ending in an ellipsis shows
        // that the default is a single truncated line.
        label.resize(120, 200);

        label.setText(QStringLiteral("a rather long line of words that cannot fit"));
        const QStringList one = label.visibleLines();
        QCOMPARE(one.size(), 1);
        QVERIFY(one.first().endsWith(QChar(0x2026)));

        // Zero lines means no limit: the text wraps over as many lines as it needs and nothing is
        // elided.
        label.setNumberOfLines(0);
        QVERIFY(label.visibleLines().size() > 1);
        QVERIFY(!label.visibleLines().join(' ').contains(QChar(0x2026)));

        // A limit of two caps the wrapped text at exactly two lines.
        label.setNumberOfLines(2);
        QCOMPARE(label.visibleLines().size(), 2);

        // At 300 pixels each newline starts a new line, and the lines come back without the
        // newline character.
        label.setNumberOfLines(0);
        label.resize(300, 200);
        label.setText(QStringLiteral("数据加载失败了\n轻击视图重新加载"));
        QCOMPARE(label.visibleLines(), (QStringList { "数据加载失败了", "轻击视图重新加载" }));

        // A text taller than the label: its first lines, as many as the
        // height holds, the last cut with "...".
        label.resize(120, 3 * QFontMetrics(label.font()).height() + 2);
        // The line count is still zero (no limit), but the height holds only three lines plus two
        // pixels. Nine input lines therefore yield three visible ones, and the third carries the
        // ellipsis.
        label.setText(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine"));
        const QStringList first = label.visibleLines();
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(0), QStringLiteral("one"));
        QVERIFY(first.last().endsWith(QChar(0x2026)));
    }

    // A label given a picture shows it (a bar's backdrop, a help picture):
    // stretched over the label when its contents scale, else at its own
    // size where the alignment puts it.
    void labelDrawsItsPicture()
    {
        // The parent fills itself white, so any pixel the label leaves undrawn reads white rather
        // than red.
        QWidget back;
        back.resize(40, 20);
        back.setAutoFillBackground(true);
        QPalette pal = back.palette();
        pal.setColor(QPalette::Window, Qt::white);
        back.setPalette(pal);
        auto* label = new Label(&back);
        label->setGeometry(0, 0, 40, 20);
        label->setPixmap(filled(Qt::red));
        // Scaled contents stretch the 8x8 picture over the whole 40x20 label, so the near-corner
        // pixels (1,1) and (38,18) are both red.
        label->setScaledContents(true);
        QImage shot = back.grab().toImage();
        QCOMPARE(shot.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(38, 18), QColor(Qt::red));

        // Unscaled and centred, the 8x8 picture sits at x 16..23 and y 6..13 ((40-8)/2 and
        // (20-8)/2). The centre (20,10) is therefore red and (1,1) shows the white parent.
        label->setScaledContents(false);
        label->setAlignment(Qt::AlignCenter);
        shot = back.grab().toImage();
        QCOMPARE(shot.pixelColor(20, 10), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(1, 1), QColor(Qt::white));
    }

    void hudShowsTextAndClosesOnTime()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The QPointer becomes null once the HUD is deleted, which is how the last check sees that
        // it was removed after 0.3 seconds.
        QPointer<ProgressHUD> hud = ProgressHUD::showText(&window, QStringLiteral("网络断开，请检查网络"), 0.3);
        QVERIFY(hud->isVisible());
        QCOMPARE(hud->mode(), ProgressHUD::Mode::Text);
        // The pending hide must fall in (shown/2, shown], where shown is 300 ms passed through
        // scaledTimeOut. Time already spent since showing is allowed for, but not a delay longer
        // than asked.
        const int shown = platform::scaledTimeOut(300);
        QVERIFY(hud->pendingHideMilliseconds() > shown / 2 && hud->pendingHideMilliseconds() <= shown);
        // The box must be wider than the first four characters in 16-point bold, so it cannot be
        // narrower than part of its own text.
        QVERIFY(hud->boxRect().width() > QFontMetrics(Fonts::helveticaBold(16)).horizontalAdvance("网络断开") );
        // HUDForView must find this HUD through its parent view.
        QCOMPARE(ProgressHUD::HUDForView(&window), hud.data());
        QTRY_VERIFY(hud.isNull()); // hidden and removed
    }

    // Texts the screens show in notices, in views as wide as the screens
    // that show them: each is shown whole, on one line when it fits and on
    // more lines when it does not, never cut.
    void noticeShowsItsWholeText_data()
    {
        // Each row gives the notice text, the window width, the font size, and whether the text
        // should fit on one line at that width.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("comment updated, reader") << QStringLiteral("吐槽更新成功!") << 1024 << 16 << true;
        QTest::newRow("comment deleted, reader") << QStringLiteral("吐槽删除成功!") << 768 << 16 << true;
        QTest::newRow("queued, comic page landscape")
            << QStringLiteral("已添加到下载队列，去下载页面看看吧~") << 661 << 16 << true;
        QTest::newRow("queued, comic page portrait")
            << QStringLiteral("已添加到下载队列，去下载页面看看吧~") << 475 << 16 << true;
        // This row is expected to wrap, because the whole text is wider than the box may be at 511
        // pixels.
        QTest::newRow("category list, last page")
            << QStringLiteral("该分类中优质漫画就这么多，看看其他分类O(∩_∩)O~") << 511 << 16 << false;
        QTest::newRow("narrow view") << QStringLiteral("已添加到下载队列，去下载页面看看吧~") << 300 << 16 << false;
        QTest::newRow("window notice") << QStringLiteral("网络断开，检查网络设置") << 768 << 13 << true;
        QTest::newRow("shelf added") << QStringLiteral("成功添加书架") << 475 << 16 << true;
    }

    void noticeShowsItsWholeText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, fontSize);
        QFETCH(bool, oneLine);
        QWidget window;
        window.resize(width, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Five seconds keeps the notice up for the whole test.
        ProgressHUD* hud = ProgressHUD::showText(&window, text, 5);
        // The font is changed after showing, so the checks below read a layout recomputed for this
        // font size.
        hud->setLabelFont(Fonts::helveticaBold(fontSize));
        // noticeProblem returns an empty string when it finds nothing wrong with the notice.
        // Otherwise its text becomes the failure message.
        const QString problem = testsupport::noticeProblem(hud);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The box may use at most 80% of the width. For example, a 300-pixel window caps it at
        // 240, which forces the long text onto more lines.
        QVERIFY(hud->boxRect().width() <= width * 0.8);
        const int lineHeight = QFontMetrics(hud->labelFont()).lineSpacing();
        // A single line means the label is less than two line spacings tall. Comparing against
        // oneLine checks both expectations, wrapping and not wrapping.
        QCOMPARE(hud->labelRect().height() < 2 * lineHeight, oneLine);
    }

    // The shelf notice shows its picture above its words.
    void noticeShowsAPictureAboveItsText()
    {
        QWidget window;
        window.resize(475, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Passing an image name before the text puts the HUD in custom-view mode, with that image
        // inside an ImageView.
        ProgressHUD* hud = ProgressHUD::showText(&window, QStringLiteral("rightcue.png"), QStringLiteral("成功添加书架"), 1);
        QCOMPARE(hud->mode(), ProgressHUD::Mode::CustomView);
        auto* picture = qobject_cast<ImageView*>(hud->customView());
        QVERIFY(picture && picture->isVisible());
        // Both images are converted to ARGB32 so the comparison looks at pixels, not at storage
        // formats.
        QCOMPARE(picture->image().toImage().convertToFormat(QImage::Format_ARGB32), ImageLibrary::image(QStringLiteral("rightcue.png")).convertToFormat(QImage::Format_ARGB32));
        // The picture's origin is mapped into HUD coordinates, the space in which boxRect and
        // labelRect are compared here.
        const QRect pictureRect(picture->mapTo(hud, QPoint(0, 0)), picture->size());
        QVERIFY(hud->boxRect().contains(pictureRect));
        // The picture's bottom row must lie strictly above the label's top row.
        QVERIFY(pictureRect.bottom() < hud->labelRect().top());
        const QString problem = testsupport::noticeProblem(hud);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A notice stays above the views of its screen: one added after it, one
    // raised after it, rows that repaint under it.
    void noticeStaysOnTop()
    {
        QWidget window;
        window.resize(475, 600);
        // A text row across the middle of the window, where a repaint can land under the notice
        // box.
        auto* row = new Label(&window);
        row->setGeometry(0, 280, 475, 40);
        row->setText(QStringLiteral("39P/3.66M 39P/3.66M 39P/3.66M 39P/3.66M"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ProgressHUD* hud = ProgressHUD::showText(&window, QStringLiteral("已添加到下载队列，去下载页面看看吧~"), 5);
        QVERIFY2(testsupport::noticeProblem(hud).isEmpty(), qPrintable(testsupport::noticeProblem(hud)));

        // Qt stacks a newly created child above its earlier siblings, so this full-window label
        // starts out over the notice unless the notice reacts.
        auto* later = new Label(&window);
        later->setGeometry(window.rect());
        later->setText(QStringLiteral("a view added later"));
        later->show();
        QVERIFY2(testsupport::noticeProblem(hud).isEmpty(), qPrintable(testsupport::noticeProblem(hud)));
        // Raising the row and then changing its text both stacks it higher and makes it repaint.
        row->raise();
        row->setText(QStringLiteral("19P/1.78M 19P/1.78M 19P/1.78M 19P/1.78M"));
        QVERIFY2(testsupport::noticeProblem(hud).isEmpty(), qPrintable(testsupport::noticeProblem(hud)));

        // A newer notice lies above the older one, which leaves; a view
        // raised afterwards does not bring the older one back over it.
        QPointer<ProgressHUD> older = hud;
        ProgressHUD* newer = ProgressHUD::showText(&window, QStringLiteral("成功添加书架"), 5);
        // childAt returns the topmost widget at the box centre, and that must be the newer notice
        // itself.
        QCOMPARE(window.childAt(newer->mapTo(&window, newer->boxRect().center())), newer);
        // The older notice is still present but hiding. Its removal is awaited below.
        QVERIFY(older && older->isHiding());
        row->raise();
        QCOMPARE(window.childAt(newer->mapTo(&window, newer->boxRect().center())), newer);
        QCOMPARE(ProgressHUD::HUDForView(&window), newer);
        QTRY_VERIFY(!older);

        // A notice shown while a spinner works stays above it, whatever is
        // raised later.
        ProgressHUD* spinner = ProgressHUD::showHUDAddedTo(&window, true);
        // A text notice is shown while a spinner HUD is up on the same window.
        ProgressHUD* told = ProgressHUD::showText(&window, QStringLiteral("吐槽更新成功!"), 5);
        row->raise();
        QCOMPARE(window.childAt(told->mapTo(&window, told->boxRect().center())), told);
        // Unlike an older text notice, the spinner is neither hidden nor put into its hiding state
        // by the new notice.
        QVERIFY(spinner->isVisible() && !spinner->isHiding());
    }

    // A timed notice tells and does not stop the reader: a tap beside its
    // box reaches the control under it at once.
    void noticeLetsTapsBesideItsBoxThrough()
    {
        QWidget window;
        window.resize(475, 600);
        auto* button = new QPushButton(&window);
        button->setGeometry(window.rect());
        QSignalSpy clicked(button, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The notice stays up for one second while the taps are checked.
        ProgressHUD* hud = ProgressHUD::showText(&window, QStringLiteral("已添加到下载队列，去下载页面看看吧~"), 1);
        QVERIFY(hud->isVisible());
        // The point (20,300) lies beside the centred box, so the button must receive the tap
        // immediately.
        PERSON_TAP_AT(button, QPoint(20, 300));
        QCOMPARE(clicked.count(), 1);
        // The point 237 is half of 475, the box centre. whyNotReachable must give a reason there,
        // so the box still blocks taps on itself.
        QVERIFY(!person::whyNotReachable(button, QPoint(237, 300)).isEmpty()); // the box itself
    }

    void hudKeepsTouchesFromViewsUnderIt()
    {
        QWidget window;
        window.resize(400, 300);
        auto* button = new QPushButton(&window);
        button->setGeometry(0, 0, 400, 300);
        QSignalSpy clicked(button, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The dimmed spinner HUD covers the window, so the click at (20,20) reaches it instead of
        // the button.
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(&window, true);
        hud->setLabelText(QStringLiteral("加载中..."));
        hud->setDimBackground(true);
        clickWindowAt(&window, QPoint(20, 20));
        QCOMPARE(clicked.count(), 0);
        // The HUD must follow its parent's resize: it takes the new full geometry and re-centres
        // its box on x = 250.
        window.resize(500, 400);
        QCOMPARE(hud->geometry(), QRect(0, 0, 500, 400));
        // The centre may lie at most one pixel to the right of 250, which allows for rounding.
        QVERIFY(hud->boxRect().center().x() - 250 <= 1);
        // The first hide finds a HUD and reports true. The second finds none left and reports
        // false.
        QVERIFY(ProgressHUD::hideHUDForView(&window, false));
        QVERIFY(!ProgressHUD::hideHUDForView(&window, false));
        // Runs any pending deferred deletions now, so a HUD released with deleteLater is gone
        // before the next click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clickWindowAt(&window, QPoint(20, 20));
        QCOMPARE(clicked.count(), 1);
    }

    void statusBarNoticeReplacesAndLeaves()
    {
        QWidget window;
        window.resize(768, 1024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A finish message stays two seconds and spans the window's full width at the top, kHeight
        // pixels tall.
        StatusBarNotice* first = StatusBarNotice::postFinishMessage(&window, QStringLiteral("自动登录成功!"), 2, true);
        QCOMPARE(first->geometry(), QRect(0, 0, 768, StatusBarNotice::kHeight));
        QVERIFY(first->isFinishMessage());
        // Posting while a notice is up reuses the same widget and replaces its text. The
        // 0.1-second duration then removes it, after which current reports none.
        QPointer<StatusBarNotice> second = StatusBarNotice::postMessage(&window, QStringLiteral("新消息"), 0.1, false);
        QCOMPARE(second.data(), first);
        QCOMPARE(StatusBarNotice::current(&window)->text(), QStringLiteral("新消息"));
        QTRY_VERIFY(second.isNull());
        QVERIFY(!StatusBarNotice::current(&window));
    }

    void statusBarNoticeElidesOnlyWhatDoesNotFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("whole");
        // Mixed Latin and CJK glyphs, whose widths are not whole pixels.
        const QString done = QStringLiteral("'第5话 夜色'下载完成!");
        // The "just its width" row gives exactly the text's measured advance. Fractional glyph
        // widths must not cause the text to be elided at that width.
        const QFontMetrics fm(Fonts::helveticaBold(12));
        QTest::newRow("wide window") << done << 984 << true;
        QTest::newRow("just its width") << done << fm.horizontalAdvance(done) << true;
        QTest::newRow("narrow") << done << 40 << false;
    }

    void statusBarNoticeElidesOnlyWhatDoesNotFit()
    {
        QFETCH(QString, text);
        QFETCH(int, available);
        QFETCH(bool, whole);
        // shownText is static, so elision can be checked from a text, a font and a width without
        // building a widget.
        const QString shown = StatusBarNotice::shownText(text, Fonts::helveticaBold(12), available);
        if (whole) {
            QCOMPARE(shown, text);
        } else {
            // Ending in an ellipsis while being shorter than the input shows that part of the text
            // was cut.
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(shown.size() < text.size());
        }
    }

    void popupIsModalAndClosesOnTheBackdrop()
    {
        QWidget window;
        window.resize(400, 300);
        auto* under = new QPushButton(&window);
        under->setGeometry(0, 0, 400, 300);
        QSignalSpy underClicked(under, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The content is built without a parent and handed to the popup, which places it inside
        // the window.
        auto* content = new QWidget;
        content->resize(200, 100);
        auto* inside = new QPushButton(content);
        inside->setGeometry(10, 10, 50, 30);
        QSignalSpy insideClicked(inside, &QPushButton::clicked);
        QPointer<Popup> popup = new Popup(content);
        QSignalSpy dismissed(popup.data(), &Popup::dismissed);
        popup->showIn(&window, true);
        // A 200x100 content in a 400x300 window is centred at (100,100): (400-200)/2 and
        // (300-100)/2.
        QCOMPARE(content->geometry(), QRect(100, 100, 200, 100));

        // The inner button spans 110..159 by 110..139 in window coordinates, so (115,115) hits it.
        clickWindowAt(&window, QPoint(115, 115)); // the button inside
        QCOMPARE(insideClicked.count(), 1);
        // (250,150) lies inside the content (100..299, 100..199) but not on a button, and must not
        // dismiss the popup.
        clickWindowAt(&window, QPoint(250, 150)); // inside the content, no button
        QCOMPARE(dismissed.count(), 0);
        // A backdrop click dismisses the popup exactly once and never reaches the button under it.
        // The popup is then deleted.
        clickWindowAt(&window, QPoint(5, 5)); // the backdrop
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(underClicked.count(), 0);
        QTRY_VERIFY(popup.isNull());
    }

    void starRatingSelectsUpToTheTappedStar()
    {
        StarRating stars;
        stars.resize(400, 100);
        Rater rater;
        stars.setDelegate(&rater);
        stars.setStarImages(filled(Qt::gray), filled(Qt::yellow));
        stars.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stars));
        // Five 24-pixel stars 44 apart span 4*44+24 = 200 pixels. Centred in 400, they run from x
        // 100 to 299, so first x plus last right plus one gives 100+300 = 400.
        QCOMPARE(stars.starButton(1)->geometry().size(), QSize(24, 24));
        QCOMPARE(stars.starButton(2)->x() - stars.starButton(1)->x(), 44);
        QCOMPARE(stars.starButton(1)->x() + stars.starButton(5)->geometry().right() + 1, 400); // centred

        // Tapping the third star selects stars 1 to 3, sets the matching caption and tells the
        // delegate 3.
        PERSON_TAP(stars.starButton(3));
        QCOMPARE(stars.rating(), 3);
        QCOMPARE(stars.textLabel()->text(), QStringLiteral("值得一看"));
        QCOMPARE(rater.ratings, QList<int> { 3 });
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(stars.starButton(i)->isSelected(), i <= 3);

        // tapButtonTag behaves like a tap, so the delegate hears 5.
        stars.tapButtonTag(5);
        QCOMPARE(stars.textLabel()->text(), QStringLiteral("佳作必看"));
        QCOMPARE(rater.ratings, (QList<int> { 3, 5 }));
        // setRating changes the caption but does not notify the delegate, so the list stays at two
        // entries.
        stars.setRating(1);
        QCOMPARE(stars.textLabel()->text(), QStringLiteral("不知所云"));
        QCOMPARE(rater.ratings.size(), 2);
        // Tag 9 lies outside 1..5 and is ignored, so the rating stays 1.
        stars.tapButtonTag(9);
        QCOMPARE(stars.rating(), 1);
    }

    void imageButtonShowsItsStates()
    {
        ImageButton button;
        button.resize(60, 30);
        // Only normal and highlighted backgrounds are set, and only normal and selected titles.
        // The checks below show how the other states fall back.
        button.setBackgroundImage(filled(Qt::red));
        button.setBackgroundImage(filled(Qt::blue), ImageButton::State::Highlighted);
        button.setTitle(QStringLiteral("关闭"));
        button.setTitle(QStringLiteral("选中"), ImageButton::State::Selected);
        QSignalSpy clicked(&button, &ImageButton::clicked);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QCOMPARE(button.currentBackgroundImage().toImage().pixelColor(0, 0), QColor(Qt::red));
        // While pressed, the button is highlighted and shows the blue background. The release
        // completes one click.
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(button.currentState(), ImageButton::State::Highlighted);
        QCOMPARE(button.currentBackgroundImage().toImage().pixelColor(0, 0), QColor(Qt::blue));
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // With no selected background set, selected shows the normal red one, but it does take the
        // selected title.
        button.setSelected(true);
        QCOMPARE(button.currentTitle(), QStringLiteral("选中"));
        QCOMPARE(button.currentBackgroundImage().toImage().pixelColor(0, 0), QColor(Qt::red));
        // Disabled has no title of its own, so the normal title is shown.
        button.setEnabled(false);
        QCOMPARE(button.currentState(), ImageButton::State::Disabled);
        QCOMPARE(button.currentTitle(), QStringLiteral("关闭"));
    }

    void veilAndBadgeLetTouchesThrough()
    {
        QWidget window;
        window.resize(200, 200);
        auto* button = new QPushButton(&window);
        button->setGeometry(0, 0, 200, 200);
        QSignalSpy clicked(button, &QPushButton::clicked);
        auto* veil = new BrightnessVeil(&window);
        veil->setGeometry(0, 0, 200, 200);
        veil->setColor(QColor(0, 0, 0, 150));
        auto* badge = new Badge(&window);
        badge->setGeometry(90, 90, 20, 20);
        badge->setText(QStringLiteral("99"));
        // sizeToFit keeps the badge's centre at (99,99), the centre of the 90..109 square it was
        // given. It also leaves the badge no narrower than it is tall.
        badge->sizeToFit();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(badge->geometry().center(), QPoint(99, 99));
        QVERIFY(badge->width() >= badge->height());
        // (100,100) lands on the badge and (10,10) only on the veil. Both clicks must still reach
        // the button, for two clicks in total.
        clickWindowAt(&window, QPoint(100, 100));
        clickWindowAt(&window, QPoint(10, 10));
        QCOMPARE(clicked.count(), 2);
    }

    void spinnerRunsAndHidesWhenStopped()
    {
        // The spinner starts hidden, shows while animating and hides when stopped. Turning
        // hidesWhenStopped off shows it again while it is still stopped.
        ActivityIndicator spinner(ActivityIndicator::Style::Gray);
        QVERIFY(!spinner.isVisible());
        spinner.startAnimating();
        QVERIFY(spinner.isAnimating());
        QVERIFY(spinner.isVisible());
        spinner.stopAnimating();
        QVERIFY(!spinner.isVisible());
        spinner.setHidesWhenStopped(false);
        QVERIFY(spinner.isVisible());
    }

    void missingImageGivesAPlaceholderAndOneLogLine()
    {
        // Exactly one matching warning is declared as expected, although the same missing name is
        // looked up twice.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("missing image.*no-such-picture.png"));
        const QImage first = ImageLibrary::image(QStringLiteral("no-such-picture.png"));
        const QImage again = ImageLibrary::image(QStringLiteral("no-such-picture.png"));
        // The placeholder is a real image and the same on both lookups, yet contains still reports
        // the name as absent.
        QVERIFY(!first.isNull());
        QCOMPARE(first, again);
        QVERIFY(!ImageLibrary::contains(QStringLiteral("no-such-picture.png")));
    }

    // A scaled picture is kept between paints: a new picture or a new size
    // is drawn as it is, never the picture kept from before.
    void imageViewDrawsTheCurrentPictureAtItsSize()
    {
        ImageView view;
        view.resize(100, 50);
        // ScaleToFill stretches the 10x10 picture over 100x50, so the far corner (99,49) is red
        // too.
        view.setContentMode(ImageView::ContentMode::ScaleToFill);
        QPixmap red(10, 10);
        red.fill(Qt::red);
        QPixmap blue(10, 10);
        blue.fill(Qt::blue);
        view.setImage(red);
        QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(50, 25), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(99, 49), QColor(Qt::red));
        // Setting blue must replace any scaled red copy kept from the earlier paint. The resize to
        // 200x80 must then rescale, so both corners turn blue.
        view.setImage(blue);
        shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(50, 25), QColor(Qt::blue));
        view.resize(200, 80);
        shot = view.grab().toImage();
        QCOMPARE(shot.size(), QSize(200, 80));
        QCOMPARE(shot.pixelColor(199, 79), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::blue));
    }

    void imageViewHidesWhatItCovers_data()
    {
        // Each row gives the picture's transparency, the content mode stored as int, the rotation
        // in degrees, and whether the parent must repaint when the picture changes.
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qreal>("rotation");
        QTest::addColumn<bool>("beneathDrawn");
        QTest::addRow("opaque, filled") << false << int(ImageView::ContentMode::ScaleToFill) << 0.0 << false;
        QTest::addRow("opaque, overfilled") << false << int(ImageView::ContentMode::AspectFill) << 0.0 << false;
        // AspectFit scales 40x30 by min(3,2) = 2 to 80x60 inside 120x60, leaving 20-pixel bands on
        // each side uncovered. Center leaves even more uncovered. AspectFill scales by 3 to
        // 120x90, which covers the whole view.
        QTest::addRow("opaque, fitted") << false << int(ImageView::ContentMode::AspectFit) << 0.0 << true;
        QTest::addRow("opaque, centred") << false << int(ImageView::ContentMode::Center) << 0.0 << true;
        // A 30-degree turn leaves the view's corners uncovered even though the picture fills the
        // view unturned.
        QTest::addRow("opaque, turned") << false << int(ImageView::ContentMode::ScaleToFill) << 30.0 << true;
        QTest::addRow("with transparency") << true << int(ImageView::ContentMode::ScaleToFill) << 0.0 << true;
    }

    // A picture that covers every pixel of its view is drawn alone when it
    // changes: what lies beneath it (a filled parent) is not drawn first
    // only to be covered. Anything that leaves a pixel uncovered or
    // see-through has what lies beneath drawn again.
    void imageViewHidesWhatItCovers()
    {
        QFETCH(bool, alpha);
        QFETCH(int, mode);
        QFETCH(qreal, rotation);
        QFETCH(bool, beneathDrawn);
        // The parent counts its own paints and fills itself green, so it is a filled widget
        // beneath the view.
        struct Beneath : QWidget {
            int paints = 0;
            void paintEvent(QPaintEvent*) override
            {
                ++paints;
                QPainter(this).fillRect(rect(), Qt::green);
            }
        } beneath;
        // Counts paint events reaching the view and returns false, so painting itself is left
        // unchanged.
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } viewPaints;
        beneath.resize(200, 100);
        auto* view = new ImageView(&beneath);
        view->setGeometry(20, 20, 120, 60);
        view->setContentMode(ImageView::ContentMode(mode));
        view->setRotation(rotation);
        QPixmap picture(40, 30);
        picture.fill(alpha ? QColor(255, 0, 0, 128) : QColor(Qt::red));
        view->setImage(picture);
        view->installEventFilter(&viewPaints);
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));
        QTRY_VERIFY(beneath.paints > 0);
        // The short wait lets trailing paints from showing finish before both counters are reset,
        // so only the image change is counted.
        QTest::qWait(20);
        beneath.paints = 0;
        viewPaints.paints = 0;
        QPixmap other(picture.size());
        other.fill(alpha ? QColor(0, 0, 255, 128) : QColor(Qt::blue));
        view->setImage(other);
        // What lies beneath is drawn, when it is, before the view itself.
        QTRY_VERIFY(viewPaints.paints > 0);
        // Comparing the result with beneathDrawn checks both cases: a covering opaque picture must
        // not repaint the parent, and every other row must.
        QCOMPARE(beneath.paints > 0, beneathDrawn);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
