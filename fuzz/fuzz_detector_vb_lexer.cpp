// The detector's Vb lexer on any bytes.
#include "DetectorLexerFuzz.h"
#include "VbLexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzing::FuzzLexer<policy::detector::VbLexer>(data, size);
}
