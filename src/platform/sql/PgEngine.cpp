/*
 * Talks to the database server through libpq: one connection, its prepared statements, catalogue
 * queries and notifications. A PgStatement prepares its translated text when built, runs it on the
 * first step() and then hands out the rows held in memory, turning the server's text form into
 * QVariants. Statements and engine share the connection, the change count and a generation number
 * that goes up with a reconnect, so a statement can tell that its server side is gone and prepare
 * itself again. Failures leave as SqlError with a German text made by serverError().
 */
#include "PgEngine.h"

#include "EngineError.h"
#include "SqlDialect.h"
#include "SqlText.h"

#include <libpq-fe.h>
#include <poll.h>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <chrono>
#include <vector>

namespace {

// Type numbers of the server's built-in types.
enum : Oid {
    // PQftype gives a column's type as one of these numbers; declTypeOf() and valueOf() switch on
    // them, and a type not listed is read as plain text.
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpChar = 1042,
    kVarChar = 1043,
    kDate = 1082,
    kTimeStamp = 1114,
    kNumeric = 1700,
};

// Puts German quotation marks round a name for a message; not for use in SQL.
QString quoted(const QString& text) {
    return QStringLiteral("„%1“").arg(text);
}

QString describe(const pg_conn* connection) {
    // Must run while the connection still exists, as the texts belong to it. A null or empty host
    // is shown as "localhost".
    const char* host = PQhost(connection);
    const char* name = PQdb(connection);
    return QStringLiteral("Server %1, Datenbank %2")
        .arg(quoted(QString::fromUtf8(host && *host ? host : "localhost")), quoted(QString::fromUtf8(name)));
}

// The server's error on a result, said in German where a German text fits.
SqlError serverError(const pg_conn* connection, const PGresult* result) {
    // Stays empty when there is no result or the result has no state; the test for a lost
    // connection further down relies on that.
    const QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    // The result's own message is preferred; without a result only the connection can say what
    // went wrong.
    QString text = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)
                                            : PQerrorMessage(connection))
                       .trimmed();
    // A result without a primary message leaves the text empty, so the connection's message fills
    // in.
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    // Class 23 of the SQLSTATE codes covers constraint violations as a whole, for example 23505
    // for a duplicate key and 23503 for a foreign key, so the first two characters suffice.
    if (state.startsWith(QLatin1String("23")))
        return SqlError(
            QStringLiteral("Die Änderung verletzt eine Regel der Datenbank und wurde nicht gespeichert: %1")
                .arg(text));
    // Serialization failure, deadlock and lock not available: the same work can succeed on another
    // try, so the user is asked to repeat it and the server's own text is left out.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return SqlError(QStringLiteral("Die Daten sind gerade an einem anderen Arbeitsplatz gesperrt. Bitte "
                                       "noch einmal versuchen.\n%1")
                            .arg(describe(connection)));
    // Errors of the client library itself carry no state: the connection is gone.
    if (state.isEmpty() || state.startsWith(QLatin1String("08")) || PQstatus(connection) != CONNECTION_OK)
        return SqlError(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen (%1): %2")
                            .arg(describe(connection), text));
    // 42601 is the server's syntax error.
    if (state == QLatin1String("42601"))
        return SqlError(QStringLiteral("Die SQL-Anweisung ist fehlerhaft: %1").arg(text));
    return SqlError(QStringLiteral("Datenbankfehler: %1").arg(text));
}

