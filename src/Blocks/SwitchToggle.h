// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>

// An on/off switch: a capsule track, accent-filled when on, with a round knob. Its text is the spoken
// label only; nothing is drawn beside it but the focus ring.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Size { regular, small };
    explicit SwitchToggle(const QString& spokenLabel, Size size = Size::regular, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QSize trackSize() const;
    Size size;
};
