#pragma once

#include <QLineEdit>
#include <optional>

// The edit a mark is typed into: digits with a decimal comma or point and one decimal ("8,5",
// "8.5"; "85" is 85,0), shown with one decimal and a comma. Keys that would make the text no
// number are refused with a beep, and the text stays as it was.
class MarkEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit MarkEdit(QWidget* parent = nullptr);

    // Shows the value with one decimal and selects the whole text, ready to be overtyped.
    void setValue(double value);
    // The typed value; empty when the text is no number (nothing typed, or a lone separator).
    std::optional<double> value() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A mark as the program shows it: one decimal, decimal comma.
QString markText(double value);
