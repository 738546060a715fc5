// SPDX-License-Identifier: MIT
#include "Settings/SettingsSection.h"

#include "Blocks/PaneLabel.h"
#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Builds a settings group as one column: an optional title, a card that holds the rows, and an
// optional footer. The rows stand one pixel apart, and the card paints its hairlines into those
// gaps from the rows' current positions, so adding a row needs no separator widget. Both addRow
// forms end in the same place, which also keeps the count.
constexpr int radius = 8;
constexpr int rowPadding = 10;
} // namespace

// The card behind the rows, with a hairline between neighbouring rows.
class SettingsSection::Card : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance a = Environment::of(this).appearance;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the one-pixel outline fills whole pixels and is not cut
        // off at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, Theme::controlBackground(a));
        p.setPen(QPen(Theme::hairline(a), 1));
        p.drawPath(path);
        // Direct children are the rows; the widgets inside them must not get lines of their own.
        const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* row : children) {
            // The first row sits at the top and needs no line above it.
            if (row->y() <= 1 || !row->isVisible()) continue;
            // The middle of the gap: a row at y 31 gets its line at 30.5, which fills pixel 30.
            const double y = row->y() - 0.5;
            p.drawLine(QPointF(rowPadding, y), QPointF(width() - rowPadding, y));
        }
    }
};

SettingsSection::SettingsSection(std::optional<QString> titleText, std::optional<QString> footerText,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (titleText) {
        title = new PaneLabel(*titleText, TextStyle::headline, false, this);
        title->setContentsMargins(rowPadding / 2, 0, 0, 0);
        layout->addWidget(title);
    }
    body = new Card(this);
    rowLayout = new QVBoxLayout(body);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(1);
    layout->addWidget(body);
    setFooter(footerText);
    // Never taller than its content needs; spare height goes elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void SettingsSection::setFooter(const std::optional<QString>& text) {
    if (!text) {
        // Deleting the label also takes it out of the layout.
        delete footer;
        footer = nullptr;
        return;
    }
    if (!footer) {
        footer = new PaneLabel(*text, TextStyle::footnote, true, this);
        footer->setWrapping(Qt::AlignLeft | Qt::AlignTop);
        footer->setContentsMargins(rowPadding / 2, 0, rowPadding / 2, 0);
        layout()->addWidget(footer);
    }
    footer->setText(*text);
}

void SettingsSection::addRow(QWidget* row) {
    row->setParent(body);
    // A row with its own layout keeps the margins it set there.
    if (row->layout() == nullptr) row->setContentsMargins(rowPadding, 8, rowPadding, 8);
    rowLayout->addWidget(row);
    ++rows;
}

QWidget* SettingsSection::addRow(const QString& labelText, QWidget* control) {
    auto* row = new QWidget(body);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPadding, 7, rowPadding, 7);
    layout->setSpacing(12);
    auto* label = new PaneLabel(labelText, TextStyle::body, false, row);
    label->setBuddy(control);
    // The label takes the spare width, which pushes the control to the trailing edge.
    layout->addWidget(label, 1);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    addRow(row);
    return row;
}
