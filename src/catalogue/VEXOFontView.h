#pragma once

#include <QString>
#include <QWidget>

// A comic's name or author in a search result, with the first occurrence of
// the searched keyword (in any letter case) in green. A text longer than
// its maximum count shows that many characters and "..." and the view
// takes the width of that; a keyword beyond the shown characters is not
// highlighted. Characters are counted in UTF-16 units, but never cut inside
// a surrogate pair.
class VEXOFontView : public QWidget {
    Q_OBJECT
public:
    // `comicName`: name mode (Helvetica 19, black) or author mode
    // (Helvetica 14, grey).
    VEXOFontView(const QRect& frame, const QString& drawText, const QString& keyWord, int visiableMaxCount,
        bool comicName, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    int highLightBeginIndex() const { return m_begin; }
    int highLightEndIndex() const { return m_end; }
    int displayMaxCount() const { return m_maxCount; }
    bool isComicName() const { return m_comicName; }

    // The characters drawn (before the "...") and whether the text was cut.
    QString shownText() const { return m_text.left(shownLength()); }
    bool isCut() const { return shownLength() < m_text.size(); }
    // The drawn parts: before, highlighted, after.
    QString highlightedText() const { return shownText().mid(m_begin, m_end - m_begin); }

    QFont textFont() const;
    static QColor highlightColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int shownLength() const;

    QString m_text;
    int m_begin = 0;
    int m_end = 0;
    int m_maxCount = 0;
    bool m_comicName = true;
};