// Owns one PGresult and clears it exactly once. Copying is deleted because two owners would clear
// the same result twice; null is allowed, since PQclear ignores it.
class PgResult {
  public:
    explicit PgResult(PGresult* result = nullptr) : m_result(result) {}
    ~PgResult() { PQclear(m_result); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(PgResult&& other) noexcept {
        // The old result moves into the temporary on the right-hand side and is cleared when that
        // is destroyed. Assigning PgResult() therefore frees what was held.
        std::swap(m_result, other.m_result);
        return *this;
    }
    PGresult* get() const { return m_result; }
    bool ok() const {
        // PQresultStatus reports a fatal error for a null result, so a holder without a result is
        // never ok.
        const ExecStatusType status = PQresultStatus(m_result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

  private:
    PGresult* m_result;
};

// Maps a server type to the type names ScriptRunner also produces for the file, so callers see one
// set of names for both engines. An empty text means a type outside that set.
QString declTypeOf(Oid type, int modifier) {
    switch (type) {
        case kBool:
            return QStringLiteral("LOGICAL");
        case kInt2:
        case kInt4:
        case kInt8:
            return QStringLiteral("INTEGER");
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return QStringLiteral("DOUBLE");
        case kDate:
            return QStringLiteral("DATE");
        case kTimeStamp:
            return QStringLiteral("TIMESTAMP");
        case kBytea:
            return QStringLiteral("BLOB");
        case kVarChar:
        case kBpChar:
            // The server stores the length of a character type plus 4 as its modifier: 34 gives
            // CHAR(30). Without a declared length the modifier is -1 and the result is plain CHAR.
            return modifier > 4 ? QStringLiteral("CHAR(%1)").arg(modifier - 4) : QStringLiteral("CHAR");
        case kText:
            return QStringLiteral("TEXT");
        default:
            return {};
    }
}

// Reads the text form of a value, which is what run() asks the server for. The caller has to rule
// out NULL first, as an empty text would be taken for a value.
QVariant valueOf(Oid type, const char* text, int length) {
    switch (type) {
        case kBool:
            // The server writes a boolean as "t" or "f".
            return text[0] == 't';
        case kInt2:
        case kInt4:
        case kInt8: {
            // fromRawData does not copy; that is fine here because the number is parsed before the
            // result can be cleared.
            const qlonglong v = QByteArray::fromRawData(text, length).toLongLong();
            // Values that fit become int whatever the width of the column; 3000000000 does not fit
            // and stays a qlonglong.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return int(v);
            return v;
        }
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return QByteArray::fromRawData(text, length).toDouble();
        case kDate:
            return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
        case kTimeStamp:
            // The server puts a blank between date and time where ISO 8601 has a "T". The order of
            // year, month and day relies on the datestyle set in configure().
            return QDateTime::fromString(
                QString::fromLatin1(text, length).replace(QLatin1Char(' '), QLatin1Char('T')),
                Qt::ISODateWithMs);
        case kBytea: {
            // The text form is "\x" and the bytes in hex.
            const QByteArray hex = QByteArray::fromRawData(text, length);
            // Skips the two characters of the prefix: "\x4b5a" becomes the two bytes 4B and 5A.
            return QByteArray::fromHex(hex.mid(2));
        }
        default:
            return QString::fromUtf8(text, length);
    }
}

// One statement prepared under its own name on the server. Bind values by position, step() through
// the rows, then reset() before using it with new values.
class PgStatement : public EngineStatement {
  public:
    PgStatement(PgEngine& engine, const QString& sql) : m_engine(engine), m_name(engine.nextStatementName()) {
        // The translation yields the text for the server and the parameter names; a name's place
        // in that list is the position its value is sent at.
        const SqlDialect::ServerStatement translated = SqlDialect::forServer(sql);
        if (translated.text.trimmed().isEmpty())
            throw SqlError(QStringLiteral("Leere SQL-Anweisung"));
        m_parameters = translated.parameters;
        m_values.resize(m_parameters.size());
        m_text = translated.text.toUtf8();
        m_sql = sql;
        // Preparing here makes a faulty text fail when the statement is built, not at the first
        // step().
        prepareOnServer();
    }

    ~PgStatement() override {
        // A statement of a failed unit of work stays until the connection ends; the server refuses
        // everything but the rollback there. One of a lost connection went with it.
        if (m_generation == m_engine.generation() && m_engine.isConnected() &&
            PQtransactionStatus(m_engine.connection()) != PQTRANS_INERROR)
            PQclear(PQexec(m_engine.connection(), ("deallocate " + m_name).toUtf8().constData()));
    }

    QStringList parameterNames() const override { return m_parameters; }

    // Positions count from 1. An unknown name gives -1 + 1 = 0, which bind() refuses.
    int parameterIndex(const QString& name) const override { return int(m_parameters.indexOf(name)) + 1; }

    void bind(int index, const QVariant& value) override {
        if (index < 1 || index > int(m_values.size()))
            throw SqlError(QStringLiteral("Parameter %1 nicht gefunden").arg(index));
        Value& v = m_values[index - 1];
        // Clears the flags too, so a binary value bound earlier does not mark the next text as
        // binary.
        v = {};
        // An empty date is no date; the server has no empty text for one.
        const bool noDate = (value.typeId() == QMetaType::QDate && !value.toDate().isValid()) ||
                            (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid());
        if (value.isNull() || noDate)
            return;
        v.set = true;
        switch (value.typeId()) {
            case QMetaType::Bool:
                v.bytes = value.toBool() ? "true" : "false";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // 17 significant digits are enough to get exactly the same double back; 0.1 goes
                // out as 0.10000000000000001.
                v.bytes = QByteArray::number(finiteNumber(value.toDouble()), 'g', 17);
                break;
            case QMetaType::QDate:
                v.bytes = value.toDate().toString(Qt::ISODate).toLatin1();
                break;
            case QMetaType::QDateTime:
                // Written out with milliseconds so that they survive; valueOf() reads them back
                // with ISODateWithMs.
                v.bytes = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
                break;
            case QMetaType::QByteArray:
                v.bytes = value.toByteArray();
                // Sent in binary format, so the bytes need no escaping and zero bytes are kept by
                // the length given in run().
                v.binary = true;
                break;
            default:
                // Integers go as text as well; the server converts them to the type it worked out
                // for the parameter.
                v.bytes = value.toString().toUtf8();
        }
        m_result = PgResult();
    }

    // The first call runs the statement and brings all its rows to the client; later calls only
    // move m_row. A command without rows gives false at once, and going on past the end gives
    // false again without running it a second time.
    bool step() override {
        if (!m_result.get()) {
            run();
            // One before the first row, since the increment below comes before the comparison.
            m_row = -1;
        }
        return ++m_row < PQntuples(m_result.get());
    }

    // Drops the rows and the bound values, so every parameter is NULL until bound again. The
    // prepared statement on the server stays.
    void reset() override {
        m_result = PgResult();
        for (Value& v : m_values) v = {};
    }

    // Taken from the description, not the result, so columns are known before the first step().
    int columnCount() const override { return PQnfields(m_description.get()); }

    QString columnName(int column) const override {
        // The server folds unquoted names to lower case; the engine looks for the spelling in the
        // statement's original text.
        return m_engine.spelled(QString::fromUtf8(PQfname(m_description.get(), column)), m_sql);
    }

    QString columnDeclType(int column) const override {
        return declTypeOf(PQftype(m_description.get(), column), PQfmod(m_description.get(), column));
    }

    QVariant value(int column) const override {
        if (!m_result.get() || m_row < 0 || PQgetisnull(m_result.get(), m_row, column))
            return {};
        return valueOf(PQftype(m_result.get(), column), PQgetvalue(m_result.get(), m_row, column),
                       PQgetlength(m_result.get(), m_row, column));
    }

    qint64 int64(int column) const override {
        if (!m_result.get() || m_row < 0)
            return 0;
        const char* text = PQgetvalue(m_result.get(), m_row, column);
        // A condition read as a number is 1 or 0, as the file gives it.
        if (PQftype(m_result.get(), column) == kBool)
            return text[0] == 't' ? 1 : 0;
        // libpq gives a NULL as an empty text, which reads as 0 here; value() is the one that
        // tells NULL from zero.
        return QByteArray(text).toLongLong();
    }

  private:
    struct Value {
        // Separates NULL from an empty text: both have no bytes, but only the first is sent as a
        // null pointer.
        bool set = false;
        bool binary = false;
        QByteArray bytes;
    };

    void prepareOnServer() {
        // No parameter types are passed, so the server infers them from where each parameter
        // stands. After a reconnect the same name is free again, as prepared statements end with
        // their session.
        const PgResult prepared(PQprepare(m_engine.connection(), m_name.toUtf8().constData(),
                                          m_text.constData(), int(m_parameters.size()), nullptr));
        if (!prepared.ok())
            throw serverError(m_engine.connection(), prepared.get());
        // Noted only after success; a failed attempt leaves the old number and the next run()
        // tries again.
        m_generation = m_engine.generation();
        // What the columns are is known before the statement runs.
        m_description = PgResult(PQdescribePrepared(m_engine.connection(), m_name.toUtf8().constData()));
    }

    void run() {
        // The connection was made anew since the last preparation and the server no longer knows
        // the name.
        if (m_generation != m_engine.generation())
            prepareOnServer();
        // The arrays run parallel, one entry per parameter, and point into m_values, which must
        // not change until the call below returns.
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Value& v : m_values) {
            values.push_back(v.set ? v.bytes.constData() : nullptr);
            // libpq heeds the length only for binary values; texts end at their zero byte.
            lengths.push_back(int(v.bytes.size()));
            formats.push_back(v.binary ? 1 : 0);
        }
        // The last argument, 0, asks for results in text form, the form valueOf() and int64()
        // parse.
        PgResult result(PQexecPrepared(m_engine.connection(), m_name.toUtf8().constData(), int(values.size()),
                                       values.data(), lengths.data(), formats.data(), 0));
        if (!result.ok())
            throw serverError(m_engine.connection(), result.get());
        // The count comes as text and is empty for commands such as "create table", which makes it
        // 0. A select sets it to its number of rows, so whoever wants the changes of a write must
        // ask before the next statement runs.
        m_engine.setChanges(QByteArray(PQcmdTuples(result.get())).toLongLong());
        m_result = std::move(result);
    }

    // The destructor still uses the engine, so a statement must not outlive it.
    PgEngine& m_engine;
    QString m_name;
    QByteArray m_text;
    QString m_sql;
    // -1 matches no connection, as the engine counts from 0.
    int m_generation = -1;
    QStringList m_parameters;
    std::vector<Value> m_values;
    // Describes the columns and lasts from one run to the next, while m_result holds the rows of
    // the current run and is null before it.
    PgResult m_description;
    PgResult m_result;
    int m_row = -1;
};

// libpq's connect_timeout counts for each address it tries, one after the other; the user waits for
// all of them. The whole attempt is bounded here instead. False when the time ran out.
bool connectWithin(pg_conn* connection, std::chrono::seconds limit) {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the limit right even when the system time is changed meanwhile.
    const Clock::time_point deadline = Clock::now() + limit;
    // libpq wants the first wait after the start of a connection to be for writing.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        // Asked for in each round because libpq may open another socket when it goes on to the
        // next address.
        pollfd socket{PQsocket(connection), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || ::poll(&socket, 1, int(left.count())) == 0)
            return false;
        state = PQconnectPoll(connection);
    }
    // Also reached when the attempt failed within the time; the caller looks at PQstatus for the
    // outcome.
    return true;
}

}  // namespace

