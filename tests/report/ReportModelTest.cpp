/*
 * Checks the report model in memory, without a database or a window. Template XML is read into a
 * tree of pages, bands and objects, which is queried by type and written back. The same elements
 * are then changed through commands on a QUndoStack, which must restore values and child order
 * exactly. The last test sends a PreparedReport through its binary form and also reads a stream
 * laid out by hand in the first format. Templates that cannot be read end in a ReportError, whose
 * text the tests compare.
 */
#include "platform/report/ReportEditCommands.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"

#include "platform/report/PreparedReport.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDataStream>
#include <QUndoStack>

namespace {

// Has each kind of object once in a single band. The line break inside the sql element and the two
// numbers in guides are looked for again after writing, so keep them when editing this text.
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Liste">
  <variable name="Gruppe_id" value="7"/>
  <dataset name="T" master="E">
    <sql>select *
from Teilnehmer where Gruppe_id = :Gruppe_id</sql>
  </dataset>
  <style name="Kopf" fontSize="8.5" bold="true" textColor="#1e5a32"/>
  <page name="S1" orientation="Landscape" marginLeft="15" guides="20 45.5">
    <band kind="GroupHeader" height="12" condition="T.Gruppe_id" repeatOnNewPage="true" outline="[T.Gruppe]">
      <text left="2" top="1" width="50" height="6" text="Wertung: [T.Wertung]" format="0.0" hAlign="AlignRight"
            canGrow="true" frame="TB" fillColor="#e4eee6"/>
      <picture left="0" top="0" width="20" height="20" field="[E.Logo]" fit="Center"/>
      <line left="0" top="11" width="180" height="0" lineWidth="0.6"/>
      <rect left="0" top="0" width="10" height="10"/>
      <checkbox left="0" top="0" width="4" height="4" checked="T.Abgesagt"/>
    </band>
  </page>
</report>
)";

TEST(ReportXml, ReadsEveryElementAndWritesItBackTheSame) {
    const auto report = ReportXml::read(kTemplate);
    EXPECT_EQ(report->title(), QStringLiteral("Liste"));
    ASSERT_EQ(report->items<ReportVariable>().size(), 1);
    // In Qt 6 a QVariant holding the string "7" does not equal QVariant(7), so the attribute must
    // have been turned into a number.
    EXPECT_EQ(report->items<ReportVariable>()[0]->value(), QVariant(7));
    // The dataset is declared as "T" and asked for as "t": the lookup ignores case.
    EXPECT_TRUE(report->dataSet(QStringLiteral("t"))->sql().contains(QLatin1String("\nfrom Teilnehmer")));
    EXPECT_EQ(report->style(QStringLiteral("Kopf"))->textColor(), QColor(0x1e, 0x5a, 0x32));
    // value(0) gives null for an empty list, so a missing page fails the assertion below and does
    // not index past the end.
    const ReportPage* page = report->items<ReportPage>().value(0);
    ASSERT_TRUE(page);
    // The template names no paper size, so A4 is the default, and Landscape swaps 210 x 297 mm
    // into 297 x 210.
    EXPECT_EQ(page->sheetSize(), QSizeF(297, 210));
    EXPECT_EQ(page->guides(), (QList<double>{20, 45.5}));
    const ReportBand* band = page->items<ReportBand>().value(0);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->kind(), ReportBand::GroupHeader);
    EXPECT_TRUE(band->repeatOnNewPage());
    // Asking for the base class returns all five kinds in the order of the file, which the casts
    // by index below rely on.
    const QList<ReportObject*> objects = band->items<ReportObject>();
    ASSERT_EQ(objects.size(), 5);
    const auto* text = qobject_cast<TextObject*>(objects[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->hAlign(), TextObject::AlignRight);
    EXPECT_TRUE(text->canGrow());
    EXPECT_EQ(text->rect(), QRectF(2, 1, 50, 6));
    EXPECT_EQ(qobject_cast<PictureObject*>(objects[1])->fit(), PictureObject::Center);
    EXPECT_TRUE(qobject_cast<CheckBoxObject*>(objects[4]));

    // The output is not compared with kTemplate, whose layout and attribute order are its own.
    // Writing, reading and writing again must give the same bytes, so nothing is lost or altered
    // on the way.
    const QByteArray written = ReportXml::write(*report);
    EXPECT_EQ(ReportXml::write(*ReportXml::read(written)), written);
    EXPECT_TRUE(written.contains("<sql>select *\nfrom Teilnehmer"));
    EXPECT_TRUE(written.contains("guides=\"20 45.5\""));
    EXPECT_FALSE(written.contains("marginTop")) << "defaults are left out";
}

