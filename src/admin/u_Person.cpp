/*
 * Runs one dialog for two kinds of record. bRichter decides at showing which captions, boxes and
 * clubs appear, so the caller sets it and iVerein_id beforehand. The entered person is left in the
 * boxes for the caller, but two things are stored from here: a new club with its registration,
 * written at once by procNeuerVerein(), and the sex used last, written to the ini file by done().
 * fillVereine() fills sl and the club box in step, which is what lets selectedVereinId() turn a
 * box index into a club id.
 */
#include "u_Person.h"

#include "data/ClubSearch.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "u_Verein.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/IconCollection.h"
#include "ui/TabOrder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>

namespace {
const QString kSection = QStringLiteral("Person");
// Serves both as the key in the ini file and as the column read from tbl_Gruppe, so renaming it
// affects both.
const QString kKey = QStringLiteral("Geschlecht");

// Gives 0 for a closed table or one without a current record; recNo() is asked only once the table
// is known to be open.
int currentId(const Table& table) {
    return table.isOpen() && table.recNo() >= 0 ? table.value(QStringLiteral("id")).toInt() : 0;
}

// A name box takes no more than its column holds; once full, the note beside it says so.
QLabel* limitNote(QLineEdit* edit, QWidget* parent) {
    // The maximum length and the object name are read once here, so the box must have both before
    // it is passed in.
    auto* note = new QLabel(QStringLiteral("höchstens %1 Zeichen").arg(edit->maxLength()), parent);
    note->setObjectName(edit->objectName() + QStringLiteral("_Grenze"));
    note->setForegroundRole(QPalette::Link);
    // Its place stays kept, so that the box does not shrink when the note shows.
    QSizePolicy policy = note->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    note->setSizePolicy(policy);
    note->hide();
    // textChanged also fires for setText(), so a preset name of 30 characters shows the note just
    // as a typed one does, and deleting one character hides it.
    QObject::connect(edit, &QLineEdit::textChanged, note,
                     [edit, note] { note->setVisible(edit->text().size() >= edit->maxLength()); });
    return note;
}
}  // namespace

