/*
 * Shows a content widget centred over a window on a half-black backdrop. showIn parents the popup
 * to the window and watches the window's resizes, so the backdrop keeps filling it and the content
 * stays centred. A press and release on the backdrop call dismiss, which fades out if asked, then
 * hides, emits dismissed and deletes the popup later, and the content with it as a child.
 */
#include "platform/Popup.h"

#include "platform/Animation.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {
constexpr qreal kFadeSeconds = 0.25;
}

Popup::Popup(QWidget* content)
    : QWidget(nullptr)
    , m_content(content)
{
    setObjectName(QStringLiteral("Popup"));
    // Made a child so it is deleted along with the popup.
    if (content)
        content->setParent(this);
    QWidget::hide();
}

void Popup::showIn(QWidget* window, bool animated)
{
    if (!window)
        return;
    // Reparenting hides a widget, so the show below has to come after it.
    setParent(window);
    window->installEventFilter(this);
    setGeometry(window->rect());
    centre();
    if (m_content)
        m_content->show();
    QWidget::show();
    raise();
    setFocus();
    if (animated && scaledMilliseconds(kFadeSeconds) > 0) {
        setAlpha(this, 0.0);
        animate(this, kFadeSeconds, Curve::EaseOut, [this](Animator& a) { a.alpha(this, 1.0); });
    }
}

void Popup::dismiss(bool animated)
{
    // A second call is a no-op, so dismissed is emitted and deleteLater called only once.
    if (m_leaving)
        return;
    m_leaving = true;
    const auto finish = [this] {
        QWidget::hide();
        emit dismissed();
        deleteLater();
    };
    if (animated && isVisible() && scaledMilliseconds(kFadeSeconds) > 0) {
        animate(this, kFadeSeconds, Curve::EaseIn, [this](Animator& a) { a.alpha(this, 0.0); },
            [finish](bool) { finish(); });
        return;
    }
    finish();
}

// Keeps the content's size and moves only its centre: 200×100 content in an 800×600 popup lands at
// (300, 250).
void Popup::centre()
{
    if (!m_content)
        return;
    QRect r = m_content->geometry();
    r.moveCenter(rect().center());
    m_content->setGeometry(r);
}

bool Popup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        centre();
    }
    return QWidget::eventFilter(watched, event);
}

void Popup::mousePressEvent(QMouseEvent* event)
{
    // Presses that reach the popup itself are on the backdrop.
    m_pressedOutside = true;
    event->accept();
}

void Popup::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Dragging from the backdrop and releasing over the content closes nothing.
    const bool outside = m_pressedOutside && (!m_content || !m_content->geometry().contains(event->position().toPoint()));
    m_pressedOutside = false;
    if (outside && m_tapOutside && rect().contains(event->position().toPoint()))
        dismiss(true);
}

void Popup::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

} // namespace platform
