// SPDX-License-Identifier: MIT
#include "Settings/RuleEditorDialog.h"

#include "Blocks/ClockField.h"
#include "Blocks/Divider.h"
#include "Blocks/PaneLabel.h"
#include "Blocks/SwitchToggle.h"
#include "Engine/RuleKindDescriptor.h"
#include "Settings/AppIconView.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/PanelHeader.h"
#include "Settings/SettingsSection.h"
#include "Settings/WeekdayPicker.h"
#include "Style/AccentSlider.h"
#include "Style/Environment.h"
#include "Style/PrimaryActionButton.h"
#include "Style/ScreenFit.h"
#include "Style/ScrollArea.h"
#include "Style/StepperField.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The width is the same for every kind of rule; only the height varies, through preferredHeight().
constexpr int dialogWidth = 480;
constexpr int symbolSide = 28;

using Section = RuleKindDescriptor::Section;

Section sectionOf(const Rule& rule) {
    return RuleKindDescriptor::of(rule.kind).section;
}

// The kind's symbol beside the header, in the accent colour; decoration only.
class KindSymbol : public QWidget {
  public:
    KindSymbol(QString name, QWidget* parent) : QWidget(parent), name(std::move(name)) {
        // Two pixels of room on each side: 28 + 4 makes a 32 pixel square, and paintEvent() draws
        // at offset 2.
        setFixedSize(symbolSide + 4, symbolSide + 4);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Accent and appearance are looked up at each paint, so a repaint is enough to show a
        // changed theme.
        p.drawPixmap(QRect(2, 2, symbolSide, symbolSide),
                     Symbol::pixmap(name, symbolSide, Theme::accent(Environment::of(this).appearance),
                                    devicePixelRatioF()));
    }

  private:
    QString name;
};

QTime toTime(const TimeOfDay& t) {
    return QTime(int(t.hour), int(t.minute));
}
// Seconds and milliseconds are dropped here, so the schedule holds whole minutes whatever the
// field reports.
TimeOfDay toTimeOfDay(const QTime& t) {
    return {t.hour(), t.minute()};
}

} // namespace

// Header, scroll area and button bar are built once; only the form inside the scroll area is ever
// replaced. Each control writes its value straight into working and then calls ruleChanged(), so
// working is the single source for the form, the confirm button and the saved() signal.
RuleEditorDialog::RuleEditorDialog(Rule rule, bool isNew, QWidget* parent, InstalledApps::Sources sources,
                                   bool tellsFrontmostApp)
    : EditDialog(parent), working(std::move(rule)), fresh(isNew), sources(std::move(sources)),
      tellsFrontmost(tellsFrontmostApp) {
    setWindowTitle(Rule::title(working.kind));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new PanelHeader(Rule::title(working.kind), Rule::explanation(working.kind),
                                   new KindSymbol(Rule::symbolName(working.kind), nullptr), this);
    header->subtitleLabel()->setWrapping(Qt::AlignLeft | Qt::AlignTop);
    // The explanation may take the width beside the symbol rather than wrap early.
    header->titleBlock()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // 480 - 40 - 28 - 32 leaves the title block at least 380 pixels.
    header->titleBlock()->setMinimumWidth(dialogWidth - 40 - symbolSide - 32);
    header->setContentsMargins(20, 20, 20, 4);
    layout->addWidget(header);

    scroll = newScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch of 1 gives the form all height that header and button bar leave over.
    layout->addWidget(scroll, 1);
    layout->addWidget(new Divider(0, this));

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 16, 16, 16);
    // For a new rule remove stays null, so deleteButton() returns null then.
    if (!fresh) {
        remove = new QPushButton(tr("Delete Rule"), this);
        // Without this a push button in a dialog can become the default one when it gets the
        // focus, and Return would delete the rule.
        remove->setAutoDefault(false);
        QPalette palette = remove->palette();
        palette.setColor(QPalette::ButtonText, Theme::danger(Environment::of(this).appearance));
        remove->setPalette(palette);
        connect(remove, &QPushButton::clicked, this, [this] {
            emit deleted(working.id);
            accept();
        });
        bar->addWidget(remove);
    }
    bar->addStretch(1);
    // The lambda reads working when it runs, so saved() carries every edit made up to that moment.
    addClosingButtons(bar, fresh ? tr("Add Rule") : tr("Save"), [this] { emit saved(working); });
    layout->addLayout(bar);

    // These two come last: buildForm() puts its content into scroll, and ruleChanged() uses the
    // confirm button of the bar.
    buildForm();
    ruleChanged();
}

