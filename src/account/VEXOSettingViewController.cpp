/*
 * Builds the settings list as two sections of tappable rows from a fixed title table, on a table
 * area below the title bar. Every row is rebuilt when the list reappears, when a switch changes
 * and when a cache clear ends. A row tap is routed by section and index to a switch, to a screen
 * pushed on the owning VEXOSettingView, to an alert, to the store page or to a version request.
 * Alert answers come back through alertView, where m_alertType, set just before each alert shows,
 * chooses between opening the store page and starting the delayed cache clear.
 */
#include "account/VEXOSettingViewController.h"

#include "account/VEXOAboutSoftViewController.h"
#include "account/VEXOAdjustLuminanceViewController.h"
#include "account/VEXOCacheClearing.h"
#include "account/VEXOSettingView.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "platform/FeedbackClient.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/ProgressHUD.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "service/VEXOCheckVersionService.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "state/VEXOSystemConfig.h"
#include "state/VEXOUserConfig.h"

#include <QDesktopServices>
#include <QJsonValue>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <functional>

namespace {

// Rows are 48 points high; 35 points separate the sections and also sit above the first row.
constexpr int kRowHeight = 48;
constexpr int kSectionGap = 35;
// Tags put on the two switch buttons and the cache size label; switchButton() maps the two switch
// tags back to their buttons.
constexpr int kNotifySwitchTag = 145;
constexpr int kTuCaoSwitchTag = 144;
constexpr int kSizeLabelTag = 20010;

// One row of the list: a white band with its title, an optional
// disclosure mark, and a tap that ends inside it.
class SettingRow : public QWidget {
public:
    SettingRow(const QString& title, bool disclosure, QWidget* parent)
        : QWidget(parent)
        , m_disclosure(disclosure)
    {
        auto* label = new platform::Label(title, this);
        label->setFont(platform::Fonts::helveticaBold(17));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(20, 0, 300, kRowHeight);
    }
    // Called only for a left-button release inside the row; a row left without it ignores taps.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(220, 220, 220));
        // The separator starts 20 points in, under the title's left edge.
        p.drawLine(20, height() - 1, width(), height() - 1);
        if (m_disclosure) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(199, 199, 204), 2));
            // The chevron is two 2-pixel strokes that meet 24 points from the right edge, each
            // reaching 6 points above and below the vertical middle.
            const int x = width() - 30;
            const int y = height() / 2;
            p.drawLine(x, y - 6, x + 6, y);
            p.drawLine(x + 6, y, x, y + 6);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Because the release point must lie inside the row, a press dragged out of the row before
        // release is not a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    bool m_disclosure = false;
};

// An alert without a cancel button: `first` is button 0, `second` button 1.
void showTwoButtonAlert(const QString& title, const QString& message, const QString& first,
    const QString& second, platform::AlertViewDelegate* delegate)
{
    // alertView() acts on index 0 only, so `first` is always the button that carries out the
    // action.
    auto* alert = new platform::AlertView(title, message, delegate, QString(), { first, second });
    alert->show();
}

bool purchasesOff()
{
    // Only a value of exactly 1 counts as off; buildRows then leaves out the "软件升级" row.
    return VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() == 1;
}

} // namespace

VEXOSettingViewController::VEXOSettingViewController(QWidget* parent)
    : QWidget(parent)
    , m_userConfig(&VEXOUserConfig::shareUserConfigInstance())
{
    // Rows are addressed by their index in this table in buildRows and didSelectRow, so reordering
    // titles changes which row gets which control and action.
    m_settingArray = {
        { QStringLiteral("漫画更新提醒"), QStringLiteral("显示吐槽"), QStringLiteral("阅读亮度调节") },
        { QStringLiteral("用户反馈"), QStringLiteral("清空缓存"), QStringLiteral("用户评分"), QStringLiteral("软件升级"),
            QStringLiteral("关于") },
    };
    m_settingTableView = new QWidget(this);
    // The table area starts below the 45-point title bar and fills the rest of the 622-point panel
    // (622 - 45 = 577).
    m_settingTableView->setGeometry(0, 45, 539, 577);
    m_updateVersionService = std::make_unique<VEXOCheckVersionService>();

    // alertView shows the progress HUD and then starts this timer, so the clear begins half a
    // second after the HUD appears.
    m_clearTimer.setSingleShot(true);
    m_clearTimer.setInterval(500);
    connect(&m_clearTimer, &QTimer::timeout, this, &VEXOSettingViewController::clearCaches);

    buildRows();
}

