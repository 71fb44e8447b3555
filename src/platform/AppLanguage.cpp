#include "platform/AppLanguage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QTreeView>

Q_LOGGING_CATEGORY(lcAppLanguage, "inkfox.platform.language")

namespace platform {

namespace {

// Texts Qt shows that Debian's Chinese catalogue of this Qt leaves in
// English: the kinds a file dialog lists beside each name.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> kinds {
            { "Folder", QStringLiteral("文件夹") },
            { "Drive", QStringLiteral("驱动器") },
            { "File", QStringLiteral("文件") },
            { "Shortcut", QStringLiteral("快捷方式") },
            { "Unknown", QStringLiteral("未知") },
        };
        return kinds.value(QByteArray(sourceText));
    }

    bool isEmpty() const override { return false; }
};

// The dates of a file dialog's list in the app's short style; everything
// else as Qt's file model gives it.
class AppDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return AppLanguage::locale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QStringList& installed()
{
    static QStringList names;
    return names;
}

} // namespace

QLocale AppLanguage::locale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

void AppLanguage::install()
{
    static bool done = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (done || !app)
        return;
    done = true;
    QLocale::setDefault(locale());
    // The web pages' menus come from the second; it is small, and a
    // catalogue installed only when the first page opens would make every
    // widget of the app draw itself again.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : { QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qtwebengine_zh_CN.qm") }) {
        auto* catalogue = new QTranslator(app);
        if (catalogue->load(name, folder) && QCoreApplication::installTranslator(catalogue)) {
            installed().append(name);
        } else {
            qCWarning(lcAppLanguage) << "Qt's Chinese catalogue" << name << "was not found in" << folder;
            delete catalogue;
        }
    }
    QCoreApplication::installTranslator(new MissingQtTexts(app));
}

QStringList AppLanguage::installedCatalogues()
{
    return installed();
}

void AppLanguage::useAppDates(QFileDialog* dialog)
{
    if (!dialog)
        return;
    dialog->setProxyModel(new AppDates(dialog));
    // Qt sizes the date column for its own English sample: the Chinese
    // dates would be cut ("2026/1… 02:07"). It is made as wide as the
    // longest of them with the view's own margins.
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    const QString longest
        = locale().toString(QDateTime(QDate(2088, 12, 28), QTime(22, 58)), QLocale::ShortFormat);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.text = longest;
    option.features = QStyleOptionViewItem::HasDisplay;
    const int textWidth = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).width();
    QHeaderView* header = list->header();
    header->resizeSection(AppDates::kDateColumn,
        qMax(header->sectionSize(AppDates::kDateColumn), qMax(textWidth, header->sectionSizeHint(AppDates::kDateColumn))));
    // The names take the room the other columns leave, so that the dates
    // lie in the view however wide the dialog is, not past its edge.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

} // namespace platform
