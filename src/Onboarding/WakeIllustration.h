// SPDX-License-Identifier: MIT
#pragma once

#include "Onboarding/IllustrationTask.h"

#include <QWidget>

class CountdownRing;
class WakeOwl;

// The welcome picture: the owl inside a progress ring. Each time it comes on screen the ring fills to
// three quarters, the owl opens its eyes and, a little later, blinks once.
class WakeIllustration : public QWidget {
    Q_OBJECT
  public:
    explicit WakeIllustration(QWidget* parent = nullptr);

    double fill() const { return ringFill; }
    bool isOpen() const { return open; }
    CountdownRing* ring() const { return progressRing; }
    WakeOwl* owl() const { return wakeOwl; }
    IllustrationTask& task() { return sequence; }

    QSize sizeHint() const override { return {124, 124}; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void setFill(double value);
    void setOpen(bool value);
    void tint();

    double ringFill = 0;
    bool open = false;
    CountdownRing* progressRing;
    WakeOwl* wakeOwl;
    IllustrationTask sequence;
};
