#pragma once

#include "library/VEXODownloadNetwork.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class VEXODatabaseManager;

// What a download operation may use of the worker thread it runs on: the
// worker's own database manager, made on that thread on first use and
// destroyed there when the worker ends, and the queue's network thread,
// which runs every blocking HTTP run of the worker (HttpClient::runBlocking
// is handed to it for the worker's whole life).
class VEXODownloadWorkerContext {
public:
    // The operation's turn at the network: while it lives, the worker's
    // blocking runs are transfers of the running operation, which go out in
    // the adding order, at most two at once. Held at once; false only when
    // the queue shut down: the operation must not transfer then.
    class TransferSlot {
    public:
        TransferSlot(TransferSlot&& other) noexcept;
        ~TransferSlot();
        TransferSlot(const TransferSlot&) = delete;
        TransferSlot& operator=(const TransferSlot&) = delete;
        TransferSlot& operator=(TransferSlot&&) = delete;
        bool isHeld() const { return m_held; }

    private:
        friend class VEXODownloadWorkerContext;
        TransferSlot(VEXODownloadWorkerContext* context, bool held);
        VEXODownloadWorkerContext* m_context;
        bool m_held;
    };

    // While it lives the operation waits for the disk (a chapter's files
    // reaching it): the queue's shutdown does not wait for the worker then,
    // which ends by itself once the disk has answered.
    class DiskWait {
    public:
        DiskWait(DiskWait&& other) noexcept;
        ~DiskWait();
        DiskWait(const DiskWait&) = delete;
        DiskWait& operator=(const DiskWait&) = delete;
        DiskWait& operator=(DiskWait&&) = delete;

    private:
        friend class VEXODownloadWorkerContext;
        explicit DiskWait(std::atomic<bool>* flag);
        std::atomic<bool>* m_flag;
    };

    // `onDisk`: the worker's flag the queue's shutdown looks at (none for an
    // operation run by hand).
    explicit VEXODownloadWorkerContext(VEXODownloadNetwork* network = nullptr, std::atomic<bool>* onDisk = nullptr);
    ~VEXODownloadWorkerContext();
    VEXODownloadWorkerContext(const VEXODownloadWorkerContext&) = delete;
    VEXODownloadWorkerContext& operator=(const VEXODownloadWorkerContext&) = delete;

    // The manager of the store file at `databasePath` (a new one when the
    // path differs from the last call's).
    VEXODatabaseManager& database(const QString& databasePath);

    DiskWait waitingForDisk() { return DiskWait(m_onDisk); }

    // The running operation's turn for its next transfers. They go out in
    // the order the operations were added; one of a higher `rank` also
    // waits until the lower-rank transfers of operations added before it
    // have ended. `stillWanted` is asked as each transfer's turn comes (a
    // stopped chapter's transfer does not go out). Without a network (an
    // operation run by hand) the worker transfers itself.
    TransferSlot transferSlot(int rank = 0, std::function<bool()> stillWanted = {});

    // The queue sets the running operation's place in the adding order.
    void setSequence(quint64 sequence) { m_sequence = sequence; }

    // The worker's blocking runs while a slot lives (HttpClient's runner).
    // The running operation's first one is the request it prepared, if any.
    platform::HttpResult transfer(const platform::HttpRequest& request, const std::function<bool()>& isCancelled);

    // A reply's body the operation is done with, for a later reply to be
    // read into.
    void giveBack(QByteArray body);

private:
    VEXODownloadNetwork* m_network;
    std::atomic<bool>* m_onDisk;
    quint64 m_sequence = 0;
    int m_rank = 0;
    std::function<bool()> m_stillWanted;
    QString m_path;
    std::unique_ptr<VEXODatabaseManager> m_database;
};

// One unit of work of the download engine's operation queue, run once on a
// worker thread. A cancelled operation that has not started is skipped; one
// that has started runs to its end (it may look at isCancelled() itself).
class VEXODownloadOperation {
public:
    virtual ~VEXODownloadOperation() = default;

    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    void cancel() { m_cancelled.store(true, std::memory_order_release); }

    // The first request of the operation when it is known as it is added:
    // the queue's network sends it as soon as its turn comes, before a
    // worker runs the operation, and the operation's first transfer is its
    // reply. Asked once, on the adding thread.
    virtual std::optional<VEXODownloadNetwork::Prepared> preparedTransfer() const { return std::nullopt; }

    // Runs the operation on the calling worker thread.
    virtual void main(VEXODownloadWorkerContext& worker) = 0;
    // Called instead of the rest of main() when main() threw: the operation
    // sends its failure report, so that the engine is never left waiting.
    virtual void mainFailed() { }

private:
    std::atomic<bool> m_cancelled { false };
};
