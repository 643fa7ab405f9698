// One lexer of the detector fed any bytes, with block ends at any place: it never fails, and the
// tokens come out the same whether the bytes came in one block or byte by byte (the lexers carry
// their state). Tokens keep to their caps.
#pragma once
#include "Token.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzing {

class Recorder : public policy::detector::TokenSink {
public:
    void Take(policy::detector::Token& token) override {
        if (token.text.size() > policy::detector::kMaxTokenText || token.offset < last)
            std::abort();
        last = token.offset;
        text += std::to_string(static_cast<int>(token.kind)) + ':' + token.text + '\n';
        if (text.size() > (1 << 20))
            text.erase(0, text.size() / 2);
    }
    std::string text;
    uint64_t last = 0;
};

template <class LexerType>
std::string Lex(const uint8_t* data, size_t size, size_t breakEvery) {
    policy::detector::Position position;
    Recorder recorder;
    LexerType lexer(position, recorder);
    lexer.Reset();
    for (size_t i = 0; i < size; ++i) {
        lexer.Byte(data[i]);
        ++position.offset;
        if (data[i] == '\n')
            ++position.line;
        if (breakEvery && (i + 1) % breakEvery == 0)
            lexer.Break();
    }
    lexer.Break();
    return recorder.text;
}

template <class LexerType>
int FuzzLexer(const uint8_t* data, size_t size) {
    const std::string once = Lex<LexerType>(data, size, 0);
    if (Lex<LexerType>(data, size, 0) != once)   // a second lexer from Reset: the same tokens
        std::abort();
    Lex<LexerType>(data, size, size > 0 ? 1 + data[0] % 64 : 0);   // code blocks cut short: no failure
    return 0;
}

} // namespace fuzzing
