#include "NoticeCheck.h"

#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/ProgressHUD.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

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

// The columns holding ink, summed over the bands of rows that hold ink
// (the lines of a text): a text on one line and the same text wrapped onto
// several give about the same sum; a cut or elided text gives less.
int inkColumns(const QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    auto rowHasInk = [&](int y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                return true;
        }
        return false;
    };
    int columns = 0;
    int y = r.top();
    while (y <= r.bottom()) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end + 1 <= r.bottom() && rowHasInk(end + 1))
            ++end;
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int row = y; row <= end; ++row) {
                if (isInk(image.pixel(x, row))) {
                    ++columns;
                    break;
                }
            }
        }
        y = end + 1;
    }
    return columns;
}

// The text on one line, drawn as the notice draws a line: laid out
// centred in its width rounded up plus one, so that its glyphs stand at the
// same fractions of a pixel (a glyph's inked pixels depend on them).
QImage referenceImage(const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    const qreal natural = line.naturalTextWidth();
    line.setLineWidth(std::ceil(natural) + 1);
    layout.endLayout();
    QImage image(int(std::ceil(natural)) + 41, fm.height() + 20, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    layout.draw(&p, QPointF(20, 10));
    p.end();
    return image;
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
    // A screen's own loading mark goes behind whatever covers the whole
    // screen (the welcome pager over home, a screen pushed over it); over
    // its own screen it must still be on top.
    const QWidget* screen = notice->parentWidget();
    if (notice->objectName() == QLatin1String("siteWait") && hit && screen && !screen->isAncestorOf(hit))
        return {};
    if (hit != notice && !notice->isAncestorOf(hit))
        return QStringLiteral("%1 is covered at %2,%3 by %4").arg(name).arg(centre.x()).arg(centre.y()).arg(describe(hit));
    if (notice->labelText().isEmpty())
        return {};
    const QImage shot = window->grab().toImage();
    // Inside the rounded corners, where only the box and its text are.
    const QRect inner = box.adjusted(8, 8, -8, -8);
    // Nothing of the page shows through the box: no pixel is darker than
    // the box itself (its words are lighter, their edges in between).
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); y += 2) {
        for (int x = inner.left(); x <= inner.right(); x += 2)
            ++counts[shot.pixel(x, y)];
    }
    QRgb boxColour = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(boxColour))
            boxColour = it.key();
    }
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (qGray(shot.pixel(x, y)) + 8 < qGray(boxColour))
                return QStringLiteral("%1: the page shows through its box at %2,%3").arg(name).arg(x).arg(y);
        }
    }
    // The box's white ink is its text's, but for what the notice shows above
    // it (a spinner or a picture).
    QRect text = inner;
    int shown = inkIn(shot, inner);
    for (QWidget* child : notice->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(notice))
            continue;
        const QRect childArea = QRect(child->mapTo(window, QPoint(0, 0)), child->size()) & inner;
        shown -= inkIn(shot, childArea);
        if (!childArea.isEmpty())
            text.setTop(qMax(text.top(), childArea.bottom() + 1));
    }
    const QImage reference = referenceImage(notice->labelText(), notice->labelFont());
    const int whole = inkIn(reference, reference.rect());
    if (shown < whole * 9 / 10 || shown > whole * 11 / 10)
        return QStringLiteral("%1 shows %2 of the %3 ink pixels of its whole text").arg(name).arg(shown).arg(whole);
    const int shownColumns = inkColumns(shot, text);
    const int wholeColumns = inkColumns(reference, reference.rect());
    if (qAbs(shownColumns - wholeColumns) > qMax(4, wholeColumns * 4 / 100))
        return QStringLiteral("%1 shows %2 of the %3 inked columns of its whole text").arg(name).arg(shownColumns).arg(wholeColumns);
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

bool noticeShowsPicture(platform::ProgressHUD* notice, const QString& imageName)
{
    if (!notice || notice->mode() != platform::ProgressHUD::Mode::CustomView)
        return false;
    auto* picture = qobject_cast<platform::ImageView*>(notice->customView());
    return picture && picture->isVisible()
        && picture->image().toImage().convertToFormat(QImage::Format_ARGB32)
        == platform::ImageLibrary::image(imageName).convertToFormat(QImage::Format_ARGB32);
}

QString failureNoticeProblem(QWidget* view, const QString& text)
{
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(view);
    if (!hud)
        return QStringLiteral("no notice");
    if (hud->labelText() != text)
        return QStringLiteral("the notice says ") + hud->labelText();
    if (!noticeShowsPicture(hud, QStringLiteral("wrongcue.png")))
        return QStringLiteral("the notice has no failure mark");
    return noticeProblems(view).join(QStringLiteral("; "));
}

void hideNotice(QWidget* view)
{
    platform::ProgressHUD::hideHUDForView(view, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport
