// A tool, not a test: renders every piece of the UI kit and the shared views
// to a PNG so that a person can look at them. The pictures land in
// "inkfox-gallery" under the system's temporary folder (or in $INKFOX_GALLERY
// when set), replaced on every run. Run build/tools/inkfox-gallery.
#include "common/LoadingView.h"
#include "common/LumRefreshTableHeaderView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "common/VEXOHeaderImageAndBackgroundImage.h"
#include "common/VEXOWartView.h"
#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/Badge.h"
#include "platform/BrightnessVeil.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Popup.h"
#include "platform/ProgressHUD.h"
#include "platform/RemoteImageView.h"
#include "platform/StarRating.h"
#include "platform/StatusBarNotice.h"
#include "platform/TableView.h"
#include "platform/ViewStyle.h"
#include "support/TestHome.h"

#include <QDir>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace platform;

namespace {

// Serves the table as both data source and delegate: two sections of 3 and 8 rows, titled "A" and
// "B", with every row editable so that a swipe can show a delete button.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView*) override { return 2; }
    int numberOfRowsInSection(TableView*, int section) override { return section == 0 ? 3 : 8; }
    QString titleForHeaderInSection(TableView*, int section) override { return section ? QStringLiteral("B") : QStringLiteral("A"); }
    bool canEditRowAtIndexPath(TableView*, const IndexPath&) override { return true; }
    // Reuses a cell the table hands back under the identifier "row" and only makes a new one when
    // there is none. The number shown is section × 10 + row + 1, so section 1, row 2 reads 13.
    // Rows 0, 3 and 6 of each section get a disclosure arrow.
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell)
            cell = new TableViewCell(QStringLiteral("row"));
        cell->textLabel()->setText(QStringLiteral("第 %1 话 · 示例章节").arg(ip.section * 10 + ip.row + 1));
        cell->setAccessoryType(ip.row % 3 == 0 ? TableViewCell::AccessoryType::DisclosureIndicator
                                               : TableViewCell::AccessoryType::None);
        return cell;
    }
};

// Never reports loading and ignores the refresh trigger. It answers a fixed last-updated time, so
// the strips' date text comes out the same on every run.
class Refresher : public LumRefreshTableHeaderDelegate {
public:
    void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView*) override { }
    bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView*) override { return false; }
    std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView*) override
    {
        return QDateTime(QDate(2024, 5, 1), QTime(9, 41));
    }
};

// Returns a widget with no parent, so the caller owns it. A text strip runs across the top and a
// picture fills the rest, e.g. 400×300 gives a 380×30 label at 10,10 and a 380×240 picture at
// 10,50.
QWidget* backdrop(QSize size)
{
    auto* w = new QWidget;
    w->resize(size);
    setBackgroundColor(w, QColor(245, 245, 245));
    auto* text = new Label(QStringLiteral("墨狐漫画 Inkfox — 背景内容"), w);
    text->setGeometry(10, 10, size.width() - 20, 30);
    auto* cover = new ImageView(w);
    cover->setImageNamed(QStringLiteral("bigone.jpg"));
    cover->setGeometry(10, 50, size.width() - 20, size.height() - 60);
    return w;
}

} // namespace

// QtTest runs the private slots in the order they are declared. initTestCase sets m_dir before any
// picture is saved, each capture adds its file name to m_written, and the last slot checks that
// list.
class TestGallery : public QObject {
    Q_OBJECT

    QDir m_dir;
    QStringList m_written;

