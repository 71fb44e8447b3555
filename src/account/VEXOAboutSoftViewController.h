#pragma once

#include "account/VEXOSettingTopView.h"

#include <QList>
#include <QWidget>

class QPlainTextEdit;
class VEXOSettingView;

namespace platform {
class Label;
}

// The about screen pushed onto the settings panel: the program's name and
// version, the maker's company, web address and user group (the last two
// only while purchases are on), and the bundled "AboutOur.txt".
class VEXOAboutSoftViewController : public QWidget, public VEXOSettingTopViewDelegate {
    Q_OBJECT
public:
    explicit VEXOAboutSoftViewController(QWidget* parent = nullptr);

    VEXOSettingView* settingView() const { return m_settingView; }
    void setSettingView(VEXOSettingView* view) { m_settingView = view; }

    VEXOSettingTopView* topView() const { return m_topView; }
    // The seven labels of the box, top to bottom.
    QList<platform::Label*> labels() const { return m_labels; }
    QPlainTextEdit* textView() const { return m_textView; }

    // The bundled text, or the empty text when it is missing or unreadable.
    static QString aboutText();
    // The maker's details: settings in the user defaults with the
    // program's own values as defaults.
    static QString companyName();
    static QString webAddress();
    static QString qqGroup();

    // VEXOSettingTopViewDelegate: back to the settings list.
    void backUpView() override;

private:
    VEXOSettingView* m_settingView = nullptr;
    VEXOSettingTopView* m_topView = nullptr;
    QList<platform::Label*> m_labels;
    QPlainTextEdit* m_textView = nullptr;
};
