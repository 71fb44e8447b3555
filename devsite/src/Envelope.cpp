/*
 * Builds the site's JSON reply bodies, and the refusal reply in the form that fits each route's
 * envelope.
 */
#include "Envelope.h"

namespace devsite {

QJsonObject envelopeA(int stateCode, const QString& message, const QJsonValue& returnData)
{
    QJsonObject data{{QStringLiteral("stateCode"), stateCode},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("returnData"), returnData}};
    // Form A always reports top-level "code" 1; the real outcome goes in data.stateCode.
    return QJsonObject{{QStringLiteral("code"), 1}, {QStringLiteral("data"), data}};
}

QJsonObject envelopeB(int code, const QString& message)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

SiteReply failure(Envelope env, int code, const QString& message, int status)
{
    switch (env) {
    case Envelope::A:
        return SiteReply::fromJson(envelopeA(code, message), status);
    case Envelope::B:
    case Envelope::C:
        return SiteReply::fromJson(envelopeB(code, message), status);
    case Envelope::Page:
        break;
    }
    // Page routes get the message as escaped HTML. Status 200 becomes 400 so the refusal still
    // reads as an error, and any other status is kept.
    return SiteReply::html(QStringLiteral("<html><body><p>%1</p></body></html>").arg(message.toHtmlEscaped()),
                           status == 200 ? 400 : status);
}

} // namespace devsite
