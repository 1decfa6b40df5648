/*
 * Shows the properties of the selected elements as a table of captions and values and hands edits
 * to the document. The rows come from the first element's Qt meta-object: rebuild creates them
 * with a combo box, a check box or a text cell, and refreshValues fills them, again after each
 * change the document signals. Typed text is converted in commitText, while boxes and the colour
 * prompt go straight to commit, which passes the value on for all selected elements. m_properties
 * holds the property name of each row, and m_updating keeps the editor's own cell changes from
 * being taken for input.
 */
#include "PropertyEditor.h"

#include "ReportPrompts.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMetaEnum>
#include <QMetaProperty>

namespace {

// Captions by the exact name of the Qt property. A property without an entry still gets a row and
// shows its raw name, so a new one works before it is given a caption here.
const QHash<QString, QString>& labels() {
    static const QHash<QString, QString> map{
        {"name", "Name"},
        {"left", "Links (mm)"},
        {"top", "Oben (mm)"},
        {"width", "Breite (mm)"},
        {"height", "Höhe (mm)"},
        {"visibleIf", "Sichtbar wenn"},
        {"group", "Gruppe"},
        {"text", "Text"},
        {"format", "Format"},
        {"style", "Stil"},
        {"fontFamily", "Schriftart"},
        {"fontSize", "Schriftgröße (pt)"},
        {"bold", "Fett"},
        {"italic", "Kursiv"},
        {"textColor", "Textfarbe"},
        {"fillColor", "Füllfarbe"},
        {"hAlign", "Ausrichtung waagrecht"},
        {"vAlign", "Ausrichtung senkrecht"},
        {"wordWrap", "Zeilenumbruch"},
        {"canGrow", "Wächst mit dem Text"},
        {"overflow", "Zu langer Text"},
        {"frame", "Rahmen (L, T, R, B)"},
        {"frameWidth", "Rahmenbreite (mm)"},
        {"frameColor", "Rahmenfarbe"},
        {"padding", "Innenabstand (mm)"},
        {"file", "Bilddatei"},
        {"field", "Bild aus Feld"},
        {"fit", "Einpassen"},
        {"lineWidth", "Linienbreite (mm)"},
        {"color", "Farbe"},
        {"checked", "Angekreuzt wenn"},
        {"kind", "Bandart"},
        {"dataSet", "Datenmenge"},
        {"condition", "Gruppenbedingung"},
        {"startNewPage", "Neue Seite beginnen"},
        {"repeatOnNewPage", "Auf neuer Seite wiederholen"},
        {"keepTogether", "Zusammenhalten"},
        {"resetPageNumbers", "Seiten je Gruppe zählen"},
        {"outline", "Gliederungseintrag"},
        {"paperWidth", "Papierbreite (mm)"},
        {"paperHeight", "Papierhöhe (mm)"},
        {"orientation", "Ausrichtung"},
        {"marginLeft", "Rand links (mm)"},
        {"marginTop", "Rand oben (mm)"},
        {"marginRight", "Rand rechts (mm)"},
        {"marginBottom", "Rand unten (mm)"},
        {"sql", "SQL"},
        {"master", "Hauptdatenmenge"},
        {"value", "Wert"},
        {"title", "Titel"},
        {"connection", "Datenbank-Alias"},
    };
    return map;
}

// The values of choices as a German user reads them; band kinds as the canvas names them.
QString choiceLabel(const QMetaEnum& enumerator, int index) {
    // Looked up by the key alone, without the enum's name, so two enums that share a key share its
    // wording. A key not listed is shown as it is.
    static const QHash<QString, QString> map{
        {"AlignLeft", "links"},
        {"AlignCenter", "zentriert"},
        {"AlignRight", "rechts"},
        {"AlignTop", "oben"},
        {"AlignMiddle", "mittig"},
        {"AlignBottom", "unten"},
        {"Portrait", "Hochformat"},
        {"Landscape", "Querformat"},
        {"Stretch", "strecken"},
        {"KeepAspect", "Seitenverhältnis halten"},
        {"Center", "mittig, Originalgröße"},
        {"Clip", "abschneiden"},
        {"Shrink", "verkleinern, dann „…“"},
        {"Ellipsis", "mit „…“ enden"},
    };
    // Applies to an enum called Kind in whichever class declares it; its captions come from the
    // document, not from the map.
    if (QByteArray(enumerator.name()) == "Kind")
        return ReportDesignDocument::bandCaption(enumerator.value(index));
    const QString key = QString::fromLatin1(enumerator.key(index));
    return map.value(key, key);
}

// Such a property is edited outside the table even while its text is a single line; other texts
// only once they contain a line break.
bool isLongText(const QString& property) {
    return property == QLatin1String("sql");
}

QString display(const QVariant& value, const QMetaProperty& property) {
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt()));
    // An invalid colour means none and shows as an empty cell, which commitText reads back as
    // none.
    if (value.metaType().id() == QMetaType::QColor) {
        const QColor colour = value.value<QColor>();
        return colour.isValid() ? colour.name() : QString();
    }
    // A decimal comma and at most ten significant digits: 12.5 shows as 12,5, and
    // 0.30000000000000004 as 0,3.
    if (value.metaType().id() == QMetaType::Double)
        return QLocale(QLocale::German).toString(value.toDouble(), 'g', 10);
    QString text = value.toString();
    // The mark is for display only. refreshValues makes a cell with line breaks read-only, so the
    // mark is not written back into the text.
    return text.replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
}

}  // namespace

