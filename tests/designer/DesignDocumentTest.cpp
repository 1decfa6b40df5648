/*
 * Exercises the editing core of the report designer without any window. The fixture parses a small
 * template into a ReportDesignDocument and writes it straight back to XML as the baseline. The
 * tests then edit through the document's methods and judge the result by the model's objects, the
 * selection, the undo stack, or a fresh XML text compared with that baseline. Objects are looked
 * up by name or by band position at the moment they are needed, since edits can regroup, move or
 * remove them.
 */
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"

#include <gtest/gtest.h>
#include <QUndoStack>

namespace {

// The tests build on these sizes and positions: band 0 is the 10 mm header, band 1 the 6 mm master
// band, "Titel" is the one text with a style, and "Strich" is an object that holds no text.
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Liste">
  <variable name="Gruppe_id"/>
  <dataset name="T"><sql>select 1 as Nr, 'Anna' as Name</sql></dataset>
  <style name="Zelle" fontSize="9.5" bold="true"/>
  <page name="Seite1">
    <band kind="PageHeader" height="10">
      <text name="Titel" left="0" top="0" width="100" height="8" text="Ergebnis" style="Zelle"/>
    </band>
    <band kind="MasterData" height="6" dataSet="T">
      <text name="Nr" left="0" top="0" width="10" height="6" text="[T.Nr]"/>
      <text name="Name" left="10" top="0" width="50" height="6" text="[T.Name]"/>
      <line name="Strich" left="0" top="5.8" width="60" height="0"/>
    </band>
  </page>
</report>
)";

class DesignDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        document.adopt(ReportXml::read(kTemplate));
        // The baseline comes from the same writer as xml(), so a later comparison shows changes of
        // content and not differences in layout between the literal above and the writer's output.
        original = ReportXml::write(*document.report());
    }
    template <class T = ReportObject>
    T* object(const QString& name) const {
        // findChild searches the whole tree below the report and gives null when the name is
        // missing or belongs to an object of another type than T.
        return document.report()->findChild<T*>(name);
    }
    ReportBand* band(int index) const {
        // Positions count in the page's current band order, so an index found before a band is
        // inserted can name another band afterwards.
        return document.report()->items<ReportPage>()[0]->items<ReportBand>()[index];
    }
    QByteArray xml() const { return ReportXml::write(*document.report()); }

    ReportDesignDocument document;
    QByteArray original;
};

// Every kind of edit undoes to the template as it was, and redoes to the edited one.
TEST_F(DesignDocumentTest, EditsUndoneToTheStartGiveTheOriginal) {
    QUndoStack* undo = document.undoStack();
    document.setGeometry({object("Nr")}, {QRectF(2, 0.5, 10, 6)}, QStringLiteral("Verschieben"));
    document.setGeometry({object("Name")}, {QRectF(12, 0, 70, 6)}, QStringLiteral("Größe ändern"));
    // This pointer is used again after everything has been undone and redone, so redo has to bring
    // back the same object, not a new one with equal content.
    ReportObject* added = document.insertObject(band(1), QStringLiteral("text"), QRectF(90, 0, 20, 6));
    document.setProperty({added}, "text", QStringLiteral("[T.Nr * 2]"));
    document.select({object("Strich")});
    document.deleteSelection();
    document.select({object("Nr"), object("Name")});
    document.group();
    document.sendToBack();
    document.moveToBand({object("Titel")}, band(1), {QRectF(0, 0, 100, 6)});
    document.setTextProperty(document.selection(), "fontSize", 14.0);
    const QByteArray edited = xml();
    // Two geometry changes, insert, text, delete, group, send to back, move to band and font size
    // make nine; the two calls of select() add no step.
    EXPECT_EQ(undo->count(), 9) << "each edit one step";
    EXPECT_TRUE(document.isModified());

    while (undo->canUndo()) undo->undo();
    EXPECT_EQ(xml(), original);
    EXPECT_FALSE(document.isModified());
    while (undo->canRedo()) undo->redo();
    EXPECT_EQ(xml(), edited);
    EXPECT_EQ(qobject_cast<TextObject*>(added)->text(), QStringLiteral("[T.Nr * 2]"));
}

// A field goes in as one step and stays inside its band, however low it was put.
TEST_F(DesignDocumentTest, AFieldIsInsertedInsideItsBandAsOneStep) {
    // The fields stay in the document from case to case, which is why four steps are counted after
    // the loop. A new field is 30 by 6 mm: dropped at 8 in the 10 mm header its top becomes 10 - 6
    // = 4, and at 185 across a 190 mm page its left becomes 190 - 30 = 160.
    const struct {
        int band;
        QPointF at;
        QRectF rect;
    } cases[] = {
        {0, {5, 2}, {5, 2, 30, 6}},
        {0, {5, 8}, {5, 4, 30, 6}},  // the header is 10 mm high
        {1, {40, 3}, {40, 0, 30, 6}},
        {1, {185, 3}, {160, 0, 30, 6}},  // inside the margins of the A4 page, 190 mm wide
    };
    for (const auto& c : cases) {
        TextObject* text = document.insertField(band(c.band), c.at, QStringLiteral("[T.Name]"));
        EXPECT_EQ(text->parent(), band(c.band));
        EXPECT_EQ(text->rect(), c.rect);
        EXPECT_EQ(text->text(), QStringLiteral("[T.Name]"));
        EXPECT_EQ(document.selection(), QList<ReportElement*>{text});
    }
    EXPECT_EQ(document.undoStack()->count(), 4);

    // A band lower than the field's usual 6 mm cuts the field down to 4 mm and puts its top at 0,
    // wherever it was dropped.
    document.setProperty({band(1)}, "height", 4.0);
    EXPECT_EQ(document.insertField(band(1), {0, 3}, QStringLiteral("[T.Nr]"))->rect(), QRectF(0, 0, 30, 4))
        << "no higher than a low band";
    while (document.undoStack()->canUndo()) document.undoStack()->undo();
    EXPECT_EQ(xml(), original);
}

