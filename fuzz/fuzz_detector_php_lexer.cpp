// The detector's Php lexer on any bytes.
#include "DetectorLexerFuzz.h"
#include "PhpLexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzing::FuzzLexer<policy::detector::PhpLexer>(data, size);
}