    // A widget that is not yet visible is shown and awaited until exposed; processEvents then lets
    // queued layout and paint events run before grab() renders it. A failing QVERIFY here returns
    // only from snap, not from the calling slot. The name is recorded only after the save
    // succeeds.
    void snap(QWidget* w, const QString& name)
    {
        if (!w->isVisible()) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        QCoreApplication::processEvents();
        const QPixmap pm = w->grab();
        QVERIFY2(pm.save(m_dir.filePath(name)), qPrintable(name));
        m_written << name;
    }

private slots:
    void initTestCase()
    {
        setAnimationTimeScale(0);
        // $INKFOX_GALLERY wins when set, even if empty; otherwise the folder is "inkfox-gallery"
        // under the temporary location.
        const QString root = qEnvironmentVariableIsSet("INKFOX_GALLERY")
            ? qEnvironmentVariable("INKFOX_GALLERY")
            : QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("inkfox-gallery"));
        // The folder is removed first, so only this run's pictures are left. If mkpath fails, the
        // whole test case stops before m_dir is set.
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root));
        m_dir = QDir(root);
        qInfo("gallery: %s", qPrintable(root));
    }

    void scrollAndTable()
    {
        ScrollView scroll;
        scroll.resize(300, 400);
        scroll.setContentSize(QSizeF(300, 1200));
        setBackgroundColor(&scroll, Qt::white);
        for (int i = 0; i < 12; ++i) {
            auto* band = new Label(QStringLiteral("内容 %1").arg(i + 1), scroll.contentView());
            band->setGeometry(0, i * 100, 300, 100);
            band->setAlignment(Qt::AlignCenter);
            band->setBackgroundColor(i % 2 ? QColor(236, 244, 220) : QColor(250, 250, 250));
        }
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        scroll.setContentOffset(QPointF(0, -40)); // pulled past the top
        snap(&scroll, "scrollview_pulled.png");

        // Declared before the table so that it is destroyed after it: the table never outlives the
        // object it asks for rows.
        Rows rows;
        TableView table;
        table.resize(360, 480);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        auto* header = new Label(QStringLiteral("表头视图"));
        header->resize(360, 60);
        header->setAlignment(Qt::AlignCenter);
        header->setBackgroundColor(QColor(236, 244, 220));
        table.setTableHeaderView(header);
        table.reloadData();
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // Selects the second row of the first section without scrolling.
        table.selectRowAtIndexPath(IndexPath(0, 1), false, TableView::ScrollPosition::None);
        // Swipe a row to show its delete button.
        TableViewCell* cell = table.cellForRowAtIndexPath(IndexPath(1, 1));
        // The press lands on the cell's content view at x 300. The moves go to the table in 20-px
        // steps from 280 down to 180, with each point mapped from the cell through global
        // coordinates, and the release follows at 180: a 120-px drag to the left.
        QTest::mousePress(cell->contentView(), Qt::LeftButton, {}, QPoint(300, 20));
        for (int x = 280; x >= 180; x -= 20)
            QTest::mouseMove(&table, table.mapFromGlobal(cell->mapToGlobal(QPoint(x, 20))));
        QTest::mouseRelease(&table, Qt::LeftButton, {}, table.mapFromGlobal(cell->mapToGlobal(QPoint(180, 20))));
        QVERIFY(cell->isShowingDeleteButton());
        QTest::qWait(50);
        snap(&table, "tableview.png");
    }

    void overlays()
    {
        // Each backdrop is held in a unique_ptr because it has no parent. The overlays made on it
        // are its children and go with it at the end of the slot.
        std::unique_ptr<QWidget> busy(backdrop(QSize(400, 300)));
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(busy.get(), false);
        hud->setLabelText(QStringLiteral("加载中..."));
        hud->setDimBackground(true);
        snap(busy.get(), "progresshud_busy.png");

        std::unique_ptr<QWidget> notice(backdrop(QSize(400, 300)));
        ProgressHUD* text = ProgressHUD::showText(notice.get(), QStringLiteral("网络断开，请检查网络"), 30);
        text->setDetailsLabelText(QStringLiteral("第一话 · 初遇"));
        snap(notice.get(), "progresshud_text.png");

        std::unique_ptr<QWidget> bar(backdrop(QSize(768, 160)));
        // Shown before the notice is posted, whereas the other backdrops are first shown by snap
        // after their overlay is added.
        bar->show();
        StatusBarNotice::postFinishMessage(bar.get(), QStringLiteral("自动登录成功!"), 30, false);
        snap(bar.get(), "statusbarnotice.png");

        std::unique_ptr<QWidget> modal(backdrop(QSize(500, 400)));
        modal->show();
        auto* content = new Label(QStringLiteral("这是一个模态弹窗"));
        content->resize(260, 140);
        content->setAlignment(Qt::AlignCenter);
        content->setBackgroundColor(Qt::white);
        (new Popup(content))->showIn(modal.get(), false);
        snap(modal.get(), "popup.png");

        std::unique_ptr<QWidget> veiled(backdrop(QSize(400, 300)));
        auto* veil = new BrightnessVeil(veiled.get());
        veil->setGeometry(veiled->rect());
        veil->setColor(QColor(0, 0, 0, 120));
        snap(veiled.get(), "brightnessveil.png");
    }

    void smallPieces()
    {
        QWidget board;
        board.resize(560, 300);
        setBackgroundColor(&board, QColor(70, 70, 70));
        auto* badge = new Badge(&board);
        badge->setGeometry(20, 20, 30, 24);
        badge->setText(QStringLiteral("12"));
        badge->sizeToFit();
        auto* n = new Badge(&board);
        n->setGeometry(70, 20, 30, 24);
        n->setText(QStringLiteral("N"));
        n->sizeToFit();
        auto* stars = new StarRating(&board);
        stars->setGeometry(120, 0, 400, 80);
        stars->setRating(3);
        auto* gray = new ActivityIndicator(ActivityIndicator::Style::Gray, &board);
        gray->move(30, 100);
        gray->startAnimating();
        auto* large = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, &board);
        large->move(70, 92);
        large->startAnimating();
        // Pairs of normal and pressed picture names. The third pair has an empty pressed name, and
        // the loop reads only the first of each pair.
        const char* const buttons[][2] = { { "startread.png", "startreadpressed.png" },
            { "addbookshelf.png", "addbookshelfpressed.png" }, { "comichomecontinueread.png", "" } };
        for (int i = 0; i < 3; ++i) {
            auto* b = new ImageButton(&board);
            b->setBackgroundImageNamed(QString::fromLatin1(buttons[i][0]));
            // Three 94×32 buttons at x 130, 240 and 350, with no title, so their pictures carry
            // their words.
            b->setGeometry(130 + i * 110, 100, 94, 32);
        }
        auto* titled = new ImageButton(&board);
        titled->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
        titled->setTitle(QStringLiteral("关闭"));
        titled->setGeometry(470, 100, 54, 31);
        auto* tab = new ImageButton(&board);
        tab->setBackgroundImageNamed(QStringLiteral("tabbarbookshelfpressed"));
        tab->setGeometry(20, 150, 173, 42);
        // A label placed inside the tab button, over its picture.
        auto* shelfBadge = new Label(QStringLiteral("3"), tab);
        shelfBadge->setGeometry(10, 7, 25, 25);
        auto* remote = new RemoteImageView(&board);
        remote->setGeometry(220, 150, 90, 120);
        // Empty address with a default picture name.
        remote->setImageUrl(QString(), QStringLiteral("dcoverdefault.png"));
        auto* label = new Label(&board);
        label->setGeometry(330, 150, 210, 120);
        // Three lines for a text long enough to need more. The "<b>" tags are part of the sample
        // text.
        label->setNumberOfLines(3);
        label->setTextColor(Qt::white);
        label->setShadowColor(QColor(0, 0, 0, 160));
        label->setShadowOffset(QPointF(1, 1));
        label->setText(QStringLiteral("一段很长很长的服务器文字 <b>不会</b> 被当作标记，超出三行的部分会以省略号结尾，以免撑破布局。"));
        snap(&board, "small_pieces.png");
    }

    void sharedViews()
    {
        // Declared first, so it is destroyed last, after every view of this slot. Until then
        // INKFOX_HOME points at a fresh temporary folder.
        testsupport::TestHome home;
        VEXOWartView waiting(QRect(0, 0, 500, 400));
        snap(&waiting, "wartview_waiting.png");
        VEXOWartView failed(QRect(0, 0, 500, 400));
        // The second view differs only by an empty title text.
        failed.setTitleText(QString());
        snap(&failed, "wartview_failed.png");

        std::unique_ptr<QWidget> loadingHost(backdrop(QSize(400, 300)));
        // Parented to the host, so it is deleted with the unique_ptr.
        new LoadingView(loadingHost->rect(), QStringLiteral("正在加载第3页"), loadingHost.get());
        snap(loadingHost.get(), "loadingview.png");

        VEXONetWorkNoLinking placeholder(QRect(0, 0, 600, 500));
        placeholder.contextLabel()->setText(QStringLiteral("网络不给力，轻点屏幕重试"));
        snap(&placeholder, "networkplaceholder.png");

        QWidget frameHost;
        frameHost.resize(130, 160);
        // A frame with an empty picture path and an 11×10.5 size, placed at 12,10 in a 130×160
        // host.
        new VEXOHeaderImageAndBackgroundImage(QRect(12, 10, 106, 140), QString(), QSizeF(11, 10.5), &frameHost);
        snap(&frameHost, "framedpicture.png");

        Refresher refresher;
        // Three header states with pull-down on, plus one footer in its normal state with
        // pull-down off.
        const struct {
            const char* file;
            LumRefreshState state;
            bool pullDown;
        } strips[] = { { "refresh_header_normal.png", LumRefreshNormal, true },
            { "refresh_header_pulling.png", LumRefreshPulling, true },
            { "refresh_header_loading.png", LumRefreshLoading, true },
            { "refresh_footer_normal.png", LumRefreshNormal, false } };
        for (const auto& s : strips) {
            // A fresh 400×65 strip for each state, destroyed at the end of each pass. The
            // last-updated date is read from the refresher before the state is set.
            LumRefreshTableHeaderView strip(QRect(0, 0, 400, 65));
            strip.setDelegate(&refresher);
            strip.setIsPullDownAndUp(s.pullDown);
            strip.refreshLastUpdatedDate();
            strip.setState(s.state);
            snap(&strip, QString::fromLatin1(s.file));
        }
    }

    void imageLibrarySheet()
    {
        QDir images(QStringLiteral(":/images"));
        // The result is ignored; only the call is wanted.
        ImageLibrary::contains(QStringLiteral("one.jpg")); // registers the pictures
        const QStringList files = images.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() > 200);
        const int cell = 170;
        const int cols = 8;
        // The row count rounds up: 201 files give (201 + 7) / 8 = 26 rows, so the sheet is
        // 1360×4420.
        QImage sheet(cols * cell, (files.size() + cols - 1) / cols * cell, QImage::Format_ARGB32);
        sheet.fill(QColor(120, 130, 140));
        QPainter p(&sheet);
        p.setFont(Fonts::helvetica(10));
        for (int i = 0; i < files.size(); ++i) {
            const QImage img(images.filePath(files[i]));
            // Each 170-px cell keeps a 4-px margin and gives 24 px below the picture to its name,
            // leaving a 162×146 box.
            const QRect box((i % cols) * cell + 4, (i / cols) * cell + 4, cell - 8, cell - 24);
            p.fillRect(box, QColor(205, 210, 214));
            QSize s = img.size();
            // Pictures larger than the box are only ever scaled down, keeping their shape. Smaller
            // ones are drawn at their own size, centred in the box.
            if (s.width() > box.width() || s.height() > box.height())
                s.scale(box.size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height()), img);
            p.setPen(Qt::white);
            p.drawText(QRect(box.left(), box.bottom() + 2, box.width(), 16), Qt::AlignCenter, files[i]);
        }
        p.end();
        QVERIFY(sheet.save(m_dir.filePath(QStringLiteral("image_library.png"))));
        m_written << QStringLiteral("image_library.png");
    }

    // Declared last, so it runs after every capture. The 18 files are 2 from the scroll and table,
    // 5 overlays, 1 board, 9 shared views and the image sheet.
    void everyPictureWasWrittenAndShowsSomething()
    {
        QCOMPARE(m_written.size(), 18);
        for (const QString& name : std::as_const(m_written)) {
            const QImage img(m_dir.filePath(name));
            QVERIFY2(!img.isNull(), qPrintable(name));
            QSet<QRgb> colours;
            // Every seventh pixel each way is sampled. A picture with more than 3 distinct colours
            // counts as showing something.
            for (int y = 0; y < img.height(); y += 7)
                for (int x = 0; x < img.width(); x += 7)
                    colours.insert(img.pixel(x, y));
            QVERIFY2(colours.size() > 3, qPrintable(name + " looks blank"));
        }
    }
};

// QTEST_MAIN supplies main(). The moc file included after it is needed because the class with
// Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestGallery)
#include "gallery.moc"
