/*
 * Starts a child process with CreateProcessW, sends its standard output and error to two files and
 * reads these back after it has ended. RunProgram only converts its arguments from UTF-8 and hands
 * over to RunProgramWide, which does the work. That one builds a single environment block and a
 * single command line, as Windows takes them, and so has to quote the arguments itself. The output
 * files are opened as inheritable handles, or the child could not write to them.
 */
#include <windows.h>

#include <fstream>
#include <iterator>

#include "RunTool.h"

namespace qm::test {

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring Wide(const std::string& utf8) {
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here.
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// One argument as the C runtime splits a command line again.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument still needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote: there they are doubled and one more escapes
        // the quote, so \" becomes \\\". Before other characters they stay as they are.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

bool Dropped(const std::wstring& var) {
    auto starts = [&](const wchar_t* prefix) {
        // Case is ignored, as Windows ignores it in variable names.
        return _wcsnicmp(var.c_str(), prefix, wcslen(prefix)) == 0;
    };
    return starts(L"TZ=") || starts(L"LC_") || starts(L"LANG=");
}

HANDLE Create(const std::string& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &sa,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

long ProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& dir) {
    std::vector<std::wstring> wide;
    for (const auto& a : args) wide.push_back(Wide(a));
    return RunProgramWide(program, wide, env, dir);
}

Result RunProgramWide(const std::string& program, const std::vector<std::wstring>& args,
                      const std::vector<std::string>& env, const std::string& dir) {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* e = strings; *e; e += wcslen(e) + 1)
        if (!Dropped(e)) block.append(e).push_back(L'\0');
    FreeEnvironmentStringsW(strings);
    for (const auto& e : env) block.append(Wide(e)).push_back(L'\0');
    // Every string ends in a null, and one more null ends the block.
    block.push_back(L'\0');

    std::wstring line = Quoted(Wide(program));
    for (const auto& a : args) line += L" " + Quoted(a);

    const std::string out = dir + "/stdout", err = dir + "/stderr";
    HANDLE hOut = Create(out), hErr = Create(err);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = hOut;
    si.hStdError = hErr;
    PROCESS_INFORMATION pi{};
    Result r;
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi)) {
        // Without the wait the exit code could be that of a process still running, and the files
        // incomplete.
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        r.exit = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(hOut);
    CloseHandle(hErr);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

}  // namespace qm::test
