#pragma once

#include "Picture.h"

#include <QSize>
#include <QString>

class Cursor;
class Table;

// Pictures in Blob columns: club emblems, a person's photo.
class Pictures {
  public:
    // Reads the picture of a Blob column. True when one was shown; an empty column, or one that
    // holds no readable picture, gives a white picture of `size` and False.
    static bool show(Picture& picture, const QSize& size, const Cursor& dataSet, const QString& column);
    // Writes the picture, in the format it holds, into the Blob column of the data set's current
    // row, which the caller has put into edit or insert state and posts afterwards.
    static void save(const Picture& picture, Table& dataSet, const QString& column);
};
