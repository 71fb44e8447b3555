/*
 * Builds the about screen. It has a fixed layout on a light grey background and a top bar whose
 * back button calls backUpView through the delegate. Below that is a green-bordered rounded box of
 * seven labels, and under it a read-only framed text view filled from a Qt resource. The maker's
 * name, web address and group come from user-default settings with built-in fallbacks, and the
 * address and group labels are hidden while the app status reports fromAppStore() == 1. aboutText
 * registers the resource itself before reading it, so it can be called before or without the
 * constructor.
 */
#include "account/VEXOAboutSoftViewController.h"

#include "account/VEXOSettingView.h"
#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/UserDefaults.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "state/VEXOSystemConfig.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>

// The text is packed into the core library, a static library: its resource
// is registered by hand (outside any namespace).
static void registerAboutResource()
{
    // A function-local static's initializer runs exactly once under C++ rules, even across
    // threads, so Q_INIT_RESOURCE runs a single time however often aboutText is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The same green as the text view's style sheet, rgb(102, 166, 1), so the box frame and the text
// frame match.
const QColor kBorder(102, 166, 1);

// A rounded box with the green border.
class AboutBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Insetting the rectangle by 1 pixel keeps the 2-pixel pen, which is centred on the path,
        // inside the widget; without it the outer half of the border would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
        p.fillPath(path, QColor(247, 247, 247));
        p.setPen(QPen(kBorder, 2));
        p.drawPath(path);
    }
};

// A missing key and a key stored as the empty text both give the fallback.
QString setting(const QString& key, const QString& fallback)
{
    const QString value = platform::UserDefaults::standard().value(key).toString();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString VEXOAboutSoftViewController::aboutText()
{
    registerAboutResource();
    QFile file(QStringLiteral(":/about/AboutOur.txt"));
    // A resource that cannot be opened gives the empty text, so the text view simply stays blank.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString VEXOAboutSoftViewController::companyName()
{
    return setting(QStringLiteral("MakerCompanyName"), QStringLiteral("墨狐社网络科技有限公司"));
}

QString VEXOAboutSoftViewController::webAddress()
{
    return setting(QStringLiteral("MakerWebAddress"), VEXOSystemConfig::getWebServiceUrlBase());
}

QString VEXOAboutSoftViewController::qqGroup()
{
    return setting(QStringLiteral("MakerQQGroup"), QStringLiteral("100200300"));
}

VEXOAboutSoftViewController::VEXOAboutSoftViewController(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_topView = new VEXOSettingTopView(QRect(0, 0, 539, 45), this);
    m_topView->titleLabel()->setText(QStringLiteral("关于"));
    m_topView->backButton()->setBackgroundImageNamed(QStringLiteral("settingback.png"));
    m_topView->backButton()->setTitle(QStringLiteral("返回"));
    // With this screen as delegate, the back button's press reaches backUpView.
    m_topView->setDelegate(this);

    auto* box = new AboutBox(this);
    // The box holds the labels and ends above the framed text view, so that
    // the two frames stand one under the other instead of one over the
    // other.
    box->setGeometry(30, 85, 479, 230);

    // Only the exact value 1 hides the web address and group rows. Any other value shows them.
    const bool purchasesOff = VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() == 1;
    const QColor heading(10, 10, 10);
    const QColor body(148, 148, 148);
    struct Line {
        int y;
        bool large;
        QString text;
        bool shown;
    };
    // The rows sit at y 10 to 196 and each is 30 high, so the last one ends at 226, inside the
    // box's height of 230.
    const QList<Line> lines {
        { 10, true, QStringLiteral("版本信息"), true },
        { 40, false, QStringLiteral("墨狐社iPad版"), true },
        { 70, false, QStringLiteral("版本号: %1").arg(VEXOSystemConfig::appVersion()), true },
        { 106, true, QStringLiteral("公司名称"), true },
        { 136, false, companyName(), true },
        { 166, false, QStringLiteral("网站: ") + webAddress(), !purchasesOff },
        { 196, false, QStringLiteral("QQ交流群: ") + qqGroup(), !purchasesOff },
    };
    for (const Line& line : lines) {
        // Rows marked large are the headings: they take the size-17 label and the dark colour, and
        // the rest take the size-15 label and the grey colour.
        platform::Label* label = line.large ? VEXOGetLabel::getNomalLabel_17() : VEXOGetLabel::getNomalLabel_15();
        // Parented to the box, so the geometry below is box-relative: x 30 in the box is x 60 on
        // the screen.
        label->setParent(box);
        label->setTextColor(line.large ? heading : body);
        label->setText(line.text);
        label->setGeometry(30, line.y, 300, 30);
        label->setVisible(line.shown);
        // Hidden rows are kept too, so m_labels always holds all seven in list order.
        m_labels.append(label);
    }

    m_textView = new QPlainTextEdit(this);
    // The box ends at 85 + 230 = 315, so starting at 325 leaves a 10-pixel gap between the two
    // frames.
    m_textView->setGeometry(30, 325, 479, 257);
    m_textView->setReadOnly(true);
    m_textView->setFont(platform::Fonts::helveticaBold(15));
    // The style sheet draws the same 2-pixel green border and 15-pixel radius that AboutBox
    // paints, because this widget is not an AboutBox.
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: rgb(148, 148, 148);"
                                             " border: 2px solid rgb(102, 166, 1); border-radius: 15px;"
                                             " padding: 8px; }"));
    m_textView->setPlainText(aboutText());
}

void VEXOAboutSoftViewController::backUpView()
{
    // Without a settings view the back button does nothing.
    if (m_settingView) {
        m_settingView->topView()->show();
        m_settingView->popToRootViewController();
    }
}
