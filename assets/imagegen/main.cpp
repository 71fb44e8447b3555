// Draws every picture the app names and writes them, with the resource
// file that packs them, into the given folder:
//   inkfox_imagegen <assets folder>
// Pictures are ours: one palette (green, orange, greys), simple icons and
// Chinese labels where the picture itself carries the text.
#include "Paint.h"
#include "Scenes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <functional>

using namespace paint;

namespace {

using Draw = std::function<void(QPainter&, const QRectF&)>;
using DrawPressed = std::function<void(QPainter&, const QRectF&, bool)>;

// One entry of the catalogue: the output file name, already given its extension by fileOf, the
// picture's pixel size and the function that paints it. main calls the function with the full
// picture rect, which always starts at (0,0).
struct Item {
    QString file;
    QSize size;
    Draw draw;
};

// Filled by buildCatalogue in the order of its add calls. main renders the entries and lists them
// in images.qrc in that same order. A file name added twice is not caught here; main reports it
// when it meets the name the second time.
QList<Item> g_items;

// A name with no dot gets ".png", so "replyline" becomes "replyline.png", while "one.jpg" and
// "tucaoshow.png" are kept as they are. A dot anywhere in the name counts as an extension already
// present.
QString fileOf(const QString& name)
{
    return name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".png");
}

// The name passes through fileOf before it is stored, so main's duplicate check and the qrc list
// both see the final file name.
void add(const QString& name, int w, int h, Draw draw)
{
    g_items.append({ fileOf(name), QSize(w, h), std::move(draw) });
}

// A normal and a pressed picture drawn by one function.
void addPair(const QString& normal, const QString& pressed, int w, int h, DrawPressed draw)
{
    // Each wrapper lambda holds its own copy of draw, so both entries stay valid after the
    // DrawPressed passed in is gone. The normal picture is appended before the pressed one.
    add(normal, w, h, [draw](QPainter& p, const QRectF& r) { draw(p, r, false); });
    add(pressed, w, h, [draw](QPainter& p, const QRectF& r) { draw(p, r, true); });
}

// --- recurring designs -------------------------------------------------------

DrawPressed dockTab(const QString& label, Icon kind)
{
    // The tab is a band with a half-round left end and a straight right side. Only its colour
    // changes with marked; the icon and label are white in both states.
    return [label, kind](QPainter& p, const QRectF& r, bool marked) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tab;
        // Half the height is the radius of the round end. On the 42-high tabs rad is 21 and the
        // arc box is 40 x 40, inset 1 px, so the arc meets the top and bottom edges, which are
        // also drawn 1 px in.
        const qreal rad = r.height() / 2;
        tab.moveTo(r.right(), r.top() + 1);
        tab.lineTo(r.left() + rad, r.top() + 1);
        // arcTo starts at 90 degrees, the top of the box, and sweeps 180 degrees anticlockwise to
        // the bottom, so the round end faces left. closeSubpath then closes the right side with a
        // straight line.
        tab.arcTo(QRectF(r.left() + 1, r.top() + 1, 2 * rad - 2, r.height() - 2), 90, 180);
        tab.lineTo(r.right(), r.bottom() - 1);
        tab.closeSubpath();
        p.setPen(Qt::NoPen);
        // A marked tab is solid green. An unmarked tab is black at alpha 90, so the background
        // shows through it.
        p.setBrush(marked ? colors::green : QColor(0, 0, 0, 90));
        p.drawPath(tab);
        // The tab's round left end (x 10 to 36) is the seat of the count
        // badge the root screen lays on the shelf and download tabs: the
        // icon stands right of it on every tab, so no badge covers an icon.
        const qreal s = r.height() * 0.55;
        // The icon side is 55% of the height, fixed at x 38. On a 42-high tab s is 23.1, the box
        // spans x 38 to 61.1, and its top sits at 9.45 so it is centred vertically.
        const QRectF iconBox(r.left() + 38, r.center().y() - s / 2, s, s);
        icon(p, iconBox, kind, colors::white);
        // The label starts 10 px right of the icon, at x 71.1 on a 42-high tab, and runs to the
        // right edge. It is left-aligned at 45% of the height (18.9). On the 165-wide tab its box
        // is 93.9 wide.
        text(p, QRectF(iconBox.right() + 10, r.top(), r.width() - iconBox.right() - 10, r.height()), label,
            r.height() * 0.45, colors::white, true, Qt::AlignLeft | Qt::AlignVCenter);
    };
}

// The order button: a white chip with a dark-green rim and arrow, so it
// reads on the green panel headers as well as on the light chapter bands.
Draw sortChip(Icon kind)
{
    // The icon is inset 3 px at the left and right and 2 px at the top and bottom, so on the 25 x
    // 22 chips it gets a 19 x 18 box.
    return [kind](QPainter& p, const QRectF& r) {
        panel(p, r, colors::white, colors::darkGreen, 5);
        icon(p, r.adjusted(3, 2, -3, -2), kind, colors::darkGreen);
    };
}

// An icon in mid grey with a thin white halo: the grey reads on light boxes,
// the halo on dark panels (the brightness icons sit on both).
void haloedIcon(QPainter& p, const QRectF& r, Icon kind)
{
    const QColor halo(255, 255, 255, 200);
    // The halo is the icon stamped eight times in white at alpha 200, each copy shifted one step
    // along an axis or a diagonal. The diagonals use 0.7 per axis, which is about 1 px away.
    for (const QPointF d : { QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1), QPointF(-0.7, -0.7),
             QPointF(0.7, -0.7), QPointF(-0.7, 0.7), QPointF(0.7, 0.7) })
        icon(p, r.translated(d), kind, halo);
    // The grey icon is drawn last, over the eight halo copies, so only a thin white rim shows
    // around it. Drawn first, it would be painted over by the halo.
    icon(p, r, kind, QColor(112, 112, 112));
}

// The mark of the status-bar notices: a white ring with `kind` inside,
// `inset` from the picture's edges.
Draw cueMark(Icon kind, qreal inset)
{
    // The ring is inset 4 px and stroked 3 px wide with no fill. On the 60 x 60 notices, an inset
    // of 16 leaves a 28 x 28 check, and an inset of 18 leaves a 24 x 24 cross.
    return [kind, inset](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors::white, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(4, 4, -4, -4));
        icon(p, r.adjusted(inset, inset, -inset, -inset), kind, colors::white);
    };
}

// A round dock button: a disc of black at alpha 110 with a 1.5-px white rim at alpha 160, turning
// solid green when pressed. The white icon is inset 22% per side, about 7.5 px on the 34 x 34
// buttons, which leaves an icon of about 19 px.
DrawPressed roundIcon(Icon kind)
{
    return [kind](QPainter& p, const QRectF& r, bool pressed) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
        p.setBrush(pressed ? colors::green : QColor(0, 0, 0, 110));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        icon(p, r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22), kind, colors::white);
    };
}

