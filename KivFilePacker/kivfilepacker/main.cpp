// kivfilepacker: the packer's command-line form as a program. The arguments are
// joined into the line the library's Execute() parses and the stream is written
// to the output file.
#include "KivFilePacker.h"

#include <cstdio>
#include <string>

namespace {

// The line has no escape for a double quote: a word can only be quoted whole.
bool appendWord(std::string &line, const std::string &word)
{
    const bool needsQuotes = word.empty() || word.find_first_of(" \t") != std::string::npos || word[0] == '"';
    if (needsQuotes && word.find('"') != std::string::npos)
        return false;
    if (!line.empty())
        line += ' ';
    line += needsQuotes ? '"' + word + '"' : word;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!appendWord(line, argv[i])) {
            std::fprintf(stderr, "kivfilepacker: an argument with blanks cannot hold a double quote: %s\n", argv[i]);
            return 1;
        }
    }
    return Execute(line.c_str(), true);
}
