#pragma once

#include "model/VEXOTucao.h"
#include "reader/VEXOTucaoEditMenuView.h"
#include "reader/VEXOTucaoGeometry.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class TucaoView;
class VEXOTuCaoEditManager;

// What the editor asks of the reading screen when the reader chooses on the
// fan.
class VEXOTuCaoEditActions {
public:
    virtual ~VEXOTuCaoEditActions() = default;
    virtual void publishTucao(VEXOTuCaoEditManager* editor) = 0;
    virtual void confirmEdit(VEXOTuCaoEditManager* editor) = 0;
    virtual void cancelEdit(VEXOTuCaoEditManager* editor) = 0;
    virtual void deleteTucao(VEXOTuCaoEditManager* editor) = 0;
    // The edit ends (the fan folds), whatever ended it.
    virtual void editorWillClose(VEXOTuCaoEditManager* editor) = 0;
};

// One edit of one comment: an overlay over the whole reading screen with the
// fan menu and a bubble of its own. A new comment starts at the spot the
// reader tapped, sized to its text; an existing one starts where its bubble
// was on the page. The comment's rectangle stays in screen points here (the
// menu keeps it); the page-image rectangle the editor started from is kept
// apart, so a retry or a cancel after a failure works from the same values.
// While a request is under way the fan takes no choice.
class VEXOTuCaoEditManager : public QWidget, public VEXOTucaoEditMenuViewDelegate {
    Q_OBJECT
public:
    // `screenState` 1 is landscape.
    VEXOTuCaoEditManager(int screenState, VEXOTuCaoEditActions* actions, QWidget* parent);
    ~VEXOTuCaoEditManager() override;

    static constexpr double kCloseDelay = 0.2;

    // A new comment of `text` tapped at `point`.
    void showNewTucao(const QPoint& point, const QString& text);
    // An existing comment whose bubble stands at `screenRect` on the screen;
    // `startRect`, when given, is where it stood as the edit began (an edit
    // opened again after a turn, whose bubble was moved before it).
    void showPublishedTucao(const VEXOTucao& tucao, const VEXOScreenRect& screenRect,
        const std::optional<VEXOScreenRect>& startRect = std::nullopt);

    bool isPublished() const { return m_isPublished; }
    QString tucaoStr() const { return m_tucaoStr; }
    QPoint tucaoLocationPoint() const { return m_tucaoLocationPoint; }
    // The comment as it was when the edit began (pixels of the page image).
    const VEXOTucao& originalTucao() const { return m_original; }
    VEXOTucaoEditMenuView* tucaoEditMenuView() const { return m_tucaoEditMenuView; }
    // The comment's rectangle on the screen now.
    VEXOScreenRect screenRect() const;
    // Where an existing comment's bubble stood on the screen when the edit
    // began.
    VEXOScreenRect startScreenRect() const { return m_startScreenRect; }

    bool isPending() const { return m_pending; }
    void setPending(bool pending);
    // Folds the fan; the overlay goes 0.2 s later. Harmless twice.
    void hideEditTuCaoView();
    bool isClosing() const { return m_closing; }

    // A new bubble's size on a screen of `screen`: its text measured on the
    // room right of the spot, or on less room where that keeps the text
    // clear of the fan's buttons.
    static QSize newBubbleSize(const QString& text, const QPoint& point, const QSize& screen);

    // VEXOTucaoEditMenuViewDelegate
    void cancleEditTuCao() override;
    void deleteTuCaoView() override;
    void confirmPubTuCao() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initCurveMenuView(TucaoView* bubble);

    // Narrower rooms tried for a new bubble, down to a few words a line.
    static constexpr int kNarrowestRoom = 80;
    static constexpr int kRoomStep = 10;

    VEXOTuCaoEditActions* m_actions;
    QPointer<VEXOTucaoEditMenuView> m_tucaoEditMenuView;
    QString m_tucaoStr;
    QPoint m_tucaoLocationPoint;
    bool m_isPublished = false;
    VEXOTucao m_original;
    VEXOScreenRect m_startScreenRect;
    bool m_pending = false;
    bool m_closing = false;
    QTimer m_closeTimer;
};
