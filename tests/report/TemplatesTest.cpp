/*
 * Runs report templates through the report engine on an event in the test database and checks what
 * a reader would see. A test changes the data through SQL or builders, then calls run, which loads
 * a template, sets its variables and prepares the pages. Most checks read the prepared pages in
 * memory, through pageTexts for the wording and pageFaults for the layout; the first test exports
 * to PDF and reads the text back. The engine keeps one prepared report at a time, so the texts or
 * the reference from one run have to be used before the next run on that engine.
 */
#include "CompetitionBuilder.h"
#include "ReportTestSupport.h"
#include "data/EntryImport.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "platform/sql/Statement.h"
#include "scoring/GroupStatus.h"

#include <QDir>
#include <QFontMetricsF>
#include <QRegularExpression>

namespace {

// The two run overloads differ in where the variables come from: the first takes them from the
// caller, the second asks a TemplateCase to work them out from the fixture event.
class TemplatesTest : public ReportTest {
  protected:
    // Runs a template on the engine with the variables given.
    const PreparedReport& run(ReportEngine& engine, const QString& file, const QVariantMap& variables) {
        // The order matters: the template is loaded first, the variables are set on it, and only
        // then are the pages prepared from both.
        engine.loadFromFile(templatePath(file));
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine.setVariable(it.key(), it.value());
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void and
        // this one returns a reference. After a failure the caller carries on with whatever the
        // engine holds.
        EXPECT_TRUE(engine.prepareReport()) << engine.lastError().toStdString();
        return engine.prepared();
    }

    // Returns nothing, so callers fetch the pages from engine.prepared() themselves.
    void run(ReportEngine& engine, const TemplateCase& c) {
        engine.loadFromFile(templatePath(QString::fromUtf8(c.file)));
        const QVariantMap variables = c.variables(event);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine.setVariable(it.key(), it.value());
        // A failing ASSERT leaves only this helper, not the test that called it, so a caller that
        // needs pages has to check for them itself.
        ASSERT_TRUE(engine.prepareReport()) << engine.lastError().toStdString();
    }
};

// What a reader would see wrong on a page: a text that does not fit its box and does not end in
// "…", texts printed over each other, or anything outside the margins.
QStringList pageFaults(const PreparedPage& page, const ReportPage& def) {
    // Collects every fault instead of stopping at the first, so one failing run describes the
    // whole page. An empty list means the page passed.
    QStringList faults;
    // The printable area, grown by 0.01 on each side so that rounding does not count as a fault.
    // With margins of 10 on a page 210 wide it would run from 9.99 to 200.01: the left edge moves
    // out by 0.01 and the width gains 0.02.
    const QRectF area(def.marginLeft() - 0.01, def.marginTop() - 0.01,
                      page.size.width() - def.marginLeft() - def.marginRight() + 0.02,
                      page.size.height() - def.marginTop() - def.marginBottom() + 0.02);
    // Points into page.items, which is const here and does not change while the pointers are in
    // use.
    std::vector<const PagePrimitive*> texts;
    for (const PagePrimitive& item : page.items) {
        // A rectangle can have a negative width or height, and then left would lie beyond right.
        // Normalizing puts the edges in order before they are compared.
        const QRectF rect = item.rect.normalized();
        if (rect.left() < area.left() || rect.right() > area.right() || rect.top() < area.top() ||
            rect.bottom() > area.bottom())
            faults << QStringLiteral("outside the margins: %1 %2,%3 %4x%5")
                          .arg(item.text)
                          .arg(item.rect.x())
                          .arg(item.rect.y())
                          .arg(item.rect.width())
                          .arg(item.rect.height());
        // The margin check above covers items of every kind; the checks from here on need a text
        // to measure.
        if (item.kind != PagePrimitive::Text || item.text.isEmpty())
            continue;
        texts.push_back(&item);
        // The rectangle and padding are in millimetres and the font is measured in the engine's
        // finer units, so the width is converted after taking the padding off both sides.
        const double width = (item.rect.width() - 2 * item.padding) * kUnitsPerMm;
        // Measures the text in a box of the real width but practically endless height. A text
        // whose flags let it wrap grows downwards, and the resulting height shows how much room it
        // needs.
        const QSizeF size =
            QFontMetricsF(item.font).boundingRect(QRectF(0, 0, width, 1e7), item.flags, item.text).size();
        // One unit of slack in both directions absorbs the rounding of font metrics.
        const bool fits = size.width() <= width + 1 && size.height() <= item.rect.height() * kUnitsPerMm + 1;
        // A text ending in an ellipsis shows the reader that it was shortened, so it may be larger
        // than its box.
        if (!fits && !item.text.endsWith(QStringLiteral("…")))
            faults << QStringLiteral("cut: %1").arg(item.text);
        // Turns the smallest font size from points into millimetres (25.4 / 72) and then into
        // pixels. A size of 6 points, for example, is about 2.12 mm. Truncating and taking one off
        // leaves a pixel for rounding.
        if (item.font.pixelSize() < int(TextObject::kMinFontSize * 25.4 / 72 * kUnitsPerMm) - 1)
            faults << QStringLiteral("too small: %1").arg(item.text);
    }
    // Starting j after i compares each pair once and never a text with itself.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // Neighbouring boxes may share an edge, or overlap by a hair through rounding. Only an
            // overlap of more than 0.05 mm in both directions counts as printing over each other.
            const QRectF both = texts[i]->rect.intersected(texts[j]->rect);
            if (both.width() > 0.05 && both.height() > 0.05)
                faults << QStringLiteral("over each other: %1 | %2").arg(texts[i]->text, texts[j]->text);
        }
    return faults;
}

