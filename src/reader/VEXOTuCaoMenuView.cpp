#include "reader/VEXOTuCaoMenuView.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOSaveFailure.h"
#include "platform/Animation.h"
#include "platform/Battery.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "platform/TextFit.h"
#include "platform/ViewTag.h"
#include "service/NetworkReachability.h"
#include "service/Reachability.h"
#include "state/VEXOUserConfig.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRegion>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstFanTag = 700;
constexpr int kFanHolderTag = 705;
constexpr int kStripTag = 706;

void setImages(platform::ImageButton* button, const QString& normal, const QString& pressed)
{
    button->setBackgroundImageNamed(normal);
    button->setBackgroundImageNamed(pressed, platform::ImageButton::State::Highlighted);
}

} // namespace

VEXOTuCaoMenuView::VEXOTuCaoMenuView(const QRect& frame, VEXOTuCaoMenuViewDelegate* mainController, QWidget* parent)
    : QWidget(parent)
    , m_mainController(mainController)
{
    setGeometry(frame);
    const QStringList normal { QStringLiteral("tucaoshow.png"), QStringLiteral("tucaouppage.png"),
        QStringLiteral("tucaodownpage.png"), QStringLiteral("tucaostart.png"), QStringLiteral("tucaoedit.png") };
    const QStringList pressed { QStringLiteral("tucaoshowpressed.png"), QStringLiteral("tucaouppagepressed.png"),
        QStringLiteral("tucaodownpagepressed.png"), QStringLiteral("tucaostartpressed.png"),
        QStringLiteral("tucaoeditpressed.png") };
    for (int i = 0; i < 5; ++i) {
        auto* button = new platform::ImageButton(this);
        setImages(button, normal[i], pressed[i]);
        platform::setTag(button, kFirstFanTag + i);
        m_fan.append(button);
    }
    connect(m_fan[0], &QAbstractButton::clicked, this, &VEXOTuCaoMenuView::showTucaoBtn);
    connect(m_fan[1], &QAbstractButton::clicked, this, [this] { m_mainController->previous(); });
    connect(m_fan[2], &QAbstractButton::clicked, this, [this] { m_mainController->nextBtn(); });
    connect(m_fan[3], &QAbstractButton::clicked, this, &VEXOTuCaoMenuView::playTucaoBtn);
    connect(m_fan[4], &QAbstractButton::clicked, this, [this] { m_mainController->popUpTucaoInputView(); });

    m_fanHolder = new QWidget(this);
    platform::setTag(m_fanHolder, kFanHolderTag);
    m_mainButton = new platform::ImageButton(m_fanHolder);
    setImages(m_mainButton, QStringLiteral("tucao.png"), QStringLiteral("tucaopressed.png"));
    m_mainButton->setGeometry(0, 0, 56, 56);
    connect(m_mainButton, &QAbstractButton::clicked, this, &VEXOTuCaoMenuView::popUpTucaoMenu);
    m_tucaoNumLabel = VEXOGetLabel::getNomalLabel_11();
    m_tucaoNumLabel->setParent(m_fanHolder);
    m_tucaoNumLabel->setTextColor(Qt::white);
    // Centred under the caption, inside the round button: right-aligned at
    // the holder's edge its last digit ran into the button's ring.
    m_tucaoNumLabel->setAlignment(Qt::AlignCenter);
    m_tucaoNumLabel->setText(QStringLiteral("加载中"));
    m_tucaoNumLabel->setGeometry(10, 30, 36, 18);
    m_tucaoNumLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::Label* caption = VEXOGetLabel::getNomalLabel_14();
    caption->setParent(m_fanHolder);
    caption->setTextColor(Qt::white);
    caption->setAlignment(Qt::AlignCenter);
    caption->setText(QStringLiteral("吐槽"));
    // Inside the round button's ring: further right the caption's last
    // character ran into the ring at the button's right edge.
    caption->setGeometry(20, 12, 30, 20);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_strip = new QWidget(this);
    platform::setTag(m_strip, kStripTag);
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stripImage = new platform::Label(m_strip);
    const QPixmap stripImage = platform::ImageLibrary::pixmap(QStringLiteral("tucaomessageimage.png"));
    m_stripImage->setPixmap(stripImage);
    m_stripImage->setGeometry(QRect(QPoint(0, 0), stripImage.size()));
    m_tucaoMesLabel = VEXOGetLabel::getNomalLabel_10();
    m_tucaoMesLabel->setParent(m_strip);
    m_tucaoMesLabel->setTextColor(Qt::white);
    m_tucaoMesLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pageTitle = QStringLiteral("加载中......");
    m_tucaoMesLabel->setGeometry(115, 0, 175, 21);
    m_systemMesLabel = VEXOGetLabel::getNomalLabel_10();
    m_systemMesLabel->setParent(m_strip);
    m_systemMesLabel->setTextColor(Qt::white);
    m_systemMesLabel->setAlignment(Qt::AlignCenter);
    m_systemMesLabel->setText(QStringLiteral("加载中......"));
    m_systemMesLabel->setGeometry(0, 0, 110, 21);
    m_strip->setGeometry(0, 747, 289, 21);
    layoutPageLine();

    // Starts in the stored state: the flag is set to the opposite and
    // flipped once.
    m_showTucaoflag = !VEXOUserConfig::shareUserConfigInstance().isDisplayTuCao();
    showTucaoBtn();

    getCurrentSystemMes();
    m_timer.setInterval(30000);
    connect(&m_timer, &QTimer::timeout, this, &VEXOTuCaoMenuView::getCurrentSystemMes);
    m_timer.start();
    layoutSubviewsWithScreenState(frame.width() == 768 ? 0 : 1);
}

