#include "stitch_tools.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

const std::vector<StitchTool>& stitchTools()
{
    static const std::vector<StitchTool> tools{
        {"cpfind", "hugin-tools", false},     {"cpclean", "hugin-tools", false},
        {"geocpset", "hugin-tools", false},   {"pto_var", "hugin-tools", false},
        {"autooptimiser", "hugin-tools", false}, {"checkpto", "hugin-tools", false},
        {"pano_modify", "hugin-tools", false}, {"nona", "hugin-tools", false},
        {"verdandi", "hugin-tools", false},   {"enblend", "enblend", false},
        {"enfuse", "enfuse", true},
    };
    return tools;
}

std::vector<StitchTool> missingTools(const QString& path, bool fusing)
{
    const QStringList folders = path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    std::vector<StitchTool> missing;
    for (const StitchTool& tool : stitchTools()) {
        if (tool.fusingOnly && !fusing)
            continue;
        if (folders.isEmpty() || QStandardPaths::findExecutable(QLatin1String(tool.program), folders).isEmpty())
            missing.push_back(tool);
    }
    return missing;
}

QString missingToolsText(const std::vector<StitchTool>& missing)
{
    QString text;
    for (const StitchTool& tool : missing)
        text += QStringLiteral("%1 is not installed (Debian package %2)\n")
                    .arg(QLatin1String(tool.program), QLatin1String(tool.package));
    return text;
}

QString ToolRun::failure() const
{
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (lines.size() > 4)
        lines.removeFirst();
    const QString said = lines.join(QStringLiteral(" / ")).simplified();
    if (said.isEmpty())
        return exitCode >= 0 ? QStringLiteral("exit status %1").arg(exitCode) : QStringLiteral("it crashed");
    return said;
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder,
                const std::atomic<bool>& cancel, int threads)
{
    ToolRun run;
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        run.output = program + QStringLiteral(" is not installed");
        return run;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    if (threads > 0)
        environment.insert(QStringLiteral("OMP_NUM_THREADS"), QString::number(threads));
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    if (!process.waitForStarted(30000)) {
        run.output = program + QStringLiteral(" could not be started: ") + process.errorString();
        return run;
    }
    QByteArray output;
    while (!process.waitForFinished(100)) {
        output += process.readAll();
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancel.load()) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(-1);
            }
            run.cancelled = true;
            run.output = QString::fromLocal8Bit(output + process.readAll());
            return run;
        }
    }
    output += process.readAll();
    run.output = QString::fromLocal8Bit(output);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // A crashed process's exit code is the signal that ended it.
    if (process.exitStatus() == QProcess::CrashExit)
        run.signal = process.exitCode();
    run.cancelled = cancel.load();
    run.ok = run.exitCode == 0 && !run.cancelled;
    return run;
}