// Every shipped template runs on the fixture event, gives pages with the event's header and
// footer, and exports to a PDF whose text shows them. KW_REPORT_OUTPUT keeps the PDFs there, to
// look at them.
TEST_F(TemplatesTest, EveryTemplateRendersTheEventOnA4) {
    // One engine serves all templates in turn, so this also shows that nothing left from one
    // template disturbs the next.
    ReportEngine engine(dm().Db, path());
    // A fixed print time makes the "Gedruckt am" line predictable; the check below compares it to
    // the minute.
    engine.setPrintTime(QDateTime(QDate(2026, 5, 16), QTime(18, 30)));
    const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT");
    for (const TemplateCase& c : kTemplates) {
        SCOPED_TRACE(c.file);
        run(engine, c);
        // Stops here when the helper's own ASSERT failed or the template gave no pages, before
        // anything is exported.
        ASSERT_FALSE(engine.prepared().isEmpty());
        // Without the output folder each template overwrites the same out.pdf, which works because
        // its text is read before the next export. With the folder each PDF takes its template's
        // name, with .fr3 replaced by .pdf.
        const QString pdf = keep.isEmpty() ? path(QStringLiteral("out.pdf"))
                                           : QDir(keep).filePath(QString::fromUtf8(c.file).replace(
                                                 QStringLiteral(".fr3"), QStringLiteral(".pdf")));
        engine.pdfExport().fileName = pdf;
        engine.exportPdf();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("61. Gaupreisplatteln"))) << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Samstag, 16. Mai 2026 in Oberau")));
        EXPECT_TRUE(text.contains(QStringLiteral("Gedruckt am 16.05.2026 um 18:30 Uhr")));
        // The text particular to this template, taken from its case; the other lines checked here
        // are common to all of them.
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << text.left(1500).toStdString();
        // The total is left open because the number of pages differs between templates.
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von ")));
        EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("pts (A4)")));
    }
}

// Names as long as the database allows are never cut mid-word: each text wraps, shrinks or ends
// in "…", and nothing runs over its neighbour or off the page.
TEST_F(TemplatesTest, LongestNamesFitEveryTemplate) {
    // Changes the names in the database itself, so it has to come before the first run reads them.
    event.useLongestNames(dm().Db);
    ReportEngine engine(dm().Db, path());
    for (const TemplateCase& c : kTemplates) {
        SCOPED_TRACE(c.file);
        run(engine, c);
        // The margins come from the template's first page definition, and every prepared page is
        // measured against it. The pointer is fetched anew for each case because each run loads
        // another template.
        const ReportPage* def = engine.report()->items<ReportPage>().front();
        if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty()) {
            // The prefix keeps these PDFs from overwriting those of the test above, which go into
            // the same folder under the plain template names.
            engine.pdfExport().fileName = QDir(keep).filePath(
                QStringLiteral("lang-") +
                QString::fromUtf8(c.file).replace(QStringLiteral(".fr3"), QStringLiteral(".pdf")));
            engine.exportPdf();
        }
        // Looks at the prepared pages rather than the PDF, because only they still hold the box,
        // font and flags of each text.
        for (size_t p = 0; p < engine.prepared().pages.size(); ++p) {
            const QStringList faults = pageFaults(engine.prepared().pages[p], *def);
            EXPECT_TRUE(faults.isEmpty())
                << "page " << p + 1 << ": " << faults.join(QStringLiteral("\n")).toStdString();
        }
    }
    // Names and clubs in lists wrap rather than lose their end.
    run(engine, kTemplates[0]);
    // The first template is run again because the engine still holds the last one of the loop.
    QStringList texts;
    for (const PreparedPage& page : engine.prepared().pages)
        for (const PagePrimitive& item : page.items) texts << item.text;
    // Compares the length exactly as well as the start, so a name that lost its end or got an
    // ellipsis in place of several letters is not found.
    const auto whole = [&texts](const QString& start, int length) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QString& t) { return t.startsWith(start) && t.size() == length; });
    };
    EXPECT_TRUE(whole(QStringLiteral("Gebirgstrachten-Erhaltungsverein"), 70));
    EXPECT_TRUE(whole(QString(), 61));
}

