// SPDX-License-Identifier: MIT
#include "Settings/WeekdayPicker.h"

#include "Engine/ScheduleWindow.h"
#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {
// The edge of each day's square button in pixels; the hit area in hitButton() follows from it.
constexpr int side = 26;
}

class WeekdayPicker::Day : public QAbstractButton {
  public:
    Day(int day, QWidget* parent) : QAbstractButton(parent), day(day) {
        const QLocale locale;
        const int qtDay = ScheduleWindow::weekdayToQt(day);
        // The C locale's very short names are digits; its first letters read better.
        QString symbol = locale.dayName(qtDay, QLocale::NarrowFormat);
        // The empty test must come first, since front() needs at least one character.
        if (symbol.isEmpty() || symbol.front().isDigit())
            symbol = locale.dayName(qtDay, QLocale::LongFormat).left(1);
        setText(symbol);
        setAccessibleName(locale.dayName(qtDay, QLocale::LongFormat));
        setCheckable(true); // a chosen day is spoken as selected
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
    }
    const int day;

  protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance a = Environment::of(this).appearance;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        p.setPen(Qt::NoPen);
        p.setBrush(on ? Theme::accent(a) : Theme::withOpacity(Theme::primary(a), isDown() ? 0.16 : 0.08));
        // Inset by 2.5 on each side, the circle is 21 wide in the 26 square. The focus ring's
        // rectangle grows back by 1.75, which leaves 0.75 to the edge.
        const QRectF circle = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        p.drawEllipse(circle);
        if (hasFocus()) paintFocusRing(p, circle.adjusted(-1.75, -1.75, 1.75, 1.75), side, a);
        p.setFont(textFont(TextStyle::caption, {QFont::DemiBold}));
        p.setPen(on ? Theme::onAccent() : Theme::primary(a));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        // Compares squared distances, so no root is needed: 26 * 26 / 4 is 169, a radius of 13.
        // The corner (0, 0) lies 13 off on both axes, which gives 338 and misses.
        return d.x() * d.x() + d.y() * d.y() <= side * side / 4.0;
    }
    // Without this override Qt would flip the check mark itself before clicked is sent, ahead of
    // the stored set.
    void nextCheckState() override {} // the picker writes the set and refreshes
};

WeekdayPicker::WeekdayPicker(std::function<QSet<qint64>()> get, std::function<void(const QSet<qint64>&)> set,
                             QWidget* parent, int firstWeekday)
    : QWidget(parent), get(std::move(get)), set(std::move(set)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int day : dayOrder(firstWeekday)) {
        auto* button = new Day(day, this);
        connect(button, &QAbstractButton::clicked, this, [this, day] { toggle(day); });
        row->addWidget(button);
        buttons.append(button);
    }
    // The member function reads the member get; in this constructor the plain name is the
    // parameter, already moved from.
    refresh();
}

int WeekdayPicker::localeFirstWeekday() {
    return ScheduleWindow::weekdayFromQt(QLocale().firstDayOfWeek());
}

// Expects firstWeekday from 1 to 7 and wraps after 7. With 2, i = 0 gives 1 % 7 + 1 = 2, i = 5
// gives 7, and i = 6 gives 7 % 7 + 1 = 1, so the order is 2 to 7, then 1.
QList<int> WeekdayPicker::dayOrder(int firstWeekday) {
    QList<int> order;
    for (int i = 0; i < 7; ++i)
        order.append((firstWeekday - 1 + i) % 7 + 1);
    return order;
}

// Changes a copy of the set and hands it back whole. Taking out the last day is allowed and writes
// an empty set.
void WeekdayPicker::toggle(int day) {
    QSet<qint64> days = get();
    if (days.contains(day))
        days.remove(day);
    else
        days.insert(day);
    set(days);
    // Reads back through get, so the circles show what was really stored, even if set changed or
    // dropped the value.
    refresh();
}

void WeekdayPicker::refresh() {
    const QSet<qint64> days = get();
    // setChecked() sends toggled but not clicked, so this loop can't lead back into toggle(). The
    // cast holds because the constructor puts only Day objects into buttons.
    for (QAbstractButton* button : buttons)
        button->setChecked(days.contains(static_cast<Day*>(button)->day));
}
