#pragma once

#include "common/VEXOScreenMakers.h"
#include "model/VEXOChapterInfoDTO.h"
#include "platform/AlertView.h"
#include "platform/TableView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class VEXOChapterPurchase;
class VEXOGetComicBasicInfoService;
class VEXOReadHomePageViewController;

namespace platform {
class ActivityIndicator;
class ImageButton;
class Label;
}

// The reader's chapter list, slid in from the right edge over the reading
// screen. It lists the comic's chapters with their page counts and lock
// badges, marks the chapter being read, turns the order round and opens a
// chosen chapter in the reading screen, after the chapter access rule has
// let it through; the rule's prompts lead to sign-in, coin purchases of one
// chapter or the whole book, or membership. It asks for the comic again on
// opening so that purchase states are fresh.
//
// It is a child of the reading screen: its dim layer and panel are views of
// the screen, and it goes with the screen if the screen goes first. Closed,
// it removes its views and itself once.
class VEXOChapterManager : public QObject,
                           public VEXOHttpBaseWebServiceDelegate,
                           public platform::AlertViewDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public vexouserRootViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPanelTag = 887777;
    // Purchase under way whose confirmation the next comic answer shows.
    enum BuyType { BuyWholeBook = 0, BuyChapter = 1, BuyNone = 4 };

    // `frame` is the zero-width strip at the right edge the panel slides
    // from: x 768 in portrait, 1024 in landscape.
    VEXOChapterManager(const QRect& frame, VEXOReadHomePageViewController* parentPointer, const QString& chapterId,
        const QString& comicId);
    ~VEXOChapterManager() override;

    // Opens a panel over the reading screen for the chapter on screen.
    static VEXOChapterManager* openOn(VEXOReadHomePageViewController* screen);

    QWidget* chaperView() const { return m_chaperView; }
    QWidget* mengbanView() const { return m_mengbanView; }
    platform::ImageButton* mengbanBtn() const { return m_mengbanBtn; }
    platform::Label* displayChapterCount() const { return m_displayChapterCount; }
    platform::ImageButton* sortBtn() const { return m_sortBtn; }
    platform::TableView* chapterListTableView() const { return m_chapterListTableView; }
    const QList<VEXOChapterInfoDTO>& chapterList() const { return m_chapterList; }
    QString currentChapterId() const { return m_currentChapterId; }
    QString cpId() const { return m_cpId; }
    QString chapterId() const { return m_chapterId; }
    QString comicId() const { return m_comicId; }
    bool ascending() const { return m_ascending; }
    int buyType() const { return m_buyType; }
    const QStringList& comicChapter_Array() const { return m_comicChapter_Array; }
    QWidget* userRootView() const { return m_userRootView; }
    bool isClosing() const { return m_closing; }
    // While the panel's own comic answer is awaited: the spinner and "加载中..."
    // in the header. They take no touches: the rows already listed can be
    // chosen and the panel closed meanwhile.
    bool isLoading() const;
    platform::Label* loadingLabel() const { return m_loadingLabel; }
    // The badge picture a row shows for the comic kind; empty for none.
    static QString badgeFor(int comicKind, const VEXOChapterInfoDTO& chapter, qint64 now);

    // Asks for the comic again (the header's "加载中..." until it answers).
    void beginRuquestData();
    // Rebuilds the rows from a comic answer, in answer order.
    void parseData(const QJsonObject& data);
    // Marks the chapter, counts the rows in the header and reloads.
    void UpdateChapterInfo(const QString& chapterId);
    void layoutSubView();
    // The order button: highest chapter first, or lowest first again.
    void chapterSort();
    // Closes the panel (the dim layer's tap).
    void mengbanBtnClick();
    // Opens the panel's own user panel over its dim layer.
    void createUserView();

    // vexouserRootViewDelegate: the panel's own user panel asks to close.
    void cancleButton() override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

protected:
    // Follows the reading screen when the device turns.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void screenTurned();
    void chooseChapter(const VEXOChapterInfoDTO& row);
    void buyChapters(int buyType, const QStringList& chapterIds);
    void purchaseAnswered(bool bought);
    void comicAnswered(const QString& error);
    void openReaderUserViewForPurchase(int type);
    void jumpChapter();
    void cancleButtonSuccess();
    void sortRows();
    void showLoading(bool on);
    int comicKind() const;
    int orientationState() const;

    QPointer<VEXOReadHomePageViewController> m_readHomeController;
    QPointer<QWidget> m_mengbanView;
    platform::ImageButton* m_mengbanBtn = nullptr;
    QPointer<QWidget> m_chaperView;
    QWidget* m_seperatorView = nullptr;
    QWidget* m_headerImage = nullptr;
    platform::Label* m_displayChapterCount = nullptr;
    platform::ImageButton* m_sortBtn = nullptr;
    platform::TableView* m_chapterListTableView = nullptr;
    platform::ActivityIndicator* m_loadingIndicator = nullptr;
    platform::Label* m_loadingLabel = nullptr;
    QPointer<QWidget> m_userRootView;

    QList<VEXOChapterInfoDTO> m_chapterList;
    QString m_currentChapterId;
    QString m_cpId;
    QString m_chapterId;
    QString m_comicId;
    bool m_portrait = true;
    bool m_ascending = false;
    bool m_closing = false;
    int m_buyType = BuyNone;
    // The app's busy indicator "正在更新数据" is up until the comic answer
    // that follows a purchase.
    bool m_updatingAfterPurchase = false;
    QStringList m_comicChapter_Array;

    std::unique_ptr<VEXOGetComicBasicInfoService> m_getComicBasicInfoService;
    VEXOChapterPurchase* m_buyChapterService = nullptr;
};
