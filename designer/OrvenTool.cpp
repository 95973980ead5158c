/*
 * Runs the orven command-line program as a child process and turns its replies into module
 * descriptions. orvenProgram picks the executable. runOrven starts it, waits under a timeout and
 * gathers the exit code and both output streams into a ToolResult, whose problem() condenses a
 * failure to one line. readModuleInfo runs "show --json" on a module file, hands the reply to
 * parseModuleJson and keeps each good result in a process-wide cache keyed by absolute path. A
 * cached entry is reused only while the file's modification time and size are unchanged.
 */
#include "OrvenTool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

namespace orven::designer {

QString orvenProgram() {
    const QString fromEnvironment = qEnvironmentVariable("ORVEN_CLI");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/orven");
    // A file named orven that is present but not executable is passed over here.
    if (QFileInfo(beside).isExecutable()) {
        return beside;
    }
#ifdef ORVEN_CLI_BUILD_PATH
    return QStringLiteral(ORVEN_CLI_BUILD_PATH);
#else
    // A bare program name, which QProcess looks up through the PATH.
    return QStringLiteral("orven");
#endif
}

QString ToolResult::problem() const {
    if (!started) {
        return QStringLiteral("the program \"%1\" cannot be started").arg(orvenProgram());
    }
    // SkipEmptyParts drops the empty piece after a trailing newline, so "warn\norven: bad file\n"
    // yields "bad file" and not an empty string.
    const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        QString last = lines.last();
        if (last.startsWith(QLatin1String("orven: "))) {
            // Seven is the length of the "orven: " prefix being dropped.
            last = last.mid(7);
        }
        return last;
    }
    // A crash leaves exitCode at -1. A timeout also leaves -1 but has already set errors, so its
    // message wins above.
    return exitCode < 0 ? QStringLiteral("orven did not finish")
                        : QStringLiteral("orven ended with %1").arg(exitCode);
}

ToolResult runOrven(const QStringList& arguments, int timeoutMs) {
    ToolResult result;
    QProcess process;
    process.start(orvenProgram(), arguments);
    if (!process.waitForStarted(timeoutMs)) {
        // started stays false, and problem() then names the program that could not be started.
        return result;
    }
    result.started = true;
    // Closing stdin lets a child that reads its input see end of file instead of blocking until
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // After the kill the short wait reaps the process; exitCode stays -1. A 30000 ms timeout
        // reports "30 s", and any value under 1000 reports "0 s".
        process.waitForFinished(1000);
        result.errors = QStringLiteral("orven did not finish in %1 s").arg(timeoutMs / 1000);
        return result;
    }
    // A crash is mapped to -1 so callers that test exitCode != 0 treat it as a failure.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool parseModuleJson(const QByteArray& json, ModuleInfo& info) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonObject root = document.object();
    info.name = root.value(QLatin1String("module")).toString();
    info.priority = root.value(QLatin1String("priority")).toInt();
    // The lists are cleared so a reused info does not keep entries from an earlier parse; name and
    // priority are simply overwritten.
    info.groups.clear();
    info.dependencies.clear();
    info.handled.clear();
    for (const QJsonValue& d : root.value(QLatin1String("dependencies")).toArray()) {
        const QString module = d.toObject().value(QLatin1String("module")).toString();
        // Empty names, the module itself and repeats are skipped. For module A, the entries B, A,
        // B and "" give just [B].
        if (!module.isEmpty() && module != info.name && !info.dependencies.contains(module)) {
            info.dependencies << module;
        }
    }
    for (const QJsonValue& g : root.value(QLatin1String("groups")).toArray()) {
        GroupInfo group;
        group.name = g.toObject().value(QLatin1String("name")).toString();
        for (const QJsonValue& s : g.toObject().value(QLatin1String("services")).toArray()) {
            const QJsonObject o = s.toObject();
            ServiceInfo service;
            service.name = o.value(QLatin1String("name")).toString();
            service.type = o.value(QLatin1String("type")).toString();
            service.handledSignal = o.value(QLatin1String("handledSignal")).toString();
            service.eventProducer = o.value(QLatin1String("eventProducer")).toString();
            // A missing inputData or outputData becomes an empty object and so an empty string,
            // never an error.
            service.inputData = o.value(QLatin1String("inputData"))
                                    .toObject()
                                    .value(QLatin1String("text"))
                                    .toString();
            service.outputData = o.value(QLatin1String("outputData"))
                                     .toObject()
                                     .value(QLatin1String("text"))
                                     .toString();
            // Only services with a producer add a pair. The linear search keeps each (producer,
            // signal) pair once, in first-seen order.
            if (!service.eventProducer.isEmpty()) {
                const std::pair<QString, QString> h{service.eventProducer, service.handledSignal};
                if (std::find(info.handled.begin(), info.handled.end(), h) == info.handled.end()) {
                    info.handled.push_back(h);
                }
            }
            group.services.push_back(service);
        }
        info.groups.push_back(group);
    }
    // On false, info may still hold whatever was parsed before the missing module name was found.
    return !info.name.isEmpty();
}

std::optional<ModuleInfo> readModuleInfo(const QString& file, QString& problem) {
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        ModuleInfo info;
    };
    // The cache is shared by every call and its entries are never removed.
    static QHash<QString, Cached> cache;
    const QFileInfo fileInfo(file);
    if (!fileInfo.isFile()) {
        problem = QStringLiteral("%1: no such module file").arg(file);
        return std::nullopt;
    }
    const QString key = fileInfo.absoluteFilePath();
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd() && hit->modified == fileInfo.lastModified() &&
        hit->size == fileInfo.size()) {
        return hit->info;
    }
    // The call uses runOrven's default timeout of 30 seconds.
    const ToolResult result = runOrven({QStringLiteral("show"), QStringLiteral("--json"), key});
    ModuleInfo info;
    // A non-zero exit reports the tool's own problem(); a clean exit with unparsable output
    // reports "not read". Failures are not cached, so the next call runs orven again.
    if (result.exitCode != 0 || !parseModuleJson(result.output.toUtf8(), info)) {
        problem = QStringLiteral("%1: %2").arg(
            file, result.exitCode != 0 ? result.problem() : QStringLiteral("not read"));
        return std::nullopt;
    }
    info.file = key;
    cache.insert(key, {fileInfo.lastModified(), fileInfo.size(), info});
    return info;
}

}  // namespace orven::designer
