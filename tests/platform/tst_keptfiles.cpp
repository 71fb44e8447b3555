// The files the app keeps, written on a full disk. Each lies on a small file
// system filled to its last block (or to one block: room for a small file,
// not always for its new copy beside the old one). The new content is
// smaller than any write buffer, as a flag, a token or a login key is. A
// write either reports success and the file holds the new bytes, or reports
// failure and the file holds the old ones: never an empty or cut file, and
// never a success that did not reach the file.

#include "model/VEXOPageScrambler.h"
#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/KeyedArchive.h"
#include "platform/RemoteImageLoader.h"
#include "platform/RemoteNotifications.h"
#include "platform/SecretStore.h"
#include "platform/UrlSchemeRegistration.h"
#include "platform/UserDefaults.h"
#include "platform/WholeFile.h"
#include "reader/VEXOPageCache.h"
#include "support/LocalHttpServer.h"
#include "support/SmallDisk.h"
#include "support/TestHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonValue>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using platform::SecretStore;
using platform::UserDefaults;

namespace {

enum class Writer { WholeFile, DiskWriter, KeyedArchive, SecretStore, UserDefaults, DeviceToken, UrlSchemeEntry, SetAside, PageCache };

QByteArray smallPng(Qt::GlobalColor color = Qt::red)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One kept file: where it lies, how the app writes its old and its new
// content, and how each reads in the file.
struct KeptFile {
    QString path;
    std::function<bool()> writeOld;
    std::function<bool()> writeNew;
    std::function<bool(const QByteArray&)> holdsOld;
    std::function<bool(const QByteArray&)> holdsNew;
};

KeptFile keptFile(Writer writer, const QString& home)
{
    KeptFile kept;
    switch (writer) {
    case Writer::WholeFile:
        kept.path = home + QStringLiteral("/plain.txt");
        kept.writeOld = [path = kept.path] { return platform::writeWholeFile(path, "old one"); };
        kept.writeNew = [path = kept.path] { return platform::writeWholeFile(path, "new one"); };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == "old one"; };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes == "new one"; };
        break;
    case Writer::DiskWriter:
        kept.path = home + QStringLiteral("/AppStatus.txt");
        kept.writeOld = [path = kept.path] {
            platform::DiskWriter::shared().write(path, "old one");
            return platform::DiskWriter::shared().flush();
        };
        kept.writeNew = [path = kept.path] {
            platform::DiskWriter::shared().write(path, "new one");
            return platform::DiskWriter::shared().flush();
        };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == "old one"; };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes == "new one"; };
        break;
    case Writer::KeyedArchive:
        kept.path = home + QStringLiteral("/User.txt");
        kept.writeOld = [path = kept.path] {
            return platform::KeyedArchive::archiveRootObject(QJsonValue(QStringLiteral("old")), QStringLiteral("k"), path);
        };
        kept.writeNew = [path = kept.path] {
            return platform::KeyedArchive::archiveRootObject(QJsonValue(QStringLiteral("new")), QStringLiteral("k"), path);
        };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == R"({"k":"old"})"; };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes == R"({"k":"new"})"; };
        break;
    case Writer::SecretStore:
        kept.path = SecretStore::filePath();
        kept.writeOld = [] { return SecretStore::instance().write(QStringLiteral("loginkey"), QStringLiteral("K1")); };
        kept.writeNew = [] { return SecretStore::instance().write(QStringLiteral("loginkey"), QStringLiteral("K2")); };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == R"({"loginkey":"K1"})"; };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes == R"({"loginkey":"K2"})"; };
        break;
    case Writer::UserDefaults:
        kept.path = UserDefaults::filePath();
        kept.writeOld = [] {
            UserDefaults::standard().setValue(QStringLiteral("KIsDisplayTuCao"), true);
            return UserDefaults::standard().flush();
        };
        kept.writeNew = [] {
            UserDefaults::standard().setValue(QStringLiteral("KIsDisplayTuCao"), false);
            return UserDefaults::standard().flush();
        };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == "[General]\nKIsDisplayTuCao=@@bool:true\n"; };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes == "[General]\nKIsDisplayTuCao=@@bool:false\n"; };
        break;
    case Writer::DeviceToken:
        // A token file that does not read is replaced by a new token.
        kept.path = platform::RemoteNotifications::tokenFilePath();
        kept.writeOld = [path = kept.path] {
            return QDir().mkpath(QFileInfo(path).absolutePath()) && platform::writeWholeFile(path, "garbage");
        };
        kept.writeNew = [path = kept.path] {
            const QByteArray token = platform::RemoteNotifications::deviceToken();
            return !token.isEmpty() && contentOf(path) == token.toHex();
        };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == "garbage"; };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes.size() == 64; };
        break;
    case Writer::UrlSchemeEntry: {
        const QString data = home + QStringLiteral("/share");
        const QString config = home + QStringLiteral("/config");
        kept.path = data + QStringLiteral("/applications/") + platform::UrlSchemeRegistration::desktopFileName("inkfox");
        // mimeapps.list already names the handler: only the entry changes.
        kept.writeOld = [data, config] {
            return QDir().mkpath(config)
                && platform::writeWholeFile(config + "/mimeapps.list",
                       "[Default Applications]\nx-scheme-handler/inkfox=inkfox.desktop\n")
                && platform::UrlSchemeRegistration::install("inkfox", "/opt/a", data, config);
        };
        kept.writeNew = [data, config] { return platform::UrlSchemeRegistration::install("inkfox", "/opt/b", data, config); };
        kept.holdsOld = [](const QByteArray& bytes) {
            return bytes == platform::UrlSchemeRegistration::desktopEntry("inkfox", "/opt/a").toUtf8();
        };
        kept.holdsNew = [](const QByteArray& bytes) {
            return bytes == platform::UrlSchemeRegistration::desktopEntry("inkfox", "/opt/b").toUtf8();
        };
        break;
    }
    case Writer::SetAside:
        // A damaged secret file is replaced by its shape beside it; the
        // file itself goes only once the shape is kept.
        kept.path = home + QStringLiteral("/secret.json");
        kept.writeOld = [path = kept.path] { return platform::writeWholeFile(path, "{damaged"); };
        kept.writeNew = [path = kept.path] {
            const QString aside = platform::replaceDamagedFileAside(path, QStringLiteral("test file"), "{\"k\":\"\"}");
            return !aside.isEmpty() && contentOf(aside) == "{\"k\":\"\"}";
        };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == "{damaged"; };
        kept.holdsNew = [path = kept.path](const QByteArray&) { return !QFileInfo::exists(path); };
        break;
    case Writer::PageCache:
        // A page read online, kept scrambled for the next reading.
        kept.path = home + QStringLiteral("/pages/p1.png");
        kept.writeOld = [path = kept.path] { return VEXOPageCache::write(path, smallPng(Qt::red), 3, 4); };
        kept.writeNew = [path = kept.path] { return VEXOPageCache::write(path, smallPng(Qt::blue), 3, 4); };
        kept.holdsOld = [](const QByteArray& bytes) { return bytes == VEXOPageScrambler::encryptData(smallPng(Qt::red), 3, 4); };
        kept.holdsNew = [](const QByteArray& bytes) { return bytes == VEXOPageScrambler::encryptData(smallPng(Qt::blue), 3, 4); };
        break;
    }
    return kept;
}

} // namespace

class TestKeptFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without D-Bus the secrets live in the private file.
        qputenv("INKFOX_SECRET_BACKEND", "file");
    }

    void writeOnAFullDiskKeepsTheFileWhole_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<qint64>("roomLeft");
        const QList<QPair<const char*, Writer>> writers {
            { "whole file", Writer::WholeFile },
            { "whole file off the main thread", Writer::DiskWriter },
            { "keyed archive", Writer::KeyedArchive },
            { "secret file", Writer::SecretStore },
            { "settings", Writer::UserDefaults },
            { "device token", Writer::DeviceToken },
            { "url scheme entry", Writer::UrlSchemeEntry },
            { "damaged file set aside", Writer::SetAside },
            { "page cache", Writer::PageCache },
        };
        for (const auto& [name, writer] : writers) {
            QTest::addRow("%s, no room", name) << int(writer) << qint64(0);
            QTest::addRow("%s, one block", name) << int(writer) << qint64(4096);
        }
    }

    void writeOnAFullDiskKeepsTheFileWhole()
    {
        QFETCH(int, writer);
        QFETCH(qint64, roomLeft);
        testsupport::TestHome home;
        testsupport::SmallDisk disk;
        if (!disk.mount(home.path(), 256))
            QSKIP("cannot mount a small file system here");
        const KeptFile kept = keptFile(Writer(writer), home.path());
        QVERIFY(kept.writeOld());
        QVERIFY2(kept.holdsOld(contentOf(kept.path)), contentOf(kept.path).constData());

        QVERIFY(disk.fill(roomLeft));
        const bool reported = kept.writeNew();
        const QByteArray now = contentOf(kept.path);
        if (roomLeft == 0)
            QVERIFY(!reported);
        if (reported)
            QVERIFY2(kept.holdsNew(now), now.constData());
        else
            QVERIFY2(kept.holdsOld(now), now.constData());

        if (reported)
            return;
        // With room again the same write goes through.
        QVERIFY(disk.free());
        QVERIFY(kept.writeNew());
        QVERIFY2(kept.holdsNew(contentOf(kept.path)), contentOf(kept.path).constData());
    }

    // An archive written off the main thread reads as written at once; one
    // that finds no room is told on the main thread, and from then on reads
    // as the file kept before, for every reader.
    void archiveOffTheMainThreadIsReadAtOnceAndToldWhenNotKept()
    {
        testsupport::TestHome home;
        testsupport::SmallDisk disk;
        if (!disk.mount(home.path(), 256))
            QSKIP("cannot mount a small file system here");
        const QString path = home.path() + QStringLiteral("/User.txt");
        const QString key = QStringLiteral("k");
        QVERIFY(platform::KeyedArchive::archiveRootObject(QJsonValue(QStringLiteral("old")), key, path));
        const auto readsAs = [&](const QString& value) {
            return platform::KeyedArchive::unarchiveRootObject(key, path) == QJsonValue(value)
                && platform::KeyedArchive::readRootObject(key, path, QStringLiteral("user file")).root == QJsonValue(value);
        };
        platform::DiskWriter& writer = platform::DiskWriter::shared();
        QList<std::pair<bool, bool>> told; // kept, on the main thread

        // The writer is held by a job, so that what follows waits its turn.
        QSemaphore release;
        writer.run([&release] {
            release.acquire();
            return true;
        });
        QVERIFY(disk.fill());
        writer.write(path, platform::KeyedArchive::archiveBytes(QJsonValue(QStringLiteral("new")), key), {}, nullptr,
            [&](bool kept) { told.append({ kept, QThread::currentThread() == qApp->thread() }); });
        QVERIFY(readsAs(QStringLiteral("new")));
        release.release();
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.first(), std::make_pair(false, true));
        QVERIFY(readsAs(QStringLiteral("old")));
        QCOMPARE(contentOf(path), QByteArray(R"({"k":"old"})"));

        // With room: two writes asked while the writer is busy; the last one
        // wins, and both are told that it is kept.
        QVERIFY(disk.free());
        writer.run([&release] {
            release.acquire();
            return true;
        });
        for (const char* value : { "first", "second" }) {
            writer.write(path, platform::KeyedArchive::archiveBytes(QJsonValue(QLatin1String(value)), key), {},
                nullptr, [&](bool kept) { told.append({ kept, QThread::currentThread() == qApp->thread() }); });
        }
        QVERIFY(readsAs(QStringLiteral("second")));
        release.release();
        QTRY_COMPARE(told.size(), 3);
        QCOMPARE(told.mid(1), (QList<std::pair<bool, bool>> { { true, true }, { true, true } }));
        QVERIFY(writer.flush());
        QCOMPARE(contentOf(path), QByteArray(R"({"k":"second"})"));
    }

    // A setting that could not be written keeps its stored value in use.
    void settingThatCannotBeWrittenKeepsItsValue()
    {
        testsupport::TestHome home;
        testsupport::SmallDisk disk;
        if (!disk.mount(home.path(), 256))
            QSKIP("cannot mount a small file system here");
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setValue(QStringLiteral("KIsDisplayTuCao"), true);
        defaults.setValue(QStringLiteral("KLuminanceValue"), 0.25f);
        QVERIFY(defaults.flush());

        // No room at all: a single write of a file this small fits in one
        // block.
        QVERIFY(disk.fill());
        defaults.setValue(QStringLiteral("KIsDisplayTuCao"), false);
        QVERIFY(!defaults.flush());
        defaults.remove(QStringLiteral("KLuminanceValue"));
        QVERIFY(!defaults.flush());
        defaults.setValue(QStringLiteral("KIsNotifyUpdate"), false);
        QVERIFY(!defaults.flush());
        QCOMPARE(defaults.value(QStringLiteral("KIsDisplayTuCao")), QVariant(true));
        QCOMPARE(defaults.value(QStringLiteral("KLuminanceValue")), QVariant(0.25f));
        QVERIFY(!defaults.contains(QStringLiteral("KIsNotifyUpdate")));
        // Nothing of the attempt is left beside the settings.
        QCOMPARE(QDir(QFileInfo(UserDefaults::filePath()).absolutePath()).entryList(QDir::Files),
            QStringList { QFileInfo(UserDefaults::filePath()).fileName() });
    }

    // A small cover that finds no room is shown and not kept: the cache never
    // holds an empty file in its place.
    void smallPictureOnAFullDiskIsNotCachedEmpty()
    {
        testsupport::TestHome home;
        testsupport::LocalHttpServer server;
        const QByteArray png = smallPng();
        QVERIFY(png.size() < 1024);
        server.serveCanned(QStringLiteral("/cover.png"), png, 200, "image/png");
        const QUrl url = server.url(QStringLiteral("/cover.png"));
        platform::RemoteImageLoader* loader = platform::RemoteImageLoader::shared();
        const QString path = loader->diskPathFor(url);
        testsupport::SmallDisk disk;
        if (!disk.mount(QFileInfo(path).absolutePath(), 64))
            QSKIP("cannot mount a small file system here");
        QVERIFY(disk.fill());
        loader->clearMemoryCache();

        QImage shown;
        bool done = false;
        loader->load(url, this, [&](const QImage& image) {
            shown = image;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(shown.size(), QSize(4, 4));
        QVERIFY2(!QFileInfo::exists(path), qPrintable(QString::number(QFileInfo(path).size())));

        // With room the next load keeps it whole.
        QVERIFY(disk.free());
        loader->clearMemoryCache();
        done = false;
        loader->load(url, this, [&](const QImage& image) {
            shown = image;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(contentOf(path), png);
    }
};

QTEST_MAIN(TestKeptFiles)
#include "tst_keptfiles.moc"
