// A planted fault the ThreadSanitizer run must catch (an opt-in suite:
// scripts/plants --tsan builds and runs it; the whole run leaves it out).
//
// A window's backing store is told to the sanitizer as Qt's own memory
// while it paints (platform/WindowStores.cpp). Once the window has closed,
// a buffer of ours of the store's size is raced on by two threads of ours,
// ordered by nothing but a relaxed flag: scripts/tsan-reports must fail on
// it, whatever address the buffer got (the store's own, if nothing kept
// that range out of use: the sanitizer keeps a told range for good).

#include <QBackingStore>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

class PaintedWindow : public QWidget {
public:
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkBlue);
        ++painted;
    }
};

__attribute__((noinline)) void plantedWriteOnAThread(char* buffer)
{
    buffer[1000] = 1;
}

__attribute__((noinline)) void plantedWriteOnTheMainThread(char* buffer)
{
    buffer[1000] = 2;
}

} // namespace

class TestTsanClosedWindow : public QObject {
    Q_OBJECT

private slots:
    void bufferAfterAClosedWindow()
    {
        auto window = std::make_unique<PaintedWindow>();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A paint asked for after the window is up comes through an update
        // request, where its store is told (the first may come with the
        // window's exposure).
        QTRY_VERIFY(window->painted > 0);
        const int exposed = window->painted;
        window->update();
        QTRY_VERIFY(window->painted > exposed);
        const auto* store = dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
        QVERIFY(store);
        const void* storeBits = store->constBits();
        const qsizetype bytes = store->sizeInBytes();
        window->close();
        window.reset();
        QCoreApplication::processEvents();

        char* buffer = static_cast<char*>(std::malloc(size_t(bytes)));
        QVERIFY(buffer);
        qInfo("the window's store was at %p (%lld bytes); the buffer is at %p", storeBits, qint64(bytes),
            static_cast<void*>(buffer));
        std::atomic<bool> written { false };
        std::thread other([&] {
            plantedWriteOnAThread(buffer);
            written.store(true, std::memory_order_relaxed);
        });
        while (!written.load(std::memory_order_relaxed))
            std::this_thread::yield();
        plantedWriteOnTheMainThread(buffer);
        other.join();
        std::free(buffer);
    }
};

QTEST_MAIN(TestTsanClosedWindow)
#include "tst_tsanclosedwindow.moc"
