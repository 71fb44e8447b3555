/*
 * Shows one comment and its replies in a panel that slides in from the right, with the comment as
 * the table header and each reply as one row. After construction the owner calls
 * commentrayReplyDetailToOrientation to place the bar, buttons and table. The first show then
 * slides the panel in and asks the reply service for one page; its answer fills m_showReplyList,
 * builds the header once and reloads the table. Row heights come from rowHeightOf, which uses the
 * same sizes ReplyCell::setReply lays out. The reply button opens a compose panel on the parent
 * widget, found again by its tag, and every close runs through slideOut and then removeSelfView.
 */
#include "comic/VEXOCommentaryReplyDetailView.h"

#include "comic/VEXOCommentText.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "model/VEXOReplyValue.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/Gestures.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "service/VEXOComicRepleListService.h"

#include <QDebug>
#include <QPointer>
#include <QShowEvent>
#include <QtMath>

namespace {

constexpr int kBarHeight = 70;
const QColor kGreen(102, 140, 1);
const QColor kGrey(148, 148, 148);
// Tag of the compose panel on the parent widget. Finding a widget with it is how createRootComment
// refuses a second panel, and how layout and removal find the open one.
constexpr int kComposeTag = 955564;

// Measures the text in bold 13 pt at the given width with tail truncation, then rounds both sides
// up so a frame never cuts off a fraction of a pixel: a measured 120.3 × 31.2 becomes 121 × 32.
QSize textSize(const QString& text, int width)
{
    const QSizeF s = VEXOUtility::heightForText(text, platform::Fonts::helveticaBold(13),
        platform::LineBreakMode::TruncateTail, width);
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

// Takes a label already made elsewhere, moves it under `parent` and styles it. A `lines` of 0 lets
// the text wrap over as many lines as it needs, and a tag of 0 leaves the label untagged.
platform::Label* label(platform::Label* made, QWidget* parent, int tag, const QColor& colour, int lines)
{
    made->setParent(parent);
    made->setTextColor(colour);
    made->setNumberOfLines(lines);
    made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (tag)
        platform::setTag(made, tag);
    return made;
}

// Places the level mark, 25 × 11, 10 px past the right edge of `after` and 3 px lower: a nickname
// at x 25 that is 60 wide has right() 84, so the mark goes to x 95. With no image for the group
// and level the mark still exists but stays hidden, and callers test its visibility.
platform::ImageView* mark(QWidget* parent, int tag, const QRect& after, int group, int level)
{
    auto* view = new platform::ImageView(parent);
    if (tag)
        platform::setTag(view, tag);
    const QString image = VEXOCommentText::levelMarkImage(group, level);
    view->setVisible(!image.isEmpty());
    if (!image.isEmpty())
        view->setImageNamed(image);
    view->setGeometry(after.right() + 1 + 10, after.top() + 3, 25, 11);
    return view;
}

// What follows a nickname on its line: the level mark (10 + 25) when there
// is one, and the time (10 + 100).
int followingNickname(int group, int level)
{
    // This gives 145 with a mark and 110 without.
    return (VEXOCommentText::levelMarkImage(group, level).isEmpty() ? 0 : 10 + 25) + 10 + 100;
}

// Must match ReplyCell::setReply. There the text starts at 5 + nickname height + 10 and the line
// sits at nickname height + text height + 40 - 1, so a 16 px nickname and 32 px of text make an 88
// px row. Both use the same 611 width for the text.
int rowHeightOf(const VEXOCommentReplyInfoDTO& r)
{
    return VEXOCommentText::nicknameSize(VEXOCommentText::shownText(r.replyNickname())).height()
        + textSize(VEXOCommentText::shownText(r.replyContent()), 611).height() + 40;
}

// One reply: nickname, mark, time, text and the line under it.
class ReplyCell : public platform::TableViewCell {
public:
    // The reuse identifier here is the one cellForRowAtIndexPath dequeues with.
    ReplyCell()
        : platform::TableViewCell(QStringLiteral("replyCell"))
    {
        setSelectionStyle(SelectionStyle::None);
        setBackgroundColor(Qt::transparent);
    }
    void setReply(const VEXOCommentReplyInfoDTO& r, int tableWidth)
    {
        // A reused cell is rebuilt from nothing: every direct child of the content view is
        // scheduled for deletion before the new reply's views are made.
        for (QWidget* w : contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->deleteLater();
        QWidget* c = contentView();
        auto* nickname = label(VEXOGetLabel::getNomalLabel_13(), c, 44445, kGreen, 1);
        nickname->setText(VEXOCommentText::shownText(r.replyNickname()));
        // The nickname's width is bounded by the room from x 25 to 10 px short of the table width,
        // less what followingNickname says must still fit after it on the line.
        const QSize n = VEXOCommentText::nicknameSize(nickname->text(),
            VEXOCommentText::nicknameRoom(25, tableWidth - 10, followingNickname(r.replyGroup_user(), r.replyLevel())));
        nickname->setGeometry(QRect(QPoint(25, 5), n));
        // The mark reads the nickname's geometry, so it is made only after that geometry is set.
        platform::ImageView* m = mark(c, 44448, nickname->geometry(), r.replyGroup_user(), r.replyLevel());
        auto* time = label(VEXOGetLabel::getNomalLabel_11(), c, 44447, kGrey, 1);
        time->setText(VEXOCommentText::timeAgo(r.replyCreate_time()));
        // The time goes 10 px past the mark when the mark shows, else past the nickname.
        // isVisibleTo asks against the content view, so the answer holds before the cell itself is
        // on screen.
        const int timeX = (m->isVisibleTo(c) ? m->geometry().right() : nickname->geometry().right()) + 1 + 10;
        time->setGeometry(timeX, 5, 100, n.height());
        auto* text = label(VEXOGetLabel::getNomalLabel_13(), c, 44446, kGrey, 0);
        text->setText(VEXOCommentText::shownText(r.replyContent()));
        const QSize t = textSize(text->text(), 611);
        // The text is indented to x 35, 10 px under the nickname line, and is measured at the
        // fixed 611 width that rowHeightOf also uses.
        text->setGeometry(QRect(QPoint(35, 5 + n.height() + 10), t));
        auto* line = new platform::ImageView(c);
        line->setImageNamed(QStringLiteral("replyline"));
        platform::setTag(line, 44449);
        // The line takes the row's last pixel: in an 88 px row it sits at y 87.
        line->setGeometry(0, n.height() + t.height() + 40 - 1, tableWidth, 1);
        // Qt does not show children added to a widget that is already visible, so a reused,
        // visible cell needs each new view shown.
        for (QWidget* w : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->show();
    }
};

} // namespace

// Only the table, the bar and the buttons are made here. Their frames are set by
// commentrayReplyDetailToOrientation, which must run before the panel is shown. The service is
// made here, so the destructor always has one to cancel.
VEXOCommentaryReplyDetailView::VEXOCommentaryReplyDetailView(const QRect& frame,
    const VEXOCommentDetailInfoDTO& commentDetail, const std::optional<VEXOCommentInfoDTO>& commentInfo,
    QWidget* parent)
    : QWidget(parent)
    , m_commentDetail(commentDetail)
    , m_commentInfo(commentInfo)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, QColor(245, 245, 245));
    m_comicRepleService = std::make_unique<VEXOComicRepleListService>();
    m_table = new platform::TableView(this);
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    // A first place under a 50 px bar; commentrayReplyDetailToOrientation moves the table under
    // the 70 px bar.
    m_table->setGeometry(0, 50, width(), height() - 50);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_topBar = new platform::ImageView(this);
    m_topBar->setImageNamed(QStringLiteral("comicFirstUpBackGround"));
    platform::setTag(m_topBar, 4733001);
    auto button = [this](const QString& title, int tag) {
        auto* b = new platform::ImageButton(this);
        b->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
        b->setBackgroundImageNamed(QStringLiteral("sendbackgroundpressed"), platform::ImageButton::State::Highlighted);
        b->setTitle(title);
        b->setTitleColor(Qt::white);
        platform::setTag(b, tag);
        return b;
    };
    m_closeButton = button(QStringLiteral("关闭"), 4733002);
    // Closing from this button goes through animateCloseView and slideOut, just as the swipe does.
    connect(m_closeButton, &QAbstractButton::clicked, this, &VEXOCommentaryReplyDetailView::animateCloseView);
    m_replyButton = button(QStringLiteral("回复"), 4733003);
    connect(m_replyButton, &QAbstractButton::clicked, this, &VEXOCommentaryReplyDetailView::inputReplyBtnClick);
}

VEXOCommentaryReplyDetailView::~VEXOCommentaryReplyDetailView()
{
    // Cancels any request still out, which was sent with this view as its delegate.
    m_comicRepleService->cancelRequest();
}

// Stores the orientation, then sets the bar to 70 px (50 plus `t`) with the table under it. Both
// buttons take the close button's normal background size. Their top centres the image in the bar's
// height plus `t`, raised 5 px: a 40 px image gives (20 + 70 - 40) / 2 - 5 = 20. The close button
// sits 20 px from the left, the reply button 20 px from the right. An open compose panel moves to
// the orientation's place, and the reload lets rows use the new width.
void VEXOCommentaryReplyDetailView::commentrayReplyDetailToOrientation(int orientation)
{
    m_commentOrientation = orientation;
    const int t = 20;
    m_topBar->setGeometry(0, 0, width(), 50 + t);
    m_table->setGeometry(0, 50 + t, width(), height() - 50 - t);
    const QSize image = m_closeButton->backgroundImage(platform::ImageButton::State::Normal).size();
    const int y = (t + m_topBar->height() - image.height()) / 2 - 5;
    m_closeButton->setGeometry(20, y, image.width(), image.height());
    m_replyButton->setGeometry(m_topBar->width() - 20 - image.width(), y, image.width(), image.height());
    if (QWidget* panel = parentWidget() ? platform::viewWithTag(parentWidget(), kComposeTag) : nullptr)
        panel->setGeometry(isPortrait() ? QRect(84, 362, 600, 300) : QRect(212, 54, 600, 300));
    m_table->reloadData();
}

void VEXOCommentaryReplyDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show slides the panel in and asks for replies; showing it again after a hide
    // changes nothing.
    if (m_shown)
        return;
    m_shown = true;
    auto* swipe = new platform::SwipeGestureRecognizer(this, platform::SwipeGestureRecognizer::Right);
    connect(swipe, &platform::SwipeGestureRecognizer::swiped, this, &VEXOCommentaryReplyDetailView::animateCloseView);
    const QRect frame = geometry();
    // The panel starts one width to the right of its frame and slides back to it in 0.35 s.
    setGeometry(frame.translated(frame.width(), 0));
    platform::animate(this, 0.35, platform::Curve::Linear,
        [this, frame](platform::Animator& a) { a.geometry(this, frame); }, {});
    // The request starts together with the slide, not after it.
    begainRequestData();
}

