/*
 * Runs SQL on an open SQLite connection and translates values between Qt types and what the file
 * stores. Prepared text becomes a statement object that binds parameters through toStorage, steps
 * through the rows and reads columns back through fromStorage, guided by the declared column type.
 * The schema queries at the end use the same statement class on the same handle. The order of
 * calls is prepare, bind, step, read; a statement has to be reset before it is bound again. A
 * failing SQLite call while preparing, binding or stepping ends as an exception carrying the
 * file's path.
 */
#include "SqliteEngine.h"

#include "EngineError.h"
#include "SqlText.h"

#include <sqlite3.h>
#include <QDate>
#include <QDateTime>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// How a value is stored in the file: booleans as 0/1, dates as ISO text.
QVariant toStorage(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
        case QMetaType::Bool:
            // The result is an int, so bind() takes its integer branch and true lands in the file
            // as the number 1.
            return value.toBool() ? 1 : 0;
        case QMetaType::QDate:
            return value.toDate().toString(kDateFormat);
        case QMetaType::QDateTime:
            // Fixed width down to the milliseconds, as in "2024-03-05 07:08:09.004", so that
            // comparing the texts also compares the times. No time zone is written.
            return value.toDateTime().toString(kTimeStampFormat);
        default:
            return value;
    }
}

// Reads a stored value as the declared type says.
QVariant fromStorage(const QVariant& stored, const QString& declType) {
    if (stored.isNull())
        return {};
    // Prefixes are compared in upper case, which is how columnDeclType() delivers them.
    if (declType.startsWith(QLatin1String("LOGICAL")))
        return stored.toLongLong() != 0;
    // Ten characters are the date alone: "2024-03-05 00:00:00" gives 5 March 2024. Text that is no
    // date gives an invalid QDate, not an error.
    if (declType.startsWith(QLatin1String("DATE")))
        return QDate::fromString(stored.toString().left(10), kDateFormat);
    if (declType.startsWith(QLatin1String("TIMESTAMP"))) {
        const QString text = stored.toString();
        // Text written by toStorage fits the first format; the second takes stamps without
        // milliseconds. What fits neither is tried as ISO text, for example with a "T" between
        // date and time.
        for (const QString& format : {kTimeStampFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
            const QDateTime parsed = QDateTime::fromString(text, format);
            if (parsed.isValid())
                return parsed;
        }
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    if (declType.startsWith(QLatin1String("DOUBLE")))
        return stored.toDouble();
    // SQLite delivers integers in 64 bits. Those that fit are handed out as int, while 3000000000
    // stays a qlonglong instead of being cut. This also holds for expressions, which have no
    // declared type.
    if (stored.typeId() == QMetaType::LongLong) {
        const qlonglong v = stored.toLongLong();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
    }
    return stored;
}

// Owns the compiled statement but not the connection, so it has to be destroyed before the
// connection is closed.
class SqliteStatement : public EngineStatement {
  public:
    SqliteStatement(sqlite3* db, const QString& path, const QString& sql) : m_db(db), m_path(path) {
        const QByteArray text = sql.toUtf8();
        // The null tail pointer means that SQL after the first statement is ignored. On an error
        // SQLite leaves m_stmt null, so nothing leaks although the destructor does not run when
        // the constructor throws.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
        // Blank text or a mere comment compiles without error but yields no statement.
        if (!m_stmt)
            throw SqlError(QStringLiteral("Leere SQL-Anweisung"));
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    QStringList parameterNames() const override {
        QStringList names;
        const int count = sqlite3_bind_parameter_count(m_stmt);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(m_stmt, i);
            // A nameless "?" adds an empty entry, so entry i of the list stays parameter i + 1.
            // The first character of a name is its prefix and is dropped.
            names << (name ? QString::fromUtf8(name + 1) : QString());
        }
        return names;
    }

    int parameterIndex(const QString& name) const override {
        // SQLite answers 0 when the statement has no such parameter.
        return sqlite3_bind_parameter_index(m_stmt, (":" + name).toUtf8().constData());
    }

    // SQLite refuses to bind a statement that has been stepped and not reset, which ends in
    // fail().
    void bind(int index, const QVariant& raw) override {
        const QVariant value = toStorage(raw);
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::Short:
                    rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    // An infinite value or NaN throws here; SQLite itself would turn NaN into null
                    // without a word.
                    rc = sqlite3_bind_double(m_stmt, index, finiteNumber(value.toDouble()));
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because the
                    // local bytes are gone before the statement runs.
                    rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                // Dates and times arrive here already turned into text by toStorage.
                default: {
                    const QByteArray text = value.toString().toUtf8();
                    rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }

    bool step() override {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail();
    }

    void reset() override {
        // The return code is ignored because it repeats the error of the last step, which step()
        // has already thrown. Clearing the bindings leaves parameters null until they are bound
        // again, so no value slips from one run into the next.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }

    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    }

    QString columnDeclType(int column) const override {
        const char* decl = sqlite3_column_decltype(m_stmt, column);
        // An expression has no declared type and gives an empty text, which matches no prefix in
        // fromStorage.
        return decl ? QString::fromUtf8(decl).toUpper() : QString();
    }

    // The plain 64-bit number without conversion by declared type, as row keys need it.
    qint64 int64(int column) const override { return sqlite3_column_int64(m_stmt, column); }

    QVariant value(int column) const override {
        QVariant stored;
        switch (sqlite3_column_type(m_stmt, column)) {
            case SQLITE_INTEGER:
                stored = qlonglong(sqlite3_column_int64(m_stmt, column));
                break;
            case SQLITE_FLOAT:
                stored = sqlite3_column_double(m_stmt, column);
                break;
            case SQLITE_TEXT:
                stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                           sqlite3_column_bytes(m_stmt, column));
                break;
            case SQLITE_BLOB:
                stored = QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                    sqlite3_column_bytes(m_stmt, column));
                break;
            default:
                return {};
        }
        if (m_declTypes.isEmpty())
            for (int i = 0; i < columnCount(); ++i) m_declTypes << columnDeclType(i);
        return fromStorage(stored, m_declTypes[column]);
    }

  private:
    // SQLite keeps the error of the latest call on a connection, so this has to run directly after
    // the call that failed.
    [[noreturn]] void fail() const { throw engineError(m_db, m_path); }

    sqlite3* m_db;
    QString m_path;
    sqlite3_stmt* m_stmt = nullptr;
    mutable QStringList m_declTypes;  // read once, on the first value asked for
};

}  // namespace

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString& sql) {
    return std::make_unique<SqliteStatement>(m_handle, m_path, sql);
}

