// Entry windows in the cases where a slip would keep a wrong mark or add rows twice.
#include "EntryFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "entry/MarkEdit.h"
#include "entry/u_WertungGruppe.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class EntrySafetyTest : public EntryTest {
  protected:
    void TearDown() override {
        if (m_overview)
            m_overview->hide();
        m_overview.reset();
        EntryTest::TearDown();
    }
    Tfrm_WertungGruppe& overview() {
        m_overview = std::make_unique<Tfrm_WertungGruppe>(dm(), report());
        m_overview->iGruppe_id = group;
        m_overview->show();
        return *m_overview;
    }
    static QString label(QWidget* w, const char* name) { return w->findChild<QLabel*>(name)->text(); }
    int tieBreakMarks() { return scalar("select count(*) from Rittern").toInt(); }
    QString entries() {
        return column(
            "select t.Nr || '/' || tr.Platz || '/' || tr.Wiederholung as x from Teilnehmer_Rittern tr, "
            "Teilnehmer t where tr.Teilnehmer_id=t.id order by tr.Wiederholung, t.Nr");
    }

    std::unique_ptr<Tfrm_WertungGruppe> m_overview;
};

// A dancer who withdraws after a mark was stored: OK on the line stores 0 over the old mark.
TEST_F(EntrySafetyTest, OkOnAWithdrawnDancerWithAStoredMarkStoresZero) {
    build(1, 3);
    Tfrm_WertungGruppe& frm = overview();
    Dialogs::setNextAnswer(QMessageBox::Yes);
    onNextModal([](QWidget* w) { w->findChild<QPushButton*>("BitBtn2")->click(); });
    frm.enterMarks();
    ASSERT_EQ(markRows(), 3);
    exec(QString("update Wertung set Wertung=8.5 where Teilnehmer_id=%1").arg(dancers[1]));
    exec(QString("update Teilnehmer set Abgesagt=True where id=%1").arg(dancers[1]));

    onNextModal([](QWidget* w) {
        typeMark(w, "7");
        EXPECT_EQ(label(w, "lbl_Nr"), "ABGESAGT 2");
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(label(w, "lbl_Nr"), "3");
        typeMark(w, "9");
        EXPECT_FALSE(w->isVisible());
    });
    frm.enterMarks();
    EXPECT_EQ(marksOf(judgesOf(group)[0]), "1:7.0,2:0.0,3:9.0");
}

// The tie-break window opened again for the same place and repetition finds its entries and mark
// rows and adds none.
TEST_F(EntrySafetyTest, ReopeningATieBreakAddsNoSecondSetOfMarkRows) {
    build(3, 4);
    const std::vector<std::vector<double>> marks{{9, 9, 9}, {8, 8, 8}, {8, 8, 8}, {7, 7, 7}};
    for (size_t i = 0; i < dancers.size(); ++i) addMarks(group, dancers[i], marks[i]);
    dm().procAuswertung(group);
    main().UpdateGruppe();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        onNextModal([](QWidget* w) { w->close(); });
        main().procTieBreak();
        EXPECT_EQ(entries(), "2/2/1,3/2/1");
        EXPECT_EQ(tieBreakMarks(), 2 * 3);
    }
}

}  // namespace
