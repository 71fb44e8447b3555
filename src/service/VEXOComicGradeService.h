#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Reads or gives a comic's rating: "ios/pad/grade.php", GET, "act" ("get" or
// "add"), "comic_id", "grade" (from `comic_grade`). `data` is the reply
// object ("code", "message", "count", "score"); none when the reply is not
// a JSON object.
class VEXOComicGradeService : public VEXOHttpBaseWebService {
public:
    QString act() const { return m_act; }
    void setAct(const QString& act) { m_act = act; }
    QString comic_id() const { return m_comic_id; }
    void setComic_id(const QString& comic_id) { m_comic_id = comic_id; }
    QString comic_grade() const { return m_comic_grade; }
    void setComic_grade(const QString& comic_grade) { m_comic_grade = comic_grade; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_act;
    QString m_comic_id;
    QString m_comic_grade;
    std::optional<QJsonObject> m_data;
};
