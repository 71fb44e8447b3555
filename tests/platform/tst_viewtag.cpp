#include "platform/ViewTag.h"

#include <QTest>
#include <QWidget>

class TestViewTag : public QObject {
    Q_OBJECT
private slots:
    void untaggedViewsReadZero()
    {
        QWidget w;
        QCOMPARE(platform::tag(&w), 0);
        platform::setTag(&w, 42);
        QCOMPARE(platform::tag(&w), 42);
    }

    void findsRootItselfFirst()
    {
        QWidget root;
        platform::setTag(&root, 7);
        auto* child = new QWidget(&root);
        platform::setTag(child, 7);
        QCOMPARE(platform::viewWithTag(&root, 7), &root);
    }

    // Depth first: the first child's whole subtree is searched before the
    // second child, so a grandchild under the first wins over the second child.
    void searchesDepthFirstInStackingOrder()
    {
        QWidget root;
        auto* first = new QWidget(&root);
        auto* grandchild = new QWidget(first);
        auto* second = new QWidget(&root);
        platform::setTag(grandchild, 5);
        platform::setTag(second, 5);
        QCOMPARE(platform::viewWithTag(&root, 5), grandchild);

        // raise() puts a view in front, which moves it after its siblings.
        first->raise();
        QCOMPARE(platform::viewWithTag(&root, 5), second);
        QCOMPARE(platform::viewWithTag(&root, 99), nullptr);
        QCOMPARE(platform::viewWithTag(nullptr, 5), nullptr);
    }

    void deletedViewIsNotFound()
    {
        QWidget root;
        auto* child = new QWidget(&root);
        platform::setTag(child, 300000);
        delete child;
        QCOMPARE(platform::viewWithTag(&root, 300000), nullptr);
    }
};

QTEST_MAIN(TestViewTag)
#include "tst_viewtag.moc"
