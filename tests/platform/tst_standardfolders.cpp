/*
 * Checks that platform::folderPath gives each of four folders a path inside the test home, with no
 * trailing slash, and that no two of the four paths are the same.
 */
#include "platform/StandardFolders.h"
#include "support/TestHome.h"

#include <QTest>

class TestStandardFolders : public QObject {
    Q_OBJECT
private slots:
    void everyFolderLiesUnderInkfoxHome()
    {
        testsupport::TestHome home;
        const QList<platform::Folder> all { platform::Folder::Documents,
            platform::Folder::ApplicationSupport, platform::Folder::Caches,
            platform::Folder::Preferences };
        QSet<QString> seen;
        for (auto f : all) {
            const QString p = platform::folderPath(f);
            QVERIFY2(p.startsWith(home.path() + '/'), qPrintable(p));
            QVERIFY(!p.endsWith('/'));
            seen.insert(p);
        }
        // Equal sizes mean the set dropped no duplicate path, so the four folders are distinct.
        QCOMPARE(seen.size(), all.size());
    }
};

QTEST_MAIN(TestStandardFolders)
#include "tst_standardfolders.moc"