PgEngine::PgEngine(const QString& connectionString) {
    // Kept in a variable because the values array below points into it.
    const QByteArray conninfo = connectionString.toUtf8();
    // The connection string first; what follows overrides it, except a timeout it names itself.
    const QRegularExpressionMatch ownTimeout =
        QRegularExpression(QStringLiteral("connect_timeout\\s*=\\s*'?(\\d+)")).match(connectionString);
    // "connect_timeout=20" in the string gives 20 seconds, a string without it 5.
    const std::chrono::seconds limit(ownTimeout.hasMatch() ? ownTimeout.captured(1).toInt() : 5);
    // libpq stops at the first null key. When the string names its own timeout the list ends after
    // application_name and the "5" is not read.
    const char* keys[] = {"dbname", "client_encoding", "application_name",
                          ownTimeout.hasMatch() ? nullptr : "connect_timeout", nullptr};
    const char* values[] = {conninfo.constData(), "UTF8", "KranzlwettEx", "5", nullptr};
    // The final 1 lets libpq expand "dbname" as a whole connection string.
    m_connection = PQconnectStartParams(keys, values, 1);
    const bool inTime = PQstatus(m_connection) != CONNECTION_BAD && connectWithin(m_connection, limit);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString text =
            inTime ? QString::fromUtf8(PQerrorMessage(m_connection)).trimmed()
                   : QStringLiteral("keine Antwort innerhalb von %1 Sekunden").arg(limit.count());
        // Has to be put together before PQfinish frees the connection it reads from.
        const QString where = describe(m_connection);
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        PQfinish(m_connection);
        m_connection = nullptr;
        throw ServerUnreachable(
            QStringLiteral("Der Datenbankserver ist nicht erreichbar (%1): %2").arg(where, text));
    }
    // The server's notices are not the user's; errors come back with the results.
    PQsetNoticeProcessor(
        m_connection, [](void*, const char*) {}, nullptr);
    configure();
}

