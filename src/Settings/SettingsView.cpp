// SPDX-License-Identifier: MIT
#include "Settings/SettingsView.h"

#include "Blocks/PaneLabel.h"
#include "Engine/AppModel.h"
#include "Settings/AboutSettingsPane.h"
#include "Settings/GeneralSettingsPane.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/RulesSettingsPane.h"
#include "Settings/SafetySettingsPane.h"
#include "Settings/SettingsNavigation.h"
#include "Settings/SidebarIcon.h"
#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/ScrollArea.h"
#include "Style/Theme.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Joins a sidebar list and a stack of panes, with SettingsNavigation holding the choice for both.
// A click goes to the navigation, and follow() then brings the list, the title and the stack in
// line with it; a change made elsewhere arrives at follow() through stateChanged. Panes are built
// when first shown and kept. The order here is the order of the sidebar rows and must match the
// enum's values, because a row is turned into a pane through this array and a pane into a row by a
// cast.
constexpr SettingsPane allPanes[] = {SettingsPane::general, SettingsPane::rules, SettingsPane::safety,
                                     SettingsPane::about};
constexpr int paneRole = Qt::UserRole;

// A form taller than the detail scrolls; the pane keeps the window's ground.
QWidget* scrolling(QWidget* pane) {
    auto* area = newScrollArea();
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    pane->setAutoFillBackground(false);
    // The scroll area takes ownership of the pane, so callers handle only the area.
    area->setWidget(pane);
    return area;
}

// A sidebar row: the coloured icon and the title, on a rounded highlight while selected.
class SidebarRow : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Appearance a = Environment::of(option.widget).appearance;
        // The list uses one painter for its rows, so pen, font and render hints must be put back
        // at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(8, 1, -8, -1);
        // Selection wins over hover: a selected row under the mouse gets the accent fill alone.
        if (option.state & QStyle::State_Selected) {
            QPainterPath shape;
            shape.addRoundedRect(row, 6, 6);
            p->fillPath(shape, Theme::withOpacity(Theme::accent(a), a == Appearance::dark ? 0.35 : 0.18));
        } else if (option.state & QStyle::State_MouseOver) {
            QPainterPath shape;
            shape.addRoundedRect(row, 6, 6);
            p->fillPath(shape, Theme::subtleFill(a));
        }
        // The ring shows only while the list itself has the keyboard; selection alone does not
        // bring it up.
        if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus())
            paintFocusRing(*p, row.adjusted(0.75, 0.75, -0.75, -0.75), 6, a);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // The icon spans 6 to 26 from the row's left edge, and the text starts at 34, which leaves
        // a gap of 8. Change these numbers together.
        const QRectF iconRect(row.left() + 6, row.center().y() - 10, 20, 20);
        icon.paint(p, iconRect.toRect());
        p->setFont(textFont(TextStyle::body));
        p->setPen(Theme::labelColor(a));
        p->drawText(row.adjusted(34, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        p->restore();
    }
    // Only the height counts, as the list stretches its rows to its own width.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, 30}; }
};

} // namespace

SettingsView::SettingsView(SettingsNavigation& navigation, AppModel& model, AutostartAccess autostart,
                           QWidget* parent)
    : QWidget(parent), navigation(navigation), model(model), autostart(std::move(autostart)) {
    setMinimumSize(minimumWidth, minimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* side = new QWidget(this);
    side->setFixedWidth(sidebarWidth);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 12, 0, 0);
    list = new QListWidget(side);
    buildSidebar();
    sideColumn->addWidget(list);
    row->addWidget(side);

    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(4);
    title = new PaneLabel(QString(), TextStyle::title3, false, detail);
    title->setContentsMargins(20, 0, 20, 0);
    title->setFont(textFont(TextStyle::title3, {QFont::DemiBold}));
    column->addWidget(title);
    stack = new QStackedWidget(detail);
    column->addWidget(stack, 1);
    row->addWidget(detail, 1);

    QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int index) {
        // The list reports -1 when no row is current, which becomes an empty choice and must not
        // index the array.
        this->navigation.setPane(index < 0 ? std::nullopt : std::optional(allPanes[index]));
        // Called directly, so the view does not depend on the navigation announcing the change; a
        // second run through stateChanged finds everything in place.
        follow();
    });
    // A Ctrl-click on the chosen row empties the selection but keeps the current row.
    QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        // This signal comes with ordinary selections too, which the handler above covers.
        if (!list->selectedItems().isEmpty()) return;
        this->navigation.setPane(std::nullopt);
        follow();
    });
    connect(&navigation, &SettingsNavigation::stateChanged, this, [this] { follow(); });
    // Fills the title and builds the first pane, since no signal has arrived yet.
    follow();
}

