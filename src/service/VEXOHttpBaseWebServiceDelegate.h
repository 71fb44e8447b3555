#pragma once

#include <QString>

class VEXOHttpBaseWebService;

// Told when a request object's transfer has ended. Not owned by the request:
// a QObject delegate is tracked and never called once destroyed; any other
// delegate clears itself (setDelegate(nullptr) or cancelRequest()) before it
// goes away.
class VEXOHttpBaseWebServiceDelegate {
public:
    virtual ~VEXOHttpBaseWebServiceDelegate() = default;

    // The request has ended, on the main thread. `error` is empty whenever a
    // reply arrived, whatever it says (the results are then parsed and can
    // be read from `service`); otherwise it is a short text without the URL.
    // The delegate may release the request object inside this call.
    virtual void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) = 0;

    // A download percentage. The request base never sends it.
    virtual void downLoadWithPercent(float percent) { Q_UNUSED(percent); }
};
