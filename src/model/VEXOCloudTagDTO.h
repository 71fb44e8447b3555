#pragma once

#include <QString>

// One hot keyword of the search screen's keyword cloud.
class VEXOCloudTagDTO {
public:
    VEXOCloudTagDTO() = default;

    // How often the keyword was searched, as the site counts it (not shown).
    QString cloudNum() const { return m_cloudNum; }
    void setCloudNum(const QString& cloudNum) { m_cloudNum = cloudNum; }
    QString cloudTag() const { return m_cloudTag; }
    void setCloudTag(const QString& cloudTag) { m_cloudTag = cloudTag; }

    bool operator==(const VEXOCloudTagDTO&) const = default;

private:
    QString m_cloudNum;
    QString m_cloudTag;
};
