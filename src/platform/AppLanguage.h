#pragma once

#include <QLocale>
#include <QStringList>

class QFileDialog;

namespace platform {

// The app speaks Chinese whatever the desktop's language: Qt's own texts
// (a file dialog's labels and buttons, a text field's menu, a web page's
// menu) come from Qt's Chinese catalogues, and dates and numbers the app
// formats through the default locale take the Chinese styles.
class AppLanguage {
public:
    AppLanguage() = delete;

    // The app's locale: Chinese as written in China.
    static QLocale locale();

    // Makes locale() the default and installs Qt's Chinese catalogues, with
    // the few texts they lack. Call before the first widget is made: a
    // catalogue installed later makes every widget of the app translate and
    // draw itself again. Once; later calls do nothing. The catalogues not
    // found (the package missing) are logged and left out.
    static void install();
    // The catalogues install() found and installed, by file name.
    static QStringList installedCatalogues();

    // Qt's file dialog lists the modification dates in the desktop's style
    // whatever the default locale says: this one lists them in locale()'s
    // short style.
    static void useAppDates(QFileDialog* dialog);
};

} // namespace platform
