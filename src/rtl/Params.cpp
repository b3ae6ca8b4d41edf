/*
 * Splits a command line into parameters and keeps one command line for the process. ParamCount and
 * ParamStr each scan again from the start with NextParam, so reading parameter i walks past every
 * one before it.
 */
#include "rtl/Params.h"

namespace rtl {
namespace {

// 0 is what at returns past the end; if it counted as blank, the skipping loop would never stop.
bool IsBlank(unsigned char c) { return c != 0 && c <= ' '; }

std::string& ProcessCmdLine() {
    // A function-local static is built on first use, so it exists before any caller reads it.
    static std::string line;
    return line;
}

}  // namespace

std::string NextParam(const std::string& cmdline, std::size_t& pos) {
    const std::size_t n = cmdline.size();
    auto at = [&](std::size_t i) -> unsigned char { return i < n ? cmdline[i] : 0; };
    for (;;) {
        while (IsBlank(at(pos))) ++pos;
        // An empty pair of quotes is skipped: in `prog "" x`, parameter 1 is "x".
        if (at(pos) == '"' && at(pos + 1) == '"')
            pos += 2;
        else
            break;
    }
    std::string param;
    while (at(pos) > ' ') {
        if (at(pos) == '"') {
            ++pos;
            while (at(pos) != 0 && at(pos) != '"') param += static_cast<char>(at(pos++));
            // An unclosed quote runs to the end, and pos stays there.
            if (at(pos) != 0) ++pos;
        } else {
            param += static_cast<char>(at(pos++));
        }
    }
    return param;
}

int ParamCount(const std::string& cmdline) {
    std::size_t pos = 0;
    // The first parameter is the program name, which is not counted.
    NextParam(cmdline, pos);
    int count = 0;
    while (!NextParam(cmdline, pos).empty()) ++count;
    return count;
}

std::string ParamStr(const std::string& cmdline, int i) {
    std::size_t pos = 0;
    std::string param;
    // Takes i + 1 parameters and keeps the last one; a negative i gives empty.
    for (int k = 0; k <= i; ++k) param = NextParam(cmdline, pos);
    return param;
}

std::string BuildCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        bool quote = arg.empty();
        // `my song.mp3` holds a blank and becomes `"my song.mp3"`.
        for (unsigned char c : arg) quote = quote || c <= ' ' || c == '"';
        if (i > 0) line += ' ';
        line += quote ? '"' + arg + '"' : arg;
    }
    return line;
}

void SetCmdLine(std::string cmdline) { ProcessCmdLine() = std::move(cmdline); }
const std::string& CmdLine() { return ProcessCmdLine(); }
int ParamCount() { return ParamCount(CmdLine()); }
std::string ParamStr(int i) { return ParamStr(CmdLine(), i); }

}  // namespace rtl
