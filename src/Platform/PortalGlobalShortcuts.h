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
// itself (Wayland). The desktop owns the keys: it may ask the user, bind another trigger or refuse.
// Every change ends the current portal session and binds the whole set again in a new one, so a
// shortcut that is not bound is also released at once.
class PortalGlobalShortcuts : public QObject {
    Q_OBJECT

  public:
    struct Binding {
        QString id;          // stable across sessions, so the desktop remembers the user's choice
        QString description; // shown in the desktop's shortcut settings
        QString trigger;     // the preferred trigger, see trigger()
        bool operator==(const Binding&) const = default;
    };

    explicit PortalGlobalShortcuts(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalGlobalShortcuts() override;

    // Whether the session's portal offers global shortcuts; asked of the bus each time, which starts the
    // portal when it is not running yet (this waits for it).
    static bool isOffered(const QDBusConnection& bus = QDBusConnection::sessionBus());

    // The portal's trigger text ("CTRL+ALT+LOGO+w") for an evdev key code and Qt's modifiers; the key is
    // named by its keysym on a US layout, as the stored key is a position. Empty for a key without a name.
    static QString trigger(quint32 evdevCode, Qt::KeyboardModifiers modifiers);

    // Replaces every binding; an empty list leaves no session.
    void bind(const QList<Binding>& bindings);

  signals:
    void shortcutActivated(const QString& id);
    // The desktop bound none of the shortcuts (the user cancelled, or it refused them).
    void refused(const QList<PortalGlobalShortcuts::Binding>& bindings);

  private slots:
    void response(const QDBusMessage& message);
    void activated(const QDBusMessage& message);

  private:
    using ResponseHandler = std::function<void(uint code, const QVariantMap& results)>;

    void createSession();
    void bindShortcuts();
    void closeSession();
    QString call(const QString& method, const QList<QVariant>& args, ResponseHandler handler);

    QDBusConnection bus;
    QList<Binding> desired;
    QString session;
    bool creating = false;
    std::map<QString, ResponseHandler> pending; // by request token
};
