#pragma once

#include <QDoubleSpinBox>

// An amount of money shown as "#,##0.00 €" in German notation (1.234,50 €).
class AmountBox : public QDoubleSpinBox {
    Q_OBJECT
  public:
    explicit AmountBox(QWidget* parent = nullptr);
};
