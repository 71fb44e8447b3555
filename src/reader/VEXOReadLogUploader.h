#pragma once

#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QObject>

#include <memory>
#include <vector>

class VEXOUploadReadLogSerVice;

// Sends reading-log batches for every reading screen. It lives for the whole
// run, so a batch sent as a screen closes is not cut off with it, and a new
// batch never drops one still in flight. The answers are ignored (no retry).
class VEXOReadLogUploader : public QObject, public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    static VEXOReadLogUploader& shared();

    // Sends one batch (its image_ids JSON text) now. Main thread.
    void upload(const QString& imageIds);
    int inFlight() const { return int(m_running.size()); }

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

private:
    VEXOReadLogUploader();
    ~VEXOReadLogUploader() override;

    std::vector<std::unique_ptr<VEXOUploadReadLogSerVice>> m_running;
};
