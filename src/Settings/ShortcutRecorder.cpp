// SPDX-License-Identifier: MIT
#include "Settings/ShortcutRecorder.h"

#include "Blocks/KeyCapView.h"
#include "Blocks/PaneLabel.h"
#include "Style/Environment.h"
#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace {} // namespace

// What the record button shows: a text or the key caps, centred in at least 112 × 20.
class ShortcutRecorder::RecordLabel : public QWidget {
  public:
    explicit RecordLabel(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 2, 10, 2);
        row->setAlignment(Qt::AlignCenter);
        textLabel = new PaneLabel(QString(), TextStyle::body, false, this);
        row->addWidget(textLabel);
        setMinimumSize(112, 20);
        // The label lies over the button, so clicks must pass through it to reach record.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    PaneLabel* textLabel;
};

ShortcutRecorder::ShortcutRecorder(HotkeyRegistering& hotkeys,
                                   std::function<std::optional<Shortcut>()> shortcut,
                                   std::function<void(std::optional<Shortcut>)> setShortcut, QWidget* parent)
    : QWidget(parent), shortcut(std::move(shortcut)), setShortcut(std::move(setShortcut)), keys(hotkeys) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    record = new QPushButton(this);
    label = new RecordLabel(record);
    auto* inside = new QHBoxLayout(record);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(label);
    QObject::connect(record, &QPushButton::clicked, this, [this] { toggleRecording(); });
    row->addWidget(record);

    clear = new QToolButton(this);
    clear->setAutoRaise(true);
    clear->setIconSize(QSize(14, 14));
    clear->setAccessibleName(tr("Clear shortcut"));
    clear->setToolTip(tr("Clear shortcut"));
    clear->setCursor(Qt::ArrowCursor);
    QObject::connect(clear, &QToolButton::clicked, this, [this] { clearShortcut(); });
    row->addWidget(clear);

    // Inside the constructor the plain name setShortcut means the parameter, already moved from;
    // this-> reaches the member. This connection stays for the control's whole life, unlike the
    // one in watchKeys().
    connect(&keys, &KeyRecorder::recorded, this,
            [this](std::optional<Shortcut> value) { this->setShortcut(value); });
    watchKeys();
    // Comes last because refresh() touches record, label and clear, which must all exist by now.
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    // The recorder stops as it goes and would tell this half-destroyed control.
    disconnect(keysWatch);
}

// Keeps the connection's handle so that hideEvent() and the destructor can cut this one alone and
// leave the recorded connection in place.
void ShortcutRecorder::watchKeys() {
    keysWatch = connect(&keys, &KeyRecorder::stateChanged, this, [this] { refresh(); });
}

void ShortcutRecorder::toggleRecording() {
    if (keys.isRecording()) return keys.stop();
    keys.start();
}

void ShortcutRecorder::clearShortcut() {
    setShortcut(std::nullopt);
    refresh();
}

// Recording is tested first, so a shortcut still bound is not read out while a new one is being
// typed.
QString ShortcutRecorder::spokenDescription(bool isRecording, const std::optional<Shortcut>& value) {
    if (isRecording) return tr("Recording. Press the new shortcut, or Escape to cancel.");
    if (!value) return tr("Record shortcut");
    return tr("Shortcut %1. Click to change.").arg(KeyCapView::spokenLabel(value->displayKeys()));
}

// Non-null caps means that key caps are shown. The cast holds because refresh() is the only place
// that sets caps, and it makes a KeyCapView.
QString ShortcutRecorder::recordLabelText() const {
    return caps ? KeyCapView::spokenLabel(static_cast<KeyCapView*>(caps)->keys()) : label->textLabel->text();
}

// Rebuilds the whole face from the bound value and the recorder's state, so it can be called at
// any time and as often as needed. Recording wins over the value: the prompt shows even while a
// shortcut is set.
void ShortcutRecorder::refresh() {
    const std::optional<Shortcut> value = shortcut();
    const bool recording = keys.isRecording();
    // Deleting the old caps also takes them out of the label's layout. The pointer is cleared at
    // once because the lines below read null as "show the text".
    delete caps;
    caps = nullptr;
    if (recording) {
        label->textLabel->setText(tr("Type shortcut…"));
    } else if (!value) {
        label->textLabel->setText(tr("Record Shortcut"));
    } else {
        caps = new KeyCapView(value->displayKeys(), label);
        label->layout()->addWidget(caps);
    }
    label->textLabel->setVisible(caps == nullptr);
    label->textLabel->setSecondary(recording);
    record->setAccessibleName(spokenDescription(recording, value));
    // Sized from what it shows: caps made while the control is on screen stay hidden until the next
    // event loop pass, so the label's layout would still leave them out.
    const QWidget* content = caps ? caps : label->textLabel;
    // The content's size hint plus the label's margins, but no less than the label's minimum.
    // Content of 60 × 18 gives 80 × 22 with margins of 10 and 2 on each side, and expandedTo 112 ×
    // 20 makes it 112 × 22.
    record->setMinimumSize(
        content->sizeHint().grownBy(label->layout()->contentsMargins()).expandedTo(label->minimumSize()));
    // Drops the sizes the layout has cached, which were worked out for the previous content.
    label->layout()->invalidate();
    // Offered only when there is something to clear and no recording is under way.
    clear->setVisible(value.has_value() && !recording);
    const Appearance a = Environment::of(this).appearance;
    // The icon is a pixmap with its colour painted in, so it is made anew here; a palette change
    // comes through refresh() for the same reason.
    clear->setIcon(QIcon(Symbol::pixmap(QStringLiteral("circle-cross-filled"), 14, Theme::secondary(a), 2)));
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    // A hide may come from a window being torn down, when no child may be made; the label is brought
    // up to date when the control shows again.
    disconnect(keysWatch);
    // Stopping between the disconnect and watchKeys() ends the recording without stateChanged
    // reaching refresh(), which could create key caps. The watch is set up again straight away, so
    // the next recording is followed as usual.
    keys.stop();
    watchKeys();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::showEvent(QShowEvent* event) {
    // Makes up for the refresh skipped while hiding, and picks up a value changed elsewhere in the
    // meantime.
    refresh();
    QWidget::showEvent(event);
}

void ShortcutRecorder::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}
