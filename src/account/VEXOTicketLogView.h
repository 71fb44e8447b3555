#pragma once

#include "common/LumRefreshTableHeaderView.h"
#include "platform/TableView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class VEXOTicket_logService;

// What one list of the monthly-ticket records is told apart by: the kind of
// records it asks for and its fixed texts.
struct VEXOTicketLogTexts {
    int ticketType = 0;       // VEXOTicketLogType
    QString firstPageBusy;    // the busy text of the first page
    QString nextPageBusy;     // the busy text of a next page, "%ld" the page
    QString noMore;           // the notice of a next page without records
    QString emptyFirstLine;   // the two lines of a list without records
    QString emptySecondLine;
};

// A paged list of monthly-ticket records (the received and the cast list
// derive from it): one table of date, name and count rows, 30 records a
// page. It shows nothing until its first answer; then a pull-down header
// asks for the first page again and, once the list has held exactly 30
// records, a pull-up footer appends the next page. A list without records
// shows one row of two grey lines.
//
// One load at a time: while a page is asked for (or a pull waits its half
// second), no other pull starts and the tabs ask for nothing. The page
// counter only moves with a page that arrived, so a page that failed is
// asked again by the next pull, and a failure ends the loading state.
class VEXOTicketLogView : public QWidget,
                          public VEXOHttpBaseWebServiceDelegate,
                          public LumRefreshTableHeaderDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
    Q_OBJECT
public:
    ~VEXOTicketLogView() override;

    const VEXOTicketLogTexts& texts() const { return m_texts; }

    // The first page: sent the first time it is asked for after the list
    // was made, after a pull-down, or after a first page that did not come;
    // otherwise the list keeps what it shows. Nothing while a load runs.
    void beginFirstPageRequest();
    // The page after the last one that arrived (after a pull-up).
    void beginNextPageRequest();

    // Records held, in the order the answers gave them.
    virtual int recordCount() const = 0;

    // The last page that arrived (0 before the first), the number of times
    // the first page was asked for since the list was made or pulled down.
    int requestDataInt() const { return m_requestDataInt; }
    int curRequestDataInt() const { return m_curRequestDataInt; }
    bool isPullDownRefresh() const { return m_isPullDownRefresh; }
    bool isPullUpRefresh() const { return m_isPullUpRefresh; }
    // A page is asked for or a pull waits to ask for it.
    bool isLoading() const;

    platform::TableView* ticket_TableView() const { return m_table; }
    LumRefreshTableHeaderView* pullDownRefreshView() const { return m_pullDown; }
    LumRefreshTableHeaderView* pullUpRefreshView() const { return m_pullUp; }
    VEXOTicket_logService* ticket_logService() const { return m_service.get(); }

    void reloadData();

    // Request.
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

    // Pull strips.
    void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view) override;
    bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView* view) override;
    std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView* view) override;

    // Table.
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

signals:
    // A load ended: its answer was shown, or it failed.
    void loadFinished();

protected:
    VEXOTicketLogView(const QRect& frame, const VEXOTicketLogTexts& texts, QWidget* parent);

    // Drops every record.
    virtual void clearRecords() = 0;
    // Appends the records of one answer's "data"; how many came.
    virtual int appendRecords(const QJsonObject& reply) = 0;
    // The columns of a record row.
    virtual QDateTime recordDate(int row) const = 0;
    virtual QString recordName(int row) const = 0;
    virtual int recordNumber(int row) const = 0;

private:
    void firstPageLoad();
    void nextPageLoad();
    void sendPage(int page, const QString& busyText);
    void appOrvoProgressHub(const QString& text);
    void makeTable();
    void initWithDownRefreshView();
    void initWithUpRefreshView();
    void doneWithRequest();
    LumRefreshTableHeaderView* stripForDirection() const;

    VEXOTicketLogTexts m_texts;
    std::unique_ptr<VEXOTicket_logService> m_service;
    platform::TableView* m_table = nullptr;
    LumRefreshTableHeaderView* m_pullDown = nullptr;
    LumRefreshTableHeaderView* m_pullUp = nullptr;
    bool m_isPullDownRefresh = false;
    bool m_isPullUpRefresh = false;
    int m_requestDataInt = 0;
    int m_curRequestDataInt = 0;
    // The page the running request asks for; 0 when none runs.
    int m_pageInFlight = 0;
    // The half-second waits of the pulls belong to the list.
    QTimer m_pullDownTimer;
    QTimer m_pullUpTimer;
};
