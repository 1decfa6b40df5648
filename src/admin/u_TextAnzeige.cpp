/*
 * Shows the given text in an editable box, with line breaks unified, above a button that closes
 * the dialog.
 */
#include "u_TextAnzeige.h"

#include "ui/EditorParts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_TextAnzeige::Tfrm_TextAnzeige(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_TextAnzeige"));
    setWindowTitle(QStringLiteral("Text Anzeige"));
    resize(620, 440);
    mem_Text = new QPlainTextEdit(this);
    mem_Text->setObjectName(QStringLiteral("mem_Text"));
    // The pair has to come first: with a single \r or \n tried before it, "a\r\nb" would become
    // three lines instead of two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
    mem_Text->setPlainText(QString(text).replace(breaks, QStringLiteral("\n")));
    QToolButton* close = iconButton(this, "sbtn_Close", "Close", QStringLiteral("Programm beenden"), 32);
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* root = new QVBoxLayout(this);
    root->addWidget(mem_Text, 1);
    root->addLayout(bottom);
}
