#pragma once

#include <QLabel>

// A one-line label that takes the width its layout gives and ends a text too long for it with
// "…", so that a long name never widens its window. text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
