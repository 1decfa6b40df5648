#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Cursor;

// The values of one row of a cursor, as a calculated field sees them.
class CursorRow {
  public:
    static constexpr int kCurrent = -2;  // the current row, including unposted changes
    CursorRow(const Cursor& cursor, int row) : m_cursor(cursor), m_row(row) {}
    QVariant value(const QString& field) const;

  private:
    const Cursor& m_cursor;
    int m_row;
};

// The read side shared by tables and queries: an ordered list of rows with a current row, named
// fields, calculated and lookup fields, locate, and the AfterScroll hook.
class Cursor : public QObject {
    Q_OBJECT
  public:
    enum class State { Inactive, Browse, Edit, Insert };
    using CalcFunction = std::function<QVariant(const CursorRow&)>;

    explicit Cursor(QObject* parent = nullptr);
    ~Cursor() override;

    virtual void open() = 0;
    virtual void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_pos; }  // 0-based, -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    // A cursor that reads its rows in pages has rows beyond the last one it read; next() and
    // moveTo() read on when they need to.
    virtual bool canFetchMore() const { return false; }
    virtual void fetchMore() {}

    // Stored fields first, then calculated and lookup fields.
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;
    int fieldIndex(const QString& name) const;  // -1 when unknown
    // The maximum length of a text field (0 when not limited or not text).
    virtual int fieldSize(const QString& name) const;
    // Current row; an unknown field is an error.
    QVariant value(const QString& field) const;
    QVariant valueAt(int row, const QString& field) const;
    QVariant valueAt(int row, int field) const;

    // Moves to the first row in the cursor's order whose fields equal the values; text compared
    // ignoring case when asked. False (and no move) when none matches.
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false);
    // The value of `resultField` in the first row where `keyField` equals `key`, without moving.
    virtual QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField) const;

    // A field computed for every row from the row's other values; text cut to `size` characters.
    void addCalculatedField(const QString& name, int size, CalcFunction function);
    // A field showing `resultField` of the row of `source` whose `sourceKey` equals this row's `keyField`.
    void addLookupField(const QString& name, int size, const QString& keyField, Cursor* source,
                        const QString& sourceKey, const QString& resultField);

    std::function<void(Cursor&)> afterScroll;

  signals:
    // The current row moved (after the AfterScroll hook ran).
    void scrolled();
    // The rows changed as a whole: opened, closed, refreshed, filtered.
    void rowsReset();
    // One row's values changed in place.
    void rowChanged(int row);
    // More rows were read after the last one: rows first to last are about to follow, then are there.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();

  protected:
    // What a concrete cursor provides.
    virtual int rowCount() const = 0;
    virtual QStringList storedFieldNames() const = 0;
    virtual QVariant storedValue(int row, int field) const = 0;
    // Finds the first matching row, or -1.
    virtual int findRow(const QStringList& fields, const QVariantList& values, bool caseInsensitive) const;
    // Called before moving away from the current row (a table posts pending changes).
    virtual void leaveRow() {}
    // The current row's stored field; a table in edit or insert state answers from its buffer.
    virtual QVariant currentValue(int field) const { return storedValue(m_pos, field); }

    void setState(State state) { m_state = state; }
    // Sets the position without hooks; used after the rows were reloaded.
    void setPosition(int row);
    void scrolledTo(int row);

  private:
    struct Extra;
    QVariant extraValue(const Extra& extra, int row) const;
    std::vector<std::unique_ptr<Extra>> m_extras;
    State m_state = State::Inactive;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
};
