// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

// The scroll bar of the application's own windows: a thin capsule thumb on a clear track, with no arrow
// buttons, in the appearance's ink, stronger under the pointer or while dragged. Everything else is
// left to the desktop's style.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // The bar's breadth and the thumb's within it.
    static constexpr int extent = 10;
    static constexpr int thumbBreadth = 6;
    static constexpr int shortestThumb = 24;
    // The track stops short of the bar's ends, so the thumb keeps clear of a rounded window corner.
    static constexpr int endInset = 4;

    // Gives both scroll bars of area this look.
    static void useFor(QAbstractScrollArea& area);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& point, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

  private:
    ScrollBarStyle();
};
