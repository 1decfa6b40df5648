#pragma once

#include <QByteArray>
#include <QImage>

// A picture as a picture control holds it: the image shown and its bytes in the format it holds.
struct Picture {
    QImage image;
    QByteArray data;
};
