#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class AmountBox;
class DateBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class Table;

// Binds edit controls to the fields of a table's current record, as data-aware controls are: they
// show the current record, and what is typed goes straight into the record buffer while the table
// is in edit or insert state; the table's post stores it.
class RecordBinder : public QObject {
    Q_OBJECT
  public:
    explicit RecordBinder(Table& table, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& field);
    void bind(QPlainTextEdit* edit, const QString& field);
    void bind(QCheckBox* box, const QString& field);
    void bind(QSpinBox* box, const QString& field);
    void bind(QDoubleSpinBox* box, const QString& field);
    void bind(DateBox* box, const QString& field);
    // Items with item data store their data (a lookup list or a fixed list of codes); an editable
    // box without item data stores its text.
    void bind(QComboBox* box, const QString& field);

    // Shows the table's current record, or its edit buffer, in every control.
    void load();
    void setEnabled(bool enabled);

  private:
    struct Binding {
        QWidget* widget;
        std::function<void()> show;
    };
    void add(QWidget* widget, std::function<void()> show);
    // Writes a value the person entered into the record buffer.
    void store(const QString& field, const QVariant& value);
    QVariant current(const QString& field) const;

    Table& m_table;
    std::vector<Binding> m_bindings;
    bool m_loading = false;
};
