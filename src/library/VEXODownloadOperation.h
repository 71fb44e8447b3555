#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

class VEXODatabaseManager;

class VEXODownloadTransferGate;

// What a download operation may use of the worker thread it runs on: the
// worker's own database manager, made on that thread on first use and
// destroyed there when the worker ends (the worker's network manager is the
// HTTP client's per-thread one, which lives and dies with the thread too),
// and the queue's transfer slots.
class VEXODownloadWorkerContext {
public:
    // One of the queue's transfer slots, held while it lives.
    class TransferSlot {
    public:
        TransferSlot(TransferSlot&& other) noexcept;
        ~TransferSlot();
        TransferSlot(const TransferSlot&) = delete;
        TransferSlot& operator=(const TransferSlot&) = delete;
        TransferSlot& operator=(TransferSlot&&) = delete;
        // False when the queue shut down while the operation waited: it
        // must not transfer then.
        bool isHeld() const { return m_held; }

    private:
        friend class VEXODownloadWorkerContext;
        TransferSlot(VEXODownloadTransferGate* gate, quint64 sequence, bool held);
        VEXODownloadTransferGate* m_gate;
        quint64 m_sequence;
        bool m_held;
    };

    explicit VEXODownloadWorkerContext(VEXODownloadTransferGate* gate = nullptr);
    ~VEXODownloadWorkerContext();
    VEXODownloadWorkerContext(const VEXODownloadWorkerContext&) = delete;
    VEXODownloadWorkerContext& operator=(const VEXODownloadWorkerContext&) = delete;

    // The manager of the store file at `databasePath` (a new one when the
    // path differs from the last call's).
    VEXODatabaseManager& database(const QString& databasePath);

    // Waits for a transfer slot for the running operation; hold it around
    // one network transfer and no longer. Slots go to the waiting
    // operations in the order they were added; a transfer of a higher
    // `rank` also waits until the lower-rank transfers of operations added
    // before it have ended. Without a gate (an operation run by hand) the
    // slot is always held at once.
    TransferSlot transferSlot(int rank = 0);

    // The queue sets the running operation's place in the adding order.
    void setSequence(quint64 sequence) { m_sequence = sequence; }

private:
    VEXODownloadTransferGate* m_gate;
    quint64 m_sequence = 0;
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

    // Runs the operation on the calling worker thread.
    virtual void main(VEXODownloadWorkerContext& worker) = 0;
    // Called instead of the rest of main() when main() threw: the operation
    // sends its failure report, so that the engine is never left waiting.
    virtual void mainFailed() { }

private:
    std::atomic<bool> m_cancelled { false };
};
