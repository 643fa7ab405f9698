// The detector's PHP lexer on any bytes; markup, comments and strings taken in at once (Skip) give
// the same tokens as byte by byte.
#include "DetectorLexerFuzz.h"
#include "PhpLexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzLexer<policy::detector::PhpLexer>(data, size);

    policy::detector::Position position;
    fuzzing::Recorder recorder;
    policy::detector::PhpLexer lexer(position, recorder);
    lexer.Reset();
    for (size_t i = 0; i < size;) {
        const size_t run = lexer.Skip(data + i, size - i);
        const size_t n = run > 0 ? run : 1;
        if (run == 0)
            lexer.Byte(data[i]);
        for (size_t k = i; k < i + n; ++k) {
            ++position.offset;
            if (data[k] == '\n')
                ++position.line;
        }
        i += n;
    }
    lexer.Break();
    if (recorder.text != fuzzing::Lex<policy::detector::PhpLexer>(data, size, 0))
        std::abort();
    return 0;
}
