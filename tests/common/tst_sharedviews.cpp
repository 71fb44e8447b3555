/*
 * Tests the shared placeholder and helper views: the fonts the label factories give, a wait view
 * that reports a tap only after a failure, a loading box that lets clicks through and stays
 * centred, a no-network placeholder that checks a network probe when tapped, and a framed picture
 * that insets its image. Waiter and Retrier stand in as delegates and record each callback. Each
 * test builds its views in a top-level window, clicks through the window handle, and compares
 * geometry and text. Cleanup clears any network probe a test set, so a stubbed answer does not
 * carry into later tests.
 */
#include "common/LoadingView.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOHeaderImageAndBackgroundImage.h"
#include "common/VEXONetWorkNoLinking.h"
#include "common/VEXOWartView.h"
#include "platform/TimeOutScale.h"
#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewTag.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::Label;

namespace {

// Clicking through the window handle delivers the click to whatever widget lies under pos, so a
// view that lets clicks pass shows up as a click on the widget beneath it.
void clickWindowAt(QWidget* window, QPoint pos)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

class Waiter : public VEXOWartViewDelegate {
public:
    // Counts how many times the wait view reported a tap to its delegate.
    int taps = 0;
    void waitViewTap() override { ++taps; }
};

class Retrier : public VEXONetWorkNoLinkingDelegate {
public:
    // Records each placeholder that asked its delegate to remove it, in order.
    QList<VEXONetWorkNoLinking*> removed;
    void removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view) override { removed << view; }
};

} // namespace

class TestSharedViews : public QObject {
    Q_OBJECT
private slots:
    void init() { platform::setAnimationTimeScale(0); }
    void cleanup()
    {
        platform::setAnimationTimeScale(1);
        VEXONetWorkNoLinking::setNetworkProbe({});
    }

