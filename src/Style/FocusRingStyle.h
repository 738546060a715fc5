// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// The desktop's widget style, with the focus ring of the controls drawn here wherever it draws a
// focus frame (tool buttons, item views): some styles draw that frame too faint to be seen.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
  public:
    FocusRingStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
