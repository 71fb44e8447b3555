#pragma once

#include <QString>

class QWidget;

// What a person is told when something they asked to keep (a shelf entry, a
// bookmark, a download, a setting) could not be stored: a timed notice with the failure
// mark. The words say "存储空间不足" when the disk that holds the app's
// records is (nearly) full, which is what usually stops a save; otherwise
// the caller's own words.
class VEXOSaveFailure {
public:
    VEXOSaveFailure() = delete;

    // Shows "存储空间不足，" + `notDone` when the records' disk is full, else
    // `otherwise`, over `view` with the failure mark for 1.5 seconds.
    static void show(QWidget* view, const QString& notDone, const QString& otherwise);
    // The same for a setting (a switch, the brightness) whose change could
    // not be stored: "存储空间不足，设置未能保存".
    static void showSettingNotSaved(QWidget* view);

    // The same for a change made in passing (a page read, a search word),
    // which the person did not ask to keep and which the next page or
    // search would fail to keep again: told once per run for each kind of
    // change, which `notDone` names.
    static void showOncePerRun(QWidget* view, const QString& notDone, const QString& otherwise);
};