VEXOTuCaoMenuView::~VEXOTuCaoMenuView()
{
    m_timer.stop();
}

platform::ImageButton* VEXOTuCaoMenuView::fanButton(int tag) const
{
    const int i = tag - kFirstFanTag;
    return i >= 0 && i < m_fan.size() ? m_fan[i] : nullptr;
}

void VEXOTuCaoMenuView::layoutSubviewsWithScreenState(int state)
{
    const bool portrait = state == 0;
    const QSize size = portrait ? QSize(768, 1024) : QSize(1024, 768);
    setGeometry(QRect(QPoint(0, 0), size));
    m_fanHolder->setGeometry(portrait ? QRect(712, 968, 56, 56) : QRect(968, 712, 56, 56));
    m_strip->setGeometry(portrait ? QRect(0, 1003, 240, 21) : QRect(0, 747, 240, 21));
    m_portrait = portrait;
    m_strip->setVisible(!(m_portrait && m_barsShown));
    layoutPageLine();
    showOrHideTucaoMenu(false);
}

void VEXOTuCaoMenuView::setBarsShown(bool shown)
{
    m_barsShown = shown;
    m_strip->setVisible(!(m_portrait && m_barsShown));
    updateMask();
}

void VEXOTuCaoMenuView::setPageLine(const QString& title, const QString& pageText)
{
    m_pageTitle = title;
    m_pageText = pageText;
    layoutPageLine();
}

void VEXOTuCaoMenuView::layoutPageLine()
{
    // The battery, time and network line is short and read whole: past its
    // 110 points (the network's "disconnect" does not fit them) it takes
    // what it needs, and the page line starts 5 points after it.
    const qreal systemText = QFontMetricsF(m_systemMesLabel->font()).horizontalAdvance(m_systemMesLabel->text());
    const int systemWidth = std::max(110, int(std::ceil(systemText)) + 4);
    m_systemMesLabel->setGeometry(0, 0, systemWidth, 21);
    // The line ends where the strip does (240 once laid out), so it is cut
    // as text, not halfway through a glyph; the page number is what a
    // reader looks for, so the title gives way to it.
    const int x = systemWidth + 5;
    const int width = std::min(175, m_strip->width() - x);
    m_tucaoMesLabel->setGeometry(x, 0, width, 21);
    const QString tail = m_pageText.isEmpty() ? QString() : QStringLiteral("  ") + m_pageText;
    platform::setTextKeepingTail(m_tucaoMesLabel, m_pageTitle, tail);
}

QString VEXOTuCaoMenuView::systemMessage(double batteryLevel, const QTime& time, int networkStatus)
{
    // An unknown level (-1) shows no percentage rather than "-100%".
    const QString battery = batteryLevel < 0
        ? QStringLiteral("电量: ")
        : QStringLiteral("电量: %1%").arg(std::lround(batteryLevel * 100));
    QString network;
    if (networkStatus == NetworkReachability::NotReachable)
        network = QStringLiteral("disconnect");
    else if (networkStatus == NetworkReachability::ReachableViaWiFi)
        network = QStringLiteral("WIFI");
    else
        network = QStringLiteral("3G");
    return battery + time.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + network;
}

