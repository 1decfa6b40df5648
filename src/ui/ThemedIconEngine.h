#pragma once

#include <QIconEngine>

// Draws an icon's SVG picture with its line art in the colours of the theme in use, so that the
// dark strokes of a light theme's icons turn light on a dark theme. The fills keep their colours.
class ThemedIconEngine : public QIconEngine {
  public:
    explicit ThemedIconEngine(QByteArray svg);

    // The picture with its line colours replaced by those of the palette.
    static QByteArray recoloured(const QByteArray& svg, const QPalette& palette, QIcon::Mode mode);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

  private:
    QByteArray m_svg;
};
