// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>

// Global shortcuts through the desktop portal, for sessions where the application cannot grab keys
// itself (Wayland). The desktop owns the keys: it may ask the user, bind another trigger or refuse, so
// what counts is what it lists as bound afterwards. Nothing here waits on the bus.
//
// At the start the application id is registered with the portal's host registry where it has one
// (xdg-desktop-portal 1.19 and later), so the desktop knows whose shortcuts they are; then the portal
// is asked whether it offers shortcuts at all. Each set of bindings gets one session under the same
// token on every launch, so the desktop keeps them under the same component; the session is created
// with the shortcuts (KDE registers them from there) and asked what is bound before anything is bound
// anew, so an everyday launch opens no window of the desktop's.
class PortalGlobalShortcuts : public QObject {
    Q_OBJECT

  public:
    struct Binding {
        QString id;          // stable across sessions, so the desktop remembers the user's choice
        QString description; // shown in the desktop's shortcut settings
        QString trigger;     // the preferred trigger, see trigger()
        bool operator==(const Binding&) const = default;
    };

    // What the desktop has bound: shortcut id → its own text for the trigger ("Meta+Ctrl+Alt+W").
    using Bound = std::map<QString, QString>;

    enum class Availability { unknown, offered, notOffered };

    explicit PortalGlobalShortcuts(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QString appId = QString());
    ~PortalGlobalShortcuts() override;

    // Asks the bus, without waiting, whether the session's portal offers global shortcuts (which starts
    // the portal when nothing runs it yet) and calls back once with the answer.
    static void askOffered(const QDBusConnection& bus, QObject* context, std::function<void(bool)> answer);

    Availability availability() const { return offered; }

    // The portal's trigger text ("CTRL+ALT+LOGO+w") for an evdev key code and Qt's modifiers; the key is
    // named by its keysym on a US layout, as the stored key is a position. Empty for a key without a name.
    static QString trigger(quint32 evdevCode, Qt::KeyboardModifiers modifiers);

    // Replaces every binding; an empty list leaves no session.
    void bind(const QList<Binding>& bindings);

    const Bound& bound() const { return boundNow; }
    // Whether the desktop has said what it bound of the current list (bound() is its answer).
    bool hasAnswered() const { return answered; }

  signals:
    void shortcutActivated(const QString& id);
    // The portal answered whether it offers shortcuts (see availability()).
    void availabilityChanged();
    // What the desktop lists as bound changed, or it answered a request to bind: bound() has it; an id
    // asked for and missing there is not bound (the user cancelled, or the desktop refused it).
    void boundChanged();

  private slots:
    void response(const QDBusMessage& message);
    void activated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

  private:
    using ResponseHandler = std::function<void(uint code, const QVariantMap& results)>;

    void registerApplication();
    void startSession();
    void listShortcuts(bool bindMissing);
    void bindShortcuts();
    void closeSession();
    void settle(const Bound& now);
    QVariant shortcutList() const;
    QString call(const QString& method, const QList<QVariant>& args, ResponseHandler handler);

    QDBusConnection bus;
    QString appId;
    Availability offered = Availability::unknown;
    QList<Binding> desired;
    QList<Binding> askedBefore; // what this process last asked the desktop to bind
    QString session;
    bool creating = false;
    Bound boundNow;
    bool answered = false;
    std::map<QString, ResponseHandler> pending; // by request token
};
