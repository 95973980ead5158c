/*
 * Copies the ACE+TAO resource tree and the VOXL resource tree into the output directory. A nonzero
 * result from the copy becomes an error message whose first character is the copy's result code.
 */
#include "codegen/SupportCopyStages.h"

#include "platform/Platform.h"

namespace orven::codegen {

std::string withFailureDigit(std::string message, int code) {
    // The messages begin with two spaces, so a code of 3 turns "  Error..." into "3 Error...".
    // Codes outside 0 to 9, and empty messages, are left unchanged.
    if (!message.empty() && code >= 0 && code <= 9)
        message[0] = static_cast<char>('0' + code);
    return message;
}

bool AceTaoCopyStage::run(std::string& error) {
    int code = platform::copyTree(context_.resource(kAceTaoTree), context_.outputDirectory);
    // A result of 0 from copyTree is taken as success; every other value is reported.
    if (code == 0)
        return true;
    std::string message = "  Error copying ACE+TAO from [./";
    message += kResourceDirectory;
    message += kAceTaoTree;
    message += "] to [" + context_.outputDirectory + "]";
    error = withFailureDigit(std::move(message), code);
    return false;
}

bool VoxlCopyStage::run(std::string& error) {
    int code = platform::copyTree(context_.resource(kVoxlTree), context_.outputDirectory);
    if (code == 0)
        return true;
    error = withFailureDigit("  Error copying VOXL files to destination directory", code);
    return false;
}

}  // namespace orven::codegen
