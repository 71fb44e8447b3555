#pragma once

#include "common/VEXOScreenMakers.h"
#include "model/VEXOSearchListDTO.h"
#include "platform/DelegatePointer.h"
#include "platform/TableView.h"

#include <QList>
#include <QWidget>

class VEXORootScreen;
namespace platform {
class Label;
}

class VEXOComicListViewDelegate {
public:
    virtual ~VEXOComicListViewDelegate() = default;
    // A comic page was laid over the root view from the list.
    virtual void comicListInView() = 0;
    // That comic page has slid out.
    virtual void comiclistOutView() = 0;
};

// The comics a search found: a header band with the keyword and the number
// of results, then a row per comic (or one row saying nothing was found).
// A tap on a row opens the comic's page.
class VEXOComicListView : public QWidget,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate,
                          public VEXOComicHomePageViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderTag = 138;
    static constexpr int kHeaderLabelTag = 139;
    static constexpr qreal kRowHeight = 150;
    static constexpr qreal kEmptyRowHeight = 300;

    VEXOComicListView(const QRect& frame, VEXORootScreen* rootViewController, QWidget* parent = nullptr);
    ~VEXOComicListView() override;

    void setDelegate(VEXOComicListViewDelegate* delegate) { m_delegate.reset(delegate); }
    // The keyword the results belong to.
    QString keyString() const { return m_keyString; }
    void setKeyString(const QString& keyString) { m_keyString = keyString; }
    QList<VEXOSearchListDTO> comicListArray() const { return m_comicListArray; }
    void setComicListArray(const QList<VEXOSearchListDTO>& list) { m_comicListArray = list; }
    int listViewOrOrientation() const { return m_orientation; }

    void comicListToOrientation(int orientation);
    // Reloads the rows and writes the header.
    void refresh();
    void initHeadView();

    platform::TableView* comicListTableView() const { return m_table; }
    platform::Label* headerLabel() const;

    // platform::TableViewDataSource
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    // platform::TableViewDelegate
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    // VEXOComicHomePageViewDelegate
    void removeComicHomePage(QWidget* comicHomePage) override;

private:
    platform::TableViewCell* emptyResultCell(platform::TableView* tableView);

    platform::TableView* m_table = nullptr;
    QList<VEXOSearchListDTO> m_comicListArray;
    QString m_keyString;
    VEXORootScreen* m_root = nullptr;
    platform::DelegatePointer<VEXOComicListViewDelegate> m_delegate;
    int m_orientation = 0;
};
