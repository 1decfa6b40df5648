/*
 * Drives the designer window as a user would, on the fixture's database and folder: templates are
 * opened, edited by mouse, keyboard, menus and dialogs, saved, previewed and printed. Message
 * boxes and file dialogs take their answers from a script, in the order they were queued, so
 * answers have to be set before the action that asks. Other modal windows are handled by a
 * callback given to closeNextModal() beforehand, because the triggering call returns after the
 * window has closed. Results are read from the document, its undo stack, the written files, the
 * prepared pages and the recorded dialogs.
 */
#include "ModalAnswer.h"
#include "ReportTestSupport.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "platform/report/widgets/DesignCanvas.h"
#include "platform/report/widgets/PropertyEditor.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"
#include "reports/PreviewChoiceDialog.h"
#include "reports/u_ReportDesigner.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

// Adds to the report fixture a dialog script, a database alias for the standalone program, and
// helpers that open a designer, print a template to text and read back what was shown or stored.
class ReportDesignerTest : public ReportTest {
  protected:
    void SetUp() override {
        // The main window's placement goes to a test store, never to the user's settings.
        QStandardPaths::setTestModeEnabled(true);
        // Has to run before ads.ini is written, since the alias there is built from the path of
        // the open database.
        ReportTest::SetUp();
        Dialogs::startScript();
        // The templates' alias names the fixture's database, as the program's start writes it.
        writeFile(QStringLiteral("ads.ini"),
                  QStringLiteral("[Databases]\nKranzlwett=%1;D\n").arg(dm().Db.path()).toUtf8());
    }
    void TearDown() override { Dialogs::stopScript(); }

    // The window works on the fixture's database and folder and belongs to the caller. It is shown
    // at a fixed size because the mouse tests turn millimetres on the sheet into points of the
    // viewport, which needs a finished layout.
    std::unique_ptr<Tfrm_ReportDesigner> designer(
        Tfrm_ReportDesigner::Variant variant = Tfrm_ReportDesigner::Variant::Standalone) {
        auto window = std::make_unique<Tfrm_ReportDesigner>(variant, dm().Db, path());
        window->resize(1200, 800);
        window->show();
        return window;
    }
    // The pages a template gives on the fixture event, as text: every primitive's kind, place and text.
    QStringList pages(const QString& file, const QVariantMap& variables) {
        ReportEngine engine(dm().Db, path());
        // A fixed print time keeps date and time fields equal between two runs, so the pages of
        // two templates can be compared as text.
        engine.setPrintTime(QDateTime(QDate(2026, 5, 16), QTime(18, 30)));
        engine.loadFromFile(file);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine.setVariable(it.key(), it.value());
        // A failed report comes back as one entry holding the error, so that a comparison shows
        // the reason instead of an empty list.
        if (!engine.prepareReport())
            return {engine.lastError()};
        QStringList out;
        for (const PreparedPage& page : engine.prepared().pages) {
            // A primitive whose kind prints as 0, at (10, 20) with the text "A", becomes "0 10,20
            // A|". The bar closes the text, which lets a caller check that nothing follows it. The
            // item's text is filled in last, so a "%1" inside it is not taken for a placeholder.
            QString text;
            for (const PagePrimitive& item : page.items)
                text += QStringLiteral("%1 %2,%3 %4|")
                            .arg(item.kind)
                            .arg(item.rect.x())
                            .arg(item.rect.y())
                            .arg(item.text);
            out.append(text);
        }
        return out;
    }
    // One set of values for all the shipped templates, taken from the fixture's event, whichever
    // of them a template asks for.
    QVariantMap allVariables() const {
        return {{QStringLiteral("Veranstaltung_id"), event.eventId},
                {QStringLiteral("Gruppe_id"), event.groupId},
                {QStringLiteral("Verein_id"), event.clubId},
                {QStringLiteral("Richter_id"), event.judgeId},
                {QStringLiteral("Durchgang"), 1},
                {QStringLiteral("Wiederholung"), 1},
                {QStringLiteral("Platz"), 1}};
    }
    // The texts of the message boxes shown, file dialogs left out.
    static QStringList messages() {
        QStringList texts;
        // Tests that answer file dialogs can still demand that no message appeared, as file
        // dialogs are recorded in the same list.
        for (const Dialogs::Record& record : Dialogs::records())
            if (record.kind != Dialogs::Kind::OpenFile && record.kind != Dialogs::Kind::SaveFile)
                texts.append(record.text);
        return texts;
    }
    // Opens the file anew on every call and so sees what the designer has just written. Key 1 is
    // the newest entry, and a missing key gives an empty string.
    QString recent(int key) const {
        return IniFile(path(QStringLiteral("ykt.Ini")))
            .readString(QStringLiteral("RecentFiles"), QString::number(key), QString());
    }
};

