#include "app/run.hpp"

#include <csignal>

int main(int argc, char** argv) {
    // A file grown past the process's size limit is a write error (FileTooBig) that the
    // program reports, rather than a signal that ends it with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    return vorlanth::run_main(argc, argv);
}
