/*
 * Keeps the picture at its original size and derives the displayed pixmap from it on each change
 * or resize, so repeated resizing does not wear down the quality.
 */
#include "PictureBox.h"

#include "data/u_dm.h"

#include <QCoreApplication>
#include <QPixmap>

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Otherwise the label would ask for at least the pixmap's size, and the window could not
    // shrink below it.
    setMinimumSize(1, 1);
}

void PictureBox::setPicture(const Picture& picture) {
    m_picture = picture;
    showScaled();
}

bool PictureBox::ShowImage(Tdm& dm, const Cursor& dataSet, const QString& column) {
    const bool shown = dm.ShowImage(m_picture, size(), dataSet, column);
    showScaled();
    QCoreApplication::processEvents();
    return shown;
}

void PictureBox::SaveImage(Tdm& dm, Table& dataSet, const QString& column) const {
    dm.SaveImage(m_picture, dataSet, column);
}

void PictureBox::setStretch(bool stretch) {
    m_stretch = stretch;
    showScaled();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showScaled();
}

void PictureBox::showScaled() {
    if (m_picture.image.isNull()) {
        clear();
        return;
    }
    // Scales to device pixels: an area of 100 by 80 at ratio 2 gets up to 200 by 160.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(m_picture.image.scaled(
        size() * ratio, m_stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}