int RuleEditorDialog::preferredHeight(const Rule& rule) {
    switch (sectionOf(rule)) {
    case Section::apps:
        // Room grows by 34 per app up to five: three apps give 380 + 102 = 482, five or more give
        // 550, and further rows are reached by scrolling.
        return 380 + 34 * int(std::min<qsizetype>(rule.apps.size(), 5));
    case Section::none:
        return 320;
    case Section::network:
    case Section::cpu:
        return 440;
    case Section::schedule:
        return 500;
    }
    // Reached only when no case matches; the height is that of a rule without a section of its
    // own.
    return 320;
}

// What counts as complete is decided by the kind's descriptor; the dialog only turns the answer
// into an enabled or disabled confirm button.
bool RuleEditorDialog::isIncomplete(const Rule& rule) {
    return !RuleKindDescriptor::of(rule.kind).isComplete(rule);
}

QString RuleEditorDialog::modeText(PowerSession::Mode mode) {
    return mode == PowerSession::Mode::display ? tr("Display on") : tr("Display can sleep");
}

QString RuleEditorDialog::cpuText(qint64 threshold) {
    return tr("%1 %").arg(threshold);
}

// The returned widget lives only until the next buildForm(), so callers must fetch it again after
// the apps have changed.
QWidget* RuleEditorDialog::form() const {
    return scroll->widget();
}

void RuleEditorDialog::buildForm() {
    // Built afresh when the list of apps changes; the other controls keep their widgets.
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(18);
    // The pointers into the old form are cleared first, because kindSection() sets only those of
    // its own kind; the accessors of the other kinds then return null rather than a deleted
    // widget. mode and enabled need no reset, since behaviorSection() assigns both on every build.
    removeButtons.clear();
    appsGroup = nullptr;
    chooseButton = nullptr;
    stepper = nullptr;
    slider = nullptr;
    cpuLabel = nullptr;
    days = nullptr;
    start = end = nullptr;
    if (QWidget* section = kindSection(content)) column->addWidget(section);
    column->addWidget(behaviorSection(content));
    column->addStretch(1);
    // The old form is deleted at once, so buildForm() must not run inside a signal of one of its
    // own controls; removeApp() queues the call for that reason. On the first build takeWidget()
    // returns null and the delete does nothing.
    delete scroll->takeWidget();
    scroll->setWidget(content);
}

// Null means that the kind has nothing to set beyond the behaviour section, and buildForm() then
// adds no widget for it.
QWidget* RuleEditorDialog::kindSection(QWidget* parent) {
    switch (sectionOf(working)) {
    case Section::apps:
        return appsSection(parent);
    case Section::network:
        return networkSection(parent);
    case Section::cpu:
        return cpuSection(parent);
    case Section::schedule:
        return scheduleSection(parent);
    case Section::none:
        break;
    }
    return nullptr;
}

QWidget* RuleEditorDialog::appsSection(QWidget* parent) {
    // The footer appears only when both hold: the kind depends on the frontmost app and the
    // desktop does not report it. The rule can still be edited and saved.
    std::optional<QString> footer;
    if (RuleKindDescriptor::of(working.kind).sensor == RuleKindDescriptor::Sensor::frontmostApp &&
        !tellsFrontmost)
        footer = tr("This desktop does not tell apps which app is in front, so this rule cannot hold here.");
    auto* section = new SettingsSection(tr("Apps"), footer, parent);
    appsGroup = section;
    for (const AppRef& app : working.apps) {
        auto* row = new QWidget();
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(8);
        line->addWidget(new AppIconView(app.desktopId, 18, row));
        auto* name = new PaneLabel(app.name, TextStyle::body, false, row);
        name->setEliding();
        line->addWidget(name, 1);
        auto* minus = new QToolButton(row);
        minus->setAutoRaise(true);
        minus->setIcon(
            QIcon(Symbol::pixmap(QStringLiteral("circle-minus-filled"), 16,
                                 Theme::secondary(Environment::of(this).appearance), devicePixelRatioF())));
        minus->setIconSize(QSize(16, 16));
        minus->setAccessibleName(tr("Remove %1").arg(app.name));
        minus->setCursor(Qt::PointingHandCursor);
        // The app is captured by value, since removeApp() takes the entry out of working.apps
        // while the lambda is still running.
        connect(minus, &QToolButton::clicked, this, [this, app] { removeApp(app); });
        line->addWidget(minus);
        // Buttons are appended in the order of working.apps, so an index into one list fits the
        // other; removeApp() relies on this to place the focus.
        removeButtons.append(minus);
        section->addRow(row);
    }
    auto* buttonRow = new QWidget();
    auto* line = new QHBoxLayout(buttonRow);
    line->setContentsMargins(10, 6, 10, 6);
    chooseButton = new QPushButton(tr("Choose Apps\u2026"), buttonRow);
    chooseButton->setAutoDefault(false);
    connect(chooseButton, &QPushButton::clicked, this, [this] { chooseApps(); });
    line->addWidget(chooseButton);
    line->addStretch(1);
    section->addRow(buttonRow);
    return section;
}

