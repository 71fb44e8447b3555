#pragma once

#include <QJsonObject>
#include <QStringList>

// The search history: the keywords the user searched with, newest first,
// at most five through addSearchKey and no two alike. The file store keeps
// it in "SearchHistory.txt"; the search screen edits it.
class VEXOHistory {
public:
    static constexpr int kMaxCount = 5;

    VEXOHistory() = default;

    const QStringList& historyListArray() const { return m_historyListArray; }
    void setHistoryListArray(const QStringList& list) { m_historyListArray = list; }
    const QStringList& getAllSearchHistory() const { return m_historyListArray; }

    // Puts the keyword first: an equal entry (compared exactly, letter case
    // included) moves up, and the oldest entry goes when five are kept. An
    // empty keyword changes nothing.
    void addSearchKey(const QString& keyword);
    void cleanAllSearchHistory() { m_historyListArray.clear(); }

    // Archive form: the keyword list under "historyListArray". Entries that
    // are not texts are skipped when reading.
    QJsonObject toArchive() const;
    static VEXOHistory fromArchive(const QJsonObject& archive);

private:
    QStringList m_historyListArray;
};
