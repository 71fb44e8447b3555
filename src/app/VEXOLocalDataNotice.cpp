#include "app/VEXOLocalDataNotice.h"

#include "common/VEXOAlertQueue.h"
#include "platform/AlertView.h"
#include "platform/DamagedFile.h"
#include "platform/DiskFullNotes.h"

#include <QDebug>

#include <algorithm>
#include <QTimer>

namespace {

// The reader's names for the kinds of records the log names: what a person
// knows of, not the files. The app status holds the chosen background and
// the help already seen; the pending shelf deletes bring removed comics back
// to the shelf when lost. Files restored from their own second copy are not
// told at all.
QString readerNameOf(const QString& kind)
{
    static const QList<std::pair<QString, QString>> names {
        { QStringLiteral("object store"), QStringLiteral("书架、书签与下载记录") },
        { QStringLiteral("store journal"), QStringLiteral("书架、书签与下载记录") },
        { QStringLiteral("download records"), QStringLiteral("下载记录") },
        { QStringLiteral("user file"), QStringLiteral("用户信息") },
        { QStringLiteral("secret file"), QStringLiteral("登录信息") },
        { QStringLiteral("settings file"), QStringLiteral("阅读设置") },
        { QStringLiteral("app status file"), QStringLiteral("阅读设置") },
        { QStringLiteral("search history file"), QStringLiteral("搜索历史") },
        { QStringLiteral("pending shelf deletes"), QStringLiteral("书架") },
    };
    for (const auto& [known, name] : names) {
        if (kind == known)
            return name;
    }
    return QStringLiteral("其他本地记录");
}

} // namespace

VEXOLocalDataNotice::VEXOLocalDataNotice(QObject* parent)
    : QObject(parent)
{
    auto schedule = [this] {
        // What is noted together makes one alert.
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, &VEXOLocalDataNotice::announce);
    };
    connect(&platform::LocalDataLosses::shared(), &platform::LocalDataLosses::noted, this, schedule);
    connect(&platform::DiskFullNotes::shared(), &platform::DiskFullNotes::noted, this, schedule);
    announce();
}

QString VEXOLocalDataNotice::messageFor(const QStringList& kinds)
{
    QStringList names;
    for (const QString& kind : kinds) {
        const QString name = readerNameOf(kind);
        // "下载记录" says nothing more after "书架、书签与下载记录".
        const bool said = std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(name); });
        if (said)
            continue;
        names.removeIf([&](const QString& n) { return name.contains(n); });
        names << name;
    }
    return QStringLiteral("部分本地记录损坏或丢失（%1）。能读出的内容都已保留，损坏的文件已另存，"
                          "其余记录已重新建立。")
        .arg(names.join(QStringLiteral("、")));
}

QString VEXOLocalDataNotice::diskFullMessage()
{
    return QStringLiteral("存储空间不足，书架、书签与下载记录暂时无法保存，已有的记录都还在。请清理出空间后重新启动。");
}

void VEXOLocalDataNotice::announce()
{
    m_scheduled = false;
    const bool diskFull = platform::DiskFullNotes::shared().takeUnannounced();
    const QStringList kinds = platform::LocalDataLosses::shared().takeUnannounced();
    QStringList parts;
    if (diskFull) {
        parts << diskFullMessage();
        qInfo().noquote() << "the disk is full, told to the reader:" << parts.last();
    }
    if (!kinds.isEmpty()) {
        parts << messageFor(kinds);
        qInfo().noquote() << "local records lost or set aside, told to the reader:"
                          << kinds.join(QStringLiteral(", ")) << "-" << parts.last();
    }
    if (parts.isEmpty())
        return;
    const QString message = parts.join(QLatin1Char('\n'));
    // Told ahead of any other alert: those wait until it is answered.
    VEXOAlertQueue::showFirst(new platform::AlertView(QStringLiteral("温馨提醒"), message, nullptr,
        QStringLiteral("确定"), {}));
}