// Every shipped template opens in the designer and is saved again without loss: the same
// template after parsing, and the same pages when printed.
TEST_F(ReportDesignerTest, EveryShippedTemplateSavesWithoutLoss) {
    // One window takes all the templates in turn. Each is saved before the next is opened, so no
    // question about unsaved changes may come up, which the empty message list at the end
    // confirms.
    auto window = designer();
    QDirIterator it(path(QStringLiteral("Report")), {QStringLiteral("*.fr3")});
    int count = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(window->openTemplate(file));
        const QString copy = path(QStringLiteral("copy.fr3"));
        // Passing true asks for a name even when the template has one, so the answer must be
        // waiting. The copy is overwritten in each round.
        Dialogs::setNextAnswer(copy);
        ASSERT_TRUE(window->frxDesigner1SaveReport(true));
        QFile original(file), saved(copy);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
        const QByteArray savedBytes = saved.readAll();
        // The shipped file is parsed and written again before comparing, because its own layout
        // may differ from the writer's; the saved bytes are taken as they are.
        EXPECT_EQ(ReportXml::write(*ReportXml::read(original.readAll())), savedBytes);
        EXPECT_EQ(pages(copy, allVariables()), pages(file, allVariables()));
        ++count;
    }
    // Without the count the test would also pass on an empty folder. It has to be raised when a
    // template is added.
    EXPECT_EQ(count, 26);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The recent list after saving four templates, one with "&" in its path, and then a fifth and
