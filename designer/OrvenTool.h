// The command line "orven" run as a child process by the designer. The engine
// holds one module, the user's; whatever would replace it (reading another
// module file, the priorities of an application, generating and building
// several modules) runs in an orven process of its own.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orven::designer {

// The orven program: $ORVEN_CLI, else beside the running program (the
// installed layout), else the one of the build tree.
QString orvenProgram();

struct ToolResult {
    bool started = false;
    int exitCode = -1;
    QString output;
    QString errors;
    // The problem in one line: the tool's last message, or why it did not run.
    QString problem() const;
};

// Runs orven with the arguments and waits at most timeoutMs for it.
ToolResult runOrven(const QStringList& arguments, int timeoutMs = 30000);

struct ServiceInfo {
    QString name;
    QString type;           // "regular service", "beta event handler", ...
    QString handledSignal;  // of a handler
    QString eventProducer;  // of a handler: the producing module
    QString inputData;      // the data definitions, one a line
    QString outputData;
};

struct GroupInfo {
    QString name;
    std::vector<ServiceInfo> services;
};

struct ModuleInfo {
    QString file;
    QString name;
    int priority = 0;
    std::vector<GroupInfo> groups;
    QStringList dependencies;  // modules it requests, each once
    // (producer, signal) of every handled beta event or notification.
    std::vector<std::pair<QString, QString>> handled;
};

// Reads a module file through "orven show --json"; answers again from a cache
// while the file keeps its modification time. Nothing with the problem.
std::optional<ModuleInfo> readModuleInfo(const QString& file, QString& problem);

// Parses the JSON text of "orven show --json"; false when it is not one.
bool parseModuleJson(const QByteArray& json, ModuleInfo& info);

}  // namespace orven::designer
