// The detector's C lexer on any bytes.
#include "DetectorLexerFuzz.h"
#include "CLexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzing::FuzzLexer<policy::detector::CLexer>(data, size);
}
