// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>

// A shortcut drawn as a row of small key caps, one per text of Shortcut::displayKeys(). Assistive tools
// hear the whole row as one spoken label.
class KeyCapView : public QWidget {
    Q_OBJECT
  public:
    explicit KeyCapView(QStringList keys, QWidget* parent = nullptr);

    const QStringList& keys() const { return capTexts; }
    // The caps' texts with the arrows spoken as words, joined by "+" (Ctrl+Alt+Super+W).
    static QString spokenLabel(const QStringList& keys);
    static QString spokenName(const QString& cap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    static QFont capFont();
    static double capWidth(const QString& text);
    static QString capText(const QString& key); // shortened to the widest cap
    QStringList capTexts;
};