    void labelFactoriesGiveTheirFonts_data()
    {
        // which is only a key for the switch below; 160 selects the _16_ST factory so it does not
        // clash with 16. The 20 factory is expected to give 35 pixels.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("pixels");
        QTest::newRow("most") << 0 << 14;
        QTest::newRow("nomal") << 1 << 16;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("13") << 13 << 13;
        QTest::newRow("16_ST") << 160 << 16;
        QTest::newRow("19") << 19 << 19;
        QTest::newRow("20 is 35") << 20 << 35;
        QTest::newRow("35") << 35 << 35;
    }
    void labelFactoriesGiveTheirFonts()
    {
        QFETCH(int, which);
        QFETCH(int, pixels);
        // The factories return labels with no parent, as checked below, so the unique_ptr is what
        // deletes each one.
        std::unique_ptr<Label> label;
        switch (which) {
        case 0: label.reset(VEXOGetLabel::getMostLabel()); break;
        case 1: label.reset(VEXOGetLabel::getNomalLabel()); break;
        case 10: label.reset(VEXOGetLabel::getNomalLabel_10()); break;
        case 13: label.reset(VEXOGetLabel::getNomalLabel_13()); break;
        case 160: label.reset(VEXOGetLabel::getNomalLabel_16_ST()); break;
        case 19: label.reset(VEXOGetLabel::getNomalLabel_19()); break;
        case 20: label.reset(VEXOGetLabel::getNomalLabel_20()); break;
        case 35: label.reset(VEXOGetLabel::getNomalLabel_35()); break;
        }
        QCOMPARE(label->font().pixelSize(), pixels);
        QVERIFY(label->font().bold());
        QCOMPARE(label->backgroundColor().alpha(), 0);
        QVERIFY(!label->parentWidget());
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void wartViewTapsOnlyAfterAFailure()
    {
        QWidget window;
        window.resize(600, 400);
        auto* wart = new VEXOWartView(QRect(0, 0, 600, 400), &window);
        Waiter waiter;
        wart->setDelegate(&waiter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Tags 800 and 900 find the title label and the activity view.
        QCOMPARE(platform::viewWithTag(wart, 800), wart->lblName());
        QCOMPARE(platform::viewWithTag(wart, 900), wart->actView());
        QVERIFY(wart->actView()->isAnimating());
        QCOMPARE(wart->lblName()->geometry(), QRect(0, 120, 600, 80));
        QCOMPARE(wart->lblSite()->geometry(), QRect(0, 170, 600, 40));
        QCOMPARE(wart->actView()->geometry(), QRect(290, 210, 20, 20));

        // While the spinner runs, a tap reaches no delegate.
        clickWindowAt(&window, QPoint(300, 300)); // waiting: nothing
        QCOMPARE(waiter.taps, 0);

        // Text that is not empty keeps the waiting mode, so taps are still ignored.
        wart->setTitleText(QStringLiteral("正在加载"));
        QCOMPARE(wart->lblName()->text(), QStringLiteral("正在加载"));
        clickWindowAt(&window, QPoint(300, 300));
        QCOMPARE(waiter.taps, 0);

        wart->hide();
        // A null string means the load failed: the view shows itself again, stops the spinner and
        // shows the two-line failure text.
        wart->setTitleText(QString()); // no text: failure, shown
        QVERIFY(wart->isVisible());
        QCOMPARE(wart->lblName()->text(), QStringLiteral("数据加载失败了\n轻击视图重新加载"));
        QCOMPARE(wart->lblName()->visibleLines().size(), 2);
        QVERIFY(!wart->actView()->isAnimating());
        clickWindowAt(&window, QPoint(300, 150)); // on the title label
        // The one tap goes to the delegate and puts the view back into waiting, with the default
        // title and the spinner running again, so the next click counts for nothing.
        QCOMPARE(waiter.taps, 1);
        QCOMPARE(wart->lblName()->text(), QStringLiteral("Inkfox漫画"));
        QVERIFY(wart->actView()->isAnimating());
        clickWindowAt(&window, QPoint(300, 300));
        QCOMPARE(waiter.taps, 1);

        // An empty string, unlike a null one, leaves the label empty but still makes the next tap
        // count.
        wart->setTitleText(QStringLiteral("")); // empty text arms the tap too
        QCOMPARE(wart->lblName()->text(), QString());
        clickWindowAt(&window, QPoint(300, 300));
        QCOMPARE(waiter.taps, 2);

        // A new size keeps the label heights and places them again.
        wart->resize(800, 600);
        // Going from 400 to 600 high moves each child down by half the difference, 100: the title
        // from 120 to 220, and the spinner to y 310 at x 800/2 - 10 = 390.
        QCOMPARE(wart->lblName()->geometry(), QRect(0, 220, 800, 80));
        QCOMPARE(wart->actView()->geometry(), QRect(390, 310, 20, 20));
    }

    void loadingViewLetsTapsThroughAndStaysCentred()
    {
        QWidget window;
        window.resize(400, 300);
        auto* button = new QPushButton(&window);
        button->setGeometry(0, 0, 400, 300);
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The loading view covers the whole window, on top of the button.
        auto* loading = new LoadingView(window.rect(), QStringLiteral("正在加载第1页"), &window);
        platform::setTag(loading, 100202);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(loading->content(), QStringLiteral("正在加载第1页"));
        const QRect box = loading->boxRect();
        QCOMPARE(box.height(), 30);
        // The box is 28 points for the spinner and padding, plus the label's width, plus 5.
        QCOMPARE(box.width(), 28 + loading->label()->width() + 5);
        QCOMPARE(box.center(), loading->rect().center());
        QVERIFY(box.contains(loading->label()->geometry().topLeft()));
        clickWindowAt(&window, box.center());
        // The click at the box's centre reaches the button beneath, so the loading view takes no
        // mouse input.
        QCOMPARE(clicked.count(), 1);

        loading->resize(700, 500);
        // After a resize the box keeps its size and is centred again.
        QCOMPARE(loading->boxRect().center(), QRect(0, 0, 700, 500).center());
        QCOMPARE(loading->boxRect().size(), box.size());
        // A resize only moves the spinner and label; it never adds another of either.
        QCOMPARE(loading->findChildren<platform::ActivityIndicator*>().size(), 1);
        QCOMPARE(loading->findChildren<Label*>().size(), 1);
    }

    void noNetworkKeepsThePlaceholderAndSaysSo()
    {
        QWidget window;
        window.resize(768, 600);
        auto* placeholder = new VEXONetWorkNoLinking(QRect(0, 0, 768, 600), &window);
        placeholder->setAtag(3);
        placeholder->contextLabel()->setText(QStringLiteral("网络死掉了"));
        Retrier retrier;
        placeholder->setDelegate(&retrier);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both children are centred across 768: the 400-wide label at (768 - 400) / 2 = 184, and
        // the 59-wide image at 354, from 354.5 rounded down.
        QCOMPARE(placeholder->contextLabel()->geometry(), QRect(184, 165, 400, 150));
        QCOMPARE(placeholder->findChild<platform::ImageView*>()->geometry(), QRect(354, 143, 59, 77));

        // While the probe reports no network, a tap keeps the placeholder in place and shows a
        // text-only notice on it instead.
        VEXONetWorkNoLinking::setNetworkProbe([] { return false; });
        clickWindowAt(&window, QPoint(30, 30)); // anywhere on it
        QVERIFY(retrier.removed.isEmpty());
        platform::ProgressHUD* notice = platform::ProgressHUD::HUDForView(placeholder);
        QVERIFY(notice);
        QCOMPARE(notice->labelText(), QStringLiteral("网络断开，请检查网络"));
        QCOMPARE(notice->mode(), platform::ProgressHUD::Mode::Text);
        // The notice is set to hide after about 2500 ms, scaled the way time-outs are, give or
        // take a scaled 300.
        QVERIFY2(qAbs(notice->pendingHideMilliseconds() - platform::scaledTimeOut(2500)) < platform::scaledTimeOut(300),
            qPrintable(QString::number(notice->pendingHideMilliseconds())));

        notice->hide(false);
        // Running deferred deletes now removes the hidden notice before the next tap.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VEXONetWorkNoLinking::setNetworkProbe([] { return true; });
        clickWindowAt(&window, QPoint(30, 30));
        // Once the probe reports a network, a tap asks the delegate to remove the placeholder, and
        // the tag set earlier stays at 3.
        QCOMPARE(retrier.removed, QList<VEXONetWorkNoLinking*> { placeholder });
        QCOMPARE(placeholder->atag(), 3);
    }

    void framedPictureInsetsItsImage()
    {
        VEXOHeaderImageAndBackgroundImage framed(QRect(0, 0, 106, 140), QString(), QSizeF(11, 10.5));
        // Insets of 11 and 10.5 on each side leave 106 - 22 = 84 by 140 - 21 = 119.
        QCOMPARE(framed.contentImageFrame(), QRectF(11, 10.5, 84, 119));
        // As whole pixels, the 10.5 top edge becomes 11.
        QCOMPARE(framed.contentImageView()->geometry(), QRect(11, 11, 84, 119));
        QCOMPARE(framed.image().toImage(),
            platform::ImageLibrary::pixmap(QStringLiteral("imagebtnbackground1.png")).toImage());
        // No address: the cover placeholder stays.
        QCOMPARE(framed.contentImageView()->image().toImage(),
            platform::ImageLibrary::pixmap(QStringLiteral("dcoverdefault.png")).toImage());
    }
};

QTEST_MAIN(TestSharedViews)
#include "tst_sharedviews.moc"