TEST(ReportXml, RefusesWhatItDoesNotKnow) {
    // Each template is paired with a part of the message it must cause. "Zeile 2" belongs to the
    // case whose wrong band stands on the second line. nan and inf would parse as doubles, and
    // 9e999 lies beyond the largest double of about 1.8e308, yet all are refused as sizes, in
    // single values and inside the guides list alike.
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<liste/>", "keine KranzlwettEx-Vorlage"},
        {"<report>\n<page><band kind=\"Seitenmitte\"/></page></report>", "Zeile 2"},
        {"<report><page><band><text farbe=\"rot\"/></band></page></report>",
         "unbekannte Eigenschaft „farbe“"},
        {"<report><page><band height=\"hoch\"/></page></report>", "ungültiger Wert „hoch“"},
        {"<report><page guides=\"20 links\"/></report>", "ungültiger Wert „20 links“"},
        {"<report version=\"2\"/>", "neueren Programmversion"},
        {"<report><page><band height=\"nan\"/></page></report>", "ungültiger Wert „nan“"},
        {"<report><page><band><text top=\"inf\"/></band></page></report>", "ungültiger Wert „inf“"},
        {"<report><page><band><text width=\"9e999\"/></band></page></report>", "ungültiger Wert „9e999“"},
        {"<report><page guides=\"20 -inf\"/></report>", "ungültiger Wert „20 -inf“"},
        {"<report><page>", "Fehler in der Vorlage"},
    };
    for (const auto& c : cases) {
        try {
            ReportXml::read(c.xml);
            // ADD_FAILURE records the failure and goes on, so one accepted template does not hide
            // the results of the remaining cases.
            ADD_FAILURE() << c.xml;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

TEST(ReportXml, RefusesHostileTemplatesWithAShortMessage) {
    // Deeper than any real template: refused, not read until the stack runs out.
    const int depth = 50000;
    // Every tag opened is closed again, so the XML is well formed and only its depth can be the
    // reason for the refusal.
    QByteArray deep = "<report><page><band>";
    for (int i = 0; i < depth; ++i) deep += "<text>";
    for (int i = 0; i < depth; ++i) deep += "</text>";
    deep += "</band></page></report>";
    try {
        ReportXml::read(deep);
        ADD_FAILURE() << "read";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Fehler in der Vorlage"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("verschachtelt"))) << e.text().toStdString();
    }
    // A real template's depth reads.
    QByteArray nested = "<report><page><band>";
    // With report, page and band this makes 103 levels, so the limit must lie between that and the
    // 50000 above.
    for (int i = 0; i < 100; ++i) nested += "<text>";
    for (int i = 0; i < 100; ++i) nested += "</text>";
    EXPECT_NO_THROW(ReportXml::read(nested + "</band></page></report>"));

    // A huge value is quoted by its start only.
    const QByteArray huge(2 << 20, 'x');
    try {
        ReportXml::read("<report><page><band height=\"" + huge + "\"/></page></report>");
        ADD_FAILURE() << "read";
    } catch (const ReportError& e) {
        EXPECT_LT(e.text().size(), 200);
        EXPECT_TRUE(e.text().contains(QStringLiteral("xxx…“"))) << e.text().toStdString();
    }
}

TEST(ReportEditCommands, UndoRestoresPropertiesAndChildOrder) {
    // Declared before the stack and so destroyed after it: the commands are given pointers to this
    // page and its bands.
    ReportPage page;
    auto* first = new ReportBand(&page);
    auto* second = new ReportBand(&page);
    QUndoStack stack;

    int changes = 0;
    // Counts the signals to show that a merged command still announces its change: 6 to 20, 20 to
    // 25, and back to 6 make three.
    QObject::connect(first, &ReportElement::changed, [&changes] { ++changes; });
    stack.push(new SetPropertyCommand(first, "height", 20.0));
    stack.push(new SetPropertyCommand(first, "height", 25.0));
    EXPECT_EQ(stack.count(), 1) << "successive changes of one property merge";
    EXPECT_EQ(first->height(), 25.0);
    stack.undo();
    // 6 is the height of a new band. The merged command keeps the value from before the first
    // change, so one undo skips 20.
    EXPECT_EQ(first->height(), 6.0);
    EXPECT_EQ(changes, 3) << "each change and the undo";

    // QUndoStack::push() runs the command at once. Undoing it must put the band back at index 0;
    // appending it would leave the order second, first.
    stack.push(new RemoveElementCommand(first));
    EXPECT_EQ(page.elements(), QList<ReportElement*>{second});
    stack.undo();
    EXPECT_EQ(page.elements(), (QList<ReportElement*>{first, second}));

    auto* inserted = new ReportBand;
    stack.push(new InsertElementCommand(&page, inserted, 1));
    EXPECT_EQ(page.elements(), (QList<ReportElement*>{first, inserted, second}));
    // Undo takes the band out of the page but must not delete it, since redo puts the same object
    // back at index 1.
    stack.undo();
    EXPECT_EQ(page.elements(), (QList<ReportElement*>{first, second}));
    stack.redo();
    EXPECT_EQ(page.elements(), (QList<ReportElement*>{first, inserted, second}));
}

// A prepared report keeps what its exports need when saved and read back; a file saved before it
// carried paper margins, cell widths and page breaks still opens, without them.
TEST(PreparedReport, SavesExportDataAndReadsTheFirstVersion) {
    PreparedReport report;
    report.pages.push_back({QSizeF(297, 210), QMarginsF(15, 10, 12, 10), {}});
    TableCell cell;
    cell.left = 11;
    cell.width = 50;
    cell.align = Qt::AlignRight;
    cell.text = QStringLiteral("Krün");
    // The values follow the order of the row's members; the last one is pageBreak, which is
    // checked after reading.
    report.table.push_back({true, {cell}, {}, false, true});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(report.write(buffer));
    // Writing leaves the buffer at its end, where a read would find nothing.
    buffer.seek(0);
    PreparedReport read;
    ASSERT_TRUE(read.read(buffer));
    EXPECT_EQ(read.pages.front().margins, QMarginsF(15, 10, 12, 10));
    EXPECT_EQ(read.table.front().cells.front().width, 50);
    EXPECT_EQ(read.table.front().cells.front().align, Qt::AlignRight);
    EXPECT_TRUE(read.table.front().pageBreak);

    QByteArray first;
    {
        QDataStream s(&first, QIODevice::WriteOnly);
        // Fixes the encoding of the Qt types, so the bytes do not depend on the Qt release the
        // test is built with.
        s.setVersion(QDataStream::Qt_6_0);
        // Written field by field in the order the reader expects. The explicit integer types
        // matter, as QDataStream writes as many bytes as the type has, and one wrong width would
        // shift everything after it.
        s << quint32(0x4b575052) << quint16(1) << quint32(1) << QSizeF(210, 297) << quint32(0) << quint32(0);
        s << quint32(1) << true << quint32(1);
        s << 11.0 << QStringLiteral("Krün") << QVariant() << QString() << QString() << QString();
        s << quint32(0);
    }
    QBuffer old(&first);
    old.open(QIODevice::ReadOnly);
    // Reads into the report filled above, so its landscape page must be replaced and not merely
    // added to.
    ASSERT_TRUE(read.read(old));
    EXPECT_EQ(read.pages.front().size, QSizeF(210, 297));
    EXPECT_EQ(read.table.front().cells.front().text, QStringLiteral("Krün"));
    // The first format has no cell width, so the reader must leave 0 and not the 50 from the
    // earlier read.
    EXPECT_EQ(read.table.front().cells.front().width, 0);
}

}  // namespace
