/*
 * Tests the window in which the participants of a group get their start numbers: drawing, moving
 * to the front, closing gaps, removing, typing by hand and the checks on closing. A test writes
 * its rows with participants(), then calls open(), and only then uses frm(), mark() or draw(). The
 * window works on the dataset tbl_TeilnehmerNr, while numbers() asks the database directly, so
 * what was stored is compared apart from what the list shows. Dialogs runs from a script: answers
 * are queued before the action that asks, and the texts are looked at afterwards.
 */
#include "ProgramFolderFixture.h"
#include "admin/u_Nummern.h"
#include "data/u_dm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Default-constructed, so isNull() is true and participants() writes NULL for it.
const QVariant kNone;  // a participant without a number

// One group (id 1) of participants with the given numbers, in the order of their record ids; each
// has a person of its own in a club of Ruhpolding.
class NummernTest : public ProgramFolderTest {
  protected:
    NummernTest() {
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::startScript();
        startDataModule();
        exec("insert into Verein (id, Ort, Bezeichnung) values (1, 'Ruhpolding', 'GTEV D''Miesenbacher')");
        exec("insert into Veranstaltung (id, Bezeichnung) values (1, 'Gaupreisplatteln')");
        exec(
            "insert into Gruppe (id, Bezeichnung, Veranstaltung_id) values (1, 'Buam', 1), (2, 'Dirndl', 1)");
    }
    // Hidden and not closed, because a group with invalid numbers refuses to close. The window
    // goes before the script stops and before the base class is torn down, as it holds a reference
    // to the data module.
    ~NummernTest() override {
        if (m_frm)
            m_frm->hide();
        m_frm.reset();
        Dialogs::stopScript();
    }

    // Place in the list, person id and participant id agree, counting from 1: {2, 1, kNone} gives
    // Sepp1 the number 2, Sepp2 the number 1 and Sepp3 none. The ids start over on each call, so a
    // test that calls it twice has to empty both tables first.
    void participants(const QVariantList& numbers) {
        for (int i = 0; i < numbers.size(); ++i) {
            exec(QStringLiteral("insert into Person (id, Nachname, Vorname, Verein_id) values (%1, 'Huber', "
                                "'Sepp%1', 1)")
                     .arg(i + 1));
            exec(QStringLiteral("insert into Teilnehmer (id, Person_id, Gruppe_id, Nr, Abgesagt) values "
                                "(%1, %1, 1, %2, %3)")
                     .arg(i + 1)
                     .arg(numbers[i].isNull() ? QStringLiteral("NULL") : numbers[i].toString())
                     .arg(i == 1 ? 1 : 0));  // the second one has withdrawn
        }
        // The rows were inserted by SQL, past the dataset, which has to read them anew.
        dm().tbl_Person.refresh();
    }
    // The numbers of group 1 by record id, "-" for none.
    QString numbers() {
        // The order by stands in the inner query so that the numbers are joined by id and not by
        // value; COALESCE is needed because group_concat would leave out a NULL.
        return scalar(
                   "select group_concat(n, ',') from (select COALESCE(Nr, '-') as n from Teilnehmer "
                   "where Gruppe_id=1 order by id)")
            .toString();
    }
    // Opens the window as the main window does.
    Tfrm_Nummern& open() {
        // A window from an earlier call is destroyed by this assignment, after the new one has
        // been constructed. Filter, order and count are then set before the window is shown.
        m_frm = std::make_unique<Tfrm_Nummern>(dm(), 1);
        dm().tbl_TeilnehmerNr.setFilter("Gruppe_id=1");
        dm().tbl_TeilnehmerNr.setIndexName("Nr");
        m_frm->iAnz = scalar("select Count(*) from Teilnehmer where Gruppe_id=1").toInt();
        m_frm->show();
        return *m_frm;
    }
    // Valid only after open(); before that there is no window to refer to.
    Tfrm_Nummern& frm() { return *m_frm; }
    // Selects the participant with that number in the list.
    void mark(int nr) { ASSERT_TRUE(dm().tbl_TeilnehmerNr.locate({"Nr"}, {nr})); }
    // Queues one Yes for the one question a draw asks, so it has to be queued again for the next
    // draw.
    void draw() {
        Dialogs::setNextAnswer(QMessageBox::Yes);
        frm().procDrawNumbers();
    }

  private:
    std::unique_ptr<Tfrm_Nummern> m_frm;
};

