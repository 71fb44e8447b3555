#pragma once

#include "platform/LineBreakMode.h"
#include "state/VEXOFolderLayout.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonValue>
#include <QSizeF>
#include <QString>

#include <functional>

class QObject;

class QFont;
class QWidget;

namespace platform {
class AlertView;
class AlertViewDelegate;
}

// Class operations shared by every part of the program.
// The folder operations come from VEXOFolderLayout, so that the layers below
// the shared helpers use the same rules without depending on them.
class VEXOUtility : public VEXOFolderLayout {
public:
    VEXOUtility() = delete;

    // A copy of page-image data with its first 4096 bytes scrambled with the
    // install's two scrambler numbers; the input is left as it is.
    static QByteArray encryptWithData(const QByteArray& data, int highId, int lowId);
    // The inverse of encryptWithData with the same two numbers.
    static QByteArray decryptWithData(const QByteArray& data, int highId, int lowId);

    // ---- Alerts, text, colours, images, sizes, identifiers, escapers,
    // checks, notices, the network probe, the loading panel, user fill ----
    // (VEXOUtilityInterface.cpp, VEXOUtilityValues.cpp, VEXOUtilityAccount.cpp)

    // The three alert makers. Each alert shows at once, owns itself and is
    // deleted once answered; the returned pointer is for the caller's
    // information only. Button 0 is the cancel button when there is one.
    // One button "确定", no tag.
    static platform::AlertView* requestAtlerMessage(const QString& message, const QString& title,
        platform::AlertViewDelegate* delegate);
    // "取消" (0), "购买此章节" (1), "购买本书" (2), with the tag.
    static platform::AlertView* requestCoinAlertMessage(const QString& message, const QString& title,
        int tag, platform::AlertViewDelegate* delegate);
    // The cancel title (0) and the confirm title (1), with the tag. Without a
    // cancel title (an empty text) the confirm button is the only one, 0.
    static platform::AlertView* requestAlertMessage(const QString& message, const QString& title,
        int tag, const QString& cancelButton, const QString& sureButton,
        platform::AlertViewDelegate* delegate);

    // The size the text takes in the font when wrapped to the width, rounded
    // up to whole points, its height at most 4000; the zero size for an
    // empty text. Any thread.
    static QSizeF heightForText(const QString& text, const QFont& font,
        platform::LineBreakMode lineBreakMode, qreal width);
    // Red, green and blue from 0 to 255; alpha a fraction from 0 to 1 (every
    // caller means 1 as opaque).
    static QColor getColorFromRed(int red, int green, int blue, qreal alpha);
    // A new image of exactly the size with the whole image stretched into
    // it (proportions not kept), at scale 1.
    static QImage scaleToSize(const QSize& size, const QImage& image);

    // Bytes of the file system holding the app's home folder.
    static qint64 totalDiskSpace();
    static qint64 freeDiskSpace();
    // The sizes of all files under the folder, subfolders included, in
    // megabytes of 1048576 bytes; 0 for an empty or missing folder. Symbolic
    // links are not followed.
    static float fileSizeOfDir(const QString& path);

    // A new UUID in its standard text form (upper-case hex digits).
    static QString generateUUID();
    // Percent-escapes as UTF-8 for a query value, escaping also
    // "!*'();:@&=+$,/?%#[]" (only unreserved characters stay).
    static QString urlParameterEscape(const QString& text);
    // Percent-escapes as UTF-8 only what may not stand in a URL at all.
    static QString encodeUrlParameter(const QString& text);
    // The empty text for a JSON null, else the value (a missing value stays
    // missing).
    static QJsonValue isDataNSNull(const QJsonValue& value);
    // Nothing (an undefined value) for a JSON null, else the value.
    static QJsonValue isNSArrayNull(const QJsonValue& value);

    // Shows the text as a finished message over the status-bar strip for 2
    // seconds, animated; nothing while purchases are switched off (the app
    // status's fromAppStore is 1). Main thread.
    static void noticeWithStatusBarWithString(const QString& text);
    // The same for something that failed: the text with a failure mark.
    static void noticeFailureWithStatusBarWithString(const QString& text);
    // Whether the application server can be reached (Wi-Fi or mobile data),
    // from the reachability monitor's last known state, refreshed in the
    // background. It never blocks the main thread: before the first probe
    // has ended the main thread gets YES (a request then reports its own
    // failure); a worker thread probes and waits a few seconds at most.
    static bool isExistenceNetwork();
    // The same question asked afresh, for a retry a person asks for: the
    // last known answer may date from before the network came back. Probes
    // the application server now without blocking and answers on the main
    // thread through `answer`, unless `owner` has gone first. The answer is
    // remembered, so isExistenceNetwork() knows it afterwards. Main thread.
    static void probeNetworkAfresh(QObject* owner, std::function<void(bool reachable)> answer);
    // Whether the app's last look at the application server found nothing
    // there. Reads the remembered answer only: no probe is started.
    static bool isSiteKnownAway();
    // Asked before every request a person starts (opening a comic, a next
    // page, a rating, a send): whether to go on or say there is no network.
    // A known "yes" answers at once. A "no", or nothing known yet, is never
    // trusted as it stands, since the person may have seen the network
    // come back after the monitor last looked: the site is probed afresh
    // and `answer` comes on the main thread, unless `owner` has gone first.
    // While such a probe for `owner` is under way, a second ask of the same
    // owner adds nothing (a second tap must not send twice). Main thread.
    static void askNetworkForRequest(QObject* owner, std::function<void(bool reachable)> answer);
    // Covers the view with a new LoadingView showing the text, tagged
    // 100202, on top of its subviews. Main thread.
    static void showLoadingViewWithParentView(QWidget* view, const QString& content);
    // Removes the subview tagged 100202, when there is one.
    static void hideLoadingViewWithParentView(QWidget* view);

    // Checks of the whole text.
    static bool isValidataEmail(const QString& text);
    static bool isValidataPhoneNumber(const QString& text);
    // NO for a missing (null) text; else YES when no character lies outside
    // "0123456789" (so the empty text gives YES).
    static bool isNumberOnlyString(const QString& text);
    // At least one letter and at least one digit, and letters and digits only.
    static bool isNumberAndLetterString(const QString& text);

    // Fills the current user from a login-style payload ("key" and the
    // "user" object) and saves it; NO, with nothing changed, when the
    // payload is not an object. A payload without a usable key keeps the
    // current key (it refreshes a user, it does not sign one out). The
    // password and the site mark are neither used nor stored. Main thread.
    static bool saveUserWithReturnData(const QJsonValue& returnData, const QString& psd,
        int userType, const QString& siteMark);
};
