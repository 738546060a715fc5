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

    // The shortcut the last page names, or none; a page built from now on shows it.
    void setShortcut(std::optional<Shortcut> working) { shortcut = std::move(working); }

    // A new page for the step.
    QWidget* page(OnboardingState::Step step);
    QWidget* currentPage() const { return current; }
    // The page sliding out while a transition runs, else null.
    QWidget* leavingPage() const { return leaving; }
    bool isTransitioning() const;
    // Ends a running transition at once.
    void finishTransition();

    // How the user reaches the program on this desktop: whether the shortcut works here, and what the
    // panel does with the item. The pages that speak of them are built anew when they change.
    void setReach(bool shortcutWorks, const PanelPresence& panel);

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
    std::optional<Shortcut> shortcut;
    bool shortcutWorks = true;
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
