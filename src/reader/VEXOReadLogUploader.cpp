/*
 * Holds every in-flight read-log request in one process-wide object that is created on first use
 * and moved to the main thread. upload starts a request and keeps its service, and the finish
 * callback releases the matching one.
 */
#include "reader/VEXOReadLogUploader.h"

#include "service/VEXOUploadReadLogSerVice.h"

#include <QCoreApplication>

VEXOReadLogUploader& VEXOReadLogUploader::shared()
{
    // Heap-allocated on the first call and kept for the rest of the run, so requests outlive any
    // reading screen.
    static VEXOReadLogUploader* uploader = new VEXOReadLogUploader;
    return *uploader;
}

VEXOReadLogUploader::VEXOReadLogUploader()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

VEXOReadLogUploader::~VEXOReadLogUploader() = default;

void VEXOReadLogUploader::upload(const QString& imageIds)
{
    auto service = std::make_unique<VEXOUploadReadLogSerVice>();
    service->setImage_ids(imageIds);
    service->asynchronousRequestWithDelegate(this);
    m_running.push_back(std::move(service));
}

void VEXOReadLogUploader::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    Q_UNUSED(error);
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->get() == service) {
            // The request base allows its release inside this call.
            m_running.erase(it);
            return;
        }
    }
}