// Keeps the order in which the items stand on the page. Tests that join the texts and look for a
// longer run of them depend on that order.
QStringList pageTexts(const PreparedPage& page) {
    QStringList texts;
    for (const PagePrimitive& item : page.items)
        if (item.kind == PagePrimitive::Text && !item.text.isEmpty())
            texts << item.text;
    return texts;
}

// The lists of all clubs run club by club: each club on pages of its own, counted "Seite 1 von 3"
// for that club, its heading again on every page it continues on, dancers without a club last.
TEST_F(TemplatesTest, PerClubListsCountTheirOwnPages) {
    // An event of its own, larger than the fixture's, so that clubs have enough dancers to fill
    // more than one page. The check on longest at the end makes sure of it.
    const EventFixture big = EventFixture::build(dm().Db, 10, 400);
    big.useLongestNames(dm().Db);
    ReportEngine engine(dm().Db, path());
    for (const char* file : {"StartlisteVereine.fr3", "GesamtErgebnisVereine.fr3"}) {
        SCOPED_TRACE(file);
        const PreparedReport& report =
            run(engine, QString::fromUtf8(file), {{QStringLiteral("Veranstaltung_id"), big.eventId}});
        if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty()) {
            engine.pdfExport().fileName =
                QDir(keep).filePath(QStringLiteral("gross-%1.pdf").arg(QString::fromUtf8(file)));
            engine.exportPdf();
        }
        // The outline has one entry for each club section. ASSERT, because back() below needs a
        // filled outline.
        ASSERT_EQ(report.outline.size(), 12u) << "eleven clubs and the dancers without one";
        EXPECT_EQ(report.outline.back().title, QStringLiteral("ohne Verein"));
        // Carries the page number due next across the whole report. A club of three pages followed
        // by a club of one has to give 1, 2, 3, 1.
        int expected = 1, longest = 0;
        for (size_t p = 0; p < report.pages.size(); ++p) {
            const QStringList texts = pageTexts(report.pages[p]);
            // The anchored pattern matches only a text that is the page count and nothing else.
            // With no match value(0) gives an empty string, both numbers become 0 and the
            // comparison below fails without a crash.
            const QString footer =
                texts.filter(QRegularExpression(QStringLiteral("^Seite \\d+ von \\d+$"))).value(0);
            // Splits at the spaces, counting from 0: in "Seite 2 von 3" part 1 is the page and
            // part 3 the club's total.
            const int page = footer.section(QLatin1Char(' '), 1, 1).toInt();
            const int of = footer.section(QLatin1Char(' '), 3, 3).toInt();
            EXPECT_EQ(page, expected) << "page " << p + 1;
            longest = std::max(longest, of);
            // Once a club's last page is reached the count has to start again at 1. Otherwise the
            // next page is one higher.
            expected = page == of ? 1 : page + 1;
            // A club's first page starts with its heading, the others repeat it.
            const auto club = std::find_if(report.outline.begin(), report.outline.end(),
                                           [&](const OutlineEntry& e) { return e.page == int(p); });
            // Outline entries hold page indexes from 0, as p does. A page counted as 1 must be the
            // target of an entry; any other page must carry exactly one continued heading.
            if (page == 1)
                EXPECT_NE(club, report.outline.end()) << "page " << p + 1;
            else
                EXPECT_EQ(texts.filter(QStringLiteral(" (Fortsetzung)")).size(), 1) << "page " << p + 1;
        }
        // Without a club of at least two pages the checks for continued headings would never have
        // run.
        EXPECT_GE(longest, 2);
    }
}