PropertyEditor::PropertyEditor(ReportDesignDocument& document, QWidget* parent)
    : QTableWidget(parent), m_document(document) {
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Eigenschaft"), QStringLiteral("Wert")});
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // itemChanged also fires when the code sets a cell's text or colours. Without the m_updating
    // test, filling the table would commit each value as an edit.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_updating || item->column() != 1)
            return;
        commitText(m_properties.value(item->row()), item->text());
    });
    // Handles what a line of text can't: a colour opens the prompt, long text is passed on by
    // signal. Both start from the first element's value, but the colour is committed to the whole
    // selection.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (m_elements.isEmpty() || row < 0 || row >= m_properties.size())
            return;
        const QString property = m_properties[row];
        const QVariant value = m_elements[0]->property(property.toLatin1().constData());
        if (value.metaType().id() == QMetaType::QColor) {
            const QColor colour = ReportPrompts::current().colour(this, value.value<QColor>());
            // An invalid colour from the prompt changes nothing; a colour is removed by emptying
            // the cell's text.
            if (colour.isValid())
                commit(property, colour);
        } else if (isLongText(property) || value.toString().contains(QLatin1Char('\n'))) {
            emit longTextRequested(m_elements[0], property);
        }
    });
    // Values are read again after a change made anywhere, so edits on the canvas show here too.
    connect(&m_document, &ReportDesignDocument::changed, this, &PropertyEditor::refreshValues);
}

QString PropertyEditor::label(const QString& property) {
    return labels().value(property, property);
}

// The pointers are kept without ownership. refreshValues asks each for its parent, so an element
// taken out of the template must not be deleted while it is still listed here.
void PropertyEditor::setElements(const QList<ReportElement*>& elements) {
    m_elements = elements;
    rebuild();
}

// Gives -1 when the selection has no row for the property.
int PropertyEditor::rowOf(const QString& property) const {
    return int(m_properties.indexOf(property));
}

// An empty list means that the property is no choice. For a style or data set the list begins with
// an empty entry to select none, so the row gets a combo box even if the template defines no style
// at all.
QStringList PropertyEditor::choices(const QString& property) const {
    QStringList names{QString()};
    if (property == QLatin1String("style")) {
        for (const ReportStyle* style : m_document.report()->items<ReportStyle>())
            names.append(style->objectName());
        return names;
    }
    if (property == QLatin1String("dataSet") || property == QLatin1String("master")) {
        for (const ReportDataSet* set : m_document.report()->items<ReportDataSet>())
            names.append(set->objectName());
        return names;
    }
    return {};
}

