/*
 * Converts a report template to XML and back through Qt's property system, so a new property of an
 * element needs no code here as long as toText and fromText both handle its type. Reading recurses
 * from the root tag, creates children through createReportElement and sets what remains as
 * properties; writing walks the same tree and skips values equal to those of a freshly built
 * element. Changing a default in the model therefore changes what existing files mean.
 */
#include "ReportXml.h"

#include "ReportError.h"
#include "ReportModel.h"
#include "platform/sql/SqlText.h"

#include <QMetaProperty>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// Far deeper than any real template (report, page, band, object) nests; the reader is recursive
// and must not run out of stack on a hostile file.
constexpr int kMaxDepth = 256;

// Lists of millimetres, such as a page's guides, stand in one attribute, separated by spaces.
const QMetaType kNumberList = QMetaType::fromType<QList<double>>();

// toText and fromText are inverses: a form changed in one must change in the other, or saved
// templates no longer load.
QString toText(const QMetaProperty& property, const QVariant& value) {
    if (value.metaType() == kNumberList) {
        QStringList numbers;
        for (double number : value.value<QList<double>>()) numbers.append(QString::number(number, 'g', 15));
        return numbers.join(QLatin1Char(' '));
    }
    // Enums are stored by key, such as "Landscape", so reordering the enumerators leaves files
    // readable while renaming one does not.
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt()));
    if (value.metaType().id() == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        // An opaque colour becomes #rrggbb, a translucent one #aarrggbb, and the invalid colour an
        // empty text, which fromText turns back into the invalid colour.
        return color.isValid() ? color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb)
                               : QString();
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// A number of millimetres or points: "nan" and "inf" are no size or position.
double finiteNumber(const QString& text, bool* ok) {
    const double number = text.toDouble(ok);
    *ok = *ok && std::isfinite(number);
    return number;
}

QVariant fromText(const QMetaProperty& property, const QString& text, bool* ok) {
    *ok = true;
    if (property.isEnumType()) {
        const int value = property.enumerator().keyToValue(text.toLatin1().constData(), ok);
        return value;
    }
    if (property.metaType() == kNumberList) {
        QList<double> numbers;
        // An empty text gives an empty list and stays valid.
        for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            numbers.append(finiteNumber(part, ok));
            if (!*ok)
                break;
        }
        return QVariant::fromValue(numbers);
    }
    switch (property.userType()) {
        case QMetaType::QColor:
            return text.isEmpty() ? QColor() : QColor::fromString(text);
        case QMetaType::Bool:
            *ok = text == QLatin1String("true") || text == QLatin1String("false");
            return text == QLatin1String("true");
        case QMetaType::Double:
            return finiteNumber(text, ok);
        case QMetaType::Int:
            return text.toInt(ok);
        case QMetaType::QVariant: {
            // A variable's value has no declared type: "12" becomes the int 12, while "1.5" stays
            // a text.
            bool isNumber = false;
            const int number = text.toInt(&isNumber);
            return isNumber ? QVariant(number) : QVariant(text);
        }
        default:
            return text;
    }
}

class Reader {
  public:
    explicit Reader(const QByteArray& xml) : m_xml(xml) {}

    std::unique_ptr<ReportTemplate> read() {
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("Die Datei ist keine KranzlwettEx-Vorlage."));
        auto report = std::make_unique<ReportTemplate>();
        // Children are parented to the report, so if a nested call throws, the unique_ptr frees
        // the whole partial tree. The version is a property itself and is known only after this
        // call.
        readElement(report.get(), 1);
        if (report->version() > ReportTemplate::kFormatVersion)
            fail(QStringLiteral("Die Vorlage stammt aus einer neueren Programmversion (Format %1).")
                     .arg(report->version()));
        return report;
    }

  private:
    [[noreturn]] void fail(const QString& text) {
        throw ReportError(
            QStringLiteral("Fehler in der Vorlage (Zeile %1): %2").arg(m_xml.lineNumber()).arg(text));
    }

    // The search covers inherited properties too, so "name" and "left" work on a text object.
    void setProperty(ReportElement* element, const QString& name, const QString& text) {
        const QMetaObject* meta = element->metaObject();
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        if (index < 0)
            fail(QStringLiteral("unbekannte Eigenschaft „%1“ bei „%2“")
                     .arg(shortened(name), element->tagName()));
        const QMetaProperty property = meta->property(index);
        bool ok = false;
        const QVariant value = fromText(property, text, &ok);
        if (!ok)
            fail(QStringLiteral("ungültiger Wert „%1“ für „%2“").arg(shortened(text), name));
        property.write(element, value);
    }

    void readElement(ReportElement* element, int depth) {
        if (depth > kMaxDepth)
            fail(QStringLiteral("Die Vorlage ist tiefer als %1 Ebenen verschachtelt.").arg(kMaxDepth));
        // Attributes must be taken first: readNextStartElement moves the reader on, and they are
        // gone then.
        for (const QXmlStreamAttribute& attribute : m_xml.attributes())
            setProperty(element, attribute.name().toString(), attribute.value().toString());
        while (m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            // Element tags win over property names; any other tag must be a property of this
            // element, as a multi-line sql is, and readElementText consumes everything up to its
            // end tag.
            if (ReportElement* child = createReportElement(tag, element))
                readElement(child, depth + 1);
            else
                setProperty(element, tag, m_xml.readElementText());
        }
        // The loop ends in the same way at the closing tag and on broken XML; only this check
        // tells them apart.
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    QXmlStreamReader m_xml;
};

void writeElement(QXmlStreamWriter& xml, const ReportElement& element) {
    xml.writeStartElement(element.tagName());
    const QMetaObject* meta = element.metaObject();
    // The root's tag creates nothing here, so it is compared against a new ReportTemplate instead.
    std::unique_ptr<QObject> defaults(createReportElement(element.tagName(), nullptr));
    if (!defaults)
        defaults = std::make_unique<ReportTemplate>();
    QList<QPair<QString, QString>> longValues;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // objectName is already stored through the property "name".
        if (!property.isWritable() || QByteArray(property.name()) == "objectName")
            continue;
        const QVariant value = property.read(&element);
        if (value == property.read(defaults.get()))
            continue;
        const QString text = toText(property, value);
        // Attributes must all precede the first child element, so texts with line breaks wait in
        // longValues until the loop is done.
        if (text.contains(QLatin1Char('\n')))
            longValues.append({QString::fromLatin1(property.name()), text});
        else
            xml.writeAttribute(QString::fromLatin1(property.name()), text);
    }
    for (const auto& [name, text] : longValues) xml.writeTextElement(name, text);
    for (const ReportElement* child : element.elements()) writeElement(xml, *child);
    xml.writeEndElement();
}

}  // namespace

std::unique_ptr<ReportTemplate> ReportXml::read(const QByteArray& xml) {
    return Reader(xml).read();
}

QByteArray ReportXml::write(const ReportTemplate& report) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    writeElement(xml, report);
    xml.writeEndDocument();
    return bytes;
}
