// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PanelPresence.h"
#include "Engine/Shortcut.h"
#include "Onboarding/OnboardingState.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <optional>

class Motion;
class PageDots;
class PermissionAuthority;
class PrimaryActionButton;
class QAbstractButton;

// The walkthrough's root view: the page of the current step above a footer with the page indicator,
// "Back" and the main button. A step change slides the new page in (or fades it under Reduce Motion);
// Return presses the main button and Escape ends the walkthrough.
class OnboardingView : public QWidget {
    Q_OBJECT
  public:
    // The shortcut is the working one at the start (see setReach).
    OnboardingView(OnboardingState& state, std::optional<Shortcut> shortcut, QWidget* parent = nullptr);
    OnboardingView(OnboardingState& state, std::optional<Shortcut> shortcut, PermissionAuthority& authority,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    static constexpr QSize contentSize{560, 470};

    // Edges as seen on screen in a left-to-right layout: +1 the trailing edge, -1 the leading one.
    struct PageTransition {
        bool isFade = false;
        int insertionEdge = 0;
        int removalEdge = 0;
        bool operator==(const PageTransition&) const = default;
    };
    PageTransition pageTransition() const;

    // A new page for the step.
    QWidget* page(OnboardingState::Step step);
    QWidget* currentPage() const { return current; }
    // The page sliding out while a transition runs, else null.
    QWidget* leavingPage() const { return leaving; }
    bool isTransitioning() const;
    // Ends a running transition at once.
    void finishTransition();

    // How the user reaches the program on this desktop: the shortcut where pressing it toggles now (none
    // where it does not work, or the desktop has not bound it yet), and what the panel does with the item.
    // The page on screen is built anew when what it says of them changes.
    void setReach(std::optional<Shortcut> working, const PanelPresence& panel);

    PageDots* pageDots() const { return dots; }
    QAbstractButton* backButton() const { return back; }
    PrimaryActionButton* mainButton() const { return primary; }

    static QWidget* featureRow(const QString& symbol, const QString& title, const QString& detail);
    QWidget* launchCard();
    static QWidget* shortcutHint(const Shortcut& shortcut);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* footer();
    void stateChanged();
    void updateFooter();
    void showStep(OnboardingState::Step step);
    void applyProgress(double progress);
    QWidget* readyPage();

    OnboardingState& state;
    std::optional<Shortcut> shortcut; // the working one
    PanelPresence panel;
    PermissionAuthority& authority;
    OnboardingState::Step shown;
    QWidget* pageArea;
    QPointer<QWidget> current;
    QPointer<QWidget> leaving;
    QPointer<Motion> transition;
    PageTransition running;
    PageDots* dots;
    QAbstractButton* back;
    PrimaryActionButton* primary;
};