// one already listed; the menu shows the ampersand and reopens the path unchanged.
TEST_F(ReportDesignerTest, RecentTemplatesNewestFirstWithAmpersandsKept) {
    auto window = designer();
    // The folder has to exist before the first save, as opening a file for writing does not create
    // its directories.
    QDir().mkpath(path(QStringLiteral("Vorlagen")));
    const QStringList names{QStringLiteral("A.fr3"), QStringLiteral("B&C.fr3"), QStringLiteral("D.fr3"),
                            QStringLiteral("E.fr3"), QStringLiteral("F.fr3")};
    QStringList files;
    for (const QString& name : names) {
        files.append(path(QStringLiteral("Vorlagen/") + name));
        Dialogs::setNextAnswer(files.last());
        ASSERT_TRUE(window->frxDesigner1SaveReport(true));
        // With files numbered from 0, the list now reads 3, 2, 1, 0. After the fifth save it reads
        // 4, 3, 2, 1 and file 0 is gone.
        if (files.size() == 4) {
            EXPECT_EQ((QStringList{recent(1), recent(2), recent(3), recent(4)}),
                      (QStringList{files[3], files[2], files[1], files[0]}));
        }
    }
    EXPECT_EQ((QStringList{recent(1), recent(2), recent(3), recent(4)}),
              (QStringList{files[4], files[3], files[2], files[1]}))
        << "the oldest drops out";

    ASSERT_TRUE(window->openTemplate(files[1]));
    // Passing false saves under the name the template already has, so no answer is queued. File 1
    // moves from the fourth place to the first: 1, 4, 3, 2.
    ASSERT_TRUE(window->frxDesigner1SaveReport(false));
    EXPECT_EQ((QStringList{recent(1), recent(2), recent(3), recent(4)}),
              (QStringList{files[1], files[4], files[3], files[2]}))
        << "moved to the top, not listed twice";

    const QList<QAction*> entries = window->recentMenu()->actions();
    ASSERT_EQ(entries.size(), 4);
    // Qt reads a single "&" in an action's text as the mark of a shortcut key, so it is doubled
    // for display. The path that is opened must still have one.
    EXPECT_EQ(entries[0]->text(), QString(files[1]).replace('&', QStringLiteral("&&")));
    // Clears the current file name first; otherwise the check after the trigger would hold even if
    // the menu entry did nothing.
    window->document().newReport();
    entries[0]->trigger();
    EXPECT_EQ(window->document().fileName(), files[1]);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(ReportDesignerTest, SavingANewTemplateAsksForItsName) {
    auto window = designer();
    // An empty name is how the scripted file dialog reports that it was cancelled.
    Dialogs::setNextAnswer(QString());
    EXPECT_FALSE(window->frxDesigner1SaveReport(false)) << "cancelled";
    // A cancelled save leaves no trace in the recent list; not even the settings file is created.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("ykt.Ini"))));
    Dialogs::setNextAnswer(path(QStringLiteral("Neu.fr3")));
    EXPECT_TRUE(window->frxDesigner1SaveReport(false));
    // One dialog for the cancelled attempt and one for the successful one.
    EXPECT_EQ(Dialogs::records().size(), 2);
    EXPECT_EQ(recent(1), path(QStringLiteral("Neu.fr3")));
    // The file lives inside the lambda and is closed before the parsed report is looked at.
    const auto saved = ReportXml::read([&] {
        QFile f(path(QStringLiteral("Neu.fr3")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_EQ(saved->items<ReportPage>().value(0)->sheetSize(), QSizeF(210, 297));
}

// Vorlagenwerk starts with an empty A4 template, its title, and an empty recent list; a
// template whose data sets connect puts its file name into the caption.
TEST_F(ReportDesignerTest, StandaloneStartAndCaption) {
    auto window = designer();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorlagenwerk"));
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Bearbeiten"));
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("Vorschau"));
    EXPECT_TRUE(window->recentMenu()->actions().isEmpty());
    EXPECT_EQ(window->recentMenu()->title(), QStringLiteral("Neu öffnen..."));
    ReportPage* page = window->document().report()->items<ReportPage>().value(0);
    // Later lines go through this pointer, so a missing page has to end the test here.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->sheetSize(), QSizeF(210, 297));
    EXPECT_EQ(page->marginLeft(), 10);
    // The tests reach commands by these captions, and menuAction() gives null for one the variant
    // does not have, so a renamed entry fails here as well.
    for (const char* caption : {"New...",
                                "New Report",
                                "New Page",
                                "Open...",
                                "Save",
                                "Save as...",
                                "Preview",
                                "Page settings...",
                                "Exit",
                                "Undo",
                                "Redo",
                                "Cut",
                                "Copy",
                                "Paste",
                                "Delete",
                                "Delete Page",
                                "Select All",
                                "Group",
                                "Ungroup",
                                "Edit",
                                "Find",
                                "Replace",
                                "Find Next",
                                "Bring to Front",
                                "Send to Back",
                                "Data...",
                                "Variables...",
                                "Styles...",
                                "Options...",
                                "Rulers",
                                "Guides",
                                "Delete Guides",
                                "Help Contents...",
                                "Über den Berichtsdesigner...",
                                "Object Inspector",
                                "Report Tree"})
        EXPECT_TRUE(window->menuAction(QString::fromUtf8(caption))) << caption;

    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorlagenwerk - ErgebnisGruppe.fr3"));
}

// The open dialog starts among the templates, asks about unsaved changes once, and the caption
// follows the template through "New Report" and "Save as...".
TEST_F(ReportDesignerTest, OpeningAsksOnceAndTheCaptionFollowsTheTemplate) {
    auto window = designer();
    // The standalone program prefers Formular/Vorlagen but falls back to Report while that folder
    // is missing, and asking for the folder must not create it. The main program stays with Report
    // even when the other one exists.
    EXPECT_EQ(window->openFolder(), path(QStringLiteral("Report")));
    EXPECT_FALSE(QDir(path(QStringLiteral("Formular"))).exists()) << "no empty folder made";
    QDir().mkpath(path(QStringLiteral("Formular/Vorlagen")));
    EXPECT_EQ(window->openFolder(), path(QStringLiteral("Formular/Vorlagen")));
    EXPECT_EQ(designer(Tfrm_ReportDesigner::Variant::MainProgram)->openFolder(),
              path(QStringLiteral("Report")));

    // Any edit will do here: it marks the document as changed, so that opening another template
    // has to ask first.
    window->document().insertPage();
    // The answers are used in the order they are queued: first "No" to saving the changes, then
    // the file to open.
    Dialogs::setNextAnswer(QMessageBox::No);
    Dialogs::setNextAnswer(templatePath(QStringLiteral("StartlisteGruppe.fr3")));
    window->menuAction(QStringLiteral("Open..."))->trigger();
    ASSERT_EQ(Dialogs::records().size(), 2) << messages().join('\n').toStdString();
    EXPECT_EQ(Dialogs::records()[1].kind, Dialogs::Kind::OpenFile);
    EXPECT_EQ(window->document().fileName(), templatePath(QStringLiteral("StartlisteGruppe.fr3")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorlagenwerk - StartlisteGruppe.fr3"));

    Dialogs::setNextAnswer(path(QStringLiteral("Kopie.fr3")));
    window->menuAction(QStringLiteral("Save as..."))->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorlagenwerk - Kopie.fr3"));
    // The template was just saved under its new name, so starting a new report has nothing to ask,
    // and the count of dialogs stays at three.
    window->menuAction(QStringLiteral("New Report"))->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorlagenwerk"));
    EXPECT_EQ(Dialogs::records().size(), 3);
}

// A template that needs an event or a group and has no value for it lets the preview choose
// among those in the database, and offers the last choice again.
TEST_F(ReportDesignerTest, PreviewOffersTheEventsAndGroupsOfTheDatabase) {
    // The event's second group by its sort order, which is expected at index 1 of the dialog's
    // list. Its name is later searched for in the preview.
    const QString second =
        scalar(
            QStringLiteral("select Bezeichnung from Gruppe where Veranstaltung_id=%1 order by Sort limit 1 "
                           "offset 1")
                .arg(event.eventId))
            .toString();
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    QStringList offered;
    // Registered before the tab is changed, because the change opens the dialog and does not
    // return until it is closed.
    closeNextModal([&offered](QWidget* modal) {
        auto* choice = qobject_cast<PreviewChoiceDialog*>(modal);
        ASSERT_TRUE(choice);
        // Notes what was offered while the dialog still exists; the comparison waits until it is
        // gone.
        offered << choice->cbx_Veranstaltung->currentText() << QString::number(choice->cbx_Gruppe->count());
        choice->cbx_Gruppe->setCurrentIndex(1);
        // Pictures of the windows are kept only when this variable names a folder.
        if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
            choice->grab().save(QDir(keep).filePath(QStringLiteral("designer-preview-choice.png")));
        choice->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    });
    window->tabs()->setCurrentIndex(1);
    ASSERT_EQ(window->tabs()->currentIndex(), 1) << messages().join('\n').toStdString();
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("61. Gaupreisplatteln (16.05.2026)"), QStringLiteral("6")}));
    ASSERT_TRUE(window->preview());
    // Finding the second group's name shows that the choice reached the report and not merely the
    // dialog.
    EXPECT_TRUE(window->preview()->findNext(second));

    // Cancelled, the preview is not built; the choice made before is offered first.
    window->tabs()->setCurrentIndex(0);
    QString preselected;
    closeNextModal([&preselected](QWidget* modal) {
        auto* choice = qobject_cast<PreviewChoiceDialog*>(modal);
        ASSERT_TRUE(choice);
        preselected = choice->cbx_Gruppe->currentText();
        choice->findChild<QPushButton*>(QStringLiteral("btn_Abbrechen"))->click();
    });
    window->tabs()->setCurrentIndex(1);
    // Without a choice there is nothing to preview, so the window returns to the editing tab by
    // itself.
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(preselected, second);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(ReportDesignerTest, MainProgramVariant) {
    auto window = designer(Tfrm_ReportDesigner::Variant::MainProgram);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Report-Designer"));
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Designer"));
    EXPECT_EQ(window->recentMenu()->title(), QStringLiteral("Zuletzt geöffneter Report"));
    EXPECT_TRUE(window->menuAction(QStringLiteral("Auto Guides")));
    // The two variants differ in this menu: the standalone program has "Delete Guides", the main
    // program has "Auto Guides".
    EXPECT_FALSE(window->menuAction(QStringLiteral("Delete Guides")));
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions()) menus.append(menu->text());
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Report", "View", "Help"}));
}

// The preview tab builds the template as it stands, changes included; a broken expression
// names its object and leads back to it instead.
TEST_F(ReportDesignerTest, PreviewShowsTheEditsAndRefusesABrokenExpression) {
    auto window = designer(Tfrm_ReportDesigner::Variant::MainProgram);
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    auto* variable = window->document().report()->items<ReportVariable>().value(0);
    // With a value for its group the template has no need of the choice dialog, so the preview is
    // built at once.
    window->document().setProperty({variable}, "value", event.groupId);
    // The title is found by its position among the texts, and the check of its wording below
    // guards against a template in which that position has shifted.
    auto* title = window->document().report()->findChildren<TextObject*>().value(3);
    ASSERT_EQ(title->text(), QStringLiteral("Ergebnisliste"));
    window->document().setProperty({title}, "text", QStringLiteral("Ergebnisliste (geändert)"));

    // Changing the tab builds the preview, and a failure switches back to tab 0. The index
    // therefore tells whether it worked.
    window->tabs()->setCurrentIndex(1);
    ASSERT_EQ(window->tabs()->currentIndex(), 1) << Dialogs::texts().join('\n').toStdString();
    ASSERT_TRUE(window->preview());
    EXPECT_TRUE(window->preview()->findNext(QStringLiteral("Ergebnisliste (geändert)")));
    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
        window->grab().save(QDir(keep).filePath(QStringLiteral("designer-preview.png")));

    window->tabs()->setCurrentIndex(0);
    // The operand after the plus sign is missing. The edit itself is accepted; the error appears
    // when the preview is built.
    window->document().setProperty({title}, "text", QStringLiteral("[T.Gruppe + ]"));
    window->tabs()->setCurrentIndex(1);
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    // A single record also shows that the first, successful preview raised no message.
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(Dialogs::texts()[0].startsWith(
        QStringLiteral("Fehler im Ausdruck (Text) von Text „[T.Gruppe + ]“ im Band „Berichtstitel“")))
        << Dialogs::texts()[0].toStdString();
    EXPECT_EQ(window->document().selection(), QList<ReportElement*>{title});
}

// Mouse and keyboard on the canvas: a click selects, a drag moves onto the grid, arrows move,
// Shift+arrows size, the font is changed in the text bar; all of it undoes.
TEST_F(ReportDesignerTest, MouseAndKeyboardEditsUndo) {
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    const QByteArray original = ReportXml::write(*window->document().report());
    DesignCanvas* canvas = window->canvas();
    auto* band = window->document().report()->items<ReportPage>()[0]->items<ReportBand>()[3];  // master data
    TextObject* name = nullptr;
    // Searched by content, so the test does not depend on the order of the columns in the band.
    for (ReportObject* object : band->items<ReportObject>())
        if (auto* text = qobject_cast<TextObject*>(object);
            text && text->text() == QStringLiteral("[T.Name]"))
            name = text;
    ASSERT_TRUE(name);

    // Positions are kept in millimetres on the sheet: the band's origin plus an offset inside the
    // band. toView() turns them into pixels of the viewport, where the mouse events arrive.
    const QPointF origin = canvas->bandOrigin(band);
    const QPoint inside = canvas->toView(origin + QPointF(30, 3)).toPoint();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(window->document().selection(), QList<ReportElement*>{name});
    EXPECT_EQ(window->inspector()->item(window->inspector()->rowOf(QStringLiteral("text")), 1)->text(),
              QStringLiteral("[T.Name]"));

    // Dragged 10.3 mm to the right: lands on the millimetre grid.
    const QPoint to = canvas->toView(origin + QPointF(40.3, 3)).toPoint();
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, inside);
    // The event is built by hand because a move reports no button of its own; the held left button
    // stands in the state of all buttons, and that makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, to, canvas->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &move);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(name->left(), 34);

    canvas->setFocus();
    // A plain arrow moves by a millimetre, from 34 to 35. With Shift the same keys change the
    // size, so the top stays at 0 while the height grows.
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(name->rect(), QRectF(35, 0, 45, 6.6));
    // With Ctrl the step is a tenth of a millimetre, from 35 to 34.9. The check allows for
    // rounding, as 0.1 has no exact binary form.
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(name->left(), 34.9);

    // The inspector reads numbers in German notation, so "12,5" becomes 12.5.
    window->inspector()->commitText(QStringLiteral("fontSize"), QStringLiteral("12,5"));
    EXPECT_EQ(name->fontSize(), 12.5);
    EXPECT_TRUE(name->style().isEmpty()) << "the style's font became the text's own";

    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
        window->grab().save(QDir(keep).filePath(QStringLiteral("designer.png")));

    QUndoStack* undo = window->document().undoStack();
    // Drag, right, Shift+down, Ctrl+left and the font size make five. The click that selected the
    // text is not a step, and neighbouring key presses are not merged.
    EXPECT_EQ(undo->count(), 5);
    while (undo->canUndo()) window->menuAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(ReportXml::write(*window->document().report()), original);
    EXPECT_FALSE(window->menuAction(QStringLiteral("Undo"))->isEnabled());
    EXPECT_TRUE(window->menuAction(QStringLiteral("Redo"))->isEnabled());
}

// A new column: a text object put into the master band with the insert tool gets an expression.
TEST_F(ReportDesignerTest, InsertToolPutsANewTextIntoTheBandClicked) {
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    DesignCanvas* canvas = window->canvas();
    auto* band = window->document().report()->items<ReportPage>()[0]->items<ReportBand>()[3];
    const int before = int(band->items<ReportObject>().size());
    canvas->setInsertTool(QStringLiteral("text"));
    // The click at (150.2, 0.4) mm within the band is rounded to the grid, giving (150, 0).
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {},
                      canvas->toView(canvas->bandOrigin(band) + QPointF(150.2, 0.4)).toPoint());
    ASSERT_EQ(band->items<ReportObject>().size(), before + 1);
    auto* added = qobject_cast<TextObject*>(band->items<ReportObject>().last());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->rect().topLeft(), QPointF(150, 0));
    // The tool serves for one object and then gives way to selecting again.
    EXPECT_TRUE(canvas->insertTool().isEmpty());
    // Works without a click in between, because the inserted text is what the inspector now shows.
    EXPECT_TRUE(window->inspector()->commitText(QStringLiteral("text"), QStringLiteral("[T.Jahrgang]")));
    EXPECT_EQ(added->text(), QStringLiteral("[T.Jahrgang]"));
    // "breit" is not a number: the commit returns false, and the message names the property by its
    // German caption instead of "width".
    EXPECT_FALSE(window->inspector()->commitText(QStringLiteral("width"), QStringLiteral("breit")));
    EXPECT_EQ(Dialogs::texts().value(0), QStringLiteral("„breit“ ist kein gültiger Wert für „Breite (mm)“."));
}

