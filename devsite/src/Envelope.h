#pragma once

#include "SiteRequest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace devsite {

// The three reply forms of the site: A (newer "v3/..." paths) with
// "data"."stateCode", B (older action paths) with "code" and "message", C (a
// bare payload).
enum class Envelope { A, B, C, Page };

QJsonObject envelopeA(int stateCode, const QString& message, const QJsonValue& returnData = QJsonObject());
QJsonObject envelopeB(int code, const QString& message);
// A refusal in the path's own form: A keeps "code" 1 (handled) and puts the
// code into "stateCode"; B and C carry it in "code".
SiteReply failure(Envelope env, int code, const QString& message, int status = 200);

inline QString idText(qint64 id) { return QString::number(id); }

} // namespace devsite
