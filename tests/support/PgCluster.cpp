/*
 * Sets up and runs a private PostgreSQL server with its own command line tools, each called
 * through run, which throws when a tool fails. The first call of shared creates the data folder
 * and starts the server; createDatabase then gives each caller a database of its own on it. The
 * server stops when the static object is destroyed at the end of the program.
 */
#include "PgCluster.h"

#include "platform/sql/Database.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <memory>
#include <stdexcept>

namespace {

// The newest server of the installed ones.
QString serverBinaries() {
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9" would come after "16".
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    // A version folder may hold only client programs, so the highest one that has pg_ctl wins.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    throw std::runtime_error("no database server installed (package postgresql)");
}

}  // namespace

PgCluster& PgCluster::shared() {
    // When the constructor throws, the pointer stays empty and the next call tries again.
    static std::unique_ptr<PgCluster> cluster;
    if (!cluster)
        cluster.reset(new PgCluster);
    return *cluster;
}

PgCluster::PgCluster() : m_bin(serverBinaries()), m_asPostgres(::geteuid() == 0) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for the database server");
    // The temporary folder belongs to root and is closed to others, so the server's user must own
    // it before initdb writes there.
    if (m_asPostgres) {
        const passwd* user = ::getpwnam("postgres");
        if (!user || ::chown(QFile::encodeName(m_dir.path()).constData(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("the temporary folder cannot be given to the user postgres");
    }
    // Creates the superuser kw, who connects without a password, as connectionString expects.
    run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
         QStringLiteral("-U"), QStringLiteral("kw"), QStringLiteral("-A"), QStringLiteral("trust"),
         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
         QStringLiteral("--no-sync")});
    start();
}

// Runs before the members are destroyed, so the server has stopped when its folder is removed. An
// exception must not leave a destructor, so a failed stop is ignored.
PgCluster::~PgCluster() {
    try {
        run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
             QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
             QStringLiteral("stop")});
    } catch (const std::exception&) {
    }
}

void PgCluster::start() const {
    // No port: the socket in the folder is the only way in. Durability is the disk's business, not
    // the tests'.
    const QString options =
        QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c full_page_writes=off").arg(m_dir.path());
    // -w waits until the server accepts connections, so callers can connect right away.
    run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
         QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
         QStringLiteral("-w"), QStringLiteral("start")});
}

// The socket stays in the same folder, so connection strings remain valid, but open connections
// are lost.
void PgCluster::restart() {
    run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    start();
}

void PgCluster::run(const QStringList& command) const {
    QProcess process;
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    if (m_asPostgres) {
        arguments =
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
            arguments;
        program = QStringLiteral("runuser");
    }
    // The user postgres may have no access to the folder the tests were started in.
    process.setWorkingDirectory(m_dir.path());
    process.start(program, arguments);
    // Also covers a program that can't be started and one that takes longer than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2%3")
                                     .arg(command.join(QLatin1Char(' ')),
                                          QString::fromLocal8Bit(process.readAllStandardError()),
                                          QString::fromLocal8Bit(process.readAllStandardOutput()))
                                     .toStdString());
}

QString PgCluster::connectionString(const QString& database) const {
    return QStringLiteral("host=%1 dbname=%2 user=kw").arg(m_dir.path(), database);
}

QString PgCluster::createDatabase() {
    const QString name = QStringLiteral("kw_test_%1").arg(++m_databases);
    // A database can only be created from a connection to another one, here the postgres database
    // that initdb makes.
    Database admin;
    admin.connectServer(connectionString(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("create database %1").arg(name));
    return connectionString(name);
}
