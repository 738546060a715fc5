// SPDX-License-Identifier: MIT
#include "Settings/AppPickerDialog.h"

#include "Blocks/PaneLabel.h"
#include "Settings/AppIconView.h"
#include "Settings/EmptyState.h"
#include "Settings/PanelHeader.h"
#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/ScreenFit.h"
#include "Style/ScrollArea.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Lets the user pick applications: rows with check marks, a search field and a file panel feed one
// working list, `picked`, which leaves the dialog only through the "Done" callback. The first show
// starts the scan through load(), and its result lands in `scanned`. Typing, toggling, picking
// other files and the scan result change `query`, `picked` or `scanned` and then call
// rebuildList(), which derives the heading, rows, marks and placeholders from that state.
// rebuildList() hands over to relistRows() when the set of listed apps differs from the rows on
// hand. The rows hold no choice of their own; their marks are copies of what `picked` says.
constexpr int iconSide = 20;
constexpr int rowHeight = 30;
constexpr int checkSide = 16;
} // namespace

// One application: its icon, its name and a check mark; the whole row is the hit area.
class AppPickerDialog::Row : public QAbstractButton {
  public:
    // Here `app` means the parameter, not the member of the same name; both hold the same entry.
    // The checked state given is only a starting value, since rebuildList() sets it again from the
    // chosen list.
    Row(const AppRef& app, bool isChosen, QWidget* parent) : QAbstractButton(parent), app(app) {
        setCheckable(true); // the chosen state is spoken as the row's selected state
        setChecked(isChosen);
        setText(app.name);
        setAccessibleName(app.name);
        setFixedHeight(rowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    const AppRef app;

  protected:
    // Paints the whole row by hand, since QAbstractButton draws nothing itself. Colours are looked
    // up on each paint, so a repaint after an appearance change picks up the new ones.
    void paintEvent(QPaintEvent*) override {
        const Appearance a = Environment::of(this).appearance;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) p.fillRect(rect(), Theme::subtleFill(a));
        if (hasFocus()) paintFocusRing(p, QRectF(rect()).adjusted(2, 1.5, -2, -1.5), 6, a);
        // Centred vertically: (30 - 20) / 2 leaves 5 pixels above and below the icon, and the
        // check mark below gets (30 - 16) / 2 = 7.
        const QRect icon(8, (height() - iconSide) / 2, iconSide, iconSide);
        AppIconView::icon(app.desktopId).paint(&p, icon, Qt::AlignCenter);
        const QRect check(width() - 8 - checkSide, (height() - checkSide) / 2, checkSide, checkSide);
        const bool chosen = isChecked();
        const QString symbol =
            chosen ? QStringLiteral("emblem-ok-symbolic") : QStringLiteral("circle-outline");
        p.drawPixmap(check, Symbol::pixmap(symbol, checkSide, chosen ? Theme::accent(a) : Theme::secondary(a),
                                           devicePixelRatioF()));
        p.setFont(textFont(TextStyle::body));
        p.setPen(Theme::labelColor(a));
        // QRect::right() is the last pixel inside, one less than the edge. The icon covers 8 to
        // 27, so the text starts at 36, 8 pixels after it. In a row 380 wide the check mark starts
        // at 356 and the text is 356 - 27 - 17 = 312 wide, ending 8 pixels before the mark.
        const QRect textRect(icon.right() + 9, 0, check.left() - icon.right() - 17, height());
        const QString shown = p.fontMetrics().elidedText(app.name, Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
        // A shortened name is there in full as the tooltip.
        const QString tip = shown == app.name ? QString() : app.name;
        // Set only on a real change, because setToolTip() sends the widget an event each time and
        // this runs on every paint.
        if (toolTip() != tip) setToolTip(tip);
    }
    // The base class would flip the mark on a click. With this empty, clicked() still fires, and
    // the mark moves only when rebuildList() calls setChecked().
    void nextCheckState() override {} // the dialog decides, and sets the mark
    // The arrows move through the rows as Tab does; the focused row scrolls into view.
    void keyPressEvent(QKeyEvent* event) override {
        // Taken before the base class sees them, as QAbstractButton has its own arrow handling
        // among sibling buttons. Hidden rows are passed over; Up from the first shown row reaches
        // the search field, and Down from the last one reaches "Other App…".
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QAbstractButton::focusInEvent(event);
        // The scroll area is not the direct parent: the content widget and the viewport lie
        // between, so the walk goes up until it meets one.
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(this, 0, 0);
                break;
            }
    }
};

// Builds the widgets first and calls rebuildList() last, because that dereferences the heading,
// list, progress bar and empty state. No scan starts here; it waits for the first show.
AppPickerDialog::AppPickerDialog(QList<AppRef> chosen, QWidget* parent, InstalledApps::Sources sources)
    : EditDialog(parent), sources(std::move(sources)), picked(std::move(chosen)) {
    setWindowTitle(tr("Choose Apps"));
    setFixedSize(sizeOnScreen(*this, QSize(420, 500))); // the list scrolls in what a small screen leaves
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    heading = new PanelHeader(tr("Choose Apps"), subtitle(picked.size()), nullptr, this);
    layout->addWidget(heading);

    search = new QLineEdit(this);
    search->setPlaceholderText(tr("Search"));
    search->setAccessibleName(tr("Search"));
    search->setClearButtonEnabled(false);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        query = text;
        rebuildList();
    });
    layout->addWidget(search);

    auto* listArea = new QWidget(this);
    auto* stack = new QGridLayout(listArea);
    stack->setContentsMargins(0, 0, 0, 0);
    list = newScrollArea(listArea);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::StyledPanel);
    auto* content = new QWidget(list);
    rowLayout = new QVBoxLayout(content);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(0);
    // The stretch stays the last layout item and pushes the rows to the top. relistRows() relies
    // on it when it inserts at count() - 1.
    rowLayout->addStretch(1);
    list->setWidget(content);
    // The list, the progress bar and the empty state share one grid cell, so the latter two appear
    // over the list area without moving it. rebuildList() decides which of them is visible.
    stack->addWidget(list, 0, 0);
    progress = new QProgressBar(listArea);
    progress->setRange(0, 0); // indeterminate
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    progress->setAccessibleName(tr("Loading apps"));
    stack->addWidget(progress, 0, 0, Qt::AlignCenter);
    empty = new EmptyState(QStringLiteral("magnifyingglass"), tr("No apps found"), tr("Try another name."),
                           listArea);
    stack->addWidget(empty, 0, 0, Qt::AlignCenter);
    layout->addWidget(listArea, 1);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(0, 0, 0, 0);
    other = new QPushButton(tr("Other App\u2026"), this);
    // Push buttons in a dialog are auto-default, which would let Return press this one while it
    // has focus. Return belongs to the confirm button.
    other->setAutoDefault(false);
    connect(other, &QPushButton::clicked, this, [this] { chooseOtherApps(); });
    bar->addWidget(other);
    bar->addStretch(1);
    // `picked` is read when the button is pressed, not now, and the signal goes out before the
    // dialog closes.
    addClosingButtons(bar, tr("Done"), [this] { emit appsChosen(picked); });
    layout->addLayout(bar);

    openPanel = &AppPickerDialog::runOpenPanel;
    // Shows the apps chosen earlier at once, with the progress bar, since `loading` starts out
    // true.
    rebuildList();
}

