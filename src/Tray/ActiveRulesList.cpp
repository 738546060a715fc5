// SPDX-License-Identifier: MIT
#include "Tray/ActiveRulesList.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/StatusDot.h"
#include "Engine/AppModel.h"
#include "Engine/RulesEngine.h"
#include "Engine/SettingsStore.h"
#include "Style/Environment.h"
#include "Style/FittedLine.h"
#include "Style/Motion.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Tray/CalloutButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Turns the stored rules and their engine statuses into a Content value and shows it as a header
// line over a stack of rows. Signals from the model, the settings and the engine all lead to
// refreshFromModel, which builds a fresh Content for setContent; an equal value stops there. A new
// value replaces the body widgets and, when the enabled rules changed on a visible section,
// animates the height that heightForWidth reports. The rows keep their natural places meanwhile,
// and the section's moving edge uncovers or cuts them.
constexpr int rowSpacing = 8;

// "Edit ›": a borderless text button in the callout font and the secondary style.
class ChevronButton : public CalloutButton {
  public:
    explicit ChevronButton(QWidget* parent) : CalloutButton(parent) {}
    QSize sizeHint() const override {
        const QFontMetricsF m(textFont(TextStyle::callout));
        // The sum mirrors paintEvent: a margin of 1 at each side, the text, a gap of 3 and the
        // symbol. Text 24.3 wide gives 37.3, rounded up to 38 so that nothing is cut off.
        return {static_cast<int>(std::ceil(m.horizontalAdvance(text()) + 3 + chevron + 2)),
                static_cast<int>(std::ceil(m.height()))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = ink();
        const QFont font = textFont(TextStyle::callout);
        const QFontMetricsF m(font);
        p.setFont(font);
        p.setPen(colour);
        const double w = m.horizontalAdvance(text());
        const QRectF r = QRectF(rect()).adjusted(1, 0, -1, 0);
        p.drawText(QRectF(r.left(), r.top(), w + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        const int side = chevron;
        const QPixmap glyph =
            Symbol::pixmap(QStringLiteral("go-next-symbolic"), side, colour, devicePixelRatioF());
        p.drawPixmap(QPointF(r.left() + w + 3, r.center().y() - side / 2.0), glyph);
        paintFocus(p, 4);
    }

  private:
    static constexpr int chevron = 8;
};

// One rule: dot, title, status word; read as one element.
class RuleRowView : public QWidget {
  public:
    RuleRowView(const ActiveRulesList::Row& row, QWidget* parent) : QWidget(parent), row(row) {
        setAccessibleName(statusWord(row.status) + QStringLiteral(", ") + row.title + QStringLiteral(", ") +
                          statusWord(row.status));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(textFont(TextStyle::callout)).height())));
    }