void VEXOCommentaryReplyDetailView::begainRequestData()
{
    // Asks for page 1 with 30 replies per page. Without comment info the thread id is an empty
    // string.
    m_comicRepleService->setComment_id(m_commentDetail.comment_id());
    m_comicRepleService->setThread_id(m_commentInfo ? m_commentInfo->commentThread_id() : QString());
    m_comicRepleService->setPage(1);
    m_comicRepleService->setPage_num(30);
    m_comicRepleService->asynchronousRequestWithDelegate(this);
    // The wait stays up until requestDidFinishWithService hides it, on any of its paths.
    m_wait.show(this);
}

// Each array element becomes one reply, in order; an empty array gives an empty list.
QList<VEXOCommentReplyInfoDTO> VEXOCommentaryReplyDetailView::paserData(const QJsonArray& replies)
{
    QList<VEXOCommentReplyInfoDTO> out;
    for (const QJsonValue& r : replies)
        out.append(VEXOCommentReplyInfoDTO::fromReply(VEXOReplyValue::object(r)));
    return out;
}

QString VEXOCommentaryReplyDetailView::headerTimeText(const QDateTime& created, const QDateTime& now)
{
    // Whole hours between the two times read to the minute.
    const qint64 minutes = (now.toSecsSinceEpoch() / 60) - (created.toSecsSinceEpoch() / 60);
    // Counting starts from 1. A difference of 0 to 59 minutes gives index 0 and 1小时以前, and 130
    // minutes gives index 2 and 3小时以前. Six hours or more, or a creation time after `now`, gives
    // 很早以前.
    const qint64 index = minutes < 0 ? -1 : minutes / 60;
    if (index >= 0 && index <= 5)
        return QStringLiteral("%1小时以前").arg(index + 1);
    return QStringLiteral("很早以前");
}

