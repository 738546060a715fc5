// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class Motion;

// The toast's content: the owl (open eyes and the accent colour while awake) and the message in a HUD
// capsule with a transparent margin. When first shown it pops from 96 % to full size, unless Reduce
// Motion is on.
class ToastView : public QWidget {
    Q_OBJECT
  public:
    ToastView(const QString& message, bool isAwake, QWidget* parent = nullptr);

    const QString& message() const { return text; }
    bool isAwake() const { return awake; }
    bool isShown() const { return shown; }
    double scale() const;
    // The capsule inside the margin.
    QRectF capsuleRect() const;
    // The capsule as drawn now, at the pop's scale.
    QRectF drawnCapsule() const;
    // Keeps the window it is shown in cut to the drawn capsule (see WindowShape).
    void cutWindowToCapsule();

    QSize sizeHint() const override;

  protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

  private:
    void cutWindow();

    QString text;
    bool awake;
    bool shown = false;
    bool cutsWindow = false;
    double popScale = 0.96;
    Motion* motion;
};
