#include "NoticeCheck.h"

#include "platform/ProgressHUD.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace testsupport {
namespace {

bool isInk(QRgb pixel)
{
    return qRed(pixel) > 170 && qGreen(pixel) > 170 && qBlue(pixel) > 170;
}

int inkIn(const QImage& image, const QRect& area)
{
    int ink = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ink += isInk(image.pixel(x, y)) ? 1 : 0;
    }
    return ink;
}

// The white ink of `text` in `font` drawn whole on one line.
int referenceInk(const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text) + 40, fm.height() + 20, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPoint(20, 10 + fm.ascent()), text);
    p.end();
    return inkIn(image, image.rect());
}

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const QRect g = widget->geometry();
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(QString::fromLatin1(widget->metaObject()->className()))
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

} // namespace

QString noticeProblem(platform::ProgressHUD* notice)
{
    if (!notice)
        return QStringLiteral("no notice");
    QWidget* window = notice->window();
    const QString name = QStringLiteral("notice \"%1\"").arg(notice->labelText());
    const QRect box(notice->mapTo(window, notice->boxRect().topLeft()), notice->boxRect().size());
    if (!window->rect().contains(box))
        return QStringLiteral("%1: its box %2,%3 %4x%5 leaves the window")
            .arg(name).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    const QPoint centre = box.center();
    QWidget* hit = window->childAt(centre);
    if (hit != notice && !notice->isAncestorOf(hit))
        return QStringLiteral("%1 is covered at %2,%3 by %4").arg(name).arg(centre.x()).arg(centre.y()).arg(describe(hit));
    if (notice->labelText().isEmpty())
        return {};
    const QImage shot = window->grab().toImage();
    // The box's white ink is its text's, but for what the notice shows above
    // it (a spinner or a picture).
    // Inside the rounded corners, where only the box and its text are.
    const QRect inner = box.adjusted(8, 8, -8, -8);
    int shown = inkIn(shot, inner);
    for (QWidget* child : notice->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(notice))
            shown -= inkIn(shot, QRect(child->mapTo(window, QPoint(0, 0)), child->size()) & inner);
    }
    const int whole = referenceInk(notice->labelText(), notice->labelFont());
    if (shown < whole * 9 / 10 || shown > whole * 11 / 10)
        return QStringLiteral("%1 shows %2 of the %3 ink pixels of its whole text").arg(name).arg(shown).arg(whole);
    return {};
}

QStringList noticeProblems(QWidget* anyWidget)
{
    QStringList found;
    QWidget* window = anyWidget->window();
    for (platform::ProgressHUD* notice : window->findChildren<platform::ProgressHUD*>()) {
        if (!notice->isVisibleTo(window) || notice->isHiding())
            continue;
        const QString problem = noticeProblem(notice);
        if (!problem.isEmpty())
            found << problem;
    }
    return found;
}

} // namespace testsupport