void VEXOCommentaryReplyDetailView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // An answer from any other service is ignored.
    if (service != m_comicRepleService.get())
        return;
    // The wait is hidden before any early return, so no path leaves it up.
    m_wait.hide();
    // An answer that is no reply list (an error page, a cut-off or wrongly
    // shaped answer) is a failure like a lost connection, not "no replies".
    if (!error.isEmpty() || !m_comicRepleService->hasUsableReply()) {
        emit repliesFinished();
        return;
    }
    const QJsonObject reply = m_comicRepleService->data().value_or(QJsonObject());
    const QJsonObject data = VEXOReplyValue::object(reply, QStringLiteral("data"));
    // A negative state code means the server refused. Its message is shown in an alert, and the
    // rows already shown stay.
    if (VEXOReplyValue::integer(data, QStringLiteral("stateCode")) < 0) {
        VEXOUtility::requestAtlerMessage(VEXOReplyValue::text(data, QStringLiteral("message")),
            QStringLiteral("温馨提醒"), nullptr);
        emit repliesFinished();
        return;
    }
    const QJsonObject returnData = VEXOReplyValue::object(data, QStringLiteral("returnData"));
    // The list is replaced, not appended to, so asking again after a posted reply shows the fresh
    // page in place of the old rows.
    m_showReplyList = paserData(VEXOReplyValue::list(returnData, QStringLiteral("replyList")));
    // tableviewHeadView builds the header only once, so later answers keep it.
    tableviewHeadView();
    m_table->reloadData();
    // Each path through this method ends with repliesFinished.
    emit repliesFinished();
}

