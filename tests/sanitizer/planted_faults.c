// A program of the sanitizer build that fails as vorlanth fails, with its own line and
// status 1, after the fault its argument plants: "none", "overflow" (a signed addition
// that overflows, undefined behaviour) or "address" (a write past the end of a block).
// The operands come from the command line, so that the compiler can fold nothing away.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int step = atoi(argv[2]);
    if (strcmp(argv[1], "overflow") == 0) {
        const int sum = INT_MAX + step;
        printf("%d\n", sum);
    } else if (strcmp(argv[1], "address") == 0) {
        char* block = malloc(4);
        if (block == NULL) return 2;
        memset(block, 1, (size_t)(4 + step));
        printf("%d\n", block[0]);
        free(block);
    }
    fputs("vorlanth: the planted failure\n", stderr);
    return 1;
}
