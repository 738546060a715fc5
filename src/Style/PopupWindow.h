// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QScreen;

// A frameless popup for transient content (the popover): it closes on Escape and on a click outside,
// and is destroyed when it closes. showAt() places it beside a point on a panel, on the side away from
// the panel, and keeps the edge facing the panel in place when its size changes.
class PopupWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PopupWindow(QWidget* parent = nullptr);

    // The screen edge a panel holding the anchor lies on.
    enum class Edge { top, bottom, left, right };
    // The edge beyond the available area the anchor lies in; for an anchor inside it (a panel that
    // reserves no space), the screen edge nearest to it.
    static Edge panelEdge(const QPoint& anchor, const QRect& screen, const QRect& available);
    // The point on that panel nearest to a point: where an item of it is, when nothing better is known.
    static QPoint panelPoint(const QPoint& point, const QRect& screen, const QRect& available);

    // Shows the window gap points from anchor (global coordinates) on the side away from its panel,
    // centred along the panel, clamped to the available area of the anchor's screen.
    void showAt(const QPoint& anchor, int gap = 6);
    // The frame showAt() chooses for a window of size.
    static QRect placement(const QSize& size, const QPoint& anchor, const QRect& screen,
                           const QRect& available, int gap);
    // Corners are cut away with a window shape where nothing composites translucent windows, which would
    // otherwise show black; radius 0 keeps the window rectangular.
    void setCornerRadius(double radius);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The available area of the screen the window is shown on (of the anchor's, once anchored) with the
    // gap kept on both ends: the most the window may cover.
    QRect roomOnScreen() const;
    // Called once the anchor is known, before the window is placed: a window that must not exceed
    // roomOnScreen() sizes itself here.
    virtual void fitRoom() {}

  private:
    void place();
    QScreen* shownScreen() const;

    bool anchored = false;
    QPoint anchorPoint;
    int anchorGap = 0;
    double cornerRadius = 0;
    bool shaped = false;
    bool hadFocus = false;
};
