#pragma once

#include "model/VEXOCommentInfoDTO.h"
#include "platform/TableViewCell.h"

#include <QRect>

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
}

// One row of the comment list: the writer's face, nickname, level mark and
// time, the comment, its reply count, a reply button and up to two replies
// inline. The row's height counts exactly what it shows.
class VEXOCommentaryCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString reuseIdentifier() { return QStringLiteral("commentCell"); }
    explicit VEXOCommentaryCell(QWidget* parent = nullptr);

    // Fills the row for the comment; `listWidth` places the reply button,
    // `tableWidth` the bottom line.
    void setComment(const VEXOCommentDetailInfoDTO& comment, int listWidth, int tableWidth);
    // The height of the row that shows the comment.
    static int rowHeight(const VEXOCommentDetailInfoDTO& comment);
    // The inline replies a row shows: the first two.
    static QList<VEXOCommentReplyInfoDTO> shownReplies(const VEXOCommentDetailInfoDTO& comment);

    platform::ImageButton* replyButton() const { return m_replyButton; }

signals:
    // The reply button of the row was tapped.
    void replyTapped(VEXOCommentaryCell* cell);

private:
    struct ReplyViews {
        platform::Label* nickname = nullptr;
        platform::ImageView* mark = nullptr;
        platform::Label* time = nullptr;
        platform::Label* text = nullptr;
    };
    ReplyViews makeReplyViews(int nicknameTag, int markTag, int timeTag, int textTag, const QColor& nicknameColour,
        int timeSize);
    // Lays one inline reply from `top` in the block; returns its text's bottom.
    int layoutReply(const ReplyViews& views, const VEXOCommentReplyInfoDTO& reply, int top);

    platform::ImageView* m_faceFrame = nullptr;
    platform::RemoteImageView* m_face = nullptr;
    platform::Label* m_nickname = nullptr;
    platform::ImageView* m_mark = nullptr;
    platform::Label* m_time = nullptr;
    platform::Label* m_text = nullptr;
    platform::Label* m_replyCount = nullptr;
    platform::ImageButton* m_replyButton = nullptr;
    platform::ImageView* m_block = nullptr;
    ReplyViews m_first;
    platform::ImageView* m_divider = nullptr;
    ReplyViews m_second;
    platform::ImageView* m_bottomLine = nullptr;
};
