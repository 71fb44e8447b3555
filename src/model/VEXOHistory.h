#pragma once

#include <QJsonObject>
#include <QStringList>

// The search history: the keywords the user searched with, newest first.
// The file store keeps it in "SearchHistory.txt"; the search screen edits it.
class VEXOHistory {
public:
    VEXOHistory() = default;

    const QStringList& historyListArray() const { return m_historyListArray; }
    void setHistoryListArray(const QStringList& list) { m_historyListArray = list; }

    // Archive form: the keyword list under "historyListArray". Entries that
    // are not texts are skipped when reading.
    QJsonObject toArchive() const;
    static VEXOHistory fromArchive(const QJsonObject& archive);

private:
    QStringList m_historyListArray;
};
