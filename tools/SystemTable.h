#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Seams.h"

// What quillmere-iftable takes from the system it runs on.
namespace qm::tool {

// What --help calls the table read without --image.
extern const char kSystemName[];

struct SystemTable {
    std::shared_ptr<IIfTableSource> source;
    // Why the source answered 50, when it knows; empty otherwise.
    std::function<std::string()> lastError;
};

SystemTable OpenSystemTable();
// The decoding of the system's 8-bit descriptions, also for saved images.
std::shared_ptr<IAnsiDecoder> SystemDecoder();

// Sets up standard output for UTF-8 lines as they are, with "\n" endings.
void PrepareOutput();
// Writes UTF-8 text to out: bytes to a file or a pipe, characters to a console.
bool WriteText(std::FILE* out, std::string_view utf8);

}  // namespace qm::tool
