/*
 * Turns a module and everything it includes into the text part of a module file, appending each
 * line to a growing string. writeObject picks a writer by the object's dynamic class, and
 * writeIncludedObjects calls it again one tab deeper, so nested objects recurse. Each object
 * writer starts from writeCommonLines. When a sink is set, the held text is sent to the file once
 * it reaches a megabyte, and size() counts both sent and held bytes. saveModuleFile writes the
 * format line and the module into a replacement file, appends the store's appendix after the end
 * of the text, and commits only when every step succeeded.
 */
#include "model/persistence/ModuleFileWriter.h"

#include <charconv>

#include "catalogues/ComponentCatalogue.h"
#include "model/OxaModule.h"
#include "model/persistence/CompactText.h"
#include "model/persistence/FileFormat.h"
#include "platform/Platform.h"

namespace orven::model::persistence {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// An unset value and a failed conversion both give "INF". Otherwise the value is written fixed
// with six decimals, for example 2.5 gives "2.500000". std::to_chars ignores the locale, so the
// decimal point is always ".".
void appendTimeValue(std::string& out, float value) {
    if (value == TimeRestriction::kNotSet) {
        out.append("INF");
        return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                           std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        out.append("INF");
        return;
    }
    out.append(buf, r.ptr);
}

// A zero or negative level adds no tabs.
void appendTabs(std::string& out, int level) {
    if (level > 0)
        out.append(static_cast<std::size_t>(level), '\t');
}

// A label and its value after a blank: "label value".
std::string labelled(std::string_view label, std::string_view value) {
    std::string out(label);
    out.push_back(' ');
    out.append(value);
    return out;
}

}  // namespace

// For example, a minimum of 1 with an unset maximum gives "[1.000000,INF]".
std::string timeRestrictionText(const TimeRestriction& restriction) {
    std::string out = "[";
    appendTimeValue(out, restriction.minimum());
    out.push_back(',');
    appendTimeValue(out, restriction.maximum());
    out.push_back(']');
    return out;
}

// For example, one entry with an unknown path, name a and date 5 gives "(1) [*]/[a]@5 ". Each
// entry ends with a blank; an empty list gives "(0)".
std::string externalListText(const ExternalList& list) {
    std::string out = "(" + std::to_string(list.size()) + ")";
    for (const ExternalEntry& e : list) {
        out.append(" [");
        out.append(e.pathKnown() ? e.path() : std::string("*"));
        out.append("]/[");
        out.append(e.name());
        out.append("]@");
        out.append(std::to_string(e.date()));
        out.push_back(' ');
    }
    return out;
}

// For example, "{(1) [m]:[s]@[INF,INF]}". An empty list gives "{(0) }".
std::string dependencyListText(const DependencyList& list) {
    std::string out = "{(" + std::to_string(list.size()) + ") ";
    bool first = true;
    for (const ModuleDependency& d : list) {
        if (!first)
            out.append(", ");
        first = false;
        out.push_back('[');
        out.append(d.moduleName());
        out.append("]:[");
        out.append(d.serviceName());
        out.append("]@");
        out.append(timeRestrictionText(d.timeRestriction()));
    }
    out.push_back('}');
    return out;
}

// Without a sink nothing is sent and the text stays in out_, so moduleFileText can take it whole.
bool ModuleFileWriter::flush() {
    if (sink_ == nullptr)
        return !sinkFailed_;
    // After a failed write, later flushes stop writing but still count and drop the text, so
    // size() keeps matching the offsets the file would have had.
    if (!sinkFailed_ && !sink_->write(out_))
        sinkFailed_ = true;
    flushed_ += out_.size();
    // The disk gets the file in pieces of a few megabytes while the rest is
    // written, so the sync that ends the save is short. (Much smaller pieces
    // make more, smaller writes to the disk.)
    constexpr std::uint64_t kWriteBackPiece = std::uint64_t{8} << 20;
    // writtenBack_ marks where the last write-back started. For example, with writtenBack_ at 0,
    // flushes totalling 9 MiB start a write-back and move the mark to 9 MiB; the next one comes at
    // 17 MiB or later.
    if (!sinkFailed_ && flushed_ >= writtenBack_ + kWriteBackPiece) {
        sink_->startWriteBack();
        writtenBack_ = flushed_;
    }
    // out_ then holds only text not yet sent.
    out_.clear();
    return !sinkFailed_;
}

