#pragma once

#include <QString>
#include <QVariant>

// Values as a German list shows them. Number formats: "0", "0.0", "#,##0.00 €" (the point marks
// the decimals, the comma asks for thousands separators, text around the pattern stays); date
// formats are Qt's ("dd.MM.yyyy"). Numbers are rounded half away from zero on their shortest
// decimal form, so 2.675 with "0.00" gives "2,68".
class ValueFormat {
  public:
    static QString format(const QVariant& value, const QString& format);
    static QString number(double value, const QString& format);
};