VEXOSettingViewController::~VEXOSettingViewController()
{
    // The pending version request is cancelled before the unique_ptr destroys the service, because
    // this object is the service's delegate.
    if (m_updateVersionService)
        m_updateVersionService->cancelRequest();
}

void VEXOSettingViewController::viewWillAppear()
{
    buildRows();
}

void VEXOSettingViewController::buildRows()
{
    // Old rows are deleted together with the switches and size label they own, and the three raw
    // pointers are nulled so nothing keeps a pointer to the deleted widgets.
    for (const QList<QWidget*>& section : std::as_const(m_rows))
        qDeleteAll(section);
    m_rows.clear();
    m_notifySwitch = nullptr;
    m_tucaoSwitch = nullptr;
    m_sizeLabel = nullptr;

    const bool hideVersion = purchasesOff();
    int y = kSectionGap;
    for (int section = 0; section < m_settingArray.size(); ++section) {
        QList<QWidget*> rows;
        const QStringList& titles = m_settingArray.at(section);
        for (int row = 0; row < titles.size(); ++row) {
            // The hidden row still fills a null slot, so the later indexes keep their titles'
            // positions for rowView and didSelectRow. No height is added, so the rows below it
            // move up by 48.
            if (section == 1 && row == 3 && hideVersion) {
                rows.append(nullptr);
                continue;
            }
            // Rows with a disclosure mark are "阅读亮度调节" (0,2), "用户反馈" (1,0) and "关于" (1,4).
            const bool disclosure = (section == 0 && row == 2) || (section == 1 && (row == 0 || row == 4));
            auto* cell = new SettingRow(titles.at(row), disclosure, m_settingTableView);
            // Worked example: the first section's rows sit at y 35, 83 and 131, and the second
            // section starts at 131 + 48 + 35 = 214.
            cell->setGeometry(0, y, m_settingTableView->width(), kRowHeight);
            y += kRowHeight;
            if (section == 0 && row < 2) {
                auto* button = new platform::ImageButton(cell);
                const int tag = row == 0 ? kNotifySwitchTag : kTuCaoSwitchTag;
                platform::setTag(button, tag);
                button->setGeometry(440, 10, 78, 28);
                const bool on = row == 0 ? m_userConfig->isNotifyUpdate() : m_userConfig->isDisplayTuCao();
                button->setBackgroundImageNamed(on ? QStringLiteral("settingon.png") : QStringLiteral("settingoff.png"));
                // The lambda captures the button, so switchState can tell which switch was tapped
                // by comparing it with the stored pointers.
                connect(button, &QAbstractButton::clicked, this, [this, button] { switchState(button); });
                (row == 0 ? m_notifySwitch : m_tucaoSwitch) = button;
            } else if (section == 1 && row == 1) {
                m_sizeLabel = new platform::Label(cell);
                platform::setTag(m_sizeLabel, kSizeLabelTag);
                m_sizeLabel->setFont(platform::Fonts::helvetica(15));
                m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_sizeLabel->setTextColor(QColor(148, 148, 148));
                m_sizeLabel->setGeometry(420, 0, 100, kRowHeight);
                // Shows cacheSize() with two decimals and an "M" suffix, so 12.345 becomes
                // "12.35M". The size is read at each rebuild, so it updates after a clear.
                m_sizeLabel->setText(QString::asprintf("%.2fM", double(VEXOCacheClearing::cacheSize())));
            }
            // Section and row are captured by value, so each row reports its own position.
            cell->onTap = [this, section, row] { didSelectRow(section, row); };
            cell->show();
            rows.append(cell);
        }
        m_rows.append(rows);
        y += kSectionGap;
    }
}

