#pragma once

#include "platform/AlertView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class VEXOCheckVersionService;
class VEXOSettingView;
class VEXOUserConfig;

namespace platform {
class ImageButton;
class Label;
}

// The settings list: the update-notice and page-comment switches, the
// brightness, feedback, store-page, clear-cache, version-check and about
// rows, in two groups under the panel's title bar.
class VEXOSettingViewController : public QWidget,
                                  public platform::AlertViewDelegate,
                                  public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    explicit VEXOSettingViewController(QWidget* parent = nullptr);
    ~VEXOSettingViewController() override;

    VEXOSettingView* settingView() const { return m_settingView; }
    void setSettingView(VEXOSettingView* view) { m_settingView = view; }

    // Rebuilds the rows from the stored preferences and the cache size.
    void viewWillAppear();

    // The row of a section (0 or 1) and index in the titles' order; null for
    // a hidden row ("软件升级" while purchases are off) or out of range.
    QWidget* rowView(int section, int row) const;
    QStringList rowTitles(int section) const { return m_settingArray.value(section); }
    // The switch buttons, tag 145 (update notice) and 144 (page comments).
    platform::ImageButton* switchButton(int tag) const;
    // The cache size label of "清空缓存" (tag 20010).
    platform::Label* sizeLabel() const { return m_sizeLabel; }
    // Whether a clear is running on its worker.
    bool isClearing() const { return m_clearing; }

    // The 0.5 s after the clear-cache confirmation ends here: the caches
    // go on a worker, the sign-in records of the sharing services at once.
    void clearCaches();

    // Row actions.
    void switchState(platform::ImageButton* button);
    // The two switches show the values in use.
    void showSwitchStates();
    void pushLuminanceViewController();
    void createboutSoft();
    void beginUpdateVersionRequstData();

    // Whether the published version is newer than the installed one, by
    // dotted numbers ("1.10" after "1.9").

    // platform::AlertViewDelegate
    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    // VEXOHttpBaseWebServiceDelegate
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildRows();
    void didSelectRow(int section, int row);
    void clearingDone();
    static void openStorePage();

    QWidget* m_settingTableView = nullptr;
    QList<QStringList> m_settingArray;
    VEXOUserConfig* m_userConfig = nullptr;
    std::unique_ptr<VEXOCheckVersionService> m_updateVersionService;
    int m_alertType = -1;
    VEXOSettingView* m_settingView = nullptr;

    QList<QList<QWidget*>> m_rows;
    platform::ImageButton* m_notifySwitch = nullptr;
    platform::ImageButton* m_tucaoSwitch = nullptr;
    platform::Label* m_sizeLabel = nullptr;
    QTimer m_clearTimer;
    bool m_clearing = false;
};
