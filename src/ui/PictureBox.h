#pragma once

#include "data/Picture.h"

#include <QLabel>

class Cursor;
class Table;
class Tdm;

// A picture control: shows a picture scaled into its area and keeps its bytes for storing.
class PictureBox : public QLabel {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    const Picture& picture() const { return m_picture; }
    void setPicture(const Picture& picture);
    // The picture of a Blob column, through the data module; True when one was shown.
    bool ShowImage(Tdm& dm, const Cursor& dataSet, const QString& column);
    void SaveImage(Tdm& dm, Table& dataSet, const QString& column) const;
    // Fills the whole area, giving up the picture's proportions.
    void setStretch(bool stretch);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showScaled();
    Picture m_picture;
    bool m_stretch = false;
};
