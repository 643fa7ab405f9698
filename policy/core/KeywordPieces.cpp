#include "KeywordPieces.h"

namespace policy {

std::vector<std::string> KeywordPieces(std::string_view keyword)
{
    std::vector<std::string> pieces;
    // '*' is never the trail byte of a double-byte character, so splitting on bytes is safe.
    size_t start = 0;
    while (start <= keyword.size()) {
        size_t star = keyword.find('*', start);
        if (star == std::string_view::npos)
            star = keyword.size();
        if (star > start) {
            std::string piece(keyword.substr(start, star - start));
            for (char& c : piece)
                c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
            pieces.push_back(std::move(piece));
        }
        start = star + 1;
    }
    return pieces;
}

} // namespace policy