// Selecting one member of a group brings in the others, in the order they have in the band; after
// ungroup() the same call selects "Name" alone.
TEST_F(DesignDocumentTest, GroupedObjectsAreSelectedTogether) {
    document.select({object("Nr"), object("Name")});
    document.group();
    document.select({object("Name")});
    EXPECT_EQ(document.selectedObjects(), (QList<ReportObject*>{object("Nr"), object("Name")}));
    document.ungroup();
    document.select({object("Name")});
    EXPECT_EQ(document.selectedObjects(), QList<ReportObject*>{object("Name")});
}

// The font of a styled text is taken from its style; changing it gives the text its own font.
TEST_F(DesignDocumentTest, AFontChangeOnAStyledTextKeepsTheRestOfTheStyle) {
    document.select({object("Titel")});
    document.setTextProperty(document.selection(), "fontSize", 16.0);
    const auto* title = object<TextObject>("Titel");
    // The style's name goes because a text with its own font no longer follows the style. Bold is
    // copied over from "Zelle", and the size becomes 16 in place of 9.5, all within one undo step.
    EXPECT_TRUE(title->style().isEmpty());
    EXPECT_EQ(title->fontSize(), 16.0);
    EXPECT_TRUE(title->bold()) << "from the style";
    EXPECT_EQ(document.undoStack()->count(), 1);
}

TEST_F(DesignDocumentTest, CopiedObjectsPasteWithNewNamesBesideTheOriginals) {
    document.select({object("Nr"), object("Name")});
    const QByteArray copied = document.copySelection();
    ASSERT_TRUE(document.paste(copied, band(1)));
    const QList<ReportObject*> pasted = document.selectedObjects();
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(pasted[0]->objectName(), QStringLiteral("Text1"));
    // Both coordinates move by 2 mm, from (0, 0) to (2, 2), while the size stays 10 by 6. Unlike
    // insertField(), pasting does not push the object back into the 6 mm band.
    EXPECT_EQ(pasted[0]->rect(), QRectF(2, 2, 10, 6)) << "moved off the original";
    EXPECT_EQ(qobject_cast<TextObject*>(pasted[1])->text(), QStringLiteral("[T.Name]"));
    // A refused paste may leave no undo step behind, because the single undo below has to take
    // back the successful one.
    EXPECT_FALSE(document.paste("kein XML", band(1)));
    document.undoStack()->undo();
    EXPECT_EQ(xml(), original);
}

TEST_F(DesignDocumentTest, ReplaceChangesEveryTextThatHoldsTheWord) {
    const QList<ReportObject*> all = band(1)->items<ReportObject>();
    // The search ignores case, so "t." is found in "[T.Nr]" and "[T.Name]". The line is in the
    // list too but has no text to count, which gives 2.
    EXPECT_EQ(document.replaceText(all, QStringLiteral("t."), QStringLiteral("X.")), 2);
    EXPECT_EQ(object<TextObject>("Name")->text(), QStringLiteral("[X.Name]"));
    document.undoStack()->undo();
    EXPECT_EQ(xml(), original);
}

TEST_F(DesignDocumentTest, TheLastPageCannotBeDeleted) {
    ReportPage* page = document.report()->items<ReportPage>()[0];
    document.remove({page});
    EXPECT_EQ(document.report()->items<ReportPage>().size(), 1);
    ReportPage* second = document.insertPage();
    // Asked to remove both pages, the document drops the first and keeps the second, which by then
    // is the last one left.
    document.remove({page, second});
    EXPECT_EQ(document.report()->items<ReportPage>(), QList<ReportPage*>{second});
}

TEST_F(DesignDocumentTest, ABrokenExpressionIsReportedWithItsObject) {
    document.setProperty({object("Name")}, "text", QStringLiteral("[T.Name + ]"));
    ReportElement* where = nullptr;
    // setProperty() takes the broken text as it is; the expression is parsed here, and the element
    // at fault comes back through the pointer.
    const QString problem = document.checkExpressions(&where);
    EXPECT_EQ(where, object("Name"));
    EXPECT_TRUE(problem.contains(QStringLiteral("Text „Name“ im Band „Stammdaten“")))
        << problem.toStdString();
    document.undoStack()->undo();
    EXPECT_TRUE(document.checkExpressions().isEmpty());
}

TEST_F(DesignDocumentTest, NewBandsStandInPrintingOrder) {
    ReportPage* page = document.report()->items<ReportPage>()[0];
    // The bands are added in the wrong order on purpose: their place follows from their kind, not
    // from the order of the calls.
    document.insertBand(page, ReportBand::GroupHeader);
    document.insertBand(page, ReportBand::ReportTitle);
    QList<int> kinds;
    for (ReportBand* b : page->items<ReportBand>()) kinds.append(b->kind());
    EXPECT_EQ(kinds, (QList<int>{ReportBand::ReportTitle, ReportBand::PageHeader, ReportBand::GroupHeader,
                                 ReportBand::MasterData}));
}

}  // namespace
