#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform::Fonts {

namespace {

// The faces of every text, in the order a character is looked up in them.
// The emoji face has to come before any face that holds emoji of its own as
// black outlines (DejaVu Sans draws faces, animals and hearts that way), so
// it follows the Latin face straight away. That needs a Latin face without
// emoji glyphs: the colour face also holds digits, "#", "*" and the space
// (for its keycaps), and as the first face found it would draw them. Where
// no such Latin face is installed, the emoji face goes last, as the lesser
// harm.
const QStringList& families()
{
    static const QStringList list = [] {
        const QStringList installed = QFontDatabase::families();
        const bool plainLatinFace = installed.contains(QStringLiteral("Helvetica"))
            || installed.contains(QStringLiteral("Liberation Sans"));
        if (plainLatinFace)
            return QStringList { QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"),
                QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans"),
                QStringLiteral("WenQuanYi Micro Hei") };
        return QStringList { QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Color Emoji") };
    }();
    return list;
}

QFont make(qreal size, bool bold)
{
    QFont font;
    font.setFamilies(families());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setBold(bold);
    return font;
}

} // namespace

QFont helvetica(qreal size)
{
    return make(size, false);
}

QFont helveticaBold(qreal size)
{
    return make(size, true);
}

QFont systemFont(qreal size)
{
    return make(size, false);
}

QFont boldSystemFont(qreal size)
{
    return make(size, true);
}

QFont labelFont()
{
    return make(17, false);
}

QFont named(const QString& name, qreal size)
{
    return make(size, name.endsWith(QLatin1String("-Bold"), Qt::CaseInsensitive));
}

} // namespace platform::Fonts
