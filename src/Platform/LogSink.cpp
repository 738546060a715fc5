// SPDX-License-Identifier: MIT
#include "Platform/LogSink.h"

#include "Platform/Identity.h"

#include <QByteArray>
#include <cstdio>
#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace {

// Routes Qt's messages to the systemd journal or to stderr. install settles which one, stores it
// in useJournal and only then registers handler, so the handler finds the choice made from its
// first message on. The message type becomes a syslog priority for the journal and a word in the
// line for stderr.
int priority(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_INFO;
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "info";
}

// Checked beforehand because sd_journal_send reports success even when no journal is listening.
bool journalAvailable() {
    struct stat st = {};
    return ::stat("/run/systemd/journal/socket", &st) == 0 && S_ISSOCK(st.st_mode);
}

bool useJournal = false;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* category = context.category ? context.category : "default";
    if (useJournal) {
        const QByteArray text = message.toUtf8();
        // Each format takes the argument after it, and the null ends the list.
        sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%d", priority(type),
                        "SYSLOG_IDENTIFIER=vellmora", "VELLMORA_SUBSYSTEM=%s", Identity::desktopId,
                        "VELLMORA_CATEGORY=%s", category, nullptr);
    } else {
        const QByteArray line = LogSink::formatLine(type, category, message).toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
    // Last, so that the message is out before the process ends.
    if (type == QtFatalMsg) std::abort();
}

} // namespace

namespace LogSink {

void install() {
    // Any value that is not empty forces stderr, even 0.
    useJournal = qEnvironmentVariableIsEmpty("VELLMORA_LOG_STDERR") && journalAvailable();
    qInstallMessageHandler(handler);
}

QString formatLine(QtMsgType type, const char* category, const QString& message) {
    // One arg call fills all three places at once, so a %1 inside the message stays as it is.
    return QStringLiteral("vellmora[%1] %2: %3")
        .arg(QString::fromUtf8(category), QString::fromUtf8(levelName(type)), message);
}

} // namespace LogSink
