/*
 * Lays out one row of the comment list: the avatar in its frame, the nickname, the level mark and
 * time after it, the comment text, the reply count, the reply button, and up to two inline replies
 * in a bubble. The constructor creates every child view once, tagged. setComment fills and places
 * them for each comment and hides the reply views it does not use. rowHeight estimates the row's
 * height from the same text measurements. Every text goes through VEXOCommentText::shownText
 * before it is measured or set, so the measured size fits the drawn text.
 */
#include "comic/VEXOCommentaryCell.h"

#include "comic/VEXOCommentText.h"
#include "common/VEXOCountText.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewTag.h"

#include <QtMath>

namespace {

// Nicknames of comments and of the second reply are green; times, texts and the first reply's
// nickname are grey.
const QColor kGreen(102, 140, 1);
const QColor kGrey(148, 148, 148);
// Width of the reply bubble; reply nicknames get their room inside it.
constexpr int kBlockWidth = 547;

// Measures bold text wrapped at `width` and rounds up to whole points, so a fractional height
// never cuts off the last line.
QSize textSize(const QString& text, int fontSize, int width)
{
    const QSizeF s = VEXOUtility::heightForText(text, platform::Fonts::helveticaBold(fontSize),
        platform::LineBreakMode::TruncateTail, width);
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

QSize nicknameSize(const QString& nickname, int widest = VEXOCommentText::kNicknameWidest)
{
    return VEXOCommentText::nicknameSize(nickname, widest);
}
// Comment text wraps at 419 points in 13; the reply count gets 100 points in 12.
QSize commentSize(const QString& text) { return textSize(text, 13, 419); }
QSize replyCountSize(int count) { return textSize(VEXOCountText::replyCount(count), 12, 100); }
// Inline reply texts are measured in the font they are drawn in.
QSize replyTextSize(const QString& text) { return textSize(text, 12, 517); }

QString shown(const QString& text)
{
    return VEXOCommentText::shownText(text);
}

// Only the name line and the text; blockHeight adds the gaps layoutReply leaves around them.
int replyHeight(const VEXOCommentReplyInfoDTO& r)
{
    return nicknameSize(shown(r.replyNickname())).height() + replyTextSize(shown(r.replyContent())).height();
}

// One reply: layoutReply starts at 10 and puts the text 10 below the name, so it ends at n+t+20,
// and 40 leaves 20 below. Two: the divider (1 point) sits 10 below the first reply and the second
// starts 10 below it, so it ends at the sum+51, and 71 again leaves 20.
int blockHeight(const QList<VEXOCommentReplyInfoDTO>& shown)
{
    if (shown.isEmpty())
        return 0;
    if (shown.size() == 1)
        return replyHeight(shown.at(0)) + 40;
    return replyHeight(shown.at(0)) + replyHeight(shown.at(1)) + 71;
}

// Reparents the shared-style label and sets its colour, its line count (0 lets the text wrap),
// left alignment and tag.
platform::Label* makeLabel(platform::Label* label, QWidget* parent, int tag, const QColor& colour, int lines)
{
    label->setParent(parent);
    label->setTextColor(colour);
    label->setNumberOfLines(lines);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::setTag(label, tag);
    return label;
}

// Any size other than 11 or 12 gets the 13-point label.
platform::Label* boldLabel(int size)
{
    switch (size) {
    case 11:
        return VEXOGetLabel::getNomalLabel_11();
    case 12:
        return VEXOGetLabel::getNomalLabel_12();
    default:
        return VEXOGetLabel::getNomalLabel_13();
    }
}

// An empty name leaves the image unset; tag 0 sets no tag.
platform::ImageView* imageView(QWidget* parent, int tag, const QString& name)
{
    auto* view = new platform::ImageView(parent);
    if (!name.isEmpty())
        view->setImageNamed(name);
    if (tag)
        platform::setTag(view, tag);
    return view;
}

// Places a level mark after `after`, `gap` points to its right; hidden for
// group 0. Returns whether it shows.
bool placeMark(platform::ImageView* mark, const QRect& after, int gap, int group, int level)
{
    const QString image = VEXOCommentText::levelMarkImage(group, level);
    mark->setVisible(!image.isEmpty());
    if (image.isEmpty())
        return false;
    mark->setImageNamed(image);
    // QRect::right() is inclusive, so +1 is the first point past the name; the 25×11 mark sits 3
    // points below the name's top.
    mark->setGeometry(after.right() + 1 + gap, after.top() + 3, 25, 11);
    return true;
}

// QRect's right and bottom are one less than x+width and y+height; +1 gives the first point beyond
// the widget.
int rightEdge(const QWidget* w) { return w->geometry().right() + 1; }
int bottomEdge(const QWidget* w) { return w->geometry().bottom() + 1; }

} // namespace

VEXOCommentaryCell::VEXOCommentaryCell(QWidget* parent)
    : platform::TableViewCell(reuseIdentifier(), parent)
{
    setSelectionStyle(SelectionStyle::Gray);
    QWidget* content = contentView();
    content->setAutoFillBackground(false);
    m_faceFrame = imageView(content, 33334, QStringLiteral("userheadbackground.png"));
    m_faceFrame->setGeometry(25, 20, 54, 54);
    m_face = new platform::RemoteImageView(content);
    platform::setTag(m_face, 3334);
    m_face->setGeometry(27, 22, 50, 50);
    m_nickname = makeLabel(boldLabel(13), content, 3336, kGreen, 1);
    m_mark = imageView(content, 3335, QString());
    m_time = makeLabel(boldLabel(11), content, 3337, kGrey, 1);
    m_text = makeLabel(boldLabel(13), content, 3338, kGrey, 0);
    m_replyCount = makeLabel(boldLabel(12), content, 3339, kGrey, 1);
    m_replyButton = new platform::ImageButton(content);
    platform::setTag(m_replyButton, 3340);
    m_replyButton->setBackgroundImageNamed(QStringLiteral("replybtn"));
    m_replyButton->setBackgroundImageNamed(QStringLiteral("replybtn_pressed"), platform::ImageButton::State::Highlighted);
    m_replyButton->setFont(platform::Fonts::helvetica(13));
    connect(m_replyButton, &QAbstractButton::clicked, this, [this]() { emit replyTapped(this); });
    m_block = imageView(content, 3341, QStringLiteral("replyqipao1.png"));
    // makeReplyViews parents into m_block, so the bubble must exist first. The first reply has a
    // grey name and an 11-point time; the second has a green name and a 13-point time.
    m_first = makeReplyViews(3342, 3343, 3344, 3345, kGrey, 13);
    m_divider = imageView(m_block, 3351, QStringLiteral("replyline"));
    m_second = makeReplyViews(3347, 3348, 3349, 3350, kGreen, 11);
    m_bottomLine = imageView(content, 3346, QStringLiteral("replyline"));
}

VEXOCommentaryCell::ReplyViews VEXOCommentaryCell::makeReplyViews(int nicknameTag, int markTag, int timeTag,
    int textTag, const QColor& nicknameColour, int timeSize)
{
    ReplyViews v;
    v.nickname = makeLabel(boldLabel(13), m_block, nicknameTag, nicknameColour, 1);
    v.mark = imageView(m_block, markTag, QString());
    v.time = makeLabel(boldLabel(timeSize), m_block, timeTag, kGrey, 1);
    v.text = makeLabel(boldLabel(12), m_block, textTag, kGrey, 0);
    return v;
}

// At most the first two replies; a shorter list yields fewer.
QList<VEXOCommentReplyInfoDTO> VEXOCommentaryCell::shownReplies(const VEXOCommentDetailInfoDTO& comment)
{
    return comment.commentReply().mid(0, 2);
}

// The top part is at least 74, the face frame's bottom (20 + 54). For example, a 16-point name and
// 32 points of text give max(74, 88) = 88. A 15-point reply count then makes 88+10+15+20 = 133,
// plus 15 and the bubble when there are replies.
int VEXOCommentaryCell::rowHeight(const VEXOCommentDetailInfoDTO& comment)
{
    const int top = qMax(74, nicknameSize(shown(comment.commentNickname())).height()
            + commentSize(shown(comment.commentContent_filter())).height() + 40);
    int height = top + 10 + replyCountSize(comment.commentTotal_reply()).height() + 20;
    const QList<VEXOCommentReplyInfoDTO> shown = shownReplies(comment);
    if (!shown.isEmpty())
        height += 15 + blockHeight(shown);
    return height;
}

int VEXOCommentaryCell::layoutReply(const ReplyViews& v, const VEXOCommentReplyInfoDTO& reply, int top)
{
    const QString nickname = shown(reply.replyNickname());
    v.nickname->setText(nickname);
    // After the name: the mark (10 + 25) and the time (15 + 150), inside
    // the block's right edge.
    const bool hasMark = !VEXOCommentText::levelMarkImage(reply.replyGroup_user(), reply.replyLevel()).isEmpty();
    // The line runs from 10 to 10 before the bubble's right edge. With no mark, the room is
    // max(150, 537−10−165) = 362.
    const int room = VEXOCommentText::nicknameRoom(10, kBlockWidth - 10, (hasMark ? 10 + 25 : 0) + 15 + 150);
    v.nickname->setGeometry(QRect(QPoint(10, top), nicknameSize(nickname, room)));
    const bool marked = placeMark(v.mark, v.nickname->geometry(), 10, reply.replyGroup_user(), reply.replyLevel());
    // The time follows the mark when it shows, else the name.
    const int timeX = (marked ? rightEdge(v.mark) : rightEdge(v.nickname)) + 15;
    v.time->setText(VEXOCommentText::timeAgo(reply.replyCreate_time()));
    v.time->setGeometry(timeX, top, 150, 20);
    const QString text = shown(reply.replyContent());
    v.text->setText(text);
    // Reply text is indented 15 and starts 10 below the name.
    v.text->setGeometry(QRect(QPoint(15, bottomEdge(v.nickname) + 10), replyTextSize(text)));
    return bottomEdge(v.text);
}

void VEXOCommentaryCell::setComment(const VEXOCommentDetailInfoDTO& comment, int listWidth, int tableWidth)
{
    m_face->setImageUrl(comment.commentFace(), QStringLiteral("dcoverdefault.png"));

    const QString nickname = shown(comment.commentNickname());
    m_nickname->setText(nickname);
    const int group = comment.commentGroup_user();
    // After the name, up to the reply button: the mark and the time, whose
    // gaps and widths depend on the group (below).
    const bool hasMark = !VEXOCommentText::levelMarkImage(group, comment.commentLevel()).isEmpty();
    // Room kept after the name: 160 with no mark, 185 for group 1, 195 for other groups. These
    // match the gaps and widths the time gets below.
    const int after = !hasMark ? 10 + 150 : group == 1 ? 10 + 25 + 20 + 130 : 5 + 25 + 15 + 150;
    const int nicknameX = rightEdge(m_faceFrame) + 10;
    // The line ends 10 before the reply button at listWidth−115. With listWidth 640, the name
    // starts at 89 (frame edge 79 + 10), and its room is max(150, 640−125−89−160) = 266.
    const int room = VEXOCommentText::nicknameRoom(nicknameX, listWidth - 115 - 10, after);
    m_nickname->setGeometry(QRect(QPoint(nicknameX, 20), nicknameSize(nickname, room)));
    const bool marked = placeMark(m_mark, m_nickname->geometry(), group == 1 ? 10 : 5, group, comment.commentLevel());
    m_time->setText(VEXOCommentText::timeAgo(comment.commentCreate_time()));
    if (!marked)
        m_time->setGeometry(rightEdge(m_nickname) + 10, m_nickname->y(), 150, m_nickname->height());
    else if (group == 1)
        m_time->setGeometry(rightEdge(m_mark) + 20, m_nickname->y(), 130, m_nickname->height());
    else
        m_time->setGeometry(rightEdge(m_mark) + 15, m_nickname->y(), 150, m_nickname->height());

    const QString text = shown(comment.commentContent_filter());
    m_text->setText(text);
    m_text->setGeometry(QRect(QPoint(m_nickname->x(), bottomEdge(m_nickname) + 10), commentSize(text)));

    const QString count = VEXOCountText::replyCount(comment.commentTotal_reply());
    m_replyCount->setText(count);
    // The count goes 10 below the lower of the face frame and the comment text.
    m_replyCount->setGeometry(QRect(QPoint(25, qMax(bottomEdge(m_faceFrame), bottomEdge(m_text)) + 10),
        replyCountSize(comment.commentTotal_reply())));
    m_replyButton->setGeometry(listWidth - 115, 20, 50, 25);

    const QList<VEXOCommentReplyInfoDTO> shown = shownReplies(comment);
    m_block->setVisible(!shown.isEmpty());
    if (!shown.isEmpty()) {
        m_block->setGeometry(25, bottomEdge(m_replyCount) + 15, kBlockWidth, blockHeight(shown));
        const int firstBottom = layoutReply(m_first, shown.at(0), 10);
        const bool two = shown.size() == 2;
        // The divider and the second reply's views show only when there are two replies.
        for (QWidget* w : { static_cast<QWidget*>(m_divider), static_cast<QWidget*>(m_second.nickname),
                 static_cast<QWidget*>(m_second.time), static_cast<QWidget*>(m_second.text) })
            w->setVisible(two);
        // With one reply the second mark stays hidden; with two, placeMark in layoutReply shows it
        // again for a nonzero group.
        m_second.mark->setVisible(false);
        if (two) {
            m_divider->setGeometry(0, firstBottom + 10, kBlockWidth, 1);
            layoutReply(m_second, shown.at(1), bottomEdge(m_divider) + 10);
        }
    }
    // The bottom line takes the row's last point and spans the whole table width.
    const int height = rowHeight(comment);
    m_bottomLine->setGeometry(0, height - 1, tableWidth, 1);
}
