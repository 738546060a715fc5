// SPDX-License-Identifier: MIT
#include "Shell/UserNotifier.h"

#include "Base/Log.h"
#include "Engine/DeadlineTimer.h"
#include "Engine/TimeTexts.h"
#include "Platform/IconLookup.h"
#include "Platform/Identity.h"
#include "Platform/NotificationServer.h"
#include "Style/WakeOwl.h"

#include <QLocale>
#include <chrono>
#include <cmath>

namespace {
// Posts notices to the desktop's notification server and turns clicks on them into action signals.
// A post goes through add, which asks for the server's capabilities, and then send, which builds
// the notification and stores the id it is given. Either answer may come late, so a generation
// number per request identifier tells whether the post has been replaced or removed meanwhile. The
// stored ids serve to update a notification in place, to close it and to match clicks. Until
// registerCategories has run, clicks are ignored and posts carry no buttons of their own.
constexpr double warningLeadSeconds = 300;
const QString defaultActionKey = QStringLiteral("default");
const QString defaultSound = QStringLiteral("message-new-instant");

// The same identifiers are compared in handle and listed in registerCategories, so a new action
// needs its place in all three.
QString actionTitle(const QString& actionIdentifier) {
    if (actionIdentifier == UserNotifier::identifier(".action.extend")) return QStringLiteral("Extend 30 m");
    if (actionIdentifier == UserNotifier::identifier(".action.stop")) return QStringLiteral("Stop now");
    return {};
}
} // namespace

// The suffix brings its own leading dot, as nothing is put between it and the desktop id.
QString UserNotifier::identifier(const char* suffix) {
    return QString::fromLatin1(Identity::desktopId) + QString::fromLatin1(suffix);
}

// A null timer or an empty clock is replaced by a DeadlineTimer and the current UTC time.
UserNotifier::UserNotifier(QDBusConnection sessionBus, std::unique_ptr<DeadlineScheduling> timer, Clock clock)
    : server(std::make_unique<NotificationServer>(std::move(sessionBus))),
      warningTimer(timer ? std::move(timer) : std::make_unique<DeadlineTimer>(std::chrono::milliseconds(0))),
      now(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); }) {
    connect(server.get(), &NotificationServer::invoked, this,
            [this](uint32_t id, const QString& key) { actionInvoked(id, key); });
    connect(server.get(), &NotificationServer::closed, this,
            [this](uint32_t id, uint32_t) { notificationClosed(id); });
    // A new server knows none of the old ids; posting goes on against it.
    connect(server.get(), &NotificationServer::serverChanged, this, [this] { idByRequest.clear(); });
    // The name where the icon is installed, and the owl itself always: a server finds a name only in a
    // theme with an index, which a prefix install (/usr/local, a home folder) does not bring.
    const QString id = QString::fromLatin1(Identity::desktopId);
    if (IconLookup::isInstalled(id)) iconName = id;
}

const QImage& UserNotifier::owl() {
    // Drawn at the first post, not at launch.
    if (iconImage.isNull()) iconImage = WakeOwl::applicationIcon(48);
    return iconImage;
}

UserNotifier::~UserNotifier() = default;

void UserNotifier::registerCategories() {
    isDelegate = true;
    categories = {
        {identifier(".category.ending"), {identifier(".action.extend"), identifier(".action.stop")}},
        {identifier(".category.low-power"), {identifier(".action.stop")}},
    };
    server->capabilities([](const QStringList&) {}); // ask early, so the first post need not wait
}

void UserNotifier::postBatteryStop(int percent) {
    add({identifier(".battery-stop"), QStringLiteral("Battery low: Vellmora stopped"),
         QStringLiteral(
             "The battery is at %1 %, so your computer can sleep again. Rules resume when you plug in.")
             .arg(percent),
         QString(), true, true});
}

void UserNotifier::scheduleEndingWarning(const QDateTime& end) {
    // A warning for the former end must neither fire later nor stay on screen once the end has
    // moved.
    cancelEndingWarning();
    // For an end at 18:00 the warning is due at 17:55; scheduled at 17:30, the distance is 1500
    // seconds. A session with 5 minutes or less to go gives 0 or a negative distance and gets no
    // warning.
    const QDateTime warningTime = end.addMSecs(qint64(-warningLeadSeconds * 1000));
    const double distance = double(now().msecsTo(warningTime)) / 1000.0;
    if (!(distance >= 1)) return;
    const QString endText = clockTimeText(end);
    const Request warning{identifier(".ending-warning"),
                          QStringLiteral("Vellmora stops in 5 minutes"),
                          QStringLiteral("Your computer can sleep again from %1.").arg(endText),
                          identifier(".category.ending"),
                          true,
                          true};
    // The request is copied with its text already fixed, but takes its generation number only when
    // the timer fires. Until then, cancelling the timer is what stops it.
    warningTimer->schedule(warningTime, [this, warning] { add(warning); });
    qCDebug(Log::notifications, "Ending warning scheduled in %ld s", long(std::trunc(distance)));
}

void UserNotifier::cancelEndingWarning() {
    // Both steps are needed: the timer holds a warning that is not due yet, while remove takes
    // down one that is on its way or already shown.
    warningTimer->cancel();
    remove(identifier(".ending-warning"));
}

