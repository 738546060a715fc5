// SPDX-License-Identifier: MIT
#include "Settings/RulesSettingsPane.h"

#include "Blocks/SwitchToggle.h"
#include "Engine/AppModel.h"
#include "Engine/RuleKindDescriptor.h"
#include "Engine/RulesEngine.h"
#include "Engine/SettingsStore.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/EmptyState.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/RuleRow.h"
#include "Settings/SettingsSection.h"
#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Lists the stored rules as rows and keeps them in step with the settings store and the rules
// engine. Changes do not touch the rows directly: the dialog, a row's switch and its delete action
// write to the store, and the store's signal comes back through refresh(). That rebuilds the whole
// list when the rules differ from shownRules, and otherwise updates only the statuses. A rebuild
// replaces each row, so keyboard focus is noted first and put back by rule id. animateNext carries
// the wish to animate into the rebuild that runs during the store's write.
RulesSettingsPane::RulesSettingsPane(AppModel& model, QWidget* parent) : QWidget(parent), model(model) {
    column = new QVBoxLayout(this);
    column->setContentsMargins(20, 6, 20, 12); // as the other panes, under the same title
    column->setSpacing(0);
    // This stretch stays last, because rebuild() inserts the group at index 0; it keeps a short
    // list at the top of the pane.
    column->addStretch(1);
    rebuild();
    connect(&model.settings(), &SettingsStore::stateChanged, this, [this] { refresh(); });
    connect(&model.rules(), &RulesEngine::stateChanged, this, [this] { refresh(); });
}

RulesSettingsPane::~RulesSettingsPane() = default;

Animation RulesSettingsPane::listAnimation(bool reduceMotion) {
    return reduceMotion ? Theme::quickEase() : Animation::spring(0.32, 0.86);
}

void RulesSettingsPane::addRule(Rule::Kind kind) {
    // Nothing is stored yet: the new rule reaches the store only when the dialog emits saved().
    present({Rule(kind), true});
}

void RulesSettingsPane::edit(const Rule& rule) {
    present({rule, false});
}

