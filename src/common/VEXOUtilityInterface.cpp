// VEXOUtility: alerts, text measuring, colours, images, the status-bar notice
// and the loading panel.

#include "common/VEXOUtility.h"

#include "state/VEXOAppGlobalData.h"
#include "common/LoadingView.h"
#include "common/VEXOAlertQueue.h"
#include "platform/AlertView.h"
#include "platform/MainThread.h"
#include "platform/StatusBarNotice.h"
#include "platform/ViewTag.h"

#include <QApplication>
#include <QFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Tag under which the loading panel is found and removed again by hideLoadingViewWithParentView.
constexpr int kLoadingViewTag = 100202;
// Upper bound, in points, on a measured text height; the layout loop also stops creating lines
// once it is reached.
constexpr qreal kMaxTextHeight = 4000;
constexpr double kNoticeSeconds = 2.0;

platform::AlertView* showAlert(const QString& title, const QString& message,
    platform::AlertViewDelegate* delegate, const QString& cancel, const QStringList& others, int tag)
{
    auto* alert = new platform::AlertView(title, message, delegate, cancel, others);
    // Tag 0 leaves the alert's tag unset, so plain alerts carry no tag.
    if (tag != 0)
        alert->setTag(tag);
    // Behind a notice that is read first, it waits its turn.
    VEXOAlertQueue::show(alert);
    return alert;
}

// The window whose top strip shows status-bar notices: the active one, else
// the app's visible main window.
QWidget* noticeWindow()
{
    QWidget* active = QApplication::activeWindow();
    // Alert windows are skipped so that a notice never attaches to an alert that is about to
    // close.
    if (active && active->isVisible() && !qobject_cast<platform::AlertView*>(active))
        return active;
    // Falls back to the first visible ordinary window or dialog in top-level order; tool windows,
    // popups and alerts are passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && (type == Qt::Window || type == Qt::Dialog)
            && !qobject_cast<platform::AlertView*>(top))
            return top;
    }
    return nullptr;
}

} // namespace

platform::AlertView* VEXOUtility::requestAtlerMessage(const QString& message, const QString& title,
    platform::AlertViewDelegate* delegate)
{
    // The single "确定" button is the cancel button, so it is answered as button 0.
    return showAlert(title, message, delegate, QStringLiteral("确定"), {}, 0);
}

platform::AlertView* VEXOUtility::requestCoinAlertMessage(const QString& message, const QString& title,
    int tag, platform::AlertViewDelegate* delegate)
{
    return showAlert(title, message, delegate, QStringLiteral("取消"),
        { QStringLiteral("购买此章节"), QStringLiteral("购买本书") }, tag);
}

platform::AlertView* VEXOUtility::requestAlertMessage(const QString& message, const QString& title,
    int tag, const QString& cancelButton, const QString& sureButton,
    platform::AlertViewDelegate* delegate)
{
    // An empty cancel title is handed on as it stands, together with the confirm title.
    return showAlert(title, message, delegate, cancelButton, { sureButton }, tag);
}

QSizeF VEXOUtility::heightForText(const QString& text, const QFont& font,
    platform::LineBreakMode lineBreakMode, qreal width)
{
    // A non-positive width would give no usable wrapping, so it is treated like empty text.
    if (text.isEmpty() || width <= 0)
        return QSizeF(0, 0);

    QString laidOut = text;
    // QTextLayout does not break lines at '\n', but it does at QChar::LineSeparator, so each
    // newline is swapped for one to keep the text's own line breaks.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    // Character wrap may split anywhere; every other mode prefers word boundaries and splits a
    // word only when it does not fit alone.
    option.setWrapMode(lineBreakMode == platform::LineBreakMode::CharacterWrap
            ? QTextOption::WrapAnywhere
            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is placed below the previous one so that `height` adds up the lines' heights.
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        // A very long text stops being laid out once the cap is reached, rather than after all its
        // lines.
        if (height >= kMaxTextHeight)
            break;
    }
    layout.endLayout();
    // Both values are capped, then rounded up: a widest line of 120.2 in a width of 100 gives 100,
    // and a height of 4012.3 gives 4000.
    return QSizeF(std::ceil(std::min(widest, width)), std::ceil(std::min(height, kMaxTextHeight)));
}

QColor VEXOUtility::getColorFromRed(int red, int green, int blue, qreal alpha)
{
    // Clamping keeps out-of-range input usable: red 300 gives 300/255, about 1.18, which becomes
    // 1.0, and alpha -0.5 becomes 0.
    const auto unit = [](qreal v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(red / 255.0)), float(unit(green / 255.0)),
        float(unit(blue / 255.0)), float(unit(alpha)));
}

QImage VEXOUtility::scaleToSize(const QSize& size, const QImage& image)
{
    // An empty target size gives a null image, whatever the source.
    if (size.isEmpty())
        return QImage();
    // A null source still yields an image of the requested size, fully transparent.
    if (image.isNull()) {
        QImage blank(size, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Resetting the ratio makes the image's logical size equal to its pixel size, as the header's
    // "scale 1" promises.
    scaled.setDevicePixelRatio(1.0);
    return scaled;
}

namespace {

void statusBarNotice(const QString& text, bool failed)
{
    // A call from another thread re-posts itself to the main thread and returns; with no
    // application instance the notice is dropped.
    if (!platform::isMainThread()) {
        if (auto* app = QCoreApplication::instance())
            platform::runOnMainThread(app, [text, failed] { statusBarNotice(text, failed); });
        return;
    }
    // Notices stay silent while purchases are switched off.
    if (VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() == 1)
        return;
    QWidget* window = noticeWindow();
    // With no suitable window the notice is silently dropped.
    if (!window)
        return;
    if (failed)
        platform::StatusBarNotice::postFailureMessage(window, text, kNoticeSeconds, true);
    else
        platform::StatusBarNotice::postFinishMessage(window, text, kNoticeSeconds, true);
}

} // namespace

void VEXOUtility::noticeWithStatusBarWithString(const QString& text)
{
    statusBarNotice(text, false);
}

void VEXOUtility::noticeFailureWithStatusBarWithString(const QString& text)
{
    statusBarNotice(text, true);
}

void VEXOUtility::showLoadingViewWithParentView(QWidget* view, const QString& content)
{
    if (!view)
        return;
    // Every call adds a new panel, sized to the view's rectangle at that moment; two calls leave
    // two panels.
    auto* panel = new LoadingView(view->rect(), content, view);
    platform::setTag(panel, kLoadingViewTag);
    panel->show();
    panel->raise();
}

void VEXOUtility::hideLoadingViewWithParentView(QWidget* view)
{
    if (!view)
        return;
    // Only the view's own panel: a loading panel of a child screen belongs
    // to that screen. Removed later, since this may run from the panel's own
    // signal or while an event for it is being delivered.
    const QList<LoadingView*> own = view->findChildren<LoadingView*>(Qt::FindDirectChildrenOnly);
    // Only the first tagged direct child is removed per call. setParent(nullptr) takes it off the
    // view's child list at once, so a later lookup on the view no longer finds it before
    // deleteLater runs.
    for (LoadingView* panel : own) {
        if (platform::tag(panel) != kLoadingViewTag)
            continue;
        panel->hide();
        panel->setParent(nullptr);
        panel->deleteLater();
        return;
    }
}
