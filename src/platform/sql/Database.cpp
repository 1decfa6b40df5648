#include "Database.h"

#include "SqlError.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {

// kw_fold(text): the text case-folded the way Qt folds it, umlauts included; SQLite's own
// lower() and NOCASE only know ASCII.
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

QString quoted(const QString& path) { return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path)); }

bool looksLikeDatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(16);
    return header.isEmpty() || header == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

Database::Database() {
    // Every instance has its own connection; a second one never closes the first's.
    static int count = 0;
    m_connectionName = QStringLiteral("kw%1").arg(++count);
}

Database::~Database() { close(); }

void Database::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw SqlError(QStringLiteral("Die Datenbank %1 existiert bereits.").arg(quoted(path)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SqlError(QStringLiteral("Die Datenbank %1 kann nicht angelegt werden: %2")
                           .arg(quoted(path), file.errorString()));
}

void Database::open(const QString& path) {
    close();
    const QFileInfo info(path);
    if (!info.exists())
        throw SqlError(QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(quoted(path)));
    if (!info.isFile() || !looksLikeDatabase(path))
        throw SqlError(
            QStringLiteral("Die Datei %1 ist keine KranzlwettEx-Datenbank oder ist beschädigt.").arg(quoted(path)));
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        throw SqlError(QStringLiteral("Die Datenbank %1 ist schreibgeschützt. Ohne Schreibrecht auf die Datei "
                                      "und ihren Ordner kann nicht gearbeitet werden.")
                           .arg(quoted(path)));

    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        throw SqlError(QStringLiteral("Die Datenbank %1 ist bereits in einem anderen laufenden KranzlwettEx "
                                      "geöffnet. Bitte zuerst das andere Programm beenden.")
                           .arg(quoted(path)));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QString text = db.lastError().databaseText();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw SqlError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: %2").arg(quoted(path), text));
        }
    }
    m_path = path;
    m_lock = std::move(lock);
    try {
        configure();
    } catch (const SqlError& e) {
        close();
        throw SqlError(
            QStringLiteral("Die Datenbank %1 ist beschädigt oder keine KranzlwettEx-Datenbank: %2")
                .arg(quoted(path), e.text()));
    }
}

void Database::configure() {
    // Reading the schema is what fails first on a damaged or foreign file.
    {
        Statement check(*this, QStringLiteral("select count(*) from sqlite_master"));
        check.exec();
    }
    exec(QStringLiteral("pragma journal_mode=WAL"));
    exec(QStringLiteral("pragma synchronous=FULL"));
    exec(QStringLiteral("pragma foreign_keys=OFF"));
    sqlite3_create_function_v2(handle(), "kw_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &foldFunction, nullptr, nullptr, nullptr);
}

void Database::close() {
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_lock.reset();
    m_path.clear();
    m_inTransaction = false;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

sqlite3* Database::handle() const {
    if (!isOpen())
        throw SqlError(QStringLiteral("Keine Verbindung zur Datenbank."));
    const QVariant v = QSqlDatabase::database(m_connectionName, false).driver()->handle();
    return *static_cast<sqlite3* const*>(v.data());
}

void Database::exec(const QString& sql) {
    Statement statement(*this, sql);
    statement.exec();
}

void Database::begin() {
    exec(QStringLiteral("begin immediate"));
    m_inTransaction = true;
}

void Database::commit() {
    exec(QStringLiteral("commit"));
    m_inTransaction = false;
}

void Database::rollback() {
    m_inTransaction = false;
    if (!sqlite3_get_autocommit(handle()))
        exec(QStringLiteral("rollback"));
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(handle()); }

Transaction::Transaction(Database& db) : m_db(db) {
    // Nested units join the one already running.
    if (!db.inTransaction()) {
        db.begin();
        m_owner = true;
    }
}

Transaction::~Transaction() {
    if (m_owner && !m_done) {
        try {
            m_db.rollback();
        } catch (const SqlError&) {
        }
    }
}

void Transaction::commit() {
    if (m_owner)
        m_db.commit();
    m_done = true;
}
