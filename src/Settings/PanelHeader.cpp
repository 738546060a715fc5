// SPDX-License-Identifier: MIT
#include "Settings/PanelHeader.h"

#include "Blocks/PaneLabel.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Announced as one heading made of the title and the subtitle.
class PanelHeader::TitleBlock : public QWidget {
  public:
    using QWidget::QWidget;
};

namespace {
// Reports no children, so the title and subtitle labels under the block are not reached a second
// time: their text is spoken once, through the accessible name the constructor gives the block.
class HeadingAccessible : public QAccessibleWidget {
  public:
    explicit HeadingAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Heading) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// TitleBlock has no Q_OBJECT, so its meta-object still says "QWidget"; the object name is what
// tells it from plain widgets and has to match the one set in the constructor. A null result
// leaves the object to Qt's other factories.
QAccessibleInterface* headingFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget") && object->isWidgetType() &&
        object->objectName() == QLatin1String("PanelHeaderTitleBlock"))
        return new HeadingAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

PanelHeader::PanelHeader(const QString& titleText, std::optional<QString> subtitleText, QWidget* trailing,
                         QWidget* parent)
    : QWidget(parent), trailingView(trailing) {
    // Accessibility factories are process-wide, so the static initialiser installs this one with
    // the first header and not again for later ones.
    static const bool installed = (QAccessible::installFactory(headingFactory), true);
    Q_UNUSED(installed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    block = new TitleBlock(this);
    block->setObjectName(QStringLiteral("PanelHeaderTitleBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title = new PaneLabel(titleText, TextStyle::headline, false, block);
    column->addWidget(title);
    // With the title "Apps" and the subtitle "Two chosen" the block is announced as "Apps, Two
    // chosen".
    QString spoken = titleText;
    if (subtitleText) {
        subtitle = new PaneLabel(*subtitleText, TextStyle::subheadline, true, block);
        column->addWidget(subtitle);
        spoken += QStringLiteral(", ") + *subtitleText;
    }
    block->setAccessibleName(spoken);
    row->addWidget(block, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addStretch(1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}
