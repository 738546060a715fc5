// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// Groups views whose glass surfaces would merge. This platform draws no glass, so the group shows its
// content unchanged and the spacing has no effect.
class GlassGroup : public QWidget {
    Q_OBJECT
  public:
    GlassGroup(double spacing, QWidget* content, QWidget* parent = nullptr);

    double spacing() const { return groupSpacing; }
    QWidget* content() const { return inner; }

  private:
    double groupSpacing;
    QWidget* inner;
};