// Small things a reader notices: the medal table ranks as it sorts, an unscored group has empty
// places, an empty group still shows its name, a withdrawn dancer is marked on the judges' list.
TEST_F(TemplatesTest, RanksPlacesEmptyGroupsAndWithdrawnDancers) {
    ReportEngine engine(dm().Db, path());
    const QString eventId = QString::number(event.eventId);
    // Empties the table first, so that the ranks below depend on the inserted rows alone.
    dm().Db.exec(QStringLiteral("delete from tmpMedallienspiegel"));
    // Gives every club 3 points in one of two ways. Where id % 3 is 1 the club gets no first place
    // but one second and one third; all others get a single first place. Points alone therefore
    // cannot separate them, only the number of first places can.
    dm().Db.exec(
        QStringLiteral("insert into tmpMedallienspiegel (Veranstaltung_id, Verein_id, Platz1, Platz2, "
                       "Platz3, Anzahl, Punkte) select %1, id, case when id % 3 = 1 then 0 else 1 end, "
                       "case when id % 3 = 1 then 1 else 0 end, case when id % 3 = 1 then 1 else 0 end, "
                       "0, 3 from Verein")
            .arg(eventId));
    const PreparedReport& medals =
        run(engine, QStringLiteral("Sonderliste.fr3"), {{QStringLiteral("Veranstaltung_id"), event.eventId}});
    QStringList ranks;
    // The prepared table also holds rows that are not records, such as headings. Only record rows
    // carry a rank, in their first cell.
    for (const TableRow& row : medals.table)
        if (row.record)
            ranks << row.cells.front().text;
    ASSERT_GT(ranks.size(), 3);
    EXPECT_EQ(ranks.first(), QStringLiteral("1."));
    // Eight clubs are equal in every column and share rank 1. The next rank counts the clubs
    // ahead, 8 + 1 = 9, and is not 2.
    EXPECT_EQ(ranks.count(QStringLiteral("1.")), 8)
        << "equal in every column: " << ranks.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ranks.last(), QStringLiteral("9.")) << "equal points, fewer first places";

    // A group without places is what a list shows before scoring.
    dm().Db.exec(QStringLiteral("update Teilnehmer set Platz=NULL where Gruppe_id=%1").arg(event.groupId));
    const PreparedReport& unscored =
        run(engine, QStringLiteral("ErgebnisGruppe.fr3"), {{QStringLiteral("Gruppe_id"), event.groupId}});
    // A place prints with a dot behind it, so a missing one could leave a lone dot. The list's
    // contains compares whole texts, so "1." would not match here.
    EXPECT_FALSE(pageTexts(unscored.pages.front()).contains(QStringLiteral(".")));

    dm().Db.exec(
        QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort, Durchgaenge) values "
                       "('Leere Gruppe', %1, 99, 1)")
            .arg(eventId));
    // The id of the group just inserted, read before any other statement runs. The same variables
    // serve both templates below.
    const QVariantMap empty{{QStringLiteral("Gruppe_id"), dm().Db.lastInsertId()},
                            {QStringLiteral("Durchgang"), 1}};
    EXPECT_TRUE(pageTexts(run(engine, QStringLiteral("ErgebnisGruppe.fr3"), empty).pages.front())
                    .contains(QStringLiteral("Leere Gruppe")));
    const QStringList start =
        pageTexts(run(engine, QStringLiteral("StartlisteGruppe.fr3"), empty).pages.front());
    EXPECT_TRUE(start.contains(QStringLiteral("Leere Gruppe")));
    EXPECT_TRUE(start.contains(QStringLiteral("0 Teilnehmer")));

    dm().Db.exec(
        QStringLiteral("update Teilnehmer set Abgesagt=True where Gruppe_id=%1 and Nr=3").arg(event.groupId));
    const PreparedReport& marks = run(engine, QStringLiteral("RichterWertungenAlleGruppen.fr3"),
                                      {{QStringLiteral("Veranstaltung_id"), event.eventId}});
    // The withdrawn dancer has one row for each of the group's two rounds, and each of them has to
    // carry the mark.
    EXPECT_EQ(pageTexts(marks.pages.front()).count(QStringLiteral("abgesagt")), 2) << "both rounds";
}

