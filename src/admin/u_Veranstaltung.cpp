/*
 * Edits one event, the current row of tbl_Veranstaltung, and maintains its lists of judges and
 * clubs. The fields are bound to that row through RecordBinder, and procUpdateButtons() switches
 * the form between viewing, editing and locked. Both lists are queries on eventId() that are rerun
 * after a change, so the methods then locate the affected row again. Changes to the lists go
 * through tables shared in Tdm, usually after a dialog. The document buttons hand over to
 * ClubDocuments, which exists only once setReportRunner() has been called. Leaving the form goes
 * through done(), which refuses while the event is still being edited.
 */
#include "u_Veranstaltung.h"

#include "ClubDocuments.h"
#include "EntryFormRun.h"
#include "EntryImportRun.h"
#include "data/CompetitionFacts.h"
#include "data/EventClubs.h"
#include "data/JudgeAssignments.h"
#include "data/u_dm.h"
#include "mail/u_MailSent.h"
#include "mail/u_SD_BelegEMail.h"
#include "platform/report/ReportError.h"
#include "platform/sql/SqlError.h"
#include "reports/JudgeAnalysisWindow.h"
#include "u_Person.h"
#include "u_RichterSearch.h"
#include "u_Verein.h"
#include "u_VereinSearch.h"
#include "ui/AmountBox.h"
#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/RecordBinder.h"
#include "ui/TabOrder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Key field of the tables as well as of both list queries, where it holds the judge's or the
// club's id and not that of the assignment row.
const QString kId = QStringLiteral("id");

// The buddy link makes the & letter in the caption work: Alt and that letter move the focus to the
// field. Without it the label would only underline the letter.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

const QLocale kGerman(QLocale::German, QLocale::Germany);

// An end of the event's mark range, with one decimal as marks are typed.
QDoubleSpinBox* markBox(QWidget* parent, const char* name) {
    // The box limits each end by itself to 0 to 999.9. That the lower end doesn't exceed the upper
    // one is checked in procSpeichern().
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setLocale(kGerman);
    box->setDecimals(1);
    box->setRange(0, 999.9);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMaximumWidth(80);
    return box;
}

}  // namespace

