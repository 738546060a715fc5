// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerSession.h"
#include "Engine/StatusTexts.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class AppModel;
class CountdownRing;
class Motion;

// The top block of the popover: the ring with the remaining time or the owl in its centre, a title
// saying whether the computer is kept awake, a subtitle saying why or how, a badge counting the further
// sessions, and one spoken summary for the whole block.
class CountdownHeader : public QWidget {
    Q_OBJECT
  public:
    // What the header reads: the sessions in lead order, whether keep-awake is on, and the clock.
    struct State {
        std::vector<PowerSession> sessions;
        bool isActive = false;
        QDateTime now;
        bool holdsNothing = false; // sessions are open, but no power service holds a lock

        const PowerSession* leading() const { return sessions.empty() ? nullptr : &sessions.front(); }
        bool operator==(const State&) const = default;
        static State of(AppModel& model);
    };

    // What sits inside the ring: the countdown of a timed session, or the owl.
    struct Centre {
        bool showsCountdown = false;
        QString time;      // countdown only
        QString untilText; // countdown only: "until " and the end time
        bool owlAwake = false;
        bool owlInAccent = false; // the large owl: accent when active, tertiary otherwise
        bool operator==(const Centre&) const = default;
    };

    explicit CountdownHeader(AppModel& model, QWidget* parent = nullptr);
    // A header that shows a state handed to it (previews, the walkthrough, tests).
    explicit CountdownHeader(QWidget* parent = nullptr);
    ~CountdownHeader() override;

    void setState(const State& state);
    const State& state() const { return current; }

    static double progress(const State& state);
    static Centre centre(const State& state, const QLocale& locale = QLocale());
    static KeepAwakeStatus status(const State& state);
    static QString title(const State& state);
    static QString subtitle(const State& state);
    // Said wherever the computer would be claimed awake while no lock is held.
    static QString noLockText();
    // "+n" for n further sessions; absent with fewer than two sessions.
    static std::optional<QString> badge(const State& state);
    static QString accessibilitySummary(const State& state);
    // The end time as the clock shows it: hour and minute, with the AM/PM marker where the locale uses one.
    static QString endTimeText(const QDateTime& end, const QLocale& locale = QLocale());

    // Where the countdown sits in the ring's square: the time in the largest size up to 28 (and at
    // least half of it) whose text lies inside the ring's inner circle, the end time cut to the
    // circle's width on its line.
    struct CentreLayout {
        QRectF owl;
        QFont timeFont;
        QRectF timeBox;  // the time's line across the square
        QRectF timeText; // the time's text on it
        QRectF untilBox;
        double untilWidth = 0;
    };
    static CentreLayout centreLayout(const QString& time, const QRectF& square);
    // The baseline offsets of a changed digit rolling down and out and of its successor rolling in from
    // above, at progress 0…1: a full line apart, so the two never overlap.
    struct DigitRoll {
        double outgoing = 0;
        double incoming = 0;
    };
    static DigitRoll digitRoll(double progress, double lineHeight);

    static constexpr int ringSide = 132;
    static constexpr double ringLineWidth = 8;
    CountdownRing* ring() const { return ringView; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

  private:
    class CentreView;
    void build();
    void refreshFromModel();
    void layoutChildren();
    void paintTexts(QPainter& painter, const QRectF& area, const State& state, double opacity);
    double textBlockHeight() const;

    State current;
    State faded; // the state the title block fades away from
    CountdownRing* ringView = nullptr;
    CentreView* centreView = nullptr;
    Motion* titleMotion = nullptr;
    double titleFade = 1;
    AppModel* model = nullptr;
};
