// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QScreen;
class QTimer;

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
    // The point on a panel nearest to a point: where an item of it is, when nothing better is known. The
    // panel is the one that reserves space, else the screen edge nearest the point.
    static QPoint panelPoint(const QPoint& point, const QRect& screen, const QRect& available);
    // The screen less what its own panels reserve (on X11 from their struts, which Qt's one work area
    // for the whole desktop misses on a second monitor).
    static QRect availableArea(const QScreen& screen);

    // Shows the window gap points from the item (global coordinates: its frame, or a point) on the side
    // away from its panel, centred along the panel, clamped to the available area of the item's screen;
    // it never covers the item unless the screen is too small.
    void showAt(const QRect& item, int gap = 6);
    void showAt(const QPoint& anchor, int gap = 6) { showAt(QRect(anchor, QSize(1, 1)), gap); }
    // The frame showAt() chooses for a window of size.
    static QRect placement(const QSize& size, const QRect& item, const QRect& screen, const QRect& available,
                           int gap);
    static QRect placement(const QSize& size, const QPoint& anchor, const QRect& screen,
                           const QRect& available, int gap) {
        return placement(size, QRect(anchor, QSize(1, 1)), screen, available, gap);
    }
    // Corners are cut away with a window shape where nothing composites translucent windows, which would
    // otherwise show black; radius 0 keeps the window rectangular.
    void setCornerRadius(double radius);
    // Whether the window is cut to its rounded corners now (no compositor).
    bool isShaped() const { return shaped; }

    // On Wayland: how long the pointer may stay away, once it was over the window, before it closes.
    static constexpr int awayMs = 800;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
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
    QRect anchorItem;
    int anchorGap = 0;
    double cornerRadius = 0;
    bool shaped = false;
    bool hadFocus = false;
    QTimer* awayTimer = nullptr;
};
