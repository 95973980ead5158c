/*
 * Copies one stored external file of a module into a directory, looked up by name and kind in the
 * module's temporary store.
 */
#include "codegen/ExternalExtraction.h"

#include "model/ExternalEntry.h"
#include "model/OxaModule.h"

namespace orven::codegen {

bool extractExternalFile(const model::OxaModule& module, int kind, std::string_view name,
                         std::string_view directory, std::string& error) {
    const model::TemporaryExternals* store = module.externals().store();
    if (store == nullptr)
        return true;
    int position = store->indexOf(name, kind);
    if (position < 0) {
        error = "Internal error indexing external file";
        return false;
    }
    // The name check comes first, so a name that is not plain fails with the copying message
    // before the store is touched.
    if (!model::isPlainFileName(name) ||
        !store->copyOut(static_cast<std::size_t>(position), directory, name)) {
        error = "Error copying external file to the compiling path";
        return false;
    }
    return true;
}

}  // namespace orven::codegen
