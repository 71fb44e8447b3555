#pragma once

#include "catalogue/VEXOCloudTagView.h"
#include "catalogue/VEXOComicListView.h"
#include "catalogue/VEXOSearchHistoryView.h"
#include "common/VEXOFatherView.h"
#include "common/VEXOSiteWait.h"
#include "model/VEXOCloudTagDTO.h"
#include "model/VEXOSearchListDTO.h"
#include "service/VEXOGetCloudTagService.h"
#include "service/VEXOGetSearchKeyword.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLineEdit;
class VEXOHistory;
class VEXORootScreen;

// The search screen (dock entry 107): the search bar in the head bar and,
// stacked below it, the search history, the hot-keyword cloud and the
// results; whichever came to the front last is seen. A keyword from the
// cloud or the history, or the keyboard's search button, searches; only
// the search button adds the keyword to the history.
class VEXOSearchView : public VEXOFatherView,
                       public VEXOHttpBaseWebServiceDelegate,
                       public VEXOCloudTagViewDelegate,
                       public VEXOSearchHistoryDelegate,
                       public VEXOComicListViewDelegate {
    Q_OBJECT
public:
    static const QString kPlaceholder;

    VEXOSearchView(const QRect& frame, VEXORootScreen* rootViewController, QWidget* parent = nullptr);
    ~VEXOSearchView() override;

    VEXORootScreen* rootViewController() const { return m_root; }
    // Asks for the hot keywords again.
    void begainRequestData();
    void searchToOrientation(int orientation);
    int searchViewToOrientation() const { return m_orientation; }
    int orientation() const { return m_orientation; }
    // Searches the keyword (the history stays as it is).
    void begainRequestSearchListData(const QString& keyword);
    // Empties the history and its file.
    void clearSearchHistory();

    // VEXOHttpBaseWebServiceDelegate
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    // VEXOCloudTagViewDelegate
    void enterComicList(const QString& keyword) override;
    // VEXOSearchHistoryDelegate
    void enterComicListHistory(const QString& keyword) override;
    void clearnAllSearchHistory() override;
    // VEXOComicListViewDelegate
    void comicListInView() override;
    void comiclistOutView() override;

    // The bar's events: the user changed the text, pressed the search
    // button.
    void textDidChange(const QString& text);
    void searchBarSearchButtonClicked();

    // Parts, for the root screen's walk and tests.
    QLineEdit* searchBarView() const { return m_searchField; }
    VEXOCloudTagView* cloudTagView() const { return m_cloudTagView; }
    VEXOComicListView* comicListView() const { return m_comicListView; }
    VEXOSearchHistoryView* searchHistoryView() const { return m_searchHistoryView; }
    const QList<VEXOCloudTagDTO>& getCloudTagArray() const { return m_getCloudTagArray; }
    const QList<VEXOSearchListDTO>& getSearchListArray() const { return m_getSearchListArray; }
    VEXOHistory& history() const { return *m_history; }
    VEXOGetCloudTagService& cloudTagService() { return m_getCloudTagSerVice; }
    VEXOGetSearchKeyword& searchService() { return m_getSearchKeyword; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect areaBelowHeadBar() const;
    void hideKeyboard();
    void layoutSearchBar();

    VEXOGetCloudTagService m_getCloudTagSerVice;
    VEXOGetSearchKeyword m_getSearchKeyword;
    // Shown while the keyword cloud or a search is on its way.
    VEXOSiteWait m_wait;
    QList<VEXOCloudTagDTO> m_getCloudTagArray;
    QList<VEXOSearchListDTO> m_getSearchListArray;
    QWidget* m_searchBarView = nullptr;
    QLineEdit* m_searchField = nullptr;
    QPointer<VEXOCloudTagView> m_cloudTagView;
    QPointer<VEXOComicListView> m_comicListView;
    VEXOSearchHistoryView* m_searchHistoryView = nullptr;
    VEXOHistory* m_history = nullptr;
    VEXORootScreen* m_root = nullptr;
    int m_orientation = 0;
};