bool SqliteEngine::inTransaction() const {
    // SQLite leaves autocommit mode while a transaction is open. Asking it also covers a
    // transaction that SQLite rolled back by itself after an error.
    return !sqlite3_get_autocommit(m_handle);
}

qint64 SqliteEngine::lastInsertId() {
    return sqlite3_last_insert_rowid(m_handle);
}

qint64 SqliteEngine::changes() const {
    // Counts the rows of the latest insert, update or delete; an update that finds no row gives 0.
    return sqlite3_changes64(m_handle);
}

qint64 SqliteEngine::changeCounter() {
    // Counts the commits of other connections to the file.
    SqliteStatement version(m_handle, m_path, QStringLiteral("pragma data_version"));
    version.step();
    return version.int64(0);
}

QStringList SqliteEngine::tables() {
    QStringList names;
    SqliteStatement schema(m_handle, m_path,
                           QStringLiteral("select name from sqlite_master where type='table'"));
    while (schema.step()) names << schema.value(0).toString().toLower();
    return names;
}

QList<Engine::Column> SqliteEngine::columns(const QString& table) {
    QList<Column> found;
    SqliteStatement info(m_handle, m_path, QStringLiteral("select name, type from pragma_table_info(?1)"));
    info.bind(1, table);
    while (info.step()) found << Column{info.value(0).toString(), info.value(1).toString().toUpper()};
    return found;
}

QList<Engine::IndexColumn> SqliteEngine::indexColumns(const QString& table, const QString& index) {
    QList<IndexColumn> found;
    SqliteStatement find(m_handle, m_path,
                         QStringLiteral("select name from sqlite_master where type='index' and "
                                        "tbl_name=?1 collate nocase and name=?2 collate nocase"));
    find.bind(1, table);
    find.bind(2, index);
    // An index that is missing or belongs to another table gives an empty list, not an error.
    if (!find.step())
        return found;
    SqliteStatement info(m_handle, m_path,
                         QStringLiteral("select name, desc, key from pragma_index_xinfo(?1)"));
    // The name goes on as the schema spells it, whatever case the caller used.
    info.bind(1, find.value(0));
    // An index on (name, day desc) gives name with false, then day with true, in index order.
    while (info.step())
        if (info.int64(2) != 0)  // not the row key
            found << IndexColumn{info.value(0).toString(), info.int64(1) != 0};
    return found;
}
