// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AppRef.h"
#include "Settings/EditDialog.h"
#include "Settings/InstalledApps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class EmptyState;
class PanelHeader;
class QAbstractButton;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The dialog in which the user chooses the applications of an app rule: the installed applications with
// a check mark each, a search field, and "Other App…" for any desktop file. "Done" hands the chosen
// list back with appsChosen(); every other way out drops it.
class AppPickerDialog : public EditDialog {
    Q_OBJECT
  public:
    explicit AppPickerDialog(QList<AppRef> chosen, QWidget* parent = nullptr,
                             InstalledApps::Sources sources = InstalledApps::Sources::standard());

    // The scanned apps, then the chosen ones the scan did not find, filtered by the query (names only,
    // case-insensitive, untrimmed).
    static QList<AppRef> visibleApps(const QList<AppRef>& apps, const QList<AppRef>& chosen,
                                     const QString& query);
    QList<AppRef> visibleApps() const { return visibleApps(scanned, picked, query); }
    static QString subtitle(qsizetype chosenCount);

    void toggle(const AppRef& app, bool isChosen);
    void chooseOtherApps();
    // Starts the scan; the list fills when it returns. Runs once, when the dialog is first shown.
    void load();

    const QList<AppRef>& apps() const { return scanned; }
    const QList<AppRef>& chosen() const { return picked; }
    bool isLoading() const { return loading; }
    static bool contains(const QList<AppRef>& list, const QString& desktopId);

    QLineEdit* searchField() const { return search; }
    QList<QAbstractButton*> rowButtons() const { return rows; }
    QWidget* progressIndicator() const;
    EmptyState* emptyState() const { return empty; }
    PanelHeader* header() const { return heading; }

    // Asks for desktop files; by default a file dialog. Tests put their own answer here.
    std::function<QStringList(QWidget*)> openPanel;

  protected:
    void showEvent(QShowEvent* event) override;

  signals:
    // "Done": the chosen list, in order.
    void appsChosen(const QList<AppRef>& apps);

  private:
    class Row;
    void rebuildList();
    static QStringList runOpenPanel(QWidget* parent);

    InstalledApps::Sources sources;
    QList<AppRef> scanned;
    QList<AppRef> picked;
    QString query;
    bool loading = true;
    bool started = false;

    PanelHeader* heading = nullptr;
    QLineEdit* search = nullptr;
    QPushButton* other = nullptr;
    QScrollArea* list = nullptr;
    QVBoxLayout* rowLayout = nullptr;
    QList<QAbstractButton*> rows;
    QProgressBar* progress = nullptr;
    EmptyState* empty = nullptr;
};
