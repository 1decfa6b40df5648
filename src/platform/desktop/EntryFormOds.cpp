// The entry form as an OpenDocument spreadsheet, for clubs that work with LibreOffice.

#include "EntryFormFile.h"

#include <zip.h>
#include <QFile>
#include <QXmlStreamWriter>
#include <functional>
#include <stdexcept>

namespace {

// manifest() repeats this type for the package's root entry, so both strings have to change
// together.
constexpr char kMimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

// Throws the exception type that write() promises, with the path in the message so that the user
// can tell which file failed.
[[noreturn]] void cannotWrite(const QString& path) {
    throw std::runtime_error(
        QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.").arg(path).toStdString());
}

// Owns the zip handle from the constructor until close(). The parts are added in between, and
// close() must end a successful run, because the destructor does not report a failure.
class OdsArchive {
  public:
    explicit OdsArchive(const QString& path) : m_path(path) {
        // Creates a new archive, so a file already at this path is replaced and not extended.
        m_zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        if (!m_zip)
            cannotWrite(path);
    }
    // Closes the handle only when an exception leaves the writer before close() has run. The
    // result is dropped because a destructor must not throw.
    ~OdsArchive() {
        if (m_zip)
            zipClose(m_zip, nullptr);
    }
    // The first part, "mimetype", is stored uncompressed so that the type can be read at its
    // fixed place.
    void add(const char* name, const QByteArray& bytes, bool compress = true) {
        // Method 0 stores the bytes as they are. Each of the three calls below runs only when the
        // one before it succeeded, and a failure in one of them ends in the same exception.
        zip_fileinfo info{};
        if (zipOpenNewFileInZip(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                compress ? Z_DEFLATED : 0, compress ? Z_DEFAULT_COMPRESSION : 0) != ZIP_OK ||
            zipWriteInFileInZip(m_zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(m_zip) != ZIP_OK)
            cannotWrite(m_path);
    }
    void close() {
        const int result = zipClose(m_zip, nullptr);
        // Cleared before the result is checked: zipClose has given up the handle even when it
        // fails, and the destructor, which runs after the throw, must not close it again.
        m_zip = nullptr;
        if (result != ZIP_OK)
            cannotWrite(m_path);
    }

  private:
    QString m_path;
    zipFile m_zip = nullptr;
};

// Lists the package itself and content.xml. A further document part added to the archive needs its
// own entry here.
QByteArray manifest() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n");
}

// The prefixes are written as part of plain element and attribute names, so one that is used but
// not declared here would make the XML invalid to a reader. "of" appears only inside the
// validation conditions.
const char* const kNamespaces[][2] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
};

// Writes the document's XML with the prefixes of its namespaces.
class OdsXml {
  public:
    // Leaves the root element open, so that whatever is written before finish() becomes its
    // content.
    OdsXml() : m_xml(&m_bytes) {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("office:document-content"));
        for (const auto& ns : kNamespaces)
            m_xml.writeAttribute(QStringLiteral("xmlns:") + QLatin1String(ns[0]), QLatin1String(ns[1]));
        m_xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    }
    void start(const char* element) { m_xml.writeStartElement(QLatin1String(element)); }
    void end() { m_xml.writeEndElement(); }
    void textElement(const char* element, const QString& text) {
        m_xml.writeTextElement(QLatin1String(element), text);
    }
    // Has to follow start() directly, before text or a child element, because those close the
    // start tag.
    void attribute(const char* name, const QString& value) {
        m_xml.writeAttribute(QLatin1String(name), value);
    }
    void element(const char* element, std::initializer_list<std::pair<const char*, QString>> attributes) {
        start(element);
        for (const auto& [name, value] : attributes) attribute(name, value);
        end();
    }
    // A cell of text, in the style given or the column's.
    void textCell(const QString& text, const QString& style = {}) {
        start("table:table-cell");
        if (!style.isEmpty())
            attribute("table:style-name", style);
        attribute("office:value-type", QStringLiteral("string"));
        m_xml.writeTextElement(QStringLiteral("text:p"), text);
        end();
    }
    // Programs calculate with the ISO value, such as 2025-03-09, while the paragraph carries the
    // visible text 09.03.2025. An invalid date still gives an empty cell, so the row keeps its
    // columns.
    void dateCell(const QDate& date) {
        start("table:table-cell");
        if (date.isValid()) {
            attribute("table:style-name", QStringLiteral("Datum"));
            attribute("office:value-type", QStringLiteral("date"));
            attribute("office:date-value", date.toString(Qt::ISODate));
            m_xml.writeTextElement(QStringLiteral("text:p"), date.toString(QStringLiteral("dd.MM.yyyy")));
        }
        end();
    }
    // One element stands for count neighbouring cells. The validation is the name of a check that
    // writeOds defines before the tables.
    void emptyCells(int count, const QString& validation = {}) {
        start("table:table-cell");
        if (count > 1)
            attribute("table:number-columns-repeated", QString::number(count));
        if (!validation.isEmpty())
            attribute("table:content-validation-name", validation);
        end();
    }
    // Closes the elements still open, the root among them, so it must be the last call.
    QByteArray finish() {
        m_xml.writeEndDocument();
        return m_bytes;
    }

