#include "platform/AlertView.h"

#include "platform/ThreadHandOff.h"
#include "platform/ViewTag.h"
#include "platform/WindowClock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <limits>
#include <optional>

namespace platform {

namespace {

constexpr int kAlertWidth = 300;
// The window system answers a question of its clock at once, unless
// something is wrong with it (or the app was held up a long while): a press
// after this is judged without the answer.
constexpr qint64 kClockAnswerOverdueMs = 10000;
// An alert comes in over this, from its first frame, as the tablet's does:
// a press made before it is all there was aimed at what lay under it (no one
// reads an alert and picks a button sooner).
constexpr qint64 kComingInMs = 250;
// The shade's darkness, as the tablet dims a screen under an alert.
constexpr int kShadeAlpha = 102;

QList<AlertView*>& liveAlerts()
{
    static QList<AlertView*> alerts;
    return alerts;
}

// Shown and neither answered nor put away. `unanswered` are the visible
// alerts not answered yet; an alert on a view that is hidden itself (a
// window behind another one) still counts as open.
bool isOpen(const AlertView* alert, const QList<AlertView*>& unanswered)
{
    if (alert->isHidden())
        return false;
    return alert->isVisible() ? unanswered.contains(alert) : true;
}

// The newest open alert lying over `host`.
AlertView* newestOver(const QWidget* host)
{
    const QList<AlertView*> visible = AlertView::visibleAlerts();
    const QList<AlertView*>& alerts = liveAlerts();
    for (qsizetype i = alerts.size() - 1; i >= 0; --i) {
        AlertView* alert = alerts.at(i);
        if (alert->parentWidget() == host && isOpen(alert, visible))
            return alert;
    }
    return nullptr;
}

const QString& shadeName()
{
    static const QString name = QStringLiteral("platformAlertShade");
    return name;
}

// The dark layer over a view with an open alert. It lies under the newest
// alert and above everything else, so that a finger meets it, not the views
// under it.
class AlertShade : public QWidget {
public:
    explicit AlertShade(QWidget* host)
        : QWidget(host)
    {
        setObjectName(shadeName());
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(host->rect());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, kShadeAlpha));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

// Found by its name: the class has no meta-object of its own.
QWidget* shadeOf(const QWidget* host)
{
    return host->findChild<QWidget*>(shadeName(), Qt::FindDirectChildrenOnly);
}

void restackOver(QWidget* host)
{
    QWidget* shade = shadeOf(host);
    AlertView* top = newestOver(host);
    if (!top) {
        delete shade;
        return;
    }
    if (!shade)
        shade = new AlertShade(host);
    // A press that began before the alert came lands where it was aimed,
    // through the shade as through the alert.
    shade->setAttribute(Qt::WA_TransparentForMouseEvents, top->isPassingPress());
    shade->setGeometry(host->rect());
    shade->show();
    shade->raise();
    top->raise();
}

// The touches and keys an open alert keeps from its window. Moves and
// releases pass: they belong to a touch that began before the alert came,
// which ends where it began, as on the tablet; a touch that begins while
// the alert is open never reaches the views under it.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// The app's own clock, in milliseconds.
qint64 appMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Drops every touch and key aimed at a window with an open alert, except
// those aimed at the newest alert itself. It watches the whole application
// (a view raised over the shade after the alert was shown, or one that took
// the keys meanwhile, gets nothing either) and is the first filter to see an
// event while any alert is open.
//
// It also keeps the finger's clock: pointer events carry the time the
// finger made them, and each one handled tells that the finger's clock
// stands at least its stamp less the time the app has taken to get to it.
// An alert notes when it came on screen (by the window system's clock
// where it can be asked, else by this one); a press stamped no later began
// before anyone could see the alert (it waited while the app was held up,
// or it is the press whose handling brought the alert), so it passes
// through the alert to where it was aimed, and the alert stays. The guard
// watches from the app's start, so that the presses before any alert
// count.
class AlertInputGuard : public QObject {
public:
    using QObject::QObject;

    static AlertInputGuard* shared()
    {
        // The application object as a QCoreApplication: a process without
        // widgets has no other, and qApp would cast it to one it is not.
        static QPointer<AlertInputGuard> guard;
        QCoreApplication* app = QCoreApplication::instance();
        if (!guard && app) {
            guard = new AlertInputGuard(app);
            app->installEventFilter(guard);
        }
        return guard;
    }