// Keeps the scan's order and appends the chosen apps it lacks, before filtering. With Files and
// Mail scanned, and Mail and Old Editor chosen, the result is Files, Mail, Old Editor; the query
// "ma" leaves Mail.
QList<AppRef> AppPickerDialog::visibleApps(const QList<AppRef>& apps, const QList<AppRef>& chosen,
                                           const QString& query) {
    QList<AppRef> all = apps;
    for (const AppRef& app : chosen)
        if (!contains(apps, app.desktopId)) all.append(app);
    if (query.isEmpty()) return all;
    QList<AppRef> matching;
    for (const AppRef& app : all)
        if (app.name.contains(query, Qt::CaseInsensitive)) matching.append(app);
    return matching;
}

QString AppPickerDialog::subtitle(qsizetype chosenCount) {
    return chosenCount == 0 ? tr("None selected") : tr("%1 selected").arg(chosenCount);
}

// The desktop id alone is an app's identity here; a differing name does not matter.
bool AppPickerDialog::contains(const QList<AppRef>& list, const QString& desktopId) {
    return std::any_of(list.begin(), list.end(),
                       [&](const AppRef& app) { return app.desktopId == desktopId; });
}

// `isChosen` is the state before the toggle: true removes the app, false appends it at the end. It
// must match `picked`, because false appends without looking for an existing entry.
void AppPickerDialog::toggle(const AppRef& app, bool isChosen) {
    if (isChosen)
        picked.removeIf([&](const AppRef& entry) { return entry.desktopId == app.desktopId; });
    else
        picked.append(app);
    rebuildList();
}

void AppPickerDialog::chooseOtherApps() {
    const QStringList files = openPanel ? openPanel(this) : QStringList();
    bool changed = false;
    for (const QString& file : files) {
        const auto app = InstalledApps::appAt(file, sources);
        // Files that yield no app are skipped, and so are apps already chosen. `picked` grows
        // inside the loop, so two files with the same id in one selection add one entry.
        if (!app || contains(picked, app->desktopId)) continue;
        picked.append(*app);
        changed = true;
    }
    if (changed) rebuildList();
}

