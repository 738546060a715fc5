// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class PaneLabel;
class QVBoxLayout;

// One titled group of a grouped form: the title above, the rows on a rounded card with hairlines
// between them, and the footer below in the footnote style, wrapped in full.
class SettingsSection : public QWidget {
    Q_OBJECT
  public:
    SettingsSection(std::optional<QString> title, std::optional<QString> footer, QWidget* parent = nullptr);

    // Appends a row as it is.
    void addRow(QWidget* row);
    // Appends a row of a label on the leading side and a control on the trailing side.
    QWidget* addRow(const QString& label, QWidget* control);

    // Shows, changes or (with none) removes the footer.
    void setFooter(const std::optional<QString>& text);

    PaneLabel* titleLabel() const { return title; }
    PaneLabel* footerLabel() const { return footer; }
    QWidget* card() const { return body; }
    int rowCount() const { return rows; }

  private:
    class Card;
    PaneLabel* title = nullptr;
    PaneLabel* footer = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* rowLayout = nullptr;
    int rows = 0;
};
