// Run by the build: converts the built-in pack's samples (the .wav members named in
// members.txt) with the pack loader's own conversion and writes them as a C++ source of
// float arrays, which the program then loads instead of converting them at every start.
//
//   builtin-samples <folder of members.txt and the members> <output .cpp>
#include "pack/members.hpp"
#include "pack/sample.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace vorlanth;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: builtin-samples <member folder> <output .cpp>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream list(folder + "/members.txt");
    std::string source = "// Made by tools/builtin_samples.cpp from src/builtin; do not edit.\n"
                         "#include \"builtin/members.hpp\"\n\nnamespace vorlanth::builtin {\nnamespace {\n";
    std::string table;
    // Members with the same bytes share one array. (Kept as text: GCC 12 at -O3 takes the
    // byte comparison of two vectors for a read past any object's size.)
    std::map<std::string, size_t> array_of_bytes;
    for (std::string name; std::getline(list, name);) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0) continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto [at, is_new] = array_of_bytes.try_emplace(std::string(bytes.begin(), bytes.end()), array_of_bytes.size());
        if (is_new) {
            const pack::PackFile file{name, bytes};
            Problem problem;
            Result<pack::Sample> sample = pack::load_sample(pack::source_of_table(std::span(&file, 1), problem), name);
            if (!sample) {
                std::fprintf(stderr, "builtin-samples: %s: %s\n", name.c_str(), problem.text.c_str());
                return 1;
            }
            // Hexadecimal float literals: the exact values.
            source += "const float values_" + std::to_string(at->second) + "[] = {";
            char literal[64];
            for (float v : sample->values) {
                std::snprintf(literal, sizeof literal, "%af,", static_cast<double>(v));
                source += literal;
            }
            source += "0.0f};\nconstexpr size_t size_" + std::to_string(at->second) + " = " +
                      std::to_string(sample->values.size()) + ";\n";
        }
        const std::string n = std::to_string(at->second);
        table += "    {\"" + name + "\", {values_" + n + ", size_" + n + "}},\n";
    }
    if (table.empty())
        source += "}\n\nstd::span<const ConvertedSample> converted_samples() { return {}; }\n}\n";
    else
        source += "}\n\nconst ConvertedSample converted_table[] = {\n" + table +
                  "};\n\nstd::span<const ConvertedSample> converted_samples() { return converted_table; }\n}\n";
    std::ofstream out(argv[2], std::ios::binary);
    out << source;
    return out.good() ? 0 : 1;
}