// Builds the whole window but loads no lists; that waits for showEvent(). The report buttons are
// wired here too, although m_documents and m_runner are set later, so their handlers test for them
// at each click.
Tfrm_Veranstaltung::Tfrm_Veranstaltung(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_Veranstaltung"));
    FormCreate();
    setWindowTitle(QStringLiteral("Veranstaltung anlegen"));
    resize(1060, 700);
    // Has to exist before buildFields(), which binds every field through it.
    m_binder = new RecordBinder(dm.tbl_Veranstaltung, this);

    const EditorBar bar =
        editorBar(this, QStringLiteral("Daten ändern"), QStringLiteral("Änderungen speichern"),
                  QStringLiteral("Änderungen verwerfen"));
    sbtn_Edit = bar.edit;
    sbtn_Save = bar.save;
    sbtn_Cancel = bar.cancel;
    connect(sbtn_Edit, &QToolButton::clicked, this, guarded(this, &Tfrm_Veranstaltung::procDatenAendern));
    connect(sbtn_Save, &QToolButton::clicked, this, guarded(this, &Tfrm_Veranstaltung::procSpeichern));
    connect(sbtn_Cancel, &QToolButton::clicked, this, guarded(this, &Tfrm_Veranstaltung::procVerwerfen));

    auto* left = new QVBoxLayout;
    left->addWidget(sectionBar(QStringLiteral("Veranstaltung"), this));
    left->addWidget(buildFields());
    left->addWidget(sectionBar(QStringLiteral("Listen-Druck"), this));
    left->addWidget(buildListenDruck());
    left->addStretch(1);

    grd_Richter = new DataGrid(this);
    grd_Richter->setObjectName(QStringLiteral("grd_Richter"));
    grd_Richter->setDataSource(
        &dm.DSqry_VerstRicht,
        {{"Nr", "Nr."}, {"Nachname", "Nachname"}, {"Vorname", "Vorname"}, {"Verein", "Verein"}});
    auto* sbtn_RichterNeu =
        iconButton(this, "sbtn_RichterNeu", "Person1", QStringLiteral("Preisrichter neu"));
    auto* sbtn_RichterSuchen =
        iconButton(this, "sbtn_RichterSuchen", "Search1", QStringLiteral("Preisrichter suchen"));
    auto* sbtn_RichterEntfernen =
        iconButton(this, "sbtn_RichterEntfernen", "delete", QStringLiteral("Preisrichter entfernen"));
    connect(sbtn_RichterNeu, &QToolButton::clicked, this, guarded(this, &Tfrm_Veranstaltung::procRichterNeu));
    connect(sbtn_RichterSuchen, &QToolButton::clicked, this,
            guarded(this, &Tfrm_Veranstaltung::procRichterSuchen));
    connect(sbtn_RichterEntfernen, &QToolButton::clicked, this,
            guarded(this, &Tfrm_Veranstaltung::procRichterEntfernen));
    // The double click and the keys set up by listKeys() lead to the same method. They don't pass
    // through a button that could be disabled, so procRichterBearbeiten() itself checks whether
    // editing is allowed.
    connect(grd_Richter, &QAbstractItemView::doubleClicked, this,
            guarded(this, &Tfrm_Veranstaltung::procRichterBearbeiten));
    listKeys(
        grd_Richter, [this] { procRichterBearbeiten(); }, sbtn_RichterNeu, sbtn_RichterEntfernen);

    grd_Vereine = new DataGrid(this);
    grd_Vereine->setObjectName(QStringLiteral("grd_Vereine"));
    grd_Vereine->setDataSource(&dm.DSqry_VerstVerein, {{"Vereinsname", "Vereinsname"}});
    auto* sbtn_VereinNeu = iconButton(this, "sbtn_VereinNeu", "Insert1", QStringLiteral("Verein neu"));
    auto* sbtn_VereinSuchen =
        iconButton(this, "sbtn_VereinSuchen", "Search1", QStringLiteral("Verein suchen"));
    auto* sbtn_VereinEntfernen =
        iconButton(this, "sbtn_VereinEntfernen", "delete", QStringLiteral("Verein entfernen"));
    // Kept as a member because procUpdateButtons() disables these buttons one by one. For the
    // judges it can switch the whole panel m_richter instead.
    m_vereinButtons = {sbtn_VereinNeu, sbtn_VereinSuchen, sbtn_VereinEntfernen};
    connect(sbtn_VereinNeu, &QToolButton::clicked, this, guarded(this, &Tfrm_Veranstaltung::procVereinNeu));
    connect(sbtn_VereinSuchen, &QToolButton::clicked, this,
            guarded(this, &Tfrm_Veranstaltung::procVereinSuchen));
    connect(sbtn_VereinEntfernen, &QToolButton::clicked, this,
            guarded(this, &Tfrm_Veranstaltung::procVereinEntfernen));
    connect(grd_Vereine, &QAbstractItemView::doubleClicked, this,
            guarded(this, &Tfrm_Veranstaltung::procVereinBearbeiten));
    listKeys(
        grd_Vereine, [this] { procVereinBearbeiten(); }, sbtn_VereinNeu, sbtn_VereinEntfernen);

    m_richter = buildList(QStringLiteral("Preisrichter"), grd_Richter,
                          {sbtn_RichterNeu, sbtn_RichterSuchen, sbtn_RichterEntfernen});
    QWidget* vereine = buildList(QStringLiteral("Vereine"), grd_Vereine, m_vereinButtons);
    // buildList() returns only the panel, so the caption label is looked up in it.
    // procUpdateButtons() uses the result without a null test, so the section bar must go on
    // providing a QLabel, and no other label may come before it.
    bar_Vereine = vereine->findChild<QLabel*>();
    auto* right = new QVBoxLayout;
    right->addWidget(m_richter, 1);
    right->addWidget(vereine, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(bar.frame);
    root->addLayout(body, 1);
}

// Defined here and not in the header because destroying the unique_ptr m_documents needs the
// complete type ClubDocuments, which this file includes.
Tfrm_Veranstaltung::~Tfrm_Veranstaltung() = default;

// Makes the document and analysis buttons work; until then a click on them does nothing. The form
// keeps only a pointer to the runner, so the runner has to outlive it. A second call replaces the
// ClubDocuments object.
void Tfrm_Veranstaltung::setReportRunner(ReportRunner& runner) {
    m_documents = std::make_unique<ClubDocuments>(m_dm, runner, this);
    m_runner = &runner;
}

// Creates the input fields, binds each to its column and lays them out in a grid: captions in
// columns 0 and 2, inputs in 1 and 3, with long inputs spanning 1 to 3. Everything sits on
// m_fields, so procUpdateButtons() can switch all inputs with one call. A new field needs a bind()
// call, a grid cell and a place in the tabOrder() list.
QWidget* Tfrm_Veranstaltung::buildFields() {
    m_fields = new QWidget(this);
    m_fields->setObjectName(QStringLiteral("pnl_Veranstaltung"));
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(2, 4, 2, 4);

    edt_Bezeichnung = new QLineEdit(m_fields);
    edt_Bezeichnung->setObjectName(QStringLiteral("edt_Bezeichnung"));
    auto* edt_Untertitel = new QLineEdit(m_fields);
    auto* edt_Ort = new QLineEdit(m_fields);
    auto* edt_Datum = new DateBox(m_fields);
    edt_Datum->setObjectName(QStringLiteral("edt_Datum"));
    auto* edt_AnzRitter = new QSpinBox(m_fields);
    edt_AnzRitter->setRange(0, 99);
    edt_AnzRitter->setMaximumWidth(80);
    auto* cbx_Auswertung = new QComboBox(m_fields);
    cbx_Auswertung->setObjectName(QStringLiteral("cbx_Auswertung"));
    // The two entries are suggestions, as other text can be typed. The limit of 15 characters
    // leaves room for the longer one, "Durchschnitt", with 12.
    cbx_Auswertung->setEditable(true);
    cbx_Auswertung->addItems({QStringLiteral("Summe"), QStringLiteral("Durchschnitt")});
    cbx_Auswertung->lineEdit()->setMaxLength(15);
    edt_MarkMin = markBox(m_fields, "edt_MarkMin");
    edt_MarkMax = markBox(m_fields, "edt_MarkMax");
    auto* edt_Grundbeitrag = new AmountBox(m_fields);
    edt_Grundbeitrag->setObjectName(QStringLiteral("edt_Grundbeitrag"));
    auto* edt_Grundbeitrag1 = new AmountBox(m_fields);
    edt_Grundbeitrag1->setObjectName(QStringLiteral("edt_Grundbeitrag1"));
    // Stays empty here. fillVeranstalter() adds the clubs when the form is shown and again after a
    // club was created or edited.
    cbx_Veranstalter = new QComboBox(m_fields);
    cbx_Veranstalter->setObjectName(QStringLiteral("cbx_Veranstalter"));
    auto* edt_Bankverbindung = new QLineEdit(m_fields);
    auto* edt_Zahlungstermin = new DateBox(m_fields);
    auto* chk_ListenMitNamen = new QCheckBox(QStringLiteral("Preisrichterliste mit"), m_fields);
    chk_ListenMitNamen->setObjectName(QStringLiteral("chk_ListenMitNamen"));
    auto* edt_Notiz = new QPlainTextEdit(m_fields);
    // Otherwise Tab would insert a tab character into the note and the keyboard user could not
    // leave the field with it.
    edt_Notiz->setTabChangesFocus(true);
    edt_Notiz->setMaximumHeight(90);

    m_binder->bind(edt_Bezeichnung, QStringLiteral("Bezeichnung"));
    m_binder->bind(edt_Untertitel, QStringLiteral("Untertitel"));
    m_binder->bind(edt_Ort, QStringLiteral("Ort"));
    m_binder->bind(edt_Datum, QStringLiteral("Datum"));
    m_binder->bind(edt_AnzRitter, QStringLiteral("AnzRitter"));
    m_binder->bind(cbx_Auswertung, QStringLiteral("Auswertung"));
    m_binder->bind(edt_MarkMin, QStringLiteral("MarkMin"));
    m_binder->bind(edt_MarkMax, QStringLiteral("MarkMax"));
    // The cast hands the amount boxes to the binder as their base class QDoubleSpinBox, the type
    // under which the mark boxes are bound as well.
    m_binder->bind(static_cast<QDoubleSpinBox*>(edt_Grundbeitrag), QStringLiteral("Grundbeitrag"));
    m_binder->bind(static_cast<QDoubleSpinBox*>(edt_Grundbeitrag1), QStringLiteral("Grundbeitrag1"));
    // The column holds a club id, not a name; fillVeranstalter() stores that id as the data of
    // each entry.
    m_binder->bind(cbx_Veranstalter, QStringLiteral("Verein_id"));
    m_binder->bind(edt_Bankverbindung, QStringLiteral("Bankverbindung"));
    m_binder->bind(edt_Zahlungstermin, QStringLiteral("Zahlungstermin"));
    m_binder->bind(chk_ListenMitNamen, QStringLiteral("ListenMitNamen"));
    m_binder->bind(edt_Notiz, QStringLiteral("Notiz"));

    grid->addWidget(fieldLabel(QStringLiteral("&Bezeichnung"), edt_Bezeichnung, m_fields), 0, 0);
    grid->addWidget(edt_Bezeichnung, 0, 1, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("Bezeichnung &2"), edt_Untertitel, m_fields), 1, 0);
    grid->addWidget(edt_Untertitel, 1, 1, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Ort"), edt_Ort, m_fields), 2, 0);
    grid->addWidget(edt_Ort, 2, 1, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Datum"), edt_Datum, m_fields), 3, 0);
    grid->addWidget(edt_Datum, 3, 1);
    grid->addWidget(fieldLabel(QStringLiteral("&Rittern"), edt_AnzRitter, m_fields), 3, 2);
    grid->addWidget(edt_AnzRitter, 3, 3, Qt::AlignLeft);
    grid->addWidget(fieldLabel(QStringLiteral("&Auswertung"), cbx_Auswertung, m_fields), 4, 0);
    grid->addWidget(cbx_Auswertung, 4, 1);
    grid->addWidget(fieldLabel(QStringLiteral("&Wertungen von"), edt_MarkMin, m_fields), 4, 2);
    auto* range = new QHBoxLayout;
    range->addWidget(edt_MarkMin);
    range->addWidget(fieldLabel(QStringLiteral("b&is"), edt_MarkMax, m_fields));
    range->addWidget(edt_MarkMax);
    range->addStretch(1);
    grid->addLayout(range, 4, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Grundbeitrag"), edt_Grundbeitrag, m_fields), 5, 0);
    grid->addWidget(edt_Grundbeitrag, 5, 1);
    grid->addWidget(fieldLabel(QStringLiteral("&Nichtteilnehmer"), edt_Grundbeitrag1, m_fields), 5, 2);
    grid->addWidget(edt_Grundbeitrag1, 5, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Veranstalter"), cbx_Veranstalter, m_fields), 6, 0);
    grid->addWidget(cbx_Veranstalter, 6, 1, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("Bank&verb.\nfür Beiträge"), edt_Bankverbindung, m_fields), 7,
                    0);
    grid->addWidget(edt_Bankverbindung, 7, 1, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Zahlungs-\ntermin"), edt_Zahlungstermin, m_fields), 8, 0);
    grid->addWidget(edt_Zahlungstermin, 8, 1);
    // A QCheckBox does not wrap its text, so the second half of the caption is a label of its own,
    // indented to stand below the first half. A click on that label does not toggle the box.
    auto* namen = new QVBoxLayout;
    namen->setSpacing(0);
    namen->addWidget(chk_ListenMitNamen);
    auto* lbl_Namen = new QLabel(QStringLiteral("Namen (Vereinskranzlwett)"), m_fields);
    lbl_Namen->setIndent(20);
    namen->addWidget(lbl_Namen);
    grid->addLayout(namen, 8, 2, 1, 2);
    grid->addWidget(fieldLabel(QStringLiteral("No&tiz"), edt_Notiz, m_fields), 9, 0, Qt::AlignTop);
    grid->addWidget(edt_Notiz, 9, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    tabOrder({edt_Bezeichnung, edt_Untertitel, edt_Ort, edt_Datum, edt_AnzRitter, cbx_Auswertung, edt_MarkMin,
              edt_MarkMax, edt_Grundbeitrag, edt_Grundbeitrag1, cbx_Veranstalter, edt_Bankverbindung,
              edt_Zahlungstermin, chk_ListenMitNamen, edt_Notiz});
    return m_fields;
}

QWidget* Tfrm_Veranstaltung::buildListenDruck() {
    // The documents and mails for the clubs.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnl_ListenDruck"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(2, 4, 2, 4);
    // The object name given here is also the key by which the button is found again further down
    // to connect it. The captions and hints contain umlauts and are therefore read as UTF-8.
    const auto button = [area](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(caption), area);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        // In a dialog, push buttons are auto-default, so Enter in an input field could otherwise
        // trigger one of these and open a document.
        b->setAutoDefault(false);
        return b;
    };
    const auto mail = [area](const char* name, const char* hint) {
        return iconButton(area, name, "email", QString::fromUtf8(hint), 16);
    };
    // Column 0 holds the documents for all clubs, column 2 those for the marked club and column 3
    // the mail button belonging to the document on its left. Column 1 is only a gap, and column 4
    // takes up the spare width.
    grid->addWidget(new QLabel(QStringLiteral("Gesamtlisten alle Vereine"), area), 0, 0);
    grid->addWidget(button("btn_StarterListen", "Starter-Listen", "Starterliste für jeden Verein"), 1, 0);
    grid->addWidget(
        button("btn_Beitragsaufstellungen", "Beitragsaufstellungen", "Beitragslisten aller Vereine"), 2, 0);
    grid->addWidget(button("btn_Gesamtergebnisse", "Gesamtergebnisse", "Gesamtergebnis für jeden Verein"), 3,
                    0);
    grid->addWidget(button("btn_Aenderungsprotokoll", "Änderungsprotokoll",
                           "Berichtigte Wertungen der Veranstaltung und die Plätze, die sie änderten"),
                    4, 0);
    grid->addWidget(button("btn_Richteranalyse", "Richteranalyse",
                           "Zahlen zu den Wertungen jedes Preisrichters, mit Diagramm"),
                    5, 0);
    grid->addWidget(new QLabel(QStringLiteral("Für markierten Verein:"), area), 0, 2, 1, 2);
    grid->addWidget(button("btn_GemeldeteTeilnehmer", "Gemeldete Teilnehmer", "Gemeldete Teilnehmerliste"), 1,
                    2);
    grid->addWidget(button("btn_StarterListe", "Starter-Liste", "Starterliste für markierten Verein"), 2, 2);
    grid->addWidget(mail("sbtn_MailStartliste", "Startliste für markierten Verein ins Mailprogramm"), 2, 3);
    grid->addWidget(
        button("btn_Beitragsaufstellung", "Beitragsaufstellung", "Beitragsliste des markierten Vereins"), 3,
        2);
    grid->addWidget(mail("sbtn_MailBeitraege", "Beiträge für markierten Verein ins Mailprogramm"), 3, 3);
    grid->addWidget(button("btn_Gesamtergebnis", "Gesamtergebnis", "Gesamtergebnis für markierten Verein"), 4,
                    2);
    grid->addWidget(mail("sbtn_MailGesamtergebnis", "Gesamtergebnis für markierten Verein ins Mailprogramm"),
                    4, 3);
    chk_AlleVereine = new QCheckBox(QStringLiteral("         an alle Vereine mailen"), area);
    chk_AlleVereine->setObjectName(QStringLiteral("chk_AlleVereine"));
    grid->addWidget(chk_AlleVereine, 5, 2, 1, 2);
    auto* small = new QHBoxLayout;
    small->addWidget(button("btn_MeldebogenErstellen", "Meldebogen erstellen...",
                            "Meldebögen für die Vereine als Tabelle schreiben oder mailen"));
    small->addWidget(
        button("btn_MeldungenEinlesen", "Meldungen einlesen...",
               "Ausgefüllte Meldebögen einlesen; ein Bogen ohne Verein gilt für den markierten"));
    small->addWidget(
        button("btn_Meldungen", "Meldungen", "Was die Meldebögen des markierten Vereins brachten"));
    small->addWidget(mail("sbtn_MailMeldungen", "Meldungen des markierten Vereins ins Mailprogramm"));
    small->addWidget(button("btn_GesendeteMails", "Gesendete Mails...", ""));
    small->addWidget(button("btn_Maileinstellungen", "Maileinstellungen...", ""));
    small->addStretch(1);
    grid->addLayout(small, 6, 2, 1, 2);
    grid->setColumnMinimumWidth(1, 16);
    grid->setColumnStretch(4, 1);

    using Kind = ClubDocuments::Kind;
    // Finds a button by its object name and connects it to a call on ClubDocuments. The name is
    // checked only at run time: if it differs from the one given at creation, findChild() returns
    // null and the button stays without effect. Report and SQL errors are shown here, since an
    // exception must not escape from a slot into Qt's event loop.
    const auto wire = [this, area](const char* name, std::function<void(ClubDocuments&)> run) {
        connect(area->findChild<QAbstractButton*>(QLatin1String(name)), &QAbstractButton::clicked, this,
                [this, run] {
                    if (!m_documents)
                        return;
                    try {
                        run(*m_documents);
                    } catch (const ReportError& e) {
                        Dialogs::error(this, e.text());
                    } catch (const SqlError& e) {
                        Dialogs::error(this, e.text());
                    }
                });
    };
    wire("btn_StarterListen", [](ClubDocuments& d) { d.previewStartLists(); });
    // The flag tells the two fee buttons apart: true for the statements of all clubs, false for
    // the marked club.
    wire("btn_Beitragsaufstellungen", [](ClubDocuments& d) { d.procBeitragsliste(true); });
    wire("btn_Gesamtergebnisse", [](ClubDocuments& d) { d.previewResults(); });
    wire("btn_Aenderungsprotokoll", [](ClubDocuments& d) { d.previewJournal(); });
    wire("btn_GemeldeteTeilnehmer", [](ClubDocuments& d) { d.previewRegistered(); });
    wire("btn_StarterListe", [](ClubDocuments& d) { d.previewStartList(); });
    wire("btn_Beitragsaufstellung", [](ClubDocuments& d) { d.procBeitragsliste(false); });
    wire("btn_Gesamtergebnis", [](ClubDocuments& d) { d.previewResult(); });
    wire("btn_Meldungen", [](ClubDocuments& d) { d.previewConfirmation(); });
    // The four mail buttons differ only in the kind of document. The check box is read at the
    // click and not while wiring, so its current state decides, and it applies to all four,
    // including the one for the entries.
    for (const auto& [name, kind] : {std::pair{"sbtn_MailStartliste", Kind::StartList},
                                     std::pair{"sbtn_MailBeitraege", Kind::FeeStatement},
                                     std::pair{"sbtn_MailGesamtergebnis", Kind::TotalResult},
                                     std::pair{"sbtn_MailMeldungen", Kind::Confirmation}})
        wire(name, [this, kind](ClubDocuments& d) { d.procMailen(kind, chk_AlleVereine->isChecked()); });
    // Not wired through wire() because the window needs the runner itself and not ClubDocuments.
    // Both are set together in setReportRunner().
    connect(area->findChild<QPushButton*>(QStringLiteral("btn_Richteranalyse")), &QPushButton::clicked, this,
            [this] {
                if (!m_runner)
                    return;
                JudgeAnalysisWindow window(m_dm, *m_runner, eventId(), 0, this);
                window.exec();
            });
    connect(area->findChild<QPushButton*>(QStringLiteral("btn_MeldebogenErstellen")), &QPushButton::clicked,
            this, &Tfrm_Veranstaltung::procMeldebogenErstellen);
    connect(area->findChild<QPushButton*>(QStringLiteral("btn_MeldungenEinlesen")), &QPushButton::clicked,
            this, &Tfrm_Veranstaltung::procMeldungenEinlesen);
    connect(area->findChild<QPushButton*>(QStringLiteral("btn_GesendeteMails")), &QPushButton::clicked, this,
            [this] {
                Tfrm_MailsSent window(m_dm, this);
                window.exec();
            });
    connect(area->findChild<QPushButton*>(QStringLiteral("btn_Maileinstellungen")), &QPushButton::clicked,
            this, [this] {
                Tfrm_SD_BelegEMail window(m_dm, this);
                window.exec();
            });
    return area;
}

// Builds one list panel: caption on top, buttons in a column at the left, grid beside them.
// Expects at least one button, as first() is called on the list without a test.
QWidget* Tfrm_Veranstaltung::buildList(const QString& caption, DataGrid* grid,
                                       const QList<QToolButton*>& buttons) {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(sectionBar(caption, area));
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    for (QToolButton* b : buttons) column->addWidget(b);
    column->addStretch(1);
    row->addLayout(column);
    row->addWidget(grid, 1);
    layout->addLayout(row, 1);
    // Sets the tab order from the grid to the buttons from top to bottom, so for the judges: grid,
    // new, search, remove. Without this, Tab would follow the order of creation only.
    setTabOrder(grid, buttons.first());
    for (int i = 1; i < buttons.size(); ++i) setTabOrder(buttons[i - 1], buttons[i]);
    return area;
}

// Id of the current event, or 0 if the table is closed or stands on no row. A record being
// inserted has its value read even without a valid row number; as long as its id is null, toInt()
// makes that 0 too. Callers such as done() take 0 as "no stored event".
int Tfrm_Veranstaltung::eventId() const {
    const Table& events = m_dm.tbl_Veranstaltung;
    return events.isOpen() && (events.recNo() >= 0 || events.state() == Cursor::State::Insert)
               ? events.value(kId).toInt()
               : 0;
}

void Tfrm_Veranstaltung::procMeldebogenErstellen() {
    EntryFormRun(m_dm, m_documents.get(), this).run();
}

// Starts the import of filled-in entry forms unless the event is locked. The marked club goes
// along for forms that name no club; 0 is passed when no row is marked.
void Tfrm_Veranstaltung::procMeldungenEinlesen() {
    if (isEventLocked(m_dm)) {
        Dialogs::error(
            this,
            QStringLiteral("Die Veranstaltung ist gesperrt; es können keine Meldungen eingelesen werden."));
        return;
    }
    const Query& clubs = m_dm.qry_VerstVerein;
    const bool marked = clubs.isOpen() && clubs.recNo() >= 0;
    EntryImportRun(m_dm.Db, eventId(), marked ? clubs.value(QStringLiteral("id")).toInt() : 0, this).run();
}

// Refills the organiser box from tbl_Verein in the table's current order, with the club name as
// text and its id as data. Has to run whenever a club was added or renamed, or the box would offer
// outdated entries.
void Tfrm_Veranstaltung::fillVeranstalter() {
    const Table& clubs = m_dm.tbl_Verein;
    // Clearing and adding change the current entry. Without the blocker these signals could be
    // taken for input by the user and reach the bound event record.
    const QSignalBlocker quiet(cbx_Veranstalter);
    cbx_Veranstalter->clear();
    for (int row = 0; row < clubs.recordCount(); ++row)
        cbx_Veranstalter->addItem(clubs.valueAt(row, QStringLiteral("Verein")).toString().trimmed(),
                                  clubs.valueAt(row, kId));
    // Refilling lost the selection, so the controls are loaded from the record again, which
    // selects the stored organiser.
    m_binder->load();
}

// Loads both lists and the organiser box each time the program shows the form, so they belong to
// the event that is current at that moment.
void Tfrm_Veranstaltung::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Reloading then would lose the marked rows and move the focus while the user is
    // working.
    if (event->spontaneous())
        return;
    procUpdateRichterListe();
    procUpdateVereinListe();
    // Has to come before fillVeranstalter(), which takes over the row order of the table.
    m_dm.tbl_Verein.setIndexName(QStringLiteral("BEZEICHNUNG"));
    fillVeranstalter();
    // A disabled widget can't take the focus, so outside editing it goes to the list of judges.
    if (m_fields->isEnabled())
        edt_Bezeichnung->setFocus();
    else
        grd_Richter->setFocus();
}

// Sets what can be used in each state; bEdit is true while the event's fields are being edited.
// While editing, only the fields, save and cancel are active and the list buttons are off, so no
// judge or club is assigned to an event not yet saved. Outside editing it is the reverse.
void Tfrm_Veranstaltung::procUpdateButtons(bool bEdit) {
    // The lock outranks bEdit. The judges' panel goes off as a whole, but of the clubs only
    // caption and buttons: the grid stays usable, because the documents for the marked club need a
    // row to be chosen there.
    if (isEventLocked(m_dm)) {
        for (QWidget* w : {static_cast<QWidget*>(sbtn_Edit), static_cast<QWidget*>(sbtn_Save),
                           static_cast<QWidget*>(sbtn_Cancel), m_fields, m_richter, bar_Vereine})
            w->setEnabled(false);
        for (QToolButton* b : m_vereinButtons) b->setEnabled(false);
        return;
    }
    sbtn_Edit->setEnabled(!bEdit);
    sbtn_Save->setEnabled(bEdit);
    sbtn_Cancel->setEnabled(bEdit);
    m_fields->setEnabled(bEdit);
    // Undoes a former lock on the panel first. Only its buttons follow bEdit, so the grid can
    // still be scrolled while the event is edited.
    m_richter->setEnabled(true);
    for (QWidget* w : m_richter->findChildren<QToolButton*>()) w->setEnabled(!bEdit);
    bar_Vereine->setEnabled(!bEdit);
    for (QToolButton* b : m_vereinButtons) b->setEnabled(!bEdit);
}

// Reruns the query with the id of the current event; the parameter is set while the query is
// closed and takes effect on opening. The marked row is not kept, so callers that need it call
// locate() afterwards.
void Tfrm_Veranstaltung::procUpdateRichterListe() {
    Query& judges = m_dm.qry_VerstRicht;
    judges.close();
    judges.setParam(QStringLiteral("Veranstaltung_id"), eventId());
    judges.open();
}

void Tfrm_Veranstaltung::procUpdateVereinListe() {
    Query& clubs = m_dm.qry_VerstVerein;
    clubs.close();
    clubs.setParam(QStringLiteral("Veranstaltung_id"), eventId());
    clubs.open();
}

// The fields are enabled before the focus is set, as setFocus() has no effect on a disabled field.
void Tfrm_Veranstaltung::procDatenAendern() {
    procUpdateButtons(true);
    m_dm.tbl_Veranstaltung.edit();
    edt_Bezeichnung->setFocus();
}

// Checks the mark range, posts the event and returns to viewing. Both limits are read from the
// record and not from the boxes, so the check covers exactly what would be stored.
void Tfrm_Veranstaltung::procSpeichern() {
    Table& events = m_dm.tbl_Veranstaltung;
    const double markMin = events.value(QStringLiteral("MarkMin")).toDouble();
    const double markMax = events.value(QStringLiteral("MarkMax")).toDouble();
    // Equal limits are accepted: 5.0 to 5.0 passes, 6.0 to 5.5 is refused. After a refusal the
    // record stays in edit mode with the focus on the lower limit.
    if (markMin > markMax) {
        Dialogs::information(this,
                             QStringLiteral("Wertungen von %1 bis %2: Der erste Wert darf nicht größer "
                                            "sein als der zweite.")
                                 .arg(kGerman.toString(markMin, 'f', 1), kGerman.toString(markMax, 'f', 1)));
        edt_MarkMin->setFocus();
        return;
    }
    // Posted first, so a record the engine refuses stays open for correction.
    events.post();
    procUpdateButtons(false);
    // A new event has its id only after the post, so the lists are queried again with the id that
    // eventId() now returns.
    procUpdateRichterListe();
    procUpdateVereinListe();
    grd_Richter->setFocus();
}

// Drops the changes. If the event was just being created, nothing is left to show, so the form
// closes as well.
void Tfrm_Veranstaltung::procVerwerfen() {
    // Read before cancel(), which ends the insert state. The cancel in turn has to precede
    // close(), since done() refuses to close while the record is not in browse state.
    const bool inserting = m_dm.tbl_Veranstaltung.state() == Cursor::State::Insert;
    procUpdateButtons(false);
    m_dm.tbl_Veranstaltung.cancel();
    if (inserting)
        close();
}

// Last stop before the form closes. Returning without calling the base class keeps the window
// open, which is how an unfinished edit blocks closing.
void Tfrm_Veranstaltung::done(int result) {
    Table& events = m_dm.tbl_Veranstaltung;
    if (events.state() != Cursor::State::Browse) {
        Dialogs::information(this, QStringLiteral("Bitte erst die Bearbeitung der Veranstaltung beenden."));
        return;
    }
    // Stores the number of judges with the event on leaving, so the assignments made meanwhile are
    // counted once: with three judges assigned, AnzRichter becomes 3. Without a stored event (id
    // 0) nothing is written.
    if (const int id = eventId(); id > 0) {
        const int count = judgeCountOfEvent(m_dm, id);
        events.edit();
        events.setValue(QStringLiteral("AnzRichter"), count);
        events.post();
    }
    Tfrm_BaseForm::done(result);
}

// Only warns about a number used twice in the event. It is called after the number has been saved
// and takes nothing back, so the user has to correct it by editing the judge.
void Tfrm_Veranstaltung::checkRichterNr(int nr) {
    if (m_dm.funcRichterNrDoppelt(eventId(), nr))
        Dialogs::error(this, QStringLiteral("Achtung die Richter-Nr. ") + QString::number(nr) +
                                 QStringLiteral(" ist doppelt!"));
}

// Creates a judge and assigns them to the event at once. newJudge stays null if the dialog is
// cancelled; then nothing is written and no row is marked.
void Tfrm_Veranstaltung::procRichterNeu() {
    const int event = eventId();
    Tfrm_Person dialog(m_dm, this);
    dialog.bRichter = true;
    // In judge mode this field of the person dialog carries the judge's number. It is preset with
    // the next one: if 4 is the highest in the event, 5 is proposed, and the user may change it.
    dialog.edt_Jahrgang->setValue(m_dm.funcMaxRichterNr(event) + 1);
    QVariant newJudge;
    if (dialog.exec() == QDialog::Accepted) {
        const int nr = dialog.edt_Jahrgang->value();
        {
            // Judge and assignment are committed together, so no judge is stored without the
            // assignment. The block ends the transaction before checkRichterNr() may open a
            // message and wait for the user.
            Transaction transaction(m_dm.Db);
            Table& judges = m_dm.tbl_Richter;
            judges.insert();
            judges.setValue(QStringLiteral("Vorname"), dialog.edt_Vorname->text());
            judges.setValue(QStringLiteral("Nachname"), dialog.edt_Nachname->text());
            judges.setValue(QStringLiteral("EMail"), dialog.edt_EMail->text());
            // A negative id means that no club was chosen; the column is then left unset.
            if (dialog.selectedVereinId() >= 0)
                judges.setValue(QStringLiteral("Verein_id"), dialog.selectedVereinId());
            judges.post();
            // Fetched right after the post, before the next insert, because the assignment row
            // needs the id that the database gave the judge.
            newJudge = judges.lastAutoInc();
            Table& assignments = m_dm.tbl_Veranstaltung_Richter;
            assignments.insert();
            assignments.setValue(QStringLiteral("Richter_id"), newJudge);
            assignments.setValue(QStringLiteral("Veranstaltung_id"), event);
            assignments.setValue(QStringLiteral("Nr"), nr);
            assignments.post();
            transaction.commit();
        }
        checkRichterNr(nr);
    }
    procUpdateRichterListe();
    if (!newJudge.isNull())
        m_dm.qry_VerstRicht.locate({kId}, {newJudge});
}

// Assigns a judge who is already stored, with the next free number after the highest one. A judge
// assigned before is not added twice; the user gets a message, and the existing row is marked in
// the list.
void Tfrm_Veranstaltung::procRichterSuchen() {
    Tfrm_RichterSearch dialog(m_dm, this);
    dialog.exec();
    if (dialog.bOK) {
        const int event = eventId();
        const int nr = m_dm.funcMaxRichterNr(event) + 1;
        Table& assignments = m_dm.tbl_Veranstaltung_Richter;
        assignments.refresh();  // rows inserted by statements are found too
        if (assignments.locate({QStringLiteral("Veranstaltung_id"), QStringLiteral("Richter_id")},
                               {event, dialog.iRichterId})) {
            Dialogs::information(this,
                                 QStringLiteral("Der Preisrichter ist der Veranstaltung schon zugewiesen."));
        } else {
            assignments.insert();
            assignments.setValue(QStringLiteral("Veranstaltung_id"), event);
            assignments.setValue(QStringLiteral("Richter_id"), dialog.iRichterId);
            assignments.setValue(QStringLiteral("Nr"), nr);
            assignments.post();
        }
    }
    procUpdateRichterListe();
    if (dialog.bOK)
        m_dm.qry_VerstRicht.locate({kId}, {dialog.iRichterId});
}

// Removes the marked judge from the event after a confirmation; without a marked row nothing
// happens. The assignment table and the list are then read again so that both reflect the removal.
void Tfrm_Veranstaltung::procRichterEntfernen() {
    Query& judges = m_dm.qry_VerstRicht;
    if (judges.isEmpty() || judges.recNo() < 0)
        return;
    const QString name = judges.value(QStringLiteral("Vorname")).toString().trimmed() + QLatin1Char(' ') +
                         judges.value(QStringLiteral("Nachname")).toString().trimmed();
    if (Dialogs::confirmation(this, QStringLiteral("Möchten Sie den Preisrichter \"") + name +
                                        QStringLiteral("\"\r\nwirklich von der Veranstaltung entfernen?")) !=
        QMessageBox::Yes)
        return;
    removeJudgeFromEvent(m_dm, judges.value(kId).toInt(), eventId());
    m_dm.tbl_Veranstaltung_Richter.refresh();
    procUpdateRichterListe();
}

// Edits the marked judge together with their number in this event. The personal data come from
// tbl_Richter, but the number comes from the list, as it belongs to the assignment and can differ
// from event to event.
void Tfrm_Veranstaltung::procRichterBearbeiten() {
    Query& list = m_dm.qry_VerstRicht;
    // The panel is disabled as a whole only for a locked event, so this check also enforces the
    // lock.
    if (!m_richter->isEnabled() || list.isEmpty() || list.recNo() < 0)
        return;
    const int judge = list.value(kId).toInt();
    Table& judges = m_dm.tbl_Richter;
    // Read anew so the dialog starts from the stored values. If the judge no longer exists,
    // locate() fails and the method ends without a message.
    judges.refresh();
    if (!judges.locate({kId}, {judge}))
        return;
    const int event = eventId();
    Tfrm_Person dialog(m_dm, this);
    dialog.bRichter = true;
    dialog.edt_Vorname->setText(judges.value(QStringLiteral("Vorname")).toString().trimmed());
    dialog.edt_Nachname->setText(judges.value(QStringLiteral("Nachname")).toString().trimmed());
    dialog.edt_EMail->setText(judges.value(QStringLiteral("EMail")).toString().trimmed());
    const QVariant club = judges.value(QStringLiteral("Verein_id"));
    // The dialog stands for "no club" with -1, the table with null.
    dialog.iVerein_id = club.isNull() ? -1 : club.toInt();
    dialog.edt_Jahrgang->setValue(list.value(QStringLiteral("Nr")).toInt());
    QVariant newJudge;
    if (dialog.exec() == QDialog::Accepted) {
        const int nr = dialog.edt_Jahrgang->value();
        {
            // The judge's data, the number in the assignment and the number in the groups change
            // together. If only some of them were stored, the groups would show another number
            // than the event.
            Transaction transaction(m_dm.Db);
            // Acts on the row located before the dialog was opened, so nothing may move the cursor
            // of tbl_Richter while the dialog is open.
            judges.edit();
            judges.setValue(QStringLiteral("Vorname"), dialog.edt_Vorname->text());
            judges.setValue(QStringLiteral("Nachname"), dialog.edt_Nachname->text());
            judges.setValue(QStringLiteral("EMail"), dialog.edt_EMail->text());
            judges.setValue(QStringLiteral("Verein_id"), dialog.selectedVereinId());
            judges.post();
            Table& assignments = m_dm.tbl_Veranstaltung_Richter;
            assignments.refresh();
            if (assignments.locate({QStringLiteral("Veranstaltung_id"), QStringLiteral("Richter_id")},
                                   {event, judge})) {
                assignments.edit();
                assignments.setValue(QStringLiteral("Nr"), nr);
                assignments.post();
            }
            m_dm.procUpdateRichterNrGruppe(event, judge, nr);
            transaction.commit();
        }
        checkRichterNr(nr);
    }
    procUpdateRichterListe();
    // Runs after a cancel too, because the query was reopened either way and the user expects to
    // be back on the same judge.
    list.locate({kId}, {judge});
}

// Creates a club and registers it for the event. The insert is opened before the dialog, which
// works on that pending record; here it is only posted or cancelled, without copying any values.
void Tfrm_Veranstaltung::procVereinNeu() {
    Table& clubs = m_dm.tbl_Verein;
    clubs.insert();
    Tfrm_Verein dialog(m_dm, this);
    QVariant newClub;
    if (dialog.exec() == QDialog::Accepted) {
        // Covers both posts, so a new club is not stored without its registration. The club goes
        // first because the registration needs its new id.
        Transaction transaction(m_dm.Db);
        clubs.post();
        newClub = clubs.lastAutoInc();
        Table& registrations = m_dm.tbl_Veranstaltung_Verein;
        registrations.insert();
        registrations.setValue(QStringLiteral("Veranstaltung_id"), eventId());
        registrations.setValue(QStringLiteral("Verein_id"), newClub);
        registrations.post();
        transaction.commit();
    } else {
        clubs.cancel();
    }
    procUpdateVereinListe();
    // The new club can be an organiser too, so it has to appear in the box.
    fillVeranstalter();
    if (!newClub.isNull())
        m_dm.qry_VerstVerein.locate({kId}, {newClub});
}

// Registers a stored club for the event unless it is registered already; in both cases its row
// ends up marked. The organiser box needs no refill, as the clubs themselves don't change.
void Tfrm_Veranstaltung::procVereinSuchen() {
    Tfrm_VereinSearch dialog(m_dm, this);
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.iVereinId >= 0;
    if (chosen) {
        const int event = eventId();
        Table& registrations = m_dm.tbl_Veranstaltung_Verein;
        registrations.refresh();  // rows inserted by statements are found too
        if (registrations.locate({QStringLiteral("Veranstaltung_id"), QStringLiteral("Verein_id")},
                                 {event, dialog.iVereinId})) {
            Dialogs::information(this, QStringLiteral("Der Verein ist der Veranstaltung schon zugewiesen."));
        } else {
            registrations.insert();
            registrations.setValue(QStringLiteral("Veranstaltung_id"), event);
            registrations.setValue(QStringLiteral("Verein_id"), dialog.iVereinId);
            registrations.post();
        }
    }
    procUpdateVereinListe();
    if (chosen)
        m_dm.qry_VerstVerein.locate({kId}, {dialog.iVereinId});
}

// Takes the marked club off the event after a confirmation, following the same steps as
// procRichterEntfernen().
void Tfrm_Veranstaltung::procVereinEntfernen() {
    Query& list = m_dm.qry_VerstVerein;
    if (list.isEmpty() || list.recNo() < 0)
        return;
    if (Dialogs::confirmation(this, QStringLiteral("Möchten Sie den Verein \"") +
                                        list.value(QStringLiteral("Vereinsname")).toString().trimmed() +
                                        QStringLiteral("\"\r\nwirklich von der Veranstaltung entfernen?")) !=
        QMessageBox::Yes)
        return;
    removeClubFromEvent(m_dm, list.value(kId).toInt(), eventId());
    m_dm.tbl_Veranstaltung_Verein.refresh();
    procUpdateVereinListe();
}

// Edits the marked club in tbl_Verein, so the change shows in every event that uses the club.
void Tfrm_Veranstaltung::procVereinBearbeiten() {
    Query& list = m_dm.qry_VerstVerein;
    // The lock is asked for directly because the clubs' grid stays enabled for a locked event and
    // still sends double clicks.
    if (isEventLocked(m_dm) || list.isEmpty() || list.recNo() < 0)
        return;
    const int club = list.value(kId).toInt();
    Table& clubs = m_dm.tbl_Verein;
    clubs.refresh();
    if (!clubs.locate({kId}, {club}))
        return;
    // The record is put into edit mode before the dialog opens, and the dialog works on it
    // directly. Each way out has to end that mode, by post() or by cancel().
    clubs.edit();
    Tfrm_Verein dialog(m_dm, this);
    if (dialog.exec() == QDialog::Accepted)
        clubs.post();
    else
        clubs.cancel();
    procUpdateVereinListe();
    // The club's name may have changed, and the organiser box holds a copy of it.
    fillVeranstalter();
    list.locate({kId}, {club});
}
