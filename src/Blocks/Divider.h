// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A hairline across a column, with room above it when asked.
class Divider : public QWidget {
    Q_OBJECT
  public:
    explicit Divider(int paddingAbove = 0, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int above;
};