QWidget* RuleEditorDialog::networkSection(QWidget* parent) {
    auto* section = new SettingsSection(
        tr("Threshold"),
        tr("Measured every 10 seconds over Wi-Fi and Ethernet while this rule is enabled. The computer stays "
           "awake "
           "after two busy samples in a row, and until traffic has been slower for a minute."),
        parent);
    stepper = new StepperField();
    stepper->setRange(50, 10000);
    stepper->setSingleStep(50);
    stepper->setSuffix(tr(" KB/s"));
    stepper->setAccessibleName(tr("Faster than"));
    stepper->setValue(int(working.networkThreshold)); // shown within range; stored only when the user steps
    // Connected after setValue(), so fitting the stored number into the range changes only what is
    // shown. A stored 20 appears as 50, yet working keeps 20 and saves it if the stepper is left
    // alone.
    connect(stepper, &QSpinBox::valueChanged, this, [this](int value) {
        working.networkThreshold = value;
        ruleChanged();
    });
    section->addRow(tr("Faster than"), stepper);
    return section;
}

QWidget* RuleEditorDialog::cpuSection(QWidget* parent) {
    auto* section =
        new SettingsSection(tr("Threshold"),
                            tr("Measured every 10 seconds while this rule is enabled. The computer "
                               "stays awake after two busy samples in a "
                               "row, and until the load has been lower for a minute."),
                            parent);
    // The label takes the stored threshold itself, not the slider's position, so a value outside
    // 10 to 95 is still shown as it is.
    cpuLabel = new PaneLabel(cpuText(working.cpuThreshold), TextStyle::body, true, nullptr);
    section->addRow(tr("Busier than"), cpuLabel);
    auto* sliderRow = new QWidget();
    auto* line = new QHBoxLayout(sliderRow);
    line->setContentsMargins(10, 8, 10, 8);
    slider = new AccentSlider(Qt::Horizontal, sliderRow);
    slider->setRange(10, 95);
    slider->setSingleStep(5);
    slider->setPageStep(5);
    slider->setTickInterval(5);
    slider->setAccessibleName(tr("CPU threshold"));
    // Set before the handler is connected, so opening the form neither rounds nor rewrites the
    // threshold: a stored 12 stays 12 until the slider moves.
    slider->setValue(int(working.cpuThreshold));
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        // Adding 2 before the integer division rounds to the nearest step: 12 gives 4 / 5 = 0 and
        // so 10, while 13 gives 5 / 5 = 1 and so 15. The ends 10 and 95 map to themselves, so the
        // result stays in range.
        const int stepped = 10 + (value - 10 + 2) / 5 * 5; // the slider moves in steps of 5
        if (stepped != value) {
            // setValue() runs this handler again with the rounded value, and that inner call
            // stores it. The outer call must return here, or the same change would be handled
            // twice. The rounded value maps to itself, which ends the recursion.
            slider->setValue(stepped);
            return;
        }
        working.cpuThreshold = stepped;
        cpuLabel->setText(cpuText(working.cpuThreshold));
        ruleChanged();
    });
    line->addWidget(slider);
    section->addRow(sliderRow);
    return section;
}