// A button face with its text drawn in.
DrawPressed labelled(const QString& label, const QColor& base, const QColor& ink, bool withIcon = false,
    Icon kind = Icon::Plus)
{
    return [=](QPainter& p, const QRectF& r, bool pressed) {
        // The corner radius is the smaller of 6 and a third of the height. It is 6 for the 25- to
        // 32-high buttons here and would shrink to h/3 below 18 px.
        button(p, r, base, pressed, qMin<qreal>(6, r.height() / 3));
        QRectF textBox = r;
        // With an icon on a 94 x 32 button: s is 17.6, the icon runs from x 9.6 to 27.2, and the
        // text box starts at 29.2, or 31.2 after the 2-px padding. Without an icon, the text is
        // fitted across the whole face. kind is read only when withIcon is true.
        if (withIcon) {
            const qreal s = r.height() * 0.55;
            const QRectF iconBox(r.left() + r.height() * 0.3, r.center().y() - s / 2, s, s);
            icon(p, iconBox, kind, ink);
            textBox.setLeft(iconBox.right() + 2);
        }
        // The text size is 45% of the height (14.4 for 32 px), drawn in ink over whichever box is
        // left.
        fittedText(p, textBox.adjusted(2, 0, -2, 0), label, r.height() * 0.45, ink);
    };
}

// A plain button face (the title is drawn by the button).
DrawPressed face(const QColor& base, qreal radius = 6)
{
    // The radius is capped at half the height, so a large radius on a short button yields a pill
    // rather than overlapping corners. face(colors::green, 8) on 300 x 44 keeps 8; the default 6
    // on 54 x 31 also stays 6.
    return [=](QPainter& p, const QRectF& r, bool pressed) { button(p, r, base, pressed, qMin(radius, r.height() / 2)); };
}

// A light bordered face for dark titles.
DrawPressed lightFace(qreal radius = 5)
{
    return [=](QPainter& p, const QRectF& r, bool pressed) {
        // The normal face is white with a light grey rim. The pressed face is light green with a
        // green rim. The radius is capped at half the height, as in face.
        panel(p, r, pressed ? colors::lightGreen : colors::white, pressed ? colors::green : QColor(200, 200, 200), qMin(radius, r.height() / 2));
    };
}

// An icon button of the reader's bars: white icon and label, pressed in green.
DrawPressed toolButton(Icon kind, const QString& label)
{
    return [=](QPainter& p, const QRectF& r, bool pressed) {
        p.setRenderHint(QPainter::Antialiasing);
        // Only the pressed state gets a background: a green panel at alpha 200, inset 4 px
        // sideways and 3 px vertically. The normal state is just icon and label on transparency.
        if (pressed)
            panel(p, r.adjusted(4, 3, -4, -3), QColor(102, 160, 1, 200), Qt::transparent, 8);
        // The icon side is half the smaller dimension: 25 on the 80 x 50 buttons, 30 on 60 x 60
        // and 33.5 on 67 x 70. The icon is centred horizontally, with its top at 10% of the
        // height.
        const qreal s = qMin(r.height() * 0.5, r.width() * 0.5);
        const QRectF iconBox(r.center().x() - s / 2, r.top() + r.height() * 0.1, s, s);
        icon(p, iconBox, kind, colors::white);
        // An empty label draws no text. Otherwise the label fills the space under the icon, for
        // example 20 px high from y 30 on an 80 x 50 button. Its size is min(13, 26% of height),
        // which is 13 for every size used here.
        if (!label.isEmpty())
            text(p, QRectF(r.left(), iconBox.bottom(), r.width(), r.bottom() - iconBox.bottom()), label,
                qMin<qreal>(13, r.height() * 0.26), colors::white);
    };
}

// A round button of the page-comment menu.
DrawPressed commentMenuButton(Icon kind)
{
    // Pressing swaps the colours: a green rim and icon on white become a white rim and icon on
    // green. The disc is inset 2 px and the icon 26% per side, which is 13 px on the 50 x 50
    // buttons and leaves a 24-px icon.
    return [=](QPainter& p, const QRectF& r, bool pressed) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pressed ? colors::white : colors::green, 2));
        p.setBrush(pressed ? colors::green : colors::white);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        icon(p, r.adjusted(r.width() * 0.26, r.height() * 0.26, -r.width() * 0.26, -r.height() * 0.26), kind,
            pressed ? colors::white : colors::green);
    };
}

Draw badge(const QString& label, const QColor& color)
{
    return [=](QPainter& p, const QRectF& r) {
        // The rim is the fill darkened by QColor::darker(130). The corner radius is a third of the
        // height and the text is 70% of the height. On the 36 x 18 badges that gives radius 6 and
        // text 12.6, fitted into a box padded 2 px at each side.
        panel(p, r, color, color.darker(130), r.height() / 3);
        fittedText(p, r.adjusted(2, 0, -2, 0), label, r.height() * 0.7, colors::white);
    };
}

Draw line(const QColor& color, qreal thickness, bool shadow = false)
{
    return [=](QPainter& p, const QRectF& r) {
        // With shadow, the whole rect gets a gradient from clear at the top to black at alpha 50
        // at the bottom, and the solid bar is laid along the bottom edge. For upcommonline (768 x
        // 8, thickness 3) the bar covers y 5 to 8, over the darkest part of the shade.
        if (shadow) {
            verticalGradient(p, r, QColor(0, 0, 0, 0), QColor(0, 0, 0, 50));
            p.fillRect(QRectF(r.left(), r.bottom() - thickness, r.width(), thickness), color);
            return;
        }
        // Without shadow the bar is centred vertically. When the thickness equals the picture's
        // height, as in boyline (2 and 2), the bar fills the whole picture.
        p.fillRect(QRectF(r.left(), r.center().y() - thickness / 2, r.width(), thickness), color);
    };
}

Draw band(const QColor& top, const QColor& bottom, const QColor& edge = Qt::transparent)
{
    return [=](QPainter& p, const QRectF& r) {
        verticalGradient(p, r, top, bottom);
        // The default edge, Qt::transparent, has alpha 0, so no edge is drawn. Any colour with
        // alpha adds a 1-px line on the bottom row, over the gradient.
        if (edge.alpha())
            p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), edge);
    };
}

Draw switchFace(bool on, const QString& label)
{
    return [=](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        // The track is a pill whose radius is half the height: green with a dark green rim when
        // on, light grey when off. The white knob is the height minus 4, so 24 px on the 78 x 28
        // switches, and it keeps 2 px from the edges: at x 52 when on, at x 2 when off.
        const qreal rad = r.height() / 2;
        panel(p, r, on ? colors::green : QColor(210, 210, 210), on ? colors::darkGreen : QColor(170, 170, 170), rad);
        const qreal knob = r.height() - 4;
        const QRectF k(on ? r.right() - knob - 2 : r.left() + 2, r.top() + 2, knob, knob);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(colors::white);
        p.drawEllipse(k);
        // The label takes the side the knob leaves free: x 0 to 52 when on, x 26 to 78 when off.
        // It is drawn at half the height (14), white on green or ink on grey.
        const QRectF textBox = on ? QRectF(r.left(), r.top(), r.width() - knob - 2, r.height())
                                  : QRectF(k.right(), r.top(), r.right() - k.right(), r.height());
        text(p, textBox, label, r.height() * 0.5, on ? colors::white : colors::ink);
    };
}