// A result list says when a group's result is provisional, corrected or not scored yet, and its
// tie-break column shows each repetition's result; the journal lists the corrections.
TEST_F(TemplatesTest, ResultListsSayWhenTheyAreNotFinal) {
    ReportEngine engine(dm().Db, path());
    const QVariantMap group{{QStringLiteral("Gruppe_id"), event.groupId}};
    // Printed before any mark is touched, as the comparison for the later steps: both repetition
    // results are there and no note about a provisional result.
    const QStringList decided =
        pageTexts(run(engine, QStringLiteral("ErgebnisGruppe.fr3"), group).pages.front());
    EXPECT_TRUE(decided.contains(QStringLiteral("25,9")) && decided.contains(QStringLiteral("25,4")));
    EXPECT_FALSE(decided.contains(QStringLiteral("Vorläufiges Ergebnis")));

    // A mark that was never entered.
    const int mark = scalar(QStringLiteral("select min(w.id) from Wertung w, Teilnehmer t where "
                                           "w.Teilnehmer_id=t.id and t.Gruppe_id=%1")
                                .arg(event.groupId))
                         .toInt();
    // Kept so that the same mark can be entered again below, and so that the journal can be
    // checked for the old and the new value.
    const double value =
        scalar(QStringLiteral("select Wertung from Wertung where id=%1").arg(mark)).toDouble();
    // Zero is how a mark that was not entered is stored. The direct update changes only the mark,
    // so the note is stored in a separate step before printing.
    exec(QStringLiteral("update Wertung set Wertung=0 where id=%1").arg(mark));
    storeResultNote(dm(), event.groupId);
    EXPECT_TRUE(pageTexts(run(engine, QStringLiteral("ErgebnisGruppe.fr3"), group).pages.front())
                    .contains(QStringLiteral("Vorläufiges Ergebnis")));

    // Entered, evaluated, then corrected: a corrected version.
    MarkRows(dm()).storeMark(mark, value);
    // The evaluation between the two entries makes the difference: the first storeMark fills a
    // gap, while those after it change a result that was already evaluated and so count as
    // corrections.
    dm().procAuswertung(event.groupId);
    MarkRows(dm()).storeMark(mark, value + 0.5);
    MarkRows(dm()).storeMark(mark + 1, 4.2);  // two corrections
    // Evaluates again, so that the list is printed from the corrected marks.
    dm().procAuswertung(event.groupId);
    const QStringList corrected =
        pageTexts(run(engine, QStringLiteral("ErgebnisGruppe.fr3"), group).pages.front());
    // Two corrections still give a single note. Its time is that of the test run, so only the form
    // of date and time is compared, and the pattern is tied to the end of the text.
    EXPECT_EQ(corrected
                  .filter(QRegularExpression(
                      QStringLiteral("Berichtigte Fassung vom \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")))
                  .size(),
              1)
        << corrected.join(QLatin1Char('|')).toStdString();
    // Copies the texts out of the report, so the list stays valid when the engine runs another
    // template below.
    const QStringList journal =
        pageTexts(run(engine, QStringLiteral("Änderungsprotokoll.fr3"),
                      {{QStringLiteral("Veranstaltung_id"), event.eventId}, {QStringLiteral("Gruppe_id"), 0}})
                      .pages.front());
    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty()) {
        engine.pdfExport().fileName =
            QDir(keep).filePath(QStringLiteral("berichtigt-Änderungsprotokoll.pdf"));
        engine.exportPdf();
        // The engine holds the journal at this point, so the result list has to be prepared again
        // before it can be exported.
        run(engine, QStringLiteral("ErgebnisGruppe.fr3"), group);
        engine.pdfExport().fileName = QDir(keep).filePath(QStringLiteral("berichtigt-ErgebnisGruppe.pdf"));
        engine.exportPdf();
    }
    // The journal prints marks with a decimal comma and one decimal place: 4.5 would appear as
    // "4,5". Both the value before the correction and the one after it must be there.
    EXPECT_TRUE(journal.contains(QLocale(QLocale::German).toString(value, 'f', 1)));
    EXPECT_TRUE(journal.contains(QLocale(QLocale::German).toString(value + 0.5, 'f', 1)));
    EXPECT_TRUE(journal.contains(QStringLiteral("4,2")));
    EXPECT_GE(journal.count(QStringLiteral("Wertung")), 3) << "the column title and two corrections";

    // A group without marks is not scored yet: no list of empty places.
    CompetitionBuilder build(dm().Db);
    // The group gets a dancer but no marks.
    const int unscored = build.group(event.eventId, QStringLiteral("Nachzügler"));
    build.dancer(unscored, 1, QStringLiteral("Zwickl"), QStringLiteral("Vroni"), event.clubId);
    // Stores the notes for all groups of the event, because the overall result covers them all,
    // the new group included.
    storeResultNotes(dm(), event.eventId);
    const PreparedReport& overall = run(engine, QStringLiteral("GesamtErgebnis.fr3"),
                                        {{QStringLiteral("Veranstaltung_id"), event.eventId}});
    // Gathers the texts of all pages, as the new group may stand on any of them.
    QStringList all;
    for (const PreparedPage& page : overall.pages) all << pageTexts(page);
    EXPECT_TRUE(all.contains(QStringLiteral("noch nicht gewertet")));
    // The filter also finds the name inside a longer text, so the dancer may not appear in any
    // form.
    EXPECT_FALSE(all.filter(QStringLiteral("Zwickl")).size() > 0);
}