    // Installed again on each alert, so that it runs before filters
    // installed since.
    void watch()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The least the finger's clock can read now; nothing before a pointer
    // event was seen.
    std::optional<qint64> fingerNow() const
    {
        if (!m_clockKnown)
            return std::nullopt;
        return appMs() + m_lead;
    }

    // The press whose handling at the window is under way (its view has not
    // had it yet), on `window`.
    std::optional<qint64> pressUnderWay(const QWindow* window) const
    {
        if (!m_pressWindow || m_pressWindow != window)
            return std::nullopt;
        return m_pressStamp;
    }

protected:
    // Not checked for its objects' dynamic types by UndefinedBehaviorSanitizer:
    // as the application's filter it also sees Qt WebEngine's own items,
    // whose classes are built without type information, and the check takes
    // each of them for a broken object.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the main thread's loop, queued calls of other
        // threads among them (see deliveredEventType).
        const QEvent::Type type = deliveredEventType(event);
        if (!watched->isWidgetType()) {
            // The window gets the finger's events before the view under it.
            if (watched->isWindowType() && (isPress(type) || type == QEvent::MouseMove
                    || type == QEvent::MouseButtonRelease))
                pointerEvent(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event));
            return false;
        }
        if (isPress(type))
            m_pressWindow = nullptr; // the view has it
        if (!isInput(type))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QWidget* window = widget->window();
        const QList<AlertView*> visible = AlertView::visibleAlerts();
        for (qsizetype i = visible.size() - 1; i >= 0; --i) {
            AlertView* alert = visible.at(i);
            if (alert->isWindow() || alert->window() != window)
                continue;
            if (isPress(type) && alert->isPassingPress())
                continue; // the press began before the alert came
            if (alert == widget || alert->isAncestorOf(widget))
                return false;
            event->accept();
            return true;
        }
        return false;
    }

private:
    void pointerEvent(QWindow* window, const QMouseEvent* mouse)
    {
        const qint64 stamp = qint64(mouse->timestamp());
        const qint64 lead = stamp - appMs();
        // Stamps that run backwards come from another clock: start anew.
        if (!m_clockKnown || stamp < m_lastStamp || lead > m_lead)
            m_lead = lead;
        m_clockKnown = true;
        m_lastStamp = stamp;
        m_pressWindow = nullptr;
        if (mouse->type() == QEvent::MouseMove)
            return;
        const bool press = isPress(mouse->type());
        if (press) {
            m_pressWindow = window;
            m_pressStamp = stamp;
        }
        for (AlertView* alert : AlertView::visibleAlerts()) {
            if (alert->isWindow() || alert->window()->windowHandle() != window)
                continue;
            if (press)
                alert->pressBegan(stamp);
            else
                alert->pressEnded();
        }
    }

    bool m_clockKnown = false;
    qint64 m_lead = 0;
    qint64 m_lastStamp = 0;
    QPointer<QWindow> m_pressWindow;
    qint64 m_pressStamp = 0;
};

// From the app's start (see AlertInputGuard).
void watchFromStart()
{
    AlertInputGuard::shared();
}
Q_COREAPP_STARTUP_FUNCTION(watchFromStart)

// The app's font with a CJK fallback, so that Chinese texts render on any
// machine that has the font installed.
QFont alertFont(int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    if (!families.contains(cjk))
        families << cjk;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    return label;
}

// The window an alert without parent is shown over.
QWidget* hostWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && !qobject_cast<AlertView*>(active))
        return active;
    // Not active (the app is behind another one): the visible main window.
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && (type == Qt::Window || type == Qt::Dialog)
            && !qobject_cast<AlertView*>(top))
            return top;
    }
    return nullptr;
}