void ModuleFileWriter::line(int level, std::string_view text) {
    appendTabs(out_, level);
    out_.append(text);
    out_.append(kLineEnd);
}

// An object that is none of the three classes gets only the common lines, plus its included
// objects when it is a container.
void ModuleFileWriter::writeObject(const LinkedObject& object, int level) {
    if (auto* m = dynamic_cast<const OxaModule*>(&object)) {
        writeModule(*m, level);
    } else if (auto* g = dynamic_cast<const GroupOfServices*>(&object)) {
        writeGroup(*g, level);
    } else if (auto* s = dynamic_cast<const Service*>(&object)) {
        writeService(*s, level);
    } else {
        // Other containers (conceptual units, applications) write only what
        // every object has.
        writeCommonLines(object, level);
        if (auto* c = dynamic_cast<const ContainerObject*>(&object)) {
            writeIncludedObjects(*c, level);
        }
    }
}

// Writes the heading, the name in brackets, the description label with the description as a
// compact text one level deeper, and the link line. A missing link gives empty brackets. The
// reader's readCommonLines takes these lines in this same order.
void ModuleFileWriter::writeCommonLines(const LinkedObject& object, int level) {
    line(level, object.heading());
    appendTabs(out_, level);
    out_.push_back('[');
    out_.append(object.name());
    out_.push_back(']');
    out_.append(kLineEnd);
    appendTabs(out_, level);
    out_.append(format::kDescription);
    appendCompactText(out_, object.description(), level + 1, kLineEnd);
    out_.append(kLineEnd);
    appendTabs(out_, level);
    out_.append(format::kLinkedTo);
    out_.append(" [");
    if (object.link() != nullptr)
        out_.append(object.link()->name());
    out_.push_back(']');
    out_.append(kLineEnd);
    // The description can be long, so the text may be sent here instead of waiting for the end of
    // the object.
    flushIfLarge();
}

// The count line gives includedCount(). Then each object follows as "#k (tag) :", with k counting
// from 0 in the order of included(), and the object itself is written one level deeper.
void ModuleFileWriter::writeIncludedObjects(const ContainerObject& container, int level) {
    line(level, labelled(format::kIncludes, "(" + std::to_string(container.includedCount()) + ") " +
                                                std::string(format::kIncludesEnd)));
    std::size_t k = 0;
    for (const auto& [name, object] : container.included()) {
        line(level, labelled(format::kIncludedObject,
                             "#" + std::to_string(k) + " (" + object->typeTag() + ") :"));
        writeObject(*object, level + 1);
        ++k;
    }
}

void ModuleFileWriter::writeSection(int level, std::string_view label, const CodeSection& section) {
    appendTabs(out_, level);
    out_.append(label);
    // The label is followed by the restriction with no blank between them.
    out_.append(timeRestrictionText(section.timeRestriction()));
    // Code sections are written at level 0 wherever they stand.
    appendCompactText(out_, section.text(), 0, kLineEnd);
    out_.append(kLineEnd);
    flushIfLarge();
}

// The order of these lines must match what the reader expects, since module files are read with
// skip-ahead off. The order is: common lines, included objects, priority, the external lists, the
// sections, codification language, deportabilization, dependencies, signals, general information,
// and "$".
void ModuleFileWriter::writeModule(const OxaModule& module, int level) {
    writeCommonLines(module, level);
    writeIncludedObjects(module, level);
    line(level, labelled(format::kRelativePriority, "(" + std::to_string(module.priority()) + ")"));
    for (const format::ExternalListLabel& l : format::kExternalLists)
        line(level, labelled(l.label, externalListText(module.externals().list(l.kind))));
    for (const format::ModuleSectionLabel& s : format::kModuleSections)
        writeSection(level, s.label, module.section(s.which));
    line(level, format::kCodificationLanguage);
    line(level + 1, module.codificationLanguage().textualForm());
    line(level, format::kDeportabilization);
    // The deportabilization's text form depends on the component catalogue given to the writer.
    line(level + 1, module.deportabilization().textualForm(catalogue_));
    line(level, format::kDependencies);
    line(level + 1, dependencyListText(module.dependencies()));
    line(level, format::kDefinedSignals);
    // Each signal becomes "{(name):(K):(code)}", where K is its kind letter, all on one line
    // inside brackets. No signals give "[]".
    std::string signals = "[";
    for (const auto& [name, signal] : module.signals()) {
        signals.append("{(");
        signals.append(name);
        signals.append("):(");
        signals.push_back(signalKindLetter(signal.kind()));
        signals.append("):(");
        signals.append(signal.code());
        signals.append(")}");
    }
    signals.push_back(']');
    line(level + 1, signals);
    appendTabs(out_, level);
    out_.append(format::kGeneralInformation);
    // All general-information texts follow the single label, each as a compact text one level
    // deeper, in the order of kGeneralInfoTexts.
    for (std::string GeneralInfo::*text : format::kGeneralInfoTexts)
        appendCompactText(out_, module.generalInfo().*text, level + 1, kLineEnd);
    out_.append(kLineEnd);
    // "$" gets no line end of its own, so the appendix starts directly after it.
    out_.push_back(format::kEndOfText);
}

