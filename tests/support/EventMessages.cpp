/*
 * Expands the file's name, maps the file as data and lets FormatMessage build the text from its
 * message table. Each step that fails returns a marker with the error code instead of a text.
 */
#include "EventMessages.h"

#include <windows.h>

std::string FormatEventMessage(const std::string& messageFile, unsigned long id,
                               const std::vector<const char*>& strings)
{
    char path[MAX_PATH] = {};
    if (!ExpandEnvironmentStringsA(messageFile.c_str(), path, MAX_PATH))
        return "<not loaded " + std::to_string(GetLastError()) + ">";
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return "<not loaded " + std::to_string(GetLastError()) + ">";
    std::vector<DWORD_PTR> arguments;
    for (const char* s : strings)
        arguments.push_back(reinterpret_cast<DWORD_PTR>(s));
    // Language 0: the reader's language, or else any the file has.
    char* text = nullptr;
    // FormatMessage can't see how long the array is, so strings needs an entry for every insert
    // number that the message uses.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY |
                                      FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  module, id, 0, reinterpret_cast<char*>(&text), 0,
                                  reinterpret_cast<va_list*>(arguments.data()));
    // The error is read before the two frees below, which could change it.
    std::string result = length ? std::string(text, length) : "<no message " + std::to_string(GetLastError()) + ">";
    LocalFree(text);
    FreeLibrary(module);
    return result;
}