void RulesSettingsPane::present(RuleDraft draft) {
    // The QPointer turns null once the closed dialog is deleted, which lets the next request
    // through; until then a request is dropped.
    if (dialog) return; // one dialog at a time
    current = draft;
    dialog = new RuleEditorDialog(draft.rule, draft.isNew, window(), appSources,
                                  model.sensors().tellsFrontmostApp());
    connect(dialog, &RuleEditorDialog::saved, this, [this](const Rule& rule) { saveAnimated(rule); });
    connect(dialog, &RuleEditorDialog::deleted, this, [this](const QUuid& id) { deleteAnimated(id); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Back from the dialog, the keyboard is on the edited rule's row, or on its neighbour once deleted.
    qsizetype index = ruleRows.size();
    // A new rule matches no row, so the index stays at the row count. If three rows exist and the
    // dialog is cancelled, restoreFocus() cuts 3 down to 2 and picks the last row.
    for (qsizetype i = 0; i < ruleRows.size(); ++i)
        if (ruleRows[i]->rule().id == draft.rule.id) index = i;
    const FocusPlace place{draft.rule.id, index, FocusPlace::Control::edit};
    connect(dialog, &QDialog::finished, this, [this, place] {
        current.reset();
        // Runs from the event loop, after the handlers of finished() have returned, and looks the
        // row up afresh because a save or delete may have replaced the rows.
        QTimer::singleShot(0, this, [this, place] { restoreFocus(place); });
    });
    // open() returns at once, so the outcome arrives through the signals above, and what their
    // handlers need is captured by value.
    dialog->open();
}

void RulesSettingsPane::save(const Rule& rule) {
    model.settings().editRules([&](QList<Rule>& rules) {
        for (Rule& stored : rules)
            if (stored.id == rule.id) {
                // Overwritten in place, so an edited rule keeps its position in the list.
                stored = rule;
                // Leaves only the lambda; it skips the append below, which would store the rule
                // twice.
                return;
            }
        rules.append(rule); // also when it was removed meanwhile
    });
}

void RulesSettingsPane::remove(const QUuid& id) {
    model.settings().editRules(
        [&](QList<Rule>& rules) { rules.removeIf([&](const Rule& r) { return r.id == id; }); });
}

void RulesSettingsPane::saveAnimated(const Rule& rule) {
    // The flag is up only during the write, so only a rebuild triggered inside save() sees it. A
    // store signal delivered later would rebuild without animation.
    animateNext = true;
    save(rule);
    animateNext = false;
}

void RulesSettingsPane::deleteAnimated(const QUuid& id) {
    animateNext = true;
    remove(id);
    animateNext = false;
}

void RulesSettingsPane::deleteRow(const Rule& rule) {
    deleteAnimated(rule.id);
}

void RulesSettingsPane::refresh() {
    // The engine's signal arrives here too, usually with the same rules; comparing first avoids
    // replacing rows the user may be working in.
    if (model.settings().rules() != shownRules) {
        rebuild();
        return;
    }
    for (RuleRow* row : ruleRows) // only the statuses moved on
        row->setStatus(model.rules().status(row->rule()));
}

void RulesSettingsPane::rebuild() {
    const QList<Rule> rules = model.settings().rules();
    // The keyboard stays where it was: on the same control of the same rule, or of the rule that took a
    // deleted one's place.
    const FocusPlace focus = focusPlace();
    // The ids on both sides decide what animates: going from A, B to A, C fades B out and C in,
    // while A is simply replaced. This must be read before shownRules is overwritten below.
    QSet<QUuid> before;
    for (const Rule& rule : shownRules)
        before.insert(rule.id);
    QSet<QUuid> after;
    for (const Rule& rule : rules)
        after.insert(rule.id);
    const bool animated = animateNext;

    // The rows that go fade out over the new list.
    if (animated)
        for (RuleRow* row : ruleRows)
            if (!after.contains(row->rule().id)) fadeOut(row);

    if (group) {
        // Hidden at once but deleted later, because this can run inside a signal from a row of
        // this very group, such as its switch; deleting it here would destroy the sender while it
        // is still emitting.
        group->hide();
        group->deleteLater();
    }
    ruleRows.clear();
    empty = nullptr;
    shownRules = rules;

    group = new SettingsSection(
        std::nullopt,
        tr("Vellmora keeps your computer awake while any enabled rule applies. Stop in the "
           "popover pauses the rules that are active until their condition ends."),
        this);
    if (rules.isEmpty()) {
        empty = new EmptyState(
            QStringLiteral("bolt-automatic"), tr("No rules yet"),
            tr("Add a rule to keep your computer awake automatically, for example while an app is "
               "running or while it is plugged in."));
        group->addRow(empty);
    }
    for (const Rule& rule : rules) {
        const QUuid id = rule.id;
        auto* row = new RuleRow(rule, model.rules().status(rule));
        // The handlers keep their own copy of the rule, as the loop's reference ends with this
        // function. The copy stays current because any change to the rules rebuilds the rows.
        connect(row, &RuleRow::editRequested, this, [this, rule] { edit(rule); });
        connect(row, &RuleRow::deleteRequested, this, [this, rule] { deleteRow(rule); });
        // Only the id is captured: the list is read again at the click, so the switch changes
        // isEnabled and leaves the other stored fields alone.
        connect(row, &RuleRow::enabledToggled, this, [this, id](bool on) {
            // Written through the store's setter, without the list animation.
            QList<Rule> stored = model.settings().rules();
            for (Rule& r : stored)
                if (r.id == id) r.isEnabled = on;
            model.settings().setRules(stored);
        });
        if (!RuleKindDescriptor::of(rule.kind).canHoldWith(model.sensors()))
            row->setNote(tr("This desktop does not tell which app is in front"));
        group->addRow(row);
        ruleRows.append(row);
        // An edited rule keeps its id and so appears at once; only an id that was not shown before
        // fades in.
        if (animated && !before.contains(id)) animateIn(row);
    }

    auto* addRow = new QWidget();
    auto* line = new QHBoxLayout(addRow);
    line->setContentsMargins(6, 4, 10, 4);
    // The button and its menu are made anew with each group, and both members must point to the
    // new ones before tintAddButton() runs.
    addButton = new QToolButton(addRow);
    addButton->setText(tr("Add Rule"));
    addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addButton->setAutoRaise(true);
    addButton->setPopupMode(QToolButton::InstantPopup);
    addButton->setIconSize(QSize(14, 14));
    menu = new QMenu(addButton);
    for (Rule::Kind kind : Rule::allKinds) {
        // Added in the order of Rule::allKinds, which tintAddButton() relies on to pair actions
        // with symbols.
        QAction* action = menu->addAction(Rule::title(kind));
        connect(action, &QAction::triggered, this, [this, kind] { addRule(kind); });
    }
    addButton->setMenu(menu);
    tintAddButton();
    line->addWidget(addButton);
    line->addStretch(1);
    group->addRow(addRow);

    // The old group may still be in the layout, but a hidden widget takes no space there.
    column->insertWidget(0, group);
    restoreFocus(focus);
}

RulesSettingsPane::FocusPlace RulesSettingsPane::focusPlace() const {
    for (qsizetype i = 0; i < ruleRows.size(); ++i) {
        RuleRow* row = ruleRows[i];
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (focused != row && !row->isAncestorOf(focused))) continue;
        // Focus on the row itself, or on anything in it but the edit button, counts as the switch.
        return {row->rule().id, i,
                focused == row->editButton() ? FocusPlace::Control::edit : FocusPlace::Control::toggle};
    }
    // Without an index restoreFocus() does nothing, so a rebuild does not pull the keyboard away
    // from a control outside the rows.
    return {};
}

void RulesSettingsPane::restoreFocus(const FocusPlace& place) {
    if (!place.index || ruleRows.isEmpty()) return;
    RuleRow* target = nullptr;
    for (RuleRow* row : ruleRows)
        if (row->rule().id == place.id) target = row;
    // With the rule gone, its old place decides. Of three rows, deleting index 1 leaves two and
    // picks index 1, the rule that followed; deleting index 2 picks min(2, 1) = 1, the new last
    // row.
    if (!target) target = ruleRows[std::min<qsizetype>(*place.index, ruleRows.size() - 1)];
    QWidget* control = place.control == FocusPlace::Control::edit
                           ? static_cast<QWidget*>(target->editButton())
                           : target->enabledSwitch();
    control->setFocus(Qt::OtherFocusReason);
}

void RulesSettingsPane::tintAddButton() {
    const Appearance a = Environment::of(this).appearance;
    const QColor label = Theme::labelColor(a);
    addButton->setIcon(
        QIcon(Symbol::pixmap(QStringLiteral("list-add-symbolic"), 14, label, devicePixelRatioF())));
    // The theme's symbols are drawn for a light menu; in the dark they vanish unless tinted too.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size() && i < qsizetype(Rule::allKinds.size()); ++i)
        actions[i]->setIcon(QIcon(
            Symbol::pixmap(Rule::symbolName(Rule::allKinds[size_t(i)]), 16, label, devicePixelRatioF())));
}

void RulesSettingsPane::changeEvent(QEvent* event) {
    // The icons are pixmaps in a fixed colour, so a palette change has to draw them again. The
    // button is null until the first rebuild().
    if (event->type() == QEvent::PaletteChange && addButton) tintAddButton();
    QWidget::changeEvent(event);
}

void RulesSettingsPane::animateIn(QWidget* row) {
    // A new row fades in with the list animation.
    const bool reduce = Environment::of(this).reduceMotion;
    auto* effect = new QGraphicsOpacityEffect(row);
    effect->setOpacity(0);
    row->setGraphicsEffect(effect);
    auto* motion = new Motion(listAnimation(reduce), row);
    // With the row as context, the handlers end with it if a rebuild deletes it in mid-fade. The
    // clamp keeps a spring that passes its target within the range of an opacity.
    connect(motion, &QVariantAnimation::valueChanged, row,
            [effect](const QVariant& v) { effect->setOpacity(std::clamp(v.toDouble(), 0.0, 1.0)); });
    // Removing the effect also deletes it, and the row paints directly again.
    connect(motion, &QVariantAnimation::finished, row, [row] { row->setGraphicsEffect(nullptr); });
    motion->animate(0.0, 1.0, reduce);
}

void RulesSettingsPane::fadeOut(RuleRow* row) {
    // A picture of the row stays where it was and fades away.
    const QPixmap picture = row->grab();
    // A child of the pane and not of the group, so it stays visible when rebuild() hides the old
    // group.
    auto* ghost = new QLabel(this);
    ghost->setPixmap(picture);
    ghost->setGeometry(QRect(row->mapTo(this, QPoint(0, 0)), row->size()));
    // A click at this place goes to the list and not to the picture.
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(ghost);
    ghost->setGraphicsEffect(effect);
    ghost->show();
    ghost->raise();
    auto* motion = new Motion(listAnimation(Environment::of(this).reduceMotion), ghost);
    // The motion runs from 0 to 1 and is turned round here: a value of 0.25 gives an opacity of
    // 0.75.
    connect(motion, &QVariantAnimation::valueChanged, ghost,
            [effect](const QVariant& v) { effect->setOpacity(1.0 - std::clamp(v.toDouble(), 0.0, 1.0)); });
    connect(motion, &QVariantAnimation::finished, ghost, &QObject::deleteLater);
    motion->animate(0.0, 1.0, Environment::of(this).reduceMotion);
}