// These settings belong to the session and are lost with it, which is why reconnect() calls this
// again.
void PgEngine::configure() {
    for (const char* setting : {"set datestyle to ISO", "set client_min_messages to warning"}) {
        const PgResult result(PQexec(m_connection, setting));
        if (!result.ok())
            throw serverError(m_connection, result.get());
    }
}

// Collects names with capitals from a program text, for example "Gruppe_id" under the key
// "gruppe_id". Words wholly in lower case are left out, as spelled() returns the name itself
// without an entry, and the first spelling learnt wins over later ones.
void PgEngine::learnSpellings(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        const QString spelling = m.captured();
        if (spelling != spelling.toLower() && !m_spellings.contains(spelling.toLower()))
            m_spellings.insert(spelling.toLower(), spelling);
    }
}

// The statement's own spelling comes before a learnt one: for "gruppe_id" and a text with "select
// Gruppe_ID" the result is "Gruppe_ID", whatever learnSpellings() stored.
QString PgEngine::spelled(const QString& name, const QString& sql) const {
    if (name != name.toLower())
        return name;  // quoted: as it stands
    // Matches whole words only, so "id" is not found inside "Gruppe_id". The name is escaped
    // because the server can return names such as "?column?" for an unnamed expression.
    const QRegularExpression inStatement(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = inStatement.match(sql); m.hasMatch())
        return m.captured();
    return m_spellings.value(name, name);
}