// A judge's sheet holds a group of 28 on one page, rows high enough to write a mark, even under
// an event title that wraps. A longer group runs over pages counted for each judge's sheet.
TEST_F(TemplatesTest, JudgesSheetsFitAGroupAndCountTheirOwnPages) {
    const EventFixture group = EventFixture::build(dm().Db, 1, 28);
    group.useLongestNames(dm().Db);
    ReportEngine engine(dm().Db, path());
    for (const char* file : {"PreisrichterWertung.fr3", "PreisrichterWertung2.fr3"}) {
        const PreparedReport& sheets =
            run(engine, QString::fromUtf8(file),
                {{QStringLiteral("Gruppe_id"), group.groupId}, {QStringLiteral("Durchgang"), 1}});
        // The count checks the fit as well: with seven judges, a single sheet running over to a
        // second page would give more than 7.
        EXPECT_EQ(sheets.pages.size(), 7u) << file << ": one page for each of seven judges";
    }

    const EventFixture large = EventFixture::build(dm().Db, 1, 40);
    const PreparedReport& sheets =
        run(engine, QStringLiteral("PreisrichterWertung.fr3"),
            {{QStringLiteral("Gruppe_id"), large.groupId}, {QStringLiteral("Durchgang"), 1}});
    // ASSERT, because the loop below relies on the pages coming in pairs.
    ASSERT_EQ(sheets.pages.size(), 10u) << "two pages for each of five judges";
    // Page indexes 0, 1, 2, 3 have to read 1, 2, 1, 2. The total is 2, that of one judge's sheet,
    // and not the 10 of the whole report.
    for (size_t p = 0; p < sheets.pages.size(); ++p)
        EXPECT_TRUE(pageTexts(sheets.pages[p]).contains(QStringLiteral("Seite %1 von 2").arg(p % 2 + 1)))
            << "page " << p + 1;
}

// What is kept together stays on one page however high its rows grow: on the list of all marks a
// participant's rounds, on the overall result a group, with clubs whose names wrap to two lines.
TEST_F(TemplatesTest, KeptTogetherRowsCountTheirWrappedHeight) {
    const EventFixture big = EventFixture::build(dm().Db, 8, 240);
    // Gives every club a name long enough to wrap, so rows come out higher than a single line. A
    // layout that counted only single lines would break pages in the wrong place.
    dm().Db.exec(
        QStringLiteral("update Verein set Bezeichnung='Trachtenverein Almrausch Flintsbach am Inn e.V.'"));
    ReportEngine engine(dm().Db, path());
    const PreparedReport& marks = run(engine, QStringLiteral("RichterWertungenAlleGruppen.fr3"),
                                      {{QStringLiteral("Veranstaltung_id"), big.eventId}});
    // The rule can only be broken at a page break, so the report needs several of them.
    ASSERT_GT(marks.pages.size(), 3u);
    for (size_t p = 0; p < marks.pages.size(); ++p) {
        // The round column of the first record on the page.
        double firstTop = 1e9;
        QString firstRound;
        // Finds the round column by its left edge, 15 + 121 = 136 mm from the edge of the page,
        // leaves out the column title "Dg." and keeps the highest text that remains.
        for (const PagePrimitive& item : marks.pages[p].items)
            if (item.kind == PagePrimitive::Text && std::abs(item.rect.left() - (15 + 121)) < 0.01 &&
                item.rect.top() < firstTop && item.text != QLatin1String("Dg.") && !item.text.isEmpty()) {
                firstTop = item.rect.top();
                firstRound = item.text;
            }
        // A page that began with round 2 would have torn a participant's rounds apart.
        EXPECT_EQ(firstRound, QStringLiteral("1")) << "page " << p + 1;
    }

    const EventFixture small = EventFixture::build(dm().Db, 10, 120);
    // Repeated because the second event was built after the first update, and clubs that came with
    // it should have the long name too.
    dm().Db.exec(
        QStringLiteral("update Verein set Bezeichnung='Trachtenverein Almrausch Flintsbach am Inn e.V.'"));
    const PreparedReport& result = run(engine, QStringLiteral("GesamtErgebnis.fr3"),
                                       {{QStringLiteral("Veranstaltung_id"), small.eventId}});
    ASSERT_GT(result.pages.size(), 3u);
    for (const OutlineEntry& group : result.outline) {
        int pages = 0;
        // Adds 1 for each page that shows the group's title as a text of its own. A group whose
        // heading came again on a following page would count 2.
        for (const PreparedPage& page : result.pages) pages += pageTexts(page).contains(group.title);
        EXPECT_EQ(pages, 1) << group.title.toStdString();
    }
}

