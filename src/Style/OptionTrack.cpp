// SPDX-License-Identifier: MIT
#include "Style/OptionTrack.h"

#include "Style/FittedLine.h"
#include "Style/FocusRing.h"
#include "Style/Motion.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Gap between neighbouring cells and between rows; cellRect and sizeHint must both count it, or
// the hint no longer fits the layout.
constexpr double spacing = 2;

QFont cellFont(bool isSelected) {
    return textFont(TextStyle::callout, {isSelected ? QFont::DemiBold : QFont::Medium, false, true});
}

// One cell: a plain button whose whole rectangle is clickable. Its checked state mirrors the track's
// selection, which only the caller changes, so a click never toggles it.
class OptionTrackCell : public QAbstractButton {
  public:
    explicit OptionTrackCell(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        // Tab reaches a cell but a click leaves the focus where it was, so clicking does not bring
        // up the ring.
        setFocusPolicy(Qt::TabFocus);
    }

  protected:
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const Environment env = Environment::of(this);
        const QColor primary = Theme::primary(env.appearance);
        p.setPen(isChecked() ? primary : Theme::withOpacity(primary, 0.78));
        const QRectF area = QRectF(rect()).adjusted(4, 0, -4, 0);
        const FittedLine line = fitLine(text(), cellFont(isChecked()), area.width(), 0.85);
        p.setFont(line.font);
        p.drawText(area, Qt::AlignCenter, line.text);
        if (hasFocus()) paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6, env.appearance);
    }
};

void paintPillShadow(QPainter& p, const QPainterPath& shape) {
    // Black at 0.14, about 1.5 points soft, half a point down.
    p.save();
    p.setPen(Qt::NoPen);
    const QPainterPath moved = shape.translated(0, 0.5);
    // The strokes reach 1.5, 1 and 0.5 points past the shape, each layer at about 0.047, so the
    // shadow is darkest at the pill and fades outward.
    for (int i = 3; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(i);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.14f / 3));
        p.drawPath(moved.united(stroker.createStroke(moved)));
    }
    p.restore();
}

} // namespace

OptionTrack::OptionTrack(QWidget* parent) : QWidget(parent), motion(new Motion(std::nullopt, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        animatedPill = v.toRectF();
        update();
    });
}

// Full rows first, the remainder last: 7 cells in 3 columns give 3, 3, 1; no cells give an empty
// list.
QList<int> OptionTrack::rowLengths(int count, int columns) {
    const int perRow = std::max(1, columns);
    QList<int> rows;
    for (int start = 0; start < count; start += perRow)
        rows.append(std::min(perRow, count - start));
    return rows;
}

bool OptionTrack::isMultiRow() const {
    return columns < cells.size();
}

// Takes the options as setUp reduced them to labels and a callback by index. Existing buttons are
// reused and only the end of the list grows or shrinks, so a focused cell that remains keeps its
// focus.
void OptionTrack::setCells(const QList<Cell>& newCells, std::optional<int> newSelected, int newColumns,
                           double newInset, double newOuterRadius, std::function<void(int)> newSelect) {
    // The same cells again (a view sets its track up on every change of its model): nothing to lay out
    // or repaint.
    const bool unchanged = newCells == cells && newSelected == selected &&
                           std::max(1, newColumns) == columns && newInset == inset &&
                           newOuterRadius == outerRadius;
    if (unchanged && buttons.size() == cells.size()) {
        // The callback is replaced even here: it carries its own copy of the options, which may
        // differ although the labels match.
        selectIndex = std::move(newSelect);
        return;
    }
    // Read before the fields change, since pillRect works from the old selection, cells and
    // columns.
    const std::optional<QRectF> previousPill = pillRect();
    const bool selectionChanged = newSelected != selected;
    cells = newCells;
    selected = newSelected;
    columns = std::max(1, newColumns);
    inset = newInset;
    outerRadius = newOuterRadius;
    selectIndex = std::move(newSelect);

    // Removed from the end, so the index each remaining button captured still matches its cell.
    while (buttons.size() > cells.size())
        delete buttons.takeLast();
    const bool adds = buttons.size() < cells.size();
    while (buttons.size() < cells.size()) {
        auto* button = new OptionTrackCell(this);
        const int index = buttons.size();
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            if (selectIndex) selectIndex(index);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        buttons.append(button);
    }
    for (int i = 0; i < cells.size(); ++i) {
        buttons[i]->setText(cells[i].label);
        buttons[i]->setAccessibleName(cells[i].spokenName);
        buttons[i]->setChecked(selected == i);
    }
    if (adds) placeCellsInTabOrder();
    updateGeometry();
    // Needed besides resizeEvent: new cells or columns can move the buttons while the track keeps
    // its size.
    layoutCells();

    // A rebuild with the same selection leaves a sliding pill on its way.
    if (selectionChanged) {
        // Stopped and cleared first, so without an old or a new selection the pill appears or
        // vanishes at once.
        motion->stop();
        animatedPill.reset();
        // The pill travels from where it is drawn now to the new cell instead of jumping.
        if (previousPill && selected)
            motion->animate(*previousPill, cellRect(*selected), Environment::of(this).reduceMotion);
    }
    update();
}

