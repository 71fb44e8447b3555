/*
 * Runs the reading-brightness screen. A slider's position maps to a dimming value that is
 * previewed live by tinting the root screen's brightness veil black at that opacity. A switch
 * toggles automatic brightness, which disables the slider and shows a fixed 0.3 veil. The stored
 * dimming is read once in the constructor and written back only on leaving, through
 * viewDidDisappear, which acts at most once. The switch writes at once and redraws from the config
 * if the write fails. The veil is hidden on back and again in the destructor.
 */
#include "account/VEXOAdjustLuminanceViewController.h"

#include "account/VEXOSettingView.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOSaveFailure.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "state/VEXOUserConfig.h"

#include <QPainter>
#include <QPainterPath>
#include <QSlider>

#include <cmath>

namespace {

// The slider works in integer steps 0 to 1000, so a slider value v is step / 1000.
constexpr int kSliderSteps = 1000;

// The white rounded box behind the slider and the switch.
class LuminanceBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The 1-pixel inset keeps the 2-pixel border inside the widget instead of half-clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.fillPath(path, Qt::white);
        p.setPen(QPen(QColor(245, 245, 245), 2));
        p.drawPath(path);
    }
};

} // namespace

double VEXOAdjustLuminanceViewController::sliderValueForLuminance(double l)
{
    // The inverse of luminanceForSliderValue, clamped to 0 to 1. Example: L = 0.25 gives 1 - 0.3 =
    // 0.7, or step 700. Any L above 1/1.2 gives 0, and a negative L gives 1.
    return qBound(0.0, 1.0 - 1.2 * l, 1.0);
}

VEXOAdjustLuminanceViewController::VEXOAdjustLuminanceViewController(QWidget* parent)
    : QWidget(parent)
    , m_userConfig(&VEXOUserConfig::shareUserConfigInstance())
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_topView = new VEXOSettingTopView(QRect(0, 0, 539, 45), this);
    m_topView->titleLabel()->setText(QStringLiteral("阅读亮度调节"));
    m_topView->backButton()->setBackgroundImageNamed(QStringLiteral("settingback.png"));
    m_topView->backButton()->setTitle(QStringLiteral("返回"));
    m_topView->setDelegate(this);

    auto* box = new LuminanceBox(this);
    box->setGeometry(35, 136, 469, 100);
    auto* line = new platform::ImageView(box);
    line->setImageNamed(QStringLiteral("tablespaceline.png"));
    line->setGeometry(0, 49, 469, 2);

    auto* dim = new platform::ImageView(this);
    dim->setImageNamed(QStringLiteral("settinglum.png"));
    dim->setGeometry(46, 147, 28, 26);
    auto* bright = new platform::ImageView(this);
    bright->setImageNamed(QStringLiteral("settinglumhigh.png"));
    bright->setGeometry(461, 147, 28, 26);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kSliderSteps);
    m_slider->setGeometry(77, 150, 376, 22);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: #b6b6b6; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: rgb(135, 188, 35); border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; border: 1px solid #b0b0b0; width: 20px;"
        " margin: -9px 0; border-radius: 10px; }"));

    m_switch = new platform::ImageButton(this);
    m_switch->setGeometry(409, 197, 78, 28);
    connect(m_switch, &QAbstractButton::clicked, this, &VEXOAdjustLuminanceViewController::kaiguanBtnClick);

    // The slider starts where the stored dimming puts it; the veil shows
    // that dimming from the first moment.
    m_storedLuminance = m_userConfig->luminanceValue();
    // Rounded to the nearest step, so a stored value between steps moves slightly on the slider.
    m_slider->setValue(int(std::lround(sliderValueForLuminance(m_storedLuminance) * kSliderSteps)));
    // Remembers the starting step so viewDidDisappear can tell an untouched slider from a moved
    // one.
    m_startValue = m_slider->value();
    // Connected only after the first setValue, so placing the slider does not run adjustLuminance.
    connect(m_slider, &QSlider::valueChanged, this, &VEXOAdjustLuminanceViewController::adjustLuminance);

    if (VEXORootScreen* root = VEXORootScreen::rootViewController())
        m_veil = qobject_cast<platform::BrightnessVeil*>(root->adjustLuminanceView());
    if (m_veil) {
        // The veil lets mouse events through, so it can lie over the screen without blocking the
        // controls.
        m_veil->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_veil->show();
        m_veil->raise();
    }
    // Previews the slider's rounded value. showSwitchState then overrides it with 0.3 when
    // automatic is on.
    setVeilOpacity(luminanceForSliderValue(sliderValue()));
    showSwitchState();
}