Tfrm_Person::Tfrm_Person(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_Person"));
    FormCreate();
    setWindowTitle(QStringLiteral("Person"));
    resize(540, 200);

    edt_Vorname = new QLineEdit(this);
    edt_Vorname->setObjectName(QStringLiteral("edt_Vorname"));
    edt_Vorname->setMaxLength(30);
    edt_Nachname = new QLineEdit(this);
    edt_Nachname->setObjectName(QStringLiteral("edt_Nachname"));
    edt_Nachname->setMaxLength(30);
    cbx_Verein = new QComboBox(this);
    cbx_Verein->setObjectName(QStringLiteral("cbx_Verein"));
    // Keeps a long club name from widening the box and with it the dialog.
    cbx_Verein->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sbtn_NeuerVerein = new QToolButton(this);
    sbtn_NeuerVerein->setObjectName(QStringLiteral("sbtn_NeuerVerein"));
    sbtn_NeuerVerein->setIcon(IconCollection::icon(QStringLiteral("Insert1")));
    sbtn_NeuerVerein->setToolTip(QStringLiteral("Neuen Verein erfassen"));
    cbx_Geschlecht = new QComboBox(this);
    cbx_Geschlecht->setObjectName(QStringLiteral("cbx_Geschlecht"));
    cbx_Geschlecht->addItems({QStringLiteral("männlich"), QStringLiteral("weiblich")});
    edt_EMail = new QLineEdit(this);
    edt_EMail->setObjectName(QStringLiteral("edt_EMail"));
    edt_EMail->setMaxLength(120);
    edt_EMail->hide();
    edt_Jahrgang = new QSpinBox(this);
    edt_Jahrgang->setObjectName(QStringLiteral("edt_Jahrgang"));
    edt_Jahrgang->setRange(0, 9999);
    // The range has to come first: a spin box starts with an upper end of 99 and would cut 1900
    // down to that.
    edt_Jahrgang->setValue(1900);
    edt_Jahrgang->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edt_Jahrgang->setMaximumWidth(80);

    auto* lbl_Vorname = new QLabel(QStringLiteral("&Vorname"), this);
    lbl_Vorname->setBuddy(edt_Vorname);
    auto* lbl_Nachname = new QLabel(QStringLiteral("&Nachname"), this);
    lbl_Nachname->setBuddy(edt_Nachname);
    auto* lbl_Verein = new QLabel(QStringLiteral("V&erein"), this);
    lbl_Verein->setBuddy(cbx_Verein);
    lbl_Geschlecht = new QLabel(QStringLiteral("Geschlecht"), this);
    lbl_Geschlecht->setObjectName(QStringLiteral("lbl_Geschlecht"));
    lbl_Geschlecht->setBuddy(cbx_Geschlecht);
    lbl_Jahrgang = new QLabel(QStringLiteral("Jahrgang"), this);
    lbl_Jahrgang->setObjectName(QStringLiteral("lbl_Jahrgang"));
    lbl_Jahrgang->setBuddy(edt_Jahrgang);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lbl_Vorname, 0, 0);
    grid->addWidget(edt_Vorname, 0, 1, 1, 2);
    grid->addWidget(lbl_Nachname, 1, 0);
    grid->addWidget(edt_Nachname, 1, 1, 1, 2);
    grid->addWidget(limitNote(edt_Vorname, this), 0, 3);
    grid->addWidget(limitNote(edt_Nachname, this), 1, 3);
    grid->addWidget(lbl_Verein, 2, 0);
    grid->addWidget(cbx_Verein, 2, 1);
    grid->addWidget(sbtn_NeuerVerein, 2, 2);
    grid->addWidget(lbl_Geschlecht, 3, 0);
    // The sex and the e-mail box share this grid cell. FormShow() makes exactly one of them
    // visible, so a change there must keep the two opposite.
    grid->addWidget(cbx_Geschlecht, 3, 1, 1, 2);
    grid->addWidget(edt_EMail, 3, 1, 1, 2);
    grid->addWidget(lbl_Jahrgang, 4, 0);
    grid->addWidget(edt_Jahrgang, 4, 1, 1, 2, Qt::AlignLeft);
    grid->setRowStretch(5, 1);
    grid->addWidget(buttons, 6, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    tabOrder({edt_Vorname, edt_Nachname, cbx_Verein, sbtn_NeuerVerein, cbx_Geschlecht, edt_EMail,
              edt_Jahrgang, buttons->findChild<QPushButton*>(QStringLiteral("btn_OK"))});

    connect(sbtn_NeuerVerein, &QToolButton::clicked, this, guarded(this, &Tfrm_Person::procNeuerVerein));
    // The dialog closes with OK only through this handler. Names made of spaces count as empty,
    // while one filled name of the two is enough.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Leaving the number box takes over what is still being typed there.
        edt_Jahrgang->interpretText();
        // A person without any name cannot be told apart from anyone in a list or a question.
        if (edt_Vorname->text().trimmed().isEmpty() && edt_Nachname->text().trimmed().isEmpty()) {
            Dialogs::error(this, QStringLiteral("Bitte einen Namen eingeben."));
            edt_Nachname->setFocus();
            return;
        }
        // Puts the focus back to the start, so that a dialog shown again begins with the first
        // name.
        edt_Vorname->setFocus();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    edt_Vorname->setFocus();
}

// To be called before the dialog is shown. The flag makes FormShow() leave the box alone; it stays
// set for the life of the dialog.
void Tfrm_Person::presetGeschlecht(int index) {
    cbx_Geschlecht->setCurrentIndex(index);
    m_geschlechtPreset = true;
}

// The range check also covers index -1, which the box has when no club is selected.
int Tfrm_Person::selectedVereinId() const {
    const int index = cbx_Verein->currentIndex();
    return index >= 0 && index < sl.size() ? sl[index] : -1;
}

