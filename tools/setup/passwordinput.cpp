// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordinput.h"

#include "base/error.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace corvane {

namespace {

termios g_saved;
volatile std::sig_atomic_t g_echoOff = 0;

// Ctrl-C while echo is off must not leave the user's terminal silent.
extern "C" void restoreAndExit(int sig)
{
    if (g_echoOff) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// One line from standard input without its line end; false when the input had ended.
bool readLine(QString& line)
{
    std::string bytes;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    line = QString::fromStdString(bytes);
    std::fill(bytes.begin(), bytes.end(), '\0');
    return any;
}

QString askOnTerminal(const QString& prompt)
{
    termios quiet{};
    const bool canHide = tcgetattr(STDIN_FILENO, &g_saved) == 0;
    if (canHide) {
        quiet = g_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        g_echoOff = 1;
        std::signal(SIGINT, restoreAndExit);
        std::signal(SIGTERM, restoreAndExit);
        std::signal(SIGHUP, restoreAndExit);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Asked only once echo is off, so nothing typed after the question shows.
    std::fprintf(stderr, "%s", qPrintable(prompt));
    std::fflush(stderr);
    QString line;
    const bool got = readLine(line);
    if (canHide) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_echoOff = 0;
    }
    if (!got) {
        std::fprintf(stderr, "\n");
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("No password was given"));
    }
    return line;
}

} // namespace

QString readPassword(const QString& prompt, bool confirm)
{
    if (!isatty(STDIN_FILENO)) {
        QString line;
        if (!readLine(line)) {
            throw Error(ErrorNumber::InvalidArgument,
                        QStringLiteral("No password was given on standard input"));
        }
        return line;
    }
    QString first = askOnTerminal(prompt + QStringLiteral(": "));
    if (confirm && askOnTerminal(QStringLiteral("Type it again: ")) != first) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("The two passwords differ; nothing was changed"));
    }
    return first;
}

} // namespace corvane
