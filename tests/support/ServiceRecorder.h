#pragma once

#include "service/VEXOHttpBaseWebService.h"

#include <QString>

namespace testsupport {

// A request delegate that counts its answers and keeps the last error text.
class ServiceRecorder : public VEXOHttpBaseWebServiceDelegate {
public:
    int calls = 0;
    QString error;
    void requestDidFinishWithService(VEXOHttpBaseWebService*, const QString& e) override
    {
        ++calls;
        error = e;
    }
};

} // namespace testsupport
