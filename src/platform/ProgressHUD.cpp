#include "platform/ProgressHUD.h"

#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace platform {

namespace {
constexpr int kMargin = 20;
constexpr int kPadding = 4;
constexpr qreal kFadeSeconds = 0.25;
}

ProgressHUD::ProgressHUD(QWidget* parent)
    : QWidget(parent)
    , m_labelFont(Fonts::helveticaBold(16))
    , m_detailsFont(Fonts::helveticaBold(12))
{
    setObjectName(QStringLiteral("ProgressHUD"));
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, this);
    m_spinner->startAnimating();
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { hide(true); });
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    QWidget::hide();
}

ProgressHUD::~ProgressHUD() = default;

ProgressHUD* ProgressHUD::showHUDAddedTo(QWidget* view, bool animated)
{
    auto* hud = new ProgressHUD(view);
    hud->show(animated);
    return hud;
}

ProgressHUD* ProgressHUD::showText(QWidget* view, const QString& text, qreal seconds)
{
    auto* hud = new ProgressHUD(view);
    hud->setMode(Mode::Text);
    hud->setLabelText(text);
    hud->show(true);
    hud->hide(true, seconds);
    return hud;
}

ProgressHUD* ProgressHUD::HUDForView(QWidget* view)
{
    if (!view)
        return nullptr;
    const QList<ProgressHUD*> huds = view->findChildren<ProgressHUD*>(Qt::FindDirectChildrenOnly);
    for (auto it = huds.crbegin(); it != huds.crend(); ++it) {
        if (!(*it)->isHiding())
            return *it;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(QWidget* view, bool animated)
{
    ProgressHUD* hud = HUDForView(view);
    if (!hud)
        return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
    m_spinner->setVisible(mode == Mode::Indeterminate);
    layoutBox();
}

void ProgressHUD::setLabelText(const QString& text)
{
    m_label = text;
    layoutBox();
}

void ProgressHUD::setDetailsLabelText(const QString& text)
{
    m_details = text;
    layoutBox();
}

void ProgressHUD::setLabelFont(const QFont& font)
{
    m_labelFont = font;
    layoutBox();
}

void ProgressHUD::setDetailsLabelFont(const QFont& font)
{
    m_detailsFont = font;
    layoutBox();
}

void ProgressHUD::setDimBackground(bool on)
{
    m_dim = on;
    update();
}

QRect ProgressHUD::boxRect() const
{
    return m_box;
}

void ProgressHUD::layoutBox()
{
    const int maxWidth = qMax(60, int(width() * 0.8) - 2 * kMargin);
    const QFontMetrics labelMetrics(m_labelFont);
    const QFontMetrics detailsMetrics(m_detailsFont);
    int contentW = 0;
    int contentH = 0;
    if (m_mode == Mode::Indeterminate) {
        contentW = m_spinner->width();
        contentH = m_spinner->height();
    }
    if (!m_label.isEmpty()) {
        contentW = qMax(contentW, qMin(maxWidth, labelMetrics.horizontalAdvance(m_label)));
        contentH += (contentH ? kPadding : 0) + labelMetrics.height();
    }
    if (!m_details.isEmpty()) {
        const QRect r = detailsMetrics.boundingRect(QRect(0, 0, maxWidth, 4000), Qt::TextWordWrap, m_details);
        contentW = qMax(contentW, r.width());
        contentH += (contentH ? kPadding : 0) + r.height();
    }
    const int boxW = qMax(contentW + 2 * kMargin, m_mode == Mode::Indeterminate ? contentH + 2 * kMargin : 0);
    const int boxH = contentH + 2 * kMargin;
    m_box = QRect((width() - boxW) / 2, (height() - boxH) / 2, boxW, boxH);
    if (m_mode == Mode::Indeterminate)
        m_spinner->move(m_box.center().x() - m_spinner->width() / 2 + 1, m_box.top() + kMargin);
    update();
}

void ProgressHUD::show(bool animated)
{
    m_hiding = false;
    m_hideTimer.stop();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    layoutBox();
    QWidget::show();
    raise();
    if (animated && scaledMilliseconds(kFadeSeconds) > 0) {
        setAlpha(this, 0.0);
        animate(this, kFadeSeconds, Curve::EaseOut, [this](Animator& a) { a.alpha(this, 1.0); });
    } else {
        setAlpha(this, 1.0);
    }
}

void ProgressHUD::hide(bool animated)
{
    m_hideTimer.stop();
    if (m_hiding)
        return;
    m_hiding = true;
    if (animated && isVisible() && scaledMilliseconds(kFadeSeconds) > 0) {
        animate(this, kFadeSeconds, Curve::EaseIn, [this](Animator& a) { a.alpha(this, 0.0); },
            [this](bool) { finishHide(); });
        return;
    }
    finishHide();
}

void ProgressHUD::hide(bool animated, qreal afterSeconds)
{
    m_hideTimer.stop();
    if (afterSeconds <= 0) {
        hide(animated);
        return;
    }
    m_hideTimer.start(qRound(afterSeconds * 1000));
}

int ProgressHUD::pendingHideMilliseconds() const
{
    return m_hideTimer.isActive() ? m_hideTimer.remainingTime() : -1;
}

void ProgressHUD::finishHide()
{
    QWidget::hide();
    setAlpha(this, 1.0);
    emit wasHidden();
    if (m_removeOnHide) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        deleteLater();
    }
}

bool ProgressHUD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutBox();
    }
    return QWidget::eventFilter(watched, event);
}

void ProgressHUD::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the views under the overlay get no touches
}

void ProgressHUD::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_dim)
        p.fillRect(rect(), QColor(0, 0, 0, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 204));
    p.drawRoundedRect(m_box, 10, 10);
    p.setPen(Qt::white);
    int y = m_box.top() + kMargin;
    if (m_mode == Mode::Indeterminate)
        y += m_spinner->height() + kPadding;
    const int innerW = m_box.width() - 2 * kMargin;
    if (!m_label.isEmpty()) {
        p.setFont(m_labelFont);
        const QFontMetrics fm(m_labelFont);
        const QString shown = fm.elidedText(m_label, Qt::ElideRight, innerW);
        p.drawText(QRect(m_box.left() + kMargin, y, innerW, fm.height()), Qt::AlignCenter, shown);
        y += fm.height() + kPadding;
    }
    if (!m_details.isEmpty()) {
        p.setFont(m_detailsFont);
        p.drawText(QRect(m_box.left() + kMargin, y, innerW, m_box.bottom() - y), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_details);
    }
}

} // namespace platform