PgEngine::~PgEngine() {
    PQfinish(m_connection);
}

QString PgEngine::description() const {
    return describe(m_connection);
}

std::unique_ptr<EngineStatement> PgEngine::prepare(const QString& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

// A unit in which a statement failed still counts, since it stays open until it is rolled back.
bool PgEngine::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

// lastval() gives the number last drawn from any sequence in this session, not one of a certain
// table. An error counts as 0.
qint64 PgEngine::lastInsertId() {
    // Asking before any row got a number of a sequence is an error on the server; inside a unit of
    // work that error must not spoil the unit.
    const bool inUnit = PQtransactionStatus(m_connection) == PQTRANS_INTRANS;
    if (inUnit)
        PQclear(PQexec(m_connection, "savepoint kw_lastval"));
    const PgResult result(PQexec(m_connection, "select lastval()"));
    const qint64 id = result.ok() ? QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong() : 0;
    // Going back to the savepoint clears the error and keeps the work done before it; the
    // savepoint itself then lasts until the unit ends.
    if (inUnit)
        PQclear(PQexec(m_connection, result.ok() ? "release kw_lastval" : "rollback to kw_lastval"));
    return id;
}

// Lists the tables of the current schema in lower case; views are left out by the type condition.
QStringList PgEngine::tables() {
    QStringList names;
    PgStatement list(*this, QStringLiteral("select table_name from information_schema.tables where "
                                           "table_schema = current_schema() and table_type = 'BASE TABLE'"));
    while (list.step()) names << list.value(0).toString().toLower();
    return names;
}

// Columns come in table order, which inserts without a column list depend on. System columns have
// numbers below 1, and dropped columns keep their row in the catalogue, so both are filtered out.
QList<Engine::Column> PgEngine::columns(const QString& table) {
    QList<Column> found;
    PgStatement info(*this,
                     QStringLiteral("select a.attname, a.atttypid::int, a.atttypmod from pg_attribute a "
                                    "join pg_class c on c.oid = a.attrelid where c.relname = lower(?1) "
                                    "and c.relnamespace = current_schema()::regnamespace and a.attnum > 0 "
                                    "and not a.attisdropped order by a.attnum"));
    info.bind(1, table);
    while (info.step())
        found << Column{info.value(0).toString(), declTypeOf(Oid(info.int64(1)), int(info.int64(2)))};
    return found;
}

// Gives the columns in key order with true for descending. The ordinality n starts at 1 and
// indoption at 0, hence n - 1: the third column reads indoption[2]. The index name must be the
// full one, as ScriptRunner::indexName() forms it.
QList<Engine::IndexColumn> PgEngine::indexColumns(const QString& table, const QString& index) {
    QList<IndexColumn> found;
    PgStatement info(*this,
                     QStringLiteral("select a.attname, (i.indoption[k.n - 1] & 1) = 1 from pg_index i "
                                    "join pg_class x on x.oid = i.indexrelid "
                                    "join pg_class t on t.oid = i.indrelid "
                                    "cross join lateral unnest(i.indkey) with ordinality as k(attnum, n) "
                                    "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
                                    "where t.relname = lower(?1) and x.relname = lower(?2) "
                                    "and t.relnamespace = current_schema()::regnamespace order by k.n"));
    info.bind(1, table);
    info.bind(2, index);
    while (info.step()) found << IndexColumn{info.value(0).toString(), info.value(1).toBool()};
    return found;
}

// A snapshot such as "100:104:100,102" says that 100 and 102 are running and 104 is the next to
// start; a commit changes this text and with it the number. The value has no order, so compare for
// equality only.
qint64 PgEngine::changeCounter() {
    // The transactions running and the next one to start tell every commit of another connection;
    // a hash of them serves as the number, since it is only compared with the one before.
    PgStatement snapshot(*this, QStringLiteral("select pg_current_snapshot()::text"));
    snapshot.step();
    return qint64(qHash(snapshot.value(0).toString()));
}

// quoteName() lowers the channel name, and notify() does the same, so both sides meet whatever the
// capitals.
void PgEngine::listenOn(const QString& channel) {
    const PgResult result(PQexec(m_connection, ("listen " + quoteName(channel)).toUtf8().constData()));
    if (!result.ok())
        throw serverError(m_connection, result.get());
}

void PgEngine::listen(const QString& channel) {
    listenOn(channel);
    // Remembered only once the server accepted it, and only once each, for reconnect() to repeat.
    if (!m_channels.contains(channel))
        m_channels << channel;
}

void PgEngine::notify(const QString& channel, const QString& payload) {
    // The function takes its arguments as parameters, which the plain "notify" command does not.
    // Inside a unit of work the server delivers the message only on commit.
    PgStatement send(*this, QStringLiteral("select pg_notify(?1, ?2)"));
    // A name passed as a value is not folded by the server, so it is lowered here to match
    // listenOn().
    send.bind(1, channel.toLower());
    send.bind(2, payload);
    send.step();
}

int PgEngine::notificationSocket() const {
    return isConnected() ? PQsocket(m_connection) : -1;
}

QList<Engine::Notification> PgEngine::takeNotifications() {
    QList<Notification> arrived;
    // PQconsumeInput takes in what has arrived without waiting for more; without it PQnotifies
    // would not see new messages.
    if (!isConnected() || !PQconsumeInput(m_connection))
        return arrived;
    // The server also sends a notification back to the connection that raised it; those are
    // dropped by comparing the process number.
    const int own = PQbackendPID(m_connection);
    while (PGnotify* notice = PQnotifies(m_connection)) {
        if (notice->be_pid != own)
            arrived << Notification{QString::fromUtf8(notice->relname), QString::fromUtf8(notice->extra)};
        // Each notice is allocated by libpq and must be freed with its own function, also when it
        // was skipped.
        PQfreemem(notice);
    }
    return arrived;
}

bool PgEngine::isConnected() const {
    return PQstatus(m_connection) == CONNECTION_OK;
}

bool PgEngine::reconnect() {
    // TODO: connect without blocking the window while a host that went away times out.
    PQreset(m_connection);
    if (!isConnected())
        return false;
    // Raised before the settings are sent, so that old statements count as lost even if the rest
    // fails.
    ++m_generation;
    try {
        configure();
        // Listening ends with the session, so every remembered channel is registered again.
        for (const QString& channel : m_channels) listenOn(channel);
    } catch (const SqlError&) {
        return false;
    }
    return true;
}