// The page header of every list: a long event title wraps at its own size and pushes the lines
// below it down; an event without an organiser leaves the organiser out.
TEST_F(TemplatesTest, PageHeaderWrapsTheTitleAndLeavesOutAMissingOrganiser) {
    // The title is longer than the column's 50 characters, which the program's edit field keeps to;
    // only the file stores more.
    if (testsRunOnServer())
        GTEST_SKIP() << "the server holds Bezeichnung to its 50 characters";
    const QString title = QStringLiteral(
        "62. Gaupreisplatteln des Inngaus mit Jubiläumsfeier zum 125-jährigen Bestehen des "
        "Gebirgstrachten-Erhaltungsvereins");
    // Takes away the organiser in the same step as it sets the long title, so each template below
    // faces both cases at once.
    Statement rename(dm().Db,
                     QStringLiteral("update Veranstaltung set Bezeichnung=?, Verein_id=NULL where id=?"));
    rename.bind(1, title);
    rename.bind(2, event.eventId);
    rename.exec();
    ReportEngine engine(dm().Db, path());
    for (const TemplateCase& c : kTemplates) {
        SCOPED_TRACE(c.file);
        run(engine, c);
        const PreparedPage& page = engine.prepared().pages.front();
        // Looks for the title as one complete text, so a shortened title is not found. The ASSERT
        // after it protects the item, which is used next.
        const auto item = std::find_if(page.items.begin(), page.items.end(),
                                       [&](const PagePrimitive& p) { return p.text == title; });
        ASSERT_NE(item, page.items.end());
        // Equal to the size of the title font, which shows that the long title wrapped and was not
        // shrunk to fit.
        EXPECT_EQ(item->font.pixelSize(), reportFont(QString(), 15, true, false).pixelSize());
        EXPECT_GT(item->rect.height(), 12) << "two lines";
        // The whole text has to be equal, so anything left over from the missing organiser in this
        // line would fail the check. Finding it also shows that the line is still printed below
        // the higher title.
        EXPECT_TRUE(pageTexts(page).contains(QStringLiteral("Samstag, 16. Mai 2026 in Oberau")));
        EXPECT_TRUE(pageFaults(page, *engine.report()->items<ReportPage>().front()).isEmpty());
        if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty()) {
            engine.pdfExport().fileName = QDir(keep).filePath(
                QStringLiteral("titel-") +
                QString::fromUtf8(c.file).replace(QStringLiteral(".fr3"), QStringLiteral(".pdf")));
            engine.exportPdf();
        }
    }
    // The fee letter is run once more by itself, still without an organiser. Its closing line must
    // stand as a text of its own, with nothing added.
    const QStringList fees =
        pageTexts(run(engine, QStringLiteral("Beiträge_Verein.fr3"), clubVars(event)).pages.front());
    EXPECT_TRUE(fees.contains(QStringLiteral("Vielen Dank")));
}