// A field dragged from the data tree and dropped on a band becomes a text there, selected, as one
// undo step. Off the bands the drag is refused and a drop does nothing. A double click still puts
// the field behind the objects of the selected band.
TEST_F(ReportDesignerTest, AFieldFromTheDataTreeIsDroppedOnABand) {
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    const QByteArray original = ReportXml::write(*window->document().report());
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("tree_Data"));
    tree->expandAll();
    // Several data sets may have a field called "Name"; the check of the parent below makes sure
    // that the one from "T" was found.
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QStringLiteral("Name"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    QTreeWidgetItem* field = found[0];
    ASSERT_EQ(field->parent()->text(0), QStringLiteral("T"));
    tree->setCurrentItem(field->parent());
    EXPECT_FALSE(tree->model()->mimeData({tree->currentIndex()})) << "a data set is not dragged";
    tree->setCurrentItem(field);
    // mimeData() hands its result over to the caller, so the test has to delete it. It must
    // outlive the drag events below, which merely point to it.
    const std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->currentIndex()}));
    ASSERT_TRUE(data);
    // The payload is the finished expression in brackets, under a type of the designer's own, so
    // the canvas need not know the data tree.
    EXPECT_EQ(data->data(DesignCanvas::kFieldMimeType), QByteArray("[T.Name]"));

    DesignCanvas* canvas = window->canvas();
    ReportPage* page = window->document().report()->items<ReportPage>()[0];
    ReportBand* header = page->items<ReportBand>()[0];
    QUndoStack* undo = window->document().undoStack();
    // Each drag enters the page first, as a real one does: the moves and the drop go to the
    // widget that took the entering drag.
    const auto enter = [&](const QPoint& at, const QMimeData* payload) {
        // Events are sent directly to the viewport and handled before sendEvent() returns, so
        // whether they were accepted can be read at once.
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &event);
        return event.isAccepted();
    };
    const auto dragOver = [&](const QPointF& sheet) {
        const QPoint at = canvas->toView(sheet).toPoint();
        enter(at, data.get());
        // Both actions are offered, but the canvas has to settle on a copy: after a move, Qt's
        // item view would take the dragged field out of the tree.
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };
    const auto drop = [&](const QPointF& sheet) {
        const QPoint at = canvas->toView(sheet).toPoint();
        enter(at, data.get());
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &event);
        return event.isAccepted();
    };
    // Chosen off the grid, so that the drop at (150.3, 12.2) has to land at (150, 12).
    const QPointF inHeader = canvas->bandOrigin(header) + QPointF(150.3, 12.2);
    const QPointF aboveThePage(60, -5);
    // On the paper and level with the header, but 5 mm left of the margin, where no band reaches.
    const QPointF besideTheHeader(page->marginLeft() - 5, inHeader.y());
    // The same characters as the real payload but as plain text, which shows that the type decides
    // and not the content.
    QMimeData plainText;
    plainText.setText(QStringLiteral("[T.Name]"));
    EXPECT_FALSE(enter(canvas->toView(inHeader).toPoint(), &plainText)) << "only fields are taken";
    EXPECT_TRUE(dragOver(inHeader));
    EXPECT_FALSE(dragOver(aboveThePage));
    EXPECT_FALSE(dragOver(besideTheHeader));
    EXPECT_FALSE(drop(aboveThePage));
    EXPECT_FALSE(drop(besideTheHeader));
    // Neither the refused drags nor the two drops outside the bands may leave a step behind.
    EXPECT_EQ(undo->count(), 0);

    ASSERT_TRUE(drop(inHeader));
    ASSERT_EQ(undo->count(), 1);
    auto* dropped = qobject_cast<TextObject*>(header->items<ReportObject>().last());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->text(), QStringLiteral("[T.Name]"));
    EXPECT_EQ(dropped->rect(), QRectF(150, 12, 30, 6)) << "on the millimetre grid";
    EXPECT_EQ(window->document().selection(), QList<ReportElement*>{dropped});
    window->menuAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(ReportXml::write(*window->document().report()), original);
    window->menuAction(QStringLiteral("Redo"))->trigger();
    // The pointer from before the undo is still good, as redo puts the same object back into the
    // header.
    EXPECT_EQ(dropped->parent(), header);

    // A double click carries no position, so the selected band decides where the field goes.
    window->document().select({header});
    emit tree->itemDoubleClicked(field, 0);
    ASSERT_EQ(undo->count(), 2);
    auto* added = qobject_cast<TextObject*>(header->items<ReportObject>().last());
    // Behind the band's widest object, which reaches the right margin: the new text stays inside it.
    const ReportPage* sheet = canvas->page();
    // The left edge is the printable width less the field's 30 mm. On an A4 sheet with margins of
    // 10 mm that would be 210 - 10 - 10 - 30 = 160.
    EXPECT_EQ(added->rect(),
              QRectF(sheet->sheetSize().width() - sheet->marginLeft() - sheet->marginRight() - 30, 0, 30, 6));
    EXPECT_EQ(added->text(), QStringLiteral("[T.Name]"));
    // Takes back the double click alone; the field dropped before it is the last object of the
    // band again.
    window->menuAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(header->items<ReportObject>().last(), dropped);
}

