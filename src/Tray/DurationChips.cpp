// SPDX-License-Identifier: MIT
#include "Tray/DurationChips.h"

#include "Engine/TimeTexts.h"
#include "Style/OptionTrack.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {} // namespace

// Translates between duration choices and the chips that stand for them, and hands the chips to
// the option track. A pick travels from the track through select() and choice() to the selected
// signal and leaves current untouched; the highlight moves when the owner calls setUp() with the
// new selection. The until and custom chips carry no value of their own, so choice() fills them
// from untilChoice and customChoice, which have to be kept up to date even while another chip is
// selected.
DurationChips::Option DurationChips::Option::of(const DurationChoice& choice) {
    if (const auto* p = std::get_if<DurationChoice::Preset>(&choice.value)) return of(p->preset);
    // until() and custom() leave preset at its default, so the defaulted comparison matches the
    // chip whatever time or length the choice holds.
    if (std::holds_alternative<DurationChoice::Until>(choice.value)) return until();
    return custom();
}

const QList<DurationChips::Option>& DurationChips::Option::all() {
    // Built on first use and shared afterwards. It holds options rather than texts, so label() and
    // spokenName() translate anew at each call.
    static const QList<Option> options = [] {
        QList<Option> list;
        for (DurationPreset p : allDurationPresets)
            list.append(of(p));
        list.append(until());
        list.append(custom());
        return list;
    }();
    return options;
}

QString DurationChips::Option::label() const {
    switch (kind) {
    case Kind::until:
        return tr("Until\u2026");
    case Kind::custom:
        return tr("Custom\u2026");
    case Kind::preset:
        break;
    }
    // Reached for preset chips only. Lengths without a short form here fall through to the full
    // name.
    switch (preset) {
    case DurationPreset::minutes15:
        return tr("15 min");
    case DurationPreset::minutes30:
        return tr("30 min");
    case DurationPreset::indefinite:
        // The infinity sign stands for the symbol: the chip track draws text.
        return QStringLiteral("\u221E");
    case DurationPreset::hour1:
    case DurationPreset::hours2:
    case DurationPreset::hours4:
        break; // short enough in full
    }
    return durationPresetName(preset);
}

QString DurationChips::Option::spokenName() const {
    switch (kind) {
    case Kind::until:
        return tr("Until a time of day");
    case Kind::custom:
        return tr("Custom length");
    case Kind::preset:
        break;
    }
    // Presets are spoken by their full name, also where the chip shows only a short form or a
    // sign.
    return durationPresetName(preset);
}

DurationChips::DurationChips(const DurationChoice& selection, const DurationChoice& untilChoice,
                             const DurationChoice& customChoice, QWidget* parent)
    : QWidget(parent), current(selection), untilChoice(untilChoice), customChoice(customChoice),
      optionTrack(new OptionTrack(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(optionTrack);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

void DurationChips::setUp(const DurationChoice& selection, const DurationChoice& until,
                          const DurationChoice& custom) {
    // The popover refreshes on every model change (a pick also moves a running session's end):
    // nothing new to show leaves the track, and a pill on its way, alone.
    if (selection == current && until == untilChoice && custom == customChoice) return;
    // Stored before refresh(), which reads current for the highlight; a later pick reads the other
    // two through choice().
    current = selection;
    untilChoice = until;
    customChoice = custom;
    refresh();
}

DurationChoice DurationChips::choice(const Option& option) const {
    switch (option.kind) {
    case Option::Kind::until:
        return untilChoice;
    case Option::Kind::custom:
        return customChoice;
    case Option::Kind::preset:
        break;
    }
    return DurationChoice::preset(option.preset);
}

void DurationChips::select(const Option& option) {
    emit selected(choice(option));
}

void DurationChips::refresh() {
    optionTrack->setUp<Option>(
        Option::all(), Option::of(current), 4, [](const Option& o) { return o.spokenName(); },
        [this](const Option& o) { select(o); }, [](const Option& o) { return o.label(); }, 3, 12);
}
