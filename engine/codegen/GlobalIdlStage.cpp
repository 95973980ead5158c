/*
 * Writes orven.idl by expanding the ORVEN_IDL_FILE zone with the version and module-name macros;
 * each step runs only after the previous one succeeded.
 */
#include "codegen/GlobalIdlStage.h"

#include "codegen/StageScript.h"
#include "model/OxaModule.h"

namespace orven::codegen {

bool GlobalIdlStage::run(std::string& error) {
    StageScript script(context_, error);
    return script.open() &&
           script.macros({{"ORVENversion", kOrvenVersion}, {"OXAname", context_.module->name()}},
                         "Error registering macros for ORVEN IDL file macroscript") &&
           script.writeZone("ORVEN_IDL_FILE", context_.output("orven.idl"),
                            "Impossible to write ORVEN IDL file",
                            "Error applying macros on ORVEN IDL file macroscript");
}

}  // namespace orven::codegen