QWidget* VEXOSettingViewController::rowView(int section, int row) const
{
    // QList::value returns an empty list and then null for an index out of range, so a bad section
    // or row yields null instead of failing.
    return m_rows.value(section).value(row);
}

platform::ImageButton* VEXOSettingViewController::switchButton(int tag) const
{
    if (tag == kNotifySwitchTag)
        return m_notifySwitch;
    if (tag == kTuCaoSwitchTag)
        return m_tucaoSwitch;
    return nullptr;
}

void VEXOSettingViewController::didSelectRow(int section, int row)
{
    // Rows (0,0) and (0,1) act only through their switch buttons; a tap elsewhere in those rows
    // reaches here and does nothing.
    if (section == 0 && row == 2) {
        pushLuminanceViewController();
    } else if (section == 1) {
        switch (row) {
        case 0:
            platform::FeedbackClient::showFeedback(window(), platform::OutsideServiceSettings::statisticsAppKey());
            break;
        case 1: {
            // Set before the alert shows, so alertView reads button 0 as "clear the caches".
            m_alertType = 1;
            showTwoButtonAlert(QStringLiteral("温馨提醒"), QStringLiteral("你确定要清除缓存吗？"),
                QStringLiteral("确定"), QStringLiteral("取消"), this);
            break;
        }
        case 2:
            openStorePage();
            break;
        case 3:
            beginUpdateVersionRequstData();
            break;
        case 4:
            createboutSoft();
            break;
        }
    }
}

void VEXOSettingViewController::switchState(platform::ImageButton* button)
{
    // The switch turns at once; a change that cannot be stored is told, and
    // the switch goes back to the kept value.
    if (button == m_notifySwitch) {
        // Only the update-notice change posts "BookshelfLatestCountChangeNotification", and only
        // after the new value has been stored.
        m_userConfig->setIsNotifyUpdate(!m_userConfig->isNotifyUpdate(), this, [this](bool kept) {
            if (kept) {
                platform::NotificationCenter::defaultCenter().postNotification(
                    QStringLiteral("BookshelfLatestCountChangeNotification"), this);
                return;
            }
            VEXOSaveFailure::showSettingNotSaved(this);
            showSwitchStates();
        });
    } else if (button == m_tucaoSwitch) {
        m_userConfig->setIsDisplayTuCao(!m_userConfig->isDisplayTuCao(), this, [this](bool kept) {
            if (kept)
                return;
            VEXOSaveFailure::showSettingNotSaved(this);
            showSwitchStates();
        });
    } else {
        // Any other button changes nothing and queues no rebuild.
        return;
    }
    // The rows are rebuilt later: the tapped button is still in its click.
    QTimer::singleShot(0, this, &VEXOSettingViewController::buildRows);
    // Redraws the current buttons now from the config; the queued rebuild replaces them once the
    // click has returned.
    showSwitchStates();
}

void VEXOSettingViewController::showSwitchStates()
{
    // The store callbacks can run after a rebuild, so this always draws the buttons that the
    // pointers hold at that moment.
    if (m_notifySwitch)
        m_notifySwitch->setBackgroundImageNamed(
            m_userConfig->isNotifyUpdate() ? QStringLiteral("settingon.png") : QStringLiteral("settingoff.png"));
    if (m_tucaoSwitch)
        m_tucaoSwitch->setBackgroundImageNamed(
            m_userConfig->isDisplayTuCao() ? QStringLiteral("settingon.png") : QStringLiteral("settingoff.png"));
}

void VEXOSettingViewController::pushLuminanceViewController()
{
    if (!m_settingView)
        return;
    // Both pushed screens hide the panel's title bar and receive the panel, so they can pop back
    // to the list themselves.
    m_settingView->topView()->hide();
    auto* screen = new VEXOAdjustLuminanceViewController(m_settingView);
    screen->setSetttingView(m_settingView);
    m_settingView->pushViewController(screen);
}

