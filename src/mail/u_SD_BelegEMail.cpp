/*
 * Edits the first row of tbl_MailParams, which holds the mail settings. The window is either
 * viewing or editing: procBearbeiten puts the table into edit or insert state and unlocks the
 * boxes, and procSpeichern or procVerwerfen ends that. Most boxes are tied to their columns by
 * m_binder; password and priority are carried by hand, the one because it is stored protected, the
 * other because a missing value needs a default. Closing the dialog goes through done(), which
 * first asks about an edit still open.
 */
#include "u_SD_BelegEMail.h"

#include "data/u_dm.h"
#include "platform/desktop/PasswordProtection.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/RecordBinder.h"
#include "ui/u_FrameStreifen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used as an index in cbx_Priority and equal to the stored code; the two agree only while the
// items keep their order from 0 to 4.
constexpr int kNormalPriority = 2;

QLineEdit* textBox(QWidget* parent, const char* name, const char* hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(QString::fromUtf8(hint));
    return edit;
}

QSpinBox* portBox(QWidget* parent, const char* name, const char* hint) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(QString::fromUtf8(hint));
    box->setRange(0, 65535);
    box->setMaximumWidth(90);
    return box;
}

// A drop-down of fixed items and their stored codes; an item without a code shows an empty value.
QComboBox* codeBox(QWidget* parent, const char* name, const QList<std::pair<QString, QVariant>>& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto& [text, code] : items) box->addItem(text, code);
    return box;
}

}  // namespace

