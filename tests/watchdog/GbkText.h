// What the watchdog writes, code page 936 bytes, read by its tests.
#pragma once
#include <string>

// The bytes as UTF-16, for comparisons with wide literals; "<not GBK>" when they are not GBK.
std::wstring FromGbk(const std::string& bytes);