void PropertyEditor::rebuild() {
    // Held while rows and items are created, since inserting items can fire itemChanged before the
    // table is complete.
    m_updating = true;
    clearContents();
    m_properties.clear();
    if (!m_elements.isEmpty()) {
        // The first element decides the rows, inherited properties included. If another element
        // lacks one of them, its value reads as invalid, differs, and the row shows blank.
        const QMetaObject* meta = m_elements[0]->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QString::fromLatin1(property.name());
            // A page's guides are set on the canvas's ruler.
            if (!property.isWritable() || name == QLatin1String("objectName") ||
                name == QLatin1String("version") || name == QLatin1String("guides"))
                continue;
            m_properties.append(name);
        }
    }
    setRowCount(int(m_properties.size()));
    for (int row = 0; row < m_properties.size(); ++row) {
        auto* caption = new QTableWidgetItem(label(m_properties[row]));
        // Enabled but neither selectable nor editable, so the keyboard edits values only. The
        // tooltip gives the property's real name.
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setToolTip(m_properties[row]);
        setItem(row, 0, caption);
        const QMetaProperty property = m_elements[0]->metaObject()->property(
            m_elements[0]->metaObject()->indexOfProperty(m_properties[row].toLatin1().constData()));
        const QString name = m_properties[row];
        if (property.isEnumType() || !choices(name).isEmpty()) {
            auto* box = new QComboBox(this);
            // The entries carry the enum's number as data and the German wording only as text;
            // commit gets the number, and refreshValues finds the entry by it.
            if (property.isEnumType())
                for (int k = 0; k < property.enumerator().keyCount(); ++k)
                    box->addItem(choiceLabel(property.enumerator(), k), property.enumerator().value(k));
            else
                for (const QString& choice : choices(name)) box->addItem(choice, choice);
            // activated, like clicked below, fires only on the user's action and not on
            // setCurrentIndex or setChecked, so these two need no m_updating test. The name is
            // captured by value because the loop's variable is gone by then.
            connect(box, &QComboBox::activated, this,
                    [this, box, name] { commit(name, box->currentData()); });
            setCellWidget(row, 1, box);
        } else if (property.userType() == QMetaType::Bool) {
            auto* check = new QCheckBox(this);
            connect(check, &QCheckBox::clicked, this, [this, name](bool on) { commit(name, on); });
            setCellWidget(row, 1, check);
        } else {
            // Left empty here; refreshValues sets its text, colours and flags.
            setItem(row, 1, new QTableWidgetItem);
        }
    }
    m_updating = false;
    refreshValues();
}

