#include "comic/VEXOCommentText.h"

#include "common/VEXOUtility.h"
#include "platform/Fonts.h"

#include <QStringList>
#include <QtMath>
#include <QTimeZone>

#include <cstdint>

namespace {

QString withoutBlankRuns(const QString& text)
{
    // Blank lines (empty or of spaces) at the start and the end go; a run of
    // them in between becomes one empty line. A text of nothing but line
    // breaks would otherwise be measured and drawn as thousands of points of
    // empty bubble.
    const QStringList lines = text.split(u'\n');
    QStringList kept;
    kept.reserve(lines.size());
    bool blankBefore = false;
    for (const QString& line : lines) {
        const bool blank = line.trimmed().isEmpty();
        if (blank) {
            blankBefore = !kept.isEmpty();
            continue;
        }
        if (blankBefore)
            kept.append(QString());
        blankBefore = false;
        kept.append(line);
    }
    return kept.join(u'\n');
}

} // namespace

QString VEXOCommentText::timeAgo(const QDateTime& created, const QDateTime& now)
{
    // A time after `now` (a server's clock ahead, or a wrong time) is no
    // "long ago" of some date to come: it has only just been written.
    if (created > now)
        return QStringLiteral("刚刚");
    const auto d = std::uint64_t(now.toSecsSinceEpoch() - created.toSecsSinceEpoch());
    if (d < 60)
        return QStringLiteral("%1秒前").arg(d);
    if (d < 3600)
        return QStringLiteral("%1分钟前").arg(d / 60);
    if (d < 86400)
        return QStringLiteral("%1小时前").arg(d / 3600);
    if (d < 604800)
        return QStringLiteral("%1天前").arg(d / 86400);
    if (d < 2592000)
        return QStringLiteral("%1周前").arg(d / 604800);
    if (d < 31536000)
        return QStringLiteral("%1月前").arg(d / 2592000);
    if (d < 94608000)
        return QStringLiteral("%1年前").arg(d / 31536000);
    return QStringLiteral("很久以前 %1")
        .arg(created.toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("yyyy/MM/dd")));
}

QString VEXOCommentText::timeAgo(const QDateTime& created)
{
    return timeAgo(created, QDateTime::currentDateTimeUtc());
}

QString VEXOCommentText::levelMarkImage(int group, int level)
{
    if (group == 0)
        return QString();
    const int shown = (level >= 1 && level <= 5) ? level : 6;
    return (group == 1 ? QStringLiteral("vip%1.png") : QStringLiteral("grayvip%1.png")).arg(shown);
}

QString VEXOCommentText::shownText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            shown.append(c);
            shown.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate())
            continue;
        if (u == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            shown.append(u'\n');
        } else if (u == u'\n' || u == 0x2028 || u == 0x2029 || u == 0x0085) {
            shown.append(u'\n');
        } else if (u == u'\t') {
            shown.append(u' ');
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF) {
            continue;
        } else {
            shown.append(c);
        }
    }
    return withoutBlankRuns(shown);
}

QSize VEXOCommentText::nicknameSize(const QString& nickname, int widest)
{
    // Measured on one line: wrapped at its width a long name would be as
    // tall as its lines while the label shows only one of them.
    const QString line = QString(nickname).replace(u'\n', u' ');
    const QSizeF one = VEXOUtility::heightForText(line, platform::Fonts::helveticaBold(13),
        platform::LineBreakMode::TruncateTail, 100000);
    return QSize(qCeil(qMin(one.width(), qreal(widest))), qCeil(one.height()));
}

int VEXOCommentText::nicknameRoom(int x, int end, int after)
{
    // The row's free room goes to the name: cut at 150 points it ended in
    // "..." with the line half empty.
    return qMax(kNicknameWidest, end - x - after);
}
