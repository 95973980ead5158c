/*
 * Reads the input and output data definitions of a service, either from the edited module through
 * the running engine or from another module file through a second run of this executable.
 * otherServiceData starts that run with the helper option and hex-encoded arguments.
 * isServiceDataHelper and serviceDataHelper let the helper run take that path, load the file into
 * an engine of its own and print a header line followed by the raw definitions. otherServiceData
 * checks the header against the byte counts before it accepts anything. argumentList and
 * moduleFileOf turn the definitions and module names into the texts the designer shows.
 */
#include "ServiceData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer {

namespace {

// The option that marks a helper run: isServiceDataHelper compares argv[1] with it, and
// otherServiceData passes it as the first argument.
const char* kHelperOption = "--service-data";
// The first word of the helper's header line; otherServiceData refuses any output whose header
// begins with something else.
const char* kHeader = "ORVEN-SERVICE-DATA";
// Definitions longer than this are not taken (a request's arguments).
const int kLongestDefinition = 1 << 20;

// The definitions of a service of the engine's current module, by name.
ServiceData currentModuleService(const QString& service) {
    // Groups are scanned by index and unnamed groups are skipped; the first service with the name,
    // in whichever group comes first, is taken. Without a match the result has found false and
    // empty texts.
    ServiceData data;
    for (int g = 0; g < NumberOfGroups(); ++g) {
        const std::optional<QString> group = engine::groupName(g);
        if (!group)
            continue;
        for (int s = 0; s < engine::serviceCount(*group); ++s) {
            if (engine::serviceName(*group, s) != service)
                continue;
            const engine::Service found(*group, service);
            // A definition whose engine length is negative or above kLongestDefinition reads as
            // empty, yet found stays true.
            auto read = [&](int selector) {
                const int n = LengthOXAServiceData(selector, toEngine(*group).constData(),
                                                   toEngine(service).constData());
                return n < 0 || n > kLongestDefinition ? QString() : found.section(selector);
            };
            data.found = true;
            data.input = read(1);
            data.output = read(2);
            return data;
        }
    }
    return data;
}

// The name a declaration declares: its last identifier, array bounds left
// out ("double values[6]" gives "values").
QString declaredName(QString line) {
    // Example: "unsigned long frameNumber[3];" loses the semicolon and then "[3]", which leaves
    // "frameNumber" as the last identifier; a line that ends in no identifier, such as a blank
    // one, gives an empty name.
    line = line.trimmed();
    while (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    line.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
    static const QRegularExpression last(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    const QRegularExpressionMatch m = last.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Lines that declare no name add nothing, so blank lines leave no empty entry in the list.
void addNames(QStringList& names, const QString& definition) {
    for (const QString& line : definition.split(QLatin1Char('\n'))) {
        const QString name = declaredName(line);
        if (!name.isEmpty())
            names << name;
    }
}

}  // namespace

ServiceData ownServiceData(const QString& service) {
    return currentModuleService(service);
}

ServiceData otherServiceData(const QString& moduleFile, const QString& service) {
    ServiceData data;
    // Without a file or a service no helper is started and the result is not found.
    if (moduleFile.isEmpty() || service.isEmpty())
        return data;
    QProcess helper;
    // The helper is this same executable, started with the helper option, the module file and the
    // service.
    helper.setProgram(QCoreApplication::applicationFilePath());
    // The texts go as the engine takes them, in hexadecimal.
    helper.setArguments({QString::fromLatin1(kHelperOption),
                         QString::fromLatin1(toEngine(moduleFile).toHex()),
                         QString::fromLatin1(toEngine(service).toHex())});
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start();
    // The helper gets ten seconds; after that it is killed and waited for one more second, and the
    // result stays not found.
    if (!helper.waitForFinished(10000)) {
        helper.kill();
        helper.waitForFinished(1000);
        return data;
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return data;
    const QByteArray out = helper.readAllStandardOutput();
    // Example: the output "ORVEN-SERVICE-DATA 12 30\n" followed by exactly 42 bytes passes,
    // because it has three words, the header word and two non-negative counts whose sum fills the
    // rest of the output; any other shape gives not found.
    const qsizetype end = out.indexOf('\n');
    if (end < 0)
        return data;
    const QList<QByteArray> head = out.left(end).split(' ');
    bool inOk = false, outOk = false;
    const int inLength = head.size() == 3 ? head[1].toInt(&inOk) : -1;
    const int outLength = head.size() == 3 ? head[2].toInt(&outOk) : -1;
    if (head.size() != 3 || head[0] != kHeader || !inOk || !outOk || inLength < 0 ||
        outLength < 0 || end + 1 + qsizetype(inLength) + qsizetype(outLength) != out.size())
        return data;
    data.found = true;
    // The input bytes come first and the output bytes follow, in the order serviceDataHelper
    // writes them.
    data.input = QString::fromLatin1(out.mid(end + 1, inLength));
    data.output = QString::fromLatin1(out.mid(end + 1 + inLength, outLength));
    return data;
}

QString argumentList(const ServiceData& data) {
    QStringList names;
    // Input names come before output names.
    addNames(names, data.input);
    addNames(names, data.output);
    return names.join(QStringLiteral(", "));
}

QString moduleFileOf(const QString& moduleName, const QString& directory) {
    if (moduleName.isEmpty() || directory.isEmpty())
        return QString();
    // The candidate names are tried in the order listed, and the first one that exists as a
    // regular file is returned.
    const QString identifier = trimBlanks(engine::identifier(moduleName));
    const QDir dir(directory);
    for (const QString& name : {identifier.toLower() + ".oxa", moduleName + ".oxa",
                                identifier + ".oxa", "OXA_" + identifier + ".oxa"}) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool isServiceDataHelper(int argc, char** argv) {
    // Only the first argument is checked here; serviceDataHelper checks the argument count.
    return argc >= 2 && std::strcmp(argv[1], kHelperOption) == 0;
}

int serviceDataHelper(int argc, char** argv) {
    // Exit code 2 means a wrong argument count, 1 means any other failure, and 0 means the data
    // was written.
    if (argc != 4)
        return 2;
    // The engine is started on a fresh temporary directory, which is removed when externals goes
    // out of scope.
    QTemporaryDir externals;
    if (!externals.isValid())
        return 1;
    // The paths go to the engine as the bytes they are.
    const QByteArray dir = QFile::encodeName(externals.path());
    QString message;
    if (!engine::start(QString::fromLatin1(dir), message))
        return 1;
    // The module file and the service name arrive hex-encoded, as otherServiceData writes them.
    const QByteArray file = QByteArray::fromHex(argv[2]);
    const QByteArray service = QByteArray::fromHex(argv[3]);
    ServiceData data;
    if (engine::loadModule(QString::fromLatin1(file), message))
        data = currentModuleService(QString::fromLatin1(service));
    // The engine is finalized before anything is written, whether or not the module loaded.
    FinalizeOrvenInterface();
    if (!data.found)
        return 1;
    const QByteArray input = toEngine(data.input);
    const QByteArray output = toEngine(data.output);
    // A header line with both byte counts is written, then the raw bytes with no separator;
    // otherServiceData splits them by those counts.
    std::printf("%s %d %d\n", kHeader, static_cast<int>(input.size()),
                static_cast<int>(output.size()));
    std::fwrite(input.constData(), 1, static_cast<std::size_t>(input.size()), stdout);
    std::fwrite(output.constData(), 1, static_cast<std::size_t>(output.size()), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace orven::designer