TEST_F(NummernTest, WindowShowsClubNameAndNumberWithoutTitlesAndIsAsHighAsTheGroupNeeds) {
    participants({2, 1, kNone});
    open();
    EXPECT_EQ(frm().windowTitle(), QStringLiteral("Nummern vergeben"));
    EXPECT_EQ(frm().findChild<QLabel*>("lbl_Anzahl")->text(), QStringLiteral("Anzahl Gruppe: 3"));
    // 183 pixels at 96 dpi, growing with the resolution: 366 at 192 dpi.
    EXPECT_EQ(frm().height(), qRound((141 + 21 * 2) * frm().logicalDpiY() / 96.0));

    auto* grid = frm().findChild<DataGrid*>("grd_Nummern");
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
    ASSERT_EQ(grid->model()->rowCount(), 3);
    ASSERT_EQ(grid->model()->columnCount(), 3);
    // Ordered by number, the one without a number first; the club shows its place.
    EXPECT_EQ(grid->displayText(0, "Nr"), QString());
    EXPECT_EQ(grid->displayText(1, "Verein"), QStringLiteral("Ruhpolding"));
    EXPECT_EQ(grid->displayText(1, "Name"), QStringLiteral("Huber Sepp2"));
    EXPECT_EQ(grid->displayText(1, "Nr"), QStringLiteral("1"));

    // Compared as a whole list, so an additional button or a different order fails as well.
    QStringList hints;
    for (auto* b : frm().findChildren<QToolButton*>()) hints << b->toolTip();
    EXPECT_EQ(hints, QStringList({"Nummern auslosen", "Nachrücken nach Lücke", "Teilnehmer an erste Stelle",
                                  "alle Nummern wieder entfernen"}));
}

TEST_F(NummernTest, DrawGivesEveryoneANumberOfAFreshPermutation) {
    // Starts with 3 given twice and 10 missing, so a draw that merely shuffled the old numbers
    // would fail.
    participants({1, 2, 3, 4, 5, 6, 7, 8, 9, 3});
    open();
    frm().procDrawNumbers();  // answered No
    EXPECT_EQ(numbers(), QStringLiteral("1,2,3,4,5,6,7,8,9,3"));
    EXPECT_EQ(Dialogs::texts(), QStringList({"Wollen Sie wirklich die Nummern auslosen? (Bestehende \r\n"
                                             "Nummern werden überschrieben)"}));

    draw();
    const QString first = numbers();
    draw();
    const QString second = numbers();
    // Once sorted, ten participants must hold exactly 1 to 10; a number given twice or left out
    // shows up here.
    for (const QString& drawn : {first, second}) {
        QList<int> sorted;
        for (const QString& n : drawn.split(',')) sorted << n.toInt();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << drawn.toStdString();
    }
    EXPECT_NE(first, second);  // equal only once in 10! draws
    // The list is ordered by number again.
    EXPECT_EQ(dm().tbl_TeilnehmerNr.indexName(), QStringLiteral("Nr"));
    EXPECT_EQ(dm().tbl_TeilnehmerNr.valueAt(0, "Nr").toInt(), 1);
    frm().done(QDialog::Accepted);
    EXPECT_FALSE(frm().isVisible());
}

TEST_F(NummernTest, EveryOrderOfThreeComesUpInRepeatedDraws) {
    participants({kNone, kNone, kNone});
    open();
    QSet<QString> orders;
    // Three participants have six orders. If these are equally likely, the chance that 120 draws
    // miss one is about two in a billion.
    for (int i = 0; i < 120; ++i) {
        draw();
        orders.insert(numbers());
    }
    EXPECT_EQ(orders.size(), 6);
}

TEST_F(NummernTest, OneParticipantDrawsNumberOneAndMayClose) {
    participants({kNone});
    open();
    draw();
    EXPECT_EQ(numbers(), QStringLiteral("1"));
    frm().done(QDialog::Accepted);
    EXPECT_FALSE(frm().isVisible());
}

// The marked participant gets 1 and those before it move up by one: with 4 marked, 1, 2 and 3
// become 2, 3 and 4, while 5 stays. In the last case the participant without a number sorts first,
// so it comes second after the move and receives 2, and the former 1 and 2 become 3 and 4.
TEST_F(NummernTest, MoveToFront) {
    struct Case {
        QVariantList before;
        int marked;
        const char* after;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 4, "2,3,4,1,5"},
        {{3, 1, 2}, 1, "3,1,2"},
        // A participant without a number does not push the marked one off the front.
        {{1, 2, 3, kNone}, 3, "3,4,1,2"},
    };
    for (const Case& c : cases) {
        exec("delete from Teilnehmer");
        exec("delete from Person");
        participants(c.before);
        open();
        mark(c.marked);
        // Taken before the move, since the number changes and only the id still tells who was
        // marked.
        const int id = dm().tbl_TeilnehmerNr.value("id").toInt();
        frm().procMoveToFront();
        EXPECT_EQ(numbers(), QLatin1String(c.after)) << c.after;
        EXPECT_EQ(dm().tbl_TeilnehmerNr.value("id").toInt(), id) << "the moved one stays marked";
        // Records count from 0, so the moved participant is now the first row.
        EXPECT_EQ(dm().tbl_TeilnehmerNr.recNo(), 0);
    }
}

TEST_F(NummernTest, CloseUpAfterGapAndRemoveAllNumbers) {
    participants({1, 2, 4, 5});
    open();
    frm().procCloseUpGaps();
    EXPECT_EQ(numbers(), QStringLiteral("1,2,3,4"));
    frm().procRemoveNumbers();
    EXPECT_EQ(numbers(), QStringLiteral("-,-,-,-"));
    EXPECT_TRUE(Dialogs::texts().isEmpty());  // no question
    // Only the numbers are gone; the participants themselves remain in the list.
    EXPECT_EQ(dm().tbl_TeilnehmerNr.recordCount(), 4);
    EXPECT_TRUE(dm().tbl_TeilnehmerNr.valueAt(0, "Nr").isNull());
}