// Guides set on the ruler are edits of their page: undone like others, saved with the template,
// back after reopening, asked about when left unsaved, and never printed.
TEST_F(ReportDesignerTest, GuidesAreSavedWithTheirPage) {
    auto window = designer();
    const QString file = templatePath(QStringLiteral("ErgebnisGruppe.fr3"));
    ASSERT_TRUE(window->openTemplate(file));
    DesignCanvas* canvas = window->canvas();
    // Guides are measured from the left margin and not from the edge of the paper, so the clicks
    // below add it.
    const double margin = canvas->page()->marginLeft();
    // The ruler has no name to look it up by and is recognised among the canvas's direct children
    // by its tool tip.
    QWidget* ruler = nullptr;
    for (QWidget* child : canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->toolTip() == QStringLiteral("Klicken setzt eine Hilfslinie"))
            ruler = child;
    ASSERT_TRUE(ruler);
    // Hidden guides come back with a new one, and View › Guides says so.
    QAction* shown = window->menuAction(QStringLiteral("Guides"));
    shown->trigger();
    EXPECT_FALSE(canvas->guidesVisible());
    // Clicked from right to left and off the grid: 45.2 and 20.3 have to come out as 20 and 45,
    // rounded and in ascending order.
    for (double at : {45.2, 20.3})
        QTest::mouseClick(ruler, Qt::LeftButton, {},
                          QPoint(int(canvas->toView(QPointF(margin + at, 0)).x()), ruler->height() / 2));
    EXPECT_EQ(canvas->guides(), (QList<double>{20, 45}));
    EXPECT_TRUE(canvas->guidesVisible());
    EXPECT_TRUE(shown->isChecked());
    EXPECT_TRUE(window->document().isModified());
    // Undo follows the order of the clicks and not that of the list, so the guide at 20 goes and
    // the one at 45 stays.
    window->menuAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(canvas->guides(), QList<double>{45});
    window->menuAction(QStringLiteral("Redo"))->trigger();

    // Saved under another name, so that the template without guides remains for the comparison of
    // the printed pages at the end.
    const QString copy = path(QStringLiteral("Hilfslinien.fr3"));
    Dialogs::setNextAnswer(copy);
    ASSERT_TRUE(window->frxDesigner1SaveReport(true));
    window->menuAction(QStringLiteral("Delete Guides"))->trigger();
    EXPECT_TRUE(canvas->guides().isEmpty());
    // "No" throws the deletion away, so the guides read afterwards come from the saved file.
    Dialogs::setNextAnswer(QMessageBox::No);
    ASSERT_TRUE(window->openTemplate(copy));
    EXPECT_EQ(Dialogs::records().last().kind, Dialogs::Kind::Confirmation) << "deleting them was a change";
    EXPECT_EQ(canvas->guides(), (QList<double>{20, 45}));

    window->menuAction(QStringLiteral("New Page"))->trigger();
    // The new page becomes the one on the canvas, which is why the guides asked for next are its
    // own.
    EXPECT_NE(canvas->page(), window->document().report()->items<ReportPage>()[0]);
    EXPECT_TRUE(canvas->guides().isEmpty()) << "each page has its own";
    // The copy holds two guides and the original none, yet both must give the same pages.
    EXPECT_EQ(pages(copy, allVariables()), pages(file, allVariables()));
}