void VEXOSettingViewController::createboutSoft()
{
    if (!m_settingView)
        return;
    auto* screen = new VEXOAboutSoftViewController(m_settingView);
    screen->setSettingView(m_settingView);
    m_settingView->pushViewController(screen);
    m_settingView->topView()->hide();
}

void VEXOSettingViewController::beginUpdateVersionRequstData()
{
    // The answer arrives in requestDidFinishWithService, with this object as the delegate.
    m_updateVersionService->asynchronousRequestWithDelegate(this);
}

void VEXOSettingViewController::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    auto* check = dynamic_cast<VEXOCheckVersionService*>(service);
    // A transfer error, a service of another kind or a reply without data ends without any
    // message.
    if (!error.isEmpty() || !check || !check->returnData())
        return;
    if (VEXOAppGlobalData::shareAppGlobalData().appStatus().autoUpdate() != 1) {
        // Updates are not offered to this install: say so rather than
        // leaving the tap unanswered.
        VEXOUtility::requestAtlerMessage(QStringLiteral("暂无可用的更新"), QString(), nullptr);
        return;
    }
    const QJsonObject data = *check->returnData();
    const QJsonValue name = data.value(QStringLiteral("name"));
    const QJsonValue content = data.value(QStringLiteral("update_content"));
    // The update alert appears only when "name" is a string that isNewerVersion rates above
    // appVersion(). A missing or non-string name falls through to "你使用的版本已经是最新版本". A non-string
    // "update_content" leaves the message empty.
    if (name.isString() && VEXOSystemConfig::isNewerVersion(name.toString(), VEXOSystemConfig::appVersion())) {
        m_alertType = 0;
        showTwoButtonAlert(QStringLiteral("更新提示"), content.isString() ? content.toString() : QString(),
            QStringLiteral("立即更新"), QStringLiteral("稍后更新"), this);
        return;
    }
    VEXOUtility::requestAtlerMessage(QStringLiteral("你使用的版本已经是最新版本"), QString(), nullptr);
}

void VEXOSettingViewController::alertView(platform::AlertView* alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    // Only button 0 ("立即更新" or "确定") acts; button 1 just closes the alert.
    if (buttonIndex != 0)
        return;
    if (m_alertType == 0) {
        openStorePage();
    } else if (m_alertType == 1) {
        // A text-only HUD on this list with no dimming; clearingDone hides it.
        auto* hud = platform::ProgressHUD::showHUDAddedTo(this, true);
        hud->setMode(platform::ProgressHUD::Mode::Text);
        hud->setDimBackground(false);
        hud->setLabelText(QStringLiteral("正在清除中..."));
        m_clearTimer.start();
    }
}

void VEXOSettingViewController::clearCaches()
{
    // Guards against a second clear while one runs; the flag is reset only in clearingDone.
    if (m_clearing)
        return;
    m_clearing = true;
    // clearingDone resets the flag, hides the HUD and rebuilds the rows, so the size label shows
    // the new size.
    VEXOCacheClearing::clearCaches(this, [this] { clearingDone(); });
    // The sharing services' sign-in records go with the caches.
    platform::UserDefaults::standard().remove(QStringLiteral("QQKongJianData"));
    platform::UserDefaults::standard().remove(QStringLiteral("SinaWeiboAuthData"));
}

void VEXOSettingViewController::clearingDone()
{
    m_clearing = false;
    platform::ProgressHUD::hideHUDForView(this, true);
    buildRows();
}

void VEXOSettingViewController::openStorePage()
{
    // Falls back to a page under the web-service base when no store address is set. In either case
    // only a valid http or https URL is opened, and anything else is ignored without a message.
    QString address = platform::OutsideServiceSettings::appStoreUrl();
    if (address.isEmpty())
        address = VEXOSystemConfig::getWebServiceUrlBase() + QStringLiteral("z/app/mobile/ipad.html");
    const QUrl url(address);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        QDesktopServices::openUrl(url);
}

void VEXOSettingViewController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(245, 245, 245));
}
