/*
 * Lays out the search screen's keyword cloud. Keyword buttons are reused by tag and placed in one
 * column down the panel. Each drawing reseeds the view's generator, from a process-wide fixed seed
 * when tests set one and otherwise from the clock, then redraws positions until the last bubble
 * ends within heightLimit. After kMaxPasses failed passes, fitLastPass shrinks the gaps of the
 * final pass. Every random choice comes from draw(), so with a fixed seed the same list and panel
 * give the same layout.
 */
#include "catalogue/VEXOCloudTagView.h"

#include "common/VEXOUtility.h"
#include "platform/DeviceScreen.h"
#include "platform/Fonts.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <QDateTime>
#include <QPainter>
#include <QTextLayout>

namespace {

// The width at which a keyword's text wraps when it is measured.
constexpr qreal kWrapWidth = 181;

struct Style {
    const char* background;
    int fontSize;
};
// Indexed by draw() % 4, so each bubble picture comes with its own font size.
constexpr Style kStyles[] = {
    { "cloudbackgroundfour.png", 12 },
    { "cloudbackgroundnine.png", 13 },
    { "cloudbackgroundfourteen.png", 14 },
    { "cloudbackgroundeight.png", 15 },
};

// Shared by every cloud view. It is read on each drewCloudView, so changing it affects later
// drawings only.
std::optional<quint32>& fixedSeed()
{
    static std::optional<quint32> seed;
    return seed;
}

} // namespace

void VEXOCloudTagButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap bg = currentBackgroundImage();
    if (!bg.isNull())
        p.drawPixmap(rect(), bg);
    p.setPen(titleColor());
    p.setFont(font());
    p.drawText(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5),
        Qt::AlignCenter | Qt::TextWrapAnywhere, currentTitle());
}

VEXOCloudTagView::VEXOCloudTagView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, Qt::white);
}

void VEXOCloudTagView::setRandomSeed(std::optional<quint32> seed)
{
    fixedSeed() = seed;
}

quint32 VEXOCloudTagView::draw()
{
    // Masked to 31 bits, so the value also fits in a non-negative int.
    return m_random.generate() & 0x7fffffff;
}

platform::ImageButton* VEXOCloudTagView::tagButton(int position) const
{
    // Looks at direct children only and matches by tag, so a button keeps the same position slot
    // from one drawing to the next.
    for (QObject* child : children()) {
        auto* button = qobject_cast<platform::ImageButton*>(child);
        if (button && platform::tag(button) == kFirstButtonTag + position)
            return button;
    }
    return nullptr;
}

int VEXOCloudTagView::heightLimit() const
{
    // Example: in portrait, a panel 800 high gives 800. A panel with no height yet gives 950.
    const int limit = platform::isPortrait(m_cloudToOrientation) ? 950 : 700;
    // A keyword placed below the panel could never be seen or tapped.
    return height() > 0 ? qMin(limit, height()) : limit;
}

void VEXOCloudTagView::cloudViewToOrientation(int orientation)
{
    m_cloudToOrientation = orientation;
    drewCloudView();
}

void VEXOCloudTagView::getWidthAndBackgroundImageOfTagBtn(platform::ImageButton* button, const VEXOCloudTagDTO& tag)
{
    // This draw is part of the sequence, so changing the order of draws changes every later
    // choice.
    const Style& style = kStyles[draw() % 4];
    button->setBackgroundImageNamed(QString::fromLatin1(style.background));
    button->setFont(platform::Fonts::helvetica(style.fontSize));
    const QSizeF size = VEXOUtility::heightForText(tag.cloudTag(), button->font(),
        platform::LineBreakMode::TruncateTail, kWrapWidth);
    // 5 points of padding on top of the measured text size, rounded up.
    button->resize(qCeil(size.width()) + 5, qCeil(size.height()) + 5);
    button->setTitleColor(Qt::white);
}

