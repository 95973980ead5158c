#include "ChildProcesses.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace orven::designer {

namespace {

// The parent of a process from /proc/PID/stat ("pid (comm) state ppid ..."),
// or -1 when it is gone. The command name may hold blanks and parentheses:
// the fields start after its last closing parenthesis.
qint64 parentOf(const QString& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) {
        return -1;
    }
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0] == "Z") {
        return -1;  // a zombie runs no more
    }
    bool ok = false;
    const qint64 parent = fields[1].toLongLong(&ok);
    return ok ? parent : -1;
}

}  // namespace

QList<qint64> descendantProcesses() {
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        const qint64 parent = parentOf(entry);
        if (parent > 0) {
            children[parent] << pid;
        }
    }
    QList<qint64> found;
    QList<qint64> pending{static_cast<qint64>(::getpid())};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        for (qint64 child : children.value(pid)) {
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
