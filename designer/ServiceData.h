// The input and output data definitions of a service, for the argument list
// of a request atom. A service of the edited module is read through the
// engine at once. A service of another module file is read by a second run
// of this program with an engine of its own (hidden option --service-data),
// so that the edited module stays exactly as it is.
#pragma once

#include <QString>

namespace orven::designer {

struct ServiceData {
    bool found = false;
    QString input;   // the input data definition, one declaration a line
    QString output;  // the output data definition
};

// A service of the edited module, by name (its group is looked up).
ServiceData ownServiceData(const QString& service);
// A service of the module stored in moduleFile.
ServiceData otherServiceData(const QString& moduleFile, const QString& service);

// The names the definitions declare, inputs first, separated by ", ": the
// arguments of the service's operation ("double timeout" and "unsigned long
// frameNumber" give "timeout, frameNumber").
QString argumentList(const ServiceData& data);

// The file of module moduleName, looked for in directory (the directory of
// the edited module's file): <identifier in lower case>.oxa, <name>.oxa,
// <identifier>.oxa, OXA_<identifier>.oxa. Empty when there is none.
QString moduleFileOf(const QString& moduleName, const QString& directory);

// The helper run: "--service-data FILE SERVICE" as the first arguments.
bool isServiceDataHelper(int argc, char** argv);
// Reads the service's definitions with an engine of its own (in the working
// directory, which holds the engine's data) and writes them on standard
// output; the exit code (0 found, 1 not found or the file cannot be read).
int serviceDataHelper(int argc, char** argv);

}  // namespace orven::designer
