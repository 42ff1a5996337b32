// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/commandline.h"

#include "base/version.h"

#include <QCommandLineParser>
#include <QFileDevice>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace corvane {

void addWindowSystemOptions(QCommandLineParser& parser)
{
    // Qt's GUI options are single words after one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const char* withValue[] = {"platform",
                               "platformpluginpath",
                               "platformtheme",
                               "plugin",
                               "qwindowgeometry",
                               "qwindowicon",
                               "qwindowtitle",
                               "display",
                               "geometry",
                               "style",
                               "stylesheet",
                               "session",
                               "name",
                               "title",
                               "qmljsdebugger"};
    const char* flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : flags) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

std::optional<int> readCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                   const QString& program, int outputFailed)
{
    reportBrokenPipes();
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", qPrintable(program),
                     qPrintable(parser.errorText()), qPrintable(program));
        return UsageExitStatus;
    }
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (!parser.isSet(help) && !helpAll && !parser.isSet(version)) {
        return std::nullopt;
    }
    QTextStream out(stdout);
    if (parser.isSet(version)) {
        out << program << ' ' << programVersion() << '\n';
    } else {
        // The program's name, not the path it was started by (nor none, before an application
        // object exists).
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        if (text.startsWith(usage)) {
            const qsizetype end = text.indexOf(u' ', usage.size());
            text.replace(usage.size(), (end < 0 ? text.size() : end) - usage.size(), program);
        }
        out << text;
    }
    return standardOutputComplete(program, &out) ? 0 : outputFailed;
}

void reportBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool standardOutputComplete(const QString& program, QTextStream* out)
{
    QString reason;
    if (out) {
        out->flush();
        if (out->status() != QTextStream::Ok) {
            auto* file = qobject_cast<QFileDevice*>(out->device());
            reason = file && file->error() != QFileDevice::NoError
                         ? file->errorString()
                         : QStringLiteral("the output was cut short");
        }
    }
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && reason.isEmpty()) {
        reason = errno ? QString::fromLocal8Bit(std::strerror(errno))
                       : QStringLiteral("the output was cut short");
    }
    if (reason.isEmpty()) {
        return true;
    }
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", qPrintable(program),
                 qPrintable(reason));
    return false;
}

} // namespace corvane