// Report › Data...: the SQL applied is one undo step; reopened after Undo the dialog shows the SQL
// as it was, after Redo the changed one.
TEST_F(ReportDesignerTest, ADataSetsSqlChangeUndoes) {
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    ReportDataSet* set = window->document().report()->items<ReportDataSet>()[0];
    const QString before = set->sql();
    const QString changed = QStringLiteral("select Bezeichnung from Veranstaltung");
    // Opens the dialog just to read it. The trigger returns once the dialog has closed, so the
    // text is there when the lambda returns it.
    const auto sqlShown = [&] {
        QString shown;
        closeNextModal([&](QWidget* dialog) { shown = dialog->findChild<QPlainTextEdit*>()->toPlainText(); });
        window->menuAction(QStringLiteral("Data..."))->trigger();
        return shown;
    };
    closeNextModal([&](QWidget* dialog) {
        dialog->findChild<QPlainTextEdit*>()->setPlainText(changed);
        // The buttons are told apart by caption. The new SQL reaches the data set with this click;
        // typing it into the editor is not enough.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("SQL übernehmen"))
                button->click();
    });
    window->menuAction(QStringLiteral("Data..."))->trigger();
    EXPECT_EQ(set->sql(), changed);
    EXPECT_EQ(window->document().undoStack()->count(), 1);

    // The data tree lists the fields of the SQL in force.
    const auto fieldsShown = [&] {
        // Walks down from the top of the tree on each call instead of keeping an item, since the
        // entries change with the SQL.
        QStringList fields;
        const QTreeWidgetItem* setItem =
            window->findChild<QTreeWidget*>(QStringLiteral("tree_Data"))->topLevelItem(0)->child(0);
        for (int i = 0; i < setItem->childCount(); ++i) fields << setItem->child(i)->text(0);
        return fields;
    };
    EXPECT_EQ(fieldsShown(), QStringList{QStringLiteral("Bezeichnung")});

    window->menuAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(set->sql(), before);
    EXPECT_EQ(sqlShown(), before);
    // "Untertitel" is a field of the old SQL that the changed one does not select, so its return
    // shows that the tree was read again after the undo.
    EXPECT_TRUE(fieldsShown().contains(QStringLiteral("Untertitel")));
    window->menuAction(QStringLiteral("Redo"))->trigger();
    EXPECT_EQ(set->sql(), changed);
    EXPECT_EQ(sqlShown(), changed);
    EXPECT_EQ(fieldsShown(), QStringList{QStringLiteral("Bezeichnung")});
}