const char* const kStyle = R"(
#platformAlertView {
    background-color: #f8f8f8;
    border: 1px solid #bdbdbd;
    border-radius: 10px;
}
#platformAlertView QLabel { color: #000000; background: transparent; }
#platformAlertView QPushButton {
    color: #0a64d6;
    background: transparent;
    border: none;
    border-top: 1px solid #d4d4d4;
    min-height: 42px;
    padding: 0 8px;
}
#platformAlertView QPushButton:pressed { background-color: #e2e2e2; }
)";

} // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
    const QString& cancelButtonTitle, const QStringList& otherButtonTitles, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_message(message)
    , m_hasCancel(!cancelButtonTitle.isEmpty())
{
    if (m_hasCancel)
        m_buttonTitles << cancelButtonTitle;
    m_buttonTitles << otherButtonTitles;
    setDelegate(delegate);

    setObjectName(QStringLiteral("platformAlertView"));
    setAttribute(Qt::WA_StyledBackground);
    // The keys stay where they were (a field keeps its editing); the input
    // guard keeps them from everything while the alert is open.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QString::fromLatin1(kStyle));
    if (!parent) {
        // Until show() finds a window to lie over.
        setWindowFlags(Qt::Tool);
        setWindowTitle(title);
    }
    buildContent();
    liveAlerts().append(this);
}

AlertView::~AlertView()
{
    liveAlerts().removeOne(this);
    // Deleted (unanswered, or by its delegate while answering): the shade
    // goes to the alert before it, or away, once the deletion is over;
    // nothing happens if the view it lay over is going too.
    if (!isWindow() && parentWidget()) {
        QWidget* host = parentWidget();
        // The last one gone, nothing is shaded any more, at once. Only the
        // shade is hidden here: the view may be deleting its children, this
        // alert among them, and must not see them moved or made now.
        if (QWidget* shade = shadeOf(host); shade && !newestOver(host))
            shade->hide();
        QTimer::singleShot(0, host, [host] { restackOver(host); });
    }
}

void AlertView::buildContent()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(0);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 0, 16, 16);
    texts->setSpacing(6);
    if (!m_title.isEmpty())
        texts->addWidget(plainLabel(m_title, alertFont(17, true), this));
    if (!m_message.isEmpty())
        texts->addWidget(plainLabel(m_message, alertFont(14, false), this));
    column->addLayout(texts);

    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        auto* button = new QPushButton(this);
        // '&' would otherwise turn into a mnemonic and vanish.
        button->setText(QString(m_buttonTitles.at(i)).replace(u'&', QStringLiteral("&&")));
        button->setFont(alertFont(16, m_hasCancel && i == 0));
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { clickButton(i); });
        m_buttons << button;
    }

    // Two buttons side by side (cancel on the left); otherwise one per row
    // with the cancel button last.
    if (m_buttons.size() == 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(m_buttons.at(0));
        row->addWidget(m_buttons.at(1));
        column->addLayout(row);
    } else {
        for (int i = m_hasCancel ? 1 : 0; i < m_buttons.size(); ++i)
            column->addWidget(m_buttons.at(i));
        if (m_hasCancel)
            column->addWidget(m_buttons.at(0));
    }

    setFixedWidth(kAlertWidth);
    setFixedHeight(heightForWidth(kAlertWidth) > 0 ? heightForWidth(kAlertWidth)
                                                   : sizeHint().height());
}

void AlertView::setTag(int tag)
{
    platform::setTag(this, tag);
}

int AlertView::tag() const
{
    return platform::tag(this);
}

QPushButton* AlertView::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void AlertView::setDelegate(AlertViewDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = !m_delegateObject.isNull();
}

AlertViewDelegate* AlertView::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void AlertView::show()
{
    if (!parentWidget()) {
        if (QWidget* host = hostWindow())
            setParent(host); // a child now: drawn over the window, dies with it
    }
    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
        placeOverParent();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    const bool wasOpen = !isHidden();
    AlertInputGuard* guard = AlertInputGuard::shared();
    if (!wasOpen) {
        // Shown last, it is the newest: the one answered first.
        liveAlerts().removeOne(this);
        liveAlerts().append(this);
        // On screen from now: presses that began before it are not its.
        // Where the window system's clock can be asked, "on screen" is when
        // it is first drawn, by that clock (see paintEvent); until then no
        // press is its.
        m_asksWindowClock = WindowClock::canAsk();
        ++m_showings;
        m_drawn = false;
        m_drawnAtStamp.reset();
        m_drawnAtLeast.reset();
        const std::optional<qint64> now = guard ? guard->fingerNow() : std::nullopt;
        m_shownAtFingerMs = now.value_or(0);
        m_takesPresses = !m_asksWindowClock && !now.has_value();
        m_passingPress = false;
    }
    QWidget::show();
    if (isWindow())
        return;
    if (guard) {
        guard->watch();
        // Shown while the press that brought it is on its way to the view
        // under the finger: the press goes on there.
        if (const std::optional<qint64> press = guard->pressUnderWay(window()->windowHandle()))
            pressBegan(*press);
    }
    restack();
}

