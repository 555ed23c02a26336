#include "app/messages.hpp"
#include "app/run.hpp"

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // A file grown past the process's size limit is a write error (FileTooBig) that the
    // program reports, rather than a signal that ends it with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string_view> args;
    args.reserve(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; i++) args.emplace_back(argv[i]);
    vorlanth::Status result = vorlanth::run_program(args, vorlanth::read_environment());
    std::fflush(stdout);
    if (!result) {
        vorlanth::print_error_name(result.error());
        return 1;
    }
    return 0;
}
