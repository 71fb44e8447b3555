#pragma once

#include "model/VEXOTucao.h"
#include "reader/VEXOTuCaoEditManager.h"
#include "reader/VEXOTuCaoInputView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class TucaoView;
class VEXOAddTucaoService;
class VEXODeleteTucaoService;
class VEXOPictureImageView;
class VEXOReadHomePageViewController;
class VEXOUpdateTucaoService;

// The reading screen's page-comment editing: the input panel, the editor of
// a new comment or of a long-pressed own one, the add, edit and delete
// requests and what their replies do. It belongs to the screen (a child of
// it) and keeps the page's comment list in the page loader window up to
// date, so a turn within the window shows what was added, moved or deleted.
//
// Only the pages with their image can take a comment: the rectangle sent is
// worked out from the image's size. A refused edit or delete puts the
// bubble back as it was, a refused new comment comes back to the input
// with its text; a failed transfer keeps the editor open for a retry.
class VEXOReadTucaoEditing : public QObject, public VEXOTuCaoEditActions, public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    explicit VEXOReadTucaoEditing(VEXOReadHomePageViewController* screen);
    ~VEXOReadTucaoEditing() override;

    // Installs the editing on a reading screen (the write button and the
    // long press on one's own bubbles lead here).
    static VEXOReadTucaoEditing* install(VEXOReadHomePageViewController* screen);

    VEXOTuCaoInputView* inputView() const { return m_inputView; }
    VEXOTuCaoEditManager* tucaoEditManager() const { return m_tucaoEditManager; }
    bool isRequestPending() const;

    // The write button, for a signed-in reader: the input panel.
    void popUpTucaoInputView();
    // The input's placing tap: the editor of a new comment.
    void popUPTucaoEditViewWithPoint(const QPoint& point, const QString& text);
    // A long press on an own bubble: the editor of that comment.
    void showTucaoEditViewWithTucaoView(TucaoView* bubble);

    // VEXOTuCaoEditActions
    void publishTucao(VEXOTuCaoEditManager* editor) override;
    void confirmEdit(VEXOTuCaoEditManager* editor) override;
    void cancelEdit(VEXOTuCaoEditManager* editor) override;
    void deleteTucao(VEXOTuCaoEditManager* editor) override;
    void editorWillClose(VEXOTuCaoEditManager* editor) override;

    // VEXOHttpBaseWebServiceDelegate
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An edit open while the screen turns: whether the comment is
    // published, the comment as the edit began, where the edit has it on
    // the page image, and its text.
    struct TurnedEdit {
        bool published = false;
        VEXOTucao original;
        VEXOImageRect place;
        QString text;
    };
    void editTurnsWithTheScreen();
    void reopenTurnedEdit(const TurnedEdit& turned);
    // Ends the edit as a cancel would, without sending anything.
    void giveUpEdit();
    VEXOPictureImageView* currentPageView() const;
    VEXOPictureImageView* editedPageView() const;
    QRect screenFrame() const;
    // The editor's rectangle on the page image, or none (with a notice)
    // when the page cannot take it.
    std::optional<VEXOImageRect> imageRectOf(VEXOTuCaoEditManager* editor);
    // The editor's rectangle on the page image, without a notice.
    std::optional<VEXOImageRect> convertedRect(VEXOTuCaoEditManager* editor, VEXOPictureImageView* page) const;
    void keepPageTucao();
    void closeEditor();
    void notice(const QString& text);
    void addFinished(const QString& error);
    void editFinished(const QString& error);
    void deleteFinished(const QString& error);

    VEXOReadHomePageViewController* m_screen;
    QPointer<VEXOTuCaoInputView> m_inputView;
    QPointer<VEXOTuCaoEditManager> m_tucaoEditManager;
    // The page the edit is on: its index and id when the edit began.
    int m_pageIndex = -1;
    QString m_pageId;
    // The comment as the request carries it (pixels) and, for an existing
    // one, its place in the page's list.
    VEXOTucao m_tucaoDTO;
    qsizetype m_listIndex = -1;
    std::unique_ptr<VEXOAddTucaoService> m_addService;
    std::unique_ptr<VEXOUpdateTucaoService> m_updateService;
    std::unique_ptr<VEXODeleteTucaoService> m_deleteService;
};