// Reads every row anew without recreating the widgets, unless elements have dropped out. A value
// is shown only if the whole selection shares it.
void PropertyEditor::refreshValues() {
    // An element taken out of the template by an undo is no longer shown.
    QList<ReportElement*> alive;
    for (ReportElement* element : m_elements)
        if (element->parent())
            alive.append(element);
    if (alive.size() != m_elements.size()) {
        // This rebuilds the table and comes back here with elements that all have a parent, so the
        // second pass finds equal sizes and goes on.
        setElements(alive);
        return;
    }
    if (m_elements.isEmpty())
        return;
    m_updating = true;
    const QMetaObject* meta = m_elements[0]->metaObject();
    for (int row = 0; row < m_properties.size(); ++row) {
        const QByteArray name = m_properties[row].toLatin1();
        const QMetaProperty property = meta->property(meta->indexOfProperty(name.constData()));
        const QVariant value = m_elements[0]->property(name.constData());
        bool same = true;
        // Two texts with font sizes 10 and 12 leave the cell empty. In the same way a combo box
        // shows no entry and a check box is unchecked.
        for (ReportElement* other : m_elements) same = same && other->property(name.constData()) == value;
        if (auto* box = qobject_cast<QComboBox*>(cellWidget(row, 1))) {
            // An enum property's value is turned into an int because the entries hold ints. A name
            // missing from the list gives -1 and an empty box.
            box->setCurrentIndex(same ? box->findData(property.isEnumType() ? QVariant(value.toInt()) : value)
                                      : -1);
        } else if (auto* check = qobject_cast<QCheckBox*>(cellWidget(row, 1))) {
            check->setChecked(same && value.toBool());
        } else if (QTableWidgetItem* cell = item(row, 1)) {
            cell->setText(same ? display(value, property) : QString());
            if (value.metaType().id() == QMetaType::QColor) {
                const QColor colour = value.value<QColor>();
                cell->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
                // White text on a dark colour and black on a light one keep the colour's name
                // readable; default brushes clear the colouring of an earlier value.
                cell->setForeground(
                    colour.isValid() ? QBrush(colour.lightnessF() < 0.5 ? Qt::white : Qt::black) : QBrush());
            }
            // A one-line cell editor can't keep line breaks, so such a cell can only be selected,
            // and a double click asks for the long text editor.
            const bool inline_ =
                !isLongText(m_properties[row]) && !value.toString().contains(QLatin1Char('\n'));
            cell->setFlags(inline_ ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            cell->setToolTip(value.toString());
        }
    }
    m_updating = false;
}

// Converts by the property's declared type. False means that there was nothing to set or the text
// could not be read; true means that the value went to commit, which may still refuse a name.
bool PropertyEditor::commitText(const QString& property, const QString& text) {
    if (m_elements.isEmpty() || property.isEmpty())
        return false;
    const QMetaObject* meta = m_elements[0]->metaObject();
    const QMetaProperty meta_ = meta->property(meta->indexOfProperty(property.toLatin1().constData()));
    QVariant value;
    bool ok = true;
    switch (meta_.userType()) {
        // Both 12,5 and 12.5 are read as 12.5, whatever the system's locale. Empty text is not a
        // number and is refused.
        case QMetaType::Double: {
            QString number = text.trimmed();
            number.replace(QLatin1Char(','), QLatin1Char('.'));
            value = number.toDouble(&ok);
            break;
        }
        case QMetaType::Int:
            value = text.trimmed().toInt(&ok);
            break;
        // Empty text is valid input and removes the colour. Anything else has to be a form Qt
        // knows, such as #ff0000 or red.
        case QMetaType::QColor: {
            const QColor colour = text.trimmed().isEmpty() ? QColor() : QColor::fromString(text.trimmed());
            ok = text.trimmed().isEmpty() || colour.isValid();
            value = colour;
            break;
        }
        // The property takes more than one type, so the text decides: empty gives a null value, 12
        // the integer 12, and 12a stays text with its spaces kept.
        case QMetaType::QVariant: {
            bool isNumber = false;
            const int number = text.trimmed().toInt(&isNumber);
            value = text.trimmed().isEmpty() ? QVariant() : isNumber ? QVariant(number) : QVariant(text);
            break;
        }
        default:
            value = text;
    }
    if (!ok) {
        ReportPrompts::current().error(
            this, QStringLiteral("„%1“ ist kein gültiger Wert für „%2“.").arg(text, label(property)));
        // The cell still holds the rejected text; reading the values again puts the old one back.
        refreshValues();
        return false;
    }
    commit(property, value);
    return true;
}

// The last step of every edit made in the table. It changes no element itself: the document gets
// the whole selection in one call and applies the value.
void PropertyEditor::commit(const QString& property, const QVariant& value) {
    // Names identify data sets, styles and variables in expressions: they stay unique.
    if (property == QLatin1String("name") && !value.toString().isEmpty() &&
        (m_elements.size() > 1 || m_document.isNameTaken(value.toString(), m_elements[0]))) {
        ReportPrompts::current().error(
            this, QStringLiteral("Der Name „%1“ ist in der Vorlage schon vergeben.").arg(value.toString()));
        refreshValues();
        return;
    }
    // Font properties take their own route through the document. The bytes of the name live only
    // until the call returns.
    if (ReportDesignDocument::isFontProperty(property.toLatin1()))
        m_document.setTextProperty(m_elements, property.toLatin1().constData(), value);
    else
        m_document.setProperty(m_elements, property.toLatin1().constData(), value);
}
