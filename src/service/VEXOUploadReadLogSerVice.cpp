/*
 * Posts the reading log as one Base64 field and keeps the reply object.
 */
#include "service/VEXOUploadReadLogSerVice.h"

QString VEXOUploadReadLogSerVice::path() const
{
    return QStringLiteral("ios/pad/image_log.php");
}

QVariantMap VEXOUploadReadLogSerVice::parameter() const
{
    // For example, the text "[1]" is sent as "WzFd".
    return { { QStringLiteral("image_ids"), QString::fromLatin1(m_image_ids.toUtf8().toBase64()) } };
}

void VEXOUploadReadLogSerVice::parseResponseString(const QString& text)
{
    m_json = jsonObjectFromText(text);
}