  private:
    // Declared before the writer that fills it: members are constructed in this order and
    // destroyed in reverse, so the buffer outlives the writer.
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

// Turns m and w into "m";"w", the list form that the condition expects. A quotation mark inside an
// item is doubled, so that it does not end the string early.
QString quotedList(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items)
        quoted.append('"' + QString(item).replace('"', QStringLiteral("\"\"")) + '"');
    return quoted.join(';');
}

}  // namespace

// Builds the whole content in memory and opens the archive only at the end. The sections follow
// the order OpenDocument lays down: automatic styles, then the body with its validations ahead of
// the tables. Styles and checks are tied to cells by name alone, so a name changed in one place
// must change in the other.
void EntryFormFile::writeOds(const QString& path) const {
    const QStringList names = headings();
    const QString listSheet = QString::fromLatin1(kListSheet);
    OdsXml xml;

    xml.start("office:automatic-styles");
    // Long day and month have two digits and a long year four, which gives the same 09.03.2025
    // that dateCell writes as text.
    xml.start("number:date-style");
    xml.attribute("style:name", QStringLiteral("TagMonatJahr"));
    xml.element("number:day", {{"number:style", "long"}});
    xml.textElement("number:text", QStringLiteral("."));
    xml.element("number:month", {{"number:style", "long"}});
    xml.textElement("number:text", QStringLiteral("."));
    xml.element("number:year", {{"number:style", "long"}});
    xml.end();
    // A null argument leaves its attribute out, so that "Datum", for example, sets a date format
    // but neither weight nor size.
    const auto cellStyle = [&](const char* name, const char* dataStyle, const char* weight,
                               const char* size) {
        xml.start("style:style");
        xml.attribute("style:name", QLatin1String(name));
        xml.attribute("style:family", QStringLiteral("table-cell"));
        if (dataStyle)
            xml.attribute("style:data-style-name", QLatin1String(dataStyle));
        xml.start("style:text-properties");
        if (weight)
            xml.attribute("fo:font-weight", QLatin1String(weight));
        if (size)
            xml.attribute("fo:font-size", QLatin1String(size));
        xml.end();
        xml.end();
    };
    cellStyle("Fett", nullptr, "bold", nullptr);
    cellStyle("Titel", nullptr, "bold", "14pt");
    cellStyle("Datum", "TagMonatJahr", nullptr, nullptr);
    // One style for each column, numbered like the headings; the table's columns pick them up
    // below by the same index.
    for (int c = 0; c < names.size(); ++c) {
        xml.start("style:style");
        xml.attribute("style:name", QStringLiteral("Spalte%1").arg(c));
        xml.attribute("style:family", QStringLiteral("table-column"));
        // Centimetres here, not characters as in the .xlsx form. The number is put in with a
        // decimal point in every locale, as in "6.5cm".
        const double width = names[c] == u"Bemerkung"                                                    ? 6.5
                             : names[c] == u"Nachname" || names[c] == u"Gruppe" || names[c] == u"Verein" ? 5.2
                             : names[c] == u"Vorname"                                                    ? 4
                                                      : 2.5;
        xml.element("style:table-column-properties",
                    {{"style:column-width", QStringLiteral("%1cm").arg(width)}});
        xml.end();
    }
    // A sheet is hidden through its table style, so the list sheet refers to this one.
    xml.start("style:style");
    xml.attribute("style:name", QStringLiteral("Versteckt"));
    xml.attribute("style:family", QStringLiteral("table"));
    xml.element("style:table-properties", {{"table:display", "false"}});
    xml.end();
    xml.end();  // automatic-styles

    xml.start("office:body");
    xml.start("office:spreadsheet");

    // The checks of the cells; their text strings are the spreadsheet's formula language.
    const QString firstCell = QStringLiteral("Meldebogen.C%1").arg(kHeadingRow + 2);
    // Empty cells pass, since a club rarely fills all the rows. The "stop" type makes the
    // spreadsheet refuse a wrong entry instead of only warning about it.
    const auto validation = [&](const char* name, const QString& condition, const char* caption,
                                const char* message) {
        xml.start("table:content-validation");
        xml.attribute("table:name", QLatin1String(name));
        xml.attribute("table:condition", condition);
        xml.attribute("table:allow-empty-cell", QStringLiteral("true"));
        xml.attribute("table:base-cell-address", firstCell);
        xml.attribute("table:display-list", QStringLiteral("unsorted"));
        xml.start("table:error-message");
        xml.attribute("table:title", QString::fromUtf8(caption));
        xml.attribute("table:display", QStringLiteral("true"));
        xml.attribute("table:message-type", QStringLiteral("stop"));
        xml.textElement("text:p", QString::fromUtf8(message));
        xml.end();
        xml.end();
    };
    // Three groups in column A give [$Listen.$A$1:.$A$3]. With no items the range still covers one
    // cell, for which the list sheet writes an empty row when both lists are empty.
    const auto listRange = [&](char column, qsizetype count) {
        return QStringLiteral("of:cell-content-is-in-list([$%1.$%2$1:.$%2$%3])")
            .arg(listSheet)
            .arg(QLatin1Char(column))
            .arg(std::max<qsizetype>(1, count));
    };
    xml.start("table:content-validations");
    validation("Jahrgang",
               QStringLiteral("of:cell-content-is-whole-number() and cell-content-is-between(1900,%1)")
                   .arg(QDate::currentDate().year()),
               "Jahrgang", "Bitte das Geburtsjahr vierstellig eintragen, z. B. 2012.");
    validation("Geschlecht", QStringLiteral("of:cell-content-is-in-list(%1)").arg(quotedList({"m", "w"})),
               "Geschlecht", "Bitte m oder w wählen.");
    validation("Gruppe", listRange('A', groups.size()), "Gruppe",
               "Bitte eine Gruppe der Veranstaltung aus der Liste wählen.");
    // Defined under the same condition as the club column, whose cells refer to it by name.
    if (forAllClubs())
        validation("Verein", listRange('B', clubs.size()), "Verein",
                   "Bitte einen Verein der Veranstaltung aus der Liste wählen.");
    xml.end();

    xml.start("table:table");
    xml.attribute("table:name", QStringLiteral("Meldebogen"));
    for (int c = 0; c < names.size(); ++c)
        xml.element("table:table-column", {{"table:style-name", QStringLiteral("Spalte%1").arg(c)}});
    // Closes the row after the callback, which must therefore end each cell it starts.
    const auto row = [&](const std::function<void()>& cells) {
        xml.start("table:table-row");
        cells();
        xml.end();
    };
    // Title, date, closing date, club and a blank row come to exactly kHeadingRow rows, 5, before
    // the headings. A line added or removed here would shift the checked rows away from firstCell.
    row([&] { xml.textCell(eventTitle, QStringLiteral("Titel")); });
    row([&] {
        xml.textCell(QStringLiteral("Datum:"), QStringLiteral("Fett"));
        xml.dateCell(eventDate);
    });
    row([&] {
        xml.textCell(QStringLiteral("Meldeschluss:"), QStringLiteral("Fett"));
        xml.dateCell(closingDate);
    });
    row([&] {
        if (forAllClubs()) {
            // The row stays, though empty, so that the headings keep their place on a form for all
            // clubs.
            xml.emptyCells(1);
            return;
        }
        xml.textCell(QStringLiteral("Verein:"), QStringLiteral("Fett"));
        xml.textCell(clubName);
    });
    row([&] { xml.emptyCells(1); });
    row([&] {
        for (const QString& name : names) xml.textCell(name, QStringLiteral("Fett"));
    });
    // A single row element, repeated 200 times, stands for all the rows to fill. Its cells follow
    // headings(): two names without a check, three checked cells, the club if there is one, and
    // the remark, so 6 or 7 in all.
    xml.start("table:table-row");
    xml.attribute("table:number-rows-repeated", QString::number(kRows));
    xml.emptyCells(2);
    for (const char* check : {"Jahrgang", "Geschlecht", "Gruppe"}) xml.emptyCells(1, QLatin1String(check));
    if (forAllClubs())
        xml.emptyCells(1, QStringLiteral("Verein"));
    xml.emptyCells(1);
    xml.end();
    xml.end();  // table

    xml.start("table:table");
    xml.attribute("table:name", listSheet);
    xml.attribute("table:style-name", QStringLiteral("Versteckt"));
    xml.element("table:table-column", {{"table:number-columns-repeated", "2"}});
    // Runs to the longer of the two lists. With two groups and three clubs, the third row starts
    // with an empty cell, which keeps the club in column B where its range looks; a missing club
    // at the end of a row needs no filler.
    for (qsizetype i = 0; i < std::max(groups.size(), clubs.size()); ++i)
        row([&] {
            if (i < groups.size())
                xml.textCell(groups[i]);
            else
                xml.emptyCells(1);
            if (i < clubs.size())
                xml.textCell(clubs[i]);
        });
    // A table must have at least one row, and the loop above writes none when both lists are
    // empty.
    if (groups.isEmpty() && clubs.isEmpty())
        row([&] { xml.emptyCells(1); });
    xml.end();  // table

    xml.end();  // spreadsheet
    xml.end();  // body

    // Opened only now that the content is built. "mimetype" has to be the first entry and
    // uncompressed, so the order of these calls matters.
    OdsArchive archive(path);
    archive.add("mimetype", kMimeType, false);
    archive.add("META-INF/manifest.xml", manifest());
    archive.add("content.xml", xml.finish());
    // Called explicitly so that a failure while the archive is finished reaches the caller as an
    // exception.
    archive.close();
}