TEST_F(NummernTest, NumberByHandTakesOnlyDigitsAndAsksAgain) {
    participants({1, 2, 3});
    open();
    auto* grid = frm().findChild<DataGrid*>("grd_Nummern");
    const QRect second = grid->visualRect(grid->model()->index(1, 1));
    // The first four are refused with a message: letters, a sign, a number too large for 32 bits
    // and an empty text. "0" brings the question back without a message, and " 7" is accepted
    // despite the blank. All are queued before the click, which runs through the whole dialogue
    // before it returns.
    for (const char* answer : {"abc", "-3", "12345678901", "", "0", " 7"}) Dialogs::setNextAnswer(answer);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(numbers(), QStringLiteral("1,7,3"));
    QStringList expected;
    const QString prompt = QStringLiteral("Startnummer Huber Sepp2");
    for (int i = 0; i < 4; ++i) expected << prompt << QStringLiteral("Bitte nur Ziffern eingeben!");
    expected << prompt << prompt;
    EXPECT_EQ(Dialogs::texts(), expected);
    EXPECT_EQ(Dialogs::records()[0].caption, QStringLiteral("Eingabe"));
    // The list re-sorts: the new 7 is last.
    EXPECT_EQ(dm().tbl_TeilnehmerNr.valueAt(2, "Nr").toInt(), 7);

    // The queue is used up by now, so the question gets no answer and the numbers stay as they
    // are.
    frm().procEnterNumber(0);  // cancelled
    EXPECT_EQ(numbers(), QStringLiteral("1,7,3"));
}

TEST_F(NummernTest, ClosingChecksInTheirOrder) {
    struct Case {
        QVariantList numbers;
        const char* message;  // empty: the window closes
    };
    // The cases fix which check speaks first. {1, 3, 3} has a gap as well as a duplicate, and only
    // the duplicate is reported. A missing number is passed over: {1, 2, kNone, 4} complains about
    // 2 and 4 alone. A 0 doesn't break the rule of starting with 1, so {1, 0, 3, 2} closes.
    const Case cases[] = {
        {{2, 3, 4}, "Die Nummern müssen mit 1 beginnen!"},
        {{1, 2, 2, 3}, "Doppelte Nummern sind nicht zulässig! (2)"},
        {{3, 1, 2, 2, 3}, "Doppelte Nummern sind nicht zulässig! (2,3)"},
        {{1, 3, 3}, "Doppelte Nummern sind nicht zulässig! (3)"},
        {{1, 2, 4, 5, 7}, "Nummern sind nicht fortlaufend! ( 2<->4,  5<->7)"},
        {{1, 2, kNone, 4}, "Nummern sind nicht fortlaufend! ( 2<->4)"},
        {{1, 0, 3, 2}, ""},
        {{2, 1, 3, kNone}, ""},
    };
    for (const Case& c : cases) {
        exec("delete from Teilnehmer");
        exec("delete from Person");
        participants(c.numbers);
        // Begins a new record of dialogs, so that the messages of the previous case aren't counted
        // in this one.
        Dialogs::startScript();
        open();
        frm().done(QDialog::Accepted);
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(Dialogs::texts(), message.isEmpty() ? QStringList() : QStringList{message}) << c.message;
        EXPECT_EQ(frm().isVisible(), !message.isEmpty()) << c.message;
        // When the window closes there is no record at all, and index 0 would be out of range.
        if (!message.isEmpty()) {
            EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
        }
    }
}

TEST_F(NummernTest, TheCloseBoxIsRefusedLikeOk) {
    participants({2, 3});
    open();
    frm().close();
    EXPECT_TRUE(frm().isVisible());
    EXPECT_EQ(Dialogs::texts(), QStringList{"Die Nummern müssen mit 1 beginnen!"});
}

TEST_F(NummernTest, RowsWithoutAPersonGoOnlyAfterAValidNumbering) {
    participants({kNone, kNone});
    // One row has no person and the other -1, and both count as being without one. They belong to
    // group 2 while the window shows group 1, so the removal isn't limited to the group being
    // numbered.
    exec("insert into Teilnehmer (id, Person_id, Gruppe_id) values (100, NULL, 2), (101, -1, 2)");
    open();
    frm().done(QDialog::Accepted);  // no numbers: closes without checks and deletes nothing
    EXPECT_FALSE(frm().isVisible());
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 4);

    // A second window, as the first has closed. With the numbers 1 and 2 drawn the checks pass,
    // and of the four rows the two with a person are left.
    open();
    draw();
    frm().done(QDialog::Accepted);
    EXPECT_FALSE(frm().isVisible());
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from Teilnehmer where Person_id is null or Person_id=-1").toInt(), 0);
}

}  // namespace