void OptionTrack::placeCellsInTabOrder() {
    // Cells made after the window's later controls would come after them in Tab order; they belong
    // where the track stands, after the last control before it.
    QWidget* before = previousInFocusChain();
    // Walks backward past the track's own cells and whatever Tab skips; the focus chain is a ring,
    // so the walk ends at the track at the latest.
    while (before != this && (isAncestorOf(before) || !(before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    if (before == this) return; // nothing before the track: it already leads
    for (QAbstractButton* button : buttons) {
        setTabOrder(before, button);
        before = button;
    }
}

// Each row shares the full width among its own cells, so a short last row has wider ones. With 5
// cells in 3 columns, width 306 and inset 3, the first row's cells are (300 - 4) / 3 = 98.7 wide,
// the second's 149; index 4 starts at x 154, y 31.
QRectF OptionTrack::cellRect(int index) const {
    if (index < 0 || index >= cells.size()) return {};
    const int row = index / columns;
    const int column = index % columns;
    const QList<int> rows = rowLengths(cells.size(), columns);
    const int inRow = rows.value(row, 1);
    const double width = std::max(0.0, rect().width() - 2 * inset);
    const double cellWidth = std::max(0.0, (width - spacing * (inRow - 1)) / inRow);
    return {inset + column * (cellWidth + spacing), inset + row * (rowHeight() + spacing), cellWidth,
            rowHeight()};
}

QAbstractButton* OptionTrack::cellButton(int index) const {
    return buttons.value(index, nullptr);
}

// The animated rectangle counts only while the motion runs; afterwards the pill follows its cell,
// also through a resize.
std::optional<QRectF> OptionTrack::pillRect() const {
    if (!selected) return std::nullopt;
    if (animatedPill && motion->state() != QAbstractAnimation::Stopped) return animatedPill;
    return cellRect(*selected);
}

SurfaceShape OptionTrack::trackShape() const {
    return {QRectF(rect()), isMultiRow() ? outerRadius : 999};
}

// With several rows the radius shrinks by the inset, 12 - 3 = 9, so the pill's corners run
// concentric with the track's.
SurfaceShape OptionTrack::pillShape(const QRectF& r) const {
    return {r, isMultiRow() ? std::max(0.0, outerRadius - inset) : 999};
}

void OptionTrack::layoutCells() {
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(cellRect(i).toAlignedRect());
}

void OptionTrack::resizeEvent(QResizeEvent*) {
    layoutCells();
}

// Measures every label in the heavier selected font, so the hint does not change with the
// selection, and sizes all columns for the widest. With 5 cells in 3 columns, inset 3 and a widest
// cell of 80, that is 6 + 240 + 4 = 250 by 6 + 52 + 2 = 60.
QSize OptionTrack::sizeHint() const {
    const QList<int> rows = rowLengths(cells.size(), columns);
    double widest = 0;
    for (int i = 0; i < cells.size(); ++i)
        widest = std::max(widest, QFontMetricsF(cellFont(true)).horizontalAdvance(cells[i].label) + 16);
    const int perRow = rows.isEmpty() ? 1 : rows.first();
    const double width = 2 * inset + perRow * widest + spacing * (perRow - 1);
    // An empty track still gets the height of one row.
    const int count = std::max<int>(1, static_cast<int>(rows.size()));
    const double height = 2 * inset + count * rowHeight() + spacing * (count - 1);
    return {qCeil(width), qCeil(height)};
}

// The width may shrink to the insets, as the cells scale and elide their labels; the height may
// not.
QSize OptionTrack::minimumSizeHint() const {
    return {qCeil(2 * inset), sizeHint().height()};
}

// Paints only the track and the pill, with the overlay last; the labels come from the cells, child
// widgets drawn on top.
void OptionTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Environment env = Environment::of(this);
    const SurfaceShape track = trackShape();
    Surface::background(p, SurfaceStyle::chip, track, env);
    if (const std::optional<QRectF> pill = pillRect()) {
        const QPainterPath shape = pillShape(*pill).path();
        paintPillShadow(p, shape);
        p.fillPath(shape, Theme::raisedFill(env.appearance));
    }
    Surface::overlay(p, SurfaceStyle::chip, track, env);
}
