#include "reader/VEXOMenuView.h"

#include "common/VEXOGetLabel.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "reader/VEXOReadScreenActions.h"

#include <QFontMetrics>
#include <QRegion>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// The slider runs on thousandths of a page so that the release can round.
constexpr int kSliderSteps = 1000;

// Where the back picture's caption ("返回") ends, with a little air: the
// page text's frame reaches over the back button, but its text stays right
// of this.
constexpr int kBackCaptionEnd = 45;
// Air between the page text and the slider's left end, where the knob
// stands on the first page.
constexpr int kSliderAir = 4;
// The page text's size, and the smallest it may shrink to: never below the
// status strip's, which shows the page number while the bars are hidden.
constexpr int kPageTextSize = 12;
constexpr int kSmallestPageTextSize = 10;

const char* const kSliderStyle =
    "QSlider::groove:horizontal { height: 4px; background: white; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: rgb(135, 188, 35); border-radius: 2px; }"
    "QSlider::add-page:horizontal { background: white; border-radius: 2px; }"
    "QSlider::handle:horizontal { background: white; width: 22px; margin: -9px 0; border-radius: 11px; }";

} // namespace

VEXOMenuView::VEXOMenuView(const QRect& frame, VEXOReadScreenActions* readHomeController, QWidget* parent)
    : QWidget(parent)
    , m_readHomeController(readHomeController)
{
    setGeometry(frame);

    m_topToolBar = new QWidget(this);
    m_topToolBar->setGeometry(0, 0, 1024, 70);
    m_topBackground = new platform::Label(m_topToolBar);
    m_topBackground->setPixmap(platform::ImageLibrary::pixmap(QStringLiteral("readcomicupbackground2.png")));
    m_topBackground->setScaledContents(true);

    m_bottomToolBar = new QWidget(this);
    m_bottomToolBar->setGeometry(0, 718, 1024, 50);
    m_bottomBackground = new platform::Label(m_bottomToolBar);
    m_bottomBackground->setPixmap(platform::ImageLibrary::pixmap(QStringLiteral("readcomicdownbackground2.png")));
    m_bottomBackground->setScaledContents(true);

    m_comicBasicInf = VEXOGetLabel::getNomalLabel_12();
    m_comicBasicInf->setParent(m_topToolBar);
    m_comicBasicInf->setTextColor(Qt::white);
    m_comicBasicInf->setAlignment(Qt::AlignCenter);
    m_comicBasicInf->setText(QStringLiteral("加载中......"));
    m_comicBasicInf->setGeometry(28, 0, 900, 26);

    m_turnPageSlider = new QSlider(Qt::Horizontal, m_topToolBar);
    m_turnPageSlider->setStyleSheet(QString::fromLatin1(kSliderStyle));
    m_turnPageSlider->setRange(0, 0);
    m_turnPageSlider->setGeometry(87, 34, 870, 22);
    m_turnPageSlider->setEnabled(false);
    // Dragged only; the arrow keys turn pages rather than nudge it.
    m_turnPageSlider->setFocusPolicy(Qt::NoFocus);
    connect(m_turnPageSlider, &QSlider::sliderReleased, this, &VEXOMenuView::quickTurnPage);
    // While the thumb is dragged, the page text tells the page it would
    // open on release.
    // (told the thumb's position: the value follows it only after this.)
    connect(m_turnPageSlider, &QSlider::sliderMoved, this, &VEXOMenuView::showDraggedPage);

    m_pagePercent = VEXOGetLabel::getNomalLabel_12();
    m_pagePercent->setParent(m_topToolBar);
    m_pagePercent->setTextColor(Qt::white);
    m_pagePercent->setAlignment(Qt::AlignCenter);
    m_pagePercent->setText(QStringLiteral("0/0"));

    m_backBtn = makeButton(m_topToolBar, QStringLiteral("readcomicback.png"), QStringLiteral("readcomicback_pressed.png"));
    m_backBtn->setGeometry(0, 0, 60, 60);
    connect(m_backBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->backPreviousPage(); });

    m_chapterBtn = makeButton(m_topToolBar, QStringLiteral("ktablelayout.png"), QStringLiteral("ktablelayoutpressed.png"));
    m_chapterBtn->setGeometry(1024 - 67, 0, 67, 70);
    connect(m_chapterBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->popUpChapterView(); });

    m_screenStateBtn = makeButton(m_bottomToolBar, QStringLiteral("bookshelfupright.png"),
        QStringLiteral("bookshelfuprightpressed.png"));
    connect(m_screenStateBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->swtichScreen(); });
    m_luminanceBtn = makeButton(m_bottomToolBar, QStringLiteral("bookshelfreadhorizontallum.png"),
        QStringLiteral("bookshelfreadhorizontallumpressed.png"));
    connect(m_luminanceBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->popUpLuminanceView(); });
    m_addBookmarkBtn = makeButton(m_bottomToolBar, QStringLiteral("bookshelfreadhorizontaladdmark.png"),
        QStringLiteral("bookshelfreadhorizontaladdmarkpressed.png"));
    connect(m_addBookmarkBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->addBookmark(); });
    m_myBookmarkBtn = makeButton(m_bottomToolBar, QStringLiteral("bookshelfreadhorizontalmymark.png"),
        QStringLiteral("bookshelfreadhorizontalmymarkpressed.png"));
    connect(m_myBookmarkBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->popUpBookmarkView(); });
    m_helpBtn = makeButton(m_bottomToolBar, QStringLiteral("bookshelfreadhelp.png"),
        QStringLiteral("bookshelfreadhelppressed.png"));
    connect(m_helpBtn, &QAbstractButton::clicked, this, [this] { m_readHomeController->popUpHelpView(); });
    int x = 321;
    for (platform::ImageButton* b : { m_screenStateBtn, m_luminanceBtn, m_addBookmarkBtn, m_myBookmarkBtn, m_helpBtn }) {
        b->setGeometry(x, 0, 80, 50);
        x += 80;
    }
    updateMask();
}