void VEXOTuCaoMenuView::getCurrentSystemMes()
{
    bool known = false;
    const int status = Reachability::lastKnownStatus(&known);
    m_systemMesLabel->setText(systemMessage(platform::batteryLevel(), QTime::currentTime(), status));
    layoutPageLine();
}

void VEXOTuCaoMenuView::popUpTucaoMenu()
{
    m_isHiddenTucaoMenu = !m_isHiddenTucaoMenu;
    showOrHideTucaoMenu(true);
}

void VEXOTuCaoMenuView::hideTucaoMenu()
{
    m_isHiddenTucaoMenu = false;
    showOrHideTucaoMenu(false);
}

void VEXOTuCaoMenuView::showOrHideTucaoMenu(bool animated)
{
    const int w = width();
    const int h = height();
    QList<QRect> frames;
    for (int i = 0; i < m_fan.size(); ++i) {
        static constexpr int kOffsets[] = { 275, 220, 165, 110, 55 };
        frames.append(m_isHiddenTucaoMenu ? QRect(w - 50, (h - 60) - kOffsets[i], 50, 50) : QRect(w - 50, h, 50, 50));
    }
    if (!animated) {
        for (int i = 0; i < m_fan.size(); ++i)
            m_fan[i]->setGeometry(frames[i]);
        updateMask();
        return;
    }
    // While it moves the fan takes touches along its path, and nowhere else:
    // the menu lies over the whole screen.
    setMask(maskRegion() + QRect(w - 50, (h - 60) - 275, 50, 60 + 275 + 50));
    platform::animate(this, 0.5, platform::Curve::EaseInOut,
        [this, frames](platform::Animator& a) {
            for (int i = 0; i < m_fan.size(); ++i)
                a.geometry(m_fan[i], frames[i]);
        },
        [this](bool) { updateMask(); });
}

void VEXOTuCaoMenuView::showTucaoBtn()
{
    // The comments show or hide at once; a change that cannot be stored is
    // told, and the menu goes back to the kept choice.
    const bool show = !m_showTucaoflag;
    VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
    if (show != config.isDisplayTuCao()) {
        config.setIsDisplayTuCao(show, this, [this](bool kept) {
            const bool shown = VEXOUserConfig::shareUserConfigInstance().isDisplayTuCao();
            if (kept || shown == m_showTucaoflag)
                return;
            VEXOSaveFailure::showSettingNotSaved(parentWidget() ? parentWidget() : this);
            showTucao(shown);
        });
    }
    showTucao(show);
}

void VEXOTuCaoMenuView::showTucao(bool show)
{
    m_showTucaoflag = show;
    if (m_showTucaoflag) {
        // Shown comments play, so the button offers the pause (the pager
        // plays them too, see VEXOComicViewManager::showTucao).
        setImages(m_fan[0], QStringLiteral("tucaohide.png"), QStringLiteral("tucaohidepressed.png"));
        setImages(m_fan[3], QStringLiteral("tucaosuspend.png"), QStringLiteral("tucaosuspendpressed.png"));
        m_playTucaoflag = true;
    } else {
        // Kept as the product has it: the pressed image of "show" is the
        // hide picture.
        setImages(m_fan[0], QStringLiteral("tucaoshow.png"), QStringLiteral("tucaohidepressed.png"));
        setImages(m_fan[3], QStringLiteral("tucaosuspend.png"), QStringLiteral("tucaosuspendpressed.png"));
        m_playTucaoflag = false;
    }
    if (m_mainController)
        m_mainController->showTucao(m_showTucaoflag);
}

void VEXOTuCaoMenuView::playTucaoBtn()
{
    if (!m_showTucaoflag)
        return;
    m_playTucaoflag = !m_playTucaoflag;
    if (m_playTucaoflag)
        setImages(m_fan[3], QStringLiteral("tucaosuspend.png"), QStringLiteral("tucaosuspendpressed.png"));
    else
        setImages(m_fan[3], QStringLiteral("tucaostart.png"), QStringLiteral("tucaostartpressed.png"));
    m_mainController->playTucao(m_playTucaoflag);
}

void VEXOTuCaoMenuView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

QRegion VEXOTuCaoMenuView::maskRegion() const
{
    // The strip is drawn too, so it lies in the mask; it is a thin line in
    // the corner.
    QRegion region(m_fanHolder->geometry());
    if (m_strip->isVisibleTo(this))
        region += m_strip->geometry();
    for (platform::ImageButton* b : std::as_const(m_fan))
        region += b->geometry();
    return region;
}

void VEXOTuCaoMenuView::updateMask()
{
    setMask(maskRegion());
}
