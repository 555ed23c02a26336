#pragma once
// Runs the built vorlanth program with chosen arguments and environment and collects
// its exit status and its standard output and error.
#include "temp_folder.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vorlanth::testing {

struct ProcessResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    int signal = 0;   // the signal that ended the program, if one did
    std::string out;
    std::string err;
    long peak_kib = 0;  // the largest resident size the run reached, in KiB
};

// The environment of a run: only what is given here (no APPDATA, XDG_DATA_HOME or HOME
// unless set), so a test never touches the user's own data folder.
struct RunEnvironment {
    std::vector<std::string> vars;  // "NAME=value"
    std::optional<std::string> cwd;
    std::optional<rlim_t> file_size_limit = std::nullopt;  // no file may grow past this many bytes
    std::optional<rlim_t> open_files_limit = std::nullopt;  // the descriptors it may hold, as `ulimit -n`
    // Without the powers to pass over permissions (which root has), so that a read-only
    // folder binds the program as it binds any user. A root that cannot give them up ends
    // the run with status 127 before the program starts.
    bool obey_permissions = false;
    // Where standard output goes: a file; a pipe that the test reads to its end, as when
    // the run's output is piped into another program; or a socket read the same way, as
    // when a service or a test harness runs it over a socket pair.
    enum class Output : unsigned char { file, pipe, socket };
    Output output = Output::file;
    // With the default action of every signal, whatever the test run was started with (a
    // background job of a script ignores SIGINT and SIGQUIT), and none blocked.
    bool default_signals = false;
    // The standard streams the program is started without: bit n for descriptor n (its
    // output or error then reads as empty).
    unsigned closed_streams = 0;
};

inline std::string read_whole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program file `exe` (another build's vorlanth, say).
inline ProcessResult run_program_file(const std::string& exe, const std::vector<std::string>& args,
                                      const RunEnvironment& env = {}) {
    namespace stdfs = std::filesystem;
    const TempFolder dir;
    const stdfs::path out_path = dir.path / "out", err_path = dir.path / "err";

    std::vector<std::string> argv_strings{exe};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = env.vars;
    // Sanitizer and SDL settings of the test run pass through, unless the run gives its own.
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "SDL_AUDIO_DRIVER", "DISPLAY",
                             "XAUTHORITY", "XDG_RUNTIME_DIR"}) {
        const std::string prefix = std::string(keep) + "=";
        bool given = false;
        for (const std::string& var : env.vars) given = given || var.starts_with(prefix);
        if (const char* v = std::getenv(keep); v != nullptr && !given) env_strings.push_back(prefix + v);
    }
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    ProcessResult result;
    using Output = RunEnvironment::Output;
    const bool read_back = env.output != Output::file;
    int pipe_ends[2] = {-1, -1};
    if (env.output == Output::pipe && ::pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
    if (env.output == Output::socket && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_ends) != 0)
        return result;
    pid_t child = ::fork();
    if (child == 0) {
        int out = read_back ? pipe_ends[1] : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The program starts with the three streams and nothing else open: not even what
        // the test run itself was handed (a harness's descriptor 3 would otherwise be a
        // handle the program's tests take to be unopened).
        ::close_range(3, ~0u, 0);
        for (int fd = 0; fd <= 2; ++fd)
            if ((env.closed_streams & (1u << fd)) != 0) ::close(fd);
        if (env.cwd && ::chdir(env.cwd->c_str()) != 0) ::_exit(127);
        if (env.file_size_limit) {
            const rlimit limit{*env.file_size_limit, *env.file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
        }
        if (env.open_files_limit) {
            const rlimit limit{*env.open_files_limit, *env.open_files_limit};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(127);
        }
        if (env.obey_permissions) {
            for (int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                if (::prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0 && ::geteuid() == 0) ::_exit(127);
        }
        if (env.default_signals) {
            for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    std::string piped;
    if (read_back) {
        // Read to the end, which comes when the program has closed its end (or ended).
        ::close(pipe_ends[1]);
        char block[4096];
        for (ssize_t got; (got = ::read(pipe_ends[0], block, sizeof block)) != 0;) {
            if (got > 0) piped.append(block, static_cast<size_t>(got));
            else if (errno != EINTR) break;
        }
        ::close(pipe_ends[0]);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.peak_kib = usage.ru_maxrss;
    }
    result.out = read_back ? piped : read_whole(out_path);
    result.err = read_whole(err_path);
    return result;
}

inline ProcessResult run_vorlanth(const std::vector<std::string>& args, const RunEnvironment& env = {}) {
    return run_program_file(VORLANTH_EXE, args, env);
}

}
