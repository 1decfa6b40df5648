/*
 * Builds the dialog for one mail and converts its text between the line breaks of a mail and those
 * of the text box. Nothing is sent here: both buttons only set bSenden and close the window, and
 * the decision is left to whoever opened it. Recipient, subject and text can be edited; name,
 * sender and attachments are only shown.
 */
#include "u_MailSenden.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

Tfrm_MailSenden::Tfrm_MailSenden(QWidget* parent) : Tfrm_BaseForm(parent) {
    setObjectName(QStringLiteral("frm_MailSenden"));
    FormCreate();
    setWindowTitle(QStringLiteral("Mail senden"));
    resize(640, 520);

    edt_An = new QLineEdit(this);
    edt_An->setObjectName(QStringLiteral("edt_An"));
    edt_Name = new QLineEdit(this);
    edt_Name->setObjectName(QStringLiteral("edt_Name"));
    edt_Name->setReadOnly(true);
    edt_Von = new QLineEdit(this);
    edt_Von->setObjectName(QStringLiteral("edt_Von"));
    edt_Von->setReadOnly(true);
    edt_Betreff = new QLineEdit(this);
    edt_Betreff->setObjectName(QStringLiteral("edt_Betreff"));
    mem_Text = new QPlainTextEdit(this);
    mem_Text->setObjectName(QStringLiteral("mem_Text"));
    mem_Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mem_Text->setTabChangesFocus(true);
    lst_Dateien = new QListWidget(this);
    lst_Dateien->setObjectName(QStringLiteral("lst_Dateien"));
    // The list is for looking at: it takes neither the focus nor a selection.
    lst_Dateien->setFocusPolicy(Qt::NoFocus);
    lst_Dateien->setSelectionMode(QAbstractItemView::NoSelection);

    auto* to = new QHBoxLayout;
    to->addWidget(edt_An, 3);
    auto* nameLabel = new QLabel(QStringLiteral("&Name"), this);
    nameLabel->setBuddy(edt_Name);
    to->addWidget(nameLabel);
    to->addWidget(edt_Name, 2);
    auto* head = new QFormLayout;
    auto* toLabel = new QLabel(QStringLiteral("&An:"), this);
    toLabel->setBuddy(edt_An);
    head->addRow(toLabel, to);
    head->addRow(QStringLiteral("Von:"), edt_Von);
    head->addRow(QStringLiteral("&Betreff:"), edt_Betreff);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(mem_Text);
    splitter->addWidget(lst_Dateien);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    // Neither part can be dragged down to nothing, so the attachments stay in sight.
    splitter->setChildrenCollapsible(false);

    auto* send = new QPushButton(QStringLiteral("E-Mail verschicken"), this);
    send->setObjectName(QStringLiteral("btn_Senden"));
    // As an auto-default button it could be pressed by Enter in a line box, and the mail would go
    // out half checked.
    send->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Mailsenden abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btn_Abbrechen"));
    cancel->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, [this] {
        bSenden = true;
        close();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        bSenden = false;
        close();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(send);
    buttons->addWidget(cancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(head);
    root->addWidget(splitter, 1);
    root->addLayout(buttons);
    // Tab goes from the recipient straight to the subject, the text and the send button, passing
    // over the read-only boxes.
    setTabOrder(edt_An, edt_Betreff);
    setTabOrder(edt_Betreff, mem_Text);
    setTabOrder(mem_Text, send);
}

void Tfrm_MailSenden::setText(const QString& text) {
    // CR LF stands first in the pattern, so that the pair counts as one break and not as two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
    mem_Text->setPlainText(QString(text).replace(breaks, QStringLiteral("\n")));
}

QString Tfrm_MailSenden::text() const {
    QString result;
    // Empty lines are kept, and the last line gets an ending too: a, LF, b becomes a, CR LF, b, CR
    // LF. An empty box gives a single CR LF.
    for (const QString& line : mem_Text->toPlainText().split(QLatin1Char('\n')))
        result += line + QStringLiteral("\r\n");
    return result;
}

void Tfrm_MailSenden::setAttachments(const QStringList& fileNames) {
    lst_Dateien->clear();
    lst_Dateien->addItems(fileNames);
}