    // setFixedHeight in the constructor also set the minimum height, so the hint reads the row's
    // height back from there.
    QSize sizeHint() const override { return {288, minimumHeight()}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance a = Environment::of(this).appearance;
        const QRectF area(rect());
        const double d = StatusDot::diameter;
        StatusDot::paint(p, QRectF(0, area.center().y() - d / 2, d, d), row.status, a);

        const QFont wordFont = textFont(TextStyle::caption);
        const QFontMetricsF wordMetrics(wordFont);
        const QString word = statusWord(row.status);
        const double wordWidth = wordMetrics.horizontalAdvance(word);
        p.setFont(wordFont);
        p.setPen(Theme::secondary(a));
        p.drawText(QRectF(area.right() - wordWidth - 1, area.top(), wordWidth + 1, area.height()),
                   Qt::AlignRight | Qt::AlignVCenter, word);

        const QFont titleFont = textFont(TextStyle::callout);
        const double left = d + 8;
        // What the dot, the gaps and the status word leave for the title, never below zero. Were
        // the dot 8 and the word 40 wide, a row of 288 would leave 288 - 16 - 4 - 40 - 1 = 227.
        const double room = std::max(0.0, area.width() - left - 4 - wordWidth - 1);
        p.setFont(titleFont);
        p.setPen(Theme::labelColor(a));
        const QString shown = shownTitle(QFontMetricsF(titleFont), room);
        p.drawText(QRectF(left, area.top(), room, area.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Only painting knows whether the title fits, so the tool tip with the full title is
        // decided here. It is set on a change only, because setToolTip sends the widget an event.
        const QString tip = shown == row.title ? QString() : row.title;
        if (toolTip() != tip) setToolTip(tip);
    }

  private:
    // A title that is the rule's own is rebuilt around a shortened name of its first app, which
    // keeps the words around the name readable. A rule without apps, or a row handed in with
    // another title, is cut at its end instead.
    QString shownTitle(const QFontMetricsF& metrics, double room) const {
        const Rule& rule = row.rule;
        if (rule.apps.isEmpty() || row.title != rule.title())
            return metrics.elidedText(row.title, Qt::ElideRight, room);
        return fitAround(
            rule.apps.first().name, [&rule](const QString& name) { return rule.title(name); }, metrics, room);
    }

    ActiveRulesList::Row row;
};

} // namespace

QString ActiveRulesList::Content::buttonText() const {
    return isEmpty() ? tr("Set Up") : tr("Edit");
}

QString ActiveRulesList::Content::buttonSpokenLabel() const {
    return isEmpty() ? tr("Set Up Rules") : tr("Edit Rules");
}

std::optional<QString> ActiveRulesList::Content::moreText() const {
    if (moreCount <= 0) return std::nullopt;
    return tr("%1 more").arg(moreCount);
}

QString ActiveRulesList::emptySentence() {
    return tr("Keep your computer awake automatically, for example while an app is running.");
}

// Disabled rules count nowhere. Six enabled rules with a limit of 4 give six ids, four rows and a
// moreCount of 2; a negative limit acts as 0, so they all go into moreCount. The status function
// is asked only for rules that get a row, and without one their status is disabled.
ActiveRulesList::Content ActiveRulesList::content(const QList<Rule>& rules,
                                                  const std::function<RuleStatus(const Rule&)>& status,
                                                  int limit) {
    limit = std::max(0, limit);
    Content c;
    for (const Rule& rule : rules) {
        if (!rule.isEnabled) continue;
        c.enabledIDs.append(rule.id);
        if (c.rows.size() < limit)
            c.rows.append({rule.id, rule.title(), status ? status(rule) : RuleStatus::disabled, rule});
    }
    c.moreCount = std::max<qsizetype>(0, c.enabledIDs.size() - limit);
    return c;
}

ActiveRulesList::ActiveRulesList(QWidget* parent) : QWidget(parent) {
    build();
}

// build comes first because refreshFromModel ends in setContent, which uses the button and the
// motion. The model is kept as a plain pointer and is not owned.
ActiveRulesList::ActiveRulesList(AppModel& model, int limit, QWidget* parent)
    : QWidget(parent), model(&model), rowLimit(std::max(0, limit)) {
    build();
    refreshFromModel();
    connect(&model, &AppModel::stateChanged, this, [this] { refreshFromModel(); });
    connect(&model.settings(), &SettingsStore::stateChanged, this, [this] { refreshFromModel(); });
    connect(&model.rules(), &RulesEngine::stateChanged, this, [this] { refreshFromModel(); });
}

ActiveRulesList::~ActiveRulesList() = default;

ActiveRulesList::Content ActiveRulesList::content(AppModel& model, int limit) {
    RulesEngine& engine = model.rules();
    const auto status = [&engine](const Rule& r) { return engine.status(r); };
    return content(model.settings().rules(), status, limit);
}

void ActiveRulesList::refreshFromModel() {
    if (model) setContent(content(*model, rowLimit));
}

void ActiveRulesList::build() {
    // Laid out by hand: the section's height is its own height for width, rows and all.
    heading = new PaneLabel(tr("Rules"), textFont(TextStyle::subheadline, {QFont::DemiBold}), true, this);
    heading->setAccessibleName(tr("Rules"));
    button = new ChevronButton(this);
    connect(button, &QAbstractButton::clicked, this, &ActiveRulesList::openRulesRequested);

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    motion = new Motion(std::nullopt, this);
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        animatedHeight = std::max(0.0, v.toDouble());
        updateGeometry();
    });
    // Once the motion ends, the height follows the width and the rows again.
    connect(motion, &QVariantAnimation::finished, this, [this] {
        animatedHeight.reset();
        updateGeometry();
    });
    // hasContent is still false, so this empty content passes the equality test in setContent and
    // gives the button its text and the body its sentence. It needs the button and the motion made
    // above.
    setContent({});
}

