#include "platform/StatusBarNotice.h"

#include "platform/Animation.h"

#include <QApplication>
#include <QPointer>

namespace platform {

namespace {

QPointer<StatusBarNotice>& shown()
{
    static QPointer<StatusBarNotice> notice;
    return notice;
}

QWidget* defaultWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && !widget->inherits("QMenu"))
            return widget;
    }
    return nullptr;
}

} // namespace

StatusBarNotice::StatusBarNotice(QWidget* window)
    : QLabel(window)
{
    setObjectName(QStringLiteral("StatusBarNotice"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0, 220));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    setFont(f);
}

StatusBarNotice* StatusBarNotice::showFinishedMessage(const QString& text, double seconds, QWidget* window)
{
    if (!window)
        window = defaultWindow();
    if (!window)
        return nullptr;
    if (StatusBarNotice* old = shown())
        old->deleteLater();

    auto* notice = new StatusBarNotice(window);
    notice->setText(text);
    notice->setGeometry(0, 0, window->width(), kHeight);
    setAlpha(notice, 0);
    notice->show();
    notice->raise();
    shown() = notice;

    animate(notice, 0.25, Curve::EaseOut, [notice](Animator& a) { a.alpha(notice, 1); });
    animate(
        notice, 0.25, Curve::EaseIn, [notice](Animator& a) { a.alpha(notice, 0); },
        [notice](bool) { notice->deleteLater(); }, 0.25 + seconds);
    return notice;
}

StatusBarNotice* StatusBarNotice::current()
{
    return shown();
}

} // namespace platform
