/*
 * Places a coin order on the payment server rather than the default base URL. The order amount is
 * kept in cents and posted as a yuan text.
 */
#include "service/VEXOVipOrInkfoxPayAiaxService.h"

#include "state/VEXOSystemConfig.h"

QString VEXOVipOrInkfoxPayAiaxService::baseUrl() const
{
    return VEXOSystemConfig::getPayWebServiceUrlBase();
}

QString VEXOVipOrInkfoxPayAiaxService::path() const
{
    return QStringLiteral("api/index.php");
}

QVariantMap VEXOVipOrInkfoxPayAiaxService::parameter() const
{
    // Whole yuan go out as a whole number, anything else with two decimals.
    const qint64 cents = m_total_money_cents;
    // For example, 1200 cents gives "12", 1250 gives "12.50", and 5 gives "0.05". The width-2,
    // zero-padded field keeps single-digit cents from reading as tenths.
    const QString yuan = cents % 100 == 0
        ? QString::number(cents / 100)
        : QStringLiteral("%1.%2").arg(cents / 100).arg(qAbs(cents % 100), 2, 10, QLatin1Char('0'));
    return {
        { QStringLiteral("product"), m_product },
        { QStringLiteral("product_num"), m_product_num },
        { QStringLiteral("total_money"), yuan },
        { QStringLiteral("way"), m_way },
        { QStringLiteral("contact"), m_contact },
    };
}

void VEXOVipOrInkfoxPayAiaxService::parseResponseString(const QString& text)
{
    // Replaces the previous reply, so a reply that is not an object leaves none.
    m_data = jsonObjectFromText(text);
}