Draw downloadCover(Icon kind, const QColor& color)
{
    // A white-ringed disc in the given colour with a white icon inset 25% per side, 12.5 px on the
    // 50 x 50 covers, which leaves a 25-px icon. The catalogue passes colours with alpha 220, so
    // whatever lies under the cover shows faintly through.
    return [=](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors::white, 2));
        p.setBrush(color);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        icon(p, r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25), kind, colors::white);
    };
}

DrawPressed downloadRowButton(Icon kind, const QColor& color)
{
    // The geometry matches downloadCover (on 33 x 33 the icon is 16.5 px), but the 2-px ring takes
    // the given colour. Pressing fills the disc with that colour and turns the icon white.
    return [=](QPainter& p, const QRectF& r, bool pressed) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 2));
        p.setBrush(pressed ? color : colors::white);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        icon(p, r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25), kind,
            pressed ? colors::white : color);
    };
}

Draw vipBadge(int level, bool lapsed)
{
    return [=](QPainter& p, const QRectF& r) {
        // A lapsed badge swaps the gold for mid grey. Either way the rim is the fill darkened by
        // 130.
        const QColor c = lapsed ? QColor(160, 160, 160) : colors::gold;
        panel(p, r, c, c.darker(130), 4);
        // The crown takes a square of the height minus 2 at the left: 13 x 13 at (1,1) on the 36 x
        // 15 badges.
        icon(p, QRectF(r.left() + 1, r.top() + 1, r.height() - 2, r.height() - 2), Icon::Crown, colors::white);
        // Levels 1 to 5 read "VIP" plus the digit. The catalogue also asks for level 6, which
        // falls through to the plain "VIP" label, in both the gold and the grey badge.
        const QString label = level <= 5 ? QStringLiteral("VIP%1").arg(level) : QStringLiteral("VIP");
        // The label box starts at x 14 and is 21 wide (width minus height), one pixel into the
        // crown's box. The text size is 75% of the height, 11.25 on 15 px.
        fittedText(p, QRectF(r.left() + r.height() - 1, r.top(), r.width() - r.height(), r.height()), label,
            r.height() * 0.75, colors::white);
    };
}

// --- the catalogue of pictures ----------------------------------------------------

