// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class Motion;

// The page indicator: one dot per page, the current one long and accent-filled. Assistive tools hear
// "Page 2 of 4".
class PageDots : public QWidget {
    Q_OBJECT
  public:
    PageDots(int count, int current, QWidget* parent = nullptr);

    int count() const { return pages; }
    int current() const { return index; }
    void setCurrent(int current);
    static QString spokenLabel(int count, int current);
    // A dot's width in this frame.
    double dotWidth(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    // How much each dot is the current one, 0…1, in this frame.
    double emphasis(int index) const;

    int pages;
    int index;
    double position;
    Motion* motion;
};