void UserNotifier::postLowPowerHint() {
    add({identifier(".low-power"), QStringLiteral("Power Saver is on"),
         QStringLiteral("Vellmora is keeping your computer awake. Stop to save energy?"),
         identifier(".category.low-power"), false});
}

// The default key, which a server sends for a click on the notification itself, becomes open. An
// unknown key emits nothing.
void UserNotifier::handle(const QString& actionIdentifier) {
    std::optional<NotificationAction> chosen;
    if (actionIdentifier == identifier(".action.extend"))
        chosen = NotificationAction::extend;
    else if (actionIdentifier == identifier(".action.stop"))
        chosen = NotificationAction::stop;
    else if (actionIdentifier == defaultActionKey)
        chosen = NotificationAction::open;
    if (chosen) emit action(*chosen);
}

void UserNotifier::add(const Request& request) {
    // Taken before the capabilities are asked for, so any later add or remove makes this post
    // stale. If a second add raises the number from 4 to 5 before they arrive, send drops the post
    // that holds 4.
    const uint64_t mine = ++generation[request.identifier];
    server->capabilities([this, request, mine](const QStringList& caps) { send(request, mine, caps); });
}

void UserNotifier::send(const Request& request, uint64_t mine, const QStringList& caps) {
    if (generation[request.identifier] != mine) return; // replaced or removed before it went out
    NotificationServer::Notification n{
        request.title,
        request.body,
        actionsFor(request.category, caps),
        {{QStringLiteral("desktop-entry"), QString::fromLatin1(Identity::desktopId)}},
        iconName,
        owl()};
    if (request.sound) n.hints.insert(QStringLiteral("sound-name"), defaultSound);
    // A server's default timeout drops the warning minutes before the session ends.
    if (request.persistent) n.expireTimeout = 0;
    const auto known = idByRequest.find(request.identifier);
    // In the notification protocol 0 asks for a new notification, while a known id updates that
    // one in place.
    const uint32_t replaces = known == idByRequest.end() ? 0 : known->second;
    server->notify(replaces, n,
                   [this, id = request.identifier, mine, replaces](const Result<uint32_t>& given) {
                       if (!given) {
                           // A desktop without a notification server is no fault.
                           if (given.error().kind == Error::Kind::unavailable)
                               qCDebug(Log::notifications, "Notification %s not posted: %s", qPrintable(id),
                                       qPrintable(given.error().message));
                           else
                               qCWarning(Log::notifications, "Notification %s not posted: %s", qPrintable(id),
                                         qPrintable(given.error().message));
                           return;
                       }
                       // Only the newest post may store its id; a stale answer would overwrite the
                       // one that clicks and remove depend on.
                       if (generation[id] == mine) {
                           idByRequest[id] = *given;
                           return;
                       }
                       // Superseded while on its way: take it down unless a newer post is updating it in
                       // place.
                       const auto current = idByRequest.find(id);
                       // Suppose a stale post replaced id 7 and was given 7 again, and 7 is still
                       // stored: the newer post is updating the same notification, so closing it
                       // would take that one down. After a remove nothing is stored, so the
                       // notification is closed.
                       const bool reused =
                           current != idByRequest.end() && current->second == *given && *given == replaces;
                       if (!reused) server->closeNotification(*given);
                   });
}

void UserNotifier::remove(const QString& requestIdentifier) {
    // Raised even when no id is stored, so a post still waiting for the capabilities or for its id
    // is treated as stale.
    ++generation[requestIdentifier];
    const auto known = idByRequest.find(requestIdentifier);
    if (known == idByRequest.end()) return;
    server->closeNotification(known->second);
    // Forgotten at once, without waiting for the server's closed signal, so the next post does not
    // try to replace a closed notification.
    idByRequest.erase(known);
}

QStringList UserNotifier::actionsFor(const QString& category, const QStringList& caps) const {
    if (!caps.contains(QStringLiteral("actions"))) return {};
    // The list alternates key and label, as the protocol asks. The ending warning gives six
    // strings: the default key with an empty label, then extend and stop, each followed by its
    // title.
    QStringList actions{defaultActionKey, QString()};
    const auto found = categories.find(category);
    // A category that is not registered leaves the notification with the default action alone.
    if (found == categories.end()) return actions;
    for (const QString& action : found->second)
        actions << action << actionTitle(action);
    return actions;
}

void UserNotifier::actionInvoked(uint32_t id, const QString& actionKey) {
    if (!isDelegate) return;
    // Ids are matched against the stored ones, so a click on a superseded notification finds
    // nothing and is ignored.
    for (const auto& [request, given] : idByRequest) {
        if (given == id) {
            handle(actionKey);
            return;
        }
    }
}

void UserNotifier::notificationClosed(uint32_t id) {
    for (auto it = idByRequest.begin(); it != idByRequest.end(); ++it) {
        if (it->second == id) {
            // With the id gone, the next post for this request opens a new notification. The erase
            // invalidates the iterator, so the loop must end here.
            idByRequest.erase(it);
            return;
        }
    }
}
