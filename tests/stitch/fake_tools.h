#pragma once
// A search path for `zorvane stitch` with Hugin's real tools but some replaced by
// stand-ins that misbehave as tools do in the field: crash, hang, write half a file.
// Each stand-in notes its pid, so that a test can tell whether anything it started
// still runs.
#include "stitch_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

namespace faketools {

class Bin {
public:
    // Links to the installed tools in `folder`, all but those replaced later.
    explicit Bin(const QString& folder) : folder_(folder)
    {
        for (const StitchTool& tool : stitchTools()) {
            const QString name = QLatin1String(tool.program);
            const QString installed = QStandardPaths::findExecutable(name);
            if (!installed.isEmpty())
                QFile::link(installed, path(name));
        }
    }

    QString folder() const { return folder_; }
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

    // `name` replaced by a shell script that notes its pid, runs the real tool for the
    // pano folders in `spared`, and otherwise finds its output ("-o FILE" or
    // "--output=FILE") as $out and does `behaviour`.
    void replace(const QString& name, const QString& behaviour, const QStringList& spared = {}) const
    {
        const QString real = QStandardPaths::findExecutable(name);
        QFile::remove(path(name));
        QString script = QStringLiteral("#!/bin/sh\n"
                                        "echo $$ >> '%1'\n")
                             .arg(pidFile());
        for (const QString& folder : spared)
            script += QStringLiteral("case \"$PWD\" in */.stitch-%1-*) exec '%2' \"$@\";; esac\n").arg(folder, real);
        script += QStringLiteral("out=''\nprevious=''\n"
                                 "for a in \"$@\"; do\n"
                                 "  case \"$a\" in --output=*) out=\"${a#--output=}\";; esac\n"
                                 "  [ \"$previous\" = -o ] && out=\"$a\"\n"
                                 "  previous=\"$a\"\n"
                                 "done\n")
            + behaviour + QLatin1Char('\n');
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(script.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString pidFile() const { return folder_ + QStringLiteral("/pids"); }

    // The stand-ins started so far.
    QList<qint64> started() const
    {
        QList<qint64> pids;
        QFile f(pidFile());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    pids << line.trimmed().toLongLong();
        return pids;
    }

private:
    QString folder_;
};

// Whether `pid` is a process that has not ended (a zombie has).
inline bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

// Whether every one of `pids` has ended within `milliseconds`.
inline bool allEnd(const QList<qint64>& pids, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool any = false;
        for (qint64 pid : pids)
            any = any || alive(pid);
        if (!any)
            return true;
        if (waited.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
}

}  // namespace faketools
