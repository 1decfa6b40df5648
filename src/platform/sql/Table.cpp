/*
 * Keeps an editable cursor over one database table. loadKeys() reads the row keys of the
 * selection, built from filter, master link and index order; row() fetches the values of a row by
 * its key when they are asked for and caches them. Changes gather in m_buffer between insert() or
 * edit() and post(), which writes the modified columns, or cancel(), which drops them. Reloads
 * asked for from outside call leaveRow() first, so that a pending edit is posted while its row is
 * still known. open() has to come before reading or editing.
 */
#include "Table.h"

#include "Database.h"
#include "Engine.h"
#include "ScriptRunner.h"
#include "SqlError.h"
#include "SqlText.h"
#include "Statement.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

QString q(const Database& db, const QString& ident) {
    return db.engine().quoteName(ident);
}

using Kind = Table::ColumnKind;

// The first matching prefix wins, and a type not listed, such as "CHAR(30)", counts as text. The
// declared type has to be in upper case.
Kind kindOf(const QString& declType) {
    const struct {
        const char* prefix;
        Kind kind;
    } kinds[] = {{"INTEGER", Kind::Integer},     {"DOUBLE", Kind::Double},   {"DATE", Kind::Date},
                 {"TIMESTAMP", Kind::TimeStamp}, {"LOGICAL", Kind::Logical}, {"BLOB", Kind::Blob}};
    for (const auto& k : kinds)
        if (declType.startsWith(QLatin1String(k.prefix)))
            return k.kind;
    return Kind::Text;
}

