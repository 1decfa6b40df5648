#pragma once

#include "Cursor.h"

#include <QHash>
#include <QIODevice>
#include <memory>

class Database;
class Statement;

// A live cursor over one table. It keeps the ordered row keys of its selection (index order,
// filter, master link) and reads the values of a row only when asked; it never holds a whole table.
class Table : public Cursor {
    Q_OBJECT
  public:
    // How a column's declared type is read and checked.
    enum class ColumnKind { Text, Integer, Double, Date, TimeStamp, Logical, Blob };

    Table(Database& db, const QString& tableName, QObject* parent = nullptr);
    ~Table() override;

    const QString& tableName() const { return m_tableName; }
    // Fields the table must have; opening fails when one is missing.
    void setFixedFields(const QStringList& fields) { m_fixedFields = fields; }
    // Orders by the named index of the table (names ignore case); empty for the order of insertion.
    void setIndexName(const QString& index);
    const QString& indexName() const { return m_indexName; }
    // Restricts to rows where a column equals a whole number: "Gruppe_id=12", or any of several
    // such terms joined by " or ": "id=3 or id=7". Empty lifts it.
    void setFilter(const QString& expression);
    const QString& filter() const { return m_filterText; }
    // Shows only rows whose `detailField` equals `masterField` of the master's current row, and
    // follows the master as it moves. A new row takes the master's value.
    void setMasterLink(Cursor* master, const QString& masterField, const QString& detailField);

    void open() override;
    void close() override;
    void refresh();

    void insert();
    void edit();
    // Writes the row. When the engine refuses it, the row returns to its stored values (as after
    // cancel()) and the error goes on to the caller; a row deleted meanwhile is an error too. On a
    // server, a column that another seat changed since the edit began is not overwritten: nothing
    // is written and the cursor shows the row as it is now, with a German error.
    void post();
    void cancel();
    void remove();
    // A value that does not fit the field's declared type is refused with a German error naming
    // the field; a number given as text (German decimal comma or point) is taken as that number.
    void setValue(const QString& field, const QVariant& value);
    // The Blob column as a stream: read the current value, or write a new one on close().
    std::unique_ptr<QIODevice> blobStream(const QString& field, QIODevice::OpenMode mode);
    // The id the engine gave the row this cursor inserted last.
    qint64 lastAutoInc() const { return m_lastAutoInc; }

    int fieldSize(const QString& name) const override;
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField) const override;

    // Runs before a row is written; may change its values or throw to stop the post, which then
    // leaves the row in its edit state.
    std::function<void(Table&)> beforePost;

  protected:
    int rowCount() const override { return int(m_keys.size()); }
    QStringList storedFieldNames() const override { return m_columnNames; }
    QVariant storedValue(int row, int field) const override;
    QVariant currentValue(int field) const override;
    int findRow(const QStringList& fields, const QVariantList& values, bool caseInsensitive) const override;
    void leaveRow() override;

  private:
    struct Column {
        QString name;
        ColumnKind kind = ColumnKind::Text;
        int size = 0;  // characters of a CHAR(n) column
    };
    int storedIndex(const QString& field) const;
    QVariant normalized(int column, const QVariant& value) const;
    QString restriction() const;  // the WHERE condition of the selection, or "1"
    QString orderClause() const;
    void bindRestriction(Statement& statement) const;
    void loadKeys();
    void reloadKeepingRow(qint64 key);
    // The row was deleted by another statement: show what the table holds now and say so.
    [[noreturn]] void rowVanished();
    bool rowExists(qint64 key) const;
    // Another seat changed a column this cursor was about to write: show the row as it is now and
    // say so; nothing was written.
    [[noreturn]] void rowChangedElsewhere();
    int positionOf(qint64 key) const;
    const QVector<QVariant>& row(int row) const;
    void followMaster();
    void requireOpen() const;

    Database& m_db;
    QString m_tableName;
    QStringList m_fixedFields;
    QString m_indexName;
    QStringList m_orderColumns;  // quoted, with direction
    QString m_filterText;
    struct FilterTerm {
        QString column;
        qint64 value = 0;
    };
    std::vector<FilterTerm> m_filter;
    Cursor* m_master = nullptr;
    QString m_masterField;
    QString m_detailField;

    std::vector<Column> m_columns;
    QStringList m_columnNames;
    std::vector<qint64> m_keys;
    mutable QHash<qint64, QVector<QVariant>> m_cache;
    mutable std::unique_ptr<Statement> m_rowStatement;
    QVector<QVariant> m_buffer;
    QVector<QVariant> m_readValues;  // the row as it was when the edit began
    std::vector<bool> m_modified;
    qint64 m_editKey = 0;
    int m_insertFrom = -1;
    qint64 m_lastAutoInc = 0;
};
