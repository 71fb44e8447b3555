/*
 * Qt Test cases for VEXOUserConfig. They check the value each of its seven settings reports when
 * nothing is stored, and that every setter writes its value into UserDefaults so that a new
 * instance reads it back. init and cleanup remove all seven keys inside a fresh TestHome, so one
 * test's writes cannot leak into another.
 */
#include "state/VEXOUserConfig.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"

#include <QTest>

#include <memory>

class TestUserConfig : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;

    // This list must name every key VEXOUserConfig writes; a key missing from it would carry over
    // between tests.
    static void clearAll()
    {
        platform::UserDefaults& d = platform::UserDefaults::standard();
        for (const char* key : { "KIsNotifyUpdate", "KIsTurnPageByVolumeBtn", "KIsDisplayTuCao", "KIsVerticalScreen",
                 "KIsOpenLuminanceAutoAdjust", "KLuminanceValue", "KIsAutoLuminance" })
            d.remove(key);
        d.synchronize();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        clearAll();
    }
    // Keys are cleared before the TestHome is released, the reverse of the order used in init.
    void cleanup()
    {
        clearAll();
        m_home.reset();
    }

    void defaultsWhenNothingIsStored()
    {
        VEXOUserConfig config;
        QCOMPARE(config.isNotifyUpdate(), true);
        QCOMPARE(config.isTurnPageByVolumeBtn(), false);
        QCOMPARE(config.isDisplayTuCao(), false);
        QCOMPARE(config.isVerticalScreen(), true);
        QCOMPARE(config.isOpenLuminanceAutoAdjust(), false);
        QCOMPARE(config.luminanceValue(), 0.0f);
        QCOMPARE(config.isAutoLuminance(), false);
    }

    void everySetterWritesThroughUnderItsKey()
    {
        {
            // The inner scope destroys this instance before the store is read, so the checks below
            // prove the values live in UserDefaults and not only in the object.
            VEXOUserConfig config;
            config.setIsNotifyUpdate(false);
            config.setIsTurnPageByVolumeBtn(true);
            config.setIsDisplayTuCao(true);
            config.setIsVerticalScreen(false);
            config.setIsOpenLuminanceAutoAdjust(true);
            config.setLuminanceValue(0.35f);
            config.setIsAutoLuminance(true);
            QCOMPARE(config.isNotifyUpdate(), false);
            // QCOMPARE on floats uses fuzzy comparison, so 0.35f survives the round trip through
            // the store.
            QCOMPARE(config.luminanceValue(), 0.35f);
        }
        platform::UserDefaults& d = platform::UserDefaults::standard();
        QCOMPARE(d.value("KIsNotifyUpdate").toBool(), false);
        QCOMPARE(d.value("KIsTurnPageByVolumeBtn").toBool(), true);
        QCOMPARE(d.value("KIsDisplayTuCao").toBool(), true);
        QCOMPARE(d.value("KIsVerticalScreen").toBool(), false);
        QCOMPARE(d.value("KIsOpenLuminanceAutoAdjust").toBool(), true);
        QCOMPARE(d.value("KLuminanceValue").toFloat(), 0.35f);
        QCOMPARE(d.value("KIsAutoLuminance").toBool(), true);

        // The next start reads them back, including a NO over a YES default.
        VEXOUserConfig next;
        // Reading false here, where the default is true, shows that a stored false is told apart
        // from a missing key.
        QCOMPARE(next.isNotifyUpdate(), false);
        QCOMPARE(next.isTurnPageByVolumeBtn(), true);
        QCOMPARE(next.isDisplayTuCao(), true);
        QCOMPARE(next.isVerticalScreen(), false);
        QCOMPARE(next.isOpenLuminanceAutoAdjust(), true);
        QCOMPARE(next.luminanceValue(), 0.35f);
        QCOMPARE(next.isAutoLuminance(), true);
    }
};

QTEST_GUILESS_MAIN(TestUserConfig)
#include "tst_userconfig.moc"
