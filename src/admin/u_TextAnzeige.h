#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Text Anzeige": shows a text to copy from, e.g. a mail to send by hand.
class Tfrm_TextAnzeige : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_TextAnzeige(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* mem_Text;
};