void buildCatalogue()
{
    // Backgrounds of the root screen and the four themes.
    const char* const themeNames[] = { "one", "two", "three", "four" };
    // Theme 0 is drawn twice at 1024 x 1024: as one.jpg here and as bigone.jpg in the loop. The
    // loop's thumbnail name "one" becomes one.png, so it does not collide with one.jpg.
    add("one.jpg", 1024, 1024, [](QPainter& p, const QRectF& r) { scenes::theme(p, r, 0); });
    for (int i = 0; i < 4; ++i) {
        add(QStringLiteral("big%1.jpg").arg(themeNames[i]), 1024, 1024, [i](QPainter& p, const QRectF& r) { scenes::theme(p, r, i); });
        // Each theme index yields a 1024 x 1024 jpg and a 160 x 120 png thumbnail from the same
        // index.
        add(QString::fromLatin1(themeNames[i]), 160, 120, [i](QPainter& p, const QRectF& r) { scenes::themeThumbnail(p, r, i); });
    }
    add("skinbackground.png", 1024, 150, band(QColor(40, 40, 40, 215), QColor(20, 20, 20, 235)));
    add("addskinimageview.png", 160, 120, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DashLine));
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 6, 6);
        // The offsets are fixed for the 160 x 120 tile: a 36-px plus whose top is 22 px down, and
        // a caption box 24 px high from y 70.
        icon(p, QRectF(r.center().x() - 18, r.top() + 22, 36, 36), Icon::Plus, colors::white);
        text(p, QRectF(r.left(), r.top() + 70, r.width(), 24), QStringLiteral("添加壁纸"), 15, colors::white);
    });
    add("skindelete.png", 35, 37, [](QPainter& p, const QRectF& r) {
        // A 27-px red disc at (4,5) inside the 35 x 37 picture, with a 2-px white rim. The cross
        // is inset 7 px, so it is 13 px across.
        const QRectF c(r.left() + 4, r.top() + 5, 27, 27);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors::white, 2));
        p.setBrush(colors::red);
        p.drawEllipse(c);
        icon(p, c.adjusted(7, 7, -7, -7), Icon::Cross, colors::white);
    });

    // Welcome pager.
    for (int i = 0; i < 5; ++i) {
        // The landscape and upright pictures of one page share the scene index and differ only in
        // size, 1024 x 768 against 768 x 1024. Both names lack a dot, so both become .png.
        add(QStringLiteral("welcome%1").arg(i), 1024, 768, [i](QPainter& p, const QRectF& r) { scenes::welcome(p, r, i); });
        add(QStringLiteral("uprightwelcome%1").arg(i), 768, 1024, [i](QPainter& p, const QRectF& r) { scenes::welcome(p, r, i); });
    }

    // Dock.
    struct Tab {
        const char* name;
        int width;
        const char* label;
        Icon kind;
    };
    // Every tab is 42 high, with a width set per label. The names carry no extension, so fileOf
    // adds ".png", giving for example tabbarboy.png and tabbarboypressed.png.
    const Tab tabs[] = { { "tabbarrecomment", 165, "推荐", Icon::Home }, { "tabbarboy", 153, "少年", Icon::Boy },
        { "tabbargirl", 159, "少女", Icon::Girl }, { "tabbardanmei", 171, "耽美", Icon::Heart },
        { "tabbarhuiben", 150, "绘本", Icon::PictureBook }, { "tabbarbookshelf", 173, "书架", Icon::Shelf },
        { "tabbardownload", 165, "下载", Icon::Download }, { "tabbarsearch", 157, "搜索", Icon::Search } };
    // The pressed name is the normal name plus "pressed". dockTab draws it as the marked, green
    // tab.
    for (const Tab& t : tabs)
        addPair(QString::fromLatin1(t.name), QString::fromLatin1(t.name) + QStringLiteral("pressed"), t.width, 42,
            dockTab(QString::fromUtf8(t.label), t.kind));
    addPair("setting.png", "settingpressed.png", 34, 34, roundIcon(Icon::Gear));
    addPair("user.png", "userpressed.png", 34, 34, roundIcon(Icon::User));
    addPair("userskin.png", "userskinpressed.png", 34, 34, roundIcon(Icon::Palette));
    add("logobackground1.png", 131, 51, [](QPainter& p, const QRectF& r) {
        // The fox fills a 43-px square at the left. The two text lines start at x 48 and 49, one
        // above the other, both left-aligned.
        fox(p, QRectF(r.left() + 2, r.top() + 4, 43, 43), colors::orange, colors::white);
        text(p, QRectF(r.left() + 48, r.top() + 4, 83, 26), QStringLiteral("Inkfox"), 22, colors::white, true, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(r.left() + 49, r.top() + 29, 83, 18), QStringLiteral("漫画 · 随心看"), 12, colors::lightGreen, true, Qt::AlignLeft | Qt::AlignVCenter);
    });
    // A dark card, nearly opaque: the user's name (white) and the plain
    // member's grey mark read on it over any theme or wallpaper.
    add("userbackgroundview1.png", 170, 70, [](QPainter& p, const QRectF& r) { panel(p, r, QColor(24, 30, 40, 245), QColor(255, 255, 255, 70), 10); });
    add("userheadbackground.png", 54, 54, [](QPainter& p, const QRectF& r) { panel(p, r, colors::white, QColor(0, 0, 0, 60), 8); });
    add("userheaddefault.png", 50, 50, [](QPainter& p, const QRectF& r) { scenes::facePlaceholder(p, r, colors::grey); });
    add("userface.png", 50, 50, [](QPainter& p, const QRectF& r) { scenes::facePlaceholder(p, r, colors::green); });
    add("userlogonin.png", 60, 25, [](QPainter& p, const QRectF& r) { button(p, r, colors::orange, false, 6); });
    // Levels 1 to 6, each as a gold badge and a grey lapsed badge: twelve pictures in all.
    for (int level = 1; level <= 6; ++level) {
        add(QStringLiteral("vip%1.png").arg(level), 36, 15, vipBadge(level, false));
        add(QStringLiteral("grayvip%1.png").arg(level), 36, 15, vipBadge(level, true));
    }
    add("commonbackground.png", 832, 1024, [](QPainter& p, const QRectF& r) { scenes::paperTexture(p, r, QColor(250, 250, 247), 3); });
    // The shadow panel is drawn first, shifted down and right, then the white card over it. In the
    // reverse order the translucent shadow would darken the card.
    add("rootgengxinbackground.png", 100, 130, [](QPainter& p, const QRectF& r) {
        panel(p, r.adjusted(2, 3, -2, -1), QColor(0, 0, 0, 40), Qt::transparent, 6);
        panel(p, r.adjusted(1, 1, -3, -3), colors::white, QColor(210, 210, 210), 6);
    });
    add("gengxin1.png", 40, 40, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::red);
        // A red triangle fills the top-right corner. It runs from 8 px in along the top edge to
        // the top-right corner, then down to 8 px above the bottom-right corner.
        p.drawPolygon(QPolygonF({ r.topLeft() + QPointF(8, 0), r.topRight(), r.bottomRight() - QPointF(0, 8) }));
        // save and restore keep the translate and rotate from carrying into later drawing. The
        // text box is centred on (27,13) and turned 45 degrees to lie along the triangle.
        p.save();
        p.translate(r.left() + 27, r.top() + 13);
        p.rotate(45);
        text(p, QRectF(-20, -7, 40, 14), QStringLiteral("更新"), 11, colors::white);
        p.restore();
    });

    // Main-screen heads and the catalogue.
    add("upcommonline.png", 768, 8, line(colors::green, 3, true));
    // The mirror of upcommonline: a 2-px green bar on top and the shade below it, darkest next to
    // the bar and clear at the bottom.
    add("downcommonline.png", 768, 8, [](QPainter& p, const QRectF& r) {
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 2), colors::green);
        verticalGradient(p, QRectF(r.left(), r.top() + 2, r.width(), r.height() - 2), QColor(0, 0, 0, 50), QColor(0, 0, 0, 0));
    });
    add("boyupbackground.png", 40, 47, band(QColor(122, 178, 20), QColor(86, 140, 0), colors::darkGreen));
    add("recommendbtnbackground.png", 90, 36, [](QPainter& p, const QRectF& r) { panel(p, r.adjusted(2, 2, -2, -2), colors::white, Qt::transparent, 8); });
    // Translucent white faces for dark headers. Pressing raises the fill alpha from 30 to 90; the
    // rim stays white at alpha 160.
    addPair("btnbackgroundthree.png", "btnbackgroundthreepressed.png", 100, 34, [](QPainter& p, const QRectF& r, bool pressed) {
        panel(p, r.adjusted(1, 2, -1, -2), pressed ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, 30), QColor(255, 255, 255, 160), 8);
    });
    addPair("btnbackgroundfour.png", "btnbackgroundfourpressed.png", 125, 40, [](QPainter& p, const QRectF& r, bool pressed) {
        // A list row: white, or light green when pressed, with a 1-px rule on the bottom row inset
        // 8 px from each end.
        p.fillRect(r, pressed ? colors::lightGreen : colors::white);
        p.fillRect(QRectF(r.left() + 8, r.bottom() - 1, r.width() - 16, 1), colors::lightGrey);
    });
    add("btnbackgroundtwopressed.png", 120, 28, [](QPainter& p, const QRectF& r) { button(p, r, colors::green, false, 14); });
    add("menuxialaImage.png", 125, 320, [](QPainter& p, const QRectF& r) { p.fillRect(r, colors::white); });
    add("menuxialaImagesmall.png", 125, 72, [](QPainter& p, const QRectF& r) { p.fillRect(r, colors::white); });
    addPair("tablelayout.png", "tablelayoutpressed.png", 40, 30, [](QPainter& p, const QRectF& r, bool pressed) {
        panel(p, r, pressed ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, 30), QColor(255, 255, 255, 160), 6);
        icon(p, r.adjusted(10, 5, -10, -5), Icon::List, colors::white);
    });
    addPair("readmenuchapter.png", "readmenuchapter_pressed.png", 40, 30, [](QPainter& p, const QRectF& r, bool pressed) {
        panel(p, r, pressed ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, 30), QColor(255, 255, 255, 160), 6);
        icon(p, r.adjusted(10, 5, -10, -5), Icon::Grid, colors::white);
    });
    // Three shelf strips of one size, differing only in the index passed to scenes::shelf.
    add("fboytableline.png", 768, 53, [](QPainter& p, const QRectF& r) { scenes::shelf(p, r, 0); });
    add("boolshelfline1.png", 768, 53, [](QPainter& p, const QRectF& r) { scenes::shelf(p, r, 2); });
    add("boytableline.png", 768, 53, [](QPainter& p, const QRectF& r) { scenes::shelf(p, r, 1); });
    // These lines have a height no greater than their thickness, so each fills its whole picture.
    // replyline and greenline have no extension and become .png.
    add("boyline.png", 290, 2, line(colors::lightGreen, 2));
    add("tablespaceline.png", 539, 2, line(colors::lightGrey, 1));
    add("compartimage.png", 320, 1, line(colors::lightGrey, 1));
    add("replyline", 547, 1, line(colors::lightGrey, 1));
    add("greenline", 270, 2, line(colors::green, 2));
    // Label badges, all 36 x 18 or 34 x 17, using badge's radius and text rules. comicbuyed gets
    // .png from fileOf.
    add("dujia.png", 36, 18, badge(QStringLiteral("独家"), colors::red));
    add("qianyue.png", 36, 18, badge(QStringLiteral("签约"), colors::orange));
    add("gengxin.png", 36, 18, badge(QStringLiteral("更新"), colors::red));
    add("weidu.png", 36, 18, badge(QStringLiteral("未读"), colors::green));
    add("buyread.png", 34, 17, badge(QStringLiteral("付费"), colors::orange));
    add("comicbuyed", 34, 17, badge(QStringLiteral("已购"), colors::green));
    add("delayread.png", 34, 17, badge(QStringLiteral("抢先"), colors::red));
    add("dcoverdefault.png", 120, 160, [](QPainter& p, const QRectF& r) { scenes::coverPlaceholder(p, r); });
    add("pagelistdefaultcover", 768, 200, [](QPainter& p, const QRectF& r) { scenes::bannerPlaceholder(p, r); });
    add("imagebtnbackground1.png", 106, 140, [](QPainter& p, const QRectF& r) {
        // Same layering as rootgengxinbackground: a shadow offset down and right, then a card with
        // a grey rim over it.
        panel(p, r.adjusted(3, 4, -1, 0), QColor(0, 0, 0, 45), Qt::transparent, 4);
        panel(p, r.adjusted(1, 1, -3, -3), colors::white, QColor(205, 205, 205), 4);
    });
    const QColor cloudColors[] = { colors::green, colors::orange, QColor(86, 150, 200), QColor(150, 110, 190) };
    const char* const cloudNames[] = { "cloudbackgroundfour.png", "cloudbackgroundnine.png",
        "cloudbackgroundfourteen.png", "cloudbackgroundeight.png" };
    // Pill-shaped tag backgrounds (radius 18, half of 36), one per colour. cloudColors and
    // cloudNames are indexed together. Each lambda captures its colour by value, because both
    // arrays end with buildCatalogue, before main draws.
    for (int i = 0; i < 4; ++i)
        add(cloudNames[i], 120, 36, [c = cloudColors[i]](QPainter& p, const QRectF& r) { panel(p, r, c, c.darker(120), r.height() / 2); });
    addPair("cearnsearchhistory.png", "cearnsearchhistorypressed.png", 131, 36, lightFace(8));
    // A light grey disc inset 4 px, a 75 x 75 grey fox in the upper middle, and a search icon 36
    // px across ending 8 px above the bottom.
    add("searchcutnotlink.png", 135, 135, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(236, 236, 236));
        p.drawEllipse(r.adjusted(4, 4, -4, -4));
        fox(p, r.adjusted(30, 22, -30, -38), QColor(200, 200, 200), QColor(236, 236, 236));
        icon(p, QRectF(r.center().x() - 18, r.bottom() - 44, 36, 36), Icon::Search, colors::grey);
    });
    addPair("seebook.png", "seebookpressed.png", 80, 30, labelled(QStringLiteral("查看"), colors::green, colors::white));

    // Comic page.
    add("comichomebackground.png", 661, 748, [](QPainter& p, const QRectF& r) { scenes::paperTexture(p, r, QColor(248, 247, 242), 5); });
    add("comicbackground_up2.png", 661, 200, band(QColor(236, 244, 220), QColor(248, 247, 242)));
    add("chapterupbackground.png", 500, 40, band(QColor(240, 240, 236), QColor(222, 226, 212), colors::lightGreen));
    addPair("startread.png", "startreadpressed.png", 94, 32, labelled(QStringLiteral("开始阅读"), colors::green, colors::white, true, Icon::Play));
    addPair("comichomecontinueread.png", "comichomecontinuereadpressed.png", 94, 32, labelled(QStringLiteral("继续阅读"), colors::orange, colors::white, true, Icon::Play));
    addPair("addbookshelf.png", "addbookshelfpressed.png", 94, 32, labelled(QStringLiteral("加入书架"), colors::white, colors::green, true, Icon::Plus));
    addPair("alreadyaddbookshelf.png", "alreadyaddbookshelfpressed.png", 94, 32, labelled(QStringLiteral("已在书架"), QColor(228, 228, 228), colors::grey, true, Icon::Check));
    // Three small square buttons with one design: a white face with a coloured rim and icon,
    // inverted when pressed. Each name gets "pressed" appended and then .png from fileOf.
    const struct {
        const char* name;
        Icon kind;
        QColor color;
    } smalls[] = { { "yuepiao", Icon::Ticket, colors::orange }, { "comicshare", Icon::Share, colors::green },
        { "comicgrade", Icon::Star, colors::gold } };
    for (const auto& s : smalls) {
        addPair(QString::fromLatin1(s.name), QString::fromLatin1(s.name) + QStringLiteral("pressed"), 29, 30,
            [kind = s.kind, color = s.color](QPainter& p, const QRectF& r, bool pressed) {
                panel(p, r.adjusted(0, 0.5, 0, -0.5), pressed ? color : colors::white, color, 6);
                icon(p, r.adjusted(5, 5, -5, -5), kind, pressed ? colors::white : color);
            });
    }
    addPair("btncommenton", "btncommentonpressed", 65, 44, [](QPainter& p, const QRectF& r, bool pressed) {
        QPainterPath tab;
        // The rounded rect runs 10 px past the right edge, so its right corners fall outside the
        // picture and only the left end shows rounded. Pressing darkens the green.
        tab.addRoundedRect(r.adjusted(1, 1, 10, -1), 10, 10);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? colors::darkGreen : colors::green);
        p.drawPath(tab);
        icon(p, QRectF(r.left() + 7, r.top() + 11, 22, 22), Icon::Comment, colors::white);
        text(p, QRectF(r.left() + 30, r.top(), r.width() - 31, r.height()), QStringLiteral("评论"), 14, colors::white);
    });
    addPair("comicinfo", "comicinfopressed", 90, 30, labelled(QStringLiteral("全部下载"), colors::green, colors::white, true, Icon::Download));
    // The grey variant with no pressed picture: the labelled face is built and called at once with
    // pressed false, so only one file results.
    add("comicinfo_notdown", 90, 30, [](QPainter& p, const QRectF& r) { labelled(QStringLiteral("全部下载"), QColor(200, 200, 200), colors::white, true, Icon::Download)(p, r, false); });
    add("comichomepagesort.png", 25, 22, sortChip(Icon::SortUp));
    add("comichomepagesort_up.png", 25, 22, sortChip(Icon::SortDown));
    addPair("downloadtabledown", "downloadtabledownpressed", 33, 33, downloadRowButton(Icon::ArrowDown, colors::green));
    addPair("downloadtablesuspend", "downloadtablesuspendpressed", 33, 33, downloadRowButton(Icon::Pause, colors::orange));
    addPair("downloadtablewait", "downloadtablewaitpressed", 33, 33, downloadRowButton(Icon::Clock, colors::grey));
    addPair("downloadtableread", "downloadtablereadpressed", 33, 33, downloadRowButton(Icon::Book, colors::green));
    add("rightcue.png", 60, 60, cueMark(Icon::Check, 16));
    // The failure mark of the same notices: a cross in the ring.
    add("wrongcue.png", 60, 60, cueMark(Icon::Cross, 18));

    // Comments, rating, tickets, account panels.
    add("comicFirstUpBackGround", 700, 70, band(QColor(122, 178, 20), QColor(86, 140, 0), colors::darkGreen));
    add("userupbackground.png", 600, 50, band(QColor(122, 178, 20), QColor(86, 140, 0), colors::darkGreen));
    addPair("sendbackground.png", "sendbackgroundpressed.png", 54, 31, face(colors::darkGreen));
    addPair("replybtn", "replybtn_pressed", 50, 25, labelled(QStringLiteral("回复"), colors::white, colors::green));
    // The body starts 10 px down. The tail is a triangle from y 11 up to its tip at (22,1),
    // overlapping the body by 1 px. Uniting the two paths gives a single outline, so no stroke is
    // drawn where the tail meets the body.
    add("replyqipao1.png", 100, 60, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath b;
        b.addRoundedRect(QRectF(r.left() + 1, r.top() + 10, r.width() - 2, r.height() - 11), 8, 8);
        QPainterPath tail;
        tail.moveTo(r.left() + 14, r.top() + 11);
        tail.lineTo(r.left() + 22, r.top() + 1);
        tail.lineTo(r.left() + 30, r.top() + 11);
        b = b.united(tail);
        p.setPen(QPen(QColor(214, 214, 214), 1));
        p.setBrush(QColor(242, 242, 242));
        p.drawPath(b);
    });
    add("gradestar.png", 24, 24, [](QPainter& p, const QRectF& r) { icon(p, r, Icon::Star, QColor(190, 190, 190)); });
    // The unset star is an outline in light grey; the set star is the filled icon in gold.
    add("gradestar_pressed.png", 24, 24, [](QPainter& p, const QRectF& r) { icon(p, r, Icon::StarFilled, colors::gold); });
    addPair("yuepiaobtn.png", "yuepiaobtn_pressed.png", 80, 30, [](QPainter& p, const QRectF& r, bool pressed) {
        panel(p, r, pressed ? colors::orange : colors::white, colors::orange, 6);
    });
    // The sharing client's platform icons: a coloured disc with the platform's short name.
    const struct {
        const char* name;
        QColor color;
        QString word;
    } sharePlatforms[] = { { "share_wxtimeline", QColor(80, 170, 60), QStringLiteral("朋友圈") },
        { "share_wxsession", QColor(60, 180, 80), QStringLiteral("微信") },
        { "share_qzone", QColor(240, 180, 30), QStringLiteral("空间") },
        { "share_qq", QColor(40, 140, 220), QStringLiteral("QQ") },
        { "share_sina", QColor(220, 60, 50), QStringLiteral("微博") },
        { "share_renren", QColor(30, 90, 170), QStringLiteral("人人") } };
    // The fields are copied to locals and captured by value, since the array sharePlatforms ends
    // with buildCatalogue, before main calls the lambda.
    for (const auto& s : sharePlatforms) {
        const QColor color = s.color;
        const QString word = s.word;
        add(QString::fromLatin1(s.name), 41, 41, [color, word](QPainter& p, const QRectF& r) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
            // The word is fitted into the disc inset 4 px on each side, at size 13.
            fittedText(p, r.adjusted(4, 4, -4, -4), word, 13, colors::white);
        });
    }
    add("btn_pay_sel.png", 130, 30, [](QPainter& p, const QRectF& r) { button(p, r, colors::orange, false, 6); });
    add("userbackground.png", 539, 622, band(QColor(250, 250, 250), QColor(236, 240, 230)));
    add("userinputbackground.png", 300, 40, [](QPainter& p, const QRectF& r) { panel(p, r, colors::white, QColor(200, 200, 200), 6); });
    add("userlogogreen.png", 200, 60, [](QPainter& p, const QRectF& r) {
        fox(p, QRectF(r.left() + 20, r.top() + 5, 50, 50), colors::green, colors::white);
        text(p, QRectF(r.left() + 76, r.top(), 124, r.height()), QStringLiteral("Inkfox"), 28, colors::green, true, Qt::AlignLeft | Qt::AlignVCenter);
    });
    addPair("loginon.png", "loginonpressed.png", 300, 44, face(colors::green, 8));
    addPair("loginin.png", "logininpressed.png", 80, 30, face(colors::green));
    addPair("tianlu.png", "tianlupressed.png", 300, 44, lightFace(8));
    addPair("tucaocancel.png", "tucaocancelpressed.png", 80, 30, face(QColor(160, 160, 160)));
    add("textfieldbackground", 150, 30, [](QPainter& p, const QRectF& r) { panel(p, r, colors::white, QColor(190, 190, 190), 4); });
    addPair("buttonback", "buttonback_pressed", 100, 40, [](QPainter& p, const QRectF& r, bool pressed) {
        p.fillRect(r, pressed ? QColor(236, 246, 220) : colors::white);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), colors::lightGrey);
    });
    add("vip_pay", 60, 60, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::gold);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        icon(p, r.adjusted(14, 14, -14, -14), Icon::Crown, colors::white);
    });
    add("coin_pay", 60, 60, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::orange);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        icon(p, r.adjusted(12, 12, -12, -12), Icon::Coin, colors::white);
    });
    // A bordered row with a blue coin icon, 24 px across, at its left; the rest is left blank.
    add("alix_pay", 499, 40, [](QPainter& p, const QRectF& r) {
        panel(p, r, colors::white, QColor(200, 200, 200), 6);
        icon(p, QRectF(r.left() + 12, r.top() + 8, 24, 24), Icon::Coin, QColor(30, 130, 210));
    });
    addPair("vippayment", "vippayment_pressed", 133, 35, face(colors::gold));
    addPair("mohubipayment", "mohubipayment_pressed", 133, 35, face(colors::orange));

    // Shelf and downloads.
    addPair("bookshelf_buttonbackground.png", "bookshelf_buttonbackgroundpressed.png", 54, 31, lightFace(6));
    addPair("bookshelfbuttton_background.png", "bookshelfbuttton_backgroundpressed.png", 54, 31, lightFace(6));
    // The icon alone, with no face: green, or dark green when pressed.
    addPair("bookshelfsyn.png", "bookshelfsynpressed.png", 30, 26, [](QPainter& p, const QRectF& r, bool pressed) {
        icon(p, r, Icon::Sync, pressed ? colors::darkGreen : colors::green);
    });
    addPair("downloadeditbackground.png", "downloadeditbackgroundpressed.png", 50, 28, lightFace(6));
    addPair("allstartandsuspend.png", "allstartandsuspendpressed.png", 100, 28, lightFace(6));
    addPair("btnedit.png", "btneditpressed.png", 50, 28, labelled(QStringLiteral("编辑"), colors::white, colors::ink));
    addPair("btncancel.png", "btncancelpressed.png", 50, 28, labelled(QStringLiteral("取消"), colors::lightGreen, colors::darkGreen));
    add("delete.png", 46, 25, [](QPainter& p, const QRectF& r) { button(p, r, colors::red, false, 5); });
    // The four covers differ only in icon and colour; each colour carries alpha 220.
    add("downloadcoverdown.png", 50, 50, downloadCover(Icon::ArrowDown, QColor(102, 160, 1, 220)));
    add("downloadcoverstart.png", 50, 50, downloadCover(Icon::Play, QColor(102, 160, 1, 220)));
    add("downloadcoversuspend.png", 50, 50, downloadCover(Icon::Pause, QColor(245, 140, 30, 220)));
    add("downloadcoverwait.png", 50, 50, downloadCover(Icon::Clock, QColor(120, 120, 120, 220)));
    const QColor dots[] = { colors::green, colors::orange, colors::white };
    const char* const dotNames[] = { "downloadgreen.png", "downloadorange.png", "downloadwhite.png" };
    for (int i = 0; i < 3; ++i) {
        // The half-pixel inset puts the 1-px grey stroke on pixel centres inside the 8 x 8
        // picture. Each lambda captures its colour by value.
        add(dotNames[i], 8, 8, [c = dots[i]](QPainter& p, const QRectF& r) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(150, 150, 150), 1));
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        });
    }

    // Reader.
    add("readcomicupbackground2.png", 1024, 70, band(QColor(20, 20, 20, 230), QColor(40, 40, 40, 215)));
    add("readcomicdownbackground2.png", 1024, 50, band(QColor(40, 40, 40, 215), QColor(20, 20, 20, 230)));
    add("readcomicupbackground.png", 512, 50, band(QColor(122, 178, 20), QColor(86, 140, 0), colors::darkGreen));
    // The reader's tool buttons all use toolButton. The 80 x 50 ones get a 25-px icon over a 20-px
    // label row.
    addPair("readcomicback.png", "readcomicback_pressed.png", 60, 60, toolButton(Icon::Back, QStringLiteral("返回")));
    addPair("ktablelayout.png", "ktablelayoutpressed.png", 67, 70, toolButton(Icon::List, QStringLiteral("目录")));
    addPair("bookshelfreadhorizontal.png", "bookshelfreadhorizontalpressed.png", 80, 50, toolButton(Icon::Landscape, QStringLiteral("横屏")));
    addPair("bookshelfupright.png", "bookshelfuprightpressed.png", 80, 50, toolButton(Icon::Portrait, QStringLiteral("竖屏")));
    addPair("bookshelfreadhorizontallum.png", "bookshelfreadhorizontallumpressed.png", 80, 50, toolButton(Icon::Sun, QStringLiteral("亮度")));
    addPair("bookshelfreadhorizontaladdmark.png", "bookshelfreadhorizontaladdmarkpressed.png", 80, 50, toolButton(Icon::BookmarkAdd, QStringLiteral("加书签")));
    addPair("bookshelfreadhorizontalmymark.png", "bookshelfreadhorizontalmymarkpressed.png", 80, 50, toolButton(Icon::Bookmark, QStringLiteral("书签")));
    addPair("bookshelfreadhelp.png", "bookshelfreadhelppressed.png", 80, 50, toolButton(Icon::Help, QStringLiteral("帮助")));
    addPair("tucao.png", "tucaopressed.png", 56, 56, [](QPainter& p, const QRectF& r, bool pressed) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors::white, 2));
        p.setBrush(pressed ? colors::darkGreen : colors::green);
        // The holder's caption (right, top) and the page's comment count
        // (right, bottom) are labels over it; a small bubble fills its left.
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        // The icon box is in absolute coordinates. main always passes a rect at (0,0), so it lands
        // at x 6 to 22 and y 19 to 35 of the 56 x 56 picture.
        icon(p, QRectF(6, 19, 16, 16), Icon::Comment, colors::white);
    });
    const struct {
        const char* name;
        Icon kind;
    } menu[] = { { "tucaoshow", Icon::Eye }, { "tucaohide", Icon::EyeOff }, { "tucaouppage", Icon::PageUp },
        { "tucaodownpage", Icon::PageDown }, { "tucaostart", Icon::Play }, { "tucaosuspend", Icon::Pause },
        { "tucaoedit", Icon::Pencil }, { "tucaosucceed", Icon::Check }, { "tucaodelete", Icon::Trash },
        { "tucaorefurbish", Icon::Undo }, { "tucaomove", Icon::Move }, { "tucaotruncation", Icon::Resize } };
    // ".png" is appended here, so fileOf leaves these names alone. The pressed name puts "pressed"
    // before the extension, as in tucaoshowpressed.png.
    for (const auto& m : menu)
        addPair(QString::fromLatin1(m.name) + ".png", QString::fromLatin1(m.name) + "pressed.png", 50, 50, commentMenuButton(m.kind));
    add("tucaomessageimage.png", 289, 21, [](QPainter& p, const QRectF& r) {
        QPainterPath strip;
        // The rounded rect reaches 10 px past the left edge and 10 px below the bottom. The clip
        // to r cuts those parts off, so only the top-right corner shows rounded. The clip stays
        // set on the painter, which main ends right after this call.
        strip.addRoundedRect(r.adjusted(-10, 0, 0, 10), 10, 10);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.setClipRect(r);
        p.drawPath(strip);
    });
    // Help cards: each passes an icon and a text to scenes::hint over the whole picture.
    add("readhelpzoom.png", 391, 131, [](QPainter& p, const QRectF& r) { scenes::hint(p, r, Icon::Zoom, QStringLiteral("双击页面放大，再次双击还原")); });
    add("readhelpup.png", 230, 155, [](QPainter& p, const QRectF& r) { scenes::hint(p, r, Icon::Tap, QStringLiteral("轻点页面，显示或隐藏菜单")); });
    // The help's closing button and a card beside it share this picture:
    // the words are the button's title, so the card does not repeat them.
    add("readhelpBtn.png", 373, 155, [](QPainter& p, const QRectF& r) { scenes::hint(p, r, Icon::Check, QString()); });
    add("readhelptucao.png", 280, 187, [](QPainter& p, const QRectF& r) {
        // The card keeps clear of the lower right, where the page-comment
        // menu's holder lies under the help in both orientations, and an
        // arrow points there.
        scenes::hint(p, QRectF(r.left(), r.top(), 205, 125), Icon::Comment, QStringLiteral("点这里打开吐槽菜单"));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The coordinates are absolute, since r starts at (0,0). The shaft runs from (175,112) to
        // the tip at (223,154). Two short strokes from the tip, 17 px back to the left and 17 px
        // up, form the arrowhead.
        const QPointF tip(223, 154);
        p.drawLine(QPointF(175, 112), tip);
        p.drawLine(tip, tip + QPointF(-17, -1));
        p.drawLine(tip, tip + QPointF(-3, -17));
    });
    add("readhelpdowntucao.png", 475, 175, [](QPainter& p, const QRectF& r) { scenes::hint(p, r, Icon::Move, QStringLiteral("拖动吐槽框到想放的位置，松手即可")); });
    // Draws nothing: main's transparent fill is all the picture holds.
    add("transparent.png", 16, 16, [](QPainter&, const QRectF&) { });

    // Settings and brightness.
    add("settingupbackground.png", 539, 45, band(QColor(250, 250, 250), QColor(232, 232, 232), colors::lightGrey));
    // settingback and settingcomplete are the same green face under two names.
    add("settingback.png", 54, 31, [](QPainter& p, const QRectF& r) { button(p, r, colors::green, false, 6); });
    add("settingcomplete.png", 54, 31, [](QPainter& p, const QRectF& r) { button(p, r, colors::green, false, 6); });
    // Each pair of switch pictures shares the size, so the on and off states swap in place.
    add("settingon.png", 78, 28, switchFace(true, QStringLiteral("开")));
    add("settingoff.png", 78, 28, switchFace(false, QStringLiteral("关")));
    add("settinglumright.png", 78, 28, switchFace(true, QStringLiteral("自动")));
    add("settinglumleft.png", 78, 28, switchFace(false, QStringLiteral("手动")));
    // The plain sun is inset 5 and 4 px (18 x 18 in a 28 x 26 picture), while the high one fills
    // the whole picture.
    add("settinglum.png", 28, 26, [](QPainter& p, const QRectF& r) { haloedIcon(p, r.adjusted(5, 4, -5, -4), Icon::Sun); });
    add("settinglumhigh.png", 28, 26, [](QPainter& p, const QRectF& r) { haloedIcon(p, r, Icon::Sun); });
    add("luminanceimagebackground.png", 351, 69, [](QPainter& p, const QRectF& r) { panel(p, r, QColor(0, 0, 0, 170), QColor(255, 255, 255, 90), 12); });

    // Pull-to-refresh and the shared views.
    add("blueArrow.png", 30, 55, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors::green, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A vertical 5-px shaft from 4 px below the top to 5 px above the bottom. The polyline
        // makes a V-shaped head ending at the shaft's lower end.
        p.drawLine(QPointF(r.center().x(), r.top() + 4), QPointF(r.center().x(), r.bottom() - 5));
        p.drawPolyline(QPolygonF({ QPointF(r.left() + 5, r.bottom() - 17), QPointF(r.center().x(), r.bottom() - 5),
            QPointF(r.right() - 5, r.bottom() - 17) }));
    });
    add("inkfoxsymbol_green.png", 26, 32, [](QPainter& p, const QRectF& r) { fox(p, r.adjusted(0, 3, 0, -3), colors::green, colors::white); });
    // Two grey ellipses are drawn first, then the fox over them in a square as wide as the picture
    // minus 8 (51 px).
    add("greyinkfig.png", 59, 77, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(QRectF(r.left() + 8, r.top() + 34, r.width() - 16, 42));
        p.drawEllipse(QRectF(r.right() - 20, r.top() + 44, 18, 30));
        fox(p, QRectF(r.left() + 4, r.top(), r.width() - 8, r.width() - 8), QColor(176, 176, 176), QColor(226, 226, 226));
    });
}

