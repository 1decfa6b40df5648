/*
 * Implements navigation, field access and searching on top of the rows a concrete cursor supplies.
 * Moves first call leaveRow(), so that pending changes are dealt with, and then go through
 * scrolledTo(), which sets the position, runs the hook and emits the signal. Field numbers run
 * through the stored fields and on into the calculated ones, and reads branch on that border. A
 * lookup field is a calculated field whose function searches another cursor.
 */
#include "Cursor.h"

#include "SqlError.h"

struct Cursor::Extra {
    QString name;
    int size = 0;
    CalcFunction function;
};

QVariant CursorRow::value(const QString& field) const {
    // The current row is read through value(), which also works during an insert, when there may
    // be no valid row number.
    return m_row == kCurrent ? m_cursor.value(field) : m_cursor.valueAt(m_row, field);
}

Cursor::Cursor(QObject* parent) : QObject(parent) {}

Cursor::~Cursor() = default;

void Cursor::close() {
    m_state = State::Inactive;
    m_pos = -1;
    m_eof = m_bof = true;
    // Emitted last, so that listeners already see a closed cursor with no rows.
    emit rowsReset();
}

int Cursor::recordCount() const {
    return isOpen() ? rowCount() : 0;
}

void Cursor::setPosition(int row) {
    const int count = recordCount();
    // A row out of range lands on the nearest one: with 5 rows, 7 becomes 4 and -1 becomes 0.
    // Without rows the position is -1 and both end flags are set.
    m_pos = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    m_eof = m_bof = count == 0;
}

void Cursor::scrolledTo(int row) {
    setPosition(row);
    if (afterScroll)
        afterScroll(*this);
    emit scrolled();
}

void Cursor::first() {
    leaveRow();
    scrolledTo(0);
    // Set after the move, because setPosition() clears both flags when there are rows; the hook
    // and the signal therefore still see it cleared.
    m_bof = true;
}

void Cursor::last() {
    leaveRow();
    scrolledTo(recordCount() - 1);
    m_eof = true;
}

void Cursor::next() {
    leaveRow();
    // At the last row read, more rows are fetched before the end is declared.
    if (m_pos + 1 >= recordCount() && canFetchMore())
        fetchMore();
    if (m_pos + 1 >= recordCount()) {
        // The position stays on the last row: with 3 rows, next() from row 2 keeps row 2 and only
        // sets eof, without hook or signal.
        m_eof = true;
        return;
    }
    scrolledTo(m_pos + 1);
}

void Cursor::prior() {
    leaveRow();
    if (m_pos <= 0) {
        m_bof = true;
        return;
    }
    scrolledTo(m_pos - 1);
}

void Cursor::moveTo(int row) {
    // With eof set, even a move to the same row goes on, since this is what clears the flag.
    if (row == m_pos && !m_eof)
        return;
    leaveRow();
    while (row >= recordCount() && canFetchMore()) fetchMore();
    scrolledTo(row);
}

QStringList Cursor::fieldNames() const {
    QStringList names = storedFieldNames();
    for (const auto& extra : m_extras) names << extra->name;
    return names;
}

int Cursor::fieldIndex(const QString& name) const {
    const QStringList stored = storedFieldNames();
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // Calculated fields are numbered after the stored ones: with 4 stored fields the second
    // calculated one is 5. On equal names the stored field wins.
    for (size_t i = 0; i < m_extras.size(); ++i)
        if (m_extras[i]->name.compare(name, Qt::CaseInsensitive) == 0)
            return int(stored.size() + i);
    return -1;
}

bool Cursor::hasField(const QString& name) const {
    return fieldIndex(name) >= 0;
}

int Cursor::fieldSize(const QString& name) const {
    const int stored = int(storedFieldNames().size());
    const int index = fieldIndex(name);
    // An unknown name has index -1 and so yields 0, as a stored field does here.
    return index >= stored ? m_extras[index - stored]->size : 0;
}

QVariant Cursor::extraValue(const Extra& extra, int row) const {
    QVariant v = extra.function(CursorRow(*this, row));
    if (extra.size > 0 && v.typeId() == QMetaType::QString)
        v = v.toString().left(extra.size);
    return v;
}

QVariant Cursor::value(const QString& field) const {
    const int index = fieldIndex(field);
    if (index < 0)
        throw SqlError(QStringLiteral("Feld '%1' nicht gefunden").arg(field));
    // An insert can have no row position yet still has values to read, so only the other states
    // return an empty value here.
    if (m_pos < 0 && m_state != State::Insert)
        return {};
    const int stored = int(storedFieldNames().size());
    if (index >= stored)
        return extraValue(*m_extras[index - stored], CursorRow::kCurrent);
    return currentValue(index);
}

QVariant Cursor::valueAt(int row, int field) const {
    if (row < 0 || row >= recordCount())
        return {};
    const int stored = int(storedFieldNames().size());
    if (field >= stored)
        return extraValue(*m_extras[field - stored], row);
    // The current row answers from currentValue(), so a pass over all rows also sees its unposted
    // changes.
    if (row == m_pos)
        return currentValue(field);
    return storedValue(row, field);
}

QVariant Cursor::valueAt(int row, const QString& field) const {
    const int index = fieldIndex(field);
    if (index < 0)
        throw SqlError(QStringLiteral("Feld '%1' nicht gefunden").arg(field));
    return valueAt(row, index);
}

bool Cursor::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive) {
    if (!isOpen() || fields.size() != values.size())
        return false;
    // Runs before the search because posting can change the rows; it therefore happens even when
    // nothing is found.
    leaveRow();
    const int row = findRow(fields, values, caseInsensitive);
    if (row < 0)
        return false;
    scrolledTo(row);
    return true;
}

namespace {
bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    // Null equals only null. If either side is text, both are compared as text, so "12" matches
    // the number 12.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(),
                                    caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    return a == b;
}
}  // namespace

// Resolves the names once, then scans the rows up to recordCount() without fetching more. An empty
// field list matches the first row.
int Cursor::findRow(const QStringList& fields, const QVariantList& values, bool caseInsensitive) const {
    std::vector<int> indexes;
    for (const QString& f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw SqlError(QStringLiteral("Feld '%1' nicht gefunden").arg(f));
        indexes.push_back(i);
    }
    for (int row = 0; row < recordCount(); ++row) {
        bool match = true;
        for (size_t k = 0; k < indexes.size() && match; ++k)
            match = sameValue(valueAt(row, indexes[k]), values[int(k)], caseInsensitive);
        if (match)
            return row;
    }
    return -1;
}

QVariant Cursor::lookup(const QString& keyField, const QVariant& key, const QString& resultField) const {
    const int row = findRow({keyField}, {key}, false);
    return row < 0 ? QVariant() : valueAt(row, resultField);
}

void Cursor::addCalculatedField(const QString& name, int size, CalcFunction function) {
    m_extras.push_back(std::make_unique<Extra>(Extra{name, size, std::move(function)}));
}

void Cursor::addLookupField(const QString& name, int size, const QString& keyField, Cursor* source,
                            const QString& sourceKey, const QString& resultField) {
    // The function runs at each read, so later changes in the source show up. It holds the bare
    // pointer, so the source must outlive this field.
    addCalculatedField(name, size, [=](const CursorRow& row) {
        const QVariant key = row.value(keyField);
        if (key.isNull() || !source->isOpen())
            return QVariant();
        return source->lookup(sourceKey, key, resultField);
    });
}
