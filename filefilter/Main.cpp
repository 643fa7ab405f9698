// qelFileMon.exe: the stand-in file filter. It only runs as the service qelFileMon.
#include "FilterService.h"

#include <cstdio>

int main()
{
    if (ff::RunFilterService())
        return 0;
    std::fputs("qelFileMon: 本程序只能作为服务运行，请用 load.bat 启动。\r\n", stderr);
    return 1;
}
