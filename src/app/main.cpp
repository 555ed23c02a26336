#include <cstdio>

int main() {
    std::fputs("vorlanth: nothing to run yet\n", stderr);
    return 1;
}
