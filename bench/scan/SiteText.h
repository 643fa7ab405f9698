// Plausible content of a web site's files, made from a small vocabulary of our own. The vocabulary
// never holds the first piece of a benchmark keyword, so only the planted files match.
#pragma once
#include "Random.h"

#include <string>

enum class FileKind { Php, Asp, Aspx, Html, Js, MinifiedJs, Css, Jpeg, Png, Gif, Binary };

// Appends content of the kind until out has grown by about `bytes`.
void AppendContent(FileKind kind, Random& random, size_t bytes, std::string& out);

const char* ExtensionOf(FileKind kind);

// A size typical of the kind: images and minified scripts larger than pages.
size_t SizeOf(FileKind kind, Random& random);
