// SPDX-License-Identifier: MIT
#include "Shell/CommandLine.h"

#include "Shell/AppInfo.h"

#include <QTextStream>
#include <cstring>

namespace CommandLine {

// Handles the command line in two passes, one over the raw arguments and one over what Qt left. An
// empty result lets the program go on, and a number is its exit code. The usage text goes to
// standard output when asked for and to standard error after a mistake.
QString usage() {
    return QStringLiteral("Usage: vellmora [OPTION]\n"
                          "Keeps this computer awake from the panel. Started while it runs, it opens\n"
                          "the popover of the one that runs. Scripts use vellmoractl.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     print this help and exit\n"
                          "  -V, --version  print the version and exit\n");
}

std::optional<int> answerAtOnce(int argc, char** argv) {
    // Unknown arguments are passed over here, so --help counts even after one; the first match in
    // order wins.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            QTextStream(stdout) << usage();
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-V")) {
            QTextStream(stdout) << "vellmora " << AppInfo::version() << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> refuseTheRest(const QStringList& arguments) {
    // Entry 0 is the program name, so a single entry means nothing is left over.
    if (arguments.size() <= 1) return std::nullopt;
    const QString& first = arguments.at(1);
    QTextStream(stderr) << "vellmora: " << (first.startsWith(u'-') ? "unknown option" : "unexpected argument")
                        << " \"" << first << "\"\n\n"
                        << usage();
    return 2;
}

} // namespace CommandLine