void SettingsView::buildSidebar() {
    list->setFixedWidth(sidebarWidth);
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(SidebarIcon::side, SidebarIcon::side));
    list->setSpacing(1);
    list->setItemDelegate(new SidebarRow(list));
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    list->setStyleSheet(QString());
    list->setFont(textFont(TextStyle::body));
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    for (SettingsPane pane : allPanes) {
        // Passing the list as parent appends the item and hands over its ownership, so the loop's
        // order becomes the row order.
        auto* item = new QListWidgetItem(QIcon(SidebarIcon::pixmap(SettingsNavigation::symbol(pane), 2)),
                                         SettingsNavigation::title(pane), list);
        item->setData(paneRole, static_cast<int>(pane));
    }
    list->setAccessibleName(QStringLiteral("Settings"));
}

SettingsPane SettingsView::shownPane() const {
    return navigation.shownPane();
}

void SettingsView::follow() {
    const std::optional<SettingsPane> pane = navigation.pane();
    const int wanted = pane ? static_cast<int>(*pane) : -1;
    // After a Ctrl-click the current row may still be 2 while -1 is wanted. Clearing it here makes
    // a later click on row 2 count as a change again.
    if (list->currentRow() != wanted) {
        // Without the blocker, moving the row would call the handler that sets the pane and runs
        // follow() again from inside itself.
        const QSignalBlocker quiet(list);
        if (wanted < 0)
            list->setCurrentRow(-1, QItemSelectionModel::Clear);
        else
            list->setCurrentRow(wanted);
    }
    // Title and stack use shownPane(), which yields a pane even when nothing is chosen, so the
    // detail side is not left blank.
    const SettingsPane shown = navigation.shownPane();
    title->setText(SettingsNavigation::title(shown));
    stack->setCurrentWidget(paneView(shown));
}

QWidget* SettingsView::paneView(SettingsPane pane) {
    auto found = panes.find(pane);
    // The same widget comes back on each visit, so a pane keeps its scroll position and its open
    // state.
    if (found != panes.end()) return found->second;
    QWidget* view = makePane(pane);
    // The view must be in the stack before follow() makes it current; the stack also takes
    // ownership.
    stack->addWidget(view);
    panes.emplace(pane, view);
    return view;
}

QWidget* SettingsView::makePane(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return scrolling(new GeneralSettingsPane(model, autostart));
    case SettingsPane::rules:
        return scrolling(new RulesSettingsPane(model));
    case SettingsPane::safety:
        return scrolling(new SafetySettingsPane(model.settings()));
    case SettingsPane::about: {
        auto* about = new AboutSettingsPane;
        // Passed on as this view's own signal; the reset itself is left to whoever listens.
        connect(about, &AboutSettingsPane::resetRequested, this, &SettingsView::resetRequested);
        return scrolling(about);
    }
    }
    // Keeps the result non-null for a value outside the cases, as paneView() adds it to the stack
    // unchecked.
    return new QWidget;
}

void SettingsView::paintEvent(QPaintEvent*) {
    // The sidebar sits on a slightly deeper ground than the detail, with a hairline between them.
    const Appearance a = Environment::of(this).appearance;
    QPainter p(this);
    // The order matters: the ground covers everything, the sidebar's fill goes over it, and the
    // hairline takes the first pixel column right of the sidebar.
    p.fillRect(rect(), Theme::windowBackground(a));
    p.fillRect(QRect(0, 0, sidebarWidth, rect().height()), Theme::subtleFill(a));
    p.fillRect(QRect(sidebarWidth, 0, 1, rect().height()), Theme::hairline(a));
}
