#include "app/messages.hpp"
#include "app/run.hpp"
#include "base/message.hpp"
#include "base/problem.hpp"

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

// The one place where the program ends: with status 0 when the run went well, else with
// the run's message (or "vorlanth: <ErrorName>") and status 1, or with the usage text and
// status 2 for a command line it cannot take. The warnings the run kept and has not shown
// come first.
int main(int argc, char** argv) {
    // A file grown past the process's size limit is a write error (FileTooBig) that the
    // program reports, rather than a signal that ends it with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string_view> args;
    args.reserve(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; i++) args.emplace_back(argv[i]);
    vorlanth::Problem problem;
    const vorlanth::Status result = vorlanth::run_program(args, vorlanth::read_environment(), problem);
    // Output a tool wrote to standard output through stdio reaches it before the end.
    std::fflush(stdout);
    if (!problem.warnings.empty()) vorlanth::print_message(problem.warnings);
    if (result) return 0;
    if (result.error() == vorlanth::Error::BadOptions) {
        vorlanth::print_message(vorlanth::usage_text);
        return 2;
    }
    vorlanth::print_message(problem.set ? problem.text : vorlanth::error_name_line(result.error()));
    return 1;
}
