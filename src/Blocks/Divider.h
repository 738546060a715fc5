// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A hairline across its column, optionally with some space above it.
class Divider : public QWidget {
  public:
    explicit Divider(QWidget* parent = nullptr, int paddingAbove = 0);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int above;
};
