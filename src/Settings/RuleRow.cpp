// SPDX-License-Identifier: MIT
#include "Settings/RuleRow.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/StatusDot.h"
#include "Blocks/SwitchToggle.h"
#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The kind's symbol in the accent colour, in a frame 26 points wide; decoration only.
class KindGlyph : public QWidget {
  public:
    KindGlyph(QString name, QWidget* parent) : QWidget(parent), name(std::move(name)) {
        // The fixed frame keeps the titles of all rows starting at the same place, whatever the
        // symbol's size.
        setFixedSize(26, 24);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // The symbol follows the title3 text size, cut to whole pixels, and is centred: a side of
        // 15 would start at (26 - 15) / 2 = 5 and (24 - 15) / 2 = 4.
        const int side = int(textPointSize(TextStyle::title3));
        QPainter p(this);
        p.drawPixmap(
            QRect((width() - side) / 2, (height() - side) / 2, side, side),
            Symbol::pixmap(name, side, Theme::accent(Environment::of(this).appearance), devicePixelRatioF()));
    }

  private:
    QString name;
};

// A flat text button that shows where the keyboard is, which the flat style alone does not.
class FlatButton : public QPushButton {
  public:
    FlatButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { setFlat(true); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        // Drawn after the button so that it lies on top, and inset by one pixel so that the ring
        // stays inside the widget, where painting is not clipped.
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 5, Environment::of(this).appearance);
    }
};

} // namespace

// The row keeps its own copy of the rule for later status lines. Only status and note can change
// afterwards; title, symbol and toggle are set here once.
RuleRow::RuleRow(const Rule& rule, RuleStatus status, QWidget* parent)
    : QWidget(parent), shown(rule), current(status) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new KindGlyph(Rule::symbolName(rule.kind), this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    title = new PaneLabel(rule.title(), TextStyle::body, false, this);
    // first() needs a non-empty list, hence the split. With apps, the label gets the first app's
    // name and a function that builds the title around a given name; the rule is captured by
    // value, as the label's callback outlasts the constructor's argument.
    if (rule.apps.isEmpty())
        title->setEliding();
    else
        title->setEliding(rule.apps.first().name, [rule](const QString& name) { return rule.title(name); });
    texts->addWidget(title);
    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(5);
    dot = new StatusDot(status, this);
    statusRow->addWidget(dot, 0, Qt::AlignVCenter);
    line = new PaneLabel(statusLine(status, rule), TextStyle::caption, true, this);
    line->setEliding();
    statusRow->addWidget(line, 1);
    texts->addLayout(statusRow);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    editor = new FlatButton(tr("Edit\u2026"), this);
    editor->setAutoDefault(false);
    editor->setCursor(Qt::PointingHandCursor);
    connect(editor, &QPushButton::clicked, this, &RuleRow::editRequested);
    row->addWidget(editor, 0, Qt::AlignVCenter);

    toggle = new SwitchToggle(tr("%1 enabled").arg(rule.title()), SwitchToggle::Size::small, this);
    // Set before the connection, so showing the rule's state does not emit enabledToggled().
    toggle->setChecked(rule.isEnabled);
    connect(toggle, &QAbstractButton::toggled, this, &RuleRow::enabledToggled);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
}

QString RuleRow::statusLine(RuleStatus status, const Rule& rule) {
    return tr("%1 \u00B7 %2").arg(statusWord(status), rule.detail());
}

void RuleRow::setStatus(RuleStatus status) {
    // An unchanged status leaves dot and text alone, so repeated updates cost nothing.
    if (status == current) return;
    current = status;
    dot->setStatus(status);
    // A note takes the place of the rule's detail behind the status word and survives status
    // changes until setNote() replaces it.
    line->setText(note.isEmpty() ? statusLine(status, shown)
                                 : tr("%1 \u00B7 %2").arg(statusWord(status), note));
}

void RuleRow::setNote(const QString& text) {
    // An empty text removes the note and brings the rule's detail back.
    note = text;
    line->setText(note.isEmpty() ? statusLine(current, shown)
                                 : tr("%1 \u00B7 %2").arg(statusWord(current), note));
}

void RuleRow::runContextAction(const QString& text) {
    // Actions are told apart by their translated text, so these strings must stay the same as
    // those in contextMenuEvent(); any other text does nothing.
    if (text == tr("Edit\u2026"))
        emit editRequested();
    else if (text == tr("Delete"))
        emit deleteRequested(); // no confirmation
}

void RuleRow::mouseDoubleClickEvent(QMouseEvent*) {
    emit editRequested();
}

void RuleRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(tr("Edit\u2026"));
    menu.addAction(tr("Delete"));
    // exec() blocks until the menu closes and returns null when it is dismissed without a choice.
    if (QAction* chosen = menu.exec(event->globalPos())) {
        // The text is copied because the action belongs to the menu, which is destroyed when this
        // function returns.
        const QString text = chosen->text();
        const auto run = [this, text] { runContextAction(text); };
        // Queued so that the signal goes out after the menu and this handler are done; a receiver
        // may then delete the row. If the row goes first, the call is dropped.
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
    }
}