Tfrm_SD_BelegEMail::Tfrm_SD_BelegEMail(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_SD_BelegEMail"));
    setWindowTitle(QStringLiteral("E-Mail Einstellungen Belege"));
    Table& params = dm.tbl_MailParams;
    params.refresh();
    params.first();
    m_binder = new RecordBinder(params, this);

    const EditorBar bar =
        editorBar(this, QStringLiteral("Datensatz bearbeiten"), QStringLiteral("Änderungen speichern"),
                  QStringLiteral("Änderungen verwerfen"));
    sbtn_Edit = bar.edit;
    sbtn_Save = bar.save;
    sbtn_Cancel = bar.cancel;
    // While editing, Escape discards the changes. Otherwise the button is disabled and its
    // shortcut with it, so Escape reaches the dialog and closes it.
    sbtn_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // editorBar must supply a button of this name, as the pointer is used at once.
    bar.frame->findChild<QToolButton*>(QStringLiteral("sbtn_Back"))
        ->setToolTip(QStringLiteral("Fenster schließen"));
    connect(sbtn_Edit, &QToolButton::clicked, this, &Tfrm_SD_BelegEMail::procBearbeiten);
    connect(sbtn_Save, &QToolButton::clicked, this, &Tfrm_SD_BelegEMail::procSpeichern);
    connect(sbtn_Cancel, &QToolButton::clicked, this, &Tfrm_SD_BelegEMail::procVerwerfen);

    // Parent of the three groups: it must exist before group() is called, and procUpdateButtons
    // locks all their boxes by disabling this one widget.
    m_settings = new QWidget(this);
    m_settings->setObjectName(QStringLiteral("pnl_Einstellungen"));

    QGroupBox* server = group(QStringLiteral(" Server "));
    auto* edt_Host = textBox(server, "edt_Host", "EMail-Server");
    auto* edt_Port = portBox(server, "edt_Port", "Port, standardmässig 25 zum EMail senden");
    auto* edt_Proxy = textBox(server, "edt_Proxy", "Name Proxy-Server");
    auto* edt_ProxyPort = portBox(server, "edt_ProxyPort", "Port für den Proxy-Server");
    // The number beside each text is the code for the UseTLS column. Items may be moved, but a
    // changed code would give rows already stored another meaning.
    auto* cbx_UseTLS = codeBox(server, "cbx_UseTLS",
                               {{QStringLiteral("No TLS Support"), 0},
                                {QStringLiteral("Implicit TLS"), 1},
                                {QStringLiteral("Require TLS"), 2},
                                {QStringLiteral("Explicit TLS"), 3}});
    // The blank item has the code 0 here, unlike the blank one of cbx_AuthType, which has no code
    // at all.
    auto* cbx_TLSMethod = codeBox(server, "cbx_TLSMethod",
                                  {{QString(), 0},
                                   {QStringLiteral("SSL V. 2"), 1},
                                   {QStringLiteral("SSL V. 2.3"), 2},
                                   {QStringLiteral("SSL V. 3"), 3},
                                   {QStringLiteral("SSL TLS V. 1"), 4},
                                   {QStringLiteral("SSL TLS V. 1.1"), 5},
                                   {QStringLiteral("SSL TLS V. 1.2"), 6}});
    auto* serverForm = new QFormLayout(server);
    serverForm->addRow(QStringLiteral("Host"), edt_Host);
    serverForm->addRow(QStringLiteral("Port"), edt_Port);
    serverForm->addRow(QStringLiteral("Proxy (falls nötig)"), edt_Proxy);
    serverForm->addRow(QStringLiteral("Proxy-Port"), edt_ProxyPort);
    serverForm->addRow(QStringLiteral("TLS"), cbx_UseTLS);
    serverForm->addRow(QStringLiteral("SSL-Option"), cbx_TLSMethod);

    QGroupBox* login = group(QStringLiteral(" Authentifizierung "));
    auto* edt_User = textBox(login, "edt_User", "Benutzername auf dem Host");
    edt_Password = textBox(login, "edt_Password", "Passwort für den Host");
    edt_Password->setEchoMode(QLineEdit::Password);
    // The protected form outgrows the column; the password itself keeps its old limit.
    edt_Password->setMaxLength(50);
    auto* cbx_AuthType = codeBox(login, "cbx_AuthType",
                                 {{QStringLiteral("None"), 0},
                                  {QStringLiteral("Default"), 1},
                                  {QStringLiteral("SASL"), 2},
                                  {QString(), QVariant()}});
    auto* loginForm = new QFormLayout(login);
    loginForm->addRow(QStringLiteral("Benutzer"), edt_User);
    loginForm->addRow(QStringLiteral("Passwort"), edt_Password);
    loginForm->addRow(QStringLiteral("Typ"), cbx_AuthType);

    QGroupBox* mail = group(QStringLiteral(" EMail "));
    auto* edt_From = textBox(mail, "edt_From", "EMail-Adresse des Absenders");
    auto* edt_FromName = textBox(mail, "edt_FromName", "Realname des Absenders");
    auto* edt_Anrede = textBox(mail, "edt_Anrede", "Anrede im Text der EMail");
    auto* edt_Subject =
        textBox(mail, "edt_Subject",
                "Betreff der EMail: wenn ausgefüllt, der Vorschlag für den Betreff im Fenster "
                "„Mail senden“, sonst Liste und Veranstaltung");
    // This drop-down is set and read by index and not by code, so each code must equal the
    // position of its item.
    cbx_Priority = codeBox(mail, "cbx_Priority",
                           {{QStringLiteral("Sehr hoch"), 0},
                            {QStringLiteral("Hoch"), 1},
                            {QStringLiteral("Normal"), 2},
                            {QStringLiteral("Niedrig"), 3},
                            {QStringLiteral("Sehr niedrig"), 4}});
    cbx_Priority->setToolTip(QStringLiteral("Priorität der EMail"));
    auto* mem_Signatur = new QPlainTextEdit(mail);
    mem_Signatur->setObjectName(QStringLiteral("mem_Signatur"));
    mem_Signatur->setToolTip(QStringLiteral("Signatur am Ende der EMail"));
    mem_Signatur->setTabChangesFocus(true);
    mem_Signatur->setFixedHeight(90);
    auto* mailForm = new QFormLayout(mail);
    mailForm->addRow(QStringLiteral("Absender-Adresse"), edt_From);
    mailForm->addRow(QStringLiteral("Absender-Name"), edt_FromName);
    mailForm->addRow(QStringLiteral("Anrede"), edt_Anrede);
    mailForm->addRow(QStringLiteral("Betreff"), edt_Subject);
    mailForm->addRow(QStringLiteral("Priorität"), cbx_Priority);
    mailForm->addRow(QStringLiteral("Signatur"), mem_Signatur);

    // edt_Password and cbx_Priority have no binding: a bound password box would deal in the
    // protected form, and procSpeichern writes both columns itself.
    m_binder->bind(edt_Host, QStringLiteral("Host"));
    m_binder->bind(edt_Port, QStringLiteral("Port"));
    m_binder->bind(edt_Proxy, QStringLiteral("Proxy"));
    m_binder->bind(edt_ProxyPort, QStringLiteral("ProxyPort"));
    m_binder->bind(cbx_UseTLS, QStringLiteral("UseTLS"));
    m_binder->bind(cbx_TLSMethod, QStringLiteral("TLSMethod"));
    m_binder->bind(edt_User, QStringLiteral("User"));
    m_binder->bind(cbx_AuthType, QStringLiteral("AuthType"));
    m_binder->bind(edt_From, QStringLiteral("From"));
    m_binder->bind(edt_FromName, QStringLiteral("FromName"));
    m_binder->bind(edt_Anrede, QStringLiteral("Anrede"));
    m_binder->bind(edt_Subject, QStringLiteral("Subject"));
    m_binder->bind(mem_Signatur, QStringLiteral("Signatur"));

    auto* columns = new QHBoxLayout(m_settings);
    columns->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    left->addWidget(server);
    left->addWidget(login);
    left->addStretch(1);
    columns->addLayout(left, 1);
    columns->addWidget(mail, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new TFrameStreifen(this));
    root->addWidget(bar.frame);
    root->addWidget(m_settings);

    // A settings row without a priority mails at "Normal", not at the first item.
    const QVariant priority = params.isEmpty() ? QVariant() : params.value(QStringLiteral("Priority"));
    // A null value selects index 2. Other values are brought into the range: 7 becomes 4 and -1
    // becomes 0, so an item is always selected.
    cbx_Priority->setCurrentIndex(priority.isNull() ? kNormalPriority : qBound(0, priority.toInt(), 4));
    loadPassword();
    procUpdateButtons(false);
    // At least 760 wide, and as high as the content needs. The size must be fixed before the move,
    // since rect() is used to find the centre.
    setFixedSize(sizeHint().expandedTo(QSize(760, 0)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QGroupBox* Tfrm_SD_BelegEMail::group(const QString& title) {
    return new QGroupBox(title, m_settings);
}

// Puts the readable password of the current row into the box. The box is cleared first, so without
// a row, or when revealing fails, it is empty and does not show an older password.
void Tfrm_SD_BelegEMail::loadPassword() {
    const Table& params = m_dm.tbl_MailParams;
    edt_Password->clear();
    if (params.isEmpty() || params.recNo() < 0)
        return;
    try {
        edt_Password->setText(
            PasswordProtection::forUser().reveal(params.value(QStringLiteral("Password")).toString()));
    } catch (const PasswordProtection::Error& e) {
        Dialogs::error(this, e.text());
    }
}

// Edit is enabled exactly when Save, Cancel and the boxes are not. Only widgets are touched here,
// so the callers have to change the state of the table themselves.
void Tfrm_SD_BelegEMail::procUpdateButtons(bool bEditMode) {
    sbtn_Save->setEnabled(bEditMode);
    sbtn_Cancel->setEnabled(bEditMode);
    sbtn_Edit->setEnabled(!bEditMode);
    m_settings->setEnabled(bEditMode);
}

void Tfrm_SD_BelegEMail::procBearbeiten() {
    Table& params = m_dm.tbl_MailParams;
    if (params.isEmpty()) {
        params.insert();
        // The usual SMTP port is set before load(), so that it is already in the new row when the
        // boxes are filled.
        params.setValue(QStringLiteral("Port"), 25);
    } else {
        params.edit();
    }
    m_binder->load();
    procUpdateButtons(true);
    // This comes after the unlocking, because a disabled box cannot take the focus.
    m_settings->findChild<QLineEdit*>(QStringLiteral("edt_Host"))->setFocus();
}

// Returns false when protecting or posting fails. The buttons then stay in editing mode, so the
// user can correct the entries and try again.
bool Tfrm_SD_BelegEMail::procSpeichern() {
    Table& params = m_dm.tbl_MailParams;
    try {
        // Both values must be in the row before post(). If protect() throws, nothing has been
        // posted yet.
        params.setValue(QStringLiteral("Priority"), cbx_Priority->currentIndex());
        params.setValue(QStringLiteral("Password"),
                        PasswordProtection::forUser().protect(edt_Password->text()));
        params.post();
    } catch (const PasswordProtection::Error& e) {
        Dialogs::error(this, e.text());
        return false;
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
        return false;
    }
    procUpdateButtons(false);
    return true;
}

void Tfrm_SD_BelegEMail::procVerwerfen() {
    procUpdateButtons(false);
    // cancel() has to come before loadPassword(): after a failed save the row can already hold the
    // new password, and the box is to show the stored one. A cancelled insert into an empty table
    // leaves no row, and the box stays empty.
    m_dm.tbl_MailParams.cancel();
    loadPassword();
}

// accept(), reject() and the window's close button all lead here. The state of the table decides,
// not a comparison of values, so the question comes even when nothing was altered.
void Tfrm_SD_BelegEMail::done(int result) {
    const Cursor::State state = m_dm.tbl_MailParams.state();
    if (state == Cursor::State::Edit || state == Cursor::State::Insert) {
        switch (Dialogs::confirmation(this, QStringLiteral("Änderungen speichern?"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                // A failed save keeps the window open, with the entries still in it.
                if (!procSpeichern())
                    return;
                break;
            case QMessageBox::No:
                procVerwerfen();
                break;
            default:
                // With any other answer QDialog::done is not reached, so the window stays open and
                // the edit goes on.
                return;
        }
    }
    QDialog::done(result);
}
