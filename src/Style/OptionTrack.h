// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Surface.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class Motion;

// The segmented chooser: equal-width cells in rows of `columns`, in a track that is a capsule for one
// row and a rounded rectangle for more. A raised pill marks the selection and slides to a new choice.
// The track holds no choice of its own: a click calls select with the cell's option, and the caller
// sets the track up again with the new selection.
class OptionTrack : public QWidget {
    Q_OBJECT
  public:
    explicit OptionTrack(QWidget* parent = nullptr);

    template <class Option>
    void setUp(const QList<Option>& options, const std::optional<Option>& selection, int columns,
               std::function<QString(const Option&)> spokenName, std::function<void(const Option&)> select,
               std::function<QString(const Option&)> label, double inset, double outerRadius) {
        QList<Cell> cells;
        std::optional<int> selected;
        for (int i = 0; i < options.size(); ++i) {
            cells.append(
                {label ? label(options[i]) : QString(), spokenName ? spokenName(options[i]) : QString()});
            if (selection && *selection == options[i] && !selected) selected = i;
        }
        setCells(cells, selected, columns, inset, outerRadius, [options, select](int index) {
            if (select && index >= 0 && index < options.size()) select(options[index]);
        });
    }

    // The lengths of the rows for count options in columns per row; columns below 1 count as 1.
    static QList<int> rowLengths(int count, int columns);

    bool isMultiRow() const;
    std::optional<int> selectedIndex() const { return selected; }
    // Where the pill is drawn right now; absent without a selection.
    std::optional<QRectF> pillRect() const;
    QRectF cellRect(int index) const;
    QAbstractButton* cellButton(int index) const;
    SurfaceShape trackShape() const;
    SurfaceShape pillShape(const QRectF& rect) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    struct Cell {
        QString label;
        QString spokenName;
        bool operator==(const Cell&) const = default;
    };
    void setCells(const QList<Cell>& cells, std::optional<int> selected, int columns, double inset,
                  double outerRadius, std::function<void(int)> selectIndex);
    void layoutCells();
    void placeCellsInTabOrder();
    double rowHeight() const { return 26; }

    QList<Cell> cells;
    QList<QAbstractButton*> buttons;
    std::optional<int> selected;
    int columns = 1;
    double inset = 3;
    double outerRadius = 12;
    std::function<void(int)> selectIndex;
    Motion* motion;
    std::optional<QRectF> animatedPill;
};
