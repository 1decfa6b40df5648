/*
 * Connects each control in both directions with one field of the table's current record. A
 * control's change signal leads to store(), which writes to the record buffer; the table's signals
 * lead to load(), which runs the show function kept for each control. The loading flag separates
 * the two directions, so showing a record does not write to it. Table and widgets are held by
 * reference and pointer and must stay alive while the binder is used.
 */
#include "RecordBinder.h"

#include "DateBox.h"
#include "platform/sql/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

RecordBinder::RecordBinder(Table& table, QObject* parent) : QObject(parent), m_table(table) {
    connect(&table, &Cursor::scrolled, this, &RecordBinder::load);
    connect(&table, &Cursor::rowChanged, this, &RecordBinder::load);
    connect(&table, &Cursor::rowsReset, this, &RecordBinder::load);
}

QVariant RecordBinder::current(const QString& field) const {
    // During an insert there may be no row number yet, but the buffer can already be read.
    // Otherwise, without a row, the invalid value makes controls show empty, zero or unchecked.
    if (!m_table.isOpen() || (m_table.recNo() < 0 && m_table.state() != Cursor::State::Insert))
        return {};
    return m_table.value(field);
}

void RecordBinder::store(const QString& field, const QVariant& value) {
    // Setting a control from code also fires signals such as valueChanged. Without this check a
    // spin box with maximum 100 would, on showing 150, write its clamped 100 back.
    if (m_loading)
        return;
    const Cursor::State state = m_table.state();
    if (state == Cursor::State::Edit || state == Cursor::State::Insert)
        m_table.setValue(field, value);
}

void RecordBinder::add(QWidget* widget, std::function<void()> show) {
    m_bindings.push_back({widget, std::move(show)});
    // The new control shows the current record at once, under the same guard as load().
    m_loading = true;
    m_bindings.back().show();
    m_loading = false;
}

void RecordBinder::bind(QLineEdit* edit, const QString& field) {
    // The length limit is taken only now, so the table should be open before binding; a size of 0
    // sets no limit.
    if (const int size = m_table.isOpen() ? m_table.fieldSize(field) : 0; size > 0)
        edit->setMaxLength(size);
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) { store(field, text); });
    add(edit, [this, edit, field] { edit->setText(current(field).toString().trimmed()); });
}

void RecordBinder::bind(QPlainTextEdit* edit, const QString& field) {
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, field] { store(field, edit->toPlainText()); });
    add(edit, [this, edit, field] { edit->setPlainText(current(field).toString()); });
}

void RecordBinder::bind(QCheckBox* box, const QString& field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { store(field, on); });
    add(box, [this, box, field] { box->setChecked(current(field).toBool()); });
}

void RecordBinder::bind(QSpinBox* box, const QString& field) {
    connect(box, &QSpinBox::valueChanged, this, [this, field](int value) { store(field, value); });
    add(box, [this, box, field] { box->setValue(current(field).toInt()); });
}

void RecordBinder::bind(QDoubleSpinBox* box, const QString& field) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, field](double value) { store(field, value); });
    add(box, [this, box, field] { box->setValue(current(field).toDouble()); });
}

void RecordBinder::bind(DateBox* box, const QString& field) {
    connect(box, &DateBox::edited, this, [this, field](const QVariant& value) { store(field, value); });
    add(box, [this, box, field] { box->setValue(current(field)); });
}

void RecordBinder::bind(QComboBox* box, const QString& field) {
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, field](int index) {
        const QVariant data = box->itemData(index);
        if (data.isValid())
            store(field, data);
    });
    if (box->isEditable())
        connect(box, &QComboBox::editTextChanged, this, [this, box, field](const QString& text) {
            // Typed text that matches no item is stored as it stands, because findText gives -1
            // and that index has no data. Text of an item with data is left to the index handler,
            // which stores the code.
            if (!box->itemData(box->findText(text)).isValid())
                store(field, text);
        });
    add(box, [this, box, field] {
        const QVariant value = current(field);
        int index = -1;
        // The first match wins. Items with data compare by data and never match a null value; the
        // others compare by text without regard to case, so "ja " selects "Ja".
        for (int i = 0; i < box->count() && index < 0; ++i) {
            const QVariant data = box->itemData(i);
            if (data.isValid()
                    ? !value.isNull() && data == value
                    : box->itemText(i).compare(value.toString().trimmed(), Qt::CaseInsensitive) == 0)
                index = i;
        }
        box->setCurrentIndex(index);
        // An editable box still shows a value that is not among its items.
        if (box->isEditable())
            box->setEditText(index >= 0 ? box->itemText(index) : value.toString().trimmed());
    });
}

void RecordBinder::load() {
    m_loading = true;
    for (const Binding& b : m_bindings) b.show();
    m_loading = false;
}

void RecordBinder::setEnabled(bool enabled) {
    for (const Binding& b : m_bindings) b.widget->setEnabled(enabled);
}
