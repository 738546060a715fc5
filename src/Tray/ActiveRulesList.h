// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Rule.h"
#include "Engine/RuleStatus.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class AppModel;
class Motion;
class QAbstractButton;

// The popover's section of enabled automatic rules, each with its status dot and word, and a button
// that leads to the Rules pane.
class ActiveRulesList : public QWidget {
    Q_OBJECT
  public:
    struct Row {
        QUuid id;
        QString title;
        RuleStatus status = RuleStatus::disabled;
        Rule rule; // its title is shortened inside the app's name when it does not fit
        bool operator==(const Row&) const = default;
    };

    // What the section shows, decided from the stored rules and the engine's statuses.
    struct Content {
        QList<QUuid> enabledIDs; // every enabled rule, in stored order: the key of the section's motion
        QList<Row> rows;         // the first `limit` of them
        int moreCount = 0;       // enabled rules beyond the rows

        bool isEmpty() const { return enabledIDs.isEmpty(); }
        QString buttonText() const;
        QString buttonSpokenLabel() const;
        std::optional<QString> moreText() const;
        bool operator==(const Content&) const = default;
    };
    static Content content(const QList<Rule>& rules, const std::function<RuleStatus(const Rule&)>& status,
                           int limit);
    static Content content(AppModel& model, int limit);

    static QString emptySentence();

    ActiveRulesList(AppModel& model, int limit, QWidget* parent = nullptr);
    // A section that shows content handed to it.
    explicit ActiveRulesList(QWidget* parent = nullptr);
    ~ActiveRulesList() override;

    void setContent(const Content& content);
    const Content& shownContent() const { return current; }
    QAbstractButton* openRulesButton() const { return button; }
    int limit() const { return rowLimit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  signals:
    // The chevron was clicked: show the rules in the settings.
    void openRulesRequested();

  protected:
    void resizeEvent(QResizeEvent*) override;

  private:
    void build();
    void rebuildRows();
    void layoutChildren();
    int headerHeight() const;
    static int childHeight(const QWidget* child, int width);
    void refreshFromModel();
    int naturalHeight(int width) const;

    AppModel* model = nullptr;
    int rowLimit = 4;
    Content current;
    bool hasContent = false;
    QAbstractButton* button = nullptr;
    QWidget* heading = nullptr;
    QList<QWidget*> bodyWidgets; // the empty sentence, or the rows and the more-line

    Motion* motion = nullptr;
    std::optional<double> animatedHeight; // while the section grows or shrinks to new rows
};