VEXOAdjustLuminanceViewController::~VEXOAdjustLuminanceViewController()
{
    // The preview never outlives the screen, however the screen went.
    if (m_veil)
        m_veil->hide();
}

double VEXOAdjustLuminanceViewController::sliderValue() const
{
    return double(m_slider->value()) / kSliderSteps;
}

void VEXOAdjustLuminanceViewController::setVeilOpacity(double opacity)
{
    // The dimming is used directly as black's alpha: L 0.25 is a 25% black veil.
    if (m_veil)
        m_veil->setColor(QColor::fromRgbF(0, 0, 0, float(opacity)));
}

void VEXOAdjustLuminanceViewController::showSwitchState()
{
    const bool automatic = m_userConfig->isAutoLuminance();
    m_switch->setBackgroundImageNamed(
        automatic ? QStringLiteral("settinglumright.png") : QStringLiteral("settinglumleft.png"));
    m_slider->setEnabled(!automatic);
    if (automatic)
        setVeilOpacity(0.3);
}

void VEXOAdjustLuminanceViewController::adjustLuminance()
{
    // While automatic is on, moving the slider leaves the veil alone.
    if (m_userConfig->isAutoLuminance())
        return;
    setVeilOpacity(luminanceForSliderValue(sliderValue()));
}

void VEXOAdjustLuminanceViewController::kaiguanBtnClick()
{
    // The switch turns at once; a change that cannot be stored is told, and
    // the switch goes back to the kept value.
    m_userConfig->setIsAutoLuminance(!m_userConfig->isAutoLuminance(), this, [this](bool kept) {
        if (kept)
            return;
        VEXOSaveFailure::showSettingNotSaved(this);
        showSwitchState();
        if (!m_userConfig->isAutoLuminance())
            adjustLuminance();
    });
    showSwitchState();
    if (!m_userConfig->isAutoLuminance())
        adjustLuminance();
}

bool VEXOAdjustLuminanceViewController::viewDidDisappear(QWidget* toldOver)
{
    // Guards so that a second call, from backUpView or anywhere else, stores nothing again.
    if (m_left)
        return false;
    m_left = true;
    // The slider's dimming is stored, whatever the automatic switch says.
    // An untouched slider keeps the stored value exactly (the slider's steps
    // would round it), and what is kept already needs no write.
    const float luminance = m_slider->value() == m_startValue && m_storedLuminance >= 0
        ? m_storedLuminance
        : float(luminanceForSliderValue(sliderValue()));
    if (luminance == m_userConfig->luminanceValue())
        return false;
    // Told over the list this screen goes back to; the dimming in use goes
    // back to the kept one.
    QPointer<QWidget> over = toldOver;
    m_userConfig->setLuminanceValue(luminance, toldOver, [over](bool kept) {
        if (!kept && over)
            VEXOSaveFailure::showSettingNotSaved(over);
    });
    return true;
}

void VEXOAdjustLuminanceViewController::backUpView()
{
    // The failure message goes over the settings list when there is one, otherwise over this
    // screen.
    viewDidDisappear(m_settingView ? static_cast<QWidget*>(m_settingView) : this);
    if (m_veil)
        m_veil->hide();
    if (m_settingView) {
        m_settingView->topView()->show();
        m_settingView->popToRootViewController();
    }
}
