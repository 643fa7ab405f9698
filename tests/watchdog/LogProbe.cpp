// Writes one log line with WriteLog from wherever this program is copied to:
//   LogProbe TEXT SUBFOLDER FILENAME LIMIT     exit status = WriteLog's result
#include "LogWriter.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    return WriteLog(argv[1], argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
}