// Keeps the committed files small: a picture of at most 256 colours is
// stored with a palette (exactly the same pixels).
QImage compact(const QImage& image)
{
    // Counting stops as soon as a 257th colour appears, and the plain ARGB32 copy is returned, so
    // a picture with many colours is not scanned to the end.
    QSet<QRgb> colours;
    // Pixels are compared in unpremultiplied ARGB32, so each table entry holds a pixel's full
    // colour together with its alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            colours.insert(line[x]);
            if (colours.size() > 256)
                return argb;
        }
    }
    // Every pixel's value is in the table, so each pixel maps to an exact entry. ThresholdDither
    // does no error diffusion, so no pixel is shifted to a neighbouring colour.
    const QList<QRgb> table(colours.cbegin(), colours.cend());
    return argb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

} // namespace

int main(int argc, char* argv[])
{
    // Created before any painting, because drawing text with QPainter needs a QGuiApplication for
    // its fonts.
    QGuiApplication app(argc, argv);
    // The exit code is 2 for wrong usage, 1 if any picture, duplicate or the qrc failed, and 0
    // when everything was written.
    if (argc < 2) {
        QTextStream(stderr) << "usage: inkfox_imagegen <assets folder>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath creates the images folder under the given folder, and the given folder itself if
    // needed. It also succeeds when both already exist.
    if (!out.mkpath(QStringLiteral("images"))) {
        QTextStream(stderr) << "cannot create " << out.filePath("images") << "\n";
        return 1;
    }
    buildCatalogue();

    // The resource file is built in memory and written once, after every picture. Each path in it
    // is relative to the given folder.
    QString qrc;
    QTextStream rc(&qrc);
    rc << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    int failures = 0;
    QStringList seen;
    for (const Item& item : g_items) {
        // A file name met a second time is reported and counted as a failure. The first entry's
        // picture is kept, and the name is listed in the qrc only once.
        if (seen.contains(item.file)) {
            QTextStream(stderr) << "drawn twice: " << item.file << "\n";
            ++failures;
            continue;
        }
        seen << item.file;
        // Every picture starts fully transparent, so anything a draw function leaves untouched
        // stays clear in a PNG.
        QImage image(item.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            item.draw(p, QRectF(QPointF(0, 0), QSizeF(item.size)));
        }
        // The file name alone decides the format. A ".jpg" is flattened to RGB32, since JPEG holds
        // no alpha, and saved at quality 82. Anything else is saved as PNG after compact.
        const bool jpeg = item.file.endsWith(QLatin1String(".jpg"));
        const QString path = out.filePath(QStringLiteral("images/") + item.file);
        QSaveFile file(path);
        // QSaveFile writes to a temporary file, and commit replaces the target only at the end.
        // The && chain stops at the first failing step, so an open or save failure skips commit
        // and any existing file is left as it was.
        const bool ok = file.open(QIODevice::WriteOnly)
            && (jpeg ? image.convertToFormat(QImage::Format_RGB32).save(&file, "JPG", 82)
                     : compact(image).save(&file, "PNG"))
            && file.commit();
        if (!ok) {
            QTextStream(stderr) << "could not write " << path << "\n";
            ++failures;
        }
        // The file is listed even when writing it failed, so the qrc names every distinct
        // catalogue entry.
        rc << "    <file>images/" << item.file << "</file>\n";
    }
    rc << "</qresource>\n</RCC>\n";
    QSaveFile qrcFile(out.filePath(QStringLiteral("images.qrc")));
    // A failure here is counted toward the exit code but prints no message.
    if (!qrcFile.open(QIODevice::WriteOnly) || qrcFile.write(qrc.toUtf8()) < 0 || !qrcFile.commit())
        ++failures;
    // The count is g_items.size(), which includes any entry skipped as drawn twice.
    QTextStream(stdout) << g_items.size() << " pictures written to " << out.filePath("images") << "\n";
    return failures ? 1 : 0;
}