// Runs at opening and again after a new club, and takes the selection from iVerein_id, not from
// what the box showed before. With the ids 5, 8, 12 and iVerein_id 8, item 1 is selected.
void Tfrm_Person::fillVereine() {
    sl.clear();
    cbx_Verein->clear();
    const QList<ClubSearch::Club> clubs =
        bRichter ? ClubSearch::allClubs(m_dm)
                 : ClubSearch::clubsOfEvent(m_dm, currentId(m_dm.tbl_Veranstaltung));
    int selected = -1;
    for (const ClubSearch::Club& club : clubs) {
        // Evaluated before the id is appended, so the size of sl is the index this club is about
        // to get.
        if (club.id == iVerein_id)
            selected = int(sl.size());
        sl << club.id;
        cbx_Verein->addItem(club.name);
    }
    // Needed even for -1: the box selects its first item by itself when filled, and an unknown
    // iVerein_id would otherwise look like a choice of that club.
    cbx_Verein->setCurrentIndex(selected);
}

void Tfrm_Person::FormShow() {
    fillVereine();
    lbl_Geschlecht->setText(bRichter ? QStringLiteral("E-&Mail") : QStringLiteral("&Geschlecht"));
    // The shortcut in the caption jumps to the buddy, so it has to follow the visible box. The
    // cast gives both branches the common type QWidget*.
    lbl_Geschlecht->setBuddy(bRichter ? static_cast<QWidget*>(edt_EMail) : cbx_Geschlecht);
    cbx_Geschlecht->setVisible(!bRichter);
    edt_EMail->setVisible(bRichter);
    lbl_Jahrgang->setText(bRichter ? QStringLiteral("N&r.") : QStringLiteral("&Jahrgang"));
    if (bRichter || m_geschlechtPreset)
        return;
    const Table& groups = m_dm.tbl_Gruppe;
    // The group stores 1 or 2, the box counts from 0, so 2 selects item 1, "weiblich". Any other
    // value, or no current group, falls back to the sex used last. qBound() pulls a stray ini
    // value such as 7 back to 1.
    const int groupSex = groups.isOpen() && groups.recNo() >= 0 ? groups.value(kKey).toInt() : 0;
    if (groupSex == 1 || groupSex == 2)
        cbx_Geschlecht->setCurrentIndex(groupSex - 1);
    else
        cbx_Geschlecht->setCurrentIndex(
            qBound(0, IniFile(m_dm.kwIniPath()).readInteger(kSection, kKey, 0), 1));
}

// Restoring a minimized window arrives as a spontaneous event. Running FormShow() then would
// refill the club box and undo the user's choice.
void Tfrm_Person::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// The new record is begun before the club dialog opens and is either posted or cancelled
// afterwards, so tbl_Verein is not left in insert state on these paths. After a cancel the club
// box stays as it was.
void Tfrm_Person::procNeuerVerein() {
    Table& clubs = m_dm.tbl_Verein;
    clubs.insert();
    Tfrm_Verein dialog(m_dm, this);
    if (dialog.exec() != QDialog::Accepted) {
        clubs.cancel();
        return;
    }
    {
        // The club and its registration for the event are stored together or not at all.
        Transaction transaction(m_dm.Db);
        clubs.post();
        // Read right after the club is posted, as the registration below needs the new id.
        const qint64 id = clubs.lastAutoInc();
        Table& registrations = m_dm.tbl_Veranstaltung_Verein;
        registrations.insert();
        registrations.setValue(QStringLiteral("Veranstaltung_id"), currentId(m_dm.tbl_Veranstaltung));
        registrations.setValue(QStringLiteral("Verein_id"), id);
        registrations.post();
        transaction.commit();
        // Set after the commit, so a failure on the way keeps the former preselection.
        iVerein_id = int(id);
    }
    // In person mode the box lists the clubs of the event, so the new club appears there thanks to
    // the registration just stored.
    fillVereine();
}

// Runs after OK and after cancelling alike. The box index 0 or 1 is stored, not the 1 or 2 of the
// database, and FormShow() reads it back that way. A failed write is reported but does not stop
// the dialog from closing.
void Tfrm_Person::done(int result) {
    // The sex used last is the proposal of the next person; a judge has none to remember.
    if (!bRichter) {
        try {
            IniFile(m_dm.kwIniPath()).writeInteger(kSection, kKey, cbx_Geschlecht->currentIndex());
        } catch (const std::runtime_error& e) {
            Dialogs::error(this, QString::fromLocal8Bit(e.what()));
        }
    }
    Tfrm_BaseForm::done(result);
}