platform::ImageButton* VEXOMenuView::makeButton(QWidget* parent, const QString& normal, const QString& pressed)
{
    auto* button = new platform::ImageButton(parent);
    button->setBackgroundImageNamed(normal);
    button->setBackgroundImageNamed(pressed, platform::ImageButton::State::Highlighted);
    return button;
}

void VEXOMenuView::layoutSubviewsWithScreenState(int state)
{
    m_state = state;
    const bool portrait = state == 0;
    const int width = portrait ? 768 : 1024;
    const int height = portrait ? 1024 : 768;
    setGeometry(0, 0, width, height);
    m_topToolBar->setGeometry(0, 0, width, 70);
    m_bottomToolBar->setGeometry(0, height - 50, width, 50);
    m_topBackground->setGeometry(0, 0, width, 70);
    m_bottomBackground->setGeometry(0, 0, width, 50);
    // The title ends where the chapter button begins: in portrait a long
    // title ran on under the button.
    m_comicBasicInf->setGeometry(portrait ? QRect(36, 5, 701 - 36, 26) : QRect(40, 5, 900, 26));
    // The page text has the room beside the slider in both orientations:
    // the portrait slider starts where the landscape one does (a slider
    // starting at 67 left the text 22 points between the back caption and
    // the knob, too few for "1/18" at a readable size).
    m_turnPageSlider->setGeometry(portrait ? QRect(87, 34, 614, 22) : QRect(87, 34, 870, 22));
    m_pagePercent->setGeometry(QRect(40, 34, 50, 22));
    m_chapterBtn->setGeometry(portrait ? QRect(701, 0, 67, 70) : QRect(957, 0, 67, 70));
    m_screenStateBtn->setBackgroundImageNamed(
        portrait ? QStringLiteral("bookshelfreadhorizontal.png") : QStringLiteral("bookshelfupright.png"));
    m_screenStateBtn->setBackgroundImageNamed(portrait ? QStringLiteral("bookshelfreadhorizontalpressed.png")
                                                       : QStringLiteral("bookshelfuprightpressed.png"),
        platform::ImageButton::State::Highlighted);
    int x = portrait ? 184 : 312;
    for (platform::ImageButton* b : { m_screenStateBtn, m_luminanceBtn, m_addBookmarkBtn, m_myBookmarkBtn, m_helpBtn }) {
        b->setGeometry(x, 0, 80, 50);
        x += 80;
    }
    // The page text lies over the slider's left end; keep it on top.
    m_pagePercent->raise();
    fitPageText();
    updateMask();
}

void VEXOMenuView::setPageText(const QString& text)
{
    m_pagePercent->setText(text);
    fitPageText();
}

void VEXOMenuView::fitPageText()
{
    // The frame stays as it is; the text keeps to the part of it that
    // neither the back button's caption nor the slider (with its knob on
    // the first page) covers, and is centred there.
    const QRect frame = m_pagePercent->geometry();
    const int left = std::max(frame.left(), kBackCaptionEnd);
    const int right = std::min(frame.right() + 1, m_turnPageSlider->x() - kSliderAir);
    m_pagePercent->setContentsMargins(left - frame.left(), 0, frame.right() + 1 - right, 0);
    const int room = right - left;
    // The app's face at its size, then narrower figures, then smaller ones.
    QFont font = m_pagePercent->font();
    const QString text = m_pagePercent->text();
    const auto fit = [&] {
        for (int size = kPageTextSize; size >= kSmallestPageTextSize; --size) {
            for (int stretch : { 100, 88, 75 }) {
                font.setPixelSize(size);
                font.setStretch(stretch);
                if (QFontMetrics(font).horizontalAdvance(text) <= room)
                    return;
            }
        }
    };
    fit();
    m_pagePercent->setFont(font);
}

int VEXOMenuView::pageForSliderValue(double value)
{
    const int whole = int(value);
    const double fraction = value - whole;
    return fraction < 0.5 ? whole : int(value + 1);
}

double VEXOMenuView::sliderValue() const
{
    return m_turnPageSlider->value() / double(kSliderSteps);
}

void VEXOMenuView::setSliderValue(double pages)
{
    m_turnPageSlider->setValue(int(std::lround(pages * kSliderSteps)));
}

void VEXOMenuView::setSliderMaximum(int pages)
{
    m_turnPageSlider->setRange(0, std::max(0, pages) * kSliderSteps);
}

void VEXOMenuView::showDraggedPage(int position)
{
    const int pages = m_turnPageSlider->maximum() / kSliderSteps + 1;
    setPageText(QStringLiteral("%1/%2").arg(pageForSliderValue(position / double(kSliderSteps)) + 1).arg(pages));
}

void VEXOMenuView::quickTurnPage()
{
    m_readHomeController->quickTurnPage(pageForSliderValue(sliderValue()));
}

void VEXOMenuView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void VEXOMenuView::updateMask()
{
    QRegion region(m_topToolBar->geometry());
    region += m_bottomToolBar->geometry();
    setMask(region);
}
