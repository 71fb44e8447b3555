#pragma once

#include "model/VEXOBookShelf.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class VEXOBookShelfManager;

// The shelf requests ("ios/pad/fav.php") of one screen: a sync sends every
// shelf entry as an add record, a delete sends one delete record. Each send
// has a request object of its own, so that a delete during a sync never
// takes over the sync's answer. Every request carries the reader's kept
// deletes that stand (VEXOBookshelfRemoval) ahead of its own records, so the
// answer no longer lists those comics, and once the site has taken them
// they are dropped. Every comic of an answer that is not on the shelf yet is
// added, up to the shelf's capacity. Owned by the screen that sends; the
// answers come on the main thread. Main thread.
class VEXOBookshelfRequests : public VEXOHttpBaseWebServiceDelegate {
public:
    // How a request ended.
    struct Answer {
        bool isSync = false;
        // The transfer's failure; empty when an answer came.
        QString error;
        // The site took the records ("code" 1).
        bool taken = false;
        // The comics of the answer put on the shelf.
        int added = 0;
        // False when the answer's comics could not be stored: none of them
        // is on the shelf.
        bool stored = true;
    };
    // What a merge added to the shelf: the entries stored, and whether the
    // store took them (they go in one save, so all of them or none).
    struct Merged {
        int added = 0;
        bool stored = true;
    };

    VEXOBookshelfRequests(VEXOBookShelfManager& shelf, std::function<void(const Answer&)> answered);
    ~VEXOBookshelfRequests() override;
    VEXOBookshelfRequests(const VEXOBookshelfRequests&) = delete;
    VEXOBookshelfRequests& operator=(const VEXOBookshelfRequests&) = delete;

    // Sends the records (a sync's add records, or a delete record already
    // kept) for the signed-in reader.
    void send(bool isSync, const QString& records);
    int inFlight() const { return int(m_requests.size()); }
    bool syncInFlight() const;
    bool deleteInFlight() const;

    // Adds the entries whose comics are not on the shelf yet (each once, and
    // no more than fit) and stores them; entries the store could not keep
    // are not on the shelf and not counted.
    static Merged merge(VEXOBookShelfManager& shelf, const QList<VEXOBookShelf>& entries);
    // A request that failed, told over `view` as the shelf screens tell it:
    // an alert for a failed transfer or a refusal, the failure mark for
    // comics of the answer that could not be stored. Nothing otherwise.
    static void tellFailure(const Answer& answer, QWidget* view);

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

private:
    // One request on its way: what it was sent for.
    struct Request {
        std::unique_ptr<VEXOBookShelfInfoSynchronizationService> service;
        bool isSync = false;
        QString userId;             // whose login key it went with
        QStringList pendingDeletes; // kept delete records it carries
    };

    VEXOBookShelfManager& m_shelf;
    std::function<void(const Answer&)> m_answered;
    std::vector<Request> m_requests;
};