// A number given as text: "12,50" and "12.50" are 12.5; anything else is no number.
std::optional<double> numberFromText(QString text) {
    // At most one separator is allowed, so "1.234,50" is refused rather than misread, while
    // "1.234" is a little more than one.
    static const QRegularExpression numberRe(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    text = text.trimmed();
    if (!numberRe.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.replace(',', '.').toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

// Writes its bytes into a Blob column of the table's edit buffer when closed.
class BlobWriter : public QBuffer {
  public:
    BlobWriter(Table& table, const QString& field) : m_table(table), m_field(field) {}
    // Closes a stream that its user simply let go; otherwise its bytes would not reach the table.
    ~BlobWriter() override { BlobWriter::close(); }
    // The table has to outlive the stream and still be in edit or insert state, because setValue()
    // throws otherwise. A second close finds the device closed and writes nothing.
    void close() override {
        if (isOpen())
            m_table.setValue(m_field, data());
        QBuffer::close();
    }

  private:
    Table& m_table;
    QString m_field;
};

}  // namespace

Table::Table(Database& db, const QString& tableName, QObject* parent)
    : Cursor(parent), m_db(db), m_tableName(tableName) {}

Table::~Table() = default;

void Table::requireOpen() const {
    if (!isOpen())
        throw SqlError(QStringLiteral("Die Tabelle „%1“ ist nicht geöffnet.").arg(m_tableName));
}

// The result also indexes m_buffer, m_modified and the cached rows, which share the column order.
// It is -1 for an unknown field.
int Table::storedIndex(const QString& field) const {
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// May be called before open(): the column kinds are then still unknown, so no term gets the German
// collation yet, and open() calls this again once it has them. An empty name leaves the row key as
// the sole order.
void Table::setIndexName(const QString& index) {
    m_indexName = index;
    m_orderColumns.clear();
    if (!index.isEmpty() && m_db.isOpen()) {
        const QList<Engine::IndexColumn> columns =
            m_db.engine().indexColumns(m_tableName, ScriptRunner::indexName(m_tableName, index));
        if (columns.isEmpty())
            throw SqlError(QStringLiteral("Der Index „%1“ der Tabelle „%2“ wurde nicht gefunden.")
                               .arg(index, m_tableName));
        for (const Engine::IndexColumn& column : columns) {
            // Texts in German order; the stored index itself stays in the engine's own order.
            const int stored = storedIndex(column.name);
            const bool text = stored >= 0 && m_columns[stored].kind == ColumnKind::Text;
            // A finished term reads like "name" collate german desc, with the quoted column first.
            // post() relies on that place to recognise an order column.
            m_orderColumns << q(m_db, column.name) + (text ? QStringLiteral(" collate german") : QString()) +
                                  (column.descending ? QStringLiteral(" desc") : QString());
        }
    }
    // Without a current row the key passed is 0.
    if (isOpen())
        reloadKeepingRow(recNo() >= 0 ? m_keys[recNo()] : 0);
}

// Accepts comparisons of a field with a whole number, joined by "or": "Kind=1 or Kind=-2" gives
// two terms. They are collected aside first, so an invalid expression throws and leaves the
// previous filter in force. Blank text removes the filter.
void Table::setFilter(const QString& expression) {
    static const QRegularExpression termRe(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*=\\s*(-?\\d+)\\s*$"));
    std::vector<FilterTerm> terms;
    if (!expression.trimmed().isEmpty()) {
        static const QRegularExpression orRe(QStringLiteral("\\s+or\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const QString& term : expression.split(orRe)) {
            const auto m = termRe.match(term);
            if (!m.hasMatch())
                throw SqlError(QStringLiteral("Ungültiger Filter: %1").arg(expression));
            terms.push_back({m.captured(1), m.captured(2).toLongLong()});
        }
    }
    m_filterText = terms.empty() ? QString() : expression.trimmed();
    m_filter = std::move(terms);
    if (isOpen()) {
        // Posts a pending edit before the keys are replaced.
        leaveRow();
        loadKeys();
        scrolledTo(0);
    }
}

// Stores the link without reloading; it takes effect at the next loadKeys().
void Table::setMasterLink(Cursor* master, const QString& masterField, const QString& detailField) {
    // Without this the former master would go on reloading this table, and setting the same master
    // twice would reload it twice per move.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (m_master) {
        connect(m_master, &Cursor::scrolled, this, &Table::followMaster);
        connect(m_master, &Cursor::rowsReset, this, &Table::followMaster);
    }
}

void Table::followMaster() {
    if (!isOpen())
        return;
    // The master already stands on its new row here. A pending new detail row took its link value
    // in insert(), so it is still saved under the former master row.
    leaveRow();
    loadKeys();
    scrolledTo(0);
}

void Table::open() {
    if (isOpen())
        return;
    std::vector<Column> columns;
    static const QRegularExpression charRe(QStringLiteral("^CHAR\\((\\d+)\\)"));
    for (const Engine::Column& stored : m_db.engine().columns(m_tableName)) {
        const QString& declType = stored.declType;
        Column c{stored.name, kindOf(declType), 0};
        // The size stays 0 for types other than CHAR(n), which means that no length is enforced.
        if (const auto m = charRe.match(declType); m.hasMatch())
            c.size = m.captured(1).toInt();
        columns.push_back(c);
    }
    if (columns.empty())
        throw SqlError(QStringLiteral("Die Tabelle „%1“ wurde nicht gefunden.").arg(m_tableName));
    m_columns = std::move(columns);
    m_columnNames.clear();
    for (const Column& c : m_columns) m_columnNames << c.name;
    for (const QString& fixed : m_fixedFields)
        if (storedIndex(fixed) < 0)
            throw SqlError(QStringLiteral("Die Tabelle „%1“ hat kein Feld „%2“.").arg(m_tableName, fixed));
    // Has to follow the filling of m_columns, which tells it the order columns that hold text.
    setIndexName(m_indexName);
    // Stays prepared while the table is open, as row() runs it for each row missing in the cache.
    // Its "select *" has to deliver the columns in the order of m_columns.
    m_rowStatement = std::make_unique<Statement>(
        m_db,
        QStringLiteral("select * from %1 where %2=?1").arg(q(m_db, m_tableName), m_db.engine().rowKey()));
    // An exception above leaves the table closed. From here on it counts as open, so that
    // listeners to the first rowsReset can read it.
    setState(State::Browse);
    loadKeys();
    scrolledTo(0);
}

// Values still in the edit buffer are dropped, not posted. Filter, index name and master link stay
// and apply again at the next open().
void Table::close() {
    m_keys.clear();
    m_cache.clear();
    m_rowStatement.reset();
    m_buffer.clear();
    Cursor::close();
}

QString Table::restriction() const {
    QStringList conditions;
    if (!m_filter.empty()) {
        QStringList terms;
        for (int i = 0; i < int(m_filter.size()); ++i)
            terms << QStringLiteral("%1=:kwFilter%2").arg(q(m_db, m_filter[i].column)).arg(i);
        // The brackets keep the "or" terms together, since "and" binds tighter. Two terms and a
        // master give ("kind"=:kwFilter0 or "kind"=:kwFilter1) and "parent"=:kwMaster.
        conditions << '(' + terms.join(QStringLiteral(" or ")) + ')';
    }
    if (m_master)
        conditions << QStringLiteral("%1=:kwMaster").arg(q(m_db, m_detailField));
    // The neutral "1=1" lets callers put the text after "where" and append further conditions
    // without asking whether it is empty.
    return conditions.isEmpty() ? QStringLiteral("1=1") : conditions.join(QStringLiteral(" and "));
}

void Table::bindRestriction(Statement& statement) const {
    const QStringList names = statement.parameterNames();
    for (int i = 0; i < int(m_filter.size()); ++i)
        if (const QString name = QStringLiteral("kwFilter%1").arg(i); names.contains(name))
            statement.bind(name, m_filter[i].value);
    if (names.contains(QLatin1String("kwMaster"))) {
        const bool masterRow = m_master->isOpen() && m_master->recNo() >= 0;
        // Without a master row null is bound, and a comparison with null matches no row, so the
        // detail side is empty.
        statement.bind(QStringLiteral("kwMaster"), masterRow ? m_master->value(m_masterField) : QVariant());
    }
}

// The row key at the end settles ties. Rows with equal order values thus keep a fixed sequence,
// and findRow() and lookup() pick the same first row as the loaded list shows.
QString Table::orderClause() const {
    QStringList order = m_orderColumns;
    order << m_db.engine().rowKey();
    return order.join(',');
}

// Replaces the whole selection and leaves the position at the start. Callers have to save the old
// position or key beforehand and place the cursor afterwards.
void Table::loadKeys() {
    m_cache.clear();
    m_keys.clear();
    // A closed master has no row, so no row follows it: nothing to ask, which matters when the
    // data module closes after its server went away.
    if (!m_master || m_master->isOpen()) {
        Statement keys(m_db,
                       QStringLiteral("select %1 from %2 where %3 order by %4")
                           .arg(m_db.engine().rowKey(), q(m_db, m_tableName), restriction(), orderClause()));
        bindRestriction(keys);
        while (keys.step()) m_keys.push_back(keys.int64(0));
    }
    setPosition(0);
    emit rowsReset();
}

int Table::positionOf(qint64 key) const {
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

// If the key has left the selection, the cursor keeps its old position number and so tends to land
// on the row that followed. The number is saved first because loadKeys() resets it.
void Table::reloadKeepingRow(qint64 key) {
    const int old = recNo();
    loadKeys();
    const int pos = positionOf(key);
    setPosition(pos >= 0 ? pos : old);
    emit scrolled();
}

void Table::refresh() {
    requireOpen();
    leaveRow();
    // Read after leaveRow(), since posting can reload the keys and move the row.
    const qint64 key = recNo() >= 0 ? m_keys[recNo()] : 0;
    const int old = recNo();
    loadKeys();
    const int pos = positionOf(key);
    scrolledTo(pos >= 0 ? pos : old);
}

// The reference points into the cache and holds only until the cache next changes, which another
// call of this method can do. Callers copy what they want to keep.
const QVector<QVariant>& Table::row(int row) const {
    const qint64 key = m_keys[row];
    auto it = m_cache.find(key);
    if (it != m_cache.end())
        return *it;
    // The cache is emptied as a whole once it holds more than 2048 rows, so it stays at 2049 at
    // most.
    if (m_cache.size() > 2048)
        m_cache.clear();
    m_rowStatement->reset();
    m_rowStatement->bind(1, key);
    QVector<QVariant> values(int(m_columns.size()));
    // A row deleted since the keys were loaded gives a full set of null values, not an error.
    if (m_rowStatement->step())
        for (int i = 0; i < values.size(); ++i) values[i] = m_rowStatement->value(i);
    // Ends the read at once; an unfinished select would keep a read lock on an SQLite file.
    m_rowStatement->reset();
    return *m_cache.insert(key, values);
}

QVariant Table::storedValue(int r, int field) const {
    return row(r).value(field);
}

QVariant Table::currentValue(int field) const {
    // During an edit the buffer stands in for the stored row, so readers see the values not yet
    // posted.
    if (state() == State::Edit || state() == State::Insert)
        return m_buffer.value(field);
    return recNo() < 0 ? QVariant() : storedValue(recNo(), field);
}

int Table::fieldSize(const QString& name) const {
    const int i = storedIndex(name);
    return i >= 0 ? m_columns[i].size : Cursor::fieldSize(name);
}

// Turns a value into the type its column holds or throws an error naming field and table.
// setValue() uses it before storing and findRow() before comparing, so both sides follow the same
// rules.
QVariant Table::normalized(int column, const QVariant& value) const {
    if (value.isNull())
        return {};
    const Column& c = m_columns[column];
    const bool text = value.typeId() == QMetaType::QString;
    // Blank text becomes null for each kind of column, text columns included, so an emptied input
    // box clears the field.
    if (text && value.toString().trimmed().isEmpty())
        return {};
    // Builds the error without throwing it; the throw stands at the place of use.
    const auto refuse = [&](const QString& expected) {
        const QString shown = value.typeId() == QMetaType::QByteArray ? QStringLiteral("(Binärdaten)")
                                                                      : shortened(value.toString());
        return SqlError(
            QStringLiteral("Der Wert „%1“ passt nicht in das Feld „%2“ der Tabelle „%3“: dort steht %4.")
                .arg(shown, c.name, m_tableName, expected));
    };
    switch (c.kind) {
        case ColumnKind::Text:
            // Trailing blanks go first, so they do not use up the length; leading ones stay. What
            // is still too long is cut without an error: "Meier" in a CHAR(3) column becomes
            // "Mei".
            if (text && c.size > 0)
                return leftCharacters(withoutTrailingBlanks(value.toString()), c.size);
            return value;
        case ColumnKind::Integer:
        case ColumnKind::Double: {
            const bool integer = c.kind == ColumnKind::Integer;
            std::optional<double> number;
            if (isNumber(value))
                number = value.toDouble();
            else if (text)
                number = numberFromText(value.toString());
            // For an integer column 2.0 and "2,0" pass as 2, while 2.5 is refused rather than
            // rounded.
            if (!number || !std::isfinite(*number) || (integer && *number != std::trunc(*number)))
                throw refuse(integer ? QStringLiteral("eine ganze Zahl") : QStringLiteral("eine Zahl"));
            if (!integer)
                return *number;
            // Whole-number types are converted directly, because a double is exact only up to
            // 2^53: 9007199254740993 would come back as 9007199254740992.
            return isNumber(value) && value.typeId() != QMetaType::Double &&
                           value.typeId() != QMetaType::Float
                       ? QVariant(value.toLongLong())
                       : QVariant(qlonglong(*number));
        }
        // A time of day is dropped. Text is tried in the listed formats, so "5.3.2024" fails the
        // first and fits the second.
        case ColumnKind::Date: {
            QDate date;
            if (value.typeId() == QMetaType::QDate)
                date = value.toDate();
            else if (value.typeId() == QMetaType::QDateTime)
                date = value.toDateTime().date();
            else if (text)
                for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"})
                    if (date = QDate::fromString(value.toString().trimmed(), QLatin1String(format));
                        date.isValid())
                        break;
            if (value.typeId() == QMetaType::QDate && !date.isValid())
                return {};  // an empty date box
            // Reached with text that fits no format, an invalid QDateTime or a type that is no
            // date, such as a number.
            if (!date.isValid())
                throw refuse(QStringLiteral("ein Datum"));
            return date;
        }
        // A plain date means the start of that day, but text has to include a time: "05.03.2024"
        // alone is refused.
        case ColumnKind::TimeStamp: {
            QDateTime stamp;
            if (value.typeId() == QMetaType::QDateTime)
                stamp = value.toDateTime();
            else if (value.typeId() == QMetaType::QDate)
                stamp = value.toDate().startOfDay();
            else if (text)
                for (const char* format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "yyyy-MM-dd HH:mm:ss"})
                    if (stamp = QDateTime::fromString(value.toString().trimmed(), QLatin1String(format));
                        stamp.isValid())
                        break;
            if (!stamp.isValid())
                throw refuse(QStringLiteral("ein Zeitpunkt"));
            return stamp;
        }
        case ColumnKind::Logical:
            if (value.typeId() == QMetaType::Bool)
                return value;
            // Of the numbers 0 and 1 pass and 2 is refused. Text is refused even when it reads
            // "1", since isNumber() does not count it.
            if (isNumber(value) && (value.toDouble() == 0 || value.toDouble() == 1))
                return value.toDouble() != 0;
            throw refuse(QStringLiteral("Ja oder Nein"));
        case ColumnKind::Blob:
            return value;
    }
    return value;
}

// Searches in the database within the current selection and returns a position in m_keys, or -1.
// The cursor does not move.
int Table::findRow(const QStringList& fields, const QVariantList& values, bool caseInsensitive) const {
    QStringList conditions{restriction()};
    QVariantList binds;
    for (int i = 0; i < fields.size(); ++i) {
        const int column = storedIndex(fields[i]);
        // One field that is not a stored column hands the whole search to the base class.
        if (column < 0)
            return Cursor::findRow(fields, values, caseInsensitive);
        QVariant v;
        try {
            v = normalized(column, values[i]);
        } catch (const SqlError&) {
            return -1;  // a value the field cannot hold matches no row
        }
        // "=" with null matches nothing, so null needs its own test, and that test takes no
        // parameter.
        if (v.isNull()) {
            conditions << QStringLiteral("%1 is null").arg(q(m_db, m_columns[column].name));
            continue;
        }
        // Case is folded on both sides, and for text alone; other types are compared as they are.
        const bool fold = caseInsensitive && v.typeId() == QMetaType::QString;
        conditions << (fold ? QStringLiteral("kw_fold(%1)=kw_fold(?)") : QStringLiteral("%1=?"))
                          .arg(q(m_db, m_columns[column].name));
        binds << v;
    }
    Statement find(m_db, QStringLiteral("select %1 from %2 where %3 order by %4 limit 1")
                             .arg(m_db.engine().rowKey(), q(m_db, m_tableName),
                                  conditions.join(QStringLiteral(" and ")), orderClause()));
    bindRestriction(find);
    // The named parameters of the restriction come first in the text and take the lowest numbers,
    // the "?" marks follow. With two filter terms, a master and two search values there are 5
    // parameters, so first is 3 and the values go to 4 and 5.
    const int first = find.parameterNames().size() - int(binds.size());
    for (int i = 0; i < binds.size(); ++i) find.bind(first + i + 1, binds[i]);
    // A row added since the keys were loaded can be found here and still give -1, as it has no
    // position yet.
    return find.step() ? positionOf(find.int64(0)) : -1;
}

// Reads the result straight from the database, within filter and master link, without moving the
// cursor. Of several matches the first in the table's order counts; no match gives an empty value,
// and so does a null key.
QVariant Table::lookup(const QString& keyField, const QVariant& key, const QString& resultField) const {
    const int keyColumn = storedIndex(keyField);
    const int resultColumn = storedIndex(resultField);
    if (keyColumn < 0 || resultColumn < 0)
        return Cursor::lookup(keyField, key, resultField);
    Statement find(m_db, QStringLiteral("select %1 from %2 where %3 and %4=:kwKey order by %5 limit 1")
                             .arg(q(m_db, m_columns[resultColumn].name), q(m_db, m_tableName), restriction(),
                                  q(m_db, m_columns[keyColumn].name), orderClause()));
    bindRestriction(find);
    find.bind(QStringLiteral("kwKey"), key);
    return find.step() ? find.value(0) : QVariant();
}

void Table::leaveRow() {
    // If post() throws, the exception reaches the caller before it moves or reloads anything.
    if (state() == State::Edit || state() == State::Insert)
        post();
}

void Table::insert() {
    requireOpen();
    leaveRow();
    m_buffer = QVector<QVariant>(int(m_columns.size()));
    // Columns left unmarked are not named in the insert, so the database fills in their defaults.
    m_modified.assign(m_columns.size(), false);
    // Remembered so that cancel() can go back to the row the user came from.
    m_insertFrom = recNo();
    setState(State::Insert);
    // Ties the new row to the current master row. It has to follow setState(), because setValue()
    // refuses to work outside an edit.
    if (m_master && m_master->recNo() >= 0)
        setValue(m_detailField, m_master->value(m_masterField));
}

void Table::edit() {
    requireOpen();
    // A second call keeps the running edit and its changes.
    if (state() == State::Edit || state() == State::Insert)
        return;
    if (recNo() < 0)
        throw SqlError(QStringLiteral("Kein Datensatz zum Bearbeiten in „%1“.").arg(m_tableName));
    m_buffer = row(recNo());
    // The values as read stay untouched beside the buffer; on a server post() compares them with
    // the stored row.
    m_readValues = m_buffer;
    m_modified.assign(m_columns.size(), false);
    // post() addresses the row by this key, not by its position.
    m_editKey = m_keys[recNo()];
    setState(State::Edit);
}

void Table::setValue(const QString& field, const QVariant& value) {
    if (state() != State::Edit && state() != State::Insert)
        throw SqlError(QStringLiteral("Die Tabelle „%1“ ist nicht im Bearbeitungs- oder Einfügemodus.")
                           .arg(m_tableName));
    const int column = storedIndex(field);
    if (column < 0)
        throw SqlError(QStringLiteral("Die Tabelle „%1“ hat kein Feld „%2“.").arg(m_tableName, field));
    // A refused value throws before the buffer changes, so the field keeps its former content.
    // Setting an equal value still marks the column as modified.
    m_buffer[column] = normalized(column, value);
    m_modified[column] = true;
}

// A write stream starts empty and replaces the whole value when it closes. A read stream works on
// the bytes as they are at this moment, including those of a running edit.
std::unique_ptr<QIODevice> Table::blobStream(const QString& field, QIODevice::OpenMode mode) {
    std::unique_ptr<QBuffer> buffer;
    if (mode & QIODevice::WriteOnly) {
        if (storedIndex(field) < 0)
            throw SqlError(QStringLiteral("Die Tabelle „%1“ hat kein Feld „%2“.").arg(m_tableName, field));
        buffer = std::make_unique<BlobWriter>(*this, field);
    } else {
        buffer = std::make_unique<QBuffer>();
        buffer->setData(value(field).toByteArray());
    }
    buffer->open(mode);
    return buffer;
}

void Table::post() {
    if (state() != State::Edit && state() != State::Insert)
        return;
    // The hook's own refusal keeps the row in edit state, for the user to correct it.
    if (beforePost)
        beforePost(*this);
    // Collected after the hook has run, so that fields it sets are written too. Both lists keep
    // the same order, which ties a value to its "?" mark.
    QStringList names;
    QVariantList values;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (!m_modified[i])
            continue;
        names << q(m_db, m_columns[i].name);
        values << m_buffer[i];
    }
    if (state() == State::Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        // An insert without columns needs its own wording, since SQLite accepts no empty column
        // list.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("insert into %1 default values").arg(q(m_db, m_tableName))
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(q(m_db, m_tableName), names.join(','), marks.join(','));
        try {
            Statement insert(m_db, sql);
            for (int i = 0; i < values.size(); ++i) insert.bind(i + 1, values[i]);
            insert.exec();
        } catch (...) {
            // A failed write ends the edit and drops the input, unlike a refusal by the hook. The
            // original exception then goes on to the caller.
            cancel();
            throw;
        }
        // Has to be read before another insert on this connection replaces it.
        m_lastAutoInc = m_db.lastInsertId();
        setState(State::Browse);
        m_buffer.clear();
        // The new row can lie outside the filter or master link; the cursor then keeps its
        // position number.
        reloadKeepingRow(m_lastAutoInc);
        return;
    }
    if (!names.isEmpty()) {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral("=?");
        // On a server other seats write the same rows: each column written must still hold what this
        // cursor read, or another seat's change would be overwritten unseen. Columns not written
        // stay as the other seat left them. On the file the program is alone (its lock file), and
        // its own cursors have always let the last post win.
        QStringList where{m_db.engine().rowKey() + QStringLiteral("=?")};
        QVariantList read;
        if (m_db.isServer()) {
            for (int i = 0; i < int(m_columns.size()); ++i) {
                if (!m_modified[i])
                    continue;
                where << q(m_db, m_columns[i].name) + ' ' + m_db.engine().nullSafeEqual() +
                             QStringLiteral(" ?");
                read << m_readValues[i];
            }
        }
        try {
            Statement update(
                m_db, QStringLiteral("update %1 set %2 where %3")
                          .arg(q(m_db, m_tableName), sets.join(','), where.join(QStringLiteral(" and "))));
            // The numbers follow the marks in the text: new values, key, then the values read.
            // With two changed columns on a server, 1 and 2 are the new values, 3 is the key, and
            // 4 and 5 are the old values.
            int parameter = 0;
            for (const QVariant& value : values) update.bind(++parameter, value);
            update.bind(++parameter, m_editKey);
            for (const QVariant& value : read) update.bind(++parameter, value);
            update.exec();
        } catch (...) {
            cancel();
            throw;
        }
        // No row matched. On a server a row that still exists must differ in a column being
        // written; otherwise it is gone. Both calls throw, so the code below runs only after a
        // successful write.
        if (m_db.changes() == 0) {
            if (!read.isEmpty() && rowExists(m_editKey))
                rowChangedElsewhere();
            rowVanished();
        }
    }
    setState(State::Browse);
    m_buffer.clear();
    // Makes the next read fetch what the database really stored.
    m_cache.remove(m_editKey);
    // Only a changed order, filter or link column can move the row or take it out of the selection.
    bool moves = false;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (!m_modified[i])
            continue;
        const QString& name = m_columns[i].name;
        moves = moves ||
                std::any_of(
                    m_filter.begin(), m_filter.end(),
                    [&](const FilterTerm& f) { return name.compare(f.column, Qt::CaseInsensitive) == 0; }) ||
                (m_master && name.compare(m_detailField, Qt::CaseInsensitive) == 0) ||
                std::any_of(m_orderColumns.begin(), m_orderColumns.end(), [&](const QString& order) {
                    // The part before the first blank is the quoted column name, without collation
                    // or direction.
                    return order.section(' ', 0, 0).compare(q(m_db, name), Qt::CaseInsensitive) == 0;
                });
    }
    // A reload reads the keys again, which a change to other columns does not need; rowChanged is
    // then enough.
    if (moves)
        reloadKeepingRow(m_editKey);
    else
        emit rowChanged(recNo());
}

void Table::cancel() {
    if (state() != State::Edit && state() != State::Insert)
        return;
    // Noted before the state changes, as the steps below depend on it.
    const bool inserting = state() == State::Insert;
    setState(State::Browse);
    m_buffer.clear();
    if (!inserting)
        m_cache.remove(m_editKey);  // read the stored values again
    if (inserting)
        setPosition(m_insertFrom);
    // Tells listeners to show the stored values again in place of the dropped input.
    emit scrolled();
}

void Table::remove() {
    requireOpen();
    // A row not yet posted exists only in the buffer, so dropping the buffer is enough.
    if (state() == State::Insert) {
        cancel();
        return;
    }
    // Drops a running edit instead of posting it, as the row is about to be deleted.
    cancel();
    if (recNo() < 0)
        throw SqlError(QStringLiteral("Kein Datensatz zum Löschen in „%1“.").arg(m_tableName));
    const int pos = recNo();
    const qint64 key = m_keys[pos];
    Statement del(
        m_db, QStringLiteral("delete from %1 where %2=?").arg(q(m_db, m_tableName), m_db.engine().rowKey()));
    del.bind(1, key);
    del.exec();
    // The row was already gone; this reloads the table and throws.
    if (m_db.changes() == 0)
        rowVanished();
    // Taking the key out spares a new query. Deleting at position 2 moves the row from position 3
    // there, so the same number now means the next row.
    m_keys.erase(m_keys.begin() + pos);
    m_cache.remove(key);
    emit rowsReset();
    scrolledTo(pos);
}

// Looks at the whole table without filter or master link, so a row that merely left the selection
// still counts as existing.
bool Table::rowExists(qint64 key) const {
    Statement find(
        m_db,
        QStringLiteral("select 1 from %1 where %2=?").arg(q(m_db, m_tableName), m_db.engine().rowKey()));
    find.bind(1, key);
    return find.step();
}

void Table::rowChangedElsewhere() {
    // The edit has to end before the reload, or a leaveRow() called by a listener would post the
    // same row again.
    setState(State::Browse);
    m_buffer.clear();
    // The row may have moved or left the selection by the other seat's change.
    reloadKeepingRow(m_editKey);
    throw SqlError(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert."));
}

// Serves post() and remove() alike. It ends the edit, loads the stored state and keeps the
// position number, since the old key no longer leads to a row. It leaves by throwing, so callers
// need no return after it.
void Table::rowVanished() {
    setState(State::Browse);
    m_buffer.clear();
    const int old = recNo();
    loadKeys();
    scrolledTo(old);
    throw SqlError(
        QStringLiteral("Der Datensatz wurde inzwischen gelöscht; die Änderung wurde nicht gespeichert. "
                       "Die Tabelle „%1“ zeigt jetzt den gespeicherten Stand.")
            .arg(m_tableName));
}
