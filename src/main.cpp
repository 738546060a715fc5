// SPDX-License-Identifier: MIT
#include "Platform/LogSink.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogSink::install();
    return app.exec();
}