void VEXOCommentaryReplyDetailView::tableviewHeadView()
{
    if (m_table->tableHeaderView())
        return;
    // The header follows the same layout rules as a reply row, but starts at x 85 beside the 50 px
    // face, with the text 550 wide.
    const QString nicknameText = VEXOCommentText::shownText(m_commentDetail.commentNickname());
    const QString commentText = VEXOCommentText::shownText(m_commentDetail.commentContent_filter());
    const QSize n = VEXOCommentText::nicknameSize(nicknameText,
        VEXOCommentText::nicknameRoom(85, width() - 10,
            followingNickname(m_commentDetail.commentGroup_user(), m_commentDetail.commentLevel())));
    const QSize t = textSize(commentText, 550);
    auto* header = new QWidget;
    platform::setTag(header, 46667);
    // The header is at least 80 tall so the face frame (13 + 54 = 67) fits with room under it. A
    // 16 px nickname and 16 px of text give 72, so 80 is used.
    header->resize(width(), qMax(80, n.height() + t.height() + 40));
    auto* frame = new platform::ImageView(header);
    frame->setImageNamed(QStringLiteral("userheadbackground.png"));
    frame->setGeometry(23, 13, 54, 54);
    auto* face = new platform::RemoteImageView(header);
    face->setGeometry(25, 15, 50, 50);
    // The default image shows until the face's address loads.
    face->setImageUrl(m_commentDetail.commentFace(), QStringLiteral("dcoverdefault.png"));
    auto* nickname = label(VEXOGetLabel::getNomalLabel_13(), header, 0, kGrey, 1);
    nickname->setText(nicknameText);
    nickname->setGeometry(QRect(QPoint(85, 15), n));
    auto* text = label(VEXOGetLabel::getNomalLabel_13(), header, 0, kGrey, 0);
    text->setText(commentText);
    text->setGeometry(QRect(QPoint(85, 15 + n.height() + 10), t));
    platform::ImageView* m = mark(header, 0, nickname->geometry(), m_commentDetail.commentGroup_user(),
        m_commentDetail.commentLevel());
    auto* time = label(VEXOGetLabel::getNomalLabel_11(), header, 0, kGrey, 1);
    // The times are compared as seconds since the epoch, so taking now in UTC does not shift the
    // hours.
    time->setText(headerTimeText(m_commentDetail.commentCreate_time(), QDateTime::currentDateTimeUtc()));
    const int timeX = (m->isVisibleTo(header) ? m->geometry().right() : nickname->geometry().right()) + 1 + 10;
    time->setGeometry(timeX, 15, 100, n.height());
    auto* divider = new platform::ImageView(header);
    divider->setImageNamed(QStringLiteral("compartimage.png"));
    // The divider takes the header's last pixel.
    divider->setGeometry(0, header->height() - 1, 320, 1);
    m_table->setTableHeaderView(header);
}

int VEXOCommentaryReplyDetailView::numberOfRowsInSection(platform::TableView*, int)
{
    return int(m_showReplyList.size());
}

platform::TableViewCell* VEXOCommentaryReplyDetailView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    // The static cast holds because this table gets cells under replyCell only from this method,
    // which makes ReplyCells.
    auto* cell = static_cast<ReplyCell*>(tableView->dequeueReusableCell(QStringLiteral("replyCell")));
    if (!cell)
        cell = new ReplyCell;
    // A row outside the list gets a cell left as it was; heightForRowAtIndexPath gives such rows
    // 0.
    if (indexPath.row >= 0 && indexPath.row < m_showReplyList.size())
        cell->setReply(m_showReplyList.at(indexPath.row), m_table->width());
    return cell;
}

qreal VEXOCommentaryReplyDetailView::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_showReplyList.size())
        return 0;
    return rowHeightOf(m_showReplyList.at(indexPath.row));
}

