#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TableExport.h"

#include <QXmlStreamReader>

namespace {

// The cells of the first sheet of a workbook, read back from its XML: row -> text of each cell,
// numbers as they are stored, bold cells marked with a leading "*".
std::vector<QStringList> readSheet(const QString& file) {
    QStringList strings;
    QXmlStreamReader shared(runTool(QStringLiteral("unzip"),
                                    {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")}));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == QLatin1String("t"))
            strings << shared.readElementText();
    std::vector<QStringList> rows;
    QXmlStreamReader sheet(runTool(QStringLiteral("unzip"),
                                   {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")}));
    QString type;
    bool styled = false;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("row")) {
            rows.emplace_back();
        } else if (sheet.name() == QLatin1String("c")) {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            styled = sheet.attributes().hasAttribute(QStringLiteral("s"));
        } else if (sheet.name() == QLatin1String("v")) {
            const QString value = sheet.readElementText();
            rows.back() << (styled ? QStringLiteral("*") : QString()) +
                               (type == QLatin1String("s") ? strings.value(value.toInt()) : value);
        }
    }
    return rows;
}

class TableExportTest : public ReportTest {};

TEST_F(TableExportTest, WorkbookHasARowPerRecordWithNumbersAndBoldHeadings) {
    ReportEngine engine(dm().Db, path());
    engine.loadFromFile(templatePath(QStringLiteral("ErgebnisGruppe.fr3")));
    engine.setVariable(QStringLiteral("Gruppe_id"), event.groupId);
    ASSERT_TRUE(engine.prepareReport());
    TableExport::writeXlsx(engine.prepared(), path(QStringLiteral("Ergebnis.xlsx")),
                           QStringLiteral("Ergebnis"));
    const std::vector<QStringList> rows = readSheet(path(QStringLiteral("Ergebnis.xlsx")));
    // Title, group, group line, column titles, ten records, the note.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0], QStringList{QStringLiteral("*Ergebnisliste")});
    EXPECT_EQ(rows[3].first(), QStringLiteral("*Platz"));
    EXPECT_EQ(rows[4],
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Michael Bichler"),
                           QStringLiteral("GTEV Werdenfelser Garmisch"), QStringLiteral("51.5"),
                           QStringLiteral("84.3"), QStringLiteral("25.9")}));
    EXPECT_EQ(rows[13].value(2), QStringLiteral("Georg Wagner"));

    TableExport::writeOdt(engine.prepared(), path(QStringLiteral("Ergebnis.odt")),
                          QStringLiteral("Ergebnis"));
    const QString content =
        runTool(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path(QStringLiteral("Ergebnis.odt")), QStringLiteral("content.xml")});
    EXPECT_TRUE(content.contains(QLatin1String("<table:table ")));
    EXPECT_TRUE(content.contains(QLatin1String("Michael Bichler")));
    EXPECT_TRUE(content.contains(QLatin1String("Ergebnisliste")));
}

}  // namespace