void ActiveRulesList::setContent(const Content& next) {
    if (hasContent && next == current) return;
    // The key is the ordered list of enabled ids, so switching or reordering a rule moves the
    // height, even for one beyond the limit. A new status or title alone does not, and neither
    // does the first content.
    const bool keyChanged = hasContent && next.enabledIDs != current.enabledIDs;
    // Taken before the rows are replaced. During a running motion this is the height of the
    // moment, so the next motion starts there without a jump.
    const int before = heightForWidth(width());
    current = next;
    hasContent = true;
    button->setText(current.buttonText());
    button->setAccessibleName(current.buttonSpokenLabel());
    rebuildRows();
    if (keyChanged && isVisible()) {
        motion->animate(double(before), double(naturalHeight(width())), Environment::of(this).reduceMotion);
    } else {
        // stop() emits no finished signal, so the animated height has to be dropped by hand or it
        // would hide the natural one.
        motion->stop();
        animatedHeight.reset();
    }
    updateGeometry();
}

void ActiveRulesList::rebuildRows() {
    // The old widgets are deleted at once, so none is left beside its replacement when the
    // children are laid out below.
    qDeleteAll(bodyWidgets);
    bodyWidgets.clear();
    if (current.isEmpty()) {
        auto* sentence = new PaneLabel(emptySentence(), TextStyle::caption, true, this);
        sentence->setWordWrap(true);
        sentence->setObjectName(QStringLiteral("emptySentence"));
        bodyWidgets.append(sentence);
    } else {
        for (const Row& row : current.rows)
            bodyWidgets.append(new RuleRowView(row, this));
        if (const auto more = current.moreText()) {
            auto* line = new PaneLabel(*more, TextStyle::caption, true, this);
            line->setObjectName(QStringLiteral("moreLine"));
            bodyWidgets.append(line);
        }
    }
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    for (QWidget* w : bodyWidgets)
        w->setVisible(true);
    // New rows may leave the section's size as it was, and then no resize event would place them.
    layoutChildren();
}

int ActiveRulesList::headerHeight() const {
    return std::max(heading->sizeHint().height(), button->sizeHint().height());
}

int ActiveRulesList::childHeight(const QWidget* child, int w) {
    return child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
}

// Stacks the body under the header. With a header of 16 and rows of 15, the first row starts at 24
// and the second at 47. naturalHeight has to add up the same steps, or the last row is cut or
// followed by a gap.
void ActiveRulesList::layoutChildren() {
    const int w = width();
    const int hh = headerHeight();
    const QSize hs = heading->sizeHint();
    heading->setGeometry(0, (hh - hs.height()) / 2, std::min(w, hs.width()), hs.height());
    const QSize bs = button->sizeHint();
    button->setGeometry(w - bs.width(), (hh - bs.height()) / 2, bs.width(), bs.height());
    int y = hh + rowSpacing;
    for (QWidget* child : bodyWidgets) {
        const int h = childHeight(child, w);
        child->setGeometry(0, y, w, h);
        y += h + rowSpacing;
    }
}

void ActiveRulesList::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

// With a header of 16 and two rows of 15 this is 16 + 23 + 23 = 62, the lower edge of the last row
// in layoutChildren.
int ActiveRulesList::naturalHeight(int w) const {
    int h = headerHeight();
    for (const QWidget* child : bodyWidgets)
        h += rowSpacing + childHeight(child, w);
    return h;
}

int ActiveRulesList::heightForWidth(int w) const {
    // While the section moves, the width asked about makes no difference.
    if (animatedHeight) return qRound(*animatedHeight);
    return naturalHeight(w);
}

QSize ActiveRulesList::sizeHint() const {
    return {288, heightForWidth(288)};
}

QSize ActiveRulesList::minimumSizeHint() const {
    // The width may shrink to nothing, but the height is still measured at 288, since the sentence
    // would wrap into far too many lines at a width of 0.
    return {0, heightForWidth(288)};
}
