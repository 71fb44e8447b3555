#include "platform/Fonts.h"

#include <QStringList>

namespace platform::Fonts {

namespace {

QFont make(qreal size, bool bold)
{
    QFont font;
    // Latin faces first, then the CJK face for everything they lack, then
    // the colour emoji face for the emoji no face before it draws. It
    // comes last: it also holds digits, "#" and "*" (for the keycaps),
    // which must stay in the Latin face.
    font.setFamilies({ QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Color Emoji") });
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