void VEXOCloudTagView::drewCloudView()
{
    // At most kMaxKeywords bubbles, even when the list is longer.
    const int n = int(qMin<qsizetype>(m_comicCloudTagList.size(), kMaxKeywords));
    // Reseeded on every drawing, before the empty check, so a fixed seed always restarts the same
    // sequence.
    m_random.seed(fixedSeed().value_or(quint32(QDateTime::currentSecsSinceEpoch())));
    if (n == 0)
        return; // buttons of an earlier drawing stay as they were
    const int limit = heightLimit();
    m_lastPasses = 0;
    while (true) {
        ++m_lastPasses;
        // Each pass draws from a fresh copy of the list, without replacement, so no keyword
        // appears twice in one pass.
        QList<VEXOCloudTagDTO> pool = m_comicCloudTagList;
        int previousBottom = 0;
        for (int i = 0; i < n; ++i) {
            const int idx = int(draw() % quint32(pool.size()));
            platform::ImageButton* button = tagButton(i);
            if (!button) {
                button = new VEXOCloudTagButton(this);
                platform::setTag(button, kFirstButtonTag + i);
                connect(button, &QAbstractButton::clicked, this, [this, button] { cloudTagClick(button); });
            }
            getWidthAndBackgroundImageOfTagBtn(button, pool.at(idx));
            const int w = button->width();
            int x = 0;
            do {
                // Rejection sampling: only x values with x > 8 and x + w + 16 < 503 are accepted.
                // With w = 100 that means x from 9 to 386.
                x = int(draw() % 450);
            } while (!(x > 8 && x + w + 16 < 503));
            const quint32 r = draw();
            // The first bubble lands 8 to 97 from the top. Each later one lands 0 to 69 below the
            // bottom of the one before, so bubbles never overlap vertically.
            const int y = i == 0 ? 8 + int(r % 90) : previousBottom + int(r % 70);
            button->move(x, y);
            button->setTitle(pool.at(idx).cloudTag());
            button->show();
            button->raise();
            previousBottom = y + button->height();
            pool.removeAt(idx);
        }
        // Success depends only on the bottom of the last bubble, which is the lowest one.
        if (previousBottom <= limit)
            return;
        if (m_lastPasses >= kMaxPasses) {
            fitLastPass(n);
            return;
        }
    }
}

void VEXOCloudTagView::fitLastPass(int count)
{
    // Presses the gaps of the last pass together just enough; keywords
    // that cannot fit even without gaps are hidden.
    QList<platform::ImageButton*> buttons;
    int heights = 0;
    for (int i = 0; i < count; ++i) {
        buttons << tagButton(i);
        heights += buttons.last()->height();
    }
    // count is at least 1 here, because drewCloudView returns earlier when it has no keywords.
    const int top = buttons.first()->y();
    // Total vertical space between bubbles. Example: top 50, bubble heights 600 and last bottom
    // 1000 give gaps of 350.
    const int gaps = buttons.last()->y() + buttons.last()->height() - top - heights;
    const int room = heightLimit() - top - heights;
    // Continuing the example, a limit of 950 gives room 300 and a scale of about 0.857. When room
    // is negative the scale is 0, and the bubbles are stacked with no gaps.
    const double scale = gaps > 0 ? qBound(0.0, double(room) / gaps, 1.0) : 0.0;
    int y = top;
    int previousBottom = top;
    for (int i = 0; i < count; ++i) {
        platform::ImageButton* button = buttons.at(i);
        const int gap = i == 0 ? 0 : button->y() - previousBottom;
        previousBottom = button->y() + button->height();
        // Truncation rounds each scaled gap down, so the total never goes past room.
        y += i == 0 ? 0 : int(gap * scale);
        button->move(button->x(), y);
        // Bubbles that still end below the limit, which can only happen at scale 0, are hidden
        // rather than left cut off.
        button->setVisible(y + button->height() <= heightLimit());
        y += button->height();
    }
}

void VEXOCloudTagView::cloudTagClick(platform::ImageButton* button)
{
    // The keyword is read from the button's current title, so it follows the latest drawing.
    const QString keyword = button->title();
    if (VEXOCloudTagViewDelegate* d = m_delegate.get())
        d->enterComicList(keyword);
}
