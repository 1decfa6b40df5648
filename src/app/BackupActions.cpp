#include "BackupActions.h"

#include "data/u_dm.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace {

const QString kFilter = QStringLiteral("KranzlwettEx-Datenbank (*.add)");

QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

}  // namespace

BackupActions::BackupActions(Tdm& dm, QWidget* window, std::function<void()> beforeRestore)
    : QObject(window), m_dm(dm), m_window(window), m_beforeRestore(std::move(beforeRestore)) {
    act_Backup =
        new QAction(IconCollection::icon(QStringLiteral("Save")), QStringLiteral("Datensicherung"), this);
    act_Backup->setObjectName(QStringLiteral("act_Backup"));
    act_Backup->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    act_Backup->setToolTip(QStringLiteral("Datensicherung Strg+Alt+B"));
    act_Restore = new QAction(QStringLiteral("Datensicherung zurückspielen"), this);
    act_Restore->setObjectName(QStringLiteral("act_Restore"));
    connect(act_Backup, &QAction::triggered, this, [this] { runAction(m_window, [this] { procBackup(); }); });
    connect(act_Restore, &QAction::triggered, this,
            [this] { runAction(m_window, [this] { procRestore(); }); });
}

QString BackupActions::defaultFileName() {
    return QStringLiteral("Kranzlwett %1.add")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")));
}

void BackupActions::procBackup() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target = Dialogs::saveFileName(m_window, QStringLiteral("Datensicherung"),
                                                 QDir(folder).filePath(defaultFileName()), kFilter);
    if (target.isEmpty())
        return;
    {
        const WaitCursor wait;
        m_dm.backupTo(target);
    }
    Dialogs::information(m_window,
                         QStringLiteral("Die Datensicherung wurde in %1 gespeichert.").arg(quoted(target)));
}

void BackupActions::procRestore() {
    const QString source = Dialogs::openFileName(m_window, QStringLiteral("Datensicherung zurückspielen"),
                                                 m_dm.backupFolder(), kFilter);
    if (source.isEmpty())
        return;
    if (Dialogs::confirmation(m_window,
                              QStringLiteral("Die Daten werden durch die Datensicherung %1 ersetzt. Der "
                                             "jetzige Stand bleibt als Datensicherung im Ordner %2 "
                                             "erhalten.\nDatensicherung zurückspielen?")
                                  .arg(quoted(source), quoted(m_dm.backupFolder()))) != QMessageBox::Yes)
        return;
    m_beforeRestore();
    {
        const WaitCursor wait;
        m_dm.restoreBackup(source);
    }
    Dialogs::information(m_window,
                         QStringLiteral("Die Datensicherung %1 wurde zurückgespielt.").arg(quoted(source)));
}
