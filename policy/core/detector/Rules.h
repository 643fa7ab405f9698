// The detector's rules: each has a name, a family and the reason ordinary code does not do this.
// The table is in Rules.cpp.
#pragma once
#include <cstdint>
#include <string_view>

namespace policy::detector {

enum class RuleId : uint8_t {
    PhpRequestToEval,
    PhpRequestToExec,
    PhpRequestToFunctionName,
    PhpRequestGlobalToSink,
    PhpRequestToInclude,
    PhpRequestToFile,
    PhpUploadPlanted,
    PhpIncludesDataFile,
    PhpDecodedToEval,
    PhpDecodedScriptWritten,
    PhpRuntimeSinkName,
    PhpCallbackSink,
    PhpEncodedLoader,
    PhpSocketShell,
    AspRequestToExecute,
    AspRequestToShell,
    AspRequestToFile,
    AspDecodedToExecute,
    AspRuntimeObjectName,
    AspEvalAlias,
    AspEncodedScript,
    AspSocketShell,
    NetRequestToProcess,
    NetRequestToEval,
    NetRequestToAssembly,
    NetRequestToFile,
    NetShellProcess,
    NetSocketShell,
    PhpVisitorDatabase,
    PhpVisitorSql,
    PhpVisitorMail,
    PhpForeignScript,
    PhpVisitorFolderList,
    PhpVisitorFileRead,
    PhpRegisterGlobalsFile,
    PhpRequestListener,
    AspStoredToExecute,
    AspDownloadPlanted,
    NetDownloadPlanted,
    AspUtf7Page,
    AspXsltScript,
    NetRequestToSql,
    PhpRemoteCode,
    PhpLdPreload,
    NetUploadPlanted,
    PhpForeignServerPage,
    PhpFetchedScriptWritten,
    AspVisitorFolderList,
    NetVisitorFolderList,
    NetVisitorFileRead,
    NetRegistryBrowser,
    AspForeignServerPage,
    PhpCgiPlanted,
    PhpRootSymlink,
    PhpVisitorIpLookup,
    PhpEmbeddedProgram,
    PhpServerMetabase,
    PhpBotCloaking,
    PhpDecodedToExec,
    AspRequestToSql,
    Count,
};

struct Rule {
    const char* name;
    const char* family;
    const char* why;
};

const Rule& RuleOf(RuleId id);
// The rule of that name, or Count for none.
RuleId RuleNamed(std::string_view name);

} // namespace policy::detector