QWidget* RuleEditorDialog::scheduleSection(QWidget* parent) {
    auto* section = new SettingsSection(
        tr("Schedule"),
        tr("An end time earlier than the start time runs past midnight. Equal times mean all day."), parent);
    // The picker gets a getter and a setter in place of a value: it reads the days from working
    // and hands back a whole new set on a change.
    days = new WeekdayPicker([this] { return working.schedule.weekdays; },
                             [this](const QSet<qint64>& set) {
                                 working.schedule.weekdays = set;
                                 ruleChanged();
                             });
    section->addRow(tr("Days"), days);
    using Field = TimeOfDay ScheduleWindow::*;
    // One lambda serves both ends of the window; the pointer to member says which of them the
    // field reads and writes.
    const auto timePicker = [this](const QString& label, Field field) {
        auto* edit = new ClockField(toTime(working.schedule.*field));
        edit->setAccessibleName(label);
        // field is captured by value because timePicker's parameters are gone by the time the user
        // edits the time.
        connect(edit, &QTimeEdit::timeChanged, this, [this, field](const QTime& time) {
            working.schedule.*field = toTimeOfDay(time); // the hour and minute only
            ruleChanged();
        });
        return edit;
    };
    start = timePicker(tr("Start"), &ScheduleWindow::start);
    end = timePicker(tr("End"), &ScheduleWindow::end);
    section->addRow(tr("Start"), start);
    section->addRow(tr("End"), end);
    return section;
}

QWidget* RuleEditorDialog::behaviorSection(QWidget* parent) {
    auto* section = new SettingsSection(std::nullopt, std::nullopt, parent);
    mode = new QComboBox();
    // The order matters: index 0 must be the display mode, because both the preselection and the
    // change handler below go by index and not by the item's data.
    for (PowerSession::Mode m : {PowerSession::Mode::display, PowerSession::Mode::system})
        mode->addItem(modeText(m), QVariant::fromValue(int(m)));
    mode->setCurrentIndex(working.mode == PowerSession::Mode::display ? 0 : 1);
    mode->setAccessibleName(tr("While active"));
    // The handlers of this section are connected after the initial values are set, so building the
    // form does not count as an edit.
    connect(mode, &QComboBox::currentIndexChanged, this, [this](int index) {
        working.mode = index == 0 ? PowerSession::Mode::display : PowerSession::Mode::system;
        ruleChanged();
    });
    section->addRow(tr("While active"), mode);
    enabled = new SwitchToggle(tr("Enabled"));
    enabled->setChecked(working.isEnabled);
    connect(enabled, &QAbstractButton::toggled, this, [this](bool on) {
        working.isEnabled = on;
        ruleChanged();
    });
    section->addRow(tr("Enabled"), enabled);
    return section;
}

void RuleEditorDialog::removeApp(const AppRef& app) {
    // The index is taken before the removal. With apps A, B and C, removing B gives place 1, which
    // is C's button after the rebuild; removing C gives 2, past the two buttons left, so the focus
    // goes to the choose button.
    qsizetype place = 0;
    for (qsizetype i = 0; i < working.apps.size(); ++i)
        if (working.apps[i].desktopId == app.desktopId) place = i;
    working.apps.removeIf([&](const AppRef& entry) { return entry.desktopId == app.desktopId; });
    // The click that led here is still being delivered by a button that buildForm() deletes, so
    // the rebuild waits for the event loop. With the dialog as context object, the call is dropped
    // if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, place] {
            buildForm(); // after the click is over
            // The keyboard moves to the next app's remove mark, or to "Choose Apps…" after the last.
            QWidget* next =
                place < removeButtons.size() ? static_cast<QWidget*>(removeButtons[place]) : chooseButton;
            if (next) next->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    // Runs at once, ahead of the queued rebuild: confirm button and height already follow the
    // shorter list while the old rows are still there.
    ruleChanged();
}

AppPickerDialog* RuleEditorDialog::chooseApps() {
    // At most one picker is open at a time; a second call returns the one already there.
    if (picker) return picker;
    picker = new AppPickerDialog(working.apps, this, sources);
    connect(picker, &AppPickerDialog::appsChosen, this, [this](const QList<AppRef>& apps) {
        working.apps = apps;
        // Rebuilding directly is fine here, unlike in removeApp(): the signal comes from the
        // picker, a child of the dialog and not of the form being deleted.
        buildForm();
        ruleChanged();
    });
    // Closing deletes the picker, which empties the QPointer; isPickingApps() then turns false and
    // the next chooseApps() makes a new one from the current apps.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
    return picker;
}

// Must follow every change to working. The size is worked out again each time because the height
// depends on the number of apps.
void RuleEditorDialog::ruleChanged() {
    confirmButton()->setEnabled(!isIncomplete(working));
    // No taller than the screen: the form scrolls inside what is left.
    setFixedSize(sizeOnScreen(*this, QSize(dialogWidth, preferredHeight(working))));
}
