#include "Statement.h"

#include "Database.h"
#include "EngineError.h"
#include "SqlText.h"

#include <sqlite3.h>
#include <QDate>
#include <QDateTime>

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}  // namespace

Statement::Statement(const Database& db, const QString& sql) : m_db(db), m_sql(sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
    if (!m_stmt)
        throw SqlError(QStringLiteral("Leere SQL-Anweisung"));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::fail() const {
    throw engineError(m_db.handle(), m_db.path());
}

QStringList Statement::parameterNames() const {
    QStringList names;
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(m_stmt, i);
        names << (name ? QString::fromUtf8(name + 1) : QString());
    }
    return names;
}

QVariant Statement::toStorage(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::QDate:
            return value.toDate().toString(kDateFormat);
        case QMetaType::QDateTime:
            return value.toDateTime().toString(kTimeStampFormat);
        default:
            return value;
    }
}

void Statement::bind(int index, const QVariant& raw) {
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
                rc = sqlite3_bind_double(m_stmt, index, finiteNumber(value.toDouble()));
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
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

void Statement::bind(const QString& name, const QVariant& value) {
    const int index = sqlite3_bind_parameter_index(m_stmt, (":" + name).toUtf8().constData());
    if (index == 0)
        throw SqlError(QStringLiteral("Parameter %1 nicht gefunden").arg(name));
    bind(index, value);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::exec() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclType(int column) const {
    const char* decl = sqlite3_column_decltype(m_stmt, column);
    return decl ? QString::fromUtf8(decl).toUpper() : QString();
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QVariant Statement::value(int column) const {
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

QVariant Statement::fromStorage(const QVariant& stored, const QString& declType) {
    if (stored.isNull())
        return {};
    if (declType.startsWith(QLatin1String("LOGICAL")))
        return stored.toLongLong() != 0;
    if (declType.startsWith(QLatin1String("DATE")))
        return QDate::fromString(stored.toString().left(10), kDateFormat);
    if (declType.startsWith(QLatin1String("TIMESTAMP"))) {
        const QString text = stored.toString();
        for (const QString& format : {kTimeStampFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
            const QDateTime parsed = QDateTime::fromString(text, format);
            if (parsed.isValid())
                return parsed;
        }
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    if (declType.startsWith(QLatin1String("DOUBLE")))
        return stored.toDouble();
    if (stored.typeId() == QMetaType::LongLong) {
        const qlonglong v = stored.toLongLong();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
    }
    return stored;
}