TEST_F(ReportDesignerTest, ClosingWithChangesAsks) {
    auto window = designer();
    window->document().insertPage();
    // "Cancel" has to keep the window open with its changes, while "No" lets it close without
    // saving. Each attempt to close asks again, which makes two questions.
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    window->close();
    EXPECT_TRUE(window->isVisible());
    Dialogs::setNextAnswer(QMessageBox::No);
    window->close();
    // The window is still owned by the test after closing, so it can be asked whether it is
    // visible.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Dialogs::records().size(), 2);
}

// Vorlagenwerk reaches the database through the templates' alias and gives it up after reading
// fields or building the preview, so that the main program can start meanwhile.
TEST_F(ReportDesignerTest, StandaloneGivesTheDatabaseBack) {
    // The path has to be read before the data module stops, because the connection it comes from
    // is given up there.
    const QString file = dm().Db.path();
    stopDataModule();
    // A database that was never opened: the designer has to find its own way through the alias in
    // ads.ini.
    Database none;
    Tfrm_ReportDesigner window(Tfrm_ReportDesigner::Variant::Standalone, none, path());
    window.show();
    ASSERT_TRUE(window.openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    // The temporary connection is closed at the end of the statement, so the probe does not itself
    // block the designer.
    EXPECT_NO_THROW(Database().open(file));
    window.document().setProperty({window.document().report()->items<ReportVariable>()[0]}, "value",
                                  event.groupId);
    window.tabs()->setCurrentIndex(1);
    ASSERT_EQ(window.tabs()->currentIndex(), 1) << messages().join('\n').toStdString();
    // The second connection fails as long as the preview is shown; going back to the editing tab
    // must release the file.
    EXPECT_THROW(Database().open(file), SqlError) << "in use by the preview";
    window.tabs()->setCurrentIndex(0);
    EXPECT_NO_THROW(Database().open(file));
}

// Report › Data...: a new data set with its SQL, then its fields in the data tree; undone with
// the rest.
TEST_F(ReportDesignerTest, DataSetsAreAddedInTheirDialog) {
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    closeNextModal([](QWidget* dialog) {
        const auto buttons = dialog->findChildren<QPushButton*>();
        const auto button = [&](const QString& text) {
            return *std::find_if(buttons.begin(), buttons.end(),
                                 [&](QPushButton* b) { return b->text() == text; });
        };
        // The new data set has to exist before its SQL is typed, since the editor then belongs to
        // it and not to one of the template's own.
        button(QStringLiteral("Neu"))->click();
        dialog->findChild<QPlainTextEdit*>()->setPlainText(
            QStringLiteral("select Bezeichnung as Vereinsname from Verein"));
        button(QStringLiteral("SQL übernehmen"))->click();
        if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
            dialog->grab().save(QDir(keep).filePath(QStringLiteral("designer-data.png")));
    });
    window->menuAction(QStringLiteral("Data..."))->trigger();
    // The name was not entered anywhere; it is the one the dialog gives to the first new data set.
    ReportDataSet* added = window->document().report()->dataSet(QStringLiteral("Daten1"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->sql(), QStringLiteral("select Bezeichnung as Vereinsname from Verein"));
    EXPECT_EQ(window->document().report()->elements().indexOf(added), 3) << "behind the other data sets";
    const auto fields = window->findChild<QTreeWidget*>(QStringLiteral("tree_Data"))
                            ->findItems(QStringLiteral("Vereinsname"), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_FALSE(fields.isEmpty()) << "the new data set's field in the data tree";

    while (window->document().undoStack()->canUndo()) window->document().undoStack()->undo();
    EXPECT_FALSE(window->document().report()->dataSet(QStringLiteral("Daten1")));
}

// Find goes from text to text over all pages; Replace changes them all in one step.
TEST_F(ReportDesignerTest, FindAndReplace) {
    auto window = designer();
    ASSERT_TRUE(window->openTemplate(templatePath(QStringLiteral("ErgebnisGruppe.fr3"))));
    // Case is ignored and part of a text is enough, so this finds "[T.Wertung]" first and then the
    // text with "T.WertungAlle".
    Dialogs::setNextAnswer(QStringLiteral("t.wertung"));
    window->menuAction(QStringLiteral("Find"))->trigger();
    auto* first = qobject_cast<TextObject*>(window->document().selection().value(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("[T.Wertung]"));
    // Goes on from the selected text with the word entered before, so no answer is queued.
    window->menuAction(QStringLiteral("Find Next"))->trigger();
    auto* second = qobject_cast<TextObject*>(window->document().selection().value(0));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->text().contains(QStringLiteral("T.WertungAlle")));

    // The first answer is the word to look for, the second its replacement.
    Dialogs::setNextAnswer(QStringLiteral("Verein"));
    Dialogs::setNextAnswer(QStringLiteral("Club"));
    window->menuAction(QStringLiteral("Replace"))->trigger();
    EXPECT_EQ(Dialogs::texts().last(), QStringLiteral("Der Text wurde in 2 Objekt(en) ersetzt."));
    // Two objects were changed in one step, and the searches before it added none.
    EXPECT_EQ(window->document().undoStack()->count(), 1);
}

TEST_F(ReportDesignerTest, HelpOpensTheCompiledManualWhenThereIsOne) {
    auto window = designer();
    EXPECT_EQ(window->manualPath(), path(QStringLiteral("UserManual-GER.html")));
    writeFile(QStringLiteral("UserManual-GER.chm"), "ITSF");
    // The path is worked out on each call, so the same window finds a manual that was put there
    // after it opened.
    EXPECT_EQ(window->manualPath(), path(QStringLiteral("UserManual-GER.chm")));
}

// What the designer saves is what the program prints: a changed result list, saved in place,
// prints with the change.
TEST_F(ReportDesignerTest, ASavedChangeIsPrinted) {
    auto window = designer(Tfrm_ReportDesigner::Variant::MainProgram);
    const QString file = templatePath(QStringLiteral("ErgebnisGruppe.fr3"));
    ASSERT_TRUE(window->openTemplate(file));
    auto* title = window->document().report()->findChildren<TextObject*>().value(3);
    window->document().select({title});
    // A font property goes through setTextProperty(), while the wording below is an ordinary
    // property; both have to be in the file after saving.
    window->document().setTextProperty({title}, "italic", true);
    window->document().setProperty({title}, "text", QStringLiteral("Ergebnisliste der Buben"));
    // The template has a name, so it is written in place and no file dialog is expected.
    window->menuAction(QStringLiteral("Save"))->trigger();
    EXPECT_FALSE(window->document().isModified());
    // The pages come from an engine that loads the file itself, not from the open document. The
    // bar at the end makes sure that the text stops there.
    EXPECT_TRUE(pages(file, {{QStringLiteral("Gruppe_id"), event.groupId}})
                    .value(0)
                    .contains(QStringLiteral("Ergebnisliste der Buben|")));
}

TEST_F(ReportDesignerTest, CtrlAltROpensTheDesignerFromTheMainWindow) {
    Tfrm_Main main(dm());
    main.show();
    // Keys reach the window's shortcuts as they do at the keyboard: in the active window.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QString title;
    bool modal = false;
    // Registered before the key is pressed. The designer runs its own event loop, so the key press
    // returns after it has closed and both variables are filled by then.
    closeNextModal([&](QWidget* window) {
        title = window->windowTitle();
        // True only if the window is the designer and blocks the main window; another dialog
        // leaves it false.
        modal = qobject_cast<Tfrm_ReportDesigner*>(window) && window->isModal();
    });
    QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(title, QStringLiteral("Report-Designer"));
    EXPECT_TRUE(modal);
}

}  // namespace
