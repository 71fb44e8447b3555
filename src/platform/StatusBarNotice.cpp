/*
 * Shows one short message strip per window, as a child widget placed at the window's top inset.
 * The three post functions go through post(), which reuses the window's current notice if there is
 * one and creates a new one otherwise. present() sets the text and mark, places the strip or
 * slides it in, and restarts a single-shot timer whose timeout calls dismiss(true). dismiss()
 * marks the notice as leaving, so current() skips it and a later post builds a fresh strip while
 * the old one slides out and is deleted later. The inset is stored on the window itself, so it
 * holds before any notice exists.
 */
#include "platform/StatusBarNotice.h"

#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/TimeOutScale.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {
// The same duration serves both the slide in and the slide out.
constexpr qreal kSlideSeconds = 0.3;
// Dynamic property set on the window; while it is unset, toInt() reads it as 0.
constexpr const char* kTopInsetProperty = "statusBarNoticeTopInset";
}

StatusBarNotice::StatusBarNotice(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("StatusBarNotice"));
    // Clicks pass through to whatever lies under the strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Fonts::helveticaBold(12));
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { dismiss(true); });
}

StatusBarNotice* StatusBarNotice::current(QWidget* window)
{
    if (!window)
        return nullptr;
    // A notice that is sliding out stays a child until it is deleted, so leaving ones are skipped;
    // a new post then makes a new strip beside it.
    for (StatusBarNotice* notice : window->findChildren<StatusBarNotice*>(Qt::FindDirectChildrenOnly)) {
        if (!notice->m_leaving)
            return notice;
    }
    return nullptr;
}

void StatusBarNotice::setTopInset(QWidget* window, int inset)
{
    // An unchanged inset returns early, so the geometry is not touched.
    if (!window || topInset(window) == inset)
        return;
    window->setProperty(kTopInsetProperty, inset);
    // A notice already on show jumps to the new inset at once, without sliding.
    if (StatusBarNotice* notice = current(window))
        notice->setGeometry(0, inset, window->width(), kHeight);
}

int StatusBarNotice::topInset(const QWidget* window)
{
    return window ? window->property(kTopInsetProperty).toInt() : 0;
}

StatusBarNotice* StatusBarNotice::postMessage(QWidget* window, const QString& text, qreal seconds, bool animated)
{
    return post(window, text, seconds, animated, Mark::None);
}

StatusBarNotice* StatusBarNotice::postFinishMessage(QWidget* window, const QString& text, qreal seconds, bool animated)
{
    return post(window, text, seconds, animated, Mark::Finished);
}

StatusBarNotice* StatusBarNotice::postFailureMessage(QWidget* window, const QString& text, qreal seconds, bool animated)
{
    return post(window, text, seconds, animated, Mark::Failed);
}

StatusBarNotice* StatusBarNotice::post(QWidget* window, const QString& text, qreal seconds, bool animated, Mark mark)
{
    if (!window)
        return nullptr;
    // Reusing the current notice replaces its text and mark and restarts its timer, so the window
    // keeps one strip.
    StatusBarNotice* notice = current(window);
    if (!notice)
        notice = new StatusBarNotice(window);
    notice->present(text, seconds, animated, mark);
    return notice;
}

void StatusBarNotice::present(const QString& text, qreal seconds, bool animated, Mark mark)
{
    m_text = text;
    m_mark = mark;
    const QWidget* window = parentWidget();
    const QRect shown(0, topInset(window), window->width(), kHeight);
    // Under a bar it shows in place: sliding, it would run over the bar.
    animated = animated && shown.top() == 0;
    if (!isVisible()) {
        // A hidden notice that slides starts one strip height above its place, so it comes in from
        // the top edge; one already visible moves from where it is.
        setGeometry(shown.translated(0, animated ? -kHeight : 0));
        QWidget::show();
    }
    raise();
    update();
    if (animated)
        animate(this, kSlideSeconds, Curve::EaseOut, [&](Animator& a) { a.geometry(this, shown); });
    else
        setGeometry(shown);
    // Negative times clamp to 0; for example 2.5 seconds becomes 2500 ms before it is scaled.
    m_timer.start(scaledTimeOut(qMax(0, qRound(seconds * 1000))));
}

void StatusBarNotice::dismiss(bool animated)
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer.stop();
    // A notice below the top edge, under a bar, is removed at once, because sliding up would cross
    // the bar.
    if (!animated || y() != 0) {
        deleteLater();
        QWidget::hide();
        return;
    }
    animate(this, kSlideSeconds, Curve::EaseIn,
        [this](Animator& a) { a.geometry(this, geometry().translated(0, -kHeight)); },
        [this](bool) { deleteLater(); });
}

void StatusBarNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(20, 20, 20, 235));
    const QFontMetrics fm(font());
    const QString shown = shownText(m_text, font(), width() - 40);
    // One pixel more than the rounded width, so that a fractional last
    // glyph is not clipped.
    const int textW = qMin(width() - 40, fm.horizontalAdvance(shown) + 1);
    // The text block is centred, and the mark is centred 14 px left of the block's left edge.
    int x = (width() - textW) / 2;
    const qreal cx = x - 14;
    const qreal cy = height() / 2.0;
    if (m_mark == Mark::Finished) {
        // A check mark in front of the text.
        p.setPen(QPen(QColor(120, 200, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(cx - 5, cy), QPointF(cx - 1, cy + 4), QPointF(cx + 6, cy - 4) }));
    } else if (m_mark == Mark::Failed) {
        // A cross in front of the text.
        p.setPen(QPen(QColor(230, 60, 50), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(cx - 4, cy - 4), QPointF(cx + 4, cy + 4));
        p.drawLine(QPointF(cx - 4, cy + 4), QPointF(cx + 4, cy - 4));
    }
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, textW, height()), Qt::AlignCenter, shown);
}

QString StatusBarNotice::shownText(const QString& text, const QFont& font, int available)
{
    const QFontMetrics fm(font);
    // Eliding to the text's own rounded width cut texts that fit (a CJK
    // fallback face measures in fractions of a pixel): only a text wider
    // than the room is cut.
    if (fm.horizontalAdvance(text) <= available)
        return text;
    return fm.elidedText(text, Qt::ElideRight, available);
}

} // namespace platform
