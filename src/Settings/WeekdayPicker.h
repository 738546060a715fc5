// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class QAbstractButton;

// The seven day circles of a schedule, beginning with the calendar's first weekday. Days are numbered
// 1 = Sunday ... 7 = Saturday; the picker reads the set through get and writes it through set only.
class WeekdayPicker : public QWidget {
    Q_OBJECT
  public:
    // firstWeekday in the same numbering; by default the locale's.
    WeekdayPicker(std::function<QSet<qint64>()> get, std::function<void(const QSet<qint64>&)> set,
                  QWidget* parent = nullptr, int firstWeekday = localeFirstWeekday());

    static int localeFirstWeekday();
    // The day of each circle, in order.
    static QList<int> dayOrder(int firstWeekday);
    void toggle(int day);
    QList<QAbstractButton*> dayButtons() const { return buttons; }
    // Repaints after the set changed elsewhere.
    void refresh();

  private:
    class Day;
    std::function<QSet<qint64>()> get;
    std::function<void(const QSet<qint64>&)> set;
    QList<QAbstractButton*> buttons;
};
