// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class PaneLabel;

// The title block at the top of a dialog: the title and an optional subtitle on the leading side, any
// widget on the trailing side.
class PanelHeader : public QWidget {
    Q_OBJECT
  public:
    PanelHeader(const QString& title, std::optional<QString> subtitle, QWidget* trailing = nullptr,
                QWidget* parent = nullptr);

    PaneLabel* titleLabel() const { return title; }
    PaneLabel* subtitleLabel() const { return subtitle; }
    QWidget* titleBlock() const { return block; }
    QWidget* trailing() const { return trailingView; }

  private:
    class TitleBlock;
    QWidget* block;
    PaneLabel* title;
    PaneLabel* subtitle = nullptr;
    QWidget* trailingView;
};
