// What the tests of the application window share.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orven::designer::test {

// Processes whose command line holds the text.
inline QStringList processesWith(const QString& text) {
    QStringList found;
    // Linux only: each process appears in /proc as a directory named by its number.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool number = false;
        // Entries that are not numbers, such as "self", are skipped.
        QFileInfo(dir).fileName().toInt(&number);
        if (!number) {
            continue;
        }
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        // A process that exits during the scan, or whose command line cannot be read, is skipped.
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        QByteArray line = cmdline.readAll();
        // Arguments are separated by NUL bytes; spaces let the text match across them.
        line.replace('\0', ' ');
        if (line.contains(text.toUtf8())) {
            // Each match is given as the process number, a space, then its command line.
            found << QFileInfo(dir).fileName() + QLatin1Char(' ') + QString::fromUtf8(line);
        }
    }
    return found;
}

}  // namespace orven::designer::test