void AlertView::setPassingPress(bool passing)
{
    if (m_passingPress == passing)
        return;
    m_passingPress = passing;
    setAttribute(Qt::WA_TransparentForMouseEvents, passing);
    restack();
}

void AlertView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_asksWindowClock || m_drawn)
        return;
    // First drawn: on screen with this frame. The window system's clock is
    // asked now; presses it made before it answers are the ones before.
    m_drawn = true;
    m_drawnAtAppMs = appMs();
    if (AlertInputGuard* guard = AlertInputGuard::shared())
        m_drawnAtLeast = guard->fingerNow();
    const QPointer<AlertView> self(this);
    const int showing = m_showings;
    WindowClock::ask(this, [self, showing](qint64 stamp) {
        if (self && self->m_showings == showing && !self->m_drawnAtStamp)
            self->m_drawnAtStamp = stamp;
    });
}

void AlertView::pressBegan(qint64 stampMs)
{
    if (m_takesPresses)
        return;
    std::optional<qint64> onScreenAt;
    if (!m_asksWindowClock) {
        onScreenAt = m_shownAtFingerMs;
    } else if (m_drawnAtStamp) {
        onScreenAt = *m_drawnAtStamp + kComingInMs;
    } else if (m_drawn && appMs() - m_drawnAtAppMs > kClockAnswerOverdueMs) {
        // The window system does not answer: the finger's clock as the
        // presses seen tell it, or, without one, the alert takes the press.
        onScreenAt = m_drawnAtLeast ? *m_drawnAtLeast + kComingInMs : std::numeric_limits<qint64>::min();
    }
    // Not drawn yet, or drawn before the window system's answer came back
    // behind the presses it made meanwhile: the press is from before.
    if (onScreenAt && stampMs > *onScreenAt) {
        m_takesPresses = true;
        setPassingPress(false);
        return;
    }
    setPassingPress(true);
}

void AlertView::pressEnded()
{
    setPassingPress(false);
}

void AlertView::restack()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    restackOver(host);
}

void AlertView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden itself (answered, or put away by its owner), not with its
    // window: the shade goes to the alert before it, or away.
    if (isHidden() && !isWindow())
        restack();
}

void AlertView::keyPressEvent(QKeyEvent* event)
{
    // Keys end here: nothing under an open alert gets them.
    event->accept();
}

void AlertView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

bool AlertView::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    // Tab does not lead out of the alert to the views under it.
    return true;
}

void AlertView::placeOverParent()
{
    if (QWidget* host = parentWidget())
        move(host->rect().center() - rect().center());
}

bool AlertView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placeOverParent();
        if (QWidget* shade = shadeOf(parentWidget()))
            shade->setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void AlertView::closeEvent(QCloseEvent* event)
{
    // Closing the tool window counts as the cancel button; without one the
    // alert waits for an answer.
    if (m_answered) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_hasCancel)
        clickButton(0);
}

void AlertView::clickButton(int index)
{
    if (m_answered || index < 0 || index >= m_buttonTitles.size())
        return;
    m_answered = true;
    QPointer<AlertView> self(this);
    if (AlertViewDelegate* target = delegate())
        target->alertView(this, index);
    if (!self)
        return; // the delegate deleted the alert (or its window)
    emit clicked(index);
    if (!self)
        return;
    hide();
    deleteLater();
}

QList<AlertView*> AlertView::visibleAlerts()
{
    QList<AlertView*> visible;
    for (AlertView* alert : std::as_const(liveAlerts())) {
        if (alert->isVisible() && !alert->m_answered)
            visible << alert;
    }
    return visible;
}

} // namespace platform
