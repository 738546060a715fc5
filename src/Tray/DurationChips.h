// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DurationChoice.h"
#include "Engine/DurationPreset.h"

#include <QList>
#include <QString>
#include <QWidget>

class OptionTrack;

// The duration chooser: eight chips, four to a row: the six presets, "Until…" and "Custom…".
class DurationChips : public QWidget {
    Q_OBJECT
  public:
    struct Option {
        enum class Kind { preset, until, custom };
        Kind kind = Kind::preset;
        DurationPreset preset = DurationPreset::minutes15; // preset chips only

        static Option of(DurationPreset p) { return {Kind::preset, p}; }
        static Option until() { return {Kind::until}; }
        static Option custom() { return {Kind::custom}; }
        // The chip a choice shows as selected: every until choice is "Until…", every custom one "Custom…".
        static Option of(const DurationChoice& choice);

        static const QList<Option>& all();
        QString label() const;
        QString spokenName() const;
        bool operator==(const Option&) const = default;
    };

    DurationChips(const DurationChoice& selection, const DurationChoice& untilChoice,
                  const DurationChoice& customChoice, QWidget* parent = nullptr);

    void setUp(const DurationChoice& selection, const DurationChoice& untilChoice,
               const DurationChoice& customChoice);

    // The choice a chip stands for.
    DurationChoice choice(const Option& option) const;
    void select(const Option& option);

    const DurationChoice& selection() const { return current; }
    OptionTrack* track() const { return optionTrack; }

  signals:
    // A chip was picked; the selection moves only when set up again.
    void selected(const DurationChoice& choice);

  private:
    void refresh();

    DurationChoice current;
    DurationChoice untilChoice;
    DurationChoice customChoice;
    OptionTrack* optionTrack;
};