// A club's list of its dancers reads as a German reader looks names up: case-blind, an umlaut
// with its base letter.
TEST_F(TemplatesTest, NamesPrintInGermanOrder) {
    CompetitionBuilder build(dm().Db);
    const int club = build.club(QStringLiteral("Bergen"), QStringLiteral("D'Hochfellner"));
    const int eventId =
        build.event(QStringLiteral("Frühjahrsplatteln"), QDate(2026, 4, 12), QStringLiteral("Bergen"), club);
    const int group = build.group(eventId, QStringLiteral("Buam"));
    // Start numbers follow the order of entry, which is not alphabetical, so a list sorted by
    // number or by id would fail. So would one sorted by character code, which puts "huber" behind
    // "Zeller" and the umlauts last.
    int nr = 0;
    for (const char* surname : {"Zeller", "huber", "Öttl", "Adler", "Ähm", "Neu"})
        build.dancer(group, ++nr, QString::fromUtf8(surname), QStringLiteral("Sepp"), club);
    ReportEngine engine(dm().Db, path());
    const PreparedReport& report =
        run(engine, QStringLiteral("Meldeliste_Verein.fr3"),
            {{QStringLiteral("Veranstaltung_id"), eventId}, {QStringLiteral("Verein_id"), club}});
    QStringList names;
    // Every dancer has the first name Sepp, which prints before the surname. That picks the names
    // out from headings and other texts, and cutting five characters, "Sepp" and the space, leaves
    // the surname.
    for (const QString& text : pageTexts(report.pages.front()))
        if (text.startsWith(QStringLiteral("Sepp ")))
            names << text.mid(5);
    EXPECT_EQ(names.join(QStringLiteral(", ")), QStringLiteral("Adler, Ähm, huber, Neu, Öttl, Zeller"));
}

// The confirmation for a club: the dancers its forms entered, then the rows refused with their
// place in the form; a form read twice lists nobody twice.
TEST_F(TemplatesTest, TheConfirmationListsWhatTheClubsFormsBrought) {
    CompetitionBuilder build(dm().Db);
    const int club = build.club(QStringLiteral("Ruhpolding"), QStringLiteral("GTEV"));
    const int event =
        build.event(QStringLiteral("Gaupreisplatteln"), QDate(2027, 5, 1), QStringLiteral("Inzell"), club);
    // The club takes part in the event, and the event has only the group "Buam". The row for
    // "Jugend" below therefore names a group that does not exist and is refused.
    build.eventClub(event, club);
    build.group(event, QStringLiteral("Buam"));
    // Builds one line of a form. Only line, surname and group vary; the line number comes back in
    // the remark on a refused row.
    const auto row = [](int line, const char* surname, const char* group) {
        EntryRow entry;
        entry.file = QStringLiteral("meldung.xlsx");
        entry.line = line;
        entry.surname = QString::fromUtf8(surname);
        entry.firstName = QStringLiteral("Sepp");
        entry.year = 2011;
        entry.group = QString::fromUtf8(group);
        return entry;
    };
    EntryImport import(dm().Db, event, club);
    // Applies the same two rows twice, as when a form is read again. The second pass must not add
    // a second line to either part of the confirmation.
    for (int time = 0; time < 2; ++time)
        import.apply(import.preview({row(7, "Huber", "Buam"), row(8, "Maier", "Jugend")}));

    ReportEngine engine(dm().Db, path());
    const PreparedReport& report =
        run(engine, QStringLiteral("Meldungen_Verein.fr3"),
            {{QStringLiteral("Veranstaltung_id"), event}, {QStringLiteral("Verein_id"), club}});
    ASSERT_EQ(report.pages.size(), 1u);
    const QStringList texts = pageTexts(report.pages.front());
    // The rows carry the day they were read in, which is the day of the test run.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Joined into one string, so that the expected texts must follow each other directly. "Zeilen:
    // 1" right behind a single row shows that nobody is listed twice.
    const QString all = texts.join('|');
    for (const QString& expected :
         {QStringLiteral("Meldungen – GTEV|Eingetragen|Name|Jahrgang|Gruppe|Eingang|Ergebnis|Bemerkung|Huber "
                         "Sepp|2011|Buam|") +
              today + QStringLiteral("|gemeldet|neue Person|Zeilen: 1"),
          QStringLiteral(
              "Nicht eingetragen|Name|Jahrgang|Gruppe|Eingang|Ergebnis|Bemerkung|Maier Sepp|2011|Jugend|") +
              today +
              QStringLiteral("|abgelehnt|Zeile 8 in meldung.xlsx: Die Gruppe „Jugend“ gibt es bei der "
                             "Veranstaltung nicht.|Zeilen: 1")})
        EXPECT_TRUE(all.contains(expected)) << all.toStdString();
}

}  // namespace