QStringList AppPickerDialog::runOpenPanel(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(tr("Applications (*.desktop)"));
    dialog.setDirectory(QStringLiteral("/usr/share/applications"));
    dialog.setLabelText(QFileDialog::Accept, tr("Choose"));
    // exec() returns only when the panel closes. Cancelling gives an empty list, which
    // chooseOtherApps() treats as no change.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

void AppPickerDialog::load() {
    // showEvent() comes here on every show, so the flag keeps a reopened or restored dialog from
    // scanning again.
    if (started) return;
    started = true;
    InstalledApps::loadInstalledApps(
        this,
        [this](QList<AppRef> apps) {
            // Only the scan result is replaced. Choices made while it ran are in `picked` and
            // survive.
            scanned = std::move(apps);
            loading = false;
            rebuildList();
        },
        sources);
}

void AppPickerDialog::showEvent(QShowEvent* event) {
    EditDialog::showEvent(event);
    load();
}

QWidget* AppPickerDialog::progressIndicator() const {
    return progress;
}

QList<QAbstractButton*> AppPickerDialog::rowButtons() const {
    QList<QAbstractButton*> shown;
    // isHidden() tells whether the row itself was hidden by the filter. isVisible() would be false
    // for all rows until the dialog is on screen.
    for (Row* row : rows)
        if (!row->isHidden()) shown.append(row);
    return shown;
}

// The rows live as long as their app is listed: a keystroke shows or hides the rows whose match changed,
// a click sets one check mark. Only a change of the listed apps (the scan, another app, an unchosen app
// the scan missed) adds or drops rows.
void AppPickerDialog::rebuildList() {
    heading->subtitleLabel()->setText(subtitle(picked.size()));
    heading->titleBlock()->setAccessibleName(tr("Choose Apps, %1").arg(subtitle(picked.size())));
    // The empty query is deliberate: rows exist for filtered-out apps too, and the filter below
    // only hides them.
    const QList<AppRef> listed = visibleApps(scanned, picked, QString());
    // The sizes are compared first because std::equal() with three iterators reads as many rows as
    // there are listed apps.
    const bool same = listed.size() == rows.size() &&
                      std::equal(listed.begin(), listed.end(), rows.begin(), [](const AppRef& app, Row* row) {
                          return app.desktopId == row->app.desktopId && app.name == row->app.name;
                      });
    if (!same) relistRows(listed);
    bool anyShown = false;
    for (Row* row : rows) {
        // setChecked() does not emit clicked(), so setting marks here cannot lead back into
        // toggle().
        row->setChecked(contains(picked, row->app.desktopId));
        const bool matches = query.isEmpty() || row->app.name.contains(query, Qt::CaseInsensitive);
        row->setVisible(matches);
        anyShown = anyShown || matches;
    }
    progress->setVisible(loading);
    empty->setVisible(!loading && !anyShown);
}

// Matches rows to `listed`, reusing those with the same id and name so that they keep their focus.
// Each reused row is taken out of `rows`, so what remains there afterwards is no longer listed.
// The scroll position is read first and put back last, as the layout changes may move it.
void AppPickerDialog::relistRows(const QList<AppRef>& listed) {
    const int scroll = list->verticalScrollBar()->value();
    QList<Row*> kept;
    for (const AppRef& app : listed) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](Row* row) {
            return row->app.desktopId == app.desktopId && row->app.name == app.name;
        });
        if (it != rows.end()) {
            kept.append(*it);
            rows.erase(it);
            continue;
        }
        auto* row = new Row(app, false, list->widget());
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            // The click is judged by `picked`, not by the row's mark. The entry is copied, so it
            // does not depend on the row that toggle() may retire.
            const AppRef entry = row->app;
            toggle(entry, contains(picked, entry.desktopId));
        });
        kept.append(row);
    }
    // A row may be the sender of the click that got here: it goes once the click is over.
    for (Row* row : rows) {
        row->hide();
        row->deleteLater();
    }
    rows = kept;
    // All rows leave the layout before any is put back, so the new order holds; removing a row not
    // yet in it does nothing. With only the stretch present count() is 1, so the first row goes to
    // index 0 and the next to index 1.
    for (Row* row : rows)
        rowLayout->removeWidget(row);
    for (Row* row : rows)
        rowLayout->insertWidget(rowLayout->count() - 1, row);
    // Tab goes from the search field through the rows, in their order, to "Other App…".
    QWidget* previous = search;
    for (Row* row : rows) {
        // setTabOrder() links just two widgets, so the chain must be built from front to back.
        // Without rows, the search field links straight to the button.
        setTabOrder(previous, row);
        previous = row;
    }
    setTabOrder(previous, other);
    list->verticalScrollBar()->setValue(scroll);
}
