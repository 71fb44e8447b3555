// The running app on a desktop that speaks English: Qt's own texts (the
// wallpaper picker) and the dates the app shows are Chinese all the same.

#include "account/VEXOThemeSkin.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "catalogue/VEXORecommentView.h"
#include "common/LumRefreshTableHeaderView.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/TableView.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "support/AppWalk.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// The desktop's language, as the session gives it, before Qt reads it.
const bool kEnglishDesktop = [] {
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US");
    return true;
}();

QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

// The short date and time a person reads for `when` in Chinese: the date
// with slashes, the time on the 24-hour clock.
QString chineseShort(const QDateTime& when)
{
    return chinese().toString(when, QLocale::ShortFormat);
}

} // namespace

class TestAppLanguage : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;

    platform::TabletWindow* window() const { return m_delegate->window(); }
    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

private slots:
    void initTestCase()
    {
        QVERIFY(kEnglishDesktop);
        QCOMPARE(QLocale::system().language(), QLocale::English);
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        // Not the first start: no welcome pager over the dock.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(1);
        testsupport::startApp(m_delegate);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!platform::ProgressHUD::HUDForView(window()), 10000);
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            alert->clickButton(0);
        platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::LandscapeRight);
    }

    // A case that stopped half-way leaves no picker or strip over the next.
    void cleanup()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (QFileDialog* dialog : window()->findChildren<QFileDialog*>())
            dialog->reject();
        QWidget* mask = platform::viewWithTag(root(), VEXORootViewController::kMaskTag);
        if (mask && mask->isVisible())
            PERSON_TAP_AT(mask, QPoint(600, 150));
        QTRY_VERIFY(!mask || !mask->isVisible());
    }

    void cleanupTestCase()
    {
        m_delegate.reset();
        m_site.reset();
    }

    // The wallpaper picker: its labels, buttons, list heads, the kinds and
    // dates of what it lists.
    void wallpaperPickerSpeaksChinese()
    {
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        QVERIFY(QDir(pictures.path()).mkdir(QStringLiteral("假期")));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(pictures.filePath(QStringLiteral("sea.png"))));

        PERSON_TAP(root()->dockView()->button(110));
        VEXOThemeSkin* strip = root()->themeSkin();
        QVERIFY(strip);
        QTRY_VERIFY(strip->addButton()->isVisibleTo(window()));
        PERSON_TAP(strip->addButton());
        QFileDialog* dialog = strip->pickView();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        auto label = [dialog](const char* name) {
            auto* l = dialog->findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QStringLiteral("(none)");
        };
        QCOMPARE(label("lookInLabel"), QStringLiteral("查找范围："));
        QCOMPARE(label("fileNameLabel"), QStringLiteral("文件名称(&N)："));
        QCOMPARE(label("fileTypeLabel"), QStringLiteral("文件类型："));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

        // The person types the folder into the name field and goes there.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        PERSON_TAP(field);
        person::type(field, pictures.path());
        person::key(field, Qt::Key_Return);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(list);
        QAbstractItemModel* model = list->model();
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
        auto rowOf = [list, model](const QString& name) {
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                if (model->index(r, 0, list->rootIndex()).data().toString() == name)
                    return r;
            }
            return -1;
        };
        QTRY_VERIFY(rowOf(QStringLiteral("sea.png")) >= 0 && rowOf(QStringLiteral("假期")) >= 0);
        const int picture = rowOf(QStringLiteral("sea.png"));
        const int folder = rowOf(QStringLiteral("假期"));
        const QDateTime saved = QFileInfo(pictures.filePath(QStringLiteral("sea.png"))).lastModified();
        QCOMPARE(model->index(picture, 3, list->rootIndex()).data().toString(), chineseShort(saved));
        // Whole: the date column is as wide as its text needs ("2026/1… 02:07"
        // before), and lies in the view.
        const QModelIndex date = model->index(picture, 3, list->rootIndex());
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        const int needed = list->itemDelegateForIndex(date)->sizeHint(option, date).width();
        QHeaderView* header = list->header();
        QVERIFY2(header->sectionSize(3) >= needed,
            qPrintable(QStringLiteral("%1 wide for %2").arg(header->sectionSize(3)).arg(needed)));
        QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <= list->viewport()->width());
        QCOMPARE(model->index(folder, 2, list->rootIndex()).data().toString(), QStringLiteral("文件夹"));

        const QPointer<QFileDialog> shown = dialog;
        // The completer's list of names that the typing opened is put away
        // first, as a person would.
        if (QWidget* popup = QApplication::activePopupWidget())
            person::key(popup, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        PERSON_TAP(buttons->button(QDialogButtonBox::Cancel));
        QTRY_VERIFY(!shown || !shown->isVisible());
        // The strip goes with a tap on the mask beside it.
        QWidget* mask = platform::viewWithTag(root(), VEXORootViewController::kMaskTag);
        QVERIFY(mask);
        PERSON_TAP_AT(mask, QPoint(600, 150));
        QTRY_VERIFY(!mask->isVisible());
    }

    // The home's pull-down tells when it last loaded in the Chinese short
    // style, and keeps that text for the next start.
    void pullDownDateIsChinese()
    {
        PERSON_TAP(root()->dockView()->button(100));
        VEXORecommentView* home = root()->recommentView();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->list().isEmpty(), 10000);
        const QDateTime before = QDateTime::currentDateTime();
        platform::TableView* table = home->tableView();
        PERSON_DRAG(table, QPoint(400, 100), QPoint(400, 400));
        QTRY_VERIFY_WITH_TIMEOUT(!home->isReloadingUp(), 10000);
        const QDateTime after = QDateTime::currentDateTime();
        const QString shown = home->refreshHeader()->lastUpdatedLabel()->text();
        QVERIFY2(shown == QStringLiteral("最后更新日期: ") + chineseShort(before)
                || shown == QStringLiteral("最后更新日期: ") + chineseShort(after),
            qPrintable(shown));
        QVERIFY2(QRegularExpression(QStringLiteral("^最后更新日期: \\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}$"))
                     .match(shown)
                     .hasMatch(),
            qPrintable(shown));
        QTRY_COMPARE(platform::UserDefaults::standard().value(QStringLiteral("LumRefreshTableView_LastRefresh")).toString(),
            shown);
    }
};

QTEST_MAIN(TestAppLanguage)
#include "tst_applanguage.moc"
