#pragma once

#include <QVariant>

// A count, id or number read from the database; NULL reads as 0.
inline int intOrZero(const QVariant& value) {
    return value.isNull() ? 0 : value.toInt();
}
