#include "ChildProcesses.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace orven::designer {

namespace {

struct ProcessEntry {
    qint64 parent = -1;
    qint64 group = -1;
};

// The parent and process group of a process from /proc/PID/stat ("pid (comm)
// state ppid pgrp ..."), parent -1 when it is gone. The command name may hold
// blanks and parentheses: the fields start after its last closing parenthesis.
ProcessEntry entryOf(const QString& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) {
        return {};
    }
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 3 || fields[0] == "Z") {
        return {};  // a zombie runs no more
    }
    bool parentOk = false;
    bool groupOk = false;
    const qint64 parent = fields[1].toLongLong(&parentOk);
    const qint64 group = fields[2].toLongLong(&groupOk);
    if (!parentOk || !groupOk) {
        return {};
    }
    return {parent, group};
}

}  // namespace

QList<qint64> descendantProcesses() {
    QHash<qint64, QList<qint64>> children;
    QHash<qint64, qint64> groups;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        const ProcessEntry process = entryOf(entry);
        if (process.parent > 0) {
            children[process.parent] << pid;
            groups.insert(pid, process.group);
        }
    }
    // A child that made a process group of its own (the application
    // window's runs) is someone else's to stop, with all it started.
    const qint64 ownGroup = ::getpgrp();
    QList<qint64> found;
    QList<qint64> pending{static_cast<qint64>(::getpid())};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        for (qint64 child : children.value(pid)) {
            if (groups.value(child) != ownGroup) {
                continue;
            }
            found << child;
            pending << child;
        }
    }
    return found;
}

int stopDescendantProcesses() {
    QSet<qint64> frozen;
    // Freeze until a look finds nothing new: a frozen process starts no
    // other.
    for (int round = 0; round < 50; ++round) {
        bool fresh = false;
        for (qint64 pid : descendantProcesses()) {
            if (!frozen.contains(pid)) {
                ::kill(static_cast<pid_t>(pid), SIGSTOP);
                frozen.insert(pid);
                fresh = true;
            }
        }
        if (!fresh) {
            break;
        }
    }
    for (qint64 pid : frozen) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    return static_cast<int>(frozen.size());
}

}  // namespace orven::designer
