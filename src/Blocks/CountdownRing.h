// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Appearance.h"

#include <QConicalGradient>
#include <QWidget>

#include <QElapsedTimer>

class QPainter;
class QTimer;

// The progress ring: a faint track and an accent arc that starts at the top and grows clockwise. An
// active ring always shows a sliver; an inactive one none. The arc sweeps to a new value in one second,
// linearly, so one-second updates join into a continuous motion; under Reduce Motion it jumps. The sweep
// draws a frame each time the arc's head has moved about half a device pixel, not at the screen's rate:
// a long countdown moves the head less than a pixel a second. Such a frame repaints the stretch the head
// crossed; the rest of the arc, whose gradient drifts as the share changes, is repainted once that drift
// reaches a visible step of colour.
class CountdownRing : public QWidget {
    Q_OBJECT
  public:
    explicit CountdownRing(double progress = 0, bool isActive = false, double lineWidth = 8,
                           QWidget* parent = nullptr);

    void setUp(double progress, bool isActive);
    double progress() const { return currentProgress; }
    bool isActive() const { return active; }
    double lineWidth() const { return width; }
    void setLineWidth(double lineWidth);

    // The share of the circle the arc covers for a progress.
    static double shown(double progress, bool isActive);
    // What the arc covers in this frame (moves towards shown() while the sweep runs).
    double drawnShare() const { return drawn; }
    bool isSweeping() const;
    // Draws the sweep's next frame now if the head has moved far enough for one, and lets the sweep's own
    // timer wait a whole interval from here: a view over the ring that draws frames anyway shares them,
    // instead of the two painting in turn.
    void shareFrame();

    // The milliseconds between the frames of a sweep over share of the circle in one second, on a ring
    // of side device pixels: one frame per half pixel of the head's travel, at most 60 a second.
    static int frameInterval(double share, double sidePixels);

    // Paints track and arc inside rect (strokes stay inside it).
    static void paint(QPainter& painter, const QRectF& rect, double share, double lineWidth,
                      Appearance appearance);
    // The gradient along an arc of share of the circle, drawn clockwise from the top around centre.
    static QConicalGradient arcGradient(const QPointF& centre, double share, const QColor& accent);
    // Where the head's round cap lies at a share, and the bounds of the arc's stretch between two shares
    // with its caps, in a ring painted inside rect.
    static QRectF headBounds(const QRectF& rect, double share, double lineWidth);
    static QRectF arcBounds(const QRectF& rect, double from, double to, double lineWidth);
    // How far the arc's colours move, in steps of 1/255, when its share changes from one value to another.
    static double gradientDrift(double from, double to);

    QSize sizeHint() const override { return {132, 132}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double sweptShare() const;
    void advanceSweep();
    void repaintArc(double from, double to);

    double currentProgress;
    bool active;
    double width;
    double drawn;
    double wholeArcDrawn; // the share the whole arc was last painted at
    double sweepFrom = 0;
    double sweepTo = 0;
    QElapsedTimer sweepClock;
    QTimer* sweep;
};
