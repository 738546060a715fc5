// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>

class AutomationBusAdaptor;

// The application's automation interface on the session bus: org.vellmora.Vellmora.KeepAwake at
// /org/vellmora/Vellmora under the bus name org.vellmora.Vellmora. Calls from other users are refused;
// everything else is handed to the callbacks, which decide.
// QDBusContext must be a public base: Qt finds it through the meta-object.
class AutomationBus : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    static constexpr const char* objectPath = "/org/vellmora/Vellmora";
    static constexpr const char* interfaceName = "org.vellmora.Vellmora.KeepAwake";

    // What a Start call answers: the dialog text, or an invalid-arguments error with its message.
    struct StartReply {
        QString text;
        bool invalidArguments = false;
    };

    enum class Publication { published, nameTaken, unavailable };

    explicit AutomationBus(QDBusConnection connection = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    ~AutomationBus() override;

    // Exports the object, then claims the bus name (never queued, never handed over).
    Publication publish();

    std::function<StartReply(double minutes, const QString& mode)> onStart;
    std::function<void()> onStop;
    std::function<bool()> onIsKeepingAwake;

  private:
    friend class AutomationBusAdaptor;
    QDBusConnection bus;
    bool exported = false;
    bool ownsName = false;
};