void ModuleFileWriter::writeGroup(const GroupOfServices& group, int level) {
    writeCommonLines(group, level);
    writeIncludedObjects(group, level);
}

void ModuleFileWriter::writeService(const Service& service, int level) {
    writeCommonLines(service, level);
    const int type = service.type();
    line(level, labelled(format::kType, std::to_string(type)));
    // Only the two handler types write their stored code; other types write "(0)".
    line(level, labelled(format::kEventHandlerCode,
                         "(" +
                             (type == kBetaEventHandler || type == kNotificationHandler
                                  ? service.storedEventHandlerCode()
                                  : std::string("0")) +
                             ")"));
    // Only a beta event handler names a generator module; others write "()".
    line(level, labelled(format::kEventGeneratorModule,
                         "(" +
                             (type == kBetaEventHandler ? service.storedEventGeneratorModule()
                                                        : std::string()) +
                             ")"));
    // One letter is written per set flag, in the table's order. A service with no flags gives
    // "<>".
    std::string letters = "<";
    for (const format::CharacteristicLetter& l : format::kCharacteristicLetters) {
        if (service.characteristics() & l.flag)
            letters.push_back(l.letter);
    }
    letters.push_back('>');
    line(level, labelled(format::kCharacteristics, letters));
    line(level, labelled(format::kRelativePriority,
                         "(" + std::to_string(service.relativePriority()) + ")"));
    for (const format::ServiceSectionLabel& s : format::kServiceSections)
        writeSection(level, s.label, *service.section(static_cast<int>(s.which)));
}

namespace {

void writeModuleFileText(ModuleFileWriter& writer, const OxaModule& module) {
    // The format label, then this engine's format text in brackets, on a line of its own.
    writer.text().append(format::kFormatInfo);
    writer.text().append(" [");
    writer.text().append(kFormatInfo);
    writer.text().append("]");
    writer.text().append(kLineEnd);
    writer.writeModule(module, 0);
}

}  // namespace

std::string moduleFileText(const OxaModule& module,
                           const catalogues::ComponentCatalogue& catalogue) {
    // With no sink, the whole text stays in memory and is moved out.
    ModuleFileWriter writer(catalogue);
    writeModuleFileText(writer, module);
    return std::move(writer.text());
}

bool saveModuleFile(OxaModule& module, std::string_view path,
                    const catalogues::ComponentCatalogue& catalogue) {
    if (path.empty())
        return false;
    // A file that stands under the name must be one this save may replace:
    // an existing file that can be opened for writing.
    platform::FileStatus old = platform::fileStatus(path);
    // An existing file that cannot be opened ends the save before anything is written.
    if (old.exists && !platform::openExisting(path))
        return false;

    // The new file is written under a side name of its own beside the old
    // one and takes its name only when it is complete.
    platform::ReplacementFile replacement;
    if (!replacement.open(path))
        return false;
    platform::File& out = replacement.file();
    // The text goes out as it is written; the appendix starts after its "$".
    ModuleFileWriter writer(catalogue);
    writer.setSink(&out);
    writeModuleFileText(writer, module);
    // Taken before the last flush: size() already counts sent plus held bytes, so this is the file
    // offset just after "$".
    const std::uint64_t endOfText = writer.size();
    bool ok = writer.flush();
    if (ok && module.externals().hasStore()) {
        ok = module.externals().store()->appendTo(out, endOfText);
    }
    // The replacement takes the file's name only when the text and appendix both went out
    // completely.
    if (!ok || !replacement.commit(true))
        return false;
    // The module's path changes only after a committed save.
    module.setFilePath(path);
    return true;
}

}  // namespace orven::model::persistence