void VEXOCommentaryReplyDetailView::animateCloseView()
{
    // Slides to the right screen edge for the orientation (768 in portrait, 1024 otherwise),
    // keeping y and size, over 0.5 s.
    slideOut(QRect(isPortrait() ? 768 : 1024, y(), width(), height()), 0.5);
}

void VEXOCommentaryReplyDetailView::slideOut(const QRect& end, double seconds, QWidget* alsoFade)
{
    // The close button, the swipe and the opener's mask all end here. Only the first starts the
    // slide, and while closing createRootComment opens nothing.
    if (m_closing)
        return;
    m_closing = true;
    // The widget is held weakly, so a faded widget deleted during the slide is skipped rather than
    // touched.
    QPointer<QWidget> fade(alsoFade);
    platform::animate(this, seconds, platform::Curve::Linear,
        [this, end, fade](platform::Animator& a) {
            a.geometry(this, end);
            if (fade)
                a.alpha(fade, 0);
        },
        [this](bool) { removeSelfView(); });
}

void VEXOCommentaryReplyDetailView::removeSelfView()
{
    // Removal runs at most once.
    if (m_removed)
        return;
    m_removed = true;
    // If the delegate's handler destroys this view, `self` turns null and nothing after it touches
    // the view.
    QPointer<VEXOCommentaryReplyDetailView> self(this);
    if (VEXOCommentaryReplyDetailViewDelegate* delegate = m_delegate.get())
        delegate->removeCommmentaryReplyDetailView(this);
    if (self) {
        // An open compose panel slides away before the view hides and is deleted later.
        removeRootCommentOrShareView();
        hide();
        deleteLater();
    }
}

// Compose panel ---------------------------------------------------------------

void VEXOCommentaryReplyDetailView::inputReplyBtnClick()
{
    // Opens the panel in reply mode.
    createRootComment(VEXORootCommentOrShareView::Reply);
}

void VEXOCommentaryReplyDetailView::createRootComment(int viewType)
{
    QWidget* root = parentWidget();
    // Refuses with no parent, while closing, without comment info, or while a panel with the
    // compose tag is open, so at most one panel exists.
    if (!root || m_closing || !m_commentInfo || platform::viewWithTag(root, kComposeTag))
        return;
    const QSize screen = isPortrait() ? QSize(768, 1024) : QSize(1024, 768);
    QWidget* mask = platform::viewWithTag(root, VEXOViewTag::kMask);
    if (mask) {
        mask->show();
        mask->raise();
    }
    // Screen sizes are fixed per orientation. The panel starts centred just under the bottom edge:
    // x (768 - 600) / 2 = 84 and y 1024 in portrait. It rises in 0.2 s to 84, 362 in portrait or
    // to 212, 54 otherwise, while the shared mask fades to 0.7.
    auto* panel = new VEXORootCommentOrShareView(QRect((screen.width() - 600) / 2, screen.height(), 600, 300),
        viewType, root);
    platform::setTag(panel, kComposeTag);
    panel->setDelegate(this);
    // The panel gets both the thread's comment info and the shown comment, so it writes a reply to
    // that comment.
    panel->setCommentInfoDTO(m_commentInfo);
    panel->setCommentDetailInfoDTO(m_commentDetail);
    panel->show();
    panel->raise();
    const QRect shown = isPortrait() ? QRect(84, 362, 600, 300) : QRect(212, 54, 600, 300);
    QPointer<QWidget> fade(mask);
    platform::animate(panel, 0.2, platform::Curve::Linear, [panel, shown, fade](platform::Animator& a) {
        if (fade)
            a.alpha(fade, 0.7);
        a.geometry(panel, shown);
    });
}

void VEXOCommentaryReplyDetailView::removeRootCommentOrShareView()
{
    QWidget* root = parentWidget();
    // qobject_cast means a widget with the tag that is not a compose panel is left alone.
    auto* panel = root ? qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(root, kComposeTag)) : nullptr;
    if (!panel)
        return;
    const QSize screen = isPortrait() ? QSize(768, 1024) : QSize(1024, 768);
    // The panel is sent below the bottom edge in 0.35 s, with the mask passed to it for fading.
    panel->slideAway(QRect((screen.width() - 600) / 2, screen.height(), 600, 300), 0.35,
        platform::viewWithTag(root, VEXOViewTag::kMask));
}

void VEXOCommentaryReplyDetailView::refreshUpView(int type)
{
    qInfo().noquote() << QStringLiteral("refreshUpView type = %1 ").arg(type);
    // Only type 2 asks for the replies again; any other type is only logged.
    if (type == 2)
        begainRequestData();
}
