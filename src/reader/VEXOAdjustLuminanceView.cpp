/*
 * Builds the brightness panel over the reading screen: a transparent full-screen button that
 * closes it, and a 351×69 panel with two icons and a slider from 0 to 1000. Each slider change,
 * and the release, turns the slider's position into a veil alpha with luminanceForSlider and hands
 * it to VEXOReadScreenActions::sliderCurrentValueChanged. showLuminanceValue moves the slider back
 * silently, or waits for the release while the finger holds it. A filter on the screen re-lays out
 * on resize until closed. Closing hides both views and deletes this object later, and its
 * destructor deletes the views.
 */
#include "reader/VEXOAdjustLuminanceView.h"

#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"
#include "reader/VEXOReadScreenActions.h"
#include "reader/VEXOReaderPanels.h"

#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// The slider's resolution: a position p stands for p / 1000, so 1 - L = 0.25 puts it at 250.
constexpr int kSteps = 1000;

const char* const kSliderStyle =
    "QSlider::groove:horizontal { height: 4px; background: white; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: rgb(135, 188, 35); border-radius: 2px; }"
    "QSlider::add-page:horizontal { background: white; border-radius: 2px; }"
    "QSlider::handle:horizontal { background: white; width: 22px; margin: -9px 0; border-radius: 11px; }";

// A label that stretches a library image over `frame`; it is owned by `parent`, so callers need
// not keep it.
platform::Label* imageLabel(QWidget* parent, const QString& name, const QRectF& frame)
{
    auto* label = new platform::Label(parent);
    label->setPixmap(platform::ImageLibrary::pixmap(name));
    label->setScaledContents(true);
    label->setGeometry(frame.toRect());
    return label;
}

} // namespace

VEXOAdjustLuminanceView::VEXOAdjustLuminanceView(const QRect& frame, float currentLuminanceValue,
    VEXOReadScreenActions* parentPointer, QWidget* screenView)
    : QObject(screenView)
    , m_parentPointer(parentPointer)
{
    m_maskButton = new QPushButton(screenView);
    m_maskButton->setFlat(true);
    m_maskButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    platform::setTag(m_maskButton, kMaskButtonTag);
    VEXOReaderPanels::setHoldsPageKeys(m_maskButton, true);
    connect(m_maskButton, &QPushButton::clicked, this, &VEXOAdjustLuminanceView::mengbanBtnClick);
    m_maskButton->show();

    m_luminanceView = new QWidget(screenView);
    VEXOReaderPanels::setHoldsPageKeys(m_luminanceView, true);
    layoutWithFrame(frame);
    imageLabel(m_luminanceView, QStringLiteral("luminanceimagebackground.png"), QRectF(0, 0, 351, 69));
    imageLabel(m_luminanceView, QStringLiteral("settinglum.png"), QRectF(7.25, 21.5, 28, 26));
    imageLabel(m_luminanceView, QStringLiteral("settinglumhigh.png"), QRectF(317.75, 21.5, 28, 26));
    m_slider = new QSlider(Qt::Horizontal, m_luminanceView);
    m_slider->setStyleSheet(QString::fromLatin1(kSliderStyle));
    m_slider->setRange(0, kSteps);
    m_slider->setGeometry(40, 23, 270, 22);
    // Kept as the product has it: the slider starts at 1 - L, not at
    // 1 - 1.2 L, so it drifts a little from the veil it set.
    m_slider->setValue(int(std::lround((1.0 - currentLuminanceValue) * kSteps)));
    // Every move is reported at once, so the veil follows the finger while it drags.
    connect(m_slider, &QSlider::valueChanged, this, &VEXOAdjustLuminanceView::adjustLuminanceSliderValueChange);
    // If showLuminanceValue ran while the slider was held, the release jumps to that stored
    // dimming instead of reporting where the finger stopped.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_showOnRelease) {
            showLuminanceValue(m_luminanceToShow);
            return;
        }
        // Where the finger let it go is the dimming to keep.
        m_parentPointer->sliderCurrentValueChanged(luminanceForSlider(sliderValue()));
    });
    m_luminanceView->show();
    // A turn of the screen while the panel is up: the closing button covers
    // the turned screen and the panel takes its place for it.
    screenView->installEventFilter(this);
}

void VEXOAdjustLuminanceView::layoutWithFrame(const QRect& frame)
{
    m_maskButton->setGeometry(frame);
    // Portrait is told by a frame width other than 1024.
    const bool portrait = frame.width() != 1024;
    // Portrait puts the panel at (128, 895), landscape at (256, 634); both keep its 351×69 size.
    m_luminanceView->setGeometry(portrait ? QRect(128, 895, 351, 69) : QRect(256, 634, 351, 69));
}

bool VEXOAdjustLuminanceView::eventFilter(QObject* watched, QEvent* event)
{
    // After closing, deletion is only queued, so later resizes are ignored; a 768-wide screen is
    // treated as portrait 768×1024, anything else as landscape 1024×768.
    if (watched == parent() && event->type() == QEvent::Resize && !m_closed) {
        const QWidget* screen = static_cast<QWidget*>(parent());
        layoutWithFrame(screen->width() == 768 ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
    }
    return QObject::eventFilter(watched, event);
}

VEXOAdjustLuminanceView::~VEXOAdjustLuminanceView()
{
    // Both views are children of the screen, not of this object, so they are deleted here
    // explicitly to take them off the screen.
    delete m_maskButton;
    delete m_luminanceView;
}

double VEXOAdjustLuminanceView::sliderValue() const
{
    return m_slider->value() / double(kSteps);
}

float VEXOAdjustLuminanceView::luminanceForSlider(double value)
{
    // Slider 0.4 gives (1 - 0.4) / 1.2 = 0.5; slider 1 gives 0 (no veil), and slider 0 gives about
    // 0.83.
    return float((1.0 - value) / 1.2);
}

void VEXOAdjustLuminanceView::showLuminanceValue(float luminance)
{
    m_luminanceToShow = luminance;
    // A held slider only stores the value; the release handler applies it and so avoids fighting
    // the finger.
    m_showOnRelease = m_slider->isSliderDown();
    if (m_showOnRelease)
        return;
    // The same place the panel opens at for this dimming.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(std::lround((1.0 - luminance) * kSteps)));
}

void VEXOAdjustLuminanceView::adjustLuminanceSliderValueChange()
{
    // A finger move cancels any pending value, so the release keeps the finger's position.
    m_showOnRelease = false;
    m_parentPointer->sliderCurrentValueChanged(luminanceForSlider(sliderValue()));
}

void VEXOAdjustLuminanceView::mengbanBtnClick()
{
    // Deletion is already queued after the first tap, so a second tap does nothing.
    if (m_closed)
        return;
    m_closed = true;
    m_maskButton->hide();
    m_luminanceView->hide();
    deleteLater();
}
