// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/SettingsPane.h"

#include <QString>
#include <QWidget>
#include <functional>

class AppModel;
class ActiveRulesList;
class CountdownHeader;
class DurationChips;
class OptionTrack;
class QAbstractButton;
class QPainter;
class QSpinBox;
class QTimeEdit;

// The content of the popover: the countdown header, the Power Saver banner, the main button, the
// duration chips with their detail row, the display-mode chooser, the rules and the footer. It holds
// no state of its own: everything is read from the model and written back to it at once.
class PopoverView : public QWidget {
    Q_OBJECT
  public:
    explicit PopoverView(AppModel& model, QWidget* parent = nullptr);
    ~PopoverView() override;

    static constexpr int width = 320;
    static constexpr double cornerRadius = 12;

    // The popover's ground: opaque, so it reads the same with or without a compositor. The view paints
    // it while it is a window of its own (a picture); in the popover the window paints it over its whole
    // frame, so the rounded corners stay the window's while the view scrolls. Where a window shape cuts
    // the corners, the ground fills them square: a soft edge inside the shape would show dark. Given the
    // part being repainted, only that part where it lies clear of the corners and the edge.
    static void paintGround(QPainter& painter, const QRectF& frame, const QWidget& within,
                            bool shapeCutsCorners, const QRect& repainted = {});

    // The main button's texts for keep-awake on (active) or off.
    static QString primaryTitle(bool isActive);
    static QString primaryHint(bool isActive);
    static QString lowPowerText();

    // The custom length's two steppers over the model's minutes.
    static int hoursOf(int customMinutes) { return customMinutes / 60; }
    static int minutesOf(int customMinutes) { return customMinutes % 60; }
    static int withHours(int customMinutes, int hours) { return hours * 60 + customMinutes % 60; }
    static int withMinutes(int customMinutes, int minutes) { return minutes + customMinutes / 60 * 60; }
    // The length the "Custom…" chip stands for.
    static int clampedCustomMinutes(int customMinutes);

    // The main button's action (also the Return key): stop when keep-awake is on, else start the
    // selected choice.
    void primaryAction();
    void openGeneralSettings();
    void openRulesSettings();
    void quit();

    CountdownHeader* header() const { return headerView; }
    QWidget* lowPowerBanner() const;
    QAbstractButton* primaryButton() const;
    DurationChips* durationChips() const { return chips; }
    QWidget* untilRow() const;
    QWidget* customRow() const;
    QTimeEdit* untilField() const { return timeField; }
    QSpinBox* hoursStepper() const { return hours; }
    QSpinBox* minutesStepper() const { return minutes; }
    OptionTrack* modePicker() const { return modeTrack; }
    ActiveRulesList* rulesList() const { return rules; }
    QAbstractButton* settingsButton() const { return settings; }
    QAbstractButton* quitButton() const { return quitter; }
    // Whether a row or the banner counts as shown (it may still be moving in or out).
    static bool isPresent(const QWidget* slideIn);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

  signals:
    void settingsRequested(SettingsPane pane);
    // The popover should go, before a window opens or on Escape.
    void closeRequested();
    // The application should quit; its quit path stops keep-awake.
    void quitRequested();

  private:
    class MainButton;
    class SlideIn;
    void build();
    QWidget* buildUntilRow();
    QWidget* buildCustomRow();
    QWidget* buildFooter();
    void addShortcuts();
    void refresh();

    AppModel& model;

    CountdownHeader* headerView = nullptr;
    SlideIn* banner = nullptr;
    MainButton* mainButton = nullptr;
    DurationChips* chips = nullptr;
    QWidget* choices = nullptr; // the chips and their rows, kept in view when the popover scrolls
    SlideIn* untilContainer = nullptr;
    SlideIn* customContainer = nullptr;
    QTimeEdit* timeField = nullptr;
    QSpinBox* hours = nullptr;
    QSpinBox* minutes = nullptr;
    OptionTrack* modeTrack = nullptr;
    ActiveRulesList* rules = nullptr;
    QAbstractButton* settings = nullptr;
    QAbstractButton* quitter = nullptr;
    bool refreshing = false;
};
