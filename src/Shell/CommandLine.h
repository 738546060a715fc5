// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <optional>

// The vellmora program's own options. It takes none but --help and --version; Qt's (such as
// -platform) are Qt's.
namespace CommandLine {

// Before anything starts, so help and version need no display: the exit code when the process is
// done after printing.
std::optional<int> answerAtOnce(int argc, char** argv);
// After Qt took its own options: what is left is a usage error, exit 2.
std::optional<int> refuseTheRest(const QStringList& arguments);

QString usage();

} // namespace CommandLine
